// Run statistics: step timers, counters and memory slots, and the statistics section of the report.
#include "QENDXStats.h"

#include <algorithm>

#include <cstdarg>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "QENEnvironment.h"
#include "QENFile.h"
#include "QENProcessMemory.h"
#include "QENTime.h"

#include "QENDXStatsLabels.inc"

// Accumulates timings, counters and memory growth in fixed tables of slots, and turns them into
// one block of report text. An end call reads the clock or memory source again and adds the
// difference since its start call to the normal or the rattrap table, whichever _rattrapMode
// selects at that moment. The first start or stop of a timer enters it in a log with its nesting
// depth, and that log fixes the order of the timer lines. Mass, FTA and composites totals live in
// g_totals, shared by all objects. Write builds timers, counters, memory and totals in that order.
QENDXStats* QENDXStats::QENDXStatsCurrent = nullptr;

namespace
{
// Process-wide totals. The mass properties start negative ("never set") at load; the FTA and
// composites totals are reset by every construction.
struct GlobalTotals
{
  // AppendTotals prints a mass property when it is at least 0, so -1 keeps its line out while a
  // computed 0 still shows.
  double volume = -1.0;
  double area = -1.0;
  double length = -1.0;
  double cog[3] = {0.0, 0.0, 0.0};
  double pointsCog[3] = {0.0, 0.0, 0.0};

  // The weight behind ftaCog: the two must change together, or the next weighted mean is wrong.
  double ftaLength = 0.0;
  double ftaCog[3] = {0.0, 0.0, 0.0};
  int ftaLinks = 0;
  int ftaCategories[4] = {0, 0, 0, 0}; // Note, Rating, Datum, Tolerance

  int laminateTables = 0;
  int plies = 0;
  int cores = 0;
  int materials = 0;
  double foldLength = 0.0;

