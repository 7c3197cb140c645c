// Memory supervision: modes and their override, probes and the low-memory flag through an
// injected detection, the guards on counts and sizes, the messages, and the report's warning line.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "QENDXMemoryManagement.h"
#include "QENErrTool.h"
#include "QENExchangeErr.h"
#include "QENGolden.h"
#include "QENMsgCatalog.h"
#include "QENProcessMemory.h"
#include "QENReport.h"
#include "QENTestScopes.h"

namespace
{

using qentest::ScopedEnv;

// Bytes that the injected source reports. Tests change it between calls to make memory look scarce
// or plentiful without allocating anything.
std::uint64_t g_available = 0;
// Replaces the system's own figure through a plain function pointer, hence the variable outside
// it. It reports success each time, so only the byte count varies.
bool Available(std::uint64_t* bytes)
{
  *bytes = g_available;
  return true;
}

// Milliseconds given out by the tests' clock. It is not reset between tests, since the durations
// come from differences between readings.
long long g_now = 0;

// The instance, the clock and the memory source are shared by the whole process, so each test has
// to leave them as it found them.
class QENDXMemoryManagementTest : public ::testing::Test
{
protected:
  // Hides any value set in the developer's environment, which would overrule the modes the tests
  // ask for. As a member it outlasts both SetUp and TearDown.
  ScopedEnv _override{"QENDXMemoryMngt", std::nullopt};
  void SetUp() override
  {
    g_available = std::uint64_t{64} << 30; // plenty
    QENSetAvailableMemorySource(&Available);
  }
  void TearDown() override
  {
    // The instance goes first, while the clock and memory source it worked with are still
    // installed.
    QENDXMemoryManagement::FreeDXMemoryManagement();
    QENDXMemoryManagement::SetClockSource(nullptr);
    QENSetAvailableMemorySource(nullptr);
    DeleteMotorTrace();
  }
};

TEST_F(QENDXMemoryManagementTest, ModesAndTheirOverride)
{
  EXPECT_EQ(QENDXMemoryManagement::CreateDXMemoryManagement(0), nullptr);
  {
    // The override wins in both directions: here 2 creates an instance although the argument is 0,
    // and at the end 0 prevents one although the argument is 1.
    ScopedEnv env("QENDXMemoryMngt", "2");
    QENDXMemoryManagement* m = QENDXMemoryManagement::CreateDXMemoryManagement(0);
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(QENDXMemoryManagement::GetDXMemoryManagement(), m);
  }
  QENDXMemoryManagement::FreeDXMemoryManagement();
  EXPECT_EQ(QENDXMemoryManagement::GetDXMemoryManagement(), nullptr);
  // Out of range, not a number, and empty: each is ignored and the argument 1 applies. In
  // particular "x" and "" must not be read as 0, which would switch the supervision off.
  for (const char* ignored : {"5", "x", ""}) {
    ScopedEnv env("QENDXMemoryMngt", ignored);
    EXPECT_NE(QENDXMemoryManagement::CreateDXMemoryManagement(1), nullptr) << ignored;
    QENDXMemoryManagement::FreeDXMemoryManagement();
  }
  ScopedEnv off("QENDXMemoryMngt", "0");
  EXPECT_EQ(QENDXMemoryManagement::CreateDXMemoryManagement(1), nullptr);
}

TEST_F(QENDXMemoryManagementTest, ANewInstanceReplacesAndReleasesThePreviousOne)
{
  QENDXMemoryManagement* first = QENDXMemoryManagement::CreateDXMemoryManagement(1);
  ASSERT_NE(first, nullptr);
  // This call releases the first instance, so that pointer may only be treated as stale from here
  // on. The class owns its instance; callers merely borrow it.
  QENDXMemoryManagement* second = QENDXMemoryManagement::CreateDXMemoryManagement(2);
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(QENDXMemoryManagement::GetDXMemoryManagement(), second);
  // The first one is gone (LeakSanitizer would report it otherwise); zero keeps the current one.
  EXPECT_EQ(QENDXMemoryManagement::CreateDXMemoryManagement(0), second);
}

TEST_F(QENDXMemoryManagementTest, LowMemoryOnceSeenStaysForTheRun)
{
  QENDXMemoryManagement* m = QENDXMemoryManagement::CreateDXMemoryManagement(2);
  EXPECT_EQ(m->MemoryWarningOccured(), 0);
  EXPECT_EQ(m->AllocationPossible(3, 2), 1);
  g_available = 1024; // below the detection threshold
  // The request is only 16 bytes and would fit into 1024, so the refusal comes from the detection
  // threshold and not from the size asked for.
  EXPECT_EQ(m->AllocationPossible(1, 16), 0);
  EXPECT_EQ(m->MemoryWarningOccured(), 1);
  g_available = std::uint64_t{64} << 30;
  // The same request with 64 GiB reported again is still refused: the flag now decides, not the
  // current figure.
  EXPECT_EQ(m->AllocationPossible(1, 16), 0);
  EXPECT_EQ(m->MemoryCapacityDetection(), 1);
}

TEST_F(QENDXMemoryManagementTest, CountsAndSizesAreGuardedBeforeAnyReservation)
{
  QENDXMemoryManagement* m = QENDXMemoryManagement::CreateDXMemoryManagement(1);
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(m->AllocationPossible(0, 1 << 20), 1);
  EXPECT_EQ(m->AllocationPossible(-5, 1 << 20), 1) << "a negative count reserves nothing";
  EXPECT_EQ(m->AllocationPossible(4, -7), 1) << "blocks of 4 bytes";
  EXPECT_EQ(m->MemoryWarningOccured(), 0);
  // A request larger than the memory reported available is refused without reserving it.
  g_available = std::uint64_t{1} << 30;
  // The product is 10^12 bytes, far above the 2^30 reported. It also exceeds 32 bits, where it
  // would wrap to -727379968, so it has to be computed in a wider type.
  EXPECT_EQ(m->AllocationPossible(1000000, 1000000), 0);
  EXPECT_EQ(m->MemoryWarningOccured(), 1);
}

TEST_F(QENDXMemoryManagementTest, ModeZeroAnswersYesWithoutReserving)
{
  // Mode 0 through the override after creation is not possible; an instance in mode 0 is made by
  // Init on an existing one.
  QENDXMemoryManagement* m = QENDXMemoryManagement::CreateDXMemoryManagement(2);
  m->Init(0);
  g_available = 0;
  // With zero bytes reported, mode 2 would refuse even one byte, so the 1 shows that mode 0
  // disregards the figure.
  EXPECT_EQ(m->AllocationPossible(1000000, 1000000), 1);
  EXPECT_EQ(m->MemoryCapacityDetection(), 0);
}

// Adds real error and report files in a temporary directory, so that the messages can be read
// back. The directory is declared before the variable built from its path; destruction runs in
// reverse, so the path outlives its use.
class QENDXMemoryManagementLogTest : public QENDXMemoryManagementTest
{
protected:
  qentest::TempDir _dir{"memory"};
  ScopedEnv _logs{"VOVEZOZ_LOG_DIR", _dir.Path().string()};
  ScopedEnv _level{"QENDXErrLevel", "3"};
  ScopedEnv _stats{"QENDXStats", std::nullopt};
  ScopedEnv _ktf{"QENDXKTFTools", std::nullopt};
  void SetUp() override
  {
    QENDXMemoryManagementTest::SetUp();
    QENDXForgetNoReportAndErrForTest();
    char pathOut[4096];
    ASSERT_EQ(QENDXInitializeReportAndErr("/data/model.stp", "/out/model.QENPart", pathOut), 1);
  }
  void TearDown() override
  {
    // Reporting closes while the directory still exists. It also frees the memory instance, so the
    // base class then finds none to free, which must be harmless.
    CloseReporting();
    DeleteInstanceReport();
    QENDXForgetNoReportAndErrForTest();
    QENDXMemoryManagementTest::TearDown();
  }
  // Tests close the error file before calling this, so that the lines written are in it.
  std::string Err() const { return qentest::ReadFile(_dir / "model.err"); }
};

TEST_F(QENDXMemoryManagementLogTest, ASlowProbeIsReportedAndTheTotalTimeToo)
{
  // Each clock reading advances 5 ms: the reservation and the release take 5 ms each, 10 ms in
  // all, just above the single-precision 0.01 s threshold.
  QENDXMemoryManagement::SetClockSource([] { return g_now += 5; });
  // Mode 1 probes during creation, so the clock has to be installed before this call.
  QENDXMemoryManagement* m = QENDXMemoryManagement::CreateDXMemoryManagement(1);
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(m->MemoryWarningOccured(), 0);
  // Besides returning the sum, this call writes the total-time line, so it must come before
  // CloseErr.
  EXPECT_DOUBLE_EQ(m->MemoryCheckTotalTime(), 0.010);
  GetExchangeErr()->CloseErr();
  const std::string err = Err();
  EXPECT_NE(err.find("Memory check: enough memory is available."), std::string::npos) << err;
  EXPECT_NE(err.find("Memory checks are taking longer than expected."), std::string::npos);
  EXPECT_NE(err.find("Set QENDXMemoryMngt to 0"), std::string::npos);
  EXPECT_NE(err.find("Memory checks took 0.01 s in total"), std::string::npos) << err;
}

// The total-time line has two parameters; a catalog text naming more (a user's own catalog on
// the search path) leaves the others as written and reads nothing past them.
TEST_F(QENDXMemoryManagementLogTest, ATotalTimeTextWithMoreParametersReadsNoneBeyondThem)
{
  qentest::TempDir catalogs("memory-catalog");
  qentest::WriteFile(
      catalogs / "KorvaneInfrastructure.msg",
      "QENDXMemoryManagement.Info.MemoryCheckTotalTime = \"took {1} ({2}) [{3}] [{9}]\"\n");
  ScopedEnv catalogPath("QENMsgCatalogPath", catalogs.Path().string());
  // Texts cached by earlier tests would hide the catalog just written. The second reset below
  // keeps its text from reaching later tests.
  QENMsgCatalog::ResetCacheForTest();
  QENDXMemoryManagement::SetClockSource([] { return g_now += 5; });
  QENDXMemoryManagement* m = QENDXMemoryManagement::CreateDXMemoryManagement(1);
  ASSERT_NE(m, nullptr);
  m->MemoryCheckTotalTime();
  GetExchangeErr()->CloseErr();
  QENMsgCatalog::ResetCacheForTest();
  const std::string err = Err();
  // Parameter 1 becomes 0.01; the content of parameter 2 is left open, and only the parts around
  // it are compared.
  EXPECT_NE(err.find("took 0.01 ("), std::string::npos) << err;
  EXPECT_NE(err.find(") [{3}] [{9}]"), std::string::npos) << err;
}

TEST_F(QENDXMemoryManagementLogTest, NoProbeTimeMeansNoTotalTimeMessage)
{
  // Creation in mode 2 runs no timed probe, so the total is exactly 0.0 and needs no tolerance.
  QENDXMemoryManagement* m = QENDXMemoryManagement::CreateDXMemoryManagement(2);
  EXPECT_EQ(m->MemoryCheckTotalTime(), 0.0);
  GetExchangeErr()->CloseErr();
  EXPECT_EQ(Err().find("Memory checks took"), std::string::npos);
}

TEST_F(QENDXMemoryManagementLogTest, TheReportSaysMemoryRanLow)
{
  QENDXMemoryManagement* m = QENDXMemoryManagement::CreateDXMemoryManagement(2);
  g_available = 0;
  // The refusal sets the flag that the report turns into its warning line, so it must happen
  // before WriteReport.
  EXPECT_EQ(m->AllocationPossible(1, 1), 0);
  QENReport* report = StaticReport();
  report->PutReport("e1", "FACE", nullptr, 1, 1, 0);
  report->WriteReport();
  report->FlushReport();
  const std::string rpt =
      qentest::MaskedReport(qentest::ReadFile(_dir / "model.rpt"), _dir.Path().string());
  EXPECT_TRUE(qentest::MatchesGolden("report/memory_low.rpt", rpt));
  // TearDown closes reporting once more, so a second close has to be tolerated.
  CloseReporting();
  EXPECT_EQ(QENDXMemoryManagement::GetDXMemoryManagement(), nullptr) << "freed by CloseReporting";
}

} // namespace
