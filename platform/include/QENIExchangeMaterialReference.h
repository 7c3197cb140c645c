// QENIExchangeMaterialReference: a reference to a material. It has no operation of its own; callers query
// it for QENIExchangeProductLifeCycle.
//
// Framework interface: the host (in this tree, tests/fakes and the sample translator) serves it;
// the library only calls it.
// Every operation gives an HRESULT; on a negative result the caller keeps its default.
#pragma once

#include "KorvaneExport.h"
#include "QENBaseUnknown.h"
#include "QENTypes.h"

class KORVANE_API QENIExchangeMaterialReference : public virtual QENBaseUnknown
{
  QEN_DECLARE_INTERFACE(QENIExchangeMaterialReference)

public:
  ~QENIExchangeMaterialReference() override = default;
};

using QENIExchangeMaterialReference_var = QENVar<QENIExchangeMaterialReference>;
