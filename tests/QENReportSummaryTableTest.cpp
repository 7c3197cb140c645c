// QENReport::FormatSummaryTable: the summary table as a string, without a report file, and the
// same bytes as WriteReport writes.
#include <gtest/gtest.h>

#include <string>

#include "QENMsgCatalog.h"
#include "QENReport.h"
#include "QENTestScopes.h"

namespace
{

using qentest::ReadFile;
using qentest::ScopedEnv;
using qentest::TempDir;

class QENReportSummaryTableTest : public ::testing::Test
{
protected:
  ScopedEnv _stats{"QENDXStats", std::nullopt};
  ScopedEnv _ktf{"QENDXKTFTools", std::nullopt};
  TempDir _dir{"summarytable"};
};

// One blank and (sum of the column widths + 3 per column - 1) hyphens: widths 11, 2, 6, 11, 11,
// 11 and 7 give 79.
const std::string kRule = " " + std::string(79, '-') + "\n";

TEST_F(QENReportSummaryTableTest, TableOfTheCountsWithoutAFile)
{
  QENReport r;
  r.PutReport("FACE", 1, 12);
  r.PutReport("FACE", -1, 2); // ko topology and ko geometry share the Failed column
  r.PutReport("FACE", 0, 1);
  r.PutReport("EDGE", 4, 3);              // unsupported child: Unsupported
  r.PutReport("EDGE", 42, 1);             // out of range: ko geometry
  r.PutReport(QENReport::JoinType, 1, 5); // the join results are not a row
  r.PutReport("EDGE", 6, 1);
  r.PutReport("VERTEX", 2, 1000);

  const std::string expected =
      kRule +
      "| Entity type | OK | Failed | Unsupported | Out of size | Degenerated | Invalid | \n" +
      kRule +
      "| FACE        | 12 |      3 |           0 |           0 |           0 |       0 | \n"
      "| EDGE        |  0 |      1 |           3 |           0 |           0 |       1 | \n"
      "| VERTEX      |  0 |      0 |           0 |           0 |        1000 |       0 | \n" +
      kRule +
      "| Total       | 12 |      4 |           3 |           0 |        1000 |       1 | \n"
      "\n" +
      kRule + "\n";
  EXPECT_EQ(r.FormatSummaryTable(), expected);
  // Nothing changed: the join record is still counted, and a second call gives the same table.
  EXPECT_EQ(r.GetEntityClasses(), 4);
  EXPECT_EQ(r.GetReport(QENReport::JoinType, 1), 5);
  EXPECT_EQ(r.FormatSummaryTable(), expected);
}

TEST_F(QENReportSummaryTableTest, WithoutRecordsTheTableHasHeadersAndZeroTotals)
{
  QENReport r;
  const std::string table = r.FormatSummaryTable();
  EXPECT_NE(table.find("| Entity type | OK | Failed |"), std::string::npos) << table;
  EXPECT_NE(table.find("| Total       |  0 |      0 |"), std::string::npos) << table;
}

TEST_F(QENReportSummaryTableTest, WriteReportWritesTheSameTable)
{
  QENReport r;
  r.InitReport(QENUnicodeString((_dir / "run").c_str()), "/data/run.stp", "/out/run.QENPart");
  r.PutReport("e1", "B_SPLINE_SURFACE", nullptr, 1, 1, 0);
  r.PutReport("e2", "ADVANCED_FACE", nullptr, 5, 1, 0);
  r.PutReport("j", QENReport::JoinType, nullptr, 0, 2, 0);
  r.SortReport(); // WriteReport sorts the types first
  const std::string table = r.FormatSummaryTable();
  r.WriteReport();
  r.FlushReport();
  const std::string file = ReadFile((_dir / "run.rpt").c_str());
  const std::size_t at = file.find(table);
  ASSERT_NE(at, std::string::npos) << "table:\n" << table << "file:\n" << file;
  EXPECT_EQ(file.find(table, at + 1), std::string::npos);
  // The join results follow the table.
  EXPECT_NE(file.find("Join", at + table.size()), std::string::npos);
}

TEST_F(QENReportSummaryTableTest, MissingCatalogGivesNoTable)
{
  TempDir empty("summarynocatalog");
  QENMsgCatalog::ResetCacheForTest();
  {
    ScopedEnv path("QENMsgCatalogPath", empty.Path().string());
    QENReport r;
    r.PutReport("T", 1, 1);
    EXPECT_EQ(r.FormatSummaryTable(), "");
  }
  QENMsgCatalog::ResetCacheForTest();
}

} // namespace
