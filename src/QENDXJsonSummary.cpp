// QENDXJsonSummary: the run summary's JSON form, its reader and the replacing file writer.
#include "QENDXJsonSummary.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fstream>
#include <limits>

#include <nlohmann/json.hpp>

#include "QENDXAnnotationSetVP.h"
#include "QENDXGvp.h"
#include "QENDXMemoryManagement.h"
#include "QENDXStats.h"
#include "QENEnvironment.h"
#include "QENReport.h"

namespace
{

using Json = nlohmann::ordered_json;

// Summaries are small; anything larger than this is not one.
constexpr std::uintmax_t kMaxSummaryBytes = 64u << 20;

// The measures of the largest-error slots: geometric (QENDXGvp, eight slots) and annotation
// (QENDXAnnotationSetVP; slot 6 is not used).
struct Measure
{
  const char* name;
  const char* unit;
};
// Indexed by the slot number of GetLastMaxError, so the rows must stay in the order of those
// slots.
constexpr Measure kGvpMeasures[QENDXGvp::NbMaxErrors] = {
    {"centroidDistance", "mm"},     {"volumeError", "%"},   {"areaError", "%"},
    {"copsDistance", "mm"},         {"lengthError", "%"},   {"shellCentroidDistance", "mm"},
    {"wireCentroidDistance", "mm"}, {"shellAreaError", "%"}};
constexpr Measure kAvpMeasures[QENDXAnnotationSetVP::MaxErrorSlots] = {
    {"lengthError", "mm"},
    {"centroidDistance", "mm"},
    {"areaError", "%"},
    {"faceCentroidDistance", "mm"},
    {"affectedGeometryError", "%"},
    {"semanticAffectedGeometryError", "%"},
    {"unused", ""}};

// These names are the JSON member names as well, used by both the writer and the reader; changing
// one makes existing summaries unreadable.
constexpr const char* kCountNames[8] = {
    "ok",          "koGeometry",       "koTopology",     "degenerated",
    "unsupported", "unsupportedChild", "outOfModelSize", "invalid"};

// The counter i (in kCountNames order) of c, for a const or a non-const c.
template <class C>
auto CountSlots(C& c, int i) noexcept
{
  // The pointer type is taken from c itself, so a const Counts yields pointers to const and one
  // template serves reading and writing. The slot order must match kCountNames, or counts would be
  // stored under the wrong names.
  decltype(&c.ok)
      const slots[8] = {&c.ok,          &c.koGeometry,       &c.koTopology,     &c.degenerated,
                        &c.unsupported, &c.unsupportedChild, &c.outOfModelSize, &c.invalid};
  return slots[i];
}

Json CountsToJson(const QENDXJsonSummary::Counts& c)
{
  Json j = Json::object();
  for (int i = 0; i < 8; ++i) j[kCountNames[i]] = *CountSlots(c, i);
  return j;
}

// JSON has no form for NaN or infinity, so both are written as null. Reader::Real turns null back
// into NaN, which means an infinity does not survive a round trip.
Json Number(double v) { return std::isfinite(v) ? Json(v) : Json(nullptr); }

// Reading: every accessor names the member it failed on.
class Reader
{
public:
  // Keeps a reference to the caller's error string, which must outlive the reader. Callers stop at
  // the first failure, so the string describes that one.
  explicit Reader(std::string& error) : _error(error) {}

