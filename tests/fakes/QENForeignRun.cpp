// The foreign-input run of the report's golden files (see QENForeignRun.h).
#include "QENForeignRun.h"

#include <string>

#include "QENExchangeErr.h"
#include "QENReport.h"

namespace qentest
{

// The sequence of calls determines what the golden files are compared with, so changing a row, a
// text or the order here calls for new golden files. WriteReport comes last, after everything has
// been handed in.
void WriteForeignInputRun(QENReport& report, QENExchangeErr& err)
{
  const QENUnicodeString info("Sample translator 1.0, STEP to part");
  report.PutGlobalInfoReport(&info);
  err.PutGlobalInfoErr(&info);

  struct Element
  {
    int id;
    const char* name;
    const char* type;
    int status;
  };
  // The statuses run from -1 to 6, with 42 as a value far outside that range.
  const Element elements[] = {
      {1, "Face.1", "ADVANCED_FACE", 1},    {2, "Face.2", "ADVANCED_FACE", 2},
      {3, "Face.3", "ADVANCED_FACE", 0},    {4, "Face.4", "ADVANCED_FACE", -1},
      {5, "Curve.1", "B_SPLINE_CURVE", 1},  {6, "Curve.2", "B_SPLINE_CURVE", 5},
      {7, "Point.1", "CARTESIAN_POINT", 6}, {8, "Note.1", "ANNOTATION", 3},
      {9, "Group.1", "ASSEMBLY_GROUP", 4},  {10, "Face.5", "ADVANCED_FACE", 42},
  };
  // The id is passed by address; the array outlives every call made here, including WriteReport.
  for (const Element& e : elements) report.PutReport(e.name, e.type, &e.id, e.status, 1, 1);
  report.PutReport("Shell.1", "CLOSED_SHELL", nullptr, 1, 1, 0); // status 1, flag 0: counted only
  report.PutReport("Join", "300", nullptr, 1, 3, 1);
  report.PutReport("Join", "300", nullptr, 0, 1, 1);
  report.PutReport("Join", "300", nullptr, -1, 1, 1);
  report.SetMessageEchecJoin("Two faces could not be sewn to the shell.");
  report.PutRattrap("face healing");
  report.PutRattrap("curve approximation");
  // A repeated name, separated from its first use by another one.
  report.PutRattrap("face healing");
  QENListValQENUnicodeString names;
  QENRawCollint counts;
  report.GetNbOfRattrap(names, counts);
  report.PutCharMsg("");
  // Names and counts are parallel and indexed from 1, so the loop includes Size().
  for (int i = 1; i <= names.Size(); ++i) {
    const std::string line = "Recovery: " + std::string(names[i].ConvertToChar()) + " (" +
                             std::to_string(counts[i]) + ")";
    report.PutCharMsg(line.c_str());
  }
  err.PutUnicodeMessage("Face.3: the surface could not be approximated", 0, 0);
  err.PutUnicodeMessage("Curve.2 lies outside the model size", 0, 1);
  report.MessageLayers(3);
  report.WriteReport();
}

} // namespace qentest
