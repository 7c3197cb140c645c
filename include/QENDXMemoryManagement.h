// QENDXMemoryManagement: asks, before a memory-hungry step, whether the process still has room,
// by reserving memory or by the platform's low-memory detection. Once low memory was seen the
// answer stays "no" for the life of the instance.
//
//   QENDXMemoryManagement* mm = QENDXMemoryManagement::CreateDXMemoryManagement(1);
//   if (mm && !mm->AllocationPossible(100, 1 << 20)) { ... take the cheaper path ... }
//   ...
//   QENDXMemoryManagement::FreeDXMemoryManagement();   // CloseReporting does it too
//
// Modes: 0 inactive; 2 ask the platform (QENLowMemoryDetection); any other value: probe by
// reserving a block (5,120,000 bytes when TAILLE_MEMOIRE_CHOISIE was set at library load,
// 10,240,000 otherwise). QENDXMemoryMngt ("0", "1", "2"... read as a decimal number when its
// first character is 0, 1 or 2) overrides the mode given to CreateDXMemoryManagement.
// Messages go to the error log in the catalog "KorvaneInfrastructure".
//
// On this host malloc succeeds for most sizes whatever the memory left (overcommit), so
// AllocationPossible first compares what it would reserve with the memory the platform reports
// available and reserves nothing when it would not fit; after each block it asks the platform's
// detection as well.
//
// A new CreateDXMemoryManagement with a positive mode releases the previous instance: a pointer
// taken earlier (GetDXMemoryManagement) is no longer valid after it.
//
// Threads: the translator's main thread only (no lock).
#pragma once

#include <cstdint>

#include "KorvaneExport.h"
#include "QENBaseUnknown.h"
#include "QENTypes.h"

class QENExchangeErr;

class KORVANE_API QENDXMemoryManagement : public QENBaseUnknown
{
  QEN_DECLARE_CLASS(QENDXMemoryManagement)

public:
  static QENDXMemoryManagement* CreateDXMemoryManagement(int mode);
  static QENDXMemoryManagement* GetDXMemoryManagement() noexcept { return _Instance; }
  static void FreeDXMemoryManagement();

  void Init(int mode);
  int MemoryCapacityDetection();
  int AllocationPossible(int count, int size);
  int MemoryWarningOccured() const noexcept { return _lowMemory; }
  // The total probe time in seconds, after writing it to the error log (level 3 and more).
  double MemoryCheckTotalTime();

  // Source of the clock in milliseconds (tests); null restores the platform's process clock.
  using ClockSource = long long (*)();
  static void SetClockSource(ClockSource source) noexcept;

private:
  QENDXMemoryManagement() = default;
  ~QENDXMemoryManagement() override;
  static long long Clock();
  void PutMsg(const char* key) const;

  std::int32_t _mode = 0;
  std::int32_t _lowMemory = 0;
  QENExchangeErr* _err = nullptr;
  std::int32_t _probeStart = 0;
  std::int32_t _probeEnd = 0;
  std::int32_t _startClock = 0;
  double _totalProbeTime = 0.0;                          // milliseconds
  double _slowProbeThreshold = static_cast<float>(0.01); // seconds, as single precision

  static QENDXMemoryManagement* _Instance; // NOLINT(bugprone-reserved-identifier)
};
