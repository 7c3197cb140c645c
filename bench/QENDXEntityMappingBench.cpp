// Entity mapping through the "ExchangeEntityMappingServices" component, each beside a baseline:
//   - loading a generated mapping file (by default 100,000 neutral IDs, 300,000 rules, about 50 MB)
//     beside a bare libxml2 SAX2 parse of the same file that only counts elements;
//   - resolutions with two caller attributes (GetNeutralIDWithConditions) beside a hand-written
//     std::unordered_map lookup (upper-case key) with the same condition checks.
// Sizes: KORVANE_BENCH_MAPPING_IDS (neutral IDs), KORVANE_BENCH_MAPPING_RULES (rules).
#include <benchmark/benchmark.h>

#include <libxml/parser.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unordered_map>
#include <vector>

#include <unistd.h>

#include "KorvaneBenchSupport.h"
#include "QENComponentRegistry.h"
#include "QENIExchangeEntityMappingServices.h"
#include "QENLastError.h"

namespace
{

// Measures loading a mapping file and resolving entities against it, each beside a plain baseline.
// TheFiles generates the input once, with sizes from the environment or a fallback when a value is
// unset, non-numeric or not positive, and points QENStartupPath at it. The load pair reads that
// file, while the resolve pair cycles through shared queries and attribute values. The resolve
// baseline rebuilds its table with the arithmetic that wrote the file, so those two places must
// change together.
long SizeFromEnv(const char* name, long fallback)
{
  const char* v = std::getenv(name);
  const long n = v ? std::atol(v) : 0;
  return n > 0 ? n : fallback;
}

struct Generated
{
  std::filesystem::path directory;
  std::string mappingPath;
  long ids = 0, rules = 0, entities = 0;
  std::uintmax_t bytes = 0;
};

std::string EntityName(long e)
{
  char buf[32];
  // Pads to at least seven digits; even the longest long fits in the 32 bytes.
  std::snprintf(buf, sizeof buf, "Entity_%07ld", e);
  return buf;
}

// Rule r belongs to neutral ID r / (rules / ids) and entity r % entities, at priority
// r / entities: priority 0 without condition, 1 on Type, 2 on Type and Grade.
const Generated& TheFiles()
{
  // Never destroyed, so that the exit handler below can still read the directory.
  static const Generated& g = *[] {
    auto* made = new Generated();
    Generated& out = *made;
    out.ids = SizeFromEnv("KORVANE_BENCH_MAPPING_IDS", 100000);
    // At least one rule per neutral ID, so the division into rules per ID below does not give
    // zero.
    out.rules = std::max(SizeFromEnv("KORVANE_BENCH_MAPPING_RULES", 300000), out.ids);
    // A third as many entities as rules gives each entity priorities 0, 1 and 2. A remainder
    // spills into priority 3: ten rules make three entities, and rule 9 has priority 9 / 3 = 3.
    out.entities = std::max(1L, out.rules / 3);
    // The process ID keeps programs running at the same time out of each other's directory.
    out.directory = std::filesystem::temp_directory_path() /
                    ("korvane-mapping-bench-" + std::to_string(::getpid()));
    const auto mappingDir = out.directory / "ZUZI" / "EntityMapping";
    std::filesystem::create_directories(mappingDir);
    out.mappingPath = (mappingDir / "BENCH.xml").string();
    std::ofstream f(out.mappingPath);
    f << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<EntityMapping Name=\"BENCH\">\n";
    const long perID = std::max(1L, out.rules / out.ids);
    for (long r = 0; r < out.rules; ++r) {
      // With the default sizes perID is 3, so rule 200001 opens NID_66667 and belongs to entity 1
      // at priority 2.
      if (r % perID == 0) {
        // Closes the previous element, which does not exist at rule 0; the last one is closed
        // after the loop.
        if (r) f << "  </NeutralID>\n";
        f << "  <NeutralID Name=\"NID_" << r / perID << "\">\n";
      }
      const long priority = r / out.entities;
      f << "    <Entity Name=\"" << EntityName(r % out.entities) << "\" Priority=\"" << priority
        << "\">\n";
      if (priority >= 1)
        f << "      <Condition Attribute=\"Type\" Value=\"Plain|Threaded|T" << priority << "\"/>\n";
      if (priority >= 2) f << "      <Condition Attribute=\"Grade\" Value=\"8.8|10.9\"/>\n";
      f << "      <Valuate Attribute=\"Finish\" Value=\"F" << r % 17 << "\"/>\n    </Entity>\n";
    }
    f << "  </NeutralID>\n</EntityMapping>\n";
    // Closing flushes the stream, so the size taken below covers the whole file. The index stream
    // is flushed by its destructor when the lambda returns.
    f.close();
    std::ofstream index(mappingDir / "KorvaneNeutralID.xml");
    index << "<KorvaneNeutralID><NeutralID Name=\"NID_0\" "
             "Discipline=\"Bench\"/></KorvaneNeutralID>\n";
    out.bytes = std::filesystem::file_size(out.mappingPath);
    ::setenv("QENStartupPath", out.directory.c_str(), 1);
    // atexit takes a plain function, so the handler captures nothing and asks TheFiles for the
    // directory. The error_code overload reports a failed removal without throwing during exit.
    std::atexit([] {
      std::error_code ec;
      std::filesystem::remove_all(TheFiles().directory, ec);
    });
    return made;
  }();
  return g;
}

QENIExchangeEntityMappingServices_var MakeServices()
{
  QENIExchangeEntityMappingServices_var s;
  QENInstantiateComponent("ExchangeEntityMappingServices", s);
  return s;
}

void BM_LoadMapping_Library(benchmark::State& state)
{
  const Generated& g = TheFiles();
  const QENUnicodeString entity(EntityName(0).c_str());
  for (auto _ : state) {
    QENIExchangeEntityMappingServices_var services = MakeServices();
    QENUnicodeString id;
    // The first lookup on the service brings the load with it, so this one call is what gets
    // timed.
    if (FAILED(services->GetNeutralID("BENCH", entity, id))) {
      state.SkipWithError("the mapping did not load");
      // SkipWithError does not leave the loop by itself.
      break;
    }
    benchmark::DoNotOptimize(id);
    state.PauseTiming();
    services = nullptr; // freeing is not loading
    state.ResumeTiming();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * g.bytes));
  state.counters["MB"] = static_cast<double>(g.bytes) / 1e6;
  state.counters["rules"] = static_cast<double>(g.rules);
}

