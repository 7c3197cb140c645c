// QENDXRangeServices: the geometric scale ("range") of the modelling session and what follows from
// it for a translator: whether a model fits the session's model size, which range to use when the
// translator's options restrict the ranges the other side supports, a question to the user before
// processing data of another range, a one-time warning when an imported model lies outside the
// model size, the range banner in the error log, and two lists of geometry kinds to filter out.
//
// Ranges (DXRange::RangeValue), their geometric scale factors, display-name keys (catalog
// "QENIZelScalesServicesAdaptor") and error-log banners (62 characters each):
//
//   0 DXRange::Default       -1.0  (no name)
//     " **************** D E F A U L T   R A N G E ***************** "
//   1 DXRange::Normal         1.0  "Normal"
//     " ***************** N O R M A L   R A N G E ****************** "
//   2 DXRange::Large        100.0  "Large"
//     " ***************** L A R G E   R A N G E ******************** "
//   3 DXRange::ExtraLarge 10000.0  "ExtraLarge"
//     " ************ E X T R A   L A R G E   R A N G E ************* "
//   4 DXRange::Small         0.01  "Small"
//     " ****************** S M A L L   R A N G E ******************* "
//
// The session range is the range whose factor equals the platform's geometric scale setting
// (ReadSettingGeometricScale), read afresh by every call; any other factor, or none, gives Default.
// The tables are built when the library is loaded and never change.
//
// Options: two parallel lists of names and values (positions from 1), matched exactly:
//   "eXtremeRangeMode"        "Support_ExtraLargeRange" (3), "Support_SmallRange" (4),
//                             "Support_LargeRange" (2), "Unsupport_NormalRange" (1),
//                             "Support_OutputChoice" (no fixed range: see the operations)
//   "eXtremeRangeLimitation"  "Support_All", "Support_OnlySmallOrLarge",
//                             "Support_OnlyExtraLarge", "Support_OnlyLargeOrExtraLarge",
//                             "Support_OnlySmall", "Support_OnlyLarge"
// A name found at a position past the end of the values list would have no value: lists of
// different lengths are refused (E_INVALIDARG).
//
// A range outside 0..4 is refused by every operation that takes one (E_INVALIDARG or E_FAIL as
// each says; nothing written or shown).
//
// The notification window is the host's component "QENDxCreateNotifWindow"; without it the
// question and the warning are simply not shown (S_OK).
//
// Threads: not synchronised; use the instance from the translation thread only. The tables are
// read-only after loading.
#pragma once

#include <cstdint>
#include <memory>

#include "KorvaneExport.h"
#include "QENBaseUnknown.h"
#include "QENCollections.h"
#include "QENTypes.h"
#include "QENUnicodeString.h"

namespace DXRange
{
enum RangeValue : std::int32_t
{
  Default = 0,
  Normal = 1,
  Large = 2,
  ExtraLarge = 3,
  Small = 4
};
// Number of ranges; valid values are 0 to Count - 1.
constexpr int Count = 5;
} // namespace DXRange

class KORVANE_API QENDXRangeServices : public QENBaseUnknown
{
  QEN_DECLARE_CLASS(QENDXRangeServices)

public:
  // ---- class-wide ------------------------------------------------------------------------------

  // The instance, made on first call, when owner becomes its owner; later owners are ignored.
  static QENDXRangeServices* GetInstance(unsigned char owner);
  // Only the owner deletes the instance: the pending out-of-model-size warning is shown first, the
  // filter lists are freed. Any other owner code does nothing.
  static void DeleteInstance(unsigned char owner);

  // The session range (see the top of this header).
  static DXRange::RangeValue GetSessionRange();
  // Whether value (the largest coordinate of the centre of the model's bounding box) fits the
  // session range: false above 1e6 (Normal), 1e8 (Large), 1e10 (ExtraLarge); Default and Small take
  // every value, and a NaN fits.
  static bool IsBBMaxCenterInSessionRange(const double& value);

