// QENUnicodeString: the platform's Unicode string.
//
// A sequence of Unicode code points (a "character" is one code point), stored as UTF-8, which is
// also its 8-bit form on this host: ConvertToChar, GetLengthInByte and View need no conversion.
// Invalid UTF-8 given to a constructor is decoded with U+FFFD for each undecodable byte, so the
// stored form is always valid UTF-8. Indexing is constant-time for ASCII-only strings and linear
// otherwise. Positions and lengths count characters unless a name says bytes.
//
// Threads: a string may be read from several threads at once (it has no lazily built state);
// it must not be changed while another thread uses it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

#include "KorvaneExport.h"
#include "QENString.h"
#include "QENUnicodeChar.h"

class KORVANE_API QENUnicodeString
{
public:
  // Search modes of SearchSubString.
  enum SearchMode : int
  {
    Forward = 1,
    Backward = 2
  };

  QENUnicodeString() = default;
  QENUnicodeString(const char* utf8);                     // NUL-terminated; null gives ""
  QENUnicodeString(const char* utf8, std::size_t nbytes); // exactly nbytes bytes
  explicit QENUnicodeString(std::string_view utf8);
  QENUnicodeString(const QENUnicodeChar& c, std::size_t count);   // c repeated count times
  QENUnicodeString(const QENUnicodeString& s, std::size_t count); // s repeated count times
  QENUnicodeString(const QENUnicodeString&) = default;
  QENUnicodeString(QENUnicodeString&& o) noexcept : _bytes(std::move(o._bytes)), _nchars(o._nchars)
  {
    o._bytes.clear();
    o._nchars = 0;
  }
  QENUnicodeString& operator=(const QENUnicodeString&) = default;
  QENUnicodeString& operator=(QENUnicodeString&& o) noexcept
  {
    if (this != &o) {
      _bytes = std::move(o._bytes); // inline, unlike std::string::swap
      _nchars = o._nchars;
      o._bytes.clear();
      o._nchars = 0;
    }
    return *this;
  }
  QENUnicodeString& operator=(const char* utf8);
  ~QENUnicodeString() = default;

  // Replaces the content by exactly n bytes of UTF-8 (null gives "").
  void BuildFromUTF8(const char* data, std::size_t n);
  // Replaces the content by a number formatted with a printf format (the default when null).
  // The format must take exactly one argument of the given type.
  void BuildFromNum(int value, const char* format = nullptr);
  void BuildFromNum(unsigned int value, const char* format = nullptr);
  void BuildFromNum(long long value, const char* format = nullptr);
  void BuildFromNum(unsigned long long value, const char* format = nullptr);
  void BuildFromNum(long value, const char* format = nullptr)
  {
    BuildFromNum(static_cast<long long>(value), format ? format : "%ld");
  }
  void BuildFromNum(unsigned long value, const char* format = nullptr)
  {
    BuildFromNum(static_cast<unsigned long long>(value), format ? format : "%lu");
  }
  void BuildFromNum(double value, const char* format = nullptr);

  // Sizes and the 8-bit (UTF-8) form.
  std::size_t GetLengthInChar() const noexcept { return _nchars; }
  std::size_t GetLengthInByte() const noexcept { return _bytes.size(); }
  bool IsEmpty() const noexcept { return _bytes.empty(); }
  bool IsASCII() const noexcept { return _nchars == _bytes.size(); }
  const char* ConvertToChar() const noexcept { return _bytes.c_str(); }
  std::string_view View() const noexcept { return _bytes; }
  const std::string& Bytes() const noexcept { return _bytes; }

  // The character at index, or a default (null) character when index is out of range.
  QENUnicodeChar operator[](std::size_t index) const noexcept;
  // Byte offset of the character at index (GetLengthInByte when index >= length).
  std::size_t ByteOffsetOf(std::size_t index) const noexcept;

