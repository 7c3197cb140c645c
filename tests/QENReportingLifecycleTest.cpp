// The reporting lifecycle: opening the report and the error log on one base path, the base-name
// and log-directory rules, a second opening, closing (with and without QENDXDONOTDELETEREPORT),
// and a whole foreign-input run against golden report and error files.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <string>

#include "QENErrTool.h"
#include "QENExchangeErr.h"
#include "QENForeignRun.h"
#include "QENGolden.h"
#include "QENReportingEnv.h"
#include "QENReport.h"
#include "QENTestScopes.h"

namespace
{

using qentest::MaskedReport;
using qentest::MatchesGolden;
using qentest::ReadFile;
using qentest::TempDir;
namespace fs = std::filesystem;

class QENReportingLifecycleTest : public ::testing::Test
{
protected:
  qentest::ReportingEnv _env;
  TempDir _dir{"lifecycle"};

  void SetUp() override { QENDXForgetNoReportAndErrForTest(); }
  void TearDown() override
  {
    ::unsetenv("QENDXDONOTDELETEREPORT");
    CloseReporting();
    DeleteInstanceReport();
    QENDXForgetNoReportAndErrForTest();
  }
  std::string D(const std::string& rel) const { return (_dir.Path() / rel).string(); }
  static std::string ReportFile()
  {
    QENUnicodeString path;
    StaticReport()->GetReportPath(path);
    StaticReport()->FlushReport();
    return ReadFile(path.ConvertToChar());
  }
};

TEST_F(QENReportingLifecycleTest, OpensBothFilesOnOneBasePathInTheLogDirectory)
{
  ::setenv("VOVEZOZ_LOG_DIR", D("logs/run 1").c_str(), 1); // missing, with a missing parent
  char pathOut[4096] = "untouched";
  ASSERT_EQ(QENDXInitializeReportAndErr("/data/model.stp", "/out/model.QENPart", pathOut), 1);
  EXPECT_EQ(std::string(pathOut), D("logs/run 1/model"));
  ASSERT_NE(StaticReport(), nullptr);
  ASSERT_NE(GetExchangeErr(), nullptr);
  EXPECT_TRUE(StaticReport()->IsOpen());
  EXPECT_TRUE(GetExchangeErr()->IsOpen());
  QENUnicodeString rpt;
  StaticReport()->GetReportPath(rpt);
  EXPECT_EQ(std::string(rpt.ConvertToChar()), D("logs/run 1/model.rpt"));
  EXPECT_EQ(std::string(GetExchangeErr()->GetPath().ConvertToChar()), D("logs/run 1/model.err"));
  CloseReporting();
  EXPECT_EQ(StaticReport(), nullptr);
  EXPECT_EQ(GetExchangeErr(), nullptr);
  EXPECT_TRUE(fs::exists(D("logs/run 1/model.rpt")));
  EXPECT_TRUE(fs::exists(D("logs/run 1/model.err")));
}

TEST_F(QENReportingLifecycleTest, BaseNameRules)
{
  struct Case
  {
    const char* input;
    const char* output;
    const char* base;
  };
  const Case cases[] = {
      {"/data/model.stp", "", "model"},
      {"/data/model.stpZ", "", "model"},
      {"/data/model.stpZ.gz", "", "model"}, // the last ".stpZ" wins over the last "."
      {"/my.dir/model", "", "model"},       // a dot in a directory is not an extension
      {"/data/a.b.c.stp", "", "a.b.c"},
      {"model.igs", "", "model"},
      {"model", "", "model"},
      {"", "/out/result.igs", "result"},
      {"", "/my.out/result", "result"},
      {"", "/out/result.stpZ", "result"}, // the output has no ".stpZ" rule, last "." still ends
      {"/data/dir/", "", ""},             // ends in a separator: empty base name
      {"", "", ""},
      {"C:\\data\\model.stp", "", "C:\\data\\model"}, // a backslash is no separator on this host
  };
  ::setenv("VOVEZOZ_LOG_DIR", D("logs").c_str(), 1);
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.input) + " | " + c.output);
    char pathOut[4096] = "";
    ASSERT_EQ(QENDXInitializeReportAndErr(c.input, c.output, pathOut), 1);
    EXPECT_EQ(std::string(pathOut), D("logs/") + c.base);
    EXPECT_TRUE(StaticReport()->IsOpen());
    EXPECT_TRUE(GetExchangeErr()->IsOpen());
    CloseReporting();
  }
  // The backslash name stays a file inside the log directory.
  EXPECT_TRUE(fs::exists(D("logs/C;(data(model.rpt")));
  EXPECT_TRUE(fs::exists(D("logs/.rpt")));
  for (const auto& entry : fs::directory_iterator(D("logs")))
    EXPECT_TRUE(entry.is_regular_file()) << entry.path();
}

