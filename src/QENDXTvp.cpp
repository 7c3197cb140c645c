// Tessellated validation properties: one set per mesh or model, composition, comparison, and the
// process-wide state the report's status block reads.
#include "QENDXTvp.h"

#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdlib>

#include "QENEnvironment.h"
#include "QENErrTool.h"
#include "QENNumber.h"
#include "QENReport.h"

namespace
{

// Holds the counts, area, length, centroids and bounding box of a tessellation, merges such sets
// and compares two of them within tolerances. The setters skip missing or non-positive measures,
// and kUnset in the first coordinate marks a point or box that was never given. Merging is done by
// operator+=, which ComposeLastTessellatedProperties applies to the process-wide g_last by copying
// it out, adding and storing it back. Compare also feeds a process-wide table of largest errors,
// which stays until InitLastMaxError clears it.
constexpr double kUnset = DBL_MAX;

// Comparison thresholds.
constexpr double kRelativeTolerance = 0.01;     // %: area, length, box
constexpr double kLengthTolerance = 0.001;      // mm: absolute length difference
// Centroids have no relative alternative: the distance itself must stay below this.
constexpr double kCentroidTolerance = 0.01;     // mm: centroid distances
constexpr double kDefaultAreaTolerance = 0.005; // mm2: absolute area difference

// The last tessellated properties of the model. Their centroid and box flags are not kept: they
// follow from the values, as the wire centroid's does.
struct LastProperties
{
  int nbFacets = -1;
  int nbSegments = -1;
  double centroid[3] = {kUnset, kUnset, kUnset};
  double centroidWire[3] = {kUnset, kUnset, kUnset};
  double area = 0.0;
  double length = 0.0;
  // Low corner at the largest double and high corner at its negative, so the first real box wins
  // each comparison when boxes are merged.
  double box[6] = {kUnset, kUnset, kUnset, -kUnset, -kUnset, -kUnset};
  unsigned char boxValid = 1;
};
LastProperties g_last;
int g_lastStatus = 0;

QENUnicodeString g_maxErrorNames[QENDXTvp::NbMaxErrors];
double g_maxErrorValues[QENDXTvp::NbMaxErrors] = {};

// Absolute area difference under which two areas are equal; 0 until the first comparison.
double g_areaTolerance = 0.0;

void InitAreaTolerance()
{
  if (g_areaTolerance != 0.0) return;
  // Set before the lookup, so the default stays when the variable is missing.
  g_areaTolerance = kDefaultAreaTolerance;
  char* text = nullptr;
  if (QENGetEnvValue("QENDXTol1TVP", &text) == S_OK) {
    g_areaTolerance = QENStrToDoubleC(text);
    std::free(text); // NOLINT(cppcoreguidelines-no-malloc): the environment lookup mallocs it
  }
}

void Copy3(double* to, const double* from)
{
  for (int i = 0; i < 3; ++i) to[i] = from[i];
}

double Distance(const double* a, const double* b)
{
  const double dx = a[0] - b[0], dy = a[1] - b[1], dz = a[2] - b[2];
  return std::sqrt(dx * dx + dy * dy + dz * dz);
}

// The first three values are the low corner and the last three the high one.
double Diagonal(const double* box) { return Distance(box + 3, box); }

// Count composition without overflow: a negative count is taken as 0, the sum saturates.
int AddCount(int to, int add)
{
  // Summed in 64 bits because the int sum could overflow before the test. A count of -1 plus 5
  // gives 5.
  const long long sum = static_cast<long long>(to < 0 ? 0 : to) + add;
  return sum > INT_MAX ? INT_MAX : static_cast<int>(sum);
}

// The weighted mean of two points into to, when both are set; the point of from alone when only
// it is set and its weight is positive; to unchanged otherwise. Gives whether to is set after.
bool ComposePoint(double* to, bool toSet, double toWeight, const double* from, bool fromSet,
                  double fromWeight)
{
  if (!(fromWeight > 0.0) || !fromSet) return toSet;
  // With weight 1 at 0 and weight 3 at 4 the mean is 3. A set point without positive weight is not
  // averaged but replaced by the other one.
  if (toSet && toWeight > 0.0) {
    for (int i = 0; i < 3; ++i)
      to[i] = (fromWeight * from[i] + toWeight * to[i]) / (toWeight + fromWeight);
    return true;
  }
  Copy3(to, from);
  return true;
}

} // namespace

