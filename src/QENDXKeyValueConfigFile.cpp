// QENDXKeyValueConfigFile: settings maps, their merge rules, and the binding to a settings file.
#include "QENDXKeyValueConfigFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <system_error>
#include <utility>
#include <vector>

#include "QENIDXConfigFileReader.h"
#include "QENIDXConfigFileWriter.h"

// The records adopted by one read; shared by the object that read them and its copies, freed with
// the last of them.
struct QENDXKeyValueConfigFile::RecordStore
{
  std::vector<std::unique_ptr<SETTING_VALUE>> records;
};

namespace
{

constexpr QENDXKeyValueConfigFile::OPERATION kNoOperation =
    static_cast<QENDXKeyValueConfigFile::OPERATION>(-1);

HRESULT OrResults(HRESULT a, HRESULT b)
{
  return static_cast<HRESULT>(static_cast<std::uint32_t>(a) | static_cast<std::uint32_t>(b));
}

// A set of record pointers: open addressing in one array, so that collecting the 100,000 records of a
// large file costs no allocation per record.
class RecordSet
{
public:
  explicit RecordSet(std::size_t expected)
  {
    std::size_t capacity = 16;
    while (capacity < expected * 2) capacity *= 2;
    _slots.assign(capacity, nullptr);
  }

  // True when the record was not in the set yet.
  bool Insert(const SETTING_VALUE* record)
  {
    if ((_size + 1) * 2 > _slots.size()) Grow();
    return Place(_slots, record);
  }

private:
  bool Place(std::vector<const SETTING_VALUE*>& slots, const SETTING_VALUE* record)
  {
    const std::size_t mask = slots.size() - 1;
    std::size_t i = Hash(record) & mask;
    while (slots[i]) {
      if (slots[i] == record) return false;
      i = (i + 1) & mask;
    }
    slots[i] = record;
    ++_size;
    return true;
  }
  void Grow()
  {
    std::vector<const SETTING_VALUE*> bigger(_slots.size() * 2, nullptr);
    _size = 0;
    for (const SETTING_VALUE* record : _slots)
      if (record) Place(bigger, record);
    _slots.swap(bigger);
  }
  static std::size_t Hash(const SETTING_VALUE* record)
  {
    const auto bits = static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(record));
    return static_cast<std::size_t>((bits >> 4) * 0x9E3779B97F4A7C15ull >> 16);
  }

  std::vector<const SETTING_VALUE*> _slots;
  std::size_t _size = 0;
};

std::size_t CountEntries(const SETTINGS_MAP& settings)
{
  std::size_t n = settings.size();
  for (const auto& entry : settings)
    if (entry.second)
      if (const SETTINGS_MAP* section = entry.second->GetSection()) n += section->size();
  return n;
}

// Every record reachable from settings, each once, parents before children. Iterative, and safe
// for records shared between sections or sections that contain themselves.
std::vector<SETTING_VALUE*> ReachableRecords(const SETTINGS_MAP& settings)
{
  std::vector<SETTING_VALUE*> found;
  if (settings.empty()) return found;
  const std::size_t expected = CountEntries(settings);
  found.reserve(expected);
  RecordSet seen(expected);
  std::vector<const SETTINGS_MAP*> pending{&settings};
  while (!pending.empty()) {
    const SETTINGS_MAP* map = pending.back();
    pending.pop_back();
    for (const auto& entry : *map) {
      SETTING_VALUE* record = entry.second;
      if (!record || !seen.Insert(record)) continue;
      found.push_back(record);
      if (const SETTINGS_MAP* section = record->GetSection()) pending.push_back(section);
    }
  }
  return found;
}

// The entries of a map as stable element pointers: a merge may insert into maps reachable from
// the one being walked (even into itself through shared records), which would invalidate its
// iterators but never its elements.
std::vector<const SETTINGS_MAP::value_type*> SnapshotEntries(const SETTINGS_MAP& settings)
{
  std::vector<const SETTINGS_MAP::value_type*> entries;
  entries.reserve(settings.size());
  for (const auto& entry : settings) entries.push_back(&entry);
  return entries;
}

// A regular file, tested on a descriptor opened without blocking (a FIFO without a writer would
// block an ordinary open).
bool IsRegularFile(const std::string& path)
{
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat st
  {};
  const bool regular = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
  ::close(fd);
  return regular;
}

