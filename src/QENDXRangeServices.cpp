// The session's geometric range, the range options of translators, the notification-window
// question and warning, the range banner in the error log, and the geometry filter lists.
#include "QENDXRangeServices.h"

#include <array>
#include <cstdint>

#include "QENComponentRegistry.h"
#include "QENErrTool.h"
#include "QENExchangeErr.h"
#include "QENIExchangeNotifWindow.h"
#include "QENMath.h"
#include "QENMsgCatalog.h"

QEN_IMPLEMENT_CLASS(QENDXRangeServices, QENBaseUnknown)

QENDXRangeServices* QENDXRangeServices::_Instance = nullptr; // NOLINT(bugprone-reserved-identifier)
// The owner value of the call that created the instance; DeleteInstance compares against it.
unsigned char QENDXRangeServices::_Product = 0;              // NOLINT(bugprone-reserved-identifier)

namespace
{

constexpr const char* kNotifWindowComponent = "QENDxCreateNotifWindow";
constexpr int kRangeQuestion = 140; // the notification window's message: process another range?

// All three arrays are indexed by the range value, so their entries must keep the order of the
// enumeration: default, normal, large, extra large, small.
struct RangeTables
{
  std::array<double, DXRange::Count> factors;
  std::array<QENUnicodeString, DXRange::Count> names;
  std::array<QENUnicodeString, DXRange::Count> banners;
};

RangeTables BuildTables()
{
  RangeTables t{{-1.0, 1.0, 100.0, 10000.0, 0.01}, {}, {}};
  // The default range has no catalogue key, so its display name stays empty.
  static const char* const kNameKeys[DXRange::Count] = {nullptr, "Normal", "Large", "ExtraLarge",
                                                        "Small"};
  static const char* const kBanners[DXRange::Count] = {
      " **************** D E F A U L T   R A N G E ***************** ",
      " ***************** N O R M A L   R A N G E ****************** ",
      " ***************** L A R G E   R A N G E ******************** ",
      " ************ E X T R A   L A R G E   R A N G E ************* ",
      " ****************** S M A L L   R A N G E ******************* ",
  };
  for (int i = 0; i < DXRange::Count; ++i) {
    if (kNameKeys[i])
      t.names[i] = QENMsgCatalog::BuildMessage("QENIZelScalesServicesAdaptor", kNameKeys[i]);
    t.banners[i] = QENUnicodeString(kBanners[i]);
  }
  return t;
}

const RangeTables& Tables()
{
  static const RangeTables tables = BuildTables();
  return tables;
}

// Built when the library is loaded (through the function above, so that no other load-time code
// can see them half made).
[[maybe_unused]] const RangeTables& g_tablesAtLoad = Tables();

// The signed comparison also refuses negative values. It must come before any use of a range as an
// index into the tables.
bool IsValid(DXRange::RangeValue range) noexcept
{
  return static_cast<std::int32_t>(range) >= 0 && static_cast<std::int32_t>(range) < DXRange::Count;
}

// The value of option name (its first occurrence), or null when absent.
const QENUnicodeString* FindOption(const QENListValQENUnicodeString& names,
                                   const QENListValQENUnicodeString& values, const char* name)
{
  // Locate counts from 1 and gives 0 for an absent name. The position found in names is used on
  // values, so callers compare the two sizes first.
  const int position = names.Locate(QENUnicodeString(name));
  return position ? &values[position] : nullptr;
}

// The fixed range of a mode value; false for the output choice and unknown values.
bool FixedModeRange(const QENUnicodeString& mode, DXRange::RangeValue& range)
{
  struct Mode
  {
    const char* text;
    DXRange::RangeValue range;
  };
  static const Mode kModes[] = {
      {"Support_ExtraLargeRange", DXRange::ExtraLarge},
      {"Support_SmallRange", DXRange::Small},
      {"Support_LargeRange", DXRange::Large},
      {"Unsupport_NormalRange", DXRange::Normal},
  };
  for (const Mode& m : kModes)
    if (mode == QENUnicodeString(m.text)) {
      range = m.range;
      return true;
    }
  return false;
}

bool IsOutputChoice(const QENUnicodeString& mode)
{
  return mode == QENUnicodeString("Support_OutputChoice");
}

// The notification window of the host, or null when it serves none.
QENIExchangeNotifWindow_var NotifWindow()
{
  QENIExchangeNotifWindow_var window;
  if (QENInstantiateComponent(kNotifWindowComponent, window) < 0) return nullptr;
  return window;
}

} // namespace

QENDXRangeServices::QENDXRangeServices() = default;

QENDXRangeServices::~QENDXRangeServices() { ClearListForFilters(); }

QENDXRangeServices* QENDXRangeServices::GetInstance(unsigned char owner)
{
  if (!_Instance) {
    _Product = owner;
    _Instance = new QENDXRangeServices;
  }
  return _Instance;
}

