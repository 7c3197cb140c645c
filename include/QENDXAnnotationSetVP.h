// QENDXAnnotationSetVP: the validation properties of one annotation set, and their comparison.
//
// The registry holds one record (QENDXAnnotationVP) per annotation, the global counts of the set
// (graphical annotations, and semantic annotations by type) and the association of annotations
// with the output geometry they affect. A translation uses it in this order:
//
//   QENDXAnnotationSetVP* set = QENDXAnnotationSetVP::CreateInstance();
//   set->CreateNewFTAVP(id, element, name, type, kind);            one per annotation
//   set->AddComputed_...(id, ...); set->AddRead_...(id, ...);      values of each side
//   set->AddAllComputedFTAVP(engine, properties, QENFTASemantic);  semantic records
//   set->AddAllReadFTAVP(properties, QENFTASemantic);
//   set->AddComputed_GlobalFTAGraphic_VP(n1, n2); set->AddRead_GlobalFTAGraphic_VP(n1, n2);
//   set->GetAllGeomID(ids);  then for each id: set->UpdateComputedAffectedGeoVP(id, area, length, t)
//   set->CompareAllFTAVP(report);
//   QENDXAnnotationSetVP::DeleteCurrentInstance();
//
// Values are stored only when usable: counts and doubles when 0 or more, vectors when not null.
// Graphical and capture records name their geometry by input identifiers, mapped to output
// identifiers through the applicative data mapping (QENDXApplicativeDataMapping) when the geometry
// map is built (first GetAllGeomID); a capture ignores the geometries of the annotation set itself
// (SetGeometryFromAnnotationSet). Semantic records bring their output identifiers (property 22).
// GetAllGeomID gives the affected output identifiers in the order they were first met.
//
// Geometry types of UpdateComputedAffectedGeoVP: 0 to 5; a capture takes area and length only
// from types 1 and 2; type 5 is refused for every record (E_FAIL), a type outside 0..5 too
// (E_INVALIDARG).
//
// Validation-property codes read from the framework (QENIExchangeValidationProperties), with a
// null element for the whole model: 25 semantic total, 26 to 31 the counts of the six semantic
// types (SemanticTypeName order); per semantic element 20 affected area, 21 affected length,
// 22 affected output geometry identifiers, 23 semantic text, 24 and 30 (geometrical tolerances
// only) integers kept with the record.
//
// Comparison (CompareAllFTAVP): the global counts, then every record that received read values,
// captures first, then graphical, then semantic records. A record passes when each centroid
// coordinate difference and the length difference are below _TolCentroid (mm), the area error is
// below _TolArea (%), segment and facet counts match and, unless the input holds exact geometry
// with imported tessellation (SetIsExactPlusTessInputFileWithTessImport), the affected area and
// length errors are below _TolAffectedGeo (%). A capture passes when its annotation count matches
// (when read) and its visible area and length errors are below _TolAffectedGeo; a capture that
// does not list its visible geometry is compared with the whole model (QENDXGvp's last
// properties). Verdicts feed the graphical (_VP_FTA_Status) and semantic (_VP_FTASem_Status)
// statuses, -1 nothing compared, 1 OK, 0 failed, and a failure stays for the rest of the run;
// report initialisation resets them (InitLastMaxError).
//
// Report lines of a record (texts of the catalog "Report", shown as <Key>):
//
//      <name>  <StepTypeForFTA> <type name>                          graphical and semantic only
//     <ComputedProperties>[<NbFacets>n - ][<NbSegments>n - ][<Centroid>(x mm,y mm,z mm) - ]
//       [<AreaTotal>a mm2 - ][<Centroidface>(x mm,y mm,z mm) - ][<LengthTotal>l mm - ]
//       [<AffectedLength>l mm - ][<AffectedArea>a mm2]                 (one line)
//     <ReadProperties>...                                              the same for the read side
//     <ValidationPropertiesOK|KO>[<ErrorLength>d mm - ][<ErrorArea>e % - ][<ErrorNbSeg>n  - ]
//       [<ErrorNbFacet>n  - ][<ErrorDistance>d mm  - ][<ErrorDistanceFacet>d mm  - ]
//       [<ErrorAffectedArea>e % - ][<ErrorAffectedLength>e %]          (one line)
//
// Captures use VisibleCapture* labels and write their lines only when a visible area was read.
// Centroids are written with %lf, areas and lengths with %.3e, errors with %lf (a distance below
// 0.0001 and a percentage below 0.01 as 0).
//
// Status lines (WriteFTAGlobalStatus), each group written as one report line:
//
//   ------------------------------------------------------ \n<CheckFTA> OK|KO\n
//   [<MaxErrorGVP>\n][ <Length> #id : v mm\n][ <Centroid> #id : v mm\n][ <Area> #id : v %\n]
//   [ <Centroidface> #id : v mm\n][ <AffectedGeometry> #id : v %]
//   ------------------------------------------------------ \n<CheckSemFTA> OK|KO\n
//   [<MaxErrorGVP>\n <AffectedGeometry> #id : v %]
//
// Threads: the instance stack and the class-wide state are unguarded; use them from the
// translation thread only.
#pragma once

