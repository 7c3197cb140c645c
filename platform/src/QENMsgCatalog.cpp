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
  QENUnicodeString language; // the language of the file found first; empty for the default one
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
  // The languages of the process, most wanted first ("fr_FR", "fr"); chosen at the first load
  // from disk and kept until ResetCacheForTest.
  bool languagesChosen = false;
  std::vector<std::string> languages;
};

// Told of each catalog read from disk (SetLoadTraceFunction).
std::atomic<void (*)(const char*)> g_loadTrace{nullptr};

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
  // Never destroyed: catalogs may still be loaded from unload callbacks and static destructors.
  static const std::string* const dirs = new std::string([] {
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
  }());
  return *dirs;
}

// The directories searched, in order: QENMsgCatalogPath, then the installed directories. The
// variable is read afresh on every call (a changed path is searched at once). Built into a plain
// value, not kept in thread-local state: loads also run from unload callbacks, after the thread's
// own thread-local objects are destroyed, and the caller keeps its own copy in any case.
std::string CurrentSearchPath()
{
  std::string path;
  QENReadEnv("QENMsgCatalogPath", path);
  path += '\n'; // cannot occur in either part: keeps the two parts apart in the cache's memory
  path += InstalledDirectories();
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

// ---- language choice ----------------------------------------------------------------------------

// Longest variable value looked at; a longer one is no language setting.
constexpr std::size_t kMaxLanguageValue = 1024;
// Most languages kept from a list (each with its country form, when given).
constexpr std::size_t kMaxLanguages = 16;

bool IsAsciiLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }
char Upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

// Adds the catalog languages of one locale name ("fr_FR.UTF-8@euro" gives "fr_FR" then "fr") to
// out. Gives false for "C" or "POSIX" (the default catalogs: nothing after it counts). A name that
// is not [A-Za-z]{2,3}(_[A-Za-z]{2})? once the encoding and modifier are dropped adds nothing: a
// language becomes a directory name, so nothing else ever reaches a path.
bool AddLocaleLanguages(std::string_view locale, std::vector<std::string>& out)
{
  const std::size_t end = locale.find_first_of(".@");
  if (end != std::string_view::npos) locale = locale.substr(0, end);
  if (locale == "C" || locale == "POSIX") return false;
  const std::size_t underscore = locale.find('_');
  const std::string_view ll = locale.substr(0, underscore);
  const std::string_view cc =
      underscore == std::string_view::npos ? std::string_view() : locale.substr(underscore + 1);
  const auto letters = [](std::string_view s) {
    for (const char c : s)
      if (!IsAsciiLetter(c)) return false;
    return true;
  };
  if (ll.size() < 2 || ll.size() > 3 || !letters(ll)) return true;
  if (underscore != std::string_view::npos && (cc.size() != 2 || !letters(cc))) return true;
  std::string language;
  for (const char c : ll) language += Lower(c);
  const auto add = [&out](std::string tag) {
    for (const std::string& known : out)
      if (known == tag) return;
    if (out.size() < kMaxLanguages) out.push_back(std::move(tag));
  };
  if (!cc.empty()) {
    std::string withCountry = language + '_';
    for (const char c : cc) withCountry += Upper(c);
    add(std::move(withCountry));
  }
  add(std::move(language));
  return true;
}

// The languages asked for by the environment, most wanted first: QENMsgLanguage (this library
// only), else LANGUAGE (both ":"-separated lists), else LC_ALL, else LC_MESSAGES, else LANG (one
// locale name each). The first of them set to a non-empty text decides, even when it names no
// usable language (then the default catalogs are used).
std::vector<std::string> LanguagesFromEnvironment()
{
  struct Variable
  {
    const char* name;
    bool list;
  };
  static constexpr Variable kVariables[] = {{"QENMsgLanguage", true},
                                            {"LANGUAGE", true},
                                            {"LC_ALL", false},
                                            {"LC_MESSAGES", false},
                                            {"LANG", false}};
  std::vector<std::string> languages;
  for (const Variable& v : kVariables) {
    std::string value;
    if (!QENReadEnv(v.name, value) || value.empty()) continue;
    if (value.size() > kMaxLanguageValue) return languages;
    if (!v.list) {
      if (value.find(':') == std::string::npos) AddLocaleLanguages(value, languages);
      return languages;
    }
    std::size_t from = 0;
    while (from <= value.size()) {
      std::size_t colon = value.find(':', from);
      if (colon == std::string::npos) colon = value.size();
      if (colon > from &&
          !AddLocaleLanguages(std::string_view(value).substr(from, colon - from), languages))
        break;
      from = colon + 1;
    }
    return languages;
  }
  return languages;
}

// The process's languages: chosen once, at the first call after a reset, and kept.
std::vector<std::string> ProcessLanguages(Cache& cache)
{
  {
    std::shared_lock<std::shared_mutex> lock(cache.mutex);
    if (cache.languagesChosen) return cache.languages;
  }
  std::vector<std::string> chosen = LanguagesFromEnvironment(); // outside the cache's lock
  std::unique_lock<std::shared_mutex> lock(cache.mutex);
  if (!cache.languagesChosen) { // the first thread's choice stands
    cache.languages = std::move(chosen);
    cache.languagesChosen = true;
  }
  return cache.languages;
}

