// QENError: the platform error and the raising helpers of the object model.
#include "QENError.h"

#include <new>

#include "QENMsg.h"
#include "QENMsgCatalog.h"

QEN_IMPLEMENT_CLASS(QENError, QENBaseUnknown)

QENError::QENError() { Refresh(); }

QENError::QENError(const char* catalog, const char* key, HRESULT result)
    : _catalog(catalog ? catalog : ""), _key(key ? key : ""), _result(result)
{
  Refresh();
}

// Member-wise; the base gives a copy a fresh reference count of one.
QENError::QENError(const QENError& other) = default;
QENError::QENError(QENError&& other) noexcept = default;
QENError& QENError::operator=(const QENError& other) = default;
// By hand: a defaulted move would empty the strings and parameters of an error moved onto itself.
QENError& QENError::operator=(QENError&& other) noexcept
{
  if (this != &other) {
    _catalog = std::move(other._catalog);
    _key = std::move(other._key);
    _parameters = std::move(other._parameters);
    _file = std::move(other._file);
    _line = other._line;
    _result = other._result;
    _identifier = other._identifier;
    _what = std::move(other._what);
  }
  return *this;
}

QENError::~QENError() = default;

void QENError::SetNLSCatalog(const char* catalog)
{
  _catalog = catalog ? catalog : "";
  Refresh();
}

void QENError::SetMsgKey(const char* key)
{
  _key = key ? key : "";
  Refresh();
}

void QENError::SetCatalogAndKey(const char* catalog, const char* key)
{
  _catalog = catalog ? catalog : "";
  _key = key ? key : "";
  Refresh();
}

void QENError::SetNLSParameters(int count, const QENUnicodeString* parameters)
{
  _parameters.clear();
  if (parameters)
    for (int i = 0; i < count; ++i) _parameters.push_back(parameters[i]);
  Refresh();
}

void QENError::AddNLSParameter(const QENUnicodeString& parameter)
{
  _parameters.push_back(parameter);
  Refresh();
}

void QENError::SetFileAndLine(const char* file, int line)
{
  _file = file ? file : "";
  _line = line;
}

QENUnicodeString QENError::GetMessage() const
{
  if (!_catalog.empty() && !_key.empty()) {
    QENMsgCatalog catalog;
    if (catalog.LoadMsgCatalog(_catalog.c_str())) {
      const QENUnicodeString text = catalog.GetCatalogMsg(_key.c_str());
      if (!text.IsEmpty())
        return QENMsg::BuildMessage(text, _parameters.data(), static_cast<int>(_parameters.size()));
    }
  }
  // No text: say what the error is from its identity.
  std::string fallback =
      _catalog.empty() && _key.empty() ? std::string("QENError") : _catalog + "." + _key;
  for (const QENUnicodeString& p : _parameters) {
    fallback += ' ';
    fallback += p.Bytes();
  }
  return QENUnicodeString(std::string_view(fallback));
}

void QENError::Refresh()
{
  try {
    _what = GetMessage().Bytes();
  } catch (...) {
    _what.clear();
  }
}

const char* QENError::what() const noexcept { return _what.empty() ? "QENError" : _what.c_str(); }

QENError* QENError::CloneSelf() const { return new QENError(*this); }

void QENError::Throw() const { throw QENError(*this); }

void QENError::ThrowSmartPtr(QENError* error)
{
  if (!error) throw QENError("KorvaneInfrastructure", "QENError.Error.NullError", E_POINTER);
  // Released once the copy is in flight, whatever Throw does.
  struct Releaser
  {
    QENError* e;
    ~Releaser() { e->Release(); }
  } releaser{error};
  error->Throw();
  throw QENError(*error); // not reached: Throw never returns
}

void QENRaiseNullVar(const char* typeName)
{
  QENError e("KorvaneInfrastructure", "QENVar.Error.NullPointer", E_POINTER);
  e.AddNLSParameter(QENUnicodeString(typeName ? typeName : "?"));
  throw e;
}
