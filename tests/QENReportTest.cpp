// QENReport and QENReportByType: counting rules, the header, detail lines, the summary table and
// its width rules (golden files), bad input and a missing catalog.
#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "QENCollections.h"
#include "QENDXStats.h"
#include "QENDXUnicodeString.h"
#include "QENGolden.h"
#include "QENMsgCatalog.h"
#include "QENReport.h"
#include "QENReportByType.h"
#include "QENTestScopes.h"

namespace
{

using qentest::MaskedReport;
using qentest::MatchesGolden;
using qentest::ReadFile;
using qentest::ScopedEnv;
using qentest::TempDir;

// Feeds records to QENReport and checks the result in two ways: through the count getters, or by
// comparing the text of the report file. In the file tests InitReport opens a file under the
// fixture's temporary directory, PutReport and the message calls add lines, WriteReport adds the
// summary, and Contents flushes and reads it all back. The conversion status is read through the
// class as well as through an object, and a fresh report reads -1 again, so the tests build their
// own report. Lists and count collections are indexed from 1, plain arrays from 0.
class QENReportTest : public ::testing::Test
{
protected:
  // Statistics off, so that no statistics section or tool-level line depends on the caller.
  ScopedEnv _stats{"QENDXStats", std::nullopt};
  ScopedEnv _ktf{"QENDXKTFTools", std::nullopt};
  TempDir _dir{"report"};

