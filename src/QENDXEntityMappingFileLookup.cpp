// QENDXEntityMappingFileLookup: the data-setup files, then the startup directories.
#include "QENDXEntityMappingFileLookup.h"

#include <filesystem>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "QENCollections.h"
#include "QENComponentRegistry.h"
#include "QENDXEntityMappingFiles.h"
#include "QENEnvironment.h"
#include "QENFile.h"
#include "QENIExchangeDataSetupServices.h"
#include "internal/QENDXEntityMappingErrors.h"

namespace
{

// The mutex guards all four fields. The flags tell "read and found empty" from "not read yet", so
// an empty list is not asked for again on each lookup.
struct Lists
{
  std::mutex mutex;
  bool haveDataSetup = false;
  std::vector<std::string> dataSetupFiles;
  bool haveStartup = false;
  std::vector<std::string> startupDirectories;
};

Lists& TheLists()
{
  static Lists* lists = new Lists(); // never destroyed: lookups may run during unload
  return *lists;
}

// The suffix below each startup directory (POSIX form of ZUZI\EntityMapping).
const std::string& MappingSubdirectory()
{
  static const std::string suffix = "/ZUZI/EntityMapping/";
  return suffix;
}

// Each failure gives an empty list, which FindMappingFile then keeps until Forget; a service that
// appears later is not noticed.
std::vector<std::string> ReadDataSetupFiles()
{
  std::vector<std::string> files;
  QENIExchangeDataSetupServices_var services;
  if (FAILED(QENInstantiateComponent("DX_DataSetupServices", services)) || !services) return files;
  QENListValQENUnicodeString list;
  if (FAILED(services->GetDataSetupFiles(list))) return files; // remembered as "no files"
  files.reserve(static_cast<std::size_t>(list.Size()));
  for (const QENUnicodeString& f : list) files.push_back(f.Bytes());
  return files;
}

std::vector<std::string> ReadStartupDirectories()
{
  std::vector<std::string> dirs;
  const char* value = QENGetEnv("QENStartupPath");
  if (!value) return dirs;
  const std::string_view all(value);
  std::size_t from = 0;
  // For "/a::/b" the loop takes "/a", skips the empty entry at 3 and takes "/b". The last round
  // sets from to size + 1, which ends the loop.
  while (from <= all.size()) {
    std::size_t to = all.find(':', from);
    if (to == std::string_view::npos) to = all.size();
    if (to > from) dirs.emplace_back(all.substr(from, to - from));
    from = to + 1;
  }
  return dirs;
}

// The last path element of path ("/" separates on this host).
std::string_view LastElement(std::string_view path)
{
  const std::size_t slash = path.rfind('/');
  return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

bool IsReadableFile(const std::string& path)
{
  // With the error code overload a missing or unreachable path counts as not readable and throws
  // no exception.
  std::error_code ec;
  return std::filesystem::is_regular_file(path, ec) && _QENFileAccess(path.c_str(), QEN_R_OK) == 0;
}

} // namespace

HRESULT QENDXEntityMappingFileLookup::FindMappingFile(const QENUnicodeString& name,
                                                      QENUnicodeString& path)
{
  path.Clear();
  const std::string_view n = name.View();
  // Any other name skips both searches and goes straight to the error at the end.
  const bool plainName = !n.empty() && n.find('/') == std::string_view::npos;
  if (plainName) {
    const std::string fileName = std::string(n) + ".xml";
    Lists& lists = TheLists();
    std::unique_lock<std::mutex> lock(lists.mutex);
    if (!lists.haveDataSetup) {
      lock.unlock(); // the host's component runs without our lock held
      std::vector<std::string> files = ReadDataSetupFiles();
      lock.lock();
      // Another thread may have filled the list while the lock was released. The first result
      // stored is kept and this one is dropped, so all threads see the same list.
      if (!lists.haveDataSetup) {
        lists.dataSetupFiles = std::move(files);
        lists.haveDataSetup = true;
      }
    }
    // Walked from the end so that a later file overrides an earlier one: with /x/A.xml then
    // /y/A.xml, the name A gives /y/A.xml. The path is returned without checking that the file
    // exists.
    for (auto it = lists.dataSetupFiles.rbegin(); it != lists.dataSetupFiles.rend(); ++it)
      if (LastElement(*it) == fileName) {
        path = QENUnicodeString(std::string_view(*it));
        return S_OK;
      }
    if (!lists.haveStartup) {
      lists.startupDirectories = ReadStartupDirectories();
      lists.haveStartup = true;
    }
    // Copied so that the file checks below run without the lock, and so that a Forget on another
    // thread cannot empty the list during the loop.
    const std::vector<std::string> dirs = lists.startupDirectories;
    lock.unlock();
    for (const std::string& dir : dirs) {
      const std::string candidate = dir + MappingSubdirectory() + fileName;
      if (IsReadableFile(candidate)) {
        path = QENUnicodeString(std::string_view(candidate));
        return S_OK;
      }
    }
  }
  return QENDX_RETURN_MAPPING_ERROR("NeutralIDERR_1004", {name});
}

void QENDXEntityMappingFileLookup::Forget()
{
  // Takes the same mutex as the lookup. A lookup that has already copied its directories finishes
  // with the old ones; the next one reads everything again.
  Lists& lists = TheLists();
  const std::lock_guard<std::mutex> lock(lists.mutex);
  lists.haveDataSetup = false;
  lists.dataSetupFiles.clear();
  lists.haveStartup = false;
  lists.startupDirectories.clear();
}

void QENDXForgetEntityMappingFilesForTest() { QENDXEntityMappingFileLookup::Forget(); }
