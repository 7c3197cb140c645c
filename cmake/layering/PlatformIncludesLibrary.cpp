// Layering probe (cmake/KorvaneLayering.cmake): compiled with the platform layer's include
// directories, this must fail: the platform does not see the library's headers.
#include "QENReport.h"

int KorvaneLayeringProbe() { return 0; }
