// QENReport's validation-property lines and status block: the verdict rule, every line form with
// each optional piece (golden files), status blocks with OK, KO and nothing recorded, a
// tessellated comparison run, bad values, long names and a missing catalog.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "QENDXAnnotationSetVP.h"
#include "QENDXGvp.h"
#include "QENDXTvp.h"
#include "QENErrTool.h"
#include "QENGolden.h"
#include "QENMsgCatalog.h"
#include "QENReport.h"
#include "QENTestScopes.h"

namespace
{

using qentest::MaskedReport;
using qentest::MatchesGolden;
using qentest::ReadFile;
using qentest::ScopedEnv;
using qentest::TempDir;

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

void ResetRunState()
{
  QENReport::ResetVPStatuses();
  QENReport::SetFirstProductCheckMsg(1);
  QENReport::SetFirstInstanceCheckMsg(1);
  QENDXGvp::InitLastMaxError();
  QENDXGvp::InitLastGeometricProperties();
  QENDXTvp::InitLastMaxError();
  QENDXAnnotationSetVP::InitLastMaxError();
  SetStaticReport(nullptr);
}

class QENReportPropertiesTest : public ::testing::Test
{
protected:
  ScopedEnv _stats{"QENDXStats", std::nullopt};
  ScopedEnv _ktf{"QENDXKTFTools", std::nullopt};
  TempDir _dir{"report-vp"};

  void SetUp() override { ResetRunState(); }
  void TearDown() override { ResetRunState(); }

