// Geometric check of the sample translator: compose, compare, record, print.
#include "SampleGeometry.h"

#include <cmath>
#include <cstdio>

#include "QENReport.h"

namespace
{

// Fills gvp from whichever keys are present and leaves the rest of it untouched. The lists are
// read one after another and the first problem stops the reading, so gvp may be partly filled when
// a text is returned.
std::string ReadProperties(const nlohmann::json& object, const std::string& where, QENDXGvp& gvp)
{
  if (!object.is_object()) return where + " must be an object";
  if (object.contains("volume")) gvp.SetVolume(object["volume"].get<double>());
  if (object.contains("area")) gvp.SetArea(object["area"].get<double>());
  if (object.contains("shellArea")) gvp.SetShellArea(object["shellArea"].get<double>());
  if (object.contains("length")) gvp.SetLength(object["length"].get<double>());
  std::string problem = ReadSampleNumbers(object, "centroid", 3, where,
                                          [&gvp](const double* p) { gvp.SetCentroid(p); });
  if (problem.empty())
    problem = ReadSampleNumbers(object, "shellCentroid", 3, where,
                                [&gvp](const double* p) { gvp.SetCentroidShell(p); });
  if (problem.empty())
    problem = ReadSampleNumbers(object, "wireCentroid", 3, where,
                                [&gvp](const double* p) { gvp.SetCentroidWire(p); });
  // The six numbers are split in two: b points to the three minima and b + 3 to the three maxima.
  if (problem.empty())
    problem = ReadSampleNumbers(object, "box", 6, where,
                                [&gvp](const double* b) { gvp.SetBoundingBox(b, b + 3); });
  return problem;
}

// The source properties of a body into the last properties, once per identifier.
void Compose(const SampleBody& body)
{
  const QENDXGvp& s = body.source;
  // Null tells the composing call that the body has no identifier. An identifier of 0 is still
  // passed on, because hasId decides and not the value.
  const int* id = body.hasId ? &body.id : nullptr;
  const double* box = s.HasBoundingBox() ? s.GetBoundingBox() : nullptr;
  // Only one of these four forms is used per body, the first that fits. A body with volume 0, area
  // 50 and a box goes in by its area, unless independent surfaces are on and it has a shell area.
  // A body with none of these but a box adds only its box.
  if (s.GetVolume() != 0.0)
    QENDXGvp::ComposeLastGeometricProperties(s.GetVolume(), s.GetArea(), s.GetCentroid(), box, id);
  else if (QENDXGvp::GVPforIndependentSurfaceUsed() && s.GetShellArea() > 0.0)
    QENDXGvp::ComposeLastGeometricProperties(s.GetShellArea(), s.GetCentroidShell(), box, id);
  else if (s.GetArea() > 0.0)
    QENDXGvp::ComposeLastGeometricProperties(s.GetArea(), 1, box);
  else if (box)
    QENDXGvp::ComposeLastGeometricProperties(box);
  // Outside the chain above, so a body with both a volume and a length contributes to both.
  if (s.GetLength() > 0.0)
    QENDXGvp::ComposeLastGeometricPropertiesWire(s.GetLength(), s.GetCentroidWire(), nullptr);
}

// Records a computed error (negative: not computed) in its largest-error slot.
void Record(int slot, const std::string& name, double value)
{
  // A value of 0 is recorded, since it is a computed error. Only negative values are dropped, so
  // an uncomputed one cannot name a body in the slot.
  if (value >= 0.0) QENDXGvp::SetLastMaxError(slot, QENUnicodeString(name.c_str()), value);
}

// Appends " <what> <value> <unit>" to line for a computed value (negative: not computed).
void Describe(std::string& line, const char* what, double value, const char* unit)
{
  if (value < 0.0) return;
  char text[96];
  // The first entry gets a leading space and later ones a comma, giving for example " volume 0.500
  // %, area 0.100 %". snprintf cuts an entry that would not fit in text.
  std::snprintf(text, sizeof text, "%s%s %.3f %s", line.empty() ? " " : ", ", what, value, unit);
  line += text;
}

// The box error of the result against the source: the difference of the diagonals in mm and in %
// of the source's; -1 each when either box is unset.
void BoxError(const QENDXGvp& source, const QENDXGvp& result, double& percent, double& mm)
{
  // Set before any return, so the caller always gets defined values.
  percent = mm = -1.0;
  if (!source.HasBoundingBox() || !result.HasBoundingBox()) return;
  // Length from the minima b[0..2] to the maxima b[3..5]. Only sizes are compared, so a box that
  // moved without changing size gives an error of 0.
  const auto diagonal = [](const double* b) {
    return std::sqrt((b[3] - b[0]) * (b[3] - b[0]) + (b[4] - b[1]) * (b[4] - b[1]) +
                     (b[5] - b[2]) * (b[5] - b[2]));
  };
  const double reference = diagonal(source.GetBoundingBox());
  mm = std::fabs(diagonal(result.GetBoundingBox()) - reference);
  // With a source diagonal of 5 and a result diagonal of 10, mm is 5 and percent is 100. A source
  // diagonal of 0 cannot be divided by: percent is then 0 if the result's is 0 too, and -1
  // otherwise.
  percent = reference > 0.0 ? mm * 100.0 / reference : (mm == 0.0 ? 0.0 : -1.0);
}

// The computed, read and check lines of one body.
void Report(QENReport& report, const SampleBody& body, int verdict, const QENDXGvp& errors,
            const double* distances)
{
  const QENDXGvp& s = body.source;
  const QENDXGvp& r = body.result;
  // The report takes an unsigned index, so a missing, zero or negative identifier is given as 0
  // and not converted to a huge number.
  const unsigned int index = body.hasId && body.id > 0 ? static_cast<unsigned int>(body.id) : 0;
  report.PutMsgGeometricProperties(QENUnicodeString(body.name.c_str()), s, index,
                                   s.HasBoundingBox() ? s.GetBoundingBox() : nullptr);
  report.PutMsgGeometricPropertiesPartWithBoundingBox(
      0, r, r.HasBoundingBox() ? r.GetBoundingBox() : nullptr);
  double boxPercent = -1.0, boxMm = -1.0;
  BoxError(s, r, boxPercent, boxMm);
  // The arguments are positional and the distances are not in index order: 0 is the centroid, 4
  // the shell centroid and 1 the wire centroid, matching the slots CheckSampleGeometry records
  // them in.
  report.PutMsgCheckProperties(verdict, distances[0], distances[4], distances[1], errors.GetArea(),
                               errors.GetShellArea(), errors.GetVolume(), errors.GetLength(),
                               distances[2], distances[5], distances[3], boxPercent, boxMm);
}

} // namespace

