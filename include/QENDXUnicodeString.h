// QENDXUnicodeString: the string type of the library's own interfaces, and QENDXUnicodeChar, the
// proxy for one character position of such a string.
//
// QENDXUnicodeString wraps one platform QENUnicodeString (UTF-8 storage; its 8-bit form is UTF-8 on
// this host) and adds conversions from and to every platform string kind and to byte views, a
// natural order that compares embedded numbers by value, a 32-bit FNV-1a hash for hashed
// containers, path handling with fixed separator constants, UTF-8, hexadecimal and JSON-escaping
// conversions, boolean words, a tokenizer and an ISO 8601 date-time reader.
//
// Units: positions, lengths and indices count characters (code points), 0-based, except
// NumberOfBytes and the byte views, which count the bytes of the 8-bit form.
//
// Paths: on this host the native separator is "/" and the native aggregator ":"; the MSDOS
// constants keep their values. The lexical path operations accept both "/" and backslash.
//
// Threads: a string may be read from several threads at once (it keeps no lazily built state);
// it must not be changed while another thread uses it. The path constants are built during static
// initialisation, before any other code of the library runs, and never change.
#pragma once

#include <array>
#include <compare>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <iterator>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "KorvaneExport.h"
#include "QENString.h"
#include "QENTime.h"
#include "QENUnicodeChar.h"
#include "QENUnicodeString.h"

class QENUuid;

class QENDXUnicodeString;

// One character position of a QENDXUnicodeString. Holds no character of its own: it reads and
// writes the character at its index through the string, so it always sees the current character.
// It must not outlive the string it is bound to.
class KORVANE_API QENDXUnicodeChar
{
public:
  QENDXUnicodeChar(QENDXUnicodeString* string = nullptr, std::uint64_t index = 0) noexcept
      : _string(string), _index(index)
  {}
  QENDXUnicodeChar(const QENDXUnicodeChar&) noexcept = default;
  QENDXUnicodeChar(QENDXUnicodeChar&&) noexcept = default;
  // Copy and move assignment rebind the proxy (string and index); no character changes.
  QENDXUnicodeChar& operator=(const QENDXUnicodeChar&) noexcept = default;
  QENDXUnicodeChar& operator=(QENDXUnicodeChar&&) noexcept = default;
  virtual ~QENDXUnicodeChar();

  // Replace the character at the index (nothing happens when the string pointer is null).
  QENDXUnicodeChar& operator=(const QENUnicodeChar& c);
  QENDXUnicodeChar& SetChar(const QENUnicodeChar& c);
  QENDXUnicodeChar& operator=(char c);

  // The character at the index, or a default character when the string pointer is null.
  QENUnicodeChar GetChar() const noexcept;
  QENUnicodeChar operator*() const noexcept { return GetChar(); }
  operator QENUnicodeChar() const noexcept { return GetChar(); }

  bool operator==(const QENDXUnicodeChar& o) const noexcept { return GetChar() == o.GetChar(); }
  bool operator==(const QENUnicodeChar& c) const noexcept { return GetChar() == c; }
  bool operator==(char c) const noexcept { return GetChar() == QENUnicodeChar(c); }

  QENDXUnicodeString* GetString() const noexcept { return _string; }
  std::uint64_t GetIndex() const noexcept { return _index; }

private:
  QENDXUnicodeString* _string; // not owned, may be null
  std::uint64_t _index;
};

class KORVANE_API QENDXUnicodeString
{
public:
  // Iterators over the characters: Kind 0 for a modifiable string (dereferences to a
  // QENDXUnicodeChar proxy that can store a character), Kind 1 for a constant string
  // (dereferences to the QENUnicodeChar value). Random access; invalidated by changes of length.
  template <int Kind>
  class IteratorImpl;

  static constexpr std::uint64_t npos = ~std::uint64_t(0);

