// Test helpers: a temporary directory removed at scope end, an environment variable restored at
// scope end, and whole-file read/write.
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

// Sets (or, with nullopt, unsets) an environment variable; the former state returns at scope end.
class ScopedEnv
{
public:
  ScopedEnv(const char* name, std::optional<std::string> value);
  // value null: unset.
  ScopedEnv(const char* name, const char* value);
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;
  ~ScopedEnv();

private:
  std::string _name;
  std::optional<std::string> _old;
};

void WriteFile(const std::string& path, const std::string& bytes);
std::string ReadFile(const std::string& path);

} // namespace qentest
