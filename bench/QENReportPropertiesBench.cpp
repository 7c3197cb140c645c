// Cost of the report's geometric comparison lines (PutMsgCheckProperties with twelve values, every
// piece present) beside writing the same bytes with fprintf: piece by piece with the same formats,
// and as one fprintf call per line. The labels of the baselines are taken from the catalog once,
// before the timing.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdio>
#include <string>

#include "KorvaneBenchSupport.h"
#include "QENMsgCatalog.h"
#include "QENReport.h"
#include "QENUnicodeString.h"

namespace
{

// Lines per iteration, in the library benchmark and in both baselines, so their times compare
// directly.
constexpr int kLines = 100000;

std::string TempBase(const char* name)
{
  return "/tmp/korvane-bench-" + std::to_string(::getpid()) + "-" + name;
}

// The twelve values of line i: distances, errors and percentages that change from line to line.
struct Values
{
  double v[12];
  explicit Values(int i)
  {
    const double f = 1.0 + (i % 977) * 0.001;
    for (int k = 0; k < 12; ++k) v[k] = f * (k + 1) * 0.01;
  }
};

// The labels the line uses, in the order of its pieces.
struct Labels
{
  std::string ok, ratio, area, shellArea, volume, length, centroid, centroidShell, centroidWire,
      box;
  Labels()
  {
    QENMsgCatalog c;
    c.LoadMsgCatalog("Report");
    // Copied into a std::string because the catalog object is local to this constructor, while the
    // labels are used long after it.
    const auto get = [&c](const char* key) { return std::string(c.GetCatalogMsg(key).Bytes()); };
    ok = get("QENReport.Msg.ValidationPropertiesOK");
    ratio = get("QENReport.Msg.ErrorRatio");
    area = get("QENReport.Msg.Area");
    shellArea = get("QENReport.Msg.ShellArea");
    volume = get("QENReport.Msg.SolidVolume");
    length = get("QENReport.Msg.Length");
    centroid = get("QENReport.Msg.Centroid");
    centroidShell = get("QENReport.Msg.CentroidShell");
    centroidWire = get("QENReport.Msg.CentroidWire");
    box = get("QENReport.Msg.BoundingBox");
  }
};

void BM_PutMsgCheckProperties(benchmark::State& state)
{
  const std::string base = TempBase("vp");
  for (auto _ : state) {
    state.PauseTiming();
    // Allocated by hand so that both opening and deleting the report fall in the paused parts of
    // the iteration.
    auto* report = new QENReport();
    report->InitReport(QENUnicodeString(base.c_str()), "model.stp", "");
    state.ResumeTiming();
    for (int i = 0; i < kLines; ++i) {
      // The values are computed inside the timing here and in the baselines alike, so their small
      // cost is on both sides of the ratio.
      const Values x(i);
      const double* v = x.v;
      // In the baselines' layout v[0] to v[2] are the millimetre distances of the three centroids,
      // v[3] to v[10] are percentages and v[11] is the distance of the box.
      report->PutMsgCheckProperties(1, v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7], v[8], v[9],
                                    v[10], v[11]);
    }
    // Flushing before the pause counts the writing of buffered lines in the time; the baselines
    // call fflush at the same point for the same reason.
    report->FlushReport();
    state.PauseTiming();
    delete report;
    state.ResumeTiming();
  }
  std::remove((base + ".rpt").c_str());
  state.SetItemsProcessed(state.iterations() * kLines);
}
// The minimum time becomes part of the benchmark's name as /min_time:0.500, and main looks the
// figures up by that full name. Changing it here means changing it there.
BENCHMARK(BM_PutMsgCheckProperties)->Unit(benchmark::kMillisecond)->MinTime(0.5);

