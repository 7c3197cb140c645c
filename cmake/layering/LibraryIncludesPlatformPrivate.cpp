// Layering probe (cmake/KorvaneLayering.cmake): compiled with the library's include directories,
// this must fail: the library does not see the platform's private headers.
#include "internal/QENUtf8.h"

int KorvaneLayeringProbe() { return 0; }
