// QENDXReporter: the library's access to the framework's reporter component ("QENExchangeReporter",
// served by the host for QENIExchangeReporter). The first construction that finds the component
// keeps it for the rest of the process; every object forwards its calls to it.
//
//   QENDXReporter* reporter = new QENDXReporter();
//   QENUnicodeString id;
//   reporter->CreateInfo(id, QENErrorType_Error, "PathERR_1001", text, 0);
//   reporter->Release();
//
// Without the component every operation gives its fallback (E_FAIL, null or an empty vector) and
// nothing is raised.
//
// Threads: one translation thread at a time.
#pragma once

#include <vector>

#include "KorvaneExport.h"
#include "QENBaseUnknown.h"
#include "QENIExchangeReporter.h"
#include "QENTypes.h"
#include "QENUnicodeString.h"

class KORVANE_API QENDXReporter : public QENBaseUnknown
{
  QEN_DECLARE_CLASS(QENDXReporter)

public:
  QENDXReporter();
  ~QENDXReporter() override;

  virtual HRESULT CreateInfo(QENError*& error);
  virtual HRESULT CreateInfo(QENUnicodeString& identifier, QENErrorType type,
                             const QENUnicodeString& key, const QENUnicodeString& text,
                             unsigned char flag);
  virtual QENError* CreateErrorInfo(QENUnicodeString& identifier, QENErrorType type,
                                    const QENUnicodeString& key, const QENUnicodeString& text,
                                    unsigned char flag);
  virtual HRESULT CheckReport(const QENUnicodeString& text);
  virtual std::vector<QENError*> GetErrors(QENErrorType type);

  // Tests: forget the kept component, so that the next construction looks it up again.
  static void ForgetComponentForTest();

private:
  static QENIExchangeReporter_var _ExchangeReporter; // NOLINT(bugprone-reserved-identifier)
};