  // Returns a pointer into the document, valid only while the document lives and is not changed. A
  // missing member and a parent that is not an object both give null, with different messages.
  const Json* Member(const Json& object, const char* name, const std::string& where)
  {
    if (!object.is_object()) return Fail(where, "is not an object");
    const auto it = object.find(name);
    if (it == object.end()) return Fail(Path(where, name), "is missing");
    return &*it;
  }
  bool String(const Json& object, const char* name, const std::string& where, std::string& out)
  {
    const Json* v = Member(object, name, where);
    if (!v) return false;
    // Fail returns null, so comparing it with nullptr gives false: the message is set and the
    // failure returned in one expression.
    if (!v->is_string()) return Fail(Path(where, name), "is not a string") != nullptr;
    out = v->get<std::string>();
    return true;
  }
  bool Integer(const Json& object, const char* name, const std::string& where, std::int64_t& out)
  {
    const Json* v = Member(object, name, where);
    if (!v) return false;
    if (!v->is_number_integer()) return Fail(Path(where, name), "is not an integer") != nullptr;
    out = v->get<std::int64_t>();
    return true;
  }
  bool Status(const Json& object, const char* name, const std::string& where, int& out)
  {
    std::int64_t v = 0;
    if (!Integer(object, name, where, v)) return false;
    // The range is tested on the 64-bit value, before narrowing; otherwise a large number could be
    // cut down to an accepted status.
    if (v < -1 || v > 1) return Fail(Path(where, name), "is not -1, 0 or 1") != nullptr;
    out = static_cast<int>(v);
    return true;
  }
  bool Real(const Json& object, const char* name, const std::string& where, double& out)
  {
    const Json* v = Member(object, name, where);
    if (!v) return false;
    // Null is a valid real here, the counterpart of what Number writes; a missing member is still
    // an error.
    if (v->is_null()) {
      out = std::numeric_limits<double>::quiet_NaN();
      return true;
    }
    if (!v->is_number()) return Fail(Path(where, name), "is not a number") != nullptr;
    out = v->get<double>();
    return true;
  }
  bool Boolean(const Json& object, const char* name, const std::string& where, bool& out)
  {
    const Json* v = Member(object, name, where);
    if (!v) return false;
    if (!v->is_boolean()) return Fail(Path(where, name), "is not true or false") != nullptr;
    out = v->get<bool>();
    return true;
  }
  // An empty array is accepted. Null is returned both for a missing member and for one of another
  // type, so callers need a single test.
  const Json* Array(const Json& object, const char* name, const std::string& where)
  {
    const Json* v = Member(object, name, where);
    if (v && !v->is_array()) return Fail(Path(where, name), "is not an array");
    return v;
  }
  // Requires all eight counters. On failure the earlier slots of out are already overwritten, so
  // callers pass a local object and discard it.
  bool Counts(const Json& object, const char* name, const std::string& where,
              QENDXJsonSummary::Counts& out)
  {
    const Json* v = Member(object, name, where);
    if (!v) return false;
    const std::string here = Path(where, name);
    // Counts beyond the integers a JSON number holds exactly are refused: the readers add them
    // up (columns, rows, the totals of a batch) in 64 bits.
    constexpr std::int64_t kLargest = (std::int64_t(1) << 53) - 1;
    for (int i = 0; i < 8; ++i) {
      std::int64_t& slot = *CountSlots(out, i);
      const Json* count = Member(*v, kCountNames[i], here);
      if (!count) return false;
      // The parser stores non-negative integers as unsigned, and one above the signed 64-bit
      // maximum would turn negative if read as signed, so each kind is compared in its own type.
      // Values that are not integers pass this test and are refused by Integer below with its own
      // message. With the limit at 9007199254740991, 1024 such counts can still be added in 64
      // bits.
      if (count->is_number_integer() &&
          (count->is_number_unsigned() ? count->get<std::uint64_t>() > std::uint64_t(kLargest)
                                       : count->get<std::int64_t>() < -kLargest))
        return Fail(Path(here, kCountNames[i]), "is out of range") != nullptr;
      if (!Integer(*v, kCountNames[i], here, slot)) return false;
    }
    return true;
  }
  // Builds the dotted location used in messages: Index("types", 2), then "counts", then "ok" gives
  // types[2].counts.ok. An empty where stands for the top level and adds no leading dot.
  static std::string Path(const std::string& where, const std::string& name)
  {
    return where.empty() ? name : where + "." + name;
  }
  static std::string Index(const std::string& where, std::size_t i)
  {
    return where + "[" + std::to_string(i) + "]";
  }
  // The return value is always null, so methods returning a pointer can return the call directly.
  const Json* Fail(const std::string& where, const char* what)
  {
    _error = "member \"" + (where.empty() ? std::string("(top)") : where) + "\" " + what;
    return nullptr;
  }

private:
  std::string& _error;
};

std::string SystemReason(int error) { return std::strerror(error); }

} // namespace

