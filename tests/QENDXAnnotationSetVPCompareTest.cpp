// QENDXAnnotationSetVP comparison: verdicts at and around each tolerance, statuses and largest
// errors over a run, the global counts, and the report and error-log lines (golden files).
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "QENDXAnnotationSetVP.h"
#include "QENDXGvp.h"
#include "QENErrTool.h"
#include "QENExchangeErr.h"
#include "QENFakeAnnotations.h"
#include "QENGolden.h"
#include "QENMsgCatalog.h"
#include "QENReport.h"
#include "QENReportingEnv.h"
#include "QENTestScopes.h"

namespace
{

using qentest::FakeDataMapping;
using qentest::FakeSemanticPMI;
using qentest::FakeValidationProperties;
using qentest::MaskedReport;
using qentest::MatchesGolden;
using qentest::ReadFile;
using qentest::ScopedEnv;
using qentest::TempDir;
using Set = QENDXAnnotationSetVP;

void ResetClassState()
{
  Set::InitLastMaxError();
  Set::_TolCentroid = 0.001;
  Set::_TolArea = 0.01;
  Set::_TolAffectedGeo = 5.0;
  Set::SetIsExactPlusTessInputFileWithTessImport(false);
  QENDXGvp::InitLastGeometricProperties();
}

std::vector<std::string> MaxErrorNames()
{
  QENUnicodeString names[Set::MaxErrorSlots];
  Set::GetLastMaxError(names, nullptr);
  std::vector<std::string> out;
  for (const auto& n : names) out.emplace_back(n.ConvertToChar());
  return out;
}

double MaxErrorValue(int slot)
{
  double values[Set::MaxErrorSlots];
  Set::GetLastMaxError(nullptr, values);
  return values[slot];
}

class QENDXAnnotationSetVPCompareTest : public ::testing::Test
{
protected:
  void SetUp() override { ResetClassState(); }
  void TearDown() override { ResetClassState(); }

