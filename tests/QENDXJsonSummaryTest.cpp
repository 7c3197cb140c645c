// The run summary: written beside the report only when asked, the report and error log unchanged
// by it, its numbers equal to the report's table, the statuses and largest errors of the run, the
// reader's refusals, and the replacing writer's failure paths.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "QENDXGvp.h"
#include "QENDXJsonSummary.h"
#include "QENDXStats.h"
#include "QENErrTool.h"
#include "QENExchangeErr.h"
#include "QENForeignRun.h"
#include "QENGolden.h"
#include "QENReport.h"
#include "QENReportingEnv.h"
#include "QENTestScopes.h"

namespace
{

using qentest::MaskedReport;
using qentest::MatchesGolden;
using qentest::ReadFile;
using qentest::ScopedEnv;
using qentest::TempDir;
using qentest::WriteFile;
namespace fs = std::filesystem;

// The fixture gives each test its own temporary directory. Run writes one report there and
// ReadSummary parses the JSON beside it back into a struct, so the tests compare files on disk
// with fields. SetUp and TearDown both forget the no-report state, so what one test leaves behind
// does not decide whether the next one reports.
class QENDXJsonSummaryTest : public ::testing::Test
{
protected:
  qentest::ReportingEnv _env;
  TempDir _dir{"summary"};

  void SetUp() override { QENDXForgetNoReportAndErrForTest(); }
  // Reporting is closed before the report instance is deleted. The fixture's members are destroyed
  // after TearDown returns, so _dir still exists while the files in it are closed.
  void TearDown() override
  {
    CloseReporting();
    DeleteInstanceReport();
    QENDXForgetNoReportAndErrForTest();
  }
  // An empty rel gives the directory with a trailing separator, which is the form Run puts into
  // the log directory variable.
  std::string D(const std::string& rel) const { return (_dir.Path() / rel).string(); }

  // The foreign-input run of the report's golden files.
  void Run()
  {
    ::setenv("VOVEZOZ_LOG_DIR", D("").c_str(), 1);
    // A failed ASSERT here returns from Run only. The calling test goes on and then fails on its
    // own file checks.
    ASSERT_EQ(QENDXInitializeReportAndErr("/data/bracket.stp", "/out/bracket.QENPart", nullptr), 1);
    qentest::WriteForeignInputRun(*StaticReport(), *GetExchangeErr());
    CloseReporting();
  }

