// Pieces shared by the benchmark programs: a console reporter that keeps each benchmark's figure
// for the ratio lines a program prints after the table, with the colour Google Benchmark's own
// console reporter would use.
#pragma once

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include <unistd.h>

namespace korvanebench
{

// Google Benchmark applies --benchmark_color only to the reporter it makes itself, so a program
// that passes its own reporter must read it: "true"/"false" (and the library's other spellings),
// or "auto" (the default, also from BENCHMARK_COLOR) for colour when fd is a terminal. Call before
// benchmark::Initialize, which takes the flag out of argv. The counters stay in columns, as before.
inline benchmark::ConsoleReporter::OutputOptions ConsoleOptions(int argc, char** argv,
                                                                int fd = STDOUT_FILENO)
{
  std::string color = std::getenv("BENCHMARK_COLOR") ? std::getenv("BENCHMARK_COLOR") : "auto";
  static const char kFlag[] = "--benchmark_color=";
  for (int i = 1; i < argc; ++i)
    if (std::strncmp(argv[i], kFlag, sizeof kFlag - 1) == 0) color = argv[i] + sizeof kFlag - 1;
  std::string lower(color);
  std::transform(lower.begin(), lower.end(), lower.begin(),
                 [](unsigned char c) { return std::tolower(c); });
  bool colored;
  if (lower == "auto") {
    const char* term = std::getenv("TERM");
    colored = ::isatty(fd) && term && std::strcmp(term, "dumb") != 0;
  } else
    colored = !(lower == "false" || lower == "no" || lower == "off" || lower == "0" ||
                lower == "f" || lower == "n");
  using Reporter = benchmark::ConsoleReporter;
  return colored ? Reporter::OO_ColorTabular : Reporter::OO_Tabular;
}

// One benchmark's figure: real time per iteration in the benchmark's own unit.
struct Figure
{
  double time;
  benchmark::TimeUnit unit;
  double Nanoseconds() const { return time * 1e9 / benchmark::GetTimeUnitMultiplier(unit); }
  const char* UnitName() const { return benchmark::GetTimeUnitString(unit); }
};

// Console output, plus the figure of each benchmark by run name ("BM_Add",
// "BM_Read_Library/real_time", "BM_Getenv<0>/real_time/threads:2"): its one run, or the median
// of its repetitions. Runs that failed leave no figure.
class RecordingReporter : public benchmark::ConsoleReporter
{
public:
  explicit RecordingReporter(OutputOptions options) : ConsoleReporter(options) {}

  void ReportRuns(const std::vector<Run>& runs) override
  {
    // The median comes after the repetitions it summarises, so it is the figure that stays.
    for (const Run& r : runs) {
      if (r.error_occurred) continue;
      if (r.run_type == Run::RT_Iteration ||
          (r.run_type == Run::RT_Aggregate && r.aggregate_name == "median"))
        _figures[r.run_name.str()] = {r.GetAdjustedRealTime(), r.time_unit};
    }
    ConsoleReporter::ReportRuns(runs);
  }

  // The figure of the benchmark named name, or null.
  const Figure* Find(const std::string& name) const
  {
    const auto it = _figures.find(name);
    return it == _figures.end() ? nullptr : &it->second;
  }
  const std::map<std::string, Figure>& Figures() const { return _figures; }

private:
  std::map<std::string, Figure> _figures;
};

// The main of a benchmark program: runs the benchmarks with a recording console reporter, then
// calls ratios(reporter) to print the program's ratio lines.
template <class PrintRatios>
int RunBenchmarks(int argc, char** argv, PrintRatios ratios)
{
  RecordingReporter reporter(ConsoleOptions(argc, argv));
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  ratios(reporter);
  benchmark::Shutdown();
  return 0;
}

} // namespace korvanebench
