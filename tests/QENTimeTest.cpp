// The platform time layer: calendar times, spans, timers, the process clock and monitor marks.
#include <gtest/gtest.h>

#include <chrono>
#include <ctime>
#include <string>
#include <thread>
#include <vector>

#include "QENTime.h"

namespace
{

TEST(QENTimeTest, SetDateTimeCountsSecondsSinceTheEpochInUniversalTime)
{
  struct Case
  {
    int y, mo, d, h, mi, s;
    long long seconds;
  };
  // The second row is one day plus one second, 86400 + 1. The row giving -1 shows that -1 is an
  // ordinary time here and cannot serve as an error mark.
  const Case cases[] = {
      {1970, 1, 1, 0, 0, 0, 0},
      {1970, 1, 2, 0, 0, 1, 86401},
      {2000, 2, 29, 12, 30, 45, 951827445},
      {2024, 12, 31, 23, 59, 59, 1735689599},
      {2038, 1, 19, 3, 14, 8, 2147483648LL}, // past 32-bit time_t
      {1969, 12, 31, 23, 59, 59, -1},
      {1900, 3, 1, 0, 0, 0, -2203891200LL},
      {1, 1, 1, 0, 0, 0, -62135596800LL}, // proleptic Gregorian
      {9999, 12, 31, 23, 59, 59, 253402300799LL},
  };
  for (const Case& c : cases) {
    QENTime t;
    // SetDateTime returns 1 when it accepts the fields. The assertion ends the test on a refusal,
    // because the checks below would otherwise read a time that was not set.
    ASSERT_EQ(t.SetDateTime(c.y, c.mo, c.d, c.h, c.mi, c.s), 1) << c.y << "-" << c.mo << "-" << c.d;
    EXPECT_EQ(t.GetSecondsSinceEpoch(), c.seconds) << c.y << "-" << c.mo << "-" << c.d;
    int y, mo, d, h, mi, s;
    // The way back must give the same six fields, which also shows that no local time zone slips
    // in on one side only.
    t.GetDateTime(y, mo, d, h, mi, s);
    EXPECT_EQ((std::vector<int>{y, mo, d, h, mi, s}),
              (std::vector<int>{c.y, c.mo, c.d, c.h, c.mi, c.s}))
        << c.seconds;
  }
}

TEST(QENTimeTest, SetDateTimeRefusesFieldsOutOfRangeAndKeepsTheTime)
{
  struct Case
  {
    int y, mo, d, h, mi, s;
  };
  // Each row has one field out of range. Together they fix the bounds: years 1 to 9999, hours to
  // 23, minutes and seconds to 59, so a leap second written as 60 is refused.
  const Case bad[] = {
      {2023, 2, 29, 0, 0, 0}, // not a leap year
      {1900, 2, 29, 0, 0, 0}, // century, not a leap year
      {2024, 4, 31, 0, 0, 0}, {2024, 13, 1, 0, 0, 0}, {2024, 0, 1, 0, 0, 0},
      {2024, 1, 0, 0, 0, 0},  {2024, 1, 1, 24, 0, 0}, {2024, 1, 1, 0, 60, 0},
      {2024, 1, 1, 0, 0, 60}, {2024, 1, 1, -1, 0, 0}, {0, 1, 1, 0, 0, 0},
      {10000, 1, 1, 0, 0, 0},
  };
  QENTime t;
  // Starting from a known time makes a partial update visible: a refused call must leave the old
  // count untouched.
  ASSERT_EQ(t.SetDateTime(2020, 6, 15, 8, 0, 0), 1);
  const long long before = t.GetSecondsSinceEpoch();
  for (const Case& c : bad) {
    EXPECT_EQ(t.SetDateTime(c.y, c.mo, c.d, c.h, c.mi, c.s), 0)
        << c.y << "-" << c.mo << "-" << c.d << " " << c.h << ":" << c.mi << ":" << c.s;
    EXPECT_EQ(t.GetSecondsSinceEpoch(), before);
  }
  EXPECT_EQ(t.SetDateTime(2000, 2, 29, 0, 0, 0), 1); // 2000 is a leap year
}

TEST(QENTimeTest, EveryDayOfFourHundredYearsRoundTrips)
{
  // Walks day by day from 1900 through 2299 and checks the fields against a running calendar.
  int y = 1900, m = 1, d = 1;
  QENTime first;
  ASSERT_EQ(first.SetDateTime(1900, 1, 1, 0, 0, 0), 1);
  const long long start = first.GetSecondsSinceEpoch();
  // A century is a leap year only when 400 divides it, so 2000 has a 29 February while 1900, 2100
  // and 2200 do not.
  auto leap = [](int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; };
  const int mdays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  // The year ends the loop, after 146097 days, the length of 400 Gregorian years.
  for (long long day = 0; y < 2300; ++day) {
    QENTime t;
    // Adding 43200 seconds puts the time at noon, so both the date and the hour must come out
    // right. Before 1970 the count is negative, where dividing towards zero would give a wrong
    // day.
    t.SetSecondsSinceEpoch(start + day * 86400 + 43200);
    int gy, gm, gd, h, mi, s;
    t.GetDateTime(gy, gm, gd, h, mi, s);
    // An assertion stops at the first wrong day instead of reporting thousands that follow from
    // it.
    ASSERT_TRUE(gy == y && gm == m && gd == d && h == 12 && mi == 0 && s == 0)
        << y << "-" << m << "-" << d;
    QENTime back;
    ASSERT_EQ(back.SetDateTime(y, m, d, 12, 0, 0), 1);
    ASSERT_EQ(back.GetSecondsSinceEpoch(), t.GetSecondsSinceEpoch());
    const int len = (m == 2 && leap(y)) ? 29 : mdays[m - 1];
    // The day is advanced first and then compared. From 28 February 1900, d becomes 29, which is
    // more than 28, so the calendar moves to 1 March.
    if (++d > len) {
      d = 1;
      if (++m > 12) {
        m = 1;
        ++y;
      }
    }
  }
}

TEST(QENTimeTest, SpansAndArithmetic)
{
  // The arguments are days, hours, minutes and seconds: 86400 + 7200 + 180 + 4 = 93784.
  const QENTimeSpan span(1, 2, 3, 4);
  EXPECT_EQ(span.GetTotalSeconds(), 93784);
  QENTime t;
  ASSERT_EQ(t.SetDateTime(2024, 2, 28, 23, 0, 0), 1);
  // Two hours after 23:00 on 28 February 2024 is 01:00 on the 29th, so the sum must carry into a
  // leap day.
  const QENTime later = t + QENTimeSpan(0, 2, 0, 0);
  int y, mo, d, h, mi, s;
  later.GetDateTime(y, mo, d, h, mi, s);
  EXPECT_EQ((std::vector<int>{y, mo, d, h}), (std::vector<int>{2024, 2, 29, 1}));
  EXPECT_EQ((later - t).GetTotalSeconds(), 7200);
  EXPECT_TRUE(t < later);
  EXPECT_EQ(later - QENTimeSpan(0, 2, 0, 0), t);
  QENTime u = t;
  // A span day is exactly 24 hours, so adding one and taking 24 hours away returns to the start.
  u += QENTimeSpan(1, 0, 0, 0);
  u -= QENTimeSpan(0, 24, 0, 0);
  EXPECT_EQ(u, t);
  // Differences beyond what an int holds in seconds (about 68 years), both ways.
  QENTime early, late;
  ASSERT_EQ(early.SetDateTime(1, 1, 1, 0, 0, 0), 1);
  ASSERT_EQ(late.SetDateTime(9999, 12, 31, 23, 59, 59), 1);
  // This span is 315537897599 seconds, far above the 2147483647 a 32-bit int can hold.
  EXPECT_EQ((late - early).GetTotalSeconds(),
            late.GetSecondsSinceEpoch() - early.GetSecondsSinceEpoch());
  EXPECT_EQ((early - late).GetTotalSeconds(),
            early.GetSecondsSinceEpoch() - late.GetSecondsSinceEpoch());
  EXPECT_EQ(early + (late - early), late);
}

TEST(QENTimeTest, CurrentTimeIsTheSystemsUniversalTime)
{
  // std::time reads the kernel's coarse clock, which may lag the precise one by a tick; compare
  // with the precise clock the library reads.
  const auto seconds = [] {
    timespec ts{};
    clock_gettime(CLOCK_REALTIME, &ts);
    return static_cast<long long>(ts.tv_sec);
  };
  // The library's reading is held between two of the test's own. Equal values are accepted because
  // the three calls normally fall within the same second.
  const long long before = seconds();
  const long long now = QENTime::GetCurrentTime().GetSecondsSinceEpoch();
  const long long after = seconds();
  EXPECT_LE(before, now);
  EXPECT_LE(now, after);
}

// Spins until at least ms of CPU time have been used by this thread.
void BurnCpu(int ms)
{
  // std::clock counts processor time, so time spent asleep does not bring the loop closer to its
  // end.
  const std::clock_t start = std::clock();
  volatile unsigned long sink = 0;
  while ((std::clock() - start) * 1000 / CLOCKS_PER_SEC < ms) sink = sink + 1;
}

TEST(QENTimeTest, TimersMeasureCpuAndElapsedMillisecondsSinceTheirStart)
{
  const unsigned int timer = QENResetTimes(QEN_NEW_TIMER);
  ASSERT_NE(timer, QEN_NEW_TIMER);
  std::this_thread::sleep_for(std::chrono::milliseconds(60));
  BurnCpu(40);
  // Starting from -1 makes an output that was not written fail the lower bounds below.
  int cpu = -1, elapsed = -1;
  ASSERT_EQ(QENGetTimes(timer, &cpu, &elapsed), S_OK);
  EXPECT_GE(elapsed, 100);
  EXPECT_LT(elapsed, 10000);
  EXPECT_GE(cpu, 35); // the spin, not the sleep
  // The 60 ms sleep uses almost no processor time, so the two values should lie about 60 apart; 40
  // leaves room for scheduling noise.
  EXPECT_LT(cpu, elapsed - 40);

  // Restarting keeps the id and starts from zero again.
  EXPECT_EQ(QENResetTimes(timer), timer);
  ASSERT_EQ(QENGetTimes(timer, &cpu, &elapsed), S_OK);
  EXPECT_LT(elapsed, 50);
  EXPECT_LT(cpu, 30);
  // Both outputs may be null, which lets a caller ask only whether the timer exists.
  EXPECT_EQ(QENGetTimes(timer, nullptr, nullptr), S_OK);

  EXPECT_EQ(QENReleaseTimes(timer), S_OK);
  // A released id is unknown from then on, both for reading and for a second release.
  EXPECT_EQ(QENGetTimes(timer, &cpu, &elapsed), E_FAIL);
  EXPECT_EQ(QENReleaseTimes(timer), E_FAIL);
}

TEST(QENTimeTest, TimerIdsAreDistinctAndAnUnknownIdStartsANewTimer)
{
  std::vector<unsigned int> ids;
  // The timers stay live together until the end of the test, so an id cannot be reused
  // legitimately while they are compared.
  for (int i = 0; i < 20; ++i) ids.push_back(QENResetTimes(QEN_NEW_TIMER));
  for (std::size_t i = 0; i < ids.size(); ++i) {
    EXPECT_NE(ids[i], 0u);
    EXPECT_NE(ids[i], QEN_NEW_TIMER);
    for (std::size_t j = 0; j < i; ++j) EXPECT_NE(ids[i], ids[j]);
  }
  EXPECT_EQ(QENGetTimes(123456789u, nullptr, nullptr), E_FAIL);
  // An unknown id is not an error for a reset. The returned id is the one to use from here on, as
  // it need not equal the number passed in.
  const unsigned int fresh = QENResetTimes(123456789u);
  EXPECT_EQ(QENGetTimes(fresh, nullptr, nullptr), S_OK);
  for (unsigned int id : ids) EXPECT_EQ(QENReleaseTimes(id), S_OK);
  EXPECT_EQ(QENReleaseTimes(fresh), S_OK);
}

TEST(QENTimeTest, TimersFromSeveralThreads)
{
  std::vector<std::thread> threads;
  // Each thread counts in its own slot, so the counters need no lock; they are read after the
  // joins.
  std::vector<int> failures(4, 0);
  for (int t = 0; t < 4; ++t) {
    // t is copied because the loop changes it while the thread runs. The vector is captured by
    // reference and outlives the threads, which are joined below.
    threads.emplace_back([&, t] {
      for (int i = 0; i < 500; ++i) {
        const unsigned int id = QENResetTimes(QEN_NEW_TIMER);
        int cpu, elapsed;
        if (QENGetTimes(id, &cpu, &elapsed) != S_OK || QENReleaseTimes(id) != S_OK)
          ++failures[static_cast<std::size_t>(t)];
      }
    });
  }
  for (auto& th : threads) th.join();
  for (int f : failures) EXPECT_EQ(f, 0);
}

TEST(QENTimeTest, ProcessClockIsElapsedTimeNotCpuTime)
{
  const long long a = QENGetProcessClock();
  EXPECT_GE(a, 0);
  std::this_thread::sleep_for(std::chrono::milliseconds(80));
  const long long b = QENGetProcessClock();
  // The clock counts milliseconds, and 75 instead of 80 allows for rounding at both readings.
  EXPECT_GE(b - a, 75); // a sleeping process still sees its clock move
  EXPECT_LT(b - a, 10000);
  long long last = b;
  // Readings taken in quick succession may be equal but must not go back.
  for (int i = 0; i < 1000; ++i) {
    const long long c = QENGetProcessClock();
    ASSERT_GE(c, last);
    last = c;
  }
}

// The listener is a plain function without a context argument, so it needs a global place to
// record its marks.
std::vector<std::string> g_marks;
void RecordMark(int kind, const char* name)
{
  // Building a std::string from a null pointer is undefined, so a null name is written out as
  // text.
  g_marks.push_back(std::to_string(kind) + ":" + (name ? name : "(null)"));
}

TEST(QENTimeTest, MonitorMarksReachTheListenerOnlyWhenOneIsInstalled)
{
  // The list is global and may hold marks from an earlier run of this test in the same process.
  g_marks.clear();
  EXPECT_FALSE(QENHasMonitorListener());
  // Marks made without a listener are dropped, not kept for later: installing one afterwards must
  // not deliver them.
  QENMakeStartPoint("ignored");
  QENMakeStopPoint("ignored");
  QENSetMonitorListener(&RecordMark);
  EXPECT_TRUE(QENHasMonitorListener());
  QENMakeStartPoint("Read");
  QENMakeStopPoint("Read");
  QENMakeStartPoint(nullptr);
  QENSetMonitorListener(nullptr);
  EXPECT_FALSE(QENHasMonitorListener());
  QENMakeStopPoint("after");
  // Kind 0 is a start and 1 a stop. Neither "ignored" nor "after" may appear.
  EXPECT_EQ(g_marks, (std::vector<std::string>{"0:Read", "1:Read", "0:(null)"}));
}

} // namespace
