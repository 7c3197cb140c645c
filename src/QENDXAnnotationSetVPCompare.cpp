// QENDXAnnotationSetVP: the comparison of an annotation set, the run's annotation statuses and
// largest errors, the tolerances and the status lines of the report.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string>

#include "QENDXAnnotationSetVP.h"
#include "QENMsg.h"
#include "QENMsgCatalog.h"
#include "QENReport.h"
#include "internal/QENReportStatusCodes.h"

namespace
{

constexpr const char* kReportCatalog = "Report";
constexpr const char* kStepCatalog = "QENStepMsg";
const char* const kSeparator = "------------------------------------------------------ \n";

QENUnicodeString Number(int value)
{
  QENUnicodeString text;
  text.BuildFromNum(value, "%d");
  return text;
}

// Writes the message key of the loaded catalog with its parameters as one report line.
void WriteMessage(QENReport& report, const QENMsgCatalog& catalog, const char* key,
                  const QENUnicodeString* parameters, int count)
{
  report.PutCharMsg(QENMsg::BuildMessage(catalog.GetCatalogMsg(key), parameters, count));
}

// Appends " <label> <name> : <value><unit>" to text.
void AppendMaxError(std::string& text, const QENMsgCatalog& catalog, const char* key,
                    const QENUnicodeString& name, double value, const char* unitAndEnd)
{
  char number[64];
  std::snprintf(number, sizeof number, "%lf", value);
  text.append(" ")
      .append(catalog.GetCatalogMsg(key).Bytes())
      .append(" ")
      .append(name.Bytes())
      .append(" : ")
      .append(number)
      .append(unitAndEnd);
}

// The separator and "<label> OK|KO\n".
std::string StatusHead(const QENMsgCatalog& catalog, const char* key, std::int32_t status)
{
  std::string text = kSeparator;
  text.append(catalog.GetCatalogMsg(key).Bytes()).append(status != 0 ? " OK\n" : " KO\n");
  return text;
}

} // namespace

// Upper limits that a measured error must stay strictly below: the centroid one in mm, the other
// two in percent. These defaults hold until WriteToleranceFTAVP replaces them, so tolerances must
// be set before the comparisons they are meant to govern.
double QENDXAnnotationSetVP::_TolCentroid = 0.001;
double QENDXAnnotationSetVP::_TolArea = 0.01;
double QENDXAnnotationSetVP::_TolAffectedGeo = 5.0;
// Run-wide verdicts shared by all sets: -1 means nothing checked yet, 1 means every check so far
// passed, 0 means at least one failed. They build up over successive comparisons until
// InitLastMaxError resets them.
std::int32_t QENDXAnnotationSetVP::_VP_FTA_Status = -1;
std::int32_t QENDXAnnotationSetVP::_VP_FTASem_Status = -1;
// While this is true, QENDXAnnotationVP::Compare leaves affected area and length out of the
// verdict for everything but captures, and offers no error to slots 4 and 5.
bool QENDXAnnotationSetVP::_IsExactPlusTessInputFileWithTessImport = false;
QENUnicodeString QENDXAnnotationSetVP::_MaxErrorNames[MaxErrorSlots];
double QENDXAnnotationSetVP::_MaxErrorValues[MaxErrorSlots] = {};

void QENDXAnnotationSetVP::SetIsExactPlusTessInputFileWithTessImport(bool value) noexcept
{
  _IsExactPlusTessInputFileWithTessImport = value;
}

bool QENDXAnnotationSetVP::GetIsExactPlusTessInputFileWithTessImport() noexcept
{
  return _IsExactPlusTessInputFileWithTessImport;
}

// ---- statuses and largest errors ------------------------------------------------------------------

void QENDXAnnotationSetVP::UpdateStatus(std::int32_t& status, int verdict) noexcept
{
  // A failure sticks: once status is 0, a later pass cannot lift it. The verdicts 1, 0, 1
  // therefore end at 0.
  if (status == -1 || status == 1) status = verdict;
}

// Merges both statuses: a failure on either side wins, and an unchecked side is ignored when the
// other has passed. For example, -1 and 1 give 1, while -1 and 0 give 0.
int QENDXAnnotationSetVP::GetFTAGlobalStatus() noexcept
{
  if (_VP_FTA_Status == -1 && _VP_FTASem_Status == -1) return -1;
  if (_VP_FTA_Status == 0 || _VP_FTASem_Status == 0) return 0;
  return 1;
}

void QENDXAnnotationSetVP::SetLastMaxError(int slot, const QENUnicodeString& name, double value)
{
  if (slot < 0 || slot >= MaxErrorSlots) return;
  // Equality also replaces the entry, so of two equal errors the later name is kept. It also lets
  // an error of exactly 0 claim a fresh slot, whose value starts at 0; the report relies on that
  // name to see that something was measured.
  if (value >= _MaxErrorValues[slot]) {
    _MaxErrorNames[slot] = name;
    _MaxErrorValues[slot] = value;
  }
}

