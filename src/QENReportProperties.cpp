// The translation report's validation-property lines: computed and read properties, the check
// lines with their errors, box sizes, tolerances, and the status block at the end of a run, with
// the per-family statuses they record.
//
// Each piece of a line is formatted in the report's line buffer and written at once; only a piece
// ending in a line feed ends the line. Labels are the catalog texts themselves (a label has no
// parameters), taken from the report's own catalog object without copying.
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <string_view>

#include "QENDXAnnotationSetVP.h"
#include "QENDXGvp.h"
#include "QENDXTvp.h"
#include "QENReport.h"
#include "internal/QENReportImpl.h"

namespace
{

// Formats the validation-property part of the report and keeps the verdicts that the closing block
// prints. The check methods write one result and then record its verdict under a family code, even
// when the catalog cannot be loaded; the property methods write values and record nothing. Shorter
// overloads fill the values they lack with -1 or null and forward to a longer form, which leaves
// such pieces out. PutMsgPropertiesStatus reads the recorded statuses, so it has to run after the
// checks it is to sum up.
const char* const kBlockSeparator = "\n====================================================== \n";
const char* const kSeparator = "------------------------------------------------------ \n";

// These are catalog keys, not printed text, and must go through Text. The separators above are
// written as they stand.
constexpr const char* kOK = "QENReport.Msg.ValidationPropertiesOK";
constexpr const char* kKO = "QENReport.Msg.ValidationPropertiesKO";
constexpr const char* kComputed = "QENReport.Msg.ComputedProperties";
constexpr const char* kRead = "QENReport.Msg.ReadProperties";
constexpr const char* kCentroid = "QENReport.Msg.Centroid";
constexpr const char* kCentroidShell = "QENReport.Msg.CentroidShell";
constexpr const char* kCentroidWire = "QENReport.Msg.CentroidWire";
constexpr const char* kArea = "QENReport.Msg.Area";
constexpr const char* kShellArea = "QENReport.Msg.ShellArea";
constexpr const char* kVolume = "QENReport.Msg.SolidVolume";
constexpr const char* kLength = "QENReport.Msg.Length";
constexpr const char* kBoundingBox = "QENReport.Msg.BoundingBox";
constexpr const char* kMaxError = "QENReport.Msg.MaxErrorGVP";

// A status takes a verdict while it holds -1 (nothing recorded) or 1 (OK): one KO stays.
void ApplyVerdict(std::int32_t& status, std::int32_t verdict) noexcept
{
  // Starting from -1, the verdicts 1, 0, 1 leave the status at 1, 0, 0: once it holds 0 neither
  // test is true, so a later OK cannot hide a failure.
  if (status == -1 || status == 1) status = verdict;
}

// A volume is written unless it is 0 or -1 (both mean "none").
bool HasVolume(double volume) noexcept { return volume != 0.0 && volume != -1.0; }

// A box is set when no minimum still holds the largest double and no maximum its negative.
bool BoxIsSet(const double* box) noexcept
{
  // A null box counts as not set, so callers can hand on an optional box without testing it.
  if (!box) return false;
  // Elements 0 to 2 are the minimum corner and 3 to 5 the maximum. One axis still at its starting
  // value is enough to reject the whole box.
  for (int i = 0; i < 3; ++i)
    if (box[i] == DBL_MAX || box[i + 3] == -DBL_MAX) return false;
  return true;
}

// "Not negative": a value to write. NaN is written, as the C library writes it.
bool Given(double value) noexcept { return !(value < 0.0); }

} // namespace

// Turns a catalog key into its text. It does not load the catalog itself: the methods here call it
// only after LoadCatalog has returned true.
const char* QENReport::Text(const char* key) const
{
  return _impl->catalog.GetCatalogMsg(key).ConvertToChar();
}

// ---- statuses ----------------------------------------------------------------------------------

