// Fuzzes the UTF-8 decoders of QENDXUnicodeString (FromUTF8 in its three forms,
// BuildUTF8Character) with arbitrary bytes, and checks the round trips and escapes built on them.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "QENDXUnicodeString.h"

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
