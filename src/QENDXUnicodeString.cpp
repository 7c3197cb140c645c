// QENDXUnicodeString and QENDXUnicodeChar.
#include "QENDXUnicodeString.h"

#include <bit>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>
#include <stdexcept>
#include <string>

#include "QENToken.h"

// ---- path constants ----
//
// Built in the first group of static initialisers so that other files of the library may use
// them in their own static initialisation. The native pair is copied from the POSIX pair after it.
#if defined(__GNUC__) || defined(__clang__)
#define QENDX_INIT_FIRST __attribute__((init_priority(200)))
#define QENDX_INIT_SECOND __attribute__((init_priority(201)))
#else
#define QENDX_INIT_FIRST
#define QENDX_INIT_SECOND
#endif

QENDX_INIT_FIRST const QENDXUnicodeString QENDXUnicodeString::PATH_SEPARATOR_POSIX("/");
QENDX_INIT_FIRST const QENDXUnicodeString QENDXUnicodeString::PATH_SEPARATOR_MSDOS("\\");
QENDX_INIT_FIRST const QENDXUnicodeString QENDXUnicodeString::PATH_AGGREGATOR_POSIX(":");
QENDX_INIT_FIRST const QENDXUnicodeString QENDXUnicodeString::PATH_AGGREGATOR_MSDOS(";");
QENDX_INIT_SECOND const QENDXUnicodeString
    QENDXUnicodeString::PATH_SEPARATOR(QENDXUnicodeString::PATH_SEPARATOR_POSIX);
QENDX_INIT_SECOND const QENDXUnicodeString
    QENDXUnicodeString::PATH_AGGREGATOR(QENDXUnicodeString::PATH_AGGREGATOR_POSIX);

namespace
{

constexpr char kHexDigits[] = "0123456789abcdef";

// Reading tables: the high half and the low half of a byte for each character; 255 for every
// character that is not a hexadecimal digit, so that a bad pair reads as 255.
struct HexTables
{
  unsigned char high[256];
  unsigned char low[256];
  constexpr HexTables() : high(), low()
  {
    for (int c = 0; c < 256; ++c) {
      int v = -1;
      if (c >= '0' && c <= '9')
        v = c - '0';
      else if (c >= 'A' && c <= 'F')
        v = c - 'A' + 10;
      else if (c >= 'a' && c <= 'f')
        v = c - 'a' + 10;
      high[c] = v < 0 ? 255 : static_cast<unsigned char>(v << 4);
      low[c] = v < 0 ? 255 : static_cast<unsigned char>(v);
    }
  }
};
constexpr HexTables kHex;

[[nodiscard]] inline unsigned char ReadHexPair(unsigned char first, unsigned char second) noexcept
{
  return static_cast<unsigned char>(kHex.high[first] | kHex.low[second]);
}

[[nodiscard]] inline bool IsDigitByte(unsigned char c) noexcept { return c >= '0' && c <= '9'; }

// Reads the digit run starting at d[i] (a digit) as a signed 64-bit decimal integer; a value
// beyond the signed 64-bit range reads as 0. Advances i past the run.
[[nodiscard]] inline std::int64_t ReadDigitRun(const unsigned char* d, std::size_t n,
                                               std::size_t& i) noexcept
{
  // Eighteen digits always fit; only longer runs need the range check.
  std::uint64_t v = 0;
  const std::size_t fast = n - i < 18 ? n : i + 18;
  for (; i < fast && IsDigitByte(d[i]); ++i) v = v * 10 + (d[i] - '0');
  if (i == fast && i < n && IsDigitByte(d[i])) {
    constexpr std::uint64_t kMax =
        static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max());
    bool overflow = false;
    for (; i < n && IsDigitByte(d[i]); ++i) {
      const std::uint64_t digit = d[i] - '0';
      if (overflow || v > (kMax - digit) / 10)
        overflow = true;
      else
        v = v * 10 + digit;
    }
    if (overflow) return 0;
  }
  return static_cast<std::int64_t>(v);
}

