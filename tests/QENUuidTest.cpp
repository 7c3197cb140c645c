// Random RFC 4122 version-4 identifiers of the platform.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "QENUuid.h"

namespace
{

TEST(QENUuidTest, ANewUuidIsNilUntilGenerated)
{
  QENUuid u;
  EXPECT_TRUE(u.IsNull());
  EXPECT_EQ(u.ToString().View(), "00000000-0000-0000-0000-000000000000");
  ASSERT_EQ(u.Generate(), S_OK);
  EXPECT_FALSE(u.IsNull());
}

TEST(QENUuidTest, GeneratedValuesAreVersionFourWithTheRfcVariant)
{
  std::set<std::string> seen;
  int versionBitsOk = 0;
  for (int i = 0; i < 1000; ++i) {
    QENUuid u;
    ASSERT_EQ(QENUuid::Create(u), S_OK);
    unsigned char b[16];
    u.get(b);
    // The version is the high half of byte 6 and the variant the top two bits of byte 8, so 0x4F
    // and 0xBF pass while 0x5F and 0xCF fail.
    if ((b[6] & 0xF0) == 0x40 && (b[8] & 0xC0) == 0x80) ++versionBitsOk;
    const std::string text(u.ToString().View());
    ASSERT_EQ(text.size(), 36u);
    // Eight digits, a dash, four digits and a dash put byte 6 at index 14; four more digits and a
    // dash put byte 8 at 19, where top bits 10 leave only 8, 9, a or b.
    ASSERT_EQ(text[14], '4') << text;
    ASSERT_TRUE(text[19] == '8' || text[19] == '9' || text[19] == 'a' || text[19] == 'b') << text;
    seen.insert(text);
  }
  EXPECT_EQ(versionBitsOk, 1000);
  EXPECT_EQ(seen.size(), 1000u); // 122 random bits: no repeats
}

TEST(QENUuidTest, TextIsLowerCaseHexInEightFourFourFourTwelve)
{
  // Byte 6 is 0x12, not a version-4 value, so this also checks that construction from bytes keeps
  // them unchanged.
  const std::array<unsigned char, 16> bytes = {0x12, 0x3E, 0x45, 0x67, 0xE8, 0x9B, 0x12, 0xD3,
                                               0xA4, 0x56, 0x42, 0x66, 0x14, 0x17, 0x4A, 0xFF};
  const QENUuid u(bytes);
  EXPECT_EQ(u.ToString().View(), "123e4567-e89b-12d3-a456-426614174aff");
  QENUnicodeString text;
  u.UUID_to_chaine(text);
  EXPECT_EQ(text, u.ToString());
  unsigned char out[16];
  u.get(out);
  for (int i = 0; i < 16; ++i) EXPECT_EQ(out[i], bytes[static_cast<std::size_t>(i)]) << i;
  EXPECT_EQ(u.get(), bytes);
  EXPECT_EQ(u, QENUuid(bytes));
  EXPECT_NE(u, QENUuid());
}

} // namespace
