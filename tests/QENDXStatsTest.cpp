// Run statistics: timer states and nesting, counters and memory slots in both columns, the
// environment switches, the process-wide totals, and the statistics section byte for byte.
#include "QENDXStats.h"

#include <gtest/gtest.h>

#include <atomic>
#include <climits>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "QENFile.h"
#include "QENGolden.h"
#include "QENTestScopes.h"
#include "QENTime.h"

// Allocation counting for the whole program (the library's calls included).
namespace
{
std::atomic<long> g_allocations{0};
std::atomic<bool> g_countAllocations{false};
} // namespace
// Not inlined: the optimiser would otherwise pair the malloc and free inside with the callers' new
// and delete and warn of a mismatch that is not there.
[[gnu::noinline]] void* operator new(std::size_t size)
{
  if (g_countAllocations.load(std::memory_order_relaxed)) ++g_allocations;
  if (void* p = std::malloc(size ? size : 1)) return p;
  throw std::bad_alloc();
}
[[gnu::noinline]] void operator delete(void* p) noexcept { std::free(p); }
[[gnu::noinline]] void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace
{
long long g_fakeClock = 0;
std::int64_t g_fakeMemory = 0;
long long FakeClock() { return g_fakeClock; }
std::int64_t FakeMemory() { return g_fakeMemory; }

using qentest::ScopedEnv;

class QENDXStatsTest : public ::testing::Test
{
protected:
  void SetUp() override
  {
    g_fakeClock = 0;
    g_fakeMemory = 0;
    QENDXStats::SetClockSource(&FakeClock);
    QENDXStats::SetMemorySource(&FakeMemory);
    ResetTotals();
  }

  void TearDown() override
  {
    QENDXStats::SetClockSource(nullptr);
    QENDXStats::SetMemorySource(nullptr);
    ResetTotals();
  }

  // The mass-property totals are process-wide: back to their load-time state.
  static void ResetTotals()
  {
    QENDXStats::UpdateGeometricProperties(-1.0, -1.0, -1.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0);
  }

  // The section as written into a file of the platform layer.
  std::string Section(const QENDXStats& stats)
  {
    const std::filesystem::path path = _dir / "section.rpt";
    unsigned int fd = 0;
    EXPECT_EQ(QENFOpen(path.c_str(), "w", &fd), S_OK);
    EXPECT_EQ(stats.Write(fd), S_OK);
    EXPECT_EQ(QENFClose(fd), S_OK);
    return qentest::ReadFile(path);
  }

  void ExpectGolden(const QENDXStats& stats, const char* name)
  {
    EXPECT_TRUE(qentest::MatchesGolden(std::string("stats/") + name, Section(stats)));
  }

  qentest::TempDir _dir{"QENDXStatsTest"};
};

// Runs timer from the fake clock's current time until it reads until.
void Timed(QENDXStats& s, int timer, long long until)
{
  s.StartTimer(timer);
  g_fakeClock = until;
  s.EndTimer(timer);
}

// Timers of several groups, nesting, both columns; counters of every label layout in both modes;
// memory growth up, down and in recovery mode; the peak. Deep nesting exercises the tree layout.
void TypicalRun(QENDXStats& s)
{
  g_fakeClock = 0;
  Timed(s, 95, 1500);
  Timed(s, 96, 2250);

  s.StartTimer(86);
  g_fakeClock = 2500;
  Timed(s, 56, 3000);
  s.EndTimer(86);

  s.StartTimer(49);
  g_fakeClock = 3125;
  Timed(s, 0, 3250);
  s.SetRattrapMode();
  Timed(s, 0, 3500);
  s.UnsetRattrapMode();
  g_fakeClock = 4000;
  s.EndTimer(49);

  s.StartTimer(88);
  g_fakeClock = 4333;
  Timed(s, 64, 4666);
  Timed(s, 99, 4700);
  g_fakeClock = 5000;
  s.EndTimer(88);

  Timed(s, 65, 5100);
  s.SetRattrapMode();
  Timed(s, 66, 5300);
  s.UnsetRattrapMode();

  // Four levels deep: group headers at depth 4 are 61 and 64 characters long with their indent.
  s.StartTimer(20);
  s.StartTimer(21);
  s.StartTimer(22);
  s.StartTimer(23);
  Timed(s, 93, 5400);
  Timed(s, 89, 5450);
  s.EndTimer(23);
  s.EndTimer(22);
  s.EndTimer(21);
  g_fakeClock = 6000;
  s.EndTimer(20);

  s.Add(5, 3);
  s.Add(18, 7);
  s.Add(51, 1);
  s.Add(0, 10);
  s.SetRattrapMode();
  s.Add(5, 2);
  s.Add(58, 4);
  s.Add(119, -1);
  s.UnsetRattrapMode();

  g_fakeMemory = 5000000000LL;
  s.StartMemoryUsed(0);
  g_fakeMemory = 5000500000LL;
  s.EndMemoryUsed(0);
  s.StartMemoryUsed(1);
  g_fakeMemory = 5000200000LL;
  s.EndMemoryUsed(1);
  s.SetRattrapMode();
  s.StartMemoryUsed(14);
  g_fakeMemory = 5001200000LL;
  s.StoreMemoryPeak();
  s.EndMemoryUsed(14);
  s.UnsetRattrapMode();
  g_fakeMemory = 5000000000LL;
  s.StoreMemoryPeak();
}
} // namespace

