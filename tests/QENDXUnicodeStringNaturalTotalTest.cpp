// The total natural order used for sorting: it keeps every verdict of the natural operator<, and
// it is a strict weak ordering where operator< is not.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "QENDXUnicodeString.h"

namespace
{

int Cmp(const std::string& a, const std::string& b)
{
  return QENDXUnicodeString::CompareNaturalTotal(a, b);
}

TEST(QENDXUnicodeStringNaturalTotalTest, OrdersFileNamesNaturally)
{
  // As the natural operator< orders them: at equal numbers the shorter name first ("file10b"
  // before "file10.txt"), and a number beyond 64 bits reads as 0.
  const std::vector<std::string> sorted = {
      "",        "file1.txt",  "file01.txt",  "file2.txt",
      "file10b", "file10.txt", "file10a.txt", "img99999999999999999999",
      "img9",    "img010",     "x",           "\xc3\xa9t\xc3\xa9" /* ete */};
  for (std::size_t i = 0; i < sorted.size(); ++i)
    for (std::size_t j = 0; j < sorted.size(); ++j) {
      const int expected = i < j ? -1 : i > j ? 1 : 0;
      const int got = Cmp(sorted[i], sorted[j]);
      EXPECT_EQ((got > 0) - (got < 0), expected)
          << '"' << sorted[i] << "\" vs \"" << sorted[j] << '"';
    }
}

TEST(QENDXUnicodeStringNaturalTotalTest, OrdersWhereTheNaturalOperatorSeesNoOrder)
{
  // Under operator<, "01" is unordered with both "1a" and "1b", yet "1a" < "1b": sorting with it
  // is undefined. The total order puts the shorter run sequence first.
  const QENDXUnicodeString a("1a"), zero("01"), b("1b");
  ASSERT_FALSE(a < zero);
  ASSERT_FALSE(zero < a);
  ASSERT_FALSE(b < zero);
  ASSERT_FALSE(zero < b);
  ASSERT_TRUE(a < b);
  EXPECT_LT(Cmp("01", "1a"), 0);
  EXPECT_LT(Cmp("01", "1b"), 0);
  EXPECT_LT(Cmp("1a", "1b"), 0);
}

TEST(QENDXUnicodeStringNaturalTotalTest, KeepsTheNaturalVerdictsAndIsTransitiveOnRandomNames)
{
  std::mt19937 random(24);
  const std::vector<std::string> pieces = {"0", "1", "9", "00",       "a",
                                           "b", "-", ".", "\xc3\xa9", "12"};
  std::vector<std::string> names;
  for (int n = 0; n < 600; ++n) {
    std::string s;
    const int parts = static_cast<int>(random() % 5);
    for (int p = 0; p < parts; ++p) s += pieces[random() % pieces.size()];
    names.push_back(s);
  }
  for (const std::string& x : names)
    for (const std::string& y : names) {
      const int c = Cmp(x, y);
      ASSERT_EQ((c > 0) - (c < 0), -((Cmp(y, x) > 0) - (Cmp(y, x) < 0))) << x << " / " << y;
      ASSERT_EQ(c == 0, x == y) << x << " / " << y;
      if (QENDXUnicodeString(x) < QENDXUnicodeString(y)) {
        ASSERT_LT(c, 0) << x << " / " << y;
      }
    }
  std::vector<std::string> sorted = names;
  std::sort(sorted.begin(), sorted.end(),
            [](const std::string& x, const std::string& y) { return Cmp(x, y) < 0; });
  // A sort by a strict weak ordering leaves every pair in order, not only neighbours.
  for (std::size_t i = 0; i < sorted.size(); ++i)
    for (std::size_t j = i + 1; j < sorted.size(); ++j)
      ASSERT_LE(Cmp(sorted[i], sorted[j]), 0) << sorted[i] << " / " << sorted[j];
}

} // namespace
