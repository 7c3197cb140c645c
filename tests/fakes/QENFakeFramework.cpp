/*
 * Keeps a small exchange model in memory and records what is reported while it is used. A document
 * lists root products, a product lists instances and an instance points to a reference product, so
 * a reader walks document, product, instance, product. The tree is built with the Make and Add
 * methods and then read through the interface getters, which return E_FAIL for several kinds of
 * absent data. The reporter keeps texts and errors for later inspection, and ComponentScope offers
 * an object such as the reporter through the component registry.
 */
#include "QENFakeFramework.h"

namespace qentest
{

QENTEST_FAKE_ID(FakeProduct)
QENTEST_FAKE_ID(FakeInstance)
QENTEST_FAKE_ID(FakeDocument)
QENTEST_FAKE_ID(FakeReporter)

FakeProduct_var FakeProduct::Make(int identifier, const char* name)
{
  FakeProduct_var p;
  p.Attach(new FakeProduct);
  p->_identifier = identifier;
  p->_name = QENUnicodeString(name);
  return p;
}

void FakeProduct::AddInstance(const QENVar<FakeInstance>& instance)
{
  _instances.Append(QENIExchangeProductInstance_var(instance));
}

void FakeProduct::AddLifeCycleIdentifier(const char* value, const char* kind)
{
  // The three lists grow together, so index i in each describes the same identifier;
  // GetIdentifiers relies on this.
  _lcValues.Append(QENUnicodeString(value));
  _lcKinds.Append(QENUnicodeString(kind));
  _lcThird.Append(QENUnicodeString());
}

void FakeProduct::SetDates(const char* creation, const char* modification)
{
  _creation = QENUnicodeString(creation);
  _modification = QENUnicodeString(modification);
}

HRESULT FakeProduct::GetProductDocument(QENIExchangeInputDocument_var& document)
{
  document = _document;
  return _document ? S_OK : E_FAIL;
}

HRESULT FakeProduct::GetIdentifier(int& identifier)
{
  // A forced failure leaves the caller's identifier as it was.
  if (_failIdentifier) return E_FAIL;
  identifier = _identifier;
  return S_OK;
}

HRESULT FakeProduct::GetInstances(QENListValQENIExchangeProductInstance_var& instances)
{
  // The list is assigned even when empty, so old entries in the caller's list are replaced
  // although the result is E_FAIL.
  instances = _instances;
  return _instances.IsEmpty() ? E_FAIL : S_OK;
}

HRESULT FakeProduct::GetDescription(QENUnicodeString& name, QENUnicodeString& text2,
                                    QENUnicodeString& text3, QENUnicodeString& text4,
                                    QENUnicodeString& text5, QENUnicodeString& text6)
{
  name = _name;
  text2 = text3 = text4 = text5 = text6 = QENUnicodeString();
  return S_OK;
}

HRESULT FakeProduct::GetIdentifiers(QENListValQENUnicodeString& values,
                                    QENListValQENUnicodeString& kinds,
                                    QENListValQENUnicodeString& third)
{
  values = _lcValues;
  kinds = _lcKinds;
  third = _lcThird;
  return _lcValues.IsEmpty() ? E_FAIL : S_OK;
}

HRESULT FakeProduct::GetCreationDate(QENUnicodeString& date)
{
  // An empty date counts as none: the call fails and the caller's text stays unchanged.
  if (_creation.IsEmpty()) return E_FAIL;
  date = _creation;
  return S_OK;
}

HRESULT FakeProduct::GetModificationDate(QENUnicodeString& date)
{
  if (_modification.IsEmpty()) return E_FAIL;
  date = _modification;
  return S_OK;
}

FakeInstance_var FakeInstance::Make(int identifier, const char* name,
                                    const FakeProduct_var& reference)
{
  FakeInstance_var i;
  i.Attach(new FakeInstance);
  i->_identifier = identifier;
  i->_name = QENUnicodeString(name);
  i->_reference = QENIExchangeProduct_var(reference);
  return i;
}

HRESULT FakeInstance::GetReferenceProduct(QENIExchangeProduct_var& product)
{
  product = _reference;
  return _reference ? S_OK : E_FAIL;
}

HRESULT FakeInstance::GetIdentifier(int& identifier)
{
  if (_failIdentifier) return E_FAIL;
  identifier = _identifier;
  return S_OK;
}

HRESULT FakeInstance::GetName(QENUnicodeString& name, QENUnicodeString& other)
{
  name = _name;
  other = QENUnicodeString();
  return S_OK;
}

QENVar<FakeDocument> FakeDocument::Make()
{
  QENVar<FakeDocument> d;
  d.Attach(new FakeDocument);
  return d;
}

HRESULT FakeDocument::GetRepresentation(const QENUnicodeString& kind,
                                        QENBaseUnknown_var& representation)
{
  if (kind != QENUnicodeString("ProductStructureRepresentation")) {
    representation = nullptr;
    return E_FAIL;
  }
  // The document is its own representation. It has two interface bases, and the cast picks the one
  // that gives the root products.
  representation = static_cast<QENIExchangeProductRepresentation*>(this);
  return S_OK;
}

HRESULT FakeDocument::EndAccess()
{
  ++_endAccess;
  return S_OK;
}

HRESULT FakeDocument::GetRootProducts(QENListValQENIExchangeProduct_var& products)
{
  // Having no roots is still a success, unlike a product without instances.
  products = _roots;
  return S_OK;
}

QENVar<FakeReporter> FakeReporter::Make()
{
  QENVar<FakeReporter> r;
  r.Attach(new FakeReporter);
  return r;
}

FakeReporter::~FakeReporter()
{
  // Drops the reporter's own reference to each stored error; pointers obtained from Errors or
  // GetErrors carry no reference of their own.
  for (QENError* e : _errors) e->Release();
}

HRESULT FakeReporter::CreateInfo(QENError*& error)
{
  // Null is refused before anything is recorded. Otherwise the reporter adds its own reference,
  // which its destructor releases, and the caller keeps the one it had.
  if (!error) return E_INVALIDARG;
  error->AddRef();
  _errors.push_back(error);
  // This overload receives no type, so the error is filed as QENErrorType_Error. _errors and
  // _errorTypes must grow together, because GetErrors matches them by index.
  _errorTypes.push_back(QENErrorType_Error);
  return S_OK;
}

HRESULT FakeReporter::CreateInfo(QENUnicodeString& identifier, QENErrorType type,
                                 const QENUnicodeString& key, const QENUnicodeString& text,
                                 unsigned char flag)
{
  _infos.push_back({type, key.Bytes(), text.Bytes(), flag});
  // The identifier is the count after the append, so the first info gets 1 and the second gets 2.
  identifier.BuildFromNum(static_cast<int>(_infos.size()));
  return S_OK;
}

QENError* FakeReporter::CreateErrorInfo(QENUnicodeString& identifier, QENErrorType type,
                                        const QENUnicodeString& key, const QENUnicodeString& text,
                                        unsigned char flag)
{
  // Goes through CreateInfo so that the error also appears in Infos and takes its identifier from
  // the same numbering: after two plain infos, an error gets 3.
  CreateInfo(identifier, type, key, text, flag);
  QENError* e = new QENError("", key.ConvertToChar());
  e->AddNLSParameter(text);
  e->AddRef(); // one for the reporter, one for the caller
  _errors.push_back(e);
  _errorTypes.push_back(type);
  return e;
}

HRESULT FakeReporter::CheckReport(const QENUnicodeString& text)
{
  _checks.push_back(text.Bytes());
  return S_OK;
}

std::vector<QENError*> FakeReporter::GetErrors(QENErrorType type)
{
  std::vector<QENError*> out;
  for (std::size_t i = 0; i < _errors.size(); ++i)
    if (_errorTypes[i] == type) out.push_back(_errors[i]);
  return out;
}

ComponentScope::ComponentScope(const char* name, const QENBaseUnknown_var& object)
    : _name(name), _count(std::make_shared<int>(0))
{
  QENBaseUnknown_var held = object;
  // The factory captures copies of the object holder and the counter, not this scope, so the
  // object stays alive for as long as the registry keeps the factory.
  std::shared_ptr<int> count = _count;
  QENRegisterComponent(name, [held, count]() -> QENBaseUnknown* {
    ++*count;
    QENBaseUnknown* p = held.Get();
    // The caller receives a reference of its own. A null object yields null, yet the instantiation
    // has already been counted.
    if (p) p->AddRef();
    return p;
  });
}

ComponentScope::~ComponentScope() { QENUnregisterComponent(_name.c_str()); }

} // namespace qentest