TEST_F(QENDXStatsTest, FlatRunGolden)
{
  ScopedEnv stats("QENDXStats", "1");
  QENDXStats s;
  ASSERT_FALSE(s.IsTreeMode());
  TypicalRun(s);
  ExpectGolden(s, "flat_run.txt");
}

TEST_F(QENDXStatsTest, TreeRunGolden)
{
  ScopedEnv stats("QENDXStats", "2");
  QENDXStats s;
  ASSERT_TRUE(s.IsTreeMode());
  TypicalRun(s);
  ExpectGolden(s, "tree_run.txt");
}

// Started twice, stopped without a start, stopped twice, still running at Write; and starts
// without stops pushing the running depth past the shown cap (the line keeps its whole label).
TEST_F(QENDXStatsTest, IncoherentTimersGolden)
{
  ScopedEnv stats("QENDXStats", "2");
  QENDXStats s;
  g_fakeClock = 1000;
  s.StartTimer(10); // started twice: measured from the second start
  g_fakeClock = 2000;
  s.StartTimer(10);
  g_fakeClock = 2500;
  s.EndTimer(10);
  EXPECT_EQ(s.GetTimerState(10), QENDXStats::TimerIncoherent);

  s.EndTimer(12); // stopped without a start: incoherent, no seconds, depth follows the calls
  EXPECT_EQ(s.GetTimerState(12), QENDXStats::TimerIncoherent);
  EXPECT_EQ(s.GetTimerSeconds(12), 0.0);
  EXPECT_EQ(s.GetRunningDepth(), 0);
  s.EndTimer(15);
  EXPECT_EQ(s.GetRunningDepth(), -1);
  s.StartTimer(16); // first started at a negative depth: written flat
  s.EndTimer(16);
  s.StartTimer(15);

  s.StartTimer(13); // stopped twice
  g_fakeClock = 3000;
  s.EndTimer(13);
  g_fakeClock = 9000;
  s.EndTimer(13);
  EXPECT_EQ(s.GetTimerSeconds(13), 0.5);

  s.StartTimer(14); // completed run, then still running at Write
  g_fakeClock = 9250;
  s.EndTimer(14);
  s.StartTimer(14);
  g_fakeClock = 20000;
  EXPECT_EQ(s.GetTimerState(14), QENDXStats::TimerRunning);

  for (int i = 0; i < 40; ++i) s.StartTimer(7);
  s.StartTimer(110);
  g_fakeClock = 20125;
  s.EndTimer(110);
  ExpectGolden(s, "incoherent.txt");
}

