// Geometric validation properties: one set per body, part or model, their composition and
// comparison, and the process-wide state the report reads at the end of a run.
#include "QENDXGvp.h"

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <unordered_set>

#include "QENCollections.h"
#include "QENEnvironment.h"
#include "QENNumber.h"

double QENDXGvp::_Tol1GVP = 1.0; // NOLINT(bugprone-reserved-identifier)
double QENDXGvp::_Tol2GVP = 1.0; // NOLINT(bugprone-reserved-identifier)
double QENDXGvp::_Tol3GVP = 1.0; // NOLINT(bugprone-reserved-identifier)

namespace
{

// Identifiers of the bodies composed into the last properties since the last reset.
class ComposedIdentifiers
{
public:
  ComposedIdentifiers() { Reset(); }
  // False when id was composed already.
  bool Insert(std::int32_t id) { return _ids.insert(id).second; }
  // Empty, with the initial bucket count: a large run does not keep its table after a reset.
  void Reset()
  {
    std::unordered_set<std::int32_t> fresh;
    fresh.max_load_factor(1.0F);
    fresh.rehash(8);
    _ids.swap(fresh);
  }

private:
  std::unordered_set<std::int32_t> _ids;
};

// The process-wide state of the class besides the tolerances.
struct GvpState
{
  QENDXGvp last;
  int compositionMode = 0; // 0 nothing composed, 1 only shells so far, 2 solids composed
  ComposedIdentifiers identifiers;
  int lastStatus = 0; // 0 until the first reset
  QENUnicodeString maxErrorNames[QENDXGvp::NbMaxErrors];
  double maxErrorValues[QENDXGvp::NbMaxErrors] = {};
  QENListValQENUnicodeString partNames;
  QENRawCollPV partProperties;
};

// Read by the getters and every comparison: a plain flag, so that reading it costs one load.
unsigned char g_independentSurface = 0;

GvpState& State()
{
  static GvpState state;
  return state;
}

constexpr double kBoxUnset = DBL_MAX;

void SetPoint(double* to, const double* from)
{
  to[0] = from[0];
  to[1] = from[1];
  to[2] = from[2];
}

void FillPoint(double* to, double value) { to[0] = to[1] = to[2] = value; }

double Distance(const double* a, const double* b)
{
  const double dx = a[0] - b[0];
  const double dy = a[1] - b[1];
  const double dz = a[2] - b[2];
  return std::sqrt(dx * dx + dy * dy + dz * dz);
}

// to = (wTo * to + wFrom * from) / (wTo + wFrom) when the weights do not cancel; else to stays.
void WeightedMean(double* to, double wTo, const double* from, double wFrom)
{
  const double sum = wTo + wFrom;
  if (sum == 0.0) return;
  for (int i = 0; i < 3; ++i) to[i] = (wFrom * from[i] + wTo * to[i]) / sum;
}

// Widens box by other (both six values, minima first); a null other widens nothing.
void ExtendBox(double* box, const double* other)
{
  if (!other) return;
  for (int i = 0; i < 3; ++i) {
    if (other[i] < box[i]) box[i] = other[i];
    if (other[i + 3] > box[i + 3]) box[i + 3] = other[i + 3];
  }
}

void UnsetBox(double* box)
{
  for (int i = 0; i < 3; ++i) {
    box[i] = kBoxUnset;
    box[i + 3] = -kBoxUnset;
  }
}

// "Below the tolerance": false for NaN, so that an error that could not be worked out never
// passes a check.
bool Below(double value, double tolerance) { return value < tolerance; }

// A diagonal fed to the comparisons: an unset box gives an infinite one, which would turn every
// relative distance into 0 and pass; it counts as no diagonal instead.
double UsableDiagonal(double diagonal) { return std::isfinite(diagonal) ? diagonal : 0.0; }

// The environment variable read as a C number; false when it is not defined.
bool ToleranceFromEnvironment(const char* name, double& tolerance)
{
  char* text = nullptr;
  if (QENGetEnvValue(name, &text) != S_OK) return false;
  tolerance = QENStrToDoubleC(text);
  std::free(text); // NOLINT(cppcoreguidelines-no-malloc): the environment lookup mallocs it
  return true;
}

} // namespace

