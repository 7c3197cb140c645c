// QENDXGvp: geometric validation properties of a body, a part or a whole model.
//
// A translator computes these numbers on the source model and reads them back from the result,
// then compares the two sets within tolerances. One set holds:
//
//   volume (mm3), area (mm2) and centroid (mm) of the solids;
//   shell area and shell centroid of the shells and independent surfaces;
//   length and wire centroid of the wires;
//   an axis-aligned bounding box (minima first), and an initialised flag.
//
// Unset values: volume, areas and length 0, centroid 0 0 0, wire and shell centroids
// -9999 -9999 -9999, box minima the largest finite double and maxima its negative (the box is
// unset while its x minimum is the largest finite double).
//
// Independent-surface mode: when on, shell area and shell centroid are validated on their own;
// when off (the default), the shell area is folded into the area and GetShellArea gives -1.
//
// Process-wide state (static, no instance needed): the three tolerances, the mode, the last
// properties accumulated over the model with their composition mode and the identifiers of the
// bodies already composed, the last status, the eight largest errors and a registry of property
// sets by part name. The report's initialisation resets the last properties, the status and the
// largest errors (InitLastGeometricProperties, InitLastMaxError).
//
// Largest-error slots: 0 centroid distance (mm), 1 solid volume error (%), 2 area error (%),
// 3 COPS distance (mm), 4 length error (%), 5 shell centroid distance (mm), 6 wire centroid
// distance (mm), 7 shell area error (%).
//
// Threads: one translation thread at a time; the static state is not synchronised.
#pragma once

#include "KorvaneExport.h"
#include "QENTypes.h"
#include "QENUnicodeString.h"

class KORVANE_API QENDXGvp
{
public:
  // Value of the wire and shell centroids when unset.
  static constexpr double UnsetCentroid = -9999.0;
  // Number of largest-error slots.
  static constexpr int NbMaxErrors = 8;

  // Every field unset; not initialised.
  QENDXGvp();
  // A solid: volume, area and centroid (three coordinates; null leaves 0 0 0). Initialised.
  QENDXGvp(double volume, double area, const double* const centroid);
  // A shell: shell area and shell centroid (three coordinates; null leaves -9999). Initialised.
  QENDXGvp(double shellArea, const double* const centroidShell);
  QENDXGvp(const QENDXGvp& other);
  QENDXGvp& operator=(const QENDXGvp& other);
  virtual ~QENDXGvp();

  // Composes other into this set: centroids become the weighted means (by volume, shell area,
  // length), quantities are added, the boxes are merged. A weighted mean whose weights sum to 0
  // leaves the centroid as it was.
  QENDXGvp& operator+=(const QENDXGvp& other);

  // Each setter stores its field and marks the set initialised. A null point changes nothing but
  // the flag.
  void SetVolume(double volume);
  void SetArea(double area);
  void SetShellArea(double shellArea);
  void SetLength(double length);
  void SetCentroid(const double* const centroid);
  void SetCentroidShell(const double* const centroidShell);
  void SetCentroidWire(const double* const centroidWire);
  void SetBoundingBox(const double* const minimum, const double* const maximum);

  double GetVolume() const noexcept { return _volume; }
  double GetLength() const noexcept { return _length; }
  // Six values: minimum x y z, then maximum x y z. The point getters give the set's own storage,
  // writable through a non-const set (as callers hand them to report calls taking double*).
  const double* GetBoundingBox() const noexcept { return _boundingBox; }
  double* GetBoundingBox() noexcept { return _boundingBox; }
  const double* GetCentroidShell() const noexcept { return _centroidShell; }
  double* GetCentroidShell() noexcept { return _centroidShell; }
  const double* GetCentroidWire() const noexcept { return _centroidWire; }
  double* GetCentroidWire() noexcept { return _centroidWire; }
  unsigned char IsInitialized() const noexcept { return _initialized; }
  // The area alone when independent-surface mode is on or the shell area is negative; otherwise
  // area plus shell area.
  double GetArea() const noexcept;
  // The shell area when independent-surface mode is on; otherwise -1.
  double GetShellArea() const noexcept;
  // The shell centroid for a body made only of surfaces (mode off, volume not positive, shell
  // area positive); otherwise the centroid.
  const double* GetCentroid() const noexcept;
  double* GetCentroid() noexcept
  {
    return const_cast<double*>(static_cast<const QENDXGvp*>(this)->GetCentroid());
  }
  // 1 when the box holds a value (its x minimum is not the largest finite double).
  bool HasBoundingBox() const noexcept;

