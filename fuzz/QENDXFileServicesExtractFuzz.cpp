// Outside bytes as a zip archive to extract: no crash, a result code of the documented set, and
// nothing written outside the target directory; a refused or failed extraction leaves the target
// empty, a successful one lists files that exist below it.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

#include "QENDXFileServices.h"

namespace fs = std::filesystem;

namespace
{

void Check(bool condition)
{
  if (!condition) std::abort();
}

const fs::path& Root()
{
  static const fs::path root = [] {
    // In the current directory (scripts/fuzz runs each target in a scratch directory it removes).
    fs::path p = fs::current_path() / ("korvane-extract-fuzz-" + std::to_string(getpid()));
    fs::create_directories(p);
    std::atexit([] {
      std::error_code ec;
      fs::remove_all(Root(), ec);
    });
    return p;
  }();
  return root;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
  // Keep each run small: bombs are refused well before they cost time.
  setenv("QENZipMaxInflatedBytes", "67108864", 1);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
  std::error_code ec;
  const fs::path archive = Root() / "input.zip";
  const fs::path work = Root() / "work";
  const fs::path dest = work / "dest";
  fs::remove_all(work, ec);
  fs::create_directories(dest);
  std::FILE* f = std::fopen(archive.c_str(), "wb");
  if (!f) return 0;
  std::fwrite(data, 1, size, f);
  std::fclose(f);

  QENListValQENUnicodeString files;
  const HRESULT hr = QENDXFileServices::ExtractFilesFromArchive(
      QENUnicodeString(archive.c_str()), QENUnicodeString(dest.c_str()), files);
  Check(hr == S_OK || hr == S_FALSE || hr == E_FAIL);
  // Nothing beside the target directory, whatever happened.
  for (const auto& e : fs::directory_iterator(work)) Check(e.path() == dest);
  for (const auto& e : fs::directory_iterator(Root()))
    Check(e.path() == archive || e.path() == work);
  if (hr == S_OK) {
    for (int i = 1; i <= files.Size(); ++i) {
      const std::string p(files[i].View());
      Check(p.rfind(dest.string() + "/", 0) == 0);
    }
  } else {
    Check(files.Size() == 0);
    Check(fs::is_empty(dest));
  }
  fs::remove_all(work, ec);
  return 0;
}
