// Cost of the statistics calls that translators put in their inner loops, beside the least a
// timer or counter can do: read the same process clock twice and add the interval to an array,
// or add to an array. Nothing listens to the monitor marks, as in a normal run.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

#include "KorvaneBenchSupport.h"
#include "QENDXStats.h"
#include "QENTime.h"

namespace
{
constexpr int kSlots = 16; // a few slots in turn, as a translator's loop would use

void BM_Baseline_ClockPair(benchmark::State& state)
{
  double seconds[QENDXStats::NbTimers] = {};
  int i = 0;
  for (auto _ : state) {
    const long long start = QENGetProcessClock();
    benchmark::ClobberMemory();
    const long long end = QENGetProcessClock();
    seconds[i] += static_cast<double>(end - start) / 1000.0;
    i = (i + 1) % kSlots;
    benchmark::DoNotOptimize(seconds);
  }
}
BENCHMARK(BM_Baseline_ClockPair);

void BM_StartEndTimer(benchmark::State& state)
{
  QENDXStats stats;
  int i = 0;
  for (auto _ : state) {
    stats.StartTimer(i);
    benchmark::ClobberMemory();
    stats.EndTimer(i);
    i = (i + 1) % kSlots;
  }
  benchmark::DoNotOptimize(stats.GetTimerSeconds(0));
}
BENCHMARK(BM_StartEndTimer);

void BM_Baseline_ArrayAdd(benchmark::State& state)
{
  int counts[QENDXStats::NbCounters] = {};
  int i = 0;
  for (auto _ : state) {
    counts[i] += 1;
    i = (i + 1) % kSlots;
    benchmark::DoNotOptimize(counts);
  }
}
BENCHMARK(BM_Baseline_ArrayAdd);

void BM_Add(benchmark::State& state)
{
  QENDXStats stats;
  int i = 0;
  for (auto _ : state) {
    stats.Add(i, 1);
    i = (i + 1) % kSlots;
    benchmark::ClobberMemory();
  }
  benchmark::DoNotOptimize(stats.GetCounter(0));
}
BENCHMARK(BM_Add);

// A ratio line for each library figure against its baseline.
void PrintRatios(const korvanebench::RecordingReporter& reporter)
{
  const auto print = [&](const char* library, const char* baseline) {
    const korvanebench::Figure* l = reporter.Find(library);
    const korvanebench::Figure* b = reporter.Find(baseline);
    if (!l || !b || b->time <= 0.0) return;
    std::printf("%-18s %8.2f ns  baseline %-22s %8.2f ns  overhead %6.2f ns/call  ratio %.2fx\n",
                library, l->time, baseline, b->time, l->time - b->time, l->time / b->time);
  };
  print("BM_StartEndTimer", "BM_Baseline_ClockPair");
  print("BM_Add", "BM_Baseline_ArrayAdd");
}
} // namespace

int main(int argc, char** argv) { return korvanebench::RunBenchmarks(argc, argv, PrintRatios); }
