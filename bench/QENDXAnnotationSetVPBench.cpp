// Annotation sets: 100,000 tessellated annotations with 10 input geometry identifiers each, filled
// (computed and read values), mapped to their output geometry, measured and compared, beside the
// same work done by hand on std::unordered_map and std::vector. Neighbouring annotations share
// half their geometry, so every output geometry carries two annotations. Both sides ask the same
// in-memory data mapping for the output identifiers. A second benchmark times GetAllGeomID
// (building the geometry map and listing it) for growing numbers of annotations.
#include <benchmark/benchmark.h>

#include <malloc.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "KorvaneBenchSupport.h"
#include "QENDXAnnotationSetVP.h"
#include "QENDXApplicativeDataMapping.h"

namespace
{

// Times an annotation registry against a hand-written equivalent on the same generated records,
// and separately times the step that builds and lists its geometry map. Names and geometry come
// from one static Input, which each benchmark fetches before its timed loop so that making it is
// not measured. The library benchmarks install a local OffsetMapping as the process-wide mapping
// before the loop and clear it afterwards, while the baseline calls its own mapping directly. The
// recorded figures reach PrintRatios by benchmark name, so a renamed benchmark must be renamed
// there too.
constexpr int kRecords = 100000;
constexpr int kGeometryPerRecord = 10;
constexpr int kOutputOffset = 1000000;

// Input geometry j is output geometry kOutputOffset + j.
class OffsetMapping : public QENDXApplicativeDataMapping
{
public:
  // Accepts and drops the identifiers: the output is computed from the input, so there is nothing
  // to keep.
  HRESULT StoreInputID(int, const QENRawCollint*, const QENRawCollint*) override { return S_OK; }
  // Appends one identifier and one kind without emptying the lists, so a caller that reuses them
  // must clear them first. Input 7 gives 1000007; the largest input, 5 * 99999 + 9 = 500004, stays
  // below the offset, so input and output ranges do not overlap.
  HRESULT LocateInputID(int inputId, QENRawCollint& outputIds, QENRawCollint& outputKinds) override
  {
    outputIds.Append(kOutputOffset + inputId);
    outputKinds.Append(0);
    return S_OK;
  }
  HRESULT LocateInputID(int, LocateElembyZRMID*& located) override
  {
    located = nullptr;
    return E_NOTIMPL;
  }
};

// The input geometry of every record (record i: 5i .. 5i+9) and the names, made once.
struct Input
{
  std::vector<int> geometry;
  std::vector<std::string> names;
  explicit Input(int records)
  {
    // The cast comes before the product, so the multiplication is done in std::size_t rather than
    // int.
    geometry.resize(static_cast<std::size_t>(records) * kGeometryPerRecord);
    names.resize(static_cast<std::size_t>(records));
    for (int i = 0; i < records; ++i) {
      // Record 0 gets 0..9 and record 1 gets 5..14, so 5..9 belong to both. With n records there
      // are 5n + 5 distinct identifiers, and the first five and last five of them have a single
      // owner.
      for (int k = 0; k < kGeometryPerRecord; ++k)
        geometry[static_cast<std::size_t>(i) * kGeometryPerRecord + k] = 5 * i + k;
      names[static_cast<std::size_t>(i)] = "Note " + std::to_string(i);
    }
  }
  // Points into the shared vector, which keeps its size after construction, so hand-written
  // records can hold the pointer without copying.
  int* GeometryOf(int i)
  {
    return geometry.data() + static_cast<std::size_t>(i) * kGeometryPerRecord;
  }
};

Input& SharedInput()
{
  static Input input(kRecords);
  return input;
}

// Fills a registry with records 0..records-1.
void Fill(QENDXAnnotationSetVP& set, Input& input, int records)
{
  const QENUnicodeString type("TessellatedAnnotation");
  for (int i = 0; i < records; ++i) {
    void* element = nullptr;
    set.CreateNewFTAVP(i, element,
                       QENUnicodeString(input.names[static_cast<std::size_t>(i)].c_str()), type,
                       QENFTATessellated);
    // Only x varies with the record; the same centroid and face point go in as computed and as
    // read, so those differences are zero.
    double centroid[3] = {1.0 * i, 2.0, 3.0};
    double face[3] = {1.0 * i, 2.0, 3.5};
    set.AddComputed_FTATess_VP(i, 24, 8, centroid, 12.5, 40.0, face);
    int* geometry = input.GeometryOf(i);
    // The read length is 0.0005 above the computed 40.0, a small non-zero difference for the
    // comparison to find. The affected totals come to 100 for area and 40 for length.
    set.AddRead_FTATess_VP(i, kGeometryPerRecord, geometry, 24, 8, centroid, 12.5, 40.0005, face,
                           10.0 * kGeometryPerRecord, 4.0 * kGeometryPerRecord);
  }
}

void BM_AnnotationSet_FillAndCompare(benchmark::State& state)
{
  Input& input = SharedInput();
  OffsetMapping mapping;
  QENDXApplicativeDataMapping::SetInstance(&mapping);
  for (auto _ : state) {
    // Creation and deletion sit inside the timed loop, as the baseline's HandSet is also built and
    // destroyed there.
    QENDXAnnotationSetVP* set = QENDXAnnotationSetVP::CreateInstance();
    Fill(*set, input, kRecords);
    QENRawCollint ids;
    // The identifiers can be listed only once the records are in, and the affected amounts must be
    // added before the comparison that uses them.
    set->GetAllGeomID(ids);
    for (const int id : ids) set->UpdateComputedAffectedGeoVP(id, 5.0, 2.0, 1);
    set->CompareAllFTAVP(nullptr);
    benchmark::DoNotOptimize(QENDXAnnotationSetVP::_VP_FTA_Status);
    QENDXAnnotationSetVP::DeleteCurrentInstance();
  }
  // The mapping lives in this stack frame, so the process-wide pointer is cleared before the
  // function returns.
  QENDXApplicativeDataMapping::SetInstance(nullptr);
  QENDXAnnotationSetVP::InitLastMaxError();
}
BENCHMARK(BM_AnnotationSet_FillAndCompare)->Unit(benchmark::kMillisecond);

// ---- the same by hand ---------------------------------------------------------------------------

struct HandRecord
{
  int id;
  void* element;
  std::string name, type;
  int computedFacets, computedSegments, readFacets, readSegments;
  double computedCentroid[3], computedFace[3], readCentroid[3], readFace[3];
  double computedArea, computedLength, readArea, readLength;
  // Start at zero because the amounts of each touched geometry are added up here.
  double computedAffectedArea = 0, computedAffectedLength = 0;
  double readAffectedArea, readAffectedLength;
  const int* geometry;
  int geometryCount;
};

struct HandSet
{
  // Owns the records. Each sits behind a unique_ptr, so the raw pointers in the other containers
  // stay valid when the table rehashes.
  std::unordered_map<int, std::unique_ptr<HandRecord>> records;
  std::vector<HandRecord*> graphical;
  // Gives the position of an output identifier in the geometry vector, which keeps the order of
  // first appearance.
  std::unordered_map<int, std::size_t> geometryIndex;
  std::vector<std::pair<int, std::vector<HandRecord*>>> geometry;
  std::string maxNames[5];
  double maxValues[5] = {};
  // -1 until a record is compared, 1 while all compared so far have passed, 0 from the first
  // failure on.
  int status = -1;

