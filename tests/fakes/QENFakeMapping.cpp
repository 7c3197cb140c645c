/*
 * Supplies the elements and the versioning answers that mapping code asks for. Products and
 * instances are put together from parts: one part answers the basic interface with minimal data,
 * and FakeLifeCycle adds identifiers and dates where the class includes it, so a test can choose
 * an element with or without life-cycle data. FakeVersioningTable works through a global instance
 * instead: it installs itself when constructed, logs each lookup and answers from scripted results
 * first, then from recorded entries. Output objects share a counter that shows how many are alive.
 */
#include "QENFakeMapping.h"

#include "QENFakeFramework.h"

namespace qentest
{

QENTEST_FAKE_ID(FakeOutput)
QENTEST_FAKE_ID(FakePlainProduct)
QENTEST_FAKE_ID(FakeLifeCycleProduct)
QENTEST_FAKE_ID(FakeLifeCycleInstance)
QENTEST_FAKE_ID(FakePlainInstance)
QENTEST_FAKE_ID(FakeLifeCycleRepresentation)
QENTEST_FAKE_ID(FakePlainRepresentation)
QENTEST_FAKE_ID(FakeMaterialReference)
QENTEST_FAKE_ID(FakeBareMaterialReference)

template <class T>
QENVar<T> MakeVar(T* object)
{
  QENVar<T> v;
  // Attach takes over the reference the new object starts with, so the returned _var holds the
  // only one.
  v.Attach(object);
  return v;
}

// ---- output objects ----

FakeOutput::FakeOutput(std::shared_ptr<int> live) : _live(std::move(live)) { ++*_live; }
// The counter is shared, so a test can still read it after the last output object has gone.
FakeOutput::~FakeOutput() { --*_live; }
FakeOutput* FakeOutput::New(std::shared_ptr<int> live) { return new FakeOutput(std::move(live)); }
QENVar<FakeOutput> FakeOutput::Make(std::shared_ptr<int> live)
{
  return MakeVar(New(std::move(live)));
}

// ---- life-cycle data ----

void FakeLifeCycle::AddIdentifier(const char* value, const char* kind)
{
  // Values and kinds match by index. A kind added without a value shifts the pairing for
  // identifiers added after it.
  _values.Append(QENUnicodeString(value));
  _kinds.Append(QENUnicodeString(kind));
  _third.Append(QENUnicodeString());
}

HRESULT FakeLifeCycle::GetIdentifiers(QENListValQENUnicodeString& values,
                                      QENListValQENUnicodeString& kinds,
                                      QENListValQENUnicodeString& third)
{
  ++_identifierCalls;
  values = _values;
  kinds = _kinds;
  third = _third;
  // The lists are already filled here, so a scripted failure still delivers data. The flag lets a
  // scripted S_OK win even with no identifiers, where the default would be E_FAIL.
  if (_scripted) return _identifiersResult;
  return _values.IsEmpty() ? E_FAIL : S_OK;
}

HRESULT FakeLifeCycle::GetCreationDate(QENUnicodeString& date)
{
  // Tests whether a date was set, not whether it has text: a date set to an empty text succeeds.
  if (!_creation) return E_FAIL;
  date = QENUnicodeString(_creation->c_str());
  return S_OK;
}

HRESULT FakeLifeCycle::GetModificationDate(QENUnicodeString& date)
{
  if (!_modification) return E_FAIL;
  date = QENUnicodeString(_modification->c_str());
  return S_OK;
}

// ---- products, instances, representations, material references ----

HRESULT FakeProductPart::GetProductDocument(QENIExchangeInputDocument_var& document)
{
  document = nullptr;
  return E_FAIL;
}

HRESULT FakeProductPart::GetIdentifier(int& identifier)
{
  // Negative results are failures and leave the caller's value alone; a result of 0 or 1 writes
  // the identifier.
  if (_identifierResult >= 0) identifier = _identifier;
  return _identifierResult;
}

HRESULT FakeProductPart::GetInstances(QENListValQENIExchangeProductInstance_var& instances)
{
  instances.RemoveAll();
  return E_FAIL;
}

HRESULT FakeProductPart::GetDescription(QENUnicodeString& name, QENUnicodeString& text2,
                                        QENUnicodeString& text3, QENUnicodeString& text4,
                                        QENUnicodeString& text5, QENUnicodeString& text6)
{
  name = text2 = text3 = text4 = text5 = text6 = QENUnicodeString();
  return S_OK;
}

QENVar<FakePlainProduct> FakePlainProduct::Make(int identifier)
{
  auto p = MakeVar(new FakePlainProduct);
  p->SetIdentifier(identifier);
  return p;
}

QENVar<FakeLifeCycleProduct> FakeLifeCycleProduct::Make(int identifier)
{
  auto p = MakeVar(new FakeLifeCycleProduct);
  p->SetIdentifier(identifier);
  return p;
}

HRESULT FakeInstancePart::GetReferenceProduct(QENIExchangeProduct_var& product)
{
  product = nullptr;
  return E_FAIL;
}
HRESULT FakeInstancePart::GetIdentifier(int& identifier)
{
  identifier = 0;
  return S_OK;
}
HRESULT FakeInstancePart::GetName(QENUnicodeString& name, QENUnicodeString& other)
{
  name = other = QENUnicodeString();
  return S_OK;
}

QENVar<FakeLifeCycleInstance> FakeLifeCycleInstance::Make()
{
  return MakeVar(new FakeLifeCycleInstance);
}
QENVar<FakePlainInstance> FakePlainInstance::Make() { return MakeVar(new FakePlainInstance); }

QENVar<FakeLifeCycleRepresentation> FakeLifeCycleRepresentation::Make()
{
  return MakeVar(new FakeLifeCycleRepresentation);
}

QENVar<FakePlainRepresentation> FakePlainRepresentation::Make()
{
  return MakeVar(new FakePlainRepresentation);
}

QENVar<FakeMaterialReference> FakeMaterialReference::Make(int identifier, HRESULT result)
{
  auto m = MakeVar(new FakeMaterialReference);
  m->SetIdentifier(identifier, result);
  return m;
}

QENVar<FakeBareMaterialReference> FakeBareMaterialReference::Make()
{
  return MakeVar(new FakeBareMaterialReference);
}

// ---- versioning table ----

FakeVersioningTable::FakeVersioningTable() : _former(QENZUZIVersioningMapping::GetInstance())
{
  // The former table was saved in the initialiser, before this call; saving it afterwards would
  // store this table itself.
  QENZUZIVersioningMapping::SetInstance(this);
}

FakeVersioningTable::~FakeVersioningTable()
{
  // Restores the former table only while this one is still installed, so a table set later is not
  // displaced. Nested tables must end in reverse order: with A then B, B's end brings back A, and
  // A's end brings back what preceded it.
  if (QENZUZIVersioningMapping::GetInstance() == this)
    QENZUZIVersioningMapping::SetInstance(_former);
}

void FakeVersioningTable::Add(const char* identifier, const char* date, const char* answer)
{
  // Adding the same identifier again replaces its date and answer.
  _entries[identifier] = {date, answer};
}

void FakeVersioningTable::Script(const char* identifier, HRESULT result, const char* answer)
{
  _scripted[identifier] = {result, answer};
}

HRESULT FakeVersioningTable::LocateInputElementInVersioningTable(const QENUnicodeString& identifier,
                                                                 const QENUnicodeString& date,
                                                                 QENUnicodeString& answer)
{
  const std::string id(identifier.View());
  // Logged before any lookup, so Calls also holds scripted and unknown identifiers, in call order.
  _calls.push_back({id, std::string(date.View())});
  // A scripted result wins over a recorded entry and ignores the date.
  if (const auto s = _scripted.find(id); s != _scripted.end()) {
    answer = QENUnicodeString(s->second.second.c_str());
    return s->second.first;
  }
  const auto e = _entries.find(id);
  if (e == _entries.end()) {
    answer = identifier;
    return 1;
  }
  answer = QENUnicodeString(e->second.answer.c_str());
  // Dates are compared as text for equality, not order. With "uuid-1" recorded at "2026-01-02" and
  // "Bracket", asking with that date gives 0, while "2026-01-01" or "2026-01-03" gives 1; the
  // answer is "Bracket" each time.
  return e->second.date == date.View() ? 0 : 1;
}

} // namespace qentest