#include <cstdint>
#include <set>
#include <unordered_map>
#include <vector>

#include "KorvaneExport.h"
#include "QENBaseUnknown.h"
#include "QENCollections.h"
#include "QENDXAnnotationVP.h"
#include "QENIExchangeValidationProperties.h"
#include "QENTypes.h"
#include "QENUnicodeString.h"

class QENReport;

// Geometry type of an affected output geometry, 0 to 5 (see UpdateComputedAffectedGeoVP).
using GeometryType = std::int32_t;

class KORVANE_API QENDXAnnotationSetVP : public QENBaseUnknown
{
public:
  // Validation-property codes read from the framework (see the top of this header).
  enum PropertyCode : int
  {
    PropAffectedArea = 20,
    PropAffectedLength = 21,
    PropAffectedGeometry = 22,
    PropSemanticText = 23,
    PropInteger24 = 24,
    PropSemanticTotal = 25,
    PropFirstSemanticType = 26, // 26..31, in SemanticTypeName order
    PropInteger30 = 30,
  };
  // Number of largest-error slots and of semantic types.
  static constexpr int MaxErrorSlots = 7;
  static constexpr int SemanticTypes = 6;
  // "DimensionalLocation", "DimensionalSize", "GeometricalTolerance",
  // "MultipleSegmentsGeometricalTolerance", "Datum", "DatumTarget"; null outside 0..5.
  static const char* SemanticTypeName(int index) noexcept;

  // ---- instances ------------------------------------------------------------------------------

  // A new registry, made current (the front of the instance stack).
  static QENDXAnnotationSetVP* CreateInstance();
  // The current registry, or null when the stack is empty.
  static QENDXAnnotationSetVP* GetCurrentInstance() noexcept;
  // Removes the current registry from the stack and releases it; nothing when the stack is empty.
  static void DeleteCurrentInstance();

  QENDXAnnotationSetVP();
  ~QENDXAnnotationSetVP() override;
  QENDXAnnotationSetVP(const QENDXAnnotationSetVP&) = delete;
  QENDXAnnotationSetVP& operator=(const QENDXAnnotationSetVP&) = delete;

  // ---- records --------------------------------------------------------------------------------

  // A record for identifier (not negative, else E_FAIL); S_FALSE when it exists (nothing made).
  HRESULT CreateNewFTAVP(int identifier, void*& element, const QENUnicodeString& name,
                         const QENUnicodeString& typeName, QENFTAKind kind);

