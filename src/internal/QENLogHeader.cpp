// The input and output lines of the log files' headers.
#include "QENLogHeader.h"

#include <string_view>

namespace qen::internal
{

namespace
{

// Builds each header line as label, value and line feed with nothing added between, so a blank
// after the label has to come from the catalog text.
std::string Line(const QENMsgCatalog& report, const char* key, const QENUnicodeString& value)
{
  std::string line(report.GetCatalogMsg(key).View());
  line += value.View();
  line += '\n';
  return line;
}

} // namespace

InputOutputLines RunInputOutputLines(const QENMsgCatalog& report, const QENUnicodeString& input,
                                     const QENUnicodeString& output)
{
  InputOutputLines lines;
  // With "a" as both input and output, only the output line is filled.
  if (!input.IsEmpty() && input != output) lines.input = Line(report, "QENReport.Msg.Input", input);
  if (!output.IsEmpty()) lines.output = Line(report, "QENReport.Msg.Output", output);
  return lines;
}

} // namespace qen::internal