QENDXJsonSummary::Counts& QENDXJsonSummary::Counts::operator+=(const Counts& o) noexcept
{
  // Both operands go through CountSlots, so a counter added to that table is summed here without
  // further change, provided the loop bounds follow.
  for (int i = 0; i < 8; ++i) *CountSlots(*this, i) += *CountSlots(o, i);
  return *this;
}

// Folds eight counters into six columns without losing any: ok 10, geometry 2, topology 1,
// unsupported 3, unsupported child 4, out of size 0, degenerated 5, invalid 1 become {10, 3, 7, 0,
// 5, 1}, and both sets add up to 26.
std::array<std::int64_t, 6> QENDXJsonSummary::Columns(const Counts& c) noexcept
{
  return {c.ok,
          c.koGeometry + c.koTopology,
          c.unsupported + c.unsupportedChild,
          c.outOfModelSize,
          c.degenerated,
          c.invalid};
}

// Takes milliseconds since the Unix epoch and writes them in UTC whatever the local time zone:
// 1500 gives 1970-01-01T00:00:01.500Z.
std::string QENDXJsonSummary::FormatTime(std::int64_t ms)
{
  const std::time_t seconds = static_cast<std::time_t>(ms / 1000);
  std::tm utc{};
  // The reentrant form fills a local structure, so threads formatting times at once do not share a
  // buffer.
  gmtime_r(&seconds, &utc);
  char text[96];
  std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d.%03dZ", utc.tm_year + 1900,
                utc.tm_mon + 1, utc.tm_mday, utc.tm_hour, utc.tm_min, utc.tm_sec,
                static_cast<int>(ms % 1000));
  return text;
}

std::string QENDXJsonSummary::ToJson() const
{
  // The ordered JSON type keeps members in insertion order, so the order of these assignments is
  // the order in the file. FromJson looks members up by name and does not depend on it.
  Json j = Json::object();
  j["format"] = Format;
  j["schemaVersion"] = schemaVersion;
  j["reportPath"] = reportPath;
  j["input"] = input;
  j["output"] = output;
  j["startTime"] = startTime;
  j["endTime"] = endTime;
  j["elapsedSeconds"] = Number(elapsedSeconds);
  Json list = Json::array();
  for (const TypeCounts& t : types)
    list.push_back(Json{{"type", t.type}, {"counts", CountsToJson(t.counts)}});
  j["types"] = std::move(list);
  j["totals"] = CountsToJson(totals);
  // Null records that there was no join, which differs from a join with zero ok and zero ko; the
  // reader sets hasJoin from this.
  j["join"] = hasJoin ? Json{{"ok", joinOk}, {"ko", joinKo}} : Json(nullptr);
  j["statuses"] = Json{{"conversion", statuses.conversion},
                       {"global", statuses.global},
                       {"GVP", statuses.gvp},
                       {"AVP", statuses.avp},
                       {"TVP", statuses.tvp},
                       {"UDA", statuses.uda},
                       {"COMP", statuses.comp}};
  Json errors = Json::array();
  for (const LargestError& e : largestErrors)
    errors.push_back(Json{{"property", e.property},
                          {"measure", e.measure},
                          {"unit", e.unit},
                          {"element", e.element},
                          {"value", Number(e.value)}});
  j["largestErrors"] = std::move(errors);
  j["memoryWarning"] = memoryWarning;
  // The flag decides whether timers and peak memory are written at all. Without it the member is
  // still present, as null, because the reader treats a missing member as an error.
  if (statistics) {
    Json timerList = Json::array();
    for (const Timer& t : timers)
      timerList.push_back(Json{{"index", t.index},
                               {"label", t.label},
                               {"seconds", Number(t.seconds)},
                               {"recoverySeconds", Number(t.recoverySeconds)},
                               {"state", t.state}});
    j["statistics"] = Json{{"timers", std::move(timerList)}, {"peakMemory", peakMemory}};
  } else {
    j["statistics"] = nullptr;
  }
  // Names come from input models: bytes that are not UTF-8 become U+FFFD rather than failing.
  std::string text = j.dump(2, ' ', false, Json::error_handler_t::replace);
  text += '\n';
  return text;
}