  // With ftaLength back at 0 the old centroid has no weight, so the next polyline's point becomes
  // the centroid as it is. The mass properties are left alone and outlive the object that was
  // current when they were set.
  void ResetRunTotals()
  {
    ftaLength = 0.0;
    ftaCog[0] = ftaCog[1] = ftaCog[2] = 0.0;
    ftaLinks = 0;
    ftaCategories[0] = ftaCategories[1] = ftaCategories[2] = ftaCategories[3] = 0;
    laminateTables = plies = cores = materials = 0;
    foldLength = 0.0;
  }
};
GlobalTotals g_totals;

// Memory in use: the virtual size of the process, in bytes; 0 when the host does not answer.
std::int64_t HostMemoryInUse()
{
  std::uint64_t bytes = 0;
  if (QENGetProcessVirtualSize(&bytes) != S_OK) return 0;
  // A value above INT64_MAX would turn negative in the cast, and a peak or growth figure would
  // then go backwards.
  return bytes > static_cast<std::uint64_t>(INT64_MAX) ? INT64_MAX
                                                       : static_cast<std::int64_t>(bytes);
}

// Both sources are shared by all objects, and the setters put these defaults back when given null.
QENDXStats::ClockSource g_clockSource = &QENGetProcessClock;
QENDXStats::MemorySource g_memorySource = &HostMemoryInUse;

// Group header of each timer (index into kGroupHeaders), or -1. A small integer type, not a
// character type, so that reading an entry is plainly a number.
struct GroupIndex
{
  std::int16_t of[QENDXStats::NbTimers];
  constexpr GroupIndex() : of()
  {
    // Value initialisation leaves 0, which is a valid header index, so each entry must become -1
    // before the real headers are entered.
    for (auto& g : of) g = -1;
    for (int i = 0; i < static_cast<int>(sizeof kGroupHeaders / sizeof kGroupHeaders[0]); ++i)
      of[kGroupHeaders[i].timer] = static_cast<std::int16_t>(i);
  }
};
// Built at compile time, so a header naming a timer outside the table stops the build instead of
// writing past the array.
constexpr GroupIndex kGroupOf;

// Indexes arrive as plain ints. These three checks turn a bad one into a no-op or a default result
// in the public methods.
inline bool TimerInRange(int index) { return index >= 0 && index < QENDXStats::NbTimers; }
inline bool CounterInRange(int index) { return index >= 0 && index < QENDXStats::NbCounters; }
inline bool MemoryInRange(int index) { return index >= 0 && index < QENDXStats::NbMemorySlots; }

// Monitor mark "<prefix><label>", built on the stack and only when something listens.
void MonitorMark(bool start, const char* prefix, const char* label)
{
  if (!QENHasMonitorListener()) return;
  char name[160];
  // A longer name is cut to 159 characters plus the terminator. Start and stop build it the same
  // way, so their names still match.
  std::snprintf(name, sizeof name, "%s%s", prefix, label);
  if (start)
    QENMakeStartPoint(name);
  else
    QENMakeStopPoint(name);
}

// Decimal integer value of an environment text, atoi-like (leading blanks and a sign accepted,
// the rest ignored), clamped to the int range; 0 when it does not begin with a number.
int ParseLevel(const char* text)
{
  if (!text) return 0;
  // strtoll itself saturates on overflow, so the two clamps below also cover texts too long for 64
  // bits. For example "-3x" gives -3 and "99999999999" gives INT_MAX.
  const long long v = std::strtoll(text, nullptr, 10);
  if (v > INT_MAX) return INT_MAX;
  if (v < INT_MIN) return INT_MIN;
  return static_cast<int>(v);
}

void AppendFormat(std::string& out, const char* format, ...) __attribute__((format(printf, 2, 3)));
// Formats into a stack buffer first and takes a second pass on the heap only when the result does
// not fit. Nothing is appended when formatting fails or yields an empty text.
void AppendFormat(std::string& out, const char* format, ...)
{
  char buffer[512];
  va_list args;
  va_start(args, format);
  const int n = std::vsnprintf(buffer, sizeof buffer, format, args);
  va_end(args);
  if (n <= 0) return;
  // The test is strict because vsnprintf counts without the terminator: 511 characters fit, while
  // at 512 the last one would be lost.
  if (static_cast<std::size_t>(n) < sizeof buffer) {
    out.append(buffer, static_cast<std::size_t>(n));
    return;
  }
  std::string big(static_cast<std::size_t>(n) + 1, '\0');
  // The first pass used up the argument list, so it must be started again before it is read a
  // second time.
  va_start(args, format);
  std::vsnprintf(big.data(), big.size(), format, args);
  va_end(args);
  // Drops the extra byte that vsnprintf needed for its terminator, which would otherwise end up
  // inside the report text.
  big.resize(static_cast<std::size_t>(n));
  out += big;
}

// Columns of the statistics section. A timer's description is padded or cut to kTimerLabelWidth
// before its " : "; a group header is cut to kGroupHeaderWidth and, when it shows a sum, padded to
// kGroupSumColumn (at least one blank) before it; tree mode indents group headers by kGroupIndent
// blanks per level. Counter and memory labels, and the labels of the totals below them, are padded
// to kLabelWidth before their ": ".
constexpr std::size_t kTimerLabelWidth = 75;
constexpr std::size_t kGroupHeaderWidth = 62;
// One less than the header cut, so a header of 61 characters still gets one blank and its sum
// starts at column 62.
constexpr std::size_t kGroupSumColumn = 61;
constexpr std::size_t kGroupIndent = 4;
constexpr std::size_t kLabelWidth = 47;

// A section heading: "\n", left hyphens, title, right hyphens, "\n".
void AppendHeading(std::string& out, std::size_t left, const char* title, std::size_t right)
{
  out += '\n';
  out.append(left, '-');
  out += title;
  out.append(right, '-');
  out += '\n';
}

// False for values near -100000, such as -100000.0 itself, and true for ordinary coordinates, 0
// included. AppendTotals prints a centre when at least one of its three coordinates passes.
bool OutsideSentinelBand(double v) { return v < -100000.1 || v > -99999.9; }
} // namespace

