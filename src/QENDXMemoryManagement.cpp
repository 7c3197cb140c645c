// Memory supervision: reservation probes, the platform's low-memory detection, and the reports of
// what the probing cost.
#include "QENDXMemoryManagement.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <new>

#include "QENDXStats.h"
#include "QENEnvironment.h"
#include "QENErrTool.h"
#include "QENExchangeErr.h"
#include "QENProcessMemory.h"
#include "QENString.h"
#include "QENTime.h"
#include "QENTrace.h"
#include "QENUnicodeString.h"

QEN_IMPLEMENT_CLASS(QENDXMemoryManagement, QENBaseUnknown)

QENDXMemoryManagement* QENDXMemoryManagement::_Instance = nullptr;

namespace
{

constexpr const char* kCatalog = "KorvaneInfrastructure";
constexpr int kAllocationTimer = 69; // "Allocation Possible"

// The reduced probe is chosen once, when the library is loaded.
const bool g_reducedProbe = [] {
  char* value = nullptr;
  // Only the presence of the variable counts, its text is not looked at. free accepts null, so an
  // unset variable needs no branch.
  const bool set = QENGetEnvValue("TAILLE_MEMOIRE_CHOISIE", &value) == S_OK;
  std::free(value);
  return set;
}();

// Null selects the process clock. Relaxed order is enough because no other data is published with
// the pointer.
std::atomic<QENDXMemoryManagement::ClockSource> g_clock{nullptr};

// Starts statistics timer 69 for the scope when a statistics object exists.
class AllocationTimer
{
public:
  // The pointer is kept so that EndTimer reaches the object that got StartTimer, even if the
  // current statistics object changes meanwhile.
  AllocationTimer() : _stats(QENDXStats::QENDXStatsCurrent)
  {
    if (_stats) _stats->StartTimer(kAllocationTimer);
  }
  ~AllocationTimer()
  {
    if (_stats) _stats->EndTimer(kAllocationTimer);
  }
  // A copy would end the same timer twice.
  AllocationTimer(const AllocationTimer&) = delete;
  AllocationTimer& operator=(const AllocationTimer&) = delete;

private:
  QENDXStats* _stats;
};

} // namespace

// Call it before an instance is created: Init takes its start time from this clock, and
// differences between two clocks mean nothing.
void QENDXMemoryManagement::SetClockSource(ClockSource source) noexcept
{
  g_clock.store(source, std::memory_order_relaxed);
}

long long QENDXMemoryManagement::Clock()
{
  // Loaded once, so the pointer tested is the pointer called.
  const ClockSource source = g_clock.load(std::memory_order_relaxed);
  return source ? source() : QENGetProcessClock();
}

QENDXMemoryManagement::~QENDXMemoryManagement() { _err = nullptr; }

// The environment variable overrides the argument when it begins with 0, 1 or 2: an argument of 1
// with the variable at 0 creates nothing. The return value is then the existing instance, or null
// if there is none.
QENDXMemoryManagement* QENDXMemoryManagement::CreateDXMemoryManagement(int mode)
{
  char* value = nullptr;
  if (QENGetEnvValue("QENDXMemoryMngt", &value) == S_OK && value &&
      (value[0] == '0' || value[0] == '1' || value[0] == '2'))
    mode = std::atoi(value);
  std::free(value);
  if (mode > 0) {
    // The previous instance is released rather than lost.
    if (_Instance) _Instance->Release();
    _Instance = new QENDXMemoryManagement();
    _Instance->Init(mode);
  }
  return _Instance;
}

void QENDXMemoryManagement::FreeDXMemoryManagement()
{
  if (!_Instance) return;
  QENDXMemoryManagement* instance = _Instance;
  // Cleared before the release, so the static pointer does not name an object being destroyed, and
  // a second call does nothing.
  _Instance = nullptr;
  instance->Release();
}

void QENDXMemoryManagement::Init(int mode)
{
  _mode = mode;
  GetMotorTrace();
  _startClock = static_cast<std::int32_t>(Clock());
  // Must be set before the detection below, which reports through it.
  _err = GetExchangeErr();
  MemoryCapacityDetection();
}

void QENDXMemoryManagement::PutMsg(const char* key) const
{
  if (_err) _err->PutMsg(QENString(key), QENString(kCatalog));
}

