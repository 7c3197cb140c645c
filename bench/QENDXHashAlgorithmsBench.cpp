// Digests, version-5 UUIDs and IFC GlobalIds beside the same work done directly: OpenSSL's EVP
// with one reused context, libuuid's uuid_generate_sha1 (when installed), and a hand-written
// 128-bit base-64 loop.
#include <benchmark/benchmark.h>

#include <openssl/evp.h>

#include <array>
#include <cstdio>
#include <cstring>
#include <vector>

#include "KorvaneBenchSupport.h"
#include "QENDXHashAlgorithms.h"

#ifdef KORVANE_HAVE_LIBUUID
#include <uuid/uuid.h>
#endif

namespace
{
namespace Crypto = QENDXHashAlgorithms::Cryptographic;
namespace Ids = QENDXHashAlgorithms::UniversallyUniqueIdentifier;

// Times four kinds of library call and their direct counterparts on identical input, then prints a
// ratio for each pair. The input comes from builders that use fixed formulas, so both sides of a
// pair see the same bytes on every run. The message and the names are function-local statics built
// on first use, while each GlobalId benchmark builds its own equal list. Setup stays outside the
// timed loops. PrintRatios runs with the recorded figures and finds them by benchmark name, so
// renaming a benchmark means changing its string there too.
constexpr std::size_t kDigestBytes = std::size_t{256} << 20;

const std::vector<unsigned char>& Message()
{
  static const std::vector<unsigned char> m = [] {
    std::vector<unsigned char> v(kDigestBytes);
    // The cast keeps the low 8 bits: i = 0 gives 7, i = 1 gives 138, and i = 2 gives 269 - 256 =
    // 13. As 131 is odd, the pattern takes 256 steps to repeat.
    for (std::size_t i = 0; i < v.size(); ++i) v[i] = static_cast<unsigned char>(i * 131 + 7);
    return v;
  }();
  return m;
}

// Algorithm 0 selects MD5 and any other value SHA-256. BM_Digest_Evp uses the same rule, so equal
// template arguments name comparable runs.
template <int Algorithm>
void BM_Digest_Library(benchmark::State& state)
{
  const auto& m = Message();
  for (auto _ : state) {
    if constexpr (Algorithm == 0)
      benchmark::DoNotOptimize(Crypto::MD5(m.data(), m.size()));
    else
      benchmark::DoNotOptimize(Crypto::SHA256(m.data(), m.size()));
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * m.size()));
}
BENCHMARK_TEMPLATE(BM_Digest_Library, 0)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_TEMPLATE(BM_Digest_Library, 2)->Unit(benchmark::kMillisecond)->UseRealTime();

template <int Algorithm>
void BM_Digest_Evp(benchmark::State& state)
{
  const auto& m = Message();
  // The fetch and the context allocation happen once, before timing, so the loop measures hashing
  // and the per-message init and final only.
  EVP_MD* md = EVP_MD_fetch(nullptr, Algorithm == 0 ? "MD5" : "SHA256", nullptr);
  EVP_MD_CTX* ctx = EVP_MD_CTX_new();
  unsigned char out[EVP_MAX_MD_SIZE];
  unsigned int n = 0;
  for (auto _ : state) {
    // Final leaves the context finished, so each iteration must initialise it again before the
    // next update.
    EVP_DigestInit_ex2(ctx, md, nullptr);
    EVP_DigestUpdate(ctx, m.data(), m.size());
    EVP_DigestFinal_ex(ctx, out, &n);
    benchmark::DoNotOptimize(out);
  }
  EVP_MD_CTX_free(ctx);
  EVP_MD_free(md);
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * m.size()));
}
BENCHMARK_TEMPLATE(BM_Digest_Evp, 0)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_TEMPLATE(BM_Digest_Evp, 2)->Unit(benchmark::kMillisecond)->UseRealTime();

// Names "part-000000" ... as a translator would derive identifiers from element names.
struct Names
{
  // Twelve chars hold "part-", six digits and the terminating zero. The benchmarks pass length 11
  // to leave that zero out of the hash.
  std::vector<std::array<char, 12>> names;
  Names() : names(1 << 16)
  {
    for (std::size_t i = 0; i < names.size(); ++i)
      std::snprintf(names[i].data(), names[i].size(), "part-%06u",
                    static_cast<unsigned>(i % 1000000)); // i < 65,536: six digits
  }
};
const Names& TheNames()
{
  static const Names n;
  return n;
}