// --- Construction and value operations

QENDXGvp::QENDXGvp()
    : _volume(0.0), _area(0.0),
      _shellArea(0.0), _centroid{0.0, 0.0, 0.0}, _centroidWire{UnsetCentroid, UnsetCentroid,
                                                               UnsetCentroid},
      _centroidShell{UnsetCentroid, UnsetCentroid, UnsetCentroid},
      _length(0.0), _boundingBox{kBoxUnset,  kBoxUnset,  kBoxUnset,
                                 -kBoxUnset, -kBoxUnset, -kBoxUnset},
      _initialized(0)
{}

QENDXGvp::QENDXGvp(double volume, double area, const double* const centroid) : QENDXGvp()
{
  _volume = volume;
  _area = area;
  if (centroid) SetPoint(_centroid, centroid);
  _initialized = 1;
}

QENDXGvp::QENDXGvp(double shellArea, const double* const centroidShell) : QENDXGvp()
{
  _shellArea = shellArea;
  if (centroidShell) SetPoint(_centroidShell, centroidShell);
  _initialized = 1;
}

QENDXGvp::QENDXGvp(const QENDXGvp& other) = default;
QENDXGvp& QENDXGvp::operator=(const QENDXGvp& other) = default;
QENDXGvp::~QENDXGvp() = default;

QENDXGvp& QENDXGvp::operator+=(const QENDXGvp& other)
{
  // Each centroid is the weighted mean of both; a set without weight takes the other's centroid.
  // Weights that cancel (a negative volume, or shell areas of -1) leave the centroid as it was.
  if (other._volume != 0.0) {
    if (_volume != 0.0)
      WeightedMean(_centroid, _volume, other._centroid, other._volume);
    else
      SetPoint(_centroid, other._centroid);
  }
  if (other._shellArea != 0.0) {
    if (_shellArea != 0.0)
      WeightedMean(_centroidShell, _shellArea, other._centroidShell, other._shellArea);
    else
      SetPoint(_centroidShell, other._centroidShell);
  }
  if (other._length != 0.0)
    WeightedMean(_centroidWire, _length, other._centroidWire, other._length);

  _area += other._area;
  _shellArea += other._shellArea;
  _volume += other._volume;
  _length += other._length;
  ExtendBox(_boundingBox, other._boundingBox);
  if (!_initialized) _initialized = other._initialized;
  return *this;
}

// --- Setters and getters

void QENDXGvp::SetVolume(double volume)
{
  _volume = volume;
  _initialized = 1;
}

void QENDXGvp::SetArea(double area)
{
  _area = area;
  _initialized = 1;
}

void QENDXGvp::SetShellArea(double shellArea)
{
  _shellArea = shellArea;
  _initialized = 1;
}

void QENDXGvp::SetLength(double length)
{
  _length = length;
  _initialized = 1;
}

void QENDXGvp::SetCentroid(const double* const centroid)
{
  if (centroid) SetPoint(_centroid, centroid);
  _initialized = 1;
}

void QENDXGvp::SetCentroidShell(const double* const centroidShell)
{
  if (centroidShell) SetPoint(_centroidShell, centroidShell);
  _initialized = 1;
}

void QENDXGvp::SetCentroidWire(const double* const centroidWire)
{
  if (centroidWire) SetPoint(_centroidWire, centroidWire);
  _initialized = 1;
}

void QENDXGvp::SetBoundingBox(const double* const minimum, const double* const maximum)
{
  if (minimum) SetPoint(_boundingBox, minimum);
  if (maximum) SetPoint(_boundingBox + 3, maximum);
  _initialized = 1;
}

double QENDXGvp::GetArea() const noexcept
{
  if (g_independentSurface || _shellArea < 0.0) return _area;
  return _area + _shellArea;
}

double QENDXGvp::GetShellArea() const noexcept { return g_independentSurface ? _shellArea : -1.0; }

const double* QENDXGvp::GetCentroid() const noexcept
{
  if (!g_independentSurface && _volume <= 0.0 && _shellArea > 0.0) return _centroidShell;
  return _centroid;
}

