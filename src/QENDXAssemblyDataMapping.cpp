/*
 * Keeps two tables for an exchange: one from an input instance identifier to an output identifier,
 * an object and a type, the other from an owner and a geometry identifier to a shared
 * LocateElembyZRMID. The internal-mapping methods use the instance table too, keyed by an
 * identifier read from life-cycle data, so their keys and the plain instance keys can collide.
 * Geometry is stored first, then passed on as integers by PrepareApplicativeDataMapping, and
 * UpdateFromApplicativeDataMapping copies the results back. The instance table owns one reference
 * to each object it holds.
 */
#include "QENDXAssemblyDataMapping.h"

#include <climits>
#include <new>

#include "QENCollections.h"
#include "QENDXApplicativeDataMapping.h"

namespace
{

// The cast from void* adjusts no address, so what goes into the table must have been a
// QENBaseUnknown* when it was turned into void*.
QENBaseUnknown* AsObject(void* object) noexcept { return static_cast<QENBaseUnknown*>(object); }

void ReleaseObject(void* object) noexcept
{
  // Records made by StoreInInstanceId hold no object until FillOutInstance runs, so null is a
  // normal case here.
  if (object) AsObject(object)->Release();
}

// The identifier kind under which life-cycle data carries the internal-mapping identifier.
const QENUnicodeString& InternalMappingKind()
{
  static const QENUnicodeString kind("InternalMapping");
  return kind;
}

// A geometry identifier text read as a decimal integer: leading blanks and a sign allowed, reading
// stops at the first other character, 0 when no digit leads; out-of-range values saturate.
int ReadGeometryId(const QENUnicodeString& text) noexcept
{
  const std::string_view s = text.View();
  std::size_t i = 0;
  while (i < s.size() && (s[i] == ' ' || (s[i] >= '\t' && s[i] <= '\r'))) ++i;
  bool negative = false;
  // Either sign is consumed, but only '-' sets the flag: "-42" leaves i on the 4 with negative
  // true.
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) negative = s[i++] == '-';
  long long value = 0;
  for (; i < s.size() && s[i] >= '0' && s[i] <= '9'; ++i) {
    value = value * 10 + (s[i] - '0');
    // Stopping here keeps value far from long long overflow, however long the text. INT_MAX + 1
    // itself may pass because it is the magnitude of INT_MIN: "-2147483648" is read exactly, while
    // "99999999999" stops at 9999999999 and is clamped to INT_MAX below.
    if (value > static_cast<long long>(INT_MAX) + 1) break;
  }
  if (negative) value = -value;
  if (value > INT_MAX) return INT_MAX;
  if (value < INT_MIN) return INT_MIN;
  return static_cast<int>(value);
}

} // namespace

QENDXAssemblyDataMapping* QENDXAssemblyDataMapping::_pInstance = nullptr;

QENDXAssemblyDataMapping::~QENDXAssemblyDataMapping()
{
  // Gives back the one reference held by each record; callers that only looked an object up own
  // nothing.
  for (auto& [key, record] : _instances) ReleaseObject(record.object);
}

QENDXAssemblyDataMapping* QENDXAssemblyDataMapping::CreateInstance()
{
  if (!_pInstance) _pInstance = new QENDXAssemblyDataMapping;
  return _pInstance;
}

// Null before the first CreateInstance and again after DeleteInstance; unlike CreateInstance it
// never builds the table.
QENDXAssemblyDataMapping* QENDXAssemblyDataMapping::Instance() noexcept { return _pInstance; }

void QENDXAssemblyDataMapping::DeleteInstance()
{
  QENDXAssemblyDataMapping* instance = _pInstance;
  // Cleared before the delete, so code run by the objects' Release calls gets null from Instance()
  // and not a table being destroyed.
  _pInstance = nullptr;
  delete instance;
}

// ---- instance table ----

HRESULT QENDXAssemblyDataMapping::StoreInAndOutInstance(const QENDXUnicodeString& in,
                                                        const QENUnicodeString& out,
                                                        INSTANCE_TYPE type, void* object)
{
  const auto [it, added] = _instances.try_emplace(in);
  // An identifier already present, even one only reserved by StoreInInstanceId, keeps its record.
  // The object was not taken, so its reference stays with the caller.
  if (!added) return E_FAIL;
  it->second.out = out;
  it->second.object = object;
  it->second.type = type;
  return S_OK;
}

// Reserves the identifier with a default record, to be completed later by FillOutInstance.
HRESULT QENDXAssemblyDataMapping::StoreInInstanceId(const QENDXUnicodeString& in)
{
  return _instances.try_emplace(in).second ? S_OK : E_FAIL;
}

