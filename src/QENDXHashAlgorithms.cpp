// Digests through the platform's digest service, version-5 UUIDs and IFC GlobalIds.
#include "QENDXHashAlgorithms.h"

#include <cstdio>

#include "QENDigest.h"
#include "QENInputError.h"
#include "QENResourceError.h"
#include "QENUnicodeString.h"

namespace
{

// Fixed-length digests are the base and the identifiers are built on them: the Cryptographic
// functions hand one buffer to the Digest template, and a GlobalId made from a name first goes
// through the UUID of that name. Digest checks its pieces before the service runs and ends both
// kinds of failure in a raised catalog error, so an array it returns is filled. DecodeGUID
// reverses the 16-byte GenerateGUID and answers bad text with false instead of raising. The
// functions share only constant tables.
constexpr const char* kCatalog = "KorvaneInfrastructure";
// Indexed directly by the algorithm code, so the order must follow the QEN_DIGEST_ values.
constexpr const char* kAlgorithmNames[] = {"MD5", "SHA-1", "SHA-256", "SHA-512"};

[[noreturn]] void RaiseNullData(int algorithm, std::size_t size)
{
  QENInputError err;
  err.SetCatalogAndKey(kCatalog, "QENDXHashAlgorithms.Error.NullData");
  err.AddNLSParameter(QENUnicodeString(kAlgorithmNames[algorithm]));
  char text[32];
  std::snprintf(text, sizeof text, "%zu", size);
  err.AddNLSParameter(QENUnicodeString(text));
  QEN_THROW(err);
}

[[noreturn]] void RaiseDigestFailed(int algorithm, HRESULT hr)
{
  QENResourceError err;
  err.SetCatalogAndKey(kCatalog, "QENDXHashAlgorithms.Error.DigestFailed");
  err.AddNLSParameter(QENUnicodeString(kAlgorithmNames[algorithm]));
  char text[16];
  std::snprintf(text, sizeof text, "0x%08X", static_cast<unsigned int>(hr));
  err.AddNLSParameter(QENUnicodeString(text));
  QEN_THROW(err);
}

// Digest of the pieces into an array of exactly the algorithm's length; raises on failure.
template <std::size_t N>
std::array<unsigned char, N> Digest(int algorithm, const QENDigestPiece* pieces, std::size_t count)
{
  // A null pointer is accepted only with size 0, as an empty piece; the check covers every piece
  // before the service reads one.
  for (std::size_t i = 0; i < count; ++i)
    if (!pieces[i].data && pieces[i].size) RaiseNullData(algorithm, pieces[i].size);
  std::array<unsigned char, N> out{};
  unsigned char digest[QEN_DIGEST_MAX_LENGTH];
  unsigned int length = 0;
  const HRESULT hr =
      VRMSysHash_DigestPieces(algorithm, pieces, count, digest, sizeof digest, &length);
  // N may be shorter than the digest but not longer, since the copy below takes the leading N
  // bytes. A call that succeeds with an unexpected length has no error code of its own and is
  // reported as E_FAIL.
  if (hr < 0 || length != VRMSysHash_Length(algorithm) || length < N)
    RaiseDigestFailed(algorithm, hr < 0 ? hr : E_FAIL);
  for (std::size_t i = 0; i < N; ++i) out[i] = digest[i];
  return out;
}

template <std::size_t N>
std::array<unsigned char, N> Digest(int algorithm, const unsigned char* data, std::size_t size)
{
  const QENDigestPiece piece{data, size};
  return Digest<N>(algorithm, &piece, 1);
}

// Value of each byte in the IFC alphabet, kNotIfc outside it.
constexpr unsigned char kNotIfc = 0xFF;
struct IfcValues
{
  unsigned char value[256];
  constexpr IfcValues() : value()
  {
    // 0xFF cannot collide with a real entry, because alphabet positions stop at 63.
    for (auto& v : value) v = kNotIfc;
    for (int i = 0; i < 64; ++i)
      value[static_cast<unsigned char>(
          QENDXHashAlgorithms::UniversallyUniqueIdentifier::IFC::kAlphabet[i])] =
          static_cast<unsigned char>(i);
  }
};
constexpr IfcValues kIfcValues;

} // namespace