  // The record of identifier, found and of the kind named, else E_FAIL and nothing changed.
  // Pointers may be null (nothing stored); values below 0 are ignored.
  HRESULT AddComputed_FTATess_VP(int identifier, int facets, int segments, double* centroid,
                                 double area, double length, double* faceCentroid);
  HRESULT AddComputed_FTAPolyline_VP(int identifier, double* centroid, double length);
  HRESULT AddComputed_Capture_VP(int identifier, int annotationCount);
  // The read forms also store the input geometry identifiers (count and the caller's array,
  // unchanged) and mark the record as read.
  HRESULT AddRead_FTATess_VP(int identifier, int geometryCount, int*& geometry, int facets,
                             int segments, double* centroid, double area, double length,
                             double* faceCentroid, double affectedArea, double affectedLength);
  HRESULT AddRead_FTAPolyline_VP(int identifier, int geometryCount, int*& geometry,
                                 double* centroid, double length, double affectedArea,
                                 double affectedLength);
  HRESULT AddRead_Capture_VP(int identifier, int annotationCount, int geometryCount, int*& geometry,
                             double visibleArea, double visibleLength, bool listsVisibleGeometry);
  // The first and second graphical counts (stored when 0 or more); S_OK.
  HRESULT AddComputed_GlobalFTAGraphic_VP(int first, int second);
  HRESULT AddRead_GlobalFTAGraphic_VP(int first, int second);

  // Fill the semantic records from the framework. E_FAIL with a null properties interface; S_OK
  // and nothing done for a kind other than QENFTASemantic. The computed form needs engine to serve
  // QENIDXGenericEngineSemanticPMI (else E_FAIL); a record without a semantic element is skipped.
  HRESULT AddAllComputedFTAVP(const QENBaseUnknown_var& engine,
                              const QENIExchangeValidationProperties_var& properties,
                              QENFTAKind kind);
  HRESULT AddAllReadFTAVP(const QENIExchangeValidationProperties_var& properties, QENFTAKind kind);

  // ---- affected geometry ----------------------------------------------------------------------

  // Appends every output geometry identifier affected by the annotations, building the geometry
  // map first (once; without an applicative data mapping the map is not built and only the
  // semantic records' identifiers are given). S_OK.
  HRESULT GetAllGeomID(QENRawCollint& geometryIds);
  // Adds area and length (each when positive) to the computed affected values of every record on
  // geometryId. E_FAIL for type 5 or an identifier without records, E_INVALIDARG for a type
  // outside 0..5.
  HRESULT UpdateComputedAffectedGeoVP(int geometryId, double area, double length,
                                      GeometryType type);
  // A geometry of the annotation set itself (a capture does not count it as visible geometry).
  void SetGeometryFromAnnotationSet(std::uint64_t geometryId);

  static void SetIsExactPlusTessInputFileWithTessImport(bool value) noexcept;
  static bool GetIsExactPlusTessInputFileWithTessImport() noexcept;

  // ---- comparison -----------------------------------------------------------------------------

  // Compares the global counts and every record with read values, writing their lines into report
  // (may be null: nothing is written, verdicts are recorded). S_OK.
  HRESULT CompareAllFTAVP(QENReport* report);
  // Sets the centroid (mm), area (%) and affected-geometry (%) tolerances, then writes them into
  // report: S_OK; E_FAIL without report or catalog "QENStepMsg" (the tolerances are set anyway).
  static HRESULT WriteToleranceFTAVP(QENReport* report, double centroid, double area,
                                     double affectedGeometry);
  // The status lines (see the top of this header). E_FAIL without report or catalog "Report".
  static HRESULT WriteFTAGlobalStatus(QENReport* report);
  // -1 when both statuses are -1, 0 when either is 0, 1 otherwise.
  static int GetFTAGlobalStatus() noexcept;
  // Both statuses to -1, the largest errors emptied (called by report initialisation).
  static void InitLastMaxError();
  // Copies the seven largest errors (name, value) into caller arrays of MaxErrorSlots.
  static void GetLastMaxError(QENUnicodeString* names, double* values);

  // ---- inspection -----------------------------------------------------------------------------

