// QENIExchangeProperty: a graphic property of an element.
//
// Framework interface: the host (in this tree, tests/fakes and the sample translator) serves it;
// the library only calls it.
// Every operation gives an HRESULT; on a negative result the caller keeps its default.
#pragma once

#include "KorvaneExport.h"
#include "QENBaseUnknown.h"
#include "QENTypes.h"

class KORVANE_API QENIExchangeProperty : public virtual QENBaseUnknown
{
  QEN_DECLARE_INTERFACE(QENIExchangeProperty)

public:
  // Colour components in [0, 1].
  virtual HRESULT GetRGB(double& red, double& green, double& blue) = 0;
};

using QENIExchangeProperty_var = QENVar<QENIExchangeProperty>;
