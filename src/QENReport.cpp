// The translation report: header, per-element detail lines, per-type counts and the summary.
#include "QENReport.h"

#include <algorithm>
#include <chrono>
#include <cerrno>
#include <cinttypes>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "QENDXAnnotationSetVP.h"
#include "QENDXFileServices.h"
#include "QENDXGlobalResult.h"
#include "QENDXMemoryManagement.h"
#include "QENDXPLMReport.h"

#include "QENDXGvp.h"
#include "QENDXTvp.h"
#include "QENDXStats.h"
#include "QENDXUnicodeString.h"
#include "QENEnvironment.h"
#include "QENFile.h"
#include "QENMsg.h"
#include "QENMsgCatalog.h"
#include "QENTime.h"
#include "internal/QENLogFileNames.h"
#include "internal/QENLogHeader.h"
#include "internal/QENReportImpl.h"
#include "internal/QENReportStatusCodes.h"
#include "internal/QENUtf8Cut.h"

const char* const QENReport::JoinType = "300";

std::int32_t QENReport::_ConversionStatus = -1;
std::int32_t QENReport::_StatusVP = -1;
std::int32_t QENReport::_StatusGVP = -1;
std::int32_t QENReport::_StatusTVP = -1;
std::int32_t QENReport::_StatusAVP = -1;
std::int32_t QENReport::_StatusUDA = -1;
std::int32_t QENReport::_StatusCOMP = -1;
std::int32_t QENReport::_FirstProductCheckMsg = 1;
std::int32_t QENReport::_FirstInstanceCheckMsg = 1;
long long QENReport::_RunClock = 0;

namespace
{

// Hash of a type name for the report's index: eight bytes at a time, multiply and fold (types are
// short; a collision costs one more type compare).
[[nodiscard]] std::uint64_t HashType(std::string_view s) noexcept
{
  constexpr std::uint64_t kMul = 0x9E3779B97F4A7C15ull;
  std::uint64_t h = s.size() * kMul;
  const char* p = s.data();
  std::size_t n = s.size();
  for (; n >= 8; p += 8, n -= 8) {
    std::uint64_t w;
    std::memcpy(&w, p, 8);
    h = (h ^ w) * kMul;
    h ^= h >> 29;
  }
  std::uint64_t w = 0;
  for (std::size_t k = 0; k < n; ++k)
    w |= std::uint64_t{static_cast<unsigned char>(p[k])} << (8 * k);
  h = (h ^ w) * kMul;
  h ^= h >> 32;
  h *= 0xD6E8FEB86659FD93ull;
  return h ^ (h >> 32);
}

// Slots of the report index for n records: a power of two, at least 16, at most half full.
[[nodiscard]] std::size_t IndexSlotsFor(std::size_t n) noexcept
{
  std::size_t slots = 16;
  while (slots < 2 * n) slots *= 2;
  return slots;
}

// Puts the record at position (1-based) into the index under hash; the first record of a type
// stays the one found, as it lies earlier on the probe sequence.
void IndexInsert(std::vector<std::uint64_t>& index, std::uint64_t hash, int position) noexcept
{
  const std::size_t mask = index.size() - 1;
  std::size_t slot = static_cast<std::size_t>(hash) & mask;
  while (index[slot] != 0) slot = (slot + 1) & mask;
  index[slot] = (hash & ~std::uint64_t{0xFFFFFFFF}) | static_cast<std::uint32_t>(position);
}

constexpr const char* kCatalog = "Report";

using qen::internal::ReportStatus;
using qen::internal::StatusSlot;

// Detail-line key of each status, by its slot.
constexpr const char* kStatusKeys[qen::internal::kReportStatusCount] = {
    "QENReport.Msg.BadTransferredTopology", // -1
    "QENReport.Msg.BadTransferredGeometry", // 0
    "QENReport.Msg.Transferred",            // 1
    "QENReport.Msg.Degenerated",            // 2
    "QENReport.Msg.Unsupported",            // 3
    "QENReport.Msg.NoTransferred",          // 4
    "QENReport.Msg.OutSize",                // 5
    "QENReport.Msg.Invalide",               // 6
};

// The test-tool platform's framework and test names. This host has no such platform, so neither
// is ever given and their header lines are never written.
bool GetFwName(QENUnicodeString& /*name*/) { return false; }
bool GetRQTName(QENUnicodeString& /*name*/) { return false; }

std::size_t DecimalLength(long long v)
{
  char buf[32];
  return static_cast<std::size_t>(std::snprintf(buf, sizeof buf, "%lld", v));
}

} // namespace

