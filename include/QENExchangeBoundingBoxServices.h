// QENExchangeBoundingBoxServices: the axis-aligned box of the points of a model, and how far the
// farthest of them lies from the origin.
//
//   QENExchangeBoundingBoxServices box;
//   for (each vertex) box.AddNew3DPoint(x, y, z);
//   box.GetBoundingBoxExtremities(xmin, xmax, ymin, ymax, zmin, zmax);
//   box.GetMaxDistanceToOrigin(distance);
//
// Every getter gives E_FAIL (outputs left alone) while the box holds no point, also after a reset.
// A point with a NaN coordinate has no position: AddNew3DPoint refuses it (E_INVALIDARG) and
// nothing changes. ResetBoundingBox empties the box so that the next point starts a new one.
//
// Threads: a box belongs to its owner; not synchronised.
#pragma once

#include <memory>

#include "KorvaneExport.h"
#include "QENBaseUnknown.h"
#include "QENTypes.h"

class QENMathBox;

class KORVANE_API QENExchangeBoundingBoxServices : public QENBaseUnknown
{
public:
  // No box, largest distance 0.
  QENExchangeBoundingBoxServices();
  ~QENExchangeBoundingBoxServices() override;
  QENExchangeBoundingBoxServices(const QENExchangeBoundingBoxServices&) = delete;
  QENExchangeBoundingBoxServices& operator=(const QENExchangeBoundingBoxServices&) = delete;

  // Grows the box to hold (x, y, z) and keeps the largest squared distance to the origin.
  // S_OK; E_INVALIDARG, nothing changed, when a coordinate is NaN.
  HRESULT AddNew3DPoint(const double& x, const double& y, const double& z);

  // The centre of the box: S_OK, E_FAIL without a box, or the box's result.
  HRESULT GetBoundingBoxCenterPoint(double& x, double& y, double& z) const;
  // The distance between the low and the high corner.
  HRESULT GetBoundingBoxDiagonalLength(double& length) const;
  // The limits in the order xmin, xmax, ymin, ymax, zmin, zmax.
  HRESULT GetBoundingBoxExtremities(double& xmin, double& xmax, double& ymin, double& ymax,
                                    double& zmin, double& zmax) const;
  // The distance of the farthest point from the origin: S_OK when it is greater than 0; E_FAIL
  // (distance left alone) when no point, or only the origin, was added.
  HRESULT GetMaxDistanceToOrigin(double& distance) const;

  // Back to empty, keeping the box object for the next points; the largest distance becomes 0.
  void ResetBoundingBox();

private:
  std::unique_ptr<QENMathBox> _box;
  double _maxSquaredDistance = 0.0;
};
