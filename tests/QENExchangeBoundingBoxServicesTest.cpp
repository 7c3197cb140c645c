// QENExchangeBoundingBoxServices: the box of the added points, its centre, diagonal and limits,
// the farthest distance from the origin, reset, and points that have no position.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <limits>
#include <vector>

#include "QENExchangeBoundingBoxServices.h"

namespace
{

// No point in these tests yields this value as a reading, so finding it afterwards proves that a
// getter did not write. The case table also uses it to mean "no distance".
constexpr double kUntouched = -123.0;

struct Readings
{
  HRESULT center, diagonal, limits, distance;
  double cx = kUntouched, cy = kUntouched, cz = kUntouched, length = kUntouched;
  double xmin = kUntouched, xmax = kUntouched, ymin = kUntouched, ymax = kUntouched;
  double zmin = kUntouched, zmax = kUntouched, farthest = kUntouched;
};

// Calls the four getters on one box and keeps each result beside its outputs, so that a test can
// check both together.
Readings Read(const QENExchangeBoundingBoxServices& box)
{
  Readings r{};
  // The outputs must hold the marker before the getters run; otherwise a failing getter that
  // leaves them alone could not be told from one that writes zeros.
  r.cx = r.cy = r.cz = r.length = r.farthest = kUntouched;
  r.xmin = r.xmax = r.ymin = r.ymax = r.zmin = r.zmax = kUntouched;
  r.center = box.GetBoundingBoxCenterPoint(r.cx, r.cy, r.cz);
  r.diagonal = box.GetBoundingBoxDiagonalLength(r.length);
  r.limits = box.GetBoundingBoxExtremities(r.xmin, r.xmax, r.ymin, r.ymax, r.zmin, r.zmax);
  r.distance = box.GetMaxDistanceToOrigin(r.farthest);
  return r;
}

void ExpectAllFail(const Readings& r)
{
  EXPECT_EQ(r.center, E_FAIL);
  EXPECT_EQ(r.diagonal, E_FAIL);
  EXPECT_EQ(r.limits, E_FAIL);
  EXPECT_EQ(r.distance, E_FAIL);
  // Exact comparison is right here: an untouched output is still the same double that was stored.
  for (const double v :
       {r.cx, r.cy, r.cz, r.length, r.xmin, r.xmax, r.ymin, r.ymax, r.zmin, r.zmax, r.farthest})
    EXPECT_EQ(v, kUntouched);
}

TEST(QENExchangeBoundingBoxServices, ANewBoxFailsEveryGetterAndLeavesTheOutputsAlone)
{
  QENExchangeBoundingBoxServices box;
  ExpectAllFail(Read(box));
}

// For (0,0,0) and (2,3,6) the centre is the midpoint (1, 1.5, 3) and the diagonal is sqrt(4 + 9 +
// 36) = 7.
TEST(QENExchangeBoundingBoxServices, CentreDiagonalLimitsAndFarthestDistanceOfThePoints)
{
  struct Case
  {
    const char* what;
    std::vector<std::array<double, 3>> points;
    std::array<double, 3> center;
    double diagonal;
    std::array<double, 6> limits; // xmin, xmax, ymin, ymax, zmin, zmax
    double farthest;              // kUntouched: E_FAIL expected
  };
  // In the second case the sides are 5, 4 and 2, hence the diagonal sqrt(25 + 16 + 4) = sqrt(45).
  // The distance is taken over the points, not over the box corners.
  const Case cases[] = {
      {"two points", {{0, 0, 0}, {2, 3, 6}}, {1, 1.5, 3}, 7.0, {0, 2, 0, 3, 0, 6}, 7.0},
      // The box's farthest corner, (-4, 3, 1), lies at sqrt(26); the farthest point at 4.
      {"the farthest point is no corner",
       {{-4, 0, 0}, {0, 3, 0}, {1, -1, 1}, {0, 0, -1}},
       {-1.5, 1, 0},
       std::sqrt(45.0),
       {-4, 1, -1, 3, -1, 1},
       4.0},
      {"the origin alone: a box, no distance",
       {{0, 0, 0}},
       {0, 0, 0},
       0.0,
       {0, 0, 0, 0, 0, 0},
       kUntouched},
      {"one point", {{-1, 2, -2}}, {-1, 2, -2}, 0.0, {-1, -1, 2, 2, -2, -2}, 3.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A new box for each case, so no point carries over from the one before.
    QENExchangeBoundingBoxServices box;
    for (const auto& p : c.points) ASSERT_EQ(box.AddNew3DPoint(p[0], p[1], p[2]), S_OK);
    const Readings r = Read(box);
    EXPECT_EQ(r.center, S_OK);
    EXPECT_EQ(r.diagonal, S_OK);
    EXPECT_EQ(r.limits, S_OK);
    EXPECT_DOUBLE_EQ(r.cx, c.center[0]);
    EXPECT_DOUBLE_EQ(r.cy, c.center[1]);
    EXPECT_DOUBLE_EQ(r.cz, c.center[2]);
    EXPECT_DOUBLE_EQ(r.length, c.diagonal);
    // The limits are coordinates of added points, not computed values, so they must match exactly.
    EXPECT_EQ((std::array<double, 6>{r.xmin, r.xmax, r.ymin, r.ymax, r.zmin, r.zmax}), c.limits);
    // A farthest distance of zero counts as failure, and the output then keeps the marker, which
    // the next check compares with itself.
    EXPECT_EQ(r.distance, c.farthest == kUntouched ? E_FAIL : S_OK);
    EXPECT_DOUBLE_EQ(r.farthest, c.farthest);
  }
}

TEST(QENExchangeBoundingBoxServices, ResetEmptiesTheBoxUntilTheNextPoint)
{
  QENExchangeBoundingBoxServices box;
  ASSERT_EQ(box.AddNew3DPoint(-10, 20, 5), S_OK);
  ASSERT_EQ(box.AddNew3DPoint(100, -3, 8), S_OK);
  box.ResetBoundingBox();
  ExpectAllFail(Read(box)); // a reset box reports failure, never a success with stale outputs

  ASSERT_EQ(box.AddNew3DPoint(0, 0, 0), S_OK);
  EXPECT_EQ(Read(box).distance, E_FAIL); // the origin alone still gives no distance

  ASSERT_EQ(box.AddNew3DPoint(1, 2, 2), S_OK); // the box starts again from the new points
  // Had the earlier points survived the reset, xmin would be -10 and xmax 100. The distance is
  // sqrt(1 + 4 + 4) = 3.
  const Readings r = Read(box);
  EXPECT_EQ(r.xmin, 0.0);
  EXPECT_EQ(r.xmax, 1.0);
  EXPECT_EQ(r.ymin, 0.0);
  EXPECT_EQ(r.ymax, 2.0);
  EXPECT_DOUBLE_EQ(r.farthest, 3.0);
  box.ResetBoundingBox();
  box.ResetBoundingBox(); // twice is harmless
  ExpectAllFail(Read(box));
}

TEST(QENExchangeBoundingBoxServices, APointWithANaNCoordinateIsRefusedAndChangesNothing)
{
  const double nan = std::numeric_limits<double>::quiet_NaN();
  QENExchangeBoundingBoxServices box;
  EXPECT_EQ(box.AddNew3DPoint(nan, 0, 0), E_INVALIDARG);
  EXPECT_EQ(box.AddNew3DPoint(0, nan, 0), E_INVALIDARG);
  EXPECT_EQ(box.AddNew3DPoint(0, 0, nan), E_INVALIDARG);
  ExpectAllFail(Read(box)); // a NaN as first point does not make a box

  ASSERT_EQ(box.AddNew3DPoint(1, 1, 1), S_OK);
  // Only x is NaN, yet the whole point is dropped: had y and z been used, ymin would become -50
  // and zmax 50.
  EXPECT_EQ(box.AddNew3DPoint(nan, -50, 50), E_INVALIDARG);
  ASSERT_EQ(box.AddNew3DPoint(2, 2, 2), S_OK);
  const Readings r = Read(box);
  EXPECT_EQ(r.xmin, 1.0);
  EXPECT_EQ(r.ymin, 1.0);
  EXPECT_EQ(r.zmax, 2.0);
  // From (2,2,2): sqrt(4 + 4 + 4).
  EXPECT_DOUBLE_EQ(r.farthest, std::sqrt(12.0));
}

TEST(QENExchangeBoundingBoxServices, InfiniteCoordinatesStayInTheLimits)
{
  const double inf = std::numeric_limits<double>::infinity();
  QENExchangeBoundingBoxServices box;
  ASSERT_EQ(box.AddNew3DPoint(-inf, 0, 0), S_OK);
  ASSERT_EQ(box.AddNew3DPoint(1, 0, 0), S_OK);
  // The side along x is 1 - (-inf), so both the diagonal and the farthest distance become infinite
  // without the getters failing.
  const Readings r = Read(box);
  EXPECT_EQ(r.limits, S_OK);
  EXPECT_EQ(r.xmin, -inf);
  EXPECT_EQ(r.length, inf);
  EXPECT_EQ(r.farthest, inf);
}

} // namespace