QENReport::QENReport() : _impl(std::make_unique<Impl>())
{
  _Line[0] = '\0';
  _RunClock = QENGetProcessClock();
  _RunTimer = QENResetTimes(QEN_NEW_TIMER);
  _startTimeMs = std::chrono::duration_cast<std::chrono::milliseconds>(
                     std::chrono::system_clock::now().time_since_epoch())
                     .count();
  if (QENGetEnv("QENDXStats") || QENGetEnv("QENDXKTFTools")) _Stats = new QENDXStats();
  _ConversionStatus = -1;
  ResetVPStatuses();
  _FirstProductCheckMsg = 1;
  _FirstInstanceCheckMsg = 1;
}

QENReport::~QENReport()
{
  if (_Descriptor) {
    errno = 0;
    if (QENFClose(_Descriptor) < 0 && _writeError == 0) {
      _writeError = errno ? errno : EIO;
      std::fprintf(stderr, "QENReport: cannot write the report %s: %s\n",
                   _ReportPath.ConvertToChar(), std::strerror(_writeError));
    }
    _Descriptor = 0;
  }
  GenerateStatus();
  WriteJsonSummary();
  if (_ListOfReportByType) {
    for (int i = 1; i <= _ListOfReportByType->Size(); ++i) delete (*_ListOfReportByType)[i];
    delete _ListOfReportByType;
  }
  delete _Stats;
  QENReleaseTimes(_RunTimer);
}

// ---- writing ---------------------------------------------------------------------------------

void QENReport::Write(const char* text)
{
  if (_Descriptor && text) {
    errno = 0;
    if (QENFPuts(_Descriptor, text, &_Written) < 0) WriteFailed();
  }
}

void QENReport::Flush()
{
  if (!_Descriptor) return;
  errno = 0;
  if (QENFFlush(_Descriptor) < 0) WriteFailed();
}

void QENReport::WriteFailed()
{
  const int reason = errno ? errno : EIO;
  if (_writeError == 0) {
    _writeError = reason;
    std::fprintf(stderr, "QENReport: cannot write the report %s: %s\n", _ReportPath.ConvertToChar(),
                 std::strerror(reason));
  }
  // Nothing more can reach the file: it is closed, and IsOpen() now says so.
  QENFClose(_Descriptor);
  _Descriptor = 0;
}

void QENReport::WriteFormatted(const char* format, ...)
{
  if (!_Descriptor) return;
  va_list args;
  va_start(args, format);
  const int n = std::vsnprintf(_Line, sizeof _Line, format, args);
  va_end(args);
  if (n < 0) return;
  if (static_cast<std::size_t>(n) >= sizeof _Line) {
    // Cut: keep whole characters, and the line feed of a line that had one.
    std::size_t len = qen::internal::WholeCharacters(_Line, sizeof _Line - 1);
    const std::size_t fmtLen = std::strlen(format);
    if (fmtLen > 0 && format[fmtLen - 1] == '\n') {
      if (len == sizeof _Line - 1) len = qen::internal::WholeCharacters(_Line, len - 1);
      _Line[len++] = '\n';
    }
    _Line[len] = '\0';
  }
  Write(_Line);
}

void QENReport::FlushReport() { Flush(); }

int QENReport::LoadCatalog()
{
  if (_impl->catalog.IsLoaded()) return 1;
  return _impl->catalog.LoadMsgCatalog(kCatalog);
}

QENUnicodeString QENReport::Label(const char* key)
{
  return QENMsg::BuildMessage(_impl->catalog.GetCatalogMsg(key));
}

const char* QENReport::HeaderValue(const QENUnicodeString& value) const
{
  // Without an encoding the value goes through the "UTF-8" string encoding, and with one it is
  // written in its 8-bit form; on this host both come to the value's own UTF-8 bytes, written
  // once (encoding first and then taking the 8-bit form would encode twice).
  return value.ConvertToChar();
}

// ---- header ----------------------------------------------------------------------------------

