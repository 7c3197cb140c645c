// The platform math: points, boxes, affine transformations and the geometric scale setting.
#include <gtest/gtest.h>

#include <cmath>

#include "QENMath.h"

namespace
{

TEST(QENMathTest, DistanceBetweenPoints)
{
  struct Case
  {
    QENMathPoint a, b;
    double d;
  };
  // In the 1e200 case the difference is 2e200, whose square, 4e400, is beyond the range of a
  // double although the distance itself fits; squaring the differences directly would give
  // infinity.
  const Case cases[] = {
      {{0, 0, 0}, {3, 4, 0}, 5.0},
      {{1, 2, 3}, {1, 2, 3}, 0.0},
      {{-1, -1, -1}, {1, 1, 1}, 2.0 * std::sqrt(3.0)},
      {{0, 0, 1e200}, {0, 0, -1e200}, 2e200},
      {{-HUGE_VAL, 0, 0}, {1, 0, 0}, HUGE_VAL}, // an infinite coordinate: infinitely far, not NaN
  };
  for (const Case& c : cases) {
    EXPECT_DOUBLE_EQ(c.a.DistanceTo(c.b), c.d);
    EXPECT_DOUBLE_EQ(c.b.DistanceTo(c.a), c.d);
  }
  QENMathPoint p;
  EXPECT_EQ(p, QENMathPoint(0, 0, 0));
  p.SetCoord(1, 2, 3);
  double x, y, z;
  p.GetCoord(x, y, z);
  // The weights 1, 10 and 100 give each coordinate its own digit, 1 + 20 + 300, so two swapped
  // coordinates would change the sum.
  EXPECT_EQ(x + 10 * y + 100 * z, 321.0);
}

TEST(QENMathTest, ANewBoxIsEmptyAndItsGettersFailWithoutTouchingOutputs)
{
  const QENMathBox box;
  EXPECT_TRUE(box.IsEmpty());
  // Values that no empty box would give, so that any write to the output shows.
  QENMathPoint p(7, 8, 9);
  EXPECT_NE(box.GetBoxCenter(p), 0);
  EXPECT_NE(box.GetLowLimit(p), 0);
  EXPECT_NE(box.GetHighLimit(p), 0);
  EXPECT_EQ(p, QENMathPoint(7, 8, 9));
  double v[6] = {1, 2, 3, 4, 5, 6};
  EXPECT_NE(box.GetLimits(v[0], v[1], v[2], v[3], v[4], v[5]), 0);
  for (int i = 0; i < 6; ++i) EXPECT_EQ(v[i], i + 1.0);
}

TEST(QENMathTest, BoxGrowsToHoldItsPoints)
{
  QENMathBox box;
  // The first point must set both limits by itself: if the box started at the origin, the low x
  // would be 0 and not 1.
  box.AddInside(QENMathPoint(1, -2, 3));
  QENMathPoint low, high, center;
  ASSERT_EQ(box.GetLowLimit(low), 0);
  ASSERT_EQ(box.GetHighLimit(high), 0);
  EXPECT_EQ(low, QENMathPoint(1, -2, 3)); // one point: a degenerate box
  EXPECT_EQ(high, low);

  box.AddInside(QENMathPoint(-4, 6, 3));
  box.AddInside(0.5, 0, 10);
  box.AddInside(QENMathPoint(0, 0, 5)); // inside: changes nothing
  ASSERT_EQ(box.GetLowLimit(low), 0);
  ASSERT_EQ(box.GetHighLimit(high), 0);
  ASSERT_EQ(box.GetBoxCenter(center), 0);
  EXPECT_EQ(low, QENMathPoint(-4, -2, 3));
  EXPECT_EQ(high, QENMathPoint(1, 6, 10));
  // Halfway between the limits on each axis: (-4 + 1) / 2, (-2 + 6) / 2 and (3 + 10) / 2.
  EXPECT_EQ(center, QENMathPoint(-1.5, 2, 6.5));
  double xmin, xmax, ymin, ymax, zmin, zmax;
  // The outputs go axis by axis, low before high, and not as a low point followed by a high point.
  ASSERT_EQ(box.GetLimits(xmin, xmax, ymin, ymax, zmin, zmax), 0);
  EXPECT_EQ(xmin, -4.0);
  EXPECT_EQ(xmax, 1.0);
  EXPECT_EQ(ymin, -2.0);
  EXPECT_EQ(ymax, 6.0);
  EXPECT_EQ(zmin, 3.0);
  EXPECT_EQ(zmax, 10.0);
  EXPECT_DOUBLE_EQ(low.DistanceTo(high), std::sqrt(25.0 + 64.0 + 49.0));

  box.SetToEmpty();
  EXPECT_TRUE(box.IsEmpty());
  // Far outside the old box on purpose: with the old limits kept, the low corner would still be
  // (-4, -2, 3).
  box.AddInside(QENMathPoint(100, 100, 100));
  ASSERT_EQ(box.GetLowLimit(low), 0);
  EXPECT_EQ(low, QENMathPoint(100, 100, 100)); // the old extent is gone
}

TEST(QENMathTest, ANewTransformationIsTheIdentity)
{
  const QENMathTransformation t;
  EXPECT_TRUE(t.IsIdentity());
  EXPECT_EQ(t.Apply(QENMathPoint(1.5, -2, 3)), QENMathPoint(1.5, -2, 3));
  double c[12];
  t.GetCoef(c);
  // Three rows of four, with the translation as the last number of each row, at indexes 3, 7 and
  // 11.
  const double identity[12] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0};
  for (int i = 0; i < 12; ++i) EXPECT_EQ(c[i], identity[i]) << i;
  EXPECT_EQ(t, QENMathTransformation(identity));
}

