#include "QENFakeValidationProperties.h"

namespace qentest
{

namespace
{
// The graphic property that also has a transparency.
class FakeExtendedGraphicProperty : public FakeGraphicProperty,
                                    public QENIExchangeExtendedGraphicProperty
{
public:
  FakeExtendedGraphicProperty(HRESULT alphaResult, double alpha)
      : _alphaResult(alphaResult), _alpha(alpha)
  {}
  void SetRGB(HRESULT result, double red, double green, double blue)
  {
    _rgbResult = result;
    _red = red;
    _green = green;
    _blue = blue;
  }
  HRESULT GetAlpha(double& alpha) override
  {
    if (_alphaResult >= 0) alpha = _alpha;
    return _alphaResult;
  }

private:
  HRESULT _alphaResult;
  double _alpha;
};
} // namespace

const QENIID& FakeValidationProperties::InterfaceId() noexcept
{
  static const QENIID id{"qentest::FakeValidationProperties",
                         &QENIIDCaster<FakeValidationProperties>};
  return id;
}

QENVar<FakeValidationProperties> FakeValidationProperties::Make()
{
  QENVar<FakeValidationProperties> p;
  p.Attach(new FakeValidationProperties);
  return p;
}

HRESULT FakeValidationProperties::GetIntegerList(void*, int, QENListValQENLONG32&)
{
  return E_FAIL;
}

HRESULT FakeValidationProperties::GetString(void*, int, QENUnicodeString&) { return E_FAIL; }

HRESULT FakeValidationProperties::GetDouble(void*, int, double&) { return E_FAIL; }

HRESULT FakeValidationProperties::GetInteger(void* element, int code, int& value)
{
  _requests.push_back(code);
  const auto it = _integers.find({element, code});
  if (it == _integers.end()) return E_FAIL;
  value = it->second;
  return S_OK;
}

const QENIID& FakeGraphicProperty::InterfaceId() noexcept
{
  static const QENIID id{"qentest::FakeGraphicProperty", &QENIIDCaster<FakeGraphicProperty>};
  return id;
}

QENIExchangeProperty_var FakeGraphicProperty::Make(HRESULT rgbResult, double red, double green,
                                                   double blue)
{
  auto* p = new FakeGraphicProperty;
  p->_rgbResult = rgbResult;
  p->_red = red;
  p->_green = green;
  p->_blue = blue;
  QENIExchangeProperty_var v;
  v.Attach(p);
  return v;
}

QENIExchangeProperty_var FakeGraphicProperty::MakeWithAlpha(HRESULT rgbResult, double red,
                                                            double green, double blue,
                                                            HRESULT alphaResult, double alpha)
{
  auto* p = new FakeExtendedGraphicProperty(alphaResult, alpha);
  p->SetRGB(rgbResult, red, green, blue);
  QENIExchangeProperty_var v;
  v.Attach(p);
  return v;
}

HRESULT FakeGraphicProperty::GetRGB(double& red, double& green, double& blue)
{
  if (_rgbResult < 0) return _rgbResult;
  red = _red;
  green = _green;
  blue = _blue;
  return S_OK;
}

} // namespace qentest