// 100,000 starts of one timer: the next timer's line still holds its label, at the capped depth.
TEST_F(QENDXStatsTest, DeepNestingKeepsEveryLabel)
{
  ScopedEnv stats("QENDXStats", "2");
  QENDXStats s;
  for (int i = 0; i < 100000; ++i) s.StartTimer(7);
  s.StartTimer(110);
  s.EndTimer(110);
  const std::string text = Section(s);
  std::string expected(QENDXStats::MaxTreeDepth, '\t');
  expected += " |_ Tess Output Document Compute Tess From Brep";
  EXPECT_NE(text.find(expected), std::string::npos) << text;
  EXPECT_EQ(text.find(std::string(QENDXStats::MaxTreeDepth + 1, '\t')), std::string::npos);
}

TEST_F(QENDXStatsTest, MassPropertyFtaAndCompositesGolden)
{
  ScopedEnv stats("QENDXStats", nullptr);
  QENDXStats s;
  // Centre of the points inside the band around -100000: its lines are left out.
  QENDXStats::UpdateGeometricProperties(1234.5, 0.0, 98765.4321, 1.5, -2.25, 3.0, -100000.0,
                                        -100000.05, -99999.95);
  QENDXStats::ComposeGlobalGVPforFTA(10.0, 0.0, 0.0, 0.0, 2, 0);
  QENDXStats::ComposeGlobalGVPforFTA(30.0, 4.0, 8.0, -4.0, 3, 3);
  QENDXStats::ComposeGlobalGVPforFTA(0.0, 99.0, 99.0, 99.0, 100, 1);  // no length: ignored
  QENDXStats::ComposeGlobalGVPforFTA(-5.0, 99.0, 99.0, 99.0, 100, 1); // ignored
  QENDXStats::ComposeGlobalGVPforFTA(20.0, 1.0, 1.0, 1.0, 1, 7);      // counts in no category
  QENDXStats::SetGlobalCompositesStats(3, 12, 2, 4, 456.75);
  ExpectGolden(s, "totals.txt");

  // A new statistics object starts the FTA and composites totals again; mass properties stay.
  QENDXStats next;
  const std::string section = Section(next);
  EXPECT_EQ(section.find("FTA"), std::string::npos);
  EXPECT_EQ(section.find("Composites"), std::string::npos);
  EXPECT_NE(section.find("Total volume of solids                         : 1.234500e+03 mm3\n"),
            std::string::npos);
}

// Every label of every table, with the group headers, checked against a section produced apart
// from the library.
TEST_F(QENDXStatsTest, EveryLabelGolden)
{
  ScopedEnv stats("QENDXStats", "0");
  QENDXStats s;
  for (int i = 0; i < QENDXStats::NbTimers; ++i) {
    s.StartTimer(i);
    g_fakeClock += 10;
    s.EndTimer(i);
  }
  for (int i = 0; i < QENDXStats::NbCounters; ++i) s.Add(i, i);
  for (int i = 0; i < QENDXStats::NbMemorySlots; ++i) {
    s.StartMemoryUsed(i);
    g_fakeMemory += 1024;
    s.EndMemoryUsed(i);
  }
  ExpectGolden(s, "every_label.txt");
}

TEST_F(QENDXStatsTest, OnlySetTotalsAreWritten)
{
  QENDXStats s;
  std::string section = Section(s);
  EXPECT_EQ(section.find("Mass Properties"), std::string::npos);
  EXPECT_EQ(section.find("Total "), std::string::npos);
  // Never-set centres are 0, outside the band: written with zeros.
  EXPECT_NE(section.find("X of the overall CoG(solids / surfaces)        : 0.000000 mm\n"),
            std::string::npos);
  EXPECT_NE(section.find("Z of the CoG points                            : 0.000000 mm\n"),
            std::string::npos);

  // Area alone: its line without the banner, which goes with the volume.
  QENDXStats::UpdateGeometricProperties(-1.0, 2.5, -1.0, -100000.0, -100000.0, -100000.0, -100000.0,
                                        -100000.0, -100000.0);
  section = Section(s);
  EXPECT_EQ(section.find("Mass Properties"), std::string::npos);
  EXPECT_NE(section.find("Total area of faces / surfaces                 : 2.500000e+00 mm2\n"),
            std::string::npos);
  EXPECT_EQ(section.find("CoG"), std::string::npos);
  EXPECT_EQ(section.find("Total length"), std::string::npos);
}

