// QENDXTvp's area tolerance from QENDXTol1TVP. The tolerance is fixed by the first comparison of
// the process, so this suite is a program of its own with one test, which makes that comparison.
#include <gtest/gtest.h>

#include <clocale>
#include <string>

#include "QENDXTvp.h"
#include "QENErrTool.h"
#include "QENTestScopes.h"

namespace
{

using qentest::ScopedEnv;

QENDXTvp Area(double area) { return QENDXTvp(-1, -1, nullptr, nullptr, area, 0.0, nullptr); }

// Restores the process locale at scope end.
struct ScopedLocale
{
  std::string saved = std::setlocale(LC_ALL, nullptr);
  ~ScopedLocale() { std::setlocale(LC_ALL, saved.c_str()); }
};

TEST(QENDXTvpTolerance, ReadAtTheFirstComparisonAsACNumberThenFixed)
{
  SetStaticReport(nullptr);
  ScopedLocale locale;
  // A locale whose decimal separator is a comma, when the machine has one: the variable is still
  // read with a point.
  std::setlocale(LC_ALL, "de_DE.UTF-8");

  {
    // Not a number: tolerance 0, so only the relative test is left, and the next comparison reads
    // the variable again.
    ScopedEnv tolerance("QENDXTol1TVP", "abc");
    EXPECT_EQ(Area(1.0).Compare(Area(1.004), ""), 0);
  }
  {
    ScopedEnv tolerance("QENDXTol1TVP", "0.05");
    EXPECT_EQ(Area(1.0).Compare(Area(1.04), ""), 1); // 4 % off, 0.04 mm2 below 0.05
    EXPECT_EQ(Area(1.0).Compare(Area(1.06), ""), 0);
  }
  {
    // Fixed from now on.
    ScopedEnv tolerance("QENDXTol1TVP", "1");
    EXPECT_EQ(Area(1.0).Compare(Area(1.5), ""), 0);
    EXPECT_EQ(Area(1.0).Compare(Area(1.04), ""), 1);
  }
}

} // namespace
