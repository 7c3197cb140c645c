// The exchange-framework side of the mapping services, in memory, for tests and the sample: output
// objects that count how many of them are alive, elements with life-cycle data (products,
// instances, representations), material references and a versioning table (the applicative-data
// mapping is FakeDataMapping of QENFakeAnnotations.h). No test framework needed.
//
//   auto live = std::make_shared<int>(0);
//   auto body = qentest::FakeOutput::Make(live);              // *live == 1 until it is destroyed
//   auto instance = qentest::FakeLifeCycleInstance::Make();
//   instance->AddIdentifier("7f3a", "InternalMapping");
//   qentest::FakeVersioningTable versions;                   // installed while it lives
//   versions.Add("uuid-1", "2026-01-02", "Bracket");
//
// Objects are held by _var (Make gives a _var holding the only reference).
#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "QENIExchangeMaterialReference.h"
#include "QENIExchangeProduct.h"
#include "QENIExchangeProductInstance.h"
#include "QENIExchangeProductLifeCycle.h"
#include "QENIExchangeRepresentation.h"
#include "QENZUZIVersioningMapping.h"

namespace qentest
{

// An object made on the output side; the shared counter holds how many are alive.
class FakeOutput : public QENBaseUnknown
{
public:
  static const QENIID& InterfaceId() noexcept;
  static QENVar<FakeOutput> Make(std::shared_ptr<int> live);
  // The same, as a raw pointer holding the one reference (to hand over to a table).
  static FakeOutput* New(std::shared_ptr<int> live);
  ~FakeOutput() override;
  FakeOutput(const FakeOutput&) = delete;
  FakeOutput& operator=(const FakeOutput&) = delete;

private:
  explicit FakeOutput(std::shared_ptr<int> live);
  std::shared_ptr<int> _live;
};

// Life-cycle data: identifier values with their kinds (and an empty third text each), creation and
// modification dates. GetIdentifiers gives identifiersResult (default: S_OK, or E_FAIL when no
// identifier was added) and fills the lists either way; a date never set gives E_FAIL.
class FakeLifeCycle : public virtual QENIExchangeProductLifeCycle
{
public:
  void AddIdentifier(const char* value, const char* kind);
  // A kind with no value beside it: the kinds list grows longer than the values list.
  void AddKindWithoutValue(const char* kind) { _kinds.Append(QENUnicodeString(kind)); }
  void SetIdentifiersResult(HRESULT result)
  {
    _identifiersResult = result;
    _scripted = true;
  }
  void SetCreationDate(const char* date) { _creation = date; }
  void SetModificationDate(const char* date) { _modification = date; }
  int GetIdentifiersCalls() const noexcept { return _identifierCalls; }

  HRESULT GetIdentifiers(QENListValQENUnicodeString& values, QENListValQENUnicodeString& kinds,
                         QENListValQENUnicodeString& third) override;
  HRESULT GetCreationDate(QENUnicodeString& date) override;
  HRESULT GetModificationDate(QENUnicodeString& date) override;

private:
  QENListValQENUnicodeString _values, _kinds, _third;
  HRESULT _identifiersResult = S_OK;
  bool _scripted = false;
  int _identifierCalls = 0;
  std::optional<std::string> _creation, _modification;
};

// A product: its integer identifier (GetIdentifier gives identifierResult) and nothing else.
class FakeProductPart : public virtual QENIExchangeProduct
{
public:
  void SetIdentifier(int identifier, HRESULT result = S_OK)
  {
    _identifier = identifier;
    _identifierResult = result;
  }

