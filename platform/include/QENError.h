// QENError: the platform error, a C++ exception carrying a message catalog, a key, parameters, the
// source file and line where it was raised and an HRESULT.
//
// Raising: build the error, then `QEN_THROW(err)` (records __FILE__/__LINE__ and throws it as its own
// type), or `err.Throw()`, or hand a heap error to `QENError::ThrowSmartPtr(p)` (throws a copy of *p
// as its own type and releases p). Catch by reference: `catch (QENError& e)`.
//
// Subclasses put QEN_DECLARE_ERROR(Class) in their body and QEN_IMPLEMENT_ERROR(Class, Parent) in
// their source file: that gives them a metaclass and the CloneSelf/Throw overrides that keep their
// own type when thrown through a base pointer.
//
// GetMessage builds the text of the catalog key with the parameters ({1}..{9}); when the catalog or
// key is missing it gives "<catalog>.<key>" followed by the parameters, so an error always says
// something. what() gives the same text in its 8-bit form.
//
// Threads: an error object is not synchronised; different errors may live on different threads.
#pragma once

#include <cstdint>
#include <exception>
#include <string>
#include <vector>

#include "KorvaneExport.h"
#include "QENBaseUnknown.h"
#include "QENTypes.h"
#include "QENUnicodeString.h"

class KORVANE_API QENError : public std::exception, public virtual QENBaseUnknown
{
  QEN_DECLARE_CLASS(QENError)

public:
  QENError();
  QENError(const char* catalog, const char* key, HRESULT result = E_FAIL);
  QENError(const QENError& other);
  QENError(QENError&& other) noexcept;
  QENError& operator=(const QENError& other);
  QENError& operator=(QENError&& other) noexcept;
  ~QENError() override;

  // Message catalog and key of the text.
  void SetNLSCatalog(const char* catalog);
  void SetMsgKey(const char* key);
  void SetCatalogAndKey(const char* catalog, const char* key);
  const char* GetNLSCatalog() const noexcept { return _catalog.c_str(); }
  const char* GetMsgKey() const noexcept { return _key.c_str(); }

  // Parameters {1}..{n} of the text, by position.
  void SetNLSParameters(int count, const QENUnicodeString* parameters);
  void AddNLSParameter(const QENUnicodeString& parameter);
  int GetNLSParameterCount() const noexcept { return static_cast<int>(_parameters.size()); }
  const std::vector<QENUnicodeString>& GetNLSParameters() const noexcept { return _parameters; }

  // Where the error was raised (empty file and line 0 when unknown).
  void SetFileAndLine(const char* file, int line);
  const char* GetFile() const noexcept { return _file.c_str(); }
  int GetLine() const noexcept { return _line; }
  bool HasFileAndLine() const noexcept { return !_file.empty(); }
  // Records file and line and gives the error itself, for chained raising.
  QENError* Setup(const char* file, int line)
  {
    SetFileAndLine(file, line);
    return this;
  }
  QENError* Self() noexcept { return this; }

  // Result code carried by the error (E_FAIL unless set).
  HRESULT GetReturn() const noexcept { return _result; }
  void SetReturn(HRESULT result) noexcept { _result = result; }

  // Numeric identifier of the error within its class (0 unless set).
  std::uint32_t GetIdentifier() const noexcept { return _identifier; }
  void SetIdentifier(std::uint32_t identifier) noexcept { _identifier = identifier; }

  // The message text (see the header comment).
  QENUnicodeString GetMessage() const;
  const char* what() const noexcept override;

  // A heap copy of the error, of its own type (one reference).
  virtual QENError* CloneSelf() const;
  // Throws a copy of the error as its own type.
  [[noreturn]] virtual void Throw() const;
  // Throws *error as its own type and releases error; a null error throws a plain QENError.
  [[noreturn]] static void ThrowSmartPtr(QENError* error);

private:
  void Refresh();

  std::string _catalog;
  std::string _key;
  std::vector<QENUnicodeString> _parameters;
  std::string _file;
  int _line = 0;
  HRESULT _result = E_FAIL;
  std::uint32_t _identifier = 0;
  std::string _what;
};

// Declaration and implementation of an error subclass's metaclass, CloneSelf and Throw.
#define QEN_DECLARE_ERROR(Class)                                                                   \
  QEN_DECLARE_CLASS(Class)                                                                         \
  QENError* CloneSelf() const override;                                                            \
  [[noreturn]] void Throw() const override;

#define QEN_IMPLEMENT_ERROR(Class, Parent)                                                         \
  QEN_IMPLEMENT_CLASS(Class, Parent)                                                               \
  QENError* Class::CloneSelf() const { return new Class(*this); }                                  \
  void Class::Throw() const { throw Class(*this); }

// Records the raising point in err (an lvalue error object) and throws it as its own type.
#define QEN_THROW(err)                                                                             \
  do {                                                                                             \
    (err).SetFileAndLine(__FILE__, __LINE__);                                                      \
    (err).Throw();                                                                                 \
  } while (false)

// Records the raising point in a heap error and throws it (the pointer is released).
#define QEN_THROW_PTR(ptr) QENError::ThrowSmartPtr(QENSetupError((ptr), __FILE__, __LINE__))

inline QENError* QENSetupError(QENError* error, const char* file, int line)
{
  return error ? error->Setup(file, line) : nullptr;
}
