// The bounding box of a model's points and its farthest distance from the origin.
#include "QENExchangeBoundingBoxServices.h"

#include <cmath>

#include "QENMath.h"

namespace
{
// The math box answers 0 on success and a non-zero value when empty (1 for ours, which would read
// as S_FALSE, a success): a failure keeps its code, any other non-zero value becomes E_FAIL.
HRESULT FromBoxResult(int rc) noexcept
{
  if (rc == 0) return S_OK;
  return rc < 0 ? static_cast<HRESULT>(rc) : E_FAIL;
}
} // namespace

QENExchangeBoundingBoxServices::QENExchangeBoundingBoxServices() = default;

QENExchangeBoundingBoxServices::~QENExchangeBoundingBoxServices() = default;

HRESULT QENExchangeBoundingBoxServices::AddNew3DPoint(const double& x, const double& y,
                                                      const double& z)
{
  // A NaN coordinate would stick in the box's limits (every later comparison with it is false).
  if (std::isnan(x) || std::isnan(y) || std::isnan(z)) return E_INVALIDARG;
  if (!_box) _box = std::make_unique<QENMathBox>();
  _box->AddInside(x, y, z);
  const double d = y * y + x * x + z * z;
  if (d > _maxSquaredDistance) _maxSquaredDistance = d;
  return S_OK;
}

HRESULT QENExchangeBoundingBoxServices::GetBoundingBoxCenterPoint(double& x, double& y,
                                                                  double& z) const
{
  if (!_box) return E_FAIL;
  QENMathPoint center;
  if (const int rc = _box->GetBoxCenter(center)) return FromBoxResult(rc);
  center.GetCoord(x, y, z);
  return S_OK;
}

HRESULT QENExchangeBoundingBoxServices::GetBoundingBoxDiagonalLength(double& length) const
{
  if (!_box) return E_FAIL;
  QENMathPoint low, high;
  if (const int rc = _box->GetLowLimit(low)) return FromBoxResult(rc);
  if (const int rc = _box->GetHighLimit(high)) return FromBoxResult(rc);
  length = low.DistanceTo(high);
  return S_OK;
}

HRESULT QENExchangeBoundingBoxServices::GetBoundingBoxExtremities(double& xmin, double& xmax,
                                                                  double& ymin, double& ymax,
                                                                  double& zmin, double& zmax) const
{
  if (!_box) return E_FAIL;
  return FromBoxResult(_box->GetLimits(xmin, xmax, ymin, ymax, zmin, zmax));
}

HRESULT QENExchangeBoundingBoxServices::GetMaxDistanceToOrigin(double& distance) const
{
  if (!(_maxSquaredDistance > 0.0)) return E_FAIL;
  distance = std::sqrt(_maxSquaredDistance);
  return S_OK;
}

void QENExchangeBoundingBoxServices::ResetBoundingBox()
{
  if (_box) _box->SetToEmpty();
  _maxSquaredDistance = 0.0;
}
