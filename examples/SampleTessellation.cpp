// Sample translator: the tessellated check (see SampleTessellation.h).
#include "SampleTessellation.h"

#include <cstdio>
#include <vector>

#include "QENDXTvp.h"
#include "QENReport.h"
#include "QENString.h"
#include "SampleGeometry.h"

namespace
{

// One mesh's properties on both sides: source is what the result is compared against.
struct SampleMesh
{
  std::string name;
  QENDXTvp source;
  QENDXTvp result;
};

// The checked input, held from ReadSampleTessellation until CheckSampleTessellation uses it.
struct SampleTessellation
{
  // Set only after every mesh has passed, so a read that stops early leaves nothing to check.
  bool present = false;
  float tolerance = 0.0f;
  // Tells a given tolerance of 0 from none; without one, the optimized mode is not reported
  // either.
  bool hasTolerance = false;
  bool optimized = false;
  std::vector<SampleMesh> meshes;
};
// Shared by the two public functions and replaced by each read.
SampleTessellation g_tessellation;

// Fills tvp from one property object and returns the first problem found, prefixed with where, or
// an empty string. Every key may be missing.
std::string ReadProperties(const nlohmann::json& object, const std::string& where, QENDXTvp& tvp)
{
  if (!object.is_object()) return where + " must be an object";
  // Checked by hand because value() would convert a fraction to int silently, turning 2.5 facets
  // into 2.
  for (const char* key : {"facets", "segments"})
    if (object.contains(key) && !object[key].is_number_integer())
      return where + ": \"" + key + "\" must be a whole number";
  for (const char* key : {"area", "length"})
    if (object.contains(key) && !object[key].is_number())
      return where + ": \"" + key + "\" must be a number";
  // A missing count becomes -1 and so differs from a given 0; a missing area or length simply
  // reads as 0.0.
  tvp.SetNbFacets(object.value("facets", -1));
  tvp.SetNbSegments(object.value("segments", -1));
  tvp.SetArea(object.value("area", 0.0));
  tvp.SetLength(object.value("length", 0.0));
  std::string problem = ReadSampleNumbers(object, "centroid", 3, where,
                                          [&tvp](const double* p) { tvp.SetCentroid(p); });
  // Each later read runs only while problem is empty, so the first message is the one returned.
  if (problem.empty())
    problem = ReadSampleNumbers(object, "wireCentroid", 3, where,
                                [&tvp](const double* p) { tvp.SetCentroidWire(p); });
  if (problem.empty())
    problem =
        ReadSampleNumbers(object, "box", 6, where, [&tvp](const double* b) { tvp.SetBBox(b, 1); });
  if (!problem.empty()) return problem;
  return std::string();
}

// Writes one side's property line; computed is 1 for the source and 0 for the result.
void PutProperties(QENReport& report, int computed, const QENDXTvp& p)
{
  report.PutMsgTessellatedPropertiesWithBBox(computed, p.GetNbFacets(), p.GetNbSegments(),
                                             p.GetCentroid(), p.GetCentroidWire(), p.GetArea(),
                                             p.GetLength(), p.GetBBox());
}

} // namespace

std::string ReadSampleTessellation(const nlohmann::json& model)
{
  SampleTessellation& t = g_tessellation;
  // Reset before anything can return, otherwise a batch run would check the previous model's
  // meshes again when this model has none.
  t = SampleTessellation();
  if (!model.contains("tessellation")) return std::string();
  const nlohmann::json& tess = model["tessellation"];
  if (!tess.is_object() || !tess.contains("meshes") || !tess["meshes"].is_array())
    return "\"tessellation\" needs a \"meshes\" array";
  if (tess.contains("tolerance")) {
    if (!tess["tolerance"].is_number()) return "\"tessellation\": \"tolerance\" must be a number";
    t.hasTolerance = true;
    t.tolerance = tess["tolerance"].get<float>();
  }
  if (tess.contains("optimized") && !tess["optimized"].is_boolean())
    return "\"tessellation\": \"optimized\" must be true or false";
  t.optimized = tess.value("optimized", false);
  for (const auto& m : tess["meshes"]) {
    if (!m.is_object()) return "every mesh must be an object";
    SampleMesh mesh;
    // A missing or non-string name falls back to the mesh's position: with two meshes already
    // stored, the third becomes "mesh 3".
    mesh.name = m.contains("name") && m["name"].is_string()
                    ? m["name"].get<std::string>()
                    : "mesh " + std::to_string(t.meshes.size() + 1);
    if (!m.contains("source") || !m.contains("result"))
      return "mesh " + mesh.name + " needs \"source\" and \"result\" properties";
    std::string problem = ReadProperties(m["source"], mesh.name + " source", mesh.source);
    if (problem.empty()) problem = ReadProperties(m["result"], mesh.name + " result", mesh.result);
    if (!problem.empty()) return problem;
    // Stored only once both sides have been read without a problem.
    t.meshes.push_back(std::move(mesh));
  }
  t.present = true;
  return std::string();
}

void CheckSampleTessellation(QENReport* report)
{
  const SampleTessellation& t = g_tessellation;
  if (!t.present) return;
  // A null report drops the lines written here, but the meshes are still compared and the verdicts
  // printed.
  if (report && t.hasTolerance)
    report->PutMsgTolAndModeOptimize(t.tolerance, t.optimized ? "QENReport.Msg.TessOptimized"
                                                              : "QENReport.Msg.TessNotOptimized");

  // Must come before the loop, so the totals start afresh and take in only this model's meshes.
  QENDXTvp::InitLastTessellatedProperties();
  std::printf("Tessellated check: %zu meshes\n", t.meshes.size());
  for (const SampleMesh& mesh : t.meshes) {
    if (report) {
      report->PutCharMsg((mesh.name + " : ").c_str());
      PutProperties(*report, 1, mesh.source);
      PutProperties(*report, 0, mesh.result);
    }
    // Only the source side is composed, so the model counts printed at the end describe the
    // source.
    QENDXTvp::ComposeLastTessellatedProperties(mesh.source);
    // The comparison writes its verdict line into the process-wide report.
    const int verdict = mesh.source.Compare(mesh.result, mesh.name.c_str());
    // Hands each mesh's verdict to the run's shared status, which is read back once after the
    // loop.
    QENDXTvp::SetLastTessellatedPropertiesStatus(verdict);
    std::printf("  %-16s %s\n", mesh.name.c_str(), verdict ? "OK" : "KO");
  }

  QENDXTvp model;
  QENDXTvp::GetLastTessellatedProperties(model);
  // 1 prints OK and 0 prints KO; any other value prints NA.
  const int status = QENDXTvp::GetLastTessellatedPropertiesStatus();
  // Counts that are not positive, such as the -1 of a missing count, print as 0.
  std::printf("Tessellated validation: %s (model: %d facets, %d segments)\n",
              status == 1   ? "OK"
              : status == 0 ? "KO"
                            : "NA",
              model.GetNbFacets() > 0 ? model.GetNbFacets() : 0,
              model.GetNbSegments() > 0 ? model.GetNbSegments() : 0);
}
