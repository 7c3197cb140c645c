// The sample's run summary (see SampleSummary.h).
#include "SampleSummary.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>

// The final 0 makes setenv keep any value already present.
void EnableSampleRunSummary() { ::setenv("QENDXJsonSummary", "1", 0); }

void PrintSampleRunSummary(const std::string& reportPath)
{
  const std::string summary = reportPath + ".json";
  std::error_code ec;
  // With ec, a path that cannot be examined gives false instead of throwing.
  if (std::filesystem::is_regular_file(summary, ec))
    std::printf("Summary:   %s\n", summary.c_str());
}
