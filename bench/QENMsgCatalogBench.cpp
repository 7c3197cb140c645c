// Building a message from a cached catalog (GetCatalogMsg + BuildMessage, two parameters) beside a
// plain std::unordered_map lookup with the same substitution done by hand; and the same build with
// the French catalogs chosen, of a key the French catalog lacks (its text comes from the default
// catalog) and of a translated key, beside the default-language figure.
#include <benchmark/benchmark.h>

#include <cstdio>

#include <cstdlib>
#include <string>
#include <unordered_map>

#include "KorvaneBenchSupport.h"
#include "QENMsg.h"
#include "QENMsgCatalog.h"

namespace
{

const char* kKey = "QENVar.Error.NullPointer";

// The source tree's catalogs in language (QENMsgLanguage), chosen afresh.
void UseSourceCatalogs(const char* language = "C")
{
  ::setenv("QENMsgCatalogPath", KORVANE_CATALOG_SOURCE_DIR, 1);
  ::setenv("QENMsgLanguage", language, 1);
  QENMsgCatalog::ResetCacheForTest();
}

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

// A fresh object, a cache lookup and the build, French catalogs chosen; key 0 is the benchmark text
// (only in the default catalog), key 1 a text of the French catalog with one parameter.
void BM_CatalogFrench(benchmark::State& state)
{
  UseSourceCatalogs("fr");
  QENMsgCatalog catalog;
  if (!catalog.LoadMsgCatalog("KorvaneInfrastructure") ||
      catalog.GetLanguage() != QENUnicodeString("fr"))
  {
    state.SkipWithError("French catalog KorvaneInfrastructure not found");
    return;
  }
  const char* key = state.range(0) == 0 ? "Bench.Msg.TwoParameters" : "QENVar.Error.NullPointer";
  const QENUnicodeString params[2] = {QENUnicodeString("#1234"), QENUnicodeString("Face")};
  for (auto _ : state) {
    QENMsgCatalog cat;
    cat.LoadMsgCatalog("KorvaneInfrastructure"); // a cache lookup
    QENUnicodeString text = QENMsg::BuildMessage(cat.GetCatalogMsg(key), params, 2);
    benchmark::DoNotOptimize(text);
  }
  UseSourceCatalogs();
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
BENCHMARK(BM_CatalogFrench)->Arg(0)->Arg(1);
BENCHMARK(BM_CatalogLoaded);
BENCHMARK(BM_UnorderedMapBaseline);

int main(int argc, char** argv)
{
  return korvanebench::RunBenchmarks(argc, argv, [](const korvanebench::RecordingReporter& r) {
    const korvanebench::Figure* base = r.Find("BM_Catalog");
    for (const char* name : {"BM_CatalogFrench/0", "BM_CatalogFrench/1"})
      if (const korvanebench::Figure* f = r.Find(name); f && base)
        std::printf("%s / BM_Catalog (default language): %.2fx\n", name,
                    f->Nanoseconds() / base->Nanoseconds());
  });
}