namespace QENDXHashAlgorithms
{

namespace Cryptographic
{
std::array<unsigned char, 16> MD5(const unsigned char* data, std::size_t size)
{
  return Digest<16>(QEN_DIGEST_MD5, data, size);
}
std::array<unsigned char, 20> SHA1(const unsigned char* data, std::size_t size)
{
  return Digest<20>(QEN_DIGEST_SHA1, data, size);
}
std::array<unsigned char, 32> SHA256(const unsigned char* data, std::size_t size)
{
  return Digest<32>(QEN_DIGEST_SHA256, data, size);
}
std::array<unsigned char, 64> SHA512(const unsigned char* data, std::size_t size)
{
  return Digest<64>(QEN_DIGEST_SHA512, data, size);
}
} // namespace Cryptographic

namespace UniversallyUniqueIdentifier
{

std::array<unsigned char, 16> v5::GenerateUUID(const std::array<unsigned char, 16>& name_space,
                                               const unsigned char* name, std::size_t size)
{
  // The namespace and the name are digested as two pieces of one message: the same digest as
  // their concatenation, without copying the name.
  const QENDigestPiece pieces[2] = {{name_space.data(), name_space.size()},
                                    {name, name ? size : 0}};
  // SHA-1 gives 20 bytes and the first 16 are kept. A null name counts as an empty piece, so it
  // does not raise.
  std::array<unsigned char, 16> uuid = Digest<16>(QEN_DIGEST_SHA1, pieces, 2);
  uuid[6] = static_cast<unsigned char>((uuid[6] & 0x0F) | 0x50); // version 5
  uuid[8] = static_cast<unsigned char>((uuid[8] & 0x3F) | 0x80); // RFC 4122 variant
  return uuid;
}

std::array<char, 22> IFC::GenerateGUID(const std::array<unsigned char, 16>& b) noexcept
{
  // 128 bits do not divide by 6, so the first byte takes two characters (2 + 6 bits) and the other
  // 15 bytes take five groups of four: 2 + 20 = 22. Byte 0xA7 (167) gives positions 2 and 39. The
  // array has no terminating NUL.
  std::array<char, 22> g{};
  g[0] = kAlphabet[b[0] >> 6];
  g[1] = kAlphabet[b[0] & 63];
  std::size_t at = 2;
  for (std::size_t i = 1; i < 16; i += 3) {
    // Three bytes are cut into four 6-bit values, high bits first: 0x12, 0x34, 0x56 give 4, 35,
    // 17, 22.
    const unsigned x = b[i], y = b[i + 1], z = b[i + 2];
    g[at++] = kAlphabet[x >> 2];
    g[at++] = kAlphabet[((x & 3) << 4) | (y >> 4)];
    g[at++] = kAlphabet[((y & 15) << 2) | (z >> 6)];
    g[at++] = kAlphabet[z & 63];
  }
  return g;
}

std::array<char, 22> IFC::GenerateGUID(const unsigned char* data, std::size_t size)
{
  return GenerateGUID(v5::GenerateUUID(kNamespace, data, size));
}

bool IFC::DecodeGUID(const char* text, std::size_t length,
                     std::array<unsigned char, 16>& uuid) noexcept
{
  if (!text || length != 22) return false;
  unsigned v[22];
  for (std::size_t i = 0; i < 22; ++i) {
    v[i] = kIfcValues.value[static_cast<unsigned char>(text[i])];
    if (v[i] == kNotIfc) return false;
  }
  // The first character carries only two bits. A larger value would lose its top bits in b[0], and
  // different texts would decode to the same UUID.
  if (v[0] > 3) return false;
  std::array<unsigned char, 16> b{};
  b[0] = static_cast<unsigned char>((v[0] << 6) | v[1]);
  for (std::size_t g = 0; g < 5; ++g) {
    const unsigned* c = v + 2 + 4 * g;
    const unsigned bits = (c[0] << 18) | (c[1] << 12) | (c[2] << 6) | c[3];
    b[1 + 3 * g] = static_cast<unsigned char>(bits >> 16);
    b[2 + 3 * g] = static_cast<unsigned char>(bits >> 8);
    b[3 + 3 * g] = static_cast<unsigned char>(bits);
  }
  // Assigned only here, so the caller's array is unchanged when false is returned.
  uuid = b;
  return true;
}

} // namespace UniversallyUniqueIdentifier

} // namespace QENDXHashAlgorithms
