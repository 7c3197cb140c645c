// Points, boxes, affine transformations and the geometric scale setting.
#include "QENMath.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <mutex>

double QENMathPoint::DistanceTo(const QENMathPoint& o) const noexcept
{
  // hypot scales internally: no overflow for large coordinates, no underflow for tiny ones. An
  // infinite difference gives infinity, as the two-argument hypot does (the three-argument form of
  // the standard library divides by the largest term and would give NaN).
  const double dx = _x - o._x, dy = _y - o._y, dz = _z - o._z;
  if (std::isinf(dx) || std::isinf(dy) || std::isinf(dz))
    return std::numeric_limits<double>::infinity();
  return std::hypot(dx, dy, dz);
}

void QENMathBox::AddInside(const QENMathPoint& p) noexcept
{
  // The first point becomes both corners, since the stored corners of an empty box belong to no
  // added point and must not take part in the comparison.
  if (_empty) {
    _low = _high = p;
    _empty = false;
    return;
  }
  // std::min and std::max return their first argument when the comparison is false, so a NaN
  // coordinate in a later point leaves that limit as it was.
  _low.SetCoord(std::min(_low.GetX(), p.GetX()), std::min(_low.GetY(), p.GetY()),
                std::min(_low.GetZ(), p.GetZ()));
  _high.SetCoord(std::max(_high.GetX(), p.GetX()), std::max(_high.GetY(), p.GetY()),
                 std::max(_high.GetZ(), p.GetZ()));
}

int QENMathBox::GetBoxCenter(QENMathPoint& center) const noexcept
{
  // An empty box has no centre: the result is 1 and the caller's point stays untouched. The limit
  // getters below follow the same convention, so their outputs may be used only after a result of
  // 0.
  if (_empty) return 1;
  center.SetCoord((_low.GetX() + _high.GetX()) / 2, (_low.GetY() + _high.GetY()) / 2,
                  (_low.GetZ() + _high.GetZ()) / 2);
  return 0;
}

int QENMathBox::GetLowLimit(QENMathPoint& low) const noexcept
{
  if (_empty) return 1;
  low = _low;
  return 0;
}

int QENMathBox::GetHighLimit(QENMathPoint& high) const noexcept
{
  if (_empty) return 1;
  high = _high;
  return 0;
}

int QENMathBox::GetLimits(double& xmin, double& xmax, double& ymin, double& ymax, double& zmin,
                          double& zmax) const noexcept
{
  if (_empty) return 1;
  xmin = _low.GetX();
  xmax = _high.GetX();
  ymin = _low.GetY();
  ymax = _high.GetY();
  zmin = _low.GetZ();
  zmax = _high.GetZ();
  return 0;
}

namespace
{
// Three rows of four, stored row after row: the first three columns are the linear part and the
// fourth is the translation.
constexpr double kIdentity[12] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0};
}

QENMathTransformation::QENMathTransformation() noexcept
{
  std::copy(kIdentity, kIdentity + 12, _m);
}

QENMathTransformation::QENMathTransformation(const double (&c)[12]) noexcept
{
  std::copy(c, c + 12, _m);
}

bool QENMathTransformation::IsIdentity() const noexcept
{
  // The comparison is exact, so a coefficient off by a rounding error already makes this false.
  return std::equal(_m, _m + 12, kIdentity);
}

void QENMathTransformation::SetCoef(const double (&c)[12]) noexcept { std::copy(c, c + 12, _m); }

void QENMathTransformation::GetCoef(double (&c)[12]) const noexcept { std::copy(_m, _m + 12, c); }

double QENMathTransformation::GetCoef(int row, int column) const noexcept
{
  if (row < 0 || row > 2 || column < 0 || column > 3) return 0.0;
  // Indexes are zero-based: row 1, column 3 reads _m[7], the translation in y.
  return _m[row * 4 + column];
}

QENMathPoint QENMathTransformation::Apply(const QENMathPoint& p) const noexcept
{
  const double x = p.GetX(), y = p.GetY(), z = p.GetZ();
  return QENMathPoint(_m[0] * x + _m[1] * y + _m[2] * z + _m[3],
                      _m[4] * x + _m[5] * y + _m[6] * z + _m[7],
                      _m[8] * x + _m[9] * y + _m[10] * z + _m[11]);
}

// The product applies b first and then this transformation. With this a translation by 5 in x and
// b a scaling by 2, r[0] is 2 and r[3] is 5, so x = 1 becomes 7; in the opposite order r[3] is 10
// and the result is 12.
QENMathTransformation QENMathTransformation::operator*(
    const QENMathTransformation& b) const noexcept
{
  double r[12];
  for (int i = 0; i < 3; ++i) {
    for (int j = 0; j < 4; ++j) {
      double v = 0.0;
      for (int k = 0; k < 3; ++k) v += _m[i * 4 + k] * b._m[k * 4 + j];
      // The fourth row is not stored but taken as 0 0 0 1, so this object's own translation enters
      // only the last column.
      if (j == 3) v += _m[i * 4 + 3];
      r[i * 4 + j] = v;
    }
  }
  return QENMathTransformation(r);
}

bool QENMathTransformation::operator==(const QENMathTransformation& o) const noexcept
{
  return std::equal(_m, _m + 12, o._m);
}

namespace
{
// The host's scale and whether it set one.
std::mutex g_scaleMutex;
double g_scale = -1.0;
bool g_scaleSet = false;
} // namespace

HRESULT ReadSettingGeometricScale(double& scale)
{
  std::lock_guard<std::mutex> lock(g_scaleMutex);
  // The flag decides, not the value: a host may set any number, even -1.0, and get it back. When
  // none is set, scale keeps what the caller put there.
  if (!g_scaleSet) return E_FAIL;
  scale = g_scale;
  return S_OK;
}

void QENSetGeometricScaleSetting(double scale)
{
  std::lock_guard<std::mutex> lock(g_scaleMutex);
  g_scale = scale;
  g_scaleSet = true;
}

void QENResetGeometricScaleSetting()
{
  std::lock_guard<std::mutex> lock(g_scaleMutex);
  g_scale = -1.0;
  g_scaleSet = false;
}