  // out = in, then moved to a range the limitation supports, by the session range only (S):
  //   Support_All                    -
  //   Support_OnlySmallOrLarge       S 3 -> 2
  //   Support_OnlyExtraLarge         S 4 -> 1, S 2 -> 3
  //   Support_OnlyLargeOrExtraLarge  S 4 -> 1
  //   Support_OnlySmall              S 2 or 3 -> 1
  //   Support_OnlyLarge              S 4 -> 1, S 3 -> 2
  // S_OK; E_FAIL for any other limitation (out = in) or an in outside 0..4 (out unchanged).
  static HRESULT RelimitRange(const QENUnicodeString& limitation, const DXRange::RangeValue& in,
                              DXRange::RangeValue& out);
  // The range of the "eXtremeRangeMode" option; "Support_OutputChoice" gives Default relimited by
  // "eXtremeRangeLimitation". E_FAIL, out unchanged, without the mode option or with an unknown
  // mode; E_FAIL with out = Default for the output choice without a limitation option.
  static HRESULT GetRangeRelimitedToZUZIOptionsLimit(const QENListValQENUnicodeString& names,
                                                     const QENListValQENUnicodeString& values,
                                                     DXRange::RangeValue& out);
  // out = Normal, then the range of the mode option ("Support_OutputChoice": the session range),
  // relimited by the limitation option whatever the mode when there is one. E_FAIL, out = Normal,
  // without the mode option or with an unknown mode.
  static HRESULT GetSessionRangeRelimitedToZUZIOptionsLimit(
      const QENListValQENUnicodeString& names, const QENListValQENUnicodeString& values,
      DXRange::RangeValue& out);
  // Asks the user (message 140 of the notification window) before processing data of range when it
  // is neither Default nor the session range. S_FALSE (1) when the user answered 0 (no), S_OK
  // otherwise, also when nothing was asked; E_INVALIDARG for a range outside 0..4.
  static HRESULT CheckRangeProcessing(DXRange::RangeValue& range);
  // Writes the banner of range into the error log ("\n   <I> " and the banner) when the log exists
  // and its level is 1 or more; nothing for a range outside 0..4.
  static void PrintTrace(DXRange::RangeValue range);

  // The tables: S_OK with the entry of range, E_INVALIDARG (output unchanged) outside 0..4.
  static HRESULT GetScaleFactor(DXRange::RangeValue range, double& factor);
  static HRESULT GetDisplayName(DXRange::RangeValue range, QENUnicodeString& name);
  static HRESULT GetBanner(DXRange::RangeValue range, QENUnicodeString& banner);

  // ---- the instance ----------------------------------------------------------------------------

  // The imported model lies outside the model size: the warning is pending.
  void SetImportOutOfModelSize() noexcept { _importOutOfModelSize = true; }
  // Shows the out-of-model-size warning and marks it shown (not marked when the window is
  // missing). Looks at no flag: DisplayMessage_All and DeleteInstance do. S_OK.
  HRESULT DisplayMessage_ImportOutOfModelSize();
  // Shows the pending warning unless it was shown already. S_OK.
  HRESULT DisplayMessage_All();

  // Append kind to the surface or curve filter list (a kind already there is appended again).
  void AddSurfaceFilter(const int& kind);
  void AddCurveFilter(const int& kind);
  // 1 when kind is in the list, 0 otherwise (also before the first filter).
  unsigned char IsSurfaceToBeFiltered(const int& kind) const;
  unsigned char IsCurveToBeFiltered(const int& kind) const;
  // geometry 1 asks the curve list, 2 the surface list; any other geometry gives 0.
  unsigned char IsGeomToBeFiltered(const int& kind, int geometry) const;
  // Empties and frees both lists.
  void ClearListForFilters();
  // Kept for callers; has no effect.
  void SetFullLargeMode() noexcept {}

  // For tests: whether the warning is pending and whether it was shown.
  bool IsImportOutOfModelSize() const noexcept { return _importOutOfModelSize; }
  bool IsOutOfModelSizeWarningShown() const noexcept { return _warningShown; }

protected:
  QENDXRangeServices();
  ~QENDXRangeServices() override;

private:
  bool _importOutOfModelSize = false;
  bool _warningShown = false;
  std::unique_ptr<QENListValQENLONG32> _surfaceFilters;
  std::unique_ptr<QENListValQENLONG32> _curveFilters;

  static QENDXRangeServices* _Instance; // NOLINT(bugprone-reserved-identifier)
  static unsigned char _Product;        // NOLINT(bugprone-reserved-identifier)
};
