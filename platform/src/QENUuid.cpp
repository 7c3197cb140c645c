// Random version-4 identifiers on OpenSSL's cryptographic generator.
#include "QENUuid.h"

#include <openssl/rand.h>

#include <algorithm>

// Draws 16 random bytes, stamps the version and variant bits on them and gives them out raw or as
// lower-case text; a failed draw leaves the earlier value untouched.
HRESULT QENUuid::Generate() noexcept
{
  std::array<unsigned char, 16> b{};
  if (RAND_bytes(b.data(), static_cast<int>(b.size())) != 1) return E_FAIL;
  // Only the high nibble is replaced: 0xAB becomes 0x4B, while below 0xFF becomes 0xBF.
  b[6] = static_cast<unsigned char>((b[6] & 0x0F) | 0x40); // version 4
  b[8] = static_cast<unsigned char>((b[8] & 0x3F) | 0x80); // RFC 4122 variant
  _bytes = b;
  return S_OK;
}

HRESULT QENUuid::Create(QENUuid& out) noexcept { return out.Generate(); }

void QENUuid::get(unsigned char (&bytes)[16]) const noexcept
{
  std::copy(_bytes.begin(), _bytes.end(), bytes);
}

bool QENUuid::IsNull() const noexcept
{
  return std::all_of(_bytes.begin(), _bytes.end(), [](unsigned char c) { return c == 0; });
}

QENUnicodeString QENUuid::ToString() const
{
  static constexpr char kHex[] = "0123456789abcdef";
  // 32 hex digits, 4 hyphens and the terminator.
  char text[37];
  std::size_t at = 0;
  for (std::size_t i = 0; i < 16; ++i) {
    if (i == 4 || i == 6 || i == 8 || i == 10) text[at++] = '-';
    text[at++] = kHex[_bytes[i] >> 4];
    text[at++] = kHex[_bytes[i] & 0x0F];
  }
  text[at] = '\0';
  return QENUnicodeString(text, at);
}
