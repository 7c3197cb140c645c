// The library's error class for translators.
#include "QENMotorError.h"

#include <new>
#include <utility>

QEN_IMPLEMENT_CLASS(QENMotorError, QENResourceError)

const QENMotorErrorDescriptor QENMotorError::errorTable[1] = {{0u, nullptr, nullptr, nullptr}};
const int QENMotorError::errorTableLength = 1;

// The three base initialisers below are flagged by clang-tidy 14 as exception objects created
// and not thrown (it misreads the base initialiser of a class with a virtual base); they only
// initialise the base.
QENMotorError::QENMotorError() : QENResourceError() {} // NOLINT(bugprone-throw-keyword-missing)

QENMotorError::QENMotorError(std::uint32_t identifier)
    : QENResourceError(identifier) // NOLINT(bugprone-throw-keyword-missing)
{}

QENMotorError::QENMotorError(std::uint32_t identifier, const char* text1, const char* text2)
    : QENResourceError(identifier, text1, text2) // NOLINT(bugprone-throw-keyword-missing)
{}

QENMotorError::QENMotorError(const QENMotorError& other)
    : QENBaseUnknown(other), QENResourceError(other)
{}

QENMotorError::QENMotorError(QENMotorError&& other) noexcept
    : QENBaseUnknown(other), QENResourceError(std::move(other))
{}

QENMotorError& QENMotorError::operator=(const QENMotorError& other)
{
  QENResourceError::operator=(other);
  return *this;
}

QENMotorError& QENMotorError::operator=(QENMotorError&& other) noexcept
{
  QENResourceError::operator=(std::move(other));
  return *this;
}

QENMotorError::~QENMotorError() = default;

QENMotorError* QENMotorError::CloneSelf() const { return new (std::nothrow) QENMotorError(*this); }

void QENMotorError::raise() const { QENError::ThrowSmartPtr(CloneSelf()); }

void QENMotorError::raise_ptr() { throw this; }

void QENMotorError::GetErrorTable(int& count, const QENMotorErrorDescriptor*& table) const
{
  count = errorTableLength;
  table = errorTable;
}

void QENMotorError::Throw() const { throw QENMotorError(*this); }

QENMotorError* QENMotorError::Setup(const char* file, int line)
{
  SetFileAndLine(file, line);
  return this;
}
