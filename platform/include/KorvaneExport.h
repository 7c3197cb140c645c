// Export macro of the KorvaneServices shared library. Symbols are hidden by default; every class or
// free function that translators call carries KORVANE_API.
#pragma once

#if defined(__GNUC__) || defined(__clang__)
#define KORVANE_API __attribute__((visibility("default")))
#else
#define KORVANE_API
#endif
