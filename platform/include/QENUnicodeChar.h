// QENUnicodeChar: one Unicode code point, the "character" of a QENUnicodeString.
#pragma once

#include <cstdint>

#include "KorvaneExport.h"

class KORVANE_API QENUnicodeChar
{
public:
  constexpr QENUnicodeChar() noexcept = default;
  // A char is read as an unsigned byte, i.e. as the code point U+0000..U+00FF.
  constexpr QENUnicodeChar(char c) noexcept : _code(static_cast<unsigned char>(c)) {}
  constexpr QENUnicodeChar(char32_t code) noexcept : _code(code) {}

  constexpr char32_t GetCode() const noexcept { return _code; }
  constexpr bool IsNull() const noexcept { return _code == 0; }
  // Decimal digit "0".."9".
  constexpr bool IsDigit() const noexcept { return _code >= U'0' && _code <= U'9'; }
  constexpr bool IsASCII() const noexcept { return _code < 0x80; }

  constexpr bool operator==(const QENUnicodeChar& o) const noexcept { return _code == o._code; }
  constexpr bool operator!=(const QENUnicodeChar& o) const noexcept { return _code != o._code; }
  // Character order: by code point.
  constexpr bool operator<(const QENUnicodeChar& o) const noexcept { return _code < o._code; }

private:
  char32_t _code = 0;
};
