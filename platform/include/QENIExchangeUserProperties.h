// QENIExchangeUserProperties: the user-defined properties of an element.
//
// Framework interface that the library serves to the host.
// Every operation gives an HRESULT; on a negative result the caller keeps its default.
#pragma once

#include "QENCollections.h"

#include "KorvaneExport.h"
#include "QENBaseUnknown.h"
#include "QENTypes.h"

class KORVANE_API QENIExchangeUserProperties : public virtual QENBaseUnknown
{
  QEN_DECLARE_INTERFACE(QENIExchangeUserProperties)

public:
  // Five parallel 1-based lists, one entry per property.
  virtual HRESULT GetUserProperties(QENListValQENUnicodeString& list1,
                                    QENListValQENUnicodeString& list2,
                                    QENListValQENUnicodeString& list3,
                                    QENListValQENUnicodeString& list4,
                                    QENListValQENUnicodeString& list5) = 0;
};

using QENIExchangeUserProperties_var = QENVar<QENIExchangeUserProperties>;
