// The process-wide environment cache behind QENDXEnvironmentVariable.
#include "QENDXEnvironmentVariable.h"

#include <charconv>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "QENEnvironment.h"

namespace
{

// The UTF-8 bytes of s, without the terminating zero that ToUTF8 adds.
std::string Utf8Bytes(const QENDXUnicodeString& s)
{
  const auto bytes = s.ToUTF8();
  return std::string(reinterpret_cast<const char*>(bytes.data()),
                     bytes.empty() ? 0 : bytes.size() - 1);
}

// A name that getenv/QENPutEnv would read as another variable ("A=B" sets A) or cut short.
bool IsUsableName(const std::string& name)
{
  return !name.empty() && name.find('=') == std::string::npos &&
         name.find('\0') == std::string::npos;
}

// Decimal number at the start of text: optional "-" (signed types), digits, anything after
// ignored; no digit, a leading blank or "+", or a value out of range give 0.
template <class T>
T ReadNumber(const char* text)
{
  T value{};
  const char* end = text + std::strlen(text);
  const auto [ptr, ec] = std::from_chars(text, end, value);
  (void)ptr;
  return ec == std::errc() ? value : T{};
}

// A reader for WithValue: when the entry holds a value, stores convert(entry) in out and gives
// true; otherwise leaves out alone and gives false. A string is assigned from the entry itself
// (convert gives a reference), not through a temporary copy.
template <class T, class Convert>
auto StoreInto(T& out, Convert convert)
{
  return [&out, convert](const auto& entry) {
    if (!entry.bytes) return false;
    out = convert(entry);
    return true;
  };
}

// StoreInto with the number read from the entry's bytes.
template <class T>
auto StoreNumberInto(T& out)
{
  return StoreInto(out, [](const auto& entry) { return ReadNumber<T>(entry.bytes.get()); });
}

} // namespace

QENDXEnvironmentVariable::~QENDXEnvironmentVariable()
{
  std::unique_lock lock(_mutex);
  _cache.clear();
  ++_generation;
}

QENDXEnvironmentVariable& QENDXEnvironmentVariable::Instance()
{
  static QENDXEnvironmentVariable instance;
  return instance;
}

QENDXEnvironmentVariable::CacheMap& QENDXEnvironmentVariable::Cache() { return Instance()._cache; }

std::shared_mutex& QENDXEnvironmentVariable::Mutex() { return Instance()._mutex; }

QENDXEnvironmentVariable::CachedValue& QENDXEnvironmentVariable::CacheEntry(
    CacheMap& cache, const QENDXUnicodeString& name, bool refresh)
{
  CachedValue& entry = cache[name];
  if (refresh) {
    entry.bytes.reset();
    entry.text = QENDXUnicodeString();
  } else if (entry.bytes) {
    return entry;
  }
  const std::string bytes = Utf8Bytes(name);
  if (!IsUsableName(bytes)) return entry;
  const char* value = std::getenv(bytes.c_str());
  if (value && *value) {
    const std::size_t n = std::strlen(value) + 1;
    entry.bytes = std::make_unique<char[]>(n);
    std::memcpy(entry.bytes.get(), value, n);
    entry.text = QENDXUnicodeString::FromUTF8(entry.bytes.get(), n - 1);
  }
  return entry;
}

const char* QENDXEnvironmentVariable::CacheEnvironmentVariable(const QENDXUnicodeString& name,
                                                               bool refresh)
{
  return CacheEntry(Cache(), name, refresh).bytes.get();
}

const QENDXEnvironmentVariable::CachedValue& QENDXEnvironmentVariable::RetrieveEntry(
    CacheMap& cache, const QENDXUnicodeString& name)
{
  const auto it = cache.find(name);
  return it != cache.end() ? it->second : CacheEntry(cache, name, false);
}

const char* QENDXEnvironmentVariable::RetrieveEnvironmentVariableValue(
    const QENDXUnicodeString& name)
{
  return RetrieveEntry(Cache(), name).bytes.get();
}

namespace
{

// The last cache entry each thread looked up, with its name: a thread that reads one variable again
// and again compares the name's bytes instead of hashing it. Entries stay where they are until they
// are erased (inserting and rehashing move no entry), and erasing bumps the generation. Read and
// written only under the shared or exclusive lock.
struct LookupMemo
{
  std::string name;
  const void* entry = nullptr;
  std::uint64_t generation = 0;
};
thread_local LookupMemo tLastLookup;

} // namespace

template <class Read>
auto QENDXEnvironmentVariable::WithValue(const QENDXUnicodeString& name, Read read)
{
  static QENDXEnvironmentVariable& self = Instance();
  {
    std::shared_lock lock(self._mutex);
    LookupMemo& memo = tLastLookup;
    if (memo.generation == self._generation &&
        std::string_view(memo.name) == static_cast<std::string_view>(name))
      return read(*static_cast<const CachedValue*>(memo.entry));
    const auto it = self._cache.find(name);
    if (it != self._cache.end()) {
      memo.name.assign(static_cast<std::string_view>(name));
      memo.entry = &it->second;
      memo.generation = self._generation;
      return read(it->second);
    }
  }
  std::unique_lock lock(self._mutex);
  return read(RetrieveEntry(self._cache, name));
}

