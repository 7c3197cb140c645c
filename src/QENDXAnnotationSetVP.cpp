// QENDXAnnotationSetVP: the instance stack, the records and how they are filled, and the map of
// output geometry to the annotations that affect it. The comparison lives in
// QENDXAnnotationSetVPCompare.cpp.
#include "QENDXAnnotationSetVP.h"

#include <algorithm>
#include <new>

#include "QENDXApplicativeDataMapping.h"
#include "QENIDXGenericEngineSemanticPMI.h"

namespace
{

// The highest type number UpdateComputedAffectedGeoVP recognises, and the one it turns down: 5
// gives E_FAIL, while 6 or -1 gives E_INVALIDARG.
constexpr GeometryType kRefusedGeometryType = 5;

// Indexed by the number given to SemanticTypeName. With the bound fixed at SemanticTypes, a name
// too many does not compile, but a name too few leaves a null at the end.
const char* const kSemanticTypeNames[QENDXAnnotationSetVP::SemanticTypes] = {
    "DimensionalLocation",
    "DimensionalSize",
    "GeometricalTolerance",
    "MultipleSegmentsGeometricalTolerance",
    "Datum",
    "DatumTarget"};

// A negative count means "not supplied" and leaves the field as it was, so a later partial fill
// does not wipe an earlier one. Zero is a real value and is stored.
void StoreCount(std::int32_t& field, int value) noexcept
{
  if (value >= 0) field = value;
}

// As StoreCount, for measures. A NaN fails the comparison too, so it also leaves the field alone.
void StoreDouble(double& field, double value) noexcept
{
  if (value >= 0) field = value;
}

// A null pointer means "not supplied" and keeps the former point; otherwise value must hold at
// least three doubles.
void StorePoint(double* field, const double* value) noexcept
{
  if (value) std::copy(value, value + 3, field);
}

// "MultipleSegmentsGeometricalTolerance" is a different name and does not match, so PropInteger30
// is not requested for those records.
bool IsGeometricalTolerance(const QENDXAnnotationVP& record)
{
  return record.typeName == QENUnicodeString("GeometricalTolerance");
}

} // namespace

// A stack shared by the whole process, with its top at position 1: after creating A and then B it
// holds B, A, and deleting the current instance makes A current again.
QENRawCollPV QENDXAnnotationSetVP::_ListOfInstance;

// Gives null for an index outside 0 to SemanticTypes - 1. The text is a literal, so the caller
// must not free it.
const char* QENDXAnnotationSetVP::SemanticTypeName(int index) noexcept
{
  return index >= 0 && index < SemanticTypes ? kSemanticTypeNames[index] : nullptr;
}

// ---- instances ----------------------------------------------------------------------------------

QENDXAnnotationSetVP* QENDXAnnotationSetVP::CreateInstance()
{
  auto* set = new QENDXAnnotationSetVP();
  // Inserting at the front, not appending, is what makes the new set the current one; the
  // collection counts from 1.
  _ListOfInstance.InsertAt(1, set);
  return set;
}

QENDXAnnotationSetVP* QENDXAnnotationSetVP::GetCurrentInstance() noexcept
{
  return _ListOfInstance.IsEmpty() ? nullptr
                                   : static_cast<QENDXAnnotationSetVP*>(_ListOfInstance[1]);
}

void QENDXAnnotationSetVP::DeleteCurrentInstance()
{
  if (_ListOfInstance.IsEmpty()) return;
  auto* set = static_cast<QENDXAnnotationSetVP*>(_ListOfInstance[1]);
  // The entry is taken off the list before the release, so that the list does not keep a pointer
  // to a set the release may destroy.
  _ListOfInstance.RemovePosition(1);
  set->Release();
}

QENDXAnnotationSetVP::QENDXAnnotationSetVP() = default;

QENDXAnnotationSetVP::~QENDXAnnotationSetVP()
{
  // The release goes through _records alone. The lists by kind and the geometry links point to the
  // same records, so releasing through them as well would release a record twice.
  for (auto& entry : _records) entry.second->Release();
}

// ---- records ------------------------------------------------------------------------------------

