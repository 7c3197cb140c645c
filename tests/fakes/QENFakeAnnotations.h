// The exchange-framework side of annotation sets, in memory: a validation-property store, a
// semantic PMI engine and an applicative data mapping. Used by the tests and the sample translator
// (no test framework needed).
//
//   auto properties = qentest::FakeValidationProperties::Make();
//   properties->SetInteger(nullptr, 25, 3);                  // model-level property
//   properties->SetDouble(semanticElement, 20, 12.5);         // per-element property
//   auto engine = qentest::FakeSemanticPMI::Make();
//   engine->SetSemanticElement(annotationElement, semanticElement);
//   qentest::FakeDataMapping mapping;                          // installed while it lives
//   mapping.Map(101, {5001, 5002});
//
// Objects of the first two are held by _var (Make gives a _var holding the only reference).
#pragma once

#include <initializer_list>
#include <map>
#include <utility>
#include <vector>

#include "QENDXApplicativeDataMapping.h"
#include "QENIDXGenericEngineSemanticPMI.h"
#include "QENIExchangeValidationProperties.h"

namespace qentest
{

class FakeValidationProperties;
class FakeSemanticPMI;
using FakeValidationProperties_var = QENVar<FakeValidationProperties>;
using FakeSemanticPMI_var = QENVar<FakeSemanticPMI>;

// Properties by (element, code); a getter of a property never set gives E_FAIL and leaves the
// output as it was. Counts the getter calls.
class FakeValidationProperties : public QENIExchangeValidationProperties
{
public:
  static const QENIID& InterfaceId() noexcept;
  static FakeValidationProperties_var Make();

  void SetInteger(const void* element, int code, int value) { _integers[{element, code}] = value; }
  void SetDouble(const void* element, int code, double value) { _doubles[{element, code}] = value; }
  void SetString(const void* element, int code, const char* value)
  {
    _strings[{element, code}] = QENUnicodeString(value);
  }
  void SetIntegerList(const void* element, int code, std::vector<std::int32_t> values)
  {
    _lists[{element, code}] = std::move(values);
  }
  int Calls() const noexcept { return _calls; }

  HRESULT GetIntegerList(void* element, int propertyCode, QENListValQENLONG32& value) override;
  HRESULT GetString(void* element, int propertyCode, QENUnicodeString& value) override;
  HRESULT GetDouble(void* element, int propertyCode, double& value) override;
  HRESULT GetInteger(void* element, int propertyCode, int& value) override;

private:
  using Key = std::pair<const void*, int>;
  std::map<Key, int> _integers;
  std::map<Key, double> _doubles;
  std::map<Key, QENUnicodeString> _strings;
  std::map<Key, std::vector<std::int32_t>> _lists;
  int _calls = 0;
};

// The semantic element of each annotation element; E_FAIL for an element without one.
class FakeSemanticPMI : public QENIDXGenericEngineSemanticPMI
{
public:
  static const QENIID& InterfaceId() noexcept;
  static FakeSemanticPMI_var Make();

  void SetSemanticElement(const void* element, void* semantic) { _semantic[element] = semantic; }

  HRESULT GetSemanticElement(void* element, void*& semanticElement) override;

private:
  std::map<const void*, void*> _semantic;
};

// Input geometry identifier -> output identifiers. Installed as the process's applicative data
// mapping from construction to destruction (the former one, if any, is installed again after).
class FakeDataMapping : public QENDXApplicativeDataMapping
{
public:
  FakeDataMapping();
  ~FakeDataMapping() override;
  FakeDataMapping(const FakeDataMapping&) = delete;
  FakeDataMapping& operator=(const FakeDataMapping&) = delete;

  void Map(int input, std::initializer_list<int> outputs) { Map(input, std::vector<int>(outputs)); }
  void Map(int input, std::vector<int> outputs) { _outputs[input] = std::move(outputs); }
  int LocateCalls() const noexcept { return _locateCalls; }

  HRESULT StoreInputID(int inputId, const QENRawCollint* outputIds,
                       const QENRawCollint* outputKinds) override;
  // The output identifiers of inputId and, as their kinds, zeros; E_FAIL when it is not mapped.
  HRESULT LocateInputID(int inputId, QENRawCollint& outputIds, QENRawCollint& outputKinds) override;
  HRESULT LocateInputID(int inputId, LocateElembyZRMID*& located) override;

private:
  std::map<int, std::vector<int>> _outputs;
  QENDXApplicativeDataMapping* _former;
  int _locateCalls = 0;
};

} // namespace qentest