  static const QENDXUnicodeString PATH_SEPARATOR_POSIX;  // "/"
  static const QENDXUnicodeString PATH_SEPARATOR_MSDOS;  // backslash
  static const QENDXUnicodeString PATH_AGGREGATOR_POSIX; // ":"
  static const QENDXUnicodeString PATH_AGGREGATOR_MSDOS; // ";"
  static const QENDXUnicodeString PATH_SEPARATOR;        // native: "/" on this host
  static const QENDXUnicodeString PATH_AGGREGATOR;       // native: ":" on this host

  // ---- construction and assignment ----
  QENDXUnicodeString() = default;
  QENDXUnicodeString(const QENDXUnicodeString& o) = default;
  QENDXUnicodeString(QENDXUnicodeString&& o) noexcept { VRM::Move(std::move(o._string), _string); }
  QENDXUnicodeString(const QENUnicodeString& s);
  QENDXUnicodeString(QENUnicodeString&& s) noexcept;
  QENDXUnicodeString(const QENString& s); // 8-bit (UTF-8) to Unicode
  QENDXUnicodeString(QENString&& s);
  QENDXUnicodeString(const char* utf8); // NUL-terminated; null gives ""
  QENDXUnicodeString(const char* utf8, std::size_t nbytes);
  QENDXUnicodeString(std::string_view utf8);
  QENDXUnicodeString(const QENUnicodeChar& c, std::size_t count);
  QENDXUnicodeString(const QENUnicodeString& s, std::size_t count);
  virtual ~QENDXUnicodeString();

  QENDXUnicodeString& operator=(const QENDXUnicodeString& o);
  QENDXUnicodeString& operator=(QENDXUnicodeString&& o) noexcept
  {
    if (this != &o) VRM::Move(std::move(o._string), _string);
    return *this;
  }
  // Exchanges the wrapped strings (sorting swaps without building temporaries).
  friend void swap(QENDXUnicodeString& a, QENDXUnicodeString& b) noexcept
  {
    a._string.Swap(b._string);
  }
  QENDXUnicodeString& operator=(const QENUnicodeString& s);
  QENDXUnicodeString& operator=(QENUnicodeString&& s) noexcept;
  QENDXUnicodeString& operator=(const QENString& s);
  QENDXUnicodeString& operator=(QENString&& s);

  // The wrapped platform string, for handing to platform calls.
  const QENUnicodeString& AsQENUnicodeString() const noexcept { return _string; }
  QENUnicodeString& AsQENUnicodeString() noexcept { return _string; }
  // The NUL-terminated 8-bit (UTF-8) form; valid while the string is unchanged.
  const char* ConvertToChar() const noexcept { return _string.ConvertToChar(); }
  bool IsEmpty() const noexcept { return _string.IsEmpty(); }

  // ---- size and views ----
  std::uint64_t Size() const noexcept { return _string.GetLengthInChar(); }
  std::uint64_t Length() const noexcept { return Size(); }
  std::uint64_t NumberOfChars() const noexcept { return Size(); }
  std::uint64_t NumberOfBytes() const noexcept { return _string.GetLengthInByte(); }
  // A view of the 8-bit form's buffer; valid while the string is unchanged.
  operator std::string_view() const noexcept { return _string.View(); }
  std::string_view View() const noexcept { return _string.View(); }
  QENString AsQENString() const;

  // A proxy bound to this string and index; no range check here (reading out of range gives the
  // platform's default character, writing out of range appends at the end).
  QENDXUnicodeChar operator[](std::uint64_t index) noexcept
  {
    return QENDXUnicodeChar(this, index);
  }
  QENDXUnicodeChar operator[](std::int32_t index) noexcept
  {
    return (*this)[static_cast<std::uint64_t>(static_cast<std::int64_t>(index))];
  }
  // The proxy of a constant string is itself constant: it reads, it cannot store.
  const QENDXUnicodeChar operator[](std::uint64_t index) const noexcept
  {
    return QENDXUnicodeChar(const_cast<QENDXUnicodeString*>(this), index);
  }
  const QENDXUnicodeChar operator[](std::int32_t index) const noexcept
  {
    return (*this)[static_cast<std::uint64_t>(static_cast<std::int64_t>(index))];
  }

