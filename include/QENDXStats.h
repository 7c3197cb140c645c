// Run statistics of a translation: cumulative step timers, event counters and memory-growth slots,
// each kept twice (normal processing and recovery mode, the retry passes called rattrap), written as
// the statistics section of the translation report.
//
// Slots are fixed: 193 timers, 120 counters and 20 memory slots, addressed by index; an index out
// of range is ignored. Timer states: 0 never started, 0xFFFF running, 1 stopped, 2 incoherent (a
// start while running or a stop while not running; an incoherent timer stays incoherent).
//
// Statistics section written by Write (every number with the C formats shown):
//
//   \n
//   ---(56) Cumulative CPU Elapsed Time Logs ---(59)\n
//   for each timer started or stopped, in the order of its first start (or stop):
//     [\n<group header cut to 62>[<blanks to 61, at least one>   : %g seconds\n]]  (grouped timers)
//     <description padded or cut to 75>   : [(incoherence!!)]%lf  ( %lf + %lf )\n
//   \n
//   [\n---(65) Important Numbers ---(65)\n]  then  <counter label>%d  ( %d + %d )\n  per used counter
//   [\n---(65) Memory Logs ---(71)\n]        then  <memory label>%lld  ( %lld + %lld )\n per used slot
//   [Peak memory consumption (in bytes)             : <peak>\n]
//   mass-property, centre-of-gravity, FTA and composites lines from the process-wide totals.
//
// In tree mode (QENDXStats begins with "2") a timer first started inside others is written as
// <depth tabs> |_<label>, and its group header is indented by four blanks per level. The depth
// shown is capped at MaxTreeDepth (8) levels, so that every timer line keeps its label however deep
// the timers nest (the longest label still fits its 75 columns at that depth).
//
// Host: the process clock is the elapsed time of the process in milliseconds (monotonic), and
// "memory in use" is the process's virtual size (VmSize). Both sources can be replaced (tests).
//
// Threads: one translation thread at a time; nothing here is synchronised.
#pragma once

#include <cstdint>

#include <string>

#include "QENCollections.h"
#include "QENTypes.h"

class KORVANE_API QENDXStats
{
public:
  static constexpr int NbTimers = 193;
  // Deepest nesting level the tree mode shows (deeper timers are written at this level).
  static constexpr int MaxTreeDepth = 8;
  static constexpr int NbCounters = 120;
  static constexpr int NbMemorySlots = 20;

  // Timer states.
  static constexpr std::uint16_t TimerNeverStarted = 0;
  static constexpr std::uint16_t TimerStopped = 1;
  static constexpr std::uint16_t TimerIncoherent = 2;
  static constexpr std::uint16_t TimerRunning = 0xFFFF;

  // Reads QENDXStats (tree mode) and QENDXKTFTools (tool level), resets the FTA and composites
  // totals, takes the start clock and becomes QENDXStatsCurrent.
  QENDXStats();
  // Clears QENDXStatsCurrent when it designates this object.
  ~QENDXStats();
  QENDXStats(const QENDXStats&) = delete;
  QENDXStats& operator=(const QENDXStats&) = delete;

  // Timers: the seconds between a start and its stop are added to the timer's normal or recovery
  // column. A stop with no start pending adds nothing.
  void StartTimer(int index);
  void EndTimer(int index);

  // Adds value to the counter's normal or recovery count and marks it used.
  void Add(int index, int value);

  // Memory slots: the growth of memory in use between a start and its stop (negative when memory
  // was released) goes to the slot's normal or recovery column. A stop clears the start, so a stop
  // with no start pending adds the whole memory in use.
  void StartMemoryUsed(int index);
  void EndMemoryUsed(int index);

  // Raises the peak and the local peak to the memory in use when it is larger.
  void StoreMemoryPeak();
  // Local peak = memory in use now.
  void ResetLocalMemoryPeak();
  std::int64_t GetLocalMemoryPeak() const noexcept { return _localPeakMemory; }
  std::int64_t GetPeakMemory() const noexcept { return _peakMemory; }
  // Memory in use now, in bytes.
  std::int64_t GetMemoryUsed() const;

