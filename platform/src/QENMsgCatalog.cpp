// QENMsgCatalog: catalogs found on the search path, parsed once and cached for the process.
#include "QENMsgCatalog.h"

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <mutex>
#include <shared_mutex>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include <dlfcn.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>

#include "QENEnvironment.h"
#include "QENMsg.h"
#include "QENMsgCatalogParser.h"

#ifndef KORVANE_CATALOG_DIR
#define KORVANE_CATALOG_DIR ""
#endif

// The immutable table of one catalog: key -> text.
class QENMsgCatalogTable
{
public:
  struct Hash
  {
    using is_transparent = void;
    std::size_t operator()(std::string_view s) const noexcept
    {
      return std::hash<std::string_view>()(s);
    }
  };
  std::unordered_map<std::string, QENUnicodeString, Hash, std::equal_to<>> texts;
  QENUnicodeString name;
};

namespace
{

struct CacheEntry
{
  std::shared_ptr<const QENMsgCatalogTable> table; // null: not found
  std::string searchPath;                          // the path tried when not found
  std::string error;
};

// Never destroyed: unload callbacks may still write catalog messages.
struct Cache
{
  std::shared_mutex mutex;
  std::unordered_map<std::string, CacheEntry, QENMsgCatalogTable::Hash, std::equal_to<>> entries;
};

Cache& TheCache()
{
  static Cache* c = new Cache;
  return *c;
}

// The installed directories a test set in their place (SetInstalledDirectoriesForTest).
std::atomic<const std::string*> g_installedForTest{nullptr};

// The installed catalog directories, ":"-separated: the one beside this library
// (<libdir>/../share/KorvaneServices/catalogs, so that an installation moved or made with
// `cmake --install --prefix` finds its catalogs), then the one the build was configured for.
const std::string& InstalledDirectories()
{
  if (const std::string* forTest = g_installedForTest.load(std::memory_order_acquire))
    return *forTest;
  static const std::string dirs = [] {
    std::string result;
    Dl_info info{};
    if (dladdr(reinterpret_cast<void*>(&InstalledDirectories), &info) && info.dli_fname) {
      std::string lib = info.dli_fname;
      const std::size_t slash = lib.rfind('/');
      if (slash != std::string::npos) {
        result = lib.substr(0, slash) + "/../share/KorvaneServices/catalogs";
        if (result.find(':') != std::string::npos) result.clear(); // would split wrongly
      }
    }
    const std::string configured = KORVANE_CATALOG_DIR;
    if (!configured.empty()) result += (result.empty() ? "" : ":") + configured;
    return result;
  }();
  return dirs;
}

// The directories searched, in order: QENMsgCatalogPath, then the installed directories. The
// variable is read afresh on every call (a changed path is searched at once); the string is built
// again only when its value changed since this thread's last call.
const std::string& CurrentSearchPath()
{
  thread_local std::string lastValue;
  thread_local bool lastSet = false;
  thread_local std::string path;
  std::string value;
  const bool set = QENReadEnv("QENMsgCatalogPath", value);
  const std::string& installed = InstalledDirectories();
  if (path.empty() || set != lastSet || value != lastValue ||
      std::string_view(path).substr(path.find('\n') + 1) != installed)
  {
    path = value;
    path += '\n'; // cannot occur in either part: keeps the two parts apart in the cache's memory
    path += installed;
    lastValue = std::move(value);
    lastSet = set;
  }
  return path;
}

void SplitDirectories(const std::string& list, std::vector<std::string>& dirs)
{
  std::size_t from = 0;
  while (from <= list.size()) {
    std::size_t colon = list.find(':', from);
    if (colon == std::string::npos) colon = list.size();
    if (colon > from) dirs.push_back(list.substr(from, colon - from));
    from = colon + 1;
  }
}

std::vector<std::string> Directories(const std::string& searchPath)
{
  std::vector<std::string> dirs;
  const std::size_t nl = searchPath.find('\n');
  SplitDirectories(searchPath.substr(0, nl), dirs);
  if (nl != std::string::npos) SplitDirectories(searchPath.substr(nl + 1), dirs);
  return dirs;
}

bool ValidName(std::string_view name)
{
  return !name.empty() && name.find('/') == std::string_view::npos &&
         name.find('\\') == std::string_view::npos && name.find("..") == std::string_view::npos &&
         name.find('\0') == std::string_view::npos;
}

// Outcome of reading one candidate file.
enum class ReadOutcome
{
  Read,   // bytes hold the file
  Absent, // definitely not there: no such file, a path part that is no directory, or not a
          // regular file (a directory or a device named like a catalog)
  Failed  // could not be read now (permissions, descriptors, interrupted, I/O error): try again
};

// Reads a regular file without blocking on a FIFO and without exceptions; reason receives the
// system's text for a failure.
ReadOutcome ReadFile(const std::string& path, std::string& bytes, std::string& reason)
{
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    const int e = errno;
    if (e == ENOENT || e == ENOTDIR) return ReadOutcome::Absent;
    reason = std::strerror(e);
    return ReadOutcome::Failed;
  }
  struct stat st
  {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return ReadOutcome::Absent;
  }
  bytes.clear();
  char chunk[65536];
  for (;;) {
    const ssize_t n = ::read(fd, chunk, sizeof chunk);
    if (n > 0) {
      bytes.append(chunk, static_cast<std::size_t>(n));
      continue;
    }
    if (n == 0) break;
    if (errno == EINTR) continue;
    reason = std::strerror(errno);
    ::close(fd);
    return ReadOutcome::Failed;
  }
  ::close(fd);
  return ReadOutcome::Read;
}

