// The library string type beside plain standard-library and C baselines in the same run:
//   GetHash over 1,000,000 short names and over one 1 MiB string, beside a plain FNV-1a loop over
//   the same bytes held in std::string;
//   sorting 1,000,000 file-like names with the natural order (operator<), beside std::sort with
//   glibc's strverscmp on the 8-bit forms;
//   a ToUTF8/FromUTF8 round trip of 1 MiB of mixed ASCII and non-ASCII text, beside a std::string
//   copy of the same bytes, and beside the two copies a round trip makes at least (a
//   std::vector<char> and a std::string, both alive at once, as in the round trip): with two
//   1 MiB blocks freed per iteration glibc gives the memory back to the system and faults it in
//   again on the next, which costs far more than the bytes' work; the two-copies figure has that
//   cost too, so the ratio to it is the conversion's own.
// Each library figure is printed with its baseline and the ratio at the end of the run.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "KorvaneBenchSupport.h"
#include "QENDXUnicodeString.h"

namespace
{

constexpr std::size_t kNames = 1000000;
constexpr std::size_t kMiB = 1u << 20;

std::uint32_t PlainFnv1a(const std::string& s) noexcept
{
  std::uint32_t h = 2166136261u;
  for (const char c : s) {
    h ^= static_cast<unsigned char>(c);
    h *= 16777619u;
  }
  return h;
}

// File-like names: numbered parts, frames with zero-padded numbers and versions, sheets with
// revisions, in a shuffled order. Numbers of one field always have the same width, so the order
// is consistent over this set.
std::vector<std::string> MakeNames()
{
  std::mt19937 rng(42);
  std::vector<std::string> names;
  names.reserve(kNames);
  char buffer[96];
  static const char* const kWords[] = {"part", "frame_", "sheet",  "asm_",
                                       "Body", "img",    "layer-", "node"};
  static const char* const kExt[] = {"", ".stp", ".igs", ".x_t", ".png", ".CATPart", ".json"};
  for (std::size_t k = 0; k < kNames; ++k) {
    const char* word = kWords[rng() % std::size(kWords)];
    const char* ext = kExt[rng() % std::size(kExt)];
    switch (rng() % 3) {
    case 0:
      std::snprintf(buffer, sizeof buffer, "%s%u%s", word, static_cast<unsigned>(rng() % 100000),
                    ext);
      break;
    case 1:
      std::snprintf(buffer, sizeof buffer, "%s%03u_v%u%s", word,
                    static_cast<unsigned>(rng() % 1000), static_cast<unsigned>(rng() % 20), ext);
      break;
    default:
      std::snprintf(buffer, sizeof buffer, "%s%u_rev%u_%s", word,
                    static_cast<unsigned>(rng() % 5000), static_cast<unsigned>(rng() % 12),
                    ext + (ext[0] == '.'));
      break;
    }
    names.emplace_back(buffer);
  }
  return names;
}

struct Data
{
  Data()
  {
    names = MakeNames();
    dxNames.reserve(names.size());
    for (const std::string& n : names) dxNames.emplace_back(std::string_view(n));
    // 1 MiB of mixed text: ASCII words with accented letters, euro signs and a few 4-byte symbols.
    std::mt19937 rng(7);
    static const char* const kPieces[] = {"model ",
                                          "r\xC3\xA9sultat ",
                                          "\xE2\x82\xAC"
                                          "12 ",
                                          "\xF0\x9D\x84\x9E",
                                          "assembly_",
                                          "\xC3\xA7\xC3\xA0 ",
                                          "Stra\xC3\x9F"
                                          "e ",
                                          "0123456789\n"};
    while (big.size() < kMiB) big += kPieces[rng() % std::size(kPieces)];
    big.resize(kMiB);
    while ((static_cast<unsigned char>(big.back()) & 0xC0) == 0x80 ||
           static_cast<unsigned char>(big.back()) >= 0xC0)
      big.pop_back(); // end on a whole character
    dxBig = QENDXUnicodeString(std::string_view(big));
    bigAscii.assign(kMiB, 'a');
    for (std::size_t k = 0; k < bigAscii.size(); ++k) bigAscii[k] = static_cast<char>('a' + k % 26);
    dxBigAscii = QENDXUnicodeString(std::string_view(bigAscii));
  }
  std::vector<std::string> names;
  std::vector<QENDXUnicodeString> dxNames;
  std::string big, bigAscii;
  QENDXUnicodeString dxBig, dxBigAscii;
};

const Data& TheData()
{
  static const Data data;
  return data;
}

// ---- hash ----

void Hash_ShortNames_Library(benchmark::State& state)
{
  const auto& names = TheData().dxNames;
  for (auto _ : state) {
    std::uint64_t sum = 0;
    for (const QENDXUnicodeString& n : names) sum += n.GetHash();
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * names.size()));
}

void Hash_ShortNames_Baseline(benchmark::State& state)
{
  const auto& names = TheData().names;
  for (auto _ : state) {
    std::uint64_t sum = 0;
    for (const std::string& n : names) sum += PlainFnv1a(n);
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * names.size()));
}

void Hash_1MiB_Library(benchmark::State& state)
{
  const QENDXUnicodeString& s = TheData().dxBig;
  for (auto _ : state) benchmark::DoNotOptimize(s.GetHash());
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * s.NumberOfBytes()));
}

void Hash_1MiB_Baseline(benchmark::State& state)
{
  const std::string& s = TheData().big;
  for (auto _ : state) benchmark::DoNotOptimize(PlainFnv1a(s));
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * s.size()));
}

// ---- natural-order sort ----

