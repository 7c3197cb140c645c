// The in-memory exchange framework of the tests: products with instances and documents, a recording
// reporter, and a scope that registers a component for the duration of a test.
//
//   auto doc = qentest::FakeDocument::Make();
//   auto root = qentest::FakeProduct::Make(1, "Assembly");
//   root->AddInstance(qentest::FakeInstance::Make(10, "Bolt.1", qentest::FakeProduct::Make(2, "Bolt")));
//   doc->AddRoot(root);
//   qentest::ComponentScope reporter("QENExchangeReporter", qentest::FakeReporter::Make());
//
// Objects are held by _var (Make gives a _var holding the only reference).
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "QENComponentRegistry.h"
#include "QENIExchangeInputDocument.h"
#include "QENIExchangeProduct.h"
#include "QENIExchangeProductInstance.h"
#include "QENIExchangeProductLifeCycle.h"
#include "QENIExchangeProductRepresentation.h"
#include "QENIExchangeReporter.h"

// Defines Class::InterfaceId() of a fake class (its identifier is "qentest::Class"), in the
// fake's source file inside namespace qentest.
#define QENTEST_FAKE_ID(Class)                                                                     \
  const QENIID& Class::InterfaceId() noexcept                                                      \
  {                                                                                                \
    static const QENIID id{"qentest::" #Class, &QENIIDCaster<Class>};                              \
    return id;                                                                                     \
  }

namespace qentest
{

class FakeProduct;
class FakeInstance;
using FakeProduct_var = QENVar<FakeProduct>;
using FakeInstance_var = QENVar<FakeInstance>;

// A product with its instances, an optional document of its own, and life-cycle identifiers.
class FakeProduct : public QENIExchangeProduct, public QENIExchangeProductLifeCycle
{
public:
  static const QENIID& InterfaceId() noexcept;
  static FakeProduct_var Make(int identifier, const char* name);

  void AddInstance(const QENVar<FakeInstance>& instance);
  void SetDocument(const QENIExchangeInputDocument_var& document) { _document = document; }
  void AddLifeCycleIdentifier(const char* value, const char* kind);
  void SetDates(const char* creation, const char* modification);
  void FailGetIdentifier(bool fail) { _failIdentifier = fail; }

  HRESULT GetProductDocument(QENIExchangeInputDocument_var& document) override;
  HRESULT GetIdentifier(int& identifier) override;
  HRESULT GetInstances(QENListValQENIExchangeProductInstance_var& instances) override;
  HRESULT GetDescription(QENUnicodeString& name, QENUnicodeString& text2, QENUnicodeString& text3,
                         QENUnicodeString& text4, QENUnicodeString& text5,
                         QENUnicodeString& text6) override;
  HRESULT GetIdentifiers(QENListValQENUnicodeString& values, QENListValQENUnicodeString& kinds,
                         QENListValQENUnicodeString& third) override;
  HRESULT GetCreationDate(QENUnicodeString& date) override;
  HRESULT GetModificationDate(QENUnicodeString& date) override;

private:
  int _identifier = 0;
  bool _failIdentifier = false;
  QENUnicodeString _name;
  QENListValQENIExchangeProductInstance_var _instances;
  QENIExchangeInputDocument_var _document;
  QENListValQENUnicodeString _lcValues, _lcKinds, _lcThird;
  QENUnicodeString _creation, _modification;
};

class FakeInstance : public QENIExchangeProductInstance
{
public:
  static const QENIID& InterfaceId() noexcept;
  static FakeInstance_var Make(int identifier, const char* name, const FakeProduct_var& reference);

  void FailGetIdentifier(bool fail) { _failIdentifier = fail; }

  HRESULT GetReferenceProduct(QENIExchangeProduct_var& product) override;
  HRESULT GetIdentifier(int& identifier) override;
  HRESULT GetName(QENUnicodeString& name, QENUnicodeString& other) override;

private:
  int _identifier = 0;
  bool _failIdentifier = false;
  QENUnicodeString _name;
  QENIExchangeProduct_var _reference;
};

// A document whose "ProductStructureRepresentation" lists its root products; counts EndAccess calls.
class FakeDocument : public QENIExchangeInputDocument, public QENIExchangeProductRepresentation
{
public:
  static QENVar<FakeDocument> Make();
  static const QENIID& InterfaceId() noexcept;

  void AddRoot(const QENIExchangeProduct_var& product) { _roots.Append(product); }
  int EndAccessCount() const noexcept { return _endAccess; }

  HRESULT GetRepresentation(const QENUnicodeString& kind,
                            QENBaseUnknown_var& representation) override;
  HRESULT EndAccess() override;
  HRESULT GetRootProducts(QENListValQENIExchangeProduct_var& products) override;

private:
  QENListValQENIExchangeProduct_var _roots;
  int _endAccess = 0;
};

// The reporter component: records every call.
class FakeReporter : public QENIExchangeReporter
{
public:
  struct Info
  {
    QENErrorType type;
    std::string key;
    std::string text;
    unsigned char flag;
  };

  static QENVar<FakeReporter> Make();
  static const QENIID& InterfaceId() noexcept;
  ~FakeReporter() override;

  const std::vector<Info>& Infos() const noexcept { return _infos; }
  const std::vector<std::string>& Checks() const noexcept { return _checks; }
  const std::vector<QENError*>& Errors() const noexcept { return _errors; }

  HRESULT CreateInfo(QENError*& error) override;
  HRESULT CreateInfo(QENUnicodeString& identifier, QENErrorType type, const QENUnicodeString& key,
                     const QENUnicodeString& text, unsigned char flag) override;
  QENError* CreateErrorInfo(QENUnicodeString& identifier, QENErrorType type,
                            const QENUnicodeString& key, const QENUnicodeString& text,
                            unsigned char flag) override;
  HRESULT CheckReport(const QENUnicodeString& text) override;
  std::vector<QENError*> GetErrors(QENErrorType type) override;

private:
  std::vector<Info> _infos;
  std::vector<std::string> _checks;
  std::vector<QENError*> _errors; // one reference each
  std::vector<QENErrorType> _errorTypes;
};

// Registers name as a component giving object (one more reference per instantiation) until the
// scope ends; the former registration, if any, is not restored (tests own their names).
class ComponentScope
{
public:
  ComponentScope(const char* name, const QENBaseUnknown_var& object);
  ComponentScope(const ComponentScope&) = delete;
  ComponentScope& operator=(const ComponentScope&) = delete;
  ~ComponentScope();
  int InstantiationCount() const noexcept { return *_count; }

private:
  std::string _name;
  std::shared_ptr<int> _count;
};

} // namespace qentest
