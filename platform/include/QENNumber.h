// Locale-independent number conversion of the platform layer.
//
// Threads: safe from any thread; the process locale is neither read nor changed.
#pragma once

#include "KorvaneExport.h"

// The text read as the C library's strtod reads it in the classic "C" locale, whatever the
// process or thread locale: leading blanks and a sign are accepted, the decimal separator is a
// point, reading stops at the first character that does not belong to the number. A text that
// does not begin with a number, or null, gives 0.
KORVANE_API double QENStrToDoubleC(const char* text) noexcept;
