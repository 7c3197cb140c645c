// QENDXUnicodeString and QENDXUnicodeChar: order, hash, paths, encodings, date-times, proxies,
// iterators and concurrent reads.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <map>
#include <random>
#include <stdexcept>
#include <string>
#include <thread>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "QENDXUnicodeString.h"

// Reaches the private date-time reader.
struct QENDXUnicodeStringPeer
{
  // Passes the reader's pair through unchanged: the time read and whether the text was accepted.
  // The struct has to stay outside the anonymous namespace below, since a struct of the same name
  // in there would be a different type and would not have the access.
  static std::pair<QENTime, bool> Parse(const QENDXUnicodeString& s)
  {
    return s.ParseISO8601DateTime();
  }
};

namespace
{

using DX = QENDXUnicodeString;

// With ASCII these cover every UTF-8 sequence length, so a position counted in bytes where
// characters are meant gives a different number in the tests below.
constexpr const char* kE = "\xC3\xA9";            // "é", two bytes
constexpr const char* kEuro = "\xE2\x82\xAC";     // "€", three bytes
constexpr const char* kClef = "\xF0\x9D\x84\x9E"; // U+1D11E, four bytes

// Joins the pieces at run time, which also keeps a hex escape apart from the text after it: inside
// one literal, "\xA9" followed by "c" or "2" would be read as one longer escape. Each piece ends
// at its first zero byte.
std::string Cat(std::initializer_list<const char*> parts)
{
  std::string s;
  for (const char* p : parts) s += p;
  return s;
}

// Copies the bytes out, so the result stays usable after a temporary string passed in is gone.
std::string Str(const DX& s) { return std::string(s.View()); }

// A date the platform refuses fails the calling test through EXPECT_NE, but a value is still
// returned. ASSERT_NE could not be used here, because it returns without a value.
long long Epoch(int y, int mo, int d, int h, int mi, int s)
{
  QENTime t;
  EXPECT_NE(t.SetDateTime(y, mo, d, h, mi, s, 1), 0);
  return t.GetSecondsSinceEpoch();
}

// The natural order written the plain way, character by character through operator[], to check
// the byte-wise implementation against.
bool ReferenceLess(const DX& a, const DX& b)
{
  // Both sizes count characters, and they decide more than the end of the scan: two equal numbers
  // in strings of different size are settled by these totals.
  const std::uint64_t la = a.Size(), lb = b.Size();
  if (la == 0) return la < lb;
  std::uint64_t i = 0, j = 0;
  // Reads the digit run [from, to) as a signed 64-bit number.
  auto value = [](const DX& s, std::uint64_t from, std::uint64_t to) -> std::int64_t {
    try {
      return std::stoll(Str(s.SubStringInterval(from, to)));
    } catch (...) {
      // std::stoll throws when the run is out of range, so 9223372036854775807 is read as it
      // stands and 9223372036854775808 becomes 0.
      return 0;
    }
  };
  while (i < la && j < lb) {
    const QENUnicodeChar ca = a[i].GetChar(), cb = b[j].GetChar();
    // Numbers are compared only where both strings have a digit at the same point of the scan. A
    // digit against a letter falls through to the character comparison, which puts "a9" before
    // "ab".
    if (QENUnicodeString::IsDigit(ca) && QENUnicodeString::IsDigit(cb)) {
      std::uint64_t i2 = i + 1, j2 = j + 1;
      while (i2 < la && QENUnicodeString::IsDigit(a[i2].GetChar())) ++i2;
      while (j2 < lb && QENUnicodeString::IsDigit(b[j2].GetChar())) ++j2;
      // Different values decide at once. With equal values the shorter whole string wins, whatever
      // follows: "x1z" (3 characters) comes before "x01a" (4), although "z" is after "a".
      const std::int64_t va = value(a, i, i2), vb = value(b, j, j2);
      if (va != vb) return va < vb;
      if (la != lb) return la < lb;
      // Each side skips its own run, and the runs may differ in length. For "1a" and "01" both
      // values are 1 and both sizes 2, so i becomes 1 and j becomes 2; the loop ends and neither
      // string is less.
      i = i2;
      j = j2;
    } else if (ca == cb) {
      ++i;
      ++j;
    } else {
      return ca < cb;
    }
  }
  // Reached when at least one string is used up. A prefix comes first, as "ab" before "abc", and
  // equal sizes give false in both directions.
  return la < lb;
}

// ---------------------------------------------------------------- natural order

TEST(QENDXUnicodeStringOrder, NaturalOrderTable)
{
  // Twenty nines do not fit a signed 64-bit value and read as 0, while twenty zeros are 0 anyway.
  // Value and length are then equal, so the table expects false both ways round.
  const std::string twentyNines(20, '9');
  const std::string twentyZeros(20, '0');
  struct Case
  {
    // Holds the verdict for a < b alone. The reverse needs a row of its own, because false in both
    // directions is a possible result even for different strings.
    std::string a, b;
    bool less;
  };
  const Case cases[] = {
      {"file2", "file10", true},
      {"file10", "file2", false},
      {"abc", "abd", true},
      {"ab", "abc", true},
      {"", "a", true},
      {"a", "", false},
      {"", "", false},
      {"abc", "abc", false},
      {"item2", "item10", true},
      {"x1z", "x01a", true}, // equal numbers: the shorter whole string first
      {"x01a", "x1z", false},
      {"a1b", "a01b", true},
      {twentyNines, twentyZeros, false}, // both runs read as 0
      {twentyZeros, twentyNines, false},
      {"n0", "n" + twentyNines, true},
      {"n" + twentyNines, "n0", false},
      {"n9223372036854775807", "n9223372036854775806", false}, // the largest value still reads
      {"n9223372036854775806", "n9223372036854775807", true},
      {"n9223372036854775808", "n1", true}, // one beyond reads as 0
      {"part9", "part10", true},
      {"frame_001_v2", "frame_001_v10", true},
      {"frame_2_v1", "frame_10_v1", true},
      {"a", "B", false}, // character order: "B" (U+0042) before "a"
      {"B", "a", true},
      {"10", "9", false},
      {"a9", "ab", true}, // "9" (U+0039) before "b"
      {Cat({"x", kE, "2"}), Cat({"x", kE, "10"}), true},
      {Cat({"x", kE}), Cat({"x", kEuro}), true},
      {Cat({"x", kEuro}), Cat({"x", kClef}), true},
      {Cat({"x", kClef}), "xz", false},
      {Cat({kE, "1"}), Cat({kE, "01"}), true},
      // Not a strict weak ordering: "1a" ~ "01" and "01" ~ "1b", yet "1a" < "1b".
      {"1a", "01", false},
      {"01", "1a", false},
      {"01", "1b", false},
      {"1b", "01", false},
      {"1a", "1b", true},
  };
  for (const Case& c : cases) {
    // The operator and the reference are both held to the table, so the random test below compares
    // against a reference that meets these cases itself.
    EXPECT_EQ(DX(c.a.c_str()) < DX(c.b.c_str()), c.less) << '"' << c.a << "\" < \"" << c.b << '"';
    EXPECT_EQ(ReferenceLess(DX(c.a.c_str()), DX(c.b.c_str())), c.less)
        << "reference: " << c.a << " < " << c.b;
  }
}

TEST(QENDXUnicodeStringOrder, ByteWiseOrderAgreesWithCharacterWiseReadingOnRandomStrings)
{
  // Long digit pieces make runs of 18, 19 and 20 digits, around the signed 64-bit limit.
  const char* alphabet[] = {"0",         "1",          "2",         "9",        "a",   "b",
                            "Z",         "_",          kE,          kEuro,      kClef, "\xC3\xA8",
                            "922337203", "6854775807", "999999999", "000000000"};
  // The fixed seed repeats the same strings on each run, so a failing pair can be reproduced.
  // Plain remainders are used since the results of the standard distributions differ between
  // libraries.
  std::mt19937 rng(12345);
  auto make = [&] {
    std::string s;
    // Zero to nine pieces, so empty strings take part as well.
    const int n = static_cast<int>(rng() % 10);
    // "922337203" followed by "6854775807" spells 9223372036854775807, the largest value that is
    // still read. A digit piece after the two overflows the run to 0, while a "0" before them
    // lengthens it and keeps the value.
    for (int k = 0; k < n; ++k) s += alphabet[rng() % std::size(alphabet)];
    return DX(s.c_str());
  };
  for (int k = 0; k < 20000; ++k) {
    const DX a = make(), b = make();
    ASSERT_EQ(a < b, ReferenceLess(a, b)) << Str(a) << " vs " << Str(b);
    // Only irreflexivity and asymmetry are required besides agreement with the reference.
    // Transitivity of "unordered" cannot be asserted, as the "1a", "01", "1b" rows of the table
    // show.
    ASSERT_FALSE(a < a) << Str(a);
    ASSERT_FALSE((a < b) && (b < a)) << Str(a) << " vs " << Str(b);
  }
}

TEST(QENDXUnicodeStringOrder, ComparisonFormsBuildTheirArgument)
{
  const DX s("file2");
  EXPECT_TRUE(s < "file10");
  EXPECT_TRUE(s < QENString("file10"));
  EXPECT_TRUE(s < QENUnicodeString("file10"));
  EXPECT_TRUE(s < DX("file10"));
  // std::sort needs a strict weak ordering, which operator< gives among these names: three differ
  // in the number alone, and "Img3.png" is decided at its first character, "I" (U+0049) before "i"
  // (U+0069), before a number is reached.
  std::vector<DX> names = {"img10.png", "img2.png", "img1.png", "Img3.png"};
  std::sort(names.begin(), names.end());
  EXPECT_EQ(Str(names[0]), "Img3.png");
  EXPECT_EQ(Str(names[1]), "img1.png");
  EXPECT_EQ(Str(names[3]), "img10.png");
}

// ---------------------------------------------------------------- equality and hash

TEST(QENDXUnicodeStringEquality, CaseSensitiveInEveryForm)
{
  const DX s("Model.stp");
  EXPECT_TRUE(s == DX("Model.stp"));
  EXPECT_TRUE(s.Equals(DX("Model.stp")));
  EXPECT_TRUE(s == "Model.stp");
  EXPECT_TRUE(s == QENString("Model.stp"));
  EXPECT_TRUE(s == QENUnicodeString("Model.stp"));
  // The platform comparison reports 1 for these; only 2 (identical) is equality.
  EXPECT_FALSE(s == "MODEL.STP");
  EXPECT_TRUE(s != "MODEL.STP");
  EXPECT_TRUE(s != QENString("model.stp"));
  EXPECT_TRUE(s != QENUnicodeString("Model.st"));
  EXPECT_TRUE(s != DX());
  EXPECT_TRUE(DX() == "");
  // The cast selects the const char* form; a null pointer compares like empty text.
  EXPECT_TRUE(DX() == static_cast<const char*>(nullptr));
}

TEST(QENDXUnicodeStringHash, Fnv1aOfTheUtf8Form)
{
  // With no bytes to mix in, the result is the FNV-1a starting value itself.
  EXPECT_EQ(DX().GetHash(), 2166136261u);
  EXPECT_EQ(DX("a").GetHash(), 3826002220u);
  EXPECT_EQ(DX("foobar").GetHash(), 0xBF9CF968u); // published FNV-1a 32 test vector
  // Over the UTF-8 bytes: "é" is C3 A9.
  std::uint32_t h = 2166136261u;
  // The order matters: FNV-1a takes the exclusive or first and multiplies afterwards. The product
  // wraps modulo 2^32 in the unsigned 32-bit type.
  for (unsigned char b : {0xC3u, 0xA9u}) {
    h ^= b;
    h *= 16777619u;
  }
  EXPECT_EQ(DX(kE).GetHash(), h);
  EXPECT_LE(DX("any text at all").GetHash(), 0xFFFFFFFFu);
}

TEST(QENDXUnicodeStringHash, UsableAsKeyOfStandardHashedContainers)
{
  // Two ways to hash the same key: the std::hash specialization picked up by default, and the
  // functor named explicitly. Both containers compare keys with operator==, so strings equal under
  // it must have equal hashes.
  std::unordered_map<DX, int> byStd;
  std::unordered_set<DX, QENDXUnicodeStringHash> bySet;
  byStd[DX("Name")] = 1;
  byStd[DX("name")] = 2; // case-sensitive keys
  // Finds the first key again and overwrites its value, which leaves two entries and 3 under
  // "Name".
  byStd[DX("Name")] = 3;
  bySet.insert(DX("x"));
  bySet.insert(DX("x"));
  EXPECT_EQ(byStd.size(), 2u);
  EXPECT_EQ(byStd.at(DX("Name")), 3);
  EXPECT_EQ(bySet.size(), 1u);
  EXPECT_EQ(std::hash<DX>()(DX("a")), 3826002220u);
}

// ---------------------------------------------------------------- construction and views

TEST(QENDXUnicodeStringConstruction, FromEveryPlatformKind)
{
  const std::string utf8 = Cat({"caf", kE});
  EXPECT_EQ(Str(DX(utf8.c_str())), utf8);
  EXPECT_EQ(Str(DX(utf8.c_str(), 3)), "caf");
  EXPECT_EQ(Str(DX(std::string_view(utf8))), utf8);
  EXPECT_EQ(Str(DX(QENString(utf8.c_str()))), utf8);
  EXPECT_EQ(Str(DX(QENUnicodeString(utf8.c_str()))), utf8);
  // Here the number is a repeat count, for a single character and for a whole string on the next
  // line, unlike the length that follows a const char* above.
  EXPECT_EQ(Str(DX(QENUnicodeChar(U'\u00E9'), 3)), Cat({kE, kE, kE}));
  EXPECT_EQ(Str(DX(QENUnicodeString("ab"), 2)), "abab");
  EXPECT_EQ(Str(DX(static_cast<const char*>(nullptr))), "");

  QENString q("moved");
  // Only the target of each move is checked; what the source holds afterwards is not part of the
  // test.
  DX fromMovedQ(std::move(q));
  EXPECT_EQ(Str(fromMovedQ), "moved");
  DX moved(std::move(fromMovedQ));
  EXPECT_EQ(Str(moved), "moved");

  DX a;
  a = QENString("q");
  EXPECT_EQ(Str(a), "q");
  a = QENUnicodeString("u");
  EXPECT_EQ(Str(a), "u");
  a = DX("d");
  EXPECT_EQ(Str(a), "d");
  const DX copy(a);
  a = copy;
  EXPECT_EQ(Str(a), "d");
  a = QENUnicodeString(utf8.c_str());
  // The three character counts agree on 4, while the byte count is 5 because "é" takes two bytes.
  EXPECT_EQ(a.Size(), 4u);
  EXPECT_EQ(a.Length(), 4u);
  EXPECT_EQ(a.NumberOfChars(), 4u);
  EXPECT_EQ(a.NumberOfBytes(), 5u);
  // The view owns no bytes, so the string has to stay alive and unchanged for as long as the view
  // is read.
  const std::string_view view = a;
  EXPECT_EQ(view, utf8);
  EXPECT_EQ(std::string(a.AsQENString().View()), utf8);
  EXPECT_STREQ(a.ConvertToChar(), utf8.c_str());
}

TEST(QENDXUnicodeStringConstruction, PathConstants)
{
  EXPECT_EQ(Str(DX::PATH_SEPARATOR_POSIX), "/");
  EXPECT_EQ(Str(DX::PATH_SEPARATOR_MSDOS), "\\");
  EXPECT_EQ(Str(DX::PATH_AGGREGATOR_POSIX), ":");
  EXPECT_EQ(Str(DX::PATH_AGGREGATOR_MSDOS), ";");
  // The native constants are expected to be the POSIX ones. The joins, ToNativePath and the
  // concurrent test below rest on the same choice.
  EXPECT_EQ(Str(DX::PATH_SEPARATOR), "/");
  EXPECT_EQ(Str(DX::PATH_AGGREGATOR), ":");
  // The largest unsigned 64-bit value, 2^64 - 1. It marks "not found" and also serves as a start
  // position for a search from the end.
  EXPECT_EQ(DX::npos, 18446744073709551615ull);
}

// ---------------------------------------------------------------- concatenation and paths

TEST(QENDXUnicodeStringConcat, PlusAndAppend)
{
  const DX a("ab");
  EXPECT_EQ(Str(a + DX("c")), "abc");
  EXPECT_EQ(Str(a + "c"), "abc");
  EXPECT_EQ(Str(a + QENString("c")), "abc");
  EXPECT_EQ(Str(a + QENUnicodeString("c")), "abc");
  EXPECT_EQ(Str(a), "ab");

  DX s("x");
  // Append returns the string it changed, so the second call of the chain works on s too. With a
  // copy returned, "z" would be lost.
  s.Append(DX("y")).Append(DX("z"));
  EXPECT_EQ(Str(s), "xyz");
  DX t(kE);
  s.Append(t[0]); // the character the proxy reads
  EXPECT_EQ(Str(s), Cat({"xyz", kE}));
  // The character has to be read before the string is changed, since the proxy refers to the very
  // text that is about to grow.
  s.Append(s[0]); // a proxy on the string itself
  EXPECT_EQ(Str(s), Cat({"xyz", kE, "x"}));
  s.Append(QENDXUnicodeChar()); // bound to no string: reads no character
  EXPECT_EQ(Str(s), Cat({"xyz", kE, "x"}));
  // The result is stored by value because the chain starts from a temporary, which is gone at the
  // end of this statement.
  const DX r = DX("1").Append(DX("2")).Append(DX("3"));
  EXPECT_EQ(Str(r), "123");
}

TEST(QENDXUnicodeStringPath, JoinTable)
{
  // Exactly one separator ends up at the seam, even when one side is empty: "" and "b" give "/b",
  // "a" and "" give "a/". The conversion covers the whole result and not just the seam, so "a\b"
  // and "c\d" give "a/b/c/d".
  struct Case
  {
    const char* left;
    const char* right;
    const char* joined;
  };
  const Case cases[] = {
      {"a", "b", "a/b"},     {"a/", "/b", "a/b"}, // one separator kept
      {"a\\", "\\b", "a/b"},                      // backslashes converted to the native separator
      {"a\\", "/b", "a/b"},  {"a/", "b", "a/b"},
      {"a", "/b", "a/b"},    {"", "b", "/b"},
      {"a", "", "a/"},       {"a\\b", "c\\d", "a/b/c/d"},
      {"/", "/", "/"},       {"/data", "model.stp", "/data/model.stp"},
  };
  for (const Case& c : cases) {
    DX s(c.left);
    DX& same = (s /= DX(c.right));
    // Comparing addresses shows that /= returns the left operand itself and not a copy of it.
    EXPECT_EQ(&same, &s);
    EXPECT_EQ(Str(s), c.joined) << c.left << " / " << c.right;
  }
  DX nonAscii(Cat({"r", kE, "p"}).c_str());
  nonAscii /= DX(Cat({kEuro, ".txt"}).c_str());
  EXPECT_EQ(Str(nonAscii), Cat({"r", kE, "p/", kEuro, ".txt"}));
}

TEST(QENDXUnicodeStringPath, PartsWithBothSeparators)
{
  // The last separator of either kind splits the path. The directory drops that separator unless
  // it is the root, so "/x" gives "/". The extension runs from the last dot of the file name, dot
  // included; a dot in the directory ("a.b/c") or at the start of the name (".profile") begins
  // none. In each row the base followed by the extension gives the file name again.
  struct Case
  {
    const char* path;
    const char* file;
    const char* dir;
    const char* ext;
    const char* base;
  };
  const Case cases[] = {
      {"dir/sub\\name.tar.gz", "name.tar.gz", "dir/sub", ".gz", "name.tar"},
      {"dir\\sub/name.tar.gz", "name.tar.gz", "dir\\sub", ".gz", "name.tar"},
      {".profile", ".profile", "", "", ".profile"},
      {"/home/u/.profile", ".profile", "/home/u", "", ".profile"},
      {"/x", "x", "/", "", "x"},
      {"\\x", "x", "\\", "", "x"},
      {"x", "x", "", "", "x"},
      {"", "", "", "", ""},
      {"dir/", "", "dir", "", ""},
      {"a.b/c", "c", "a.b", "", "c"},
      {"/data/model.stp", "model.stp", "/data", ".stp", "model"},
      {"name.", "name.", "", ".", "name"},
  };
  for (const Case& c : cases) {
    const DX p(c.path);
    EXPECT_EQ(Str(p.GetPathFilename()), c.file) << c.path;
    EXPECT_EQ(Str(p.GetPathDirectory()), c.dir) << c.path;
    EXPECT_EQ(Str(p.GetPathExtension()), c.ext) << c.path;
    EXPECT_EQ(Str(p.GetPathBasename()), c.base) << c.path;
  }
  EXPECT_EQ(DX("a/b\\c").SeekLastPathSeparator(), 3u);
  EXPECT_EQ(DX("a\\b/c").SeekLastPathSeparator(), 3u);
  EXPECT_EQ(DX("abc").SeekLastPathSeparator(), DX::npos);
  // Positions count characters, not bytes.
  const DX accented(Cat({kE, kEuro, "/", kClef, ".", kE}).c_str());
  // "é", "€" and then the separator: index 2 in characters, where the byte offset would be 5.
  EXPECT_EQ(accented.SeekLastPathSeparator(), 2u);
  EXPECT_EQ(Str(accented.GetPathDirectory()), Cat({kE, kEuro}));
  EXPECT_EQ(Str(accented.GetPathExtension()), Cat({".", kE}));
  EXPECT_EQ(Str(accented.GetPathBasename()), kClef);
}

TEST(QENDXUnicodeStringPath, SeparatorConversionsInPlaceAndCopy)
{
  DX s("a/b\\c");
  // The const reference selects the forms that return a converted copy. The same calls on s itself
  // convert in place and return s, which the address check below confirms.
  const DX& cs = s;
  EXPECT_EQ(Str(cs.ToMSDOSPath()), "a\\b\\c");
  EXPECT_EQ(Str(cs.ToPOSIXPath()), "a/b/c");
  EXPECT_EQ(Str(cs.ToNativePath()), "a/b/c");
  EXPECT_EQ(Str(s), "a/b\\c"); // copies left it alone
  EXPECT_EQ(&s.ToMSDOSPath(), &s);
  EXPECT_EQ(Str(s), "a\\b\\c");
  s.ToNativePath();
  EXPECT_EQ(Str(s), "a/b/c");
  s.ToMSDOSPath().ToPOSIXPath();
  EXPECT_EQ(Str(s), "a/b/c");
}

// ---------------------------------------------------------------- searching and parts

TEST(QENDXUnicodeStringSearch, WholeStringSearches)
{
  const DX s("abcabc");
  EXPECT_EQ(s.FindFirstOf(DX("bc")), 1u);
  // The second argument is the index where the search starts, so the match at 1 is passed over and
  // the one at 4 is found.
  EXPECT_EQ(s.FindFirstOf(DX("bc"), 2), 4u);
  EXPECT_EQ(s.FindFirstOf(DX("cb")), DX::npos); // the whole string, not any of its characters
  EXPECT_EQ(s.FindFirstOf(DX("bc"), 5), DX::npos);
  EXPECT_EQ(s.FindFirstOf(DX("bc"), 1000), DX::npos);
  EXPECT_EQ(s.FindLastOf(DX("bc")), 4u);
  EXPECT_EQ(s.FindLastOf(DX("bc"), DX::npos), 4u);
  EXPECT_EQ(s.FindLastOf(DX("bc"), 6), 4u);
  // The search runs backwards from the given position: from 3 the match at 4 is out of reach and
  // the one at 1 is returned. Positions past the last match, 6 or npos, find 4.
  EXPECT_EQ(s.FindLastOf(DX("bc"), 3), 1u);
  EXPECT_EQ(s.FindLastOf(DX("zz")), DX::npos);
  EXPECT_TRUE(s.Contains(DX("cab")));
  EXPECT_FALSE(s.Contains(DX("cc")));
  EXPECT_TRUE(s.StartsWith(DX("abc")));
  EXPECT_FALSE(s.StartsWith(DX("bc")));
  EXPECT_FALSE(s.StartsWith(DX("abcabcd")));
  EXPECT_TRUE(s.EndsWith(DX("cabc")));
  EXPECT_TRUE(s.EndsWith(s));
  EXPECT_FALSE(s.EndsWith(DX("ab")));
  // A suffix longer than the string must give false before a start is worked out: 2 - 6 in
  // unsigned arithmetic would wrap to a huge index.
  EXPECT_FALSE(DX("bc").EndsWith(s));
  EXPECT_FALSE(DX().StartsWith(DX("a")));
  EXPECT_FALSE(DX().EndsWith(DX("a")));
  const DX u(Cat({kE, "x", kEuro, "x"}).c_str());
  // Indices count characters: the two "x" are at 1 and 3, although their byte offsets are 2 and 6.
  EXPECT_EQ(u.FindFirstOf(DX("x")), 1u);
  EXPECT_EQ(u.FindLastOf(DX("x")), 3u);
  EXPECT_TRUE(u.EndsWith(DX(Cat({kEuro, "x"}).c_str())));
  EXPECT_TRUE(u.StartsWith(DX(kE)));
}

TEST(QENDXUnicodeStringParts, SubStringsCaseAndTokens)
{
  const DX s(Cat({"Ab", kE, "cd"}).c_str());
  // SubString takes a start and a count, SubStringInterval a start and an exclusive end. In
  // "Abécd", (1, 3) gives the three characters from index 1, while the interval (2, 4) gives
  // indices 2 and 3. A start past the end gives an empty string.
  EXPECT_EQ(Str(s.SubString(1, 3)), Cat({"b", kE, "c"}));
  EXPECT_EQ(Str(s.SubString(3)), "cd");
  EXPECT_EQ(Str(s.SubString(9, 2)), "");
  EXPECT_EQ(Str(s.SubStringInterval(2, 4)), Cat({kE, "c"}));
  EXPECT_EQ(Str(s.GetLowerCopy()), Cat({"ab", kE, "cd"}));
  // The literal is split after \x89 because "C" and "D" are hex digits and would otherwise be
  // taken into the escape.
  EXPECT_EQ(Str(s.GetUpperCopy()), "AB\xC3\x89"
                                   "CD");
  EXPECT_EQ(Str(s), Cat({"Ab", kE, "cd"}));

  // Each character of the argument is a delimiter by itself, and empty tokens are dropped, both
  // between ";;" and after the final ",". Text made of delimiters alone therefore gives no tokens
  // at all.
  const auto tokens = DX("a,b;;c,").Tokenize(DX(",;"));
  ASSERT_EQ(tokens.size(), 3u);
  EXPECT_EQ(Str(tokens[0]), "a");
  EXPECT_EQ(Str(tokens[1]), "b");
  EXPECT_EQ(Str(tokens[2]), "c");
  const auto blanks = DX("  one\ttwo\n three ").Tokenize();
  ASSERT_EQ(blanks.size(), 3u);
  EXPECT_EQ(Str(blanks[2]), "three");
  EXPECT_TRUE(DX("").Tokenize().empty());
  EXPECT_TRUE(DX(",,,").Tokenize(DX(",")).empty());
}

// ---------------------------------------------------------------- encodings

TEST(QENDXUnicodeStringEncoding, Utf8RoundTripAndBadInput)
{
  // The result carries a terminating zero, so even the empty string gives one byte. The mixed text
  // below has 1 + 2 + 3 + 4 = 10 bytes and gives 11.
  EXPECT_EQ(DX().ToUTF8(), std::vector<char>{'\0'});
  const std::string mixed = Cat({"a", kE, kEuro, kClef});
  const std::vector<char> bytes = DX(mixed.c_str()).ToUTF8();
  ASSERT_EQ(bytes.size(), mixed.size() + 1);
  EXPECT_EQ(std::string(bytes.data(), bytes.size() - 1), mixed);
  EXPECT_EQ(bytes.back(), '\0');

  // With a pointer, a count of 0 means "up to the terminator". An empty view, by contrast, reads
  // nothing, so an empty range must be passed as a view and not as a pointer with 0.
  EXPECT_EQ(Str(DX::FromUTF8(mixed.c_str(), 0)), mixed);
  // The count is in bytes: 3 takes in "a" and the two bytes of "é".
  EXPECT_EQ(Str(DX::FromUTF8(mixed.c_str(), 3)), Cat({"a", kE}));
  EXPECT_EQ(Str(DX::FromUTF8(std::string_view(mixed))), mixed);
  EXPECT_EQ(Str(DX::FromUTF8(std::string_view(mixed).substr(0, 0))),
            ""); // empty view: nothing read
  EXPECT_EQ(Str(DX::FromUTF8(static_cast<const char*>(nullptr), 5)), "");
  EXPECT_EQ(Str(DX::FromUTF8(static_cast<const char8_t*>(nullptr), 5)), "");
  EXPECT_EQ(Str(DX::FromUTF8(u8"\u00e9t\u00e9", 0)), Cat({kE, "t", kE}));
  EXPECT_EQ(Str(DX::FromUTF8(u8"\u00e9t\u00e9", 3)), Cat({kE, "t"}));
  const std::string withNul("a\0b", 3);
  EXPECT_EQ(DX::FromUTF8(withNul.data(), 3).NumberOfBytes(), 3u); // exactly n bytes

  // Truncated and invalid sequences: one replacement character per undecodable byte.
  const std::string fffd = "\xEF\xBF\xBD";
  struct Case
  {
    std::string in;
    std::string out;
  };
  const Case bad[] = {
      {"a\xC3", "a" + fffd},
      {"\xE2\x82", fffd + fffd},
      {"\xFF", fffd},
      {"\xC0\xAF", fffd + fffd},            // overlong
      {"\xED\xA0\x80", fffd + fffd + fffd}, // surrogate
      {"x\xF0\x9D\x84", "x" + fffd + fffd + fffd},
  };
  for (const Case& c : bad) {
    // The size is passed explicitly; no row is empty, so the special meaning of 0 does not come
    // into play.
    const DX s = DX::FromUTF8(c.in.data(), c.in.size());
    EXPECT_EQ(Str(s), c.out) << "input of " << c.in.size() << " bytes";
  }

  EXPECT_EQ(DX::BuildUTF8Character(kEuro, 3), QENUnicodeChar(U'\u20AC'));
  EXPECT_EQ(DX::BuildUTF8Character(reinterpret_cast<const char8_t*>(kClef), 4),
            QENUnicodeChar(U'\U0001D11E'));
  EXPECT_EQ(DX::BuildUTF8Character("", 0), QENUnicodeChar());
  EXPECT_EQ(DX::BuildUTF8Character(static_cast<const char*>(nullptr), 3), QENUnicodeChar());
  // One character is returned, so a sequence cut short gives a single U+FFFD here, whereas
  // FromUTF8 gives one for each of the two bytes.
  EXPECT_EQ(DX::BuildUTF8Character(kEuro, 2), QENUnicodeChar(U'\uFFFD'));

  const DX orig(mixed.c_str());
  EXPECT_TRUE(orig.AsUTF8() == orig);
}

TEST(QENDXUnicodeStringEncoding, HexadecimalTable)
{
  auto bytes = [](std::initializer_list<int> v) {
    std::vector<unsigned char> r;
    for (int b : v) r.push_back(static_cast<unsigned char>(b));
    return r;
  };
  // An odd number of digits, in the text or in the count, gives an empty vector, as does null.
  // Converted input carries a closing zero byte, so empty text gives one byte and can be told
  // apart from a refusal.
  EXPECT_TRUE(DX::HexToByteArray("414", 0).empty());
  EXPECT_TRUE(DX::HexToByteArray("4142", 3).empty());
  EXPECT_TRUE(DX::HexToByteArray(nullptr, 4).empty());
  EXPECT_EQ(DX::HexToByteArray("4142", 0), bytes({0x41, 0x42, 0x00}));
  // The count limits the digits read: four of them give 41 and 42, and "ff" is left alone.
  EXPECT_EQ(DX::HexToByteArray("4142ff", 4), bytes({0x41, 0x42, 0x00}));
  EXPECT_EQ(DX::HexToByteArray("", 0), bytes({0x00}));
  EXPECT_EQ(DX::HexToByteArray("aBcD", 0), bytes({0xAB, 0xCD, 0x00}));
  EXPECT_EQ(DX::HexToByteArray("4g zz", 4), bytes({0xFF, 0xFF, 0x00})); // non-hex pairs read as 255
  // One bad digit in either place makes the whole pair 255. That is also the value of "ff", so the
  // result alone does not tell bad input from that pair.
  EXPECT_EQ(DX::HexToByte("zz"), 255);
  EXPECT_EQ(DX::HexToByte("z0"), 255);
  EXPECT_EQ(DX::HexToByte("0z"), 255);
  EXPECT_EQ(DX::HexToByte("7f"), 0x7F);
  EXPECT_EQ(DX::HexToByte("A"), 255); // second character is the terminator
  // The first character is already the terminator, so a second one must not be read. Null on the
  // next line gives 0 instead of 255.
  EXPECT_EQ(DX::HexToByte(""), 255);
  EXPECT_EQ(DX::HexToByte(nullptr), 0);

  // The bytes are 48, 69, 00 and 49; the text ends at the zero byte, so the final 49 does not
  // appear.
  EXPECT_EQ(Str(DX::FromHexadecimal("48690049", 0)), "Hi");
  EXPECT_EQ(Str(DX::FromHexadecimal("c3a9", 0)), kE);
  EXPECT_EQ(Str(DX::FromHexadecimal("486", 0)), "");
  EXPECT_EQ(Str(DX::FromHexadecimal(nullptr, 0)), "");
  EXPECT_EQ(Str(DX::FromHexadecimal("c3", 0)), "\xEF\xBF\xBD"); // truncated UTF-8

  // Where char is signed this byte is negative, so both digits have to come from its unsigned
  // value. They are in lower case and followed by a terminator.
  const auto h = DX::ByteToHex('\xA5');
  EXPECT_EQ(h[0], 'a');
  EXPECT_EQ(h[1], '5');
  EXPECT_EQ(h[2], '\0');
  EXPECT_TRUE(DX::ByteArrayToHex(nullptr, 3).empty());
  // The count decides how much is read, so the leading zero byte is converted as well. Three bytes
  // need 2 * 3 + 1 = 7 characters.
  const std::vector<char> hex = DX::ByteArrayToHex("\x00\x0f\xff", 3);
  EXPECT_EQ(std::string(hex.data()), "000fff");
  EXPECT_EQ(hex.size(), 7u);
  EXPECT_EQ(DX::ByteArrayToHex("", 0), std::vector<char>{'\0'});
  // A count whose 2n + 1 digits cannot be held raises the length error before reading anything.
  EXPECT_THROW(DX::ByteArrayToHex("ab", SIZE_MAX / 2 + 1), std::length_error);
  // Unsigned arithmetic would hide the overflow: for the count above, 2n + 1 wraps to 1, a size
  // that can easily be allocated.
  EXPECT_THROW(DX::ByteArrayToHex("ab", SIZE_MAX), std::length_error);

  const std::vector<char> own = DX(Cat({"Hi", kE}).c_str()).ToHexadecimal();
  EXPECT_EQ(std::string(own.data()), "4869c3a9");
  EXPECT_EQ(own.size(), 9u);
  const std::string withNul("a\0b", 3);
  EXPECT_EQ(std::string(DX(std::string_view(withNul)).ToHexadecimal().data()),
            "61"); // up to the first zero
  // Round trip of every byte value pair.
  for (int b = 1; b < 256; ++b) {
    // Negative for values from 128 on where char is signed; the round trip must still give 128 to
    // 255.
    const char c = static_cast<char>(b);
    const auto two = DX::ByteToHex(c);
    EXPECT_EQ(DX::HexToByte(two.data()), b);
  }
}

TEST(QENDXUnicodeStringEncoding, EscapeJson)
{
  const std::string in = Cat({"say \"hi\"/\t", kE, "\\\n\x01\x1f"});
  const std::string expected = Cat({"say \\\"hi\\\"\\/\\u0009", kE, "\\\\\\u000a\\u0001\\u001f"});
  EXPECT_EQ(Str(DX::EscapeJSON(DX(in.c_str()))), expected);
  EXPECT_EQ(Str(DX::EscapeJSON(DX())), "");
  EXPECT_EQ(Str(DX::EscapeJSON(DX(Cat({kClef, kEuro}).c_str()))), Cat({kClef, kEuro}));
  const std::string withNul("a\0b", 3);
  // An embedded zero byte is escaped and the text after it is kept, unlike in ToHexadecimal, which
  // stops there.
  EXPECT_EQ(Str(DX::EscapeJSON(DX(std::string_view(withNul)))), "a\\u0000b");
}

TEST(QENDXUnicodeStringWords, BooleanWords)
{
  // AsBoolean gives false both for "false" and for text that is no boolean word, so IsBoolean is
  // needed to tell the two apart. The whole text has to match: "10" and "true " are refused.
  struct Case
  {
    const char* word;
    bool asBoolean;
    bool isBoolean;
  };
  const Case cases[] = {
      {"true", true, true},   {"1", true, true},
      {"false", false, true}, {"0", false, true},
      {"TRUE", true, true},   {"False", false, true}, // the platform comparison ignores ASCII case
      {"yes", false, false},  {"", false, false},
      {"10", false, false},   {"true ", false, false},
      {"2", false, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(DX(c.word).AsBoolean(), c.asBoolean) << c.word;
    EXPECT_EQ(DX(c.word).IsBoolean(), c.isBoolean) << c.word;
  }
}

// ---------------------------------------------------------------- ISO 8601

TEST(QENDXUnicodeStringDateTime, Iso8601Table)
{
  struct Case
  {
    const char* text;
    bool valid;
    long long epoch;
  };
  // Several rows name this one instant through different offsets. The offset is subtracted from
  // the local time: 19:00 on 31 December with -05:00 is 24:00, that is midnight. For -00:30 the
  // sign must come from the text, as an hour value of 0 cannot carry it. Offsets of -12:00 and
  // +14:00 are accepted, -13:00 and +15:00 refused.
  const long long midnight = Epoch(2020, 1, 1, 0, 0, 0);
  const Case cases[] = {
      {"2021-02-29T10:00:00Z", false, 0}, // not a leap year
      {"2020-02-29T10:00:00Z", true, Epoch(2020, 2, 29, 10, 0, 0)},
      {"2000-02-29T10:00:00Z", true, Epoch(2000, 2, 29, 10, 0, 0)},
      {"1900-02-29T10:00:00Z", false, 0},
      {"2020-01-01T00:00:00", true, midnight}, // no "Z", no offset
      {"2020-01-01T01:30:00+01:30", true, midnight},
      {"2019-12-31T19:00:00-05:00", true, midnight},
      {"2019-12-31T22:30:00-01:30", true, midnight}, // the sign applies to the minutes too
      {"2019-12-31T23:30:00-00:30", true, midnight},
      {"2020-01-01T00:30:00+00:30", true, midnight},
      {"2020-01-01T14:00:00+14:00", true, midnight},
      {"2019-12-31T12:00:00-12:00", true, midnight},
      {"2020-01-01T00:00:00.750Z", true, midnight}, // fractions dropped
      {"2020-01-01T00:00:59.999Z", true, midnight + 59},
      {"2020-01-01T00:00:00ZZ", false, 0},
      {"2020-01-01T00:00:00+15:00", false, 0},
      {"2020-01-01T00:00:00-13:00", false, 0},
      {"2020-01-01T00:00:00+01:60", false, 0},
      {"2020-01-01T00:00:00+01:00Z", false, 0},
      {"2020-01-01T00:00:00+01", false, 0}, // 7 fields
      {"2020-01-01T00:00:60Z", false, 0},
      {"2020-01-01T24:00:00Z", false, 0},
      {"2020-01-01T00:60:00Z", false, 0},
      {"2020-13-01T00:00:00Z", false, 0},
      {"2020-00-01T00:00:00Z", false, 0},
      {"2020-04-31T00:00:00Z", false, 0},
      {"2020-01-32T00:00:00Z", false, 0},
      {"0000-01-01T00:00:00Z", false, 0},
      {"2020-01-01T00:00:-1Z", false, 0},
      {"2020-01-01T00:00:nanZ", false, 0},
      {"2020-01-01T00:00Z", false, 0},
      {"2020-01-01", false, 0},
      {"", false, 0},
      {"garbage", false, 0},
      {"2020-01-01T00:00:00X", false, 0},
      {"99999999999999-01-01T00:00:00Z", false, 0},
  };
  for (const Case& c : cases) {
    // Refused text must also come back with a default time, so no half-read date reaches the
    // caller.
    const auto [time, valid] = QENDXUnicodeStringPeer::Parse(DX(c.text));
    EXPECT_EQ(valid, c.valid) << c.text;
    if (c.valid)
      EXPECT_EQ(time.GetSecondsSinceEpoch(), c.epoch) << c.text;
    else
      EXPECT_EQ(time.GetSecondsSinceEpoch(), QENTime().GetSecondsSinceEpoch()) << c.text;
  }
  // An embedded zero byte ends the scan early: the rest is not accepted.
  const std::string withNul("2020-01-01T00:00:00\0Z", 21);
  // The length 21 counts the 19 characters of the date-time, the zero and the "Z". Cut at the
  // zero, the text would equal the accepted row without "Z", so the reader has to notice that the
  // scan stopped short.
  EXPECT_FALSE(QENDXUnicodeStringPeer::Parse(DX(std::string_view(withNul))).second);
}

// ---------------------------------------------------------------- proxies

TEST(QENDXUnicodeStringProxy, AssignmentRebindsOrStores)
{
  DX s("abc");
  DX t("xyz");
  QENDXUnicodeChar p = s[0];
  p = t[1]; // rebinds the proxy
  EXPECT_EQ(Str(s), "abc");
  EXPECT_EQ(p.GetString(), &t);
  EXPECT_EQ(p.GetIndex(), 1u);
  EXPECT_EQ(p.GetChar(), QENUnicodeChar('y'));

  s[0] = t[1]; // rebinds the temporary proxy s[0]: the string is left alone
  EXPECT_EQ(Str(s), "abc");
  // GetChar makes the right side a character instead of a proxy, and this alone turns the
  // assignment from a rebinding into a store.
  s[0] = t[1].GetChar(); // stores the character
  EXPECT_EQ(Str(s), "ybc");
  s[1] = 'Q';
  EXPECT_EQ(Str(s), "yQc");
  s[2].SetChar(QENUnicodeChar(U'\u20AC'));
  EXPECT_EQ(Str(s), Cat({"yQ", kEuro}));
  EXPECT_EQ(s.Size(), 3u);
  s[std::int32_t{0}] = QENUnicodeChar(U'\u00E9');
  EXPECT_EQ(Str(s), Cat({kE, "Q", kEuro}));
  s[2] = 'z'; // a multi-byte character replaced by one byte
  EXPECT_EQ(Str(s), Cat({kE, "Qz"}));

  // The proxy keeps no copy: it reads the current character.
  QENDXUnicodeChar q = s[1];
  s[1] = 'R';
  EXPECT_EQ(q.GetChar(), QENUnicodeChar('R'));
  EXPECT_EQ(*q, QENUnicodeChar('R'));
  const QENUnicodeChar converted = q;
  EXPECT_EQ(converted, QENUnicodeChar('R'));

  EXPECT_TRUE(q == 'R');
  EXPECT_TRUE(q == QENUnicodeChar('R'));
  EXPECT_FALSE(q == t[1]);
  EXPECT_TRUE(s[0] == QENUnicodeChar(U'\u00E9'));
  // Proxies compare by the characters they read, so two that refer to different strings can be
  // equal.
  EXPECT_TRUE(s[0] == DX(kE)[0]);
  EXPECT_TRUE(s[0] == '\xE9'); // a char reads as a code point U+0000..U+00FF
  EXPECT_FALSE(s[0] == 'e');

  const DX& cs = s;
  EXPECT_EQ(cs[std::uint64_t{1}].GetChar(), QENUnicodeChar('R'));
  EXPECT_EQ(cs[99].GetChar(), QENUnicodeChar()); // out of range: the platform's default
}

TEST(QENDXUnicodeStringProxy, NullStringGivesDefaultsAndStoresNothing)
{
  QENDXUnicodeChar p;
  EXPECT_EQ(p.GetChar(), QENUnicodeChar());
  EXPECT_EQ(*p, QENUnicodeChar());
  EXPECT_TRUE(p == QENUnicodeChar());
  // Without a string there is nowhere to store, so each of these writes must be ignored and the
  // proxy keeps reading the default character.
  p = 'x';
  p = QENUnicodeChar(U'y');
  p.SetChar(QENUnicodeChar(U'z'));
  EXPECT_EQ(p.GetChar(), QENUnicodeChar());
  QENDXUnicodeChar q(nullptr, 7);
  // The indices differ, 0 or otherwise, from 7 without effect: both proxies read the default
  // character.
  EXPECT_TRUE(p == q);
}

// ---------------------------------------------------------------- iterators

static_assert(std::random_access_iterator<DX::IteratorImpl<1>>);
static_assert(std::random_access_iterator<DX::IteratorImpl<0>>);
// Algorithms that choose their method by iterator category look at this tag, so it is checked
// besides the concept.
static_assert(std::is_same_v<std::iterator_traits<DX::IteratorImpl<0>>::iterator_category,
                             std::random_access_iterator_tag>);
static_assert(
    std::is_same_v<std::iterator_traits<DX::IteratorImpl<1>>::value_type, QENUnicodeChar>);

TEST(QENDXUnicodeStringIterator, StandardAlgorithmsAndRangeFor)
{
  DX s(Cat({"a1", kE, "b22", kEuro}).c_str());
  const DX& cs = s;

  std::u32string seen;
  for (QENUnicodeChar c : cs) seen += c.GetCode();
  EXPECT_EQ(seen, U"a1\u00E9b22\u20AC");
  seen.clear();
  // Iterating the modifiable string yields proxies, hence GetChar; the const string above yields
  // the characters themselves.
  for (auto c : s) seen += c.GetChar().GetCode();
  EXPECT_EQ(seen, U"a1\u00E9b22\u20AC");

  EXPECT_EQ(std::count_if(cs.begin(), cs.end(), [](QENUnicodeChar c) { return c.IsDigit(); }), 3);
  EXPECT_EQ(std::count_if(s.begin(), s.end(),
                          [](const QENDXUnicodeChar& c) { return c.GetChar().IsDigit(); }),
            3);
  const auto it =
      std::find_if(cs.cbegin(), cs.cend(), [](QENUnicodeChar c) { return !c.IsASCII(); });
  ASSERT_NE(it, cs.cend());
  EXPECT_EQ(it - cs.cbegin(), 2);
  EXPECT_EQ(*it, QENUnicodeChar(U'\u00E9'));
  // Seven characters, although the text has ten bytes.
  EXPECT_EQ(std::distance(s.begin(), s.end()), 7);
  EXPECT_EQ(std::find(cs.begin(), cs.end(), QENUnicodeChar(U'z')), cs.end());
  EXPECT_EQ(cs.end()[-1], QENUnicodeChar(U'\u20AC'));

  // Reverse order through std::reverse_iterator.
  std::u32string back;
  for (auto r = std::make_reverse_iterator(cs.end()); r != std::make_reverse_iterator(cs.begin());
       ++r)
    back += (*r).GetCode();
  EXPECT_EQ(back, U"\u20AC22b\u00E91a");

  // Writing through the modifiable iterator.
  for (auto w = s.begin(); w != s.end(); ++w)
    if ((*w).GetChar().IsDigit()) *w = '#';
  EXPECT_EQ(Str(s), Cat({"a#", kE, "b##", kEuro}));
  // The replacement is a character, so the assignment inside the algorithm stores it. An algorithm
  // that assigns one dereferenced element to another would only rebind a temporary proxy and leave
  // the text alone.
  std::replace_if(
      s.begin(), s.end(), [](const QENDXUnicodeChar& c) { return c == '#'; }, QENUnicodeChar('0'));
  EXPECT_EQ(Str(s), Cat({"a0", kE, "b00", kEuro}));

  DX::IteratorImpl<1> converted = s.begin();
  EXPECT_EQ(converted, cs.begin());
  EXPECT_TRUE(cs.begin() < cs.end());
  const DX empty;
  EXPECT_EQ(empty.begin(), empty.end());
}

// ---------------------------------------------------------------- concurrent reads

TEST(QENDXUnicodeStringConcurrent, ManyThreadsReadOneString)
{
  const DX shared(Cat({"/data/r", kE, "sults/part10_", kEuro, "/frame_001_v2.tar.gz"}).c_str());
  const DX other("/data/results/part9/frame_001_v2.tar.gz");
  // The expected values are worked out on one thread before the others start, and each thread then
  // has to get the same results.
  const std::uint64_t hash = shared.GetHash();
  const bool less = other < shared;
  const std::string file = Str(shared.GetPathFilename());
  const std::string dir = Str(shared.GetPathDirectory());
  const std::string hex(shared.ToHexadecimal().data());
  const std::string json = Str(DX::EscapeJSON(shared));
  const auto tokens = shared.Tokenize(DX("/"));
  const long digits =
      std::count_if(shared.begin(), shared.end(), [](QENUnicodeChar c) { return c.IsDigit(); });

  std::vector<std::thread> threads;
  // One slot for each thread, so no two threads write the same element and no lock is needed.
  std::vector<int> failures(8, 0);
  for (int t = 0; t < 8; ++t) {
    // The index is captured by value because the loop variable changes while the threads run. All
    // the rest is captured by reference and has to outlive them.
    threads.emplace_back([&, t] {
      for (int k = 0; k < 300; ++k) {
        int bad = 0;
        bad += shared.GetHash() != hash;
        bad += (other < shared) != less;
        bad += (shared < other) == less;
        bad += Str(shared.GetPathFilename()) != file;
        bad += Str(shared.GetPathDirectory()) != dir;
        bad += std::string(shared.ToHexadecimal().data()) != hex;
        bad += Str(DX::EscapeJSON(shared)) != json;
        bad += shared.Tokenize(DX("/")).size() != tokens.size();
        bad += std::count_if(shared.begin(), shared.end(),
                             [](QENUnicodeChar c) { return c.IsDigit(); }) != digits;
        // "/data/r" fills indices 0 to 6, so index 7 is the "é".
        bad += shared[7].GetChar() != QENUnicodeChar(U'\u00E9');
        bad += !shared.EndsWith(DX(".gz")) || !shared.Contains(DX("part10"));
        bad += std::string_view(shared) != shared.View();
        bad += DX::PATH_SEPARATOR != "/";
        // Each thread changes a copy of its own while the others go on reading the shared string,
        // so the change must not show through in the original.
        DX copy(shared);
        copy /= DX("x");
        bad += !copy.EndsWith(DX("gz/x"));
        failures[static_cast<std::size_t>(t)] += bad;
      }
    });
  }
  // The joins must come before the slots are read and before the captured locals are destroyed. A
  // std::thread destroyed while still joinable would end the program.
  for (auto& th : threads) th.join();
  for (int f : failures) EXPECT_EQ(f, 0);
}

} // namespace