  // EXPECT is used because the ASSERT macros can only return from a void function. When reading
  // fails, the failure is recorded with the reader's message and the caller still gets a summary
  // object.
  QENDXJsonSummary ReadSummary(const std::string& path)
  {
    QENDXJsonSummary s;
    std::string error;
    EXPECT_EQ(QENDXJsonSummary::ReadFile(path, s, error), S_OK) << error;
    return s;
  }
};

// The rows of the report's summary table: first cell (trimmed) -> the six numbers.
std::map<std::string, std::vector<long long>> ReportTable(const std::string& rpt)
{
  std::map<std::string, std::vector<long long>> rows;
  std::istringstream in(rpt);
  std::string line;
  // Set by the first line that starts with " ---" and not reset afterwards, so lines above the
  // rule are skipped and later ones must pass the checks on cell count and digits.
  bool inTable = false;
  while (std::getline(in, line)) {
    // rfind with position 0 can match only at the start of the line, so this is a starts-with
    // test.
    if (line.rfind(" ---", 0) == 0) {
      inTable = true;
      continue;
    }
    if (!inTable || line.rfind("| ", 0) != 0) continue;
    std::vector<std::string> cells;
    // Starting at 1 skips the leading bar. For "| A | 1 | 2 |" the loop yields "A", "1" and "2";
    // text after the last bar is dropped by the break.
    std::size_t p = 1;
    while (p < line.size()) {
      const std::size_t q = line.find('|', p);
      if (q == std::string::npos) break;
      std::string cell = line.substr(p, q - p);
      // A blank cell becomes empty: the first erase gets npos and clears everything, then npos + 1
      // wraps to 0 and the second erase has nothing left to remove.
      cell.erase(0, cell.find_first_not_of(' '));
      cell.erase(cell.find_last_not_of(' ') + 1);
      cells.push_back(cell);
      p = q + 1;
    }
    // A data row has a name and six numbers, so seven cells. The cast is needed because isdigit is
    // undefined for negative char values, which bytes of non-ASCII text can give.
    if (cells.size() != 7 || cells[1].empty() ||
        !std::isdigit(static_cast<unsigned char>(cells[1][0])))
      continue; // the header row
    std::vector<long long> v;
    for (int c = 1; c < 7; ++c) v.push_back(std::stoll(cells[c]));
    // A repeated name overwrites the earlier row, so the map ends up smaller than the number of
    // rows and the size check in the test below fails.
    rows[cells[0]] = v;
  }
  return rows;
}

// Checks one run from three sides: the report and error log against golden files, the summary's
// fields against the paths Run passed in, and the summary's counts against the table parsed from
// the report text.
TEST_F(QENDXJsonSummaryTest, WrittenBesideTheReportWithTheReportTableNumbersAndNoOtherChange)
{
  ScopedEnv on("QENDXJsonSummary", "1");
  Run();
  // The report and the error log are byte for byte what they are without the summary.
  EXPECT_TRUE(MatchesGolden("report/foreign.rpt",
                            MaskedReport(ReadFile(D("bracket.rpt")), _dir.Path().string())));
  EXPECT_TRUE(MatchesGolden("report/foreign.err",
                            MaskedReport(ReadFile(D("bracket.err")), _dir.Path().string())));
  ASSERT_TRUE(fs::exists(D("bracket.rpt.json")));
  // The summary goes through a temporary file with ".tmp." in its name before it gets its final
  // one, so no such name may remain after a good run.
  for (const auto& entry : fs::directory_iterator(_dir.Path()))
    EXPECT_EQ(entry.path().string().find(".tmp."), std::string::npos) << entry.path();

  const QENDXJsonSummary s = ReadSummary(D("bracket.rpt.json"));
  EXPECT_EQ(s.reportPath, D("bracket.rpt"));
  EXPECT_EQ(s.input, "/data/bracket.stp");
  EXPECT_EQ(s.output, "/out/bracket.QENPart");
  EXPECT_EQ(s.startTime.size(), 24u);
  // Both times are strings, so this compares text. That equals time order only while the format
  // has a fixed width and puts the larger units first. Equal times are allowed, since a run can be
  // very short.
  EXPECT_LE(s.startTime, s.endTime);
  EXPECT_GE(s.elapsedSeconds, 0.0);

  const auto table = ReportTable(ReadFile(D("bracket.rpt")));
  ASSERT_EQ(table.size(), s.types.size() + 1) << "one row per type and the total row";
  for (const QENDXJsonSummary::TypeCounts& t : s.types) {
    // Stops the test before at(), which would throw for a missing name.
    ASSERT_TRUE(table.count(t.type)) << t.type;
    // Columns folds the eight stored counts into the table's six numbers. Copying them into a
    // vector of long long gives both sides the same type to compare.
    const auto columns = QENDXJsonSummary::Columns(t.counts);
    EXPECT_EQ(std::vector<long long>(columns.begin(), columns.end()), table.at(t.type)) << t.type;
  }
  const auto totals = QENDXJsonSummary::Columns(s.totals);
  ASSERT_TRUE(table.count("Total"));
  EXPECT_EQ(std::vector<long long>(totals.begin(), totals.end()), table.at("Total"));
  // The eight counts are kept apart where the table adds them up.
  const auto face = std::find_if(s.types.begin(), s.types.end(),
                                 [](const auto& t) { return t.type == "ADVANCED_FACE"; });
  // Must stop the test on failure, because the iterator is dereferenced on the next line.
  ASSERT_NE(face, s.types.end());
  EXPECT_EQ(face->counts, (QENDXJsonSummary::Counts{1, 2, 1, 1, 0, 0, 0, 0}));
  EXPECT_TRUE(s.hasJoin);
  EXPECT_EQ(s.joinOk, 3);
  EXPECT_EQ(s.joinKo, 2);
  EXPECT_EQ(s.statuses.conversion, 0);
  EXPECT_EQ(s.statuses.gvp, -1);
  EXPECT_FALSE(s.statistics);
  EXPECT_FALSE(s.memoryWarning);
}

TEST_F(QENDXJsonSummaryTest, OnlyWhenAskedFor)
{
  // The cast gives both list elements the type const char*; with a bare nullptr the element type
  // of the list could not be deduced. The null entry stands for the unset variable.
  for (const char* value : {static_cast<const char*>(nullptr), "0"}) {
    ScopedEnv env("QENDXJsonSummary", value);
    Run();
    EXPECT_TRUE(fs::exists(D("bracket.rpt")));
    EXPECT_FALSE(fs::exists(D("bracket.rpt.json"))) << (value ? value : "(unset)");
  }
  // A report that never opened writes no summary.
  ScopedEnv on("QENDXJsonSummary", "yes");
  // This report is built directly, without the initialize call that Run makes, so its destructor
  // runs with no report file opened.
  delete new QENReport();
  // The two runs above left files in the directory, so the second operand decides. ".rpt.json" is
  // the name that an empty base name would produce.
  EXPECT_TRUE(fs::is_empty(_dir.Path()) || !fs::exists(D(".rpt.json")));
}

// Sets statuses, largest errors and timers by hand, so each value in the summary can be traced to
// one call here. Statistics are switched on as well, because the timer list is checked too.
TEST_F(QENDXJsonSummaryTest, StatusesLargestErrorsAndTimersOfTheRun)
{
  ScopedEnv on("QENDXJsonSummary", "1");
  ScopedEnv stats("QENDXStats", "1");
  ::setenv("VOVEZOZ_LOG_DIR", D("").c_str(), 1);
  ASSERT_EQ(QENDXInitializeReportAndErr("/data/part.stp", "/out/part.QENPart", nullptr), 1);
  QENReport* report = StaticReport();
  report->PutReport("f", "FACE", nullptr, 1, 4, 0);
  QENReport::SetVPStatus("GVP", 0);
  QENReport::SetVPStatus("AVP", 1);
  QENReport::SetGlobalVPStatus(0);
  // The first argument selects the measure: 0 comes back as centroidDistance and 2 as areaError.
  // Index 1 is not set and leaves no entry, which is why exactly two are expected.
  QENDXGvp::SetLastMaxError(0, "#12 <Body>", 0.25);
  QENDXGvp::SetLastMaxError(2, "#7", 3.5);
  report->GetStats()->StartTimer(0);
  report->GetStats()->EndTimer(0);
  report->GetStats()->StartTimer(10); // still running at the end
  report->WriteReport();
  CloseReporting();

  const QENDXJsonSummary s = ReadSummary(D("part.rpt.json"));
  EXPECT_EQ(s.statuses.conversion, 0) << "OK counts, but the validation properties failed";
  EXPECT_EQ(s.statuses.global, 0);
  EXPECT_EQ(s.statuses.gvp, 0);
  EXPECT_EQ(s.statuses.avp, 1);
  // TVP gets no SetVPStatus call in this test, so it reads -1, apart from the 0 and 1 that the
  // calls above pass in.
  EXPECT_EQ(s.statuses.tvp, -1);
  EXPECT_FALSE(s.hasJoin);
  ASSERT_EQ(s.largestErrors.size(), 2u);
  EXPECT_EQ(s.largestErrors[0].property, "GVP");
  EXPECT_EQ(s.largestErrors[0].measure, "centroidDistance");
  EXPECT_EQ(s.largestErrors[0].unit, "mm");
  EXPECT_EQ(s.largestErrors[0].element, "#12 <Body>");
  EXPECT_DOUBLE_EQ(s.largestErrors[0].value, 0.25);
  EXPECT_EQ(s.largestErrors[1].measure, "areaError");
  ASSERT_TRUE(s.statistics);
  // Just the two timers started above are listed. Timer 0 was ended and reads "stopped"; timer 10
  // was not and reads "running".
  ASSERT_EQ(s.timers.size(), 2u);
  EXPECT_EQ(s.timers[0].index, 0);
  EXPECT_EQ(s.timers[0].label, "Read Step File");
  EXPECT_EQ(s.timers[0].state, "stopped");
  EXPECT_EQ(s.timers[1].state, "running");
}

TEST_F(QENDXJsonSummaryTest, RoundTripKeepsNamesThatNeedEscapingAndReplacesBadUtf8)
{
  QENDXJsonSummary s;
  s.input = "/data/a \"b\" \\ c\n.stp";
  s.types.push_back({"<script>alert(1)</script>", {1, 2, 3, 4, 5, 6, 7, 8}});
  // The literal is split after \xff because a hex escape takes every hex digit that follows, and
  // the b of "byte" is one.
  s.types.push_back({std::string("bad\xff"
                                 "byte"),
                     {}});
  s.totals = s.types[0].counts;
  s.hasJoin = true;
  s.joinOk = 9;
  // JSON has no NaN, so the value is written as null and has to come back as NaN.
  s.largestErrors.push_back({"GVP", "volumeError", "%", "x", std::nan("")});
  s.statistics = true;
  s.timers.push_back({3, "t", 1.5, 0.5, "stopped"});
  s.peakMemory = 1 << 20;

  QENDXJsonSummary back;
  std::string error;
  ASSERT_EQ(QENDXJsonSummary::FromJson(s.ToJson(), back, error), S_OK) << error;
  EXPECT_EQ(back.input, s.input);
  EXPECT_EQ(back.types[0].type, s.types[0].type);
  // EF BF BD is the UTF-8 form of U+FFFD, the replacement character: the single bad byte becomes
  // these three and the text around it stays.
  EXPECT_EQ(back.types[1].type, "bad\xEF\xBF\xBD"
                                "byte");
  EXPECT_EQ(back.types[0].counts, s.types[0].counts);
  EXPECT_TRUE(std::isnan(back.largestErrors[0].value)) << "a value that is not finite is null";
  EXPECT_EQ(back.joinOk, 9);
  ASSERT_EQ(back.timers.size(), 1u);
  EXPECT_EQ(back.peakMemory, 1 << 20);
}

TEST_F(QENDXJsonSummaryTest, ReaderRefusesWhatIsNotASummaryOfAKnownVersion)
{
  // A default summary is valid, and most cases below change one thing in it, so the expected
  // message can come only from that change.
  const std::string good = QENDXJsonSummary().ToJson();
  // Replaces the first match only. The search texts depend on the writer's spacing, such as one
  // blank after the colon; if one no longer matches, the EXPECT names it before replace throws.
  auto replaced = [&](const std::string& from, const std::string& to) {
    std::string t = good;
    const std::size_t at = t.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    return t.replace(at, from.size(), to);
  };
  // The large counts probe different limits. 18446744073709551615 does not fit a signed 64-bit
  // integer, while 9007199254740992 is 2 to the 53rd, where a double stops holding every integer
  // exactly. -9223372036854775807 does fit in 64 bits and is still refused.
  const struct
  {
    const char* name;
    std::string text;
    const char* message;
  } cases[] = {
      {"empty", "", "not a JSON document"},
      {"truncated", good.substr(0, good.size() / 2), "not a JSON document"},
      {"foreign", R"({"name": "package", "version": "1.0"})", "not a run summary"},
      {"array", "[1, 2]", "not a run summary"},
      {"newer", replaced("\"schemaVersion\": 1", "\"schemaVersion\": 7"),
       "schema version 7 is newer than version 1"},
      {"zero version", replaced("\"schemaVersion\": 1", "\"schemaVersion\": 0"),
       "not a valid version"},
      {"count type", replaced("\"ok\": 0", "\"ok\": \"0\""), "\"totals.ok\" is not an integer"},
      {"count too large", replaced("\"ok\": 0", "\"ok\": 18446744073709551615"),
       "\"totals.ok\" is out of range"},
      {"count past exact integers", replaced("\"invalid\": 0", "\"invalid\": 9007199254740992"),
       "\"totals.invalid\" is out of range"},
      {"count too small", replaced("\"ok\": 0", "\"ok\": -9223372036854775807"),
       "\"totals.ok\" is out of range"},
      {"missing", replaced("\"memoryWarning\": false,", ""), "\"memoryWarning\" is missing"},
      {"status range", replaced("\"GVP\": -1", "\"GVP\": 5"), "\"statuses.GVP\" is not -1, 0 or 1"},
  };
  for (const auto& c : cases) {
    QENDXJsonSummary out;
    // A marker value: a refused text must leave the caller's object as it was, so a half-read
    // summary is not seen.
    out.input = "untouched";
    std::string error;
    EXPECT_EQ(QENDXJsonSummary::FromJson(c.text, out, error), E_INVALIDARG) << c.name;
    EXPECT_NE(error.find(c.message), std::string::npos) << c.name << ": " << error;
    EXPECT_EQ(out.input, "untouched") << c.name;
  }
  QENDXJsonSummary out;
  std::string error;
  // A path that cannot be read gives E_FAIL, while readable text that is not a summary gives
  // E_INVALIDARG, so callers can tell the two apart.
  EXPECT_EQ(QENDXJsonSummary::ReadFile(D("missing.json"), out, error), E_FAIL);
  EXPECT_NE(error.find("missing.json"), std::string::npos) << error;
  EXPECT_EQ(QENDXJsonSummary::ReadFile(_dir.Path().string(), out, error), E_FAIL);
  EXPECT_NE(error.find("not a regular file"), std::string::npos) << error;
}

TEST_F(QENDXJsonSummaryTest, ReplaceFileKeepsTheOldFileOnFailureAndItsPermissionsOnSuccess)
{
  std::string error;
  const std::string path = D("settings.ini");
  WriteFile(path, "old");
  // 0640 differs from the usual modes of a new file, 0644 or 0600, so finding it afterwards shows
  // that it was carried over from the old file.
  ASSERT_EQ(::chmod(path.c_str(), 0640), 0);
  ASSERT_EQ(QENDXJsonSummary::ReplaceFileContent(path, "new", error), S_OK) << error;
  EXPECT_EQ(ReadFile(path), "new");
  struct stat st
  {};
  ASSERT_EQ(::stat(path.c_str(), &st), 0);
  // The mask drops the file type bits that st_mode also holds.
  EXPECT_EQ(st.st_mode & 07777, 0640u);

  // Missing parent directories are not created. The error has to give both the path and the
  // system's reason.
  EXPECT_EQ(QENDXJsonSummary::ReplaceFileContent(D("no/such/dir/x.json"), "x", error), E_FAIL);
  EXPECT_NE(error.find("no/such/dir/x.json"), std::string::npos) << error;
  EXPECT_NE(error.find("No such file"), std::string::npos) << error;

  if (::geteuid() != 0) { // root writes into read-only directories
    fs::create_directory(D("ro"));
    WriteFile(D("ro/x.json"), "old");
    // The old file is written first, because nothing can be created here once write permission is
    // gone. The execute bit stays so that the file can still be reached by path.
    fs::permissions(D("ro"), fs::perms::owner_read | fs::perms::owner_exec);
    EXPECT_EQ(QENDXJsonSummary::ReplaceFileContent(D("ro/x.json"), "new", error), E_FAIL);
    EXPECT_EQ(ReadFile(D("ro/x.json")), "old");
  }
  // A directory in the way: the rename fails, the temporary file goes.
  fs::create_directory(D("dir.json"));
  EXPECT_EQ(QENDXJsonSummary::ReplaceFileContent(D("dir.json"), "x", error), E_FAIL);
  for (const auto& entry : fs::directory_iterator(_dir.Path()))
    EXPECT_EQ(entry.path().string().find(".tmp."), std::string::npos) << entry.path();
}

TEST_F(QENDXJsonSummaryTest, UnwritableSummaryLeavesTheRunAndItsReportAlone)
{
  ScopedEnv on("QENDXJsonSummary", "1");
  // The directory has to exist before Run, since the summary is written during the run.
  fs::create_directory(D("bracket.rpt.json")); // nothing can be renamed over a directory
  // The failure is reported on standard error and not in the report, so the stream is captured
  // here and the report is still compared with the same golden file.
  testing::internal::CaptureStderr();
  Run();
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("run summary not written"), std::string::npos) << err;
  EXPECT_NE(err.find("bracket.rpt.json"), std::string::npos) << err;
  EXPECT_TRUE(MatchesGolden("report/foreign.rpt",
                            MaskedReport(ReadFile(D("bracket.rpt")), _dir.Path().string())));
}

} // namespace
