// The process-wide component registry and the TIE adapter dictionary.
#include "QENComponentRegistry.h"

#include <map>
#include <mutex>
#include <string>
#include <unordered_map>

#include "QENTie.h"

namespace
{

// Never destroyed: unload callbacks may still instantiate or release components.
struct Registry
{
  std::mutex mutex;
  std::unordered_map<std::string, QENComponentFactory> components;
  std::map<std::pair<std::string, std::string>, QENTieCreateFunction> ties;
};

Registry& TheRegistry()
{
  static Registry* r = new Registry;
  return *r;
}

} // namespace

int QENRegisterComponent(const char* name, QENComponentFactory factory)
{
  if (!name || !factory) return -1;
  Registry& r = TheRegistry();
  std::lock_guard<std::mutex> lock(r.mutex);
  auto [it, inserted] = r.components.emplace(name, factory);
  // A failed emplace leaves factory intact, as it was passed as an lvalue, so it can still be
  // moved over the old entry. The result is 1 for a new name, 0 for a replaced one and -1 for bad
  // arguments.
  if (!inserted) it->second = std::move(factory);
  return inserted ? 1 : 0;
}

int QENUnregisterComponent(const char* name)
{
  if (!name) return 0;
  Registry& r = TheRegistry();
  std::lock_guard<std::mutex> lock(r.mutex);
  return static_cast<int>(r.components.erase(name));
}

HRESULT QENInstantiateComponent(const char* name, const QENIID& iid, void** out)
{
  if (!out) return E_POINTER;
  *out = nullptr;
  if (!name) return E_INVALIDARG;
  // A copy taken under the lock, so another thread may replace or remove the entry while this
  // factory runs.
  QENComponentFactory factory;
  {
    Registry& r = TheRegistry();
    std::lock_guard<std::mutex> lock(r.mutex);
    const auto it = r.components.find(name);
    if (it != r.components.end()) factory = it->second;
  }
  if (!factory) return QEN_E_NOCOMPONENT;
  // The mutex is not recursive, so a factory that comes back into the registry would block on
  // itself if the lock were still held.
  QENBaseUnknown* object = factory(); // outside the lock: a factory may instantiate others
  if (!object) return QEN_E_NOCOMPONENT;
  const HRESULT hr = object->QueryInterface(iid, out);
  // Gives up the factory's reference. On success the caller's reference from QueryInterface
  // remains; on failure no reference is left here.
  object->Release();
  if (hr < 0) {
    *out = nullptr;
    return hr;
  }
  // Every non-negative result of the query is reported as plain S_OK.
  return S_OK;
}

QENComponentRegistrar::QENComponentRegistrar(const char* name, QENComponentFactory factory) noexcept
{
  // Registrars are suited to static objects, where an exception leaving this noexcept constructor
  // would end the process. If registration throws, the name simply stays unregistered.
  try {
    QENRegisterComponent(name, std::move(factory));
  } catch (...) {
  }
}

int QENRegisterTie(const char* className, const char* interfaceName, QENTieCreateFunction factory)
{
  if (!className || !interfaceName || !factory) return -1;
  Registry& r = TheRegistry();
  std::lock_guard<std::mutex> lock(r.mutex);
  // The key is the exact pair of class and interface names. Inheritance plays no part here:
  // QueryInterface asks again for each class up the chain.
  auto [it, inserted] =
      r.ties.emplace(std::make_pair(std::string(className), std::string(interfaceName)), factory);
  if (!inserted) it->second = factory;
  return inserted ? 1 : 0;
}

int QENUnregisterTie(const char* className, const char* interfaceName)
{
  if (!className || !interfaceName) return 0;
  Registry& r = TheRegistry();
  std::lock_guard<std::mutex> lock(r.mutex);
  return static_cast<int>(
      r.ties.erase(std::make_pair(std::string(className), std::string(interfaceName))));
}

QENTieCreateFunction QENFindTie(const char* className, const char* interfaceName) noexcept
{
  if (!className || !interfaceName) return nullptr;
  try {
    Registry& r = TheRegistry();
    std::lock_guard<std::mutex> lock(r.mutex);
    // QueryInterface may come here once per class of the chain, so with no ties registered this
    // avoids building two strings each time.
    if (r.ties.empty()) return nullptr;
    const auto it = r.ties.find(std::make_pair(std::string(className), std::string(interfaceName)));
    return it == r.ties.end() ? nullptr : it->second;
  } catch (...) {
    // An allocation or lock failure reads as "no tie", which keeps the noexcept promise.
    return nullptr;
  }
}

QENTieRegistrar::QENTieRegistrar(const char* className, const char* interfaceName,
                                 QENTieCreateFunction factory) noexcept
{
  try {
    QENRegisterTie(className, interfaceName, factory);
  } catch (...) {
  }
}
