// Object model: reference counting, QueryInterface, metaclasses and their process-wide dictionary.
#include "QENBaseUnknown.h"

#include <mutex>
#include <string>
#include <unordered_map>

#include "QENTie.h"

namespace
{

// Never destroyed: unload callbacks and late static destructors may still ask for classes.
struct MetaDictionary
{
  std::mutex mutex;
  std::unordered_map<std::string, const QENMetaClass*> byName;
};

MetaDictionary& Metas()
{
  // Built on first use, so metaclasses constructed by static initialisers in other source files
  // find the dictionary ready, whatever order those initialisers run in.
  static MetaDictionary* d = new MetaDictionary;
  return *d;
}

} // namespace

QENMetaClass::QENMetaClass(const char* className, const char* moduleName,
                           const QENMetaClass* parent, QENCreateFunction factory) noexcept
    : _className(className ? className : ""), _moduleName(moduleName ? moduleName : ""),
      _parent(parent), _factory(factory)
{
  try {
    MetaDictionary& d = Metas();
    std::lock_guard<std::mutex> lock(d.mutex);
    // The first metaclass of a name keeps the entry, because emplace leaves an existing key alone.
    // The map stores this as a bare pointer and owns nothing.
    d.byName.emplace(_className, this);
  } catch (...) {
    // Out of memory at load: the class still works, it is only not found by name.
  }
}

bool QENMetaClass::IsAKindOf(const char* className) const noexcept
{
  if (!className) return false;
  // Starts with the class itself, so a class is a kind of itself, then climbs to the root, whose
  // parent is null. Names are compared as text, not by address, so two metaclass objects with the
  // same name match.
  for (const QENMetaClass* m = this; m; m = m->_parent)
    if (std::strcmp(m->_className, className) == 0) return true;
  return false;
}

const QENMetaClass* QENMetaClass::Find(const char* className) noexcept
{
  if (!className) return nullptr;
  try {
    MetaDictionary& d = Metas();
    std::lock_guard<std::mutex> lock(d.mutex);
    const auto it = d.byName.find(className);
    return it == d.byName.end() ? nullptr : it->second;
  } catch (...) {
    return nullptr;
  }
}

QENBaseUnknown::~QENBaseUnknown() = default;

const QENIID& QENBaseUnknown::ClassId() noexcept
{
  static const QENIID id{"QENBaseUnknown", &QENIIDCaster<QENBaseUnknown>};
  return id;
}

const QENMetaClass* QENBaseUnknown::MetaObject()
{
  static const QENMetaClass meta("QENBaseUnknown", QEN_MODULE_NAME, nullptr, nullptr);
  return &meta;
}

namespace
{
// Calls MetaObject during static initialisation, so the root class is in the dictionary without
// waiting for a first caller.
[[maybe_unused]] const QENMetaClass* const baseMetaAtLoad = QENBaseUnknown::MetaObject();
}

QENULONG32 QENBaseUnknown::AddRef() noexcept
{
  // Relaxed order is enough, since the caller already holds a reference and no other data is
  // published through the count.
  return _refCount.fetch_add(1, std::memory_order_relaxed) + 1;
}

QENULONG32 QENBaseUnknown::Release() noexcept
{
  // The acquire-release order makes writes by threads that released earlier visible before the
  // destructor runs. With a count of 2, fetch_sub gives 2 and left is 1; the next call gives 0 and
  // deletes. Only the local left may be used afterwards, as the object may be gone.
  const QENULONG32 left = _refCount.fetch_sub(1, std::memory_order_acq_rel) - 1;
  if (left == 0) delete this;
  return left;
}

HRESULT QENBaseUnknown::QueryInterface(const QENIID& iid, void** out)
{
  if (!out) return E_POINTER;
  *out = nullptr;
  // The object's own cast is tried before the adapters, so a registered tie cannot displace an
  // interface the class implements itself.
  if (iid.cast) {
    if (void* p = iid.cast(this)) {
      AddRef();
      *out = p;
      return S_OK;
    }
  }
  // An adapter registered for one of the classes of the object's chain.
  if (iid.name) {
    // Goes from the most derived class upwards and stops at the first class with a tie. That tie's
    // answer is final: if it fails, the parents' ties are not tried.
    for (const QENMetaClass* m = GetMetaObject(); m; m = m->GetParent()) {
      if (QENTieCreateFunction make = QENFindTie(m->GetClassName(), iid.name)) {
        QENBaseUnknown* tie = make(this, this);
        if (!tie) return E_NOINTERFACE;
        const HRESULT hr = tie->QueryInterface(iid, out);
        // Drops the reference that came with the new tie. After a successful query, the reference
        // given out through out keeps it alive; after a failed one, nothing here still holds it.
        tie->Release();
        return hr;
      }
    }
  }
  return E_NOINTERFACE;
}

bool QENBaseUnknown::IsA(const char* className) const noexcept
{
  const QENMetaClass* m = GetMetaObject();
  // Matches the exact class only; IsAKindOf also accepts parents.
  return m && className && std::strcmp(m->GetClassName(), className) == 0;
}

bool QENBaseUnknown::IsAKindOf(const char* className) const noexcept
{
  const QENMetaClass* m = GetMetaObject();
  return m && m->IsAKindOf(className);
}

QENBaseUnknown* QENBaseUnknown::GetImpl(int) noexcept { return this; }

const void* QENObjectIdentity(QENBaseUnknown* object) noexcept
{
  if (!object) return nullptr;
  void* id = nullptr;
  try {
    // Asking for the base class's own id brings different interface pointers of one object to one
    // address, which can then be compared.
    if (object->QueryInterface(QENBaseUnknown::ClassId(), &id) < 0 || !id) return nullptr;
  } catch (...) {
    return nullptr;
  }
  // The reference is given back at once, so the result is a value to compare and does not keep the
  // object alive.
  static_cast<QENBaseUnknown*>(id)->Release();
  return id;
}