// Constructing an object has effects beyond it: it becomes the current one and clears the shared
// FTA and composites totals, even if an earlier object is still alive.
QENDXStats::QENDXStats()
{
  std::memset(_counterUsed, 0, sizeof _counterUsed);
  std::memset(_counters, 0, sizeof _counters);
  std::memset(_rattrapCounters, 0, sizeof _rattrapCounters);
  std::memset(_timerStates, 0, sizeof _timerStates);
  std::memset(_timerStarts, 0, sizeof _timerStarts);
  std::memset(_timerStartPending, 0, sizeof _timerStartPending);
  for (int i = 0; i < NbTimers; ++i) _timerSeconds[i] = _rattrapTimerSeconds[i] = 0.0;
  std::memset(_memoryUsed, 0, sizeof _memoryUsed);
  std::memset(_memoryStarts, 0, sizeof _memoryStarts);
  std::memset(_memoryGrowth, 0, sizeof _memoryGrowth);
  std::memset(_rattrapMemoryGrowth, 0, sizeof _rattrapMemoryGrowth);
  // Every timer is appended at most once: reserving now keeps starts free of allocation.
  _startOrder.Items().reserve(NbTimers);
  _startDepths.Items().reserve(NbTimers);

  // Taken from the clock source in force now, so a replacement clock must be set before
  // construction for GetDeltaTime to subtract like from like.
  _startClock = GetClock();

  // Only the first character counts: "2" and "20" both turn tree mode on, other values turn it
  // off, and an unset variable leaves the member as it was.
  if (const char* value = QENGetEnv("QENDXStats")) _treeMode = value[0] == '2' ? 1 : 0;
  _ktfToolsLevel = ParseLevel(QENGetEnv("QENDXKTFTools"));

  g_totals.ResetRunTotals();
  QENDXStatsCurrent = this;
}

QENDXStats::~QENDXStats()
{
  // An older object that dies after a newer one was made must not clear the newer one's
  // registration.
  if (QENDXStatsCurrent == this) QENDXStatsCurrent = nullptr;
}

// Swapping the source while a timer runs would subtract readings of two different clocks, so do it
// between intervals.
void QENDXStats::SetClockSource(ClockSource source) noexcept
{
  g_clockSource = source ? source : &QENGetProcessClock;
}

// As with the clock, a swap between a start and its end would mix readings of two sources.
void QENDXStats::SetMemorySource(MemorySource source) noexcept
{
  g_memorySource = source ? source : &HostMemoryInUse;
}

long long QENDXStats::GetClock() const { return g_clockSource(); }

std::int64_t QENDXStats::MemoryInUse() const { return g_memorySource(); }

std::int64_t QENDXStats::GetMemoryUsed() const { return MemoryInUse(); }

double QENDXStats::GetDeltaTime() const
{
  // The clock counts thousandths of a second: a difference of 2500 gives 2.5.
  return static_cast<double>(GetClock() - _startClock) / 1000.0;
}

// A second start without a stop marks the timer incoherent and replaces the start time, so the
// time before it is not counted.
void QENDXStats::StartTimer(int index)
{
  if (!TimerInRange(index)) return;
  _timerStarts[index] = GetClock();
  _timerStartPending[index] = true;
  std::uint16_t& state = _timerStates[index];
  // Only the first use is logged, so a timer gets one line however often it runs, at the depth of
  // that first use.
  if (state == TimerNeverStarted) {
    _startOrder.Append(index);
    _startDepths.Append(_runningDepth);
  }
  // Raised after the depth was logged: a timer started first is logged at 0, and one started while
  // it runs at 1.
  ++_runningDepth;
  // Incoherent is final: once a start and a stop failed to pair up, later correct pairs do not
  // hide it. A stopped timer may be started again normally.
  state = (state == TimerRunning || state == TimerIncoherent) ? TimerIncoherent : TimerRunning;
  MonitorMark(true, "QENDXStats_Time: ", kTimerLabels[index]);
}

