// QENDXGvp: the value operations and their mode rules, composition of sets and of the last
// properties, the three comparisons at and around their tolerance boundaries, the tolerances and
// their environment overrides (also under a comma-decimal locale), status, largest errors, the
// part registry, and the reset done by the report's initialisation.
#include "QENDXGvp.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <clocale>
#include <cmath>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "QENNumber.h"
#include "QENReport.h"
#include "QENTestScopes.h"

namespace
{

using qentest::ScopedEnv;
using qentest::TempDir;

constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// Saves and restores the process-wide tolerances and mode; every test starts from the initial
// tolerances, the mode off, no environment override, and reset last properties.
class QENDXGvpTest : public ::testing::Test
{
protected:
  // The accumulated properties, largest errors, tolerances and mode are static state of QENDXGvp,
  // so a value left by one test would leak into the next. The tolerances to restore are already
  // captured by the member initialisers, which run before this overwrites them.
  void SetUp() override
  {
    QENDXGvp::_Tol1GVP = QENDXGvp::_Tol2GVP = QENDXGvp::_Tol3GVP = 1.0;
    QENDXGvp::UseGVPforIndependentSurface(0);
    QENDXGvp::InitLastGeometricProperties();
    QENDXGvp::InitLastMaxError();
  }
  // Puts back the tolerances and mode found at construction. The last properties and largest
  // errors are not restored; the next SetUp resets them.
  void TearDown() override
  {
    QENDXGvp::_Tol1GVP = _tol1;
    QENDXGvp::_Tol2GVP = _tol2;
    QENDXGvp::_Tol3GVP = _tol3;
    QENDXGvp::UseGVPforIndependentSurface(_mode);
  }

  // Copies the accumulated properties out through a fresh set, so a test can change the mode or
  // compose more without touching what it has already read, apart from the getters that depend on
  // the mode.
  static QENDXGvp Last()
  {
    QENDXGvp last;
    QENDXGvp::GetLastGeometricProperties(last);
    return last;
  }

