// GetValue of a cached environment variable beside getenv of the same name, with 100 variables in
// the environment, from 1, 2, 4 and 8 threads at once. The looked-up variable sits in the middle of
// the environment (getenv scans it in order) and, for a second pair, at its end. Thread counts: 1, 2,
// 4 and 8.
//
// A third pair looks the two names up in turn, so that every lookup hashes its name.
//
// Library forms: GetValue into a QENDXUnicodeString (a copy of the value from the thread's snapshot,
// no lock) and into an int (converted from the snapshot, no allocation). Baseline: getenv, which hands out
// a pointer into the environment and copies nothing. At the end the program prints the ratios
// library / baseline for each thread count.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "KorvaneBenchSupport.h"
#include "QENDXEnvironmentVariable.h"
#include "QENDXUnicodeString.h"

extern char** environ;

namespace
{

constexpr int kEnvironmentSize = 100;
const char* const kMiddleName = "QENDX_BENCH_MIDDLE";
const char* const kLastName = "QENDX_BENCH_LAST";

int EnvironmentSize()
{
  int n = 0;
  for (char** e = environ; *e; ++e) ++n;
  return n;
}

// Fills the environment to 100 variables, the middle one and the last one being the looked-up pair.
// The fillers have varied names, as a real environment does, so that getenv's quick test of the
// first two bytes rejects most of them.
void PrepareEnvironment()
{
  static const char* const kStems[] = {"PATH_", "HOME_",   "LANG_", "XDG_",     "SSH_",
                                       "TERM_", "USER_",   "LC_",   "DISPLAY_", "EDITOR_",
                                       "MAIL_", "OLDPWD_", "PWD_",  "SHELL_",   "JAVA_"};
  int filler = 0;
  const auto fill = [&filler](int upTo) {
    while (EnvironmentSize() < upTo) {
      char name[64];
      std::snprintf(name, sizeof name, "%sBENCH%d", kStems[filler % 15], filler);
      ++filler;
      ::setenv(name, "filler-value", 1);
    }
  };
  ::unsetenv(kMiddleName);
  ::unsetenv(kLastName);
  fill(kEnvironmentSize / 2 - 1);
  ::setenv(kMiddleName, "12345", 1);
  fill(kEnvironmentSize - 1);
  ::setenv(kLastName, "67890", 1);
}

// Position (0-based) of a variable in the environment.
int PositionOf(const char* name)
{
  const std::size_t n = std::strlen(name);
  for (int i = 0; environ[i]; ++i)
    if (std::strncmp(environ[i], name, n) == 0 && environ[i][n] == '=') return i;
  return -1;
}

template <int Which>
const char* Name()
{
  return Which == 0 ? kMiddleName : kLastName;
}

template <int Which>
void BM_Getenv(benchmark::State& state)
{
  const char* name = Name<Which>();
  for (auto _ : state) benchmark::DoNotOptimize(std::getenv(name));
}

template <int Which>
void BM_GetValueString(benchmark::State& state)
{
  const QENDXUnicodeString name(Name<Which>());
  QENDXUnicodeString value;
  QENDXEnvironmentVariable::GetValue(name, value); // cached before timing
  for (auto _ : state) {
    benchmark::DoNotOptimize(QENDXEnvironmentVariable::GetValue(name, value));
    benchmark::ClobberMemory();
  }
}

template <int Which>
void BM_GetValueInt(benchmark::State& state)
{
  const QENDXUnicodeString name(Name<Which>());
  int value = 0;
  QENDXEnvironmentVariable::GetValue(name, value);
  for (auto _ : state) {
    benchmark::DoNotOptimize(QENDXEnvironmentVariable::GetValue(name, value));
    benchmark::ClobberMemory();
  }
}

// Two names looked up in turn: each lookup misses the per-thread memo of the last name and hashes the
// name (FNV-1a), as a caller reading several variables does. Baseline: getenv of the same two.
void BM_GetenvAlternating(benchmark::State& state)
{
  const char* names[2] = {kMiddleName, kLastName};
  unsigned i = 0;
  for (auto _ : state) benchmark::DoNotOptimize(std::getenv(names[++i & 1u]));
}

void BM_GetValueStringAlternating(benchmark::State& state)
{
  const QENDXUnicodeString names[2] = {QENDXUnicodeString(kMiddleName),
                                       QENDXUnicodeString(kLastName)};
  QENDXUnicodeString value;
  QENDXEnvironmentVariable::GetValue(names[0], value);
  QENDXEnvironmentVariable::GetValue(names[1], value);
  unsigned i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(QENDXEnvironmentVariable::GetValue(names[++i & 1u], value));
    benchmark::ClobberMemory();
  }
}
// n variables set one after another (then removed, untimed): SetValue beside setenv. Each write
// publishes a new snapshot of the cache by copying one path of its trie, so the library's cost
// stays a constant beside setenv's own (which scans the environment on every call) as n grows.
std::vector<std::string> ManyNames(int n)
{
  std::vector<std::string> names;
  for (int i = 0; i < n; ++i) names.push_back("QENDX_BENCH_MANY_" + std::to_string(i));
  return names;
}