HRESULT QENDXAssemblyDataMapping::FillOutInstance(const QENDXUnicodeString& in,
                                                  const QENUnicodeString& out, INSTANCE_TYPE type,
                                                  void* object)
{
  const auto it = _instances.find(in);
  if (it == _instances.end()) return E_FAIL;
  InstanceRecord& record = it->second;
  // Kept aside so that the release comes last, when the record already holds its new values.
  // Passing the same object again also works: the caller brings a second reference and the first
  // one is dropped.
  void* former = record.object;
  record.out = out;
  record.object = object;
  record.type = type;
  // The record owned one reference to the object it held; the caller's reference replaces it.
  ReleaseObject(former);
  return S_OK;
}

HRESULT QENDXAssemblyDataMapping::OutInstanceId(const QENDXUnicodeString& in,
                                                QENUnicodeString& out) const
{
  const auto it = _instances.find(in);
  if (it == _instances.end()) return E_FAIL;
  out = it->second.out;
  return S_OK;
}

// The object is lent, not given: no reference is added, so the pointer is good only while the
// record keeps it or the caller adds its own.
HRESULT QENDXAssemblyDataMapping::OutInstanceObject(const QENDXUnicodeString& in, void*& object,
                                                    INSTANCE_TYPE& type) const
{
  const auto it = _instances.find(in);
  if (it == _instances.end()) return E_FAIL;
  object = it->second.object;
  type = it->second.type;
  return S_OK;
}

HRESULT QENDXAssemblyDataMapping::OutInstance(const QENDXUnicodeString& in, QENUnicodeString& out,
                                              void*& object, INSTANCE_TYPE& type) const
{
  const auto it = _instances.find(in);
  // An unknown identifier answers S_FALSE here, not E_FAIL. That is a success code, so a caller
  // testing only for negative results would go on with outputs that were never set.
  if (it == _instances.end()) return S_FALSE;
  out = it->second.out;
  object = it->second.object;
  type = it->second.type;
  return S_OK;
}

// ---- geometry table ----

HRESULT QENDXAssemblyDataMapping::StoreInGeometryId(const QENDXUnicodeString& owner,
                                                    const QENDXUnicodeString& geometry)
{
  // Creates the owner and geometry entries when needed and refers to the slot in the table, so the
  // assignment below fills the table itself. Storing the same pair again keeps the existing
  // element and whatever results it holds.
  std::shared_ptr<LocateElembyZRMID>& element = _geometries[owner][geometry];
  if (!element) {
    try {
      element = std::make_shared<LocateElembyZRMID>();
    } catch (const std::bad_alloc&) {
      // The empty slot stays in the table, which is why the readers of this table test each
      // element for null.
      return E_UNEXPECTED;
    }
  }
  element->Identifier = geometry.AsQENUnicodeString();
  return S_OK;
}

HRESULT QENDXAssemblyDataMapping::OutGeometry(const QENDXUnicodeString& owner,
                                              const QENDXUnicodeString& geometry,
                                              std::shared_ptr<LocateElembyZRMID>& element) const
{
  const auto o = _geometries.find(owner);
  if (o == _geometries.end()) return E_FAIL;
  const auto g = o->second.find(geometry);
  if (g == o->second.end() || !g->second) return E_FAIL;
  // The caller shares the element with the table, so results copied in by a later
  // UpdateFromApplicativeDataMapping show through this pointer too.
  element = g->second;
  return S_OK;
}

HRESULT QENDXAssemblyDataMapping::PrepareApplicativeDataMapping(const QENDXUnicodeString& owner)
{
  QENDXApplicativeDataMapping* mapping = QENDXApplicativeDataMapping::CreateInstance();
  if (!mapping) return E_FAIL;
  const auto o = _geometries.find(owner);
  if (o == _geometries.end()) return E_FAIL;
  for (const auto& [geometry, element] : o->second) {
    if (!element) continue;
    // Stops at the first refusal; identifiers earlier in the loop have already been passed on by
    // then.
    if (mapping->StoreInputID(ReadGeometryId(element->Identifier), nullptr, nullptr) < 0)
      return E_FAIL;
  }
  return S_OK;
}

HRESULT QENDXAssemblyDataMapping::UpdateFromApplicativeDataMapping(const QENDXUnicodeString& owner)
{
  QENDXApplicativeDataMapping* mapping = QENDXApplicativeDataMapping::CreateInstance();
  if (!mapping) return E_FAIL;
  const auto o = _geometries.find(owner);
  if (o == _geometries.end()) return E_FAIL;
  for (const auto& [geometry, element] : o->second) {
    if (!element) continue;
    LocateElembyZRMID* located = nullptr;
    // An identifier that is not located leaves its element as it was and the loop goes on, so S_OK
    // does not mean that every element received results.
    if (mapping->LocateInputID(ReadGeometryId(element->Identifier), located) < 0 || !located)
      continue;
    element->FirstList = located->FirstList;
    element->SecondList = located->SecondList;
    element->Value = located->Value;
  }
  return S_OK;
}

// ---- internal mapping ----

