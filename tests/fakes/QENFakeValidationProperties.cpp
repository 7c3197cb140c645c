/*
 * Serves canned property values from maps keyed by element address and property code, and canned
 * colours with an optional transparency. Tests fill the maps through the setters; the getters then
 * count the call, look the key up and copy the value out on a hit. The graphic properties carry
 * their result codes with them, so a test can make the colour and the transparency fail
 * independently.
 */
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
    // The configured result is returned unchanged, success or failure.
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

namespace
{
template <class Map, class Value>
HRESULT Find(const Map& map, const void* element, int code, Value& value)
{
  // Elements match by address, not by content, and a null element is an ordinary key, used for the
  // whole model.
  const auto it = map.find({element, code});
  if (it == map.end()) return E_FAIL;
  value = it->second;
  return S_OK;
}
} // namespace

HRESULT FakeValidationProperties::GetIntegerList(void* element, int propertyCode,
                                                 QENListValQENLONG32& value)
{
  // Counted before the lookup, so requests that fail are included, as in the other getters.
  ++_calls;
  const auto it = _lists.find({element, propertyCode});
  if (it == _lists.end()) return E_FAIL;
  // Cleared after the key was found: a miss keeps the caller's list, and a hit replaces its
  // content instead of adding to it.
  value.RemoveAll();
  for (const std::int32_t v : it->second) value.Append(v);
  return S_OK;
}

HRESULT FakeValidationProperties::GetString(void* element, int propertyCode,
                                            QENUnicodeString& value)
{
  ++_calls;
  return Find(_strings, element, propertyCode, value);
}

HRESULT FakeValidationProperties::GetDouble(void* element, int propertyCode, double& value)
{
  ++_calls;
  return Find(_doubles, element, propertyCode, value);
}

HRESULT FakeValidationProperties::GetInteger(void* element, int propertyCode, int& value)
{
  ++_calls;
  // Recorded before the lookup, so codes without a stored value appear too, and repeated requests
  // appear repeatedly.
  _requests.push_back(propertyCode);
  return Find(_integers, element, propertyCode, value);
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
  // The extended class is chosen by this factory even when alphaResult is a failure, so a test can
  // have an object that offers a transparency but cannot deliver it.
  auto* p = new FakeExtendedGraphicProperty(alphaResult, alpha);
  p->SetRGB(rgbResult, red, green, blue);
  QENIExchangeProperty_var v;
  v.Attach(p);
  return v;
}

HRESULT FakeGraphicProperty::GetRGB(double& red, double& green, double& blue)
{
  // A negative result leaves all three outputs untouched; any other configured result comes back
  // as S_OK.
  if (_rgbResult < 0) return _rgbResult;
  red = _red;
  green = _green;
  blue = _blue;
  return S_OK;
}

} // namespace qentest
