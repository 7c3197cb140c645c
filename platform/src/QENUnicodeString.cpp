// QENUnicodeString, QENToken and the VRM conversions.
#include "QENUnicodeString.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "QENToken.h"
#include "internal/QENUtf8.h"

namespace
{

// Text of this many bytes or more is validated by the vectorised validator.
constexpr std::size_t kVectorisedFrom = 64;

// Length of the leading ASCII run, eight bytes at a time.
[[nodiscard]] std::size_t ASCIIPrefix(const char* d, std::size_t n) noexcept
{
  // A set high bit in any of the eight bytes ends the word loop; the byte loop then finds the
  // exact place. With "abcdefghij" followed by a non-ASCII byte, the result is 8 + 2 = 10.
  std::size_t i = 0;
  for (; i + 8 <= n; i += 8) {
    std::uint64_t w;
    // memcpy is used because d + i need not be aligned for a 64-bit load.
    std::memcpy(&w, d + i, 8);
    if (w & 0x8080808080808080ull) break;
  }
  while (i < n && static_cast<unsigned char>(d[i]) < 0x80) ++i;
  return i;
}

// Maps one character to one character, for ASCII, Latin-1, Latin Extended-A, basic Greek and
// Cyrillic; others come back unchanged. MapChars relies on this, as it leaves the character count
// alone.
[[nodiscard]] char32_t LowerOf(char32_t c) noexcept
{
  if (c < 0x80) return (c >= 'A' && c <= 'Z') ? c + 32 : c;
  if ((c >= 0xC0 && c <= 0xDE && c != 0xD7)) return c + 0x20;
  // Neighbours form case pairs here, except for the listed code points, which do not follow the
  // pattern.
  if (c >= 0x100 && c <= 0x17F && c != 0x130 && c != 0x131 && c != 0x138 && c != 0x149 &&
      c != 0x178) {
    // In these two runs the capital is the odd code: 0x139 goes to 0x13A, while elsewhere in the
    // block 0x100 goes to 0x101.
    const bool oddPairs = (c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E);
    if (oddPairs) return (c % 2 == 1) ? c + 1 : c;
    return (c % 2 == 0) ? c + 1 : c;
  }
  if (c == 0x178) return 0xFF;
  if (c >= 0x391 && c <= 0x3A9 && c != 0x3A2) return c + 0x20;
  if (c >= 0x410 && c <= 0x42F) return c + 0x20;
  // This Cyrillic row lies 0x50 below its small letters: 0x401 becomes 0x451.
  if (c >= 0x400 && c <= 0x40F) return c + 0x50;
  return c;
}

// Counterpart of LowerOf with the ranges moved to the small letters. Final sigma, 0x3C2, is left
// as it is, since subtracting 0x20 would give the unassigned 0x3A2.
[[nodiscard]] char32_t UpperOf(char32_t c) noexcept
{
  if (c < 0x80) return (c >= 'a' && c <= 'z') ? c - 32 : c;
  if ((c >= 0xE0 && c <= 0xFE && c != 0xF7)) return c - 0x20;
  if (c == 0xFF) return 0x178;
  if (c >= 0x100 && c <= 0x17F && c != 0x130 && c != 0x131 && c != 0x138 && c != 0x149 &&
      c != 0x17F) {
    const bool oddPairs = (c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E);
    if (oddPairs) return (c % 2 == 0) ? c - 1 : c;
    return (c % 2 == 1) ? c - 1 : c;
  }
  if (c >= 0x3B1 && c <= 0x3C9 && c != 0x3C2) return c - 0x20;
  if (c >= 0x430 && c <= 0x44F) return c - 0x20;
  if (c >= 0x450 && c <= 0x45F) return c - 0x50;
  return c;
}

// The format must take exactly one argument of type T, because it goes to snprintf unchecked. A
// formatting error yields an empty string.
template <class T>
[[nodiscard]] std::string Format(const char* format, T value)
{
  char buf[128];
  const int n = std::snprintf(buf, sizeof buf, format, value);
  if (n < 0) return std::string();
  // snprintf returns the full length without the terminator: 127 characters still fit, while 128
  // need the second pass into a buffer of n + 1 bytes.
  if (static_cast<std::size_t>(n) < sizeof buf)
    return std::string(buf, static_cast<std::size_t>(n));
  std::string big(static_cast<std::size_t>(n) + 1, '\0');
  std::snprintf(big.data(), big.size(), format, value);
  big.resize(static_cast<std::size_t>(n));
  return big;
}

// Decodes, maps and re-encodes each character into a new string. The caller's _nchars stays right
// only while map returns one character for each one given.
template <class F>
void MapChars(std::string& bytes, F map)
{
  std::string out;
  out.reserve(bytes.size());
  const auto* d = reinterpret_cast<const unsigned char*>(bytes.data());
  for (std::size_t i = 0; i < bytes.size();) {
    std::size_t len;
    const char32_t c = qen::utf8::Decode(d, bytes.size(), i, len);
    qen::utf8::Encode(map(c), out);
    i += len;
  }
  bytes.swap(out);
}

} // namespace