TEST_F(QENReportingLifecycleTest, LogDirectoryFallsBackToQENReportThenTheCurrentDirectory)
{
  ::setenv("QENReport", D("fallback").c_str(), 1);
  char pathOut[4096];
  ASSERT_EQ(QENDXInitializeReportAndErr("/data/model.stp", "", pathOut), 1);
  EXPECT_EQ(std::string(pathOut), D("fallback/model"));
  CloseReporting();

  ::setenv("VOVEZOZ_LOG_DIR", "", 1); // an empty value counts as unset
  ::unsetenv("QENReport");
  const fs::path previous = fs::current_path();
  fs::create_directories(D("cwd"));
  fs::current_path(D("cwd"));
  const int result = QENDXInitializeReportAndErr("/data/model.stp", "", pathOut);
  CloseReporting();
  fs::current_path(previous);
  ASSERT_EQ(result, 1);
  EXPECT_EQ(std::string(pathOut), "./model");
  EXPECT_TRUE(fs::exists(D("cwd/model.rpt")));
  EXPECT_TRUE(fs::exists(D("cwd/model.err")));

  // A backslash in the value becomes "/" in the join: that is the directory made and used.
  ::setenv("VOVEZOZ_LOG_DIR", D("back\\slash").c_str(), 1);
  ASSERT_EQ(QENDXInitializeReportAndErr("/data/model.stp", "", pathOut), 1);
  EXPECT_EQ(std::string(pathOut), D("back/slash/model"));
  EXPECT_TRUE(StaticReport()->IsOpen());
  EXPECT_TRUE(GetExchangeErr()->IsOpen());
  CloseReporting();
  EXPECT_TRUE(fs::exists(D("back/slash/model.rpt")));
}

TEST_F(QENReportingLifecycleTest, SecondOpeningNeitherTruncatesNorReopens)
{
  ::setenv("VOVEZOZ_LOG_DIR", D("").c_str(), 1);
  ASSERT_EQ(QENDXInitializeReportAndErr("/data/first.stp", "", nullptr), 1);
  StaticReport()->PutCharMsg("line of the first opening");
  GetExchangeErr()->PutUnicodeMessage("message of the first opening", 0, 1);
  char pathOut[4096];
  ASSERT_EQ(QENDXInitializeReportAndErr("/data/second.stp", "", pathOut), 1);
  EXPECT_EQ(std::string(pathOut), D("second")) << "the base path is still computed and given";
  StaticReport()->PutCharMsg("line of the second opening");
  CloseReporting();
  EXPECT_FALSE(fs::exists(D("second.rpt")));
  EXPECT_FALSE(fs::exists(D("second.err")));
  const std::string rpt = ReadFile(D("first.rpt"));
  EXPECT_NE(rpt.find("Input file:  /data/first.stp\n\nline of the first opening\nline of the "
                     "second opening\n"),
            std::string::npos)
      << rpt;
  const std::string err = ReadFile(D("first.err"));
  EXPECT_NE(err.find("<W> message of the first opening"), std::string::npos) << err;
}

TEST_F(QENReportingLifecycleTest, DoNotDeleteReportSpansTwoRuns)
{
  ::setenv("VOVEZOZ_LOG_DIR", D("").c_str(), 1);
  ::setenv("QENDXDONOTDELETEREPORT", "1", 1);
  ASSERT_EQ(QENDXInitializeReportAndErr("/data/one.stp", "", nullptr), 1);
  QENReport* report = StaticReport();
  report->PutReport("e1", "FACE", nullptr, 1, 1, 1);
  report->WriteReport();
  CloseReporting();
  EXPECT_EQ(StaticReport(), report) << "the report object survives";
  EXPECT_EQ(GetExchangeErr(), nullptr);
  EXPECT_TRUE(report->IsOpen());

  ASSERT_EQ(QENDXInitializeReportAndErr("/data/two.stp", "", nullptr), 1);
  EXPECT_EQ(StaticReport(), report);
  report->PutReport("e2", "EDGE", nullptr, 0, 1, 1);
  report->WriteReport();
  ::unsetenv("QENDXDONOTDELETEREPORT");
  CloseReporting();
  EXPECT_EQ(StaticReport(), nullptr);

  EXPECT_FALSE(fs::exists(D("two.rpt")));
  EXPECT_TRUE(fs::exists(D("one.err")));
  EXPECT_TRUE(fs::exists(D("two.err"))) << "each run gets its own error file";
  const std::string rpt = ReadFile(D("one.rpt"));
  EXPECT_NE(rpt.find("\ne1  - type FACE: transferred\n"), std::string::npos);
  EXPECT_NE(rpt.find("\ne2  - type EDGE: failed, bad geometry\n"), std::string::npos);
  EXPECT_LT(rpt.find("e1  - type"), rpt.find("e2  - type"));
}