void QENDXRangeServices::DeleteInstance(unsigned char owner)
{
  if (!_Instance || owner != _Product) return;
  // Must run while the instance still exists, as a pending out-of-size warning is kept in its
  // members and this is the last chance to show it.
  _Instance->DisplayMessage_All();
  QENDXRangeServices* instance = _Instance;
  _Instance = nullptr;
  instance->Release();
}

// Finds the range whose factor equals the setting exactly: 100.0 matches index 2, the large range,
// while 50.0 matches nothing and gives the default. The starting value -1.0 is the default's own
// factor, so a setting that is not written also ends there.
DXRange::RangeValue QENDXRangeServices::GetSessionRange()
{
  double factor = -1.0;
  ReadSettingGeometricScale(factor);
  const RangeTables& t = Tables();
  for (int i = 0; i < DXRange::Count; ++i)
    if (t.factors[i] == factor) return static_cast<DXRange::RangeValue>(i);
  return DXRange::Default;
}

// The limit is 1e6 times the range's factor: 1e6, 1e8 and 1e10. A value equal to the limit is
// inside, and the small and default ranges have no limit here.
bool QENDXRangeServices::IsBBMaxCenterInSessionRange(const double& value)
{
  switch (GetSessionRange()) {
  case DXRange::Normal: return !(value > 1e6);
  case DXRange::Large: return !(value > 1e8);
  case DXRange::ExtraLarge: return !(value > 1e10);
  default: return true;
  }
}

// The session range s selects the replacement; in is the result when no rule applies. With
// "Support_OnlyLarge" and in at Default, a small session gives Normal, an extra large one gives
// Large, and a normal one leaves Default. An unknown limitation fails with out already set to in.
HRESULT QENDXRangeServices::RelimitRange(const QENUnicodeString& limitation,
                                         const DXRange::RangeValue& in, DXRange::RangeValue& out)
{
  if (!IsValid(in)) return E_FAIL;
  using namespace DXRange;
  const RangeValue s = GetSessionRange();
  out = in;
  if (limitation == QENUnicodeString("Support_All")) return S_OK;
  if (limitation == QENUnicodeString("Support_OnlySmallOrLarge")) {
    if (s == ExtraLarge) out = Large;
  } else if (limitation == QENUnicodeString("Support_OnlyExtraLarge")) {
    if (s == Small) out = Normal;
    if (s == Large) out = ExtraLarge;
  } else if (limitation == QENUnicodeString("Support_OnlyLargeOrExtraLarge")) {
    if (s == Small) out = Normal;
  } else if (limitation == QENUnicodeString("Support_OnlySmall")) {
    if (s == Large || s == ExtraLarge) out = Normal;
  } else if (limitation == QENUnicodeString("Support_OnlyLarge")) {
    if (s == Small) out = Normal;
    if (s == ExtraLarge) out = Large;
  } else {
    return E_FAIL;
  }
  return S_OK;
}

// A fixed mode is the answer by itself and the limitation is not read. For the output choice the
// limitation is required, and it is applied to Default, which therefore remains the result when
// the session range needs no replacement.
HRESULT QENDXRangeServices::GetRangeRelimitedToZUZIOptionsLimit(
    const QENListValQENUnicodeString& names, const QENListValQENUnicodeString& values,
    DXRange::RangeValue& out)
{
  if (names.Size() != values.Size()) return E_INVALIDARG;
  const QENUnicodeString* mode = FindOption(names, values, "eXtremeRangeMode");
  if (!mode) return E_FAIL;
  if (FixedModeRange(*mode, out)) return S_OK;
  if (!IsOutputChoice(*mode)) return E_FAIL;
  out = DXRange::Default;
  const QENUnicodeString* limitation = FindOption(names, values, "eXtremeRangeLimitation");
  if (!limitation) return E_FAIL;
  const DXRange::RangeValue in = DXRange::Default;
  return RelimitRange(*limitation, in, out);
}

// Unlike the method above, this one starts from the actual session range for the output choice,
// applies the limitation to fixed modes too, and accepts a missing limitation. A large session
// with "Support_OutputChoice" and "Support_OnlySmall" thus gives Normal.
HRESULT QENDXRangeServices::GetSessionRangeRelimitedToZUZIOptionsLimit(
    const QENListValQENUnicodeString& names, const QENListValQENUnicodeString& values,
    DXRange::RangeValue& out)
{
  // Set first, so a size mismatch or a missing or unknown mode leaves the caller with the normal
  // range.
  out = DXRange::Normal;
  if (names.Size() != values.Size()) return E_INVALIDARG;
  const QENUnicodeString* mode = FindOption(names, values, "eXtremeRangeMode");
  if (!mode) return E_FAIL;
  DXRange::RangeValue range = DXRange::Normal;
  if (IsOutputChoice(*mode))
    range = GetSessionRange();
  else if (!FixedModeRange(*mode, range))
    return E_FAIL;
  out = range;
  const QENUnicodeString* limitation = FindOption(names, values, "eXtremeRangeLimitation");
  if (!limitation) return S_OK;
  return RelimitRange(*limitation, range, out);
}