  // A record named "A<id>" on a fresh set.
  void Create(Set& set, int id, QENFTAKind kind, const char* type = "Annotation")
  {
    void* element = nullptr;
    const std::string name = std::string("A") + std::to_string(id);
    ASSERT_EQ(set.CreateNewFTAVP(id, element, name.c_str(), type, kind), S_OK);
  }
};

// ---- record verdicts ----------------------------------------------------------------------------

// One tessellated record: read values against computed ones, with the initial tolerances unless
// a case changes them.
struct TessCase
{
  const char* what;
  double readCentroidZ, computedCentroidZ;
  double readArea, computedArea;
  double readLength, computedLength;
  double readSegments, computedSegments; // whole numbers
  double readFacets, computedFacets;
  double readAffectedArea, computedAffectedArea;
  bool exactPlusTess;
  int verdict;
};

TEST_F(QENDXAnnotationSetVPCompareTest, TessellatedVerdictsAtAndAroundEachTolerance)
{
  const double u = -1; // not given
  const TessCase cases[] = {
      {"all equal", 3, 3, 100, 100, 10, 10, 10, 10, 4, 4, 20, 20, false, 1},
      {"centroid 0.0005 off", 3, 3.0005, u, u, u, u, u, u, u, u, u, 0, false, 1},
      {"centroid 0.002 off", 3, 3.002, u, u, u, u, u, u, u, u, u, 0, false, 0},
      {"area 0.005 %", 3, 3, 100, 100.005, u, u, u, u, u, u, u, 0, false, 1},
      {"area 0.02 %", 3, 3, 100, 100.02, u, u, u, u, u, u, u, 0, false, 0},
      {"area not read", 3, 3, u, 5, u, u, u, u, u, u, u, 0, false, 1},
      {"length 0.0005 off", 3, 3, u, u, 10, 10.0005, u, u, u, u, u, 0, false, 1},
      {"length 0.002 off", 3, 3, u, u, 10, 10.002, u, u, u, u, u, 0, false, 0},
      {"length not computed", 3, 3, u, u, 10, u, u, u, u, u, u, 0, false, 0},
      {"segments differ", 3, 3, u, u, u, u, 10, 11, u, u, u, 0, false, 0},
      {"segments read 0", 3, 3, u, u, u, u, 0, 11, u, u, u, 0, false, 1},
      {"segments not computed", 3, 3, u, u, u, u, 10, -1, u, u, u, 0, false, 0},
      {"facets differ", 3, 3, u, u, u, u, u, u, 4, 3, u, 0, false, 0},
      {"affected 4.9 %", 3, 3, u, u, u, u, u, u, u, u, 100, 104.9, false, 1},
      {"affected 5 %", 3, 3, u, u, u, u, u, u, u, u, 100, 105, false, 0},
      {"affected 50 %, exact plus tess", 3, 3, u, u, u, u, u, u, u, u, 100, 50, true, 1},
      {"nothing affected", 3, 3, u, u, u, u, u, u, u, u, 100, 0, false, 0},
  };
  for (const TessCase& c : cases) {
    SCOPED_TRACE(c.what);
    ResetClassState();
    Set::SetIsExactPlusTessInputFileWithTessImport(c.exactPlusTess);
    Set set;
    Create(set, 1, QENFTATessellated);
    double read[3] = {1, 2, c.readCentroidZ};
    double computed[3] = {1, 2, c.computedCentroidZ};
    int* none = nullptr;
    ASSERT_EQ(set.AddComputed_FTATess_VP(1, static_cast<int>(c.computedFacets),
                                         static_cast<int>(c.computedSegments), computed,
                                         c.computedArea, c.computedLength, nullptr),
              S_OK);
    ASSERT_EQ(set.AddRead_FTATess_VP(1, 0, none, static_cast<int>(c.readFacets),
                                     static_cast<int>(c.readSegments), read, c.readArea,
                                     c.readLength, nullptr, c.readAffectedArea, -1),
              S_OK);
    if (c.computedAffectedArea > 0) {
      // Affected area comes from the geometry the annotation lies on.
      set.GetFTAVP(1)->computedAffectedArea = c.computedAffectedArea;
    }
    ASSERT_EQ(set.CompareAllFTAVP(nullptr), S_OK);
    // No read global counts: the graphical status is back to "nothing compared" unless it failed.
    EXPECT_EQ(Set::_VP_FTA_Status, c.verdict == 1 ? -1 : 0);
    EXPECT_EQ(Set::_VP_FTASem_Status, -1);
  }
}

TEST_F(QENDXAnnotationSetVPCompareTest, LargestErrorsTakeTheRecordThatSetThem)
{
  Set set;
  Create(set, 4, QENFTAPolyline);
  Create(set, 5, QENFTAPolyline);
  Create(set, 6, QENFTAPolyline); // computed centroid and length unset
  Create(set, 7, QENFTASemantic);
  set.AddRead_GlobalFTAGraphic_VP(3, -1); // keep the graphical status
  set.AddComputed_GlobalFTAGraphic_VP(3, -1);
  int* none = nullptr;
  double read[3] = {1, 2, 3};
  double c4[3] = {1, 2, 3.002};
  double c5[3] = {1.001, 2, 3};
  set.AddComputed_FTAPolyline_VP(4, c4, 20.5);
  set.AddRead_FTAPolyline_VP(4, 0, none, read, 20, 10, -1);
  set.AddComputed_FTAPolyline_VP(5, c5, 20.25);
  set.AddRead_FTAPolyline_VP(5, 0, none, read, 20, -1, 8);
  set.AddRead_FTAPolyline_VP(6, 0, none, read, 50, -1, -1);
  set.GetFTAVP(7)->readAffectedArea = 40;
  set.GetFTAVP(7)->readFlag = true;
  set.GetFTAVP(7)->computedAffectedArea = 30;
  ASSERT_EQ(set.CompareAllFTAVP(nullptr), S_OK);

  EXPECT_EQ(Set::_VP_FTA_Status, 0);
  EXPECT_EQ(Set::_VP_FTASem_Status, 0);
  // Slot 0 length: #4 (0.5) beats #5 (0.25); #6 compared a read length with none computed and
  // stays out, as does its centroid difference (the largest finite double).
  const std::vector<std::string> expected = {"#4", "#4", "", "", "#5", "#7", ""};
  EXPECT_EQ(MaxErrorNames(), expected);
  EXPECT_DOUBLE_EQ(MaxErrorValue(0), 0.5);
  EXPECT_NEAR(MaxErrorValue(1), 0.002, 1e-12);
  EXPECT_DOUBLE_EQ(MaxErrorValue(4), 100.0); // #4 affected area 10 read, 0 computed
  EXPECT_DOUBLE_EQ(MaxErrorValue(5), 25.0);
}

// The face centroid follows the same rule as the centroid: read against an unset computed one, the
// record fails but offers nothing to its slot.
TEST_F(QENDXAnnotationSetVPCompareTest, AnUnsetComputedFaceCentroidStaysOutOfTheLargestErrors)
{
  Set set;
  Create(set, 3, QENFTATessellated);
  Create(set, 4, QENFTATessellated);
  double p[3] = {1, 2, 3};
  double q[3] = {1, 2, 3.5};
  int* none = nullptr;
  set.AddComputed_FTATess_VP(3, -1, -1, p, -1, -1, q);
  set.AddRead_FTATess_VP(3, 0, none, -1, -1, p, -1, -1, p, -1, -1);
  set.AddComputed_FTATess_VP(4, -1, -1, p, -1, -1, nullptr);
  set.AddRead_FTATess_VP(4, 0, none, -1, -1, p, -1, -1, p, -1, -1);
  set.AddRead_GlobalFTAGraphic_VP(2, -1); // keep the graphical status
  set.AddComputed_GlobalFTAGraphic_VP(2, -1);
  ASSERT_EQ(set.CompareAllFTAVP(nullptr), S_OK);
  EXPECT_EQ(Set::_VP_FTA_Status, 0);
  EXPECT_EQ(MaxErrorNames()[3], "#3");
  EXPECT_DOUBLE_EQ(MaxErrorValue(3), 0.5);
}

TEST_F(QENDXAnnotationSetVPCompareTest, EqualErrorsGoToTheLaterRecord)
{
  Set set;
  Create(set, 1, QENFTAPolyline);
  Create(set, 2, QENFTAPolyline);
  int* none = nullptr;
  double p[3] = {0, 0, 0};
  for (int id : {1, 2}) {
    set.AddComputed_FTAPolyline_VP(id, p, 10.5);
    set.AddRead_FTAPolyline_VP(id, 0, none, p, 10, -1, -1);
  }
  set.CompareAllFTAVP(nullptr);
  EXPECT_EQ(MaxErrorNames()[0], "#2");
  EXPECT_EQ(MaxErrorNames()[1], "#2"); // 0 >= 0
}

TEST_F(QENDXAnnotationSetVPCompareTest, CaptureVerdicts)
{
  struct Case
  {
    const char* what;
    int readCount, computedCount;
    double readArea, readLength; // visible
    double computedArea, computedLength;
    bool listsVisible;
    bool exactPlusTess;
    int verdict;
  };
  const Case cases[] = {
      {"count differs, no visible error", 3, 2, 50, 20, 50, 20, true, false, 0},
      {"nothing read but the flag", -1, 2, -1, -1, 0, 0, true, false, 1},
      {"count equal, visible 4 %", 2, 2, 50, 20, 52, 20, true, false, 1},
      {"visible length 5 %", 2, 2, 50, 20, 50, 21, true, false, 0},
      {"exact plus tess still judged", -1, -1, 50, 20, 100, 20, true, true, 0},
      {"whole model visible", -1, -1, 1000, 100, 0, 0, false, false, 1},
      {"whole model, 10 % off", -1, -1, 1100, 100, 0, 0, false, false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ResetClassState();
    // The model: 1000 mm2 of solids and 100 mm of wires.
    QENDXGvp::ComposeLastGeometricProperties(1000.0, 1, nullptr);
    QENDXGvp::ComposeLastGeometricProperties(100.0, 0, nullptr);
    Set::SetIsExactPlusTessInputFileWithTessImport(c.exactPlusTess);
    Set set;
    Create(set, 1, QENFTACapture);
    int* none = nullptr;
    set.AddComputed_Capture_VP(1, c.computedCount);
    set.AddRead_Capture_VP(1, c.readCount, 0, none, c.readArea, c.readLength, c.listsVisible);
    QENDXAnnotationVP* r = set.GetFTAVP(1);
    r->computedAffectedArea = c.computedArea;
    r->computedAffectedLength = c.computedLength;
    set.AddRead_GlobalFTAGraphic_VP(0, -1); // keep the graphical status
    set.AddComputed_GlobalFTAGraphic_VP(0, -1);
    ASSERT_EQ(set.CompareAllFTAVP(nullptr), S_OK);
    EXPECT_EQ(Set::_VP_FTA_Status, c.verdict);
    EXPECT_EQ(MaxErrorNames()[6], "A1");
    if (!c.listsVisible) {
      EXPECT_EQ(r->computedAffectedArea, 1000.0);
      EXPECT_EQ(r->computedAffectedLength, 100.0);
    }
  }
}

// A capture that does not list its visible geometry sees the whole model: its solids and its
// shells, each counted once, whichever way the shells are validated.
TEST_F(QENDXAnnotationSetVPCompareTest, AWholeModelCaptureSeesSolidsAndShellsOnce)
{
  const unsigned char mode = QENDXGvp::GVPforIndependentSurfaceUsed();
  for (const unsigned char independent : {0, 1}) {
    SCOPED_TRACE(independent ? "independent surfaces" : "shells in the area");
    ResetClassState();
    QENDXGvp::UseGVPforIndependentSurface(independent);
    const double c[3] = {1, 2, 3};
    QENDXGvp::ComposeLastGeometricProperties(10.0, 600.0, c, nullptr, nullptr); // a solid
    QENDXGvp::ComposeLastGeometricProperties(400.0, c, nullptr, nullptr);       // a shell
    Set set;
    Create(set, 1, QENFTACapture);
    int* none = nullptr;
    set.AddRead_Capture_VP(1, -1, 0, none, 1000.0, -1, false);
    ASSERT_EQ(set.CompareAllFTAVP(nullptr), S_OK);
    EXPECT_DOUBLE_EQ(set.GetFTAVP(1)->computedAffectedArea, 1000.0);
    EXPECT_EQ(MaxErrorValue(6), 0.0);
  }
  QENDXGvp::UseGVPforIndependentSurface(mode);
}

// ---- statuses over a run ------------------------------------------------------------------------

TEST_F(QENDXAnnotationSetVPCompareTest, AFailureNeverLeavesTheRun)
{
  int* none = nullptr;
  double read[3] = {0, 0, 0};
  double off[3] = {0, 0, 1};
  const auto compareOne = [&](double* computed, bool globalCounts) {
    Set set;
    Create(set, 1, QENFTAPolyline);
    set.AddComputed_FTAPolyline_VP(1, computed, -1);
    set.AddRead_FTAPolyline_VP(1, 0, none, read, -1, -1, -1);
    if (globalCounts) {
      set.AddRead_GlobalFTAGraphic_VP(1, -1);
      set.AddComputed_GlobalFTAGraphic_VP(1, -1);
    }
    set.CompareAllFTAVP(nullptr);
  };

  compareOne(read, false); // OK, but no global counts: not counted
  EXPECT_EQ(Set::_VP_FTA_Status, -1);
  compareOne(read, true);
  EXPECT_EQ(Set::_VP_FTA_Status, 1);
  compareOne(read, false); // a set without global counts keeps what earlier sets found
  EXPECT_EQ(Set::_VP_FTA_Status, 1);
  compareOne(off, false); // failed, without global counts: the failure stays
  EXPECT_EQ(Set::_VP_FTA_Status, 0);
  compareOne(read, true);
  compareOne(read, false);
  EXPECT_EQ(Set::_VP_FTA_Status, 0);
  EXPECT_EQ(Set::GetFTAGlobalStatus(), 0);
}

// Only a set with neither a read first graphical count nor a read semantic total leaves the
// graphical status as it found it; a read semantic total alone is enough for its records to count.
TEST_F(QENDXAnnotationSetVPCompareTest, AReadSemanticTotalLetsTheGraphicalRecordsCount)
{
  QENReport report; // not opened: counts only (none recorded, so 0 computed)
  auto properties = FakeValidationProperties::Make();
  properties->SetInteger(nullptr, 25, 0);
  Set set;
  Create(set, 1, QENFTAPolyline);
  double p[3] = {0, 0, 1};
  int* none = nullptr;
  set.AddComputed_FTAPolyline_VP(1, p, -1);
  set.AddRead_FTAPolyline_VP(1, 0, none, p, -1, -1, -1);
  ASSERT_EQ(set.AddAllReadFTAVP(properties, QENFTASemantic), S_OK);
  ASSERT_EQ(set.CompareAllFTAVP(&report), S_OK);
  EXPECT_EQ(Set::_VP_FTA_Status, 1);
  EXPECT_EQ(Set::_VP_FTASem_Status, 1);
}

TEST_F(QENDXAnnotationSetVPCompareTest, GlobalStatusCombinesBothStatuses)
{
  const int cases[][3] = {
      // graphical, semantic, combined
      {-1, -1, -1}, {1, -1, 1}, {-1, 1, 1}, {1, 1, 1}, {-1, 0, 0}, {0, -1, 0}, {0, 1, 0}, {1, 0, 0},
  };
  for (const auto& c : cases) {
    Set::_VP_FTA_Status = c[0];
    Set::_VP_FTASem_Status = c[1];
    EXPECT_EQ(Set::GetFTAGlobalStatus(), c[2]) << c[0] << " " << c[1];
  }
  Set::InitLastMaxError();
  EXPECT_EQ(Set::_VP_FTA_Status, -1);
  EXPECT_EQ(Set::_VP_FTASem_Status, -1);
}

TEST_F(QENDXAnnotationSetVPCompareTest, GlobalCounts)
{
  struct Case
  {
    const char* what;
    int read1, computed1, read2, computed2;
    int graphical;
  };
  const Case cases[] = {
      {"both equal", 3, 3, 0, 0, 1},
      {"second differs", 3, 3, 1, 0, 0},
      {"computed missing", 2, -1, -1, -1, 0},
      {"only the second read", -1, 5, 4, 4, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ResetClassState();
    Set set;
    set.AddRead_GlobalFTAGraphic_VP(c.read1, c.read2);
    set.AddComputed_GlobalFTAGraphic_VP(c.computed1, c.computed2);
    set.CompareAllFTAVP(nullptr);
    // With only the second count read, the first count and the semantic total are both unread:
    // the set's graphical verdict does not count.
    EXPECT_EQ(Set::_VP_FTA_Status, c.read1 < 0 && c.graphical ? -1 : c.graphical);
  }
}

TEST_F(QENDXAnnotationSetVPCompareTest, SemanticCountsComeFromTheReportWhenNotComputed)
{
  QENReport report; // not opened: counts only
  report.PutReport("GeometricalTolerance", 1, 2);
  report.PutReport("Datum", 1, 1);
  report.PutReport("Datum", 0, 5); // not transferred: not counted
  auto properties = FakeValidationProperties::Make();
  properties->SetInteger(nullptr, 25, 3);
  properties->SetInteger(nullptr, 28, 2); // GeometricalTolerance
  properties->SetInteger(nullptr, 30, 2); // Datum: 1 transferred
  Set set;
  ASSERT_EQ(set.AddAllReadFTAVP(properties, QENFTASemantic), S_OK);
  ASSERT_EQ(set.CompareAllFTAVP(&report), S_OK);
  EXPECT_EQ(set.GetComputedCounts().semanticTotal, 3);
  EXPECT_EQ(set.GetComputedCounts().semantic[2], 2);
  EXPECT_EQ(set.GetComputedCounts().semantic[4], 1);
  EXPECT_EQ(set.GetComputedCounts().semantic[0], 0);
  EXPECT_EQ(Set::_VP_FTASem_Status, 0); // Datum: read 2, computed 1
  // A second comparison keeps the counts taken from the report.
  report.PutReport("Datum", 1, 1);
  ASSERT_EQ(set.CompareAllFTAVP(&report), S_OK);
  EXPECT_EQ(set.GetComputedCounts().semantic[4], 1);

  // Without a report nothing fills them: the total compares with -1 and fails.
  ResetClassState();
  Set alone;
  alone.AddAllReadFTAVP(properties, QENFTASemantic);
  alone.CompareAllFTAVP(nullptr);
  EXPECT_EQ(Set::_VP_FTASem_Status, 0);
}

TEST_F(QENDXAnnotationSetVPCompareTest, TolerancesAreSetEvenWithoutAReport)
{
  EXPECT_EQ(Set::WriteToleranceFTAVP(nullptr, 0.5, 0.25, 2.0), E_FAIL);
  EXPECT_EQ(Set::_TolCentroid, 0.5);
  EXPECT_EQ(Set::_TolArea, 0.25);
  EXPECT_EQ(Set::_TolAffectedGeo, 2.0);
  EXPECT_EQ(Set::WriteFTAGlobalStatus(nullptr), E_FAIL);

  // The new centroid tolerance decides: 0.25 off passes below 0.5, 0.5 off does not.
  Set set;
  Create(set, 1, QENFTAPolyline);
  Create(set, 2, QENFTAPolyline);
  int* none = nullptr;
  double read[3] = {1, 1, 1};
  double near[3] = {1, 1, 1.25};
  double at[3] = {1, 1, 1.5};
  set.AddComputed_FTAPolyline_VP(1, near, -1);
  set.AddRead_FTAPolyline_VP(1, 0, none, read, -1, -1, -1);
  set.AddRead_GlobalFTAGraphic_VP(0, -1);
  set.AddComputed_GlobalFTAGraphic_VP(0, -1);
  set.CompareAllFTAVP(nullptr);
  EXPECT_EQ(Set::_VP_FTA_Status, 1);
  set.AddComputed_FTAPolyline_VP(2, at, -1);
  set.AddRead_FTAPolyline_VP(2, 0, none, read, -1, -1, -1);
  set.CompareAllFTAVP(nullptr);
  EXPECT_EQ(Set::_VP_FTA_Status, 0);
}

// Each measure exactly at its tolerance fails ("below" is strict), just under it passes; the
// values are exact in binary so that no rounding decides.
TEST_F(QENDXAnnotationSetVPCompareTest, EachMeasureFailsAtItsTolerance)
{
  struct Case
  {
    const char* what;
    double readLength, computedLength;     // tolerance 0.25 mm
    double readArea, computedArea;         // tolerance 1 %
    double readAffected, computedAffected; // affected length, tolerance 2 %
    int verdict;
  };
  const double u = -1;
  const Case cases[] = {
      {"length at 0.25", 10, 10.25, u, u, u, 0, 0}, {"length at 0.125", 10, 10.125, u, u, u, 0, 1},
      {"area at 1 %", u, u, 100, 101, u, 0, 0},     {"area at 0.5 %", u, u, 100, 100.5, u, 0, 1},
      {"affected at 2 %", u, u, u, u, 100, 98, 0},  {"affected at 1 %", u, u, u, u, 100, 99, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ResetClassState();
    Set::WriteToleranceFTAVP(nullptr, 0.25, 1.0, 2.0);
    Set set;
    Create(set, 1, QENFTATessellated);
    int* none = nullptr;
    set.AddComputed_FTATess_VP(1, -1, -1, nullptr, c.computedArea, c.computedLength, nullptr);
    set.AddRead_FTATess_VP(1, 0, none, -1, -1, nullptr, c.readArea, c.readLength, nullptr, -1,
                           c.readAffected);
    set.GetFTAVP(1)->computedAffectedLength = c.computedAffected;
    set.AddRead_GlobalFTAGraphic_VP(0, -1);
    set.AddComputed_GlobalFTAGraphic_VP(0, -1);
    set.CompareAllFTAVP(nullptr);
    EXPECT_EQ(Set::_VP_FTA_Status, c.verdict);
  }
}

// ---- report and error-log lines -----------------------------------------------------------------

class QENDXAnnotationSetVPReportTest : public QENDXAnnotationSetVPCompareTest
{
protected:
  qentest::ReportingEnv _env;
  TempDir _dir{"annotations"};

  void SetUp() override
  {
    QENDXAnnotationSetVPCompareTest::SetUp();
    QENDXForgetNoReportAndErrForTest();
    ::setenv("VOVEZOZ_LOG_DIR", _dir.Path().c_str(), 1);
  }
  void TearDown() override
  {
    CloseReporting();
    DeleteInstanceReport();
    QENDXForgetNoReportAndErrForTest();
    QENDXAnnotationSetVPCompareTest::TearDown();
  }

  struct Files
  {
    std::string report, err;
  };
  // One run: opens reporting on "<dir>/<base>", runs body with the report, closes, and gives both
  // files with the directory masked.
  Files Run(const std::string& base, const std::function<void(QENReport&)>& body)
  {
    const std::string input = "/data/" + base + ".stp";
    EXPECT_EQ(QENDXInitializeReportAndErr(input.c_str(), "", nullptr), 1);
    QENReport* report = StaticReport();
    EXPECT_NE(report, nullptr);
    if (report) body(*report);
    CloseReporting();
    const std::string dir = _dir.Path().string();
    return {MaskedReport(ReadFile(dir + "/" + base + ".rpt"), dir),
            MaskedReport(ReadFile(dir + "/" + base + ".err"), dir)};
  }

  // A set with one annotation of every kind and outcome, and its comparison.
  static void CompareSample(QENReport& report)
  {
    Set::WriteToleranceFTAVP(&report, 0.001, 0.01, 5.0);
    QENDXGvp::ComposeLastGeometricProperties(1000.0, 1, nullptr); // the model: 1000 mm2
    QENDXGvp::ComposeLastGeometricProperties(100.0, 0, nullptr);  // and 100 mm of wires
    report.PutReport("GeometricalTolerance", 1, 1);
    report.PutReport("Datum", 1, 1);

    FakeDataMapping mapping;
    mapping.Map(1, {101});
    mapping.Map(2, {102});
    mapping.Map(3, {103});
    static int capture1[] = {1};
    static int tess[] = {2};
    static int poly[] = {3};
    int* c1 = capture1;
    int* t = tess;
    int* p = poly;
    int* none = nullptr;

    Set* set = Set::CreateInstance();
    void* element = nullptr;
    set->CreateNewFTAVP(1, element, "View 1", "Capture", QENFTACapture);
    set->CreateNewFTAVP(2, element, "View 2", "Capture", QENFTACapture);
    set->CreateNewFTAVP(10, element, "Note 10", "TessellatedAnnotation", QENFTATessellated);
    set->CreateNewFTAVP(11, element, "Dimension 11", "PolylineAnnotation", QENFTAPolyline);
    int handles[2] = {};
    void* gt = &handles[0];
    void* datum = &handles[1];
    set->CreateNewFTAVP(20, gt, "Tolerance 20", "GeometricalTolerance", QENFTASemantic);
    set->CreateNewFTAVP(21, datum, "Datum 21", "Datum", QENFTASemantic);

    set->AddComputed_GlobalFTAGraphic_VP(4, 2);
    set->AddRead_GlobalFTAGraphic_VP(4, 1);
    set->AddComputed_Capture_VP(1, 2);
    set->AddRead_Capture_VP(1, 2, 1, c1, 50, 20, true);
    set->AddComputed_Capture_VP(2, 2);
    set->AddRead_Capture_VP(2, 3, 0, none, 1000, 100, false);
    double centroid[3] = {10, 20, 30};
    double face[3] = {10.5, 20, 30};
    double faceRead[3] = {10.5, 20, 30.00005};
    set->AddComputed_FTATess_VP(10, 12, 4, centroid, 250.0, 80.0, face);
    set->AddRead_FTATess_VP(10, 1, t, 12, 4, centroid, 250.001, 80.0, faceRead, 30, 12);
    double polyComputed[3] = {1, 2, 3.002};
    double polyRead[3] = {1, 2, 3};
    set->AddComputed_FTAPolyline_VP(11, polyComputed, 15.0);
    set->AddRead_FTAPolyline_VP(11, 1, p, polyRead, 15.0, -1, 6);

    auto properties = FakeValidationProperties::Make();
    auto engine = FakeSemanticPMI::Make();
    int semantic[2] = {};
    engine->SetSemanticElement(gt, &semantic[0]);
    engine->SetSemanticElement(datum, &semantic[1]);
    properties->SetIntegerList(&semantic[0], 22, {102});
    properties->SetIntegerList(&semantic[1], 22, {103});
    properties->SetInteger(nullptr, 25, 2);
    properties->SetInteger(nullptr, 28, 1);
    properties->SetInteger(nullptr, 30, 1);
    properties->SetDouble(gt, 20, 30);
    properties->SetDouble(datum, 21, 5);
    set->AddAllComputedFTAVP(QENBaseUnknown_var(engine), properties, QENFTASemantic);
    set->AddAllReadFTAVP(properties, QENFTASemantic);

    QENRawCollint ids;
    set->GetAllGeomID(ids);
    // 101: the visible face of view 1; 102: the face under the note and the tolerance; 103: the
    // edge under the dimension and the datum.
    set->UpdateComputedAffectedGeoVP(101, 50.0, 20.5, 1);
    set->UpdateComputedAffectedGeoVP(102, 30.0, 12.0, 1);
    set->UpdateComputedAffectedGeoVP(103, 0.0, 6.0, 3);
    set->CompareAllFTAVP(&report);
    Set::WriteFTAGlobalStatus(&report);
    Set::DeleteCurrentInstance();
  }
};

TEST_F(QENDXAnnotationSetVPReportTest, ReportAndErrorLogLines)
{
  const Files files = Run("annotations", CompareSample);
  EXPECT_TRUE(MatchesGolden("report/annotations.rpt", files.report));
  EXPECT_TRUE(MatchesGolden("err/annotations.err", files.err));
}

// A run that failed checks leaves nothing behind: the next run's report initialisation starts
// again from "nothing compared" and empty largest errors.
TEST_F(QENDXAnnotationSetVPReportTest, TwoRunsInOneProcessStartClean)
{
  const Files first = Run("annotations", CompareSample);
  EXPECT_EQ(Set::GetFTAGlobalStatus(), 0);
  const Files second = Run("clean", [](QENReport& report) {
    Set* set = Set::CreateInstance();
    void* element = nullptr;
    set->CreateNewFTAVP(5, element, "Note 5", "PolylineAnnotation", QENFTAPolyline);
    double c[3] = {1, 2, 3};
    int* none = nullptr;
    set->AddComputed_FTAPolyline_VP(5, c, 7.0);
    set->AddRead_FTAPolyline_VP(5, 0, none, c, 7.0, -1, -1);
    set->AddComputed_GlobalFTAGraphic_VP(1, -1);
    set->AddRead_GlobalFTAGraphic_VP(1, -1);
    set->CompareAllFTAVP(&report);
    Set::WriteFTAGlobalStatus(&report);
    Set::DeleteCurrentInstance();
  });
  EXPECT_TRUE(MatchesGolden("report/annotations_clean.rpt", second.report));
  EXPECT_EQ(Set::GetFTAGlobalStatus(), 1);
  EXPECT_EQ(MaxErrorNames(), (std::vector<std::string>{"#5", "#5", "", "", "", "", ""}));
  // Running the failing set again gives the same files as the first time.
  EXPECT_EQ(Run("annotations", CompareSample).report, first.report);
}

// With exact geometry and imported tessellation, affected values are neither judged nor written;
// a capture is still judged on its visible values, and a failed one shows them.
TEST_F(QENDXAnnotationSetVPReportTest, ExactPlusTessellationLines)
{
  const Files files = Run("exact", [](QENReport& report) {
    Set::SetIsExactPlusTessInputFileWithTessImport(true);
    Set* set = Set::CreateInstance();
    void* element = nullptr;
    set->CreateNewFTAVP(1, element, "View OK", "Capture", QENFTACapture);
    set->CreateNewFTAVP(2, element, "View KO", "Capture", QENFTACapture);
    set->CreateNewFTAVP(3, element, "Note 3", "PolylineAnnotation", QENFTAPolyline);
    int* none = nullptr;
    set->AddRead_Capture_VP(1, -1, 0, none, 40, 10, true);
    set->GetFTAVP(1)->computedAffectedArea = 40;
    set->GetFTAVP(1)->computedAffectedLength = 10;
    set->AddRead_Capture_VP(2, -1, 0, none, 40, 10, true);
    set->GetFTAVP(2)->computedAffectedArea = 20;
    set->GetFTAVP(2)->computedAffectedLength = 10;
    double c[3] = {1, 2, 3};
    set->AddComputed_FTAPolyline_VP(3, c, 7.0);
    set->AddRead_FTAPolyline_VP(3, 0, none, c, 7.0, 100, 50); // nothing computed: 100 % off
    set->AddComputed_GlobalFTAGraphic_VP(3, -1);
    set->AddRead_GlobalFTAGraphic_VP(3, -1);
    set->CompareAllFTAVP(&report);
    Set::WriteFTAGlobalStatus(&report);
    Set::DeleteCurrentInstance();
  });
  EXPECT_TRUE(MatchesGolden("report/annotations_exact_tess.rpt", files.report));
  EXPECT_EQ(Set::_VP_FTA_Status, 0);
}

// Without catalogs the verdicts and largest errors are recorded and no line is written.
// A distance is written as 0 only below 0.0001 mm; a centroid is shown only when both sides have
// one (here the face centroid is computed but not read).
TEST_F(QENDXAnnotationSetVPReportTest, SmallDistancesAndOneSidedCentroids)
{
  const Files files = Run("distances", [](QENReport& report) {
    Set* set = Set::CreateInstance();
    int* none = nullptr;
    double read[3] = {1, 2, 3};
    double face[3] = {5, 5, 5};
    const struct
    {
      int id;
      double z;
    } records[] = {{8, 3.0005}, {9, 3.00005}};
    for (const auto& r : records) {
      void* element = nullptr;
      const std::string name = "Note " + std::to_string(r.id);
      set->CreateNewFTAVP(r.id, element, name.c_str(), "TessellatedAnnotation", QENFTATessellated);
      double computed[3] = {1, 2, r.z};
      set->AddComputed_FTATess_VP(r.id, -1, -1, computed, -1, -1, face);
      set->AddRead_FTATess_VP(r.id, 0, none, -1, -1, read, -1, -1, nullptr, -1, -1);
    }
    set->CompareAllFTAVP(&report);
    Set::DeleteCurrentInstance();
  });
  const std::string& rpt = files.report;
  EXPECT_NE(rpt.find("\n  Computed properties: Centroid (1.000000 mm,2.000000 mm,3.000500 mm) - \n"
                     "  Read properties:     Centroid (1.000000 mm,2.000000 mm,3.000000 mm) - \n"
                     "  Check OK: centroid distance 0.000500 mm  - \n"),
            std::string::npos)
      << rpt;
  EXPECT_NE(rpt.find("\n  Check OK: centroid distance 0.000000 mm  - \n"), std::string::npos)
      << rpt;
  EXPECT_EQ(rpt.find("Face centroid"), std::string::npos) << rpt;
}

TEST_F(QENDXAnnotationSetVPReportTest, MissingCatalogsOnlySuppressLines)
{
  TempDir empty("no-catalogs");
  const Files files = Run("bare", [&empty](QENReport& report) {
    // The report is open; from here on no catalog can be found.
    ScopedEnv path("QENMsgCatalogPath", empty.Path().string());
    QENMsgCatalog::ResetCacheForTest();
    EXPECT_EQ(Set::WriteToleranceFTAVP(&report, 0.001, 0.01, 5.0), E_FAIL);
    Set* set = Set::CreateInstance();
    void* element = nullptr;
    set->CreateNewFTAVP(5, element, "Note 5", "PolylineAnnotation", QENFTAPolyline);
    double c[3] = {1, 2, 3};
    double off[3] = {1, 2, 4};
    int* none = nullptr;
    set->AddComputed_FTAPolyline_VP(5, off, 7.0);
    set->AddRead_FTAPolyline_VP(5, 0, none, c, 7.0, -1, -1);
    set->AddComputed_GlobalFTAGraphic_VP(1, -1);
    set->AddRead_GlobalFTAGraphic_VP(1, -1);
    set->CompareAllFTAVP(&report);
    EXPECT_EQ(Set::WriteFTAGlobalStatus(&report), E_FAIL);
    Set::DeleteCurrentInstance();
    QENMsgCatalog::ResetCacheForTest();
  });
  EXPECT_EQ(Set::_VP_FTA_Status, 0);
  EXPECT_EQ(MaxErrorNames()[1], "#5");
  // The report holds its header and the comparison's empty lines only.
  EXPECT_TRUE(MatchesGolden("report/annotations_no_catalog.rpt", files.report));
}

} // namespace
