// QENIExchangeNotifWindow: the host's notification window (component "QENDxCreateNotifWindow").
//
// Framework interface: the host (in this tree, tests/fakes and the sample translator) serves it;
// the library only calls it.
// Every operation gives an HRESULT; on a negative result the caller keeps its default.
#pragma once

#include <cstdint>

#include "QENUnicodeString.h"

#include "KorvaneExport.h"
#include "QENBaseUnknown.h"
#include "QENTypes.h"

class KORVANE_API QENIExchangeNotifWindow : public virtual QENBaseUnknown
{
  QEN_DECLARE_INTERFACE(QENIExchangeNotifWindow)

public:
  // Shows message number with two groups of texts; answer receives the user's choice (callers
  // preset 0xFFFF).
  virtual HRESULT ShowMessage(int number, std::uint16_t& answer, const QENUnicodeString* texts,
                              int textCount, const QENUnicodeString* otherTexts,
                              int otherCount) = 0;
  virtual HRESULT ShowOutOfModelSizeWarning(int mode) = 0;
};

using QENIExchangeNotifWindow_var = QENVar<QENIExchangeNotifWindow>;
