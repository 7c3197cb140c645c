// Calendar time, timers, the process clock and monitor marks on POSIX clocks.
#include "QENTime.h"

#include <time.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <climits>
#include <cstdio>
#include <mutex>
#include <unordered_map>

namespace
{

// Century years are leap only when divisible by 400: 2000 is, 1900 is not.
bool IsLeap(long long y) noexcept { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

// m must be 1 to 12, since it indexes the table unchecked; SetDateTime tests the month before it
// calls this.
int DaysInMonth(long long y, int m) noexcept
{
  static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return m == 2 && IsLeap(y) ? 29 : kDays[m - 1];
}

// Days since 1970-01-01 of a proleptic Gregorian date (H. Hinnant's days_from_civil).
long long DaysFromCivil(long long y, int m, int d) noexcept
{
  // The year is counted from March, so that a leap day falls at its end. 1970-01-01 becomes year
  // 1969 with era 4, yoe 369, doy 306 and doe 135080; 4 * 146097 + 135080 - 719468 gives 0.
  y -= m <= 2;
  // Division truncates toward zero, so a negative year is shifted by 399 first to get the floor;
  // yoe then stays within 0 to 399.
  const long long era = (y >= 0 ? y : y - 399) / 400;
  const long long yoe = y - era * 400;
  const long long doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const long long doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + doe - 719468;
}

// Inverse of DaysFromCivil. For z = 0 the shifted day 719468 gives era 4 and doe 135080, then yoe
// 369, doy 306 and mp 10, which comes out as 1 January 1970.
void CivilFromDays(long long z, long long& y, int& m, int& d) noexcept
{
  z += 719468;
  const long long era = (z >= 0 ? z : z - 146096) / 146097;
  const long long doe = z - era * 146097;
  // Takes the leap days out of doe before dividing by 365; without the corrections the last days
  // of a cycle would land in the next year.
  const long long yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const long long doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const long long mp = (5 * doy + 2) / 153;
  d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  // January and February belong to the previous March-based year, so one is added back for them.
  y = yoe + era * 400 + (m <= 2);
}

// Rounds toward minus infinity, which times before 1970 need: -1 second over 86400 gives day -1,
// not day 0.
long long FloorDiv(long long a, long long b) noexcept
{
  return a / b - ((a % b != 0) && ((a < 0) != (b < 0)));
}

// Returns 0 when the clock cannot be read, so callers get a number in either case.
long long NowMs(clockid_t clock) noexcept
{
  struct timespec ts;
  if (::clock_gettime(clock, &ts) != 0) return 0;
  return static_cast<long long>(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

// Keeps a long long difference within int: a negative one becomes 0, and one beyond INT_MAX
// milliseconds, about 24.8 days, stays at INT_MAX.
int ClampMs(long long v) noexcept
{
  return v < 0 ? 0 : v > INT_MAX ? INT_MAX : static_cast<int>(v);
}

struct TimerStart
{
  long long cpu;
  long long elapsed;
};

// Maps timer ids to their start readings; the mutex covers the map and the id counter, so timers
// may be used from several threads.
class TimerTable
{
public:
  unsigned int Reset(unsigned int id)
  {
    // The clocks are read before the lock is taken, so a wait for the mutex counts as part of the
    // timed span.
    const TimerStart now{NowMs(CLOCK_PROCESS_CPUTIME_ID), NowMs(CLOCK_MONOTONIC)};
    std::lock_guard<std::mutex> lock(_mutex);
    auto it = _timers.find(id);
    // Only a live id is restarted in place. An unknown or released id gets a fresh one, so the
    // caller must go on with the returned id.
    if (id != QEN_NEW_TIMER && it != _timers.end()) {
      it->second = now;
      return id;
    }
    // After the counter wraps, 0, QEN_NEW_TIMER and ids still in use are passed over.
    do {
      ++_next;
    } while (_next == 0 || _next == QEN_NEW_TIMER || _timers.count(_next));
    _timers.emplace(_next, now);
    return _next;
  }
  bool Get(unsigned int id, TimerStart& start)
  {
    std::lock_guard<std::mutex> lock(_mutex);
    const auto it = _timers.find(id);
    if (it == _timers.end()) return false;
    start = it->second;
    return true;
  }
  bool Release(unsigned int id)
  {
    std::lock_guard<std::mutex> lock(_mutex);
    return _timers.erase(id) != 0;
  }

private:
  std::mutex _mutex;
  std::unordered_map<unsigned int, TimerStart> _timers;
  unsigned int _next = 0;
};

TimerTable& Timers()
{
  static TimerTable* table =
      new TimerTable; // never destroyed: usable from other static destructors
  return *table;
}

// Age of the process when the library was loaded, from its start time in /proc/self/stat
// (clock ticks since boot) and the boot-time clock; 0 when unreadable.
long long ProcessAgeAtLoadMs() noexcept
{
  std::FILE* f = std::fopen("/proc/self/stat", "re");
  if (!f) return 0;
  char buf[1024];
  // One byte of the buffer is left free for the terminator that sscanf needs.
  const std::size_t n = std::fread(buf, 1, sizeof buf - 1, f);
  std::fclose(f);
  buf[n] = '\0';
  // Fields after the command name, which is in parentheses and may hold blanks.
  const char* p = nullptr;
  // Searches from the end because the command name may itself contain a closing parenthesis; the
  // last one ends the field.
  for (std::size_t i = n; i > 0; --i)
    if (buf[i - 1] == ')') {
      p = buf + i;
      break;
    }
  if (!p) return 0;
  unsigned long long start = 0;
  // Fields 3..21 skipped, field 22 is the start time.
  if (std::sscanf(
          p, " %*c %*d %*d %*d %*d %*d %*u %*u %*u %*u %*u %*u %*u %*d %*d %*d %*d %*d %*d %llu",
          &start) != 1)
    return 0;
  const long ticks = ::sysconf(_SC_CLK_TCK);
  if (ticks <= 0) return 0;
  // Ticks to milliseconds: at 100 ticks per second, a start of 12345 gives 123450.
  const long long startMs = static_cast<long long>(start) * 1000 / ticks;
  // The start time counts from boot with suspended time included, so it is compared with
  // CLOCK_BOOTTIME rather than CLOCK_MONOTONIC.
  const long long age = NowMs(CLOCK_BOOTTIME) - startMs;
  return age > 0 ? age : 0;
}

struct ProcessClockBase
{
  long long loadMonotonic = NowMs(CLOCK_MONOTONIC);
  long long ageAtLoad = ProcessAgeAtLoadMs();
};

// The function-local static lets QENGetProcessClock run even before g_clockBaseAtLoad is
// initialised; whichever comes first takes the base.
const ProcessClockBase& ClockBase()
{
  static const ProcessClockBase base;
  return base;
}

// Takes the process clock's base when the library is loaded.
const ProcessClockBase& g_clockBaseAtLoad = ClockBase();

std::atomic<QENMonitorListener> g_listener{nullptr};

} // namespace

int QENTime::SetDateTime(int year, int month, int day, int hour, int minute, int second,
                         int /*zone*/)
{
  // Out-of-range input returns 0 and leaves the stored time unchanged. The month is tested before
  // DaysInMonth uses it, and second 60 is refused.
  if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1 ||
      day > DaysInMonth(year, month) || hour < 0 || hour > 23 || minute < 0 || minute > 59 ||
      second < 0 || second > 59)
    return 0;
  _seconds = DaysFromCivil(year, month, day) * 86400LL + hour * 3600LL + minute * 60LL + second;
  return 1;
}

void QENTime::GetDateTime(int& year, int& month, int& day, int& hour, int& minute,
                          int& second) const
{
  // Flooring keeps rest within 0 to 86399: _seconds = -1 gives day -1 and rest 86399, that is
  // 1969-12-31 23:59:59.
  const long long days = FloorDiv(_seconds, 86400);
  const long long rest = _seconds - days * 86400;
  long long y;
  CivilFromDays(days, y, month, day);
  year = static_cast<int>(y);
  hour = static_cast<int>(rest / 3600);
  minute = static_cast<int>(rest % 3600 / 60);
  second = static_cast<int>(rest % 60);
}

QENTime QENTime::GetCurrentTime()
{
  QENTime t;
  t._seconds = std::chrono::duration_cast<std::chrono::seconds>(
                   std::chrono::system_clock::now().time_since_epoch())
                   .count();
  return t;
}

unsigned int QENResetTimes(unsigned int timer) { return Timers().Reset(timer); }

// Either output may be null when it is not wanted. CPU time is that of the whole process, not of
// the calling thread.
HRESULT QENGetTimes(unsigned int timer, int* cpuMilliseconds, int* elapsedMilliseconds)
{
  TimerStart start;
  if (!Timers().Get(timer, start)) return E_FAIL;
  if (cpuMilliseconds) *cpuMilliseconds = ClampMs(NowMs(CLOCK_PROCESS_CPUTIME_ID) - start.cpu);
  if (elapsedMilliseconds) *elapsedMilliseconds = ClampMs(NowMs(CLOCK_MONOTONIC) - start.elapsed);
  return S_OK;
}

HRESULT QENReleaseTimes(unsigned int timer) { return Timers().Release(timer) ? S_OK : E_FAIL; }

// Adds the monotonic time since the base was taken to the process age at that moment, so later
// changes of the calendar clock have no effect.
long long QENGetProcessClock()
{
  const ProcessClockBase& b = ClockBase();
  return b.ageAtLoad + (NowMs(CLOCK_MONOTONIC) - b.loadMonotonic);
}

void QENSetMonitorListener(QENMonitorListener listener)
{
  g_listener.store(listener, std::memory_order_release);
}

bool QENHasMonitorListener() noexcept
{
  return g_listener.load(std::memory_order_relaxed) != nullptr;
}

void QENMakeStartPoint(const char* name)
{
  // The pointer is loaded once, so a listener cleared by another thread cannot turn null between
  // test and call. The first argument is 0 for a start and 1 for a stop.
  if (const QENMonitorListener l = g_listener.load(std::memory_order_relaxed)) l(0, name);
}

void QENMakeStopPoint(const char* name)
{
  if (const QENMonitorListener l = g_listener.load(std::memory_order_relaxed)) l(1, name);
}