HRESULT QENDXAnnotationSetVP::CreateNewFTAVP(int identifier, void*& element,
                                             const QENUnicodeString& name,
                                             const QENUnicodeString& typeName, QENFTAKind kind)
{
  if (identifier < 0) return E_FAIL;
  // The first record of an identifier wins: a repeat gives S_FALSE and changes nothing, even when
  // its name or kind differs.
  if (_records.find(identifier) != _records.end()) return S_FALSE;
  auto* record = new QENDXAnnotationVP(identifier, element, name, typeName, kind);
  _records.emplace(identifier, record);
  // Tessellated and polyline records share one list. Creation order is kept in these lists and
  // later decides the order in which BuildGeometryMap attaches the records.
  switch (kind) {
  case QENFTATessellated:
  case QENFTAPolyline: _graphical.push_back(record); break;
  case QENFTASemantic: _semantic.push_back(record); break;
  case QENFTACapture: _capture.push_back(record); break;
  default: // kept in the dictionary only
    break;
  }
  return S_OK;
}

QENDXAnnotationVP* QENDXAnnotationSetVP::GetFTAVP(int identifier) const
{
  const auto it = _records.find(identifier);
  return it == _records.end() ? nullptr : it->second;
}

// Guards the fill methods against a wrong kind: the identifier of a polyline passed to
// AddComputed_FTATess_VP gives null here, and the call fails before anything is written.
QENDXAnnotationVP* QENDXAnnotationSetVP::FindOfKind(int identifier, QENFTAKind kind) const
{
  if (identifier < 0) return nullptr;
  QENDXAnnotationVP* record = GetFTAVP(identifier);
  return record && record->kind == kind ? record : nullptr;
}

HRESULT QENDXAnnotationSetVP::AddComputed_FTATess_VP(int identifier, int facets, int segments,
                                                     double* centroid, double area, double length,
                                                     double* faceCentroid)
{
  QENDXAnnotationVP* r = FindOfKind(identifier, QENFTATessellated);
  if (!r) return E_FAIL;
  // The values can arrive over several calls, since negative numbers and null points are skipped.
  // For example, facets 12 with segments -1 updates the facets and keeps the former segment count.
  StoreCount(r->computedFacets, facets);
  StoreCount(r->computedSegments, segments);
  StorePoint(r->computedCentroid, centroid);
  StoreDouble(r->computedArea, area);
  StoreDouble(r->computedLength, length);
  StorePoint(r->computedFaceCentroid, faceCentroid);
  return S_OK;
}

HRESULT QENDXAnnotationSetVP::AddComputed_FTAPolyline_VP(int identifier, double* centroid,
                                                         double length)
{
  QENDXAnnotationVP* r = FindOfKind(identifier, QENFTAPolyline);
  if (!r) return E_FAIL;
  StorePoint(r->computedCentroid, centroid);
  StoreDouble(r->computedLength, length);
  return S_OK;
}

HRESULT QENDXAnnotationSetVP::AddComputed_Capture_VP(int identifier, int annotationCount)
{
  QENDXAnnotationVP* r = FindOfKind(identifier, QENFTACapture);
  if (!r) return E_FAIL;
  StoreCount(r->computedCount, annotationCount);
  return S_OK;
}

HRESULT QENDXAnnotationSetVP::AddRead_FTATess_VP(int identifier, int geometryCount, int*& geometry,
                                                 int facets, int segments, double* centroid,
                                                 double area, double length, double* faceCentroid,
                                                 double affectedArea, double affectedLength)
{
  QENDXAnnotationVP* r = FindOfKind(identifier, QENFTATessellated);
  if (!r) return E_FAIL;
  // Count and array are replaced on each call, even by zero or null, unlike the values below. The
  // record takes the pointer, not the contents, and BuildGeometryMap reads through it later, so
  // the array must stay valid until then.
  r->inputGeometryCount = geometryCount;
  r->inputGeometry = geometry;
  StoreCount(r->readFacets, facets);
  StoreCount(r->readSegments, segments);
  StorePoint(r->readCentroid, centroid);
  StoreDouble(r->readArea, area);
  StoreDouble(r->readLength, length);
  StorePoint(r->readFaceCentroid, faceCentroid);
  StoreDouble(r->readAffectedArea, affectedArea);
  StoreDouble(r->readAffectedLength, affectedLength);
  // Set even when all the values above were negative or null: it tells that a read fill reached
  // the record, not that a particular value is present.
  r->readFlag = true;
  return S_OK;
}

