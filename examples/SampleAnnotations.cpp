// Sample translator: the annotation check (see SampleAnnotations.h).
#include "SampleAnnotations.h"

#include <cstdint>
#include <cstdio>
#include <map>
#include <set>
#include <vector>

#include "QENDXAnnotationSetVP.h"
#include "QENFakeAnnotations.h"

namespace
{

// The checked "annotations" object of the model, and the read geometry of each record: the
// registry keeps pointers into these arrays until its geometry map is built.
struct SampleAnnotations
{
  // Stays false until a whole annotations object has passed ReadSampleAnnotations, and
  // CheckSampleAnnotations does nothing while it is false.
  bool present = false;
  // A copy of the checked object, so the check does not depend on the caller keeping its model
  // alive.
  nlohmann::json json;
  // Keyed by record identifier. Map nodes do not move when others are inserted, so a pointer into
  // one record's array survives the adding of later records.
  std::map<int, std::vector<int>> inputGeometry;
};
// Carries the checked model from ReadSampleAnnotations to CheckSampleAnnotations, which run as
// separate steps and share nothing else here.
SampleAnnotations g_annotations;

// The only accepted spellings of "kind". ReadSampleAnnotations refuses any other text, which is
// what lets AddRecord look kinds up with at() without handling a miss.
const std::map<std::string, QENFTAKind> kKinds = {
    {"tessellated", QENFTATessellated},
    {"polyline", QENFTAPolyline},
    {"semantic", QENFTASemantic},
    {"capture", QENFTACapture},
};

// Exactly three numbers, whole or fractional. Point relies on this when it reads indices 0 to 2
// without checking them again.
bool IsPoint(const nlohmann::json& v)
{
  if (!v.is_array() || v.size() != 3) return false;
  for (const auto& c : v)
    if (!c.is_number()) return false;
  return true;
}

// An empty list passes. A fractional entry such as 11.5 fails, because the entries are later read
// as int identifiers.
bool IsIdList(const nlohmann::json& v)
{
  if (!v.is_array()) return false;
  for (const auto& c : v)
    if (!c.is_number_integer()) return false;
  return true;
}

// What is wrong with one side ("computed" or "read") of a record, empty when good.
std::string CheckSide(const nlohmann::json& side, const std::string& where)
{
  if (!side.is_object()) return where + " must be an object";
  for (const auto& [key, value] : side.items()) {
    // A number is the default expectation, and the tests below replace it for the keys that hold
    // something else. An unknown key is therefore accepted as long as its value is a number.
    bool good = value.is_number();
    if (key == "centroid" || key == "face_centroid") good = IsPoint(value);
    if (key == "geometry") good = IsIdList(value);
    if (key == "text") good = value.is_string();
    if (key == "lists_visible") good = value.is_boolean();
    if (!good) return where + "." + key + " has the wrong kind of value";
  }
  return std::string();
}

// Gives -1 for an absent value, so that a real 0 in the model stays distinct from a value that was
// not given.
double Number(const nlohmann::json& side, const char* key)
{
  return side.contains(key) ? side[key].get<double>() : -1.0;
}

int Integer(const nlohmann::json& side, const char* key)
{
  // CheckSide admits any number here, so a fractional value is cut by the conversion: 3.7 becomes
  // 3.
  return side.contains(key) ? side[key].get<int>() : -1;
}

// The point of side[key], or null when absent; storage holds its coordinates.
double* Point(const nlohmann::json& side, const char* key, double* storage)
{
  // The result points into storage, so the caller's array must live until the registry call that
  // takes the pointer has returned. AddRecord uses one array per point, because a call can take
  // two points at once.
  if (!side.contains(key)) return nullptr;
  for (int i = 0; i < 3; ++i) storage[i] = side[key][static_cast<std::size_t>(i)].get<double>();
  return storage;
}

void* Handle(int identifier)
{
  // The framework's element handles are opaque keys; the sample makes them from the identifier.
  return reinterpret_cast<void*>(static_cast<std::uintptr_t>(0x10000 + identifier));
}

// A second key for the same record, from another base: record 5 has annotation element 0x10005 and
// semantic element 0x20005. Neither points to an object, so they may be compared or stored but not
// dereferenced.
void* SemanticHandle(int identifier)
{
  return reinterpret_cast<void*>(static_cast<std::uintptr_t>(0x20000 + identifier));
}

const char* StatusText(int status)
{
  // Any status other than 1 and 0 reads as not compared.
  return status == 1 ? "OK" : status == 0 ? "KO" : "not compared";
}

// Puts every value of one record into the registry (and its semantic values into the framework).
void AddRecord(QENDXAnnotationSetVP& set, const nlohmann::json& record,
               SampleAnnotations& annotations, qentest::FakeValidationProperties& properties,
               qentest::FakeSemanticPMI& engine)
{
  // Relies on ReadSampleAnnotations having accepted the record: "id" is a whole number of 0 or
  // more and "kind" is a key of kKinds, so neither lookup can miss.
  const int id = record["id"].get<int>();
  const QENFTAKind kind = kKinds.at(record["kind"].get<std::string>());
  void* element = Handle(id);
  // Builds the fallback name from the identifier, "#12" for record 12. It is used only when the
  // record gives no "name".
  std::string name = std::to_string(id);
  name.insert(name.begin(), '#');
  name = record.value("name", name);
  set.CreateNewFTAVP(id, element, name.c_str(),
                     record.value("type", std::string("Annotation")).c_str(), kind);
  // A missing side becomes an empty object, so the helpers below answer -1 or null for each of its
  // values and need no separate case.
  const nlohmann::json computed = record.value("computed", nlohmann::json::object());
  const nlohmann::json read = record.value("read", nlohmann::json::object());
  double c1[3], c2[3], r1[3], r2[3];
  // Must be a reference to the stored array and not a copy: the pointer taken from it below goes
  // to the registry and has to outlive this call. Identifiers are unique, so no later record
  // overwrites the array.
  std::vector<int>& geometry = annotations.inputGeometry[id];
  if (read.contains("geometry")) geometry = read["geometry"].get<std::vector<int>>();
  // An empty list is passed as null with a count of 0.
  int* ids = geometry.empty() ? nullptr : geometry.data();
  const int count = static_cast<int>(geometry.size());

  // The three graphical kinds hand their values straight to the registry. The semantic kind only
  // fills the fake framework, from which CheckSampleAnnotations collects the values once all
  // records are in.
  switch (kind) {
  case QENFTATessellated:
    set.AddComputed_FTATess_VP(id, Integer(computed, "facets"), Integer(computed, "segments"),
                               Point(computed, "centroid", c1), Number(computed, "area"),
                               Number(computed, "length"), Point(computed, "face_centroid", c2));
    // A record without read values gets no read call at all, whereas its computed call is made
    // even when every value is absent.
    if (!read.empty())
      set.AddRead_FTATess_VP(id, count, ids, Integer(read, "facets"), Integer(read, "segments"),
                             Point(read, "centroid", r1), Number(read, "area"),
                             Number(read, "length"), Point(read, "face_centroid", r2),
                             Number(read, "affected_area"), Number(read, "affected_length"));
    break;
  case QENFTAPolyline:
    set.AddComputed_FTAPolyline_VP(id, Point(computed, "centroid", c1), Number(computed, "length"));
    if (!read.empty())
      set.AddRead_FTAPolyline_VP(id, count, ids, Point(read, "centroid", r1),
                                 Number(read, "length"), Number(read, "affected_area"),
                                 Number(read, "affected_length"));
    break;
  case QENFTACapture:
    set.AddComputed_Capture_VP(id, Integer(computed, "count"));
    // The first count is the record's own "count" value, while the second is the length of the
    // geometry list passed beside it.
    if (!read.empty())
      set.AddRead_Capture_VP(id, Integer(read, "count"), count, ids, Number(read, "visible_area"),
                             Number(read, "visible_length"), read.value("lists_visible", false));
    break;
  case QENFTASemantic:
    // The framework serves semantic values: computed ones on the semantic element, read ones on
    // the annotation element.
    engine.SetSemanticElement(element, SemanticHandle(id));
    // Semantic values are set only when given. No -1 is stored for an absent one, unlike in the
    // graphical kinds.
    if (computed.contains("geometry"))
      properties.SetIntegerList(SemanticHandle(id), QENDXAnnotationSetVP::PropAffectedGeometry,
                                computed["geometry"].get<std::vector<std::int32_t>>());
    if (computed.contains("text"))
      properties.SetString(SemanticHandle(id), QENDXAnnotationSetVP::PropSemanticText,
                           computed["text"].get<std::string>().c_str());
    // The text uses the same property number on both sides. Only the element it is stored on tells
    // read from computed, so swapping the handles would swap the sides.
    if (read.contains("text"))
      properties.SetString(element, QENDXAnnotationSetVP::PropSemanticText,
                           read["text"].get<std::string>().c_str());
    if (read.contains("affected_area"))
      properties.SetDouble(element, QENDXAnnotationSetVP::PropAffectedArea,
                           read["affected_area"].get<double>());
    if (read.contains("affected_length"))
      properties.SetDouble(element, QENDXAnnotationSetVP::PropAffectedLength,
                           read["affected_length"].get<double>());
    break;
  }
}

} // namespace

