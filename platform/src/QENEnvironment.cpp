// Process environment access on POSIX (getenv/setenv/unsetenv).
#include "QENEnvironment.h"

#include <cstdlib>
#include <cstring>
#include <string>

const char* QENGetEnv(const char* name)
{
  if (!name || !*name) return nullptr;
  return std::getenv(name);
}

HRESULT QENGetEnvValue(const char* name, char** value)
{
  if (!value) return E_FAIL;
  *value = nullptr;
  const char* v = QENGetEnv(name);
  if (!v) return E_FAIL;
  *value = ::strdup(v);
  return *value ? S_OK : E_OUTOFMEMORY;
}

int QENPutEnv(const char* assignment)
{
  if (!assignment) return -1;
  const char* eq = std::strchr(assignment, '=');
  if (!eq || eq == assignment) return -1;
  const std::string name(assignment, static_cast<std::size_t>(eq - assignment));
  if (eq[1] == '\0') return ::unsetenv(name.c_str()) == 0 ? 0 : -1;
  return ::setenv(name.c_str(), eq + 1, 1) == 0 ? 0 : -1;
}
