// Fuzzes the hexadecimal readers of QENDXUnicodeString (HexToByte, HexToByteArray,
// FromHexadecimal) with arbitrary texts, both with an explicit length and NUL-terminated, and
// checks the writer against them.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "QENDXUnicodeString.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
  // An exact-size heap copy (so that reading past it is caught) and a NUL-terminated one.
  std::vector<char> exact(reinterpret_cast<const char*>(data),
                          reinterpret_cast<const char*>(data) + size);
  const std::string terminated(exact.begin(), exact.end());
  const char* p = exact.empty() ? nullptr : exact.data();

  if (p) {
    const std::vector<unsigned char> bytes = QENDXUnicodeString::HexToByteArray(p, size);
    if (size % 2 != 0 && !bytes.empty()) std::abort();
    if (size % 2 == 0 && (bytes.size() != size / 2 + 1 || bytes.back() != 0)) std::abort();
    (void)QENDXUnicodeString::FromHexadecimal(p, size);
    const std::vector<char> hex = QENDXUnicodeString::ByteArrayToHex(p, size);
    if (hex.size() != 2 * size + 1 || hex.back() != '\0') std::abort();
    // What the writer writes, the reader reads back.
    const std::vector<unsigned char> back =
        QENDXUnicodeString::HexToByteArray(hex.data(), 2 * size);
    if (back.size() != size + 1 || std::memcmp(back.data(), p, size) != 0) std::abort();
  }
  const char* t = terminated.c_str();
  (void)QENDXUnicodeString::HexToByte(t);
  (void)QENDXUnicodeString::HexToByteArray(t, 0);
  const QENDXUnicodeString decoded = QENDXUnicodeString::FromHexadecimal(t, 0);
  // Its hexadecimal form reads back to the same string.
  const std::vector<char> again = decoded.ToHexadecimal();
  if (!(QENDXUnicodeString::FromHexadecimal(again.data(), 0) == decoded)) std::abort();
  return 0;
}
