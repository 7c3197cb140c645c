// The framework's view of the current report, served through a TIE adapter, and the forwarding
// access to the framework's reporter component.
#include "QENEExchangeReport.h"

#include "QENComponentRegistry.h"
#include "QENDXReporter.h"
#include "QENErrTool.h"
#include "QENReport.h"
#include "QENTie.h"
#include "internal/QENReportStatusCodes.h"

QEN_IMPLEMENT_CLASS(QENEExchangeReport, QENBaseUnknown)
QEN_IMPLEMENT_CLASS(QENDXReporter, QENBaseUnknown)

// ---- QENEExchangeReport and its adapter -------------------------------------------------------

QENEExchangeReport::~QENEExchangeReport() = default;

HRESULT QENEExchangeReport::PutMessageInReport(const QENUnicodeString& text)
{
  // StaticReport does not create a report. Without one the message is dropped and the caller still
  // gets S_OK, so reporting stays optional.
  if (QENReport* report = StaticReport()) report->PutCharMsg(text);
  return S_OK;
}

// Translates the interface's status into the report's own code and hands it on with type and count
// unchanged. Without a report, nothing is recorded and S_OK is returned.
HRESULT QENEExchangeReport::PutReportStatus(const QENUnicodeString& type,
                                            QENIExchangeReport::ExchangeStatus status, int count)
{
  QENReport* report = StaticReport();
  if (!report) return S_OK;
  using qen::internal::ReportStatus;
  // The code for every status without a case below; the default branch leaves it in place.
  ReportStatus code = ReportStatus::KoGeometry;
  switch (static_cast<int>(status)) {
  case QENIExchangeReport::Transferred: code = ReportStatus::Transferred; break;
  case QENIExchangeReport::Degenerated: code = ReportStatus::Degenerated; break;
  case QENIExchangeReport::Unsupported: code = ReportStatus::Unsupported; break;
  case QENIExchangeReport::OutOfModelSize: code = ReportStatus::OutOfModelSize; break;
  case QENIExchangeReport::Invalid: code = ReportStatus::Invalid; break;
  default: break;
  }
  report->PutReport(type, qen::internal::StatusCode(code), count);
  return S_OK;
}

namespace
{
// Lets callers that hold a QENIExchangeReport reach a QENEExchangeReport. Both overrides pass
// their arguments straight to Target() and return its result, so behaviour is changed in the
// implementation, not here.
class TIEQENIExchangeReportQENEExchangeReport
    : public QENTie<QENIExchangeReport, QENEExchangeReport>
{
public:
  using QENTie::QENTie;
  HRESULT PutMessageInReport(const QENUnicodeString& text) override
  {
    return Target()->PutMessageInReport(text);
  }
  HRESULT PutReportStatus(const QENUnicodeString& type, ExchangeStatus status, int count) override
  {
    return Target()->PutReportStatus(type, status, count);
  }
};
} // namespace

QEN_REGISTER_TIE(TIEQENIExchangeReportQENEExchangeReport, QENEExchangeReport, QENIExchangeReport)

QENBaseUnknown* CreateTIEQENIExchangeReportQENEExchangeReport(QENBaseUnknown* impl,
                                                              QENBaseUnknown* outer)
{
  return QENMakeTie<TIEQENIExchangeReportQENEExchangeReport, QENEExchangeReport>(impl, outer);
}

// ---- QENDXReporter ----------------------------------------------------------------------------

QENIExchangeReporter_var QENDXReporter::_ExchangeReporter;

// The component is shared by all reporters through the static. The first constructor that obtains
// it fills the static, and later ones return at once. If creation fails the static stays null, the
// object is still constructed, and the next constructor tries again.
QENDXReporter::QENDXReporter()
{
  if (_ExchangeReporter.Get()) return;
  QENIExchangeReporter* component = nullptr;
  // Both the result and the pointer are checked, since the pointer is used right after.
  if (QENInstantiateComponent("QENExchangeReporter", QENIExchangeReporter::InterfaceId(),
                              reinterpret_cast<void**>(&component)) >= 0 &&
      component)
  {
    _ExchangeReporter = component; // the static takes its own reference
    // Gives back the reference received from the creation; kept, it would hold the component alive
    // even after the static let go.
    component->Release();
  }
}

QENDXReporter::~QENDXReporter() = default;

// Affects existing reporters too: their calls take the no-component path until another reporter is
// constructed and obtains the component again.
void QENDXReporter::ForgetComponentForTest() { _ExchangeReporter = nullptr; }

// Without a component the result is E_FAIL and error is left as the caller set it.
HRESULT QENDXReporter::CreateInfo(QENError*& error)
{
  return _ExchangeReporter.Get() ? _ExchangeReporter->CreateInfo(error) : E_FAIL;
}

HRESULT QENDXReporter::CreateInfo(QENUnicodeString& identifier, QENErrorType type,
                                  const QENUnicodeString& key, const QENUnicodeString& text,
                                  unsigned char flag)
{
  return _ExchangeReporter.Get() ? _ExchangeReporter->CreateInfo(identifier, type, key, text, flag)
                                 : E_FAIL;
}

// A null result can mean that there is no component, so callers must test the pointer before using
// it.
QENError* QENDXReporter::CreateErrorInfo(QENUnicodeString& identifier, QENErrorType type,
                                         const QENUnicodeString& key, const QENUnicodeString& text,
                                         unsigned char flag)
{
  return _ExchangeReporter.Get()
             ? _ExchangeReporter->CreateErrorInfo(identifier, type, key, text, flag)
             : nullptr;
}

HRESULT QENDXReporter::CheckReport(const QENUnicodeString& text)
{
  return _ExchangeReporter.Get() ? _ExchangeReporter->CheckReport(text) : E_FAIL;
}

// An empty vector may mean no errors of this type or no component; the result does not tell which.
std::vector<QENError*> QENDXReporter::GetErrors(QENErrorType type)
{
  return _ExchangeReporter.Get() ? _ExchangeReporter->GetErrors(type) : std::vector<QENError*>();
}