// Closes the interval and adds it to the timer's total, so repeated start and stop pairs
// accumulate.
void QENDXStats::EndTimer(int index)
{
  if (!TimerInRange(index)) return;
  std::uint16_t& state = _timerStates[index];
  // A timer stopped before any start still takes its place in the log, so that the mismatch shows.
  if (state == TimerNeverStarted) {
    _startOrder.Append(index);
    _startDepths.Append(_runningDepth);
  }
  // A stop is regular only from the running state. From never started, already stopped or
  // incoherent, it gives incoherent.
  state = state == TimerRunning ? TimerStopped : TimerIncoherent;
  MonitorMark(false, "QENDXStats_Time: ", kTimerLabels[index]);
  // A stop without a pending start has no interval to measure (the start would be 0, and the
  // timer would gain the whole life of the process).
  if (_timerStartPending[index]) {
    // A start at 1200 and a stop at 1950 add 0.75 seconds. The mode is read here, so an interval
    // belongs wholly to the mode in force at its end.
    const double seconds = static_cast<double>(GetClock() - _timerStarts[index]) / 1000.0;
    (_rattrapMode ? _rattrapTimerSeconds : _timerSeconds)[index] += seconds;
  }
  // Lowered for every stop in range, matched or not, so the depth can fall below 0. The report
  // indents only for depths above 0.
  --_runningDepth;
  _timerStarts[index] = 0;
  _timerStartPending[index] = false;
}

void QENDXStats::Add(int index, int value)
{
  if (!CounterInRange(index)) return;
  // Use is recorded apart from the count, so a counter that was only ever given 0 still gets its
  // line.
  _counterUsed[index] = 1;
  std::int32_t& count = (_rattrapMode ? _rattrapCounters : _counters)[index];
  // Wrap on overflow instead of undefined behaviour.
  count = static_cast<std::int32_t>(static_cast<std::uint32_t>(count) +
                                    static_cast<std::uint32_t>(value));
}

// A repeated start replaces the earlier reading, and the growth is then measured from the later
// one.
void QENDXStats::StartMemoryUsed(int index)
{
  if (!MemoryInRange(index)) return;
  MonitorMark(true, "QENDXStats_Memory: ", kMemoryLabels[index]);
  _memoryStarts[index] = MemoryInUse();
}

// Adds the change since the start to the slot; the result can be negative when memory was
// released. A start at 1000 and an end at 1500 add 500.
void QENDXStats::EndMemoryUsed(int index)
{
  if (!MemoryInRange(index)) return;
  _memoryUsed[index] = 1;
  MonitorMark(false, "QENDXStats_Memory: ", kMemoryLabels[index]);
  // The start is 0 when none is pending: a stop alone then records the whole memory in use (what a
  // total-consumption slot filled by one call expects).
  std::int64_t& growth = (_rattrapMode ? _rattrapMemoryGrowth : _memoryGrowth)[index];
  // Wraps, as the counters do, rather than overflow on absurd figures.
  growth = static_cast<std::int64_t>(static_cast<std::uint64_t>(growth) +
                                     static_cast<std::uint64_t>(MemoryInUse()) -
                                     static_cast<std::uint64_t>(_memoryStarts[index]));
  // Without this reset, a later end without a start would measure from the old reading instead of
  // recording the whole use.
  _memoryStarts[index] = 0;
}

// The peaks are the highest of the samples taken by these calls; a rise and fall between two calls
// goes unseen.
void QENDXStats::StoreMemoryPeak()
{
  const std::int64_t now = MemoryInUse();
  if (now > _peakMemory) _peakMemory = now;
  if (now > _localPeakMemory) _localPeakMemory = now;
}

// Restarts from the present use rather than 0, so the local peak is never below what was in use at
// the reset.
void QENDXStats::ResetLocalMemoryPeak() { _localPeakMemory = MemoryInUse(); }

