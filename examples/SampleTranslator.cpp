// Sample translator: runs a whole reporting lifecycle on a small JSON description of a model.
//
//   SampleTranslator <model.json>
//
// The JSON gives entity types with their elements and outcomes, the layer count, the join result
// and the recovery steps used (see examples/data/bracket.json). The run writes <model>.rpt and
// <model>.err in $VOVEZOZ_LOG_DIR, else $QENReport, else the current directory, and prints where
// they are. With QENDXStats=1 (or QENDXKTFTools) set, the report ends with the statistics section.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>

#include <nlohmann/json.hpp>

#include "QENDXStats.h"
#include "QENErrTool.h"
#include "QENExchangeErr.h"
#include "QENReport.h"

namespace {

// Statistics timers used by this sample (their labels come from the statistics tables).
constexpr int kReadTimer = 0;      // " Read Step File"
constexpr int kTransferTimer = 9;  // " M2Tarn transfer Shell"
constexpr int kJoinTimer = 10;     // " Join Process"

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
      {"transferred", 1},       {"degenerated", 2}, {"unsupported", 3}, {"unsupported child", 4},
      {"bad topology", -1},     {"bad geometry", 0}, {"out of model size", 5}, {"invalid", 6},
  };
  const auto it = statuses.find(outcome);
  if (it == statuses.end()) return false;
  status = it->second;
  return true;
}

int Fail(const std::string& message)
{
  std::fprintf(stderr, "SampleTranslator: %s\n", message.c_str());
  return 1;
}

}  // namespace

int main(int argc, char** argv)
{
  if (argc != 2 || std::string(argv[1]) == "--help") {
    std::fprintf(stderr, "usage: SampleTranslator <model.json>\n");
    return argc == 2 ? 0 : 2;
  }
  const std::string modelPath = argv[1];

  // Read and check the whole model before any report is opened: a bad input leaves no files.
  nlohmann::json model;
  {
    std::ifstream in(modelPath);
    if (!in) return Fail("cannot open the model file " + modelPath);
    try {
      model = nlohmann::json::parse(in);
    } catch (const nlohmann::json::exception& e) {
      return Fail(modelPath + " is not valid JSON: " + e.what());
    }
  }
  try {
    if (!model.is_object() || !model.contains("types") || !model["types"].is_array())
      return Fail(modelPath + ": expected an object with a \"types\" array");
    for (const auto& type : model["types"]) {
      if (!type.value("type", std::string()).size() || !type.contains("elements") || !type["elements"].is_array())
        return Fail(modelPath + ": every entry of \"types\" needs a \"type\" name and an \"elements\" array");
      for (const auto& element : type["elements"]) {
        int status = 0;
        if (!StatusOf(element.at("outcome").get<std::string>(), status))
          return Fail(modelPath + ": unknown outcome \"" + element.at("outcome").get<std::string>() +
                      "\" (transferred, degenerated, unsupported, unsupported child, bad topology, bad geometry, "
                      "out of model size, invalid)");
        element.at("name").get<std::string>();
      }
    }
  } catch (const nlohmann::json::exception& e) {
    return Fail(modelPath + ": " + e.what());
  }

  // The input name decides the base name of the two files and whether the input is foreign
  // (a foreign input gets one detail line per element).
  const QENUnicodeString input(model.value("input", modelPath).c_str());
  const QENUnicodeString output(model.value("output", std::string()).c_str());
  char basePath[4096] = "";
  if (!QENDXInitializeReportAndErr(input, output, basePath, sizeof basePath))
    return Fail("reporting is turned off (QENDXNoReportAndErr is set)");
  QENReport* report = StaticReport();
  QENExchangeErr* err = GetExchangeErr();
  if (!report->IsOpen() || !err->IsOpen())
    std::fprintf(stderr, "SampleTranslator: warning: cannot write %s.rpt or %s.err\n", basePath, basePath);

  const QENUnicodeString info(("Sample translator: " + model.value("description", modelPath)).c_str());
  report->PutGlobalInfoReport(&info);
  err->PutGlobalInfoErr(&info);

  StartTimer(kReadTimer);
  EndTimer(kReadTimer);

  StartTimer(kTransferTimer);
  for (const auto& type : model["types"]) {
    const QENUnicodeString typeName(type["type"].get<std::string>().c_str());
    for (const auto& element : type["elements"]) {
      int status = 0;
      StatusOf(element["outcome"].get<std::string>(), status);
      const std::string name = element["name"].get<std::string>();
      const int id = element.value("id", 0);
      report->PutReport(QENUnicodeString(name.c_str()), typeName, element.contains("id") ? &id : nullptr, status, 1, 1);
      if (status != 1 && status != 2)
        err->PutUnicodeMessage(QENUnicodeString(("#" + std::to_string(id) + " " + name + ": " +
                                                 element["outcome"].get<std::string>()).c_str()),
                               0, status == 3 || status == 4 ? 1 : 0);
    }
  }
  EndTimer(kTransferTimer);

  StartTimer(kJoinTimer);
  if (model.contains("join")) {
    const auto& join = model["join"];
    if (join.value("joined", 0) > 0) report->PutReport("300", 1, join.value("joined", 0));
    if (join.value("failed", 0) > 0) report->PutReport("300", 0, join.value("failed", 0));
    report->SetMessageEchecJoin(QENUnicodeString(join.value("message", std::string()).c_str()));
  }
  EndTimer(kJoinTimer);

  for (const auto& recovery : model.value("recoveries", nlohmann::json::array()))
    if (recovery.is_string()) report->PutRattrap(QENUnicodeString(recovery.get<std::string>().c_str()));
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
  if (model.contains("layers")) report->MessageLayers(model["layers"].get<int>());

  report->WriteReport();
  int conversion = -1;
  report->GetConversionStatus(conversion);
  QENUnicodeString reportPath;
  report->GetReportPath(reportPath);
  const std::string errPath = err->GetPath().ConvertToChar();
  CloseReporting();

  std::printf("Translation %s.\n", conversion == 1 ? "succeeded" : conversion == 0 ? "finished with failures"
                                                                                     : "recorded nothing");
  std::error_code ec;
  const auto shown = [&ec](const std::string& p) { return std::filesystem::absolute(p, ec).lexically_normal().string(); };
  std::printf("Report:    %s\nError log: %s\n", shown(reportPath.ConvertToChar()).c_str(), shown(errPath).c_str());
  return 0;
}
