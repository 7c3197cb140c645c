// QENResourceError: the platform error about a resource that could not be obtained.
#include "QENResourceError.h"

// Builds the error from an identifier and, in the three-argument form, two texts; the copy, move
// and destroy operations are defaulted.
QEN_IMPLEMENT_ERROR(QENResourceError, QENError)

QENResourceError::QENResourceError() = default;

QENResourceError::QENResourceError(std::uint32_t identifier) { SetIdentifier(identifier); }

QENResourceError::QENResourceError(std::uint32_t identifier, const char* text1, const char* text2)
{
  // The UTF-8 texts become QENUnicodeString values first, then go on as two parameters in argument
  // order, text1 before text2.
  SetIdentifier(identifier);
  const QENUnicodeString texts[2] = {QENUnicodeString(text1), QENUnicodeString(text2)};
  SetNLSParameters(2, texts);
}

QENResourceError::QENResourceError(const QENResourceError& other) = default;
QENResourceError::QENResourceError(QENResourceError&& other) noexcept = default;
QENResourceError& QENResourceError::operator=(const QENResourceError& other) = default;
QENResourceError& QENResourceError::operator=(QENResourceError&& other) noexcept = default;
QENResourceError::~QENResourceError() = default;