// Returns 1 when memory is low. Mode 0 checks nothing, mode 2 asks the platform, and other modes
// try one large reservation and time it. Once _lowMemory is set, later calls return at once
// without probing.
int QENDXMemoryManagement::MemoryCapacityDetection()
{
  if (_lowMemory) return 1;
  if (_mode == 0) return 0;
  if (_mode == 2) {
    if (QENLowMemoryDetection() != 0) _lowMemory = 1;
    return _lowMemory;
  }
  QENTrace* trace = GetMotorTrace();
  const std::size_t probe = g_reducedProbe ? 5120000u : 10240000u;
  _probeStart = static_cast<std::int32_t>(Clock());
  void* block = std::malloc(probe);
  _probeEnd = static_cast<std::int32_t>(Clock());
  // Subtracted as double, since the difference of two 32-bit readings may not fit 32 bits.
  double duration = static_cast<double>(_probeEnd) - _probeStart;
  if (!block) {
    _lowMemory = 1;
    if (_err && _err->GetCurLevel() >= 0) PutMsg("QENDXMemoryManagement.Error.MemoryLow");
    if (trace) trace->TraPrint(1, "Low Memory situation : %u ------------ \n", 1u);
  } else {
    // The release is timed as well: 3 units for malloc and 2 for free add 5 to the total, traced
    // as 0.005 sec.
    _probeStart = static_cast<std::int32_t>(Clock());
    std::free(block);
    _probeEnd = static_cast<std::int32_t>(Clock());
    duration += static_cast<double>(_probeEnd) - _probeStart;
    if (_err && _err->GetCurLevel() > 2) PutMsg("QENDXMemoryManagement.Info.MemoryNotLow");
  }
  _totalProbeTime += duration;
  if (trace)
    trace->TraPrint(1, "********** La reservation memoire # a mis %lf sec ************\n",
                    duration / 1000.0);
  if (duration / 1000.0 > _slowProbeThreshold && _err && _err->GetCurLevel() > 2) {
    PutMsg("QENDXMemoryManagement.Warning.TooLongMemoryProcessing");
    PutMsg("QENDXMemoryManagement.Info.Desactivation");
  }
  return _lowMemory;
}

// Answers 1 or 0 by really reserving count blocks and then freeing them. A refusal sets
// _lowMemory, so later calls also answer 0 unless the mode is 0.
int QENDXMemoryManagement::AllocationPossible(int count, int size)
{
  const AllocationTimer timer;
  if (_mode == 0) return 1;
  if (_lowMemory) return 0;
  // A count of 0 or less reserves nothing (and never reads as a huge table size).
  if (count <= 0) return 1;
  // Rounded down to a multiple of 4, with 4 as the minimum: size 10 gives 8, size 3 or a negative
  // size gives 4.
  const std::size_t blockSize = 4u * static_cast<std::size_t>(size / 4 > 1 ? size / 4 : 1);
  // Both factors are below 2^31, so the total fits 64 bits. Under overcommit malloc would answer
  // yes for far more than the machine has: never reserve more than is reported available.
  const std::uint64_t total = static_cast<std::uint64_t>(count) * (blockSize + sizeof(void*));
  std::uint64_t available = 0;
  // When the available amount cannot be obtained, the trial below decides alone.
  if (QENGetAvailableMemory(&available) && total > available) {
    _lowMemory = 1;
    return 0;
  }
  void** blocks = static_cast<void**>(std::malloc(static_cast<std::size_t>(count) * sizeof(void*)));
  if (!blocks) {
    _lowMemory = 1;
    return 0;
  }
  int reserved = 0;
  while (reserved < count) {
    void* block = std::malloc(blockSize);
    if (!block) {
      _lowMemory = 1;
      break;
    }
    // Recorded before the detection, so that the block is freed below even when the loop stops
    // here.
    blocks[reserved++] = block;
    if (QENLowMemoryDetection() != 0) {
      _lowMemory = 1;
      break;
    }
  }
  // Only the first reserved entries were filled; the rest of the table is uninitialised.
  for (int i = 0; i < reserved; ++i) std::free(blocks[i]);
  std::free(blocks);
  return _lowMemory ? 0 : 1;
}

// Returns the accumulated probe time divided by 1000, and reports it from message level 3 up. Only
// the malloc probe of MemoryCapacityDetection adds to it; AllocationPossible is measured by the
// statistics timer alone.
double QENDXMemoryManagement::MemoryCheckTotalTime()
{
  // Fetched again, as the error object may differ from the one seen by Init.
  _err = GetExchangeErr();
  if (_err && _err->GetCurLevel() >= 3) {
    if (_totalProbeTime > 2.0) PutMsg("QENDXMemoryManagement.Warning.TooLongMemoryProcessing");
    _probeStart = static_cast<std::int32_t>(Clock());
    // Widened first, so the subtraction cannot overflow.
    const long long elapsed = static_cast<long long>(_probeStart) - _startClock;
    char total[64], share[64];
    std::snprintf(total, sizeof total, "%g", _totalProbeTime / 1000.0);
    // Guards the division. With a total of 50 and 2000 elapsed, the texts are 0.05 and 2.5
    // (percent).
    if (elapsed != 0)
      std::snprintf(share, sizeof share, "%g",
                    _totalProbeTime / static_cast<double>(elapsed) * 100.0);
    else
      std::snprintf(share, sizeof share, " XXX ");
    // Nothing is reported when no probe took measurable time, as in mode 2.
    if (_totalProbeTime > 0.0) {
      const QENUnicodeString parameters[2] = {QENUnicodeString(total), QENUnicodeString(share)};
      _err->PutMsgPars(parameters, 2, QENString("QENDXMemoryManagement.Info.MemoryCheckTotalTime"),
                       QENString(kCatalog));
    }
  }
  return _totalProbeTime / 1000.0;
}