void QENReport::InitReport(const QENUnicodeString& path, const QENUnicodeString& input,
                           const QENUnicodeString& output)
{
  if (_Initialised) return;

  _ForeignInput = (input.SearchSubString(QENUnicodeString(".QENPart")) >= 0 ||
                   input.SearchSubString(QENUnicodeString(".NZRM")) >= 0)
                      ? 0
                      : 1;

  if (LoadCatalog()) {
    _ReportPath = qen::internal::LogFilePath(path, ".rpt");

    QENUnicodeString openPath = _ReportPath;
    if (!_Encoding.IsEmpty()) {
      QENUnicodeString decoded;
      if (QENDXFileServices::DecodeString(_ReportPath, decoded, _Encoding) == S_OK)
        openPath = decoded;
    }
    unsigned int descriptor = 0;
    errno = 0;
    if (QENFOpen(openPath.ConvertToChar(), "w", &descriptor) < 0 || descriptor == 0) {
      const int reason = errno;
      std::fprintf(stderr, "QENReport: cannot open the report %s: %s\n",
                   _ReportPath.ConvertToChar(), reason ? std::strerror(reason) : "refused");
      _Descriptor = 0;
      return;
    }
    _Descriptor = descriptor;
    _writeError = 0;
    std::printf("***********    Le Report a pour path %s  ***********************\n",
                _ReportPath.ConvertToChar());
    std::fflush(stdout);

    Write(HeaderValue(_ReportPath));
    Write("\n\n\n");
    const qen::internal::InputOutputLines lines =
        qen::internal::RunInputOutputLines(_impl->catalog, input, output);
    if (!lines.input.empty()) {
      Write(lines.input.c_str());
      _InputName = input;
    }
    if (!lines.output.empty()) {
      Write(lines.output.c_str());
      _OutputName = output;
    }
    QENDXStats* stats = QENDXStats::QENDXStatsCurrent;
    if (stats && stats->GetKTFToolsLevel() > 0) {
      QENUnicodeString value;
      if (GetFwName(value)) {
        Write("Fwk: ");
        Write(HeaderValue(value));
        Write("\n");
      }
      value.Clear();
      if (GetRQTName(value)) {
        Write("RQT: ");
        Write(HeaderValue(value));
        Write("\n");
      }
      _ToolLevelText.BuildFromNum(stats->GetKTFToolsLevel());
      Write("KTFToolsDumpLevel: ");
      Write(HeaderValue(_ToolLevelText));
      Write("\n");
    }
    Write("\n");
    Flush();
  }

  // Per-run state of the validation-property classes, in this order: QENDXGvp::
  // InitLastGeometricProperties, QENDXGvp::InitLastMaxError, QENDXAnnotationSetVP::InitLastMaxError,
  // QENDXTvp::InitLastMaxError.
  QENDXGvp::InitLastGeometricProperties();
  QENDXGvp::InitLastMaxError();
  QENDXAnnotationSetVP::InitLastMaxError();
  QENDXTvp::InitLastMaxError();
  _ConversionStatus = -1;
  ResetVPStatuses();
  _Initialised = 1;
}

void QENReport::PutGlobalInfoReport(const QENUnicodeString* info)
{
  if (!LoadCatalog()) return;
  if (info) {
    Write(info->ConvertToChar());
    Write("\n");
  }
  if (_ForeignInput == 1) {
    Write(Label("QENReport.Msg.Detail").ConvertToChar());
    Write("\n");
  }
}

void QENReport::PutCharMsg(const QENDXUnicodeString& text)
{
  Write(text.ConvertToChar());
  Write("\n");
}

void QENReport::PutCharMsg(const QENUnicodeString& text)
{
  Write(text.ConvertToChar());
  Write("\n");
}

void QENReport::PutCharMsg(const char* text)
{
  if (text) Write(text);
  Write("\n");
}

// ---- counts ----------------------------------------------------------------------------------

std::int32_t QENReport::NormalizeStatus(std::int32_t status) noexcept
{
  return qen::internal::StatusCode(qen::internal::ToReportStatus(status));
}

void QENReport::UpdateConversionStatus(std::int32_t status) noexcept
{
  if (_ConversionStatus == -1) _ConversionStatus = 1;
  if (!qen::internal::IsSuccessfulStatus(qen::internal::ToReportStatus(status)))
    _ConversionStatus = 0;
}

QENListPtrQENReportByType* QENReport::GetListOfReportByType() const noexcept
{
  _impl->listHandedOut = true; // from now on the caller may edit the list behind the index
  return _ListOfReportByType;
}