QENUnicodeString::QENUnicodeString(const char* utf8)
{
  if (utf8) Assign(utf8, std::strlen(utf8));
}

QENUnicodeString::QENUnicodeString(const char* utf8, std::size_t nbytes)
{
  if (utf8) Assign(utf8, nbytes);
}

QENUnicodeString::QENUnicodeString(std::string_view utf8) { Assign(utf8.data(), utf8.size()); }

// Encodes the character once and repeats its bytes; the count is known, so nothing has to be
// decoded again.
QENUnicodeString::QENUnicodeString(const QENUnicodeChar& c, std::size_t count)
{
  std::string one;
  qen::utf8::Encode(c.GetCode(), one);
  _bytes.reserve(one.size() * count);
  for (std::size_t i = 0; i < count; ++i) _bytes += one;
  _nchars = count;
}

QENUnicodeString::QENUnicodeString(const QENUnicodeString& s, std::size_t count)
{
  _bytes.reserve(s._bytes.size() * count);
  for (std::size_t i = 0; i < count; ++i) _bytes += s._bytes;
  _nchars = s._nchars * count;
}

QENUnicodeString& QENUnicodeString::operator=(const char* utf8)
{
  Clear();
  if (utf8) Assign(utf8, std::strlen(utf8));
  return *this;
}

// Replaces the content and sets _bytes and _nchars together; the other methods rely on _nchars
// being the number of characters in _bytes.
void QENUnicodeString::Assign(const char* data, std::size_t n)
{
  // Fast path: well-formed text is kept as it is; only the characters are counted. Short text is
  // checked byte by byte (cheaper than setting up the vectorised validator); longer text is
  // counted in one vectorised pass that also tells whether it is ASCII, which needs no validation.
  const auto* d = reinterpret_cast<const unsigned char*>(data);
  std::size_t i = 0;
  std::size_t count = 0;
  if (n >= kVectorisedFrom) {
    bool ascii = false;
    const std::size_t chars = qen::utf8::CountChars(data, n, &ascii);
    if (ascii || qen::utf8::IsValid(data, n)) {
      _bytes.assign(data, n);
      _nchars = chars;
      return;
    }
  } else {
    // The ASCII prefix has one byte per character, so its length starts both the position and the
    // count.
    i = ASCIIPrefix(data, n);
    count = i;
    while (i < n) {
      const unsigned char c = d[i];
      if (c < 0x80) {
        ++i;
        ++count;
        continue;
      }
      // Lead bytes C0 and C1 are left out because they could only begin overlong forms; the test
      // of i + 1 keeps the look-ahead inside the text.
      if (c >= 0xC2 && c <= 0xDF && i + 1 < n && (d[i + 1] & 0xC0) == 0x80) { // two-byte form
        i += 2;
        ++count;
        continue;
      }
      std::size_t len;
      // The length tells a decoding failure from a U+FFFD really present in the text, which takes
      // three bytes and is kept.
      if (qen::utf8::Decode(d, n, i, len) == qen::utf8::kReplacement && len == 1)
        break; // ill-formed
      i += len;
      ++count;
    }
    if (i == n) {
      _bytes.assign(data, n);
      _nchars = count;
      return;
    }
  }
  // Slow path from the first ill-formed byte (or the start, for long text): each undecodable byte
  // becomes U+FFFD.
  std::string out;
  // A replaced byte grows from one to three, so the extra 16 bytes cover eight replacements before
  // the buffer may have to grow.
  out.reserve(n + 16);
  out.assign(data, i);
  for (; i < n;) {
    std::size_t len;
    const char32_t c = qen::utf8::Decode(d, n, i, len);
    // Decoded characters are copied as their original bytes; only a single byte that is not ASCII
    // is replaced. "a", FF, "b" ends as five bytes and three characters.
    if (len > 1 || c < 0x80)
      out.append(data + i, len);
    else
      qen::utf8::Encode(c, out);
    i += len;
    ++count;
  }
  _bytes.swap(out);
  _nchars = count;
}