void Sort_1MNames_Library(benchmark::State& state)
{
  const auto& names = TheData().dxNames;
  for (auto _ : state) {
    state.PauseTiming();
    std::vector<QENDXUnicodeString> v(names);
    state.ResumeTiming();
    std::sort(v.begin(), v.end());
    benchmark::DoNotOptimize(v.data());
    state.PauseTiming();
    v.clear();
    v.shrink_to_fit();
    state.ResumeTiming();
  }
}

void Sort_1MNames_Baseline(benchmark::State& state)
{
  const auto& names = TheData().names;
  for (auto _ : state) {
    state.PauseTiming();
    std::vector<std::string> v(names);
    state.ResumeTiming();
    std::sort(v.begin(), v.end(), [](const std::string& a, const std::string& b) {
      return ::strverscmp(a.c_str(), b.c_str()) < 0;
    });
    benchmark::DoNotOptimize(v.data());
    state.PauseTiming();
    v.clear();
    v.shrink_to_fit();
    state.ResumeTiming();
  }
}

// ---- UTF-8 round trip ----

void Utf8RoundTrip_1MiB_Library(benchmark::State& state)
{
  const QENDXUnicodeString& s = TheData().dxBig;
  for (auto _ : state) {
    const std::vector<char> bytes = s.ToUTF8();
    QENDXUnicodeString back = QENDXUnicodeString::FromUTF8(bytes.data(), bytes.size() - 1);
    benchmark::DoNotOptimize(back.View().data());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * s.NumberOfBytes()));
}

void Utf8RoundTrip_1MiB_Baseline(benchmark::State& state)
{
  const std::string& s = TheData().big;
  for (auto _ : state) {
    std::string copy(s);
    benchmark::DoNotOptimize(copy.data());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * s.size()));
}

// The allocations and copies of a round trip without the conversion: the bytes into a vector, and
// the vector's bytes into a string, the two alive at once.
void TwoCopies(benchmark::State& state, const std::string& s)
{
  for (auto _ : state) {
    const std::vector<char> bytes(s.data(), s.data() + s.size() + 1);
    std::string back(bytes.data(), bytes.size() - 1);
    benchmark::DoNotOptimize(back.data());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * s.size()));
}

void Utf8RoundTrip_1MiB_TwoCopies(benchmark::State& state) { TwoCopies(state, TheData().big); }
void Utf8RoundTripAscii_1MiB_TwoCopies(benchmark::State& state)
{
  TwoCopies(state, TheData().bigAscii);
}

// The same round trip over 1 MiB of ASCII only, where decoding takes the ASCII path.
void Utf8RoundTripAscii_1MiB_Library(benchmark::State& state)
{
  const QENDXUnicodeString& s = TheData().dxBigAscii;
  for (auto _ : state) {
    const std::vector<char> bytes = s.ToUTF8();
    QENDXUnicodeString back = QENDXUnicodeString::FromUTF8(bytes.data(), bytes.size() - 1);
    benchmark::DoNotOptimize(back.View().data());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * s.NumberOfBytes()));
}

void Utf8RoundTripAscii_1MiB_Baseline(benchmark::State& state)
{
  const std::string& s = TheData().bigAscii;
  for (auto _ : state) {
    std::string copy(s);
    benchmark::DoNotOptimize(copy.data());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * s.size()));
}

BENCHMARK(Hash_ShortNames_Library)->Unit(benchmark::kMillisecond);
BENCHMARK(Hash_ShortNames_Baseline)->Unit(benchmark::kMillisecond);
BENCHMARK(Hash_1MiB_Library)->Unit(benchmark::kMicrosecond);
BENCHMARK(Hash_1MiB_Baseline)->Unit(benchmark::kMicrosecond);
BENCHMARK(Sort_1MNames_Library)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(Sort_1MNames_Baseline)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(Utf8RoundTrip_1MiB_Library)->Unit(benchmark::kMicrosecond);
BENCHMARK(Utf8RoundTrip_1MiB_Baseline)->Unit(benchmark::kMicrosecond);
BENCHMARK(Utf8RoundTripAscii_1MiB_Library)->Unit(benchmark::kMicrosecond);
BENCHMARK(Utf8RoundTripAscii_1MiB_Baseline)->Unit(benchmark::kMicrosecond);
BENCHMARK(Utf8RoundTrip_1MiB_TwoCopies)->Unit(benchmark::kMicrosecond);
BENCHMARK(Utf8RoundTripAscii_1MiB_TwoCopies)->Unit(benchmark::kMicrosecond);

// A ratio line for each "<workload>_Library" against "<workload>_Baseline".
void PrintRatios(const korvanebench::RecordingReporter& reporter)
{
  std::printf("\n%-38s %14s %14s %8s\n", "workload", "library", "baseline", "ratio");
  for (const auto& [name, lib] : reporter.Figures()) {
    const std::size_t cut = name.find("_Library");
    if (cut == std::string::npos) continue;
    const std::string workload = name.substr(0, cut);
    const std::string rest = name.substr(cut + 8);
    for (const char* kind : {"_Baseline", "_TwoCopies"}) {
      const korvanebench::Figure* base = reporter.Find(workload + kind + rest);
      if (!base) continue;
      const std::string label = workload + rest + (kind[1] == 'T' ? " vs two copies" : "");
      std::printf("%-38s %11.3f %-2s %11.3f %-2s %7.2fx\n", label.c_str(), lib.time, lib.UnitName(),
                  base->time, base->UnitName(), lib.time / base->time);
    }
  }
}

} // namespace

int main(int argc, char** argv)
{
  korvanebench::RecordingReporter reporter(korvanebench::ConsoleOptions(argc, argv));
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  TheData(); // built before timing starts
  benchmark::RunSpecifiedBenchmarks(&reporter);
  PrintRatios(reporter);
  benchmark::Shutdown();
  return 0;
}
