// QENString: the platform's 8-bit byte string. Holds bytes as given (UTF-8 on this host) and is
// always NUL-terminated for ConvertToChar.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <utility>

#include "KorvaneExport.h"

// Wraps one std::string and takes a null char pointer as empty text in construction, assignment
// and Append. Both += forms go through Append, and the free operator+ builds on them. Lengths and
// comparisons work on raw bytes, with no decoding.
class KORVANE_API QENString
{
public:
  QENString() = default;
  QENString(const char* text) : _bytes(text ? text : "") {} // null gives the empty string
  // NULs inside the n bytes are kept: 'a', NUL, 'b' with n = 3 gives length 3, yet a C reader of
  // ConvertToChar stops after 'a'.
  QENString(const char* data, std::size_t n) : _bytes(data ? std::string(data, n) : std::string())
  {}
  explicit QENString(std::string bytes) : _bytes(std::move(bytes)) {}
  QENString(const QENString&) = default;
  QENString(QENString&&) noexcept = default;
  QENString& operator=(const QENString&) = default;
  QENString& operator=(QENString&&) noexcept = default;
  QENString& operator=(const char* text)
  {
    _bytes = text ? text : "";
    return *this;
  }
  ~QENString() = default;

  // Points into _bytes, as View does: don't use it after the string is changed or destroyed.
  const char* ConvertToChar() const noexcept { return _bytes.c_str(); }
  std::size_t GetLengthInByte() const noexcept { return _bytes.size(); }
  bool IsEmpty() const noexcept { return _bytes.empty(); }
  std::string_view View() const noexcept { return _bytes; }
  const std::string& Bytes() const noexcept { return _bytes; }

  QENString& Append(const QENString& s)
  {
    _bytes += s._bytes;
    return *this;
  }
  QENString& Append(const char* s)
  {
    if (s) _bytes += s;
    return *this;
  }
  QENString& operator+=(const QENString& s) { return Append(s); }
  QENString& operator+=(const char* s) { return Append(s); }

  // 2 when identical, 0 otherwise (same convention as QENUnicodeString::Compare).
  int Compare(const QENString& o) const noexcept { return _bytes == o._bytes ? 2 : 0; }
  bool operator==(const QENString& o) const noexcept { return _bytes == o._bytes; }
  bool operator!=(const QENString& o) const noexcept { return _bytes != o._bytes; }
  // Orders by unsigned byte value, a prefix first: "Z" < "a" < "ab".
  bool operator<(const QENString& o) const noexcept { return _bytes < o._bytes; }

private:
  std::string _bytes;
};

// Appends to a copy, so both operands stay unchanged.
inline QENString operator+(const QENString& a, const QENString& b)
{
  QENString r(a);
  r += b;
  return r;
}
