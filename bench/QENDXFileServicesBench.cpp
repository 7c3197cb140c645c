// GetResolvedValidSaveFileName for 10,000 to 100,000 names of which 10 % repeat an earlier one,
// beside a baseline doing the same work with the standard library alone: upper-case the name, build
// the key "NAME.ext", look it up in a std::unordered_map<std::string, int> and, for a repeat, build
// the numbered name and insert its key. The time per name must stay flat as the registry grows.
// At the end the program prints the time per name and the ratio library / baseline for each size.
#include <benchmark/benchmark.h>

#include <cctype>
#include <cstdio>
#include <random>
#include <string>
#include <unordered_map>
#include <vector>

#include "KorvaneBenchSupport.h"
#include "QENDXFileServices.h"

namespace
{

// n names: 90 % distinct ("Bracket-12345"-like), 10 % copies of an earlier one.
std::vector<std::string> MakeNames(std::size_t n)
{
  static const char* const kStems[] = {"Bracket", "Housing", "Shaft", "Bolt",
                                       "Flange",  "Cover",   "Gear",  "Plate"};
  std::mt19937 rng(12345);
  std::vector<std::string> names;
  names.reserve(n);
  for (std::size_t i = 0; i < n; ++i) {
    if (i % 10 == 9) {
      names.push_back(names[rng() % names.size()]);
      continue;
    }
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%s-%zu", kStems[rng() % 8], i);
    names.emplace_back(buffer);
  }
  return names;
}

void BM_Library(benchmark::State& state)
{
  const std::vector<std::string> raw = MakeNames(static_cast<std::size_t>(state.range(0)));
  std::vector<QENUnicodeString> names;
  names.reserve(raw.size());
  for (const std::string& s : raw) names.emplace_back(std::string_view(s));
  const QENUnicodeString ext("stp");
  QENUnicodeString out;
  for (auto _ : state) {
    for (const QENUnicodeString& name : names) {
      QENDXFileServices::GetResolvedValidSaveFileName(name, ext, false, out);
      benchmark::DoNotOptimize(out);
    }
    state.PauseTiming();
    QENDXFileServices::ReleaseResolvedValidFileNamesData();
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_Baseline(benchmark::State& state)
{
  const std::vector<std::string> names = MakeNames(static_cast<std::size_t>(state.range(0)));
  const std::string ext = "stp";
  std::string out;
  for (auto _ : state) {
    std::unordered_map<std::string, int> counters;
    for (const std::string& name : names) {
      const auto keyOf = [&ext](const std::string& s) {
        std::string key;
        key.reserve(s.size() + 1 + ext.size());
        for (const char c : s)
          key.push_back(static_cast<char>(std::toupper(static_cast<unsigned char>(c))));
        key.push_back('.');
        key.append(ext);
        return key;
      };
      const auto [it, inserted] = counters.try_emplace(keyOf(name), 1);
      if (inserted) {
        out = name;
      } else {
        out = name;
        out.push_back('_');
        out.append(std::to_string(it->second++));
        counters.try_emplace(keyOf(out), 1);
      }
      benchmark::DoNotOptimize(out);
    }
    state.PauseTiming();
    counters = {};
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

BENCHMARK(BM_Library)
    ->Arg(10000)
    ->Arg(20000)
    ->Arg(50000)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Baseline)
    ->Arg(10000)
    ->Arg(20000)
    ->Arg(50000)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
  korvanebench::RecordingReporter reporter(korvanebench::ConsoleOptions(argc, argv));
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks(&reporter);
  std::printf("\n%-8s %16s %16s %8s\n", "names", "library ns/name", "baseline ns/name", "ratio");
  for (int n : {10000, 20000, 50000, 100000}) {
    char libName[64], baseName[64];
    std::snprintf(libName, sizeof libName, "BM_Library/%d", n);
    std::snprintf(baseName, sizeof baseName, "BM_Baseline/%d", n);
    const korvanebench::Figure* lib = reporter.Find(libName);
    const korvanebench::Figure* base = reporter.Find(baseName);
    if (!lib || !base) continue;
    const double l = lib->Nanoseconds() / n, b = base->Nanoseconds() / n;
    std::printf("%-8d %16.1f %16.1f %7.2fx\n", n, l, b, l / b);
  }
  benchmark::Shutdown();
  return 0;
}
