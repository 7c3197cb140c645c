// QENSysZipFile: a zip archive, opened to add files or to list and extract its entries.
//
// Extraction is confined to the target directory: an archive with an entry named with an absolute
// path, a ".." element (with "/" or "\" as separator), a symbolic-link entry, a name whose path
// passes through a symbolic link inside the target, or a name longer than the system can name
// below the target (PATH_MAX less room for a temporary name) is refused as a whole. Entries are written to
// temporary files first and put in place only when every entry was extracted, so a refused or
// failed extraction leaves the target directory as it was (directories it created are removed).
//
// Limits against archive bombs (checked on the declared sizes before anything is written, and on
// the inflated bytes while extracting):
//   QENZipMaxInflatedBytes  bytes inflated in total by one extraction (default 4 GiB)
//   QENZipMaxRatio          inflated to compressed size of one entry, applied once the entry
//                           passes 1 MiB (default 1000)
//   entries per archive     at most 100,000
// The variables hold positive decimal integers; any other value leaves the default.
//
// Threads: one object from one thread at a time.
#pragma once

#include <cstdint>
#include <memory>

#include "KorvaneExport.h"
#include "QENCollections.h"
#include "QENTypes.h"
#include "QENUnicodeString.h"

// Open modes.
constexpr int QEN_ZIP_MODE_CREATE = 1; // a new archive (replacing a file of that name on Close)
constexpr int QEN_ZIP_MODE_ADD = 2;    // an existing archive, to add entries
constexpr int QEN_ZIP_MODE_READ = 3;   // an existing archive, to list and extract
// Flags (Open, ExtractAll).
constexpr unsigned QEN_ZIP_OVERWRITE = 0x01; // replace existing entries (adding) or files
constexpr unsigned QEN_ZIP_CHECK = 0x10;     // check the archive's consistency when opening

// Result of ExtractAll for an archive refused by the rules above.
constexpr HRESULT QEN_ZIP_E_REFUSED = E_ACCESSDENIED;

constexpr std::uint64_t QEN_ZIP_DEFAULT_MAX_INFLATED = 4ull << 30;
constexpr std::uint64_t QEN_ZIP_DEFAULT_MAX_RATIO = 1000;
constexpr std::uint64_t QEN_ZIP_MAX_ENTRIES = 100000;

class KORVANE_API QENSysZipFile
{
public:
  QENSysZipFile();
  ~QENSysZipFile(); // discards what was not written by Close
  QENSysZipFile(const QENSysZipFile&) = delete;
  QENSysZipFile& operator=(const QENSysZipFile&) = delete;

  // S_OK; E_FAIL when the archive cannot be opened in that mode (missing or not an archive for
  // modes 2 and 3); E_UNEXPECTED when already open.
  HRESULT Open(const QENUnicodeString& path, int mode, unsigned flags);
  // Adds each file under its name without directory. level 0 stores, 1 to 9 deflate with that
  // level, a negative level deflates with the default level. E_INVALIDARG for an empty list, two
  // files with the same name or a level above 9; E_FAIL when a file is not a readable regular file.
  // Nothing is written before Close.
  HRESULT AddFiles(const QENListValQENUnicodeString& files, int level);
  // The entry names, in archive order.
  HRESULT ListEntries(QENListValQENUnicodeString& names);
  // Extracts every entry below directory (which must exist). S_OK; QEN_ZIP_E_REFUSED (see the top);
  // E_FAIL for a missing directory, a corrupt entry or a write failure.
  HRESULT ExtractAll(const QENUnicodeString& directory, unsigned flags);
  // Writes the changes (atomically: the archive file is replaced only when all was written) and
  // closes. S_OK; E_FAIL when writing failed (the archive is then left as it was).
  HRESULT Close();

private:
  struct Impl;
  std::unique_ptr<Impl> _impl;
};