// Length of the common prefix of two byte ranges, compared eight bytes at a time.
[[nodiscard]] inline std::size_t CommonPrefix(const unsigned char* a, const unsigned char* b,
                                              std::size_t n) noexcept
{
  std::size_t m = 0;
  for (; m + 8 <= n; m += 8) {
    std::uint64_t x, y;
    std::memcpy(&x, a + m, 8);
    std::memcpy(&y, b + m, 8);
    if (x != y) {
      if constexpr (std::endian::native == std::endian::little)
        return m + static_cast<std::size_t>(std::countr_zero(x ^ y)) / 8;
      break;
    }
  }
  while (m < n && a[m] == b[m]) ++m;
  return m;
}

// Natural order over the UTF-8 forms. Stepping byte by byte is the same as stepping character by
// character: the stored form is valid UTF-8, digits are single bytes and never continuation
// bytes, equal characters have equal byte sequences, and UTF-8 byte order is code point order.
[[nodiscard]] bool NaturalLess(const QENUnicodeString& a, const QENUnicodeString& b) noexcept
{
  const auto* pa = reinterpret_cast<const unsigned char*>(a.View().data());
  const auto* pb = reinterpret_cast<const unsigned char*>(b.View().data());
  const std::size_t na = a.GetLengthInByte();
  const std::size_t nb = b.GetLengthInByte();
  // The lengths in characters (la, lb) decide only in some cases: they are read only then, which
  // keeps the common case on the bytes alone.
  const auto lengthsLess = [&a, &b] { return a.GetLengthInChar() < b.GetLengthInChar(); };
  const auto lengthsDiffer = [&a, &b] { return a.GetLengthInChar() != b.GetLengthInChar(); };
  if (na == 0) return nb != 0; // la is 0: la < lb

  // The common prefix decides nothing by itself, except through its digit runs: skip it, backing
  // up to the start of a digit run that reaches the first difference. A digit run wholly inside
  // the skipped part is equal in both strings, so with different lengths the first such run
  // decides (shorter string first), and with equal lengths every such run just continues.
  std::size_t start = CommonPrefix(pa, pb, na < nb ? na : nb);
  while (start > 0 && IsDigitByte(pa[start - 1])) --start;
  for (std::size_t k = 0; k < start; ++k)
    if (IsDigitByte(pa[k])) {
      if (lengthsDiffer()) return lengthsLess();
      break;
    }

  std::size_t i = start;
  std::size_t j = start;
  while (i < na && j < nb) {
    const unsigned char ca = pa[i];
    const unsigned char cb = pb[j];
    if (IsDigitByte(ca) && IsDigitByte(cb)) {
      const std::int64_t va = ReadDigitRun(pa, na, i);
      const std::int64_t vb = ReadDigitRun(pb, nb, j);
      if (va != vb) return va < vb;
      if (lengthsDiffer()) return lengthsLess();
    } else if (ca == cb) {
      ++i;
      ++j;
    } else {
      return ca < cb;
    }
  }
  return lengthsLess();
}

// The tokens that next(tokenizer) gives over text, up to the first empty one.
template <class Next>
[[nodiscard]] std::vector<QENDXUnicodeString> CollectTokens(const QENUnicodeString& text, Next next)
{
  std::vector<QENDXUnicodeString> tokens;
  QENToken tokenizer(text, 0);
  for (QENUnicodeString token = next(tokenizer); !token.IsEmpty(); token = next(tokenizer))
    tokens.emplace_back(std::move(token));
  return tokens;
}

[[nodiscard]] inline std::uint64_t FromPlatformPosition(int pos) noexcept
{
  // -1 becomes npos by sign extension.
  return static_cast<std::uint64_t>(static_cast<std::int64_t>(pos));
}

} // namespace

// ---- QENDXUnicodeChar ----

QENDXUnicodeChar::~QENDXUnicodeChar() = default;

QENDXUnicodeChar& QENDXUnicodeChar::operator=(const QENUnicodeChar& c) { return SetChar(c); }

QENDXUnicodeChar& QENDXUnicodeChar::operator=(char c) { return SetChar(QENUnicodeChar(c)); }

QENDXUnicodeChar& QENDXUnicodeChar::SetChar(const QENUnicodeChar& c)
{
  if (_string)
    _string->AsQENUnicodeString().ReplaceSubString(static_cast<std::size_t>(_index), 1,
                                                   QENUnicodeString(c, 1));
  return *this;
}