  IteratorImpl<0> begin() noexcept;
  IteratorImpl<0> end() noexcept;
  IteratorImpl<1> begin() const noexcept;
  IteratorImpl<1> end() const noexcept;
  IteratorImpl<1> cbegin() const noexcept;
  IteratorImpl<1> cend() const noexcept;

  // ---- comparison ----
  // Equality: the platform comparison reports identical strings (case-sensitive).
  bool Equals(const QENDXUnicodeString& o) const noexcept
  {
    return _string.Compare(o._string) == 2;
  }
  bool operator==(const QENDXUnicodeString& o) const noexcept { return Equals(o); }
  bool operator==(const QENString& o) const { return Equals(QENDXUnicodeString(o)); }
  bool operator==(const QENUnicodeString& o) const noexcept { return _string.Compare(o) == 2; }
  bool operator==(const char* o) const { return Equals(QENDXUnicodeString(o)); }
  bool operator!=(const QENDXUnicodeString& o) const noexcept { return !(*this == o); }
  bool operator!=(const QENString& o) const { return !(*this == o); }
  bool operator!=(const QENUnicodeString& o) const noexcept { return !(*this == o); }
  bool operator!=(const char* o) const { return !(*this == o); }
  // Natural order: embedded digit runs compare by value ("item2" < "item10"). Irreflexive and
  // asymmetric, but not a strict weak ordering for every input (equivalence is not transitive
  // when equal numbers are written with different widths).
  bool operator<(const QENDXUnicodeString& o) const noexcept;
  bool operator<(const QENString& o) const;
  bool operator<(const QENUnicodeString& o) const;
  bool operator<(const char* o) const;
  // The natural order above made total, for sorting: where operator< decides, the same verdict;
  // where it does not, a string whose runs are a prefix of the other's comes first, and then byte
  // order. Negative, 0 (equal bytes only) or positive. Unlike operator< this is a strict weak
  // ordering for every input ("1a", "01" and "1b" are neither less than "01" under operator<,
  // yet "1a" < "1b"), so std::sort may use it. Digit runs are read as operator< reads them.
  static int CompareNaturalTotal(std::string_view a, std::string_view b) noexcept;
  // The same with the lengths in characters already counted (CountCharacters), for sorting many.
  static int CompareNaturalTotal(std::string_view a, std::size_t charsA, std::string_view b,
                                 std::size_t charsB) noexcept;
  // The number of characters of UTF-8 bytes (the bytes that do not continue a sequence).
  static std::size_t CountCharacters(std::string_view utf8) noexcept;

  // ---- concatenation ----
  QENDXUnicodeString operator+(const QENDXUnicodeString& o) const;
  QENDXUnicodeString operator+(const QENString& o) const;
  QENDXUnicodeString operator+(const QENUnicodeString& o) const;
  QENDXUnicodeString operator+(const char* o) const;
  QENDXUnicodeString& Append(const QENDXUnicodeString& s) &;
  QENDXUnicodeString&& Append(const QENDXUnicodeString& s) &&;
  // Appends the one character that the proxy reads.
  QENDXUnicodeString& Append(const QENDXUnicodeChar& c) &;
  QENDXUnicodeString&& Append(const QENDXUnicodeChar& c) &&;
  // Path join: appends r as a path component with a native separator between (backslashes become
  // "/"); when this string ends with one and r starts with one, r's first character is dropped.
  QENDXUnicodeString& operator/=(const QENDXUnicodeString& r);

  // ---- searching (each searches for the whole string s) ----
  // First occurrence of s at or after pos, or npos.
  std::uint64_t FindFirstOf(const QENDXUnicodeString& s, std::uint64_t pos = 0) const noexcept;
  // Last occurrence of s starting at or before pos (the whole string when pos >= Size()), or npos.
  std::uint64_t FindLastOf(const QENDXUnicodeString& s, std::uint64_t pos = npos) const noexcept;
  bool Contains(const QENDXUnicodeString& s) const noexcept;
  bool StartsWith(const QENDXUnicodeString& s) const noexcept;
  bool EndsWith(const QENDXUnicodeString& s) const noexcept;

