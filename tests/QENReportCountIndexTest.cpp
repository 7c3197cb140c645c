// The count path's type index: many types (the index grows several times), types that share
// their first bytes or differ only past eight bytes, and a list handed out and reordered while
// counting goes on.
#include <gtest/gtest.h>

#include <string>

#include "QENCollections.h"
#include "QENReport.h"
#include "QENReportByType.h"
#include "QENTestScopes.h"
#include "QENUnicodeString.h"

namespace
{

using qentest::ScopedEnv;

class QENReportCountIndexTest : public ::testing::Test
{
protected:
  ScopedEnv _stats{"QENDXStats", std::nullopt};
  ScopedEnv _ktf{"QENDXKTFTools", std::nullopt};
};

// Names of varied lengths whose differences sit before, at and after the first eight bytes.
std::string TypeName(int k)
{
  switch (k % 4) {
  case 0: return "T" + std::to_string(k);
  case 1: return "ENTITY_TYPE_" + std::to_string(k);
  case 2: return std::to_string(k) + "_FACE";
  default: return "LONG_PREFIX_SHARED_BY_MANY_TYPES_" + std::to_string(k) + "_END";
  }
}

TEST_F(QENReportCountIndexTest, EveryTypeKeepsItsOwnCountsAcrossGrowth)
{
  constexpr int kTypes = 3000;
  QENReport r;
  for (int pass = 1; pass <= 3; ++pass)
    for (int k = 0; k < kTypes; ++k)
      r.PutReport(QENUnicodeString(TypeName(k).c_str()), 1 + k % 6, pass);
  EXPECT_EQ(r.GetEntityClasses(), kTypes);
  for (int k = 0; k < kTypes; k += 7) {
    const QENUnicodeString type(TypeName(k).c_str());
    EXPECT_EQ(r.GetReport(type, 1 + k % 6), 6) << TypeName(k);
    EXPECT_EQ(r.GetReport(type, 1 + (k + 1) % 6), 0) << TypeName(k);
  }
  // The records are in first-count order, one per type.
  const QENListPtrQENReportByType* list = r.GetListOfReportByType();
  ASSERT_NE(list, nullptr);
  ASSERT_EQ(list->Size(), kTypes);
  for (int k = 0; k < kTypes; k += 97)
    EXPECT_EQ((*list)[k + 1]->GetTyp(), QENUnicodeString(TypeName(k).c_str()));
}

TEST_F(QENReportCountIndexTest, CountsFollowTheRecordsAfterTheCallerSortsTheList)
{
  constexpr int kTypes = 200;
  QENReport r;
  for (int k = kTypes - 1; k >= 0; --k) r.PutReport(QENUnicodeString(TypeName(k).c_str()), 1, 1);
  QENListPtrQENReportByType* list = r.GetListOfReportByType();
  ASSERT_NE(list, nullptr);
  list->QuickSort(&QENReportByType::TypeCompare); // same size: only the positions moved
  for (int k = 0; k < kTypes; ++k) r.PutReport(QENUnicodeString(TypeName(k).c_str()), 1, 2);
  EXPECT_EQ(r.GetEntityClasses(), kTypes);
  for (int k = 0; k < kTypes; ++k)
    EXPECT_EQ(r.GetReport(QENUnicodeString(TypeName(k).c_str()), 1), 3) << TypeName(k);
}

// The report's own sort (also run by WriteReport and GetFinalReport) moves the records without
// handing the list out: counting afterwards still finds every type.
TEST_F(QENReportCountIndexTest, CountsFollowTheRecordsAfterTheReportSortsItsList)
{
  constexpr int kTypes = 200;
  QENReport r;
  for (int k = kTypes - 1; k >= 0; --k) r.PutReport(QENUnicodeString(TypeName(k).c_str()), 1, 1);
  r.SortReport();
  for (int k = 0; k < kTypes; ++k) r.PutReport(QENUnicodeString(TypeName(k).c_str()), 1, 2);
  EXPECT_EQ(r.GetEntityClasses(), kTypes);
  for (int k = 0; k < kTypes; ++k)
    EXPECT_EQ(r.GetReport(QENUnicodeString(TypeName(k).c_str()), 1), 3) << TypeName(k);
}

} // namespace