QENUnicodeChar QENDXUnicodeChar::GetChar() const noexcept
{
  if (!_string) return QENUnicodeChar();
  return _string->AsQENUnicodeString()[static_cast<std::size_t>(_index)];
}

// ---- construction and assignment ----

QENDXUnicodeString::QENDXUnicodeString(const QENUnicodeString& s) : _string(s) {}
QENDXUnicodeString::QENDXUnicodeString(QENUnicodeString&& s) noexcept
{
  VRM::Move(std::move(s), _string);
}
QENDXUnicodeString::QENDXUnicodeString(const QENString& s) { VRM::Copy(s, _string); }
QENDXUnicodeString::QENDXUnicodeString(QENString&& s) { VRM::Move(std::move(s), _string); }
QENDXUnicodeString::QENDXUnicodeString(const char* utf8) : _string(utf8) {}
QENDXUnicodeString::QENDXUnicodeString(const char* utf8, std::size_t nbytes) : _string(utf8, nbytes)
{}
QENDXUnicodeString::QENDXUnicodeString(std::string_view utf8) : _string(utf8.data(), utf8.size()) {}
QENDXUnicodeString::QENDXUnicodeString(const QENUnicodeChar& c, std::size_t count)
    : _string(c, count)
{}
QENDXUnicodeString::QENDXUnicodeString(const QENUnicodeString& s, std::size_t count)
    : _string(s, count)
{}
QENDXUnicodeString::~QENDXUnicodeString() = default;

QENDXUnicodeString& QENDXUnicodeString::operator=(const QENDXUnicodeString& o)
{
  _string = o._string;
  return *this;
}

QENDXUnicodeString& QENDXUnicodeString::operator=(const QENUnicodeString& s)
{
  _string = s;
  return *this;
}

QENDXUnicodeString& QENDXUnicodeString::operator=(QENUnicodeString&& s) noexcept
{
  if (&s != &_string) VRM::Move(std::move(s), _string);
  return *this;
}

QENDXUnicodeString& QENDXUnicodeString::operator=(const QENString& s)
{
  VRM::Copy(s, _string);
  return *this;
}

QENDXUnicodeString& QENDXUnicodeString::operator=(QENString&& s)
{
  VRM::Move(std::move(s), _string);
  return *this;
}

QENString QENDXUnicodeString::AsQENString() const
{
  QENString out;
  VRM::Copy(_string, out);
  return out;
}

// ---- comparison ----

bool QENDXUnicodeString::operator<(const QENDXUnicodeString& o) const noexcept
{
  return NaturalLess(_string, o._string);
}
bool QENDXUnicodeString::operator<(const QENString& o) const
{
  return *this < QENDXUnicodeString(o);
}
bool QENDXUnicodeString::operator<(const QENUnicodeString& o) const
{
  return *this < QENDXUnicodeString(o);
}
bool QENDXUnicodeString::operator<(const char* o) const { return *this < QENDXUnicodeString(o); }

// ---- concatenation ----

QENDXUnicodeString QENDXUnicodeString::operator+(const QENDXUnicodeString& o) const
{
  QENDXUnicodeString r(*this);
  r._string.Append(o._string);
  return r;
}
QENDXUnicodeString QENDXUnicodeString::operator+(const QENString& o) const
{
  return *this + QENDXUnicodeString(o);
}
QENDXUnicodeString QENDXUnicodeString::operator+(const QENUnicodeString& o) const
{
  return *this + QENDXUnicodeString(o);
}
QENDXUnicodeString QENDXUnicodeString::operator+(const char* o) const
{
  return *this + QENDXUnicodeString(o);
}

QENDXUnicodeString& QENDXUnicodeString::Append(const QENDXUnicodeString& s) &
{
  _string.Append(s._string);
  return *this;
}

QENDXUnicodeString&& QENDXUnicodeString::Append(const QENDXUnicodeString& s) &&
{
  _string.Append(s._string);
  return std::move(*this);
}