  HRESULT GetProductDocument(QENIExchangeInputDocument_var& document) override;
  HRESULT GetIdentifier(int& identifier) override;
  HRESULT GetInstances(QENListValQENIExchangeProductInstance_var& instances) override;
  HRESULT GetDescription(QENUnicodeString& name, QENUnicodeString& text2, QENUnicodeString& text3,
                         QENUnicodeString& text4, QENUnicodeString& text5,
                         QENUnicodeString& text6) override;

private:
  int _identifier = 0;
  HRESULT _identifierResult = S_OK;
};

// A product without life-cycle data.
class FakePlainProduct : public FakeProductPart
{
public:
  static const QENIID& InterfaceId() noexcept;
  static QENVar<FakePlainProduct> Make(int identifier = 0);
};

// A product with life-cycle data.
class FakeLifeCycleProduct : public FakeProductPart, public FakeLifeCycle
{
public:
  static const QENIID& InterfaceId() noexcept;
  static QENVar<FakeLifeCycleProduct> Make(int identifier = 0);
};

// A product instance: no reference product, identifier 0, empty names.
class FakeInstancePart : public virtual QENIExchangeProductInstance
{
public:
  HRESULT GetReferenceProduct(QENIExchangeProduct_var& product) override;
  HRESULT GetIdentifier(int& identifier) override;
  HRESULT GetName(QENUnicodeString& name, QENUnicodeString& other) override;
};

// A product instance with life-cycle data, and one without.
class FakeLifeCycleInstance : public FakeInstancePart, public FakeLifeCycle
{
public:
  static const QENIID& InterfaceId() noexcept;
  static QENVar<FakeLifeCycleInstance> Make();
};

class FakePlainInstance : public FakeInstancePart
{
public:
  static const QENIID& InterfaceId() noexcept;
  static QENVar<FakePlainInstance> Make();
};

// A representation, with life-cycle data (FakeLifeCycleRepresentation) or without.
class FakeLifeCycleRepresentation : public QENIExchangeRepresentation, public FakeLifeCycle
{
public:
  static const QENIID& InterfaceId() noexcept;
  static QENVar<FakeLifeCycleRepresentation> Make();
};

class FakePlainRepresentation : public QENIExchangeRepresentation
{
public:
  static const QENIID& InterfaceId() noexcept;
  static QENVar<FakePlainRepresentation> Make();
};

// A material reference that is a product (its identifier is the material's) ...
class FakeMaterialReference : public QENIExchangeMaterialReference, public FakeProductPart
{
public:
  static const QENIID& InterfaceId() noexcept;
  static QENVar<FakeMaterialReference> Make(int identifier, HRESULT result = S_OK);
};

// ... and one that is not.
class FakeBareMaterialReference : public QENIExchangeMaterialReference
{
public:
  static const QENIID& InterfaceId() noexcept;
  static QENVar<FakeBareMaterialReference> Make();
};

// The framework's versioning table: what an earlier exchange recorded per element identifier (the
// date it saw and the table's text). Looking an element up gives 0 (up to date) when the dates
// match, 1 (to update) when they differ, and for an identifier never recorded 1 with the identifier
// as the answer (a new element). Scripted results override that per identifier. Installed from
// construction to destruction (the former one returns after).
class FakeVersioningTable : public QENZUZIVersioningMapping
{
public:
  struct Call
  {
    std::string identifier;
    std::string date;
  };

  FakeVersioningTable();
  ~FakeVersioningTable() override;
  FakeVersioningTable(const FakeVersioningTable&) = delete;
  FakeVersioningTable& operator=(const FakeVersioningTable&) = delete;

  void Add(const char* identifier, const char* date, const char* answer);
  void Script(const char* identifier, HRESULT result, const char* answer);
  const std::vector<Call>& Calls() const noexcept { return _calls; }

  HRESULT LocateInputElementInVersioningTable(const QENUnicodeString& identifier,
                                              const QENUnicodeString& date,
                                              QENUnicodeString& answer) override;

private:
  struct Entry
  {
    std::string date;
    std::string answer;
  };
  std::map<std::string, Entry> _entries;
  std::map<std::string, std::pair<HRESULT, std::string>> _scripted;
  std::vector<Call> _calls;
  QENZUZIVersioningMapping* _former;
};

} // namespace qentest
