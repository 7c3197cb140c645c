// Sample translator: the tessellated check (see SampleTessellation.h).
#include "SampleTessellation.h"

#include <cstdio>
#include <vector>

#include "QENDXTvp.h"
#include "QENReport.h"
#include "QENString.h"

namespace
{

struct SampleMesh
{
  std::string name;
  QENDXTvp source;
  QENDXTvp result;
};

struct SampleTessellation
{
  bool present = false;
  float tolerance = 0.0f;
  bool hasTolerance = false;
  bool optimized = false;
  std::vector<SampleMesh> meshes;
};
SampleTessellation g_tessellation;

// n numbers of object[key] into out; false when the member is there but is not n numbers.
bool Numbers(const nlohmann::json& object, const char* key, double* out, std::size_t n,
             bool& present)
{
  present = object.contains(key);
  if (!present) return true;
  const auto& value = object[key];
  if (!value.is_array() || value.size() != n) return false;
  for (std::size_t i = 0; i < n; ++i) {
    if (!value[i].is_number()) return false;
    out[i] = value[i].get<double>();
  }
  return true;
}

std::string ReadProperties(const nlohmann::json& object, const std::string& where, QENDXTvp& tvp)
{
  if (!object.is_object()) return where + " must be an object";
  for (const char* key : {"facets", "segments"})
    if (object.contains(key) && !object[key].is_number_integer())
      return where + ": \"" + key + "\" must be a whole number";
  for (const char* key : {"area", "length"})
    if (object.contains(key) && !object[key].is_number())
      return where + ": \"" + key + "\" must be a number";
  tvp.SetNbFacets(object.value("facets", -1));
  tvp.SetNbSegments(object.value("segments", -1));
  tvp.SetArea(object.value("area", 0.0));
  tvp.SetLength(object.value("length", 0.0));
  double point[3];
  bool present = false;
  if (!Numbers(object, "centroid", point, 3, present))
    return where + ": \"centroid\" must be three numbers";
  if (present) tvp.SetCentroid(point);
  if (!Numbers(object, "wireCentroid", point, 3, present))
    return where + ": \"wireCentroid\" must be three numbers";
  if (present) tvp.SetCentroidWire(point);
  double box[6];
  if (!Numbers(object, "box", box, 6, present))
    return where + ": \"box\" must be six numbers, minima first";
  if (present) tvp.SetBBox(box, 1);
  return std::string();
}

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
    mesh.name = m.contains("name") && m["name"].is_string()
                    ? m["name"].get<std::string>()
                    : "mesh " + std::to_string(t.meshes.size() + 1);
    if (!m.contains("source") || !m.contains("result"))
      return "mesh " + mesh.name + " needs \"source\" and \"result\" properties";
    std::string problem = ReadProperties(m["source"], mesh.name + " source", mesh.source);
    if (problem.empty()) problem = ReadProperties(m["result"], mesh.name + " result", mesh.result);
    if (!problem.empty()) return problem;
    t.meshes.push_back(std::move(mesh));
  }
  t.present = true;
  return std::string();
}

void CheckSampleTessellation(QENReport* report)
{
  const SampleTessellation& t = g_tessellation;
  if (!t.present) return;
  if (report && t.hasTolerance)
    report->PutMsgTolAndModeOptimize(t.tolerance, t.optimized ? "QENReport.Msg.TessOptimized"
                                                              : "QENReport.Msg.TessNotOptimized");

  QENDXTvp::InitLastTessellatedProperties();
  std::printf("Tessellated check: %zu meshes\n", t.meshes.size());
  for (const SampleMesh& mesh : t.meshes) {
    if (report) {
      report->PutCharMsg((mesh.name + " : ").c_str());
      PutProperties(*report, 1, mesh.source);
      PutProperties(*report, 0, mesh.result);
    }
    QENDXTvp::ComposeLastTessellatedProperties(mesh.source);
    // The comparison writes its verdict line into the process-wide report.
    const int verdict = mesh.source.Compare(mesh.result, mesh.name.c_str());
    QENDXTvp::SetLastTessellatedPropertiesStatus(verdict);
    std::printf("  %-16s %s\n", mesh.name.c_str(), verdict ? "OK" : "KO");
  }

  QENDXTvp model;
  QENDXTvp::GetLastTessellatedProperties(model);
  const int status = QENDXTvp::GetLastTessellatedPropertiesStatus();
  std::printf("Tessellated validation: %s (model: %d facets, %d segments)\n",
              status == 1   ? "OK"
              : status == 0 ? "KO"
                            : "NA",
              model.GetNbFacets() > 0 ? model.GetNbFacets() : 0,
              model.GetNbSegments() > 0 ? model.GetNbSegments() : 0);
}