QENDXUnicodeString& QENDXUnicodeString::Append(const QENDXUnicodeChar& c) &
{
  // A proxy bound to no string reads no character: nothing is appended.
  if (c.GetString()) _string.Append(c.GetChar());
  return *this;
}

QENDXUnicodeString&& QENDXUnicodeString::Append(const QENDXUnicodeChar& c) &&
{
  if (c.GetString()) _string.Append(c.GetChar());
  return std::move(*this);
}

QENDXUnicodeString& QENDXUnicodeString::operator/=(const QENDXUnicodeString& r)
{
  // The non-native separator (backslash on this host) becomes the native one in both operands.
  QENUnicodeString right(r._string);
  _string.ReplaceAll(PATH_SEPARATOR_MSDOS._string, PATH_SEPARATOR._string);
  right.ReplaceAll(PATH_SEPARATOR_MSDOS._string, PATH_SEPARATOR._string);
  const std::uint64_t last = FindLastOf(PATH_SEPARATOR, npos);
  const bool endsWithSeparator = last != npos && Size() - last == PATH_SEPARATOR.Size();
  const bool startsWithSeparator =
      right.SearchSubString(PATH_SEPARATOR._string, 0, QENUnicodeString::Forward) == 0;
  if (!endsWithSeparator && !startsWithSeparator) {
    _string.Append(PATH_SEPARATOR._string);
    _string.Append(right);
  } else if (endsWithSeparator != startsWithSeparator) {
    _string.Append(right);
  } else {
    _string.Append(right.SubString(1, right.GetLengthInChar()));
  }
  return *this;
}

// ---- searching ----

std::uint64_t QENDXUnicodeString::FindFirstOf(const QENDXUnicodeString& s,
                                              std::uint64_t pos) const noexcept
{
  return FromPlatformPosition(
      _string.SearchSubString(s._string, static_cast<std::size_t>(pos), QENUnicodeString::Forward));
}

std::uint64_t QENDXUnicodeString::FindLastOf(const QENDXUnicodeString& s,
                                             std::uint64_t pos) const noexcept
{
  const std::uint64_t length = Size();
  const std::uint64_t offset = pos >= length ? 0 : length - 1 - pos;
  return FromPlatformPosition(_string.SearchSubString(s._string, static_cast<std::size_t>(offset),
                                                      QENUnicodeString::Backward));
}

bool QENDXUnicodeString::Contains(const QENDXUnicodeString& s) const noexcept
{
  return FindFirstOf(s, 0) != npos;
}

bool QENDXUnicodeString::StartsWith(const QENDXUnicodeString& s) const noexcept
{
  // The same answer as FindFirstOf(s, 0) == 0, without scanning past the prefix.
  return View().substr(0, s.NumberOfBytes()) == s.View();
}

bool QENDXUnicodeString::EndsWith(const QENDXUnicodeString& s) const noexcept
{
  const std::uint64_t p = FindLastOf(s, npos);
  return p != npos && Size() - p == s.Size();
}

// ---- parts and case ----

QENDXUnicodeString QENDXUnicodeString::SubString(std::uint64_t start, std::uint64_t length) const
{
  return QENDXUnicodeString(
      _string.SubString(static_cast<std::size_t>(start), static_cast<std::size_t>(length)));
}

QENDXUnicodeString QENDXUnicodeString::SubStringInterval(std::uint64_t begin,
                                                         std::uint64_t end) const
{
  return SubString(begin, end - begin);
}

QENDXUnicodeString QENDXUnicodeString::GetLowerCopy() const
{
  QENDXUnicodeString r(*this);
  r._string.ToLower();
  return r;
}

QENDXUnicodeString QENDXUnicodeString::GetUpperCopy() const
{
  QENDXUnicodeString r(*this);
  r._string.ToUpper();
  return r;
}

std::vector<QENDXUnicodeString> QENDXUnicodeString::Tokenize(
    const QENDXUnicodeString& separators) const
{
  return CollectTokens(_string, [&separators](QENToken& tokenizer) {
    return tokenizer.GetNextToken(separators._string);
  });
}

std::vector<QENDXUnicodeString> QENDXUnicodeString::Tokenize() const
{
  return CollectTokens(_string, [](QENToken& tokenizer) { return tokenizer.GetNextToken(); });
}