void QENReport::RebuildIndex()
{
  _impl->index.clear();
  _impl->indexedSize = 0;
  if (!_ListOfReportByType) return;
  const int n = _ListOfReportByType->Size();
  _impl->index.assign(IndexSlotsFor(static_cast<std::size_t>(n)), 0);
  for (int i = 1; i <= n; ++i) {
    const QENReportByType* r = (*_ListOfReportByType)[i];
    if (r) IndexInsert(_impl->index, HashType(r->GetTyp().View()), i);
  }
  _impl->indexedSize = n;
}

QENReportByType* QENReport::FindRecord(const QENUnicodeString& type)
{
  if (!_ListOfReportByType) return nullptr;
  QENListPtrQENReportByType& list = *_ListOfReportByType;
  if (_impl->indexedSize != list.Size()) RebuildIndex();
  // The index keeps positions, and every hit is checked against the live list (the type compare
  // that also rules out a hash collision), so a list sorted or edited through GetListOfReportByType
  // is never read through a stale pointer; once the list has been handed out, a miss is checked
  // against the list as well (a record may have been retyped).
  const std::uint64_t hash = HashType(type.View());
  const auto find = [&]() -> QENReportByType* {
    if (_impl->index.empty()) return nullptr;
    const std::size_t mask = _impl->index.size() - 1;
    const std::uint64_t tag = hash & ~std::uint64_t{0xFFFFFFFF};
    for (std::size_t slot = static_cast<std::size_t>(hash) & mask;; slot = (slot + 1) & mask) {
      const std::uint64_t entry = _impl->index[slot];
      if (entry == 0) return nullptr;
      if ((entry & ~std::uint64_t{0xFFFFFFFF}) != tag) continue;
      const int position = static_cast<int>(entry & 0xFFFFFFFF);
      if (position > list.Size()) continue;
      QENReportByType* r = list[position];
      if (r && r->GetTyp() == type) return r;
    }
  };
  if (QENReportByType* r = find()) return r;
  if (!_impl->listHandedOut)
    return nullptr; // only this report changes the list: a miss is a new type
  RebuildIndex();   // reordered or edited behind the index
  return find();
}

const QENReportByType* QENReport::FindRecord(const QENUnicodeString& type) const
{
  if (!_ListOfReportByType) return nullptr;
  for (int i = 1; i <= _ListOfReportByType->Size(); ++i) {
    const QENReportByType* r = (*_ListOfReportByType)[i];
    if (r && r->GetTyp() == type) return r;
  }
  return nullptr;
}

void QENReport::RecordCount(const QENUnicodeString& type, std::int32_t status, std::int32_t count)
{
  QENReportByType* r = FindRecord(type);
  if (!r) {
    if (!_ListOfReportByType) _ListOfReportByType = new QENListPtrQENReportByType();
    r = new QENReportByType();
    r->SetTyp(type);
    _ListOfReportByType->Append(r);
    const int size = _ListOfReportByType->Size();
    if (_impl->indexedSize == size - 1) {
      if (_impl->index.size() < IndexSlotsFor(static_cast<std::size_t>(size)))
        RebuildIndex(); // grown past half full: rebuilt larger, with the new record
      else {
        IndexInsert(_impl->index, HashType(type.View()), size);
        _impl->indexedSize = size;
      }
    }
  }
  switch (qen::internal::ToReportStatus(status)) {
  case ReportStatus::Transferred: r->SetStatOk(count); break;
  case ReportStatus::Degenerated: r->SetStatDeg(count); break;
  case ReportStatus::Unsupported: r->SetStatUnsupported(count); break;
  case ReportStatus::UnsupportedChild: r->SetStatUnsupportedChild(count); break;
  case ReportStatus::KoTopology: r->SetStatKoTopology(count); break;
  case ReportStatus::OutOfModelSize: r->SetStatOutModelSize(count); break;
  case ReportStatus::Invalid: r->SetStatInvalide(count); break;
  case ReportStatus::KoGeometry: r->SetStatKoGeometry(count); break;
  }
}