// Checks go from the general to the particular: valid JSON, the format mark, the schema version,
// then each member. Everything is gathered in a local summary, and any failure returns
// E_INVALIDARG with the reason in error.
HRESULT QENDXJsonSummary::FromJson(const std::string& text, QENDXJsonSummary& out,
                                   std::string& error)
{
  // With exceptions switched off, a syntax error yields a discarded value, which is tested next.
  const Json j = Json::parse(text, nullptr, false);
  if (j.is_discarded()) {
    error = "not a JSON document (truncated or malformed)";
    return E_INVALIDARG;
  }
  Reader r(error);
  QENDXJsonSummary s;
  std::string format;
  // The order of the tests matters: the const operator[] must not be used on an absent key, and
  // get<std::string> throws on another type, so each test guards the one after it.
  if (!j.is_object() || !j.contains("format") || !j["format"].is_string() ||
      j["format"].get<std::string>() != Format)
  {
    error = std::string("not a run summary (no \"format\": \"") + Format + "\")";
    return E_INVALIDARG;
  }
  std::int64_t version = 0;
  if (!r.Integer(j, "schemaVersion", "", version)) return E_INVALIDARG;
  // A newer version is refused before the remaining members are read, so the user is told about
  // the version and not about some member whose form has changed.
  if (version > SchemaVersion) {
    error = "schema version " + std::to_string(version) + " is newer than version " +
            std::to_string(SchemaVersion) + ", the newest this program reads";
    return E_INVALIDARG;
  }
  if (version < 1) {
    error = "schema version " + std::to_string(version) + " is not a valid version";
    return E_INVALIDARG;
  }
  s.schemaVersion = static_cast<int>(version);
  // The || chain stops at the first failing member, leaving its message in error.
  if (!r.String(j, "reportPath", "", s.reportPath) || !r.String(j, "input", "", s.input) ||
      !r.String(j, "output", "", s.output) || !r.String(j, "startTime", "", s.startTime) ||
      !r.String(j, "endTime", "", s.endTime) || !r.Real(j, "elapsedSeconds", "", s.elapsedSeconds))
    return E_INVALIDARG;
  // An empty list is valid, but the member itself must exist.
  const Json* types = r.Array(j, "types", "");
  if (!types) return E_INVALIDARG;
  s.types.reserve(types->size());
  for (std::size_t i = 0; i < types->size(); ++i) {
    const std::string where = Reader::Index("types", i);
    TypeCounts t;
    if (!r.String((*types)[i], "type", where, t.type) ||
        !r.Counts((*types)[i], "counts", where, t.counts))
      return E_INVALIDARG;
    s.types.push_back(std::move(t));
  }
  // The totals are read as stored and are not compared with the sum over the types.
  if (!r.Counts(j, "totals", "", s.totals)) return E_INVALIDARG;
  const Json* join = r.Member(j, "join", "");
  if (!join) return E_INVALIDARG;
  if (!join->is_null()) {
    s.hasJoin = true;
    if (!r.Integer(*join, "ok", "join", s.joinOk) || !r.Integer(*join, "ko", "join", s.joinKo))
      return E_INVALIDARG;
  }
  const Json* st = r.Member(j, "statuses", "");
  // st is tested first because the calls after it dereference the pointer.
  if (!st || !r.Status(*st, "conversion", "statuses", s.statuses.conversion) ||
      !r.Status(*st, "global", "statuses", s.statuses.global) ||
      !r.Status(*st, "GVP", "statuses", s.statuses.gvp) ||
      !r.Status(*st, "AVP", "statuses", s.statuses.avp) ||
      !r.Status(*st, "TVP", "statuses", s.statuses.tvp) ||
      !r.Status(*st, "UDA", "statuses", s.statuses.uda) ||
      !r.Status(*st, "COMP", "statuses", s.statuses.comp))
    return E_INVALIDARG;
  const Json* errors = r.Array(j, "largestErrors", "");
  if (!errors) return E_INVALIDARG;
  for (std::size_t i = 0; i < errors->size(); ++i) {
    const std::string where = Reader::Index("largestErrors", i);
    const Json& e = (*errors)[i];
    LargestError le;
    if (!r.String(e, "property", where, le.property) ||
        !r.String(e, "measure", where, le.measure) || !r.String(e, "unit", where, le.unit) ||
        !r.String(e, "element", where, le.element) || !r.Real(e, "value", where, le.value))
      return E_INVALIDARG;
    s.largestErrors.push_back(std::move(le));
  }
  if (!r.Boolean(j, "memoryWarning", "", s.memoryWarning)) return E_INVALIDARG;
  const Json* stats = r.Member(j, "statistics", "");
  if (!stats) return E_INVALIDARG;
  // As with join, null means absent: the flag and the timers are set only when an object was
  // written.
  if (!stats->is_null()) {
    s.statistics = true;
    const Json* timers = r.Array(*stats, "timers", "statistics");
    if (!timers || !r.Integer(*stats, "peakMemory", "statistics", s.peakMemory))
      return E_INVALIDARG;
    for (std::size_t i = 0; i < timers->size(); ++i) {
      const std::string where = Reader::Index("statistics.timers", i);
      const Json& t = (*timers)[i];
      Timer timer;
      std::int64_t index = 0;
      if (!r.Integer(t, "index", where, index) || !r.String(t, "label", where, timer.label) ||
          !r.Real(t, "seconds", where, timer.seconds) ||
          !r.Real(t, "recoverySeconds", where, timer.recoverySeconds) ||
          !r.String(t, "state", where, timer.state))
        return E_INVALIDARG;
      timer.index = static_cast<int>(index);
      s.timers.push_back(std::move(timer));
    }
  }
  // The only assignment to out, so a caller's summary keeps its old content after any failure.
  out = std::move(s);
  return S_OK;
}

