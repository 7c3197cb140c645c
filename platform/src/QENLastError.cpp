// The per-thread last error and the non-throwing error return.
#include "QENLastError.h"

#include <new>

#include "QENInputError.h"

namespace
{

// Holds one reference to the thread's last error; releases it when the thread ends.
struct LastError
{
  QENError* error = nullptr;
  int kind = QENErrorKind_None;

  void Replace(QENError* e, int k) noexcept
  {
    QENError* old = error;
    error = e;
    kind = e ? k : QENErrorKind_None;
    if (old) old->Release();
  }
  LastError() = default;
  LastError(const LastError&) = delete;
  LastError& operator=(const LastError&) = delete;
  ~LastError() { Replace(nullptr, QENErrorKind_None); }
};

thread_local LastError t_last;

} // namespace

HRESULT QENReturnError(QENError* error, int kind, const char* file, int line) noexcept
{
  if (!error) return E_FAIL;
  try {
    error->SetFileAndLine(file, line);
  } catch (...) {
    // The location is a help, not a need: the error is recorded without it.
  }
  const HRESULT result = error->GetReturn();
  t_last.Replace(error, kind);
  return QENFailed(result) ? result : E_FAIL;
}

HRESULT QENReturnInputError(const char* catalog, const char* key,
                            std::initializer_list<QENUnicodeString> parameters, const char* file,
                            int line, HRESULT result) noexcept
{
  const HRESULT code = QENFailed(result) ? result : E_FAIL;
  QENInputError* error = nullptr;
  try {
    error = new QENInputError(); // NOLINT(bugprone-throw-keyword-missing): returned, not thrown
    error->SetCatalogAndKey(catalog, key);
    for (const QENUnicodeString& p : parameters) error->AddNLSParameter(p);
    error->SetReturn(code);
  } catch (...) {
    // No memory for the error object: the failure code still reaches the caller.
    if (error) error->Release();
    return code;
  }
  return QENReturnError(error, QENErrorKind_Input, file, line);
}

QENVar<QENError> QENGetLastError() noexcept { return QENVar<QENError>(t_last.error); }

int QENGetLastErrorKind() noexcept { return t_last.kind; }

void QENClearLastError() noexcept { t_last.Replace(nullptr, QENErrorKind_None); }