  ScopedEnv _env1{"QENDXTol1GVP", std::nullopt};
  ScopedEnv _env2{"QENDXTol2GVP", std::nullopt};
  ScopedEnv _env3{"QENDXTol3GVP", std::nullopt};

private:
  // Default member initialisers run when the fixture is constructed, ahead of SetUp, so these hold
  // the values from before the test. Assigning them inside SetUp after the overwrite would save
  // 1.0 instead.
  double _tol1 = QENDXGvp::_Tol1GVP;
  double _tol2 = QENDXGvp::_Tol2GVP;
  double _tol3 = QENDXGvp::_Tol3GVP;
  unsigned char _mode = QENDXGvp::GVPforIndependentSurfaceUsed();
};

// Needs at least three readable doubles at p. A bounding box is six doubles, minimum corner first,
// so callers pass box + 3 to check the maximum corner. The comparison allows the few units of
// rounding that EXPECT_DOUBLE_EQ accepts.
void ExpectPoint(const double* p, double x, double y, double z)
{
  EXPECT_DOUBLE_EQ(p[0], x);
  EXPECT_DOUBLE_EQ(p[1], y);
  EXPECT_DOUBLE_EQ(p[2], z);
}

// A solid at c with the given volume and area, and a box.
QENDXGvp Solid(double volume, double area, double x, double y, double z)
{
  // Only the volume, area and solid centroid are given to the constructor. A test that needs a
  // bounding box sets it on the returned set.
  const double c[3] = {x, y, z};
  return QENDXGvp(volume, area, c);
}

// ---- values and mode rules ---------------------------------------------------------------------

TEST_F(QENDXGvpTest, ConstructorsSettersAndTheInitialisedFlag)
{
  // The solid centroid starts at 0 0 0 while the wire and shell centroids start at -9999, so the
  // three cannot be checked for being unset in the same way.
  const QENDXGvp unset;
  EXPECT_FALSE(unset.IsInitialized());
  EXPECT_EQ(unset.GetVolume(), 0.0);
  EXPECT_EQ(unset.GetLength(), 0.0);
  ExpectPoint(unset.GetCentroid(), 0, 0, 0);
  ExpectPoint(unset.GetCentroidWire(), -9999, -9999, -9999);
  ExpectPoint(unset.GetCentroidShell(), -9999, -9999, -9999);
  EXPECT_FALSE(unset.HasBoundingBox());
  // The empty box is inside out: the minimum is the largest double and the maximum its negative.
  // The first real corner is therefore smaller than one and larger than the other, and widening
  // needs no special first case.
  ExpectPoint(unset.GetBoundingBox(), DBL_MAX, DBL_MAX, DBL_MAX);
  ExpectPoint(unset.GetBoundingBox() + 3, -DBL_MAX, -DBL_MAX, -DBL_MAX);

  const QENDXGvp solid = Solid(8, 24, 1, 2, 3);
  EXPECT_TRUE(solid.IsInitialized());
  EXPECT_EQ(solid.GetVolume(), 8.0);
  EXPECT_EQ(solid.GetArea(), 24.0);
  ExpectPoint(solid.GetCentroid(), 1, 2, 3);
  ExpectPoint(solid.GetCentroidShell(), -9999, -9999, -9999);

  const double sc[3] = {4, 5, 6};
  const QENDXGvp shell(10, sc);
  EXPECT_TRUE(shell.IsInitialized());
  // The 10 was given as shell area. With the mode off the area getter adds it to the solid area of
  // 0, which is why it shows up here.
  EXPECT_EQ(shell.GetArea(), 10.0);
  ExpectPoint(shell.GetCentroidShell(), 4, 5, 6);
  ExpectPoint(shell.GetCentroidWire(), -9999, -9999, -9999);

  // Null points are accepted and leave the unset values.
  EXPECT_TRUE(QENDXGvp(1, 1, nullptr).IsInitialized());
  ExpectPoint(QENDXGvp(1, nullptr).GetCentroidShell(), -9999, -9999, -9999);

  // Any setter sets the flag; a copy keeps it; composing an initialised set into a fresh one too.
  const std::vector<void (*)(QENDXGvp&)> setters = {
      [](QENDXGvp& g) { g.SetVolume(1); },
      [](QENDXGvp& g) { g.SetArea(1); },
      [](QENDXGvp& g) { g.SetShellArea(1); },
      [](QENDXGvp& g) { g.SetLength(1); },
      [](QENDXGvp& g) { g.SetCentroid(nullptr); },
      [](QENDXGvp& g) { g.SetCentroidShell(nullptr); },
      [](QENDXGvp& g) { g.SetCentroidWire(nullptr); },
      [](QENDXGvp& g) { g.SetBoundingBox(nullptr, nullptr); },
  };
  // The pointer setters are called with null on purpose: the flag records that a setter ran, not
  // that a usable value arrived. The index goes into the failure text because the lambdas have no
  // name.
  for (std::size_t i = 0; i < setters.size(); ++i) {
    QENDXGvp g;
    setters[i](g);
    EXPECT_TRUE(g.IsInitialized()) << "setter " << i;
    const QENDXGvp copy(g);
    EXPECT_TRUE(copy.IsInitialized());
  }
  QENDXGvp fresh;
  fresh += solid;
  EXPECT_TRUE(fresh.IsInitialized());
  // Assignment takes over the flag with the values, so assigning an unset set clears it even
  // though the target was initialised before.
  QENDXGvp assigned = solid;
  assigned = unset;
  EXPECT_FALSE(assigned.IsInitialized());
}

TEST_F(QENDXGvpTest, GettersFollowTheIndependentSurfaceMode)
{
  struct Case
  {
    // The first four fields are what is put into the set, the next two what the getters must
    // return under that mode. A shell getter result of -1 means the mode is off, not that the
    // stored shell area is -1.
    unsigned char mode;
    double volume, area, shellArea;
    double getArea, getShellArea;
    bool shellCentroid; // GetCentroid gives the shell centroid
  };
  // In the first row 24 + 6 gives 30. In the third there is no volume but a positive shell area,
  // so the centroid comes from the shells; with shell area 0, as in the fifth, it stays the solid
  // one. With the mode on, the last row keeps the solid centroid although the body has shells
  // only.
  const Case cases[] = {
      {0, 8, 24, 6, 30, -1, false},  // shell area folded into the area
      {0, 8, 24, -1, 24, -1, false}, // a negative shell area is not added
      {0, 0, 0, 6, 6, -1, true},     // surfaces only: placed by the shell centroid
      {0, -1, 0, 6, 6, -1, true},    // a volume that is not positive counts as none
      {0, 0, 0, 0, 0, -1, false},    {1, 8, 24, 6, 24, 6, false}, // independent: each apart
      {1, 0, 0, 6, 0, 6, false},
  };
  for (const Case& c : cases) {
    // The set is filled in the same way for both modes; the folding of shells into area and
    // centroid is seen in what the getters return.
    QENDXGvp::UseGVPforIndependentSurface(c.mode);
    QENDXGvp g = Solid(c.volume, c.area, 1, 2, 3);
    const double sc[3] = {7, 8, 9};
    g.SetShellArea(c.shellArea);
    g.SetCentroidShell(sc);
    SCOPED_TRACE(testing::Message()
                 << "mode " << int(c.mode) << " volume " << c.volume << " shell " << c.shellArea);
    EXPECT_EQ(g.GetArea(), c.getArea);
    EXPECT_EQ(g.GetShellArea(), c.getShellArea);
    ExpectPoint(g.GetCentroid(), c.shellCentroid ? 7 : 1, c.shellCentroid ? 8 : 2,
                c.shellCentroid ? 9 : 3);
  }
  EXPECT_EQ(QENDXGvp::GVPforIndependentSurfaceUsed(), 1);
}

// ---- composition of two sets -------------------------------------------------------------------

TEST_F(QENDXGvpTest, OperatorPlusEqualsWeighsCentroidsAndAddsQuantities)
{
  // Solids: (2 * (1,0,0) + 6 * (5,4,0)) / 8 = (4, 3, 0).
  QENDXGvp r = Solid(2, 10, 1, 0, 0);
  const double boxR[2][3] = {{0, 0, 0}, {2, 2, 2}};
  r.SetBoundingBox(boxR[0], boxR[1]);
  QENDXGvp t = Solid(6, 20, 5, 4, 0);
  // The boxes merge per axis: the minimum becomes (min(0,-1), min(0,1), min(0,1)) = (-1, 0, 0) and
  // the maximum (max(2,1), max(2,3), max(2,1)) = (2, 3, 2). Neither box contains the other, so
  // copying one of them would fail.
  const double boxT[2][3] = {{-1, 1, 1}, {1, 3, 1}};
  t.SetBoundingBox(boxT[0], boxT[1]);
  r += t;
  ExpectPoint(r.GetCentroid(), 4, 3, 0);
  EXPECT_EQ(r.GetVolume(), 8.0);
  EXPECT_EQ(r.GetArea(), 30.0);
  ExpectPoint(r.GetBoundingBox(), -1, 0, 0);
  ExpectPoint(r.GetBoundingBox() + 3, 2, 3, 2);

  // A set without volume takes the other's centroid; a set added without volume keeps it.
  QENDXGvp empty;
  empty += Solid(3, 0, 7, 8, 9);
  ExpectPoint(empty.GetCentroid(), 7, 8, 9);
  QENDXGvp keeps = Solid(3, 0, 7, 8, 9);
  // The added set has weight 0 for the centroid but still brings its area, so the point (1,1,1) is
  // ignored while the area goes from 0 to 5.
  keeps += Solid(0, 5, 1, 1, 1);
  ExpectPoint(keeps.GetCentroid(), 7, 8, 9);
  EXPECT_EQ(keeps.GetArea(), 5.0);

  // Shells, weighted by shell area: (1 * (0,0,0) + 3 * (4,4,8)) / 4 = (3, 3, 6).
  QENDXGvp::UseGVPforIndependentSurface(1);
  const double s1[3] = {0, 0, 0};
  const double s2[3] = {4, 4, 8};
  // This needs the mode switched on above: with it off, the shell area getter would return -1 and
  // the sum could not be read.
  QENDXGvp shells(1, s1);
  shells += QENDXGvp(3, s2);
  ExpectPoint(shells.GetCentroidShell(), 3, 3, 6);
  EXPECT_EQ(shells.GetShellArea(), 4.0);

  // Wires, weighted by length: (3 * (0,0,0) + 1 * (4,8,0)) / 4 = (1, 2, 0); a set without length
  // takes the other's wire centroid.
  const double w1[3] = {0, 0, 0};
  const double w2[3] = {4, 8, 0};
  QENDXGvp wires;
  wires.SetLength(3);
  wires.SetCentroidWire(w1);
  QENDXGvp wire;
  // Weights are lengths, so the wire centroid must be set together with a length. A centroid on a
  // set of length 0 would carry no weight in the sum.
  wire.SetLength(1);
  wire.SetCentroidWire(w2);
  wires += wire;
  ExpectPoint(wires.GetCentroidWire(), 1, 2, 0);
  EXPECT_EQ(wires.GetLength(), 4.0);
  QENDXGvp noLength;
  noLength += wire;
  ExpectPoint(noLength.GetCentroidWire(), 4, 8, 0);
}

TEST_F(QENDXGvpTest, OperatorPlusEqualsWithWeightsThatCancelKeepsTheCentroid)
{
  // Volumes 2 and -2, shell areas 1 and -1, lengths 2 and -2 sum to 0: no division by zero, each
  // centroid stays as it was and the quantities still add up.
  QENDXGvp r = Solid(2, 0, 1, 2, 3);
  const double sc[3] = {4, 5, 6};
  const double wc[3] = {7, 8, 9};
  r.SetShellArea(1);
  r.SetCentroidShell(sc);
  r.SetLength(2);
  r.SetCentroidWire(wc);
  // The far point makes a missing guard visible: x would be (2 * 1 - 2 * 100) / 0, which is minus
  // infinity, instead of the 1 that must remain.
  QENDXGvp t = Solid(-2, 0, 100, 100, 100);
  const double far[3] = {100, 100, 100};
  t.SetShellArea(-1);
  t.SetCentroidShell(far);
  t.SetLength(-2);
  t.SetCentroidWire(far);
  r += t;
  ExpectPoint(r.GetCentroid(), 1, 2, 3);
  ExpectPoint(r.GetCentroidShell(), 4, 5, 6);
  ExpectPoint(r.GetCentroidWire(), 7, 8, 9);
  EXPECT_EQ(r.GetVolume(), 0.0);
  EXPECT_EQ(r.GetLength(), 0.0);
  for (const double v : {r.GetCentroid()[0], r.GetCentroidShell()[0], r.GetCentroidWire()[0]})
    EXPECT_TRUE(std::isfinite(v));
}

// ---- composition of the last properties --------------------------------------------------------

TEST_F(QENDXGvpTest, ComposeLastPropertiesTable)
{
  // The first point is the origin, so in a weighted mean only the second contributes and the
  // expected centroid is simply its share: weight 3 of 4 turns (4,8,12) into (3,6,9).
  const double c1[3] = {0, 0, 0};
  const double c2[3] = {4, 8, 12};
  const double box1[6] = {0, 0, 0, 1, 1, 1};
  const double box2[6] = {-1, 0.5, 0, 0.5, 3, 1};

  struct Expected
  {
    double volume, area, shellArea, length;
    double centroid[3];
    // The composition mode is 0 after a reset, 1 after a first shell and 2 once a solid was
    // composed. A shell that follows a solid leaves it at 2, as the row with null centroids shows.
    int mode;
  };
  struct Case
  {
    const char* name;
    // A plain function pointer, so the lambdas cannot capture the points declared above. They
    // receive them as arguments: the two centroids, then the two boxes.
    void (*compose)(const double*, const double*, const double*, const double*);
    Expected expected;
  };
  const Case cases[] = {
      {"value and kind: 0 length, 1 area, others nothing; mode unchanged",
       [](const double*, const double*, const double*, const double*) {
         QENDXGvp::ComposeLastGeometricProperties(5, 0, nullptr);
         QENDXGvp::ComposeLastGeometricProperties(7, 1, nullptr);
         QENDXGvp::ComposeLastGeometricProperties(11, 2, nullptr);
         QENDXGvp::ComposeLastGeometricProperties(13, -1, nullptr);
       },
       {0, 7, 0, 5, {0, 0, 0}, 0}},
      {"solids: volume-weighted centroid (1*(0,0,0) + 3*(4,8,12)) / 4",
       [](const double* a, const double* b, const double*, const double*) {
         QENDXGvp::ComposeLastGeometricProperties(1, 10, a, nullptr, nullptr);
         QENDXGvp::ComposeLastGeometricProperties(3, 20, b, nullptr, nullptr);
       },
       {4, 30, 0, 0, {3, 6, 9}, 2}},
      {"the first solid replaces the area of kind-1 additions",
       [](const double* a, const double*, const double*, const double*) {
         // The area goes to 50, is replaced by 10 when the first solid arrives, and then grows to
         // 60. Kind-1 additions thus survive only if they come after the first solid, and the
         // order of calls matters.
         QENDXGvp::ComposeLastGeometricProperties(50, 1, nullptr);
         QENDXGvp::ComposeLastGeometricProperties(2, 10, a, nullptr, nullptr);
         QENDXGvp::ComposeLastGeometricProperties(50, 1, nullptr);
       },
       {2, 60, 0, 0, {0, 0, 0}, 2}},
      {"the first solid replaces what the centroid-and-volume form accumulated",
       [](const double* a, const double* b, const double*, const double*) {
         // Volume 9 at the second point is dropped when the first solid arrives. Had it been kept,
         // the volume would be 11 and the centroid x would be 9 * 4 / 11 instead of 0.
         QENDXGvp::ComposeLastGeometricProperties(b, 9);
         QENDXGvp::ComposeLastGeometricProperties(2, 10, a, nullptr, nullptr);
       },
       {2, 10, 0, 0, {0, 0, 0}, 2}},
      {"the first shell sets the area to 0; a solid after shells adds its area, sets its volume",
       [](const double* a, const double* b, const double*, const double*) {
         // The area goes 50, then 0 at the first shell, then 10 when the solid adds its own. The
         // shell area 6 + 2 = 8 is untouched by the solid, whose volume and centroid are taken as
         // they are.
         QENDXGvp::ComposeLastGeometricProperties(50, 1, nullptr);
         QENDXGvp::ComposeLastGeometricProperties(6, b, nullptr, nullptr);
         QENDXGvp::ComposeLastGeometricProperties(2, b, nullptr, nullptr);
         QENDXGvp::ComposeLastGeometricProperties(3, 10, a, nullptr, nullptr);
       },
       {3, 10, 8, 0, {0, 0, 0}, 2}},
      {"centroid and volume: weighted, mode and area untouched",
       [](const double* a, const double* b, const double*, const double*) {
         // The solid weighs 1 at the origin and the second form adds 3 at (4,8,12). Volume becomes
         // 4 and the centroid three quarters of the way, while the area stays at the solid's 10.
         QENDXGvp::ComposeLastGeometricProperties(1, 10, a, nullptr, nullptr);
         QENDXGvp::ComposeLastGeometricProperties(b, 3);
       },
       {4, 10, 0, 0, {3, 6, 9}, 2}},
      {"volumes that cancel keep the centroid",
       [](const double*, const double* b, const double*, const double*) {
         QENDXGvp::ComposeLastGeometricProperties(2, 0, b, nullptr, nullptr);
         QENDXGvp::ComposeLastGeometricProperties(-2, 0, b, nullptr, nullptr);
         // Adds weight 0 to a total that is already 0, so the sum of weights is zero a second
         // time. The centroid must still be the one of the first solid and not (1,1,1).
         const double other[3] = {1, 1, 1};
         QENDXGvp::ComposeLastGeometricProperties(other, 0);
       },
       {0, 0, 0, 0, {4, 8, 12}, 2}},
      {"null centroids and boxes are skipped, the quantities still count",
       [](const double*, const double*, const double*, const double*) {
         // Volume 2 + 2 + 1 = 5, area 5 + 5 = 10, and shell area and length 1 each. The last call
         // is the form that takes only a box, which with null must do nothing.
         QENDXGvp::ComposeLastGeometricProperties(2, 5, nullptr, nullptr, nullptr);
         QENDXGvp::ComposeLastGeometricProperties(2, 5, nullptr, nullptr, nullptr);
         QENDXGvp::ComposeLastGeometricProperties(nullptr, 1);
         QENDXGvp::ComposeLastGeometricProperties(1, nullptr, nullptr, nullptr);
         QENDXGvp::ComposeLastGeometricPropertiesWire(1, nullptr, nullptr);
         QENDXGvp::ComposeLastGeometricProperties(nullptr);
       },
       {5, 10, 1, 1, {0, 0, 0}, 2}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The accumulation is process-wide, so without a reset per row the composition mode and sums
    // of the previous row would decide how the first call of this one behaves.
    QENDXGvp::InitLastGeometricProperties();
    c.compose(c1, c2, box1, box2);
    const QENDXGvp last = Last();
    EXPECT_TRUE(last.IsInitialized());
    EXPECT_DOUBLE_EQ(last.GetVolume(), c.expected.volume);
    // The getters look at the mode when they are called, so switching it changes what an already
    // copied set reports. With it off, the row with shells before a solid would give 10 + 8 = 18
    // as area and -1 as shell area.
    QENDXGvp::UseGVPforIndependentSurface(1); // raw area and shell area
    EXPECT_DOUBLE_EQ(last.GetArea(), c.expected.area);
    EXPECT_DOUBLE_EQ(last.GetShellArea(), c.expected.shellArea);
    // Back to the default before the next row, which would otherwise compose under the
    // independent-surface mode.
    QENDXGvp::UseGVPforIndependentSurface(0);
    EXPECT_DOUBLE_EQ(last.GetLength(), c.expected.length);
    ExpectPoint(last.GetCentroid(), c.expected.centroid[0], c.expected.centroid[1],
                c.expected.centroid[2]);
    EXPECT_EQ(QENDXGvp::GetLastCompositionMode(), c.expected.mode);
  }
}

TEST_F(QENDXGvpTest, ComposeLastShellsWiresAndBoxes)
{
  QENDXGvp::UseGVPforIndependentSurface(1);
  const double s1[3] = {0, 0, 0};
  const double s2[3] = {8, 4, 0};
  const double box1[6] = {0, 0, 0, 1, 1, 1};
  const double box2[6] = {-1, 0.5, 0, 0.5, 3, 4};
  // Shells: (1 * (0,0,0) + 3 * (8,4,0)) / 4 = (6, 3, 0).
  QENDXGvp::ComposeLastGeometricProperties(1, s1, box1, nullptr);
  EXPECT_EQ(QENDXGvp::GetLastCompositionMode(), 1);
  QENDXGvp::ComposeLastGeometricProperties(3, s2, nullptr, nullptr);
  // Wires: the first sets the wire centroid (the last one starts at 0 0 0 after a reset),
  // then (2 * (0,0,0) + 2 * (8,4,0)) / 4.
  QENDXGvp::ComposeLastGeometricPropertiesWire(2, s1, nullptr);
  QENDXGvp::ComposeLastGeometricPropertiesWire(2, s2, box2);
  QENDXGvp last = Last();
  ExpectPoint(last.GetCentroidShell(), 6, 3, 0);
  EXPECT_EQ(last.GetShellArea(), 4.0);
  EXPECT_EQ(last.GetArea(), 0.0);
  ExpectPoint(last.GetCentroidWire(), 4, 2, 0);
  EXPECT_EQ(last.GetLength(), 4.0);
  double box[6];
  QENDXGvp::GetLastBoundingBox(box);
  // The box of the first shell and that of the second wire were merged, so shells and wires widen
  // the same box. Calls with a null box in between leave it as it is.
  ExpectPoint(box, -1, 0, 0);
  ExpectPoint(box + 3, 1, 3, 4);
  // A null destination must be accepted without writing.
  QENDXGvp::GetLastBoundingBox(nullptr);
  double diagonal = 0;
  QENDXGvp::GetLastGeometricProperties(last, diagonal);
  // The merged box runs from (-1,0,0) to (1,3,4), so its sides are 2, 3 and 4 and the diagonal is
  // the root of 29.
  EXPECT_DOUBLE_EQ(diagonal, std::sqrt(4 + 9 + 16));

  // Wire lengths summing to 0 take the given centroid and length.
  QENDXGvp::InitLastGeometricProperties();
  const double w[3] = {7, 7, 7};
  // Here 0 + 0 gives no weight to divide by, and the given point wins. This differs from solids,
  // where volumes summing to 0 keep the earlier centroid, so the two rules must not be merged.
  QENDXGvp::ComposeLastGeometricPropertiesWire(0, w, nullptr);
  last = Last();
  ExpectPoint(last.GetCentroidWire(), 7, 7, 7);
  EXPECT_EQ(last.GetLength(), 0.0);

  // Box only.
  QENDXGvp::InitLastGeometricProperties();
  QENDXGvp::ComposeLastGeometricProperties(box2);
  // A box alone is enough to count the last properties as initialised, although no quantity was
  // composed.
  EXPECT_TRUE(Last().IsInitialized());
  QENDXGvp::GetLastBoundingBox(box);
  ExpectPoint(box + 3, 0.5, 3, 4);
}

TEST_F(QENDXGvpTest, AnIdentifierComposedTwiceCountsOnce)
{
  // Identifiers are passed by address, and null means that the caller has none.
  const double c[3] = {1, 1, 1};
  const int id = 42;
  const int other = 43;
  // The first call adds volume 2 and area 10; the next two find the identifier already known and
  // add nothing.
  for (int i = 0; i < 3; ++i) QENDXGvp::ComposeLastGeometricProperties(2, 10, c, nullptr, &id);
  // Solids and shells share one record of identifiers, so this shell is skipped. The shell area of
  // 3 checked below comes from the next call alone.
  QENDXGvp::ComposeLastGeometricProperties(3, c, nullptr, &id); // a shell with a known id too
  QENDXGvp::ComposeLastGeometricProperties(3, c, nullptr, &other);
  QENDXGvp last = Last();
  EXPECT_EQ(last.GetVolume(), 2.0);
  QENDXGvp::UseGVPforIndependentSurface(1);
  EXPECT_EQ(last.GetArea(), 10.0);
  EXPECT_EQ(last.GetShellArea(), 3.0);
  QENDXGvp::UseGVPforIndependentSurface(0);

  // Without identifier every call counts; a reset forgets the identifiers.
  for (int i = 0; i < 3; ++i) QENDXGvp::ComposeLastGeometricProperties(2, 10, c, nullptr, nullptr);
  // The 2 from the identified solid plus three times 2 from the calls without an identifier.
  EXPECT_EQ(Last().GetVolume(), 8.0);
  QENDXGvp::InitLastGeometricProperties();
  QENDXGvp::ComposeLastGeometricProperties(2, 10, c, nullptr, &id);
  EXPECT_EQ(Last().GetVolume(), 2.0);
}

TEST_F(QENDXGvpTest, NonFiniteInputsComposeAsNumbersAndNeverWidenTheBoxWithNaN)
{
  const double c[3] = {1, 2, 3};
  const double nanBox[6] = {kNaN, kNaN, kNaN, kNaN, kNaN, kNaN};
  const double box[6] = {0, 0, 0, 1, 1, 1};
  // The NaN box arrives first, while the last box is still empty, and again with the wire once the
  // box is filled. Both moments matter, because a NaN taken over at the start could never be
  // displaced by later comparisons.
  QENDXGvp::ComposeLastGeometricProperties(kInf, 5, c, nanBox, nullptr);
  QENDXGvp::ComposeLastGeometricProperties(box);
  QENDXGvp::ComposeLastGeometricPropertiesWire(kNaN, c, nanBox);
  const QENDXGvp last = Last();
  // An infinite volume and a NaN length are kept as they are and not replaced by 0, so a broken
  // quantity stays visible to whoever reads the result.
  EXPECT_TRUE(std::isinf(last.GetVolume()));
  EXPECT_TRUE(std::isnan(last.GetLength()));
  double lastBox[6];
  QENDXGvp::GetLastBoundingBox(lastBox);
  ExpectPoint(lastBox, 0, 0, 0);
  ExpectPoint(lastBox + 3, 1, 1, 1);
  // A result with a NaN volume never compares as equivalent.
  const QENDXGvp reference = Solid(10, 10, 1, 1, 1);
  QENDXGvp errors;
  // Comparisons with NaN are false, so a check written as "error too large, reject" would let this
  // through. The verdict has to come from a test that the error is within tolerance.
  EXPECT_EQ(reference.Equivalent(Solid(kNaN, 10, 1, 1, 1), 50, errors, nullptr), 0);
}

TEST_F(QENDXGvpTest, InitLastGeometricPropertiesResetsEverything)
{
  const double c[3] = {1, 2, 3};
  const double box[6] = {0, 0, 0, 1, 1, 1};
  QENDXGvp::ComposeLastGeometricProperties(2, 10, c, box, nullptr);
  QENDXGvp::ComposeLastGeometricPropertiesWire(2, c, box);
  // The status is moved away from -1 first, so that finding -1 below proves the reset and not
  // merely the starting value.
  QENDXGvp::SetLastPropertiesStatus(0);
  QENDXGvp::InitLastGeometricProperties();
  QENDXGvp last = Last();
  EXPECT_FALSE(last.IsInitialized());
  EXPECT_EQ(last.GetVolume(), 0.0);
  EXPECT_EQ(last.GetArea(), 0.0);
  EXPECT_EQ(last.GetLength(), 0.0);
  ExpectPoint(last.GetCentroid(), 0, 0, 0);
  ExpectPoint(last.GetCentroidWire(), 0, 0, 0); // 0 here, not the unset -9999
  ExpectPoint(last.GetCentroidShell(), 0, 0, 0);
  EXPECT_FALSE(last.HasBoundingBox());
  EXPECT_EQ(QENDXGvp::GetLastCompositionMode(), 0);
  EXPECT_EQ(QENDXGvp::LastPropertiesStatus(), -1);
  // Nothing with a box composed: the diagonal is infinite.
  double diagonal = 0;
  // The infinite diagonal is an input the comparisons must cope with: the centroid cases below
  // pass it as kInf and expect the absolute test in millimetres.
  QENDXGvp::GetLastGeometricProperties(last, diagonal);
  EXPECT_TRUE(std::isinf(diagonal));
}

// ---- comparisons -------------------------------------------------------------------------------

// Reference and compared sets that agree in all but what a case changes.
struct Pair
{
  // With volume 1000 and area 600, one percent is 10 and 6, which keeps the boundary values easy
  // to read. No coordinate is 0, because the scalar form takes a centroid with x at 0 as absent.
  // Lengths, shells and boxes are left unset, so they do not take part unless a case adds them.
  QENDXGvp r = Solid(1000, 600, 10, 10, 10);
  QENDXGvp t = Solid(1000, 600, 10, 10, 10);
};

// Runs the form that fills an error set and up to six distances, and keeps only the verdict: 1 for
// equivalent, 0 for different.
int Full(const Pair& p, double diagonal, double* distances = nullptr)
{
  QENDXGvp errors;
  return p.r.Equivalent(p.t, diagonal, errors, distances);
}

int Scalar(const Pair& p, double diagonal)
{
  // In order: the volume, area and shell-area errors in percent, the centroid distance, that
  // distance in percent of the diagonal, and the length error in percent. This form has a third
  // verdict, -1, when a centroid is absent in its absolute path.
  double v, a, s, cd, rcd, l;
  return p.r.Equivalent(p.t, diagonal, v, a, s, cd, rcd, l);
}

// Shifts along x only, so the distance between the two centroids of a pair is exactly dx. The
// point is built in a local array before it is set, as the getter hands out a pointer.
void MoveCentroid(QENDXGvp& g, double dx)
{
  const double* c = g.GetCentroid();
  const double moved[3] = {c[0] + dx, c[1], c[2]};
  g.SetCentroid(moved);
}

TEST_F(QENDXGvpTest, CentroidToleranceSwitchesAtTheDiagonalOf100)
{
  struct Case
  {
    // A shift in millimetres of the compared centroid, and the diagonal handed to the comparison.
    // The diagonal is an argument here and is not taken from the boxes of the pair, which has
    // none.
    double shift, diagonal;
    int full, scalar;
  };
  // Initial tolerances 1, 1, 1: below a diagonal of 100 mm a centroid may move 1 mm (strictly
  // less), above it 1 % of the diagonal; at exactly 100 mm the absolute test still decides.
  const Case cases[] = {
      {2.0, 300, 1, 1}, // 0.67 % of the diagonal
      {2.0, 80, 0, 0},  // 2 mm absolute
      {0.999, 80, 1, 1},  {1.0, 80, 0, 0},      {1.0, 100, 0, 0},
      {0.999, 100, 1, 1}, {1.0, 100.001, 1, 1},                 // 0.99999 %
      {3.3, 300, 0, 0},   {2.99, 300, 1, 1},    {2.0, 0, 0, 0}, // no diagonal: absolute
      {2.0, -300, 0, 0}, // a negative diagonal never exceeds the switch point
      {2.0, kInf, 0, 0}, // an unset box's diagonal: absolute, never a free pass
      {2.0, kNaN, 0, 0},  {0.5, kInf, 1, 1},
  };
  // The same 1.0 mm shift shows the switch: at 100 it fails because 1 is not less than 1, while at
  // 100.001 it is 0.99999 % and passes. At 300 the limit lies at 3 mm, so 2.99 passes and 3.3,
  // which is 1.1 %, fails.
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "shift " << c.shift << " diagonal " << c.diagonal);
    Pair p;
    MoveCentroid(p.t, c.shift);
    EXPECT_EQ(Full(p, c.diagonal), c.full);
    EXPECT_EQ(Scalar(p, c.diagonal), c.scalar);
  }
}

