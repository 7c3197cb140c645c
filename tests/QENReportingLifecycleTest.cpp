// The reporting lifecycle: opening the report and the error log on one base path, the base-name
// and log-directory rules, a second opening, closing (with and without QENDXDONOTDELETEREPORT),
// and a whole foreign-input run against golden report and error files.
#include <gtest/gtest.h>

#include <sys/mount.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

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
      // A backslash is no separator on this host; pathOut names the files as written, with the
      // characters a file name cannot hold replaced.
      {"C:\\data\\model.stp", "", "C;(data(model"},
      {"/data/Part:1 rev*B.stp", "", "Part;1 rev+B"},
  };
  ::setenv("VOVEZOZ_LOG_DIR", D("logs").c_str(), 1);
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.input) + " | " + c.output);
    char pathOut[4096] = "";
    ASSERT_EQ(QENDXInitializeReportAndErr(c.input, c.output, pathOut), 1);
    EXPECT_EQ(std::string(pathOut), D("logs/") + c.base);
    EXPECT_TRUE(StaticReport()->IsOpen());
    EXPECT_TRUE(GetExchangeErr()->IsOpen());
    // Both files sit side by side, where pathOut says.
    QENUnicodeString reportPath;
    StaticReport()->GetReportPath(reportPath);
    EXPECT_EQ(std::string(reportPath.View()), std::string(pathOut) + ".rpt");
    EXPECT_EQ(std::string(GetExchangeErr()->GetPath().View()), std::string(pathOut) + ".err");
    EXPECT_TRUE(fs::exists(std::string(pathOut) + ".rpt"));
    EXPECT_TRUE(fs::exists(std::string(pathOut) + ".err"));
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
  EXPECT_EQ(std::string(pathOut), D("first")) << "the files in use are the first opening's";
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
  EXPECT_STREQ(pathOut, "") << "no file is in use";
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

namespace
{

// Fills the disk of dir (a small tmpfs) but for nothing.
void FillDisk(const std::string& dir)
{
  std::ofstream filler(dir + "/filler", std::ios::binary);
  const std::string block(4096, 'x');
  while (filler.write(block.data(), static_cast<std::streamsize>(block.size()))) filler.flush();
}

// Writes a run on the report and the error log opened under the current log directory, and
// checks that the failure is recorded, said once on standard error, and seen through IsOpen().
void ExpectWriteFailureSeen(const std::string& what)
{
  SCOPED_TRACE(what);
  ::testing::internal::CaptureStderr();
  char pathOut[4096];
  ASSERT_EQ(QENDXInitializeReportAndErr("/data/full.stp", "", pathOut), 1);
  QENReport* report = StaticReport();
  QENExchangeErr* err = GetExchangeErr();
  const std::string line(200, 'e');
  for (int i = 0; i < 200; ++i) {
    EXPECT_EQ(report->PutReport(QENUnicodeString(line.c_str()), "FACE", &i, 0, 1, 1), S_OK);
    err->PutMsg("QENExchangeErr.Head.Legende", "Report");
  }
  report->WriteReport();
  err->CloseErr();
  const std::string said = ::testing::internal::GetCapturedStderr();
  EXPECT_FALSE(report->IsOpen());
  EXPECT_EQ(report->GetWriteError(), ENOSPC);
  EXPECT_EQ(err->GetWriteError(), ENOSPC);
  const std::string reportLine = "cannot write the report " + std::string(pathOut) + ".rpt: ";
  const std::size_t first = said.find(reportLine);
  EXPECT_NE(first, std::string::npos) << said;
  EXPECT_EQ(said.find(reportLine, first + 1), std::string::npos) << "said once: " << said;
  EXPECT_NE(said.find("cannot write the error log " + std::string(pathOut) + ".err: "),
            std::string::npos)
      << said;
  EXPECT_NE(said.find(std::strerror(ENOSPC)), std::string::npos) << said;
  CloseReporting();
}

} // namespace

