// The process-wide colour table.
#include "QENDXGraphicalProperties.h"

#include "QENExitCallback.h"
#include "QENIExchangeExtendedGraphicProperty.h"

// Maps an index to a colour with alpha, held in one shared object that is built on first use.
// GetInstance also registers OnExit, which deletes the object and resets the pointer, so a later
// GetInstance would build an empty table. Both SetColor forms end in the same insertion, where the
// first colour stored under an index stays until clear.
QENDXGraphicalProperties* QENDXGraphicalProperties::_pInstance = nullptr;

QENDXGraphicalProperties::QENDXGraphicalProperties() = default;

QENDXGraphicalProperties::~QENDXGraphicalProperties() = default;

QENDXGraphicalProperties::QENDXGraphicalProperties(const QENDXGraphicalProperties& other) = default;

QENDXGraphicalProperties& QENDXGraphicalProperties::operator=(const QENDXGraphicalProperties& other)
{
  if (this != &other) _colors = other._colors;
  return *this;
}

QENDXGraphicalProperties* QENDXGraphicalProperties::GetInstance()
{
  if (!_pInstance) {
    _pInstance = new QENDXGraphicalProperties;
    vrm::internal::v1::exit_callback::do_register([] { OnExit(0); }, 3);
  }
  return _pInstance;
}

int QENDXGraphicalProperties::OnExit(int)
{
  delete _pInstance;
  _pInstance = nullptr;
  return 0;
}

bool QENDXGraphicalProperties::SetColor(unsigned int index, double red, double green, double blue,
                                        double alpha)
{
  // An index already present keeps its colour and gives false: after 5 is set to red, setting 5 to
  // blue changes nothing.
  return _colors.try_emplace(index, Color{red, green, blue, alpha}).second;
}

bool QENDXGraphicalProperties::SetColor(unsigned int index,
                                        const QENIExchangeProperty_var& property)
{
  if (!property) return false;
  double red = 1.0, green = 1.0, blue = 1.0;
  const HRESULT rgb = property->GetRGB(red, green, blue);
  double alpha = 1.0;
  bool alphaRead = false;
  QENIExchangeExtendedGraphicProperty_var extended = property;
  if (extended) alphaRead = extended->GetAlpha(alpha) >= 0;
  extended = nullptr;
  // One successful read is enough: with alpha 0.5 read and GetRGB failing, the channels keep 1.0
  // unless that call changed them.
  if (!alphaRead && rgb < 0) return false;
  return SetColor(index, red, green, blue, alpha);
}

HRESULT QENDXGraphicalProperties::GetColor(unsigned int index, double& red, double& green,
                                           double& blue, double& alpha) const
{
  const auto it = _colors.find(index);
  // An unknown index leaves the four outputs untouched.
  if (it == _colors.end()) return E_FAIL;
  red = it->second.red;
  green = it->second.green;
  blue = it->second.blue;
  alpha = it->second.alpha;
  return S_OK;
}

void QENDXGraphicalProperties::clear() { _colors.clear(); }