// Starts a new run by forgetting statuses and largest errors. The tolerances and the
// exact-plus-tessellation flag keep their values.
void QENDXAnnotationSetVP::InitLastMaxError()
{
  _VP_FTA_Status = -1;
  _VP_FTASem_Status = -1;
  for (int i = 0; i < MaxErrorSlots; ++i) {
    _MaxErrorNames[i].Clear();
    _MaxErrorValues[i] = 0;
  }
}

// Copies every slot out. Either array may be null and is then skipped; a non-null one must have
// room for MaxErrorSlots entries.
void QENDXAnnotationSetVP::GetLastMaxError(QENUnicodeString* names, double* values)
{
  for (int i = 0; i < MaxErrorSlots; ++i) {
    if (names) names[i] = _MaxErrorNames[i];
    if (values) values[i] = _MaxErrorValues[i];
  }
}

// ---- comparison ---------------------------------------------------------------------------------

HRESULT QENDXAnnotationSetVP::CompareGlobalFTAVP(QENReport* report)
{
  QENMsgCatalog step;
  // Messages need both a report and a loaded catalog. Without them the counts are still compared
  // and the statuses still updated.
  const bool write = report && step.LoadMsgCatalog(kStepCatalog);
  HRESULT result = S_OK;
  const auto graphical = [&](std::int32_t read, std::int32_t computed, const char* key) {
    // A negative count was not read from the file, so there is nothing to check and the status
    // stays untouched.
    if (read < 0) return;
    // Counts must match exactly: 3 read against 2 computed gives verdict 0 and turns the result
    // into E_FAIL. A computed count that is still negative fails as well.
    const int verdict = read == computed ? 1 : 0;
    if (!verdict) result = E_FAIL;
    UpdateStatus(_VP_FTA_Status, verdict);
    if (write) {
      const QENUnicodeString parameters[2] = {Number(read), Number(computed)};
      WriteMessage(*report, step, key, parameters, 2);
    }
  };
  // Has no guard against an unread count, unlike the graphical check, so callers must test that
  // read is not negative first.
  const auto semantic = [&](std::int32_t read, std::int32_t computed, const char* typeName) {
    const int verdict = read == computed ? 1 : 0;
    if (!verdict) result = E_FAIL;
    UpdateStatus(_VP_FTASem_Status, verdict);
    if (write) {
      const QENUnicodeString parameters[3] = {Number(read), Number(computed),
                                              QENUnicodeString(typeName)};
      WriteMessage(*report, step, "QENStepMsg.Imp.FTASemantic_ValidationProperties", parameters, 3);
    }
  };

  graphical(_read.firstGraphical, _computed.firstGraphical,
            "QENStepMsg.Imp.FTA_ValidationProperties1");
  graphical(_read.secondGraphical, _computed.secondGraphical,
            "QENStepMsg.Imp.FTA_ValidationProperties2");
  if (_read.semanticTotal >= 0) {
    // Without computed counts, the semantic elements the report counted as transferred are the
    // computed ones.
    if (_computed.semanticTotal < 0 && report) {
      // Summed in 64 bits because the per-type counts together can exceed a 32-bit integer; the
      // total is capped at INT32_MAX when stored.
      long long total = 0;
      for (int t = 0; t < SemanticTypes; ++t) {
        // Only types without a computed count are looked up in the report. The result is kept in
        // _computed, so the per-type checks below use it and a later call does not count again.
        if (_computed.semantic[t] < 0)
          _computed.semantic[t] = report->GetReport(
              SemanticTypeName(t),
              qen::internal::StatusCode(qen::internal::ReportStatus::Transferred));
        total += _computed.semantic[t];
      }
      _computed.semanticTotal = static_cast<std::int32_t>(std::min<long long>(total, INT32_MAX));
    }
    semantic(_read.semanticTotal, _computed.semanticTotal, "Semantic PMI");
  }
  // Types are checked one by one as well as in total, since a surplus in one type can hide a
  // shortage in another: 4 and 6 read against 5 and 5 computed agree in total but fail twice.
  for (int t = 0; t < SemanticTypes; ++t)
    if (_read.semantic[t] >= 0)
      semantic(_read.semantic[t], _computed.semantic[t], SemanticTypeName(t));
  return result;
}

