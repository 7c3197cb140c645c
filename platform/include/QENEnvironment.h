// Process environment access of the platform layer.
//
// Threads: these calls wrap getenv/setenv/unsetenv, which are not safe against concurrent
// changes. The library reaches the environment from one thread, or through the synchronised
// environment cache.
#pragma once

#include "QENTypes.h"

// The value of name, or null when it is unset. The pointer stays valid until the variable changes.
KORVANE_API const char* QENGetEnv(const char* name);
// S_OK (0) when name is set: *value receives a malloc'ed copy that the caller frees with free().
// E_FAIL when unset or on a null argument (*value is then null).
KORVANE_API HRESULT QENGetEnvValue(const char* name, char** value);
// "NAME=value" sets NAME; "NAME=" (empty value) removes it. Gives 0 on success, -1 on failure
// (null text, no "=", an empty name).
KORVANE_API int QENPutEnv(const char* assignment);
