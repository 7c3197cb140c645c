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
#include <cstdint>
#include <map>
#include <set>
#include <utility>
#include <vector>

#include "QENDXApplicativeDataMapping.h"
#include "QENIDXGenericEngineSemanticPMI.h"
#include "QENIExchangeValidationProperties.h"
#include "QENFakeValidationProperties.h"

namespace qentest
{

class FakeSemanticPMI;
using FakeValidationProperties_var =
    QENVar<FakeValidationProperties>; // QENFakeValidationProperties.h
using FakeSemanticPMI_var = QENVar<FakeSemanticPMI>;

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

// Input geometry identifier -> output identifiers, and, for the record form of LocateInputID, a
// record (two lists and a value) per identifier. Installed as the process's applicative data
// mapping from construction to destruction (the former one, if any, is installed again after).
// StoreInputID calls are recorded; those for identifiers told to fail give E_FAIL.
class FakeDataMapping : public QENDXApplicativeDataMapping
{
public:
  struct StoreCall
  {
    int inputId;
    bool withLists;
  };

  FakeDataMapping();
  ~FakeDataMapping() override;
  FakeDataMapping(const FakeDataMapping&) = delete;
  FakeDataMapping& operator=(const FakeDataMapping&) = delete;

  void Map(int input, std::initializer_list<int> outputs) { Map(input, std::vector<int>(outputs)); }
  void Map(int input, std::vector<int> outputs) { _outputs[input] = std::move(outputs); }
  // The record the record form of LocateInputID gives for input.
  void SetRecord(int input, std::initializer_list<int> first, std::initializer_list<int> second,
                 std::uint64_t value);
  void FailStore(int input) { _failing.insert(input); }
  const std::vector<StoreCall>& StoreCalls() const noexcept { return _stores; }
  // Calls of either form of LocateInputID.
  int LocateCalls() const noexcept { return _locateCalls; }

  HRESULT StoreInputID(int inputId, const QENRawCollint* outputIds,
                       const QENRawCollint* outputKinds) override;
  // The output identifiers of inputId and, as their kinds, zeros; E_FAIL when it is not mapped.
  HRESULT LocateInputID(int inputId, QENRawCollint& outputIds, QENRawCollint& outputKinds) override;
  // The record set for inputId (owned by the mapping); E_FAIL and null without one.
  HRESULT LocateInputID(int inputId, LocateElembyZRMID*& located) override;

private:
  std::map<int, std::vector<int>> _outputs;
  std::map<int, LocateElembyZRMID> _records;
  std::set<int> _failing;
  std::vector<StoreCall> _stores;
  QENDXApplicativeDataMapping* _former;
  int _locateCalls = 0;
};

} // namespace qentest