// Writes kLines lines with write(file, labels, values) into a fresh file.
template <class WriteLine>
void FprintfBaseline(benchmark::State& state, const char* name, WriteLine write)
{
  // Read from the catalog once, before the loop, so no lookup is timed.
  const Labels l;
  const std::string path = TempBase(name) + ".txt";
  for (auto _ : state) {
    state.PauseTiming();
    std::FILE* f = std::fopen(path.c_str(), "w");
    state.ResumeTiming();
    for (int i = 0; i < kLines; ++i) {
      const Values x(i);
      // The writer's type is a template parameter, so the lambda is called directly and the
      // compiler can inline it; no function pointer adds to the baseline's cost.
      write(f, l, x.v);
    }
    std::fflush(f);
    state.PauseTiming();
    std::fclose(f);
    state.ResumeTiming();
  }
  std::remove(path.c_str());
  state.SetItemsProcessed(state.iterations() * kLines);
}

// Ten fprintf calls make up one line, one for each label, which shows what formatting piece by
// piece costs.
void BM_Baseline_FprintfPieces(benchmark::State& state)
{
  FprintfBaseline(state, "vp-pieces", [](std::FILE* f, const Labels& l, const double* v) {
    std::fprintf(f, "  %s", l.ok.c_str());
    std::fprintf(f, "%s ", l.ratio.c_str());
    std::fprintf(f, "%s%lf%% - ", l.area.c_str(), v[3]);
    std::fprintf(f, "%s%lf%% - ", l.shellArea.c_str(), v[4]);
    std::fprintf(f, "%s%lf%% - ", l.volume.c_str(), v[5]);
    std::fprintf(f, "%s%lf%% - ", l.length.c_str(), v[6]);
    std::fprintf(f, "%s%lf%% / %lfmm - ", l.centroid.c_str(), v[7], v[0]);
    std::fprintf(f, "%s%lf%% / %lfmm - ", l.centroidShell.c_str(), v[8], v[1]);
    std::fprintf(f, "%s%lf%% / %lfmm - ", l.centroidWire.c_str(), v[9], v[2]);
    // The last piece ends the line with a newline in place of the dash.
    std::fprintf(f, "%s%lf%% / %lfmm\n", l.box.c_str(), v[10], v[11]);
  });
}
BENCHMARK(BM_Baseline_FprintfPieces)->Unit(benchmark::kMillisecond)->MinTime(0.5);

// Writes the same bytes as the version in pieces but parses one format string per line, so the two
// differ only in the number of calls. A change to the layout has to be made in both.
void BM_Baseline_FprintfLine(benchmark::State& state)
{
  FprintfBaseline(state, "vp-line", [](std::FILE* f, const Labels& l, const double* v) {
    std::fprintf(f,
                 "  %s%s %s%lf%% - %s%lf%% - %s%lf%% - %s%lf%% - %s%lf%% / %lfmm - %s%lf%% / "
                 "%lfmm - %s%lf%% / %lfmm - %s%lf%% / %lfmm\n",
                 l.ok.c_str(), l.ratio.c_str(), l.area.c_str(), v[3], l.shellArea.c_str(), v[4],
                 l.volume.c_str(), v[5], l.length.c_str(), v[6], l.centroid.c_str(), v[7], v[0],
                 l.centroidShell.c_str(), v[8], v[1], l.centroidWire.c_str(), v[9], v[2],
                 l.box.c_str(), v[10], v[11]);
  });
}
BENCHMARK(BM_Baseline_FprintfLine)->Unit(benchmark::kMillisecond)->MinTime(0.5);

} // namespace

int main(int argc, char** argv)
{
  return korvanebench::RunBenchmarks(argc, argv, [](const korvanebench::RecordingReporter& r) {
    const korvanebench::Figure* l = r.Find("BM_PutMsgCheckProperties/min_time:0.500");
    for (const char* name :
         {"BM_Baseline_FprintfPieces/min_time:0.500", "BM_Baseline_FprintfLine/min_time:0.500"})
    {
      const korvanebench::Figure* b = r.Find(name);
      // A benchmark that was filtered out has no figure, so its comparison is left out; the other
      // baseline is still printed.
      if (l && b && b->time > 0.0)
        std::printf("%d comparison lines: library %.2f %s, %s %.2f %s, ratio %.2fx\n", kLines,
                    l->time, l->UnitName(), name, b->time, b->UnitName(),
                    l->Nanoseconds() / b->Nanoseconds());
    }
  });
}