TEST_F(QENDXStatsTest, FreshObjectWritesBannersOnly)
{
  QENDXStats::UpdateGeometricProperties(-1.0, -1.0, -1.0, -100000.0, -100000.0, -100000.0,
                                        -100000.0, -100000.0, -100000.0);
  QENDXStats s;
  EXPECT_EQ(Section(s), std::string("\n") + std::string(56, '-') +
                            " Cumulative CPU Elapsed Time Logs " + std::string(59, '-') + "\n\n");
}

TEST_F(QENDXStatsTest, OutOfRangeIndexesAreIgnored)
{
  QENDXStats reference;
  const std::string untouched = Section(reference);

  QENDXStats s;
  g_fakeMemory = 1000;
  for (const int index : {-1, -193, INT_MIN, 193, 194, INT_MAX}) {
    SCOPED_TRACE(index);
    s.StartTimer(index);
    s.EndTimer(index);
    EXPECT_EQ(s.GetTimerState(index), QENDXStats::TimerNeverStarted);
  }
  for (const int index : {-1, INT_MIN, 120, 121, INT_MAX}) {
    s.Add(index, 5);
    EXPECT_EQ(s.GetCounter(index), 0);
  }
  for (const int index : {-1, INT_MIN, 20, 21, INT_MAX}) {
    s.StartMemoryUsed(index);
    s.EndMemoryUsed(index);
    EXPECT_EQ(s.GetMemoryGrowth(index), 0);
  }
  EXPECT_EQ(s.GetRunningDepth(), 0);
  EXPECT_EQ(Section(s), untouched);

  // The last slot of each table is in range.
  s.StartTimer(192);
  s.EndTimer(192);
  s.Add(119, 1);
  s.StartMemoryUsed(19);
  s.EndMemoryUsed(19);
  const std::string section = Section(s);
  EXPECT_NE(section.find(" In yyy"), std::string::npos);
  EXPECT_NE(section.find("Number of calls to xxx"), std::string::npos);
  EXPECT_NE(section.find("Memory allocated by xxx"), std::string::npos);
}

TEST_F(QENDXStatsTest, TimerStateMachine)
{
  using S = QENDXStats;
  struct Case
  {
    const char* calls; // s start, e end
    std::uint16_t state;
    int depth;
  };
  const Case cases[] = {
      {"", S::TimerNeverStarted, 0},  {"s", S::TimerRunning, 1},
      {"se", S::TimerStopped, 0},     {"ses", S::TimerRunning, 1},
      {"sese", S::TimerStopped, 0},   {"ss", S::TimerIncoherent, 2},
      {"e", S::TimerIncoherent, -1},  {"see", S::TimerIncoherent, -1},
      {"sse", S::TimerIncoherent, 1}, {"ssees", S::TimerIncoherent, 1},
      {"es", S::TimerIncoherent, 0},  {"ese", S::TimerIncoherent, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.calls);
    QENDXStats s;
    for (const char* p = c.calls; *p; ++p) *p == 's' ? s.StartTimer(3) : s.EndTimer(3);
    EXPECT_EQ(s.GetTimerState(3), c.state);
    EXPECT_EQ(s.GetRunningDepth(), c.depth);
  }
}

