// QENDXAnnotationSetVP: the instance stack, records and how they are filled, the semantic records
// read from the framework, the geometry map and the affected geometry.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "QENDXAnnotationSetVP.h"
#include "QENFakeAnnotations.h"

namespace
{

using qentest::FakeDataMapping;
using qentest::FakeSemanticPMI;
using qentest::FakeValidationProperties;

// Tests put this value in a coordinate to mark it as not set. One such coordinate is enough for
// IsSet to give false for the whole point.
constexpr double kUnset = QENDXAnnotationVP::Unset;

// Tests work on two kinds of set: _set, built fresh with the fixture, and the sets on the static
// instance stack. The stack outlives a single test, so the fixture has to empty it.
class QENDXAnnotationSetVPTest : public ::testing::Test
{
protected:
  void TearDown() override
  {
    // An ASSERT that fails halfway through a test returns from it with sets still on the stack.
    // Popping until there is no current instance keeps them from reaching the next test in the
    // same process.
    while (QENDXAnnotationSetVP::GetCurrentInstance())
      QENDXAnnotationSetVP::DeleteCurrentInstance();
  }

  // A record of kind under identifier, with its name "A<identifier>".
  HRESULT Create(int identifier, QENFTAKind kind, const char* type = "Annotation")
  {
    void* element = Handle(identifier);
    std::string name(1, 'A');
    name += std::to_string(identifier);
    return _set.CreateNewFTAVP(identifier, element, name.c_str(), type, kind);
  }
  // Gives a made-up address that differs for each identifier: 1 gives 0x1001, 7 gives 0x1007. It
  // serves as a key in the fakes and as a value to compare, and must not be dereferenced.
  static void* Handle(int identifier)
  {
    return reinterpret_cast<void*>(static_cast<std::uintptr_t>(0x1000 + identifier));
  }
  // Starts from an empty list because GetAllGeomID appends to what it is given. The check is an
  // EXPECT since the ASSERT macros cannot be used in a function that returns a value.
  std::vector<int> AllGeomID()
  {
    QENRawCollint ids;
    EXPECT_EQ(_set.GetAllGeomID(ids), S_OK);
    return ids.Items();
  }
  // Turns the records into identifiers in the order given, so that one vector comparison checks
  // membership, order and duplicates together.
  std::vector<int> RecordsOn(int geometry) const
  {
    std::vector<int> ids;
    for (const QENDXAnnotationVP* r : _set.GetRecordsOfGeometry(geometry))
      ids.push_back(r->identifier);
    return ids;
  }

