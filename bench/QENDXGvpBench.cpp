// Geometric validation properties in a translator's loops: composing a million solids with
// identifiers into the last properties, and comparing a million pairs with the full Equivalent,
// each beside a plain loop over a struct of doubles doing the same arithmetic (and a
// std::unordered_set<int> for the identifiers).
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <unordered_set>
#include <vector>

#include "KorvaneBenchSupport.h"
#include "QENDXGvp.h"

namespace
{

constexpr int kSolids = 1000000;
// Solid n takes its values from input n % 4096, yet keeps n as its identifier: solid 4096 repeats
// the values of solid 0 but still counts as a new one.
constexpr int kPool = 4096; // distinct inputs, cycled: the data stays in cache for both sides

// The box holds the three minimum coordinates first and the three maximum ones after them.
struct Input
{
  double volume, area;
  double centroid[3];
  double box[6];
};

std::vector<Input> MakeInputs()
{
  std::vector<Input> inputs(kPool);
  unsigned seed = 12345;
  const auto next = [&seed]() {
    // A linear congruential generator that relies on unsigned wrap-around. The lowest bits of such
    // a generator repeat after short periods, so the next line shifts eight of them away.
    seed = seed * 1103515245u + 12345u;
    return static_cast<double>((seed >> 8) % 10000) / 100.0; // 0 .. 99.99
  };
  for (Input& in : inputs) {
    // The added 1 keeps volume and area above zero, so the composed volume is never zero and the
    // comparisons of area and volume are really carried out.
    in.volume = 1.0 + next();
    in.area = 1.0 + next();
    for (double& c : in.centroid) c = next();
    for (int i = 0; i < 3; ++i) {
      in.box[i] = in.centroid[i] - 1.0;
      in.box[i + 3] = in.centroid[i] + 1.0;
    }
  }
  return inputs;
}

const std::vector<Input>& Inputs()
{
  static const std::vector<Input> inputs = MakeInputs();
  return inputs;
}

// ---- composition ----

struct PlainLast
{
  // The mode is 0 until the first solid has been taken and 2 from then on. The box has no initial
  // value here; the benchmark sets it.
  double volume = 0, area = 0;
  double centroid[3] = {0, 0, 0};
  double box[6];
  int mode = 0;
  bool initialized = false;
};

void BM_Baseline_ComposeSolids(benchmark::State& state)
{
  const std::vector<Input>& inputs = Inputs();
  for (auto _ : state) {
    PlainLast last;
    // The box starts inside out, with the largest double as minimum and its negative as maximum,
    // so the first solid replaces both bounds without a special case.
    for (int i = 0; i < 3; ++i) {
      last.box[i] = 1.7976931348623157e308;
      last.box[i + 3] = -1.7976931348623157e308;
    }
    std::unordered_set<int> ids;
    // The set starts small and is new in every iteration, so the cost of growing it to a million
    // identifiers is measured each time.
    ids.max_load_factor(1.0F);
    ids.rehash(8);
    for (int n = 0; n < kSolids; ++n) {
      const Input& in = inputs[static_cast<std::size_t>(n % kPool)];
      // A repeated identifier would be skipped. Here n never repeats within an iteration, so every
      // solid is composed and the check adds only its own cost.
      if (!ids.insert(n).second) continue;
      last.initialized = true;
      if (last.mode == 0) {
        for (int i = 0; i < 3; ++i) last.centroid[i] = in.centroid[i];
        last.area = in.area;
        last.volume = in.volume;
        last.mode = 2;
      } else {
        // The centroid is the average weighted by volume. With volume 1 at x = 0 so far and a new
        // solid of volume 3 at x = 4, the sum is 4 and x becomes (3 * 4 + 1 * 0) / 4 = 3. The old
        // volume is a weight in that formula, so it may be overwritten only afterwards.
        const double sum = last.volume + in.volume;
        if (sum != 0.0)
          for (int i = 0; i < 3; ++i)
            last.centroid[i] = (in.volume * in.centroid[i] + last.volume * last.centroid[i]) / sum;
        last.area += in.area;
        last.volume = sum;
      }
      for (int i = 0; i < 3; ++i) {
        if (in.box[i] < last.box[i]) last.box[i] = in.box[i];
        if (in.box[i + 3] > last.box[i + 3]) last.box[i + 3] = in.box[i + 3];
      }
    }
    benchmark::DoNotOptimize(last);
  }
  state.SetItemsProcessed(state.iterations() * kSolids);
}
BENCHMARK(BM_Baseline_ComposeSolids)->Unit(benchmark::kMillisecond);

void BM_ComposeSolids(benchmark::State& state)
{
  const std::vector<Input>& inputs = Inputs();
  for (auto _ : state) {
    // The running properties belong to the class and not to a local object, so they are
    // initialised at the start of each iteration, where the baseline simply creates a new
    // PlainLast and a new set.
    QENDXGvp::InitLastGeometricProperties();
    for (int n = 0; n < kSolids; ++n) {
      const Input& in = inputs[static_cast<std::size_t>(n % kPool)];
      QENDXGvp::ComposeLastGeometricProperties(in.volume, in.area, in.centroid, in.box, &n);
    }
    // The composed result is read back once per iteration, after all solids, and handed to
    // DoNotOptimize.
    QENDXGvp last;
    QENDXGvp::GetLastGeometricProperties(last);
    benchmark::DoNotOptimize(last.GetVolume());
  }
  state.SetItemsProcessed(state.iterations() * kSolids);
}
BENCHMARK(BM_ComposeSolids)->Unit(benchmark::kMillisecond);

// ---- comparison ----

struct PlainSet
{
  double volume, area, shellArea;
  double centroid[3], wire[3], shell[3];
  double length;
  double box[6];
};

// Only the solid's centroid is moved by the shift; volume, area and box stay equal. The -9999
// marks the wire and shell centroids as not set, and PlainEquivalent tests the wire's for it.
PlainSet Plain(const Input& in, double shift)
{
  PlainSet s{};
  s.volume = in.volume;
  s.area = in.area;
  s.shellArea = 0;
  s.length = 0;
  for (int i = 0; i < 3; ++i) {
    s.centroid[i] = in.centroid[i] + shift;
    s.wire[i] = s.shell[i] = -9999;
  }
  for (int i = 0; i < 6; ++i) s.box[i] = in.box[i];
  return s;
}

// Passes on volume, area, centroid and the two box corners, the maximum one starting at index 3.
// The lengths and the wire and shell values are not handed over.
QENDXGvp Gvp(const PlainSet& s)
{
  QENDXGvp g(s.volume, s.area, s.centroid);
  g.SetBoundingBox(s.box, s.box + 3);
  return g;
}

// The deviation of t from r in percent of r: r = 50 and t = 49 give 2. The reference must not be
// zero, which the callers check first.
double Rel(double r, double t) { return std::fabs(t - r) * 100.0 / std::fabs(r); }

// Stores the difference per axis in out and returns its length. A shift of 0.4 on all three axes
// gives about 0.693.
double Dist(const double* a, const double* b, double* out)
{
  for (int i = 0; i < 3; ++i) out[i] = a[i] - b[i];
  return std::sqrt(out[0] * out[0] + out[1] * out[1] + out[2] * out[2]);
}

// Tolerances and mode as variables, as a translator's would be (not folded into the arithmetic).
double g_tol1 = 1.0, g_tol2 = 1.0, g_tol3 = 1.0;
bool g_independent = false;

// The full comparison's arithmetic (mode off: the mode's branches are tested, not taken).
int PlainEquivalent(const PlainSet& r, const PlainSet& t, double diagonal, PlainSet& e, double* d)
{
  const double tol1 = g_tol1, tol2 = g_tol2, tol3 = g_tol3;
  const bool independent = g_independent;
  // An infinite or NaN diagonal becomes 0, which switches off the test relative to the diagonal
  // further down.
  if (!std::isfinite(diagonal)) diagonal = 0.0;
  const double aR = r.area + (!independent && r.shellArea >= 0 ? r.shellArea : 0);
  const double aT = t.area + (!independent && t.shellArea >= 0 ? t.shellArea : 0);
  const bool areas = aR > 0 && aT > 0;
  const bool lengths = r.length > 0 && t.length > 0;
  // Throughout this function -1 stands for "not compared". Being below any positive tolerance, it
  // lets a missing quantity pass the final test.
  e.shellArea = -1.0;
  e.area = areas ? Rel(aR, aT) : -1.0;
  e.volume = r.volume != 0 && t.volume != 0 ? Rel(r.volume, t.volume) : -1.0;
  e.length = lengths ? Rel(r.length, t.length) : -1.0;
  // The largest double in the first coordinate marks a box that was never filled. The box
  // differences are only reported and do not affect the returned value.
  const bool boxes = r.box[0] != 1.7976931348623157e308 && t.box[0] != 1.7976931348623157e308;
  for (int i = 0; i < 6; ++i) e.box[i] = boxes ? r.box[i] - t.box[i] : -1.0;
  d[0] = -1.0;
  if (areas) {
    // A set without volume but with a shell area is represented by its shell centroid, unless the
    // independent mode is on.
    const double* pR = !independent && r.volume <= 0 && r.shellArea > 0 ? r.shell : r.centroid;
    const double* pT = !independent && t.volume <= 0 && t.shellArea > 0 ? t.shell : t.centroid;
    if (pT[0] == 0 && pT[1] == 0 && pT[2] == 0)
      d[0] = 0;
    else
      d[0] = Dist(pR, pT, e.centroid);
  }
  d[1] = -1.0;
  e.wire[0] = e.wire[1] = e.wire[2] = 0;
  if (lengths && r.wire[0] != -9999 && t.wire[0] != -9999) d[1] = Dist(r.wire, t.wire, e.wire);
  d[4] = -1.0;
  e.shell[0] = e.shell[1] = e.shell[2] = 0;
  bool ok = d[0] < tol2 && d[1] < tol2 && d[4] < tol2;
  d[2] = d[3] = d[5] = -1.0;
  if (tol3 > 0 && diagonal != 0) {
    // Only distances that were really measured are converted to a percentage of the diagonal; the
    // others keep their -1.
    if (!(d[0] < 0)) d[2] = d[0] / diagonal * 100;
    if (!(d[1] < 0)) d[3] = d[1] / diagonal * 100;
    if (!(d[4] < 0)) d[5] = d[4] / diagonal * 100;
    // For a large enough model the relative test replaces the absolute one. With both tolerances
    // at 1 the limit is 100, so the benchmark's diagonal of 150 exceeds it: the distance of about
    // 0.693 becomes about 0.46 percent and passes.
    if (diagonal > tol2 / tol3 * 100) ok = d[2] < tol3 && d[3] < tol3 && d[5] < tol3;
  }
  return e.volume < tol1 && e.shellArea < tol1 && e.area < tol1 && e.length < tol1 && ok ? 1 : 0;
}

// The library's comparison is a call into the shared library; the baseline is the same arithmetic
// as one called function (kept out of line), and, for reference, inlined into the loop.
__attribute__((noinline)) int PlainEquivalentCall(const PlainSet& r, const PlainSet& t,
                                                  double diagonal, PlainSet& e, double* d)
{
  return PlainEquivalent(r, t, diagonal, e, d);
}

template <bool Inlined>
void BM_Baseline_Compare(benchmark::State& state)
{
  // Both lists are filled before the timed loop. Every result has its centroid shifted by 0.4 on
  // each axis, so a real distance has to be computed for each pair.
  std::vector<PlainSet> refs, results;
  for (const Input& in : Inputs()) {
    refs.push_back(Plain(in, 0.0));
    results.push_back(Plain(in, 0.4));
  }
  for (auto _ : state) {
    int equivalent = 0;
    PlainSet errors{};
    double d[6];
    for (int n = 0; n < kSolids; ++n) {
      const std::size_t i = static_cast<std::size_t>(n % kPool);
      equivalent += Inlined ? PlainEquivalent(refs[i], results[i], 150.0, errors, d)
                            : PlainEquivalentCall(refs[i], results[i], 150.0, errors, d);
      // Makes the distances count as used in every round, so the compiler can't drop their
      // calculation.
      benchmark::DoNotOptimize(d);
    }
    benchmark::DoNotOptimize(equivalent);
  }
  state.SetItemsProcessed(state.iterations() * kSolids);
}
// The explicit name replaces one that would contain the template argument; main looks the figure
// up under exactly this text.
BENCHMARK(BM_Baseline_Compare<false>)->Name("BM_Baseline_Compare")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Baseline_Compare<true>)
    ->Name("BM_Baseline_CompareInlined")
    ->Unit(benchmark::kMillisecond);