  // A base path has no extension: InitReport adds ".rpt" to it.
  QENUnicodeString Base(const std::string& name) const
  {
    return QENUnicodeString((_dir / name).c_str());
  }
  std::string BasePath(const std::string& name) const { return _dir / name; }
  // The flush comes first because lines may still be buffered while the report is open. The path
  // is asked of the report, not rebuilt from the base name, since InitReport may have replaced
  // characters in it.
  std::string Contents(QENReport& r) const
  {
    r.FlushReport();
    QENUnicodeString path;
    r.GetReportPath(path);
    return ReadFile(path.ConvertToChar());
  }
};

// ---- counts ------------------------------------------------------------------------------------

TEST_F(QENReportTest, CountsAddUpUnderOneRecordPerType)
{
  QENReport r;
  // The record list does not exist until a type is first counted, so a caller must test the
  // pointer before using it.
  EXPECT_EQ(r.GetListOfReportByType(), nullptr);
  EXPECT_EQ(r.GetEntityClasses(), 0);
  EXPECT_EQ(r.PutReport("e1", "FACE", nullptr, 1, 3, 0), S_OK);
  EXPECT_EQ(r.PutReport("e2", "FACE", nullptr, 1, 4, 0), S_OK);
  // Both calls add to one FACE record: 3 + 4 = 7, and the class count below stays 1.
  EXPECT_EQ(r.GetReport("FACE", 1), 7);
  EXPECT_EQ(r.GetEntityClasses(), 1);
  r.PutReport("EDGE", 2, 5);
  EXPECT_EQ(r.GetEntityClasses(), 2);
  EXPECT_EQ(r.GetReport("EDGE", 2), 5);
  EXPECT_EQ(r.GetReport("NONE", 1), 0);
  EXPECT_EQ(r.GetReport("", 1), 0);
}

// A status outside -1 to 6 is counted as 0, ko geometry: 7, 9, -2 and both int limits land there.
// Alone, statuses 1, 3 and 4 give conversion 1, so an unsupported element does not fail the
// conversion; the others in the table give 0.
TEST_F(QENReportTest, EachStatusFeedsItsCounterAndTheConversionStatus)
{
  struct Case
  {
    int status;
    int readAs;
    int conversion;
  };
  // readAs: the GetReport code under which the count shows; conversion after this status alone.
  const Case cases[] = {
      {1, 1, 1}, {2, 2, 0}, {3, 3, 1}, {4, 4, 1},  {-1, -1, 0},     {5, 5, 0},       {6, 6, 0},
      {0, 0, 0}, {7, 0, 0}, {9, 0, 0}, {-2, 0, 0}, {INT_MAX, 0, 0}, {INT_MIN, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.status);
    // A new report for each case: a 0 in the conversion status stays, so a failing case would
    // otherwise decide the result of the next ones.
    QENReport r;
    int conversion = 99;
    r.GetConversionStatus(conversion);
    // -1 means nothing has been counted yet. The 99 put in before shows that the call really
    // writes its argument.
    EXPECT_EQ(conversion, -1);
    ASSERT_EQ(r.PutReport("e", "T", nullptr, c.status, 2, 0), S_OK);
    // All eight codes are read, so a count that also reached a second counter would be seen.
    for (int code : {-1, 0, 1, 2, 3, 4, 5, 6})
      EXPECT_EQ(r.GetReport("T", code), code == c.readAs ? 2 : 0) << "code " << code;
    r.GetConversionStatus(conversion);
    EXPECT_EQ(conversion, c.conversion);
  }
}

TEST_F(QENReportTest, ConversionStatusNeverReturnsToOneAndYieldsToAValidationFailure)
{
  QENReport r;
  r.PutReport("T", 1, 1);
  r.PutReport("T", 3, 1);
  r.PutReport("T", 4, 1);
  int s = -5;
  r.GetConversionStatus(s);
  EXPECT_EQ(s, 1);
  // A validation status of 0 overrides the answer of GetConversionStatus but leaves the raw status
  // at 1, as the two checks below show.
  QENReport::SetGlobalVPStatus(0);
  r.GetConversionStatus(s);
  EXPECT_EQ(s, 0);
  EXPECT_EQ(QENReport::GetRawConversionStatus(), 1);
  // Taken back from 0 so that the 0 expected at the end comes from the status 2 record. The status
  // 1 record after it must not raise the result again.
  QENReport::SetGlobalVPStatus(-1);
  r.PutReport("T", 2, 1);
  r.PutReport("T", 1, 1);
  r.GetConversionStatus(s);
  EXPECT_EQ(s, 0);
}

TEST_F(QENReportTest, EmptyTypeRecordsNothing)
{
  QENReport r;
  EXPECT_EQ(r.PutReport("e", "", nullptr, 0, 1, 1), E_FAIL);
  EXPECT_EQ(QENReport::GetRawConversionStatus(), -1)
      << "the six-argument form tests the type first";
  // Neither form keeps a record for an empty type, but this one still turns the conversion status
  // to 0. Replacing one form by the other therefore changes the conversion result for such calls.
  r.PutReport("", 0, 1);
  EXPECT_EQ(QENReport::GetRawConversionStatus(), 0)
      << "the three-argument form updates the status first";
  EXPECT_EQ(r.GetListOfReportByType(), nullptr);
}

TEST_F(QENReportTest, HugeAndNegativeCountsStayInRange)
{
  QENReport r;
  // Counts saturate. In 32 bits INT_MAX + INT_MAX would wrap to -2; the counter stays at INT_MAX
  // instead.
  r.PutReport("T", 1, INT_MAX);
  r.PutReport("T", 1, INT_MAX);
  EXPECT_EQ(r.GetReport("T", 1), INT_MAX);
  // Negative counts are accepted and saturate at the low end: INT_MIN - 5 stays INT_MIN.
  r.PutReport("T", 0, INT_MIN);
  r.PutReport("T", 0, -5);
  EXPECT_EQ(r.GetReport("T", 0), INT_MIN);
  // Ko geometry already holds INT_MIN, so the Failed group adds INT_MIN twice. A wrapped 32-bit
  // sum would be 0 and would hide the failures.
  r.PutReport("T", -1, INT_MIN);
  QENListValQENUnicodeString types;
  QENRawCollint ok, ko, inv, deg, out, uns;
  ASSERT_EQ(r.GetFinalReport(types, ok, ko, inv, deg, out, uns), S_OK);
  EXPECT_EQ(ko[1], INT_MIN) << "ko geometry + ko topology is clamped, not wrapped";
}

TEST_F(QENReportTest, FinalReportIsSortedAndGroupsTheCounters)
{
  QENReport r;
  QENListValQENUnicodeString types;
  QENRawCollint ok, ko, inv, deg, out, uns;
  // Without a record there is nothing to return, and the call fails instead of giving empty lists
  // as a success.
  EXPECT_EQ(r.GetFinalReport(types, ok, ko, inv, deg, out, uns), E_FAIL);
  // SHELL is counted before EDGE but comes back second, so the order checked below is the sorted
  // one and not the order of arrival.
  r.PutReport("SHELL", 1, 1);
  r.PutReport("EDGE", 0, 2);
  r.PutReport("EDGE", -1, 3);
  r.PutReport("EDGE", 6, 4);
  r.PutReport("EDGE", 2, 5);
  r.PutReport("EDGE", 5, 6);
  r.PutReport("EDGE", 3, 7);
  r.PutReport("EDGE", 4, 8);
  r.PutReport("EDGE", 1, 9);
  ASSERT_EQ(r.GetFinalReport(types, ok, ko, inv, deg, out, uns), S_OK);
  ASSERT_EQ(types.Size(), 2);
  EXPECT_STREQ(types[1].ConvertToChar(), "EDGE");
  EXPECT_STREQ(types[2].ConvertToChar(), "SHELL");
  EXPECT_EQ(ok[1], 9);
  // Failed joins ko geometry and ko topology: 2 + 3 = 5.
  EXPECT_EQ(ko[1], 5);
  EXPECT_EQ(inv[1], 4);
  EXPECT_EQ(deg[1], 5);
  EXPECT_EQ(out[1], 6);
  // Unsupported joins statuses 3 and 4: 7 + 8 = 15.
  EXPECT_EQ(uns[1], 15);
  EXPECT_EQ(ok[2], 1);

  QENUnicodeString names[3];
  int failures[3] = {-7, -7, -7}, oks[3] = {-7, -7, -7};
  // Asks for 5 entries with arrays of 3 and only 2 types recorded. The -7 still found at index 2
  // shows that nothing is written past the last type.
  r.GetStatisticsByClass(names, failures, oks, 5, 1); // n beyond the number of types is cut
  EXPECT_STREQ(names[0].ConvertToChar(), "EDGE");
  // With 1 as the last argument EDGE has 10 failures, with 0 it has 5. The 5 added equals the
  // degenerated count.
  EXPECT_EQ(failures[0], 10);
  EXPECT_EQ(oks[0], 9);
  EXPECT_EQ(failures[1], 0);
  EXPECT_EQ(failures[2], -7);
  r.GetStatisticsByClass(names, failures, oks, 1, 0);
  EXPECT_EQ(failures[0], 5);
}

TEST_F(QENReportTest, TypeCompareAndTheRecordList)
{
  QENReportByType a, b;
  a.SetTyp("A");
  b.SetTyp("B");
  EXPECT_EQ(QENReportByType::TypeCompare(&a, &b), -1);
  EXPECT_EQ(QENReportByType::TypeCompare(&b, &a), 1);
  // The comparison has no 0 result: equal types and a null on either side give 1, and -1 is kept
  // for a type strictly before the other. A sort that uses it must not rely on 0 for equality.
  EXPECT_EQ(QENReportByType::TypeCompare(&a, &a), 1);
  EXPECT_EQ(QENReportByType::TypeCompare(nullptr, &a), 1);
  EXPECT_EQ(QENReportByType::TypeCompare(&a, nullptr), 1);
  a.SetStatOk(2);
  a.SetStatOk(3);
  EXPECT_EQ(a.GetStatOk(), 5) << "SetStat adds";

  QENReportByType a2;
  a2.SetTyp("A");
  // The list holds pointers and does not own them: these records live on the stack, so the list
  // must not delete them when it goes.
  QENListPtrQENReportByType list;
  list.Append(&b);
  list.Append(&a);
  list.Append(&a2);
  QENListPtrQENReportByType copy(list);
  EXPECT_TRUE(copy == list);
  list.QuickSort(&QENReportByType::TypeCompare);
  EXPECT_EQ(list[1], &a);
  EXPECT_EQ(list[2], &a2) << "equal types keep their order";
  EXPECT_EQ(list[3], &b);
  // Reading past the end gives null instead of failing.
  EXPECT_EQ(list[4], nullptr);
  // List equality depends on the order of the pointers, so sorting one of two equal lists makes
  // them differ.
  EXPECT_FALSE(copy == list);
  // Returns the position the record had, counted from 1. The record itself is not deleted.
  EXPECT_EQ(list.RemoveValue(&a2), 2);
  EXPECT_EQ(list.Size(), 2);
}

// A caller may sort or edit the record list through GetListOfReportByType; counting afterwards must
// find the live record (or make a new one), never a record the caller deleted.
TEST_F(QENReportTest, CountingFollowsAListEditedByTheCaller)
{
  QENReport r;
  r.PutReport("B", 1, 1);
  r.PutReport("A", 1, 2);
  r.PutReport("C", 1, 3);
  QENListPtrQENReportByType* list = r.GetListOfReportByType();
  ASSERT_NE(list, nullptr);

  // Sorting moves B from position 1 to 2, so a position remembered from the first count now leads
  // to another record.
  r.SortReport();
  r.PutReport("B", 1, 10);
  EXPECT_EQ(r.GetReport("B", 1), 11) << "after a sort";

  QENReportByType* a = (*list)[1];
  ASSERT_EQ(a->GetTyp(), QENUnicodeString("A"));
  // RemoveValue only unlinks the record, so whoever takes one out of the report's list has to
  // delete it.
  list->RemoveValue(a);
  delete a;
  auto* d = new QENReportByType();
  d->SetTyp("D");
  list->Append(d); // same size as before: the index cannot tell from the size alone
  // A gets a new record that starts from zero: 5, not 2 + 5 = 7. With B, C and D that makes the 4
  // classes checked below.
  r.PutReport("A", 1, 5);
  r.PutReport("D", 1, 7);
  EXPECT_EQ(r.GetReport("A", 1), 5) << "a deleted record is not counted into";
  EXPECT_EQ(r.GetReport("D", 1), 7);
  EXPECT_EQ(r.GetReport("C", 1), 3);
  EXPECT_EQ(r.GetEntityClasses(), 4);

  (*list)[r.GetEntityClasses()]->SetTyp("E"); // retyped by the caller: counts go to it
  // The count goes to the record just renamed, so no fifth record appears.
  r.PutReport("E", 1, 2);
  EXPECT_EQ(r.GetEntityClasses(), 4);
}

TEST_F(QENReportTest, RecoveryNamesAreCounted)
{
  QENReport r;
  // Names come back in order of first use, not sorted: sewing stays ahead of healing, with its two
  // uses added up.
  r.PutRattrap("sewing");
  r.PutRattrap("healing");
  r.PutRattrap("sewing");
  QENListValQENUnicodeString names;
  QENRawCollint counts;
  EXPECT_EQ(r.GetNbOfRattrap(names, counts), S_OK);
  ASSERT_EQ(names.Size(), 2);
  EXPECT_STREQ(names[1].ConvertToChar(), "sewing");
  EXPECT_EQ(counts[1], 2);
  EXPECT_EQ(counts[2], 1);
}

// ---- the file ----------------------------------------------------------------------------------

TEST_F(QENReportTest, HeaderNamesTheFilesAndTheReportPathIsMadeValid)
{
  QENReport r;
  // Only the report's own path is changed, ":" to ";". The input line in the header keeps the name
  // as the caller gave it.
  r.InitReport(Base("my:model"), "/data/my:model.stp", "/out/model.QENPart");
  ASSERT_TRUE(r.IsOpen());
  QENUnicodeString path;
  r.GetReportPath(path);
  EXPECT_EQ(std::string(path.ConvertToChar()), BasePath("my;model.rpt"));
  // The .stp input counts as foreign; a .QENPart input gives 0 in NativeInputGolden. The detail
  // heading depends on this.
  EXPECT_EQ(r.GetForeignInput(), 1);
  EXPECT_EQ(MaskedReport(Contents(r), _dir.Path().string()),
            "<dir>/my;model.rpt\n\n\nInput file:  /data/my:model.stp\nOutput file: "
            "/out/model.QENPart\n\n");
}

TEST_F(QENReportTest, InputEqualToOutputOrEmptyIsNotRepeated)
{
  {
    QENReport r;
    r.InitReport(Base("a"), "/x/a.igs", "/x/a.igs");
    EXPECT_EQ(MaskedReport(Contents(r), _dir.Path().string()),
              "<dir>/a.rpt\n\n\nOutput file: /x/a.igs\n\n");
  }
  {
    QENReport r;
    r.InitReport(Base("b"), "", "");
    EXPECT_EQ(MaskedReport(Contents(r), _dir.Path().string()), "<dir>/b.rpt\n\n\n\n");
    EXPECT_TRUE(r.GetInputName().IsEmpty());
  }
}

TEST_F(QENReportTest, NonAsciiHeaderValuesAreWrittenOnce)
{
  QENReport r;
  // The literal is split because a \x escape takes every hex digit that follows: "\xA8ce" would be
  // read as one oversized character.
  r.InitReport(Base("pi\xC3\xA8"
                    "ce"),
               "/d/pi\xC3\xA8"
               "ce.stp",
               "");
  // The accented letter must stay the two bytes C3 A8. Encoding those bytes a second time would
  // give C3 83 C2 A8 in the file.
  const std::string text = Contents(r);
  EXPECT_NE(text.find("Input file:  /d/pi\xC3\xA8"
                      "ce.stp\n"),
            std::string::npos)
      << text;
  EXPECT_NE(text.find("/pi\xC3\xA8"
                      "ce.rpt\n"),
            std::string::npos)
      << text;
}

TEST_F(QENReportTest, ReportInitialisesOnceAndRetriesAfterAnOpenFailure)
{
  QENReport r;
  const QENUnicodeString missing = Base("no/such/dir/model");
  r.InitReport(missing, "m.stp", "");
  EXPECT_FALSE(r.IsOpen());
  // A failed open leaves the report uninitialised, which is what lets the second InitReport try
  // again.
  EXPECT_FALSE(r.IsInitialised());
  EXPECT_EQ(r.PutReport("e", "T", nullptr, 0, 1, 1), S_OK) << "counts are kept while closed";
  r.WriteReport(); // nothing to write to; must not crash
  // InitReport does not create the directory itself, so it has to exist before the retry.
  std::filesystem::create_directories(_dir.Path() / "no/such/dir");
  r.InitReport(missing, "m.stp", "");
  ASSERT_TRUE(r.IsOpen());
  EXPECT_TRUE(r.IsInitialised());
  r.PutCharMsg("first");
  r.InitReport(missing, "other.stp", ""); // a second call neither truncates nor reopens
  r.PutCharMsg(QENUnicodeString("second"));
  r.PutCharMsg(QENDXUnicodeString("third"));
  // The cast picks the const char* overload. A null text writes an empty line, the last "\n" of
  // the expected string.
  r.PutCharMsg(static_cast<const char*>(nullptr));
  EXPECT_EQ(MaskedReport(Contents(r), _dir.Path().string()),
            "<dir>/no/such/dir/model.rpt\n\n\nInput file:  m.stp\n\nfirst\nsecond\nthird\n\n");
}

TEST_F(QENReportTest, DetailLinesFollowTheFlagAndTheStatus)
{
  QENReport r;
  r.InitReport(Base("d"), "d.igs", "");
  const std::int32_t id = 12;
  r.PutReport("quiet", "FACE", nullptr, 1, 1, 0); // status 1 with flag 0: no line
  // An id puts "#12  " in front of the element name; with a null id the line starts with the name.
  r.PutReport("loud", "FACE", &id, 1, 1, 1);
  r.PutReport("deg", "FACE", nullptr, 2, 1, 0);  // not 1: always a line
  r.PutReport("wild", "FACE", nullptr, 1, 1, 7); // flag 7 counts as 1
  EXPECT_EQ(r.GetDetailFlag(), 1);
  // "300" is the type of the join results. Status 0 with flag 1 would give any other type a detail
  // line.
  r.PutReport("join", "300", nullptr, 0, 1, 1); // the join type is never detailed
  const std::string text = Contents(r);
  EXPECT_NE(text.find("\n#12  loud  - type FACE: transferred\n"), std::string::npos) << text;
  EXPECT_NE(text.find("\ndeg  - type FACE: transferred, degenerated\n"), std::string::npos) << text;
  EXPECT_NE(text.find("\nwild  - type FACE: transferred\n"), std::string::npos) << text;
  EXPECT_EQ(text.find("quiet"), std::string::npos) << text;
  EXPECT_EQ(text.find("join"), std::string::npos) << text;
}

TEST_F(QENReportTest, LongElementNamesAreCutAtACharacterBoundary)
{
  QENReport r;
  r.InitReport(Base("long"), "long.stp", "");
  std::string ascii(3000, 'a');
  std::string accented;
  for (int i = 0; i < 1500; ++i) accented += "\xC3\xA9"; // 3,000 bytes of two-byte characters
  r.PutReport(QENUnicodeString(ascii.c_str()), "T", nullptr, 0, 1, 1);
  r.PutReport(QENUnicodeString(accented.c_str()), "T", nullptr, 0, 1, 1);
  // "x  - type " takes 10 bytes, so 2,036 letters and the line feed fill the 2,047. Nothing is
  // left for the outcome text.
  r.PutReport("x", QENUnicodeString(std::string(3000, 'T').c_str()), nullptr, 0, 1, 1);
  const std::string text = Contents(r);
  // The whole line, line feed included, holds 2,047 bytes: the element part gives way to the type
  // and outcome.
  const std::string tail = "  - type T: failed, bad geometry\n";
  // The tail is 33 bytes long, which leaves 2,014 for the element, or 1,007 two-byte characters.
  const std::size_t room = 2047 - tail.size();
  EXPECT_TRUE(text.find(std::string("\n") + std::string(room, 'a') + tail) != std::string::npos)
      << text;
  EXPECT_TRUE(text.find(std::string(room + 1, 'a')) == std::string::npos);
  // The cut falls inside a character when room is odd: it keeps whole characters.
  const std::string cut = std::string("\n") + accented.substr(0, room & ~std::size_t{1}) + tail;
  EXPECT_TRUE(text.find(cut) != std::string::npos) << "the cut keeps whole characters";
  // A type too long for the line: the element keeps its start, the type is cut, the line feed stays.
  EXPECT_TRUE(text.find(std::string("\nx  - type ") + std::string(2036, 'T') + "\n") !=
              std::string::npos)
      << "a cut line keeps its line feed";
  std::size_t start = 0;
  // The length counts the line feed: lf + 1 - start.
  for (std::size_t lf; (lf = text.find('\n', start)) != std::string::npos; start = lf + 1)
    EXPECT_LE(lf + 1 - start, 2047u) << "line at " << start;
  // The whole file is valid UTF-8.
  QENUnicodeString decoded(text.c_str());
  EXPECT_TRUE(std::string(decoded.ConvertToChar()) == text);
}

// A type name with a line feed: the detail line keeps it, the summary table shows a blank so that
// its row stays one line.
TEST_F(QENReportTest, LineFeedInATypeNameKeepsTheTableWhole)
{
  QENReport r;
  r.InitReport(Base("lf"), "lf.stp", "");
  r.PutReport("e", "BAD\nTYPE", nullptr, 0, 1, 1);
  r.WriteReport();
  const std::string text = Contents(r);
  EXPECT_NE(text.find("\ne  - type BAD\nTYPE: failed, bad geometry\n"), std::string::npos) << text;
  EXPECT_NE(text.find("| BAD TYPE "), std::string::npos) << text;
  std::size_t start = text.find(" ----");
  ASSERT_NE(start, std::string::npos);
  // Every line of the table, from its first rule to its last, is a rule or a row.
  const std::size_t end = text.rfind(" ----");
  // end is where the last rule starts, so start <= end still lets that rule be checked and stops
  // before what follows the table.
  for (std::size_t lf; (lf = text.find('\n', start)) != std::string::npos && start <= end;
       start = lf + 1)
  {
    const std::string line = text.substr(start, lf - start);
    // Blank lines are allowed because one separates the totals row from the last rule. A line feed
    // left in the type name would give a line starting with "TYPE" and fail here.
    EXPECT_TRUE(line.empty() || line[0] == '|' || line.rfind(" -", 0) == 0) << line;
  }
}

TEST_F(QENReportTest, GlobalInfoAndDetailHeading)
{
  QENReport r;
  r.InitReport(Base("g"), "g.stp", "");
  const QENUnicodeString info("Translator 1.0");
  // The first call writes the text and the heading, the null call the heading alone, so the
  // heading is expected twice in a row.
  r.PutGlobalInfoReport(&info);
  r.PutGlobalInfoReport(nullptr);
  const std::string text = Contents(r);
  EXPECT_NE(text.find("\nTranslator 1.0\nElements translated, one line per element:\n"
                      "Elements translated, one line per element:\n"),
            std::string::npos)
      << text;
}

// ---- summaries (golden files) ---------------------------------------------------------------------

TEST_F(QENReportTest, NativeInputGolden)
{
  QENReport r;
  r.InitReport(Base("native"), "/data/bracket.QENPart", "/out/bracket.stp");
  EXPECT_EQ(r.GetForeignInput(), 0);
  r.PutGlobalInfoReport(nullptr); // no detail heading for a native input
  const std::int32_t id = 3;
  r.PutReport("Body.1", "BODY", &id, 1, 1, 1);
  r.PutReport("Body.2", "BODY", nullptr, 0, 1, 1);
  r.PutReport("Sketch.1", "SKETCH", nullptr, 3, 2, 1);
  r.PutReport("Pad.1", "FEATURE", nullptr, 2, 1, 1);
  r.PutReport("Join", "300", nullptr, 1, 4, 1);
  r.WriteReport();
  // The header holds the path of the temporary directory, which changes with each run. Masking
  // replaces it by "<dir>" so that the golden file can match.
  EXPECT_TRUE(MatchesGolden("report/native.rpt", MaskedReport(Contents(r), _dir.Path().string())));
}

TEST_F(QENReportTest, NoRecordedTypeGolden)
{
  QENReport r;
  r.InitReport(Base("empty"), "/data/empty.igs", "/out/empty.QENPart");
  r.WriteReport();
  EXPECT_TRUE(MatchesGolden("report/no_type.rpt", MaskedReport(Contents(r), _dir.Path().string())));
}

TEST_F(QENReportTest, ColumnWidthsGrowWithTheTotalsGolden)
{
  QENReport r;
  r.InitReport(Base("wide"), "/data/wide.QENPart", "");
  r.PutReport("VERTEX", 1, 1234);    // total 1234: four digits, header "OK" widens
  r.PutReport("EDGE", 1, 99000);     // 100234: six digits
  r.PutReport("EDGE", 0, 123456789); // "Failed" widens to nine digits
  r.PutReport("A_VERY_LONG_ENTITY_TYPE_NAME", 6, 7);
  // FACE gets 1,000,000,000 under each of statuses 4 and 3, and both go to Unsupported. The row,
  // 2,000,000,000, still fits a 32-bit int; with SHELL the total is 3,000,000,000 and does not, so
  // totals need a wider type than the counters.
  r.PutReport("FACE", 4, 1000000000); // a total beyond 32 bits: 3000000000
  r.PutReport("FACE", 3, 1000000000);
  r.PutReport("SHELL", 3, 1000000000);
  r.PutReport("SHELL", 2, 12345678);   // eight digits: "Degenerated" stays wider
  r.PutReport("SOLID", 5, 123456789);  // nine digits under "Out of size" (11): stays
  r.PutReport("SOLID", 6, 1234567890); // ten digits under "Invalid" (7): widens
  r.WriteReport();
  EXPECT_TRUE(MatchesGolden("report/widths.rpt", MaskedReport(Contents(r), _dir.Path().string())));
}

TEST_F(QENReportTest, LayersLineAndJoinWithoutFailure)
{
  QENReport r;
  r.InitReport(Base("layers"), "l.igs", "");
  r.MessageLayers(4);
  // The text belongs to a failed join. The only join record here has status 1, so it must not
  // appear.
  r.SetMessageEchecJoin("never written without a failure");
  r.PutReport("j", "300", nullptr, 1, 5, 1);
  r.WriteReport();
  const std::string text = Contents(r);
  EXPECT_NE(text.find("Number of layers: 4\n\n\nSummary by entity type\n"), std::string::npos)
      << text;
  EXPECT_NE(text.find("Join results:\n\n  Joined: 5\n\n\n===="), std::string::npos) << text;
  EXPECT_EQ(text.find("never written"), std::string::npos);
  // Join results have to be read before WriteReport, which takes their record out.
  // FormatSummaryTable leaves it in place.
  EXPECT_EQ(r.GetEntityClasses(), 0) << "the join record is removed by the summary";
}

// Statistics on: the tool level decides the header's level line and the CPU line; the statistics
// section follows the time line whenever statistics are on.
TEST_F(QENReportTest, StatisticsToolLevelLinesAndSection)
{
  struct Case
  {
    const char* stats;
    const char* ktf;
    bool levelLines;
  };
  // Either variable alone is enough to turn statistics on. The level and CPU lines need a tool
  // level above 0, so "0" behaves like an unset one.
  const Case cases[] = {{nullptr, "3", true}, {"1", nullptr, false}, {"1", "0", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.stats ? c.stats : "-") + " / " + (c.ktf ? c.ktf : "-"));
    // Both variables are set before the report is built and restored after it is destroyed, so it
    // sees one setting for its whole life.
    ScopedEnv stats("QENDXStats", c.stats ? std::optional<std::string>(c.stats) : std::nullopt);
    ScopedEnv ktf("QENDXKTFTools", c.ktf ? std::optional<std::string>(c.ktf) : std::nullopt);
    QENReport r;
    ASSERT_NE(r.GetStats(), nullptr);
    r.InitReport(Base("stats"), "/data/s.stp", "/out/s.QENPart");
    r.PutReport("T", 1, 1);
    r.WriteReport();
    const std::string text = Contents(r);
    const std::string header = "\nOutput file: /out/s.QENPart\n";
    EXPECT_NE(text.find(header + (c.levelLines ? "KTFToolsDumpLevel: 3\n\n" : "\n")),
              std::string::npos)
        << text;
    EXPECT_EQ(text.find("Fwk: "), std::string::npos);
    const std::size_t cpu = text.find(
        "\n====================================================== \n\n CPU time in seconds : ");
    const std::size_t time = text.find("\n Elapsed time in seconds : ");
    const std::size_t section = text.find("Cumulative CPU Elapsed Time Logs");
    // The CPU line comes and goes with the tool level, while the elapsed time and the section are
    // required in every case.
    EXPECT_EQ(cpu != std::string::npos, c.levelLines) << text;
    ASSERT_NE(time, std::string::npos) << text;
    ASSERT_NE(section, std::string::npos) << text;
    EXPECT_LT(time, section);
  }
}