TEST_F(QENDXGvpTest, RelativeErrorsAtTheirTolerance)
{
  struct Case
  {
    const char* name;
    void (*change)(Pair&);
    int full, scalar;
  };
  const Case cases[] = {
      {"volume 0.99 %", [](Pair& p) { p.t.SetVolume(1009.9); }, 1, 1},
      {"volume 1 %", [](Pair& p) { p.t.SetVolume(1010); }, 0, 0},
      {"area 0.99 %", [](Pair& p) { p.t.SetArea(605.94); }, 1, 1},
      {"area 1 %", [](Pair& p) { p.t.SetArea(606); }, 0, 0},
      {"missing volume on T: full skips it, scalar gives 100 %", [](Pair& p) { p.t.SetVolume(0); },
       1, 0},
      {"volume not a number", [](Pair& p) { p.t.SetVolume(kNaN); }, 0, 0},
      {"area infinite", [](Pair& p) { p.t.SetArea(kInf); }, 0, 0},
      {"negative volumes: 0.5 % of the magnitude",
       [](Pair& p) {
         // The error must be taken relative to the magnitude of the reference: 5 / 1000 is 0.5 %
         // whatever the sign of the volume.
         p.r.SetVolume(-1000);
         p.t.SetVolume(-1005);
       },
       1, 1},
      {"a volume of the other sign is 200 % off, not -200 %",
       [](Pair& p) {
         // The difference of 2000 on a reference of 1000 is 200 %. Divided by the signed reference
         // it could come out as -200 %, which is below any positive tolerance and would pass as
         // equal.
         p.r.SetVolume(-1000);
         p.t.SetVolume(1000);
       },
       0, 0},
      {"zero area on R: not compared", [](Pair& p) { p.r.SetArea(0); }, 1, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Pair p;
    c.change(p);
    // A diagonal of 50 and equal centroids keep the centroid test satisfied, so the verdict
    // depends on the changed quantity alone.
    EXPECT_EQ(Full(p, 50), c.full);
    EXPECT_EQ(Scalar(p, 50), c.scalar);
  }
}

TEST_F(QENDXGvpTest, LengthCountsInTheScalarFormOnlyInItsRelativePath)
{
  Pair p;
  p.r.SetLength(100);
  p.t.SetLength(105); // 5 %
  EXPECT_EQ(Full(p, 50), 0);
  EXPECT_EQ(Full(p, 300), 0);
  // Below the switch point the scalar form does not look at the length, so 5 % passes; at 300 it
  // does and rejects. The full form rejects at both diagonals, so the two can disagree on the same
  // pair.
  EXPECT_EQ(Scalar(p, 50), 1);
  EXPECT_EQ(Scalar(p, 300), 0);
  // Now 0.99 % off, just inside the tolerance, which shows that the rejection at 300 came from the
  // length.
  p.t.SetLength(100.99);
  EXPECT_EQ(Full(p, 300), 1);
  EXPECT_EQ(Scalar(p, 300), 1);
}

TEST_F(QENDXGvpTest, ScalarFormOutputsAndAnAbsentCentroid)
{
  Pair p;
  const double origin[3] = {0, 5, 5}; // x exactly 0: taken as absent
  p.t.SetCentroid(origin);
  double v, a, s, cd, rcd, l;
  // With a diagonal of 50 the decision rests on the absolute distance, which cannot be given
  // without a centroid. The verdict is therefore -1, neither agreement nor difference, and callers
  // must not read it as a plain true or false.
  EXPECT_EQ(p.r.Equivalent(p.t, 50, v, a, s, cd, rcd, l), -1);
  EXPECT_EQ(cd, 0.0);
  EXPECT_EQ(rcd, -1.0);
  EXPECT_EQ(s, -1.0); // shell-area error: mode off
  // In the relative path the absent centroid counts as distance 0, so the same pair that gave -1
  // is now accepted.
  EXPECT_EQ(p.r.Equivalent(p.t, 300, v, a, s, cd, rcd, l), 1);
  EXPECT_EQ(rcd, 0.0);

  Pair q;
  // Volume is 5 off 1000 and area 3 off 600, both 0.5 %. The centroid moves by 3 and 4, a distance
  // of 5, which is 0.5 % of the diagonal of 1000.
  q.t = Solid(1005, 597, 13, 14, 10);
  q.t.SetLength(0);
  EXPECT_EQ(q.r.Equivalent(q.t, 1000, v, a, s, cd, rcd, l), 1);
  EXPECT_DOUBLE_EQ(v, 0.5);
  EXPECT_DOUBLE_EQ(a, 0.5);
  EXPECT_DOUBLE_EQ(cd, 5.0);
  EXPECT_DOUBLE_EQ(rcd, 0.5);
  // Without lengths the scalar form reports 0, whereas the error set of the full form holds -1 for
  // the same situation.
  EXPECT_EQ(l, 0.0);

  // The shell-area error is computed in independent-surface mode but never counts.
  QENDXGvp::UseGVPforIndependentSurface(1);
  Pair shells;
  const double sc[3] = {1, 1, 1};
  shells.r.SetShellArea(100);
  shells.r.SetCentroidShell(sc);
  shells.t.SetShellArea(150);
  shells.t.SetCentroidShell(sc);
  // Shell areas 100 and 150 are 50 % apart, yet the scalar form accepts the pair. The full form
  // rejects it below, so code that must catch differing shells needs the full form.
  EXPECT_EQ(shells.r.Equivalent(shells.t, 50, v, a, s, cd, rcd, l), 1);
  EXPECT_DOUBLE_EQ(s, 50.0);
  EXPECT_EQ(Full(shells, 50), 0);
}

TEST_F(QENDXGvpTest, FullFormErrorSetAndDistances)
{
  Pair p;
  const double boxR[2][3] = {{0, 0, 0}, {20, 20, 20}};
  const double boxT[2][3] = {{0.5, -0.5, 0}, {20, 21, 19}};
  p.r.SetBoundingBox(boxR[0], boxR[1]);
  p.t.SetBoundingBox(boxT[0], boxT[1]);
  const double wR[3] = {1, 1, 1};
  const double wT[3] = {1, 1.5, 1};
  p.r.SetLength(50);
  p.r.SetCentroidWire(wR);
  p.t.SetLength(50.25);
  p.t.SetCentroidWire(wT);
  MoveCentroid(p.t, 0.5);

  QENDXGvp errors;
  // Indexes 0, 1 and 4 hold the distances of the solid, wire and shell centroids in millimetres; 2
  // and 3 are the first two in percent of the diagonal, here 0.5 / 50 = 1 %. A value of -1 marks a
  // distance that was not computed, as for the shells of this pair.
  double d[6];
  EXPECT_EQ(p.r.Equivalent(p.t, 50, errors, d), 1);
  EXPECT_TRUE(errors.IsInitialized());
  EXPECT_DOUBLE_EQ(errors.GetVolume(), 0.0);
  EXPECT_DOUBLE_EQ(errors.GetLength(), 0.5);
  // Differences are reference minus compared: 10 - 10.5 = -0.5. The box follows the same
  // direction, with -0.5 from 0 - 0.5 and -1 from 20 - 21, so the signs tell on which side the
  // result lies.
  ExpectPoint(errors.GetCentroid(), -0.5, 0, 0);
  ExpectPoint(errors.GetCentroidWire(), 0, -0.5, 0);
  ExpectPoint(errors.GetCentroidShell(), 0, 0, 0);
  ExpectPoint(errors.GetBoundingBox(), -0.5, 0.5, 0);
  ExpectPoint(errors.GetBoundingBox() + 3, 0, -1, 1);
  EXPECT_DOUBLE_EQ(d[0], 0.5);
  EXPECT_DOUBLE_EQ(d[1], 0.5);
  EXPECT_EQ(d[4], -1.0);
  EXPECT_DOUBLE_EQ(d[2], 1.0); // percentages of the diagonal, judged only above 100 mm
  EXPECT_DOUBLE_EQ(d[3], 1.0);
  EXPECT_EQ(d[5], -1.0);
  // With the mode off this getter returns -1 whatever is stored, so the check would prove nothing.
  // Switched on, it shows that the error set itself holds -1.
  QENDXGvp::UseGVPforIndependentSurface(1);
  EXPECT_EQ(errors.GetShellArea(), -1.0);

  // Not computed: -1; an unset box gives -1 in all six; no diagonal: no relative distances.
  QENDXGvp::UseGVPforIndependentSurface(0);
  Pair bare;
  bare.t.SetBoundingBox(boxT[0], boxT[1]);
  // Only the compared set has a box here, and no length is set on either side. The infinite
  // diagonal gives no usable percentage, hence -1 at index 2.
  EXPECT_EQ(bare.r.Equivalent(bare.t, kInf, errors, d), 1);
  EXPECT_EQ(errors.GetLength(), -1.0);
  ExpectPoint(errors.GetBoundingBox(), -1, -1, -1);
  EXPECT_EQ(d[1], -1.0);
  EXPECT_EQ(d[2], -1.0);
  EXPECT_EQ(bare.r.Equivalent(bare.t, 50, errors, nullptr), 1); // no distances wanted

  // A compared centroid at exactly 0 0 0 gives distance 0 and leaves the error centroid.
  QENDXGvp::UseGVPforIndependentSurface(0);
  Pair origin;
  const double zero[3] = {0, 0, 0};
  origin.t.SetCentroid(zero);
  QENDXGvp kept;
  const double mark[3] = {5, 5, 5};
  // A marker that differs from any computed error, so that finding it unchanged shows that this
  // field of the error set was not written.
  kept.SetCentroid(mark);
  // The reference lies at (10,10,10), yet the pair passes: a compared centroid at the origin is
  // treated as missing and not as 17 mm away.
  EXPECT_EQ(origin.r.Equivalent(origin.t, 50, kept, d), 1);
  EXPECT_EQ(d[0], 0.0);
  ExpectPoint(kept.GetCentroid(), 5, 5, 5);

  // A surfaces-only body is placed by its shell centroid (mode off).
  Pair surfaces;
  const double s1[3] = {1, 2, 3};
  const double s2[3] = {1, 2, 5};
  // The two shell centroids are 2 mm apart while the areas agree. The distance appears at index 0,
  // the place of the solid centroid, since with the mode off these shells stand in for the solid.
  surfaces.r = QENDXGvp(100, s1);
  surfaces.t = QENDXGvp(100, s2);
  EXPECT_EQ(surfaces.r.Equivalent(surfaces.t, 50, errors, d), 0);
  EXPECT_DOUBLE_EQ(d[0], 2.0);
}

// A negative shell area means "no shells": in the default mode it leaves the compared area alone
// on either side (area 600 against 600 - 1 would be off by 0.17 %, against a 100 mm2 solid by 1 %).
// Box differences need both boxes: the reference's box alone gives -1 in all six.
TEST_F(QENDXGvpTest, ANegativeShellAreaAndAMissingBoxAreNotCompared)
{
  for (const bool onReference : {false, true}) {
    SCOPED_TRACE(onReference ? "shell area -1 on the reference" : "shell area -1 on the result");
    Pair p;
    // With area 100, an added -1 would change one side to 99. That is a full 1 %, which the strict
    // tolerance rejects, so a wrong addition turns the verdict and not just the error value.
    p.r.SetArea(100);
    p.t.SetArea(100);
    (onReference ? p.r : p.t).SetShellArea(-1);
    QENDXGvp errors;
    double d[6];
    EXPECT_EQ(p.r.Equivalent(p.t, 50, errors, d), 1);
    EXPECT_DOUBLE_EQ(errors.GetArea(), 0.0);
    double v, a, s, cd, rcd, l;
    EXPECT_EQ(p.r.Equivalent(p.t, 50, v, a, s, cd, rcd, l), 1);
    EXPECT_DOUBLE_EQ(a, 0.0);
  }

  Pair boxed;
  const double minimum[3] = {0, 0, 0};
  const double maximum[3] = {20, 20, 20};
  // The opposite of the earlier case in which only the compared set had a box; either one missing
  // is enough to skip the differences.
  boxed.r.SetBoundingBox(minimum, maximum);
  QENDXGvp errors;
  EXPECT_EQ(boxed.r.Equivalent(boxed.t, 50, errors, nullptr), 1);
  ExpectPoint(errors.GetBoundingBox(), -1, -1, -1);
  ExpectPoint(errors.GetBoundingBox() + 3, -1, -1, -1);
}

TEST_F(QENDXGvpTest, FullFormWithTheReferenceAsItsOwnErrorSet)
{
  // The error set may be the reference itself: the verdict and errors are those of a separate set.
  Pair p;
  p.t.SetVolume(1005);
  MoveCentroid(p.t, 0.5);
  QENDXGvp separate;
  double expected[6];
  // The expected values have to be computed first, because the second call overwrites the
  // reference with the errors.
  const int verdict = p.r.Equivalent(p.t, 50, separate, expected);
  double d[6];
  QENDXGvp& self = p.r;
  // Reading and writing go to the same object here. If an error were stored before the reference
  // value it replaces had been used for the last time, a later comparison would work on the error
  // instead.
  EXPECT_EQ(p.r.Equivalent(p.t, 50, self, d), verdict);
  EXPECT_DOUBLE_EQ(self.GetVolume(), separate.GetVolume());
  EXPECT_DOUBLE_EQ(self.GetArea(), separate.GetArea());
  ExpectPoint(self.GetCentroid(), -0.5, 0, 0);
  for (int i = 0; i < 6; ++i) EXPECT_EQ(d[i], expected[i]) << i;
}

TEST_F(QENDXGvpTest, IndependentSurfaceCrossOver)
{
  QENDXGvp::UseGVPforIndependentSurface(1);
  const double sc[3] = {1, 1, 1};
  // T has no separate shells, R has a solid area: R's shells count in its area.
  {
    Pair p;
    // The reference's 600 + 50 = 650 matches the area of the other set. Its shells then no longer
    // exist as a separate quantity, so the shell error and shell distance are -1 rather than 100
    // %.
    p.r.SetShellArea(50);
    p.r.SetCentroidShell(sc);
    p.t.SetArea(650);
    double d[6];
    QENDXGvp errors;
    EXPECT_EQ(p.r.Equivalent(p.t, 50, errors, d), 1);
    EXPECT_DOUBLE_EQ(errors.GetArea(), 0.0);
    EXPECT_DOUBLE_EQ(errors.GetShellArea(), -1.0);
    EXPECT_EQ(d[4], -1.0);
    double v, a, s, cd, rcd, l;
    EXPECT_EQ(p.r.Equivalent(p.t, 50, v, a, s, cd, rcd, l), 1);
    EXPECT_DOUBLE_EQ(a, 0.0);
    p.t.SetArea(600); // without the cross-over this would agree; with it R's area is 650
    EXPECT_EQ(p.r.Equivalent(p.t, 50, errors, d), 0);
  }
  // R is shells only and T has its surfaces as area: T's area and centroid stand for its shells.
  for (const double z : {1.5, 3.0}) {
    Pair p;
    p.r = QENDXGvp(50, sc);
    p.t = Solid(0, 50, 1, 1, z);
    double d[6];
    QENDXGvp errors;
    SCOPED_TRACE(z);
    EXPECT_EQ(p.r.Equivalent(p.t, 50, errors, d), z < 2 ? 1 : 0);
    EXPECT_DOUBLE_EQ(errors.GetShellArea(), 0.0);
    EXPECT_DOUBLE_EQ(d[4], z - 1);
    ExpectPoint(errors.GetCentroidShell(), 0, 0, 1 - z);
  }
  // Without the mode the same pair compares areas (both 50) and places R by its shells.
  QENDXGvp::UseGVPforIndependentSurface(0);
  Pair p;
  p.r = QENDXGvp(50, sc);
  p.t = Solid(0, 50, 1, 1, 1.5);
  double d[6];
  QENDXGvp errors;
  EXPECT_EQ(p.r.Equivalent(p.t, 50, errors, d), 1);
  // The same half millimetre now appears as the solid centroid distance at index 0, and index 4 is
  // -1 because shells are not compared apart in this mode.
  EXPECT_DOUBLE_EQ(d[0], 0.5);
  EXPECT_EQ(d[4], -1.0);
}

TEST_F(QENDXGvpTest, PointForm)
{
  // An unset set serves as both object and argument: the verdict comes from the two points, not
  // from what the sets contain.
  const QENDXGvp any;
  const double a[3] = {0, 0, 0};
  const double b[3] = {0, 0, 1};
  // A 3-4-5 triangle scaled by a tenth, so the distance is 0.5 and inside the tolerance.
  const double c[3] = {0, 0.3, 0.4};
  double distance = 0;
  EXPECT_EQ(any.Equivalent(any, a, b, distance), 0);
  EXPECT_DOUBLE_EQ(distance, 1.0);
  EXPECT_EQ(any.Equivalent(any, a, c, distance), 1);
  EXPECT_DOUBLE_EQ(distance, 0.5);
  // A null point gives verdict 0 and distance -1. The distance tells a missing point from two
  // points that are really too far apart.
  EXPECT_EQ(any.Equivalent(any, nullptr, c, distance), 0);
  EXPECT_EQ(distance, -1.0);
  // The same pair at distance 1 failed before, because the comparison is strict; raising this
  // tolerance alone makes it pass.
  QENDXGvp::_Tol2GVP = 2;
  EXPECT_EQ(any.Equivalent(any, a, b, distance), 1);
}

// ---- tolerances --------------------------------------------------------------------------------

TEST_F(QENDXGvpTest, SetTolerancesArgumentsAndEnvironment)
{
  struct Case
  {
    // The first argument sets tolerances 1 and 3, the second tolerance 2. An argument that is not
    // positive, NaN included, leaves its tolerances as they were, and the call fails only if
    // neither argument is usable.
    double arg1, arg2;
    const char* env1;
    const char* env2;
    // Without its own variable the third tolerance follows the first, including an override: 0.25
    // for the first gives 0.25 for the third. Values from the environment are not limited to
    // positive ones, so 0 and -2 are taken as they stand, and overrides apply even when the call
    // returns E_FAIL.
    const char* env3;
    HRESULT result;
    double tol1, tol2, tol3;
  };
  const Case cases[] = {
      {2, 3, nullptr, nullptr, nullptr, S_OK, 2, 3, 2},
      {0, 3, nullptr, nullptr, nullptr, S_OK, 1, 3, 1},
      {2, -1, nullptr, nullptr, nullptr, S_OK, 2, 1, 2},
      {0, -1, nullptr, nullptr, nullptr, E_FAIL, 1, 1, 1},
      {kNaN, kNaN, nullptr, nullptr, nullptr, E_FAIL, 1, 1, 1},
      {2, 3, "0.25", "0.5", nullptr, S_OK, 0.25, 0.5, 0.25}, // the environment wins
      {0, 0, "0.25", nullptr, "7", E_FAIL, 0.25, 1, 7},      // and keeps the result
      {2, 3, nullptr, nullptr, "0", S_OK, 2, 3, 0},
      {2, 3, " \t0.5", "+0.5", "-2", S_OK, 0.5, 0.5, -2}, // blanks and signs as strtod
      {2, 3, "0,5", "abc", "", S_OK, 0, 0, 0},            // comma stops, garbage and empty 0
      {2, 3, "1e-1", "0.5 mm", "0x10", S_OK, 0.1, 0.5, 16},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message()
                 << c.arg1 << " " << c.arg2 << " " << (c.env1 ? c.env1 : "-") << " "
                 << (c.env2 ? c.env2 : "-") << " " << (c.env3 ? c.env3 : "-"));
    // Unusable arguments keep the current values, so the starting point must be the same in each
    // row; otherwise the row (0, 3) would keep the 2 from the row before.
    QENDXGvp::_Tol1GVP = QENDXGvp::_Tol2GVP = QENDXGvp::_Tol3GVP = 1.0;
    ScopedEnv e1("QENDXTol1GVP", c.env1);
    ScopedEnv e2("QENDXTol2GVP", c.env2);
    ScopedEnv e3("QENDXTol3GVP", c.env3);
    EXPECT_EQ(QENDXGvp::SetTolerances(c.arg1, c.arg2), c.result);
    EXPECT_DOUBLE_EQ(QENDXGvp::_Tol1GVP, c.tol1);
    EXPECT_DOUBLE_EQ(QENDXGvp::_Tol2GVP, c.tol2);
    EXPECT_DOUBLE_EQ(QENDXGvp::_Tol3GVP, c.tol3);
  }
}