std::uint16_t QENDXStats::GetTimerState(int index) const noexcept
{
  return TimerInRange(index) ? _timerStates[index] : TimerNeverStarted;
}
// Null for an index out of range, so callers must test the result before using it as text.
const char* QENDXStats::GetTimerLabel(int index) noexcept
{
  return TimerInRange(index) ? kTimerLabels[index] : nullptr;
}
// Covers the normal mode only; the total on the report line is this plus GetRattrapTimerSeconds.
double QENDXStats::GetTimerSeconds(int index) const noexcept
{
  return TimerInRange(index) ? _timerSeconds[index] : 0.0;
}
double QENDXStats::GetRattrapTimerSeconds(int index) const noexcept
{
  return TimerInRange(index) ? _rattrapTimerSeconds[index] : 0.0;
}
int QENDXStats::GetCounter(int index) const noexcept
{
  return CounterInRange(index) ? _counters[index] : 0;
}
int QENDXStats::GetRattrapCounter(int index) const noexcept
{
  return CounterInRange(index) ? _rattrapCounters[index] : 0;
}
std::int64_t QENDXStats::GetMemoryGrowth(int index) const noexcept
{
  return MemoryInRange(index) ? _memoryGrowth[index] : 0;
}
std::int64_t QENDXStats::GetRattrapMemoryGrowth(int index) const noexcept
{
  return MemoryInRange(index) ? _rattrapMemoryGrowth[index] : 0;
}

// Replaces the previous values instead of adding to them. A negative volume, area or length takes
// its line out of the report again.
void QENDXStats::UpdateGeometricProperties(double volume, double area, double length, double cogX,
                                           double cogY, double cogZ, double pointsX, double pointsY,
                                           double pointsZ)
{
  g_totals.volume = volume;
  g_totals.area = area;
  g_totals.length = length;
  g_totals.cog[0] = cogX;
  g_totals.cog[1] = cogY;
  g_totals.cog[2] = cogZ;
  g_totals.pointsCog[0] = pointsX;
  g_totals.pointsCog[1] = pointsY;
  g_totals.pointsCog[2] = pointsZ;
}

// Keeps a running mean weighted by length: 2 mm at x = 0 followed by 6 mm at x = 4 gives (0 * 2 +
// 4 * 6) / 8 = 3.
void QENDXStats::ComposeGlobalGVPforFTA(double length, double x, double y, double z, int links,
                                        int category)
{
  // Written as a negation so that NaN is refused too. It also keeps the division below from a zero
  // total, and a refused call counts no links or category.
  if (!(length > 0.0)) return;
  const double oldLength = g_totals.ftaLength;
  const double total = oldLength + length;
  const double c[3] = {x, y, z};
  for (int i = 0; i < 3; ++i)
    g_totals.ftaCog[i] = (g_totals.ftaCog[i] * oldLength + c[i] * length) / total;
  g_totals.ftaLength = total;
  g_totals.ftaLinks =
      static_cast<int>(static_cast<unsigned>(g_totals.ftaLinks) + static_cast<unsigned>(links));
  // An unknown category is left out of the four counts, but its length and links have already been
  // added.
  if (category >= 0 && category <= 3) ++g_totals.ftaCategories[category];
}

// Overwrites the previous figures, so the caller passes complete totals. The whole composites
// block stays out of the report while laminateTables is 0.
void QENDXStats::SetGlobalCompositesStats(int laminateTables, int plies, int cores, int materials,
                                          double foldLength)
{
  g_totals.laminateTables = laminateTables;
  g_totals.plies = plies;
  g_totals.cores = cores;
  g_totals.materials = materials;
  g_totals.foldLength = foldLength;
}

void QENDXStats::AppendSection(std::string& out) const
{
  AppendTimerLogs(out);
  AppendCounters(out);
  AppendMemoryLogs(out);
  AppendTotals(out);
}

