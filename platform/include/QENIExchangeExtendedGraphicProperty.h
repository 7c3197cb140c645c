// QENIExchangeExtendedGraphicProperty: the transparency of a graphic property.
//
// Framework interface: the host (in this tree, tests/fakes and the sample translator) serves it;
// the library only calls it.
// Every operation gives an HRESULT; on a negative result the caller keeps its default.
#pragma once

#include "KorvaneExport.h"
#include "QENBaseUnknown.h"
#include "QENTypes.h"

class KORVANE_API QENIExchangeExtendedGraphicProperty : public virtual QENBaseUnknown
{
  QEN_DECLARE_INTERFACE(QENIExchangeExtendedGraphicProperty)

public:
  // Opacity in [0, 1].
  virtual HRESULT GetAlpha(double& alpha) = 0;
};

using QENIExchangeExtendedGraphicProperty_var = QENVar<QENIExchangeExtendedGraphicProperty>;