std::string ReadSampleNumbers(const nlohmann::json& object, const char* key, std::size_t n,
                              const std::string& where,
                              const std::function<void(const double*)>& take)
{
  if (!object.contains(key)) return std::string();
  const auto& value = object[key];
  // The limit of six protects the fixed array below, whatever n a caller asks for.
  bool good = value.is_array() && value.size() == n && n <= 6;
  double numbers[6] = {};
  // Stops at the first entry that is not a number, because good is part of the loop condition.
  for (std::size_t i = 0; good && i < n; ++i) {
    good = value[i].is_number();
    if (good) numbers[i] = value[i].get<double>();
  }
  if (!good)
    return where + ": \"" + key + "\" must be " +
           (n == 2   ? "two numbers"
            : n == 3 ? "three numbers"
                     : "six numbers, minima first");
  // Called only once all n numbers are good, so a setter never sees a partial list. The pointer is
  // to a local array: take must copy what it wants to keep.
  take(numbers);
  return std::string();
}

std::string ReadSampleGeometry(const nlohmann::json& model, SampleGeometry& geometry)
{
  if (!model.contains("geometry")) return std::string();
  const auto& g = model["geometry"];
  if (!g.is_object()) return "\"geometry\" must be an object";
  // Without "tolerances" the lambda is not called and the defaults of SampleGeometry stand.
  const std::string problem =
      ReadSampleNumbers(g, "tolerances", 2, "\"geometry\"", [&geometry](const double* t) {
        geometry.tolerance1 = t[0];
        geometry.tolerance2 = t[1];
      });
  if (!problem.empty()) return problem;
  geometry.independentSurfaces = g.value("independentSurfaces", false);
  // A missing "bodies" gives an empty array, which is good and makes CheckSampleGeometry do
  // nothing.
  for (const auto& b : g.value("bodies", nlohmann::json::array())) {
    if (!b.is_object()) return "every geometric body must be an object";
    SampleBody body;
    body.name = b.value("name", std::string("body"));
    if (b.contains("id")) {
      if (!b["id"].is_number_integer())
        return "the \"id\" of body " + body.name + " must be a whole number";
      body.hasId = true;
      body.id = b["id"].get<int>();
    }
    if (!b.contains("source") || !b.contains("result"))
      return "body " + body.name + " needs \"source\" and \"result\" properties";
    // The body's name leads the message, as in "Bolt source must be an object", so the user can
    // tell which side of which body is wrong.
    std::string problem = ReadProperties(b["source"], body.name + " source", body.source);
    if (problem.empty()) problem = ReadProperties(b["result"], body.name + " result", body.result);
    if (!problem.empty()) return problem;
    // Only a fully read body is added. Bodies before a bad one stay in geometry, so the returned
    // text must be looked at before geometry is used.
    geometry.bodies.push_back(std::move(body));
  }
  return std::string();
}