void QENReport::UpdatePropertiesStatus(const QENUnicodeString& kind, int verdict)
{
  // A verdict other than 0 is an OK: the line printed OK for it, and a later KO must still count.
  const std::int32_t v = verdict != 0 ? 1 : 0;
  // The global status takes the verdict whatever its kind is. A kind that matches none of the
  // codes below therefore changes this status alone.
  ApplyVerdict(_StatusVP, v);
  const std::string_view k = kind.View();
  // Codes are compared exactly, case included, and at most one family status changes per call.
  if (k == "GVP")
    ApplyVerdict(_StatusGVP, v);
  else if (k == "AVP")
    ApplyVerdict(_StatusAVP, v);
  else if (k == "TVP")
    ApplyVerdict(_StatusTVP, v);
  else if (k == "UDA")
    ApplyVerdict(_StatusUDA, v);
  else if (k == "COMP")
    ApplyVerdict(_StatusCOMP, v);
}

// The flag is passed by reference and is nonzero until its heading has been written. Product and
// instance checks use separate flags, so each group gets its own heading, once.
void QENReport::PutCheckHeader(std::int32_t& pending, const char* key)
{
  if (!pending) return;
  pending = 0;
  Write(kBlockSeparator);
  WriteFormatted("%s\n", Text(key));
}

// ---- check lines -------------------------------------------------------------------------------

void QENReport::PutMsgCheckProperties(int verdict, const QENUnicodeString& name,
                                      int computedChildren, int readChildren,
                                      const double* computedCentroid, const double* readCentroid)
{
  // Only the writing depends on the catalog. The verdict is recorded after this block in either
  // case, so the statuses stay right when no text can be produced.
  if (LoadCatalog()) {
    PutCheckHeader(_FirstProductCheckMsg, "QENReport.Msg.GVPCheckProduct");
    WriteFormatted("%s : \n", name.ConvertToChar());
    // Writes one side of the comparison. Both sides go through it, so the computed and read values
    // appear in the same layout, one under the other.
    const auto side = [this](const char* label, int children, const double* centroid) {
      WriteFormatted("  %s", Text(label));
      // A count of -1 means none is known; a count of 0 is written.
      if (children != -1) {
        WriteFormatted(" %s %d", Text("QENReport.Msg.AVPNbChildren"), children);
        // The format decides whether the line goes on: with a centroid it continues after a dash,
        // without one it ends at the count. The empty argument only feeds the %s.
        WriteFormatted(centroid ? " %s -  " : " %s \n", "");
      }
      if (centroid)
        WriteFormatted("%s(%lf mm,%lf mm,%lf mm)\n", Text("QENReport.Msg.AVPNotionalCentroid"),
                       centroid[0], centroid[1], centroid[2]);
    };
    side(kComputed, computedChildren, computedCentroid);
    side(kRead, readChildren, readCentroid);
    WriteFormatted("%s\n", Text(verdict ? kOK : kKO));
  }
  // This overload compares child counts and notional centroids, so it counts for the AVP family;
  // the two GVP overloads below record theirs separately.
  UpdatePropertiesStatus("AVP", verdict);
}

// The instance form of the check: both centroids share one line, then the verdict and the distance
// share the next.
void QENReport::PutMsgCheckProperties(int verdict, double distance, const QENUnicodeString& name,
                                      const double* computedCentroid, const double* readCentroid)
{
  if (LoadCatalog()) {
    PutCheckHeader(_FirstInstanceCheckMsg, "QENReport.Msg.GVPCheckInstance");
    WriteFormatted("%s : \n", name.ConvertToChar());
    if (computedCentroid)
      WriteFormatted("%s(%lf mm,%lf mm,%lf mm) - ", Text(kCentroid), computedCentroid[0],
                     computedCentroid[1], computedCentroid[2]);
    if (readCentroid)
      WriteFormatted("%s(%lf mm,%lf mm,%lf mm)\n", Text("QENReport.Msg.CentroidRead"),
                     readCentroid[0], readCentroid[1], readCentroid[2]);
    else
      Write("\n"); // the line of centroids ends even without the read one
    // No line feed follows the verdict here, because the distance piece below completes the line.
    Write(Text(verdict ? kOK : kKO));
    // Distances under 0.0001 are shown as zero: 0.00004 would print as 0.000040 but appears as
    // 0.000000, while 0.0001 itself is printed. Only the text is affected, since the verdict comes
    // from the caller.
    WriteFormatted("%s%lf mm\n", Text("QENReport.Msg.ErrorDistance"),
                   distance < 0.0001 ? 0.0 : distance);
  }
  UpdatePropertiesStatus("GVP", verdict);
}