  void Offer(int slot, const HandRecord& r, double value)
  {
    // An equal value replaces the stored one, so the last record with the largest difference is
    // named, and a difference of zero still sets a name.
    if (value < 0 || value < maxValues[slot]) return;
    maxValues[slot] = value;
    maxNames[slot] = "#" + std::to_string(r.id);
  }
};

double MaxDifference(const double* a, const double* b, double tolerance, bool& passes)
{
  double largest = 0;
  for (int i = 0; i < 3; ++i) {
    const double d = std::fabs(a[i] - b[i]);
    // The flag is only ever cleared, so one flag can collect several calls. Written as a negation,
    // the test also fails a NaN difference.
    if (!(d < tolerance)) passes = false;
    largest = std::max(largest, d);
  }
  return largest;
}

void BM_Baseline_HandWritten(benchmark::State& state)
{
  Input& input = SharedInput();
  OffsetMapping mapping;
  for (auto _ : state) {
    HandSet set;
    for (int i = 0; i < kRecords; ++i) {
      auto r = std::make_unique<HandRecord>();
      r->id = i;
      r->element = nullptr;
      r->name = input.names[static_cast<std::size_t>(i)];
      r->type = "TessellatedAnnotation";
      r->computedFacets = r->readFacets = 24;
      r->computedSegments = r->readSegments = 8;
      const double centroid[3] = {1.0 * i, 2.0, 3.0};
      const double face[3] = {1.0 * i, 2.0, 3.5};
      std::copy(centroid, centroid + 3, r->computedCentroid);
      std::copy(centroid, centroid + 3, r->readCentroid);
      std::copy(face, face + 3, r->computedFace);
      std::copy(face, face + 3, r->readFace);
      r->computedArea = r->readArea = 12.5;
      r->computedLength = 40.0;
      r->readLength = 40.0005;
      r->readAffectedArea = 10.0 * kGeometryPerRecord;
      r->readAffectedLength = 4.0 * kGeometryPerRecord;
      r->geometry = input.GeometryOf(i);
      r->geometryCount = kGeometryPerRecord;
      // The raw pointer must be taken before the next line moves ownership into the table.
      set.graphical.push_back(r.get());
      set.records.emplace(i, std::move(r));
    }
    QENRawCollint outputs, kinds;
    for (HandRecord* r : set.graphical)
      for (int k = 0; k < r->geometryCount; ++k) {
        // LocateInputID appends, so without clearing, the outputs of earlier geometry would be
        // handled again.
        outputs.RemoveAll();
        kinds.RemoveAll();
        mapping.LocateInputID(r->geometry[k], outputs, kinds);
        for (const int output : outputs) {
          // Offers the next free position; if the output is already known, the old position comes
          // back. Output 1000005 gets position 5 from record 0, and record 1 finds it again and
          // joins the same list.
          const auto [it, inserted] = set.geometryIndex.emplace(output, set.geometry.size());
          if (inserted) set.geometry.emplace_back(output, std::vector<HandRecord*>());
          auto& list = set.geometry[it->second].second;
          // Records are handled one at a time, so checking the last entry is enough to keep a
          // record from being listed twice.
          if (list.empty() || list.back() != r) list.push_back(r);
        }
      }
    std::vector<int> ids;
    for (const auto& g : set.geometry) ids.push_back(g.first);
    for (const int id : ids)
      for (HandRecord* r : set.geometry[set.geometryIndex.at(id)].second) {
        // Each record is reached through its ten geometries, so it collects 10 * 5.0 = 50 of area
        // and 10 * 2.0 = 20 of length.
        r->computedAffectedArea += 5.0;
        r->computedAffectedLength += 2.0;
      }
    for (HandRecord* r : set.graphical) {
      bool passes = true;
      const double c = MaxDifference(r->readCentroid, r->computedCentroid, 0.001, passes);
      const double f = MaxDifference(r->readFace, r->computedFace, 0.001, passes);
      const double length = std::fabs(r->readLength - r->computedLength);
      // Areas and affected amounts are compared as percentages of the read value, while lengths
      // and points use absolute differences. An affected area of 50 against a read 100 gives 50
      // percent.
      const double area = std::fabs(r->readArea - r->computedArea) / r->readArea * 100;
      const double affectedArea =
          std::fabs(r->readAffectedArea - r->computedAffectedArea) / r->readAffectedArea * 100;
      const double affectedLength = std::fabs(r->readAffectedLength - r->computedAffectedLength) /
                                    r->readAffectedLength * 100;
      if (!(length < 0.001) || !(area < 0.01) || r->readSegments != r->computedSegments ||
          r->readFacets != r->computedFacets || !(affectedArea < 5) || !(affectedLength < 5))
        passes = false;
      set.Offer(0, *r, length);
      set.Offer(1, *r, c);
      set.Offer(2, *r, area);
      set.Offer(3, *r, f);
      set.Offer(4, *r, std::max(affectedArea, affectedLength));
      // Once the status is 0, later passing records cannot raise it again.
      if (set.status != 0) set.status = passes ? 1 : 0;
    }
    benchmark::DoNotOptimize(set.status);
  }
}
BENCHMARK(BM_Baseline_HandWritten)->Unit(benchmark::kMillisecond);

// GetAllGeomID on a freshly filled registry (the first call builds the geometry map); the filling
// and the release are not timed.
void BM_GetAllGeomID(benchmark::State& state)
{
  Input& input = SharedInput();
  const int records = static_cast<int>(state.range(0));
  OffsetMapping mapping;
  QENDXApplicativeDataMapping::SetInstance(&mapping);
  for (auto _ : state) {
    state.PauseTiming();
    // A new registry for each pass, since a second call on the same one would find the map already
    // built.
    auto* set = new QENDXAnnotationSetVP();
    Fill(*set, input, records);
    QENRawCollint ids;
    state.ResumeTiming();
    set->GetAllGeomID(ids);
    benchmark::DoNotOptimize(ids.Size());
    state.PauseTiming();
    set->Release();
    // Give the freed memory back now: otherwise glibc consolidates it inside the next timed call.
    malloc_trim(0);
    // The timer must be running again when the loop comes round, because the next pass begins by
    // pausing it.
    state.ResumeTiming();
  }
  QENDXApplicativeDataMapping::SetInstance(nullptr);
  // Supplies the n for the linear fit requested by Complexity below.
  state.SetComplexityN(records);
}
BENCHMARK(BM_GetAllGeomID)
    ->Arg(10000)
    ->Arg(30000)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);