void QENUnicodeString::BuildFromUTF8(const char* data, std::size_t n)
{
  Clear();
  if (data) Assign(data, n);
}

void QENUnicodeString::BuildFromNum(int value, const char* format)
{
  *this = QENUnicodeString(std::string_view(Format(format ? format : "%d", value)));
}
void QENUnicodeString::BuildFromNum(unsigned int value, const char* format)
{
  *this = QENUnicodeString(std::string_view(Format(format ? format : "%u", value)));
}
void QENUnicodeString::BuildFromNum(long long value, const char* format)
{
  *this = QENUnicodeString(std::string_view(Format(format ? format : "%lld", value)));
}
void QENUnicodeString::BuildFromNum(unsigned long long value, const char* format)
{
  *this = QENUnicodeString(std::string_view(Format(format ? format : "%llu", value)));
}
void QENUnicodeString::BuildFromNum(double value, const char* format)
{
  *this = QENUnicodeString(std::string_view(Format(format ? format : "%g", value)));
}

// Turns a character index into a byte offset by counting the bytes that are not continuation
// bytes. In "aéb" index 2 gives offset 3. An index at or past the end gives the byte size, which
// the range methods use as their end. Linear in the text unless it is ASCII.
std::size_t QENUnicodeString::ByteOffsetOf(std::size_t index) const noexcept
{
  if (index >= _nchars) return _bytes.size();
  if (IsASCII()) return index;
  std::size_t chars = 0;
  for (std::size_t i = 0; i < _bytes.size(); ++i) {
    if ((static_cast<unsigned char>(_bytes[i]) & 0xC0) != 0x80) {
      if (chars == index) return i;
      ++chars;
    }
  }
  return _bytes.size();
}

// An index past the end yields a default QENUnicodeChar instead of reading outside the buffer.
QENUnicodeChar QENUnicodeString::operator[](std::size_t index) const noexcept
{
  if (index >= _nchars) return QENUnicodeChar();
  if (IsASCII())
    return QENUnicodeChar(static_cast<char32_t>(static_cast<unsigned char>(_bytes[index])));
  const std::size_t off = ByteOffsetOf(index);
  std::size_t len;
  return QENUnicodeChar(qen::utf8::Decode(reinterpret_cast<const unsigned char*>(_bytes.data()),
                                          _bytes.size(), off, len));
}

// Returns 2 for identical text, 1 when only the case of ASCII letters differs, and 0 otherwise;
// "É" and "é" therefore compare as 0.
int QENUnicodeString::Compare(const QENUnicodeString& other) const noexcept
{
  if (_bytes == other._bytes) return 2;
  // ASCII folding keeps the byte length, so texts of different size cannot match.
  if (_bytes.size() != other._bytes.size()) return 0;
  for (std::size_t i = 0; i < _bytes.size(); ++i) {
    unsigned char a = static_cast<unsigned char>(_bytes[i]);
    unsigned char b = static_cast<unsigned char>(other._bytes[i]);
    if (a >= 'A' && a <= 'Z') a = static_cast<unsigned char>(a + 32);
    if (b >= 'A' && b <= 'Z') b = static_cast<unsigned char>(b + 32);
    if (a != b) return 0;
  }
  return 1;
}

