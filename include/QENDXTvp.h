// QENDXTvp: tessellated validation properties of a mesh, a set of polylines or a whole model.
//
// One set holds the numbers of facets and segments, the total area and length, the centroid of
// the facets, the centroid of the polylines (the wire centroid) and the bounding box. A translator
// computes a set on the source, reads one back from the result and compares them; the comparison
// writes its verdict line into the process-wide report (QENReport::PutMsgCheckPropertiesForTess).
//
// Unset values: counts -1, area and length 0, centroids the largest finite double in each
// coordinate, box minima the largest finite double and maxima its negative. The centroid has its
// own flag; the wire centroid is set when its x is not the largest finite double. The box is
// reported (GetBBox) only when it is both set and valid: a producer marks it not valid when it
// does not describe the whole geometry.
//
// Comparison thresholds: relative area, length and box errors below 0.01 %, or an absolute area
// difference below the area tolerance (0.005 mm2, or $QENDXTol1TVP read as a C number whatever the
// locale; read once at the first comparison, again only while it is 0) and an absolute length
// difference below 0.001 mm; centroid distances below 0.01 mm; equal numbers of facets and
// segments. A measure that one side lacks is not compared.
//
// Process-wide state: the last tessellated properties of the model with their status, and the
// four largest errors (slot 0 length error %, 1 area error %, 2 wire-centroid distance mm,
// 3 centroid distance mm) that the report's status block shows. The report's initialisation
// empties the largest errors; the translator initialises the last properties and their status
// (InitLastTessellatedProperties).
//
// Threads: one translation thread at a time; the static state is not synchronised.
#pragma once

#include "KorvaneExport.h"
#include "QENUnicodeString.h"

class KORVANE_API QENDXTvp
{
public:
  // Number of largest-error slots.
  static constexpr int NbMaxErrors = 4;

  // Every field unset, the box valid.
  QENDXTvp();
  // Starts unset and takes each usable value as the setters do; the box is valid. Any pointer
  // may be null.
  QENDXTvp(int nbFacets, int nbSegments, const double* const centroid,
           const double* const centroidWire, double area, double length, const double* const box);
  QENDXTvp(const QENDXTvp& other) = default;
  QENDXTvp& operator=(const QENDXTvp& other) = default;
  virtual ~QENDXTvp();

  // Composes other into this set: counts, area and length added; centroids weighted by area
  // (wire centroid by length), a side without a centroid taking no part; boxes merged (the box
  // flag of this set unchanged) and valid only when both were.
  QENDXTvp& operator+=(const QENDXTvp& other);

  // Each setter ignores a value that is not usable: counts, area and length not positive;
  // points and boxes null or whose first coordinate is the largest finite double. SetBBox always
  // stores valid.
  void SetNbFacets(int nbFacets) noexcept;
  void SetNbSegments(int nbSegments) noexcept;
  void SetArea(double area) noexcept;
  void SetLength(double length) noexcept;
  void SetCentroid(const double* const centroid) noexcept;
  void SetCentroidWire(const double* const centroidWire) noexcept;
  void SetBBox(const double* const box, unsigned char valid) noexcept;

  int GetNbFacets() const noexcept { return _nbFacets; }
  int GetNbSegments() const noexcept { return _nbSegments; }
  double GetArea() const noexcept { return _area; }
  double GetLength() const noexcept { return _length; }
  // Three coordinates, or null when unset.
  const double* GetCentroid() const noexcept;
  const double* GetCentroidWire() const noexcept;
  // Six values, minima first, or null unless the box is set and valid.
  const double* GetBBox() const noexcept;

  // This set is the reference R, compared the compared set T; relative errors are percentages of
  // R's values. Writes the verdict line into StaticReport() when there is one, and offers the
  // errors to the largest errors under name unless name is empty. 1 equivalent, 0 not.
  int Compare(QENDXTvp compared, QENUnicodeString name) const;

  // The last tessellated properties of the model.
  static void ComposeLastTessellatedProperties(const QENDXTvp& properties);
  static void GetLastTessellatedProperties(QENDXTvp& properties);
  static void SetLastTessellatedProperties(const QENDXTvp& properties);
  // Unset properties, box valid, status -1.
  static void InitLastTessellatedProperties();
  // 0 records a failure; another value is kept only while nothing is recorded (status -1).
  static void SetLastTessellatedPropertiesStatus(int status) noexcept;
  // 0 when the library is loaded, -1 after InitLastTessellatedProperties.
  static int GetLastTessellatedPropertiesStatus() noexcept;

  // Copies the four names and values into caller arrays of four (either may be null).
  static void GetLastMaxError(QENUnicodeString* const names, double* const values);
  static void InitLastMaxError();

private:
  // Keeps name and value when value >= the slot's value; slots outside 0..3 are ignored.
  static void SetLastMaxError(int slot, const QENUnicodeString& name, double value);
  bool HasCentroidWire() const noexcept;
  bool HasBox() const noexcept;

  int _nbFacets;
  int _nbSegments;
  double _centroid[3];
  unsigned char _centroidSet;
  double _centroidWire[3];
  double _area;
  double _length;
  double _box[6];
  unsigned char _boxSet;
  unsigned char _boxValid;
};
