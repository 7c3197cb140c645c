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

namespace {

// The UTF-8 bytes of s, without the terminating zero that ToUTF8 adds.
std::string Utf8Bytes(const QENDXUnicodeString& s)
{
  const auto bytes = s.ToUTF8();
  return std::string(reinterpret_cast<const char*>(bytes.data()), bytes.empty() ? 0 : bytes.size() - 1);
}

// A name that getenv/QENPutEnv would read as another variable ("A=B" sets A) or cut short.
bool IsUsableName(const std::string& name)
{
  return !name.empty() && name.find('=') == std::string::npos && name.find('\0') == std::string::npos;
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

}  // namespace

QENDXEnvironmentVariable::~QENDXEnvironmentVariable()
{
  std::unique_lock lock(_mutex);
  _cache.clear();
}

QENDXEnvironmentVariable& QENDXEnvironmentVariable::Instance()
{
  static QENDXEnvironmentVariable instance;
  return instance;
}

QENDXEnvironmentVariable::CacheMap& QENDXEnvironmentVariable::Cache() { return Instance()._cache; }

std::shared_mutex& QENDXEnvironmentVariable::Mutex() { return Instance()._mutex; }

const char* QENDXEnvironmentVariable::CacheEnvironmentVariable(const QENDXUnicodeString& name, bool refresh)
{
  CachedValue& entry = Cache()[name];
  if (refresh)
    entry.reset();
  else if (entry)
    return entry.get();
  const std::string bytes = Utf8Bytes(name);
  if (!IsUsableName(bytes)) return nullptr;
  const char* value = std::getenv(bytes.c_str());
  if (value && *value) {
    const std::size_t n = std::strlen(value) + 1;
    entry = std::make_unique<char[]>(n);
    std::memcpy(entry.get(), value, n);
  }
  return entry.get();
}

const char* QENDXEnvironmentVariable::RetrieveEnvironmentVariableValue(const QENDXUnicodeString& name)
{
  CacheMap& cache = Cache();
  const auto it = cache.find(name);
  return it != cache.end() ? it->second.get() : CacheEnvironmentVariable(name, false);
}

template <class Read>
auto QENDXEnvironmentVariable::WithValue(const QENDXUnicodeString& name, Read read)
{
  std::shared_mutex& mutex = Mutex();
  {
    std::shared_lock lock(mutex);
    const CacheMap& cache = Cache();
    const auto it = cache.find(name);
    if (it != cache.end()) return read(static_cast<const char*>(it->second.get()));
  }
  std::unique_lock lock(mutex);
  return read(RetrieveEnvironmentVariableValue(name));
}

// ------------------------------------------------------------------------------------------------
// Reading

bool QENDXEnvironmentVariable::GetValue(const QENDXUnicodeString& name, QENDXUnicodeString& out)
{
  return WithValue(name, [&out](const char* value) {
    if (!value) return false;
    out = QENDXUnicodeString::FromUTF8(value, 0);
    return true;
  });
}

bool QENDXEnvironmentVariable::GetValue(const QENDXUnicodeString& name, QENUnicodeString& out)
{
  return WithValue(name, [&out](const char* value) {
    if (!value) return false;
    out = QENUnicodeString(value);
    return true;
  });
}

bool QENDXEnvironmentVariable::GetValue(const QENDXUnicodeString& name, bool& out)
{
  return WithValue(name, [&out](const char* value) {
    if (!value) return false;
    out = QENDXUnicodeString::FromUTF8(value, 0).AsBoolean();
    return true;
  });
}

bool QENDXEnvironmentVariable::GetValue(const QENDXUnicodeString& name, short& out)
{
  return WithValue(name, [&out](const char* value) {
    if (!value) return false;
    out = ReadNumber<short>(value);
    return true;
  });
}

bool QENDXEnvironmentVariable::GetValue(const QENDXUnicodeString& name, int& out)
{
  return WithValue(name, [&out](const char* value) {
    if (!value) return false;
    out = ReadNumber<int>(value);
    return true;
  });
}

bool QENDXEnvironmentVariable::GetValue(const QENDXUnicodeString& name, unsigned long long& out)
{
  return WithValue(name, [&out](const char* value) {
    if (!value) return false;
    out = ReadNumber<unsigned long long>(value);
    return true;
  });
}

bool QENDXEnvironmentVariable::GetValue(const QENDXUnicodeString& name, double& out)
{
  return WithValue(name, [&out](const char* value) {
    if (!value) return false;
    // Fixed and scientific notation, "inf" and "nan"; no leading blank or "+".
    out = ReadNumber<double>(value);
    return true;
  });
}

bool QENDXEnvironmentVariable::HasBeenSet(const QENDXUnicodeString& name)
{
  return WithValue(name, [](const char* value) { return value != nullptr; });
}

// ------------------------------------------------------------------------------------------------
// Writing

bool QENDXEnvironmentVariable::SetValue(const QENDXUnicodeString& name, const QENDXUnicodeString& value)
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

bool QENDXEnvironmentVariable::SetValue(const QENDXUnicodeString& name, const QENUnicodeString& value)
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
  Cache().erase(name);
}

void QENDXEnvironmentVariable::ForgetAll()
{
  std::unique_lock lock(Mutex());
  Cache().clear();
}

std::set<QENDXEnvVarView<QENDXUnicodeString>> QENDXEnvironmentVariable::GetCachedEnvironmentVariables()
{
  std::set<QENDXEnvVarView<QENDXUnicodeString>> views;
  std::shared_lock lock(Mutex());
  for (const auto& [name, value] : Cache()) {
    QENDXEnvVarView<QENDXUnicodeString> view;
    view.Name = name;
    view.HasValue = value != nullptr;
    if (value) view.Value = QENDXUnicodeString::FromUTF8(value.get(), 0);
    views.insert(std::move(view));
  }
  return views;
}