// ---- paths ----

std::uint64_t QENDXUnicodeString::SeekLastPathSeparator() const noexcept
{
  const std::string_view bytes = View();
  const std::size_t off = bytes.find_last_of("/\\");
  if (off == std::string_view::npos) return npos;
  if (_string.IsASCII()) return off;
  std::uint64_t index = 0; // characters before the byte offset
  for (std::size_t k = 0; k < off; ++k)
    if ((static_cast<unsigned char>(bytes[k]) & 0xC0) != 0x80) ++index;
  return index;
}

QENDXUnicodeString QENDXUnicodeString::GetPathFilename() const
{
  const std::uint64_t p = SeekLastPathSeparator();
  if (p == npos) return *this;
  return SubString(p + 1, npos);
}

QENDXUnicodeString QENDXUnicodeString::GetPathDirectory() const
{
  const std::uint64_t p = SeekLastPathSeparator();
  if (p == npos) return QENDXUnicodeString();
  if (p > 0) return SubString(0, p);
  return SubString(0, 1);
}

QENDXUnicodeString QENDXUnicodeString::GetPathExtension() const
{
  const QENDXUnicodeString name = GetPathFilename();
  const std::uint64_t dot = name.FindLastOf(QENDXUnicodeString("."), npos);
  if (dot == npos || dot == 0) return QENDXUnicodeString();
  return name.SubString(dot, npos);
}

QENDXUnicodeString QENDXUnicodeString::GetPathBasename() const
{
  QENDXUnicodeString name = GetPathFilename();
  const std::uint64_t dot = name.FindLastOf(QENDXUnicodeString("."), npos);
  if (dot == npos || dot == 0) return name;
  return name.SubString(0, dot);
}

QENDXUnicodeString& QENDXUnicodeString::ToMSDOSPath()
{
  _string.ReplaceAll(PATH_SEPARATOR_POSIX._string, PATH_SEPARATOR_MSDOS._string);
  return *this;
}

QENDXUnicodeString QENDXUnicodeString::ToMSDOSPath() const
{
  QENDXUnicodeString r(*this);
  r.ToMSDOSPath();
  return r;
}

QENDXUnicodeString& QENDXUnicodeString::ToPOSIXPath()
{
  _string.ReplaceAll(PATH_SEPARATOR_MSDOS._string, PATH_SEPARATOR_POSIX._string);
  return *this;
}

QENDXUnicodeString QENDXUnicodeString::ToPOSIXPath() const
{
  QENDXUnicodeString r(*this);
  r.ToPOSIXPath();
  return r;
}

QENDXUnicodeString& QENDXUnicodeString::ToNativePath() { return ToPOSIXPath(); }

QENDXUnicodeString QENDXUnicodeString::ToNativePath() const { return ToPOSIXPath(); }

// ---- encodings ----

std::vector<char> QENDXUnicodeString::ToUTF8() const
{
  const std::string_view bytes = View();
  std::vector<char> out;
  out.reserve(bytes.size() + 1);
  out.assign(bytes.begin(), bytes.end());
  out.push_back('\0');
  return out;
}

QENDXUnicodeString QENDXUnicodeString::FromUTF8(const char* data, std::size_t n)
{
  QENDXUnicodeString r;
  if (!data) return r;
  if (n == 0) n = std::strlen(data);
  r._string.BuildFromUTF8(data, n);
  return r;
}

QENDXUnicodeString QENDXUnicodeString::FromUTF8(std::string_view data)
{
  // A view carries its length: an empty view is the empty string (reading it as NUL-terminated
  // would read past its end).
  if (data.empty()) return QENDXUnicodeString();
  return FromUTF8(data.data(), data.size());
}

QENDXUnicodeString QENDXUnicodeString::FromUTF8(const char8_t* data, std::size_t n)
{
  return QENDXUnicodeString(
      VRM::CUSFrom(data, n == 0 ? std::numeric_limits<std::size_t>::max() : n));
}