bool QENDXGvp::HasBoundingBox() const noexcept { return _boundingBox[0] != kBoxUnset; }

// --- Comparisons

namespace
{

// The areas and shell properties of R and T as the comparisons see them.
struct ComparedAreas
{
  double areaR;
  double areaT;
  double shellAreaT;
  const double* centroidShellT;
};

ComparedAreas CompareAreas(double areaR, double shellAreaR, double areaT, double shellAreaT,
                           const double* centroidT, const double* centroidShellT)
{
  ComparedAreas c{areaR, areaT, shellAreaT, centroidShellT};
  if (!g_independentSurface) {
    if (shellAreaR >= 0.0) c.areaR += shellAreaR;
    if (shellAreaT >= 0.0) c.areaT += shellAreaT;
    return c;
  }
  // T has no separate shells while R has: R's shells count in its area when it has one;
  // otherwise T's area is what stands for R's shells.
  if (shellAreaT <= 0.0 && shellAreaR > 0.0) {
    if (areaR > 0.0) {
      c.areaR += shellAreaR;
    } else {
      c.shellAreaT = c.areaT;
      c.centroidShellT = centroidT;
    }
  }
  return c;
}

// Percentage of the reference's magnitude: a negative reference volume (a solid of reversed
// orientation) would otherwise give a negative error that passes every tolerance.
double RelativeError(double reference, double compared)
{
  return std::fabs(compared - reference) * 100.0 / std::fabs(reference);
}

void Difference(double* out, const double* a, const double* b)
{
  for (int i = 0; i < 3; ++i) out[i] = a[i] - b[i];
}

double Norm(const double* v) { return std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]); }

bool IsUnsetCentroid(const double* p)
{
  return p[0] == QENDXGvp::UnsetCentroid && p[1] == QENDXGvp::UnsetCentroid &&
         p[2] == QENDXGvp::UnsetCentroid;
}

} // namespace

int QENDXGvp::Equivalent(const QENDXGvp& compared, double diagonal, double& volumeError,
                         double& areaError, double& shellAreaError, double& centroidDistance,
                         double& relativeCentroidDistance, double& lengthError) const
{
  const QENDXGvp& t = compared;
  const ComparedAreas c =
      CompareAreas(_area, _shellArea, t._area, t._shellArea, t._centroid, t._centroidShell);
  const double tol1 = _Tol1GVP;
  const double tol2 = _Tol2GVP;
  const double tol3 = _Tol3GVP;
  diagonal = UsableDiagonal(diagonal);

  // A compared centroid with x exactly 0 is taken as absent.
  int result = 1;
  if (t._centroid[0] == 0.0) {
    centroidDistance = 0.0;
    result = -1;
  } else {
    centroidDistance = Distance(_centroid, t._centroid);
  }

  areaError = c.areaR > 0.0 && c.areaT > 0.0 ? RelativeError(c.areaR, c.areaT) : 0.0;
  if (!g_independentSurface)
    shellAreaError = -1.0;
  else if (_shellArea > 0.0 && c.shellAreaT != 0.0)
    shellAreaError = RelativeError(_shellArea, c.shellAreaT);
  else
    shellAreaError = 0.0;
  // Only R's volume is tested: a missing volume on T gives 100 %.
  volumeError = _volume != 0.0 ? RelativeError(_volume, t._volume) : 0.0;
  lengthError = _length > 0.0 && t._length > 0.0 ? RelativeError(_length, t._length) : 0.0;

  if (!Below(volumeError, tol1) || !Below(areaError, tol1) || !Below(centroidDistance, tol2))
    result = 0;

  // Above the switch point the centroid is judged relative to the model's size, and the length
  // counts as well; the shell-area error never counts in this form.
  relativeCentroidDistance = -1.0;
  if (tol3 != 0.0 && diagonal > tol2 / tol3 * 100.0) {
    relativeCentroidDistance = centroidDistance / diagonal * 100.0;
    result = Below(volumeError, tol1) && Below(areaError, tol1) && Below(lengthError, tol1) &&
                     Below(relativeCentroidDistance, tol3)
                 ? 1
                 : 0;
  }
  return result;
}

