// QENInputError: the platform error about bad input.
#include "QENInputError.h"

QEN_IMPLEMENT_ERROR(QENInputError, QENError)

QENInputError::QENInputError() = default;

// Passes no catalog or key to the base; the identifier is set on top of a default error.
QENInputError::QENInputError(std::uint32_t identifier) { SetIdentifier(identifier); }

QENInputError::QENInputError(std::uint32_t identifier, const char* text1, const char* text2)
{
  SetIdentifier(identifier);
  // The order matters: text1 becomes the first parameter, text2 the second. SetNLSParameters
  // copies both, so this local array may go, and then rebuilds the text.
  const QENUnicodeString texts[2] = {QENUnicodeString(text1), QENUnicodeString(text2)};
  SetNLSParameters(2, texts);
}

QENInputError::QENInputError(const QENInputError& other) = default;
QENInputError::QENInputError(QENInputError&& other) noexcept = default;
QENInputError& QENInputError::operator=(const QENInputError& other) = default;
QENInputError& QENInputError::operator=(QENInputError&& other) noexcept = default;
QENInputError::~QENInputError() = default;