// Walks the start log, writing an optional group header and then one line for each timer. The
// heading appears even when no timer was used.
void QENDXStats::AppendTimerLogs(std::string& out) const
{
  AppendHeading(out, 56, " Cumulative CPU Elapsed Time Logs ", 59);

  std::string text;
  // The log lists count from 1 and grow together, so one position is valid in both.
  for (int position = 1; position <= _startOrder.Size(); ++position) {
    const int index = _startOrder[position];
    // Deep nesting (a timer started thousands of times inside itself) is shown at the capped
    // depth, so that every line keeps its label.
    const int depth = std::min(_startDepths[position], MaxTreeDepth);
    if (!TimerInRange(index) || _timerStates[index] == TimerNeverStarted) continue;

    const int group = kGroupOf.of[index];
    if (group >= 0) {
      const QENDXStatsGroupHeader& header = kGroupHeaders[group];
      out += '\n';
      text.clear();
      if (_treeMode && depth > 0) text.append(static_cast<std::size_t>(depth) * kGroupIndent, ' ');
      text += header.text;
      const bool hasSum = header.sumCount > 0;
      // A header cut here is already past the sum column, so its sum follows without padding.
      if (text.size() >= kGroupHeaderWidth)
        text.resize(kGroupHeaderWidth);
      else if (hasSum)
        text.append(text.size() < kGroupSumColumn ? kGroupSumColumn - text.size() : 1, ' ');
      out += text;
      if (hasSum) {
        double sum = 0.0;
        // Sums normal seconds only, without the rattrap part. kSumOfSelf stands for the timer
        // whose line follows, and another entry names a timer directly.
        for (int i = 0; i < header.sumCount; ++i)
          sum += _timerSeconds[header.sumTimers[i] == kSumOfSelf ? index : header.sumTimers[i]];
        AppendFormat(out, "   : %g seconds\n", sum);
      }
    }

    text.clear();
    if (_treeMode && depth > 0) {
      text.append(static_cast<std::size_t>(depth), '\t');
      text += " |_";
    }
    text += kTimerLabels[index];
    // Pads and cuts in one step. The tabs and the branch mark count as characters, so a deeper
    // line has less room for its label.
    text.resize(kTimerLabelWidth, ' ');
    out += text;
    out += "   : ";
    if (_timerStates[index] == TimerIncoherent) out += "(incoherence!!)";
    // Shows the total, then the normal and rattrap shares, as in "1.500000  ( 1.000000 + 0.500000
    // )".
    AppendFormat(out, "%lf  ( %lf + %lf )\n", _timerSeconds[index] + _rattrapTimerSeconds[index],
                 _timerSeconds[index], _rattrapTimerSeconds[index]);
  }
  out += '\n';
}

void QENDXStats::AppendCounters(std::string& out) const
{
  std::string text;
  bool first = true;
  for (int i = 0; i < NbCounters; ++i) {
    if (!_counterUsed[i]) continue;
    // Written with the first used counter, so a run without any leaves no empty heading.
    if (first) AppendHeading(out, 65, " Important Numbers ", 65);
    first = false;
    const QENDXStatsCounterLabel& label = kCounterLabels[i];
    text.assign(label.text);
    switch (label.layout) {
    case kPadded:
      // Pads but never cuts: a longer label pushes its colon to the right instead of losing text.
      if (text.size() < kLabelWidth) text.resize(kLabelWidth, ' ');
      text += ": ";
      break;
    case kColonDirect: text += " : "; break;
    case kSpaceColon: text += " :"; break;
    }
    out += text;
    // Added with the same wrap-around as in Add, since two large counts can exceed the int range.
    const std::int32_t total = static_cast<std::int32_t>(
        static_cast<std::uint32_t>(_counters[i]) + static_cast<std::uint32_t>(_rattrapCounters[i]));
    AppendFormat(out, "%d  ( %d + %d )\n", total, _counters[i], _rattrapCounters[i]);
  }
}

void QENDXStats::AppendMemoryLogs(std::string& out) const
{
  std::string text;
  bool first = true;
  for (int i = 0; i < NbMemorySlots; ++i) {
    if (!_memoryUsed[i]) continue;
    if (first) AppendHeading(out, 65, " Memory Logs ", 71);
    first = false;
    text.assign(kMemoryLabels[i]);
    if (text.size() < kLabelWidth) text.resize(kLabelWidth, ' ');
    text += ": ";
    out += text;
    const long long normal = _memoryGrowth[i];
    const long long rattrap = _rattrapMemoryGrowth[i];
    const long long total = static_cast<long long>(static_cast<unsigned long long>(normal) +
                                                   static_cast<unsigned long long>(rattrap));
    AppendFormat(out, "%lld  ( %lld + %lld )\n", total, normal, rattrap);
  }

  // The peak is printed outside the slot loop, so it can appear without the heading when no slot
  // was used.
  if (_peakMemory != 0)
    AppendFormat(out, "Peak memory consumption (in bytes)             : %lld\n",
                 static_cast<long long>(_peakMemory));
}