QENDXUnicodeString QENDXUnicodeString::AsUTF8() const
{
  if (VRM::GetMainRepEncoding(_string) == 1 &&
      VRMSysUCAlgorithm::IsUTF8(_string.ConvertToChar(), _string.GetLengthInByte()) == 0)
  {
    QENDXUnicodeString r;
    r._string.BuildFromUTF8(_string.ConvertToChar(), _string.GetLengthInByte());
    return r;
  }
  return *this;
}

QENUnicodeChar QENDXUnicodeString::BuildUTF8Character(const char* data, std::size_t n)
{
  const QENDXUnicodeString s = FromUTF8(data, n);
  if (s.IsEmpty()) return QENUnicodeChar();
  return s._string[0];
}

QENUnicodeChar QENDXUnicodeString::BuildUTF8Character(const char8_t* data, std::size_t n)
{
  return BuildUTF8Character(reinterpret_cast<const char*>(data), n);
}

// ---- hexadecimal ----

std::array<char, 3> QENDXUnicodeString::ByteToHex(char c) noexcept
{
  const auto u = static_cast<unsigned char>(c);
  return {kHexDigits[u >> 4], kHexDigits[u & 0x0F], '\0'};
}

std::vector<char> QENDXUnicodeString::ByteArrayToHex(const char* data, std::size_t n)
{
  std::vector<char> out;
  if (!data) return out;
  if (n == 0) n = std::strlen(data);
  // 2n + 1 would wrap around for the largest counts and leave a buffer too small for the digits.
  if (n > (out.max_size() - 1) / 2) throw std::length_error("QENDXUnicodeString::ByteArrayToHex");
  out.resize(2 * n + 1);
  char* o = out.data();
  for (std::size_t k = 0; k < n; ++k) {
    const auto u = static_cast<unsigned char>(data[k]);
    *o++ = kHexDigits[u >> 4];
    *o++ = kHexDigits[u & 0x0F];
  }
  *o = '\0';
  return out;
}

std::vector<char> QENDXUnicodeString::ToHexadecimal() const
{
  // Up to the first zero byte: the NUL-terminated reading of the 8-bit form.
  return ByteArrayToHex(_string.ConvertToChar(), 0);
}

unsigned char QENDXUnicodeString::HexToByte(const char* text) noexcept
{
  if (!text) return 0;
  const auto first = static_cast<unsigned char>(text[0]);
  // An empty text has no second character to read; the pair would read as 255 anyway.
  if (first == 0) return 255;
  return ReadHexPair(first, static_cast<unsigned char>(text[1]));
}

std::vector<unsigned char> QENDXUnicodeString::HexToByteArray(const char* text, std::size_t n)
{
  std::vector<unsigned char> out;
  if (!text) return out;
  if (n == 0) n = std::strlen(text);
  if (n % 2 != 0) return out;
  out.resize(n / 2 + 1);
  const auto* t = reinterpret_cast<const unsigned char*>(text);
  for (std::size_t k = 0; k < n / 2; ++k) out[k] = ReadHexPair(t[2 * k], t[2 * k + 1]);
  out[n / 2] = 0;
  return out;
}

QENDXUnicodeString QENDXUnicodeString::FromHexadecimal(const char* text, std::size_t n)
{
  const std::vector<unsigned char> bytes = HexToByteArray(text, n);
  if (bytes.empty()) return QENDXUnicodeString();
  // The vector ends with a zero byte, so the NUL-terminated reading stays inside it.
  return FromUTF8(reinterpret_cast<const char*>(bytes.data()), 0);
}

// ---- JSON ----

QENDXUnicodeString QENDXUnicodeString::EscapeJSON(const QENDXUnicodeString& s)
{
  const std::string_view in = s.View();
  std::string out;
  out.reserve(in.size() + in.size() / 8 + 8);
  for (const char ch : in) {
    const auto u = static_cast<unsigned char>(ch);
    if (u < 0x20) {
      out += "\\u00";
      out += kHexDigits[u >> 4];
      out += kHexDigits[u & 0x0F];
    } else if (ch == '"' || ch == '\\' || ch == '/') {
      out += '\\';
      out += ch;
    } else {
      out += ch;
    }
  }
  QENDXUnicodeString r;
  r._string.BuildFromUTF8(out.data(), out.size());
  return r;
}