  // 2 when identical; 1 when equal ignoring ASCII letter case; 0 otherwise.
  int Compare(const QENUnicodeString& other) const noexcept;
  bool operator==(const QENUnicodeString& o) const noexcept { return _bytes == o._bytes; }
  bool operator!=(const QENUnicodeString& o) const noexcept { return _bytes != o._bytes; }
  // Code point order (UTF-8 byte order preserves it).
  bool operator<(const QENUnicodeString& o) const noexcept { return _bytes < o._bytes; }

  // Forward (mode 1): first occurrence of s starting at or after start.
  // Backward (mode 2): last occurrence of s starting at or before length - 1 - start;
  // start 0 searches the whole string. Gives the 0-based position, or -1 when not found.
  // An empty s is found at the start position of the search.
  int SearchSubString(const QENUnicodeString& s, std::size_t start = 0,
                      int mode = Forward) const noexcept;

  // Characters [start, start + length), clamped to the string.
  QENUnicodeString SubString(std::size_t start, std::size_t length) const;
  // Pads with pad (a blank by default) or cuts to n characters.
  void Resize(std::size_t n, QENUnicodeChar pad = QENUnicodeChar(' '));
  // Replaces every non-overlapping occurrence of from (left to right); gives the count.
  int ReplaceAll(const QENUnicodeString& from, const QENUnicodeString& to);
  // Replaces the characters [start, start + length) (clamped) by text.
  void ReplaceSubString(std::size_t start, std::size_t length, const QENUnicodeString& text);
  // Simple case mapping (ASCII, Latin-1, Latin Extended-A, Greek and Cyrillic letters).
  void ToLower();
  void ToUpper();

  QENUnicodeString& Append(const QENUnicodeString& s);
  QENUnicodeString& Append(const QENUnicodeChar& c);
  QENUnicodeString& Append(const char* utf8);
  QENUnicodeString& operator+=(const QENUnicodeString& s) { return Append(s); }
  QENUnicodeString& operator+=(const QENUnicodeChar& c) { return Append(c); }
  QENUnicodeString& operator+=(const char* utf8) { return Append(utf8); }

  void Clear() noexcept
  {
    _bytes.clear();
    _nchars = 0;
  }
  void Swap(QENUnicodeString& o) noexcept
  {
    _bytes.swap(o._bytes);
    std::swap(_nchars, o._nchars);
  }

  // The platform's hash of the string: 32-bit FNV-1a of its UTF-8 bytes.
  unsigned int ComputeHashKey() const noexcept
  {
    std::uint32_t h = 2166136261u;
    for (const char c : _bytes) {
      h ^= static_cast<unsigned char>(c);
      h *= 16777619u;
    }
    return h;
  }

  // Decimal digit test of the platform ("0".."9").
  static bool IsDigit(const QENUnicodeChar& c) noexcept { return c.IsDigit(); }

private:
  void Assign(const char* data, std::size_t n); // decodes and validates
  std::string _bytes;                           // valid UTF-8
  std::size_t _nchars = 0;                      // number of code points
};

KORVANE_API QENUnicodeString operator+(const QENUnicodeString& a, const QENUnicodeString& b);

// Conversions between the platform string kinds and representation queries.
namespace VRM
{
// 8-bit (UTF-8) to Unicode and back.
KORVANE_API void Copy(const QENString& from, QENUnicodeString& to);
KORVANE_API void Copy(const QENUnicodeString& from, QENString& to);
KORVANE_API void Move(QENString&& from, QENUnicodeString& to);
inline void Move(QENUnicodeString&& from, QENUnicodeString& to) noexcept { to = std::move(from); }
// From UTF-8 code units; n equal to SIZE_MAX means NUL-terminated. Null gives "".
KORVANE_API QENUnicodeString CUSFrom(const char8_t* data, std::size_t n);
// The main representation of a string: 1 (8-bit UTF-8) for every string on this host.
KORVANE_API int GetMainRepEncoding(const QENUnicodeString& s) noexcept;
} // namespace VRM

namespace VRMSysUCAlgorithm
{
// 0 when the n bytes are well-formed UTF-8, non-zero otherwise.
KORVANE_API int IsUTF8(const char* data, std::size_t n) noexcept;
} // namespace VRMSysUCAlgorithm