TEST_F(QENDXStatsTest, RecoveryModeFillsTheSecondColumn)
{
  QENDXStats s;
  s.Add(5, 3);
  EXPECT_EQ(s.GetRattrapMode(), 0);
  s.SetRattrapMode();
  EXPECT_EQ(s.GetRattrapMode(), 1);
  s.Add(5, 2);
  g_fakeClock = 100;
  s.StartTimer(7);
  s.UnsetRattrapMode(); // the column is chosen when the timer stops
  g_fakeClock = 350;
  s.EndTimer(7);
  EXPECT_EQ(s.GetRattrapMode(), 0);
  EXPECT_EQ(s.GetCounter(5), 3);
  EXPECT_EQ(s.GetRattrapCounter(5), 2);
  EXPECT_EQ(s.GetTimerSeconds(7), 0.25);
  EXPECT_EQ(s.GetRattrapTimerSeconds(7), 0.0);
  const std::string section = Section(s);
  EXPECT_NE(section.find("Number of calls to CleanCurve                  : 5  ( 3 + 2 )\n"),
            std::string::npos);

  // Counts wrap instead of overflowing.
  s.Add(6, INT_MAX);
  s.Add(6, 1);
  EXPECT_EQ(s.GetCounter(6), INT_MIN);
}

TEST_F(QENDXStatsTest, MemorySlotsAndPeaks)
{
  QENDXStats s;
  g_fakeMemory = 4096;
  EXPECT_EQ(s.GetMemoryUsed(), 4096);
  s.ResetLocalMemoryPeak();
  EXPECT_EQ(s.GetLocalMemoryPeak(), 4096);
  g_fakeMemory = 10000;
  s.StoreMemoryPeak();
  g_fakeMemory = 8000;
  s.StoreMemoryPeak();
  EXPECT_EQ(s.GetPeakMemory(), 10000);
  EXPECT_EQ(s.GetLocalMemoryPeak(), 10000);
  s.ResetLocalMemoryPeak();
  EXPECT_EQ(s.GetLocalMemoryPeak(), 8000);
  EXPECT_EQ(s.GetPeakMemory(), 10000);

  // A stop clears the start: a stop alone, or a second stop, adds the whole memory in use.
  s.EndMemoryUsed(3);
  EXPECT_EQ(s.GetMemoryGrowth(3), 8000);
  s.StartMemoryUsed(3);
  g_fakeMemory = 9000;
  s.EndMemoryUsed(3);
  EXPECT_EQ(s.GetMemoryGrowth(3), 9000);
  s.SetRattrapMode();
  s.EndMemoryUsed(3);
  s.UnsetRattrapMode();
  EXPECT_EQ(s.GetRattrapMemoryGrowth(3), 9000);
  EXPECT_NE(
      Section(s).find("Memory allocated - Creation Loop 2D            : 18000  ( 9000 + 9000 )\n"),
      std::string::npos);
  // A start without a stop is not marked used.
  s.StartMemoryUsed(4);
  EXPECT_EQ(Section(s).find("Creation Loop 3D"), std::string::npos);
}

TEST_F(QENDXStatsTest, ClockAndDeltaTime)
{
  g_fakeClock = 12000;
  QENDXStats s;
  g_fakeClock = 14500;
  EXPECT_EQ(s.GetClock(), 14500);
  EXPECT_DOUBLE_EQ(s.GetDeltaTime(), 2.5);
}

TEST_F(QENDXStatsTest, HostSourcesGiveVirtualSizeAndProcessClock)
{
  QENDXStats::SetClockSource(nullptr);
  QENDXStats::SetMemorySource(nullptr);
  QENDXStats s;
  const std::int64_t memory = s.GetMemoryUsed();
  EXPECT_GT(memory, 0);
  EXPECT_EQ(memory % 1024, 0);
  const long long a = s.GetClock();
  const long long b = s.GetClock();
  EXPECT_LE(a, b);
  EXPECT_GE(s.GetDeltaTime(), 0.0);
}