HRESULT QENDXJsonSummary::ReadFile(const std::string& path, QENDXJsonSummary& out,
                                   std::string& error)
{
  struct stat st
  {};
  // The file is examined before it is opened: opening a named pipe could block, and the size
  // decides how much memory is reserved below.
  if (::stat(path.c_str(), &st) != 0) {
    error = "cannot read " + path + ": " + SystemReason(errno);
    return E_FAIL;
  }
  if (!S_ISREG(st.st_mode)) {
    error = "cannot read " + path + ": not a regular file";
    return E_FAIL;
  }
  // Tested before the allocation, so an oversized file does not cost its size in memory. The limit
  // is 64 MiB, and a file of exactly that size is accepted.
  if (static_cast<std::uintmax_t>(st.st_size) > kMaxSummaryBytes) {
    error = path + ": larger than a run summary can be (" + std::to_string(kMaxSummaryBytes) +
            " bytes)";
    return E_INVALIDARG;
  }
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    error = "cannot read " + path + ": " + SystemReason(errno);
    return E_FAIL;
  }
  std::string text(static_cast<std::size_t>(st.st_size), '\0');
  in.read(text.data(), static_cast<std::streamsize>(text.size()));
  // Fewer bytes than the size seen by stat means a read error or a file shortened meanwhile;
  // parsing the zero-filled remainder would give a misleading syntax message.
  if (in.gcount() != static_cast<std::streamsize>(text.size())) {
    error = "cannot read " + path + ": short read";
    return E_FAIL;
  }
  const HRESULT hr = FromJson(text, out, error);
  // FromJson does not know the path, so it is put in front of its message here.
  if (hr != S_OK) error = path + ": " + error;
  return hr;
}

HRESULT QENDXJsonSummary::WriteFile(const std::string& path, std::string& error) const
{
  return ReplaceFileContent(path, ToJson(), error);
}

