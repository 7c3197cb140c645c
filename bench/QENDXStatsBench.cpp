// Cost of the statistics calls that translators put in their inner loops, beside the least a
// timer or counter can do: read the same process clock twice and add the interval to an array,
// or add to an array. Nothing listens to the monitor marks, as in a normal run.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>

#include "QENDXStats.h"
#include "QENTime.h"

namespace
{
constexpr int kSlots = 16; // a few slots in turn, as a translator's loop would use

void BM_Baseline_ClockPair(benchmark::State& state)
{
  double seconds[QENDXStats::NbTimers] = {};
  int i = 0;
  for (auto _ : state)
  {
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
  for (auto _ : state)
  {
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
  for (auto _ : state)
  {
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
  for (auto _ : state)
  {
    stats.Add(i, 1);
    i = (i + 1) % kSlots;
    benchmark::ClobberMemory();
  }
  benchmark::DoNotOptimize(stats.GetCounter(0));
}
BENCHMARK(BM_Add);

// Console output plus a ratio line for each library figure against its baseline.
class RatioReporter : public benchmark::ConsoleReporter
{
public:
  void ReportRuns(const std::vector<Run>& runs) override
  {
    for (const Run& r : runs)
      if (r.run_type == Run::RT_Iteration) _ns[r.benchmark_name()] = r.GetAdjustedRealTime();
    ConsoleReporter::ReportRuns(runs);
  }
  void PrintRatios() const
  {
    Print("BM_StartEndTimer", "BM_Baseline_ClockPair");
    Print("BM_Add", "BM_Baseline_ArrayAdd");
  }

private:
  void Print(const char* library, const char* baseline) const
  {
    const auto l = _ns.find(library);
    const auto b = _ns.find(baseline);
    if (l == _ns.end() || b == _ns.end() || b->second <= 0.0) return;
    std::printf("%-18s %8.2f ns  baseline %-22s %8.2f ns  overhead %6.2f ns/call  ratio %.2fx\n", library,
                l->second, baseline, b->second, l->second - b->second, l->second / b->second);
  }
  std::map<std::string, double> _ns;
};
} // namespace

int main(int argc, char** argv)
{
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  reporter.PrintRatios();
  benchmark::Shutdown();
  return 0;
}
