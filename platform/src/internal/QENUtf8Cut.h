// Cutting UTF-8 text to a byte budget without splitting a character: the trace's lines. Internal
// to the platform layer; not installed. (The library has its own copy in src/internal/, as it
// cannot see this directory.)
#pragma once

#include <cstddef>

namespace qen::utf8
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

} // namespace qen::utf8