void BM_SetenvMany(benchmark::State& state)
{
  const std::vector<std::string> names = ManyNames(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    for (const std::string& name : names) ::setenv(name.c_str(), "v", 1);
    state.PauseTiming();
    for (const std::string& name : names) ::unsetenv(name.c_str());
    state.ResumeTiming();
  }
}

void BM_SetValueMany(benchmark::State& state)
{
  const std::vector<std::string> names = ManyNames(static_cast<int>(state.range(0)));
  std::vector<QENDXUnicodeString> keys;
  for (const std::string& name : names) keys.emplace_back(name.c_str());
  for (auto _ : state) {
    for (const QENDXUnicodeString& key : keys) QENDXEnvironmentVariable::SetValue(key, "v");
    state.PauseTiming();
    for (const QENDXUnicodeString& key : keys) {
      QENDXEnvironmentVariable::UnsetValue(key);
      QENDXEnvironmentVariable::ForgetAbout(key);
    }
    state.ResumeTiming();
  }
}
BENCHMARK(BM_SetenvMany)
    ->Arg(5000)
    ->Arg(10000)
    ->Arg(20000)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SetValueMany)
    ->Arg(5000)
    ->Arg(10000)
    ->Arg(20000)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

BENCHMARK(BM_GetenvAlternating)->Threads(1)->UseRealTime();
BENCHMARK(BM_GetValueStringAlternating)->Threads(1)->UseRealTime();

#define KORVANE_ENV_BENCH(fn, which)                                                               \
  BENCHMARK_TEMPLATE(fn, which)->Threads(1)->Threads(2)->Threads(4)->Threads(8)->UseRealTime()

KORVANE_ENV_BENCH(BM_Getenv, 0);
KORVANE_ENV_BENCH(BM_GetValueString, 0);
KORVANE_ENV_BENCH(BM_GetValueInt, 0);
KORVANE_ENV_BENCH(BM_Getenv, 1);
KORVANE_ENV_BENCH(BM_GetValueString, 1);
KORVANE_ENV_BENCH(BM_GetValueInt, 1);

} // namespace

int main(int argc, char** argv)
{
  PrepareEnvironment();
  korvanebench::RecordingReporter reporter(korvanebench::ConsoleOptions(argc, argv));
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks(&reporter);
  std::printf("\nenvironment: %d variables; middle variable at %d, last at %d\n", EnvironmentSize(),
              PositionOf(kMiddleName), PositionOf(kLastName));
  std::printf("%-8s %-8s %-22s %12s %12s %8s\n", "where", "threads", "library form", "library ns",
              "getenv ns", "ratio");
  for (int which = 0; which < 2; ++which) {
    for (int threads : {1, 2, 4, 8}) {
      char suffix[64];
      std::snprintf(suffix, sizeof suffix, "<%d>/real_time/threads:%d", which, threads);
      const korvanebench::Figure* base = reporter.Find(std::string("BM_Getenv").append(suffix));
      if (!base) continue;
      for (const char* form : {"BM_GetValueString", "BM_GetValueInt"}) {
        const korvanebench::Figure* lib = reporter.Find(std::string(form).append(suffix));
        if (!lib) continue;
        std::printf("%-8s %-8d %-22s %12.2f %12.2f %7.2fx\n", which == 0 ? "middle" : "last",
                    threads, form + 3, lib->time, base->time, lib->time / base->time);
      }
    }
  }
  const korvanebench::Figure* altBase = reporter.Find("BM_GetenvAlternating/real_time/threads:1");
  const korvanebench::Figure* altLib =
      reporter.Find("BM_GetValueStringAlternating/real_time/threads:1");
  if (altBase && altLib)
    std::printf("%-8s %-8d %-22s %12.2f %12.2f %7.2fx\n", "both", 1, "GetValueString (alt.)",
                altLib->time, altBase->time, altLib->time / altBase->time);
  for (const int n : {5000, 10000, 20000}) {
    char baseName[64];
    char libName[64];
    std::snprintf(baseName, sizeof baseName, "BM_SetenvMany/%d/iterations:1", n);
    std::snprintf(libName, sizeof libName, "BM_SetValueMany/%d/iterations:1", n);
    const korvanebench::Figure* base = reporter.Find(baseName);
    const korvanebench::Figure* lib = reporter.Find(libName);
    if (base && lib)
      std::printf("%-8s %-8d %-22s %12.2f %12.2f %7.2fx   (ms, %d variables set)\n", "many", 1,
                  "SetValue", lib->time, base->time, lib->time / base->time, n);
  }
  benchmark::Shutdown();
  return 0;
}
