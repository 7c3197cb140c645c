// The report's run summary: <report path>.json, written when the report closes.
#include <cstdio>
#include <string>

#include "QENDXJsonSummary.h"
#include "QENReport.h"

void QENReport::WriteJsonSummary() const
{
  if (!_Initialised || _ReportPath.IsEmpty() || !QENDXJsonSummary::IsWanted()) return;
  const std::string path = std::string(_ReportPath.Bytes()) + ".json";
  std::string error;
  if (QENDXJsonSummary::Collect(*this).WriteFile(path, error) != S_OK)
    std::fprintf(stderr, "QENReport: run summary not written: %s\n", error.c_str());
}
