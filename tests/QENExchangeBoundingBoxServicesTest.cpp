// QENExchangeBoundingBoxServices: the box of the added points, its centre, diagonal and limits,
// the farthest distance from the origin, reset, and points that have no position.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <limits>

#include "QENExchangeBoundingBoxServices.h"

namespace
{

constexpr double kUntouched = -123.0;

struct Readings
{
  HRESULT center, diagonal, limits, distance;
  double cx = kUntouched, cy = kUntouched, cz = kUntouched, length = kUntouched;
  double xmin = kUntouched, xmax = kUntouched, ymin = kUntouched, ymax = kUntouched;
  double zmin = kUntouched, zmax = kUntouched, farthest = kUntouched;
};

Readings Read(const QENExchangeBoundingBoxServices& box)
{
  Readings r{};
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
  for (const double v :
       {r.cx, r.cy, r.cz, r.length, r.xmin, r.xmax, r.ymin, r.ymax, r.zmin, r.zmax, r.farthest})
    EXPECT_EQ(v, kUntouched);
}

TEST(QENExchangeBoundingBoxServices, ANewBoxFailsEveryGetterAndLeavesTheOutputsAlone)
{
  QENExchangeBoundingBoxServices box;
  ExpectAllFail(Read(box));
}

TEST(QENExchangeBoundingBoxServices, BoxCentreDiagonalLimitsAndFarthestDistance)
{
  QENExchangeBoundingBoxServices box;
  EXPECT_EQ(box.AddNew3DPoint(0, 0, 0), S_OK);
  EXPECT_EQ(box.AddNew3DPoint(2, 3, 6), S_OK);
  const Readings r = Read(box);
  ASSERT_EQ(r.center, S_OK);
  EXPECT_DOUBLE_EQ(r.cx, 1.0);
  EXPECT_DOUBLE_EQ(r.cy, 1.5);
  EXPECT_DOUBLE_EQ(r.cz, 3.0);
  ASSERT_EQ(r.diagonal, S_OK);
  EXPECT_DOUBLE_EQ(r.length, 7.0);
  ASSERT_EQ(r.limits, S_OK);
  EXPECT_EQ(r.xmin, 0.0);
  EXPECT_EQ(r.xmax, 2.0);
  EXPECT_EQ(r.ymin, 0.0);
  EXPECT_EQ(r.ymax, 3.0);
  EXPECT_EQ(r.zmin, 0.0);
  EXPECT_EQ(r.zmax, 6.0);
  ASSERT_EQ(r.distance, S_OK);
  EXPECT_DOUBLE_EQ(r.farthest, 7.0);
}

TEST(QENExchangeBoundingBoxServices, TheFarthestPointIsNotACornerOfTheBox)
{
  // The box spans (-4,-1,-1)..(1,3,1), its far corner lies at sqrt(27); the farthest point at 4.
  QENExchangeBoundingBoxServices box;
  for (const auto& p : {std::array<double, 3>{-4, 0, 0}, {0, 3, 0}, {1, -1, 1}, {0, 0, -1}})
    ASSERT_EQ(box.AddNew3DPoint(p[0], p[1], p[2]), S_OK);
  const Readings r = Read(box);
  EXPECT_EQ(r.xmin, -4.0);
  EXPECT_EQ(r.ymax, 3.0);
  EXPECT_EQ(r.zmin, -1.0);
  EXPECT_DOUBLE_EQ(r.farthest, 4.0);
  EXPECT_DOUBLE_EQ(r.cx, -1.5);
}

TEST(QENExchangeBoundingBoxServices, TheOriginAloneMakesABoxButNoDistance)
{
  QENExchangeBoundingBoxServices box;
  EXPECT_EQ(box.AddNew3DPoint(0, 0, 0), S_OK);
  const Readings r = Read(box);
  EXPECT_EQ(r.center, S_OK);
  EXPECT_EQ(r.cx, 0.0);
  EXPECT_EQ(r.cy, 0.0);
  EXPECT_EQ(r.cz, 0.0);
  EXPECT_EQ(r.diagonal, S_OK);
  EXPECT_EQ(r.length, 0.0);
  EXPECT_EQ(r.distance, E_FAIL);
  EXPECT_EQ(r.farthest, kUntouched);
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
  EXPECT_EQ(box.AddNew3DPoint(nan, -50, 50), E_INVALIDARG);
  ASSERT_EQ(box.AddNew3DPoint(2, 2, 2), S_OK);
  const Readings r = Read(box);
  EXPECT_EQ(r.xmin, 1.0);
  EXPECT_EQ(r.ymin, 1.0);
  EXPECT_EQ(r.zmax, 2.0);
  EXPECT_DOUBLE_EQ(r.farthest, std::sqrt(12.0));
}

TEST(QENExchangeBoundingBoxServices, InfiniteCoordinatesStayInTheLimits)
{
  const double inf = std::numeric_limits<double>::infinity();
  QENExchangeBoundingBoxServices box;
  ASSERT_EQ(box.AddNew3DPoint(-inf, 0, 0), S_OK);
  ASSERT_EQ(box.AddNew3DPoint(1, 0, 0), S_OK);
  const Readings r = Read(box);
  EXPECT_EQ(r.limits, S_OK);
  EXPECT_EQ(r.xmin, -inf);
  EXPECT_EQ(r.length, inf);
  EXPECT_EQ(r.farthest, inf);
}

} // namespace
