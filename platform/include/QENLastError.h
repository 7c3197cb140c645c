// The per-thread last error and the non-throwing error return.
//
// Besides raising (QEN_THROW, which throws), an operation may *return* a platform error: the error
// is recorded as the calling thread's last error, with its kind and the source location, and the
// operation goes on with the failure code the return gives (the error's own result, E_FAIL unless
// set). The caller decides whether to hand the code on, to continue, or to clear the error.
//
//   return QEN_RETURN_INPUT_ERROR("QENDXEntityMapping", "NeutralIDERR_1004", {name});
//
//   QENClearLastError();
//   ... an operation that may return errors ...
//   if (QENVar<QENError> e = QENGetLastError()) { e->GetMsgKey(); e->GetNLSParameters(); ... }
//
// Kinds: QENErrorKind_Error (1) for a plain QENError, QENErrorKind_Input (2) for a QENInputError
// (bad input: a file's content, a missing file, an unknown name), QENErrorKind_Resource (3) for a
// QENResourceError. A later return replaces the earlier last error (one per thread); nothing is
// written anywhere by a return: whoever wants the text reads the last error.
//
// Threads: each thread has its own last error; it is released when the thread ends.
#pragma once

#include <initializer_list>

#include "KorvaneExport.h"
#include "QENError.h"
#include "QENTypes.h"
#include "QENUnicodeString.h"
#include "QENVar.h"

enum QENErrorKind : int
{
  QENErrorKind_None = 0,
  QENErrorKind_Error = 1,
  QENErrorKind_Input = 2,
  QENErrorKind_Resource = 3
};

// Records error (the caller's reference is adopted; null records nothing) as this thread's last
// error with kind and the raising point (file and line stamped on the error), and gives its failure
// code: the error's result when it is a failure, E_FAIL otherwise.
KORVANE_API HRESULT QENReturnError(QENError* error, int kind, const char* file, int line) noexcept;

// Builds a QENInputError on catalog and key with the parameters {1}..{n} and returns it as above
// (kind QENErrorKind_Input, result E_FAIL unless result is another failure code).
KORVANE_API HRESULT QENReturnInputError(const char* catalog, const char* key,
                                        std::initializer_list<QENUnicodeString> parameters,
                                        const char* file, int line,
                                        HRESULT result = E_FAIL) noexcept;

// This thread's last error (one reference for the caller), or null when none is recorded.
KORVANE_API QENVar<QENError> QENGetLastError() noexcept;
// The kind of this thread's last error, QENErrorKind_None when none is recorded.
KORVANE_API int QENGetLastErrorKind() noexcept;
// Forgets this thread's last error.
KORVANE_API void QENClearLastError() noexcept;

#define QEN_RETURN_ERROR(error, kind) QENReturnError((error), (kind), __FILE__, __LINE__)
#define QEN_RETURN_INPUT_ERROR(catalog, key, ...)                                                  \
  QENReturnInputError((catalog), (key), __VA_ARGS__, __FILE__, __LINE__)