std::string ReadSampleAnnotations(const nlohmann::json& model)
{
  SampleAnnotations& annotations = g_annotations;
  // No annotations is a good model: the answer is empty and nothing is kept.
  if (!model.contains("annotations")) return std::string();
  const nlohmann::json& a = model["annotations"];
  if (!a.is_object() || !a.contains("records") || !a["records"].is_array())
    return "\"annotations\" needs a \"records\" array";
  std::set<int> seen;
  for (const auto& record : a["records"]) {
    // The order of these tests matters: each one makes the next access valid, from the object to
    // the key, to its type, to its value.
    if (!record.is_object() || !record.contains("id") || !record["id"].is_number_integer() ||
        record["id"].get<int>() < 0)
      return "every annotation record needs an \"id\", a whole number of 0 or more";
    const int id = record["id"].get<int>();
    const std::string where = "annotation " + std::to_string(id);
    // insert reports false in second when the identifier is already there. A repeated one would
    // share its geometry array with the first record in AddRecord.
    if (!seen.insert(id).second) return where + " is given twice";
    if (!record.contains("kind") || !record["kind"].is_string() ||
        !kKinds.count(record["kind"].get<std::string>()))
      return where + " needs a \"kind\" (tessellated, polyline, semantic, capture)";
    for (const char* side : {"computed", "read"}) {
      if (!record.contains(side)) continue;
      const std::string problem = CheckSide(record[side], where + "." + side);
      if (!problem.empty()) return problem;
    }
  }
  // True for an object whose values are all numbers, or all whole numbers when integers is set. An
  // empty object passes, and anything that is not an object fails.
  const auto numbers = [](const nlohmann::json& object, bool integers) {
    if (!object.is_object()) return false;
    for (const auto& item : object.items())
      if (integers ? !item.value().is_number_integer() : !item.value().is_number()) return false;
    return true;
  };
  const nlohmann::json geometry = a.value("geometry", nlohmann::json::array());
  if (!geometry.is_array()) return "annotation \"geometry\" must be an array";
  // numbers runs first because it also proves that g is an object, which the key lookups after it
  // need.
  for (const auto& g : geometry)
    if (!numbers(g, false) || !g.contains("id") || !g["id"].is_number_integer() ||
        (g.contains("type") && !g["type"].is_number_integer()))
      return "every annotation \"geometry\" entry needs an integer \"id\" and numbers only";
  const nlohmann::json mapping = a.value("mapping", nlohmann::json::object());
  if (!mapping.is_object()) return "annotation \"mapping\" must be an object";
  // Keys must be 1 to 9 digits because CheckSampleAnnotations passes them to std::stoi. The
  // largest, 999999999, still fits a 32-bit int, while "12a", "-3" or an empty key is refused
  // here.
  for (const auto& [input, outputs] : mapping.items())
    if (input.empty() || input.size() > 9 ||
        input.find_first_not_of("0123456789") != std::string::npos || !IsIdList(outputs))
      return "annotation \"mapping\" maps input identifiers to lists of output identifiers";
  if (a.contains("tolerances") && !numbers(a["tolerances"], false))
    return "annotation \"tolerances\" must hold numbers";
  if (a.contains("semantic_counts") && !numbers(a["semantic_counts"], true))
    return "annotation \"semantic_counts\" must hold whole numbers";
  if (a.contains("exact_plus_tess") && !a["exact_plus_tess"].is_boolean())
    return "annotation \"exact_plus_tess\" must be true or false";
  if (a.contains("graphical_counts")) {
    const nlohmann::json& counts = a["graphical_counts"];
    if (!counts.is_object()) return "annotation \"graphical_counts\" must be an object";
    // The lists may have any length, since the count lambda in CheckSampleAnnotations answers for
    // entries that are not there.
    for (const char* side : {"computed", "read"})
      if (counts.contains(side) && !IsIdList(counts[side]))
        return "annotation \"graphical_counts\" gives lists of whole numbers";
  }
  // Reached only when every check has passed, so a refused model never becomes the kept one.
  annotations.present = true;
  annotations.json = a;
  return std::string();
}

