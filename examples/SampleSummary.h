// The sample's run summary: the library writes <base>.rpt.json beside the report when
// QENDXJsonSummary is set; the sample sets it unless its caller already chose.
#pragma once

#include <string>

// Sets QENDXJsonSummary=1 when the variable is not set at all (QENDXJsonSummary=0 turns it off).
void EnableSampleRunSummary();
// Prints "Summary:   <path>" when a summary lies beside the report at reportPath.
void PrintSampleRunSummary(const std::string& reportPath);