// Writes a temporary file completely and then renames it over path. Readers see either the old
// content or the new, and a failure before the rename leaves the old file as it was.
HRESULT QENDXJsonSummary::ReplaceFileContent(const std::string& path, const std::string& content,
                                             std::string& error)
{
  static std::atomic<unsigned> counter{0};
  // The process id separates processes and the atomic counter separates calls and threads within
  // one. Placing the file beside the target keeps both on one file system, which rename requires.
  const std::string temporary =
      path + ".tmp." + std::to_string(::getpid()) + "." + std::to_string(counter.fetch_add(1));
  // Created afresh (never an existing file or link followed), with the umask's permissions.
  const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  if (fd < 0) {
    error = "cannot write " + path + ": " + SystemReason(errno);
    return E_FAIL;
  }
  // Holds the first errno met, and 0 while all is well. Later steps run only while it is 0, except
  // the close, which must happen in either case.
  int failure = 0;
  struct stat old
  {};
  // A replacement would otherwise take the umask's permissions, so those of an existing regular
  // file are copied. A missing target is not an error: the new file keeps the mode it was created
  // with.
  if (::stat(path.c_str(), &old) == 0 && S_ISREG(old.st_mode) &&
      ::fchmod(fd, old.st_mode & 07777) != 0)
    failure = errno;
  std::size_t done = 0;
  while (!failure && done < content.size()) {
    // write may accept only part of the data, so done advances by what was taken: 100 bytes with
    // 60 accepted leaves 40 for the next turn. Empty content skips the loop and produces an empty
    // file.
    const ssize_t n = ::write(fd, content.data() + done, content.size() - done);
    if (n < 0) {
      // A signal interrupted the call before anything was written, so the same bytes are tried
      // again.
      if (errno == EINTR) continue;
      failure = errno;
    } else {
      done += static_cast<std::size_t>(n);
    }
  }
  // The data is flushed to storage before the rename; in the other order a crash could leave the
  // final name on incomplete content.
  if (!failure && ::fsync(fd) != 0) failure = errno;
  // Some file systems report a delayed write error only at close, so its result counts, but it
  // does not replace an earlier cause.
  if (::close(fd) != 0 && !failure) failure = errno;
  if (!failure && ::rename(temporary.c_str(), path.c_str()) != 0) failure = errno;
  if (failure) {
    ::unlink(temporary.c_str());
    // Uses the saved code, because unlink may have changed errno.
    error = "cannot write " + path + ": " + SystemReason(failure);
    return E_FAIL;
  }
  return S_OK;
}

bool QENDXJsonSummary::IsWanted()
{
  // An unset variable means no. Only the exact text 0 switches the summary off; 1, no and 00 all
  // switch it on.
  const char* v = QENGetEnv("QENDXJsonSummary");
  return v && std::strcmp(v, "0") != 0;
}