// The widest form of the GVP check line. A negative error means there is no value, and its piece
// is left out; the pieces that remain share one line, which the box part ends.
void QENReport::PutMsgCheckProperties(int verdict, double centroidDistance,
                                      double shellCentroidDistance, double wireCentroidDistance,
                                      double areaError, double shellAreaError, double volumeError,
                                      double lengthError, double centroidPercent,
                                      double shellCentroidPercent, double wireCentroidPercent,
                                      double boxPercent, double boxDistance)
{
  if (LoadCatalog()) {
    WriteFormatted("  %s", Text(verdict ? kOK : kKO));
    WriteFormatted("%s ", Text("QENReport.Msg.ErrorRatio"));
    // The table order is the print order. Each label sits beside its value, so a new ratio needs
    // one new row and no change to the loop.
    const struct
    {
      const char* label;
      double value;
    } errors[] = {{kArea, areaError},
                  {kShellArea, shellAreaError},
                  {kVolume, volumeError},
                  {kLength, lengthError}};
    // Zero is a real result and is printed. An area error of 0 with the other three at -1 gives
    // the area label followed by 0.000000%.
    for (const auto& e : errors)
      if (Given(e.value)) WriteFormatted("%s%lf%% - ", Text(e.label), e.value);
    // Each centroid has two labels: the plain one is used when a percentage is known, the distance
    // one when there is only a length in mm.
    const struct
    {
      double distance;
      double percent;
      const char* percentLabel;
      const char* distanceLabel;
    } distances[] = {
        {centroidDistance, centroidPercent, kCentroid, "QENReport.Msg.ErrorDistance"},
        {shellCentroidDistance, shellCentroidPercent, kCentroidShell,
         "QENReport.Msg.ErrorDistanceShell"},
        {wireCentroidDistance, wireCentroidPercent, kCentroidWire,
         "QENReport.Msg.ErrorDistanceWire"},
    };
    for (const auto& d : distances) {
      // The distance decides whether a centroid is mentioned at all; a percentage that comes
      // without a distance is ignored.
      if (!Given(d.distance)) continue;
      // A distance of 0.2 with a percentage of 1.5 prints "1.500000% / 0.200000mm"; with a
      // percentage of -1 it prints "0.200000 mm" under the other label.
      if (Given(d.percent))
        WriteFormatted("%s%lf%% / %lfmm - ", Text(d.percentLabel), d.percent, d.distance);
      else
        WriteFormatted("%s%lf mm - ", Text(d.distanceLabel), d.distance);
    }
    // The box part comes last because both branches end the line that the pieces above left open.
    if (Given(boxPercent))
      WriteFormatted("%s%lf%% / %lfmm\n", Text(kBoundingBox), boxPercent, boxDistance);
    else
      Write("\n");
  }
  UpdatePropertiesStatus("GVP", verdict);
}

void QENReport::PutMsgCheckProperties(int verdict, double centroidDistance, double areaError,
                                      double volumeError, double lengthError,
                                      double centroidPercent, double boxPercent)
{
  // The -1 values stand for the shell and wire results this form does not have. The called
  // overload also records the verdict, so it must not be recorded again here.
  PutMsgCheckProperties(verdict, centroidDistance, -1.0, -1.0, areaError, -1.0, volumeError,
                        lengthError, centroidPercent, -1.0, -1.0, boxPercent, -1.0);
}