int QENDXGvp::Equivalent(const QENDXGvp& compared, double diagonal, QENDXGvp& errors,
                         double* distances) const
{
  // Everything is worked out in locals and written out at the end: the error set or the
  // distances may be the caller's own copy of either set, and the compiler need not reload the
  // sets after each write.
  const QENDXGvp& t = compared;
  const bool independent = g_independentSurface != 0;
  const ComparedAreas c =
      CompareAreas(_area, _shellArea, t._area, t._shellArea, t._centroid, t._centroidShell);
  const double tol1 = _Tol1GVP;
  const double tol2 = _Tol2GVP;
  const double tol3 = _Tol3GVP;
  diagonal = UsableDiagonal(diagonal);
  double d[6] = {-1.0, -1.0, -1.0, -1.0, -1.0, -1.0};

  // Relative errors (-1 where not computed).
  const bool shellsCompared = independent && _shellArea > 0.0 && c.shellAreaT > 0.0;
  const bool areasCompared = c.areaR > 0.0 && c.areaT > 0.0;
  const bool lengthsCompared = _length > 0.0 && t._length > 0.0;
  const double shellAreaError = shellsCompared ? RelativeError(_shellArea, c.shellAreaT) : -1.0;
  const double areaError = areasCompared ? RelativeError(c.areaR, c.areaT) : -1.0;
  const double volumeError =
      _volume != 0.0 && t._volume != 0.0 ? RelativeError(_volume, t._volume) : -1.0;
  const double lengthError = lengthsCompared ? RelativeError(_length, t._length) : -1.0;

  // Box differences, signed.
  double box[6];
  const bool boxes = _boundingBox[0] != kBoxUnset && t._boundingBox[0] != kBoxUnset;
  for (int i = 0; i < 6; ++i) box[i] = boxes ? _boundingBox[i] - t._boundingBox[i] : -1.0;

  // Centroid: a body made only of surfaces is placed by its shell centroid. A compared point at
  // exactly 0 0 0 is taken as absent and leaves the error set's centroid as it was.
  double centroid[3];
  bool centroidSet = false;
  if (areasCompared) {
    const double* pointR =
        !independent && _volume <= 0.0 && _shellArea > 0.0 ? _centroidShell : _centroid;
    const double* pointT =
        !independent && t._volume <= 0.0 && c.shellAreaT > 0.0 ? t._centroidShell : t._centroid;
    if (pointT[0] == 0.0 && pointT[1] == 0.0 && pointT[2] == 0.0) {
      d[0] = 0.0;
    } else {
      Difference(centroid, pointR, pointT);
      d[0] = Norm(centroid);
      centroidSet = true;
    }
  }

  double wire[3] = {0.0, 0.0, 0.0};
  if (lengthsCompared && !IsUnsetCentroid(_centroidWire) && !IsUnsetCentroid(t._centroidWire)) {
    Difference(wire, _centroidWire, t._centroidWire);
    d[1] = Norm(wire);
  }

  double shell[3] = {0.0, 0.0, 0.0};
  if (shellsCompared) {
    Difference(shell, _centroidShell, c.centroidShellT);
    d[4] = Norm(shell);
  }

  // Absolute centroid verdict (-1, not computed, counts as below).
  bool centroidsOk = Below(d[0], tol2) && Below(d[1], tol2) && Below(d[4], tol2);

  // Relative distances; above the switch point they decide instead.
  if (tol3 > 0.0 && diagonal != 0.0) {
    if (!(d[0] < 0.0)) d[2] = d[0] / diagonal * 100.0;
    if (!(d[1] < 0.0)) d[3] = d[1] / diagonal * 100.0;
    if (!(d[4] < 0.0)) d[5] = d[4] / diagonal * 100.0;
    if (diagonal > tol2 / tol3 * 100.0)
      centroidsOk = Below(d[2], tol3) && Below(d[3], tol3) && Below(d[5], tol3);
  }

  const bool errorsOk = Below(volumeError, tol1) && Below(shellAreaError, tol1) &&
                        Below(areaError, tol1) && Below(lengthError, tol1);

  errors._volume = volumeError;
  errors._area = areaError;
  errors._shellArea = shellAreaError;
  errors._length = lengthError;
  for (int i = 0; i < 6; ++i) errors._boundingBox[i] = box[i];
  if (centroidSet) SetPoint(errors._centroid, centroid);
  SetPoint(errors._centroidWire, wire);
  SetPoint(errors._centroidShell, shell);
  errors._initialized = 1;
  if (distances)
    for (int i = 0; i < 6; ++i) distances[i] = d[i];
  return errorsOk && centroidsOk ? 1 : 0;
}