HRESULT QENReport::PutReport(const QENUnicodeString& element, const QENUnicodeString& type,
                             const std::int32_t* id, std::int32_t status, std::int32_t count,
                             std::int32_t flag)
{
  if (!LoadCatalog()) return E_FAIL;
  if (type.IsEmpty()) return E_FAIL;

  const ReportStatus outcome = qen::internal::ToReportStatus(status);
  status = qen::internal::StatusCode(outcome);
  UpdateConversionStatus(status);
  RecordCount(type, status, count);

  _DetailFlag = (flag == 0 || flag == 1) ? flag : 1;

  if (_ForeignInput == 1 && _Descriptor &&
      (_DetailFlag == 1 || outcome != ReportStatus::Transferred) && type.View() != JoinType)
  {
    Impl& impl = *_impl;
    if (!impl.detailTextsLoaded) {
      impl.detailType = Label("QENReport.Msg.Type");
      for (int i = 0; i < qen::internal::kReportStatusCount; ++i)
        impl.detailStatus[i] = Label(kStatusKeys[i]);
      impl.detailTextsLoaded = true;
    }
    // The whole line fits the line buffer: the type and outcome part ends it, and the element part
    // is cut (at a character boundary) to the room left. A type so long that the outcome part
    // alone does not fit leaves the element at most half the line and is cut itself, keeping the
    // line feed.
    std::string& tail = _impl->detailTail;
    tail.assign(impl.detailType.View());
    tail.append(type.View());
    tail.append(impl.detailStatus[StatusSlot(outcome)].View());
    tail.push_back('\n');
    std::string& head = _impl->detailHead;
    head.clear();
    if (id) {
      head.push_back('#');
      head.append(std::to_string(*id));
      head.append("  ");
    }
    head.append(element.View());
    constexpr std::size_t cap = sizeof _Line - 1;
    if (tail.size() > cap) {
      const std::size_t headRoom = std::min(head.size(), cap / 2);
      head.resize(qen::internal::CutAtCharBoundary(head.data(), head.size(), headRoom));
      tail.resize(
          qen::internal::CutAtCharBoundary(tail.data(), tail.size() - 1, cap - head.size() - 1));
      tail.push_back('\n');
    } else {
      head.resize(qen::internal::CutAtCharBoundary(head.data(), head.size(), cap - tail.size()));
    }
    head.append(tail);
    Write(_impl->detailHead.c_str());
  }
  return S_OK;
}

void QENReport::PutReport(const QENUnicodeString& type, std::int32_t status, std::int32_t count)
{
  status = NormalizeStatus(status);
  UpdateConversionStatus(status);
  if (type.IsEmpty()) return;
  RecordCount(type, status, count);
}

void QENReport::PutRattrap(const QENUnicodeString& name)
{
  const int p = _RattrapNames.Locate(name);
  if (p == 0) {
    _RattrapNames.Append(name);
    _RattrapCounts.Append(1);
  } else if (_RattrapCounts[p] < INT32_MAX) {
    ++_RattrapCounts[p];
  }
}

HRESULT QENReport::GetNbOfRattrap(QENListValQENUnicodeString& names, QENRawCollint& counts) const
{
  names.Append(_RattrapNames);
  counts.Append(_RattrapCounts);
  return S_OK;
}

// ---- reading the counts ----------------------------------------------------------------------

void QENReport::SortReport()
{
  if (!_ListOfReportByType) return;
  _ListOfReportByType->QuickSort(&QENReportByType::TypeCompare);
  RebuildIndex(); // the index keeps positions: counting after the sort must find every type
}

std::int32_t QENReport::GetReport(const QENUnicodeString& type, std::int32_t code) const
{
  if (type.IsEmpty()) return 0;
  const QENReportByType* r = FindRecord(type);
  if (!r) return 0;
  switch (qen::internal::ToReportStatus(code)) {
  case ReportStatus::Transferred: return r->GetStatOk();
  case ReportStatus::Degenerated: return r->GetStatDeg();
  case ReportStatus::Unsupported: return r->GetStatUnsupported();
  case ReportStatus::UnsupportedChild: return r->GetStatUnsupportedChild();
  case ReportStatus::KoTopology: return r->GetStatKoTopology();
  case ReportStatus::OutOfModelSize: return r->GetStatOutModelSize();
  case ReportStatus::Invalid: return r->GetStatInvalide();
  case ReportStatus::KoGeometry: break;
  }
  return r->GetStatKoGeometry();
}

namespace
{
int ClampInt(long long v)
{
  return static_cast<int>(std::clamp<long long>(v, INT32_MIN, INT32_MAX));
}
} // namespace