void QENReport::PutMsgCheckPropertiesForTess(int verdict, double centroidDistance,
                                             double wireCentroidDistance, double areaError,
                                             double lengthError, int segmentDifference,
                                             int facetDifference, double boxError)
{
  // As in the other checks, a failed catalog load skips the text but not the TVP verdict below.
  if (LoadCatalog()) {
    WriteFormatted("  %s", Text(verdict ? kOK : kKO));
    if (Given(lengthError))
      WriteFormatted("%s%lf %% - ", Text("QENReport.Msg.ErrorLength"), lengthError);
    if (Given(areaError)) WriteFormatted("%s%lf %% - ", Text("QENReport.Msg.ErrorArea"), areaError);
    // Count differences use -1 or any other negative number for "none", so a difference of 0 is
    // still written as a result.
    if (segmentDifference >= 0)
      WriteFormatted("%s%d  - ", Text("QENReport.Msg.ErrorNbSeg"), segmentDifference);
    if (facetDifference >= 0)
      WriteFormatted("%s%d  - ", Text("QENReport.Msg.ErrorNbFacet"), facetDifference);
    if (Given(centroidDistance))
      WriteFormatted("%s%lf mm  - ", Text("QENReport.Msg.ErrorDistance"), centroidDistance);
    if (Given(wireCentroidDistance))
      WriteFormatted("%s%lf mm  - ", Text("QENReport.Msg.ErrorDistanceWire"), wireCentroidDistance);
    if (Given(boxError)) WriteFormatted("%s%lf%%\n", Text(kBoundingBox), boxError);
    Write("\n");
  }
  UpdatePropertiesStatus("TVP", verdict);
}

// ---- property lines ----------------------------------------------------------------------------

void QENReport::PutPropertyLine(int computed, const double* centroid, double area, double shellArea,
                                double volume, double length, const double* centroidShell,
                                const double* centroidWire, unsigned char withErrors,
                                double areaError, double volumeError, double lengthError,
                                const double* centroidDifference, const double* boxSize)
{
  // Expects a loaded catalog, which both callers test first. Areas and lengths of zero or less are
  // dropped, which is how the -1 passed by shorter overloads stays out of the text.
  WriteFormatted("  %s", Text(computed ? kComputed : kRead));
  if (area > 0.0) WriteFormatted("%s%.6e mm2 - ", Text(kArea), area);
  if (shellArea > 0.0) WriteFormatted("%s%.6e mm2 - ", Text(kShellArea), shellArea);
  // Volume has its own test because other negative volumes are kept: -2.5 is written, while 0 and
  // -1 are not.
  if (HasVolume(volume)) WriteFormatted("%s%.6e mm3 - ", Text(kVolume), volume);
  if (length > 0.0) WriteFormatted("%s%.6e mm - ", Text(kLength), length);
  // A centroid is written only beside a quantity it can belong to: volume or area here, shell area
  // and wire length for the next two. A pointer alone is not enough.
  if (centroid && (volume > 0.0 || area > 0.0))
    WriteFormatted("%s(%lf mm,%lf mm,%lf mm) - ", Text(kCentroid), centroid[0], centroid[1],
                   centroid[2]);
  if (centroidShell && shellArea > 0.0)
    WriteFormatted("%s(%lf mm,%lf mm,%lf mm) - ", Text(kCentroidShell), centroidShell[0],
                   centroidShell[1], centroidShell[2]);
  if (centroidWire && length > 0.0)
    WriteFormatted("%s(%lf mm,%lf mm,%lf mm)", Text(kCentroidWire), centroidWire[0],
                   centroidWire[1], centroidWire[2]);
  Write("\n");

  // The error part belongs to the computed side only, so withErrors has no effect on a line of
  // read properties.
  if (!computed || !withErrors) return;
  const char* const relative = Text("QENReport.Msg.RelativeError");
  // The area error is written even when there is no area, and only its label is dropped then. The
  // volume and length errors need their own value to be present.
  WriteFormatted("     %s%s%.3lf%%", area > 0.0 ? Text(kArea) : "", relative, areaError);
  if (HasVolume(volume)) WriteFormatted(" - %s%s%.3lf%%", Text(kVolume), relative, volumeError);
  if (length > 0.0) WriteFormatted(" - %s%s%.3lf%%", Text(kLength), relative, lengthError);
  if (!centroidDifference || !boxSize) {
    Write("\n"); // without the two vectors the error part is the one line
    return;
  }
  // The leading line feed ends the line of relative errors, which was left open until it was known
  // whether both vectors are there.
  WriteFormatted("\n     %s%s(%.3lf mm,%.3lf mm,%.3lf mm) - ", Text(kCentroid),
                 Text("QENReport.Msg.AbsoluteError"), centroidDifference[0], centroidDifference[1],
                 centroidDifference[2]);
  WriteFormatted("%s(%.1lf mm,%.1lf mm,%.1lf mm)\n", Text("QENReport.Msg.BoxSize"), boxSize[0],
                 boxSize[1], boxSize[2]);
}