// A target that may be replaced: missing, or a regular file this process may write. A symbolic
// link is followed (target becomes the file it names), so that the file written is the one the
// link names, as writing through the link would.
bool WritableTarget(std::string& target)
{
  struct stat st
  {};
  if (::lstat(target.c_str(), &st) != 0) return errno == ENOENT;
  if (S_ISLNK(st.st_mode)) {
    char* resolved = ::realpath(target.c_str(), nullptr);
    if (!resolved) return false;
    target = resolved;
    std::free(resolved);
    if (::stat(target.c_str(), &st) != 0) return false;
  }
  return S_ISREG(st.st_mode) && ::access(target.c_str(), W_OK) == 0;
}

// Creates "<target>.XXXXXX" beside target, with the mode a new file would get (or the target's own
// mode when it exists), holding the target's content when copyOld is set. False on any failure,
// nothing left behind.
bool CreateTemporaryBeside(const std::string& target, bool copyOld, std::string& tempPath)
{
  std::string name = target + ".XXXXXX";
  const int fd = ::mkostemp(name.data(), O_CLOEXEC);
  if (fd < 0) return false;
  struct stat old
  {};
  const int oldFd = ::open(target.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  const bool haveOld = oldFd >= 0 && ::fstat(oldFd, &old) == 0 && S_ISREG(old.st_mode);
  mode_t mode;
  if (haveOld) {
    mode = old.st_mode & 07777;
  } else {
    const mode_t mask = ::umask(0);
    ::umask(mask);
    mode = 0666 & ~mask;
  }
  bool ok = ::fchmod(fd, mode) == 0;
  if (ok && copyOld && haveOld) {
    char chunk[65536];
    for (;;) {
      const ssize_t n = ::read(oldFd, chunk, sizeof chunk);
      if (n == 0) break;
      if (n < 0) {
        if (errno == EINTR) continue;
        ok = false;
        break;
      }
      for (ssize_t done = 0; ok && done < n;) {
        const ssize_t w = ::write(fd, chunk + done, static_cast<std::size_t>(n - done));
        if (w < 0 && errno == EINTR) continue;
        if (w <= 0)
          ok = false;
        else
          done += w;
      }
      if (!ok) break;
    }
  } else if (ok && copyOld && oldFd < 0 && errno != ENOENT) {
    ok = false; // the old content exists but cannot be read: appending would lose it
  }
  if (oldFd >= 0) ::close(oldFd);
  if (::close(fd) != 0) ok = false;
  if (!ok) {
    ::unlink(name.c_str());
    return false;
  }
  tempPath = std::move(name);
  return true;
}

} // namespace

QENDXKeyValueConfigFile::QENDXKeyValueConfigFile() : _operation(kNoOperation) {}

QENDXKeyValueConfigFile::QENDXKeyValueConfigFile(const QENDXKeyValueConfigFile& other)
    : _rootSettings(other._rootSettings), _operation(other._operation), _records(other._records)
{}

QENDXKeyValueConfigFile::QENDXKeyValueConfigFile(QENDXKeyValueConfigFile&& other) noexcept
    : _operation(kNoOperation)
{
  _rootSettings.swap(other._rootSettings);
  std::swap(_operation, other._operation);
  _settingsFile.swap(other._settingsFile);
  _targetPath.swap(other._targetPath);
  _tempPath.swap(other._tempPath);
  _records.swap(other._records);
}

QENDXKeyValueConfigFile& QENDXKeyValueConfigFile::operator=(QENDXKeyValueConfigFile other) noexcept
{
  _rootSettings.swap(other._rootSettings);
  std::swap(_operation, other._operation);
  _settingsFile.swap(other._settingsFile);
  _targetPath.swap(other._targetPath);
  _tempPath.swap(other._tempPath);
  _records.swap(other._records);
  return *this;
}

QENDXKeyValueConfigFile::~QENDXKeyValueConfigFile() { DiscardTemporary(); }

void QENDXKeyValueConfigFile::DiscardTemporary() noexcept
{
  if (_settingsFile.is_open()) _settingsFile.close();
  if (!_tempPath.empty()) ::unlink(_tempPath.c_str());
  _tempPath.clear();
  _targetPath.clear();
}

// --- Operations on any settings map ----------------------------------------------------------