// ---- a missing catalog ------------------------------------------------------------------------

TEST_F(QENReportTest, MissingCatalogOpensNothingAndRecordsNothing)
{
  TempDir empty("nocatalog");
  // A catalog cached by an earlier test would still be used, and the empty directory would never
  // be looked at.
  QENMsgCatalog::ResetCacheForTest();
  {
    ScopedEnv path("QENMsgCatalogPath", empty.Path().string());
    QENReport r;
    r.InitReport(Base("nocat"), "n.stp", "");
    // Unlike a failed open, a missing catalog leaves the report marked as initialised although no
    // file is open.
    EXPECT_TRUE(r.IsInitialised());
    EXPECT_FALSE(r.IsOpen());
    EXPECT_FALSE(std::filesystem::exists(BasePath("nocat.rpt")));
    // Without a catalog the six-argument form fails before counting, so no record is made for T.
    EXPECT_EQ(r.PutReport("e", "T", nullptr, 1, 1, 1), E_FAIL);
    EXPECT_EQ(r.GetEntityClasses(), 0);
    r.PutReport("T", 1, 1); // the three-argument form needs no catalog
    EXPECT_EQ(r.GetReport("T", 1), 1);
    r.WriteReport();
    r.PutGlobalInfoReport(nullptr);
  }
  // Done after the scope above has restored the catalog path, so that the next test loads its
  // catalog anew instead of keeping the missing one.
  QENMsgCatalog::ResetCacheForTest();
}

} // namespace