int QENDXGvp::Equivalent(const QENDXGvp& /*compared*/, const double* const point1,
                         const double* const point2, double& distance) const
{
  if (!point1 || !point2) {
    distance = -1.0;
    return 0;
  }
  distance = Distance(point1, point2);
  return Below(distance, _Tol2GVP) ? 1 : 0;
}

// --- Tolerances and mode

HRESULT QENDXGvp::SetTolerances(const double& tolerance1, const double& tolerance2)
{
  HRESULT result = E_FAIL;
  if (tolerance1 > 0.0) {
    _Tol1GVP = tolerance1;
    result = S_OK;
  }
  if (tolerance2 > 0.0) {
    _Tol2GVP = tolerance2;
    result = S_OK;
  }
  ToleranceFromEnvironment("QENDXTol1GVP", _Tol1GVP);
  ToleranceFromEnvironment("QENDXTol2GVP", _Tol2GVP);
  _Tol3GVP = _Tol1GVP;
  ToleranceFromEnvironment("QENDXTol3GVP", _Tol3GVP);
  return result;
}

void QENDXGvp::UseGVPforIndependentSurface(unsigned char use) noexcept
{
  g_independentSurface = use;
}

unsigned char QENDXGvp::GVPforIndependentSurfaceUsed() noexcept { return g_independentSurface; }

// --- The last properties

namespace
{

// True when the body was composed already; otherwise (or without identifier) false, and the
// identifier is now known. Nothing between this test and the composition can fail, so looking up
// and inserting at once is the same as inserting after the composition.
bool AlreadyComposed(const int* identifier)
{
  return identifier && !State().identifiers.Insert(*identifier);
}

} // namespace

void QENDXGvp::ComposeLastGeometricProperties(double value, int kind, const double* const box)
{
  QENDXGvp& last = State().last;
  last._initialized = 1;
  if (kind == 0)
    last._length += value;
  else if (kind == 1)
    last._area += value;
  ExtendBox(last._boundingBox, box);
}

void QENDXGvp::ComposeLastGeometricProperties(double volume, double area,
                                              const double* const centroid, const double* const box,
                                              const int* identifier)
{
  if (AlreadyComposed(identifier)) return;
  GvpState& state = State();
  QENDXGvp& last = state.last;
  last._initialized = 1;
  switch (state.compositionMode) {
  case 0:
    // The first solid replaces what value additions and centroid-and-volume forms put before.
    if (centroid) SetPoint(last._centroid, centroid);
    last._area = area;
    last._volume = volume;
    state.compositionMode = 2;
    break;
  case 1:
    if (centroid) SetPoint(last._centroid, centroid);
    last._area += area;
    last._volume = volume;
    state.compositionMode = 2;
    break;
  default:
    if (centroid) WeightedMean(last._centroid, last._volume, centroid, volume);
    last._area += area;
    last._volume += volume;
    break;
  }
  ExtendBox(last._boundingBox, box);
}

void QENDXGvp::ComposeLastGeometricProperties(double shellArea, const double* const centroidShell,
                                              const double* const box, const int* identifier)
{
  if (AlreadyComposed(identifier)) return;
  GvpState& state = State();
  QENDXGvp& last = state.last;
  last._initialized = 1;
  if (state.compositionMode == 0) {
    state.compositionMode = 1;
    last._area = 0.0;
    if (centroidShell) SetPoint(last._centroidShell, centroidShell);
    last._shellArea = shellArea;
  } else {
    if (centroidShell) WeightedMean(last._centroidShell, last._shellArea, centroidShell, shellArea);
    last._shellArea += shellArea;
  }
  ExtendBox(last._boundingBox, box);
}