HRESULT QENDXAnnotationSetVP::AddRead_FTAPolyline_VP(int identifier, int geometryCount,
                                                     int*& geometry, double* centroid,
                                                     double length, double affectedArea,
                                                     double affectedLength)
{
  QENDXAnnotationVP* r = FindOfKind(identifier, QENFTAPolyline);
  if (!r) return E_FAIL;
  r->inputGeometryCount = geometryCount;
  r->inputGeometry = geometry;
  StorePoint(r->readCentroid, centroid);
  StoreDouble(r->readLength, length);
  StoreDouble(r->readAffectedArea, affectedArea);
  StoreDouble(r->readAffectedLength, affectedLength);
  r->readFlag = true;
  return S_OK;
}

HRESULT QENDXAnnotationSetVP::AddRead_Capture_VP(int identifier, int annotationCount,
                                                 int geometryCount, int*& geometry,
                                                 double visibleArea, double visibleLength,
                                                 bool listsVisibleGeometry)
{
  QENDXAnnotationVP* r = FindOfKind(identifier, QENFTACapture);
  if (!r) return E_FAIL;
  StoreCount(r->readCount, annotationCount);
  r->inputGeometryCount = geometryCount;
  r->inputGeometry = geometry;
  // A capture has no affected geometry of its own kind of field: its visible area and length share
  // the affected fields, whose computed counterparts UpdateComputedAffectedGeoVP sums up.
  StoreDouble(r->readAffectedArea, visibleArea);
  StoreDouble(r->readAffectedLength, visibleLength);
  r->listsVisibleGeometry = listsVisibleGeometry;
  r->readFlag = true;
  return S_OK;
}

HRESULT QENDXAnnotationSetVP::AddComputed_GlobalFTAGraphic_VP(int first, int second)
{
  StoreCount(_computed.firstGraphical, first);
  StoreCount(_computed.secondGraphical, second);
  return S_OK;
}

HRESULT QENDXAnnotationSetVP::AddRead_GlobalFTAGraphic_VP(int first, int second)
{
  StoreCount(_read.firstGraphical, first);
  StoreCount(_read.secondGraphical, second);
  return S_OK;
}

// ---- semantic records from the framework ----------------------------------------------------------

HRESULT QENDXAnnotationSetVP::AddAllReadFTAVP(
    const QENIExchangeValidationProperties_var& properties, QENFTAKind kind)
{
  if (!properties) return E_FAIL;
  // The other kinds succeed without any work, as their read values come through the AddRead
  // methods.
  if (kind != QENFTASemantic) return S_OK;

  int value = 0;
  // The null element asks for a value of the whole set instead of one annotation. A negative
  // result leaves the former total in place.
  if (properties->GetInteger(nullptr, PropSemanticTotal, value) >= 0) _read.semanticTotal = value;
  // The property numbers of the types must be consecutive: t = 2 asks for PropFirstSemanticType +
  // 2 and fills _read.semantic[2].
  for (int t = 0; t < SemanticTypes; ++t)
    if (properties->GetInteger(nullptr, PropFirstSemanticType + t, value) >= 0)
      _read.semantic[t] = value;

  // Each property is optional. One that cannot be read leaves its field unchanged, and a single
  // success is enough to set readFlag; the method returns S_OK even when none was found.
  for (QENDXAnnotationVP* r : _semantic) {
    void* element = r->element;
    if (IsGeometricalTolerance(*r) && properties->GetInteger(element, PropInteger30, value) >= 0) {
      r->readInteger30 = value;
      r->readFlag = true;
    }
    QENUnicodeString text;
    if (properties->GetString(element, PropSemanticText, text) >= 0) {
      r->readSemanticText = text;
      r->readFlag = true;
    }
    if (properties->GetInteger(element, PropInteger24, value) >= 0) {
      r->readInteger24 = value;
      r->readFlag = true;
    }
    double number = 0;
    if (properties->GetDouble(element, PropAffectedArea, number) >= 0) {
      r->readAffectedArea = number;
      r->readFlag = true;
    }
    if (properties->GetDouble(element, PropAffectedLength, number) >= 0) {
      r->readAffectedLength = number;
      r->readFlag = true;
    }
  }
  return S_OK;
}

