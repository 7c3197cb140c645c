// One million input identifiers stored in the assembly data mapping and each looked up once (its
// output identifier copied out), beside a std::unordered_map<std::string, record> doing the same
// with the same record fields. Both sides build their keys before the timed loop and destroy their
// table inside it.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <unordered_map>
#include <vector>

#include "KorvaneBenchSupport.h"
#include "QENDXAssemblyDataMapping.h"

namespace
{
// Stores a million generated keys in a table and reads each one back, once through the library's
// mapping and once through a standard hash map. StdKeys makes the texts and LibraryKeys converts
// those same texts, so both sides see equal keys in equal order. Both vectors are static and are
// fetched before the timed loops. The figures meet in PrintRatios, which finds them by benchmark
// name.
constexpr int kCount = 1000000;

std::string KeyText(int i) { return "Product.Instance." + std::to_string(i); }

const std::vector<std::string>& StdKeys()
{
  // The lambda runs once, on the first call; later calls return the same vector.
  static const std::vector<std::string> keys = [] {
    std::vector<std::string> k;
    k.reserve(kCount);
    for (int i = 0; i < kCount; ++i) k.push_back(KeyText(i));
    return k;
  }();
  return keys;
}

const std::vector<QENDXUnicodeString>& LibraryKeys()
{
  static const std::vector<QENDXUnicodeString> keys = [] {
    std::vector<QENDXUnicodeString> k;
    k.reserve(kCount);
    for (const std::string& s : StdKeys()) k.emplace_back(s.c_str());
    return k;
  }();
  return keys;
}

struct Record
{
  std::string out;
  void* object = nullptr;
  int type = 3;
};

void BM_Baseline_UnorderedMap(benchmark::State& state)
{
  const std::vector<std::string>& keys = StdKeys();
  for (auto _ : state) {
    // Declared inside the loop so that growth from empty and destruction are both timed, matching
    // CreateInstance and DeleteInstance on the library side.
    std::unordered_map<std::string, Record> table;
    for (const std::string& key : keys) benchmark::DoNotOptimize(table.try_emplace(key).second);
    std::string out;
    for (const std::string& key : keys) {
      const auto it = table.find(key);
      // Copies the string out, as OutInstanceId fills the caller's string.
      if (it != table.end()) out = it->second.out;
      benchmark::DoNotOptimize(out);
    }
  }
  // A store and its lookup count together as one item.
  state.SetItemsProcessed(state.iterations() * kCount);
}
BENCHMARK(BM_Baseline_UnorderedMap)->Unit(benchmark::kMillisecond);

void BM_StoreInInstanceIdAndLookup(benchmark::State& state)
{
  const std::vector<QENDXUnicodeString>& keys = LibraryKeys();
  for (auto _ : state) {
    QENDXAssemblyDataMapping* table = QENDXAssemblyDataMapping::CreateInstance();
    for (const QENDXUnicodeString& key : keys)
      benchmark::DoNotOptimize(table->StoreInInstanceId(key));
    QENUnicodeString out;
    for (const QENDXUnicodeString& key : keys) {
      benchmark::DoNotOptimize(table->OutInstanceId(key, out));
      benchmark::DoNotOptimize(out);
    }
    QENDXAssemblyDataMapping::DeleteInstance();
  }
  state.SetItemsProcessed(state.iterations() * kCount);
}
BENCHMARK(BM_StoreInInstanceIdAndLookup)->Unit(benchmark::kMillisecond);

void PrintRatios(const korvanebench::RecordingReporter& reporter)
{
  const korvanebench::Figure* l = reporter.Find("BM_StoreInInstanceIdAndLookup");
  const korvanebench::Figure* b = reporter.Find("BM_Baseline_UnorderedMap");
  // Either figure is missing when a filter leaves its benchmark out or it fails.
  if (!l || !b || b->time <= 0.0) return;
  std::printf("1M stores + lookups: library %.1f %s, std::unordered_map<std::string> %.1f %s, "
              "ratio %.2fx\n",
              l->time, l->UnitName(), b->time, b->UnitName(), l->Nanoseconds() / b->Nanoseconds());
}
} // namespace

int main(int argc, char** argv) { return korvanebench::RunBenchmarks(argc, argv, PrintRatios); }