void CountElement(void* ctx, const xmlChar*, const xmlChar*, const xmlChar*, int, const xmlChar**,
                  int, int, const xmlChar**)
{
  // ctx is the address of the caller's counter, passed to the parser as its user data.
  ++*static_cast<long*>(ctx);
}

void BM_LoadMapping_Libxml2CountBaseline(benchmark::State& state)
{
  const Generated& g = TheFiles();
  // Callbacks left null are skipped by libxml2, so the parse does little beyond counting.
  xmlSAXHandler sax{};
  // Without this mark libxml2 treats the handler as SAX1 and does not call startElementNs.
  sax.initialized = XML_SAX2_MAGIC;
  sax.startElementNs = &CountElement;
  for (auto _ : state) {
    long count = 0;
    if (xmlSAXUserParseFile(&sax, &count, g.mappingPath.c_str()) != 0) {
      state.SkipWithError("libxml2 failed");
      break;
    }
    benchmark::DoNotOptimize(count);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * g.bytes));
}

// The queries: entity names with (Type, Grade) values that meet all, some or none of the
// conditions.
struct Query
{
  // The name is kept in both string forms, so neither side pays for a conversion while timed.
  QENUnicodeString entity;
  std::string entityBytes;
};
const std::vector<Query>& Queries()
{
  static const std::vector<Query> q = [] {
    std::vector<Query> out;
    const long entities = TheFiles().entities;
    for (long i = 0; i < 4096; ++i) {
      // The stride scatters the names instead of walking them in file order: with 100,000
      // entities, query 1 is entity 7919 and query 13 is 102947 % 100000 = 2947.
      const std::string name = EntityName((i * 7919) % entities);
      out.push_back({QENUnicodeString(name.c_str()), name});
    }
    return out;
  }();
  return q;
}
// "Threaded" and "Plain" meet each Type condition, "T1" only the one at priority 1, and "Other"
// none. Of the grades, only "8.8" is accepted.
const char* kTypes[] = {"Threaded", "Plain", "Other", "T1"};
const char* kGrades[] = {"8.8", "12.9"};

void BM_Resolve_Library(benchmark::State& state)
{
  // Static, so that repetitions reuse the mapping already loaded.
  static QENIExchangeEntityMappingServices_var services = MakeServices();
  const std::vector<Query>& queries = Queries();
  std::vector<QENListValQENUnicodeString> values;
  for (const char* t : kTypes)
    for (const char* g : kGrades) {
      QENListValQENUnicodeString v;
      // Values are matched to attributes by position, so Type goes first here and in the attribute
      // list.
      v.Append(t);
      v.Append(g);
      values.push_back(v);
    }
  QENListValQENUnicodeString attributes;
  attributes.Append("Type");
  attributes.Append("Grade");
  QENUnicodeString id;
  // Loads the mapping before the loop, leaving only resolutions to be timed.
  if (FAILED(services->GetNeutralID("BENCH", queries[0].entity, id))) {
    state.SkipWithError("the mapping did not load");
    return;
  }
  std::size_t i = 0;
  for (auto _ : state) {
    const Query& q = queries[i % queries.size()];
    // There are eight value pairs and 4096 queries, a multiple of eight, so a given query meets
    // the same pair each time round.
    services->GetNeutralIDWithConditions("BENCH", q.entity, attributes, values[i % values.size()],
                                         id);
    benchmark::DoNotOptimize(id);
    ++i;
  }
}

