// QENDXAnnotationVP: one annotation's validation properties and their comparison, with the
// record's lines in the translation report.
#include "QENDXAnnotationVP.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstdarg>
#include <cstdio>
#include <string>

#include "QENDXAnnotationSetVP.h"
#include "QENDXGvp.h"
#include "QENErrTool.h"
#include "QENExchangeErr.h"
#include "QENMsg.h"
#include "QENMsgCatalog.h"
#include "QENReport.h"

namespace
{

constexpr const char* kReportCatalog = "Report";
constexpr const char* kStepCatalog = "QENStepMsg";

// Appends the printf-style text to line.
#if defined(__GNUC__)
__attribute__((format(printf, 2, 3)))
#endif
void AppendF(std::string& line, const char* format, ...)
{
  char buffer[512];
  va_list args;
  va_start(args, format);
  // Returns the length the full text needs, even when the buffer was too small. A result of 511
  // still fits with its terminator; 512 takes the second path.
  const int n = std::vsnprintf(buffer, sizeof buffer, format, args);
  va_end(args);
  if (n < 0) return;
  if (static_cast<std::size_t>(n) < sizeof buffer) {
    line.append(buffer, static_cast<std::size_t>(n));
    return;
  }
  // A long label or a huge number: format again into a buffer of the right size.
  std::string big(static_cast<std::size_t>(n) + 1, '\0');
  // The first vsnprintf used up args, so the list has to be started again before it can be read a
  // second time.
  va_start(args, format);
  std::vsnprintf(big.data(), big.size(), format, args);
  va_end(args);
  // Drops the extra character that was reserved for the terminating null, which must not end up
  // inside the line.
  big.pop_back();
  line += big;
}

const char* Label(const QENMsgCatalog& catalog, const char* key)
{
  return catalog.GetCatalogMsg(key).ConvertToChar();
}

// What one comparison measured; -1 for every measure not computed.
struct Measures
{
  // Because -1 lies below any positive tolerance, a measure that was not computed passes the limit
  // checks in Compare without a special case, and WriteCheckLine leaves it out.
  double centroid = -1;     // largest coordinate difference (mm)
  double faceCentroid = -1; // same for the face centroid
  double length = -1;       // mm
  double area = -1;         // %
  long long segments = -1;
  long long facets = -1;
  double affectedArea = -1;   // % (captures: visible area)
  double affectedLength = -1; // % (captures: visible length)
};

// The largest of the three coordinate differences, or -1 when read is unset; every difference
// is below tolerance in passes.
double PointDifference(const double* read, const double* computed, double tolerance, bool& passes)
{
  // An unread point leaves passes as it was, so a missing property cannot fail the check.
  if (!QENDXAnnotationVP::IsSet(read)) return -1;
  double largest = 0;
  for (int i = 0; i < 3; ++i) {
    const double d = std::fabs(read[i] - computed[i]);
    // Written as a negation so that NaN fails too. The loop goes on after a failure to find the
    // true maximum: differences of 0, 0.0005 and 0.002 with tolerance 0.001 clear passes and
    // return 0.002.
    if (!(d < tolerance)) passes = false;
    largest = std::max(largest, d);
  }
  return largest;
}

// Percentage relative to the read value, which must be above 0; the callers test this. Read 200
// and computed 190 give 5, which fails a tolerance of 5 because the limit is strict.
double RelativeError(double read, double computed)
{
  return std::fabs(read - computed) / read * 100.0;
}

// A distance below 0.0001 mm and a percentage below 0.01 are written as 0.
double Shown(double value, double threshold) { return value < threshold ? 0.0 : value; }

// The area (solids and shells, each once) and length of the whole model, as composed so far.
void ModelTotals(double& area, double& length)
{
  QENDXGvp last;
  QENDXGvp::GetLastGeometricProperties(last);
  const double shell = last.GetShellArea(); // -1 when the shells are already in the area
  // A negative shell area must not be subtracted: area 500 with shell 120 gives 620, but with
  // shell -1 it stays 500.
  area = last.GetArea() + (shell > 0 ? shell : 0.0);
  length = last.GetLength();
}

void WriteHeaderLine(QENReport& report, const QENDXAnnotationVP& r)
{
  QENMsgCatalog catalog;
  if (!catalog.LoadMsgCatalog(kReportCatalog)) return;
  std::string line = "   ";
  line.append(r.name.Bytes())
      .append("  ")
      .append(Label(catalog, "QENReport.Msg.StepTypeForFTA"))
      .append(" ")
      .append(r.typeName.Bytes());
  report.PutCharMsg(line.c_str());
}

// Writes the computed or the read side of a record with the same layout, so that the two lines can
// be compared by eye. Areas, lengths and counts that are unset or zero are left out.
void WritePropertyLine(QENReport& report, const QENDXAnnotationVP& r, bool computed,
                       bool withAffected)
{
  QENMsgCatalog catalog;
  if (!catalog.LoadMsgCatalog(kReportCatalog)) return;
  const bool capture = r.kind == QENFTACapture;
  const int facets = computed ? r.computedFacets : r.readFacets;
  const int segments = computed ? r.computedSegments : r.readSegments;
  const double* centroid = computed ? r.computedCentroid : r.readCentroid;
  const double* face = computed ? r.computedFaceCentroid : r.readFaceCentroid;
  const double area = computed ? r.computedArea : r.readArea;
  const double length = computed ? r.computedLength : r.readLength;
  const double affectedLength = computed ? r.computedAffectedLength : r.readAffectedLength;
  const double affectedArea = computed ? r.computedAffectedArea : r.readAffectedArea;

  std::string line;
  AppendF(line, "  %s",
          Label(catalog,
                computed ? "QENReport.Msg.ComputedProperties" : "QENReport.Msg.ReadProperties"));
  if (facets > 0) AppendF(line, "%s%d - ", Label(catalog, "QENReport.Msg.NbFacets"), facets);
  if (segments > 0) AppendF(line, "%s%d - ", Label(catalog, "QENReport.Msg.NbSegments"), segments);
  // The computed centroid is shown only if one was also read, since otherwise there is nothing to
  // compare it with. The face centroid follows the same rule.
  if (QENDXAnnotationVP::IsSet(centroid) && QENDXAnnotationVP::IsSet(r.readCentroid))
    AppendF(line, "%s(%lf mm,%lf mm,%lf mm) - ", Label(catalog, "QENReport.Msg.Centroid"),
            centroid[0], centroid[1], centroid[2]);
  if (area > 0) AppendF(line, "%s%.3e mm2 - ", Label(catalog, "QENReport.Msg.AreaTotal"), area);
  if (QENDXAnnotationVP::IsSet(face) && QENDXAnnotationVP::IsSet(r.readFaceCentroid))
    AppendF(line, "%s(%lf mm,%lf mm,%lf mm) - ", Label(catalog, "QENReport.Msg.Centroidface"),
            face[0], face[1], face[2]);
  if (length > 0)
    AppendF(line, "%s%.3e mm - ", Label(catalog, "QENReport.Msg.LengthTotal"), length);
  if (withAffected) {
    if (affectedLength > 0)
      AppendF(line, "%s%.3e mm - ",
              Label(catalog, capture ? "QENReport.Msg.VisibleCaptureLength"
                                     : "QENReport.Msg.AffectedLength"),
              affectedLength);
    if (affectedArea > 0)
      AppendF(line, "%s%.3e mm2",
              Label(catalog,
                    capture ? "QENReport.Msg.VisibleCaptureArea" : "QENReport.Msg.AffectedArea"),
              affectedArea);
  }
  report.PutCharMsg(line.c_str());
}

// Writes the verdict followed by the measured errors. Here an error of 0 is printed, because it is
// a real result, while -1 is skipped.
void WriteCheckLine(QENReport& report, const QENDXAnnotationVP& r, int verdict, const Measures& m,
                    bool withAffected)
{
  QENMsgCatalog catalog;
  if (!catalog.LoadMsgCatalog(kReportCatalog)) return;
  const bool capture = r.kind == QENFTACapture;
  std::string line;
  AppendF(line, "  %s",
          Label(catalog, verdict == 1 ? "QENReport.Msg.ValidationPropertiesOK"
                                      : "QENReport.Msg.ValidationPropertiesKO"));
  if (m.length >= 0)
    AppendF(line, "%s%lf mm - ", Label(catalog, "QENReport.Msg.ErrorLength"),
            Shown(m.length, 0.0001));
  if (m.area >= 0)
    AppendF(line, "%s%lf %% - ", Label(catalog, "QENReport.Msg.ErrorArea"), Shown(m.area, 0.01));
  if (m.segments >= 0)
    AppendF(line, "%s%lld  - ", Label(catalog, "QENReport.Msg.ErrorNbSeg"), m.segments);
  if (m.facets >= 0)
    AppendF(line, "%s%lld  - ", Label(catalog, "QENReport.Msg.ErrorNbFacet"), m.facets);
  if (m.centroid >= 0)
    AppendF(line, "%s%lf mm  - ", Label(catalog, "QENReport.Msg.ErrorDistance"),
            Shown(m.centroid, 0.0001));
  if (m.faceCentroid >= 0)
    AppendF(line, "%s%lf mm  - ", Label(catalog, "QENReport.Msg.ErrorDistanceFacet"),
            Shown(m.faceCentroid, 0.0001));
  // False when the affected values took no part in the verdict, so that the line does not show an
  // error that was not judged.
  if (withAffected) {
    if (m.affectedArea >= 0)
      AppendF(line, "%s%lf %% - ",
              Label(catalog, capture ? "QENReport.Msg.ErrorVisibleCaptureArea"
                                     : "QENReport.Msg.ErrorAffectedArea"),
              Shown(m.affectedArea, 0.01));
    if (m.affectedLength >= 0)
      AppendF(line, "%s%lf %%",
              Label(catalog, capture ? "QENReport.Msg.ErrorVisibleCaptureLength"
                                     : "QENReport.Msg.ErrorAffectedLength"),
              Shown(m.affectedLength, 0.01));
  }
  report.PutCharMsg(line.c_str());
}

} // namespace