// The catalog from the first directory that has it. transient is set when some directory could
// not be read now: a catalog not found then is not remembered as missing.
CacheEntry LoadFromDisk(const std::string& name, const std::string& searchPath, bool& transient)
{
  CacheEntry entry;
  entry.searchPath = searchPath;
  transient = false;
  std::string tried;
  std::string failures;
  for (const std::string& dir : Directories(searchPath)) {
    const std::string file = dir + "/" + name + ".msg";
    std::string bytes;
    std::string reason;
    const ReadOutcome outcome = ReadFile(file, bytes, reason);
    if (outcome != ReadOutcome::Read) {
      if (!tried.empty()) tried += ':';
      tried += dir;
      if (outcome == ReadOutcome::Failed) {
        transient = true;
        failures += "; " + file + ": " + reason;
      }
      continue;
    }
    QENMsgCatalogParseResult parsed = QENParseMsgCatalog(bytes);
    for (const QENMsgCatalogSkippedLine& s : parsed.skipped)
      std::fprintf(stderr, "QENMsgCatalog: %s:%d: line skipped: %s\n", file.c_str(), s.line,
                   s.reason.c_str());
    auto table = std::make_shared<QENMsgCatalogTable>();
    table->name = QENUnicodeString(std::string_view(name));
    table->texts.reserve(parsed.entries.size());
    for (auto& [key, text] : parsed.entries)
      table->texts.emplace(std::move(key), QENUnicodeString(std::string_view(text)));
    entry.table = std::move(table);
    return entry;
  }
  entry.error = "catalog \"" + name + "\" not found (" + name +
                ".msg searched in: " + (tried.empty() ? "no directory" : tried) + ")" + failures;
  return entry;
}

} // namespace

QENMsgCatalog::QENMsgCatalog() = default;
QENMsgCatalog::QENMsgCatalog(const QENMsgCatalog&) = default;
QENMsgCatalog& QENMsgCatalog::operator=(const QENMsgCatalog&) = default;
QENMsgCatalog::~QENMsgCatalog() = default;

int QENMsgCatalog::LoadMsgCatalog(const char* name)
{
  _table.reset();
  const std::string_view key = name ? std::string_view(name) : std::string_view();
  _name.Clear();
  if (!ValidName(key)) {
    _name = QENUnicodeString(key);
    _error =
        QENUnicodeString(std::string_view("invalid catalog name \"" + std::string(key) + "\""));
    return 0;
  }
  Cache& cache = TheCache();
  std::string searchPath; // built only when the catalog is not loaded yet
  {
    std::shared_lock<std::shared_mutex> lock(cache.mutex);
    const auto it = cache.entries.find(key);
    if (it != cache.entries.end()) {
      if (it->second.table) {
        _table = it->second.table;
        if (!_error.IsEmpty()) _error.Clear();
        return 1;
      }
      searchPath = CurrentSearchPath();
      if (it->second.searchPath == searchPath) {
        _name = QENUnicodeString(key);
        _error = QENUnicodeString(std::string_view(it->second.error));
        return 0;
      }
    }
  }
  if (searchPath.empty()) searchPath = CurrentSearchPath();
  // Parsed outside the lock; when two threads race, the first table stored wins and both use it.
  bool transient = false;
  CacheEntry fresh = LoadFromDisk(std::string(key), searchPath, transient);
  if (!fresh.table && transient) { // not remembered: the next load tries again
    _name = QENUnicodeString(key);
    _error = QENUnicodeString(std::string_view(fresh.error));
    return 0;
  }
  std::unique_lock<std::shared_mutex> lock(cache.mutex);
  auto it = cache.entries.find(key);
  if (it == cache.entries.end()) it = cache.entries.emplace(std::string(key), CacheEntry()).first;
  CacheEntry& slot = it->second;
  if (!slot.table) slot = std::move(fresh);
  _table = slot.table;
  if (!_table) _name = QENUnicodeString(key);
  _error = _table ? QENUnicodeString() : QENUnicodeString(std::string_view(slot.error));
  return _table ? 1 : 0;
}

const QENUnicodeString& QENMsgCatalog::GetCatalogMsg(const char* key) const
{
  static const QENUnicodeString empty;
  if (!_table || !key) return empty;
  const auto it = _table->texts.find(std::string_view(key));
  return it == _table->texts.end() ? empty : it->second;
}

int QENMsgCatalog::HasKey(const char* key) const
{
  return _table && key && _table->texts.find(std::string_view(key)) != _table->texts.end() ? 1 : 0;
}

const QENUnicodeString& QENMsgCatalog::GetCatalogName() const noexcept
{
  return _table ? _table->name : _name;
}

void QENMsgCatalog::UnloadMsgCatalog() noexcept
{
  _table.reset();
  _name.Clear();
}

QENUnicodeString QENMsgCatalog::BuildMessage(const char* catalog, const char* key,
                                             const QENUnicodeString* parameters, int count,
                                             const QENUnicodeString& defaultText)
{
  QENMsgCatalog cat;
  if (catalog && key && cat.LoadMsgCatalog(catalog)) {
    const auto it =
        cat._table->texts.find(std::string_view(key)); // one lookup for presence and text
    if (it != cat._table->texts.end()) return QENMsg::BuildMessage(it->second, parameters, count);
  }
  return QENMsg::BuildMessage(defaultText, parameters, count);
}

void QENMsgCatalog::SetInstalledDirectoriesForTest(const char* directories)
{
  // Earlier values are kept (never freed): a thread may still read one.
  g_installedForTest.store(directories ? new std::string(directories) : nullptr,
                           std::memory_order_release);
  ResetCacheForTest();
}

void QENMsgCatalog::ResetCacheForTest()
{
  Cache& cache = TheCache();
  std::unique_lock<std::shared_mutex> lock(cache.mutex);
  cache.entries.clear();
}