void QENReport::PutMsgGeometricProperties(
    int computed, const double* const centroid, double area, double shellArea, double volume,
    double length, const double* const centroidShell, const double* const centroidWire,
    unsigned char withErrors, double areaError, double volumeError, double lengthError,
    const double* const centroidDifference, const double* const boxSize)
{
  // The shared writer does no catalog test of its own, so it has to be made before the call.
  if (!LoadCatalog()) return;
  PutPropertyLine(computed, centroid, area, shellArea, volume, length, centroidShell, centroidWire,
                  withErrors, areaError, volumeError, lengthError, centroidDifference, boxSize);
}

void QENReport::PutMsgGeometricProperties(int computed, const double* const centroid, double area,
                                          double volume, double length,
                                          const double* const centroidWire,
                                          unsigned char withErrors, double areaError,
                                          double volumeError, double lengthError,
                                          const double* const centroidDifference,
                                          const double* const boxSize)
{
  // The shell area of -1 and the null shell centroid make the writer leave both pieces out, so the
  // line looks as if shells did not exist.
  PutMsgGeometricProperties(computed, centroid, area, -1.0, volume, length, nullptr, centroidWire,
                            withErrors, areaError, volumeError, lengthError, centroidDifference,
                            boxSize);
}

void QENReport::PutMsgGeometricProperties(int computed, const QENDXGvp& properties)
{
  // With a null box the called method writes the property line and no box line.
  PutMsgGeometricPropertiesPartWithBoundingBox(computed, properties, nullptr);
}

void QENReport::PutMsgGeometricProperties(const QENUnicodeString& name, const QENDXGvp& properties,
                                          unsigned int index, const double* const box)
{
  // The heading flag is shared with the check of child counts, so whichever of the two writes
  // first prints the product heading for both.
  if (LoadCatalog()) {
    PutCheckHeader(_FirstProductCheckMsg, "QENReport.Msg.GVPCheckProduct");
    // Index 0 means the entry has no number; 7 would give "#7" before the name.
    if (index != 0)
      WriteFormatted("#%u  %s : \n", index, name.ConvertToChar());
    else
      WriteFormatted("%s : \n", name.ConvertToChar());
  }
  // Stands outside the block above because the called method makes its own catalog test. The 1
  // selects the label for computed properties.
  PutMsgGeometricPropertiesPartWithBoundingBox(1, properties, box);
}

