// Cost of accumulating a model's points into QENExchangeBoundingBoxServices (one call across the
// library boundary per point) beside a hand-written loop that keeps the same six limits and the
// largest squared distance to the origin. Workload: 10 million points (240 MB) of a fixed
// pseudo-random cloud, read in order as a translator walks a mesh's vertices.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <vector>

#include "KorvaneBenchSupport.h"
#include "QENExchangeBoundingBoxServices.h"

namespace
{

constexpr std::size_t kPoints = 10'000'000;

// Three doubles without padding, 24 bytes a point.
struct Point
{
  double x, y, z;
};

// The cloud is built on the first call and then shared, so both benchmarks read the same points
// from the same memory.
const std::vector<Point>& Cloud()
{
  static const std::vector<Point> cloud = [] {
    std::vector<Point> points(kPoints);
    // The seed is fixed, so each run gets the same cloud. It must not be zero, because shifts and
    // exclusive-ors of zero give zero for ever.
    std::uint64_t s = 0x9E3779B97F4A7C15ull;
    const auto next = [&s] {
      s ^= s << 13;
      s ^= s >> 7;
      s ^= s << 17;
      // The shift keeps the top 53 bits, which a double holds exactly, and the divisor is 2 to the
      // 53rd, giving [0, 1). A shifted value of 2 to the 52nd gives 0.5, and so the coordinate 0.
      return static_cast<double>(s >> 11) / 9007199254740992.0 * 2000.0 - 1000.0; // [-1000, 1000)
    };
    // A braced list is evaluated from left to right, so x, y and z take successive draws in that
    // order.
    for (Point& p : points) p = {next(), next(), next()};
    return points;
  }();
  return cloud;
}

void BM_Baseline_MinMaxLoop(benchmark::State& state)
{
  const std::vector<Point>& cloud = Cloud();
  for (auto _ : state) {
    // The limits start at the first point rather than at zero, which would wrongly widen the box
    // of a cloud lying away from the origin. This needs at least one point.
    double lo[3] = {cloud[0].x, cloud[0].y, cloud[0].z};
    double hi[3] = {lo[0], lo[1], lo[2]};
    double farthest = 0.0;
    for (const Point& p : cloud) {
      lo[0] = std::min(lo[0], p.x);
      lo[1] = std::min(lo[1], p.y);
      lo[2] = std::min(lo[2], p.z);
      hi[0] = std::max(hi[0], p.x);
      hi[1] = std::max(hi[1], p.y);
      hi[2] = std::max(hi[2], p.z);
      // No square root is taken, since squares order the points the same way; (3, 4, 0) gives 25.
      const double d = p.y * p.y + p.x * p.x + p.z * p.z;
      if (d > farthest) farthest = d;
    }
    // Without these the compiler could drop the loop, as nothing else reads its results.
    benchmark::DoNotOptimize(lo);
    benchmark::DoNotOptimize(hi);
    benchmark::DoNotOptimize(farthest);
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * kPoints));
}
BENCHMARK(BM_Baseline_MinMaxLoop)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_AddNew3DPoint(benchmark::State& state)
{
  const std::vector<Point>& cloud = Cloud();
  QENExchangeBoundingBoxServices box;
  for (auto _ : state) {
    // One object serves all iterations, so it is reset before each pass.
    box.ResetBoundingBox();
    for (const Point& p : cloud) box.AddNew3DPoint(p.x, p.y, p.z);
    double xmin, xmax, ymin, ymax, zmin, zmax, farthest;
    box.GetBoundingBoxExtremities(xmin, xmax, ymin, ymax, zmin, zmax);
    box.GetMaxDistanceToOrigin(farthest);
    benchmark::DoNotOptimize(xmin);
    benchmark::DoNotOptimize(farthest);
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * kPoints));
}
BENCHMARK(BM_AddNew3DPoint)->Unit(benchmark::kMillisecond)->UseRealTime();

void PrintRatio(const korvanebench::RecordingReporter& reporter)
{
  const korvanebench::Figure* l = reporter.Find("BM_AddNew3DPoint/real_time");
  const korvanebench::Figure* b = reporter.Find("BM_Baseline_MinMaxLoop/real_time");
  if (!l || !b || b->time <= 0.0) return;
  // Both times are in milliseconds, so they divide directly. Over 10 million points, 50 ms is 5 ns
  // a point.
  std::printf(
      "%zu points: library %.1f ms (%.2f ns/point), hand-written loop %.1f ms (%.2f ns/point), "
      "ratio %.2fx\n",
      kPoints, l->time, l->Nanoseconds() / kPoints, b->time, b->Nanoseconds() / kPoints,
      l->time / b->time);
}

} // namespace

int main(int argc, char** argv)
{
  // Built before Initialize, which removes the flags it recognises from argv, so that
  // ConsoleOptions still sees the whole command line.
  korvanebench::RecordingReporter reporter(korvanebench::ConsoleOptions(argc, argv));
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  Cloud(); // made before the first timing
  benchmark::RunSpecifiedBenchmarks(&reporter);
  PrintRatio(reporter);
  benchmark::Shutdown();
  return 0;
}