void BM_Equivalent(benchmark::State& state)
{
  // These settings are static and must match g_tol1 to g_tol3 and g_independent, or the two sides
  // would not be doing the same comparison.
  QENDXGvp::_Tol1GVP = QENDXGvp::_Tol2GVP = QENDXGvp::_Tol3GVP = 1.0;
  QENDXGvp::UseGVPforIndependentSurface(0);
  std::vector<QENDXGvp> refs, results;
  for (const Input& in : Inputs()) {
    refs.push_back(Gvp(Plain(in, 0.0)));
    results.push_back(Gvp(Plain(in, 0.4)));
  }
  for (auto _ : state) {
    int equivalent = 0;
    QENDXGvp errors;
    double d[6];
    for (int n = 0; n < kSolids; ++n) {
      const std::size_t i = static_cast<std::size_t>(n % kPool);
      equivalent += refs[i].Equivalent(results[i], 150.0, errors, d);
      benchmark::DoNotOptimize(d);
    }
    benchmark::DoNotOptimize(equivalent);
  }
  state.SetItemsProcessed(state.iterations() * kSolids);
}
BENCHMARK(BM_Equivalent)->Unit(benchmark::kMillisecond);

// "<library> <time>  baseline <baseline> <time>  ratio <library / baseline>" when both ran.
void PrintRatio(const korvanebench::RecordingReporter& reporter, const char* library,
                const char* baseline)
{
  const korvanebench::Figure* l = reporter.Find(library);
  const korvanebench::Figure* b = reporter.Find(baseline);
  // Prints nothing if either figure is missing, and guards the division against a baseline time
  // that is not positive.
  if (!l || !b || b->time <= 0.0) return;
  // Each time is shown in its own unit, while the ratio is formed from nanoseconds and so holds
  // even if the units differ.
  std::printf("%-18s %8.2f %s  baseline %-26s %8.2f %s  ratio %.2fx\n", library, l->time,
              l->UnitName(), baseline, b->time, b->UnitName(), l->Nanoseconds() / b->Nanoseconds());
}

} // namespace

int main(int argc, char** argv)
{
  korvanebench::RecordingReporter reporter(korvanebench::ConsoleOptions(argc, argv));
  benchmark::Initialize(&argc, argv);
  // Initialize has already taken out the flags it knows, so whatever is left over is an error, and
  // the program stops before measuring anything.
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  PrintRatio(reporter, "BM_ComposeSolids", "BM_Baseline_ComposeSolids");
  PrintRatio(reporter, "BM_Equivalent", "BM_Baseline_Compare");
  // The same library figure is set against the second baseline, which shows how much of the
  // difference comes from the function call itself.
  PrintRatio(reporter, "BM_Equivalent", "BM_Baseline_CompareInlined");
  benchmark::Shutdown();
  return 0;
}
