// The report's run summary: <report path>.json, written when the report closes.
#include <cstdio>
#include <exception>
#include <string>

#include "QENDXJsonSummary.h"
#include "QENReport.h"

void QENReport::WriteJsonSummary() const
{
  if (!_Initialised || _ReportPath.IsEmpty() || !QENDXJsonSummary::IsWanted()) return;
  const std::string path = std::string(_ReportPath.Bytes()) + ".json";
  std::string error;
  try {
    if (QENDXJsonSummary::Collect(*this).WriteFile(path, error) == S_OK) return;
  } catch (const std::exception& e) { // runs from the destructor: nothing may leave it
    error = path + ": " + e.what();
  }
  std::fprintf(stderr, "QENReport: run summary not written: %s\n", error.c_str());
}
