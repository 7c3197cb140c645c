// Layering probe (cmake/KorvaneLayering.cmake): compiled with the library's include directories,
// this must fail: the platform's private headers are not reachable by their bare name either.
#include "QENUtf8.h"

int KorvaneLayeringProbe() { return 0; }
