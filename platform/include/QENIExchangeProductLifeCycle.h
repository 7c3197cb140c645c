// QENIExchangeProductLifeCycle: life-cycle data (identifiers, dates) of a product, instance or
// representation.
//
// Framework interface: the host (in this tree, tests/fakes and the sample translator) serves it;
// the library only calls it.
// Every operation gives an HRESULT; on a negative result the caller keeps its default.
#pragma once

#include "QENCollections.h"
#include "QENUnicodeString.h"

#include "KorvaneExport.h"
#include "QENBaseUnknown.h"
#include "QENTypes.h"

class KORVANE_API QENIExchangeProductLifeCycle : public virtual QENBaseUnknown
{
  QEN_DECLARE_INTERFACE(QENIExchangeProductLifeCycle)

public:
  // Three parallel 1-based lists: identifier values, their kinds, and a third text per identifier.
  virtual HRESULT GetIdentifiers(QENListValQENUnicodeString& values,
                                 QENListValQENUnicodeString& kinds,
                                 QENListValQENUnicodeString& third) = 0;
  virtual HRESULT GetCreationDate(QENUnicodeString& date) = 0;
  virtual HRESULT GetModificationDate(QENUnicodeString& date) = 0;
};

using QENIExchangeProductLifeCycle_var = QENVar<QENIExchangeProductLifeCycle>;
