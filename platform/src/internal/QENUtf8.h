// Internal UTF-8 helpers of the platform layer: decoding with replacement, encoding, validation.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace qen::utf8
{

constexpr char32_t kReplacement = 0xFFFD;

// Decodes one code point at data[i] (i < n); sets len to the bytes used (1 for an invalid byte).
// Returns kReplacement for an invalid, truncated, overlong or surrogate sequence.
[[nodiscard]] inline char32_t Decode(const unsigned char* d, std::size_t n, std::size_t i,
                                     std::size_t& len) noexcept
{
  const unsigned char c = d[i];
  len = 1;
  if (c < 0x80) return c;
  std::size_t need;
  char32_t cp;
  char32_t min;
  if (c >= 0xC2 && c <= 0xDF) {
    need = 1;
    cp = c & 0x1F;
    min = 0x80;
  } else if (c >= 0xE0 && c <= 0xEF) {
    need = 2;
    cp = c & 0x0F;
    min = 0x800;
  } else if (c >= 0xF0 && c <= 0xF4) {
    need = 3;
    cp = c & 0x07;
    min = 0x10000;
  } else
    return kReplacement;
  if (n - i <= need) return kReplacement;
  for (std::size_t k = 1; k <= need; ++k) {
    const unsigned char cc = d[i + k];
    if ((cc & 0xC0) != 0x80) return kReplacement;
    cp = (cp << 6) | (cc & 0x3F);
  }
  if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return kReplacement;
  len = need + 1;
  return cp;
}

inline void Encode(char32_t cp, std::string& out)
{
  if (cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) cp = kReplacement;
  if (cp < 0x80) {
    out.push_back(static_cast<char>(cp));
  } else if (cp < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else if (cp < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  }
}

// True when the n bytes are well-formed UTF-8 (no overlong form, surrogate or code point above
// U+10FFFF). Vectorised (QENUtf8.cpp).
[[nodiscard]] bool IsValid(const char* data, std::size_t n) noexcept;

// Number of code points of a valid UTF-8 text: the bytes that are not continuation bytes. When
// ascii is given, it is set to whether every byte is below 0x80 (found in the same pass).
[[nodiscard]] std::size_t CountChars(const char* data, std::size_t n,
                                     bool* ascii = nullptr) noexcept;
[[nodiscard]] inline std::size_t CountChars(std::string_view s) noexcept
{
  return CountChars(s.data(), s.size());
}

} // namespace qen::utf8