QENUnicodeString QENDXAssemblyDataMapping::GetInternalMappingUID(
    QENIExchangeProductLifeCycle* lifeCycle, const QENUnicodeString& kind)
{
  if (!lifeCycle) return QENUnicodeString();
  QENListValQENUnicodeString values, kinds, third;
  lifeCycle->GetIdentifiers(values, kinds, third); // what it filled counts, whatever it gives
  // The two lists run in parallel and count from 1: with kinds {"A", "InternalMapping"} and values
  // {"x", "42"}, position 2 selects "42". The test below also covers a values list shorter than
  // kinds.
  const int position = kinds.Locate(kind, 1);
  if (position < 1 || position > values.Size()) return QENUnicodeString();
  return values[position];
}

HRESULT QENDXAssemblyDataMapping::StoreInternalMappingAny(QENIExchangeProductLifeCycle* lifeCycle,
                                                          void* object)
{
  if (!lifeCycle) return E_INVALIDARG;
  const QENUnicodeString identifier = GetInternalMappingUID(lifeCycle, InternalMappingKind());
  if (identifier.IsEmpty()) return E_FAIL;
  // The record gets an empty output identifier, since only the object matters here. A second store
  // under the same identifier fails with E_FAIL.
  return StoreInAndOutInstance(QENDXUnicodeString(identifier), QENUnicodeString(),
                               INSTANCE_TYPE_STORED_ID, object);
}

// On success the table takes over the caller's reference to object; on failure the caller still
// owns it.
HRESULT QENDXAssemblyDataMapping::StoreInternalMappingOf(QENBaseUnknown* element, void* object)
{
  if (!element || !object) return E_INVALIDARG;
  const QENIExchangeProductLifeCycle_var lifeCycle(element);
  // An element that yields no life-cycle interface arrives as null and is answered with
  // E_INVALIDARG.
  return StoreInternalMappingAny(lifeCycle.Get(), object);
}

HRESULT QENDXAssemblyDataMapping::StoreInternalMappingOf(QENBaseUnknown* element,
                                                         const QENBaseUnknown_var& object)
{
  if (!element || !object) return E_INVALIDARG;
  QENBaseUnknown* impl = object->GetImpl(0);
  if (!impl) return E_UNEXPECTED;
  impl->AddRef(); // the table's own reference, dropped again when the store fails
  // The cast selects the raw overload, which changes no reference count, and puts a
  // QENBaseUnknown* behind the void*, as AsObject requires.
  const HRESULT hr = StoreInternalMappingOf(element, static_cast<void*>(impl));
  if (hr < 0) impl->Release();
  return hr;
}

HRESULT QENDXAssemblyDataMapping::StoreInternalMappingReference(
    const QENIExchangeProduct_var& product, void* object)
{
  return StoreInternalMappingOf(product.Get(), object);
}

// Unlike the void* form, this one leaves the caller's reference alone and gives the table its own.
HRESULT QENDXAssemblyDataMapping::StoreInternalMappingReference(
    const QENIExchangeProduct_var& product, const QENBaseUnknown_var& object)
{
  return StoreInternalMappingOf(product.Get(), object);
}

HRESULT QENDXAssemblyDataMapping::StoreInternalMappingInstance(
    const QENIExchangeProductInstance_var& instance, void* object)
{
  return StoreInternalMappingOf(instance.Get(), object);
}

HRESULT QENDXAssemblyDataMapping::StoreInternalMappingInstance(
    const QENIExchangeProductInstance_var& instance, const QENBaseUnknown_var& object)
{
  return StoreInternalMappingOf(instance.Get(), object);
}

// The codes tell the failures apart: E_INVALIDARG for no instance, E_NOINTERFACE for no life-cycle
// data, E_UNEXPECTED for no identifier, E_FAIL for an identifier not in the table. In each case
// object keeps its former value.
HRESULT QENDXAssemblyDataMapping::GetInternalMappingInstance(
    const QENIExchangeProductInstance_var& instance, void*& object) const
{
  if (!instance) return E_INVALIDARG;
  const QENIExchangeProductLifeCycle_var lifeCycle(instance);
  if (!lifeCycle) return E_NOINTERFACE;
  const QENUnicodeString identifier = GetInternalMappingUID(lifeCycle.Get(), InternalMappingKind());
  if (identifier.IsEmpty()) return E_UNEXPECTED;
  const auto it = _instances.find(QENDXUnicodeString(identifier));
  if (it == _instances.end()) return E_FAIL;
  object = it->second.object;
  return S_OK;
}

HRESULT QENDXAssemblyDataMapping::GetInternalMappingInstance(
    const QENIExchangeProductInstance_var& instance, QENBaseUnknown_var& object) const
{
  void* found = nullptr;
  // found is a void*, so this reaches the raw overload above; a failure returns before object is
  // touched.
  const HRESULT hr = GetInternalMappingInstance(instance, found);
  if (hr < 0) return hr;
  // A record without an object answers null: the caller's former object would be a stale answer.
  object = AsObject(found);
  return hr;
}