void CheckSampleGeometry(const SampleGeometry& geometry, QENReport* report)
{
  if (geometry.bodies.empty()) return;
  // Must precede the Compose loop, which asks for this setting to choose between shell area and
  // plain area.
  QENDXGvp::UseGVPforIndependentSurface(geometry.independentSurfaces ? 1 : 0);
  QENDXGvp::SetTolerances(geometry.tolerance1, geometry.tolerance2);

  // The model's size first: the centroid tolerance is relative to its diagonal above 100 mm.
  for (const SampleBody& body : geometry.bodies) Compose(body);
  QENDXGvp model;
  double diagonal = 0.0;
  QENDXGvp::GetLastGeometricProperties(model, diagonal);
  // A diagonal that is infinite or not a number would spoil the comparisons and the printed line,
  // so it counts as 0.
  if (!std::isfinite(diagonal)) diagonal = 0.0;
  std::printf("Geometric check: %zu bodies, model diagonal %.3f mm, tolerances %g %% and %g mm\n",
              geometry.bodies.size(), diagonal, QENDXGvp::_Tol1GVP, QENDXGvp::_Tol2GVP);
  if (report) {
    char line[160];
    std::snprintf(line, sizeof line,
                  "Geometric check: tolerances %g %% on volumes, areas and lengths, %g mm on "
                  "centroids",
                  QENDXGvp::_Tol1GVP, QENDXGvp::_Tol2GVP);
    report->PutCharMsg("");
    report->PutCharMsg(line);
  }

  // A second pass over the bodies, because each comparison needs the diagonal of the whole model
  // and not of the bodies seen so far.
  for (const SampleBody& body : geometry.bodies) {
    QENDXGvp errors;
    double distances[6];
    // Fills errors and distances as well as giving the verdict. Everything reported, recorded and
    // printed for the body below comes from these three.
    const int verdict = body.source.Equivalent(body.result, diagonal, errors, distances);
    QENDXGvp::SetLastPropertiesStatus(verdict);
    if (report) Report(*report, body, verdict, errors, distances);
    // The slot numbers must agree with the labels in kSlots below: distances[4], for instance,
    // goes to slot 5, the shell centroid. Slot 3 is not recorded here.
    Record(0, body.name, distances[0]);
    Record(1, body.name, errors.GetVolume());
    Record(2, body.name, errors.GetArea());
    Record(4, body.name, errors.GetLength());
    Record(5, body.name, distances[4]);
    Record(6, body.name, distances[1]);
    // The shell area has a slot of its own only when shells are validated apart from the solids.
    if (QENDXGvp::GVPforIndependentSurfaceUsed()) Record(7, body.name, errors.GetShellArea());
    std::string line;
    Describe(line, "volume", errors.GetVolume(), "%");
    Describe(line, "area", errors.GetArea(), "%");
    Describe(line, "length", errors.GetLength(), "%");
    Describe(line, "centroid", distances[0], "mm");
    Describe(line, "wire centroid", distances[1], "mm");
    std::printf("  %-16s %s %s\n", body.name.c_str(), verdict ? "OK" : "KO", line.c_str());
  }

  // The run's status, built from the verdicts set in the loop. Anything other than 1 or 0 prints
  // as NA.
  const int status = QENDXGvp::LastPropertiesStatus();
  std::printf("Geometric validation: %s\n", status == 1 ? "OK" : status == 0 ? "KO" : "NA");
  static const char* const kSlots[QENDXGvp::NbMaxErrors] = {
      "centroid distance (mm)",      "solid volume error (%)", "area error (%)",
      "COPS distance (mm)",          "length error (%)",       "shell centroid distance (mm)",
      "wire centroid distance (mm)", "shell area error (%)",
  };
  QENUnicodeString names[QENDXGvp::NbMaxErrors];
  double values[QENDXGvp::NbMaxErrors];
  QENDXGvp::GetLastMaxError(names, values);
  // Slots for which no body gave a value have an empty name and are left out.
  for (int i = 0; i < QENDXGvp::NbMaxErrors; ++i)
    if (!names[i].IsEmpty())
      std::printf("  largest %s: %s %.3f\n", kSlots[i], names[i].ConvertToChar(), values[i]);
}
