// The run status file of the test tool: one record per step of an identity, a new identity
// starting afresh (golden files), the summary on standard output, and the quiet failures.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <string>

#include "QENGolden.h"
#include "QENReport.h"
#include "QENTestScopes.h"

namespace
{

using qentest::MatchesGolden;
using qentest::ReadFile;
using qentest::ScopedEnv;
using qentest::TempDir;

class QENReportStatusTest : public ::testing::Test
{
protected:
  TempDir _dir{"status"};
  ScopedEnv _stats{"QENDXStats", std::nullopt};
  ScopedEnv _ktf{"QENDXKTFTools", std::nullopt};
  ScopedEnv _out{"WKS_RQT_OUT", _dir.Path().string()};
  ScopedEnv _monitor{"Monitor_Performance", "TRUE"};
  ScopedEnv _name{"RQT_LOG_NAME", "TestStatus_bracket"}; // a name holding "Status"
  ScopedEnv _batch{"DX_Input_Batch", std::nullopt};

  std::string StatusFile() const { return _dir / "TestStatus_bracket.status"; }

  // One step: a report on input and output, destroyed (WriteReport never runs: times are 0).
  std::string Step(const std::string& input, const std::string& output)
  {
    auto* report = new QENReport();
    testing::internal::CaptureStdout();
    report->InitReport(QENUnicodeString((_dir / "run").c_str()), QENUnicodeString(input.c_str()),
                       QENUnicodeString(output.c_str()));
    testing::internal::GetCapturedStdout(); // the report's own path line
    testing::internal::CaptureStdout();
    delete report;
    return testing::internal::GetCapturedStdout();
  }
};

TEST_F(QENReportStatusTest, StepsOfOneIdentityAccumulateAndANewIdentityStartsAfresh)
{
  const std::string input = _dir / "bracket.stp";
  qentest::WriteFile(input, std::string(1234, 'x'));
  {
    ScopedEnv id("WKS_RQT_TMP", "run-A");
    const std::string summary = Step(input, "/out/bracket.QENPart");
    EXPECT_TRUE(MatchesGolden("status/one_step.status", ReadFile(StatusFile())));
    EXPECT_EQ(summary, "\nName                       : TestStatus_bracket"
                       "\nStep Name                      : Step #1"
                       "\nRunOperator                       : "
                       "\nCPU_time                       : 0 s"
                       "\nElapsed_time                   : 0 s"
                       "\nStatus                   : OK\n");
    Step(input, "/out/bracket.QENPart");
    EXPECT_TRUE(MatchesGolden("status/two_steps.status", ReadFile(StatusFile())));
  }
  ScopedEnv id("WKS_RQT_TMP", "run-B");
  Step(input, "/out/bracket.QENPart");
  EXPECT_TRUE(MatchesGolden("status/new_identity.status", ReadFile(StatusFile())));
}

TEST_F(QENReportStatusTest, TheSizeLineComesFromTheInputTheOutputOrTheBatchInput)
{
  ScopedEnv id("WKS_RQT_TMP", "sizes");
  const std::string output = _dir / "result.QENPart";
  qentest::WriteFile(output, std::string(77, 'o'));
  const std::string batch = _dir / "batch.igs";
  qentest::WriteFile(batch, std::string(5, 'b'));
  struct Case
  {
    std::string input, output;
    const char* batch;
    const char* sizeLine; // "" for none
    const char* model;
  };
  const Case cases[] = {
      // The input has no extension (a directory): the output's size.
      {_dir.Path().string(), output, nullptr, "Output filesize(octets)           :77\n", "result"},
      // The input has an extension but does not exist: the batch input's size.
      {_dir / "missing.stp", output, batch.c_str(), "Input filesize(octets)           :5\n",
       "batch"},
      // Nothing gives a size: no size line, the input's name as the model.
      {_dir / "missing.stp", output, nullptr, "", "missing"},
  };
  for (const Case& c : cases) {
    std::remove(StatusFile().c_str());
    ScopedEnv b("DX_Input_Batch", c.batch);
    Step(c.input, c.output);
    const std::string text = ReadFile(StatusFile());
    const std::string expected = "Id RQT:sizes\nName           :TestStatus_bracket\n" +
                                 std::string(c.sizeLine) + "Model           :" + c.model + "\n";
    EXPECT_EQ(text.substr(0, expected.size()), expected) << c.input;
  }
}

TEST_F(QENReportStatusTest, NothingIsWrittenUnlessTheToolAsksForIt)
{
  ScopedEnv id("WKS_RQT_TMP", "x");
  {
    ScopedEnv lower("Monitor_Performance", "true");
    EXPECT_EQ(Step("/data/a.stp", "/out/a.QENPart"), "");
  }
  {
    ScopedEnv noDir("WKS_RQT_OUT", std::nullopt);
    EXPECT_EQ(Step("/data/a.stp", "/out/a.QENPart"), "");
  }
  EXPECT_FALSE(std::filesystem::exists(StatusFile()));
  // A directory that does not exist: nothing written, no summary, the run goes on.
  ScopedEnv missing("WKS_RQT_OUT", (_dir / "no/such/dir").c_str());
  testing::internal::CaptureStderr();
  EXPECT_EQ(Step("/data/a.stp", "/out/a.QENPart"), "");
  EXPECT_NE(testing::internal::GetCapturedStderr().find("GenerateStatus"), std::string::npos);
}

TEST_F(QENReportStatusTest, LongOrMultiLineIdentitiesStillAccumulate)
{
  // The identity is compared in full, and its line feeds are not written (the first line of the
  // file holds it whole): otherwise every step would start the file afresh and lose the others.
  const std::string cases[] = {std::string(10000, 'i'), "run\nA\n"};
  for (const std::string& identity : cases) {
    std::remove(StatusFile().c_str());
    ScopedEnv id("WKS_RQT_TMP", identity.c_str());
    Step("/data/a.stp", "/out/a.QENPart");
    EXPECT_NE(Step("/data/a.stp", "/out/a.QENPart").find("Step #2"), std::string::npos)
        << identity.size();
    const std::string text = ReadFile(StatusFile());
    EXPECT_NE(text.find("Step:1\n"), std::string::npos) << identity.size();
    EXPECT_NE(text.find("Step:2\n"), std::string::npos) << identity.size();
    std::string flat = identity;
    std::erase(flat, '\n');
    EXPECT_EQ(text.substr(0, text.find('\n')), "Id RQT:" + flat);
  }
}

TEST_F(QENReportStatusTest, AnEmptyFirstLineGetsNoRecordButTheSummaryShows)
{
  ScopedEnv id("WKS_RQT_TMP", "x");
  qentest::WriteFile(StatusFile(), "\nsomething\n");
  EXPECT_NE(Step("/data/a.stp", "/out/a.QENPart").find("Step #1"), std::string::npos);
  EXPECT_EQ(ReadFile(StatusFile()), "\nsomething\n");
}

TEST_F(QENReportStatusTest, AFailedWriteKeepsTheOldFile)
{
  ScopedEnv id("WKS_RQT_TMP", "run-A");
  Step("/data/a.stp", "/out/a.QENPart");
  const std::string before = ReadFile(StatusFile());
  // The temporary file beside the status file cannot be created (a directory holds its name).
  std::filesystem::create_directory(StatusFile() + ".tmp." + std::to_string(::getpid()));
  testing::internal::CaptureStderr();
  EXPECT_EQ(Step("/data/a.stp", "/out/a.QENPart"), "");
  EXPECT_NE(testing::internal::GetCapturedStderr().find("cannot write"), std::string::npos);
  EXPECT_EQ(ReadFile(StatusFile()), before);
}

} // namespace