  // ---- parts and case ----
  QENDXUnicodeString SubString(std::uint64_t start, std::uint64_t length = npos) const;
  QENDXUnicodeString SubStringInterval(std::uint64_t begin, std::uint64_t end) const;
  QENDXUnicodeString GetLowerCopy() const;
  QENDXUnicodeString GetUpperCopy() const;
  // Non-empty tokens split at any character of separators (or at blanks, tabs and line ends).
  std::vector<QENDXUnicodeString> Tokenize(const QENDXUnicodeString& separators) const;
  std::vector<QENDXUnicodeString> Tokenize() const;

  // ---- paths (both "/" and backslash are separators) ----
  std::uint64_t SeekLastPathSeparator() const noexcept;
  QENDXUnicodeString GetPathFilename() const;
  QENDXUnicodeString GetPathDirectory() const;
  QENDXUnicodeString GetPathExtension() const; // ".gz" of "a.tar.gz"; "" of ".profile"
  QENDXUnicodeString GetPathBasename() const;  // "a.tar" of "a.tar.gz"
  // The non-constant forms convert in place and return this string; the constant forms return
  // a converted copy. ToNativePath is ToPOSIXPath on this host.
  QENDXUnicodeString& ToMSDOSPath();
  QENDXUnicodeString ToMSDOSPath() const;
  QENDXUnicodeString& ToNativePath();
  QENDXUnicodeString ToNativePath() const;
  QENDXUnicodeString& ToPOSIXPath();
  QENDXUnicodeString ToPOSIXPath() const;

  // ---- encodings ----
  // The UTF-8 bytes followed by one terminating zero byte.
  std::vector<char> ToUTF8() const;
  // n equal to 0 means NUL-terminated; a null pointer gives "". Invalid UTF-8 is decoded with
  // U+FFFD for each undecodable byte.
  static QENDXUnicodeString FromUTF8(const char* data, std::size_t n = 0);
  static QENDXUnicodeString FromUTF8(std::string_view data);
  static QENDXUnicodeString FromUTF8(const char8_t* data, std::size_t n = 0);
  // A copy whose 8-bit bytes are re-read as UTF-8 when they are well-formed UTF-8 and the string
  // is held in its 8-bit form (always, on this host); otherwise a plain copy.
  QENDXUnicodeString AsUTF8() const;
  // The first character of FromUTF8(data, n), or a default character when that is empty.
  static QENUnicodeChar BuildUTF8Character(const char* data, std::size_t n);
  static QENUnicodeChar BuildUTF8Character(const char8_t* data, std::size_t n);

  // Hexadecimal: lower-case digits, high half first. Texts read with fixed tables; a pair holding
  // a non-hexadecimal character reads as 255.
  // The UTF-8 bytes up to the first zero byte, as ByteArrayToHex writes them.
  std::vector<char> ToHexadecimal() const;
  // The bytes of HexToByteArray(text, n) decoded as UTF-8 up to the first zero byte; a null
  // pointer or an odd length gives "".
  static QENDXUnicodeString FromHexadecimal(const char* text, std::size_t n = 0);
  // The two digits of c and a terminating zero.
  static std::array<char, 3> ByteToHex(char c) noexcept;
  // 2n digits and a terminating zero; a null pointer gives an empty vector; n 0: NUL-terminated.
  static std::vector<char> ByteArrayToHex(const char* data, std::size_t n = 0);
  // The byte read from the first two characters of text; 0 for a null pointer.
  static unsigned char HexToByte(const char* text) noexcept;
  // n/2 bytes and a terminating zero; a null pointer or an odd n gives an empty vector;
  // n 0: NUL-terminated.
  static std::vector<unsigned char> HexToByteArray(const char* text, std::size_t n = 0);

