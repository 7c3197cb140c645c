// Building a message from a cached catalog (GetCatalogMsg + BuildMessage, two parameters) beside a
// plain std::unordered_map lookup with the same substitution done by hand.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>
#include <unordered_map>

#include "QENMsg.h"
#include "QENMsgCatalog.h"

namespace
{

const char* kKey = "QENVar.Error.NullPointer";

void UseSourceCatalogs() { ::setenv("QENMsgCatalogPath", KORVANE_CATALOG_SOURCE_DIR, 1); }

// The same text shape as a typical report line: two parameters in a sentence.
const char* kText =
    "Element {1} of type {2} could not be transferred; it is reported as degenerated.";

void BM_Catalog(benchmark::State& state)
{
  UseSourceCatalogs();
  QENMsgCatalog catalog;
  if (!catalog.LoadMsgCatalog("KorvaneInfrastructure")) {
    state.SkipWithError("catalog KorvaneInfrastructure not found");
    return;
  }
  const QENUnicodeString params[2] = {QENUnicodeString("#1234"), QENUnicodeString("Face")};
  for (auto _ : state) {
    QENMsgCatalog cat;
    cat.LoadMsgCatalog("KorvaneInfrastructure"); // a cache lookup
    QENUnicodeString text =
        QENMsg::BuildMessage(cat.GetCatalogMsg("Bench.Msg.TwoParameters"), params, 2);
    benchmark::DoNotOptimize(text);
  }
}

void BM_CatalogLoaded(benchmark::State& state)
{
  UseSourceCatalogs();
  QENMsgCatalog catalog;
  if (!catalog.LoadMsgCatalog("KorvaneInfrastructure")) {
    state.SkipWithError("catalog KorvaneInfrastructure not found");
    return;
  }
  const QENUnicodeString params[2] = {QENUnicodeString("#1234"), QENUnicodeString("Face")};
  for (auto _ : state) {
    QENUnicodeString text =
        QENMsg::BuildMessage(catalog.GetCatalogMsg("Bench.Msg.TwoParameters"), params, 2);
    benchmark::DoNotOptimize(text);
  }
}

void BM_UnorderedMapBaseline(benchmark::State& state)
{
  std::unordered_map<std::string, std::string> table;
  table.emplace("Bench.Msg.TwoParameters", kText);
  table.emplace(kKey, "Use of a null {1} smart pointer.");
  const std::string p1 = "#1234", p2 = "Face";
  for (auto _ : state) {
    const auto it = table.find("Bench.Msg.TwoParameters");
    std::string text = it == table.end() ? std::string() : it->second;
    std::size_t at = text.find("{1}");
    if (at != std::string::npos) text.replace(at, 3, p1);
    at = text.find("{2}");
    if (at != std::string::npos) text.replace(at, 3, p2);
    benchmark::DoNotOptimize(text);
  }
}

} // namespace

BENCHMARK(BM_Catalog);
BENCHMARK(BM_CatalogLoaded);
BENCHMARK(BM_UnorderedMapBaseline);

BENCHMARK_MAIN();
