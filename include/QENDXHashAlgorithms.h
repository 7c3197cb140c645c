// QENDXHashAlgorithms: message digests, name-based (version-5) UUIDs and IFC GlobalIds.
//
//   auto d = QENDXHashAlgorithms::Cryptographic::SHA256(bytes, n);            // 32 bytes
//   auto u = QENDXHashAlgorithms::UniversallyUniqueIdentifier::v5::GenerateUUID(ns, name, n);
//   auto g = QENDXHashAlgorithms::UniversallyUniqueIdentifier::IFC::GenerateGUID(u);  // 22 chars
//
// UUID bytes are in the order of their text form (byte 0 is the first two hexadecimal digits).
// The IFC GlobalId is the 22-character compressed form over the alphabet
// "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz_$" (no terminating zero).
//
// Failures: a digest (and so a version-5 UUID or a GlobalId of bytes) never comes back with a
// value that looks valid when the platform's digest service failed: a QENResourceError is raised
// ("KorvaneInfrastructure" catalog, key "QENDXHashAlgorithms.Error.DigestFailed"). Null data with a
// non-zero size raises a QENInputError (key "QENDXHashAlgorithms.Error.NullData") without reading.
// Inputs of any size are digested whole.
//
// Threads: every function may be called from several threads at once.
#pragma once

#include <array>
#include <cstddef>

#include "KorvaneExport.h"

namespace QENDXHashAlgorithms
{

namespace Cryptographic
{
KORVANE_API std::array<unsigned char, 16> MD5(const unsigned char* data, std::size_t size);
KORVANE_API std::array<unsigned char, 20> SHA1(const unsigned char* data, std::size_t size);
KORVANE_API std::array<unsigned char, 32> SHA256(const unsigned char* data, std::size_t size);
KORVANE_API std::array<unsigned char, 64> SHA512(const unsigned char* data, std::size_t size);
} // namespace Cryptographic

namespace UniversallyUniqueIdentifier
{

namespace v5
{
// RFC 4122 / RFC 9562 version-5 UUID: SHA-1 of the namespace bytes followed by the name bytes
// (the namespace alone when name is null or size is 0), first 16 bytes, version and variant set.
KORVANE_API std::array<unsigned char, 16> GenerateUUID(
    const std::array<unsigned char, 16>& name_space, const unsigned char* name, std::size_t size);
} // namespace v5

namespace IFC
{
// The IFC namespace from which GlobalIds of byte strings are derived:
// 43f07340-86f8-504a-9f6f-d4b93a72dfa1.
inline constexpr std::array<unsigned char, 16> kNamespace = {
    0x43, 0xf0, 0x73, 0x40, 0x86, 0xf8, 0x50, 0x4a, 0x9f, 0x6f, 0xd4, 0xb9, 0x3a, 0x72, 0xdf, 0xa1};
inline constexpr char kAlphabet[] =
    "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz_$";

// The compressed form of a UUID (no allocation; the first character is one of "0" to "3").
KORVANE_API std::array<char, 22> GenerateGUID(const std::array<unsigned char, 16>& uuid) noexcept;
// The compressed form of the version-5 UUID of the bytes in the IFC namespace.
KORVANE_API std::array<char, 22> GenerateGUID(const unsigned char* data, std::size_t size);

// Reads a GlobalId back into its UUID bytes; false (and uuid untouched) when text is not 22
// characters of the alphabet starting with "0" to "3".
KORVANE_API bool DecodeGUID(const char* text, std::size_t length,
                            std::array<unsigned char, 16>& uuid) noexcept;
} // namespace IFC

} // namespace UniversallyUniqueIdentifier

} // namespace QENDXHashAlgorithms