  // JSON escaping: control bytes as \u00xx, '"', '\' and '/' after a backslash, others unchanged.
  static QENDXUnicodeString EscapeJSON(const QENDXUnicodeString& s);

  // ---- identifiers ----
  // UUID texts: 36 characters, hexadecimal digits in groups of 8-4-4-4-12; the library writes
  // lower case with "-"; it reads either case with "-" or "_" (the same one at all four places).
  // IFC GlobalIds: 22 characters of the IFC alphabet, the first one of "0" to "3".
  static QENDXUnicodeString FromUUID(const std::array<unsigned char, 16>& uuid);
  static QENDXUnicodeString FromUUID(const QENUuid& uuid);
  // (bytes, true) for a UUID text; (16 zero bytes, false) otherwise.
  std::pair<std::array<unsigned char, 16>, bool> ConvertToUUID() const noexcept;
  std::array<unsigned char, 16> AsUUID() const noexcept;
  bool IsUUID() const noexcept;
  // A new random (version-4) UUID as text. Raises a QENResourceError when the random generator
  // fails (never a nil identifier).
  static QENDXUnicodeString GenerateUUID();
  // The version-5 UUID of the UTF-8 bytes of name in the namespace, as text.
  static QENDXUnicodeString GenerateUUIDv5(const std::array<unsigned char, 16>& name_space,
                                           const QENDXUnicodeString& name);
  static QENDXUnicodeString GenerateUUIDv5(const QENUuid& name_space,
                                           const QENDXUnicodeString& name);
  // The IFC GlobalId of the UTF-8 bytes of text, or of a UUID.
  static QENDXUnicodeString GenerateIFCGUID(const QENDXUnicodeString& text);
  static QENDXUnicodeString GenerateIFCGUID(const std::array<unsigned char, 16>& uuid);
  // Whether the text has the form of an IFC GlobalId (it does not check what it decodes to).
  bool IsIFCGUID() const noexcept;

  // ---- other ----
  // True for "true" or "1" (and what the platform comparison reports as equal to them, that is
  // any ASCII letter case of "true").
  bool AsBoolean() const;
  // True for "true", "false", "1", "0" (any ASCII letter case of the words).
  bool IsBoolean() const;

  // 32-bit FNV-1a of the 8-bit form, read in place (no copy, no conversion).
  std::uint64_t GetHash() const noexcept
  {
    std::uint32_t h = 2166136261u;
    for (const char c : _string.View()) {
      h ^= static_cast<unsigned char>(c);
      h *= 16777619u;
    }
    return h;
  }

private:
  friend struct QENDXUnicodeStringPeer; // test and fuzz access to the date-time reader

  struct DateTimeFields
  {
    std::int32_t year = 0;
    std::int32_t month = 0;
    std::int32_t day = 0;
    std::int32_t hour = 0;
    std::int32_t minute = 0;
    float second = 0.0f;
    std::int32_t offsetHours = 0;
    std::int32_t offsetMinutes = 0;
  };

  // Reads "YYYY-MM-DDThh:mm:ss[.fff]" followed by nothing, "Z" or "+hh:mm"/"-hh:mm"; gives the
  // time in universal time and true, or a default time and false.
  std::pair<QENTime, bool> ParseISO8601DateTime() const;
  static std::pair<QENTime, bool> BuildQENTime(const DateTimeFields& fields);

  QENUnicodeString _string;
};

template <int Kind>
class QENDXUnicodeString::IteratorImpl
{
  static_assert(Kind == 0 || Kind == 1, "IteratorImpl<0> or IteratorImpl<1>");

public:
  using string_type = std::conditional_t<Kind == 0, QENDXUnicodeString, const QENDXUnicodeString>;
  using iterator_category = std::random_access_iterator_tag;
  using iterator_concept = std::random_access_iterator_tag;
  using value_type = QENUnicodeChar;
  using difference_type = std::ptrdiff_t;
  using reference = std::conditional_t<Kind == 0, QENDXUnicodeChar, QENUnicodeChar>;
  using pointer = void;