void QENReport::PutMsgGeometricProperties(int kind, double value)
{
  if (!LoadCatalog()) return;
  WriteFormatted("  %s", Text(kComputed));
  // Kinds 0 and 1 are single items that end in a dash and leave the line open; kinds 2 and 3 are
  // totals and end it.
  switch (kind) {
  case 0: WriteFormatted("%s%lf mm - ", Text(kLength), value); break;
  case 1: WriteFormatted("%s%.6e mm2 - ", Text(kArea), value); break;
  case 2: WriteFormatted("%s%.6e mm2\n", Text("QENReport.Msg.AreaTotal"), value); break;
  case 3: WriteFormatted("%s%lf mm\n", Text("QENReport.Msg.LengthTotal"), value); break;
  default: break;
  }
}

void QENReport::PutMsgGeometricProperties(const double* const centroid, double volume)
{
  if (!LoadCatalog()) return;
  WriteFormatted("  %s", Text(kComputed));
  if (volume != 0.0) WriteFormatted("%s%lf mm3\n", Text(kVolume), volume);
  // The volume piece ends its own line, so a volume and a centroid take two lines, whereas a
  // centroid alone follows the label directly.
  if (centroid)
    WriteFormatted("%s(%lf mm,%lf mm,%lf mm)\n", Text(kCentroid), centroid[0], centroid[1],
                   centroid[2]);
  else if (volume == 0.0)
    Write("\n"); // nothing else ends the line
}

void QENReport::PutMsgGeometricPropertiesPartWithBoundingBox(
    int computed, const double* const centroid, double area, double shellArea, double volume,
    double length, const double* const centroidShell, const double* const centroidWire,
    const double* const box, unsigned char withErrors, double areaError, double volumeError,
    double lengthError, const double* const centroidDifference, const double* const boxSize)
{
  if (!LoadCatalog()) return;
  PutPropertyLine(computed, centroid, area, shellArea, volume, length, centroidShell, centroidWire,
                  withErrors, areaError, volumeError, lengthError, centroidDifference, boxSize);
  // The box has a line of its own and so must follow the finished property line. BoxIsSet looks at
  // all six values, while PutMsgBoxSize tests only the first, so a partly set box is stopped here.
  if (BoxIsSet(box)) PutMsgBoxSize(box);
}

void QENReport::PutMsgGeometricPropertiesPartWithBoundingBox(int computed,
                                                             const QENDXGvp& properties,
                                                             const double* const box)
{
  // withErrors is 0, so the three -1 errors and the two null vectors only fill the parameters and
  // are not printed.
  PutMsgGeometricPropertiesPartWithBoundingBox(
      computed, properties.GetCentroid(), properties.GetArea(), properties.GetShellArea(),
      properties.GetVolume(), properties.GetLength(), properties.GetCentroidShell(),
      properties.GetCentroidWire(), box, 0, -1.0, -1.0, -1.0, nullptr, nullptr);
}

void QENReport::PutMsgGeometricPropertiesPartWithBoundingBox(
    int computed, const double* const centroid, double area, double volume, double length,
    const double* const centroidWire, const double* const box)
{
  // Same filling as above, with the shell area and shell centroid also marked as absent.
  PutMsgGeometricPropertiesPartWithBoundingBox(computed, centroid, area, -1.0, volume, length,
                                               nullptr, centroidWire, box, 0, -1.0, -1.0, -1.0,
                                               nullptr, nullptr);
}