void BM_UuidV5_Library(benchmark::State& state)
{
  const auto& names = TheNames().names;
  std::size_t i = 0;
  for (auto _ : state) {
    // The mask wraps the index at 65,536, which is the number of names: after 65,535 comes 0
    // again. Changing the list size means changing the mask in both UUID benchmarks.
    const auto& n = names[i++ & 0xFFFF];
    benchmark::DoNotOptimize(Ids::v5::GenerateUUID(
        Ids::IFC::kNamespace, reinterpret_cast<const unsigned char*>(n.data()), 11));
  }
}
BENCHMARK(BM_UuidV5_Library);

#ifdef KORVANE_HAVE_LIBUUID
void BM_UuidV5_Libuuid(benchmark::State& state)
{
  const auto& names = TheNames().names;
  uuid_t ns;
  std::memcpy(ns, Ids::IFC::kNamespace.data(), 16);
  uuid_t out;
  std::size_t i = 0;
  for (auto _ : state) {
    const auto& n = names[i++ & 0xFFFF];
    uuid_generate_sha1(out, ns, n.data(), 11);
    benchmark::DoNotOptimize(out);
  }
}
BENCHMARK(BM_UuidV5_Libuuid);
#endif

std::vector<std::array<unsigned char, 16>> Uuids()
{
  std::vector<std::array<unsigned char, 16>> v(1 << 16);
  unsigned x = 12345;
  // A linear congruential generator whose unsigned arithmetic wraps; each byte takes bits 16 to 23
  // of the new state. From 12345 the first state is 3554416254, which gives byte 220.
  for (auto& u : v)
    for (auto& b : u) b = static_cast<unsigned char>((x = x * 1103515245u + 12345u) >> 16);
  return v;
}

void BM_IfcGuid_Library(benchmark::State& state)
{
  const auto uuids = Uuids();
  std::size_t i = 0;
  for (auto _ : state) benchmark::DoNotOptimize(Ids::IFC::GenerateGUID(uuids[i++ & 0xFFFF]));
}
BENCHMARK(BM_IfcGuid_Library);

// The same compression written directly: 2 + 5 x 4 characters from a 64-character table.
void BM_IfcGuid_HandWritten(benchmark::State& state)
{
  static constexpr char kA[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz_$";
  const auto uuids = Uuids();
  std::size_t i = 0;
  for (auto _ : state) {
    const auto& b = uuids[i++ & 0xFFFF];
    std::array<char, 22> g;
    // The first byte yields two characters, its top 2 bits and its low 6. Byte 220 gives indices 3
    // and 28, so "3S".
    g[0] = kA[b[0] >> 6];
    g[1] = kA[b[0] & 63];
    for (int k = 0; k < 5; ++k) {
      // Each group packs three bytes into 24 bits and cuts them into four 6-bit indices. The last
      // group, k = 4, reads bytes 13 to 15 and writes characters 18 to 21. As v is below 2^24, v
      // >> 18 is below 64 without a mask.
      const unsigned v =
          (unsigned{b[1 + 3 * k]} << 16) | (unsigned{b[2 + 3 * k]} << 8) | unsigned{b[3 + 3 * k]};
      g[2 + 4 * k] = kA[v >> 18];
      g[3 + 4 * k] = kA[(v >> 12) & 63];
      g[4 + 4 * k] = kA[(v >> 6) & 63];
      g[5 + 4 * k] = kA[v & 63];
    }
    benchmark::DoNotOptimize(g);
  }
}
BENCHMARK(BM_IfcGuid_HandWritten);

void PrintRatios(const korvanebench::RecordingReporter& reporter)
{
  const auto print = [&](const char* library, const char* baseline) {
    const korvanebench::Figure* l = reporter.Find(library);
    const korvanebench::Figure* b = reporter.Find(baseline);
    // A pair is skipped when either side did not run, for example when libuuid is not built in or
    // a filter left it out.
    if (!l || !b || b->time <= 0.0) return;
    std::printf("%-38s %10.2f %s  baseline %-36s %10.2f %s  ratio %.2fx\n", library, l->time,
                l->UnitName(), baseline, b->time, b->UnitName(),
                l->Nanoseconds() / b->Nanoseconds());
  };
  // UseRealTime adds "/real_time" to the reported name, so the digest lookups need it and the
  // others do not.
  print("BM_Digest_Library<0>/real_time", "BM_Digest_Evp<0>/real_time");
  print("BM_Digest_Library<2>/real_time", "BM_Digest_Evp<2>/real_time");
  print("BM_UuidV5_Library", "BM_UuidV5_Libuuid");
  print("BM_IfcGuid_Library", "BM_IfcGuid_HandWritten");
}
} // namespace

int main(int argc, char** argv) { return korvanebench::RunBenchmarks(argc, argv, PrintRatios); }