  // Seconds since construction.
  double GetDeltaTime() const;
  // The process clock in milliseconds.
  long long GetClock() const;

  // Recovery mode: while set, new times, counts and growth go to the recovery column.
  void SetRattrapMode() noexcept { _rattrapMode = 1; }
  void UnsetRattrapMode() noexcept { _rattrapMode = 0; }
  short GetRattrapMode() const noexcept { return _rattrapMode; }

  // Value of QENDXKTFTools read as a decimal integer (0 when unset or not a number).
  int GetKTFToolsLevel() const noexcept { return _ktfToolsLevel; }
  // 1 when the value of QENDXStats begins with "2".
  bool IsTreeMode() const noexcept { return _treeMode != 0; }

  // Read access to the slots (out of range: 0).
  std::uint16_t GetTimerState(int index) const noexcept;
  double GetTimerSeconds(int index) const noexcept;
  double GetRattrapTimerSeconds(int index) const noexcept;
  int GetCounter(int index) const noexcept;
  int GetRattrapCounter(int index) const noexcept;
  std::int64_t GetMemoryGrowth(int index) const noexcept;
  std::int64_t GetRattrapMemoryGrowth(int index) const noexcept;
  int GetRunningDepth() const noexcept { return _runningDepth; }
  // The description of a timer slot as the statistics section writes it (null out of range).
  static const char* GetTimerLabel(int index) noexcept;

  // Process-wide totals handed in by translators and written after the slots.
  // Total volume (mm3), area (mm2) and length (mm); the overall centre of gravity; the centre of
  // the points. Totals below 0 are not written.
  static void UpdateGeometricProperties(double volume, double area, double length, double cogX,
                                        double cogY, double cogZ, double pointsX, double pointsY,
                                        double pointsZ);
  // Adds one FTA polyline set: ignored unless length > 0. The centre becomes the length-weighted
  // mean; category 0 Note, 1 Rating, 2 Datum, 3 Tolerance (others count nowhere).
  static void ComposeGlobalGVPforFTA(double length, double x, double y, double z, int links,
                                     int category);
  static void SetGlobalCompositesStats(int laminateTables, int plies, int cores, int materials,
                                       double foldLength);

  // Writes the statistics section to an open file of the platform layer. Gives the first failing
  // write's result, S_OK otherwise.
  HRESULT Write(unsigned int descriptor) const;

  // The most recently constructed object, null after its destruction.
  static QENDXStats* QENDXStatsCurrent;

  // Sources of the process clock (ms) and of memory in use (bytes); null restores the host's.
  using ClockSource = long long (*)();
  using MemorySource = std::int64_t (*)();
  static void SetClockSource(ClockSource source) noexcept;
  static void SetMemorySource(MemorySource source) noexcept;

private:
  std::int64_t MemoryInUse() const;
  // The statistics section, and its parts in order: the timers, the counters, the memory slots
  // and peak, the process-wide totals.
  void AppendSection(std::string& out) const;
  void AppendTimerLogs(std::string& out) const;
  void AppendCounters(std::string& out) const;
  void AppendMemoryLogs(std::string& out) const;
  static void AppendTotals(std::string& out);

  short _rattrapMode = 0;
  std::uint16_t _counterUsed[NbCounters];
  std::int32_t _counters[NbCounters];
  std::int32_t _rattrapCounters[NbCounters];
  std::uint16_t _timerStates[NbTimers];
  long long _startClock = 0;
  long long _timerStarts[NbTimers];
  bool _timerStartPending[NbTimers];
  double _timerSeconds[NbTimers];
  double _rattrapTimerSeconds[NbTimers];
  std::uint16_t _memoryUsed[NbMemorySlots];
  std::int64_t _memoryStarts[NbMemorySlots];
  std::int64_t _memoryGrowth[NbMemorySlots];
  std::int64_t _rattrapMemoryGrowth[NbMemorySlots];
  std::int64_t _peakMemory = 0;
  std::int64_t _localPeakMemory = 0;
  unsigned char _treeMode = 0;
  QENRawCollint _startOrder;
  QENRawCollint _startDepths;
  int _runningDepth = 0;
  int _ktfToolsLevel = 0;
};
