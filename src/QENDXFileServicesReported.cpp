// The reported file checks: a failed check goes to the framework's reporter and to the error log.
#include "QENDXFileServices.h"

#include <new>

#include "QENDXReporter.h"
#include "QENErrTool.h"
#include "QENExchangeErr.h"

namespace
{

// Passes a failed check on to the reporter component and the error log; always E_FAIL.
HRESULT ReportFailedCheck(const char* frameworkKey, const char* catalogKey,
                          const QENUnicodeString& text)
{
  if (auto* reporter = new (std::nothrow) QENDXReporter()) {
    QENUnicodeString identifier;
    reporter->CreateInfo(identifier, QENErrorType_Error, QENUnicodeString(frameworkKey), text, 0);
    reporter->Release();
  }
  if (QENExchangeErr* err = GetExchangeErr())
    err->PutMsg(QENString(catalogKey), QENString(text.ConvertToChar()));
  return E_FAIL;
}

} // namespace

HRESULT QENDXFileServices::IsAValidFileName(const QENUnicodeString& name,
                                            const QENUnicodeString& text, bool checkReadable)
{
  HRESULT readable = S_OK;
  if (checkReadable) {
    readable = IsAReadableFile(name, text);
    if (readable < 0) return readable;
  }
  if (IsAValidFileName(name) == 0)
    return ReportFailedCheck("PathERR_1021", "QENDXFileServices.Error.InvalidName", text);
  return readable;
}

HRESULT QENDXFileServices::IsAReadableFile(const QENUnicodeString& path,
                                           const QENUnicodeString& text)
{
  if (IsAReadableFile(path) < 0)
    return ReportFailedCheck("PathERR_1001", "QENDXFileServices.Error.InputFileNotReadable", text);
  return S_OK;
}