HRESULT QENDXKeyValueConfigFile::AppendSetting(SETTINGS_MAP& settings,
                                               const QENDXUnicodeString& name, SETTING_VALUE* value)
{
  if (!value) return E_INVALIDARG;
  const auto [it, inserted] = settings.try_emplace(name, value);
  if (inserted) return S_OK;

  SETTING_VALUE* existing = it->second;
  if (!existing) return E_FAIL; // a null stored record holds no value to merge into

  if (SETTINGS_MAP* existingSection = existing->GetSection()) {
    const SETTINGS_MAP* valueSection = value->GetSection();
    if (!valueSection) return E_FAIL;
    // Merges under way on this thread. Sections that contain themselves (records are pointers, so a
    // caller can build them) would otherwise merge without end: a merge met again along its own
    // path has nothing more to add.
    thread_local std::vector<std::pair<const SETTINGS_MAP*, const SETTINGS_MAP*>> merging;
    const std::pair<const SETTINGS_MAP*, const SETTINGS_MAP*> key(existingSection, valueSection);
    if (std::find(merging.begin(), merging.end(), key) != merging.end()) return S_OK;
    merging.push_back(key);
    struct Pop
    {
      decltype(merging)& v;
      ~Pop() { v.pop_back(); }
    } pop{merging};
    HRESULT result = S_OK;
    for (const auto* child : SnapshotEntries(*valueSection))
      result = OrResults(result, AppendSetting(*existingSection, child->first, child->second));
    return result;
  }
  if (SETTING_LIST* existingList = existing->GetList()) {
    const SETTING_LIST* valueList = value->GetList();
    if (!valueList) return E_FAIL;
    if (existingList == valueList) {
      const SETTING_LIST copy(*valueList); // appending a list to itself
      existingList->insert(existingList->end(), copy.begin(), copy.end());
    } else {
      existingList->insert(existingList->end(), valueList->begin(), valueList->end());
    }
    return S_OK;
  }
  return E_FAIL; // valueless
}

HRESULT QENDXKeyValueConfigFile::AppendSettings(SETTINGS_MAP& settings, const SETTINGS_MAP& source)
{
  HRESULT result = S_OK;
  for (const auto* entry : SnapshotEntries(source))
    result = OrResults(result, AppendSetting(settings, entry->first, entry->second));
  return result;
}

HRESULT QENDXKeyValueConfigFile::GetSetting(const SETTINGS_MAP& settings,
                                            const QENDXUnicodeString& name, SETTING_VALUE& out)
{
  const auto it = settings.find(name);
  if (it == settings.end() || !it->second) return E_FAIL;
  if (it->second != &out) out = *it->second;
  return S_OK;
}

void QENDXKeyValueConfigFile::DeleteSettingRecords(SETTINGS_MAP& settings)
{
  const std::vector<SETTING_VALUE*> records = ReachableRecords(settings);
  settings.clear();
  for (SETTING_VALUE* record : records) delete record;
}

// --- The root settings ------------------------------------------------------------------------

HRESULT QENDXKeyValueConfigFile::CreateSetting(const QENDXUnicodeString& name, SETTING_VALUE* value)
{
  return _rootSettings.try_emplace(name, value).second ? S_OK : E_FAIL;
}

HRESULT QENDXKeyValueConfigFile::CreateSettings(const SETTINGS_MAP& settings,
                                                SETTINGS_MAP& rejected)
{
  HRESULT result = S_OK;
  for (const auto* entry : SnapshotEntries(settings)) {
    if (_rootSettings.try_emplace(entry->first, entry->second).second) continue;
    rejected.insert_or_assign(entry->first, entry->second);
    result = S_FALSE;
  }
  return result;
}

HRESULT QENDXKeyValueConfigFile::SetSetting(const QENDXUnicodeString& name, SETTING_VALUE* value)
{
  _rootSettings.insert_or_assign(name, value);
  return S_OK;
}

HRESULT QENDXKeyValueConfigFile::SetSettings(const SETTINGS_MAP& settings)
{
  for (const auto* entry : SnapshotEntries(settings))
    _rootSettings.insert_or_assign(entry->first, entry->second);
  return S_OK;
}

void QENDXKeyValueConfigFile::SetAllSettings(const SETTINGS_MAP& settings)
{
  if (&settings != &_rootSettings) _rootSettings = settings;
}

HRESULT QENDXKeyValueConfigFile::AppendSettingToRootSettings(const QENDXUnicodeString& name,
                                                             SETTING_VALUE* value)
{
  return AppendSetting(_rootSettings, name, value);
}

HRESULT QENDXKeyValueConfigFile::AppendSettingsToRootSettings(const SETTINGS_MAP& settings)
{
  return AppendSettings(_rootSettings, settings);
}