// Runs the global counts first, then captures, graphical and semantic records that have read
// properties. It returns S_OK even when checks fail; the outcome is found in the shared statuses
// and largest errors.
HRESULT QENDXAnnotationSetVP::CompareAllFTAVP(QENReport* report)
{
  // Must be taken before any comparison, because both the global check and the records below
  // change this status.
  const std::int32_t graphicalBefore = _VP_FTA_Status;
  const auto emptyLine = [report] {
    if (report) report->PutCharMsg("");
  };
  const auto compareRead = [report](const std::vector<QENDXAnnotationVP*>& records) {
    for (QENDXAnnotationVP* r : records)
      if (r->readFlag) r->Compare(report);
  };

  emptyLine();
  CompareGlobalFTAVP(report);
  emptyLine();
  compareRead(_capture);
  emptyLine();
  compareRead(_graphical);
  emptyLine();
  compareRead(_semantic);

  // Without read global counts the graphical check of this set does not count: the status goes
  // back to what it was before. A failure stays, so that no failed check leaves the status block.
  if (_read.firstGraphical < 0 && _read.semanticTotal < 0 && _VP_FTA_Status != 0)
    _VP_FTA_Status = graphicalBefore;
  return S_OK;
}

// ---- report lines -------------------------------------------------------------------------------

HRESULT QENDXAnnotationSetVP::WriteToleranceFTAVP(QENReport* report, double centroid, double area,
                                                  double affectedGeometry)
{
  // Stored before the report and catalog are tested, so the new tolerances take effect even when
  // the call returns E_FAIL and writes nothing.
  _TolCentroid = centroid;
  _TolArea = area;
  _TolAffectedGeo = affectedGeometry;
  QENMsgCatalog step;
  if (!report || !step.LoadMsgCatalog(kStepCatalog)) return E_FAIL;
  const struct
  {
    const char* key;
    double value;
  } lines[] = {{"QENStepMsg.Imp.FTA_TolerancesVP", centroid},
               {"QENStepMsg.Imp.FTA_TolerancesVP1", area},
               {"QENStepMsg.Imp.FTA_TolerancesVP2", affectedGeometry}};
  for (const auto& line : lines) {
    QENUnicodeString value;
    value.BuildFromNum(line.value, "%g");
    WriteMessage(*report, step, line.key, &value, 1);
  }
  return S_OK;
}

// Writes one block for each status that was set, so it belongs after the comparisons of the run.
// With both statuses at -1 it writes nothing and still returns S_OK.
HRESULT QENDXAnnotationSetVP::WriteFTAGlobalStatus(QENReport* report)
{
  QENMsgCatalog catalog;
  if (!report || !catalog.LoadMsgCatalog(kReportCatalog)) return E_FAIL;
  const char* const maxErrorKey = "QENReport.Msg.MaxErrorGVP";

  if (_VP_FTA_Status != -1) {
    std::string text = StatusHead(catalog, "QENReport.Msg.CheckFTA", _VP_FTA_Status);
    bool anyName = false;
    // An empty name marks an unused slot. The value cannot serve for this, since 0 is also a valid
    // largest error.
    for (int slot = 0; slot <= 4; ++slot) anyName = anyName || !_MaxErrorNames[slot].IsEmpty();
    if (anyName) {
      text.append(catalog.GetCatalogMsg(maxErrorKey).Bytes()).append("\n");
      // The order must follow the slot numbers used by QENDXAnnotationVP::Compare: 0 length, 1
      // centroid, 2 area, 3 face centroid, 4 affected geometry.
      const struct
      {
        const char* key;
        const char* unit;
      } slots[] = {{"QENReport.Msg.Length", " mm\n"},
                   {"QENReport.Msg.Centroid", " mm\n"},
                   {"QENReport.Msg.Area", " %\n"},
                   {"QENReport.Msg.Centroidface", " mm\n"},
                   {"QENReport.Msg.AffectedGeometry", " %"}};
      for (int slot = 0; slot <= 4; ++slot)
        if (!_MaxErrorNames[slot].IsEmpty())
          AppendMaxError(text, catalog, slots[slot].key, _MaxErrorNames[slot],
                         _MaxErrorValues[slot], slots[slot].unit);
    }
    report->PutCharMsg(text.c_str());
  }

  if (_VP_FTASem_Status != -1) {
    std::string text = StatusHead(catalog, "QENReport.Msg.CheckSemFTA", _VP_FTASem_Status);
    // Slot 5 holds the affected-geometry error of semantic annotations, kept apart from slot 4 so
    // that each block shows its own maximum.
    if (!_MaxErrorNames[5].IsEmpty()) {
      text.append(catalog.GetCatalogMsg(maxErrorKey).Bytes()).append("\n");
      AppendMaxError(text, catalog, "QENReport.Msg.AffectedGeometry", _MaxErrorNames[5],
                     _MaxErrorValues[5], " %");
    }
    report->PutCharMsg(text.c_str());
  }
  return S_OK;
}
