// Test helpers: a temporary directory removed at scope end, an environment variable restored at
// scope end (with its environment-cache entry dropped), and whole-file read/write.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace qentest
{

// A fresh directory under the system temporary directory, removed with its content at scope end
// (its owner permissions restored first, for tests that take them away).
class TempDir
{
public:
  explicit TempDir(const std::string& prefix = "korvane");
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  ~TempDir();
  const std::filesystem::path& Path() const noexcept { return _path; }
  std::string operator/(const std::string& name) const { return (_path / name).string(); }

private:
  std::filesystem::path _path;
};

// The one environment scope of the tests. Sets (or, with nullopt, unsets) an environment variable
// through the library: a non-empty value and an unset go through the environment cache (which then
// holds the entry, as a caller's SetValue leaves it); the empty text, which the cache would read as
// a removal, is set in the environment directly. At scope end the former state returns in the
// environment and the variable's cache entry is dropped, so that the next lookup reads it afresh.
// The name-only form changes nothing and only restores at scope end.
class ScopedEnv
{
public:
  ScopedEnv(const char* name, std::optional<std::string> value);
  // value null: unset.
  ScopedEnv(const char* name, const char* value);
  explicit ScopedEnv(std::string name);
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;
  ~ScopedEnv();
  const std::string& Name() const noexcept { return _name; }

private:
  std::string _name;
  std::optional<std::string> _old;
};

void WriteFile(const std::string& path, const std::string& bytes);
std::string ReadFile(const std::string& path);

} // namespace qentest