void CheckSampleAnnotations(QENReport* report)
{
  SampleAnnotations& annotations = g_annotations;
  if (!annotations.present) return;
  const nlohmann::json& a = annotations.json;
  using Set = QENDXAnnotationSetVP;
  Set::SetIsExactPlusTessInputFileWithTessImport(a.value("exact_plus_tess", false));
  const nlohmann::json tolerances = a.value("tolerances", nlohmann::json::object());
  // A tolerance missing from the model falls back to the registry's current static value.
  Set::WriteToleranceFTAVP(report, tolerances.value("centroid", Set::_TolCentroid),
                           tolerances.value("area", Set::_TolArea),
                           tolerances.value("affected", Set::_TolAffectedGeo));

  qentest::FakeDataMapping mapping; // installed while the check runs
  const nlohmann::json map = a.value("mapping", nlohmann::json::object());
  // stoi cannot fail here, as the keys were limited to nine digits when the model was read.
  for (const auto& [input, outputs] : map.items())
    mapping.Map(std::stoi(input), outputs.get<std::vector<int>>());
  // The fakes must exist before the records are added, because AddRecord writes the semantic
  // values into them.
  auto properties = qentest::FakeValidationProperties::Make();
  auto engine = qentest::FakeSemanticPMI::Make();

  // Paired with DeleteCurrentInstance below. The pointer must not be used after that call.
  Set* set = Set::CreateInstance();
  for (const auto& record : a["records"])
    AddRecord(*set, record, annotations, *properties, *engine);
  const nlohmann::json counts = a.value("graphical_counts", nlohmann::json::object());
  // Gives entry i of one side, or -1 when the side is absent or too short: with "computed" as [2],
  // entry 0 is 2 and entry 1 is -1.
  const auto count = [&counts](const char* side, std::size_t i) {
    return counts.contains(side) && counts[side].size() > i ? counts[side][i].get<int>() : -1;
  };
  set->AddComputed_GlobalFTAGraphic_VP(count("computed", 0), count("computed", 1));
  set->AddRead_GlobalFTAGraphic_VP(count("read", 0), count("read", 1));
  if (a.contains("semantic_counts")) {
    const nlohmann::json& semantic = a["semantic_counts"];
    // Totals belong to the whole set and not to one annotation, so they are stored under a null
    // element.
    if (semantic.contains("total"))
      properties->SetInteger(nullptr, QENDXAnnotationSetVP::PropSemanticTotal,
                             semantic["total"].get<int>());
    // Each semantic type has its own property number, the first one plus its index. The model
    // names the type by the text SemanticTypeName gives for that index.
    for (int t = 0; t < Set::SemanticTypes; ++t)
      if (semantic.contains(Set::SemanticTypeName(t)))
        properties->SetInteger(nullptr, QENDXAnnotationSetVP::PropFirstSemanticType + t,
                               semantic[Set::SemanticTypeName(t)].get<int>());
  }
  // Has to follow the record loop and the counts above, since it is handed the same properties and
  // engine that they filled.
  set->AddAllComputedFTAVP(QENBaseUnknown_var(engine), properties, QENFTASemantic);
  set->AddAllReadFTAVP(properties, QENFTASemantic);

  // The translator measures every output geometry the annotations lie on.
  QENRawCollint geometryIds;
  set->GetAllGeomID(geometryIds);
  const nlohmann::json measured = a.value("geometry", nlohmann::json::array());
  // Only "id" is required of an entry. Area and length default to 0 and type to 1.
  for (const auto& g : measured)
    set->UpdateComputedAffectedGeoVP(g["id"].get<int>(), g.value("area", 0.0),
                                     g.value("length", 0.0), g.value("type", 1));

  // Comes last, once the computed, read and measured values have all been handed over.
  set->CompareAllFTAVP(report);
  Set::DeleteCurrentInstance();

  // The verdicts and largest errors are read through the class, not through set, which is already
  // deleted at this point.
  std::printf("Annotation check: graphical %s, semantic %s.\n", StatusText(Set::_VP_FTA_Status),
              StatusText(Set::_VP_FTASem_Status));
  QENUnicodeString names[Set::MaxErrorSlots];
  double values[Set::MaxErrorSlots];
  Set::GetLastMaxError(names, values);
  // Indexed by error slot, so the order of the labels must follow the registry's slot numbers.
  static const char* const labels[Set::MaxErrorSlots] = {
      "length (mm)",  "centroid (mm)",         "area (%)",           "face centroid (mm)",
      "affected (%)", "semantic affected (%)", "capture visible (%)"};
  // A slot with an empty name has no error to show and is skipped.
  for (int slot = 0; slot < Set::MaxErrorSlots; ++slot)
    if (!names[slot].IsEmpty())
      std::printf("  largest %s: %s %g\n", labels[slot], names[slot].ConvertToChar(), values[slot]);
}
