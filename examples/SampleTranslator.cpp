// Sample translator: runs a whole reporting lifecycle on a small JSON description of a model.
//
//   SampleTranslator <model.json>
//   SampleTranslator --batch <model.json>...   several runs in one process; the PLM batch table
//                                              (one row of totals per report) is printed at the end
//
// The JSON gives entity types with their elements and outcomes, the layer count, the join result
// and the recovery steps used, and may give each body's geometric validation properties on the
// source and the result (see SampleGeometry.h and examples/data/bracket.json). The run writes <model>.rpt and
// <model>.err in $VOVEZOZ_LOG_DIR, else $QENReport, else the current directory, and prints where
// they are. With QENDXStats=1 (or QENDXKTFTools) set, the report ends with the statistics section.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "SampleGeometry.h"

#include "QENDXGlobalResult.h"
#include "QENDXPLMReport.h"
#include "QENDXStats.h"
#include "QENErrTool.h"
#include "QENExchangeErr.h"
#include "QENReport.h"
#include "SampleAnnotations.h"
#include "SampleMapping.h"
#include "SampleModelChecks.h"
#include "SampleNeutralIDs.h"
#include "SampleTessellation.h"

namespace
{

// Statistics timers used by this sample (their labels come from the statistics tables).
constexpr int kReadTimer = 0;     // " Read Step File"
constexpr int kTransferTimer = 9; // " M2Tarn transfer Shell"
constexpr int kJoinTimer = 10;    // " Join Process"

void StartTimer(int index)
{
  if (QENDXStats::QENDXStatsCurrent) QENDXStats::QENDXStatsCurrent->StartTimer(index);
}

void EndTimer(int index)
{
  if (QENDXStats::QENDXStatsCurrent) QENDXStats::QENDXStatsCurrent->EndTimer(index);
}

// Report status of an outcome word, or false when the word is unknown.
bool StatusOf(const std::string& outcome, int& status)
{
  static const std::map<std::string, int> statuses = {
      {"transferred", 1},   {"degenerated", 2},  {"unsupported", 3},       {"unsupported child", 4},
      {"bad topology", -1}, {"bad geometry", 0}, {"out of model size", 5}, {"invalid", 6},
  };
  const auto it = statuses.find(outcome);
  if (it == statuses.end()) return false;
  status = it->second;
  return true;
}

// The model as the run uses it, read and checked in full before reporting opens.
struct Element
{
  bool hasId = false;
  int id = 0;
  std::string name;
  std::string outcome;
  int status = 0;
};
struct EntityType
{
  std::string type;
  std::vector<Element> elements;
};
struct Model
{
  std::string input, output, description;
  bool hasLayers = false;
  int layers = 0;
  std::vector<EntityType> types;
  int joined = 0, joinFailed = 0;
  std::string joinMessage;
  std::vector<std::string> recoveries;
  SampleGeometry geometry;
};

// Fills m from json; gives what is wrong (empty when the model is good). A value of the wrong
// kind throws a json exception, which the caller reports the same way.
std::string ReadModel(const nlohmann::json& json, const std::string& modelPath, Model& m)
{
  if (!json.is_object() || !json.contains("types") || !json["types"].is_array())
    return "expected an object with a \"types\" array";
  m.input = json.value("input", modelPath);
  m.output = json.value("output", std::string());
  m.description = json.value("description", modelPath);
  if (json.contains("layers")) {
    if (!json["layers"].is_number_integer()) return "\"layers\" must be a whole number";
    m.hasLayers = true;
    m.layers = json["layers"].get<int>();
  }
  for (const auto& type : json["types"]) {
    if (!type.is_object() || type.value("type", std::string()).empty() ||
        !type.contains("elements") || !type["elements"].is_array())
      return "every entry of \"types\" needs a \"type\" name and an \"elements\" array";
    EntityType t;
    t.type = type["type"].get<std::string>();
    for (const auto& element : type["elements"]) {
      Element e;
      e.name = element.at("name").get<std::string>();
      e.outcome = element.at("outcome").get<std::string>();
      if (!StatusOf(e.outcome, e.status))
        return "unknown outcome \"" + e.outcome +
               "\" (transferred, degenerated, unsupported, unsupported child, bad topology, bad "
               "geometry, "
               "out of model size, invalid)";
      if (element.contains("id")) {
        if (!element["id"].is_number_integer())
          return "the \"id\" of " + e.name + " must be a whole number";
        e.hasId = true;
        e.id = element["id"].get<int>();
      }
      t.elements.push_back(std::move(e));
    }
    m.types.push_back(std::move(t));
  }
  if (json.contains("join")) {
    const auto& join = json["join"];
    if (!join.is_object()) return "\"join\" must be an object";
    m.joined = join.value("joined", 0);
    m.joinFailed = join.value("failed", 0);
    m.joinMessage = join.value("message", std::string());
  }
  for (const auto& recovery : json.value("recoveries", nlohmann::json::array()))
    if (recovery.is_string()) m.recoveries.push_back(recovery.get<std::string>());
  return ReadSampleGeometry(json, m.geometry);
}

int Fail(const std::string& message)
{
  std::fprintf(stderr, "SampleTranslator: %s\n", message.c_str());
  return 1;
}

// One translation run of the model file; 0 on success, 1 for a model that cannot be read.
int Translate(const std::string& modelPath)
{

  // Read and check the whole model before any report is opened: a bad input leaves no files.
  Model m;
  {
    std::ifstream in(modelPath);
    if (!in) return Fail("cannot open the model file " + modelPath);
    nlohmann::json model;
    try {
      model = nlohmann::json::parse(in);
    } catch (const nlohmann::json::exception& e) {
      return Fail(modelPath + " is not valid JSON: " + e.what());
    }
    try {
      const std::string problem = ReadModel(model, modelPath, m);
      if (!problem.empty()) return Fail(modelPath + ": " + problem);
      const std::string annotationProblem = ReadSampleAnnotations(model);
      if (!annotationProblem.empty()) return Fail(modelPath + ": " + annotationProblem);
      const std::string tessellationProblem = ReadSampleTessellation(model);
      if (!tessellationProblem.empty()) return Fail(modelPath + ": " + tessellationProblem);
    } catch (const nlohmann::json::exception& e) {
      return Fail(modelPath + ": " + e.what());
    }
  }

  // The input name decides the base name of the two files and whether the input is foreign
  // (a foreign input gets one detail line per element).
  const QENUnicodeString input(m.input.c_str());
  const QENUnicodeString output(m.output.c_str());
  char basePath[4096] = "";
  if (!QENDXInitializeReportAndErr(input, output, basePath, sizeof basePath))
    return Fail("reporting is turned off (QENDXNoReportAndErr is set)");
  QENReport* report = StaticReport();
  QENExchangeErr* err = GetExchangeErr();
  if (!report->IsOpen() || !err->IsOpen())
    std::fprintf(stderr, "SampleTranslator: warning: cannot write %s.rpt or %s.err\n", basePath,
                 basePath);

  const QENUnicodeString info(("Sample translator: " + m.description).c_str());
  report->PutGlobalInfoReport(&info);
  err->PutGlobalInfoErr(&info);

  StartTimer(kReadTimer);
  EndTimer(kReadTimer);

  StartTimer(kTransferTimer);
  for (const EntityType& type : m.types) {
    const QENUnicodeString typeName(type.type.c_str());
    for (const Element& e : type.elements) {
      report->PutReport(QENUnicodeString(e.name.c_str()), typeName, e.hasId ? &e.id : nullptr,
                        e.status, 1, 1);
      if (e.status != 1 && e.status != 2) {
        std::string message = "#";
        message.append(std::to_string(e.id))
            .append(" ")
            .append(e.name)
            .append(": ")
            .append(e.outcome);
        err->PutUnicodeMessage(QENUnicodeString(message.c_str()), 0,
                               e.status == 3 || e.status == 4 ? 1 : 0);
      }
    }
  }
  CheckSampleGeometry(m.geometry, report);
  EndTimer(kTransferTimer);
  sample::ReportNeutralIDs(*report, modelPath, m.types, &EntityType::type);

  StartTimer(kJoinTimer);
  if (m.joined > 0) report->PutReport(QENReport::JoinType, 1, m.joined);
  if (m.joinFailed > 0) report->PutReport(QENReport::JoinType, 0, m.joinFailed);
  report->SetMessageEchecJoin(QENUnicodeString(m.joinMessage.c_str()));
  EndTimer(kJoinTimer);

  for (const std::string& recovery : m.recoveries)
    report->PutRattrap(QENUnicodeString(recovery.c_str()));
  QENListValQENUnicodeString names;
  QENRawCollint counts;
  report->GetNbOfRattrap(names, counts);
  if (names.Size() > 0) {
    report->PutCharMsg("");
    for (int i = 1; i <= names.Size(); ++i) {
      const std::string line = "Recovery used: " + std::string(names[i].ConvertToChar()) + " (" +
                               std::to_string(counts[i]) + (counts[i] == 1 ? " time)" : " times)");
      report->PutCharMsg(line.c_str());
    }
  }
  if (m.hasLayers) report->MessageLayers(m.layers);
  RunSampleModelChecks();
  CheckSampleAnnotations(report);
  RunSampleMapping();
  CheckSampleTessellation(report);

  report->WriteReport();
  report->PutMsgPropertiesStatus();
  int conversion = -1;
  report->GetConversionStatus(conversion);
  QENUnicodeString reportPath;
  report->GetReportPath(reportPath);
  const std::string errPath = err->GetPath().ConvertToChar();
  CloseReporting();

  std::printf("Translation %s.\n", conversion == 1   ? "succeeded"
                                   : conversion == 0 ? "finished with failures"
                                                     : "recorded nothing");
  std::error_code ec;
  const auto shown = [&ec](const std::string& p) {
    return std::filesystem::absolute(p, ec).lexically_normal().string();
  };
  std::printf("Report:    %s\nError log: %s\n", shown(reportPath.ConvertToChar()).c_str(),
              shown(errPath).c_str());
  return 0;
}

// The PLM batch table of a --batch run: one row per report, its six totals.
void PrintBatchTable()
{
  const QENDXPLMReport* plm = QENDXPLMReport::GetGlobalResult();
  if (!plm) return;
  std::printf("\nBatch: %d report(s)\n", plm->GetNbRow());
  std::printf("%-24s %8s %8s %12s %12s %12s %8s\n", "report", "OK", "Failed", "Unsupported",
              "Out of size", "Degenerated", "Invalid");
  for (int i = 1; i <= plm->GetNbRow(); ++i) {
    QENDXGlobalResult* row = nullptr;
    if (plm->GetRow(i, row) != S_OK) continue;
    QENUnicodeString name;
    row->GetFileName(name);
    QENListValQENUnicodeString* diags = nullptr;
    row->GetDiags(diags);
    std::printf("%-24s", name.ConvertToChar());
    const int widths[6] = {8, 8, 12, 12, 12, 8};
    for (int d = 1; d <= 6; ++d)
      std::printf(" %*s", widths[d - 1],
                  diags && d <= diags->Size() ? (*diags)[d].ConvertToChar() : "-");
    std::printf("\n");
  }
}

} // namespace

int main(int argc, char** argv)
{
  const std::string first = argc > 1 ? argv[1] : "";
  if (argc == 2 && first == "--help") {
    std::printf(
        "usage: SampleTranslator <model.json>\n"
        "       SampleTranslator --batch <model.json>...   several runs in one process,\n"
        "                                                  with the batch table at the end\n");
    return 0;
  }
  if (first == "--batch") {
    if (argc < 3) {
      std::fprintf(stderr, "usage: SampleTranslator --batch <model.json>...\n");
      return 2;
    }
    QENDXPLMReport::CreateGlobalResult();
    int status = 0;
    for (int i = 2; i < argc; ++i) {
      std::printf("== %s\n", argv[i]);
      if (Translate(argv[i]) != 0) status = 1;
    }
    PrintBatchTable();
    QENDXPLMReport::DeleteGlobalResult();
    return status;
  }
  if (argc != 2) {
    std::fprintf(stderr, "usage: SampleTranslator <model.json> (or --batch <model.json>...)\n");
    return 2;
  }
  return Translate(first);
}