  // Built directly and not through CreateInstance, so it is not on the instance stack and is
  // destroyed with the fixture.
  QENDXAnnotationSetVP _set;
};

std::vector<int> Ids(const std::vector<QENDXAnnotationVP*>& records)
{
  std::vector<int> ids;
  for (const QENDXAnnotationVP* r : records) ids.push_back(r->identifier);
  return ids;
}

// ---- instances ------------------------------------------------------------------------------------

TEST_F(QENDXAnnotationSetVPTest, InstanceStackKeepsTheNewestCurrent)
{
  // _set already exists here, so this also shows that a directly built set does not become the
  // current instance.
  EXPECT_EQ(QENDXAnnotationSetVP::GetCurrentInstance(), nullptr);
  QENDXAnnotationSetVP::DeleteCurrentInstance(); // empty stack: nothing
  QENDXAnnotationSetVP* first = QENDXAnnotationSetVP::CreateInstance();
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(QENDXAnnotationSetVP::GetCurrentInstance(), first);
  void* element = nullptr;
  // This record marks the first set. Finding it again after the second set has been popped shows
  // that the pop left the first one intact.
  ASSERT_EQ(first->CreateNewFTAVP(1, element, "first", "Annotation", QENFTAPolyline), S_OK);
  QENDXAnnotationSetVP* second = QENDXAnnotationSetVP::CreateInstance();
  EXPECT_NE(second, first);
  EXPECT_EQ(QENDXAnnotationSetVP::GetCurrentInstance(), second);
  EXPECT_EQ(second->GetFTAVP(1), nullptr); // registries do not share records
  QENDXAnnotationSetVP::DeleteCurrentInstance();
  EXPECT_EQ(QENDXAnnotationSetVP::GetCurrentInstance(), first);
  ASSERT_NE(first->GetFTAVP(1), nullptr);
  QENDXAnnotationSetVP::DeleteCurrentInstance();
  EXPECT_EQ(QENDXAnnotationSetVP::GetCurrentInstance(), nullptr);
  QENDXAnnotationSetVP::DeleteCurrentInstance();
}

// ---- records ------------------------------------------------------------------------------------

TEST_F(QENDXAnnotationSetVPTest, RecordsGoToTheListOfTheirKindInCreationOrder)
{
  // The kind is a plain int so that rows can hold values such as 4 and -1 that have no list. The
  // cast to QENFTAKind happens at the call.
  struct Case
  {
    int identifier;
    int kind;
    HRESULT result;
  };
  // The rows run in order against one set, so they depend on each other: the second row gives
  // S_FALSE because the first has already taken identifier 7.
  const Case cases[] = {
      {7, QENFTACapture, S_OK},
      {7, QENFTAPolyline, S_FALSE}, // present: nothing made
      {3, QENFTAPolyline, S_OK},
      {1, QENFTATessellated, S_OK},
      {2, QENFTASemantic, S_OK},
      {9, 4, S_OK},
      {10, -1, S_OK}, // other kinds: no list
      {-1, QENFTAPolyline, E_FAIL},
      {0, QENFTASemantic, S_OK},
  };
  for (const Case& c : cases)
    EXPECT_EQ(Create(c.identifier, static_cast<QENFTAKind>(c.kind)), c.result) << c.identifier;

  // Polylines and tessellated records share the graphical list. Record 3 was made before record 1,
  // so {3, 1} shows creation order and not order by identifier.
  EXPECT_EQ(Ids(_set.GetGraphicalList()), (std::vector<int>{3, 1}));
  // Identifier 0 is valid and gets its record; the refusal starts at -1.
  EXPECT_EQ(Ids(_set.GetSemanticList()), (std::vector<int>{2, 0}));
  EXPECT_EQ(Ids(_set.GetCaptureList()), (std::vector<int>{7}));
  const QENDXAnnotationVP* seven = _set.GetFTAVP(7);
  ASSERT_NE(seven, nullptr);
  EXPECT_EQ(seven->kind, QENFTACapture); // the second creation changed nothing
  EXPECT_EQ(std::string(seven->name.ConvertToChar()), "A7");
  EXPECT_EQ(seven->element, Handle(7));
  // Kind 4 belongs to no list, yet its record can still be found by identifier.
  ASSERT_NE(_set.GetFTAVP(9), nullptr);
  EXPECT_EQ(_set.GetFTAVP(-1), nullptr);

  // A fresh record is unset everywhere.
  const QENDXAnnotationVP* r = _set.GetFTAVP(1);
  EXPECT_FALSE(QENDXAnnotationVP::IsSet(r->computedCentroid));
  EXPECT_FALSE(QENDXAnnotationVP::IsSet(r->readFaceCentroid));
  EXPECT_EQ(r->computedArea, -1);
  EXPECT_EQ(r->readAffectedArea, -1);
  // This field is a running sum, so it starts at 0 and not at the -1 that marks a value as not
  // given. Starting from -1, a first addition of 2.0 would give 1.0.
  EXPECT_EQ(r->computedAffectedArea, 0);
  EXPECT_EQ(r->readSegments, -1);
  EXPECT_FALSE(r->readFlag);
  EXPECT_EQ(r->inputGeometry, nullptr);
}

// Every AddComputed_/AddRead_ form refuses a record of another kind, an unknown and a negative
// identifier, and then leaves every record as it was.
TEST_F(QENDXAnnotationSetVPTest, ValuesOnlyReachARecordOfTheNamedKind)
{
  // The identifiers must equal the numeric values of the kinds, 0 to 3. The loops below use f.kind
  // both as a kind and as the identifier of the one record that the form accepts.
  ASSERT_EQ(Create(0, QENFTATessellated), S_OK);
  ASSERT_EQ(Create(1, QENFTAPolyline), S_OK);
  ASSERT_EQ(Create(2, QENFTASemantic), S_OK);
  ASSERT_EQ(Create(3, QENFTACapture), S_OK);
  double point[3] = {1, 2, 3};
  int geometry[2] = {11, 12};
  // Add takes the list as int*&, which cannot bind to the array itself, so a named pointer is
  // passed.
  int* ids = geometry;
  using Add = HRESULT (*)(QENDXAnnotationSetVP&, int, double*, int*&);
  // The lambdas capture nothing and therefore convert to the plain function pointer Add. That lets
  // forms with different parameter lists be called in one loop.
  struct Form
  {
    const char* name;
    int kind;
    Add add;
  };
  // No form here targets semantic records, so record 2 must be refused by all six. Semantic
  // records are filled through AddAllReadFTAVP and AddAllComputedFTAVP instead.
  const Form forms[] = {
      {"AddComputed_FTATess_VP", QENFTATessellated,
       [](QENDXAnnotationSetVP& s, int id, double* p, int*&) {
         return s.AddComputed_FTATess_VP(id, 4, 5, p, 6, 7, p);
       }},
      {"AddComputed_FTAPolyline_VP", QENFTAPolyline,
       [](QENDXAnnotationSetVP& s, int id, double* p, int*&) {
         return s.AddComputed_FTAPolyline_VP(id, p, 7);
       }},
      {"AddComputed_Capture_VP", QENFTACapture,
       [](QENDXAnnotationSetVP& s, int id, double*, int*&) {
         return s.AddComputed_Capture_VP(id, 2);
       }},
      {"AddRead_FTATess_VP", QENFTATessellated,
       [](QENDXAnnotationSetVP& s, int id, double* p, int*& g) {
         return s.AddRead_FTATess_VP(id, 2, g, 4, 5, p, 6, 7, p, 8, 9);
       }},
      {"AddRead_FTAPolyline_VP", QENFTAPolyline,
       [](QENDXAnnotationSetVP& s, int id, double* p, int*& g) {
         return s.AddRead_FTAPolyline_VP(id, 2, g, p, 7, 8, 9);
       }},
      {"AddRead_Capture_VP", QENFTACapture,
       [](QENDXAnnotationSetVP& s, int id, double*, int*& g) {
         return s.AddRead_Capture_VP(id, 3, 2, g, 8, 9, true);
       }},
  };
  for (const Form& f : forms) {
    SCOPED_TRACE(f.name);
    for (int id = 0; id <= 3; ++id) {
      // Skips the single record whose kind matches. For a tessellated form, with kind 0, records
      // 1, 2 and 3 must be refused.
      if (id != f.kind) {
        EXPECT_EQ(f.add(_set, id, point, ids), E_FAIL) << "record " << id;
      }
    }
    EXPECT_EQ(f.add(_set, 99, point, ids), E_FAIL);
    EXPECT_EQ(f.add(_set, -3, point, ids), E_FAIL);
  }
  // These checks have to come before the matching calls below, which do fill the records. Here
  // only refused calls have run, so any value that is set was written by a refused call.
  for (int id = 0; id <= 3; ++id) {
    const QENDXAnnotationVP* r = _set.GetFTAVP(id);
    EXPECT_FALSE(r->readFlag) << id;
    EXPECT_FALSE(QENDXAnnotationVP::IsSet(r->computedCentroid)) << id;
    EXPECT_EQ(r->computedLength, -1) << id;
    EXPECT_EQ(r->computedCount, -1) << id;
    EXPECT_EQ(r->readCount, -1) << id;
    EXPECT_EQ(r->inputGeometry, nullptr) << id;
  }
  // The same arguments now succeed on the matching record, which shows that the refusals came from
  // the identifier or kind and not from the values.
  for (const Form& f : forms) EXPECT_EQ(f.add(_set, f.kind, point, ids), S_OK) << f.name;
  EXPECT_EQ(_set.GetFTAVP(3)->readCount, 3);
  EXPECT_TRUE(_set.GetFTAVP(3)->listsVisibleGeometry);
  EXPECT_EQ(_set.GetFTAVP(1)->readAffectedLength, 9);
}

// A number is stored when it is 0 or more; otherwise the field keeps its -1. A dropped value is
// not an error: the call still returns S_OK and a read still sets readFlag.
TEST_F(QENDXAnnotationSetVPTest, OnlyUsableValuesAreStoredButAReadAlwaysCounts)
{
  ASSERT_EQ(Create(1, QENFTATessellated), S_OK);
  int geometry[3] = {5, 6, 7};
  int* ids = geometry;
  const double nan = std::numeric_limits<double>::quiet_NaN();
  // Zeros sit next to refused values to test the boundary. Facets -1, area -100, length NaN and
  // affected area -0.5 are dropped, while segments 0 and affected length 0 are stored.
  ASSERT_EQ(_set.AddRead_FTATess_VP(1, 3, ids, -1, 0, nullptr, -100, nan, nullptr, -0.5, 0), S_OK);
  const QENDXAnnotationVP* r = _set.GetFTAVP(1);
  EXPECT_TRUE(r->readFlag);
  EXPECT_EQ(r->inputGeometryCount, 3);
  // Since the record keeps the pointer and not a copy, the array must stay alive for as long as
  // the record's input geometry may be read.
  EXPECT_EQ(r->inputGeometry, geometry); // the caller's array itself
  EXPECT_EQ(r->readArea, -1);
  EXPECT_EQ(r->readLength, -1); // NaN is not 0 or more
  EXPECT_EQ(r->readFacets, -1);
  EXPECT_EQ(r->readSegments, 0);
  EXPECT_EQ(r->readAffectedArea, -1);
  EXPECT_EQ(r->readAffectedLength, 0);
  EXPECT_FALSE(QENDXAnnotationVP::IsSet(r->readCentroid));

  // A coordinate may be negative, so the rule of 0 or more does not apply to points. The -2 has to
  // arrive as it is, even though the last coordinate makes the point count as unset.
  double centroid[3] = {1, -2, kUnset};
  ASSERT_EQ(_set.AddComputed_FTATess_VP(1, 12, -4, centroid, 0, -3, nullptr), S_OK);
  EXPECT_EQ(r->computedFacets, 12);
  EXPECT_EQ(r->computedSegments, -1);
  EXPECT_EQ(r->computedCentroid[1], -2);                       // coordinates are copied unchanged
  EXPECT_FALSE(QENDXAnnotationVP::IsSet(r->computedCentroid)); // one coordinate unset
  EXPECT_EQ(r->computedArea, 0);
  EXPECT_EQ(r->computedLength, -1);

  // The counts of the whole set follow the same rule: 4 is stored, -2 leaves the second count at
  // -1, and the result is S_OK all the same.
  EXPECT_EQ(_set.AddComputed_GlobalFTAGraphic_VP(4, -2), S_OK);
  EXPECT_EQ(_set.AddRead_GlobalFTAGraphic_VP(-1, 0), S_OK);
  EXPECT_EQ(_set.GetComputedCounts().firstGraphical, 4);
  EXPECT_EQ(_set.GetComputedCounts().secondGraphical, -1);
  EXPECT_EQ(_set.GetReadCounts().firstGraphical, -1);
  EXPECT_EQ(_set.GetReadCounts().secondGraphical, 0);
}

// ---- semantic records from the framework --------------------------------------------------------

TEST_F(QENDXAnnotationSetVPTest, ReadSemanticPropertiesFillTheCountsAndTheRecords)
{
  // The type string matters here: it decides whether property 30 is read for a semantic record.
  ASSERT_EQ(Create(1, QENFTASemantic, "GeometricalTolerance"), S_OK);
  ASSERT_EQ(Create(2, QENFTASemantic, "Datum"), S_OK);
  ASSERT_EQ(Create(3, QENFTASemantic, "Datum"), S_OK); // nothing stored for it
  ASSERT_EQ(Create(4, QENFTAPolyline), S_OK);
  auto properties = FakeValidationProperties::Make();
  // Values stored under a null element belong to the whole set. Property 25 is the total and 26 to
  // 31 fill the six entries of semantic in order, so 30 lands at index 4.
  properties->SetInteger(nullptr, 25, 5);
  properties->SetInteger(nullptr, 26, 1);
  properties->SetInteger(nullptr, 30, 2); // the fifth type: "Datum"
  // A stored 0 must stay distinct from a property that was never stored, which reads back as -1
  // like entries 1 to 3 below.
  properties->SetInteger(nullptr, 31, 0);
  for (int id : {1, 2}) {
    properties->SetInteger(Handle(id), 30, 100 + id);
    properties->SetString(Handle(id), 23, "text");
    properties->SetInteger(Handle(id), 24, 10 + id);
    properties->SetDouble(Handle(id), 20, 2.5 * id);
    properties->SetDouble(Handle(id), 21, -7); // stored as given
  }
  properties->SetDouble(Handle(4), 20, 9); // not a semantic record: not read

  EXPECT_EQ(_set.AddAllReadFTAVP(nullptr, QENFTASemantic), E_FAIL);
  // A kind other than semantic is accepted but does nothing. The call counter must still be 0
  // afterwards, so this check has to run before the real read.
  EXPECT_EQ(_set.AddAllReadFTAVP(properties, QENFTAPolyline), S_OK);
  EXPECT_EQ(properties->Calls(), 0);
  ASSERT_EQ(_set.AddAllReadFTAVP(properties, QENFTASemantic), S_OK);

  const auto& read = _set.GetReadCounts();
  EXPECT_EQ(read.semanticTotal, 5);
  EXPECT_EQ(std::vector<int>(read.semantic, read.semantic + 6),
            (std::vector<int>{1, -1, -1, -1, 2, 0}));
  const QENDXAnnotationVP* tolerance = _set.GetFTAVP(1);
  EXPECT_TRUE(tolerance->readFlag);
  EXPECT_EQ(tolerance->readInteger30, 101);
  EXPECT_EQ(tolerance->readInteger24, 11);
  EXPECT_EQ(std::string(tolerance->readSemanticText.ConvertToChar()), "text");
  EXPECT_EQ(tolerance->readAffectedArea, 2.5);
  // AddRead_FTATess_VP drops a negative affected value, but this path does not: -7 reaches the
  // record. Code that reads the field cannot take a negative value to mean only "not set".
  EXPECT_EQ(tolerance->readAffectedLength, -7);
  EXPECT_EQ(_set.GetFTAVP(2)->readInteger30, -1); // property 30 only for geometrical tolerances
  EXPECT_EQ(_set.GetFTAVP(2)->readAffectedArea, 5);
  // The record exists, but nothing was stored for it, so readFlag stays false. An AddRead_ call,
  // by contrast, sets the flag even when all its numbers are dropped.
  EXPECT_FALSE(_set.GetFTAVP(3)->readFlag);
  EXPECT_FALSE(_set.GetFTAVP(4)->readFlag);
}

// The values are found in two steps: the engine turns the annotation's element into a semantic
// element, and the properties are then asked about that one.
TEST_F(QENDXAnnotationSetVPTest, ComputedSemanticPropertiesGoThroughTheSemanticElement)
{
  ASSERT_EQ(Create(1, QENFTASemantic, "GeometricalTolerance"), S_OK);
  ASSERT_EQ(Create(2, QENFTASemantic, "Datum"), S_OK);
  ASSERT_EQ(Create(3, QENFTASemantic, "Datum"), S_OK); // no semantic element: skipped
  ASSERT_EQ(Create(4, QENFTASemantic, "Datum"), S_OK); // an empty list: none
  auto properties = FakeValidationProperties::Make();
  auto engine = FakeSemanticPMI::Make();
  // Only the addresses of these ints are used, as keys. Entry 2 is never given to the engine,
  // which leaves record 3 without a semantic element.
  int semantic[4] = {};
  engine->SetSemanticElement(Handle(1), &semantic[0]);
  engine->SetSemanticElement(Handle(2), &semantic[1]);
  engine->SetSemanticElement(Handle(4), &semantic[3]);
  properties->SetInteger(&semantic[0], 30, 7);
  properties->SetInteger(&semantic[0], 24, 8);
  properties->SetString(&semantic[0], 23, "0.1 A B");
  // The repeated 500 tells two rules apart: the record's own list keeps the repeat, while the map
  // from geometry to records must name the record once.
  properties->SetIntegerList(&semantic[0], 22, {500, 501, 500});
  properties->SetIntegerList(&semantic[1], 22, {501});
  properties->SetIntegerList(&semantic[3], 22, {});
  properties->SetIntegerList(Handle(3), 22, {502}); // the annotation element is not asked

  QENBaseUnknown_var engineObject(engine);
  // A plain base object that does not offer the engine's interface. Attach takes over the
  // reference that new created, so the variable frees the object.
  QENBaseUnknown_var notAnEngine;
  notAnEngine.Attach(new QENBaseUnknown);
  EXPECT_EQ(_set.AddAllComputedFTAVP(engineObject, nullptr, QENFTASemantic), E_FAIL);
  EXPECT_EQ(_set.AddAllComputedFTAVP(notAnEngine, properties, QENFTASemantic), E_FAIL);
  EXPECT_EQ(_set.AddAllComputedFTAVP(nullptr, properties, QENFTASemantic), E_FAIL);
  // The same unusable engine gives S_OK for a capture, so it is not held against the call when the
  // kind is one that this method does not fill.
  EXPECT_EQ(_set.AddAllComputedFTAVP(notAnEngine, properties, QENFTACapture), S_OK);
  ASSERT_EQ(_set.AddAllComputedFTAVP(engineObject, properties, QENFTASemantic), S_OK);

  const QENDXAnnotationVP* r = _set.GetFTAVP(1);
  EXPECT_EQ(r->computedInteger30, 7);
  EXPECT_EQ(r->computedInteger24, 8);
  EXPECT_EQ(std::string(r->computedSemanticText.ConvertToChar()), "0.1 A B");
  EXPECT_EQ(r->computedGeometry, (std::vector<int>{500, 501, 500}));
  EXPECT_TRUE(_set.GetFTAVP(3)->computedGeometry.empty());
  EXPECT_TRUE(_set.GetFTAVP(4)->computedGeometry.empty());
  EXPECT_FALSE(r->readFlag);
  EXPECT_EQ(RecordsOn(500), (std::vector<int>{1})); // once, although listed twice
  EXPECT_EQ(RecordsOn(501), (std::vector<int>{1, 2}));
  EXPECT_TRUE(RecordsOn(502).empty());

  // Filling again replaces the lists: no record counts twice on a geometry.
  ASSERT_EQ(_set.AddAllComputedFTAVP(engineObject, properties, QENFTASemantic), S_OK);
  EXPECT_EQ(RecordsOn(500), (std::vector<int>{1}));
  EXPECT_EQ(RecordsOn(501), (std::vector<int>{1, 2}));
  // No mapping installed: the semantic identifiers alone, in the order first met.
  EXPECT_EQ(AllGeomID(), (std::vector<int>{500, 501}));
  // The identifiers were available without a mapping, but the map does not count as built. A later
  // call can therefore still build it once a mapping is installed.
  EXPECT_FALSE(_set.IsGeometryMapBuilt());
}

// ---- geometry map -------------------------------------------------------------------------------

TEST_F(QENDXAnnotationSetVPTest, GeometryMapJoinsAnnotationsOnTheirOutputGeometry)
{
  // The fake is the installed mapping from here until it goes out of scope; it is not passed to
  // _set.
  FakeDataMapping mapping;
  mapping.Map(10, {100, 101});
  mapping.Map(11, {101});
  mapping.Map(12, {102});
  // No record refers to 13, so 103 must not appear among the identifiers.
  mapping.Map(13, {103});
  mapping.Map(90, {900}); // a geometry of the annotation set

  // Geometry 10 gives 100 and 101, and 11 gives 101 again. Record 1 thus reaches 101 by two routes
  // but may appear there once.
  int tessGeometry[3] = {10, 11, 77}; // 77 is not mapped
  int polyGeometry[1] = {11};
  // 90 stands both before and after 12, so passing over the annotation set's geometry must neither
  // end the walk nor happen just once. What is left is 12, which gives 102.
  int captureGeometry[3] = {90, 12, 90};
  int captureOnSetOnly[1] = {90};
  int* tess = tessGeometry;
  int* poly = polyGeometry;
  int* capture = captureGeometry;
  int* onSet = captureOnSetOnly;
  int* none = nullptr;
  ASSERT_EQ(Create(1, QENFTATessellated), S_OK);
  ASSERT_EQ(Create(2, QENFTAPolyline), S_OK);
  ASSERT_EQ(Create(3, QENFTACapture), S_OK);
  ASSERT_EQ(Create(4, QENFTACapture), S_OK);
  ASSERT_EQ(Create(5, QENFTAPolyline), S_OK); // null array with a count: nothing
  ASSERT_EQ(Create(6, QENFTAPolyline), S_OK); // negative count: nothing
  ASSERT_EQ(_set.AddRead_FTATess_VP(1, 3, tess, 1, 1, nullptr, 1, 1, nullptr, 1, 1), S_OK);
  ASSERT_EQ(_set.AddRead_FTAPolyline_VP(2, 1, poly, nullptr, 1, 1, 1), S_OK);
  ASSERT_EQ(_set.AddRead_Capture_VP(3, 1, 3, capture, 1, 1, true), S_OK);
  ASSERT_EQ(_set.AddRead_Capture_VP(4, 1, 1, onSet, 1, 1, true), S_OK);
  ASSERT_EQ(_set.AddRead_FTAPolyline_VP(5, 4, none, nullptr, 1, 1, 1), S_OK);
  ASSERT_EQ(_set.AddRead_FTAPolyline_VP(6, -2, tess, nullptr, 1, 1, 1), S_OK);
  // Has to be set before the first GetAllGeomID, because that call builds the map and later calls
  // reuse it.
  _set.SetGeometryFromAnnotationSet(90);

  EXPECT_EQ(AllGeomID(), (std::vector<int>{100, 101, 102}));
  EXPECT_TRUE(_set.IsGeometryMapBuilt());
  EXPECT_EQ(RecordsOn(100), (std::vector<int>{1}));
  EXPECT_EQ(RecordsOn(101), (std::vector<int>{1, 2})); // once each, though record 1 maps twice
  EXPECT_EQ(RecordsOn(102), (std::vector<int>{3}));
  EXPECT_TRUE(RecordsOn(900).empty()); // a capture does not see the annotation set's geometry

  // A second call gives the same identifiers and builds nothing.
  const int calls = mapping.LocateCalls();
  QENRawCollint more{};
  // An entry already in the list shows that GetAllGeomID appends and does not clear.
  more.Append(-5);
  ASSERT_EQ(_set.GetAllGeomID(more), S_OK);
  EXPECT_EQ(more.Items(), (std::vector<int>{-5, 100, 101, 102}));
  EXPECT_EQ(mapping.LocateCalls(), calls);
}

// Mapping 20 to 200 is installed, yet the record already has its computed list {300}. No lookup
// may be made and 300 must come out unchanged.
TEST_F(QENDXAnnotationSetVPTest, RecordsWithTheirOwnGeometryAreNotMappedAgain)
{
  FakeDataMapping mapping;
  mapping.Map(20, {200});
  ASSERT_EQ(Create(1, QENFTASemantic), S_OK);
  auto properties = FakeValidationProperties::Make();
  auto engine = FakeSemanticPMI::Make();
  int semantic = 0;
  engine->SetSemanticElement(Handle(1), &semantic);
  properties->SetIntegerList(&semantic, 22, {300});
  ASSERT_EQ(_set.AddAllComputedFTAVP(QENBaseUnknown_var(engine), properties, QENFTASemantic), S_OK);
  EXPECT_EQ(AllGeomID(), (std::vector<int>{300}));
  EXPECT_EQ(mapping.LocateCalls(), 0);
}

// ---- affected geometry --------------------------------------------------------------------------

TEST_F(QENDXAnnotationSetVPTest, AffectedGeometryAddsToEveryRecordOnIt)
{
  FakeDataMapping mapping;
  mapping.Map(1, {50});
  int geometry[1] = {1};
  int* ids = geometry;
  ASSERT_EQ(Create(1, QENFTATessellated), S_OK);
  ASSERT_EQ(Create(2, QENFTAPolyline), S_OK);
  ASSERT_EQ(Create(3, QENFTACapture), S_OK);
  // The call is needed only to attach the input geometry. The -1 values are not stored, so the
  // sums checked later come from the updates alone.
  ASSERT_EQ(_set.AddRead_FTATess_VP(1, 1, ids, -1, -1, nullptr, -1, -1, nullptr, -1, -1), S_OK);
  ASSERT_EQ(_set.AddRead_FTAPolyline_VP(2, 1, ids, nullptr, -1, -1, -1), S_OK);
  ASSERT_EQ(_set.AddRead_Capture_VP(3, -1, 1, ids, -1, -1, true), S_OK);
  // This call is also a needed step: it builds the map through which UpdateComputedAffectedGeoVP
  // finds the records on geometry 50.
  ASSERT_EQ(AllGeomID(), (std::vector<int>{50}));

  struct Case
  {
    GeometryType type;
    HRESULT result;
    bool captureTakes;
  };
  // Types 0 to 4 add to graphical records, and a capture takes only 1 and 2. Type 5 is in range
  // but refused with E_FAIL, while values outside 0 to 5 give E_INVALIDARG.
  const Case cases[] = {
      {0, S_OK, false},
      {1, S_OK, true},
      {2, S_OK, true},
      {3, S_OK, false},
      {4, S_OK, false},
      {5, E_FAIL, false}, // refused for every record
      {-1, E_INVALIDARG, false},
      {6, E_INVALIDARG, false},
      {1000, E_INVALIDARG, false},
  };
  // Both tallies run across the rows because the records keep their sums between calls. After the
  // five accepted types the graphical sums are 10.0 and 15.0, and those of the capture are 4.0 and
  // 6.0.
  double graphical = 0;
  double capture = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    EXPECT_EQ(_set.UpdateComputedAffectedGeoVP(50, 2.0, 3.0, c.type), c.result);
    if (c.result == S_OK) graphical += 1;
    if (c.captureTakes) capture += 1;
    for (int id : {1, 2}) {
      EXPECT_EQ(_set.GetFTAVP(id)->computedAffectedArea, 2.0 * graphical);
      EXPECT_EQ(_set.GetFTAVP(id)->computedAffectedLength, 3.0 * graphical);
    }
    EXPECT_EQ(_set.GetFTAVP(3)->computedAffectedArea, 2.0 * capture);
    EXPECT_EQ(_set.GetFTAVP(3)->computedAffectedLength, 3.0 * capture);
  }
  // Values that are not positive add nothing; an identifier without records is refused.
  EXPECT_EQ(_set.UpdateComputedAffectedGeoVP(50, -4.0, 0.0, 1), S_OK);
  // Area and length are judged separately: the NaN area is ignored while the length of 1.0 is
  // still added. The final length is therefore 3.0 * 5 + 1.0 = 16.0.
  EXPECT_EQ(_set.UpdateComputedAffectedGeoVP(50, std::nan(""), 1.0, 1), S_OK);
  EXPECT_EQ(_set.GetFTAVP(1)->computedAffectedArea, 2.0 * graphical);
  EXPECT_EQ(_set.GetFTAVP(1)->computedAffectedLength, 3.0 * graphical + 1.0);
  EXPECT_EQ(_set.UpdateComputedAffectedGeoVP(51, 1.0, 1.0, 1), E_FAIL);
}

TEST_F(QENDXAnnotationSetVPTest, WithoutAMappingTheMapIsBuiltOnceOneIsInstalled)
{
  int geometry[1] = {1};
  int* ids = geometry;
  ASSERT_EQ(Create(1, QENFTAPolyline), S_OK);
  ASSERT_EQ(_set.AddRead_FTAPolyline_VP(1, 1, ids, nullptr, 1, 1, 1), S_OK);
  EXPECT_TRUE(AllGeomID().empty());
  EXPECT_FALSE(_set.IsGeometryMapBuilt());
  // Geometry 10 has no records until the map is built, so the update is refused.
  EXPECT_EQ(_set.UpdateComputedAffectedGeoVP(10, 1, 1, 1), E_FAIL);
  FakeDataMapping mapping;
  mapping.Map(1, {10});
  // The earlier empty answer was not kept as final. With the mapping installed, the same call now
  // builds the map and finds 10.
  EXPECT_EQ(AllGeomID(), (std::vector<int>{10}));
  EXPECT_TRUE(_set.IsGeometryMapBuilt());
}

} // namespace
