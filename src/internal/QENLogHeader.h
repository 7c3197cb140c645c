// The header lines that both log files of a run (report and error log) write to name its input and
// output, from one function so that the two headers always agree. Internal to the library; not
// installed.
#pragma once

#include <string>

#include "QENMsgCatalog.h"
#include "QENUnicodeString.h"

namespace qen::internal
{

struct InputOutputLines
{
  std::string input;  // "<QENReport.Msg.Input><input>\n", or empty when not written
  std::string output; // "<QENReport.Msg.Output><output>\n", or empty when not written
};

// The input line when the input is given and is not the output too; the output line when the
// output is given. The labels come from the loaded catalog "Report".
[[nodiscard]] InputOutputLines RunInputOutputLines(const QENMsgCatalog& report,
                                                   const QENUnicodeString& input,
                                                   const QENUnicodeString& output);

} // namespace qen::internal
