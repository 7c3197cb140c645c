// A QENDXPerfos start/stop pair (RestartTimer, GetTimes) beside the same clock reads made directly:
// the process CPU-time clock and the monotonic clock, at start and at stop. And the time of one
// AllocationPossible(100, 1 MiB) probe.
#include <benchmark/benchmark.h>

#include <time.h>

#include <cstdint>
#include <cstdio>

#include "KorvaneBenchSupport.h"
#include "QENDXMemoryManagement.h"
#include "QENDXPerfos.h"

namespace
{
// Measures a timer start and stop against four bare clock_gettime calls, and separately times an
// allocation probe. The address of g_owner, not its value, is what GetInstance and DeleteInstance
// receive, so both must be given the same variable. Acquiring and releasing the library objects
// happens outside the timed loops. PrintRatios then reads the recorded figures by name.
int g_owner = 0;

void BM_Perfos_StartStop(benchmark::State& state)
{
  QENDXPerfos* perfos = QENDXPerfos::GetInstance(&g_owner);
  std::uint32_t slot = 0;
  // The reservation fills slot, which the loop and ReleaseTimer then use; the slot is released
  // before the instance is deleted.
  perfos->ReserveTimer(slot);
  float cpu = 0, elapsed = 0;
  for (auto _ : state) {
    perfos->RestartTimer(slot);
    // The barrier makes the compiler treat memory as changed between start and stop, so it cannot
    // carry stored values across the empty interval.
    benchmark::ClobberMemory();
    perfos->GetTimes(slot, cpu, elapsed);
    benchmark::DoNotOptimize(cpu);
  }
  perfos->ReleaseTimer(slot);
  QENDXPerfos::DeleteInstance(&g_owner);
}
BENCHMARK(BM_Perfos_StartStop);

void BM_Baseline_ClockReads(benchmark::State& state)
{
  timespec cpu0, wall0, cpu1, wall1;
  for (auto _ : state) {
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &cpu0);
    clock_gettime(CLOCK_MONOTONIC, &wall0);
    benchmark::ClobberMemory();
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &cpu1);
    clock_gettime(CLOCK_MONOTONIC, &wall1);
    // The nanosecond difference may be negative, and the seconds term makes up for it: from 1.9 s
    // to 2.1 s gives 1 + (-0.8) = 0.2 s.
    const float cpu = static_cast<float>(cpu1.tv_sec - cpu0.tv_sec) +
                      static_cast<float>(cpu1.tv_nsec - cpu0.tv_nsec) * 1e-9f;
    benchmark::DoNotOptimize(cpu);
    benchmark::DoNotOptimize(wall1);
  }
}
BENCHMARK(BM_Baseline_ClockReads);

void BM_AllocationPossible_100x1MiB(benchmark::State& state)
{
  QENDXMemoryManagement* memory = QENDXMemoryManagement::CreateDXMemoryManagement(1);
  for (auto _ : state) benchmark::DoNotOptimize(memory->AllocationPossible(100, 1 << 20));
  QENDXMemoryManagement::FreeDXMemoryManagement();
}
BENCHMARK(BM_AllocationPossible_100x1MiB)->Unit(benchmark::kMicrosecond);

void PrintRatios(const korvanebench::RecordingReporter& reporter)
{
  // These benchmarks do not call UseRealTime, so their names carry no suffix.
  const korvanebench::Figure* l = reporter.Find("BM_Perfos_StartStop");
  const korvanebench::Figure* b = reporter.Find("BM_Baseline_ClockReads");
  if (l && b && b->time > 0.0)
    std::printf("start/stop pair: perfos %.1f ns  direct clock reads %.1f ns  ratio %.2fx\n",
                l->Nanoseconds(), b->Nanoseconds(), l->Nanoseconds() / b->Nanoseconds());
  if (const korvanebench::Figure* a = reporter.Find("BM_AllocationPossible_100x1MiB"))
    std::printf("AllocationPossible(100, 1 MiB): %.1f us\n", a->Nanoseconds() / 1000.0);
}
} // namespace

int main(int argc, char** argv) { return korvanebench::RunBenchmarks(argc, argv, PrintRatios); }
