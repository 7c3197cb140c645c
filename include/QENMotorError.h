// QENMotorError: the library's error class for translators, a kind of QENResourceError.
//
// The class defines no message of its own: its one-entry error table is all zeros, and its text
// comes from what the raiser sets through the base class (catalog, key and parameters). It is
// registered with the object model as "QENMotorError", a kind of "QENResourceError", in module
// "KorvaneServices"; CreateItself gives null.
//
// Raising in one expression:
//   QENMotorError(7, "face", "12").Setup(__FILE__, __LINE__)->raise();   // throws a QENMotorError
// raise_ptr throws the pointer itself (QENMotorError*, caught as a pointer); the catcher then owns
// that error and releases it.
//
// Threads: an error object is not synchronised.
#pragma once

#include <cstdint>

#include "KorvaneExport.h"
#include "QENResourceError.h"

// One entry of an error class's message table: the identifier of the error, and the catalog, key
// and default text of its message (null when the class has none).
struct QENMotorErrorDescriptor
{
  std::uint32_t identifier;
  const char* catalog;
  const char* key;
  const char* defaultText;
};

class KORVANE_API QENMotorError : public QENResourceError
{
  QEN_DECLARE_CLASS(QENMotorError)

public:
  QENMotorError();
  explicit QENMotorError(std::uint32_t identifier);
  QENMotorError(std::uint32_t identifier, const char* text1, const char* text2);
  QENMotorError(const QENMotorError& other);
  QENMotorError(QENMotorError&& other) noexcept;
  QENMotorError& operator=(const QENMotorError& other);
  QENMotorError& operator=(QENMotorError&& other) noexcept;
  ~QENMotorError() override;

  // A new copy of the error (one reference), or null when it cannot be allocated.
  QENMotorError* CloneSelf() const override;
  // Throws a copy of the error through the platform's error holder (QENError::ThrowSmartPtr).
  [[noreturn]] virtual void raise() const;
  // Throws this very pointer (QENMotorError*); use it on an error made with new.
  [[noreturn]] virtual void raise_ptr();
  // count receives 1 and table the address of errorTable.
  virtual void GetErrorTable(int& count, const QENMotorErrorDescriptor*& table) const;

  // Throws a copy of the error as a QENMotorError (keeps the type when thrown through a base).
  [[noreturn]] void Throw() const override;

  // Records the raising point in the base class and gives the error itself; Self gives it alone.
  QENMotorError* Setup(const char* file, int line);
  QENMotorError* Self() noexcept { return this; }

  // The class's message table: one descriptor, all zeros.
  static const QENMotorErrorDescriptor errorTable[1];
  static const int errorTableLength;
};