  // A report on <dir>/<base>.rpt, the process-wide one while body runs; its text, directory
  // masked.
  std::string Run(const std::string& base, const std::function<void(QENReport&)>& body)
  {
    QENReport report;
    report.InitReport(QENUnicodeString((_dir / base).c_str()),
                      QENUnicodeString(("/data/" + base + ".stp").c_str()), QENUnicodeString());
    EXPECT_TRUE(report.IsOpen());
    SetStaticReport(&report);
    body(report);
    SetStaticReport(nullptr);
    report.FlushReport();
    return MaskedReport(ReadFile(_dir / (base + ".rpt")), _dir.Path().string());
  }
};

// ---- the verdict rule --------------------------------------------------------------------------

TEST_F(QENReportPropertiesTest, AKOStaysForTheRunAndOnlyItsKindMoves)
{
  struct Case
  {
    const char* kind;
    std::vector<int> verdicts;
    int kindStatus; // the status of the kind after the verdicts
    int global;
  };
  const Case cases[] = {
      {"GVP", {1, 0, 1}, 0, 0},
      {"AVP", {1, 1}, 1, 1},
      {"TVP", {0, 1}, 0, 0},
      {"UDA", {1}, 1, 1},
      {"COMP", {0}, 0, 0},
      // A verdict other than 0 is an OK (the line says OK), and a later KO still counts.
      {"GVP", {2, 0}, 0, 0},
      {"TVP", {-1, 0}, 0, 0},
      {"AVP", {-1}, 1, 1},
  };
  QENReport report;
  for (const Case& c : cases) {
    QENReport::ResetVPStatuses();
    for (int v : c.verdicts) report.UpdatePropertiesStatus(c.kind, v);
    EXPECT_EQ(QENReport::GetVPStatus(c.kind), c.kindStatus) << c.kind;
    EXPECT_EQ(QENReport::GetGlobalVPStatus(), c.global) << c.kind;
  }

  // Any other kind moves the global status only; the kinds are compared exactly.
  QENReport::ResetVPStatuses();
  report.UpdatePropertiesStatus("gvp", 0);
  report.UpdatePropertiesStatus("FTA", 1);
  EXPECT_EQ(QENReport::GetGlobalVPStatus(), 0);
  for (const char* kind : {"GVP", "AVP", "TVP", "UDA", "COMP"})
    EXPECT_EQ(QENReport::GetVPStatus(kind), -1) << kind;

  // The conversion status reads the global validation status.
  QENReport::SetRawConversionStatus(1);
  std::int32_t conversion = -1;
  report.GetConversionStatus(conversion);
  EXPECT_EQ(conversion, 0);
}

// ---- line forms --------------------------------------------------------------------------------

// Every line form, with values that show or leave out each optional piece: negative (not
// computed), zero, below 0.0001 and large.
TEST_F(QENReportPropertiesTest, EveryLineForm)
{
  const std::string text = Run("lines", [](QENReport& r) {
    const double c[3] = {40.0, 15.0, 5.0};
    const double cRead[3] = {40.04, 15.01, 5.0};
    const double wire[3] = {45.0, 15.0, 10.0};
    const double zero[3] = {0.0, 0.0, 0.0};
    const double minimum[3] = {0.0, 0.0, 0.0}, maximum[3] = {80.0, 30.0, 10.0};
    const double box[6] = {0.0, 0.0, 0.0, 80.0, 30.0, 10.0};
    const double unsetBox[6] = {DBL_MAX, DBL_MAX, DBL_MAX, -DBL_MAX, -DBL_MAX, -DBL_MAX};
    const double pointBox[6] = {0.0, 0.0, 0.0, 3.0, 4.0, 0.0};

    // Part lines: the product-check header once, before the first of them.
    QENDXGvp solid(48000.0, 17600.0, c);
    solid.SetBoundingBox(minimum, maximum);
    r.PutMsgGeometricProperties("Bracket plate", solid, 7, solid.GetBoundingBox());
    QENDXGvp read(48012.5, 17611.0, cRead);
    r.PutMsgGeometricProperties(0, read);
    r.PutMsgCheckProperties(1, 0.041, -1, -1, 0.0625, -1, 0.026, -1, 0.043, -1, -1, 0.0, 0.0);
    QENDXGvp curves;
    curves.SetLength(240.0);
    curves.SetCentroidWire(wire);
    r.PutMsgGeometricProperties("Edge curves", curves, 0, nullptr);
    r.PutMsgCheckProperties(0, -1, -1, 0.5, -1, -1, -1, 0.25, -1, -1, -1, -1, -1);
    // Assembly checks: the header is not repeated.
    r.PutMsgCheckProperties(1, "Sub-assembly", 3, 3, c, cRead);
    r.PutMsgCheckProperties(0, "No children, no centroid", -1, -1, nullptr, nullptr);
    r.PutMsgCheckProperties(1, "Children only", 2, 0, nullptr, nullptr);
    // Instance checks: their own header, once.
    r.PutMsgCheckProperties(1, 0.00005, "Instance 1", c, c);
    r.PutMsgCheckProperties(0, 2.5, "Instance 2", c, wire);

    // The geometric comparison line: every piece, then the distance forms, zero and large values.
    r.PutMsgCheckProperties(1, 0.1, 0.2, 0.3, 0.01, 0.02, 0.03, 0.04, 0.001, 0.002, 0.003, 0.5,
                            0.4);
    r.PutMsgCheckProperties(0, 0.5, 0.6, 0.7, 0.0, -1, 0.0, 0.0, -1, -1, -1, -1, 99.0);
    r.PutMsgCheckProperties(0, 1e12, -1, -1, 1e12, -1, -1, -1, 0.00004, -1, -1, 1e12, 1e12);
    r.PutMsgCheckProperties(1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1);
    // The short form: the box distance is written as -1 mm.
    r.PutMsgCheckProperties(1, 0.041, 0.0625, 0.026, -1, 0.043, 0.0);
    r.PutMsgCheckProperties(0, 0.5, -1, -1, 0.3, -1, -1);

    // Full property lines with their errors.
    const double difference[3] = {0.04, 0.01, 0.0};
    const double size[3] = {80.0, 30.0, 10.0};
    r.PutMsgGeometricProperties(1, c, 17600.0, 1200.0, 48000.0, 240.0, c, wire, 1, 0.0625, 0.026,
                                0.25, difference, size);
    r.PutMsgGeometricProperties(1, c, 0.0, -1.0, -1.0, 0.0, nullptr, nullptr, 1, 0.00004, 0.0, 0.0,
                                zero, zero);
    r.PutMsgGeometricProperties(0, c, 17600.0, 1200.0, 48000.0, 240.0, c, wire, 1, 0.0625, 0.026,
                                0.25, difference, size);
    r.PutMsgGeometricProperties(1, c, 1e12, 1e15, 0.0, wire, 1, 1e12, 0.0, 0.00004, difference,
                                size);
    r.PutMsgGeometricProperties(1, c, 0.0, -5.0, 0.0, nullptr, 0, 0.0, 0.0, 0.0, nullptr, nullptr);

    // Bounding-box forms.
    r.PutMsgGeometricPropertiesPartWithBoundingBox(1, c, 17600.0, 1200.0, 48000.0, 240.0, c, wire,
                                                   box, 1, 0.0625, 0.026, 0.25, difference, size);
    r.PutMsgGeometricPropertiesPartWithBoundingBox(0, read, unsetBox);
    r.PutMsgGeometricPropertiesPartWithBoundingBox(1, c, 17600.0, 48000.0, 240.0, wire, pointBox);

    // Single values and the centroid-and-volume line.
    r.PutMsgGeometricProperties(0, 12.5);
    r.PutMsgGeometricProperties(1, 300.0);
    r.PutMsgGeometricProperties(2, 1e12);
    r.PutMsgGeometricProperties(3, 0.00004);
    r.PutMsgGeometricProperties(4, 1.0);
    r.PutCharMsg("");
    r.PutMsgGeometricProperties(c, 48000.0);
    r.PutMsgGeometricProperties(c, 0.0);

    // Tessellated property lines.
    const double halfUnset[3] = {1.0, DBL_MAX, 2.0};
    r.PutMsgTessellatedProperties(1, 1200, 40, c, wire, 17600.0, 240.0);
    r.PutMsgTessellatedProperties(0, 0, -1, nullptr, halfUnset, 0.0, -1.0);
    r.PutMsgTessellatedPropertiesWithBBox(1, 1200, 0, c, nullptr, 17600.0, 0.0, box);
    r.PutMsgTessellatedPropertiesWithBBox(0, 1200, 0, c, nullptr, 17600.0, 0.0, nullptr);
    r.PutMsgBoxSize(unsetBox);
    r.PutMsgBoxSize(nullptr);
    r.PutMsgBoxSize(pointBox);

    // Tessellated comparison lines: one that shows the box error is followed by an empty line.
    r.PutMsgCheckPropertiesForTess(1, 0.0, 0.00004, 0.0, 0.001, 0, 0, 0.0);
    r.PutMsgCheckPropertiesForTess(0, -1, -1, 2.5, -1, 3, -1, -1);
    r.PutMsgCheckPropertiesForTess(1, -1, -1, -1, -1, -1, -1, -1);

    // Tolerance and mode: a mode that is no key gives an empty text.
    r.PutMsgTolAndModeOptimize(0.05f, "QENReport.Msg.TessOptimized");
    r.PutMsgTolAndModeOptimize(0.0f, "no such mode");
  });
  EXPECT_TRUE(MatchesGolden("report/vp_lines.rpt", text));
  EXPECT_EQ(QENReport::GetGVPStatus(), 0);
  EXPECT_EQ(QENReport::GetAVPStatus(), 0);
  EXPECT_EQ(QENReport::GetTVPStatus(), 0);
}

// NaN and infinite values are written as the C library writes them; non-ASCII names as they are.
TEST_F(QENReportPropertiesTest, NonFiniteValuesAndNonAsciiNames)
{
  const std::string text = Run("nonfinite", [](QENReport& r) {
    const double c[3] = {kNaN, kInf, -kInf};
    r.PutMsgGeometricProperties("Träger «Süd» 北", QENDXGvp(kInf, kNaN, c), 0, nullptr);
    r.PutMsgCheckProperties(0, kNaN, kInf, -kInf, kNaN, kInf, -kInf, kNaN, kInf, -kInf, kNaN, kInf,
                            kNaN);
    r.PutMsgCheckProperties(0, kNaN, "Gehäuse", c, c);
    r.PutMsgCheckPropertiesForTess(0, kNaN, kInf, kNaN, kInf, 0, 0, kNaN);
    r.PutMsgTessellatedProperties(1, 1, 1, c, c, kInf, kNaN);
    const double box[6] = {0.0, 0.0, 0.0, kInf, kNaN, 0.0};
    r.PutMsgBoxSize(box);
  });
  EXPECT_TRUE(MatchesGolden("report/vp_nonfinite.rpt", text));
  EXPECT_EQ(QENReport::GetGVPStatus(), 0);
}

// A name longer than the line buffer is cut at a character boundary and keeps its line end.
TEST_F(QENReportPropertiesTest, LongNamesAreCutAtACharacterBoundary)
{
  std::string name = "x";
  while (name.size() < 3 * QENReport::LineBufferSize) name += "é";
  const std::string text = Run("long", [&name](QENReport& r) {
    r.PutMsgCheckProperties(1, "start", -1, -1, nullptr, nullptr); // the header first
    r.PutMsgCheckProperties(1, name.c_str(), -1, -1, nullptr, nullptr);
    r.PutMsgCheckProperties(1, 0.0, name.c_str(), nullptr, nullptr);
  });
  std::size_t lines = 0;
  std::size_t start = 0;
  for (std::size_t end = text.find('\n'); end != std::string::npos; end = text.find('\n', start)) {
    const std::string line = text.substr(start, end - start);
    start = end + 1;
    if (line.rfind("xé", 0) != 0) continue;
    ++lines;
    EXPECT_LE(line.size() + 1, static_cast<std::size_t>(QENReport::LineBufferSize - 1));
    EXPECT_EQ(line.size() % 2, 1u) << "cut inside a character"; // "x" and two-byte characters
  }
  EXPECT_EQ(lines, 2u);
  EXPECT_NE(text.find("  Computed properties:   Read properties:     Check OK: \n"),
            std::string::npos);
}

// A box with any minimum or maximum still unset is no box: the bounding-box forms write the
// property line alone, as without a box (a box line would print the largest double).
TEST_F(QENReportPropertiesTest, PartlyUnsetBoxesWriteNoBoxLines)
{
  const double c[3] = {1.0, 2.0, 3.0};
  const std::string none = Run("box", [&c](QENReport& r) {
    r.PutMsgGeometricPropertiesPartWithBoundingBox(1, c, 17600.0, 48000.0, 240.0, c, nullptr);
  });
  const double partly[][6] = {{0.0, DBL_MAX, 0.0, 1.0, 1.0, 1.0},
                              {0.0, 0.0, 0.0, 1.0, 1.0, -DBL_MAX},
                              {0.0, 0.0, 0.0, -DBL_MAX, 1.0, 1.0}};
  for (const auto& box : partly) {
    const std::string text = Run("box", [&c, &box](QENReport& r) {
      r.PutMsgGeometricPropertiesPartWithBoundingBox(1, c, 17600.0, 48000.0, 240.0, c, box);
    });
    EXPECT_EQ(text, none) << box[1] << " " << box[3] << " " << box[5];
  }
}

// ---- status blocks -----------------------------------------------------------------------------

TEST_F(QENReportPropertiesTest, StatusBlockWithNothingRecorded)
{
  const std::string text = Run("status_na", [](QENReport& r) { r.PutMsgPropertiesStatus(); });
  EXPECT_TRUE(MatchesGolden("report/vp_status_na.rpt", text));
}

// Every family OK, with the largest errors of the geometric and tessellated checks.
TEST_F(QENReportPropertiesTest, StatusBlockAllOK)
{
  const std::string text = Run("status_ok", [](QENReport& r) {
    const char* const names[QENDXGvp::NbMaxErrors] = {"Plate", "Tab",   "Plate", "Cover",
                                                      "Rim",   "Shell", "Wire",  "Skin"};
    for (int slot = 0; slot < QENDXGvp::NbMaxErrors; ++slot)
      QENDXGvp::SetLastMaxError(slot, names[slot], 0.125 * (slot + 1));
    const double c[3] = {1, 2, 3}, c2[3] = {1, 2, 3.005};
    const QENDXTvp reference(10, 4, c, c, 100.0, 50.0, nullptr);
    reference.Compare(QENDXTvp(10, 4, c2, c2, 100.004, 50.0004, nullptr), "Mesh 1");
    for (const char* kind : {"GVP", "AVP", "UDA", "COMP"}) r.UpdatePropertiesStatus(kind, 1);
    QENDXAnnotationSetVP::_VP_FTA_Status = 1;
    QENDXAnnotationSetVP::_VP_FTASem_Status = 1;
    r.PutMsgPropertiesStatus();
  });
  EXPECT_TRUE(MatchesGolden("report/vp_status_ok.rpt", text));
  EXPECT_EQ(QENReport::GetGlobalVPStatus(), 1);
}

// Every family KO after an OK; an empty geometric largest-error table still has its heading, an
// empty tessellated one has none. The annotation KO turns an OK global status into KO.
TEST_F(QENReportPropertiesTest, StatusBlockAllKO)
{
  const std::string text = Run("status_ko", [](QENReport& r) {
    for (const char* kind : {"GVP", "AVP", "TVP", "UDA", "COMP"}) {
      r.UpdatePropertiesStatus(kind, 1);
      r.UpdatePropertiesStatus(kind, 0);
    }
    QENDXAnnotationSetVP::_VP_FTA_Status = 0;
    r.PutMsgPropertiesStatus();
    r.PutMsgPropertiesStatus(); // nothing is reset: the same block again
  });
  EXPECT_TRUE(MatchesGolden("report/vp_status_ko.rpt", text));

  // The annotation verdict alone decides a global status that nothing else moved.
  const std::string annotations = Run("status_fta", [](QENReport& r) {
    r.UpdatePropertiesStatus("GVP", 1);
    QENDXAnnotationSetVP::_VP_FTASem_Status = 0;
    r.PutMsgPropertiesStatus();
  });
  EXPECT_NE(annotations.find("Validation properties: KO\n"), std::string::npos);
  EXPECT_NE(annotations.find("Geometric properties check: OK\n"), std::string::npos);

  // A global status outside -1, 0 and 1 writes no global line.
  const std::string odd = Run("status_odd", [](QENReport& r) {
    QENReport::SetGlobalVPStatus(5);
    r.PutMsgPropertiesStatus();
  });
  EXPECT_EQ(odd.find("Validation properties:"), std::string::npos);
}

// ---- a tessellated run -------------------------------------------------------------------------

TEST_F(QENReportPropertiesTest, TessellatedComparisonRun)
{
  const std::string text = Run("tessellated", [](QENReport& r) {
    r.PutMsgTolAndModeOptimize(0.01f, "QENReport.Msg.TessNotOptimized");
    QENDXTvp::InitLastTessellatedProperties();
    struct Mesh
    {
      const char* name;
      QENDXTvp computed, read;
    };
    const double c1[3] = {10, 20, 30}, c1r[3] = {10, 20, 30.004};
    const double w2[3] = {5, 5, 0}, w2r[3] = {5, 5.2, 0};
    const double b1[6] = {0, 0, 0, 20, 40, 60}, b1r[6] = {0, 0, 0, 20, 40, 60.001};
    const Mesh meshes[] = {
        {"Housing mesh", QENDXTvp(1200, -1, c1, nullptr, 2400.0, 0.0, b1),
         QENDXTvp(1200, -1, c1r, nullptr, 2400.05, 0.0, b1r)},
        {"Cable polylines", QENDXTvp(-1, 36, nullptr, w2, 0.0, 180.0, nullptr),
         QENDXTvp(-1, 37, nullptr, w2r, 0.0, 180.9, nullptr)},
        {"Polylines as centroid", QENDXTvp(-1, 12, nullptr, w2, 0.0, 60.0, nullptr),
         QENDXTvp(-1, 12, w2, nullptr, 0.0, 60.0, nullptr)},
    };
    for (const Mesh& m : meshes) {
      r.PutCharMsg(m.name);
      for (int side = 1; side >= 0; --side) {
        const QENDXTvp& p = side ? m.computed : m.read;
        r.PutMsgTessellatedPropertiesWithBBox(side, p.GetNbFacets(), p.GetNbSegments(),
                                              p.GetCentroid(), p.GetCentroidWire(), p.GetArea(),
                                              p.GetLength(), p.GetBBox());
      }
      QENDXTvp::ComposeLastTessellatedProperties(m.computed);
      QENDXTvp::SetLastTessellatedPropertiesStatus(m.computed.Compare(m.read, m.name));
    }
    r.PutMsgPropertiesStatus();
  });
  EXPECT_TRUE(MatchesGolden("report/vp_tessellated.rpt", text));
  EXPECT_EQ(QENReport::GetTVPStatus(), 0);
  EXPECT_EQ(QENDXTvp::GetLastTessellatedPropertiesStatus(), 0);
  QENDXTvp last;
  QENDXTvp::GetLastTessellatedProperties(last);
  EXPECT_EQ(last.GetNbFacets(), 1200);
  EXPECT_EQ(last.GetNbSegments(), 48);
}

// A new report's initialisation empties the tessellated largest errors.
TEST_F(QENReportPropertiesTest, InitialisationResetsTheLargestErrors)
{
  const double c[3] = {0, 0, 0}, c2[3] = {1, 0, 0};
  QENDXTvp(-1, -1, c, nullptr, 0.0, 0.0, nullptr)
      .Compare(QENDXTvp(-1, -1, c2, nullptr, 0.0, 0.0, nullptr), "Mesh");
  QENUnicodeString names[QENDXTvp::NbMaxErrors];
  QENDXTvp::GetLastMaxError(names, nullptr);
  ASSERT_STREQ(names[3].ConvertToChar(), "Mesh");
  Run("reset", [](QENReport&) {});
  QENDXTvp::GetLastMaxError(names, nullptr);
  EXPECT_TRUE(names[3].IsEmpty());
}

// ---- without the catalog -----------------------------------------------------------------------

TEST_F(QENReportPropertiesTest, WithoutTheCatalogVerdictsAreStillRecorded)
{
  TempDir empty("no-catalog");
  ScopedEnv path("QENMsgCatalogPath", empty.Path().string());
  QENMsgCatalog::ResetCacheForTest();
  {
    QENReport r;
    r.PutMsgCheckProperties(1, "Assembly", 1, 1, nullptr, nullptr);
    r.PutMsgCheckProperties(0, 0.5, "Instance", nullptr, nullptr);
    r.PutMsgCheckPropertiesForTess(1, -1, -1, -1, -1, -1, -1, -1);
    r.PutMsgGeometricProperties("Part", QENDXGvp(), 1, nullptr);
    QENDXAnnotationSetVP::_VP_FTA_Status = 0;
    r.UpdatePropertiesStatus("AVP", 1);
    r.PutMsgPropertiesStatus();
  }
  QENMsgCatalog::ResetCacheForTest();
  EXPECT_EQ(QENReport::GetAVPStatus(), 1);
  EXPECT_EQ(QENReport::GetGVPStatus(), 0);
  EXPECT_EQ(QENReport::GetTVPStatus(), 1);
  EXPECT_EQ(QENReport::GetGlobalVPStatus(), 0);
  // Nothing was written, so the headers are still to come.
  EXPECT_EQ(QENReport::GetFirstProductCheckMsg(), 1);
  EXPECT_EQ(QENReport::GetFirstInstanceCheckMsg(), 1);
}

} // namespace