  // Comparisons. This set is the reference R (usually the source), compared the compared set T
  // (usually the result); relative errors are percentages of R's values. A diagonal that is not
  // finite counts as 0 (the relative centroid test is then off).
  //
  // Scalar form: outputs volume error, area error, shell-area error (-1 when the mode is off),
  // centroid distance, relative centroid distance (-1 unless the relative test was taken) and
  // length error; errors not computed are 0. Gives 1 equivalent, 0 not, -1 when T has no
  // centroid (x exactly 0), nothing is above tolerance and the relative test was not taken.
  int Equivalent(const QENDXGvp& compared, double diagonal, double& volumeError, double& areaError,
                 double& shellAreaError, double& centroidDistance, double& relativeCentroidDistance,
                 double& lengthError) const;
  // Full form: errors receives the relative errors (-1 where not computed), the signed box
  // differences R - T (-1 each when a box is unset) and the centroid difference vectors;
  // distances (six values, may be null) receives 0 centroid, 1 wire centroid, 4 shell centroid
  // distances (mm) and 2, 3, 5 the same as percentages of the diagonal (-1 where not computed).
  // Gives 1 equivalent, 0 not.
  int Equivalent(const QENDXGvp& compared, double diagonal, QENDXGvp& errors,
                 double* distances) const;
  // Point form: distance between the two points; 1 when it is below the centroid tolerance.
  // Neither set is read. A null point gives distance -1 and 0.
  int Equivalent(const QENDXGvp& compared, const double* const point1, const double* const point2,
                 double& distance) const;

  // Tolerance 1 and 2 when positive (S_OK when either was taken, else E_FAIL); then the
  // environment overrides QENDXTol1GVP and QENDXTol2GVP, tolerance 3 = tolerance 1, and the
  // override QENDXTol3GVP. The texts are read as C numbers whatever the locale; not a number: 0.
  static HRESULT SetTolerances(const double& tolerance1, const double& tolerance2);

  static void UseGVPforIndependentSurface(unsigned char use) noexcept;
  static unsigned char GVPforIndependentSurfaceUsed() noexcept;

  // Composition into the last properties. A box is six values, minima first; any pointer may be
  // null (a null box extends nothing, a null centroid leaves the last centroid as it was). A body
  // whose identifier was already composed is skipped; a null identifier is never skipped.
  //
  // Value and kind: kind 0 adds value to the length, kind 1 to the area, others add nothing.
  static void ComposeLastGeometricProperties(double value, int kind, const double* const box);
  // A solid: volume, area, centroid. The first solid replaces the area and volume composed before.
  static void ComposeLastGeometricProperties(double volume, double area,
                                             const double* const centroid, const double* const box,
                                             const int* identifier);
  // A shell: shell area, shell centroid. The first shell of a run sets the area to 0.
  static void ComposeLastGeometricProperties(double shellArea, const double* const centroidShell,
                                             const double* const box, const int* identifier);
  // A box only.
  static void ComposeLastGeometricProperties(const double* const box);
  // A centroid and volume (mode, area and box untouched).
  static void ComposeLastGeometricProperties(const double* const centroid, double volume);
  // A wire: length, wire centroid.
  static void ComposeLastGeometricPropertiesWire(double length, const double* const centroidWire,
                                                 const double* const box);

  // Status -1, quantities 0, the three centroids 0 0 0, not initialised, composition mode 0, box
  // unset, no identifier composed.
  static void InitLastGeometricProperties();
  // Copies the last properties, the initialised flag included.
  static void GetLastGeometricProperties(QENDXGvp& properties);
  // The same, and the diagonal of the last box (infinite while the box is unset).
  static void GetLastGeometricProperties(QENDXGvp& properties, double& diagonal);
  // Six values, minima first (null: nothing).
  static void GetLastBoundingBox(double* const box);
  // 0 nothing composed, 1 only shells so far, 2 solids composed.
  static int GetLastCompositionMode() noexcept;

  // 0 records a failure; any other value records a success, which never overwrites a failure.
  static void SetLastPropertiesStatus(int status) noexcept;
  // -1 nothing recorded, 1 all OK, 0 at least one failure.
  static int LastPropertiesStatus() noexcept;

  // Keeps the value and name when value >= the slot's value; slots outside 0..7 are ignored.
  static void SetLastMaxError(int slot, const QENUnicodeString& name, double value);
  // Copies the eight names and values into caller arrays of eight (either may be null).
  static void GetLastMaxError(QENUnicodeString* const names, double* const values);
  static void InitLastMaxError();

  // Part registry (pointers not owned; entries are never removed). Set: E_FAIL when the name is
  // already registered, else S_OK. Get: sets properties when found, leaves it otherwise; S_OK.
  static HRESULT SetGvpOfPartInList(const QENUnicodeString& partName, QENDXGvp* properties);
  static HRESULT GetGvpOfPartInList(const QENUnicodeString& partName, QENDXGvp*& properties);

  // Tolerances: 1 relative errors of volume, areas and length (%), 2 centroid distances (mm),
  // 3 centroid distances relative to the model diagonal (%; 0 switches that test off). Each
  // starts at 1.0.
  static double _Tol1GVP; // NOLINT(bugprone-reserved-identifier)
  static double _Tol2GVP; // NOLINT(bugprone-reserved-identifier)
  static double _Tol3GVP; // NOLINT(bugprone-reserved-identifier)

private:
  double _volume;
  double _area;
  double _shellArea;
  double _centroid[3];
  double _centroidWire[3];
  double _centroidShell[3];
  double _length;
  double _boundingBox[6];
  unsigned char _initialized;
};