TEST_F(QENDXStatsTest, EnvironmentGivesTreeModeAndToolLevel)
{
  const std::string huge(100000, '9');
  const std::string huge2 = std::string("2") + std::string(100000, 'x');
  const std::string minusHuge = "-" + huge;
  struct Case
  {
    const char* stats;
    const char* tools;
    bool tree;
    int level;
  };
  const Case cases[] = {
      {nullptr, nullptr, false, 0},
      {"", "", false, 0},
      {"2", "3", true, 3},
      {"20", "12", true, 12},
      {"2abc", "7x", true, 7},
      {"1", "abc", false, 0},
      {" 2", " 5", false, 5},
      {"abc", "-4", false, -4},
      {huge2.c_str(), huge.c_str(), true, INT_MAX},
      {huge.c_str(), minusHuge.c_str(), false, INT_MIN},
      {"12", "99999999999999999999", false, INT_MAX},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.stats ? c.stats : "<unset>").substr(0, 20) + " / " +
                 std::string(c.tools ? c.tools : "<unset>").substr(0, 20));
    ScopedEnv stats("QENDXStats", c.stats);
    ScopedEnv tools("QENDXKTFTools", c.tools);
    QENDXStats s;
    EXPECT_EQ(s.IsTreeMode(), c.tree);
    EXPECT_EQ(s.GetKTFToolsLevel(), c.level);
  }
}

TEST_F(QENDXStatsTest, CurrentObject)
{
  EXPECT_EQ(QENDXStats::QENDXStatsCurrent, nullptr);
  {
    QENDXStats first;
    EXPECT_EQ(QENDXStats::QENDXStatsCurrent, &first);
    {
      QENDXStats second;
      EXPECT_EQ(QENDXStats::QENDXStatsCurrent, &second);
    }
    EXPECT_EQ(QENDXStats::QENDXStatsCurrent, nullptr);
  }
  EXPECT_EQ(QENDXStats::QENDXStatsCurrent, nullptr);

  // Destroying an older object leaves the newer one current.
  auto* older = new QENDXStats;
  QENDXStats newer;
  delete older;
  EXPECT_EQ(QENDXStats::QENDXStatsCurrent, &newer);
}

namespace
{
std::vector<std::pair<int, std::string>> g_marks;
void RecordMark(int kind, const char* name) { g_marks.emplace_back(kind, name); }
} // namespace

TEST_F(QENDXStatsTest, MonitorMarksNameTheSlot)
{
  QENDXStats s;
  g_marks.clear();
  QENSetMonitorListener(&RecordMark);
  s.StartTimer(0);
  s.EndTimer(0);
  s.StartMemoryUsed(14);
  s.EndMemoryUsed(14);
  s.StartTimer(193);
  QENSetMonitorListener(nullptr);
  s.StartTimer(1);
  s.EndTimer(1);
  const std::vector<std::pair<int, std::string>> expected = {
      {0, "QENDXStats_Time:  Read Step File"},
      {1, "QENDXStats_Time:  Read Step File"},
      {0, "QENDXStats_Memory: Total memory consumption ( in bytes )"},
      {1, "QENDXStats_Memory: Total memory consumption ( in bytes )"},
  };
  EXPECT_EQ(g_marks, expected);
}

namespace
{
long g_markCount = 0;
void CountMark(int, const char*) { ++g_markCount; }
} // namespace

// Timer pairs, adds and memory slots allocate nothing, whether or not a monitor listens.
TEST_F(QENDXStatsTest, SlotCallsDoNotAllocate)
{
  QENDXStats s;
  for (const QENMonitorListener listener : {QENMonitorListener(nullptr), &CountMark}) {
    QENSetMonitorListener(listener);
    g_markCount = 0;
    g_allocations = 0;
    g_countAllocations = true;
    for (int i = 0; i < 1000; ++i) {
      s.StartTimer(i % QENDXStats::NbTimers);
      s.EndTimer(i % QENDXStats::NbTimers);
      s.Add(i % QENDXStats::NbCounters, 1);
      s.StartMemoryUsed(i % QENDXStats::NbMemorySlots);
      s.EndMemoryUsed(i % QENDXStats::NbMemorySlots);
    }
    g_countAllocations = false;
    QENSetMonitorListener(nullptr);
    EXPECT_EQ(g_allocations.load(), 0);
    EXPECT_EQ(g_markCount, listener ? 4000 : 0);
  }
}

TEST_F(QENDXStatsTest, WriteToABadDescriptorFails)
{
  QENDXStats s;
  EXPECT_LT(s.Write(0), 0);
  EXPECT_LT(s.Write(987654), 0);
}