// start and the result count characters, and -1 means not found. In Backward mode start is counted
// from the last character: searching "abcabc" for "abc" gives 3 with start 0, and 0 with start 3.
int QENUnicodeString::SearchSubString(const QENUnicodeString& s, std::size_t start,
                                      int mode) const noexcept
{
  std::size_t found;
  if (mode == Backward) {
    if (_nchars == 0 && s._nchars == 0 && start == 0) return 0;
    if (start >= _nchars && !(start == 0)) return -1;
    const std::size_t last = _nchars == 0 ? 0 : _nchars - 1 - start; // last allowed start position
    found = _bytes.rfind(s._bytes, ByteOffsetOf(last));
  } else {
    // start may equal the length, where only an empty search text is found.
    if (start > _nchars) return -1;
    found = _bytes.find(s._bytes, ByteOffsetOf(start));
  }
  if (found == std::string::npos) return -1;
  // The byte offset of the match becomes a character index by counting the characters before it.
  const std::size_t pos =
      IsASCII() ? found : qen::utf8::CountChars(std::string_view(_bytes).substr(0, found));
  return static_cast<int>(pos);
}

QENUnicodeString QENUnicodeString::SubString(std::size_t start, std::size_t length) const
{
  QENUnicodeString r;
  if (start >= _nchars) return r;
  // Limits the length by what remains, which also keeps start + length from overflowing when a
  // caller passes a huge length to mean the rest.
  length = std::min(length, _nchars - start);
  const std::size_t b = ByteOffsetOf(start);
  const std::size_t e = IsASCII() ? start + length : ByteOffsetOf(start + length);
  r._bytes.assign(_bytes, b, e - b);
  r._nchars = length;
  return r;
}

// n counts characters, not bytes: shortening cuts at a character boundary, and lengthening appends
// n - _nchars copies of pad.
void QENUnicodeString::Resize(std::size_t n, QENUnicodeChar pad)
{
  if (n <= _nchars) {
    _bytes.resize(ByteOffsetOf(n));
    _nchars = n;
    return;
  }
  Append(QENUnicodeString(pad, n - _nchars));
}

int QENUnicodeString::ReplaceAll(const QENUnicodeString& from, const QENUnicodeString& to)
{
  // An empty search text matches everywhere without moving pos, so the loop below would not end.
  if (from._bytes.empty()) return 0;
  std::string out;
  int count = 0;
  std::size_t pos = 0;
  for (;;) {
    const std::size_t f = _bytes.find(from._bytes, pos);
    if (f == std::string::npos) break;
    out.append(_bytes, pos, f - pos);
    out += to._bytes;
    // Continues after the match in the old text, so inserted text is not searched again: replacing
    // "aa" by "a" in "aaa" gives "aa" and returns 1.
    pos = f + from._bytes.size();
    ++count;
  }
  if (count == 0) return 0;
  out.append(_bytes, pos, std::string::npos);
  _bytes.swap(out);
  _nchars = qen::utf8::CountChars(_bytes);
  return count;
}

void QENUnicodeString::ReplaceSubString(std::size_t start, std::size_t length,
                                        const QENUnicodeString& text)
{
  // A start past the end becomes an append, and a length of 0 an insertion.
  if (start > _nchars) start = _nchars;
  length = std::min(length, _nchars - start);
  const std::size_t b = ByteOffsetOf(start);
  const std::size_t e = ByteOffsetOf(start + length);
  _bytes.replace(b, e - b, text._bytes);
  _nchars = _nchars - length + text._nchars;
}

void QENUnicodeString::ToLower()
{
  // ASCII text is changed in place; other text is rebuilt by MapChars. _nchars holds in both
  // cases.
  if (IsASCII()) {
    for (char& c : _bytes)
      if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
    return;
  }
  MapChars(_bytes, LowerOf);
}

