/*
 * Gives tests temporary directories and environment changes that undo themselves, and plain file
 * access. ScopedEnv saves the former value first, then changes the variable while keeping the
 * library's cache in step with the environment.
 */
#include "QENTestScopes.h"

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <random>
#include <stdexcept>
#include <utility>

#include <unistd.h>

#include "QENDXEnvironmentVariable.h"
#include "QENDXUnicodeString.h"
#include "QENEnvironment.h"

namespace qentest
{

TempDir::TempDir(const std::string& prefix)
{
  std::random_device rd;
  for (int attempt = 0; attempt < 100; ++attempt) {
    const auto candidate = std::filesystem::temp_directory_path() /
                           (prefix + "-" + std::to_string(::getpid()) + "-" + std::to_string(rd()));
    // False means the name is already taken, so another random one is tried.
    if (std::filesystem::create_directory(candidate)) {
      _path = candidate;
      return;
    }
  }
  throw std::runtime_error("cannot create a temporary directory");
}

TempDir::~TempDir()
{
  // The error code keeps both calls from throwing out of the destructor.
  std::error_code ec;
  std::filesystem::permissions(_path, std::filesystem::perms::owner_all,
                               std::filesystem::perm_options::add, ec);
  std::filesystem::remove_all(_path, ec);
}

ScopedEnv::ScopedEnv(std::string name) : _name(std::move(name))
{
  std::string old;
  if (QENReadEnv(_name.c_str(), old)) _old = std::move(old);
}

// Delegating saves the old value before any change, and lets the destructor restore it even if
// this body throws.
ScopedEnv::ScopedEnv(const char* name, std::optional<std::string> value)
    : ScopedEnv(std::string(name))
{
  const QENDXUnicodeString key(name);
  if (!value)
    QENDXEnvironmentVariable::UnsetValue(key);
  else if (value->empty()) {
    QENSetEnv(name, "");
    QENDXEnvironmentVariable::ForgetAbout(key);
  } else if (!QENDXEnvironmentVariable::SetValue(key, value->c_str()))
    throw std::runtime_error("cannot set " + _name);
}

ScopedEnv::ScopedEnv(const char* name, const char* value)
    : ScopedEnv(name, value ? std::optional<std::string>(value) : std::nullopt)
{}

ScopedEnv::~ScopedEnv()
{
  // Null stands for a variable that was unset before, as distinct from one that was empty.
  QENSetEnv(_name.c_str(), _old ? _old->c_str() : nullptr);
  QENDXEnvironmentVariable::ForgetAbout(QENDXUnicodeString(_name.c_str()));
}

void WriteFile(const std::string& path, const std::string& bytes)
{
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << bytes;
  if (!out) throw std::runtime_error("cannot write " + path);
}

std::string ReadFile(const std::string& path)
{
  std::ifstream in(path, std::ios::binary);
  // A file that cannot be opened yields an empty string, without an error.
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

} // namespace qentest
