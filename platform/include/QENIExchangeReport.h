// QENIExchangeReport: the current translation report as the framework sees it.
//
// Framework interface that the library serves to the host.
// Every operation gives an HRESULT; on a negative result the caller keeps its default.
#pragma once

#include "QENUnicodeString.h"

#include "KorvaneExport.h"
#include "QENBaseUnknown.h"
#include "QENTypes.h"

class KORVANE_API QENIExchangeReport : public virtual QENBaseUnknown
{
  QEN_DECLARE_INTERFACE(QENIExchangeReport)

public:
  // Outcome of a group of elements, as the framework names it.
  enum ExchangeStatus : int
  {
    Transferred = 1,
    Degenerated = 2,
    Unsupported = 3,
    OutOfModelSize = 4,
    Invalid = 5,
  };

  // Writes text and a line feed to the current report.
  virtual HRESULT PutMessageInReport(const QENUnicodeString& text) = 0;
  // Records count elements of type with status in the report statistics.
  virtual HRESULT PutReportStatus(const QENUnicodeString& type, ExchangeStatus status,
                                  int count) = 0;
};

using QENIExchangeReport_var = QENVar<QENIExchangeReport>;
