// QENDXTvp: setters and getters, composition, the comparison at and around its thresholds, the
// last tessellated properties and their status, and the largest errors.
#include <gtest/gtest.h>

#include <cfloat>
#include <climits>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "QENDXTvp.h"
#include "QENErrTool.h"

namespace
{

// This value in the first coordinate marks a point or box as not computed.
constexpr double kUnset = DBL_MAX;

// The largest errors and the last tessellated properties are static, so they are reset on both
// sides of a test; otherwise the results would depend on the order in which the tests run.
class QENDXTvpTest : public ::testing::Test
{
protected:
  void SetUp() override
  {
    SetStaticReport(nullptr);
    QENDXTvp::InitLastMaxError();
    QENDXTvp::InitLastTessellatedProperties();
  }
  void TearDown() override
  {
    QENDXTvp::InitLastMaxError();
    QENDXTvp::InitLastTessellatedProperties();
  }
};

// Copying the three coordinates lets EXPECT_EQ compare values instead of addresses. A null pointer
// becomes an empty vector, which differs from any real point.
std::vector<double> Point(const double* p)
{
  return p ? std::vector<double>(p, p + 3) : std::vector<double>();
}

// The unset state shows in three ways: -1 for counts, 0 for area and length, and null for
// centroids and box.
void ExpectUnset(const QENDXTvp& t)
{
  EXPECT_EQ(t.GetNbFacets(), -1);
  EXPECT_EQ(t.GetNbSegments(), -1);
  EXPECT_EQ(t.GetArea(), 0.0);
  EXPECT_EQ(t.GetLength(), 0.0);
  EXPECT_EQ(t.GetCentroid(), nullptr);
  EXPECT_EQ(t.GetCentroidWire(), nullptr);
  EXPECT_EQ(t.GetBBox(), nullptr);
}

// ---- values ------------------------------------------------------------------------------------

TEST_F(QENDXTvpTest, SettersTakeOnlyUsableValues)
{
  QENDXTvp t;
  ExpectUnset(t);

  t.SetNbFacets(0);
  t.SetNbSegments(-5);
  t.SetArea(-1.0);
  // Comparisons with NaN are false, so a setter that refused only values at or below zero would
  // let it through.
  t.SetArea(std::nan(""));
  t.SetLength(0.0);
  const double unset[3] = {kUnset, 1, 2};
  t.SetCentroid(nullptr);
  t.SetCentroid(unset);
  t.SetCentroidWire(unset);
  const double unsetBox[6] = {kUnset, 0, 0, 1, 1, 1};
  t.SetBBox(unsetBox, 1);
  ExpectUnset(t);

  const double c[3] = {1, 2, 3};
  const double box[6] = {0, 0, 0, 1, 2, 3};
  t.SetNbFacets(12);
  t.SetNbSegments(3);
  t.SetArea(5.5);
  t.SetLength(7.0);
  t.SetCentroid(c);
  t.SetCentroidWire(c);
  t.SetBBox(box, 0); // a box that does not describe the whole geometry is not reported
  EXPECT_EQ(t.GetNbFacets(), 12);
  EXPECT_EQ(t.GetNbSegments(), 3);
  EXPECT_EQ(t.GetArea(), 5.5);
  EXPECT_EQ(t.GetLength(), 7.0);
  EXPECT_EQ(Point(t.GetCentroid()), Point(c));
  EXPECT_EQ(Point(t.GetCentroidWire()), Point(c));
  EXPECT_EQ(t.GetBBox(), nullptr);
  // A null pointer leaves the stored coordinates alone and changes only the flag, so the box given
  // before with flag 0 is now reported. Index 4 is its largest y, as the three minima come before
  // the three maxima.
  t.SetBBox(nullptr, 1); // the flag is always taken
  ASSERT_NE(t.GetBBox(), nullptr);
  EXPECT_EQ(t.GetBBox()[4], 2.0);

  // The arguments are facets, segments, facet centroid, wire centroid, area, length and box. -1,
  // null and 0 leave their quantity unset, and a box given here counts as valid without a separate
  // flag.
  const QENDXTvp built(-1, 8, nullptr, c, 0.0, 3.0, box);
  EXPECT_EQ(built.GetNbFacets(), -1);
  EXPECT_EQ(built.GetNbSegments(), 8);
  EXPECT_EQ(built.GetCentroid(), nullptr);
  EXPECT_EQ(Point(built.GetCentroidWire()), Point(c));
  EXPECT_NE(built.GetBBox(), nullptr);
}

TEST_F(QENDXTvpTest, AssignmentCopiesUnsetValuesToo)
{
  const double c[3] = {1, 2, 3};
  QENDXTvp target(5, 5, c, c, 1.0, 1.0, nullptr);
  const QENDXTvp source(6, -1, c, nullptr, 2.0, 0.0, nullptr);
  // Unlike the setters, which ignore unusable input, assignment replaces everything: the segment
  // count goes from 5 back to -1 and the wire centroid becomes null.
  target = source;
  EXPECT_EQ(target.GetCentroidWire(), nullptr);
  EXPECT_EQ(target.GetNbSegments(), -1);
  EXPECT_EQ(target.GetNbFacets(), 6);
}

// ---- composition -------------------------------------------------------------------------------

TEST_F(QENDXTvpTest, CompositionWeightsCentroidsAndAddsQuantities)
{
  const double c1[3] = {0, 0, 0}, c2[3] = {10, 0, 0};
  const double b1[6] = {0, 0, 0, 1, 1, 1}, b2[6] = {-1, 0, 0, 2, 3, 1};
  QENDXTvp r(10, 2, c1, c1, 1.0, 3.0, b1);
  const QENDXTvp t(30, -1, c2, c2, 3.0, 1.0, b2);
  r += t;
  EXPECT_EQ(r.GetNbFacets(), 40);
  // The -1 on the other side means not computed and is left out of the sum, which would otherwise
  // give 1.
  EXPECT_EQ(r.GetNbSegments(), 2);
  EXPECT_EQ(r.GetArea(), 4.0);
  EXPECT_EQ(r.GetLength(), 4.0);
  // Facet centroids are weighted by area, (0 x 1 + 10 x 3) / 4 = 7.5, and wire centroids by
  // length, (0 x 3 + 10 x 1) / 4 = 2.5.
  EXPECT_EQ(Point(r.GetCentroid()), (std::vector<double>{7.5, 0, 0}));
  EXPECT_EQ(Point(r.GetCentroidWire()), (std::vector<double>{2.5, 0, 0}));
  ASSERT_NE(r.GetBBox(), nullptr);
  EXPECT_EQ(std::vector<double>(r.GetBBox(), r.GetBBox() + 6),
            (std::vector<double>{-1, 0, 0, 2, 3, 1}));

  // Into a default set: the box values merge but the box stays unreported until set.
  QENDXTvp empty;
  empty += t;
  EXPECT_EQ(empty.GetNbFacets(), 30);
  EXPECT_EQ(Point(empty.GetCentroid()), Point(c2));
  EXPECT_EQ(empty.GetBBox(), nullptr);
  empty.SetBBox(nullptr, 1);
  EXPECT_EQ(empty.GetBBox(), nullptr);

  // A box that is not valid makes the composition's box not valid.
  QENDXTvp valid(1, 1, nullptr, nullptr, 1.0, 1.0, b1);
  QENDXTvp partial;
  partial.SetBBox(b2, 0);
  valid += partial;
  EXPECT_EQ(valid.GetBBox(), nullptr);
}

// A side without a centroid takes no part in the weighted mean: its unset coordinates (the largest
// double) would otherwise turn the composed centroid into nonsense.
TEST_F(QENDXTvpTest, CompositionIgnoresUnsetCentroids)
{
  const double c[3] = {4, 5, 6};
  QENDXTvp withCentroid(-1, -1, c, c, 2.0, 2.0, nullptr);
  const QENDXTvp without(-1, -1, nullptr, nullptr, 3.0, 3.0, nullptr);
  // The areas still add up, 2 + 3 = 5, although only the side with a centroid decides the
  // position. The second half of the test checks the same with the sides exchanged.
  withCentroid += without;
  EXPECT_EQ(Point(withCentroid.GetCentroid()), Point(c));
  EXPECT_EQ(Point(withCentroid.GetCentroidWire()), Point(c));
  EXPECT_EQ(withCentroid.GetArea(), 5.0);

  QENDXTvp bare(-1, -1, nullptr, nullptr, 3.0, 3.0, nullptr);
  bare += QENDXTvp(-1, -1, c, c, 2.0, 2.0, nullptr);
  EXPECT_EQ(Point(bare.GetCentroid()), Point(c));
  EXPECT_EQ(Point(bare.GetCentroidWire()), Point(c));
}

TEST_F(QENDXTvpTest, CompositionCountsSaturate)
{
  QENDXTvp r;
  r.SetNbFacets(INT_MAX - 1);
  QENDXTvp t;
  t.SetNbFacets(5);
  // The plain sum would pass INT_MAX, and signed overflow is undefined in C++, so the count stops
  // at the largest int.
  r += t;
  EXPECT_EQ(r.GetNbFacets(), INT_MAX);
}

// ---- comparison --------------------------------------------------------------------------------

struct CompareCase
{
  const char* what;
  QENDXTvp reference;
  QENDXTvp compared;
  // 1 means that no difference beyond the tolerances was found, which includes having nothing to
  // compare; 0 means that the two sets differ.
  int verdict;
};

// Each of these helpers fills one quantity and leaves the others unset, so a verdict in the table
// depends on a single criterion.
QENDXTvp Areas(double area) { return QENDXTvp(-1, -1, nullptr, nullptr, area, 0.0, nullptr); }
QENDXTvp Lengths(double length) { return QENDXTvp(-1, -1, nullptr, nullptr, 0.0, length, nullptr); }
QENDXTvp Facets(int n) { return QENDXTvp(n, -1, nullptr, nullptr, 0.0, 0.0, nullptr); }
QENDXTvp Segments(int n) { return QENDXTvp(-1, n, nullptr, nullptr, 0.0, 0.0, nullptr); }
QENDXTvp Centroid(double x)
{
  const double c[3] = {x, 0, 0};
  return QENDXTvp(-1, -1, c, nullptr, 0.0, 0.0, nullptr);
}
QENDXTvp Wire(double x)
{
  const double c[3] = {x, 0, 0};
  return QENDXTvp(-1, -1, nullptr, c, 0.0, 0.0, nullptr);
}
// The box has no extent in y and z, so its diagonal is simply xmax - xmin. The largest x comes
// first in the argument list.
QENDXTvp Box(double xmax, double xmin = 0.0)
{
  const double b[6] = {xmin, 0, 0, xmax, 0, 0};
  return QENDXTvp(-1, -1, nullptr, nullptr, 0.0, 0.0, b);
}

TEST_F(QENDXTvpTest, ComparisonAtAndAroundEachThreshold)
{
  // Areas and lengths must be off both relatively and absolutely to differ: 1 against 1.004 is 0.4
  // % but only 0.004 mm2 and passes, while 1000 against 1000.1 exceeds both limits. Centroids are
  // judged by distance alone. A point-sized box has a zero diagonal, which allows no relative
  // error, so such boxes count as equal only with the same size and place.
  const CompareCase cases[] = {
      {"nothing on either side", QENDXTvp(), QENDXTvp(), 1},
      {"facets differ", Facets(100), Facets(101), 0},
      {"facets not computed on one side", Facets(-1), Facets(100), 1},
      {"segments differ", Segments(4), Segments(5), 0},
      {"area 0.005 % off", Areas(1000.0), Areas(1000.05), 1},
      {"area 0.4 % but 0.004 mm2 off", Areas(1.0), Areas(1.004), 1},
      {"area 0.01 % and 0.1 mm2 off", Areas(1000.0), Areas(1000.1), 0},
      {"area on one side only", Areas(1000.0), Areas(0.0), 1},
      {"length 0.009 % off", Lengths(1000.0), Lengths(1000.09), 1},
      {"length 0.0009 mm off", Lengths(1.0), Lengths(1.0009), 1},
      {"length 0.2 % and 0.002 mm off", Lengths(1.0), Lengths(1.002), 0},
      {"centroids 0.009 mm apart", Centroid(1.0), Centroid(1.009), 1},
      {"centroids 0.01 mm apart", Centroid(1.0), Centroid(1.0101), 0},
      {"wire centroids 0.01 mm apart", Wire(1.0), Wire(1.0101), 0},
      {"box diagonals 0.005 % apart", Box(1000.0), Box(1000.05), 1},
      {"box diagonals 0.01 % apart", Box(1000.0), Box(1000.1), 0},
      {"equal point-sized boxes", Box(5.0, 5.0), Box(5.0, 5.0), 1},
      {"point-sized reference, larger compared box", Box(5.0, 5.0), Box(6.0, 5.0), 0},
      {"point-sized boxes at two places", Box(5.0, 5.0), Box(6.0, 6.0), 0},
      {"area not a number", Areas(1.0), Areas(std::numeric_limits<double>::infinity()), 0},
  };
  for (const CompareCase& c : cases)
    EXPECT_EQ(c.reference.Compare(c.compared, ""), c.verdict) << c.what;
}

// A compared set of polylines that gives their centroid as its facet centroid is compared on the
// wire centroid of a reference that has only that.
TEST_F(QENDXTvpTest, PolylineCentroidGivenAsFacetCentroid)
{
  const QENDXTvp reference = Wire(1.0);
  EXPECT_EQ(reference.Compare(Centroid(1.0), "poly"), 1);
  EXPECT_EQ(reference.Compare(Centroid(2.0), "poly"), 0);
  double values[QENDXTvp::NbMaxErrors];
  // The names may be passed as null when only the values are wanted. Index 2 is the wire distance,
  // here from x = 1 to x = 2, which shows that the facet centroid was used as a wire centroid.
  QENDXTvp::GetLastMaxError(nullptr, values);
  EXPECT_DOUBLE_EQ(values[2], 1.0);
  // With an area the compared centroid is a facet centroid and is not moved.
  const double c[3] = {2, 0, 0};
  // The reference has only a wire centroid and the other side only a facet centroid, so no
  // distance is measured. The area is present on one side only and does not count either.
  EXPECT_EQ(reference.Compare(QENDXTvp(-1, -1, c, nullptr, 1.0, 0.0, nullptr), ""), 1);
}

TEST_F(QENDXTvpTest, LargestErrorsKeepTheGreatestAndIgnoreAnEmptyName)
{
  const double c0[3] = {0, 0, 0}, c1[3] = {0.5, 0, 0}, c2[3] = {0.25, 0, 0};
  // With 100 as reference area and length, a difference of 1 is also an error of 1 %.
  const QENDXTvp r(-1, -1, c0, c0, 100.0, 100.0, nullptr);
  r.Compare(QENDXTvp(-1, -1, c1, c2, 101.0, 102.0, nullptr), "first");
  r.Compare(QENDXTvp(-1, -1, c2, c1, 102.0, 101.0, nullptr), "second");
  // This comparison has by far the largest errors, 50 % in area and length, so it would take over
  // those slots if an empty name were recorded.
  r.Compare(QENDXTvp(-1, -1, c1, c1, 150.0, 150.0, nullptr), "");
  QENUnicodeString names[QENDXTvp::NbMaxErrors];
  double values[QENDXTvp::NbMaxErrors];
  QENDXTvp::GetLastMaxError(names, values);
  // The slots are length, area, wire centroid and facet centroid. Each keeps its own maximum and
  // name, so "first" can hold the length while "second" holds the area.
  EXPECT_STREQ(names[0].ConvertToChar(), "first");  // length 2 %
  EXPECT_STREQ(names[1].ConvertToChar(), "second"); // area 2 %
  EXPECT_STREQ(names[2].ConvertToChar(), "second"); // wire 0.5 mm
  EXPECT_STREQ(names[3].ConvertToChar(), "first");  // centroid 0.5 mm
  EXPECT_DOUBLE_EQ(values[0], 2.0);
  EXPECT_DOUBLE_EQ(values[1], 2.0);
  EXPECT_DOUBLE_EQ(values[2], 0.5);
  EXPECT_DOUBLE_EQ(values[3], 0.5);
  // Measures not computed (-1) never enter.
  QENDXTvp::InitLastMaxError();
  QENDXTvp().Compare(QENDXTvp(), "none");
  QENDXTvp::GetLastMaxError(names, values);
  // The array still holds the names read earlier, so this also checks that empty slots overwrite
  // them.
  for (int i = 0; i < QENDXTvp::NbMaxErrors; ++i) EXPECT_TRUE(names[i].IsEmpty()) << i;
}

// ---- the last properties -----------------------------------------------------------------------

TEST_F(QENDXTvpTest, LastPropertiesComposeOverTheModel)
{
  const double c1[3] = {0, 0, 0}, c2[3] = {3, 0, 0};
  const double b1[6] = {0, 0, 0, 1, 1, 1}, b2[6] = {0, 0, 0, 3, 1, 1};
  QENDXTvp::ComposeLastTessellatedProperties(QENDXTvp(4, -1, c1, nullptr, 2.0, 0.0, b1));
  QENDXTvp::ComposeLastTessellatedProperties(QENDXTvp(2, 6, c2, c2, 1.0, 5.0, b2));
  QENDXTvp last;
  QENDXTvp::GetLastTessellatedProperties(last);
  EXPECT_EQ(last.GetNbFacets(), 6);
  EXPECT_EQ(last.GetNbSegments(), 6);
  EXPECT_EQ(last.GetArea(), 3.0);
  EXPECT_EQ(last.GetLength(), 5.0);
  // The position is weighted by area over both calls, (0 x 2 + 3 x 1) / 3 = 1. The wire centroid
  // below comes from the second set alone, as the first has none.
  EXPECT_EQ(Point(last.GetCentroid()), (std::vector<double>{1, 0, 0}));
  EXPECT_EQ(Point(last.GetCentroidWire()), Point(c2));
  // Composing into the freshly initialised static set gives a reported box straight away, whereas
  // adding to a default QENDXTvp does not.
  ASSERT_NE(last.GetBBox(), nullptr);
  EXPECT_EQ(last.GetBBox()[3], 3.0);

  QENDXTvp::InitLastTessellatedProperties();
  QENDXTvp fresh;
  QENDXTvp::GetLastTessellatedProperties(fresh);
  EXPECT_EQ(fresh.GetNbFacets(), -1);
  EXPECT_EQ(fresh.GetArea(), 0.0);
  EXPECT_EQ(fresh.GetCentroid(), nullptr);
  EXPECT_EQ(fresh.GetBBox(), nullptr);
}

TEST_F(QENDXTvpTest, StatusKeepsTheFirstVerdictAndEveryFailure)
{
  // The status starts at -1 and the first verdict replaces it. From then on a 0 sticks: 1 then 0
  // gives 0, and 0 then 1 stays 0. A plain minimum would not do, since -1 would win over every
  // verdict.
  const std::vector<std::vector<int>> sequences = {{1, 0}, {0, 1}, {1, 1}, {}};
  const int expected[] = {0, 0, 1, -1};
  for (std::size_t i = 0; i < sequences.size(); ++i) {
    // The reset also puts the status back to -1; without it the empty sequence would still show
    // the 1 left by the sequence before.
    QENDXTvp::InitLastTessellatedProperties();
    for (int s : sequences[i]) QENDXTvp::SetLastTessellatedPropertiesStatus(s);
    EXPECT_EQ(QENDXTvp::GetLastTessellatedPropertiesStatus(), expected[i]) << i;
  }
}

} // namespace