QENDXAnnotationVP::QENDXAnnotationVP(std::int32_t identifier_, void* element_,
                                     const QENUnicodeString& name_,
                                     const QENUnicodeString& typeName_, QENFTAKind kind_)
    : identifier(identifier_), element(element_), name(name_), typeName(typeName_), kind(kind_)
{}

QENDXAnnotationVP::~QENDXAnnotationVP() = default;

// Measures the differences, derives a verdict, offers the errors to the shared slots and writes
// the report lines, with captures taking their own branch. A null report drops only those lines;
// statuses, largest errors and the error message are still handled. Returns S_OK for a pass and
// E_FAIL for a failure.
HRESULT QENDXAnnotationVP::Compare(QENReport* report)
{
  using Set = QENDXAnnotationSetVP;
  const bool exactPlusTess = Set::GetIsExactPlusTessInputFileWithTessImport();
  // Largest errors are listed under the identifier, for instance #42 for 42, so the name in a slot
  // is not empty even if the annotation has no name. Captures use their own name instead.
  std::string idText = std::to_string(identifier);
  idText.insert(idText.begin(), '#');
  const QENUnicodeString idName(idText.c_str());
  // Offers value to a largest-error slot (negative values are not computed).
  const auto offer = [](int slot, const QENUnicodeString& slotName, double value) {
    if (value >= 0) Set::SetLastMaxError(slot, slotName, value);
  };

  Measures m;
  int verdict = 1;
  bool withAffected = !exactPlusTess;

  if (kind == QENFTACapture) {
    // Stays -1 when no count was read, and becomes 1 or 0 once counts are compared. Only 0 fails
    // the capture below.
    int provisional = -1;
    if (readCount >= 0) {
      provisional = readCount == computedCount ? 1 : 0;
      QENMsgCatalog step;
      if (report && step.LoadMsgCatalog(kStepCatalog)) {
        QENUnicodeString parameters[3] = {name, QENUnicodeString(), QENUnicodeString()};
        parameters[1].BuildFromNum(readCount, "%d");
        parameters[2].BuildFromNum(computedCount, "%d");
        report->PutCharMsg(QENMsg::BuildMessage(
            step.GetCatalogMsg("QENStepMsg.Imp.FTA_ValidationProperties3"), parameters, 3));
      }
    }
    // A capture that does not list its visible geometry is measured against the whole model. This
    // overwrites its computed values with the totals at this moment, so the model's properties
    // must be composed before the comparison.
    if (!listsVisibleGeometry) ModelTotals(computedAffectedArea, computedAffectedLength);
    // An unread value counts as an error of 0 here, not -1, so it passes under a positive
    // tolerance and is printed as 0 in the check line.
    m.affectedArea =
        readAffectedArea > 0 ? RelativeError(readAffectedArea, computedAffectedArea) : 0;
    m.affectedLength =
        readAffectedLength > 0 ? RelativeError(readAffectedLength, computedAffectedLength) : 0;
    const double tolerance = Set::_TolAffectedGeo;
    // All conditions must hold: with a tolerance of 5, an area error of 3 and a length error of 6
    // give verdict 0 even if the counts match.
    verdict =
        m.affectedArea < tolerance && m.affectedLength < tolerance && provisional != 0 ? 1 : 0;
    offer(6, name, std::max(m.affectedArea, m.affectedLength));
    // The capture's verdict does not depend on the exact-plus-tessellation mode, so a failed
    // capture shows its visible values even in that mode: otherwise its lines give no reason.
    withAffected = withAffected || verdict == 0;
    // Without a read visible area these lines are left out; the count message above and the status
    // are not affected.
    if (report && readAffectedArea > 0) {
      WritePropertyLine(*report, *this, true, withAffected);
      WritePropertyLine(*report, *this, false, withAffected);
      WriteCheckLine(*report, *this, verdict, m, withAffected);
    }
  } else {
    bool passes = true;
    const double tolCentroid = Set::_TolCentroid;
    m.centroid = PointDifference(readCentroid, computedCentroid, tolCentroid, passes);
    m.faceCentroid = PointDifference(readFaceCentroid, computedFaceCentroid, tolCentroid, passes);
    // Length is an absolute difference in mm and is judged with the centroid tolerance below,
    // while area is a percentage with its own tolerance.
    if (readLength > 0) m.length = std::fabs(readLength - computedLength);
    if (readArea > 0) m.area = RelativeError(readArea, computedArea);
    // Widened before subtracting, because the difference may not fit in an int: 2147483647 read
    // against -1 computed gives 2147483648.
    if (readSegments > 0)
      m.segments = std::llabs(static_cast<long long>(readSegments) - computedSegments);
    if (readFacets > 0) m.facets = std::llabs(static_cast<long long>(readFacets) - computedFacets);
    if (readAffectedArea > 0)
      m.affectedArea = RelativeError(readAffectedArea, computedAffectedArea);
    if (readAffectedLength > 0)
      m.affectedLength = RelativeError(readAffectedLength, computedAffectedLength);

    // The negated comparisons make NaN fail instead of slipping through. Segment and facet counts
    // have no tolerance, so a difference of 1 is enough to fail.
    if (!(m.length < tolCentroid) || !(m.area < Set::_TolArea) || m.segments > 0 || m.facets > 0)
      passes = false;
    if (!exactPlusTess &&
        (!(m.affectedArea < Set::_TolAffectedGeo) || !(m.affectedLength < Set::_TolAffectedGeo)))
      passes = false;
    verdict = passes ? 1 : 0;

    // A value compared with an unset computed one fails the check but says nothing about the
    // size of an error, so it stays out of the largest errors.
    if (computedLength >= 0) offer(0, idName, m.length);
    if (IsSet(computedCentroid)) offer(1, idName, m.centroid);
    if (computedArea >= 0) offer(2, idName, m.area);
    if (IsSet(computedFaceCentroid)) offer(3, idName, m.faceCentroid);
    // One slot covers both affected measures, so it takes the worse of the two. If neither was
    // measured the maximum is -1, which offer ignores.
    if (!exactPlusTess)
      offer(kind == QENFTASemantic ? 5 : 4, idName, std::max(m.affectedArea, m.affectedLength));

    if (report) {
      WriteHeaderLine(*report, *this);
      WritePropertyLine(*report, *this, true, withAffected);
      WritePropertyLine(*report, *this, false, withAffected);
      WriteCheckLine(*report, *this, verdict, m, withAffected);
    }
  }

  if (verdict == 0) {
    // A failure is also passed to the exchange error object when there is one, whether or not a
    // report was given.
    if (QENExchangeErr* err = GetExchangeErr())
      err->PutMsgPars(&name, 1, "QENStepMsg.Imp.FTA_ValidationPropertiesKO", kStepCatalog);
  }
  // Captures count towards the graphical status together with the graphical annotations.
  // CompareAllFTAVP may later set a passing graphical status back, so this is not yet final for
  // the set.
  Set::UpdateStatus(kind == QENFTASemantic ? Set::_VP_FTASem_Status : Set::_VP_FTA_Status, verdict);
  return verdict == 1 ? S_OK : E_FAIL;
}
