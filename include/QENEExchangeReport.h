// QENEExchangeReport: the library's implementation of the framework interface QENIExchangeReport,
// so that framework code that knows only the interface writes into the current report.
//
// It does not derive from the interface: the framework reaches it through the TIE adapter
// TIEQENIExchangeReportQENEExchangeReport, registered at library load for the pair
// ("QENEExchangeReport", "QENIExchangeReport"). A host makes the object and asks for the
// interface:
//
//   QENEExchangeReport* impl = new QENEExchangeReport();
//   QENIExchangeReport* report = nullptr;
//   impl->QueryInterface(QENIExchangeReport::InterfaceId(), (void**)&report);  // the adapter
//   impl->Release();
//   report->PutMessageInReport("text");  ...  report->Release();
//
// (or CreateTIEQENIExchangeReportQENEExchangeReport(impl, outer)). The class is registered with
// the object model; its CreateItself gives null, so it is not made by name.
//
// Without a current report (StaticReport) both operations give S_OK and change nothing.
//
// Threads: one translation thread at a time.
#pragma once

#include "KorvaneExport.h"
#include "QENBaseUnknown.h"
#include "QENIExchangeReport.h"
#include "QENTypes.h"
#include "QENUnicodeString.h"

class KORVANE_API QENEExchangeReport : public QENBaseUnknown
{
  QEN_DECLARE_CLASS(QENEExchangeReport)

public:
  QENEExchangeReport() = default;
  QENEExchangeReport(const QENEExchangeReport& other) = default;
  QENEExchangeReport& operator=(const QENEExchangeReport& other) = default;
  ~QENEExchangeReport() override;

  // Writes text and a line feed into the current report.
  HRESULT PutMessageInReport(const QENUnicodeString& text);
  // Records count elements of type: status 1 -> 1, 2 -> 2, 3 -> 3, 4 -> 5 (out of model size),
  // 5 -> 6 (invalid), any other -> 0 (ko geometry); statistics only, no detail line.
  HRESULT PutReportStatus(const QENUnicodeString& type, QENIExchangeReport::ExchangeStatus status,
                          int count);
};

// A new adapter (one reference) serving QENIExchangeReport for impl; outer is the object it
// speaks for (impl when null). Null for a null impl.
KORVANE_API QENBaseUnknown* CreateTIEQENIExchangeReportQENEExchangeReport(QENBaseUnknown* impl,
                                                                          QENBaseUnknown* outer);