  // The record of identifier, or null.
  QENDXAnnotationVP* GetFTAVP(int identifier) const;
  const std::vector<QENDXAnnotationVP*>& GetGraphicalList() const noexcept { return _graphical; }
  const std::vector<QENDXAnnotationVP*>& GetSemanticList() const noexcept { return _semantic; }
  const std::vector<QENDXAnnotationVP*>& GetCaptureList() const noexcept { return _capture; }
  // The records on an output geometry, in the order they were attached (empty when none).
  std::vector<QENDXAnnotationVP*> GetRecordsOfGeometry(int geometryId) const;
  bool IsGeometryMapBuilt() const noexcept { return _geometryMapBuilt != 0; }
  // Global counts: read and computed first and second graphical counts, semantic totals and the
  // counts of the six semantic types; -1 when unset.
  struct GlobalCounts
  {
    std::int32_t firstGraphical = -1;
    std::int32_t secondGraphical = -1;
    std::int32_t semanticTotal = -1;
    std::int32_t semantic[SemanticTypes] = {-1, -1, -1, -1, -1, -1};
  };
  const GlobalCounts& GetReadCounts() const noexcept { return _read; }
  const GlobalCounts& GetComputedCounts() const noexcept { return _computed; }

  // ---- class-wide tolerances and statuses -----------------------------------------------------

  static double _TolCentroid;            // NOLINT(bugprone-reserved-identifier) mm, initially 0.001
  static double _TolArea;                // NOLINT(bugprone-reserved-identifier) %, initially 0.01
  static double _TolAffectedGeo;         // NOLINT(bugprone-reserved-identifier) %, initially 5.0
  static std::int32_t _VP_FTA_Status;    // NOLINT(bugprone-reserved-identifier) graphical
  static std::int32_t _VP_FTASem_Status; // NOLINT(bugprone-reserved-identifier) semantic

private:
  friend class QENDXAnnotationVP;

  // The record of identifier when it exists and has kind, else null.
  QENDXAnnotationVP* FindOfKind(int identifier, QENFTAKind kind) const;
  // Appends record to the list of geometryId unless it was the last one appended there.
  void AttachToGeometry(int geometryId, QENDXAnnotationVP* record);
  // Removes record from the lists of its computed geometry identifiers.
  void DetachFromComputedGeometry(QENDXAnnotationVP* record);
  // Builds the map of output geometry to graphical and capture records: S_OK, S_FALSE when built
  // before, E_FAIL without an applicative data mapping.
  HRESULT BuildGeometryMap();
  HRESULT CompareGlobalFTAVP(QENReport* report);
  // Takes a verdict into a status unless the status already holds 0.
  static void UpdateStatus(std::int32_t& status, int verdict) noexcept;
  // Stores name and value in slot (0..6, others ignored) when value is at least the stored one.
  static void SetLastMaxError(int slot, const QENUnicodeString& name, double value);

  std::vector<QENDXAnnotationVP*> _graphical;           // kinds 0 and 1, creation order (not owned)
  std::vector<QENDXAnnotationVP*> _semantic;            // kind 2
  std::vector<QENDXAnnotationVP*> _capture;             // kind 3
  std::unordered_map<int, QENDXAnnotationVP*> _records; // identifier -> record (one reference)
  // The geometry dictionary: output geometry identifier -> position in _geometry, which keeps the
  // first-met order. The records of one geometry form a chain through _links (one pool instead of
  // one list per geometry: a large set has as many geometries as annotations, or more).
  struct GeometryRecords
  {
    int id;
    int head = -1; // first link, -1 when none
    int tail = -1; // last link
  };
  struct Link
  {
    QENDXAnnotationVP* record;
    int next;
  };
  std::unordered_map<int, std::size_t> _geometryIndex;
  std::vector<GeometryRecords> _geometry;
  std::vector<Link> _links;
  std::int32_t _geometryMapBuilt = 0;
  GlobalCounts _read;
  GlobalCounts _computed;
  std::set<std::uint64_t> _setGeometry; // geometries of the annotation set itself

  static QENRawCollPV _ListOfInstance; // NOLINT(bugprone-reserved-identifier) current first
  static bool _IsExactPlusTessInputFileWithTessImport;   // NOLINT(bugprone-reserved-identifier)
  static QENUnicodeString _MaxErrorNames[MaxErrorSlots]; // NOLINT(bugprone-reserved-identifier)
  static double _MaxErrorValues[MaxErrorSlots];          // NOLINT(bugprone-reserved-identifier)
};
