// Digests, version-5 UUIDs, IFC GlobalIds and the identifier members of QENDXUnicodeString.
#include <gtest/gtest.h>

#include <sys/mman.h>

#include <array>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "QENDXHashAlgorithms.h"
#include "QENDXUnicodeString.h"
#include "QENDigest.h"
#include "QENInputError.h"
#include "QENResourceError.h"
#include "QENUuid.h"

namespace
{

namespace Crypto = QENDXHashAlgorithms::Cryptographic;
namespace Ids = QENDXHashAlgorithms::UniversallyUniqueIdentifier;

// Each byte gives two lower-case digits, high half first, so 0xa9 becomes "a9". N is deduced from
// the digest array, so a 16-byte digest gives 32 characters and a 64-byte one gives 128, the
// lengths of the expected texts below.
template <std::size_t N>
std::string Hex(const std::array<unsigned char, N>& bytes)
{
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string s;
  for (unsigned char b : bytes) {
    s += kDigits[b >> 4];
    s += kDigits[b & 15];
  }
  return s;
}

// The pointer is valid only while the string is alive and unchanged. A temporary made from a
// literal lasts until the end of the full expression, which covers a call that takes the pointer
// as an argument.
const unsigned char* Bytes(const std::string& s)
{
  return reinterpret_cast<const unsigned char*>(s.data());
}

// Parses through ConvertToUUID, whose second member reports success. A text that does not parse
// marks the test as failed but still returns the first member, so the caller goes on and may
// report further mismatches.
std::array<unsigned char, 16> Uuid(const char* text)
{
  const auto r = QENDXUnicodeString(text).ConvertToUUID();
  EXPECT_TRUE(r.second) << text;
  return r.first;
}

// Published digests (RFC 1321, FIPS 180 examples).
TEST(QENDXHashAlgorithmsTest, DigestsMatchPublishedVectors)
{
  struct Case
  {
    std::string message;
    const char *md5, *sha1, *sha256, *sha512;
  };
  // The lengths are 0, 3, 56 and 1,000,000 bytes. At 56 bytes the padding no longer fits one
  // 64-byte block (56 + 1 + 8 = 65), so MD5, SHA-1 and SHA-256 must add a second block, while
  // SHA-512 still fits its 128-byte block (56 + 1 + 16 = 73).
  const Case cases[] = {
      {"", "d41d8cd98f00b204e9800998ecf8427e", "da39a3ee5e6b4b0d3255bfef95601890afd80709",
       "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855",
       "cf83e1357eefb8bdf1542850d66d8007d620e4050b5715dc83f4a921d36ce9ce47d0d13c5d85f2b0ff8318d287"
       "7eec2f63b931bd47417a81a538327af927da3e"},
      {"abc", "900150983cd24fb0d6963f7d28e17f72", "a9993e364706816aba3e25717850c26c9cd0d89d",
       "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad",
       "ddaf35a193617abacc417349ae20413112e6fa4e89a97ea20a9eeee64b55d39a2192992a274fc1a836ba3c23a3"
       "feebbd454d4423643ce80e2a9ac94fa54ca49f"},
      {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
       "8215ef0796a20bcaaae116d3876c664a", "84983e441c3bd26ebaae4aa1f95129e5e54670f1",
       "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1",
       "204a8fc6dda82f0a0ced7beb8e08a41657c16ef468b228a8279be331a703c33596fd15c13b1b07f9aa1d3bea57"
       "789ca031ad85c7a71dd70354ec631238ca3445"},
      {std::string(1000000, 'a'), "7707d6ae4e027c70eea2a935c2296f21",
       "34aa973cd4c4daa4f61eeb2bdbad27316534016f",
       "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0",
       "e718483d0ce769644e2e42c7bc15b4638e1f98b13b2044285632a803afa973ebde0ff244877ea60a4cb0432ce5"
       "77c31beb009c5c2c49aa2e4eadb217ad8cc09b"},
  };
  for (const Case& c : cases) {
    // Cut to eight characters so that a failure in the last case does not print a million letters.
    SCOPED_TRACE(c.message.substr(0, 8));
    const unsigned char* d = Bytes(c.message);
    EXPECT_EQ(Hex(Crypto::MD5(d, c.message.size())), c.md5);
    EXPECT_EQ(Hex(Crypto::SHA1(d, c.message.size())), c.sha1);
    EXPECT_EQ(Hex(Crypto::SHA256(d, c.message.size())), c.sha256);
    EXPECT_EQ(Hex(Crypto::SHA512(d, c.message.size())), c.sha512);
  }
}

TEST(QENDXHashAlgorithmsTest, NullDataIsTheEmptyMessageOnlyWithSizeZero)
{
  // The same digest as the empty message in the table above. With any other size a null pointer
  // has no bytes to stand for, so the next line expects an exception.
  EXPECT_EQ(Hex(Crypto::MD5(nullptr, 0)), "d41d8cd98f00b204e9800998ecf8427e");
  EXPECT_THROW(Crypto::SHA256(nullptr, 5), QENInputError);
  // A null name of size 0 (or any size) is the namespace alone.
  const auto alone =
      Ids::IFC::GenerateGUID(Ids::v5::GenerateUUID(Ids::IFC::kNamespace, nullptr, 9));
  // The name size of 9 is ignored because the name is null. The result equals the GlobalId that
  // GenerateIFCGUID gives for an empty text in IfcGlobalIdsOfTextsAndUuids, so null and empty
  // names agree.
  EXPECT_EQ(std::string(alone.data(), alone.size()), "0zPXDggtjTmOTU0rDEDzDK");
}

TEST(QENDXHashAlgorithmsTest, AFailingDigestServiceRaisesInsteadOfGivingAValue)
{
  // The simulated failure stays on until it is switched off again. The checks in between are
  // EXPECT and not ASSERT, so a failing one does not leave the test early and let the failure
  // spill into later tests.
  VRMSysHash_SimulateFailureForTest(true);
  EXPECT_THROW(Crypto::MD5(Bytes("abc"), 3), QENResourceError);
  EXPECT_THROW(Crypto::SHA512(Bytes("abc"), 3), QENResourceError);
  // The error has to pass up through the layers: the UUID is built on a digest, and the GlobalId
  // of a text on that UUID, so neither may return a value made from a digest that failed.
  EXPECT_THROW(Ids::v5::GenerateUUID(Ids::IFC::kNamespace, Bytes("abc"), 3), QENResourceError);
  EXPECT_THROW(QENDXUnicodeString::GenerateIFCGUID(QENDXUnicodeString("abc")), QENResourceError);
  VRMSysHash_SimulateFailureForTest(false);
  // A correct digest after the switch is off shows that the failure leaves nothing behind.
  EXPECT_EQ(Hex(Crypto::MD5(Bytes("abc"), 3)), "900150983cd24fb0d6963f7d28e17f72");
}

TEST(QENDXHashAlgorithmsTest, PlatformDigestRefusesBadArgumentsAndFreesItsBuffer)
{
  // Both outputs start with values no refused call should leave, so the null pointer and the 0
  // afterwards prove that the call itself reset them.
  unsigned char* buffer = reinterpret_cast<unsigned char*>(1);
  unsigned int length = 99;
  EXPECT_EQ(VRMSysHash_Digest(4, Bytes("abc"), 3, &buffer, &length), E_INVALIDARG);
  EXPECT_EQ(buffer, nullptr);
  EXPECT_EQ(length, 0u);
  EXPECT_EQ(VRMSysHash_Digest(QEN_DIGEST_SHA1, nullptr, 1, &buffer, &length), E_INVALIDARG);
  // ASSERT is needed here and on the length, because the following lines read the buffer and would
  // touch a null or short one if the call had failed.
  ASSERT_EQ(VRMSysHash_Digest(QEN_DIGEST_SHA1, Bytes("abc"), 3, &buffer, &length), S_OK);
  ASSERT_EQ(length, 20u);
  EXPECT_EQ(buffer[0], 0xa9);
  // The digest call hands over a buffer of its own making, which has to go back through the
  // matching free function and not through delete or free.
  VRMSysHash_Free(buffer);
  unsigned char small[16];
  const QENDigestPiece piece{Bytes("abc"), 3};
  EXPECT_EQ(VRMSysHash_DigestPieces(QEN_DIGEST_SHA1, &piece, 1, small, sizeof small, &length),
            E_INVALIDARG);
}

// The whole input is digested even past 4 GiB (zero pages mapped without reserving memory).
TEST(QENDXHashAlgorithmsTest, InputsOfFourGibibytesAndMoreAreDigestedWhole)
{
  // 2^32 + 16 is chosen so that a size squeezed into 32 bits would become 16, a length that the
  // last check can recognise.
  const std::size_t size = (std::size_t{1} << 32) + 16;
  // Private anonymous pages read as zero and are only ever read here, so the range costs address
  // space and not 4 GiB of memory. Where even that is refused, the test is skipped and not failed.
  void* map = mmap(nullptr, size, PROT_READ, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
  if (map == MAP_FAILED) GTEST_SKIP() << "cannot map 4 GiB of address space";
  const auto* data = static_cast<const unsigned char*>(map);
  const auto whole = Crypto::SHA1(data, size);
  // The same bytes in pieces below 4 GiB each, through the platform's streaming form.
  const QENDigestPiece pieces[3] = {
      {data, std::size_t{1} << 31}, {data, std::size_t{1} << 31}, {data, 16}};
  std::array<unsigned char, 20> streamed{};
  unsigned int length = 0;
  // The three pieces add up to 2^31 + 2^31 + 16 = 2^32 + 16 bytes. They can all start at the same
  // address because every byte of the mapping is zero, so their contents equal the whole range in
  // order.
  ASSERT_EQ(VRMSysHash_DigestPieces(QEN_DIGEST_SHA1, pieces, 3, streamed.data(), 20, &length),
            S_OK);
  EXPECT_EQ(Hex(whole), Hex(streamed));
  // Comparing with the digest of the first 16 bytes catches a cut size directly, even if both
  // calls above cut it in the same way.
  EXPECT_NE(Hex(whole), Hex(Crypto::SHA1(data, 16))) << "the size was cut to 32 bits";
  munmap(map, size);
}

// Version-5 vectors as Python's uuid module (RFC 9562) computes them.
TEST(QENDXHashAlgorithmsTest, VersionFiveUuidsMatchIndependentVectors)
{
  const auto dns = Uuid("6ba7b810-9dad-11d1-80b4-00c04fd430c8");
  const auto url = Uuid("6ba7b811-9dad-11d1-80b4-00c04fd430c8");
  const auto oid = Uuid("6ba7b812-9dad-11d1-80b4-00c04fd430c8");
  const auto x500 = Uuid("6ba7b814-9dad-11d1-80b4-00c04fd430c8");
  struct Case
  {
    // A reference, so the namespace arrays above must outlive the table.
    const std::array<unsigned char, 16>& ns;
    const char* name;
    const char* expected;
  };
  const Case cases[] = {
      {dns, "widget", "d83d8610-4b65-594d-94f8-d9fdb456b8c9"},
      {dns, "python.org", "886313e1-3b8a-5372-9b90-0c9aee199e5d"},
      {url, "http://www.python.org", "5e077b6f-5fcc-5a59-b52a-0092db3520c3"},
      {url, "https://example.com/part/42", "fed0f812-b0fe-501b-8c57-25d23dbce9ca"},
      {oid, "1.3.6.1", "1447fa61-5277-5fef-a9b3-fbc6e44f4af3"},
      {x500, "cn=John Doe", "6b28d549-d26e-5bfc-ae5e-9a39af63dc3f"},
  };
  // Each expected text shows the two fixed fields: the third group starts with 5, the version, and
  // the fourth with 8, 9, a or b, the variant. For "widget" these are 594d and 94f8.
  for (const Case& c : cases) {
    EXPECT_EQ(
        std::string(
            QENDXUnicodeString::GenerateUUIDv5(c.ns, QENDXUnicodeString(c.name)).ConvertToChar()),
        c.expected)
        << c.name;
  }
  // The "widget" vector is repeated through the byte-level function and the QENUuid overload, so
  // all three ways in must give the same UUID.
  const std::string name = "widget";
  EXPECT_EQ(QENDXUnicodeString::FromUUID(Ids::v5::GenerateUUID(dns, Bytes(name), name.size())),
            QENDXUnicodeString("d83d8610-4b65-594d-94f8-d9fdb456b8c9"));
  EXPECT_EQ(QENDXUnicodeString::GenerateUUIDv5(QENUuid(dns), QENDXUnicodeString("widget")),
            QENDXUnicodeString("d83d8610-4b65-594d-94f8-d9fdb456b8c9"));
}

TEST(QENDXHashAlgorithmsTest, IfcGlobalIdsOfTextsAndUuids)
{
  auto text = [](const QENDXUnicodeString& s) { return std::string(s.ConvertToChar()); };
  EXPECT_EQ(text(QENDXUnicodeString::GenerateIFCGUID(QENDXUnicodeString("abc"))),
            "0sMJT$OTXMXBagcYlu0gow");
  EXPECT_EQ(text(QENDXUnicodeString::GenerateIFCGUID(QENDXUnicodeString(""))),
            "0zPXDggtjTmOTU0rDEDzDK");
  // A text is hashed into a UUID first, but sixteen bytes are taken as the UUID itself and only
  // encoded, so zero bytes give 22 zeros.
  EXPECT_EQ(text(QENDXUnicodeString::GenerateIFCGUID(std::array<unsigned char, 16>{})),
            "0000000000000000000000");
  std::array<unsigned char, 16> ones;
  // 128 bits split into 2 + 21 * 6, so the first character carries two bits and the rest six each.
  // All ones therefore give "3" followed by 21 times "$", the last character of the alphabet.
  ones.fill(0xFF);
  EXPECT_EQ(text(QENDXUnicodeString::GenerateIFCGUID(ones)), "3" + std::string(21, '$'));
  // The first byte 0f is 0 * 64 + 15 and gives "0F". The next three, f3e4b1, split into the
  // six-bit values 60, 62, 18 and 49 and give "y_In".
  EXPECT_EQ(text(QENDXUnicodeString::GenerateIFCGUID(Uuid("0ff3e4b1-a0d8-4b58-9eab-5e6c16f4c5b8"))),
            "0Fy_IneDXBM9whNcmMzCMu");
}

TEST(QENDXHashAlgorithmsTest, IfcGlobalIdsRoundTripOverRandomUuids)
{
  // The fixed seed makes every run use the same 2000 UUIDs, so a failure can be repeated.
  std::mt19937_64 random(12345);
  for (int i = 0; i < 2000; ++i) {
    std::array<unsigned char, 16> uuid;
    for (auto& b : uuid) b = static_cast<unsigned char>(random());
    const auto g = Ids::IFC::GenerateGUID(uuid);
    // The first character holds only two bits, so anything beyond "3" would mean more than 128
    // bits. ASSERT stops at the first bad UUID instead of reporting up to 2000.
    ASSERT_GE(g[0], '0');
    ASSERT_LE(g[0], '3');
    ASSERT_TRUE(QENDXUnicodeString::FromUTF8(std::string_view(g.data(), 22)).IsIFCGUID());
    std::array<unsigned char, 16> back{};
    ASSERT_TRUE(Ids::IFC::DecodeGUID(g.data(), g.size(), back));
    ASSERT_EQ(back, uuid);
  }
  std::array<unsigned char, 16> untouched{};
  // A marker that a refused decode must leave alone. The three refusals are a first character
  // above "3", a character outside the alphabet and a length of 21.
  untouched[0] = 7;
  EXPECT_FALSE(Ids::IFC::DecodeGUID("4000000000000000000000", 22, untouched));
  EXPECT_FALSE(Ids::IFC::DecodeGUID("0-00000000000000000000", 22, untouched));
  EXPECT_FALSE(Ids::IFC::DecodeGUID("000000000000000000000", 21, untouched));
  EXPECT_EQ(untouched[0], 7);
}

TEST(QENDXHashAlgorithmsTest, RecognisingUuidAndIfcTexts)
{
  struct Case
  {
    const char* text;
    bool uuid;
    bool ifc;
  };
  // A UUID text has 36 characters in either case, with "-" or "_" at all four separator places but
  // never both. A GlobalId has 22 characters of its alphabet and is case-sensitive.
  const Case cases[] = {
      {"0FF3E4B1-A0D8-4B58-9EAB-5E6C16F4C5B8", true, false},
      {"0ff3e4b1_a0d8_4b58_9eab_5e6c16f4c5b8", true, false},
      {"0ff3e4b1-a0d8_4b58-9eab-5e6c16f4c5b8", false, false},   // mixed separators
      {"0ff3e4b1-a0d8-4b58-9eab-5e6c16f4c5bg", false, false},   // "g"
      {"{0ff3e4b1-a0d8-4b58-9eab-5e6c16f4c5b8}", false, false}, // braces: 38 bytes
      {"0ff3e4b1-a0d8-4b58-9eab-5e6c16f4c5b", false, false},    // 35
      {"0ff3e4b1a0d84b589eab5e6c16f4c5b8", false, false},       // no separators
      {"", false, false},
      {"0Fy_IneDXBM9whNcmMzCMu", false, true},
      {"3$$$$$$$$$$$$$$$$$$$$$", false, true},
      {"4Fy_IneDXBM9whNcmMzCMu", false, false}, // first character above "3"
      {"0Fy-IneDXBM9whNcmMzCMu", false, false}, // "-" is not in the alphabet
      {"0Fy_IneDXBM9whNcmMzCM", false, false},  // 21
  };
  for (const Case& c : cases) {
    const QENDXUnicodeString s(c.text);
    EXPECT_EQ(s.IsUUID(), c.uuid) << c.text;
    EXPECT_EQ(s.IsIFCGUID(), c.ifc) << c.text;
    // A text that is not a UUID converts to sixteen zero bytes, so callers who need to tell it
    // from the nil UUID must ask IsUUID first.
    if (!c.uuid) {
      EXPECT_EQ(s.AsUUID(), (std::array<unsigned char, 16>{})) << c.text;
    }
  }
  // The length is given because a NUL sits at index 14; a view made from the bare literal would
  // end there and fail for its length instead.
  EXPECT_FALSE(
      QENDXUnicodeString::FromUTF8(std::string_view("0Fy_IneDXBM9wh\0cmMzCMu", 22)).IsIFCGUID());
  EXPECT_EQ(QENDXUnicodeString::FromUUID(Uuid("0FF3E4B1-A0D8-4B58-9EAB-5E6C16F4C5B8")),
            QENDXUnicodeString("0ff3e4b1-a0d8-4b58-9eab-5e6c16f4c5b8"));
}

TEST(QENDXHashAlgorithmsTest, RandomUuidsAreDistinctLowerCaseVersionFour)
{
  const QENDXUnicodeString a = QENDXUnicodeString::GenerateUUID();
  const QENDXUnicodeString b = QENDXUnicodeString::GenerateUUID();
  EXPECT_NE(a, b);
  for (const QENDXUnicodeString* s : {&a, &b}) {
    const std::string t = s->ConvertToChar();
    ASSERT_EQ(t.size(), 36u);
    EXPECT_TRUE(s->IsUUID());
    // The groups of 8, 4, 4, 4 and 12 digits put the separators at 8, 13, 18 and 23, and the
    // version digit at 14, right after the second one.
    for (std::size_t i : {8u, 13u, 18u, 23u}) EXPECT_EQ(t[i], '-');
    EXPECT_EQ(t.find_first_of("ABCDEF_"), std::string::npos);
    EXPECT_EQ(t[14], '4');
    // Going through QENUuid and back must give the same text, which also shows that the generated
    // form is already the one FromUUID writes.
    const QENUuid platform(s->AsUUID());
    EXPECT_EQ(QENDXUnicodeString::FromUUID(platform), *s);
  }
}

} // namespace
