// QENDXAnnotationVP: the validation properties of one annotation (functional tolerancing and
// annotation, FTA), as computed on the source side and as read back from the result; and
// QENFTAKind, the four kinds of annotation.
//
// A record is plain data owned by its annotation set (QENDXAnnotationSetVP), which creates it,
// fills it through its AddComputed_/AddRead_ operations and compares it. Every field starts unset:
// counts and lengths at -1, centroids at the largest finite double (a centroid counts as set only
// when none of its coordinates is that value), affected (visible) computed values at 0.
//
// For a capture (kind 3) the affected values are the visible area and length of the view, and
// readCount/computedCount its number of annotations.
//
// Threads: plain data; one thread at a time.
#pragma once

#include <cstdint>
#include <limits>
#include <vector>

#include "KorvaneExport.h"
#include "QENBaseUnknown.h"
#include "QENTypes.h"
#include "QENUnicodeString.h"

class QENReport;

// The kind of an annotation; other values are accepted and kept, but belong to no record list.
enum QENFTAKind : std::int32_t
{
  QENFTATessellated =
      0,              // tessellated graphical annotation: facets, segments, centroids, area, length
  QENFTAPolyline = 1, // polyline graphical annotation: centroid, length
  QENFTASemantic = 2, // semantic PMI element, compared on its affected geometry
  QENFTACapture = 3,  // a view showing annotations: count, visible area and length
};

#if defined(__GNUC__)
#define QEN_ANNOTATION_INTERNAL __attribute__((visibility("hidden")))
#else
#define QEN_ANNOTATION_INTERNAL
#endif

class KORVANE_API QENDXAnnotationVP : public QENBaseUnknown
{
public:
  // The value of an unset centroid coordinate.
  static constexpr double Unset = std::numeric_limits<double>::max();

  QENDXAnnotationVP(std::int32_t identifier, void* element, const QENUnicodeString& name,
                    const QENUnicodeString& typeName, QENFTAKind kind);
  ~QENDXAnnotationVP() override;
  QENDXAnnotationVP(const QENDXAnnotationVP&) = delete;
  QENDXAnnotationVP& operator=(const QENDXAnnotationVP&) = delete;

  // True when none of the three coordinates is Unset.
  static bool IsSet(const double* point) noexcept
  {
    return point[0] != Unset && point[1] != Unset && point[2] != Unset;
  }
  bool IsGraphical() const noexcept { return kind == QENFTATessellated || kind == QENFTAPolyline; }

  // Given at creation.
  std::int32_t identifier;
  void* element; // the framework's handle of the annotation
  QENUnicodeString name;
  QENUnicodeString typeName; // entity type, e.g. "GeometricalTolerance"
  QENFTAKind kind;

  // Capture counts.
  std::int32_t readCount = -1;
  std::int32_t computedCount = -1;

  // Computed side.
  double computedCentroid[3] = {Unset, Unset, Unset};
  double computedFaceCentroid[3] = {Unset, Unset, Unset};
  double computedLength = -1;
  double computedArea = -1;
  double computedAffectedLength = 0; // captures: visible length
  double computedAffectedArea = 0;   // captures: visible area
  std::int32_t computedSegments = -1;
  std::int32_t computedFacets = -1;
  QENUnicodeString computedSemanticText; // property 23
  // Output geometry identifiers the annotation affects (property 22); empty when none.
  std::vector<std::int32_t> computedGeometry;
  std::int32_t computedInteger30 = -1;
  std::int32_t computedInteger24 = -1;

  // Read side.
  bool readFlag = false; // at least one read value was stored
  double readCentroid[3] = {Unset, Unset, Unset};
  double readFaceCentroid[3] = {Unset, Unset, Unset};
  double readLength = -1;
  double readArea = -1;
  double readAffectedArea = -1;   // captures: visible area
  double readAffectedLength = -1; // captures: visible length
  std::int32_t readSegments = -1;
  std::int32_t readFacets = -1;
  QENUnicodeString readSemanticText; // property 23
  // Input geometry identifiers: the caller's array, neither copied nor freed; it must stay valid
  // until the annotation set has built its geometry map.
  std::int32_t inputGeometryCount = 0;
  int* inputGeometry = nullptr;
  std::int32_t readInteger30 = -1;
  std::int32_t readInteger24 = -1;
  // Captures: the capture lists its visible geometry (when false the whole model is visible).
  bool listsVisibleGeometry = false;

private:
  friend class QENDXAnnotationSetVP;
  // Compares the read values with the computed ones, writes the record's lines into report (may
  // be null), records the verdict in the annotation statuses and the largest errors, and writes
  // the failure to the error log. S_OK for a passed check, E_FAIL for a failed one.
  QEN_ANNOTATION_INTERNAL HRESULT Compare(QENReport* report);
};
