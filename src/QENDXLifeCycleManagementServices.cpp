/*
 * Looks up the identifiers and dates that exchanged elements expose through
 * QENIExchangeProductLifeCycle, and asks a versioning mapping whether an element has changed.
 * getElementUpdate goes from the product to its identifiers, then to a date, then to the
 * versioning table. getUuidTarget does the same lookup with a key derived from a hash, while
 * getRepID stops at the identifiers. The error and statistics objects may be absent, and the
 * results do not depend on them.
 */
#include "QENDXLifeCycleManagementServices.h"

#include "QENCollections.h"
#include "QENDXStats.h"
#include "QENErrTool.h"
#include "QENExchangeErr.h"
#include "QENIExchangeProductLifeCycle.h"

namespace
{

constexpr int kVersioningTimer = 50;
constexpr int kVersioningCalls = 38;
constexpr int kShapeRepTimer = 58;
constexpr int kDebugLevel = 4;

// Accepts null, so callers can pass the result of GetExchangeErr() untested. Callers build the
// message text only once this holds.
bool AtDebugLevel(const QENExchangeErr* err) { return err && err->GetCurLevel() >= kDebugLevel; }

QENUnicodeString Tagged(const char* before, const QENUnicodeString& value, const char* after)
{
  QENUnicodeString text(before);
  text.Append(value);
  text.Append(after);
  return text;
}

} // namespace

HRESULT QENDXLifeCycleManagementServices::getElementUpdate(const QENIExchangeProduct_var& product,
                                                           QENUnicodeString& element, int& state)
{
  HRESULT result = E_FAIL;
  // -1 means no answer. It stays on each early return and for a lookup result other than 0 or 1.
  state = -1;
  QENZUZIVersioningMapping* versioning = QENZUZIVersioningMapping::GetInstance();
  const QENIExchangeProductLifeCycle_var lifeCycle(product);
  if (!lifeCycle) return E_FAIL;
  QENExchangeErr* err = GetExchangeErr();

  QENListValQENUnicodeString values, kinds, third;
  const HRESULT r1 = lifeCycle->GetIdentifiers(values, kinds, third);
  // Reported at any message level, unlike the other messages of this method.
  if (err && (r1 != S_OK || values.IsEmpty()))
    err->PutUnicodeMessage(QENUnicodeString("[ZUZI_LIFECYCLE] Element has no UUID."), 2, 1);

  QENUnicodeString date;
  // The modification date is preferred. r2 is overwritten by the creation date's result, so the
  // call fails on dates only when both are missing.
  HRESULT r2 = lifeCycle->GetModificationDate(date);
  if (r2 != S_OK) {
    r2 = lifeCycle->GetCreationDate(date);
    if (AtDebugLevel(err) && !values.IsEmpty())
      err->PutUnicodeMessage(Tagged("[ZUZI_LIFECYCLE] Element ", values[1],
                                    " has no modification date but only a creation date."),
                             2, 1);
  }

  // Success codes other than S_OK are refused here too, and element is left as the caller passed
  // it.
  if (r1 != S_OK || r2 != S_OK || values.IsEmpty()) {
    if (AtDebugLevel(err))
      err->PutUnicodeMessage(QENUnicodeString("[ZUZI_LIFECYCLE] Element not correctly implemented "
                                              "with QENIExchangeProductLifeCycle."),
                             4, 0);
    return E_FAIL;
  }

  // Started only after the last check that returns early, so no path leaves the timer running.
  QENDXStats* stats = QENDXStats::QENDXStatsCurrent;
  if (stats) stats->StartTimer(kVersioningTimer);
  QENUnicodeString answer;
  // Without a mapping, result keeps E_FAIL and answer stays empty, which then empties element.
  if (versioning) result = versioning->LocateInputElementInVersioningTable(values[1], date, answer);
  element = answer;
  if (stats) {
    stats->Add(kVersioningCalls, 1);
    stats->EndTimer(kVersioningTimer);
  }

  if (result < 0) return result;
  if (result == 1) {
    state = 1;
    if (AtDebugLevel(err))
      err->PutUnicodeMessage(Tagged("[ZUZI_LIFECYCLE] Element ", answer, " To Update"));
  } else if (result == 0) {
    state = 0;
    if (AtDebugLevel(err))
      err->PutUnicodeMessage(Tagged("[ZUZI_LIFECYCLE] Element ", answer, " is Updated"));
  }
  return result;
}

HRESULT QENDXLifeCycleManagementServices::getRepID(
    const QENIExchangeRepresentation_var& representation, QENUnicodeString& first,
    QENUnicodeString& second)
{
  HRESULT result = E_FAIL;
  QENDXStats* stats = QENDXStats::QENDXStatsCurrent;
  if (stats) stats->StartTimer(kShapeRepTimer);

  // A text left in first by the caller must not pass for an identifier found.
  first.Clear();
  const QENIExchangeProductLifeCycle_var lifeCycle(representation);
  if (lifeCycle) {
    QENListValQENUnicodeString values, kinds, third;
    if (lifeCycle->GetIdentifiers(values, kinds, third) >= 0 && !values.IsEmpty()) {
      // The list counts from 1. second is written only when there are at least two identifiers.
      first = values[1];
      result = S_OK;
      if (values.Size() >= 2) second = values[2];
    }
  }

  QENExchangeErr* err = GetExchangeErr();
  if (AtDebugLevel(err)) {
    if (first.IsEmpty())
      err->PutUnicodeMessage(QENUnicodeString("[7238] - Generic Naming - ID of part not found with "
                                              "interface QENIExchangeProductLifeCycle"));
    else
      err->PutUnicodeMessage(Tagged("[7237] - Generic Naming - ID of part found with interface "
                                    "QENIExchangeProductLifeCycle : ",
                                    first, ""));
  }

  if (stats) stats->EndTimer(kShapeRepTimer);
  return result;
}

HRESULT QENDXLifeCycleManagementServices::getUuidTarget(QENZUZIVersioningMapping* versioning,
                                                        const QENUnicodeString& source,
                                                        QENUnicodeString& key,
                                                        const QENUnicodeString& date,
                                                        QENUnicodeString& answer)
{
  constexpr std::size_t kKeyLength = 22;
  // A caller without a mapping gets this text together with E_FAIL; key is still built in that
  // case.
  answer = QENUnicodeString("0000000000");
  QENUnicodeString hash;
  hash.BuildFromNum(source.ComputeHashKey(), "%u");
  // The prefix has 11 characters and underscores fill the key up to 22: a hash of 12345 gives
  // REP:TARGET:12345 (16) plus six underscores. Only the hash enters the key, so sources with
  // equal hashes share one.
  key = QENUnicodeString("REP:TARGET:");
  key.Append(hash);
  while (key.GetLengthInChar() < kKeyLength) key.Append("_");
  if (!versioning) return E_FAIL;
  return versioning->LocateInputElementInVersioningTable(key, date, answer);
}