std::string JoinLanguages(const std::vector<std::string>& languages)
{
  std::string joined;
  for (const std::string& l : languages) joined += (joined.empty() ? "" : ":") + l;
  return joined;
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

// Parses one catalog file into table->texts; an entry for a key already there is left out (the
// language file is read first, so its texts win over the default file's). Skipped lines go to
// standard error as the file is parsed.
void AddFile(const std::string& file, const std::string& bytes, QENMsgCatalogTable& table)
{
  QENMsgCatalogParseResult parsed = QENParseMsgCatalog(bytes);
  for (const QENMsgCatalogSkippedLine& s : parsed.skipped)
    std::fprintf(stderr, "QENMsgCatalog: %s:%d: line skipped: %s\n", file.c_str(), s.line,
                 s.reason.c_str());
  table.texts.reserve(table.texts.size() + parsed.entries.size());
  for (auto& [key, text] : parsed.entries)
    table.texts.emplace(std::move(key), QENUnicodeString(std::string_view(text)));
}

// The catalog from the first directory that has it: in each directory "<language>/<name>.msg" for
// each language of the process, then "<name>.msg". A language file found first is completed by the
// default file (the first "<name>.msg" of the search path) for the keys it lacks. transient is set
// when some file could not be read now: a catalog not found then is not remembered as missing.
// trace receives the line that says which files were read.
CacheEntry LoadFromDisk(const std::string& name, const std::string& searchPath,
                        const std::vector<std::string>& languages, bool& transient,
                        std::string& trace)
{
  CacheEntry entry;
  entry.searchPath = searchPath;
  transient = false;
  std::string tried;
  std::string failures;
  const std::string fileName = name + ".msg";
  const std::vector<std::string> dirs = Directories(searchPath);
  // Reads path into bytes; failures are noted for the error text and the trace.
  const auto read = [&](const std::string& path, std::string& bytes) {
    std::string reason;
    const ReadOutcome outcome = ReadFile(path, bytes, reason);
    if (outcome == ReadOutcome::Failed) {
      transient = true;
      failures += "; " + path + ": " + reason;
    }
    return outcome == ReadOutcome::Read;
  };
  std::shared_ptr<QENMsgCatalogTable> table;
  std::string languageFile;
  std::string defaultFile;
  for (std::size_t d = 0; d < dirs.size() && !table; ++d) {
    std::string bytes;
    for (const std::string& language : languages) {
      const std::string file = dirs[d] + "/" + language + "/" + fileName;
      if (!read(file, bytes)) continue;
      table = std::make_shared<QENMsgCatalogTable>();
      table->language = QENUnicodeString(std::string_view(language));
      AddFile(file, bytes, *table);
      languageFile = file;
      break;
    }
    // The default file: the catalog itself when no language file came first, else the texts of
    // the keys the language file lacks (the first default file from this directory on, as no
    // earlier directory has one).
    for (std::size_t e = d; e < dirs.size(); ++e) {
      const std::string file = dirs[e] + "/" + fileName;
      if (read(file, bytes)) {
        if (!table) table = std::make_shared<QENMsgCatalogTable>();
        AddFile(file, bytes, *table);
        defaultFile = file;
        break;
      }
      if (!table) break; // searching for the catalog itself: the next directory's languages first
    }
    if (!table) tried += (tried.empty() ? "" : ":") + dirs[d];
  }
  const std::string languageList =
      languages.empty() ? std::string("default language") : "languages " + JoinLanguages(languages);
  if (table) {
    table->name = QENUnicodeString(std::string_view(name));
    trace = "Catalog " + name + " (" + languageList + "): ";
    trace += languageFile.empty() ? defaultFile : languageFile;
    if (!languageFile.empty() && !defaultFile.empty()) trace += ", completed by " + defaultFile;
    if (!failures.empty()) trace += "; not read" + failures;
    entry.table = std::move(table);
    return entry;
  }
  entry.error = "catalog \"" + name + "\" not found (" + fileName +
                " searched in: " + (tried.empty() ? "no directory" : tried) +
                (languages.empty() ? std::string() : ", " + languageList) + ")" + failures;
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
  const std::vector<std::string> languages = ProcessLanguages(cache);
  // Parsed outside the lock; when two threads race, the first table stored wins and both use it.
  bool transient = false;
  std::string trace;
  CacheEntry fresh = LoadFromDisk(std::string(key), searchPath, languages, transient, trace);
  if (!fresh.table && transient) { // not remembered: the next load tries again
    _name = QENUnicodeString(key);
    _error = QENUnicodeString(std::string_view(fresh.error));
    return 0;
  }
  std::unique_lock<std::shared_mutex> lock(cache.mutex);
  auto it = cache.entries.find(key);
  if (it == cache.entries.end()) it = cache.entries.emplace(std::string(key), CacheEntry()).first;
  CacheEntry& slot = it->second;
  const bool stored = !slot.table && fresh.table;
  if (!slot.table) slot = std::move(fresh);
  _table = slot.table;
  if (!_table) _name = QENUnicodeString(key);
  _error = _table ? QENUnicodeString() : QENUnicodeString(std::string_view(slot.error));
  lock.unlock();
  if (stored) // once per catalog read, never under the cache's lock (the trace may load catalogs)
    if (void (*report)(const char*) = g_loadTrace.load(std::memory_order_acquire))
      report(trace.c_str());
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

const QENUnicodeString& QENMsgCatalog::GetLanguage() const noexcept
{
  static const QENUnicodeString none;
  return _table ? _table->language : none;
}

QENUnicodeString QENMsgCatalog::GetProcessLanguages()
{
  return QENUnicodeString(std::string_view(JoinLanguages(ProcessLanguages(TheCache()))));
}

void QENMsgCatalog::SetLoadTraceFunction(void (*trace)(const char* text)) noexcept
{
  g_loadTrace.store(trace, std::memory_order_release);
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
  cache.languages.clear();
  cache.languagesChosen = false;
}