HRESULT QENReport::GetFinalReport(QENListValQENUnicodeString& types, QENRawCollint& ok,
                                  QENRawCollint& ko, QENRawCollint& invalid,
                                  QENRawCollint& degenerated, QENRawCollint& outOfModelSize,
                                  QENRawCollint& unsupported)
{
  if (!_ListOfReportByType || _ListOfReportByType->Size() == 0) return E_FAIL;
  SortReport();
  for (int i = 1; i <= _ListOfReportByType->Size(); ++i) {
    const QENReportByType* r = (*_ListOfReportByType)[i];
    if (!r) continue;
    types.Append(r->GetTyp());
    ok.Append(r->GetStatOk());
    ko.Append(ClampInt(static_cast<long long>(r->GetStatKoGeometry()) + r->GetStatKoTopology()));
    invalid.Append(r->GetStatInvalide());
    degenerated.Append(r->GetStatDeg());
    outOfModelSize.Append(r->GetStatOutModelSize());
    unsupported.Append(
        ClampInt(static_cast<long long>(r->GetStatUnsupported()) + r->GetStatUnsupportedChild()));
  }
  return S_OK;
}

void QENReport::GetStatisticsByClass(QENUnicodeString* types, std::int32_t* failures,
                                     std::int32_t* oks, std::int32_t n,
                                     std::int32_t withDegenerated) const
{
  if (!_ListOfReportByType || n <= 0) return;
  n = std::min(n, _ListOfReportByType->Size());
  for (int p = 1; p <= n; ++p) {
    const QENReportByType* r = (*_ListOfReportByType)[p];
    if (!r) continue;
    long long failed = static_cast<long long>(r->GetStatKoGeometry()) + r->GetStatKoTopology();
    if (withDegenerated) failed += r->GetStatDeg();
    if (types) types[p - 1] = r->GetTyp();
    if (failures) failures[p - 1] = ClampInt(failed);
    if (oks) oks[p - 1] = r->GetStatOk();
  }
}

void QENReport::GetConversionStatus(std::int32_t& status) const noexcept
{
  status = _ConversionStatus;
  if (status == 1 && _StatusVP == 0) status = 0;
}

// ---- report-wide statuses --------------------------------------------------------------------

void QENReport::ResetVPStatuses() noexcept
{
  _StatusVP = _StatusGVP = _StatusTVP = _StatusAVP = _StatusUDA = _StatusCOMP = -1;
}

std::int32_t QENReport::GetVPStatus(const QENUnicodeString& kind) noexcept
{
  const std::string_view k = kind.View();
  if (k == "GVP") return _StatusGVP;
  if (k == "AVP") return _StatusAVP;
  if (k == "TVP") return _StatusTVP;
  if (k == "UDA") return _StatusUDA;
  if (k == "COMP") return _StatusCOMP;
  return _StatusVP;
}

void QENReport::SetVPStatus(const QENUnicodeString& kind, std::int32_t status) noexcept
{
  const std::string_view k = kind.View();
  if (k == "GVP")
    _StatusGVP = status;
  else if (k == "AVP")
    _StatusAVP = status;
  else if (k == "TVP")
    _StatusTVP = status;
  else if (k == "UDA")
    _StatusUDA = status;
  else if (k == "COMP")
    _StatusCOMP = status;
  else
    _StatusVP = status;
}

// ---- summary ---------------------------------------------------------------------------------

