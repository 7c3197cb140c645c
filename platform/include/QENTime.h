// Time of the platform layer: calendar times, time spans, CPU-and-elapsed timers, the process
// clock and monitor marks.
#pragma once

#include <cstdint>

#include "QENTypes.h"
#include "QENUnicodeString.h"

// A span of time in whole seconds.
class KORVANE_API QENTimeSpan
{
public:
  QENTimeSpan() = default;
  QENTimeSpan(long long days, int hours, int minutes, int seconds)
      : _seconds(((days * 24 + hours) * 60 + minutes) * 60LL + seconds)
  {}
  long long GetTotalSeconds() const noexcept { return _seconds; }
  bool operator==(const QENTimeSpan& o) const noexcept { return _seconds == o._seconds; }

private:
  long long _seconds = 0;
};

// A calendar date and time, kept as seconds since 1970-01-01T00:00:00 in universal time.
class KORVANE_API QENTime
{
public:
  QENTime() = default;

  // Sets the date and time; zone 1 reads the fields as universal time (the only zone of this
  // host's layer; other values are read the same way). Gives 1 on success, 0 for fields out of
  // range (the time is then unchanged).
  int SetDateTime(int year, int month, int day, int hour, int minute, int second, int zone = 1);
  // Fields of the stored time in universal time.
  void GetDateTime(int& year, int& month, int& day, int& hour, int& minute, int& second) const;
  long long GetSecondsSinceEpoch() const noexcept { return _seconds; }
  void SetSecondsSinceEpoch(long long s) noexcept { _seconds = s; }
  static QENTime GetCurrentTime();

  QENTime& operator-=(const QENTimeSpan& s) noexcept
  {
    _seconds -= s.GetTotalSeconds();
    return *this;
  }
  QENTime& operator+=(const QENTimeSpan& s) noexcept
  {
    _seconds += s.GetTotalSeconds();
    return *this;
  }
  QENTime operator-(const QENTimeSpan& s) const noexcept
  {
    QENTime t(*this);
    t -= s;
    return t;
  }
  QENTime operator+(const QENTimeSpan& s) const noexcept
  {
    QENTime t(*this);
    t += s;
    return t;
  }
  QENTimeSpan operator-(const QENTime& o) const noexcept
  {
    const long long d =
        _seconds - o._seconds; // whole days apart so that spans beyond 68 years stay exact
    return QENTimeSpan(d / 86400, 0, 0, static_cast<int>(d % 86400));
  }
  bool operator==(const QENTime& o) const noexcept { return _seconds == o._seconds; }
  bool operator<(const QENTime& o) const noexcept { return _seconds < o._seconds; }

private:
  long long _seconds = 0;
};

// Timers. QENResetTimes(0xFFFFFFFF) starts a new timer and gives its id; QENResetTimes(id)
// restarts timer id (or starts a new one when id is unknown) and gives the id it runs under.
constexpr unsigned int QEN_NEW_TIMER = 0xFFFFFFFFu;
KORVANE_API unsigned int QENResetTimes(unsigned int timer);
// CPU time used by the process and elapsed (monotonic) time, both since the timer's start, in
// milliseconds; either output may be null. E_FAIL for an unknown timer. Timers may be used from
// any thread.
KORVANE_API HRESULT QENGetTimes(unsigned int timer, int* cpuMilliseconds, int* elapsedMilliseconds);
KORVANE_API HRESULT QENReleaseTimes(unsigned int timer);

// The process clock: elapsed milliseconds since the process started (monotonic).
KORVANE_API long long QENGetProcessClock();

// Monitor marks: named start and stop points that a performance monitor may listen to. When no
// listener is installed they cost one relaxed atomic load and nothing else.
using QENMonitorListener = void (*)(int kind /*0 start, 1 stop*/, const char* name);
KORVANE_API void QENSetMonitorListener(QENMonitorListener listener);
KORVANE_API bool QENHasMonitorListener() noexcept;
KORVANE_API void QENMakeStartPoint(const char* name);
KORVANE_API void QENMakeStopPoint(const char* name);
