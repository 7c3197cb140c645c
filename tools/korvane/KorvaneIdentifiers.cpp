// korvane uuid5 and korvane ifcguid: name-based UUIDs and IFC GlobalIds through the library.
#include <array>
#include <cstdio>
#include <string>

#include "KorvaneCli.h"
#include "QENDXHashAlgorithms.h"
#include "QENDXUnicodeString.h"

namespace korvane
{

namespace
{

using Bytes16 = std::array<unsigned char, 16>;

// The namespaces of RFC 4122, appendix C.
bool NamedNamespace(const std::string& name, Bytes16& out)
{
  // The match is exact and case-sensitive, so "DNS" is not found here and Uuid5 goes on to try it
  // as a UUID.
  static const struct
  {
    const char* name;
    unsigned char fourth; // the namespaces differ only in their fourth byte
  } kNamed[] = {{"dns", 0x10}, {"url", 0x11}, {"oid", 0x12}, {"x500", 0x14}};
  for (const auto& n : kNamed)
    if (name == n.name) {
      // The bytes stand in written order: "url" gives 6ba7b811-9dad-11d1-80b4-00c04fd430c8.
      out = {0x6b, 0xa7, 0xb8, n.fourth, 0x9d, 0xad, 0x11, 0xd1,
             0x80, 0xb4, 0x00, 0xc0,     0x4f, 0xd4, 0x30, 0xc8};
      return true;
    }
  return false;
}

// Writes out only when the conversion succeeds; on failure the caller's array keeps its old
// contents.
bool ParseUUID(const std::string& text, Bytes16& out)
{
  const auto [bytes, ok] = QENDXUnicodeString(text).ConvertToUUID();
  if (ok) out = bytes;
  return ok;
}

void PrintUUID(const Bytes16& uuid)
{
  // The temporary string lives until the end of this statement, so its characters are still there
  // while printf reads them.
  std::printf("%s\n", QENDXUnicodeString::FromUUID(uuid).ConvertToChar());
}

} // namespace

int Uuid5(const Args& args)
{
  if (args.size() != 2) return UsageError("uuid5", "expected NAMESPACE and NAME");
  Bytes16 ns{};
  if (!NamedNamespace(args[0], ns) && !ParseUUID(args[0], ns))
    return UsageError("uuid5", "namespace \"" + args[0] +
                                   "\" is neither a UUID nor one of dns, url, oid, x500");
  const std::string& name = args[1];
  // The name is hashed as the bytes given, with an explicit length and no terminator, so an empty
  // name is passed as length zero.
  PrintUUID(QENDXHashAlgorithms::UniversallyUniqueIdentifier::v5::GenerateUUID(
      ns, reinterpret_cast<const unsigned char*>(name.data()), name.size()));
  return kSuccess;
}

int IfcGuid(const Args& args)
{
  namespace IFC = QENDXHashAlgorithms::UniversallyUniqueIdentifier::IFC;
  if (!args.empty() && args[0] == "--decode") {
    if (args.size() != 2) return UsageError("ifcguid", "--decode takes one GlobalId");
    Bytes16 uuid{};
    if (!IFC::DecodeGUID(args[1].data(), args[1].size(), uuid))
      return UsageError("ifcguid", "\"" + args[1] +
                                       "\" is not a GlobalId (22 characters of 0-9, A-Z, a-z, "
                                       "_ and $, the first one 0 to 3)");
    PrintUUID(uuid);
    return kSuccess;
  }
  if (args.size() > 1) return UsageError("ifcguid", "expected at most one UUID");
  Bytes16 uuid{};
  if (args.empty()) {
    // Without an argument a new UUID is generated, so each run prints a GlobalId for a fresh one.
    uuid = QENDXUnicodeString::GenerateUUID().AsUUID();
  } else if (!ParseUUID(args[0], uuid)) {
    return UsageError("ifcguid", "\"" + args[0] + "\" is not a UUID");
  }
  const std::array<char, 22> guid = IFC::GenerateGUID(uuid);
  // The array holds 22 characters and no terminating NUL, so the precision must bound what printf
  // reads.
  std::printf("%.*s\n", static_cast<int>(guid.size()), guid.data());
  return kSuccess;
}

} // namespace korvane