namespace
{
// While a PLM batch table exists, one row per written report: the report's file name and the six
// totals in column order.
void RecordGlobalResult(const QENUnicodeString& reportPath, const long long (&totals)[6])
{
  QENDXPLMReport* plm = QENDXPLMReport::GetGlobalResult();
  if (!plm) return;
  auto* row = new QENDXGlobalResult();
  QENUnicodeString dir, name, extension;
  QENDXFileServices::SplitFilePath(reportPath, dir, name, extension);
  row->SetFileName(name);
  for (const long long total : totals) {
    char text[32];
    std::snprintf(text, sizeof text, "%lld", total);
    row->AppendDiagValue(QENUnicodeString(text));
  }
  plm->Add(row); // the table takes the row's reference
}

// The summary table: a rule, the column headers, a rule, one row per type, a rule, the totals
// row, a blank line, a rule and a blank line. Columns are separated by " | " and framed by "| "
// and " | "; the rule is one blank and (sum of widths + 3 per column - 1) hyphens.
constexpr int kColumns = 7;      // the type, then the counts
constexpr int kCountColumns = 6; // ok, ko, unsupported, out of model size, degenerated, invalid

struct SummaryLabels
{
  QENUnicodeString columns[kColumns]; // QENReport.Msg.Column1 .. Column7
  QENUnicodeString bilan;             // the totals row's first cell
};

struct SummaryTable
{
  std::string text;
  long long totals[kCountColumns] = {0, 0, 0, 0, 0, 0};
};

QENUnicodeString LabelOf(const QENMsgCatalog& catalog, const char* key)
{
  return QENMsg::BuildMessage(catalog.GetCatalogMsg(key));
}

SummaryLabels SummaryLabelsOf(const QENMsgCatalog& catalog)
{
  SummaryLabels labels;
  for (int c = 0; c < kColumns; ++c) {
    char key[32];
    std::snprintf(key, sizeof key, "QENReport.Msg.Column%d", c + 1);
    labels.columns[c] = LabelOf(catalog, key);
  }
  labels.bilan = LabelOf(catalog, "QENReport.Msg.Bilan");
  return labels;
}

// The records the table shows, in list order: every record but the first of the join type, which
// goes to join (null when there is none).
std::vector<const QENReportByType*> TableRows(const QENListPtrQENReportByType* list,
                                              QENReportByType*& join)
{
  join = nullptr;
  std::vector<const QENReportByType*> rows;
  if (!list) return rows;
  for (int i = 1; i <= list->Size(); ++i) {
    QENReportByType* r = (*list)[i];
    if (r && !join && r->GetTyp().View() == QENReport::JoinType) {
      join = r;
      continue;
    }
    if (r) rows.push_back(r);
  }
  return rows;
}

// The counts of a record in column order.
void RowValues(const QENReportByType& r, long long* v)
{
  v[0] = r.GetStatOk();
  v[1] = static_cast<long long>(r.GetStatKoGeometry()) + r.GetStatKoTopology();
  v[2] = static_cast<long long>(r.GetStatUnsupported()) + r.GetStatUnsupportedChild();
  v[3] = r.GetStatOutModelSize();
  v[4] = r.GetStatDeg();
  v[5] = r.GetStatInvalide();
}

// A type name as its table cell shows it: a line feed would break the row, so it is a blank here.
QENUnicodeString TypeCell(const QENReportByType& r, std::size_t width)
{
  QENUnicodeString type = r.GetTyp();
  if (type.View().find('\n') != std::string_view::npos) {
    std::string flat(type.View());
    std::replace(flat.begin(), flat.end(), '\n', ' ');
    type = QENUnicodeString(std::string_view(flat));
  }
  type.Resize(width);
  return type;
}

SummaryTable FormatTable(SummaryLabels labels, const std::vector<const QENReportByType*>& rows)
{
  SummaryTable table;
  // The type column is as wide as its longest entry.
  std::size_t typeWidth =
      std::max(labels.columns[0].GetLengthInChar(), labels.bilan.GetLengthInChar());
  for (const QENReportByType* r : rows)
    typeWidth = std::max(typeWidth, r->GetTyp().GetLengthInChar());
  labels.columns[0].Resize(typeWidth);
  labels.bilan.Resize(typeWidth);

  std::vector<long long> values(rows.size() * kCountColumns);
  for (std::size_t i = 0; i < rows.size(); ++i) {
    long long* v = &values[i * kCountColumns];
    RowValues(*rows[i], v);
    for (int c = 0; c < kCountColumns; ++c) table.totals[c] += v[c];
  }
  // A count column is as wide as its total or its header. Counts are never negative in a normal
  // run, so no row is wider than its total; a negative count (a caller's error) widens the
  // column to what is printed, so that the table stays aligned.
  std::size_t widths[kColumns];
  widths[0] = typeWidth;
  for (int c = 0; c < kCountColumns; ++c) {
    std::size_t w =
        std::max(labels.columns[c + 1].GetLengthInChar(), DecimalLength(table.totals[c]));
    for (std::size_t i = 0; i < rows.size(); ++i)
      if (values[i * kCountColumns + c] < 0)
        w = std::max(w, DecimalLength(values[i * kCountColumns + c]));
    widths[c + 1] = w;
    labels.columns[c + 1].Resize(w);
  }
  std::size_t W = 0;
  for (std::size_t w : widths) W += w + 3;
  std::string rule(" ");
  rule.append(W - 1, '-');
  rule += '\n';

  std::string& out = table.text;
  auto addRow = [&](const QENUnicodeString& first, const long long* v) {
    out += "| ";
    out += first.Bytes();
    out += " | ";
    for (int c = 0; c < kCountColumns; ++c) {
      char num[32];
      const int n = std::snprintf(num, sizeof num, "%lld", v[c]);
      const std::size_t len = static_cast<std::size_t>(n);
      // A cell wider than its value is right-aligned with as many blanks as it needs.
      if (len < widths[c + 1]) out.append(widths[c + 1] - len, ' ');
      out.append(num, len);
      out += " | ";
    }
    out += '\n';
  };

  out += rule;
  out += "| ";
  for (const QENUnicodeString& h : labels.columns) {
    out += h.Bytes();
    out += " | ";
  }
  out += '\n';
  out += rule;
  for (std::size_t i = 0; i < rows.size(); ++i)
    addRow(TypeCell(*rows[i], typeWidth), &values[i * kCountColumns]);
  out += rule;
  addRow(labels.bilan, table.totals);
  out += '\n';
  out += rule;
  out += '\n';
  return table;
}

} // namespace

