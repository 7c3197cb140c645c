// The PLM batch table filled by WriteReport, its row operations, and the inert XML report.
#include <gtest/gtest.h>

#include <string>

#include "QENDXGlobalResult.h"
#include "QENDXPLMReport.h"
#include "QENDXXmlReport.h"
#include "QENGolden.h"
#include "QENReport.h"
#include "QENTestScopes.h"

// This struct stands at global scope, outside the anonymous namespace below, so its name has
// external linkage and a class in a header can refer to it.
struct QENDXXmlReportPeer
{
  // The checks are chained with &&, so the first one that fails skips the rest and the caller sees
  // only false. AddQuotes has to hand back "a b" unchanged, although the text contains a space.
  static bool PrivateOperationsAreInert(QENDXXmlReport& x)
  {
    const QENUnicodeString t("t");
    return x.ApplyXSLT(t, t, t) == E_FAIL && x.CreateTranslatedMessageSection() == E_FAIL &&
           x.WriteSummaryTotal() == E_FAIL && x.AddQuotes(QENUnicodeString("a b")) == "a b" &&
           x.GetReportPath().IsEmpty();
  }
};

namespace
{

using qentest::ScopedEnv;
using qentest::TempDir;

class QENDXPLMReportTest : public ::testing::Test
{
protected:
  // Members are built in this order before the test body and destroyed in reverse after TearDown,
  // so the environment scopes and the directory are still in place when the table is deleted.
  ScopedEnv _stats{"QENDXStats", std::nullopt};
  ScopedEnv _ktf{"QENDXKTFTools", std::nullopt};
  TempDir _dir{"plm"};
  // The table is reached through static functions and would outlive the test. Without this call,
  // rows of one test would be counted in the next one, and the test that expects a null table
  // could fail. It also runs when no table was made.
  void TearDown() override { QENDXPLMReport::DeleteGlobalResult(); }

  // One report of the batch: counts, then the summary.
  void Translate(const std::string& name, int ok, int ko, int unsupported)
  {
    // The report is local to the call, so nothing carries over from one report to the next except
    // what the batch table keeps.
    QENReport report;
    report.InitReport(QENUnicodeString((_dir / name).c_str()),
                      QENUnicodeString(("/data/" + name + ".stp").c_str()),
                      QENUnicodeString(("/out/" + name + ".QENPart").c_str()));
    // The last argument is the count. FACE, EDGE and the first CURVE take theirs from the
    // parameters and the other four are fixed: Translate("bracket", 12, 1, 2) puts 12 faces, 1
    // edge and 2 curves, then always 1, 2, 3 and 4.
    report.PutReport("FACE", 1, ok);
    report.PutReport("EDGE", 0, ko);
    report.PutReport("CURVE", 3, unsupported);
    report.PutReport("CURVE", 4, 1);
    report.PutReport("POINT", 5, 2);
    report.PutReport("SOLID", 2, 3);
    report.PutReport("SHELL", 6, 4);
    // The report is given no pointer to the table. It adds a row only if CreateGlobalResult ran
    // before this call.
    report.WriteReport();
  }