void QENReport::PutMsgTessellatedProperties(int computed, int nbFacets, int nbSegments,
                                            const double* const centroid,
                                            const double* const centroidWire, double area,
                                            double length)
{
  if (!LoadCatalog()) return;
  WriteFormatted("  %s", Text(computed ? kComputed : kRead));
  // Counts of zero or less are left out here, unlike the count differences in the tessellation
  // check, where 0 is a result worth showing.
  if (nbFacets > 0) WriteFormatted("%s%d - ", Text("QENReport.Msg.NbFacets"), nbFacets);
  if (nbSegments > 0) WriteFormatted("%s%d - ", Text("QENReport.Msg.NbSegments"), nbSegments);
  if (centroid)
    WriteFormatted("%s(%lf mm,%lf mm,%lf mm) - ", Text(kCentroid), centroid[0], centroid[1],
                   centroid[2]);
  // DBL_MAX marks a coordinate that was not set; one such coordinate drops the whole piece. The
  // null test has to come first, as the others read the array.
  if (centroidWire && centroidWire[0] != DBL_MAX && centroidWire[1] != DBL_MAX &&
      centroidWire[2] != DBL_MAX)
    WriteFormatted("%s(%lf mm,%lf mm,%lf mm) - ", Text(kCentroidWire), centroidWire[0],
                   centroidWire[1], centroidWire[2]);
  if (area > 0.0) WriteFormatted("%s%.6e mm2 - ", Text("QENReport.Msg.AreaTotal"), area);
  if (length > 0.0) WriteFormatted("%s%.6e mm", Text("QENReport.Msg.LengthTotal"), length);
  Write("\n");
}

void QENReport::PutMsgTessellatedPropertiesWithBBox(int computed, int nbFacets, int nbSegments,
                                                    const double* const centroid,
                                                    const double* const centroidWire, double area,
                                                    double length, const double* const box)
{
  PutMsgTessellatedProperties(computed, nbFacets, nbSegments, centroid, centroidWire, area, length);
  // The box may be null: PutMsgBoxSize then returns without writing.
  PutMsgBoxSize(box);
}

void QENReport::PutMsgBoxSize(const double* const box)
{
  // The order matters: null is ruled out before the first element is read, and the catalog is
  // loaded only when there is a box to write.
  if (!box || box[0] == DBL_MAX || !LoadCatalog()) return;
  WriteFormatted("     %s %s (%.2lf mm,%.2lf mm,%.2lf mm) (%.2lf mm,%.2lf mm,%.2lf mm) - ",
                 Text(kBoundingBox), Text("QENReport.Msg.CornerPoints"), box[0], box[1], box[2],
                 box[3], box[4], box[5]);
  // The diagonal runs between the two corners: from (0, 0, 0) to (30, 40, 120) the squares add up
  // to 16900, which prints as 130.000000 mm.
  const double dx = box[3] - box[0], dy = box[4] - box[1], dz = box[5] - box[2];
  WriteFormatted("%s%.6lf mm\n", "Diagonal : ", std::sqrt(dx * dx + dy * dy + dz * dz));
}

void QENReport::PutMsgTolAndModeOptimize(const float& tolerance, const QENString& mode)
{
  if (!LoadCatalog()) return;
  WriteFormatted("\n%s%f", Text("QENReport.Msg.Tolerance"), static_cast<double>(tolerance));
  // The mode is itself used as a catalog key, so the report shows the text found for it. The two
  // line feeds leave a blank line after the pair.
  WriteFormatted("\n%s\n\n", Text(mode.ConvertToChar()));
}

// ---- status block ------------------------------------------------------------------------------