QENDXJsonSummary QENDXJsonSummary::Collect(const QENReport& report)
{
  QENDXJsonSummary s;
  QENUnicodeString path;
  report.GetReportPath(path);
  s.reportPath = path.Bytes();
  s.input = report.GetInputName().Bytes();
  s.output = report.GetOutputName().Bytes();
  // The clock is read once, so endTime and elapsedSeconds describe the same instant.
  const std::int64_t now = std::chrono::duration_cast<std::chrono::milliseconds>(
                               std::chrono::system_clock::now().time_since_epoch())
                               .count();
  s.startTime = FormatTime(report.GetStartTimeMs());
  s.endTime = FormatTime(now);
  s.elapsedSeconds = static_cast<double>(now - report.GetStartTimeMs()) / 1000.0;

  std::int64_t joinOk = 0, joinKo = 0;
  // The join counts come from one of two places: the report's stored results or, when those are
  // not available, the join record met in the loop below.
  s.hasJoin = report.GetJoinResults(joinOk, joinKo);
  if (const QENListPtrQENReportByType* list = report.GetTypeRecords()) {
    // This list is indexed from 1 to Size() inclusive, and entries may be null.
    for (int i = 1; i <= list->Size(); ++i) {
      const QENReportByType* r = (*list)[i];
      if (!r) continue;
      // The join record is left out of both types and totals, even when its figures are not
      // needed, so joins are not counted as elements.
      if (r->GetTyp().View() == QENReport::JoinType) {
        if (!s.hasJoin) { // the summary table was not written: the join record is still here
          s.hasJoin = true;
          joinOk = r->GetStatOk();
          // The cast comes before the addition so that the sum is formed in 64 bits.
          joinKo = static_cast<std::int64_t>(r->GetStatKoGeometry()) + r->GetStatKoTopology();
        }
        continue;
      }
      TypeCounts t;
      t.type = r->GetTyp().Bytes();
      // Positional initialisation: the order must be that of the fields in Counts, since a swap
      // would compile and mislabel the figures.
      t.counts = {r->GetStatOk(),           r->GetStatKoGeometry(),  r->GetStatKoTopology(),
                  r->GetStatDeg(),          r->GetStatUnsupported(), r->GetStatUnsupportedChild(),
                  r->GetStatOutModelSize(), r->GetStatInvalide()};
      // The totals are built from the records kept in types, so the two agree in a collected
      // summary.
      s.totals += t.counts;
      s.types.push_back(std::move(t));
    }
  }
  s.joinOk = joinOk;
  s.joinKo = joinKo;

  // Starts at -1, which Reader::Status accepts, so the summary stays readable if the call leaves
  // the value alone.
  std::int32_t conversion = -1;
  report.GetConversionStatus(conversion);
  s.statuses = {conversion,
                QENReport::GetGlobalVPStatus(),
                QENReport::GetGVPStatus(),
                QENReport::GetAVPStatus(),
                QENReport::GetTVPStatus(),
                QENReport::GetUDAStatus(),
                QENReport::GetCOMPStatus()};

  QENUnicodeString gvpNames[QENDXGvp::NbMaxErrors];
  double gvpValues[QENDXGvp::NbMaxErrors] = {};
  QENDXGvp::GetLastMaxError(gvpNames, gvpValues);
  // An empty element name marks a slot without an error, and it is skipped. The names, values and
  // measures are three parallel arrays joined by i.
  for (int i = 0; i < QENDXGvp::NbMaxErrors; ++i)
    if (!gvpNames[i].IsEmpty())
      s.largestErrors.push_back(
          {"GVP", kGvpMeasures[i].name, kGvpMeasures[i].unit, gvpNames[i].Bytes(), gvpValues[i]});
  QENUnicodeString avpNames[QENDXAnnotationSetVP::MaxErrorSlots];
  double avpValues[QENDXAnnotationSetVP::MaxErrorSlots] = {};
  QENDXAnnotationSetVP::GetLastMaxError(avpNames, avpValues);
  // The bound stops one short of the slot count to leave out the last, unused slot.
  for (int i = 0; i + 1 < QENDXAnnotationSetVP::MaxErrorSlots; ++i)
    if (!avpNames[i].IsEmpty())
      s.largestErrors.push_back(
          {"AVP", kAvpMeasures[i].name, kAvpMeasures[i].unit, avpNames[i].Bytes(), avpValues[i]});

  // Without a memory manager the flag keeps its default.
  if (const QENDXMemoryManagement* memory = QENDXMemoryManagement::GetDXMemoryManagement())
    s.memoryWarning = memory->MemoryWarningOccured() != 0;

  if (const QENDXStats* stats = report.GetStats()) {
    s.statistics = true;
    s.peakMemory = stats->GetPeakMemory();
    for (int i = 0; i < QENDXStats::NbTimers; ++i) {
      const std::uint16_t state = stats->GetTimerState(i);
      // Skipped timers leave gaps, which is why each entry carries its own index: if only timers 0
      // and 3 ran, the list has two entries with indexes 0 and 3.
      if (state == QENDXStats::TimerNeverStarted) continue;
      std::string label = QENDXStats::GetTimerLabel(i);
      const std::size_t first = label.find_first_not_of(' ');
      // Strips the padding spaces from both ends, so "  Read " becomes "Read". A label made only
      // of spaces is erased whole, and the loop below then has nothing to do.
      label.erase(0, first == std::string::npos ? label.size() : first);
      while (!label.empty() && label.back() == ' ') label.pop_back();
      // The state travels as a word, so readers of the file do not depend on the numeric
      // constants; a state that is neither running nor incoherent is written as stopped.
      s.timers.push_back({i, std::move(label), stats->GetTimerSeconds(i),
                          stats->GetRattrapTimerSeconds(i),
                          state == QENDXStats::TimerRunning      ? "running"
                          : state == QENDXStats::TimerIncoherent ? "incoherent"
                                                                 : "stopped"});
    }
  }
  return s;
}
