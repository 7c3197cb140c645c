// Math of the platform layer: points, axis-aligned boxes, affine transformations and the run's
// geometric scale setting.
#pragma once

#include "KorvaneExport.h"
#include "QENTypes.h"

// A point (or vector) of three double coordinates.
class KORVANE_API QENMathPoint
{
public:
  QENMathPoint() = default;
  QENMathPoint(double x, double y, double z) : _x(x), _y(y), _z(z) {}

  double GetX() const noexcept { return _x; }
  double GetY() const noexcept { return _y; }
  double GetZ() const noexcept { return _z; }
  void SetCoord(double x, double y, double z) noexcept
  {
    _x = x;
    _y = y;
    _z = z;
  }
  void GetCoord(double& x, double& y, double& z) const noexcept
  {
    x = _x;
    y = _y;
    z = _z;
  }

  // Euclidean distance between the two points.
  double DistanceTo(const QENMathPoint& other) const noexcept;

  bool operator==(const QENMathPoint& o) const noexcept
  {
    return _x == o._x && _y == o._y && _z == o._z;
  }
  bool operator!=(const QENMathPoint& o) const noexcept { return !(*this == o); }

private:
  double _x = 0.0;
  double _y = 0.0;
  double _z = 0.0;
};

// An axis-aligned box. A new box is empty; AddInside grows it to hold each point.
// The getters give 0 on success and a non-zero value (leaving their outputs alone) when empty.
class KORVANE_API QENMathBox
{
public:
  QENMathBox() = default;

  bool IsEmpty() const noexcept { return _empty; }
  void SetToEmpty() noexcept { _empty = true; }
  void AddInside(const QENMathPoint& point) noexcept;
  void AddInside(double x, double y, double z) noexcept { AddInside(QENMathPoint(x, y, z)); }

  int GetBoxCenter(QENMathPoint& center) const noexcept;
  int GetLowLimit(QENMathPoint& low) const noexcept;
  int GetHighLimit(QENMathPoint& high) const noexcept;
  int GetLimits(double& xmin, double& xmax, double& ymin, double& ymax, double& zmin,
                double& zmax) const noexcept;

private:
  bool _empty = true;
  QENMathPoint _low;
  QENMathPoint _high;
};

// An affine transformation: a 3x3 linear part and a translation, applied as
// p' = M * p + t. A new transformation is the identity.
class KORVANE_API QENMathTransformation
{
public:
  QENMathTransformation() noexcept;
  // Rows of the 3x4 matrix [M | t], row by row: m[0..3] first row, m[4..7] second, m[8..11] third.
  explicit QENMathTransformation(const double (&coefficients)[12]) noexcept;

  bool IsIdentity() const noexcept;
  void SetCoef(const double (&coefficients)[12]) noexcept;
  void GetCoef(double (&coefficients)[12]) const noexcept;
  // Coefficient at row (0..2), column (0..3); 0 outside.
  double GetCoef(int row, int column) const noexcept;

  QENMathPoint Apply(const QENMathPoint& point) const noexcept;
  QENMathPoint operator*(const QENMathPoint& point) const noexcept { return Apply(point); }
  // Composition: (a * b) applies b first, then a.
  QENMathTransformation operator*(const QENMathTransformation& other) const noexcept;

  bool operator==(const QENMathTransformation& o) const noexcept;
  bool operator!=(const QENMathTransformation& o) const noexcept { return !(*this == o); }

private:
  double _m[12];
};

// The run's geometric scale factor, set by the host. ReadSettingGeometricScale writes it into scale
// and gives S_OK when the host has set one; otherwise leaves scale untouched and gives E_FAIL
// (callers preset -1.0). Safe from any thread.
KORVANE_API HRESULT ReadSettingGeometricScale(double& scale);
KORVANE_API void QENSetGeometricScaleSetting(double scale);
// Forgets the host's value (ReadSettingGeometricScale then leaves its output untouched).
KORVANE_API void QENResetGeometricScaleSetting();
