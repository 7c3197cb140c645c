// Fuzzes the UTF-8 decoders of QENDXUnicodeString (FromUTF8 in its three forms,
// BuildUTF8Character) with arbitrary bytes, and checks the round trips and escapes built on them.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "QENDXUnicodeString.h"

namespace
{

// The decoding FromUTF8 promises, written the plain way, one byte at a time: a well-formed
// sequence is kept, every other byte becomes U+FFFD. Gives the bytes and the number of characters.
std::string Reference(const std::uint8_t* d, std::size_t n, std::size_t& chars)
{
  std::string out;
  chars = 0;
  for (std::size_t i = 0; i < n; ++chars) {
    const std::uint8_t c = d[i];
    std::size_t need = 0;
    std::uint8_t lo = 0x80, hi = 0xBF; // range of the second byte
    if (c < 0x80) {
      out.push_back(static_cast<char>(c));
      ++i;
      continue;
    }
    if (c >= 0xC2 && c <= 0xDF)
      need = 1;
    else if (c >= 0xE0 && c <= 0xEF) {
      need = 2;
      if (c == 0xE0) lo = 0xA0;
      if (c == 0xED) hi = 0x9F;
    } else if (c >= 0xF0 && c <= 0xF4) {
      need = 3;
      if (c == 0xF0) lo = 0x90;
      if (c == 0xF4) hi = 0x8F;
    }
    bool ok = need > 0 && n - i > need && d[i + 1] >= lo && d[i + 1] <= hi;
    for (std::size_t k = 2; ok && k <= need; ++k) ok = (d[i + k] & 0xC0) == 0x80;
    if (ok) {
      out.append(reinterpret_cast<const char*>(d + i), need + 1);
      i += need + 1;
    } else {
      out += "\xEF\xBF\xBD";
      ++i;
    }
  }
  return out;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
  std::vector<char> exact(reinterpret_cast<const char*>(data),
                          reinterpret_cast<const char*>(data) + size);
  const std::string terminated(exact.begin(), exact.end());
  const char* p = exact.empty() ? nullptr : exact.data();

  const QENDXUnicodeString s = QENDXUnicodeString::FromUTF8(std::string_view(p ? p : "", size));
  // The stored form is well-formed UTF-8 whatever came in.
  if (VRMSysUCAlgorithm::IsUTF8(s.View().data(), s.NumberOfBytes()) != 0) std::abort();
  if (s.NumberOfChars() > s.NumberOfBytes()) std::abort();
  // The bytes and the character count are those of the plain decoder, and the validity test
  // agrees with it, whatever path (vectorised or byte by byte) the input took.
  std::size_t chars = 0;
  const std::string expected = Reference(data, size, chars);
  if (s.View() != expected || s.NumberOfChars() != chars) std::abort();
  const bool wellFormed = expected.size() == size &&
                          expected.compare(0, size, reinterpret_cast<const char*>(data), size) == 0;
  if (size > 0 &&
      (VRMSysUCAlgorithm::IsUTF8(reinterpret_cast<const char*>(data), size) == 0) != wellFormed)
    std::abort();
  if (p) {
    const QENDXUnicodeString same = QENDXUnicodeString::FromUTF8(p, size);
    if (!(same == s)) std::abort();
    (void)QENDXUnicodeString::BuildUTF8Character(p, size);
    (void)QENDXUnicodeString::BuildUTF8Character(reinterpret_cast<const char8_t*>(p), size);
    (void)QENDXUnicodeString::FromUTF8(reinterpret_cast<const char8_t*>(p), size);
  }
  (void)QENDXUnicodeString::FromUTF8(terminated.c_str(), 0);
  (void)QENDXUnicodeString::FromUTF8(reinterpret_cast<const char8_t*>(terminated.c_str()), 0);

  // ToUTF8 then FromUTF8 of the bytes gives the same string back.
  const std::vector<char> bytes = s.ToUTF8();
  if (bytes.size() != s.NumberOfBytes() + 1 || bytes.back() != '\0') std::abort();
  if (!(QENDXUnicodeString::FromUTF8(std::string_view(bytes.data(), bytes.size() - 1)) == s))
    std::abort();
  if (!(s.AsUTF8() == s)) std::abort();

  // Escaped text holds no control byte and no unescaped quotation mark.
  const QENDXUnicodeString escaped = QENDXUnicodeString::EscapeJSON(s);
  const std::string_view e = escaped.View();
  for (std::size_t k = 0; k < e.size(); ++k) {
    const auto u = static_cast<unsigned char>(e[k]);
    if (u < 0x20) std::abort();
    if (e[k] == '\\') {
      if (k + 1 >= e.size()) std::abort();
      ++k;
    } else if (e[k] == '"') {
      std::abort();
    }
  }

  // Walk the characters through the iterators and the proxies.
  std::size_t count = 0;
  for (QENUnicodeChar c : s) count += c.GetCode() <= 0x10FFFF;
  if (count != s.Size()) std::abort();
  (void)s.GetPathFilename();
  (void)s.GetPathExtension();
  (void)s.Tokenize();
  return 0;
}
