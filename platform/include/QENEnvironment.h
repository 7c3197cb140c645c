// Process environment access of the platform layer: the one path by which the library and the
// platform read and change the environment.
//
// Threads: getenv/setenv/unsetenv are not safe against concurrent changes (a getenv that runs while
// setenv grows the environment reads freed memory). Every call here takes one process-wide
// reader-writer lock: reads share it, changes take it alone. Code of this library never calls
// getenv, setenv, unsetenv or putenv directly; a host that changes the environment directly while
// library threads run must go through these calls as well.
#pragma once

#include <string>

#include "QENTypes.h"

// The value of name, or null when it is unset. The text is the C library's own: glibc keeps every
// value it has stored, so the pointer stays readable, but it may show an older value once the
// variable changes. Prefer QENReadEnv, which copies under the lock.
KORVANE_API const char* QENGetEnv(const char* name);
// True when name is set (possibly to the empty text): value receives a copy. False when unset or
// for a null or empty name; value is then left unchanged.
KORVANE_API bool QENReadEnv(const char* name, std::string& value);
// S_OK (0) when name is set: *value receives a malloc'ed copy that the caller frees with free().
// E_FAIL when unset or on a null argument (*value is then null).
KORVANE_API HRESULT QENGetEnvValue(const char* name, char** value);
// "NAME=value" sets NAME; "NAME=" (empty value) removes it. Gives 0 on success, -1 on failure
// (null text, no "=", an empty name).
KORVANE_API int QENPutEnv(const char* assignment);
// Sets name to value, or removes it when value is null. Gives 0 on success, -1 on failure (null or
// empty name, a name holding "=").
KORVANE_API int QENSetEnv(const char* name, const char* value);

// Holds the environment lock alone for a compound change: read, decide, write, and record the
// result elsewhere (the library's environment cache) before any other thread reads or writes the
// environment. Use only the scope's own calls while it lives (the free functions above would
// deadlock). One thread, not reentrant.
class KORVANE_API QENEnvironmentWriteScope
{
public:
  QENEnvironmentWriteScope();
  ~QENEnvironmentWriteScope();
  QENEnvironmentWriteScope(const QENEnvironmentWriteScope&) = delete;
  QENEnvironmentWriteScope& operator=(const QENEnvironmentWriteScope&) = delete;

  // As QENReadEnv and QENSetEnv, under the held lock.
  bool Read(const char* name, std::string& value) const;
  int Set(const char* name, const char* value) const;
};
