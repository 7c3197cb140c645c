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

#include "QENIExchangeExtendedGraphicProperty.h"
#include "QENIExchangeProperty.h"
#include "QENIExchangeValidationProperties.h"

namespace qentest
{

class FakeValidationProperties : public QENIExchangeValidationProperties
{
public:
  static QENVar<FakeValidationProperties> Make();
  static const QENIID& InterfaceId() noexcept;

  void SetInteger(void* element, int code, int value) { _integers[{element, code}] = value; }
  // The property codes asked by GetInteger, in order.
  const std::vector<int>& IntegerRequests() const noexcept { return _requests; }

  HRESULT GetIntegerList(void* element, int code, QENListValQENLONG32& value) override;
  HRESULT GetString(void* element, int code, QENUnicodeString& value) override;
  HRESULT GetDouble(void* element, int code, double& value) override;
  HRESULT GetInteger(void* element, int code, int& value) override;

private:
  std::map<std::pair<void*, int>, int> _integers;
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