// ---- values ------------------------------------------------------------------------------------

QENDXTvp::QENDXTvp()
    : _nbFacets(-1), _nbSegments(-1), _centroid{kUnset, kUnset, kUnset},
      _centroidSet(0), _centroidWire{kUnset, kUnset, kUnset}, _area(0.0),
      _length(0.0), _box{kUnset, kUnset, kUnset, -kUnset, -kUnset, -kUnset}, _boxSet(0),
      _boxValid(1)
{}

// Starts from the unset state, so an argument refused by its setter leaves that property unset.
QENDXTvp::QENDXTvp(int nbFacets, int nbSegments, const double* const centroid,
                   const double* const centroidWire, double area, double length,
                   const double* const box)
    : QENDXTvp()
{
  SetNbFacets(nbFacets);
  SetNbSegments(nbSegments);
  SetCentroid(centroid);
  SetCentroidWire(centroidWire);
  SetArea(area);
  SetLength(length);
  SetBBox(box, 1);
}

QENDXTvp::~QENDXTvp() = default;

void QENDXTvp::SetNbFacets(int nbFacets) noexcept
{
  if (nbFacets > 0) _nbFacets = nbFacets;
}

void QENDXTvp::SetNbSegments(int nbSegments) noexcept
{
  if (nbSegments > 0) _nbSegments = nbSegments;
}

void QENDXTvp::SetArea(double area) noexcept
{
  if (area > 0.0) _area = area;
}

void QENDXTvp::SetLength(double length) noexcept
{
  if (length > 0.0) _length = length;
}

void QENDXTvp::SetCentroid(const double* const centroid) noexcept
{
  // Only the first coordinate is tested, so a point is taken as wholly given or wholly missing.
  if (!centroid || centroid[0] == kUnset) return;
  Copy3(_centroid, centroid);
  _centroidSet = 1;
}

void QENDXTvp::SetCentroidWire(const double* const centroidWire) noexcept
{
  if (!centroidWire || centroidWire[0] == kUnset) return;
  Copy3(_centroidWire, centroidWire);
}

void QENDXTvp::SetBBox(const double* const box, unsigned char valid) noexcept
{
  // Stored before the early return, so a call without a box can still declare the box invalid.
  _boxValid = valid;
  if (!box || box[0] == kUnset) return;
  for (int i = 0; i < 6; ++i) _box[i] = box[i];
  _boxSet = 1;
}

bool QENDXTvp::HasCentroidWire() const noexcept { return _centroidWire[0] != kUnset; }

bool QENDXTvp::HasBox() const noexcept { return _boxSet && _boxValid; }

const double* QENDXTvp::GetCentroid() const noexcept { return _centroidSet ? _centroid : nullptr; }

const double* QENDXTvp::GetCentroidWire() const noexcept
{
  return HasCentroidWire() ? _centroidWire : nullptr;
}

const double* QENDXTvp::GetBBox() const noexcept { return HasBox() ? _box : nullptr; }

