// Expanding a whole occurrence tree (ExpandTree on every node) over generated structures of the
// fake framework, beside a hand walk over the same structure through the same framework calls
// (GetInstances, GetReferenceProduct) that keeps one record per occurrence. Sizes grow tenfold
// from 1,000 to KORVANE_BENCH_OCCURRENCES (100,000 by default); the complexity line shows the
// growth (linear: O(N)).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <vector>

#include "KorvaneBenchSupport.h"
#include "QENDXOccurrence.h"
#include "QENFakeOccurrences.h"

namespace
{

// Builds occurrence trees from generated structures in two ways and compares the time per
// occurrence. Structure makes each size once and keeps it in a static map, whose references stay
// valid as more sizes are added, so both benchmarks walk the same data. Each walk is depth first
// with an explicit stack. Sizes and the loop in main step through the same values up to
// MaxOccurrences, which lets main rebuild the benchmark names and look up their figures after the
// run.
const qentest::GeneratedStructure& Structure(int occurrences)
{
  static std::map<int, qentest::GeneratedStructure> made;
  auto it = made.find(occurrences);
  if (it == made.end())
    it = made.emplace(occurrences, qentest::MakeGeneratedStructure(occurrences, 8)).first;
  return it->second;
}

void BM_ExpandTree_Library(benchmark::State& state)
{
  const auto& s = Structure(static_cast<int>(state.range(0)));
  std::size_t nodes = 0;
  for (auto _ : state) {
    QENDXOccurrence::Owned root;
    QENDXOccurrence::BuildOccurrenceFromProduct(QENIExchangeProduct_var(s.root), root);
    // The stack holds plain pointers; root owns the tree and must outlive the walk.
    std::vector<QENDXOccurrence*> open{root.get()};
    nodes = 0;
    while (!open.empty()) {
      QENDXOccurrence* node = open.back();
      open.pop_back();
      ++nodes;
      node->ExpandTree();
      // The loop relies on the children being added to the nodes still waiting in open.
      node->GetSubTree(open);
    }
    benchmark::DoNotOptimize(nodes);
    // Freeing the tree is kept out of the measured time, as the baseline does with its records.
    state.PauseTiming();
    root.reset();
    state.ResumeTiming();
  }
  state.SetComplexityN(state.range(0));
  state.counters["nodes"] = static_cast<double>(nodes);
}

// The parent is an index into the records vector, not a pointer, because the vector reallocates as
// it grows. The root has index 0 and names itself as parent.
struct Record
{
  QENIExchangeProduct_var product;
  QENIExchangeProductInstance_var instance;
  std::size_t parent;
};

void BM_ExpandTree_HandWalkBaseline(benchmark::State& state)
{
  const auto& s = Structure(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    std::vector<Record> records;
    records.push_back({QENIExchangeProduct_var(s.root), nullptr, 0});
    std::vector<std::size_t> open{0};
    while (!open.empty()) {
      const std::size_t at = open.back();
      open.pop_back();
      QENListValQENIExchangeProductInstance_var instances;
      // A product whose instances cannot be read stays recorded as a leaf, while an instance
      // without a reference product gets no record at all.
      if (FAILED(records[at].product->GetInstances(instances))) continue;
      for (const QENIExchangeProductInstance_var& i : instances) {
        QENIExchangeProduct_var p;
        if (FAILED(i->GetReferenceProduct(p))) continue;
        records.push_back({p, i, at});
        open.push_back(records.size() - 1);
      }
    }
    benchmark::DoNotOptimize(records.data());
    state.PauseTiming();
    records.clear();
    state.ResumeTiming();
  }
  state.SetComplexityN(state.range(0));
}

// An unset variable, text that atol reads as 0, and any value below 1,000 all give 100,000.
long MaxOccurrences()
{
  const char* v = std::getenv("KORVANE_BENCH_OCCURRENCES");
  const long n = v ? std::atol(v) : 0;
  return n >= 1000 ? n : 100000;
}

void Sizes(benchmark::internal::Benchmark* b)
{
  // The limit need not be a power of ten: 50,000 gives the sizes 1,000 and 10,000.
  for (long n = 1000; n <= MaxOccurrences(); n *= 10) b->Arg(n);
}

} // namespace

BENCHMARK(BM_ExpandTree_Library)
    ->Apply(Sizes)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Complexity(benchmark::oN);
BENCHMARK(BM_ExpandTree_HandWalkBaseline)
    ->Apply(Sizes)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Complexity(benchmark::oN);

int main(int argc, char** argv)
{
  // The console options are taken from argv before Initialize, which removes the flags it
  // recognises.
  korvanebench::RecordingReporter reporter(korvanebench::ConsoleOptions(argc, argv));
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  for (long n = 1000; n <= MaxOccurrences(); n *= 10) {
    // Names formatted into buffers: GCC 12 at -O3 misreads the string concatenation (-Wrestrict).
    char library[96], baseline[96];
    std::snprintf(library, sizeof library, "BM_ExpandTree_Library/%ld/real_time", n);
    std::snprintf(baseline, sizeof baseline, "BM_ExpandTree_HandWalkBaseline/%ld/real_time", n);
    const korvanebench::Figure* l = reporter.Find(library);
    const korvanebench::Figure* b = reporter.Find(baseline);
    // Sizes left out by a filter have no figure and print no line.
    if (!l || !b || b->time <= 0.0) continue;
    std::printf("%7ld occurrences: library %8.3f ms (%6.1f ns/occurrence)  baseline %8.3f ms  "
                "ratio %.2fx\n",
                n, l->Nanoseconds() / 1e6, l->Nanoseconds() / static_cast<double>(n),
                b->Nanoseconds() / 1e6, l->Nanoseconds() / b->Nanoseconds());
  }
  benchmark::Shutdown();
  return 0;
}