void QENDXGvp::ComposeLastGeometricProperties(const double* const box)
{
  QENDXGvp& last = State().last;
  last._initialized = 1;
  ExtendBox(last._boundingBox, box);
}

void QENDXGvp::ComposeLastGeometricProperties(const double* const centroid, double volume)
{
  QENDXGvp& last = State().last;
  last._initialized = 1;
  if (centroid) WeightedMean(last._centroid, last._volume, centroid, volume);
  last._volume += volume;
}

void QENDXGvp::ComposeLastGeometricPropertiesWire(double length, const double* const centroidWire,
                                                  const double* const box)
{
  QENDXGvp& last = State().last;
  last._initialized = 1;
  const double sum = last._length + length;
  if (sum != 0.0) {
    if (centroidWire) WeightedMean(last._centroidWire, last._length, centroidWire, length);
    last._length = sum;
  } else {
    if (centroidWire) SetPoint(last._centroidWire, centroidWire);
    last._length = length;
  }
  ExtendBox(last._boundingBox, box);
}

void QENDXGvp::InitLastGeometricProperties()
{
  GvpState& state = State();
  QENDXGvp& last = state.last;
  state.lastStatus = -1;
  last._volume = last._area = last._shellArea = last._length = 0.0;
  FillPoint(last._centroid, 0.0);
  FillPoint(last._centroidWire, 0.0);
  FillPoint(last._centroidShell, 0.0);
  last._initialized = 0;
  state.compositionMode = 0;
  UnsetBox(last._boundingBox);
  state.identifiers.Reset();
}

void QENDXGvp::GetLastGeometricProperties(QENDXGvp& properties) { properties = State().last; }

void QENDXGvp::GetLastGeometricProperties(QENDXGvp& properties, double& diagonal)
{
  const QENDXGvp& last = State().last;
  properties = last;
  double span[3];
  Difference(span, last._boundingBox + 3, last._boundingBox);
  diagonal = Norm(span);
}

void QENDXGvp::GetLastBoundingBox(double* const box)
{
  if (!box) return;
  const double* from = State().last._boundingBox;
  for (int i = 0; i < 6; ++i) box[i] = from[i];
}

int QENDXGvp::GetLastCompositionMode() noexcept { return State().compositionMode; }

// --- Status and largest errors

void QENDXGvp::SetLastPropertiesStatus(int status) noexcept
{
  int& last = State().lastStatus;
  if (status == 0)
    last = 0;
  else if (last == -1)
    last = 1;
}

int QENDXGvp::LastPropertiesStatus() noexcept { return State().lastStatus; }

void QENDXGvp::SetLastMaxError(int slot, const QENUnicodeString& name, double value)
{
  if (slot < 0 || slot >= NbMaxErrors) return;
  GvpState& state = State();
  if (value >= state.maxErrorValues[slot]) {
    state.maxErrorValues[slot] = value;
    state.maxErrorNames[slot] = name;
  }
}

void QENDXGvp::GetLastMaxError(QENUnicodeString* const names, double* const values)
{
  const GvpState& state = State();
  for (int i = 0; i < NbMaxErrors; ++i) {
    if (names) names[i] = state.maxErrorNames[i];
    if (values) values[i] = state.maxErrorValues[i];
  }
}

void QENDXGvp::InitLastMaxError()
{
  GvpState& state = State();
  for (int i = 0; i < NbMaxErrors; ++i) {
    state.maxErrorNames[i].Clear();
    state.maxErrorValues[i] = 0.0;
  }
}

// --- Part registry

HRESULT QENDXGvp::SetGvpOfPartInList(const QENUnicodeString& partName, QENDXGvp* properties)
{
  GvpState& state = State();
  if (state.partNames.Locate(partName) != 0) return E_FAIL;
  state.partProperties.Append(properties);
  state.partNames.Append(partName);
  return S_OK;
}

HRESULT QENDXGvp::GetGvpOfPartInList(const QENUnicodeString& partName, QENDXGvp*& properties)
{
  const GvpState& state = State();
  const int position = state.partNames.Locate(partName);
  if (position != 0) properties = static_cast<QENDXGvp*>(state.partProperties[position]);
  return S_OK;
}