void QENDXStats::AppendTotals(std::string& out)
{
  // The heading depends on the volume alone; the lines after it have their own conditions.
  if (g_totals.volume >= 0.0) {
    AppendHeading(out, 61, " Mass Properties Logs ", 66);
    AppendFormat(out, "Total volume of solids                         : %.6e mm3\n",
                 g_totals.volume);
  }
  if (g_totals.area >= 0.0)
    AppendFormat(out, "Total area of faces / surfaces                 : %.6e mm2\n", g_totals.area);
  if (g_totals.length >= 0.0)
    AppendFormat(out, "Total length of the curves                     : %.6e mm\n",
                 g_totals.length);

  const double* cog = g_totals.cog;
  if (OutsideSentinelBand(cog[0]) || OutsideSentinelBand(cog[1]) || OutsideSentinelBand(cog[2])) {
    AppendFormat(out, "X of the overall CoG(solids / surfaces)        : %lf mm\n", cog[0]);
    AppendFormat(out, "Y of the overall CoG(solids / surfaces)        : %lf mm\n", cog[1]);
    AppendFormat(out, "Z of the overall CoG(solids / surfaces)        : %lf mm\n", cog[2]);
  }
  const double* pts = g_totals.pointsCog;
  if (OutsideSentinelBand(pts[0]) || OutsideSentinelBand(pts[1]) || OutsideSentinelBand(pts[2])) {
    AppendFormat(out, "X of the CoG points                            : %lf mm\n", pts[0]);
    AppendFormat(out, "Y of the CoG points                            : %lf mm\n", pts[1]);
    AppendFormat(out, "Z of the CoG points                            : %lf mm\n", pts[2]);
  }

  // A positive length means at least one polyline was accepted, so the centroid is a real mean and
  // zero counts are worth printing.
  if (g_totals.ftaLength > 0.0) {
    AppendFormat(out, "Total length of polylines for FTA              : %lf mm\n",
                 g_totals.ftaLength);
    AppendFormat(out, "X of the CoG of Polylines for FTA              : %lf mm\n",
                 g_totals.ftaCog[0]);
    AppendFormat(out, "Y of the CoG of Polylines for FTA              : %lf mm\n",
                 g_totals.ftaCog[1]);
    AppendFormat(out, "Z of the CoG of Polylines for FTA              : %lf mm\n",
                 g_totals.ftaCog[2]);
    AppendFormat(out, "Total number of links for FTA                  : %d\n", g_totals.ftaLinks);
    AppendFormat(out, "Total number of FTA in the Note category       : %d\n",
                 g_totals.ftaCategories[0]);
    AppendFormat(out, "Total number of FTA in the Rating category     : %d\n",
                 g_totals.ftaCategories[1]);
    AppendFormat(out, "Total number of FTA in the Datum category      : %d\n",
                 g_totals.ftaCategories[2]);
    AppendFormat(out, "Total number of FTA in the Tolerance category  : %d\n",
                 g_totals.ftaCategories[3]);
  }

  if (g_totals.laminateTables != 0) {
    AppendFormat(out, "Number of Composites Laminate Table            : %d\n",
                 g_totals.laminateTables);
    AppendFormat(out, "Number of composites plies                     : %d\n", g_totals.plies);
    AppendFormat(out, "Number of Composites Core                      : %d\n", g_totals.cores);
    AppendFormat(out, "Number of Composites Material                  : %d\n", g_totals.materials);
    AppendFormat(out, "Total length of the contours of the folds      : %lf mm\n",
                 g_totals.foldLength);
  }
}

// Builds the whole section in memory, then hands it over in one call whose result is returned. The
// reservation only spares regrowth and sets no limit.
HRESULT QENDXStats::Write(unsigned int descriptor) const
{
  std::string section;
  section.reserve(16384);
  AppendSection(section);
  return QENFPuts(descriptor, section.c_str(), nullptr);
}
