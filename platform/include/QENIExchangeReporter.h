// QENIExchangeReporter: the framework's reporter (component "QENExchangeReporter"), which collects
// errors for the host.
//
// Framework interface: the host (in this tree, tests/fakes and the sample translator) serves it;
// the library only calls it.
// Every operation gives an HRESULT; on a negative result the caller keeps its default.
#pragma once

#include <vector>

#include "QENError.h"
#include "QENUnicodeString.h"

#include "KorvaneExport.h"
#include "QENBaseUnknown.h"
#include "QENTypes.h"

// Kind of a reported error.
enum QENErrorType : int
{
  QENErrorType_Information = 0,
  QENErrorType_Warning = 1,
  QENErrorType_Error = 2,
};

class KORVANE_API QENIExchangeReporter : public virtual QENBaseUnknown
{
  QEN_DECLARE_INTERFACE(QENIExchangeReporter)

public:
  // Records an error object (the reporter adds a reference when it keeps it).
  virtual HRESULT CreateInfo(QENError*& error) = 0;
  // Records an error of type under a framework key; identifier receives its id.
  virtual HRESULT CreateInfo(QENUnicodeString& identifier, QENErrorType type,
                             const QENUnicodeString& key, const QENUnicodeString& text,
                             unsigned char flag) = 0;
  // The same, giving the recorded error (one reference for the caller), or null.
  virtual QENError* CreateErrorInfo(QENUnicodeString& identifier, QENErrorType type,
                                    const QENUnicodeString& key, const QENUnicodeString& text,
                                    unsigned char flag) = 0;
  virtual HRESULT CheckReport(const QENUnicodeString& text) = 0;
  // The errors recorded with type (the reporter keeps its references).
  virtual std::vector<QENError*> GetErrors(QENErrorType type) = 0;
};

using QENIExchangeReporter_var = QENVar<QENIExchangeReporter>;