// The centroids are merged first because the old area and length are their weights; adding those
// earlier would count the other set twice.
QENDXTvp& QENDXTvp::operator+=(const QENDXTvp& other)
{
  // Only set centroids are weighted: an unset one holds the largest double in each coordinate.
  _centroidSet = ComposePoint(_centroid, _centroidSet != 0, _area, other._centroid,
                              other._centroidSet != 0, other._area)
                     ? 1
                     : 0;
  ComposePoint(_centroidWire, HasCentroidWire(), _length, other._centroidWire,
               other.HasCentroidWire(), other._length);
  // One invalid part makes the merged box invalid, and a later valid part does not restore it.
  if (!other._boxValid) _boxValid = 0;
  // Needs no test for an unset box: its reversed corners change nothing here.
  for (int i = 0; i < 3; ++i) {
    if (other._box[i] < _box[i]) _box[i] = other._box[i];
    if (other._box[i + 3] > _box[i + 3]) _box[i + 3] = other._box[i + 3];
  }
  if (other._nbFacets > 0) _nbFacets = AddCount(_nbFacets, other._nbFacets);
  if (other._nbSegments > 0) _nbSegments = AddCount(_nbSegments, other._nbSegments);
  if (other._area > 0.0) _area += other._area;
  if (other._length > 0.0) _length += other._length;
  return *this;
}

// ---- comparison --------------------------------------------------------------------------------

int QENDXTvp::Compare(QENDXTvp compared, QENUnicodeString name) const
{
  InitAreaTolerance();
  // The argument is a copy, so moving its centroid below does not touch the caller's object.
  QENDXTvp& t = compared;

  // A compared set of polylines only that gives their centroid as its facet centroid is compared
  // on wire centroids when the reference has only a wire centroid.
  if (!(t._area > 0.0) && t._centroid[0] != kUnset && !t.HasCentroidWire() &&
      _centroid[0] == kUnset && HasCentroidWire())
    Copy3(t._centroidWire, t._centroid);

  // Every measure not computed is -1, which passes every test.
  int facetDifference = -1, segmentDifference = -1;
  if (t._nbFacets > 0 && _nbFacets > 0) facetDifference = std::abs(t._nbFacets - _nbFacets);
  if (t._nbSegments > 0 && _nbSegments > 0)
    segmentDifference = std::abs(t._nbSegments - _nbSegments);
  double centroidDistance = -1.0, wireDistance = -1.0;
  if (t._centroidSet && _centroidSet) centroidDistance = Distance(t._centroid, _centroid);
  if (t.HasCentroidWire() && HasCentroidWire())
    wireDistance = Distance(t._centroidWire, _centroidWire);
  double areaDifference = -1.0, areaError = -1.0;
  if (t._area > 0.0 && _area > 0.0) {
    areaDifference = std::fabs(t._area - _area);
    // Relative to this object as the reference, so swapping the two sets can change the
    // percentage.
    areaError = areaDifference * 100.0 / _area;
  }
  double lengthDifference = -1.0, lengthError = -1.0;
  if (t._length > 0.0 && _length > 0.0) {
    lengthDifference = std::fabs(t._length - _length);
    lengthError = lengthDifference * 100.0 / _length;
  }
  double boxError = -1.0;
  if (t.HasBox() && HasBox()) {
    // Only the diagonals are compared, not the positions. If the reference is a point and the
    // boxes differ, the division gives infinity or NaN, which fails the test below.
    const double reference = Diagonal(_box);
    bool same = true;
    for (int i = 0; i < 6; ++i) same = same && t._box[i] == _box[i];
    // Two equal point-sized boxes are equal, although the relative error is 0 / 0.
    boxError = reference == 0.0 && same
                   ? 0.0
                   : std::fabs(Diagonal(t._box) - reference) * 100.0 / reference;
  }

  // Areas of 1000 and 1000.05 differ by 0.005 % and pass on the relative test, although 0.05
  // exceeds the default absolute tolerance.
  const bool equivalent =
      (areaError < kRelativeTolerance || areaDifference < g_areaTolerance) &&
      (lengthError < kRelativeTolerance || lengthDifference < kLengthTolerance) &&
      centroidDistance < kCentroidTolerance && wireDistance < kCentroidTolerance &&
      facetDifference < 1 && segmentDifference < 1 && boxError < kRelativeTolerance;
  const int verdict = equivalent ? 1 : 0;

  if (QENReport* report = StaticReport())
    report->PutMsgCheckPropertiesForTess(verdict, centroidDistance, wireDistance, areaError,
                                         lengthError, segmentDifference, facetDifference, boxError);
  // Slots 0 and 1 take percentages, 2 and 3 distances in mm. A measure left at -1 is never stored,
  // since the table starts at 0 and only rises.
  if (!name.IsEmpty()) {
    SetLastMaxError(0, name, lengthError);
    SetLastMaxError(1, name, areaError);
    SetLastMaxError(2, name, wireDistance);
    SetLastMaxError(3, name, centroidDistance);
  }
  return verdict;
}