TEST_F(QENDXGvpTest, AWordForTheCentroidToleranceMovesTheSwitchPointToZero)
{
  ScopedEnv e2("QENDXTol2GVP", "word");
  EXPECT_EQ(QENDXGvp::SetTolerances(1.0, 1.0), S_OK);
  EXPECT_EQ(QENDXGvp::_Tol2GVP, 0.0);
  // Every positive diagonal now takes the relative test: 0.5 mm is 5 % of 10 mm.
  Pair p;
  MoveCentroid(p.t, 0.5);
  // The 0.5 mm shift would pass the absolute test with the usual 1 mm tolerance. With the switch
  // at zero even a 10 mm body is judged in percent and fails, while at 100 mm the same shift is
  // 0.5 % and passes.
  EXPECT_EQ(Full(p, 10), 0);
  EXPECT_EQ(Scalar(p, 10), 0);
  EXPECT_EQ(Full(p, 100), 1);
  EXPECT_EQ(Scalar(p, 100), 1);
}

TEST_F(QENDXGvpTest, TolerancesAreReadWithAPointUnderACommaLocale)
{
  // The returned string belongs to the C library and may be overwritten by the next setlocale
  // call, so it is copied before the locale is changed.
  const std::string saved = std::setlocale(LC_ALL, nullptr);
  const char* chosen = nullptr;
  for (const char* name : {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8", "fr_FR.utf8", "de_DE"}) {
    // setlocale returns null for a locale that is not installed and then changes nothing. The
    // separator is checked as well, since the name alone does not prove that a comma is in use.
    if (std::setlocale(LC_ALL, name) && std::localeconv()->decimal_point[0] == ',') {
      chosen = name;
      break;
    }
  }
  if (!chosen) {
    // Needed before the skip returns, as the loop may have switched to an installed locale whose
    // separator is not a comma.
    std::setlocale(LC_ALL, saved.c_str());
    GTEST_SKIP() << "no locale with a comma decimal separator is installed (locales-all)";
  }
  const std::string current = std::setlocale(LC_ALL, nullptr);
  {
    // The two texts pull in opposite directions: a conversion that followed the locale would read
    // "0.5" as 0 and "0,5" as 0.5, the reverse of what is expected below.
    ScopedEnv e2("QENDXTol2GVP", "0.5");
    ScopedEnv e3("QENDXTol3GVP", "0,5");
    QENDXGvp::SetTolerances(1.0, 1.0);
  }
  // The process locale is neither switched nor lost.
  EXPECT_EQ(std::string(std::setlocale(LC_ALL, nullptr)), current);
  EXPECT_EQ(std::localeconv()->decimal_point[0], ',');
  EXPECT_DOUBLE_EQ(QENStrToDoubleC("2.75"), 2.75);
  // The process locale would otherwise stay changed for later tests. The tolerances were already
  // stored as numbers, so they can be checked afterwards.
  std::setlocale(LC_ALL, saved.c_str());
  EXPECT_DOUBLE_EQ(QENDXGvp::_Tol2GVP, 0.5);
  EXPECT_DOUBLE_EQ(QENDXGvp::_Tol3GVP, 0.0); // a comma ends the number after "0"
}

TEST_F(QENDXGvpTest, CNumberConversion)
{
  struct Case
  {
    const char* text;
    double value;
  };
  // Conversion stops at the first character that does not fit: "1,5" gives 1 and ".5x" gives 0.5.
  // A blank between sign and digit, as in "- 1", leaves nothing to convert, and null is read as 0.
  const Case cases[] = {
      {"0.5", 0.5}, {"  -1.25e2", -125}, {"+3", 3},  {"1,5", 1},   {"abc", 0},
      {"", 0},      {".5x", 0.5},        {"- 1", 0}, {nullptr, 0},
  };
  for (const Case& c : cases)
    EXPECT_DOUBLE_EQ(QENStrToDoubleC(c.text), c.value) << (c.text ? c.text : "null");
  // The words for infinity and NaN are accepted as numbers, so callers that need a finite value
  // have to check it themselves.
  EXPECT_TRUE(std::isinf(QENStrToDoubleC("inf")));
  EXPECT_TRUE(std::isnan(QENStrToDoubleC("nan")));
}

// ---- status, largest errors, registry ----------------------------------------------------------

TEST_F(QENDXGvpTest, StatusNeverReturnsToOkAfterAFailure)
{
  // Each entry is a sequence of statuses and the one that must remain. Once 1 is set, a 5 does not
  // change it; a 0 does, and the 1 that follows cannot lift it again. From the starting -1 both 0
  // and 1 are accepted.
  const std::vector<std::pair<std::vector<int>, int>> cases = {
      {{}, -1}, {{1}, 1}, {{1, 1, 5}, 1}, {{1, 0, 1}, 0}, {{0}, 0}, {{-1, 1}, 1},
  };
  for (const auto& [sequence, expected] : cases) {
    // Without the reset a 0 from an earlier sequence would stick and decide the result of the
    // following ones.
    QENDXGvp::InitLastGeometricProperties();
    for (const int s : sequence) QENDXGvp::SetLastPropertiesStatus(s);
    EXPECT_EQ(QENDXGvp::LastPropertiesStatus(), expected) << sequence.size();
  }
}

TEST_F(QENDXGvpTest, LargestErrorsKeepTheLargestValueAndTheLaterNameOnATie)
{
  QENDXGvp::SetLastMaxError(1, "body 1", 0.5);
  QENDXGvp::SetLastMaxError(1, "body 2", 0.25); // smaller: ignored
  QENDXGvp::SetLastMaxError(7, "body 3", 2.0);
  // Replacing on equality means the stored name is the last one that reached the maximum, so the
  // order in which bodies are reported decides which is named.
  QENDXGvp::SetLastMaxError(7, "body 4", 2.0); // equal: the later name
  // Slots run from 0 to 7. Numbers just outside and far outside must be dropped without touching
  // memory next to the arrays.
  for (const int slot : {-1, 8, 1000, -1000}) QENDXGvp::SetLastMaxError(slot, "outside", 9.0);
  // NaN is neither larger than nor equal to the stored 0, so the slot keeps its value and its name
  // stays empty.
  QENDXGvp::SetLastMaxError(0, "nan", kNaN);

  // One element more than the getter may fill. The last holds a marker, and its survival shows
  // that no more than NbMaxErrors entries were written.
  QENUnicodeString names[QENDXGvp::NbMaxErrors + 1];
  double values[QENDXGvp::NbMaxErrors + 1];
  names[QENDXGvp::NbMaxErrors] = "guard";
  values[QENDXGvp::NbMaxErrors] = -5;
  QENDXGvp::GetLastMaxError(names, values);
  EXPECT_STREQ(names[1].ConvertToChar(), "body 1");
  EXPECT_EQ(values[1], 0.5);
  EXPECT_STREQ(names[7].ConvertToChar(), "body 4");
  EXPECT_EQ(values[7], 2.0);
  for (const int slot : {0, 2, 3, 4, 5, 6}) {
    EXPECT_TRUE(names[slot].IsEmpty()) << slot;
    EXPECT_EQ(values[slot], 0.0) << slot;
  }
  EXPECT_STREQ(names[QENDXGvp::NbMaxErrors].ConvertToChar(), "guard");
  EXPECT_EQ(values[QENDXGvp::NbMaxErrors], -5);
  // Both arrays are needed for a result, but a null in either place must be tolerated.
  QENDXGvp::GetLastMaxError(nullptr, values);
  QENDXGvp::GetLastMaxError(names, nullptr);

  QENDXGvp::InitLastMaxError();
  QENDXGvp::GetLastMaxError(names, values);
  EXPECT_TRUE(names[7].IsEmpty());
  EXPECT_EQ(values[7], 0.0);
}

TEST_F(QENDXGvpTest, PartRegistry)
{
  QENDXGvp a = Solid(1, 1, 1, 1, 1);
  QENDXGvp b;
  // The registry keeps the address and not a copy: the lookup below returns the same object. The
  // caller therefore has to keep the set alive for as long as it may be looked up.
  EXPECT_EQ(QENDXGvp::SetGvpOfPartInList("registry part A", &a), S_OK);
  // A name can be registered once. The second attempt fails and leaves the first entry in place,
  // which the lookup below confirms.
  EXPECT_EQ(QENDXGvp::SetGvpOfPartInList("registry part A", &b), E_FAIL);
  EXPECT_EQ(QENDXGvp::SetGvpOfPartInList("registry part a", nullptr), S_OK); // exact match only

  // Starts at the wrong object, so that the lookup must really write the pointer for the check to
  // hold.
  QENDXGvp* found = &b;
  EXPECT_EQ(QENDXGvp::GetGvpOfPartInList("registry part A", found), S_OK);
  EXPECT_EQ(found, &a);
  QENDXGvp* untouched = &b;
  // An unknown name is not an error: the result is S_OK and the pointer keeps its value. A caller
  // can only notice this by presetting the pointer.
  EXPECT_EQ(QENDXGvp::GetGvpOfPartInList("registry unknown part", untouched), S_OK);
  EXPECT_EQ(untouched, &b);
  // This name was registered with null, and that null is handed back. With the pointer preset to
  // null, such an entry would look the same as an unknown name.
  EXPECT_EQ(QENDXGvp::GetGvpOfPartInList("registry part a", untouched), S_OK);
  EXPECT_EQ(untouched, nullptr);
}

// ---- the report's initialisation ---------------------------------------------------------------

TEST_F(QENDXGvpTest, AReportOpenedAfterAFailedRunStartsWithStatusMinusOneAndNoLargestErrors)
{
  ScopedEnv stats("QENDXStats", std::nullopt);
  ScopedEnv ktf("QENDXKTFTools", std::nullopt);
  TempDir dir("gvpreport");
  const double c[3] = {1, 1, 1};
  const int id = 7;
  {
    // The inner scope ends the first report before the second one is opened. What it leaves behind
    // is the static state of QENDXGvp, filled after its own initialisation so that it is not wiped
    // again.
    QENReport first;
    first.InitReport(QENUnicodeString((dir / "first").c_str()), "first.stp", "");
    QENDXGvp::ComposeLastGeometricProperties(5, 5, c, nullptr, &id);
    QENDXGvp::SetLastPropertiesStatus(0);
    QENDXGvp::SetLastMaxError(2, "body", 3.5);
  }
  // Confirms that the failure outlives the first report. If it did not, the -1 checked later would
  // say nothing about the second initialisation.
  ASSERT_EQ(QENDXGvp::LastPropertiesStatus(), 0);
  QENReport second;
  second.InitReport(QENUnicodeString((dir / "second").c_str()), "second.stp", "");
  ASSERT_TRUE(second.IsInitialised());
  EXPECT_EQ(QENDXGvp::LastPropertiesStatus(), -1);
  QENUnicodeString names[QENDXGvp::NbMaxErrors];
  double values[QENDXGvp::NbMaxErrors];
  QENDXGvp::GetLastMaxError(names, values);
  for (int i = 0; i < QENDXGvp::NbMaxErrors; ++i) {
    EXPECT_TRUE(names[i].IsEmpty()) << i;
    EXPECT_EQ(values[i], 0.0) << i;
  }
  EXPECT_FALSE(Last().IsInitialized());
  QENDXGvp::ComposeLastGeometricProperties(5, 5, c, nullptr, &id); // the identifier is new again
  // With the identifier still remembered from the first run, this call would be skipped and the
  // volume would stay at 0.
  EXPECT_EQ(Last().GetVolume(), 5.0);
}

} // namespace