  // The table as text: one line per row, the file name and its diagnostics.
  static std::string Rows(const QENDXPLMReport& plm)
  {
    std::string text;
    // Positions run from 1 to GetNbRow() inclusive, not from 0.
    for (int i = 1; i <= plm.GetNbRow(); ++i) {
      QENDXGlobalResult* row = nullptr;
      EXPECT_EQ(plm.GetRow(i, row), S_OK);
      QENUnicodeString name;
      row->GetFileName(name);
      text += std::to_string(i) + " " + name.ConvertToChar();
      // The pointer can stay null, because a row has no diagnostics list until its first value is
      // appended. The loop condition therefore tests it before asking for the size.
      QENListValQENUnicodeString* diags = nullptr;
      row->GetDiags(diags);
      for (int d = 1; diags && d <= diags->Size(); ++d)
        text += std::string(" ") + (*diags)[d].ConvertToChar();
      text += "\n";
    }
    return text;
  }
};

TEST_F(QENDXPLMReportTest, WithoutTheTableReportsAddNoRows)
{
  Translate("alone", 1, 0, 0);
  EXPECT_EQ(QENDXPLMReport::GetGlobalResult(), nullptr);
}

TEST_F(QENDXPLMReportTest, ABatchOfThreeReportsGivesThreeRowsInOrder)
{
  QENDXPLMReport* plm = QENDXPLMReport::CreateGlobalResult();
  ASSERT_NE(plm, nullptr);
  // A second create returns the table that already exists and does not replace it with an empty
  // one.
  EXPECT_EQ(QENDXPLMReport::CreateGlobalResult(), plm);
  EXPECT_EQ(plm->GetNbRow(), 0);
  Translate("bracket", 12, 1, 2);
  Translate("housing", 40, 0, 0);
  Translate("shaft", 7, 3, 5);
  EXPECT_TRUE(qentest::MatchesGolden("report/plm_rows.txt", Rows(*plm)));
}

TEST_F(QENDXPLMReportTest, RowPositionsOutsideTheTableChangeNothing)
{
  QENDXPLMReport* plm = QENDXPLMReport::CreateGlobalResult();
  Translate("a", 1, 0, 0);
  Translate("b", 2, 0, 0);
  // This marker pointer is compared and never dereferenced. It shows that a failed GetRow leaves
  // the caller's pointer as it was instead of setting it to null.
  QENDXGlobalResult* untouched = reinterpret_cast<QENDXGlobalResult*>(0x1);
  // With two rows, 0 lies just below the first position and 3 just above the last.
  for (const int position : {0, -1, 3, 1000}) {
    EXPECT_EQ(plm->GetRow(position, untouched), E_FAIL) << position;
    EXPECT_EQ(untouched, reinterpret_cast<QENDXGlobalResult*>(0x1));
    EXPECT_EQ(plm->RemoveRowFromPosition(position), E_FAIL) << position;
  }
  EXPECT_EQ(plm->GetNbRow(), 2);

  // Removing hands the table's reference to the caller, who releases the row.
  QENDXGlobalResult* first = nullptr;
  ASSERT_EQ(plm->GetRow(1, first), S_OK);
  // The count of 1 is the table's own reference: GetRow adds none, so a row fetched this way is
  // borrowed until it is removed.
  EXPECT_EQ(first->GetRefCount(), 1u);
  EXPECT_EQ(plm->RemoveRowFromPosition(1), S_OK);
  EXPECT_EQ(plm->GetNbRow(), 1);
  QENUnicodeString name;
  first->GetFileName(name);
  EXPECT_EQ(std::string(name.ConvertToChar()), "a");
  first->Release();
  plm->Add(nullptr); // nothing
  EXPECT_EQ(plm->GetNbRow(), 1);
}

TEST(QENDXGlobalResultTest, DiagnosticsAreCreatedByTheFirstValue)
{
  auto* row = new QENDXGlobalResult();
  // The start value is not null, so the null read back below must have been written by GetDiags,
  // which succeeds even without a list.
  QENListValQENUnicodeString* diags = reinterpret_cast<QENListValQENUnicodeString*>(0x1);
  EXPECT_EQ(row->GetDiags(diags), S_OK);
  EXPECT_EQ(diags, nullptr);
  EXPECT_EQ(row->AppendDiagValue(QENUnicodeString("5")), S_OK);
  EXPECT_EQ(row->AppendDiagValue(QENUnicodeString("6")), S_OK);
  row->GetDiags(diags);
  ASSERT_NE(diags, nullptr);
  EXPECT_EQ(diags->Size(), 2);
  row->Release();
}

TEST(QENDXXmlReportTest, EveryOperationIsInert)
{
  QENDXXmlReport* x = QENDXXmlReport::GetInstanceXmlReport();
  EXPECT_EQ(QENDXXmlReport::GetInstanceXmlReport(), x);
  const QENUnicodeString t("t");
  EXPECT_EQ(x->InitXMLReport(t, t, t, t), E_FAIL);
  EXPECT_EQ(x->AddGlobalSummaryLine(t, t, 1, 2, 3, 4, 5, 6), E_FAIL);
  EXPECT_EQ(x->OpenPSElement(t, t), E_FAIL);
  EXPECT_EQ(x->CloseCurrentGeometryReference(), E_FAIL);
  EXPECT_EQ(x->WriteXMLReport(), E_FAIL);
  // Inert does not mean one result for all operations: the two Generate calls report S_OK, while
  // the building and writing calls around them report E_FAIL.
  EXPECT_EQ(x->GenerateHTMLReport(), S_OK);
  EXPECT_EQ(x->GenerateERRandRPTReports(), S_OK);
  EXPECT_EQ(x->GetCurLevel(), 0);
  EXPECT_TRUE(QENDXXmlReportPeer::PrivateOperationsAreInert(*x));
  QENDXXmlReport copy(*x);
  EXPECT_EQ(copy.GetCurLevel(), 0);
  QENDXXmlReport::DeleteInstance();
  QENDXXmlReport::DeleteInstance(); // nothing left to delete
}

} // namespace