HRESULT QENDXAnnotationSetVP::AddAllComputedFTAVP(
    const QENBaseUnknown_var& engine, const QENIExchangeValidationProperties_var& properties,
    QENFTAKind kind)
{
  if (!properties) return E_FAIL;
  if (kind != QENFTASemantic) return S_OK;
  // Asks the engine for its semantic interface. An engine without it ends the call before any
  // record is touched.
  QENIDXGenericEngineSemanticPMI_var pmi(engine);
  if (!pmi) return E_FAIL;

  for (QENDXAnnotationVP* r : _semantic) {
    void* semantic = nullptr;
    // A record with no semantic element is skipped and keeps its earlier computed values; it does
    // not stop the others.
    if (pmi->GetSemanticElement(r->element, semantic) < 0 || !semantic) continue;
    int value = 0;
    if (IsGeometricalTolerance(*r) && properties->GetInteger(semantic, PropInteger30, value) >= 0)
      r->computedInteger30 = value;
    QENUnicodeString text;
    if (properties->GetString(semantic, PropSemanticText, text) >= 0)
      r->computedSemanticText = text;
    if (properties->GetInteger(semantic, PropInteger24, value) >= 0) r->computedInteger24 = value;
    // Declared inside the loop so that one record's identifiers cannot reach the next. A failed or
    // empty answer keeps the record's former geometry and links.
    QENListValQENLONG32 geometry;
    if (properties->GetIntegerList(semantic, PropAffectedGeometry, geometry) >= 0 &&
        !geometry.IsEmpty())
    {
      // A second fill replaces the first: the record leaves the lists of its former geometry, so
      // that no area is counted twice.
      DetachFromComputedGeometry(r);
      // Must follow the detach, which walks the old computedGeometry to find the lists to leave.
      // These identifiers are attached as they are, without the input-to-output mapping.
      r->computedGeometry = geometry.Items();
      for (const std::int32_t id : r->computedGeometry) AttachToGeometry(id, r);
    }
  }
  return S_OK;
}

// ---- affected geometry --------------------------------------------------------------------------

void QENDXAnnotationSetVP::AttachToGeometry(int geometryId, QENDXAnnotationVP* record)
{
  // The map gives a position in _geometry. Identifiers 70, 90, 70 get positions 0, 1 and 0 again:
  // for a known one, emplace changes nothing and returns the existing entry.
  const auto [it, inserted] = _geometryIndex.emplace(geometryId, _geometry.size());
  if (inserted) _geometry.push_back({geometryId});
  // Taken after the push_back, which may move the vector's contents and would leave an earlier
  // reference dangling.
  GeometryRecords& g = _geometry[it->second];
  // A record is attached with all its identifiers before the next record is, so it is already on
  // this geometry exactly when it is the last one there.
  if (g.tail >= 0 && _links[static_cast<std::size_t>(g.tail)].record == record) return;
  const int link = static_cast<int>(_links.size());
  // Links refer to each other by index, so they survive the growth of _links; -1 ends a chain. Two
  // records on a new geometry, at links 0 and 1, give head 0, next 1 and tail 1.
  _links.push_back({record, -1});
  if (g.tail >= 0)
    _links[static_cast<std::size_t>(g.tail)].next = link;
  else
    g.head = link;
  g.tail = link;
}

// Unlinked entries stay in _links, because erasing them would shift the indexes other chains use.
// The geometry itself also stays, so GetAllGeomID still lists it with no record left.
void QENDXAnnotationSetVP::DetachFromComputedGeometry(QENDXAnnotationVP* record)
{
  for (const std::int32_t id : record->computedGeometry) {
    const auto it = _geometryIndex.find(id);
    if (it == _geometryIndex.end()) continue;
    GeometryRecords& g = _geometry[it->second];
    // The last link kept so far. Removing 3 from the chain 0, 3, 5 sets the next of 0 to 5;
    // removing 5 moves the tail back to 3; removing a sole link leaves head and tail at -1.
    int previous = -1;
    for (int link = g.head; link >= 0;) {
      const int next = _links[static_cast<std::size_t>(link)].next;
      if (_links[static_cast<std::size_t>(link)].record == record) {
        if (previous >= 0)
          _links[static_cast<std::size_t>(previous)].next = next;
        else
          g.head = next;
        if (g.tail == link) g.tail = previous;
      } else {
        previous = link;
      }
      link = next;
    }
  }
}

