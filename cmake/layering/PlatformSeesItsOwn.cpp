// Layering probe (cmake/KorvaneLayering.cmake): compiled with the platform layer's include
// directories, this must build: a platform source reaches the platform's public and private headers.
#include "QENUnicodeString.h"
#include "internal/QENUtf8.h"

int KorvaneLayeringProbe() { return static_cast<int>(qen::utf8::kReplacement); }