void QENUnicodeString::ToUpper()
{
  if (IsASCII()) {
    for (char& c : _bytes)
      if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
    return;
  }
  MapChars(_bytes, UpperOf);
}

QENUnicodeString& QENUnicodeString::Append(const QENUnicodeString& s)
{
  _bytes += s._bytes;
  _nchars += s._nchars;
  return *this;
}

QENUnicodeString& QENUnicodeString::Append(const QENUnicodeChar& c)
{
  // The encoding may add several bytes, but the count rises by one.
  qen::utf8::Encode(c.GetCode(), _bytes);
  ++_nchars;
  return *this;
}

QENUnicodeString& QENUnicodeString::Append(const char* utf8)
{
  if (utf8) Append(QENUnicodeString(utf8));
  return *this;
}

QENUnicodeString operator+(const QENUnicodeString& a, const QENUnicodeString& b)
{
  QENUnicodeString r(a);
  r.Append(b);
  return r;
}

// ---- QENToken ----

QENToken::QENToken(const QENUnicodeString& text, int /*option*/)
    : _text(text), _separators(" \t\r\n")
{}

// Uses the separators set in the constructor: blank, tab, carriage return and line feed.
QENUnicodeString QENToken::GetNextToken() { return GetNextToken(_separators); }

// Skips leading separators, then takes text up to the next one, and _pos carries the place over to
// the next call. " a  b" gives "a", then "b", then an empty string; an empty result thus means the
// text is used up.
QENUnicodeString QENToken::GetNextToken(const QENUnicodeString& separators)
{
  const std::string& b = _text.Bytes();
  const std::string& sep = separators.Bytes();
  // Tells whether the character at a byte position is a separator and passes its byte length back,
  // so both loops advance by whole characters.
  auto isSep = [&](std::size_t at, std::size_t& len) {
    std::size_t l;
    const char32_t c =
        qen::utf8::Decode(reinterpret_cast<const unsigned char*>(b.data()), b.size(), at, l);
    len = l;
    // Without separators the rest of the text is one token.
    if (sep.empty()) return false;
    if (c < 0x80) return sep.find(static_cast<char>(c)) != std::string::npos;
    // A character beyond ASCII is looked up by its whole byte sequence, since a single byte could
    // match part of another character.
    return sep.find(std::string_view(b).substr(at, l)) != std::string::npos;
  };
  std::size_t len = 0;
  while (_pos < b.size() && isSep(_pos, len)) _pos += len;
  const std::size_t begin = _pos;
  while (_pos < b.size() && !isSep(_pos, len)) _pos += len;
  return QENUnicodeString(b.data() + begin, _pos - begin);
}

// ---- VRM ----

namespace VRM
{
void Copy(const QENString& from, QENUnicodeString& to) { to = QENUnicodeString(from.View()); }
void Copy(const QENUnicodeString& from, QENString& to) { to = QENString(from.Bytes()); }
// Copies the text into the new value, then empties the source, so from holds nothing afterwards.
void Move(QENString&& from, QENUnicodeString& to)
{
  to = QENUnicodeString(from.View());
  from = QENString();
}
QENUnicodeString CUSFrom(const char8_t* data, std::size_t n)
{
  if (!data) return QENUnicodeString();
  const char* d = reinterpret_cast<const char*>(data);
  // A length of SIZE_MAX means the data ends at its first null byte.
  if (n == SIZE_MAX) return QENUnicodeString(d);
  return QENUnicodeString(d, n);
}
int GetMainRepEncoding(const QENUnicodeString&) noexcept { return 1; }
} // namespace VRM

namespace VRMSysUCAlgorithm
{
// Returns 0 for well-formed text and 1 for ill-formed or null data, so the result must not be read
// as a boolean yes.
int IsUTF8(const char* data, std::size_t n) noexcept
{
  if (!data) return 1;
  return qen::utf8::IsValid(data, n) ? 0 : 1;
}
} // namespace VRMSysUCAlgorithm