TEST_F(QENReportingLifecycleTest, NoReportAndErrOpensNothingUnlessAReportExists)
{
  ::setenv("VOVEZOZ_LOG_DIR", D("").c_str(), 1);
  ::setenv("QENDXNoReportAndErr", "", 1); // set, even to nothing
  char pathOut[4096] = "untouched";
  EXPECT_EQ(QENDXInitializeReportAndErr("/data/off.stp", "", pathOut), 0);
  EXPECT_EQ(StaticReport(), nullptr);
  EXPECT_EQ(GetExchangeErr(), nullptr);
  EXPECT_STREQ(pathOut, "untouched");
  EXPECT_EQ(QENDXInitializeReportAndErr("/data/off.stp", nullptr, pathOut), S_FALSE);
  CloseReporting(); // nothing to close
  EXPECT_TRUE(fs::is_empty(_dir.Path()));

  // The answer is cached: unsetting the variable changes nothing in this process.
  ::unsetenv("QENDXNoReportAndErr");
  EXPECT_EQ(QENDXInitializeReportAndErr("/data/off.stp", "", pathOut), 0);

  // An existing report is used whatever the variable says.
  GetInstanceReport();
  EXPECT_EQ(QENDXInitializeReportAndErr("/data/on.stp", "", pathOut), 1);
  EXPECT_TRUE(fs::exists(D("on.rpt")));
}

TEST_F(QENReportingLifecycleTest, SecondFormOpensOnlyExistingObjects)
{
  ::setenv("VOVEZOZ_LOG_DIR", D("").c_str(), 1);
  char pathOut[4096] = "untouched";
  EXPECT_EQ(QENDXInitializeReportAndErr("/data/model.stpZ.gz", nullptr, pathOut), S_FALSE);
  EXPECT_STREQ(pathOut, "");
  EXPECT_EQ(StaticReport(), nullptr);

  GetInstanceReport()->SetEncodingType("UTF-8");
  EXPECT_EQ(QENDXInitializeReportAndErr("/data/model.stpZ.gz", nullptr, pathOut), S_FALSE)
      << "no error log yet";
  GetInstanceExchangeErr();
  EXPECT_EQ(QENDXInitializeReportAndErr("/data/model.stpZ.gz", nullptr, pathOut), S_OK);
  EXPECT_EQ(std::string(pathOut), D("model.stpZ")) << "no .stpZ rule in this form";
  EXPECT_TRUE(StaticReport()->IsOpen());
  EXPECT_TRUE(GetExchangeErr()->IsOpen());
  const std::string rpt = ReportFile();
  EXPECT_EQ(rpt.find("Output file"), std::string::npos) << "a null output writes no output line";
}

TEST_F(QENReportingLifecycleTest, LogDirectoryThatCannotBeCreated)
{
  qentest::WriteFile(D("plain"), "a file, not a directory");
  ::setenv("VOVEZOZ_LOG_DIR", D("plain/logs").c_str(), 1);
  char pathOut[4096];
  ASSERT_EQ(QENDXInitializeReportAndErr("/data/model.stp", "", pathOut), 1);
  EXPECT_FALSE(StaticReport()->IsOpen());
  EXPECT_FALSE(StaticReport()->IsInitialised());
  EXPECT_FALSE(GetExchangeErr()->IsOpen());
  EXPECT_EQ(StaticReport()->PutReport("e", "FACE", nullptr, 1, 1, 1), S_OK);
  StaticReport()->WriteReport();
  EXPECT_EQ(GetExchangeErr()->PutUnicodeMessage("lost", 0, 0), E_FAIL);
  CloseReporting();
}

TEST_F(QENReportingLifecycleTest, PathOutThatIsTooSmallGetsAnEmptyString)
{
  ::setenv("VOVEZOZ_LOG_DIR", D("").c_str(), 1);
  char small[8] = "xxxxxxx";
  ASSERT_EQ(QENDXInitializeReportAndErr("/data/model.stp", "", small, sizeof small), 1);
  EXPECT_STREQ(small, "");
  EXPECT_TRUE(fs::exists(D("model.rpt")));
}

// A whole run on a foreign input: header, detail lines of every status, recovery names written by
// the translator, layers, the table, a failed join with its text, and the error file beside it.
TEST_F(QENReportingLifecycleTest, ForeignInputRunGolden)
{
  ::setenv("VOVEZOZ_LOG_DIR", D("").c_str(), 1);
  ASSERT_EQ(QENDXInitializeReportAndErr("/data/bracket.stp", "/out/bracket.QENPart", nullptr), 1);
  QENReport* report = StaticReport();
  qentest::WriteForeignInputRun(*report, *GetExchangeErr());
  int conversion = -5;
  report->GetConversionStatus(conversion);
  EXPECT_EQ(conversion, 0);
  CloseReporting();

  EXPECT_TRUE(MatchesGolden("report/foreign.rpt",
                            MaskedReport(ReadFile(D("bracket.rpt")), _dir.Path().string())));
  EXPECT_TRUE(MatchesGolden("report/foreign.err",
                            MaskedReport(ReadFile(D("bracket.err")), _dir.Path().string())));
}

} // namespace