void QENReport::PutMsgPropertiesStatus()
{
  // The annotation verdict joins the global status even when nothing can be written, so that the
  // conversion status never reads OK over failed annotation checks.
  const int annotations = QENDXAnnotationSetVP::GetFTAGlobalStatus();
  // A result of -1 means no annotation verdict. Without this test it would count as nonzero and be
  // recorded as an OK.
  if (annotations != -1) ApplyVerdict(_StatusVP, annotations != 0 ? 1 : 0);
  if (!LoadCatalog()) return;

  const char* const global = Text("QENReport.Msg.VPGlobalStatus");
  // The global line has three outcomes: 0 gives KO, 1 gives OK and -1, nothing recorded, gives NA.
  // The family sections below are left out instead when nothing was recorded.
  if (_StatusVP == 0 || _StatusVP == 1 || _StatusVP == -1) {
    Write(kBlockSeparator);
    WriteFormatted(_StatusVP == 0 ? "%s KO\n" : _StatusVP == 1 ? "%s OK\n" : "%s NA\n", global);
  }
  // Tests only for zero, so -1 would be printed as OK. Callers must therefore skip a family whose
  // status is still -1.
  const auto head = [this](std::int32_t status, const char* key) {
    Write(kSeparator);
    WriteFormatted(status != 0 ? "%s OK\n" : "%s KO\n", Text(key));
  };

  if (_StatusGVP != -1) {
    head(_StatusGVP, "QENReport.Msg.CheckGVP");
    QENUnicodeString names[QENDXGvp::NbMaxErrors];
    double values[QENDXGvp::NbMaxErrors];
    // The maxima come from a static call, not from this report's own fields. Names and values are
    // parallel: the same index gives the entry's name and its error.
    QENDXGvp::GetLastMaxError(names, values);
    WriteFormatted("%s\n", Text(kMaxError));
    // The rows must stay in the slot order that GetLastMaxError uses, since index i picks the
    // label, unit, name and value together. A swapped row would print an error under the wrong
    // label or unit.
    const struct
    {
      const char* label;
      const char* unit;
    } slots[QENDXGvp::NbMaxErrors] = {
        {kCentroid, "mm"}, {kVolume, "%"},         {kArea, "%"},          {nullptr, "mm"},
        {kLength, "%"},    {kCentroidShell, "mm"}, {kCentroidWire, "mm"}, {kShellArea, "%"}};
    for (int i = 0; i < QENDXGvp::NbMaxErrors; ++i) {
      // An empty name means the slot has no maximum to report, so its value is not read.
      if (names[i].IsEmpty()) continue;
      // The slot without a catalog label is written with a fixed text. The test also keeps a null
      // key from reaching Text.
      if (!slots[i].label)
        WriteFormatted(" COPS : %s : %lf mm\n", names[i].ConvertToChar(), values[i]);
      else
        WriteFormatted(" %s %s : %lf %s\n", Text(slots[i].label), names[i].ConvertToChar(),
                       values[i], slots[i].unit);
    }
  }

  // This family has a verdict but no list of largest errors, so its section is the heading line
  // alone.
  if (_StatusAVP != -1) head(_StatusAVP, "QENReport.Msg.CheckAVP");

  if (_StatusTVP != -1) {
    head(_StatusTVP, "QENReport.Msg.CheckTVP");
    QENUnicodeString names[QENDXTvp::NbMaxErrors];
    double values[QENDXTvp::NbMaxErrors];
    QENDXTvp::GetLastMaxError(names, values);
    bool any = false;
    // Looks through all slots first, so that the title for the largest errors is not written above
    // an empty list.
    for (const QENUnicodeString& n : names) any = any || !n.IsEmpty();
    if (any) {
      WriteFormatted("%s", Text(kMaxError));
      Write("\n");
      // The slot order differs from the GVP table: length comes first here and centroid last, so
      // the two tables cannot be shared.
      const struct
      {
        const char* label;
        const char* unit;
      } slots[QENDXTvp::NbMaxErrors] = {
          {kLength, "%"}, {kArea, "%"}, {kCentroidWire, "mm"}, {kCentroid, "mm"}};
      for (int i = 0; i < QENDXTvp::NbMaxErrors; ++i)
        if (!names[i].IsEmpty())
          WriteFormatted(" %s %s : %lf %s\n", Text(slots[i].label), names[i].ConvertToChar(),
                         values[i], slots[i].unit);
    }
  }

  // Called without a status test here, and given this report as its target. Its place keeps
  // annotations between the tessellation and UDA sections.
  QENDXAnnotationSetVP::WriteFTAGlobalStatus(this);
  // The last two families print a heading with OK or KO and no details, and nothing at all if no
  // check of that kind was recorded.
  if (_StatusUDA != -1) head(_StatusUDA, "QENReport.Msg.CheckUDA");
  if (_StatusCOMP != -1) head(_StatusCOMP, "QENReport.Msg.CheckCOMP");
}
