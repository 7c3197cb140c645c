// The platform strings: QENUnicodeString, QENString, QENToken and the VRM conversions.
#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

#include "QENString.h"
#include "QENToken.h"
#include "QENUnicodeString.h"

namespace
{

using US = QENUnicodeString;

// "é" (U+00E9), "€" (U+20AC) and "𝄞" (U+1D11E): two, three and four UTF-8 bytes.
constexpr const char* kE = "\xC3\xA9";
constexpr const char* kEuro = "\xE2\x82\xAC";
constexpr const char* kClef = "\xF0\x9D\x84\x9E";

// Parts are joined at run time because named constants cannot be pasted together like adjacent
// literals. Each part ends at its first zero byte.
std::string Cat(std::initializer_list<const char*> parts)
{
  std::string s;
  for (const char* p : parts) s += p;
  return s;
}

TEST(QENUnicodeStringTest, CompareGivesTwoForIdenticalOneIgnoringCaseZeroOtherwise)
{
  struct Case
  {
    const char* a;
    const char* b;
    int expected;
  };
  // The codes of "[" and "{" differ by 0x20, as do those of "@" and "`", just like a capital and
  // its small letter. A comparison that merely ignored that bit would wrongly return 1.
  const Case cases[] = {
      {"Model.stp", "Model.stp", 2},
      {"", "", 2},
      {"Model.stp", "MODEL.STP", 1},
      {"model", "mODEL", 1},
      {"model", "models", 0},
      {"model", "", 0},
      {"abc", "abd", 0},
      {"a[", "A{", 0}, // '[' and '{' are not a letter case pair
      {"@", "`", 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(US(c.a).Compare(US(c.b)), c.expected) << c.a << " / " << c.b;
    // The result must not depend on which string is the receiver.
    EXPECT_EQ(US(c.b).Compare(US(c.a)), c.expected) << c.b << " / " << c.a;
  }
  const US accented(Cat({"caf", kE}).c_str());
  EXPECT_EQ(accented.Compare(US(Cat({"caf", kE}).c_str())), 2);
  // The accented letter is the same on both sides; only the ASCII letters differ in case.
  EXPECT_EQ(accented.Compare(US(Cat({"CAF", kE}).c_str())), 1);
}

TEST(QENUnicodeStringTest, SearchSubStringForward)
{
  const US s("abcabcab");
  struct Case
  {
    const char* what;
    std::size_t start;
    int expected;
  };
  // The start position is included in the search: "abc" from 3 is found at 3, from 4 no longer. An
  // empty text is found at the start itself as long as that is not past the length, so 8 gives 8
  // and 9 gives -1.
  const Case cases[] = {
      {"abc", 0, 0}, {"abc", 1, 3}, {"abc", 3, 3},        {"abc", 4, -1}, {"ab", 6, 6},
      {"cab", 0, 2}, {"x", 0, -1},  {"abcabcabc", 0, -1}, {"b", 7, 7},    {"b", 8, -1},
      {"", 0, 0},    {"", 5, 5},    {"", 8, 8},           {"", 9, -1},    {"a", 100, -1},
  };
  for (const Case& c : cases)
    EXPECT_EQ(s.SearchSubString(US(c.what), c.start, US::Forward), c.expected)
        << c.what << " from " << c.start;
  // Forward is the default mode.
  EXPECT_EQ(s.SearchSubString(US("bc"), 2), 4);
}

TEST(QENUnicodeStringTest, SearchSubStringBackwardCountsItsOffsetFromTheEnd)
{
  const US s("abcabcab"); // length 8
  struct Case
  {
    const char* what;
    std::size_t offset;
    int expected;
  };
  // The last allowed starting position is length - 1 - offset. With length 8, offset 2 allows
  // positions up to 5, so "ab" at 6 is passed over and the one at 3 is returned. Offset 8 leaves
  // no position at all.
  const Case cases[] = {
      {"abc", 0, 3},                // offset 0: the whole string, last occurrence
      {"ab", 0, 6},   {"ab", 1, 6}, // positions <= 6
      {"ab", 2, 3},                 // positions <= 5
      {"ab", 4, 3},                 // positions <= 3
      {"ab", 5, 0},                 // positions <= 2
      {"ab", 7, 0},                 // positions <= 0
      {"b", 0, 7},    {"b", 1, 4},
      {"abc", 2, 3}, // may start at 5 or before; "abc" at 3 ends after the limit, still found
      {"x", 0, -1},   {"abcabcabc", 0, -1},
      {"a", 8, -1}, // offset beyond the string
      {"a", 100, -1},
  };
  for (const Case& c : cases)
    EXPECT_EQ(s.SearchSubString(US(c.what), c.offset, US::Backward), c.expected)
        << c.what << " offset " << c.offset;
  EXPECT_EQ(US("").SearchSubString(US("a"), 0, US::Backward), -1);
  EXPECT_EQ(US("a").SearchSubString(US("a"), 0, US::Backward), 0);
  // The usual way to split off a file name: the last slash is at 11, so the name begins at 12.
  EXPECT_EQ(US("/data/model/part.stp").SearchSubString(US("/"), 0, US::Backward), 11);
}

TEST(QENUnicodeStringTest, SearchesCountCharactersNotBytes)
{
  // "é€a𝄞é€b": characters 0..6.
  const US s(Cat({kE, kEuro, "a", kClef, kE, kEuro, "b"}).c_str());
  ASSERT_EQ(s.GetLengthInChar(), 7u);
  // The 7 characters take 16 bytes, so a search that returned byte offsets would give clearly
  // different numbers.
  ASSERT_EQ(s.GetLengthInByte(), 2u + 3 + 1 + 4 + 2 + 3 + 1);
  const US eEuro(Cat({kE, kEuro}).c_str());
  EXPECT_EQ(s.SearchSubString(eEuro, 0, US::Forward), 0);
  // The second occurrence begins at byte 10, which is character 4. Starting at 1 must skip one
  // whole character, not one byte.
  EXPECT_EQ(s.SearchSubString(eEuro, 1, US::Forward), 4);
  EXPECT_EQ(s.SearchSubString(US(kClef), 0, US::Forward), 3);
  EXPECT_EQ(s.SearchSubString(eEuro, 0, US::Backward), 4);
  EXPECT_EQ(s.SearchSubString(eEuro, 2, US::Backward), 4); // positions <= 4
  EXPECT_EQ(s.SearchSubString(eEuro, 3, US::Backward), 0); // positions <= 3
  EXPECT_EQ(s.SearchSubString(US("b"), 0, US::Backward), 6);
  // The limit is 7 - 1 - 1 = 5, and the only "b" is at 6.
  EXPECT_EQ(s.SearchSubString(US("b"), 1, US::Backward), -1);
}

TEST(QENUnicodeStringTest, IndexingAndSubStringOnNonASCII)
{
  const US s(Cat({"a", kE, kEuro, kClef, "z"}).c_str());
  ASSERT_EQ(s.GetLengthInChar(), 5u);
  EXPECT_FALSE(s.IsASCII());
  const char32_t expected[] = {U'a', 0xE9, 0x20AC, 0x1D11E, U'z'};
  for (std::size_t i = 0; i < 5; ++i) EXPECT_EQ(s[i].GetCode(), expected[i]) << i;
  // An index at or past the length gives the null character instead of reading outside the text,
  // so callers may look one past the end.
  EXPECT_TRUE(s[5].IsNull());
  EXPECT_TRUE(s[1000].IsNull());
  // Characters 0 to 2 take 1, 2 and 3 bytes, so character 3 starts at byte 6. An index past the
  // end gives the full byte length.
  EXPECT_EQ(s.ByteOffsetOf(3), 1u + 2 + 3);
  EXPECT_EQ(s.ByteOffsetOf(99), s.GetLengthInByte());

  EXPECT_EQ(s.SubString(1, 2).View(), Cat({kE, kEuro}));
  EXPECT_EQ(s.SubString(1, 2).GetLengthInChar(), 2u);
  EXPECT_EQ(s.SubString(3, 100).View(), Cat({kClef, "z"})); // length clamped
  EXPECT_EQ(s.SubString(0, 5), s);
  EXPECT_TRUE(s.SubString(5, 1).IsEmpty());
  EXPECT_TRUE(s.SubString(99, 1).IsEmpty());
  EXPECT_TRUE(s.SubString(2, 0).IsEmpty());
  // Adding start and length here would wrap around to 1. The length has to be limited to what
  // remains, 5 - 2 = 3 characters.
  EXPECT_EQ(s.SubString(2, SIZE_MAX).GetLengthInChar(), 3u);

  // In pure ASCII text character and byte positions coincide, so this covers the simple case next
  // to the multi-byte one above.
  const US ascii("model.stp");
  EXPECT_EQ(ascii.SubString(6, 3).View(), "stp");
  EXPECT_EQ(ascii.SubString(6, 99).View(), "stp");
  EXPECT_EQ(ascii[0].GetCode(), U'm');
}

TEST(QENUnicodeStringTest, InvalidUTF8BecomesReplacementCharacters)
{
  struct Case
  {
    std::string in;
    std::string out;
    std::size_t chars;
  };
  const std::string r = "\xEF\xBF\xBD"; // U+FFFD
  // Each byte that belongs to no valid sequence becomes its own U+FFFD, so three surrogate bytes
  // give three characters. The literals are split after \xFF and \xC3 because a following "b" or
  // "A" would be read as part of the hexadecimal escape.
  const Case cases[] = {
      {"a\xFF"
       "b",
       "a" + r + "b", 3},
      {"\xC3", r, 1}, // truncated at the end
      {"\xC3"
       "A",
       r + "A", 2},                           // lead byte without continuation
      {"\x80", r, 1},                         // lone continuation byte
      {"\xC0\xAF", r + r, 2},                 // overlong "/"
      {"\xED\xA0\x80", r + r + r, 3},         // surrogate U+D800
      {"\xF4\x90\x80\x80", r + r + r + r, 4}, // above U+10FFFF
      {"\xEF\xBF\xBD", r, 1},                 // a real U+FFFD stays one character
      {std::string("\xC3\xA9", 2), "\xC3\xA9", 1},
  };
  for (const Case& c : cases) {
    // The length is passed explicitly, so the constructor does not depend on a terminating zero.
    const US s(c.in.data(), c.in.size());
    EXPECT_EQ(s.View(), c.out) << testing::PrintToString(c.in);
    EXPECT_EQ(s.GetLengthInChar(), c.chars) << testing::PrintToString(c.in);
    // Once built, the stored text is well formed whatever the input was, which lets the other
    // methods step through it by character.
    EXPECT_EQ(VRMSysUCAlgorithm::IsUTF8(s.ConvertToChar(), s.GetLengthInByte()), 0);
  }
  US built;
  // Building into an existing string must repair bad bytes in the same way as the constructor.
  built.BuildFromUTF8("x\xFEy", 3);
  EXPECT_EQ(built.View(), "x" + r + "y");
}

TEST(QENUnicodeStringTest, IsUTF8GivesZeroForWellFormedText)
{
  EXPECT_EQ(VRMSysUCAlgorithm::IsUTF8("plain", 5), 0);
  EXPECT_EQ(VRMSysUCAlgorithm::IsUTF8(kClef, 4), 0);
  EXPECT_EQ(VRMSysUCAlgorithm::IsUTF8("", 0), 0);
  // Mind the direction: zero means well formed and any other value means not, the reverse of a
  // yes/no test.
  EXPECT_NE(VRMSysUCAlgorithm::IsUTF8("a\xFF", 2), 0);
  EXPECT_NE(VRMSysUCAlgorithm::IsUTF8(kClef, 3), 0); // truncated
  // An overlong form of the zero character is refused, although some encoders write it.
  EXPECT_NE(VRMSysUCAlgorithm::IsUTF8("\xC0\x80", 2), 0);
  // A null pointer with a nonzero length must be reported without being read.
  EXPECT_NE(VRMSysUCAlgorithm::IsUTF8(nullptr, 3), 0);
}

TEST(QENUnicodeStringTest, ConstructionFromNullAndRepetition)
{
  // The cast selects the constructor that takes a character pointer. Null counts as empty text,
  // and ConvertToChar still returns a valid empty C string.
  EXPECT_TRUE(US(static_cast<const char*>(nullptr)).IsEmpty());
  EXPECT_STREQ(US(static_cast<const char*>(nullptr)).ConvertToChar(), "");
  EXPECT_TRUE(US(static_cast<const char*>(nullptr), 4).IsEmpty());
  US assigned("x");
  // Assigning null must also reset the character count, not just the bytes.
  assigned = static_cast<const char*>(nullptr);
  EXPECT_TRUE(assigned.IsEmpty());
  EXPECT_EQ(assigned.GetLengthInChar(), 0u);

  const US dashes(QENUnicodeChar('-'), 4);
  EXPECT_EQ(dashes.View(), "----");
  const US euros(QENUnicodeChar(char32_t{0x20AC}), 3);
  EXPECT_EQ(euros.View(), Cat({kEuro, kEuro, kEuro}));
  EXPECT_EQ(euros.GetLengthInChar(), 3u);
  // Repeating a string multiplies both counts: 2 characters and 3 bytes become 4 and 6.
  const US twice(US(Cat({"a", kE}).c_str()), 2);
  EXPECT_EQ(twice.View(), Cat({"a", kE, "a", kE}));
  EXPECT_EQ(twice.GetLengthInChar(), 4u);

  US moved(Cat({"x", kE}).c_str());
  US target(std::move(moved));
  EXPECT_EQ(target.GetLengthInChar(), 2u);
  // The cached or computed length has to follow the text out of the source, or a later index into
  // it would go wrong.
  EXPECT_EQ(moved.GetLengthInChar(), 0u); // NOLINT: a moved-from string is empty
  EXPECT_TRUE(moved.IsEmpty());
}

TEST(QENUnicodeStringTest, ResizePadsWithBlanksOrCuts)
{
  struct Case
  {
    const char* in;
    std::size_t n;
    std::string out;
  };
  const Case cases[] = {
      {"abc", 6, "abc   "}, {"abc", 3, "abc"}, {"abc", 1, "a"}, {"abc", 0, ""}, {"", 2, "  "},
  };
  for (const Case& c : cases) {
    US s(c.in);
    // The size is in characters, so the byte length can differ from it, as the wide string below
    // shows.
    s.Resize(c.n);
    EXPECT_EQ(s.View(), c.out) << c.in << " to " << c.n;
    EXPECT_EQ(s.GetLengthInChar(), c.n);
  }
  US wide(Cat({kE, kEuro, kClef}).c_str());
  // Cutting to 2 characters keeps 2 + 3 bytes and drops the whole 4-byte character.
  wide.Resize(2);
  EXPECT_EQ(wide.View(), Cat({kE, kEuro}));
  // Each blank added is one byte, so growing by two characters adds only two bytes here.
  wide.Resize(4);
  EXPECT_EQ(wide.View(), Cat({kE, kEuro, "  "}));
  EXPECT_EQ(wide.GetLengthInChar(), 4u);
  US padded("ab");
  padded.Resize(4, QENUnicodeChar('.'));
  EXPECT_EQ(padded.View(), "ab..");
}

TEST(QENUnicodeStringTest, BuildFromNumUsesPrintfFormats)
{
  // The same string is reused throughout, so each call must replace the earlier contents and not
  // append to them.
  US s;
  s.BuildFromNum(42);
  EXPECT_EQ(s.View(), "42");
  // The width of 5 includes the sign, which leaves four digits.
  s.BuildFromNum(-7, "%05d");
  EXPECT_EQ(s.View(), "-0007");
  s.BuildFromNum(255u, "%X");
  EXPECT_EQ(s.View(), "FF");
  s.BuildFromNum(3.14159, "%.2f");
  EXPECT_EQ(s.View(), "3.14");
  // Without a format a double is written in its short form, not as "0.500000".
  s.BuildFromNum(0.5);
  EXPECT_EQ(s.View(), "0.5");
  s.BuildFromNum(1e300, "%f"); // longer than any small buffer
  // 1e300 has 301 digits before the point; the point and six decimals add 7.
  EXPECT_EQ(s.GetLengthInByte(), 301u + 7);
  EXPECT_EQ(s.View().substr(0, 2), "10");
  // The casts choose the 64-bit overloads, and the extreme values show that nothing is narrowed on
  // the way.
  s.BuildFromNum(static_cast<long long>(LLONG_MIN));
  EXPECT_EQ(s.View(), "-9223372036854775808");
  s.BuildFromNum(static_cast<unsigned long long>(ULLONG_MAX));
  EXPECT_EQ(s.View(), "18446744073709551615");
  // The format must fit the type of the argument, hence "%4ld" for a long.
  s.BuildFromNum(12L, "%4ld");
  EXPECT_EQ(s.View(), "  12");
  s.BuildFromNum(12UL);
  EXPECT_EQ(s.View(), "12");
  s.BuildFromNum(7, "%d mm");
  EXPECT_EQ(s.View(), "7 mm");
  EXPECT_EQ(s.GetLengthInChar(), 4u);
}

TEST(QENUnicodeStringTest, CaseMapping)
{
  struct Case
  {
    std::string in;
    std::string lower;
    std::string upper;
  };
  // In the Ł pair the capital has the odd code, U+0141, while in the Č pair it has the even one,
  // U+010C. The mapping therefore cannot go by parity alone. Characters without a simple
  // counterpart pass through unchanged.
  const Case cases[] = {
      {"Model_Part-3.STP", "model_part-3.stp", "MODEL_PART-3.STP"},
      {"", "", ""},
      {"\xC3\x89t\xC3\xA9", "\xC3\xA9t\xC3\xA9", "\xC3\x89T\xC3\x89"}, // Été
      {"\xC3\x97\xC3\xB7", "\xC3\x97\xC3\xB7", "\xC3\x97\xC3\xB7"},    // × ÷ unchanged
      {"\xC3\x9F", "\xC3\x9F", "\xC3\x9F"},                         // ß has no simple upper form
      {"\xCE\xA9\xCF\x89", "\xCF\x89\xCF\x89", "\xCE\xA9\xCE\xA9"}, // Ω ω
      {"\xD0\x96\xD0\xB6", "\xD0\xB6\xD0\xB6", "\xD0\x96\xD0\x96"}, // Ж ж
      {"\xC5\x81\xC5\x82", "\xC5\x82\xC5\x82", "\xC5\x81\xC5\x81"}, // Ł ł (odd pairs)
      {"\xC4\x8C\xC4\x8D", "\xC4\x8D\xC4\x8D", "\xC4\x8C\xC4\x8C"}, // Č č (even pairs)
      {"\xC5\xB8\xC3\xBF", "\xC3\xBF\xC3\xBF", "\xC5\xB8\xC5\xB8"}, // Ÿ ÿ
      {std::string("a") + kClef, std::string("a") + kClef, std::string("A") + kClef},
  };
  for (const Case& c : cases) {
    US lower(c.in.c_str());
    lower.ToLower();
    EXPECT_EQ(lower.View(), c.lower) << c.in;
    // These mappings go from one character to one character, so the count must stay the same.
    EXPECT_EQ(lower.GetLengthInChar(), US(c.in.c_str()).GetLengthInChar());
    US upper(c.in.c_str());
    upper.ToUpper();
    EXPECT_EQ(upper.View(), c.upper) << c.in;
  }
}

TEST(QENUnicodeStringTest, ReplaceAllReplacesNonOverlappingOccurrencesLeftToRight)
{
  struct Case
  {
    const char* in;
    const char* from;
    const char* to;
    const char* out;
    int count;
  };
  // The search resumes after the replaced part: in "aaa", "aa" matches at 0, the next look is at
  // 2, and the single "a" left over gives "ba". An empty search text matches nothing and returns
  // 0, which also avoids an endless loop.
  const Case cases[] = {
      {"a_b_c", "_", "-", "a-b-c", 2}, {"aaaa", "aa", "b", "bb", 2}, {"aaa", "aa", "b", "ba", 1},
      {"abc", "x", "y", "abc", 0},     {"abc", "", "y", "abc", 0},   {"abc", "abc", "", "", 1},
      {"a.b", ".", "..", "a..b", 1}, // the replacement is not searched again
      {"", "a", "b", "", 0},
  };
  for (const Case& c : cases) {
    US s(c.in);
    EXPECT_EQ(s.ReplaceAll(US(c.from), US(c.to)), c.count) << c.in;
    EXPECT_EQ(s.View(), c.out) << c.in;
    EXPECT_EQ(s.GetLengthInChar(), US(c.out).GetLengthInChar());
  }
  US wide(Cat({kE, "_", kEuro, "_"}).c_str());
  // Two 1-byte characters become 4-byte ones: the text grows from 7 to 13 bytes but remains 4
  // characters long.
  EXPECT_EQ(wide.ReplaceAll(US("_"), US(kClef)), 2);
  EXPECT_EQ(wide.View(), Cat({kE, kClef, kEuro, kClef}));
  EXPECT_EQ(wide.GetLengthInChar(), 4u);
}

TEST(QENUnicodeStringTest, ReplaceSubStringClampsItsRange)
{
  US s("model.stp");
  // These edits build on one another, so each expected value is the input of the next call.
  s.ReplaceSubString(6, 3, US("igs"));
  EXPECT_EQ(s.View(), "model.igs");
  // Only 4 characters remain from position 5, so a length of 100 removes just these.
  s.ReplaceSubString(5, 100, US(""));
  EXPECT_EQ(s.View(), "model");
  // A start past the end is moved to the end, which turns the replacement into an append.
  s.ReplaceSubString(100, 1, US("!"));
  EXPECT_EQ(s.View(), "model!");
  US wide(Cat({"a", kE, "b"}).c_str());
  // Position and length count characters: the 2-byte letter at 1 is replaced whole by a 3-byte
  // sign.
  wide.ReplaceSubString(1, 1, US(kEuro));
  EXPECT_EQ(wide.View(), Cat({"a", kEuro, "b"}));
  EXPECT_EQ(wide.GetLengthInChar(), 3u);
}

TEST(QENUnicodeStringTest, AppendAndConcatenation)
{
  US s("a");
  // Append returns the string itself, so calls can be chained. A null pointer adds nothing and
  // does not break the chain.
  s.Append(US(kE))
      .Append(QENUnicodeChar(char32_t{0x1D11E}))
      .Append("z")
      .Append(static_cast<const char*>(nullptr));
  EXPECT_EQ(s.View(), Cat({"a", kE, kClef, "z"}));
  EXPECT_EQ(s.GetLengthInChar(), 4u);
  EXPECT_EQ((US("x") + US(kEuro)).GetLengthInChar(), 2u);
  s += "!";
  // The new character must be found at index 4, after four characters that take 8 bytes.
  EXPECT_EQ(s[4].GetCode(), U'!');
  EXPECT_TRUE(US::IsDigit(QENUnicodeChar('7')));
  EXPECT_FALSE(US::IsDigit(QENUnicodeChar('x')));
  EXPECT_FALSE(US::IsDigit(QENUnicodeChar(char32_t{0x0663}))); // Arabic-Indic three is not "0".."9"
}

TEST(QENUnicodeStringTest, TokenSkipsRunsOfSeparators)
{
  // The token object remembers its position between calls. Separators at the start, at the end or
  // in a row produce no empty tokens, so an empty result can only mean that the text is used up.
  QENToken t(US(",,a,,b;c,,"));
  // The string is a set of single separators, not one two-character separator, which is why both
  // "," and ";" split the text.
  const US seps(",;");
  EXPECT_EQ(t.GetNextToken(seps).View(), "a");
  EXPECT_EQ(t.GetNextToken(seps).View(), "b");
  EXPECT_EQ(t.GetNextToken(seps).View(), "c");
  EXPECT_TRUE(t.GetNextToken(seps).IsEmpty());
  // Asking again after the end stays harmless and keeps giving an empty string.
  EXPECT_TRUE(t.GetNextToken(seps).IsEmpty());

  // Without an argument, blanks, tabs, carriage returns and line feeds separate tokens.
  QENToken blanks(US("  one\t two\r\nthree  "));
  EXPECT_EQ(blanks.GetNextToken().View(), "one");
  EXPECT_EQ(blanks.GetNextToken().View(), "two");
  EXPECT_EQ(blanks.GetNextToken().View(), "three");
  EXPECT_TRUE(blanks.GetNextToken().IsEmpty());

  // Multi-byte separators and tokens.
  QENToken wide(US(Cat({kE, "x", kEuro, kEuro, kClef, kE, "y"}).c_str()));
  const US wideSeps(kEuro);
  EXPECT_EQ(wide.GetNextToken(wideSeps).View(), Cat({kE, "x"}));
  // The two euro signs count as one run, and the token must start on a character boundary after 6
  // bytes of separators.
  EXPECT_EQ(wide.GetNextToken(wideSeps).View(), Cat({kClef, kE, "y"}));
  EXPECT_TRUE(wide.GetNextToken(wideSeps).IsEmpty());

  // An empty separator set gives the whole rest.
  QENToken whole(US(" rest of it"));
  // With nothing to split at, the leading blank is kept as well.
  EXPECT_EQ(whole.GetNextToken(US("")).View(), " rest of it");
  EXPECT_TRUE(whole.GetNextToken(US("")).IsEmpty());
  QENToken empty(US(""));
  EXPECT_TRUE(empty.GetNextToken(seps).IsEmpty());
}

TEST(QENUnicodeStringTest, VRMConversions)
{
  const std::string text = Cat({"pi", kE, "ce"});
  QENUnicodeString u;
  // The source comes first and the target second. The text has 6 bytes but 5 characters, so the
  // copy must count again.
  VRM::Copy(QENString(text.c_str()), u);
  EXPECT_EQ(u.GetLengthInChar(), 5u);
  EXPECT_EQ(u.View(), text);
  QENString back;
  VRM::Copy(u, back);
  EXPECT_EQ(back.View(), text);
  EXPECT_STREQ(back.ConvertToChar(), text.c_str());

  QENString src(text.c_str());
  QENUnicodeString moved;
  // The moved-from strings are not examined here; only the contents of the targets are promised.
  VRM::Move(std::move(src), moved);
  EXPECT_EQ(moved.View(), text);
  QENUnicodeString movedAgain;
  VRM::Move(std::move(moved), movedAgain);
  EXPECT_EQ(movedAgain.View(), text);

  const char8_t utf8[] = u8"caf\u00e9";
  // SIZE_MAX is larger than the array, so the terminating zero has to end the read. The smaller
  // limit of 3 stops before the accented letter.
  EXPECT_EQ(VRM::CUSFrom(utf8, SIZE_MAX).GetLengthInChar(), 4u);
  EXPECT_EQ(VRM::CUSFrom(utf8, 3).View(), "caf");
  EXPECT_TRUE(VRM::CUSFrom(nullptr, 3).IsEmpty());
  EXPECT_EQ(VRM::GetMainRepEncoding(u), 1);

  // Invalid bytes of an 8-bit string are replaced on the way in.
  QENUnicodeString fromBad;
  // Only QENUnicodeString repairs bad bytes, so this is the point where the text first becomes
  // valid UTF-8.
  VRM::Copy(QENString("a\xFF"), fromBad);
  EXPECT_EQ(fromBad.View(), "a\xEF\xBF\xBD");
}

TEST(QENUnicodeStringTest, ByteStringBasics)
{
  QENString s(static_cast<const char*>(nullptr));
  EXPECT_TRUE(s.IsEmpty());
  EXPECT_STREQ(s.ConvertToChar(), "");
  s += "ab";
  s.Append(QENString("c")).Append(static_cast<const char*>(nullptr));
  EXPECT_EQ(s.View(), "abc");
  EXPECT_EQ(s.Compare(QENString("abc")), 2);
  // Here a difference in case gives 0, unlike QENUnicodeString, which returns 1 for such a pair.
  EXPECT_EQ(s.Compare(QENString("ABC")), 0);
  // An explicit length keeps the zero byte inside the text, so 3 bytes are counted where a C
  // string would end after one.
  const QENString bytes("a\0b", 3);
  EXPECT_EQ(bytes.GetLengthInByte(), 3u);
  EXPECT_EQ((QENString("x") + QENString("y")).View(), "xy");
}

TEST(QENUnicodeStringTest, ConcurrentReadersSeeTheSameValues)
{
  // Characters 0 to 8 are a, é, €, b, the clef, a, b, c and é. The expected values below follow
  // from this: the clef at 4, the last é at 8, and 2 + 3 = 5 bytes for characters 1 and 2.
  const US s(Cat({"a", kE, kEuro, "b", kClef, "abc", kE}).c_str());
  std::vector<std::thread> threads;
  // Every thread has its own counter, so the shared string is the only object they all touch, and
  // they only read it.
  std::vector<int> failures(4, 0);
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([&, t] {
      for (int i = 0; i < 2000; ++i) {
        // Indexing, backward search and substring each need character positions in multi-byte
        // text, so a lazily filled cache without protection could show up here as a wrong value.
        if (s[4].GetCode() != 0x1D11E || s.SearchSubString(US(kE), 0, US::Backward) != 8 ||
            s.SubString(1, 2).GetLengthInByte() != 5)
          ++failures[static_cast<std::size_t>(t)];
      }
    });
  }
  // The counters may be read only after the joins, which order the threads' writes before the
  // checks.
  for (auto& th : threads) th.join();
  for (int f : failures) EXPECT_EQ(f, 0);
}

} // namespace