void QENReport::WriteSummaryHeading()
{
  if (_ListOfReportByType) {
    if (_ForeignInput == 1) {
      Write("===================================================== ");
      Write("\n\n\n");
    }
    if (_LayersWanted)
      WriteFormatted("%s%d\n\n\n", Label("QENReport.Msg.Layers").ConvertToChar(), _NbLayers);
    Write(Label("QENReport.Msg.Summary").ConvertToChar());
    Write("\n");
  }
  // The legend.
  Write("\n");
  for (int k = 2; k <= 7; ++k) {
    char key[32];
    std::snprintf(key, sizeof key, "QENReport.Msg.%d", k);
    Write(Label(key).ConvertToChar());
    Write("\n");
  }
}

std::string QENReport::FormatSummaryTable()
{
  if (!LoadCatalog()) return std::string();
  QENReportByType* join = nullptr;
  return FormatTable(SummaryLabelsOf(_impl->catalog), TableRows(_ListOfReportByType, join)).text;
}

void QENReport::WriteJoinResults(const QENReportByType& join)
{
  Write(Label("QENReport.Msg.Join").ConvertToChar());
  Write("\n\n");
  if (join.GetStatOk() != 0)
    WriteFormatted("%s%d", Label("QENReport.Msg.joinresult").ConvertToChar(), join.GetStatOk());
  const long long ko = static_cast<long long>(join.GetStatKoGeometry()) + join.GetStatKoTopology();
  // Kept for the run summary, since the join record is deleted after the summary is written.
  _joinRecorded = true;
  _joinOk = join.GetStatOk();
  _joinKo = ko;
  if (ko != 0) {
    WriteFormatted("%s%lld\n", Label("QENReport.Msg.joinresultKo").ConvertToChar(), ko);
    if (!_MessageEchecJoin.IsEmpty()) Write(_MessageEchecJoin.ConvertToChar());
  }
}

void QENReport::WriteTimes(const long long (&totals)[6])
{
  Write("\n\n");
  Write("\n====================================================== \n\n");
  const long long now = QENGetProcessClock();
  const double seconds = static_cast<double>(now - _RunClock) / 1000.0;
  _RunClock = now;
  QENDXStats* stats = QENDXStats::QENDXStatsCurrent;
  if (stats && stats->GetKTFToolsLevel() > 0)
    WriteFormatted("%s%lf\n", " CPU time in seconds : ", static_cast<double>(_CPU) / 1000.0);
  WriteFormatted("%s%lf\n", Label("QENReport.Msg.Time").ConvertToChar(), seconds);
  RecordGlobalResult(_ReportPath, totals);
  if (const QENDXMemoryManagement* memory = QENDXMemoryManagement::GetDXMemoryManagement())
    if (memory->MemoryWarningOccured())
      WriteFormatted("\n%s%lf", Label("QENReport.Msg.MemoryLow").ConvertToChar(), seconds);
}

void QENReport::WriteReport()
{
  QENGetTimes(_RunTimer, &_CPU, &_Elapsed);
  SortReport();

  if (LoadCatalog()) {
    WriteSummaryHeading();
    // The join record leaves the table: its results follow it.
    QENReportByType* join = nullptr;
    const std::vector<const QENReportByType*> rows = TableRows(_ListOfReportByType, join);
    if (join) {
      _ListOfReportByType->RemoveValue(join);
      RebuildIndex();
    }
    const SummaryTable table = FormatTable(SummaryLabelsOf(_impl->catalog), rows);
    Write(table.text.c_str());
    if (join) {
      WriteJoinResults(*join);
      delete join;
    }
    WriteTimes(table.totals);
  }

  if (_Stats && _Descriptor) _Stats->Write(_Descriptor);
  Flush();
}
