// The identifier members of QENDXUnicodeString: UUID and IFC GlobalId texts, read and written on
// fixed-size arrays without allocation (except the resulting string).
#include <algorithm>

#include "QENDXHashAlgorithms.h"
#include "QENDXUnicodeString.h"
#include "QENResourceError.h"
#include "QENUuid.h"

namespace
{

// Value of each byte as a hexadecimal digit, kNotHex otherwise.
constexpr unsigned char kNotHex = 0xFF;
// The table is filled at compile time, so a lookup is one array read with no range test. Digits of
// both cases share values: 'b' and 'B' both give 11.
struct HexValues
{
  unsigned char value[256];
  constexpr HexValues() : value()
  {
    // Marking every entry first matters: the array starts as zeros, and a byte left at 0 would
    // pass for the digit '0'.
    for (auto& v : value) v = kNotHex;
    for (int i = 0; i < 10; ++i) value['0' + i] = static_cast<unsigned char>(i);
    for (int i = 0; i < 6; ++i) {
      value['a' + i] = static_cast<unsigned char>(10 + i);
      value['A' + i] = static_cast<unsigned char>(10 + i);
    }
  }
};
constexpr HexValues kHex;

bool IsIfcCharacter(char c) noexcept
{
  const char* a = QENDXHashAlgorithms::UniversallyUniqueIdentifier::IFC::kAlphabet;
  // The search covers exactly 64 entries and needs no terminator. NUL is refused before the
  // search.
  return c != '\0' && std::find(a, a + 64, c) != a + 64;
}

} // namespace

QENDXUnicodeString QENDXUnicodeString::FromUUID(const std::array<unsigned char, 16>& uuid)
{
  return QENDXUnicodeString(QENUuid(uuid).ToString());
}

QENDXUnicodeString QENDXUnicodeString::FromUUID(const QENUuid& uuid)
{
  return FromUUID(uuid.get());
}

// Accepts only the 36-character form with four equal separators, all "-" or all "_"; digits may be
// of either case. The flag tells success, and the bytes are all zero whenever it is false.
std::pair<std::array<unsigned char, 16>, bool> QENDXUnicodeString::ConvertToUUID() const noexcept
{
  std::pair<std::array<unsigned char, 16>, bool> result{{}, false};
  const std::string_view t = View();
  // This test must come first: the fixed indexes below, up to t[35], rely on it.
  if (t.size() != 36) return result;
  const char sep = t[8];
  if ((sep != '-' && sep != '_') || t[13] != sep || t[18] != sep || t[23] != sep) return result;
  std::array<unsigned char, 16> bytes{};
  std::size_t b = 0;
  for (std::size_t i = 0; i < 36; i += 2) {
    // Steps over a separator so that i stands on the first digit of a pair. After the pair at 6
    // and 7, i becomes 8 and moves to 9, and the next pair is 9 and 10. The groups give 4+2+2+2+6
    // = 16 bytes, which exactly fills the array.
    if (i == 8 || i == 13 || i == 18 || i == 23) ++i;
    const unsigned hi = kHex.value[static_cast<unsigned char>(t[i])];
    const unsigned lo = kHex.value[static_cast<unsigned char>(t[i + 1])];
    // Digits are at most 15, so kNotHex cannot be confused with one. Returning here leaves the
    // result zeroed, because the bytes decoded so far are in a local array.
    if (hi == kNotHex || lo == kNotHex) return result;
    bytes[b++] = static_cast<unsigned char>((hi << 4) | lo);
  }
  result.first = bytes;
  result.second = true;
  return result;
}

// Text that is no UUID gives sixteen zero bytes, just as the text of the all-zero UUID does. Use
// ConvertToUUID when the two must be told apart.
std::array<unsigned char, 16> QENDXUnicodeString::AsUUID() const noexcept
{
  return ConvertToUUID().first;
}

bool QENDXUnicodeString::IsUUID() const noexcept { return ConvertToUUID().second; }

QENDXUnicodeString QENDXUnicodeString::GenerateUUID()
{
  QENUuid uuid;
  // Anything but S_OK is an error here, other success codes included.
  if (uuid.Generate() != S_OK) {
    QENResourceError err;
    err.SetCatalogAndKey("KorvaneInfrastructure", "QENDXUnicodeString.Error.RandomFailed");
    QEN_THROW(err);
  }
  // The platform's text, with "-" separators and lower case whatever its own form.
  QENUnicodeString text;
  uuid.UUID_to_chaine(text);
  std::string bytes(text.View());
  for (char& c : bytes) {
    if (c == '_')
      c = '-';
    else if (c >= 'A' && c <= 'Z')
      c = static_cast<char>(c - 'A' + 'a');
  }
  return FromUTF8(bytes);
}

QENDXUnicodeString QENDXUnicodeString::GenerateUUIDv5(const std::array<unsigned char, 16>& ns,
                                                      const QENDXUnicodeString& name)
{
  const std::string_view bytes = name.View();
  return FromUUID(QENDXHashAlgorithms::UniversallyUniqueIdentifier::v5::GenerateUUID(
      ns, reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size()));
}

QENDXUnicodeString QENDXUnicodeString::GenerateUUIDv5(const QENUuid& ns,
                                                      const QENDXUnicodeString& name)
{
  return GenerateUUIDv5(ns.get(), name);
}

// Works on the bytes of the text as they stand: a UUID in text form is not parsed first. To encode
// an existing UUID, pass its sixteen bytes to the other overload.
QENDXUnicodeString QENDXUnicodeString::GenerateIFCGUID(const QENDXUnicodeString& text)
{
  const std::string_view bytes = text.View();
  const auto g = QENDXHashAlgorithms::UniversallyUniqueIdentifier::IFC::GenerateGUID(
      reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
  // The length comes from the array, so no terminator is needed.
  return FromUTF8(std::string_view(g.data(), g.size()));
}

QENDXUnicodeString QENDXUnicodeString::GenerateIFCGUID(const std::array<unsigned char, 16>& uuid)
{
  const auto g = QENDXHashAlgorithms::UniversallyUniqueIdentifier::IFC::GenerateGUID(uuid);
  return FromUTF8(std::string_view(g.data(), g.size()));
}

bool QENDXUnicodeString::IsIFCGUID() const noexcept
{
  const std::string_view t = View();
  // The size is tested before t[0] is read, so empty text is refused without indexing. Twenty-two
  // characters of 6 bits hold 132 bits, 4 more than a UUID has, which leaves 2 bits for the first
  // character: '0' to '3'.
  if (t.size() != 22 || t[0] < '0' || t[0] > '3') return false;
  return std::all_of(t.begin() + 1, t.end(), IsIfcCharacter);
}