void PrintRatios(const korvanebench::RecordingReporter& reporter)
{
  // A figure is null when its benchmark was filtered out or failed, and then its line is left out.
  // Both of these report milliseconds, so their times divide directly.
  const korvanebench::Figure* l = reporter.Find("BM_AnnotationSet_FillAndCompare");
  const korvanebench::Figure* b = reporter.Find("BM_Baseline_HandWritten");
  if (l && b && b->time > 0.0)
    std::printf("fill, map, measure and compare %d annotations: library %.1f %s, by hand %.1f %s, "
                "ratio %.2fx\n",
                kRecords, l->time, l->UnitName(), b->time, b->UnitName(), l->time / b->time);
  // The argument is part of the run name, so these strings must follow the Arg values above.
  const korvanebench::Figure* small = reporter.Find("BM_GetAllGeomID/10000");
  const korvanebench::Figure* large = reporter.Find("BM_GetAllGeomID/100000");
  if (small && large && small->time > 0.0)
    std::printf("GetAllGeomID: 10,000 annotations %.2f %s, 100,000 %.2f %s: %.1fx the time for 10x "
                "the annotations\n",
                small->time, small->UnitName(), large->time, large->UnitName(),
                large->Nanoseconds() / small->Nanoseconds());
}

} // namespace

int main(int argc, char** argv) { return korvanebench::RunBenchmarks(argc, argv, PrintRatios); }
