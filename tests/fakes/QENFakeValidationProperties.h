// Validation properties stored with a model, for tests: integer values by element and property
// code (a missing value gives E_FAIL and leaves the output alone), and graphic properties with or
// without a transparency.
//
//   auto store = qentest::FakeValidationProperties::Make();
//   store->SetInteger(nullptr, 3, 12);                     // the whole model has 12 plies
//   auto red = qentest::FakeGraphicProperty::Make(S_OK, 1.0, 0.0, 0.0);
#pragma once

#include <map>
#include <optional>
#include <utility>
#include <vector>

#include <cstdint>
#include <map>
#include <utility>
#include <vector>

#include "QENIExchangeExtendedGraphicProperty.h"
#include "QENIExchangeProperty.h"
#include "QENIExchangeValidationProperties.h"
#include "QENUnicodeString.h"

namespace qentest
{

// Properties by (element, code); a getter of a property never set gives E_FAIL and leaves the
// output as it was. Counts the getter calls and keeps the codes GetInteger was asked for.
class FakeValidationProperties : public QENIExchangeValidationProperties
{
public:
  static const QENIID& InterfaceId() noexcept;
  static QENVar<FakeValidationProperties> Make();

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
  // The property codes asked by GetInteger, in order.
  const std::vector<int>& IntegerRequests() const noexcept { return _requests; }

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
  std::vector<int> _requests;
};

// A graphic property: GetRGB gives rgbResult and writes the colour only when it succeeds; with an
// alpha, the object also serves the extended interface and GetAlpha gives alphaResult (writing the
// alpha only on success).
class FakeGraphicProperty : public QENIExchangeProperty
{
public:
  static QENIExchangeProperty_var Make(HRESULT rgbResult, double red, double green, double blue);
  static QENIExchangeProperty_var MakeWithAlpha(HRESULT rgbResult, double red, double green,
                                                double blue, HRESULT alphaResult, double alpha);
  static const QENIID& InterfaceId() noexcept;

  HRESULT GetRGB(double& red, double& green, double& blue) override;

protected:
  HRESULT _rgbResult = S_OK;
  double _red = 0.0, _green = 0.0, _blue = 0.0;
};

} // namespace qentest