// ---- the last properties -----------------------------------------------------------------------

void QENDXTvp::GetLastTessellatedProperties(QENDXTvp& properties)
{
  const LastProperties& l = g_last;
  properties._nbFacets = l.nbFacets;
  properties._nbSegments = l.nbSegments;
  properties._area = l.area;
  properties._length = l.length;
  properties._boxValid = l.boxValid;
  // Unset points and boxes are not copied, so those of the receiving object stay as they were;
  // pass a fresh one for an exact picture.
  if (l.centroid[0] != kUnset) {
    Copy3(properties._centroid, l.centroid);
    properties._centroidSet = 1;
  }
  if (l.centroidWire[0] != kUnset) Copy3(properties._centroidWire, l.centroidWire);
  if (l.box[0] != kUnset) {
    for (int i = 0; i < 6; ++i) properties._box[i] = l.box[i];
    properties._boxSet = 1;
  }
}

void QENDXTvp::SetLastTessellatedProperties(const QENDXTvp& properties)
{
  LastProperties& l = g_last;
  l.nbFacets = properties._nbFacets;
  l.nbSegments = properties._nbSegments;
  Copy3(l.centroid, properties._centroid);
  Copy3(l.centroidWire, properties._centroidWire);
  l.area = properties._area;
  l.length = properties._length;
  for (int i = 0; i < 6; ++i) l.box[i] = properties._box[i];
  l.boxValid = properties._boxValid;
}

void QENDXTvp::ComposeLastTessellatedProperties(const QENDXTvp& properties)
{
  // A new object, so whatever g_last lacks is unset here as well.
  QENDXTvp last;
  GetLastTessellatedProperties(last);
  last += properties;
  SetLastTessellatedProperties(last);
}

void QENDXTvp::InitLastTessellatedProperties()
{
  g_last = LastProperties();
  // Opens the status: -1 means that none has been reported since this call.
  g_lastStatus = -1;
}

// The first non-zero status is kept, but 0 overrides it and then holds until the next
// initialisation. After a reset, the calls 2, 3, 0, 5 leave 2, 2, 0, 0.
void QENDXTvp::SetLastTessellatedPropertiesStatus(int status) noexcept
{
  if (status == 0)
    g_lastStatus = 0;
  else if (g_lastStatus == -1)
    g_lastStatus = status;
}

int QENDXTvp::GetLastTessellatedPropertiesStatus() noexcept { return g_lastStatus; }

// ---- largest errors ----------------------------------------------------------------------------

void QENDXTvp::SetLastMaxError(int slot, const QENUnicodeString& name, double value)
{
  if (slot < 0 || slot >= NbMaxErrors) return;
  // On a tie the later name wins, so even an error of 0 records a name in a cleared slot. NaN
  // fails the test and is ignored.
  if (value >= g_maxErrorValues[slot]) {
    g_maxErrorNames[slot] = name;
    g_maxErrorValues[slot] = value;
  }
}

// Either array may be null when it is not wanted; otherwise it must have room for NbMaxErrors
// entries.
void QENDXTvp::GetLastMaxError(QENUnicodeString* const names, double* const values)
{
  for (int i = 0; i < NbMaxErrors; ++i) {
    if (names) names[i] = g_maxErrorNames[i];
    if (values) values[i] = g_maxErrorValues[i];
  }
}

// Names and values are cleared together, so no old name stays beside a zero error.
void QENDXTvp::InitLastMaxError()
{
  for (int i = 0; i < NbMaxErrors; ++i) {
    g_maxErrorNames[i].Clear();
    g_maxErrorValues[i] = 0.0;
  }
}