TEST(QENMathTest, TransformationAppliesLinearPartThenTranslation)
{
  // A quarter turn about z, then a move by (10, 20, 30).
  const double rot[12] = {0, -1, 0, 10, 1, 0, 0, 20, 0, 0, 1, 30};
  const QENMathTransformation t(rot);
  EXPECT_FALSE(t.IsIdentity());
  // The turn takes (1, 0, 0) to (0, 1, 0), and the move then gives (10, 21, 30); moving first
  // would give another point.
  EXPECT_EQ(t.Apply(QENMathPoint(1, 0, 0)), QENMathPoint(10, 21, 30));
  EXPECT_EQ(t * QENMathPoint(0, 2, 5), QENMathPoint(8, 20, 35));
  EXPECT_EQ(t.GetCoef(0, 3), 10.0);
  EXPECT_EQ(t.GetCoef(1, 0), 1.0);
  EXPECT_EQ(t.GetCoef(3, 0), 0.0); // outside the matrix
  EXPECT_EQ(t.GetCoef(0, -1), 0.0);

  // Composition applies the right operand first.
  const double scale[12] = {2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 2, 0};
  const QENMathTransformation s(scale);
  const QENMathPoint p(1, 2, 3);
  // Here s doubles p to (2, 4, 6) and t takes that to (6, 22, 36); in the other order the result
  // is (16, 42, 66).
  EXPECT_EQ((t * s).Apply(p), t.Apply(s.Apply(p)));
  EXPECT_EQ((s * t).Apply(p), s.Apply(t.Apply(p)));
  EXPECT_NE(t * s, s * t);
  EXPECT_EQ(t * QENMathTransformation(), t);
  EXPECT_EQ(QENMathTransformation() * t, t);

  QENMathTransformation copy;
  copy.SetCoef(rot);
  EXPECT_EQ(copy, t);
}

TEST(QENMathTest, GeometricScaleIsUntouchedUntilTheHostSetsOne)
{
  // The setting outlives a single test, so it is reset at the start and again at the end.
  QENResetGeometricScaleSetting();
  double scale = -1.0;
  // A failing read is a negative HRESULT and must leave the caller's -1 in place.
  EXPECT_LT(ReadSettingGeometricScale(scale), 0);
  EXPECT_EQ(scale, -1.0);
  QENSetGeometricScaleSetting(10.0);
  EXPECT_EQ(ReadSettingGeometricScale(scale), S_OK);
  EXPECT_EQ(scale, 10.0);
  QENSetGeometricScaleSetting(0.01);
  EXPECT_EQ(ReadSettingGeometricScale(scale), S_OK);
  EXPECT_EQ(scale, 0.01);
  QENResetGeometricScaleSetting();
  scale = -1.0;
  EXPECT_LT(ReadSettingGeometricScale(scale), 0);
  EXPECT_EQ(scale, -1.0);
}

} // namespace