// The baseline's table: upper-case entity -> rules in ascending priority.
struct PlainRule
{
  std::string neutralID;
  // accepted[c] holds the values allowed for conditionAttributes[c]; both are empty for a rule
  // without conditions.
  std::vector<std::string> conditionAttributes;
  std::vector<std::vector<std::string>> accepted;
};

void BM_Resolve_UnorderedMapBaseline(benchmark::State& state)
{
  const Generated& g = TheFiles();
  std::unordered_map<std::string, std::vector<PlainRule>> table;
  const long perID = std::max(1L, g.rules / g.ids);
  for (long r = 0; r < g.rules; ++r) {
    std::string key = EntityName(r % g.entities);
    std::transform(key.begin(), key.end(), key.begin(), ::toupper);
    const long priority = r / g.entities;
    PlainRule rule{"NID_" + std::to_string(r / perID), {}, {}};
    if (priority >= 1) {
      rule.conditionAttributes.push_back("Type");
      rule.accepted.push_back({"Plain", "Threaded", "T" + std::to_string(priority)});
    }
    if (priority >= 2) {
      rule.conditionAttributes.push_back("Grade");
      rule.accepted.push_back({"8.8", "10.9"});
    }
    // r grows, and priority with it, so appending leaves each entity's rules in ascending
    // priority.
    table[key].push_back(rule);
  }
  const std::vector<Query>& queries = Queries();
  std::vector<std::vector<std::string>> values;
  for (const char* t : kTypes)
    for (const char* gr : kGrades) values.push_back({t, gr});
  const std::vector<std::string> attributes = {"Type", "Grade"};
  std::string id;
  std::size_t i = 0;
  for (auto _ : state) {
    const Query& q = queries[i % queries.size()];
    const std::vector<std::string>& v = values[i % values.size()];
    std::string key = q.entityBytes;
    // The cast to unsigned char is needed because toupper is undefined for negative values other
    // than EOF.
    for (char& c : key) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    const auto it = table.find(key);
    // Stays as the answer when the entity is unknown or none of its rules match.
    id = "DEFAULT";
    if (it != table.end())
      for (auto r = it->second.rbegin(); r != it->second.rend(); ++r) {
        bool ok = true;
        for (std::size_t c = 0; ok && c < r->conditionAttributes.size(); ++c) {
          const auto at =
              std::find(attributes.begin(), attributes.end(), r->conditionAttributes[c]);
          // An attribute the caller did not supply fails the condition; otherwise its position
          // selects the value to test.
          ok = at != attributes.end() &&
               std::find(r->accepted[c].begin(), r->accepted[c].end(),
                         v[static_cast<std::size_t>(at - attributes.begin())]) !=
                   r->accepted[c].end();
        }
        if (ok) {
          id = r->neutralID;
          break;
        }
      }
    benchmark::DoNotOptimize(id);
    ++i;
  }
}

} // namespace

BENCHMARK(BM_LoadMapping_Library)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_LoadMapping_Libxml2CountBaseline)->Unit(benchmark::kMillisecond)->UseRealTime();
// The fixed count and UseRealTime both become part of the run name, which the lookups in main
// spell out in full.
BENCHMARK(BM_Resolve_Library)->Iterations(1000000)->UseRealTime();
BENCHMARK(BM_Resolve_UnorderedMapBaseline)->Iterations(1000000)->UseRealTime();

int main(int argc, char** argv)
{
  korvanebench::RecordingReporter reporter(korvanebench::ConsoleOptions(argc, argv));
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  TheFiles(); // before the first lookup reads QENStartupPath
  benchmark::RunSpecifiedBenchmarks(&reporter);
  // Prints nothing if either benchmark was filtered out or failed. The ratio is taken in
  // nanoseconds, so it holds even if the two report in different units.
  const auto print = [&](const char* library, const char* baseline) {
    const korvanebench::Figure* l = reporter.Find(library);
    const korvanebench::Figure* b = reporter.Find(baseline);
    if (!l || !b || b->time <= 0.0) return;
    std::printf("%-40s %10.3f %s  baseline %-48s %10.3f %s  ratio %.2fx\n", library, l->time,
                l->UnitName(), baseline, b->time, b->UnitName(),
                l->Nanoseconds() / b->Nanoseconds());
  };
  print("BM_LoadMapping_Library/real_time", "BM_LoadMapping_Libxml2CountBaseline/real_time");
  print("BM_Resolve_Library/iterations:1000000/real_time",
        "BM_Resolve_UnorderedMapBaseline/iterations:1000000/real_time");
  benchmark::Shutdown();
  return 0;
}