// ------------------------------------------------------------------------------------------------
// Reading

bool QENDXEnvironmentVariable::GetValue(const QENDXUnicodeString& name, QENDXUnicodeString& out)
{
  return WithValue(name, StoreInto(
                             out, [](const auto& entry) -> const auto& { return entry.text; }));
}

bool QENDXEnvironmentVariable::GetValue(const QENDXUnicodeString& name, QENUnicodeString& out)
{
  return WithValue(name, StoreInto(
                             out, [](const auto& entry) -> const auto& {
                               return entry.text.AsQENUnicodeString();
                             }));
}

bool QENDXEnvironmentVariable::GetValue(const QENDXUnicodeString& name, bool& out)
{
  return WithValue(name, StoreInto(out, [](const auto& entry) { return entry.text.AsBoolean(); }));
}

bool QENDXEnvironmentVariable::GetValue(const QENDXUnicodeString& name, short& out)
{
  return WithValue(name, StoreNumberInto(out));
}

bool QENDXEnvironmentVariable::GetValue(const QENDXUnicodeString& name, int& out)
{
  return WithValue(name, StoreNumberInto(out));
}

bool QENDXEnvironmentVariable::GetValue(const QENDXUnicodeString& name, unsigned long long& out)
{
  return WithValue(name, StoreNumberInto(out));
}

bool QENDXEnvironmentVariable::GetValue(const QENDXUnicodeString& name, double& out)
{
  // Fixed and scientific notation, "inf" and "nan"; no leading blank or "+".
  return WithValue(name, StoreNumberInto(out));
}

bool QENDXEnvironmentVariable::HasBeenSet(const QENDXUnicodeString& name)
{
  return WithValue(name, [](const CachedValue& value) { return value.bytes != nullptr; });
}

// ------------------------------------------------------------------------------------------------
// Writing

bool QENDXEnvironmentVariable::SetValue(const QENDXUnicodeString& name,
                                        const QENDXUnicodeString& value)
{
  const std::string nameBytes = Utf8Bytes(name);
  if (!IsUsableName(nameBytes)) return false;
  const std::string valueBytes = Utf8Bytes(value);

  std::unique_lock lock(Mutex());
  const char* current = RetrieveEnvironmentVariableValue(name);
  if (current && valueBytes == current) return true;

  std::string assignment = nameBytes;
  assignment.push_back('=');
  assignment.append(valueBytes);
  if (QENPutEnv(assignment.c_str()) == -1) return false;
  CacheEnvironmentVariable(name, true);
  return true;
}

bool QENDXEnvironmentVariable::SetValue(const QENDXUnicodeString& name,
                                        const QENUnicodeString& value)
{
  return SetValue(name, QENDXUnicodeString(value));
}

bool QENDXEnvironmentVariable::SetValue(const QENDXUnicodeString& name, const char* value)
{
  return SetValue(name, QENDXUnicodeString(value ? value : ""));
}

bool QENDXEnvironmentVariable::SetValue(const QENDXUnicodeString& name, int value)
{
  return SetValue(name, QENDXUnicodeString(std::to_string(value).c_str()));
}

bool QENDXEnvironmentVariable::SetValue(const QENDXUnicodeString& name, bool value)
{
  return SetValue(name, QENDXUnicodeString(value ? "1" : "0"));
}

bool QENDXEnvironmentVariable::UnsetValue(const QENDXUnicodeString& name)
{
  return SetValue(name, QENDXUnicodeString());
}

// ------------------------------------------------------------------------------------------------
// Forgetting and listing

void QENDXEnvironmentVariable::ForgetAbout(const QENDXUnicodeString& name)
{
  std::unique_lock lock(Mutex());
  if (Cache().erase(name) != 0) ++Instance()._generation;
}

void QENDXEnvironmentVariable::ForgetAll()
{
  std::unique_lock lock(Mutex());
  Cache().clear();
  ++Instance()._generation;
}

std::set<QENDXEnvVarView<QENDXUnicodeString>>
QENDXEnvironmentVariable::GetCachedEnvironmentVariables()
{
  std::set<QENDXEnvVarView<QENDXUnicodeString>> views;
  std::shared_lock lock(Mutex());
  for (const auto& [name, value] : Cache()) {
    QENDXEnvVarView<QENDXUnicodeString> view;
    view.Name = name;
    view.HasValue = value.bytes != nullptr;
    if (value.bytes) view.Value = value.text;
    views.insert(std::move(view));
  }
  return views;
}