// A full disk is noticed: on a small tmpfs where the test may mount one, and always on files that
// lead to /dev/full (every write fails with ENOSPC).
TEST_F(QENReportingLifecycleTest, WriteFailuresOnAFullDiskAreRecordedAndSaid)
{
  const std::string mnt = D("small");
  fs::create_directory(mnt);
  if (::geteuid() == 0 && ::mount("korvane-test", mnt.c_str(), "tmpfs", 0, "size=64k") == 0) {
    struct Unmount
    {
      std::string path;
      ~Unmount() { ::umount2(path.c_str(), MNT_DETACH); }
    } unmount{mnt};
    ::setenv("VOVEZOZ_LOG_DIR", mnt.c_str(), 1);
    FillDisk(mnt);
    ExpectWriteFailureSeen("tmpfs");
  }
  const std::string dir = D("devfull");
  fs::create_directory(dir);
  fs::create_symlink("/dev/full", dir + "/full.rpt");
  fs::create_symlink("/dev/full", dir + "/full.err");
  ::setenv("VOVEZOZ_LOG_DIR", dir.c_str(), 1);
  ExpectWriteFailureSeen("/dev/full");
}

// A report that cannot be opened is said on standard error with its path and the reason, and its
// path line is not printed (it would name a file that does not exist).
TEST_F(QENReportingLifecycleTest, FileThatCannotBeOpenedIsSaid)
{
  qentest::WriteFile(D("plain"), "a file, not a directory");
  ::setenv("VOVEZOZ_LOG_DIR", D("plain/logs").c_str(), 1);
  ::testing::internal::CaptureStdout();
  ::testing::internal::CaptureStderr();
  char pathOut[4096] = "untouched";
  ASSERT_EQ(QENDXInitializeReportAndErr("/data/model.stp", "", pathOut), 1);
  const std::string err = ::testing::internal::GetCapturedStderr();
  const std::string out = ::testing::internal::GetCapturedStdout();
  EXPECT_EQ(out.find("Le Report a pour path"), std::string::npos) << out;
  EXPECT_NE(err.find("cannot open the report " + D("plain/logs/model.rpt") + ": "),
            std::string::npos)
      << err;
  EXPECT_NE(err.find("cannot open the error log " + D("plain/logs/model.err") + ": "),
            std::string::npos)
      << err;
  EXPECT_STREQ(pathOut, "") << "no file is in use";
}

// The unsized opening forms never write past the 4,096 bytes the header asks for: a base path
// that does not fit gives "".
TEST_F(QENReportingLifecycleTest, UnsizedFormsKeepToTheDocumentedRoom)
{
  std::string deep = D("");
  for (int i = 0; i < 20; ++i) deep += std::string(250, 'd') + "/";
  ::setenv("VOVEZOZ_LOG_DIR", deep.c_str(), 1);
  const std::string input = "/data/" + std::string(200, 'm') + ".stp";
  std::vector<char> buffer(4096 + 2048, '#');
  ASSERT_EQ(QENDXInitializeReportAndErr(input.c_str(), "", buffer.data()), 1);
  EXPECT_EQ(buffer[0], '\0');
  EXPECT_EQ(std::count(buffer.begin() + 4096, buffer.end(), '#'), 2048) << "written past the room";
  CloseReporting();
  GetInstanceReport();
  GetInstanceExchangeErr();
  std::fill(buffer.begin(), buffer.end(), '#');
  EXPECT_EQ(QENDXInitializeReportAndErr(input.c_str(), nullptr, buffer.data()), S_OK);
  EXPECT_EQ(buffer[0], '\0');
  EXPECT_EQ(std::count(buffer.begin() + 4096, buffer.end(), '#'), 2048) << "written past the room";
}

// A base path whose directory holds a backslash: the report and the error log still land in one
// directory.
TEST_F(QENReportingLifecycleTest, ReportAndErrorLogSitSideBySide)
{
  const QENUnicodeString base((D("a\\b") + "/model").c_str());
  fs::create_directories(D("a/b"));
  fs::create_directories(D("a\\b"));
  QENReport report;
  QENExchangeErr* err = new QENExchangeErr();
  report.InitReport(base, QENUnicodeString("/data/model.stp"), QENUnicodeString());
  err->InitErr(base, QENUnicodeString("/data/model.stp"), QENUnicodeString());
  QENUnicodeString reportPath;
  report.GetReportPath(reportPath);
  const fs::path rpt(std::string(reportPath.View()));
  const fs::path errPath(std::string(err->GetPath().View()));
  EXPECT_EQ(rpt.parent_path(), errPath.parent_path());
  EXPECT_EQ(rpt.stem(), errPath.stem());
  err->CloseErr();
  err->Release();
}