HRESULT QENDXAnnotationSetVP::BuildGeometryMap()
{
  // The map is built once, so input geometry given to records afterwards is not mapped. A missing
  // mapping returns before the flag is set, and a later call tries again.
  if (_geometryMapBuilt) return S_FALSE;
  QENDXApplicativeDataMapping* mapping = QENDXApplicativeDataMapping::GetInstance();
  if (!mapping) return E_FAIL;

  // Room for one output geometry per input identifier, the common case, so that the index does
  // not rehash while it grows.
  std::size_t inputs = _geometryIndex.size();
  // Counts what mapRecord would look up, without leaving out the set's own geometry for captures,
  // so the figure is an estimate for the reservation and not a limit.
  for (const auto* list : {&_graphical, &_capture})
    for (const QENDXAnnotationVP* r : *list)
      if (r->computedGeometry.empty() && r->inputGeometry && r->inputGeometryCount > 0)
        inputs += static_cast<std::size_t>(r->inputGeometryCount);
  _geometryIndex.reserve(inputs);
  _links.reserve(_links.size() + inputs);

  QENRawCollint outputIds;
  QENRawCollint outputKinds;
  const auto mapRecord = [&](QENDXAnnotationVP* r, bool isCapture) {
    if (!r->computedGeometry.empty() || !r->inputGeometry) return;
    for (int i = 0; i < r->inputGeometryCount; ++i) {
      const int input = r->inputGeometry[i];
      // Identifiers passed to SetGeometryFromAnnotationSet do not count for captures, so they must
      // be registered before the map is built. Graphical records still use them.
      if (isCapture && _setGeometry.count(static_cast<std::uint64_t>(input))) continue;
      outputIds.RemoveAll();
      outputKinds.RemoveAll();
      // An input that cannot be located is passed over and the rest go on. One input may give
      // several outputs, and two inputs giving the same output attach the record there once.
      if (mapping->LocateInputID(input, outputIds, outputKinds) < 0) continue;
      for (const int output : outputIds) AttachToGeometry(output, r);
    }
  };
  // One record is finished before the next begins, which the duplicate test in AttachToGeometry
  // relies on.
  for (QENDXAnnotationVP* r : _graphical) mapRecord(r, false);
  for (QENDXAnnotationVP* r : _capture) mapRecord(r, true);
  _geometryMapBuilt = 1;
  return S_OK;
}

HRESULT QENDXAnnotationSetVP::GetAllGeomID(QENRawCollint& geometryIds)
{
  BuildGeometryMap(); // a missing mapping leaves the semantic records' identifiers
  // Appends to the caller's list without clearing it, in the order in which the geometries were
  // first attached.
  for (const GeometryRecords& g : _geometry) geometryIds.Append(g.id);
  return S_OK;
}

// Does not build the map: before BuildGeometryMap has run, it finds semantic records alone. The
// pointers stay owned by the set, and an unknown geometry gives an empty result.
std::vector<QENDXAnnotationVP*> QENDXAnnotationSetVP::GetRecordsOfGeometry(int geometryId) const
{
  std::vector<QENDXAnnotationVP*> records;
  const auto it = _geometryIndex.find(geometryId);
  if (it == _geometryIndex.end()) return records;
  for (int link = _geometry[it->second].head; link >= 0;
       link = _links[static_cast<std::size_t>(link)].next)
    records.push_back(_links[static_cast<std::size_t>(link)].record);
  return records;
}

HRESULT QENDXAnnotationSetVP::UpdateComputedAffectedGeoVP(int geometryId, double area,
                                                          double length, GeometryType type)
{
  if (type < 0 || type > kRefusedGeometryType) return E_INVALIDARG;
  if (type == kRefusedGeometryType) return E_FAIL;
  // The geometry must already be in the map, so BuildGeometryMap or GetAllGeomID has to come first
  // for graphical records and captures to receive their share.
  const auto it = _geometryIndex.find(geometryId);
  if (it == _geometryIndex.end()) return E_FAIL;
  // A capture's visible geometry is made of types 1 and 2 only.
  const bool visibleType = type == 1 || type == 2;
  for (int link = _geometry[it->second].head; link >= 0;
       link = _links[static_cast<std::size_t>(link)].next)
  {
    QENDXAnnotationVP* r = _links[static_cast<std::size_t>(link)].record;
    if (r->kind == QENFTACapture && !visibleType) continue;
    // Values add up over the calls, so reporting a geometry twice counts it twice. An area of 2.5
    // with type 3 adds 2.5 to a graphical record on that geometry and nothing to a capture.
    if (area > 0) r->computedAffectedArea += area;
    if (length > 0) r->computedAffectedLength += length;
  }
  return S_OK;
}

void QENDXAnnotationSetVP::SetGeometryFromAnnotationSet(std::uint64_t geometryId)
{
  _setGeometry.insert(geometryId);
}