// ---- boolean words ----

bool QENDXUnicodeString::AsBoolean() const
{
  static const QENUnicodeString kTrueWords[] = {QENUnicodeString("true"), QENUnicodeString("1")};
  for (const QENUnicodeString& w : kTrueWords)
    if (_string.Compare(w) != 0) return true;
  return false;
}

bool QENDXUnicodeString::IsBoolean() const
{
  static const QENUnicodeString kWords[] = {QENUnicodeString("true"), QENUnicodeString("false"),
                                            QENUnicodeString("1"), QENUnicodeString("0")};
  for (const QENUnicodeString& w : kWords)
    if (_string.Compare(w) != 0) return true;
  return false;
}

// ---- ISO 8601 date-times ----

std::pair<QENTime, bool> QENDXUnicodeString::ParseISO8601DateTime() const
{
  const std::pair<QENTime, bool> rejected(QENTime(), false);
  DateTimeFields f;
  int afterSeconds = -1;
  int afterOffset = -1;
  const char* text = _string.ConvertToChar();
  const int fields =
      std::sscanf(text, "%d-%d-%dT%d:%d:%f%n%d:%d%n", &f.year, &f.month, &f.day, &f.hour, &f.minute,
                  &f.second, &afterSeconds, &f.offsetHours, &f.offsetMinutes, &afterOffset);
  if (fields != 6 && fields != 8) return rejected;
  // One recorded position: the later one wins when reached.
  const int recorded = afterOffset >= 0 ? afterOffset : afterSeconds;
  if (recorded < 0) return rejected;
  const std::size_t length = _string.GetLengthInByte();
  if (static_cast<std::size_t>(recorded) > length) return rejected;
  const std::size_t rest = length - static_cast<std::size_t>(recorded);
  if (!(rest == 0 || (rest == 1 && fields == 6 && text[recorded] == 'Z'))) return rejected;
  std::pair<QENTime, bool> r = BuildQENTime(f);
  if (r.second && fields == 8 && f.offsetHours == 0) {
    // The sign written before the offset hours applies to the minutes too; "-00:30" reads its
    // hours as 0 and loses the sign, so it is taken from the text.
    std::size_t k = static_cast<std::size_t>(afterSeconds);
    while (k < length && (text[k] == ' ' || (text[k] >= '\t' && text[k] <= '\r'))) ++k;
    if (k < length && text[k] == '-') r.first += QENTimeSpan(0, 0, 2 * f.offsetMinutes, 0);
  }
  return r;
}

std::pair<QENTime, bool> QENDXUnicodeString::BuildQENTime(const DateTimeFields& f)
{
  const std::pair<QENTime, bool> rejected(QENTime(), false);
  if (f.year < 1) return rejected;
  if (f.month < 1 || f.month > 12) return rejected;
  if (f.day < 1 || f.day > 31) return rejected;
  const bool leap = (f.year % 4 == 0 && f.year % 100 != 0) || f.year % 400 == 0;
  int monthLength = 31;
  if (f.month == 4 || f.month == 6 || f.month == 9 || f.month == 11)
    monthLength = 30;
  else if (f.month == 2)
    monthLength = leap ? 29 : 28;
  if (f.day > monthLength) return rejected;
  if (f.hour < 0 || f.hour > 23) return rejected;
  if (f.minute < 0 || f.minute > 59) return rejected;
  if (!(f.second >= 0.0f && f.second <= 59.999f)) return rejected;
  if (f.offsetHours < -12 || f.offsetHours > 14) return rejected;
  if (f.offsetMinutes < 0 || f.offsetMinutes > 59) return rejected;

  QENTime time;
  const bool valid = time.SetDateTime(f.year, f.month, f.day, f.hour, f.minute,
                                      static_cast<int>(f.second), 1) != 0;
  if (!valid) return rejected;
  // To universal time: subtract the written offset, its sign applying to hours and minutes.
  const int minutes = f.offsetHours < 0 ? -f.offsetMinutes : f.offsetMinutes;
  time -= QENTimeSpan(0, f.offsetHours, minutes, 0);
  return {time, true};
}
