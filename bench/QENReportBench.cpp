// Cost of recording elements in the translation report, beside what the same work costs without
// the library: writing the same detail lines with fprintf, and counting in a std::unordered_map
// keyed by the type. Also the summary of a report with many types, whose cost should grow as
// n log n (the types are sorted).
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <string>
#include <unordered_map>
#include <vector>

#include "KorvaneBenchSupport.h"
#include "QENMsgCatalog.h"
#include "QENReport.h"
#include "QENUnicodeString.h"

namespace
{
// Types and statuses are both picked from the loop index, so the pairs repeat every 40 elements
// and a type meets only some statuses: type 0 comes at 0, 20, 40 and so on, where i % 8 is 0 or 4,
// giving statuses 1 and -1.
constexpr int kTypes = 20;
constexpr int kNames = 1024;
// The order matters: the fprintf baseline lists its status texts to be picked by the same i % 8,
// so a change here needs the same change there.
constexpr int kStatuses[8] = {1, 2, 3, 4, -1, 5, 6, 0};

// Each text is held twice, as plain bytes for the baselines and as library strings for the report,
// so that no timed loop pays for a conversion.
struct Inputs
{
  std::vector<std::string> typeBytes;
  std::vector<QENUnicodeString> types;
  std::vector<std::string> nameBytes;
  std::vector<QENUnicodeString> names;
  Inputs()
  {
    for (int t = 0; t < kTypes; ++t) {
      typeBytes.push_back("ENTITY_TYPE_" + std::to_string(t));
      types.emplace_back(typeBytes.back().c_str());
    }
    for (int n = 0; n < kNames; ++n) {
      nameBytes.push_back("Element name " + std::to_string(n));
      names.emplace_back(nameBytes.back().c_str());
    }
  }
};

const Inputs& In()
{
  static const Inputs inputs;
  return inputs;
}

// The process id keeps two runs at the same time from writing to one file. The name has no
// extension; the callers add .rpt or .txt when they need the full path.
std::string TempBase(const char* name)
{
  return "/tmp/korvane-bench-" + std::to_string(::getpid()) + "-" + name;
}

void BM_PutReport_DetailLines(benchmark::State& state)
{
  const Inputs& in = In();
  const std::string base = TempBase("detail");
  for (auto _ : state) {
    state.PauseTiming();
    // On the heap so that it can be deleted while the timing is paused; a local object would be
    // destroyed at the end of the iteration, after the timing has resumed.
    auto* report = new QENReport();
    report->InitReport(QENUnicodeString(base.c_str()), "model.stp", "");
    state.ResumeTiming();
    for (int i = 0; i < state.range(0); ++i) {
      // PutReport takes the number by address, so it gets a copy and not the loop counter itself.
      const int id = i;
      report->PutReport(in.names[i % kNames], in.types[i % kTypes], &id, kStatuses[i % 8], 1, 1);
    }
    state.PauseTiming();
    delete report;
    state.ResumeTiming();
  }
  std::remove((base + ".rpt").c_str());
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
// The iteration count is fixed, so a run writes three million lines. It also becomes part of the
// benchmark's name, which is why the ratios are looked up by prefix.
BENCHMARK(BM_PutReport_DetailLines)->Arg(1000000)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_Baseline_Fprintf(benchmark::State& state)
{
  const Inputs& in = In();
  QENMsgCatalog catalog;
  catalog.LoadMsgCatalog("Report");
  const std::string typeText = catalog.GetCatalogMsg("QENReport.Msg.Type").ConvertToChar();
  const char* const keys[8] = {"QENReport.Msg.Transferred",
                               "QENReport.Msg.Degenerated",
                               "QENReport.Msg.Unsupported",
                               "QENReport.Msg.NoTransferred",
                               "QENReport.Msg.BadTransferredTopology",
                               "QENReport.Msg.OutSize",
                               "QENReport.Msg.Invalide",
                               "QENReport.Msg.BadTransferredGeometry"};
  std::string statusText[8];
  // The texts are fetched and converted before the loop, so the baseline times only the formatting
  // and writing.
  for (int k = 0; k < 8; ++k) statusText[k] = catalog.GetCatalogMsg(keys[k]).ConvertToChar();
  const std::string path = TempBase("fprintf") + ".txt";
  for (auto _ : state) {
    state.PauseTiming();
    // Mode "w" empties the file, so each iteration starts from nothing. Opening and closing stay
    // outside the timing, as creating and deleting the report do above.
    std::FILE* f = std::fopen(path.c_str(), "w");
    state.ResumeTiming();
    for (int i = 0; i < state.range(0); ++i) {
      std::fprintf(f, "#%d  %s", i, in.nameBytes[i % kNames].c_str());
      std::fprintf(f, "%s%s%s\n", typeText.c_str(), in.typeBytes[i % kTypes].c_str(),
                   statusText[i % 8].c_str());
    }
    state.PauseTiming();
    std::fclose(f);
    state.ResumeTiming();
  }
  std::remove(path.c_str());
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_Baseline_Fprintf)->Arg(1000000)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_PutReport_CountsOnly(benchmark::State& state)
{
  const Inputs& in = In();
  for (auto _ : state) {
    // InitReport is not called here, unlike in the detail benchmark. The report is created and
    // destroyed inside the timing, as the map of the matching baseline is.
    QENReport report;
    for (int i = 0; i < state.range(0); ++i)
      report.PutReport(in.types[i % kTypes], kStatuses[i % 8], 1);
    benchmark::DoNotOptimize(report.GetReport(in.types[0], 1));
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_PutReport_CountsOnly)->Arg(1000000)->Unit(benchmark::kMillisecond);

void BM_Baseline_UnorderedMapCounters(benchmark::State& state)
{
  const Inputs& in = In();
  for (auto _ : state) {
    std::unordered_map<std::string, std::array<int, 8>> counters;
    // A type's first use inserts an array of zeros. The slot is i % 8 and not the status itself,
    // because a status of -1 could not index the array.
    for (int i = 0; i < state.range(0); ++i) counters[in.typeBytes[i % kTypes]][(i % 8)] += 1;
    benchmark::DoNotOptimize(counters[in.typeBytes[0]][0]);
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_Baseline_UnorderedMapCounters)->Arg(1000000)->Unit(benchmark::kMillisecond);

// The summary of a report with n types recorded in reverse order (so that the sort has work).
void BM_WriteReport(benchmark::State& state)
{
  const int n = static_cast<int>(state.range(0));
  std::vector<QENUnicodeString> types;
  types.reserve(n);
  char name[32];
  for (int t = n; t > 0; --t) {
    // Zero padding makes the order of the texts the order of the numbers: ENTITY_0000100 comes
    // first here and ENTITY_0000001 last, so the input is exactly reversed.
    std::snprintf(name, sizeof name, "ENTITY_%07d", t);
    types.emplace_back(name);
  }
  const std::string base = TempBase("summary");
  for (auto _ : state) {
    state.PauseTiming();
    auto* report = new QENReport();
    report->InitReport(QENUnicodeString(base.c_str()), "model.QENPart", "");
    // Statuses run through 1 to 6 and the counts grow with t: t = 7 records status 2 with count 8.
    // This filling is not timed; only WriteReport is.
    for (int t = 0; t < n; ++t) report->PutReport(types[t], 1 + t % 6, t + 1);
    state.ResumeTiming();
    report->WriteReport();
    state.PauseTiming();
    delete report;
    state.ResumeTiming();
  }
  std::remove((base + ".rpt").c_str());
  // Gives the n of this run to the n log n fit requested at the registration, which needs the
  // times of several sizes: 100, 1000, 10000 and 100000.
  state.SetComplexityN(n);
}
BENCHMARK(BM_WriteReport)
    ->RangeMultiplier(10)
    ->Range(100, 100000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oNLogN);

// One ratio line for each library figure against its baseline: the first figure whose name starts
// with each prefix.
void PrintRatios(std::ostream& out, const korvanebench::RecordingReporter& reporter)
{
  // Full names go on after the prefix with the argument and, for some, the iteration count. The
  // slash ending each prefix stops it from matching a longer benchmark name.
  const auto find = [&](const std::string& prefix) -> const korvanebench::Figure* {
    for (const auto& [name, figure] : reporter.Figures())
      if (name.compare(0, prefix.size(), prefix) == 0) return &figure;
    return nullptr;
  };
  const auto print = [&](const std::string& library, const std::string& baseline) {
    const korvanebench::Figure* l = find(library);
    const korvanebench::Figure* b = find(baseline);
    // A benchmark left out by a filter has no figure, and its line is then skipped.
    if (!l || !b || b->time <= 0.0) return;
    char line[256];
    // The substr calls drop the closing slash of the prefix. Both times are in milliseconds, so
    // their quotient is the ratio.
    std::snprintf(line, sizeof line, "%-26s %9.2f ms  baseline %-34s %9.2f ms  ratio %.2fx\n",
                  library.substr(0, library.size() - 1).c_str(), l->time,
                  baseline.substr(0, baseline.size() - 1).c_str(), b->time, l->time / b->time);
    out << line;
  };
  print("BM_PutReport_DetailLines/", "BM_Baseline_Fprintf/");
  print("BM_PutReport_CountsOnly/", "BM_Baseline_UnorderedMapCounters/");
}

} // namespace

int main(int argc, char** argv)
{
  // A catalog path already set in the environment is kept; the source tree is only the fallback.
  if (!std::getenv("QENMsgCatalogPath"))
    ::setenv("QENMsgCatalogPath", KORVANE_CATALOG_SOURCE_DIR, 1);
  ::unsetenv("QENDXStats");
  ::unsetenv("QENDXKTFTools");
  // The report prints its path on standard output each time it opens; keep the table readable.
  std::fflush(stdout);
  // From here on whatever is written to standard output is lost, so the table, the errors and the
  // ratios all go to standard error.
  std::FILE* quiet = std::freopen("/dev/null", "w", stdout);
  (void)quiet;
  korvanebench::RecordingReporter reporter(korvanebench::ConsoleOptions(argc, argv, STDERR_FILENO));
  benchmark::Initialize(&argc, argv);
  reporter.SetOutputStream(&std::cerr);
  reporter.SetErrorStream(&std::cerr);
  benchmark::RunSpecifiedBenchmarks(&reporter);
  PrintRatios(std::cerr, reporter);
  benchmark::Shutdown();
  return 0;
}