// Asks the user whether to go on when range differs from the session range. S_FALSE comes only
// from the answer 0; a default range, an equal range or a host without a notification window gives
// S_OK with no question.
HRESULT QENDXRangeServices::CheckRangeProcessing(DXRange::RangeValue& range)
{
  if (!IsValid(range)) return E_INVALIDARG;
  const DXRange::RangeValue session = GetSessionRange();
  if (range == DXRange::Default || range == session) return S_OK;
  QENIExchangeNotifWindow_var window = NotifWindow();
  if (!window) return S_OK;
  const RangeTables& t = Tables();
  // Preset to a value other than 0, so a window that writes no answer is not taken for a refusal.
  std::uint16_t answer = 0xFFFF;
  const QENUnicodeString names[2] = {t.names[session], t.names[range]};
  const QENUnicodeString target[1] = {t.names[range]};
  window->ShowMessage(kRangeQuestion, answer, names, 2, target, 1);
  window = nullptr;
  return answer == 0 ? S_FALSE : S_OK;
}

// Writes the banner only when there is an error log whose current level is at least 1; an invalid
// range is ignored.
void QENDXRangeServices::PrintTrace(DXRange::RangeValue range)
{
  if (!IsValid(range)) return;
  QENExchangeErr* err = GetExchangeErr();
  if (err && err->GetCurLevel() >= 1) err->PutUnicodeMessage(Tables().banners[range], 1, 2);
}

HRESULT QENDXRangeServices::GetScaleFactor(DXRange::RangeValue range, double& factor)
{
  if (!IsValid(range)) return E_INVALIDARG;
  factor = Tables().factors[range];
  return S_OK;
}

HRESULT QENDXRangeServices::GetDisplayName(DXRange::RangeValue range, QENUnicodeString& name)
{
  if (!IsValid(range)) return E_INVALIDARG;
  name = Tables().names[range];
  return S_OK;
}

HRESULT QENDXRangeServices::GetBanner(DXRange::RangeValue range, QENUnicodeString& banner)
{
  if (!IsValid(range)) return E_INVALIDARG;
  banner = Tables().banners[range];
  return S_OK;
}

// Shows the warning without looking at _warningShown; that test is made in DisplayMessage_All. The
// flag is set only after a window was found, so without one a later call can try again.
HRESULT QENDXRangeServices::DisplayMessage_ImportOutOfModelSize()
{
  QENIExchangeNotifWindow_var window = NotifWindow();
  if (!window) return S_OK;
  window->ShowOutOfModelSizeWarning(0);
  window = nullptr;
  _warningShown = true;
  return S_OK;
}

HRESULT QENDXRangeServices::DisplayMessage_All()
{
  if (_importOutOfModelSize && !_warningShown) DisplayMessage_ImportOutOfModelSize();
  return S_OK;
}

namespace
{
// The list is made with the first entry, so null stands for an empty filter. A kind added twice is
// stored twice, which does not change what Contains answers.
void Append(std::unique_ptr<QENListValQENLONG32>& list, int kind)
{
  if (!list) list = std::make_unique<QENListValQENLONG32>();
  list->Append(kind);
}

unsigned char Contains(const std::unique_ptr<QENListValQENLONG32>& list, int kind)
{
  return list && list->Locate(kind) ? 1 : 0;
}
} // namespace

void QENDXRangeServices::AddSurfaceFilter(const int& kind) { Append(_surfaceFilters, kind); }

void QENDXRangeServices::AddCurveFilter(const int& kind) { Append(_curveFilters, kind); }

unsigned char QENDXRangeServices::IsSurfaceToBeFiltered(const int& kind) const
{
  return Contains(_surfaceFilters, kind);
}

unsigned char QENDXRangeServices::IsCurveToBeFiltered(const int& kind) const
{
  return Contains(_curveFilters, kind);
}

// Geometry 1 selects the curve list and 2 the surface list; any other value is never filtered.
unsigned char QENDXRangeServices::IsGeomToBeFiltered(const int& kind, int geometry) const
{
  if (geometry == 1) return IsCurveToBeFiltered(kind);
  if (geometry == 2) return IsSurfaceToBeFiltered(kind);
  return 0;
}

// Both lists go back to null, so nothing is filtered until the next Add call makes a new list.
void QENDXRangeServices::ClearListForFilters()
{
  _surfaceFilters.reset();
  _curveFilters.reset();
}
