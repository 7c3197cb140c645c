// Cutting UTF-8 text to a byte budget without splitting a character: the detail lines and the line
// buffer of the report, the debug lines of the error log. Internal to the library; not installed.
// (The platform's trace has its own copy in platform/src/internal/, which the library cannot see.)
#pragma once

#include <cstddef>

namespace qen::internal
{

// n, or less when the first n bytes of s end inside a UTF-8 sequence: the length without that
// incomplete last character (s itself may have more bytes past n).
[[nodiscard]] inline std::size_t WholeCharacters(const char* s, std::size_t n) noexcept
{
  std::size_t start = n;
  while (start > 0 && (static_cast<unsigned char>(s[start - 1]) & 0xC0) == 0x80 && n - start < 3)
    --start;
  if (start == 0) return n;
  const unsigned char lead = static_cast<unsigned char>(s[start - 1]);
  const std::size_t need = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
  return n - (start - 1) < need ? start - 1 : n;
}

// Length of the n bytes of s cut to at most max bytes at a character boundary.
[[nodiscard]] inline std::size_t CutAtCharBoundary(const char* s, std::size_t n,
                                                   std::size_t max) noexcept
{
  return n <= max ? n : WholeCharacters(s, max);
}

} // namespace qen::internal