  IteratorImpl() noexcept = default;
  IteratorImpl(string_type* string, std::uint64_t index) noexcept : _string(string), _index(index)
  {}
  // A modifiable iterator converts to a constant one.
  template <int K = Kind, std::enable_if_t<K == 1, int> = 0>
  IteratorImpl(const IteratorImpl<0>& o) noexcept : _string(o.GetString()), _index(o.GetIndex())
  {}

  reference operator*() const noexcept
  {
    if constexpr (Kind == 0)
      return QENDXUnicodeChar(_string, _index);
    else
      return _string->AsQENUnicodeString()[static_cast<std::size_t>(_index)];
  }
  reference operator[](difference_type n) const noexcept { return *(*this + n); }

  IteratorImpl& operator++() noexcept
  {
    ++_index;
    return *this;
  }
  IteratorImpl operator++(int) noexcept
  {
    IteratorImpl t(*this);
    ++_index;
    return t;
  }
  IteratorImpl& operator--() noexcept
  {
    --_index;
    return *this;
  }
  IteratorImpl operator--(int) noexcept
  {
    IteratorImpl t(*this);
    --_index;
    return t;
  }
  IteratorImpl& operator+=(difference_type n) noexcept
  {
    _index += static_cast<std::uint64_t>(n);
    return *this;
  }
  IteratorImpl& operator-=(difference_type n) noexcept
  {
    _index -= static_cast<std::uint64_t>(n);
    return *this;
  }
  friend IteratorImpl operator+(IteratorImpl it, difference_type n) noexcept { return it += n; }
  friend IteratorImpl operator+(difference_type n, IteratorImpl it) noexcept { return it += n; }
  friend IteratorImpl operator-(IteratorImpl it, difference_type n) noexcept { return it -= n; }
  friend difference_type operator-(const IteratorImpl& a, const IteratorImpl& b) noexcept
  {
    return static_cast<difference_type>(a._index - b._index);
  }
  friend bool operator==(const IteratorImpl& a, const IteratorImpl& b) noexcept
  {
    return a._string == b._string && a._index == b._index;
  }
  friend std::strong_ordering operator<=>(const IteratorImpl& a, const IteratorImpl& b) noexcept
  {
    return a._index <=> b._index;
  }

  string_type* GetString() const noexcept { return _string; }
  std::uint64_t GetIndex() const noexcept { return _index; }

private:
  string_type* _string = nullptr;
  std::uint64_t _index = 0;
};

inline QENDXUnicodeString::IteratorImpl<0> QENDXUnicodeString::begin() noexcept
{
  return IteratorImpl<0>(this, 0);
}
inline QENDXUnicodeString::IteratorImpl<0> QENDXUnicodeString::end() noexcept
{
  return IteratorImpl<0>(this, Size());
}
inline QENDXUnicodeString::IteratorImpl<1> QENDXUnicodeString::begin() const noexcept
{
  return IteratorImpl<1>(this, 0);
}
inline QENDXUnicodeString::IteratorImpl<1> QENDXUnicodeString::end() const noexcept
{
  return IteratorImpl<1>(this, Size());
}
inline QENDXUnicodeString::IteratorImpl<1> QENDXUnicodeString::cbegin() const noexcept
{
  return IteratorImpl<1>(this, 0);
}
inline QENDXUnicodeString::IteratorImpl<1> QENDXUnicodeString::cend() const noexcept
{
  return IteratorImpl<1>(this, Size());
}

// Hasher for hashed containers keyed by the string (equality through operator==).
struct QENDXUnicodeStringHash
{
  std::size_t operator()(const QENDXUnicodeString& s) const noexcept
  {
    return static_cast<std::size_t>(s.GetHash());
  }
};

template <>
struct std::hash<QENDXUnicodeString>
{
  std::size_t operator()(const QENDXUnicodeString& s) const noexcept
  {
    return static_cast<std::size_t>(s.GetHash());
  }
};
