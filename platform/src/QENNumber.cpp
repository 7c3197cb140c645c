// strtod in a "C" locale object of its own, so that no thread's locale is switched for it.
#include "QENNumber.h"

#include <clocale>
#include <cstdlib>

#include <locale.h>

namespace
{

// Created once and kept for the life of the process (freed by nobody: it is needed until exit).
locale_t ClassicLocale() noexcept
{
  static const locale_t locale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
  return locale;
}

} // namespace

double QENStrToDoubleC(const char* text) noexcept
{
  if (!text) return 0.0;
  const locale_t locale = ClassicLocale();
  char* end = nullptr;
  // newlocale of "C" cannot fail in practice; should it, the global C locale is the best left.
  const double value = locale ? strtod_l(text, &end, locale) : std::strtod(text, &end);
  return end == text ? 0.0 : value;
}