HRESULT QENDXKeyValueConfigFile::GetSettingFromRootSettings(const QENDXUnicodeString& name,
                                                            SETTING_VALUE& out) const
{
  return GetSetting(_rootSettings, name, out);
}

// --- The settings file ------------------------------------------------------------------------

HRESULT QENDXKeyValueConfigFile::SetSettingsFile(const QENDXUnicodeString& path,
                                                 OPERATION operation)
{
  std::ios_base::openmode mode;
  switch (operation) {
  case WRITE: mode = std::ios_base::out | std::ios_base::trunc; break;
  case APPEND: mode = std::ios_base::out | std::ios_base::app; break;
  case READ: mode = std::ios_base::in; break;
  default: return E_FAIL;
  }

  const std::string_view path8 = path;
  // A NUL inside the name would silently open a different (shorter) path.
  if (path8.empty() || std::memchr(path8.data(), 0, path8.size())) return E_FAIL;
  const std::string pathBytes(path8);

  if (operation == READ) {
    // Only a regular file is a settings file: a FIFO would block the read for ever and a device
    // such as /dev/zero would never end. Opened without blocking to look.
    if (!IsRegularFile(pathBytes)) return E_FAIL;
    std::fstream file;
    file.open(pathBytes, mode);
    if (!file.is_open()) return E_FAIL;
    DiscardTemporary(); // an earlier file bound for writing and never written
    _settingsFile.swap(file);
    _operation = operation;
    return S_OK;
  }

  // Written to a temporary file beside the target, renamed over it once every write and the close
  // succeeded (WriteSettingsToFile): a full disk or a crash never leaves a cut file in place of the
  // old one. APPEND starts the temporary file with the old content.
  std::string target = pathBytes;
  if (!WritableTarget(target)) return E_FAIL;
  std::string tempPath;
  if (!CreateTemporaryBeside(target, operation == APPEND, tempPath)) return E_FAIL;
  std::fstream file;
  file.open(tempPath, std::ios_base::out | std::ios_base::app);
  if (!file.is_open()) {
    ::unlink(tempPath.c_str());
    return E_FAIL;
  }
  DiscardTemporary();
  _settingsFile.swap(file);
  _targetPath = std::move(target);
  _tempPath = std::move(tempPath);
  _operation = operation;
  return S_OK;
}

void QENDXKeyValueConfigFile::AdoptNewRecords(const std::vector<SETTING_VALUE*>& before)
{
  std::vector<SETTING_VALUE*> now = ReachableRecords(_rootSettings);
  if (now.empty()) return;
  auto store = std::make_shared<RecordStore>();
  store->records.reserve(now.size() > before.size() ? now.size() - before.size() : 0);
  for (SETTING_VALUE* record : now)
    if (!std::binary_search(before.begin(), before.end(), record))
      store->records.emplace_back(record);
  if (store->records.empty()) return;
  _records.reserve(_records.size() +
                   1); // so that the push below cannot throw with the records taken
  _records.push_back(std::move(store));
}

HRESULT QENDXKeyValueConfigFile::ReadSettingsFromFile(const QENIDXConfigFileReader& reader)
{
  if (_operation != READ || !_settingsFile.is_open()) return E_FAIL;

  // Records reachable before the read are not the reader's; every other record reachable after it is.
  std::vector<SETTING_VALUE*> before = ReachableRecords(_rootSettings);
  std::sort(before.begin(), before.end());

  HRESULT result;
  try {
    result = reader.ReadSettingsFromFile(_settingsFile, _rootSettings);
  } catch (...) {
    _settingsFile.close();
    AdoptNewRecords(before);
    throw;
  }
  _settingsFile.close();
  AdoptNewRecords(before);
  return result;
}

HRESULT QENDXKeyValueConfigFile::WriteSettingsToFile(const QENIDXConfigFileWriter& writer)
{
  if ((_operation != WRITE && _operation != APPEND) || !_settingsFile.is_open()) return E_FAIL;
  HRESULT result;
  try {
    result = writer.WriteSettingsToFile(_rootSettings, _settingsFile);
  } catch (...) {
    DiscardTemporary();
    throw;
  }
  _settingsFile.flush();
  bool written = SUCCEEDED(result) && _settingsFile.good();
  _settingsFile.close();
  written = written && !_settingsFile.fail();
  if (written && !_tempPath.empty())
    written = ::rename(_tempPath.c_str(), _targetPath.c_str()) == 0;
  if (written) {
    _tempPath.clear();
    _targetPath.clear();
  } else {
    DiscardTemporary();
  }
  return written ? result : E_FAIL;
}
