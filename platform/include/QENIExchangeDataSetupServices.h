// QENIExchangeDataSetupServices: the host's data-setup services (component "DX_DataSetupServices").
//
// Framework interface: the host (in this tree, tests/fakes and the sample translator) serves it;
// the library only calls it.
// Every operation gives an HRESULT; on a negative result the caller keeps its default.
#pragma once

#include "QENCollections.h"

#include "KorvaneExport.h"
#include "QENBaseUnknown.h"
#include "QENTypes.h"

class KORVANE_API QENIExchangeDataSetupServices : public virtual QENBaseUnknown
{
  QEN_DECLARE_INTERFACE(QENIExchangeDataSetupServices)

public:
  // The paths of the data-setup files (1-based list).
  virtual HRESULT GetDataSetupFiles(QENListValQENUnicodeString& paths) = 0;
};

using QENIExchangeDataSetupServices_var = QENVar<QENIExchangeDataSetupServices>;
