// Zip archives and gzip compression of QENDXFileServices: round trips checked with independent
// tools when installed, the result codes of bad input, and hostile archives refused with nothing
// written.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zip.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "QENDXFileServices.h"
#include "QENTestScopes.h"

namespace fs = std::filesystem;
using qentest::ReadFile;
using qentest::ScopedEnv;
using qentest::TempDir;
using qentest::WriteFile;

namespace
{

// Describes one entry for MakeZip. Tests fill it by position, so {"1.bin", data, false, true} is a
// regular file, not a link, that is stored without compression.
struct ZipEntry
{
  std::string name;
  std::string data;
  bool symlink = false; // stored as a Unix symbolic link whose target is data
  bool store = false;
  unsigned mode = 0; // Unix permission bits to store, when not 0
};

// Writes an archive with exactly these entries (names as given, however hostile).
void MakeZip(const std::string& path, const std::vector<ZipEntry>& entries)
{
  int error = 0;
  // Truncation makes an existing file at this path start over as an empty archive.
  zip_t* za = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
  ASSERT_NE(za, nullptr);
  for (const ZipEntry& e : entries) {
    // The final 0 tells the library not to free the buffer. It does not copy it either, so the
    // entries must stay alive until zip_close, which holds since the caller owns them.
    zip_source_t* src = zip_source_buffer(za, e.data.data(), e.data.size(), 0);
    ASSERT_NE(src, nullptr);
    // The raw flag keeps the name's bytes as given, which the tests with hostile names depend on.
    const zip_int64_t i = zip_file_add(za, e.name.c_str(), src, ZIP_FL_ENC_RAW);
    ASSERT_GE(i, 0) << e.name;
    const auto index = static_cast<zip_uint64_t>(i);
    if (e.store) zip_set_file_compression(za, index, ZIP_CM_STORE, 0);
    // For Unix entries the upper 16 bits of the external attributes hold the file mode, hence the
    // shift. The mode needs its file type as well as the permission bits.
    if (e.mode)
      zip_file_set_external_attributes(za, index, 0, ZIP_OPSYS_UNIX,
                                       static_cast<zip_uint32_t>(S_IFREG | e.mode) << 16);
    // Comes after the mode and replaces it, so an entry marked as a link is a link even if it also
    // has permission bits.
    if (e.symlink)
      zip_file_set_external_attributes(za, index, 0, ZIP_OPSYS_UNIX,
                                       static_cast<zip_uint32_t>(S_IFLNK | 0777) << 16);
  }
  // The archive is written, and the source buffers are read, only during this call, so its result
  // covers all entries.
  ASSERT_EQ(zip_close(za), 0);
}

// Compression method of each entry.
std::vector<int> Methods(const std::string& path)
{
  std::vector<int> methods;
  int error = 0;
  zip_t* za = zip_open(path.c_str(), ZIP_RDONLY, &error);
  // An archive that cannot be opened gives an empty list, which then fails the caller's
  // comparison.
  if (!za) return methods;
  for (zip_int64_t i = 0; i < zip_get_num_entries(za, 0); ++i) {
    zip_stat_t st;
    zip_stat_index(za, static_cast<zip_uint64_t>(i), 0, &st);
    methods.push_back(st.comp_method);
  }
  // Closes the archive without writing anything back.
  zip_discard(za);
  return methods;
}

// Lists everything below dir with paths relative to it, sorted because directory iteration has no
// defined order. A directory that cannot be opened gives an empty list rather than an exception.
std::vector<std::string> DirectoryContent(const fs::path& dir)
{
  std::vector<std::string> names;
  std::error_code ec;
  for (const auto& e : fs::recursive_directory_iterator(dir, ec))
    names.push_back(fs::relative(e.path(), dir).string());
  std::sort(names.begin(), names.end());
  return names;
}

// These lists are indexed from 1 up to and including Size(), unlike the vector they are copied
// into.
std::vector<std::string> ToStrings(const QENListValQENUnicodeString& list)
{
  std::vector<std::string> out;
  for (int i = 1; i <= list.Size(); ++i) out.emplace_back(list[i].View());
  return out;
}

// Asks the shell whether the program can be found. Tests skip their cross-checks when it cannot,
// so these tools are not required.
bool HaveTool(const char* name)
{
  return std::system((std::string("command -v ") + name + " >/dev/null 2>&1").c_str()) == 0;
}

// Returns the raw status of std::system, so callers only compare it with 0 for success. The output
// is discarded.
int Shell(const std::string& command)
{
  return std::system((command + " >/dev/null 2>&1").c_str());
}

QENListValQENUnicodeString List(std::initializer_list<std::string> paths)
{
  QENListValQENUnicodeString list;
  for (const auto& p : paths) list.Append(QENUnicodeString(p.c_str()));
  return list;
}

// Passes plain strings on to the extraction and hands back its result code. The files written are
// returned through the last argument.
HRESULT Extract(const std::string& archive, const std::string& dir,
                QENListValQENUnicodeString& files)
{
  return QENDXFileServices::ExtractFilesFromArchive(QENUnicodeString(archive.c_str()),
                                                    QENUnicodeString(dir.c_str()), files);
}

} // namespace

TEST(QENDXFileServicesArchive, RoundTripStoresBareNamesAndReadsBackWithIndependentTools)
{
  TempDir tmp;
  fs::create_directories(tmp.Path() / "in" / "sub");
  const std::string a = tmp / "in/a.txt", b = tmp / "in/sub/b.bin";
  WriteFile(a, std::string(5000, 'a') + "end");
  std::string binary;
  // A repeatable pattern with byte values from 0 to 250, including NUL and bytes that are not
  // text. The largest product is about 554 million and fits an int.
  for (int i = 0; i < 70000; ++i) binary.push_back(static_cast<char>(i * 7919 % 251));
  WriteFile(b, binary);
  const std::string archive = tmp / "out.zip";
  ASSERT_EQ(QENDXFileServices::ArchiveFiles(QENUnicodeString(archive.c_str()), List({a, b}), 6),
            S_OK);

  if (HaveTool("unzip")) {
    EXPECT_EQ(Shell("unzip -tq " + archive), 0);
    // The whole listing line must match and needs a blank right before the name, so "in/a.txt"
    // would not pass: the entry has to be stored without its directory.
    EXPECT_EQ(Shell("unzip -l " + archive + " | grep -qx '.* a.txt'"), 0);
    EXPECT_EQ(Shell("unzip -l " + archive + " | grep -qx '.* b.bin'"), 0);
  }
  if (HaveTool("python3")) {
    EXPECT_EQ(Shell("python3 -m zipfile -t " + archive), 0);
  }

  // The target directory is made beforehand, because extraction does not create it.
  fs::create_directories(tmp.Path() / "x");
  QENListValQENUnicodeString files;
  ASSERT_EQ(Extract(archive, tmp / "x", files), S_OK);
  // The list holds full paths of the written files, in the order in which they were archived.
  EXPECT_EQ(ToStrings(files), (std::vector<std::string>{tmp / "x/a.txt", tmp / "x/b.bin"}));
  EXPECT_EQ(ReadFile(tmp / "x/a.txt"), ReadFile(a));
  EXPECT_EQ(ReadFile(tmp / "x/b.bin"), binary);

  // Adding to the archive keeps its entries and replaces one of the same name.
  const std::string c = tmp / "c.txt";
  WriteFile(c, "third");
  WriteFile(a, "new a");
  ASSERT_EQ(QENDXFileServices::ArchiveFiles(QENUnicodeString(archive.c_str()), List({c, a}), 6),
            S_OK);
  fs::create_directories(tmp.Path() / "y");
  ASSERT_EQ(Extract(archive, tmp / "y", files), S_OK);
  // The archive held a.txt and b.bin, then c.txt and a changed a.txt were added. Replacing the old
  // a.txt leaves 3 entries, where appending would have given 4.
  EXPECT_EQ(files.Size(), 3);
  EXPECT_EQ(ReadFile(tmp / "y/a.txt"), "new a");
  EXPECT_EQ(ReadFile(tmp / "y/c.txt"), "third");

  // The one-argument form extracts beside the archive.
  const std::string moved = tmp / "y/copy.zip";
  fs::copy_file(archive, moved);
  // Removed so that the a.txt checked at the end can only come from the extraction beside the
  // copied archive.
  fs::remove(tmp / "y/a.txt");
  ASSERT_EQ(QENDXFileServices::ExtractFilesFromArchive(QENUnicodeString(moved.c_str()), files),
            S_OK);
  EXPECT_EQ(ReadFile(tmp / "y/a.txt"), "new a");
}

TEST(QENDXFileServicesArchive, DirectoryEntriesAndTheTargetItselfExtract)
{
  TempDir tmp;
  // "./" names the target directory itself, and the third name has a "." in the middle that must
  // disappear from the path. The last entry is stored with mode 0755.
  MakeZip(tmp / "dirs.zip", {{"./", ""},
                             {"sub/", ""},
                             {"sub/./deep/f.txt", "deep"},
                             {"./g.txt", "g", false, false, 0755}});
  fs::create_directories(tmp.Path() / "dest");
  QENListValQENUnicodeString files;
  ASSERT_EQ(Extract(tmp / "dirs.zip", tmp / "dest", files), S_OK);
  // Directory entries count in the list too, including the one for the target itself.
  EXPECT_EQ(files.Size(), 4);
  EXPECT_EQ(ReadFile(tmp / "dest/sub/deep/f.txt"), "deep");
  EXPECT_EQ(ReadFile(tmp / "dest/g.txt"), "g");
  // An executable entry stays executable; nothing becomes world-writable.
  const auto perms = fs::status(tmp.Path() / "dest/g.txt").permissions();
  EXPECT_NE(perms & fs::perms::owner_exec, fs::perms::none);
  EXPECT_EQ(perms & fs::perms::others_write, fs::perms::none);
  // This entry was given no mode, so it must not come out executable.
  EXPECT_EQ(fs::status(tmp.Path() / "dest/sub/deep/f.txt").permissions() & fs::perms::owner_exec,
            fs::perms::none);
  // A file entry cannot be the target directory itself.
  MakeZip(tmp / "dot.zip", {{".", "x"}});
  // Without a trailing slash "." is a file entry whose path resolves to the directory itself, so
  // there is no place to write it.
  EXPECT_EQ(Extract(tmp / "dot.zip", tmp / "dest", files), E_FAIL);
}

TEST(QENDXFileServicesArchive, ListedPathsNameTheFilesWritten)
{
  // Archives made on hosts whose separator is the backslash store it in entry names; the entry is
  // written below its directories, and the listed path must name that file.
  TempDir tmp;
  MakeZip(tmp / "win.zip", {{"top\\inner\\f.txt", "f"}, {"top\\g.txt", "g"}});
  fs::create_directories(tmp.Path() / "dest");
  QENListValQENUnicodeString files;
  ASSERT_EQ(Extract(tmp / "win.zip", tmp / "dest", files), S_OK);
  EXPECT_EQ(ReadFile(tmp / "dest/top/inner/f.txt"), "f");
  // The listed paths use the forward slash. A list that repeated the stored names with their
  // backslashes would name files that do not exist.
  EXPECT_EQ(ToStrings(files),
            (std::vector<std::string>{tmp / "dest/top/inner/f.txt", tmp / "dest/top/g.txt"}));
  for (const std::string& path : ToStrings(files)) EXPECT_TRUE(fs::is_regular_file(path)) << path;
  // The first entry is what ExtractOrUncompressFile renames.
  const QENUnicodeString dest((tmp / "first.txt").c_str());
  fs::copy_file(tmp / "win.zip", tmp / "dest/copy.zip");
  EXPECT_EQ(QENDXFileServices::ExtractOrUncompressFile(
                QENUnicodeString((tmp / "dest/copy.zip").c_str()), dest),
            S_OK);
  // The first entry lies two directories deep, so the rename had to find it by its converted path.
  // The "f" proves it was this entry and not "g".
  EXPECT_EQ(ReadFile(tmp / "first.txt"), "f");
}

TEST(QENDXFileServicesArchive, LevelZeroAndLevelsAboveNineStore)
{
  TempDir tmp;
  const std::string f = tmp / "f.txt";
  // 10000 equal bytes deflate very well, so a stored entry is due to the level and not to data
  // that would not shrink.
  WriteFile(f, std::string(10000, 'z'));
  // Levels 0 and 12 store, 1 and 9 deflate, and -1 also deflates instead of being refused.
  const struct
  {
    int level;
    int method;
  } cases[] = {{0, ZIP_CM_STORE},
               {12, ZIP_CM_STORE},
               {1, ZIP_CM_DEFLATE},
               {9, ZIP_CM_DEFLATE},
               {-1, ZIP_CM_DEFLATE}};
  for (const auto& c : cases) {
    const std::string archive = tmp / ("l" + std::to_string(c.level) + ".zip");
    ASSERT_EQ(
        QENDXFileServices::ArchiveFiles(QENUnicodeString(archive.c_str()), List({f}), c.level),
        S_OK);
    // Comparing with a list of one method also checks that the archive has exactly one entry.
    EXPECT_EQ(Methods(archive), std::vector<int>{c.method}) << "level " << c.level;
  }
}

TEST(QENDXFileServicesArchive, ArchiveFilesRefusesBadArgumentsAndLeavesNoArchive)
{
  TempDir tmp;
  fs::create_directories(tmp.Path() / "d1");
  fs::create_directories(tmp.Path() / "d2");
  WriteFile(tmp / "d1/same.txt", "1");
  WriteFile(tmp / "d2/same.txt", "2");
  const QENUnicodeString archive((tmp / "a.zip").c_str());
  // Arguments that make no sense on their own give E_INVALIDARG. A file that cannot be archived,
  // such as a missing one or a directory, gives E_FAIL.
  EXPECT_EQ(QENDXFileServices::ArchiveFiles(QENUnicodeString(), List({tmp / "d1/same.txt"}), 6),
            E_INVALIDARG);
  EXPECT_EQ(QENDXFileServices::ArchiveFiles(archive, List({}), 6), E_INVALIDARG);
  // Two files stored under one name would lose one of them.
  EXPECT_EQ(
      QENDXFileServices::ArchiveFiles(archive, List({tmp / "d1/same.txt", tmp / "d2/same.txt"}), 6),
      E_INVALIDARG);
  // The first file is fine and only the second is missing, yet the call fails as a whole instead
  // of archiving what it can.
  EXPECT_EQ(
      QENDXFileServices::ArchiveFiles(archive, List({tmp / "d1/same.txt", tmp / "missing"}), 6),
      E_FAIL);
  EXPECT_EQ(QENDXFileServices::ArchiveFiles(archive, List({tmp / "d1"}), 6), E_FAIL);
  // Covers the refused calls above that named this archive: none of them may leave a partial file.
  EXPECT_FALSE(fs::exists(tmp.Path() / "a.zip"));
  // A directory that does not exist cannot take the archive.
  EXPECT_LT(QENDXFileServices::ArchiveFiles(QENUnicodeString((tmp / "no/a.zip").c_str()),
                                            List({tmp / "d1/same.txt"}), 6),
            0);
}

TEST(QENDXFileServicesArchive, BadArchivesGiveTheirResultCodesAndWriteNothing)
{
  TempDir tmp;
  const std::string dir = tmp / "dest";
  fs::create_directories(dir);
  QENListValQENUnicodeString files;
  EXPECT_EQ(Extract("", dir, files), E_INVALIDARG);
  EXPECT_EQ(Extract(tmp / "a.zip", "", files), E_INVALIDARG);
  // In this test an archive that cannot be read at all gives E_FAIL, whereas one that opens but
  // whose extraction then fails gives S_FALSE.
  EXPECT_EQ(Extract(tmp / "missing.zip", dir, files), E_FAIL);
  WriteFile(tmp / "empty.zip", "");
  EXPECT_EQ(Extract(tmp / "empty.zip", dir, files), E_FAIL);
  WriteFile(tmp / "text.zip", "this is not an archive");
  EXPECT_EQ(Extract(tmp / "text.zip", dir, files), E_FAIL);

  // A valid archive without entries: S_OK and an empty list.
  WriteFile(tmp / "none.zip", std::string("PK\x05\x06", 4) + std::string(18, '\0'));
  // A leftover element that the successful call must clear to reach the size of 0.
  files.Append(QENUnicodeString("stale"));
  EXPECT_EQ(Extract(tmp / "none.zip", dir, files), S_OK);
  EXPECT_EQ(files.Size(), 0);

  std::string big;
  // Makes an entry large enough that its compressed data reaches well beyond the stretch damaged
  // below.
  for (int i = 0; i < 200000; ++i) big += std::to_string(i * 31);
  MakeZip(tmp / "good.zip", {{"first.txt", "first"}, {"big.txt", big}});
  const std::string good = ReadFile(tmp / "good.zip");
  // A zip file keeps its directory at the end, so the first half alone has none and cannot be
  // opened.
  WriteFile(tmp / "cut.zip", good.substr(0, good.size() / 2));
  EXPECT_EQ(Extract(tmp / "cut.zip", dir, files), E_FAIL);

  // Damaged compressed data (the directory still reads): the extraction fails as a whole.
  std::string damaged = good;
  // The first occurrence of the name is in the entry's local header, just before its data, so 2000
  // bytes further on lies inside the compressed data. The directory at the end stays intact.
  const std::size_t middle = damaged.find("big.txt") + 2000;
  // Flips bits in 64 bytes without changing the file's length, so the offsets kept in the
  // directory stay valid.
  for (std::size_t i = middle; i < middle + 64; ++i)
    damaged[i] = static_cast<char>(damaged[i] ^ 0x5A);
  WriteFile(tmp / "damaged.zip", damaged);
  EXPECT_EQ(Extract(tmp / "damaged.zip", dir, files), S_FALSE);
  // first.txt extracts without trouble before the damaged entry is reached, but it is not listed,
  // and the check at the end shows it was removed.
  EXPECT_EQ(files.Size(), 0);

  // A destination that does not exist is not created.
  EXPECT_EQ(Extract(tmp / "good.zip", tmp / "nowhere", files), S_FALSE);
  EXPECT_FALSE(fs::exists(tmp.Path() / "nowhere"));
  // The superuser may write regardless of permission bits, so the read-only case would prove
  // nothing there.
  if (geteuid() != 0) {
    fs::permissions(dir, fs::perms::owner_read | fs::perms::owner_exec);
    EXPECT_EQ(Extract(tmp / "good.zip", dir, files), S_FALSE);
    // Write permission is given back so that the temporary directory can be cleaned up.
    fs::permissions(dir, fs::perms::owner_all);
  }
  // One look at the end covers every failed extraction into this directory: a file left by any of
  // them would still be here.
  EXPECT_TRUE(DirectoryContent(dir).empty());
}

TEST(QENDXFileServicesArchive, HostileEntriesRefuseTheWholeArchiveWithNothingWritten)
{
  // Each row is one way to reach outside the target: climbing with "..", a backslash as separator,
  // an absolute path, a drive prefix or a link for later entries to follow. The first field labels
  // the failures.
  const struct
  {
    const char* what;
    ZipEntry entry;
  } cases[] = {
      {"parent element", {"../evil.txt", "x"}},
      {"parent inside", {"sub/../../evil.txt", "x"}},
      {"backslash parent", {"..\\evil.txt", "x"}},
      {"absolute", {"/tmp/korvane-absolute-evil.txt", "x"}},
      {"drive letter", {"C:/evil.txt", "x"}},
      {"symbolic link", {"link", "/etc", true}},
      {"symbolic link in a directory", {"sub/link", "../..", true}},
  };
  for (const auto& c : cases) {
    TempDir tmp;
    // The target sits one level down in "outer", so a file escaping through "../" lands where the
    // listing below can see it.
    const std::string dir = tmp / "outer/dest";
    fs::create_directories(dir);
    // A good entry first: what was extracted of it must be taken back.
    MakeZip(tmp / "bad.zip", {{"ok/fine.txt", "fine"}, c.entry, {"after.txt", "after"}});
    QENListValQENUnicodeString files;
    EXPECT_EQ(Extract(tmp / "bad.zip", dir, files), E_FAIL) << c.what;
    EXPECT_EQ(files.Size(), 0) << c.what;
    // The recursive listing of "outer" must contain "dest" and nothing else, so neither
    // ok/fine.txt nor its directory may remain.
    EXPECT_TRUE(DirectoryContent(tmp / "outer").size() == 1) << c.what; // only dest itself
    EXPECT_FALSE(fs::exists("/tmp/korvane-absolute-evil.txt"));
  }
}

TEST(QENDXFileServicesArchive, EntryThroughALinkInTheTargetIsRefused)
{
  TempDir tmp;
  const std::string dir = tmp / "dest", outside = tmp / "outside";
  fs::create_directories(dir);
  fs::create_directories(outside);
  // The link is already in the target before extraction, so the entry name "sub/escaped.txt" looks
  // harmless by itself and only a look at the disk reveals the way out.
  fs::create_directory_symlink(outside, tmp.Path() / "dest/sub");
  MakeZip(tmp / "a.zip", {{"first.txt", "1"}, {"sub/escaped.txt", "x"}});
  QENListValQENUnicodeString files;
  EXPECT_EQ(Extract(tmp / "a.zip", dir, files), E_FAIL);
  EXPECT_TRUE(fs::is_empty(outside));
  // The first entry was acceptable, but it must not stay once the second is refused.
  EXPECT_FALSE(fs::exists(tmp.Path() / "dest/first.txt"));
  // A link where a file goes is replaced by the file, never written through.
  fs::create_symlink(outside + "/target.txt", tmp.Path() / "dest/file.txt");
  MakeZip(tmp / "b.zip", {{"file.txt", "content"}});
  EXPECT_EQ(Extract(tmp / "b.zip", dir, files), S_OK);
  EXPECT_TRUE(fs::is_empty(outside));
  EXPECT_FALSE(fs::is_symlink(tmp.Path() / "dest/file.txt"));
  EXPECT_EQ(ReadFile(tmp / "dest/file.txt"), "content");
}

TEST(QENDXFileServicesArchive, ArchiveBombsStopAtTheLimits)
{
  TempDir tmp;
  const std::string dir = tmp / "dest";
  fs::create_directories(dir);
  QENListValQENUnicodeString files;
  // 4 MiB of zeros deflate to a few kilobytes, a ratio far above the 100 allowed below.
  MakeZip(tmp / "zeros.zip", {{"a.txt", "ok"}, {"zeros.bin", std::string(4 << 20, '\0')}});
  {
    // Each limit is set inside its own block, so it is gone again before the next one is tried.
    ScopedEnv ratio("QENZipMaxRatio", "100");
    EXPECT_EQ(Extract(tmp / "zeros.zip", dir, files), E_FAIL);
    EXPECT_TRUE(fs::is_empty(dir));
  }
  {
    // The limit of 3 MiB is below the 4 MiB that the second entry inflates to.
    ScopedEnv total("QENZipMaxInflatedBytes", std::to_string(3 << 20));
    EXPECT_EQ(Extract(tmp / "zeros.zip", dir, files), E_FAIL);
    EXPECT_TRUE(fs::is_empty(dir));
  }
  // The sum over entries counts, not each entry alone.
  MakeZip(tmp / "many.zip", {{"1.bin", std::string(600000, 'x'), false, true},
                             {"2.bin", std::string(600000, 'y'), false, true}});
  {
    ScopedEnv total("QENZipMaxInflatedBytes", "1000000");
    EXPECT_EQ(Extract(tmp / "many.zip", dir, files), E_FAIL);
    EXPECT_TRUE(fs::is_empty(dir));
  }
  // Defaults (and values that are not positive numbers) let ordinary archives through.
  std::string numbers;
  // Different squares written one after another compress only moderately, like ordinary text, so
  // the default ratio must let them through.
  for (unsigned long long i = 0; numbers.size() < (4u << 20); ++i)
    numbers += std::to_string(i * i) + " ";
  MakeZip(tmp / "numbers.zip", {{"numbers.txt", numbers}});
  ScopedEnv badRatio("QENZipMaxRatio", "-5");
  ScopedEnv badTotal("QENZipMaxInflatedBytes", "lots");
  EXPECT_EQ(Extract(tmp / "numbers.zip", dir, files), S_OK);
  // The archive refused a moment ago passes now, which shows that the earlier refusal came from
  // the variable and that "lots" is ignored.
  EXPECT_EQ(Extract(tmp / "many.zip", dir, files), S_OK);
  EXPECT_EQ(ReadFile(tmp / "dest/numbers.txt"), numbers);
}

TEST(QENDXFileServicesArchive, MoreThanTheEntryLimitIsRefused)
{
  TempDir tmp;
  // The entries are empty, so only their number can be the reason for the refusal, not the size or
  // ratio limits.
  std::vector<ZipEntry> entries(100001);
  for (std::size_t i = 0; i < entries.size(); ++i)
    entries[i] = {"e" + std::to_string(i), "", false, true};
  MakeZip(tmp / "many.zip", entries);
  fs::create_directories(tmp.Path() / "dest");
  QENListValQENUnicodeString files;
  EXPECT_EQ(Extract(tmp / "many.zip", tmp / "dest", files), E_FAIL);
  EXPECT_TRUE(fs::is_empty(tmp.Path() / "dest"));
}

TEST(QENDXFileServicesArchive, ExtractOrUncompressRenamesTheFirstEntryOrUncompresses)
{
  TempDir tmp;
  MakeZip(tmp / "pair.zip", {{"one.txt", "one"}, {"two.txt", "two"}});
  const QENUnicodeString dest((tmp / "result.txt").c_str());
  EXPECT_EQ(QENDXFileServices::ExtractOrUncompressFile(QENUnicodeString((tmp / "pair.zip").c_str()),
                                                       dest),
            S_OK);
  // The destination gets the content of the first entry. The second is extracted but does not
  // stay, nor does the first under its own name.
  EXPECT_EQ(ReadFile(tmp / "result.txt"), "one");
  EXPECT_FALSE(fs::exists(tmp.Path() / "one.txt"));
  EXPECT_FALSE(fs::exists(tmp.Path() / "two.txt"));

  WriteFile(tmp / "plain.txt", "compressed text");
  // Replaces plain.txt by plain.txt.gz, which is the input for the second half of the test.
  ASSERT_EQ(QENDXFileServices::CompressFile(QENUnicodeString((tmp / "plain.txt").c_str()), 6),
            S_OK);
  const QENUnicodeString dest2((tmp / "result2.txt").c_str());
  EXPECT_EQ(QENDXFileServices::ExtractOrUncompressFile(
                QENUnicodeString((tmp / "plain.txt.gz").c_str()), dest2),
            S_OK);
  EXPECT_EQ(ReadFile(tmp / "result2.txt"), "compressed text");
  // Neither an archive nor a compressed file.
  WriteFile(tmp / "other.dat", "x");
  // The file exists but fits neither form, so the result is E_FAIL and not an argument error.
  EXPECT_EQ(QENDXFileServices::ExtractOrUncompressFile(
                QENUnicodeString((tmp / "other.dat").c_str()), dest2),
            E_FAIL);
}

TEST(QENDXFileServicesCompress, RoundTripIsGzipForIndependentTools)
{
  TempDir tmp;
  std::string content;
  for (int i = 0; i < 300000; ++i) content += std::to_string(i % 977) + ",";
  const std::string path = tmp / "model.stp";
  WriteFile(path, content);
  ASSERT_EQ(QENDXFileServices::CompressFile(QENUnicodeString(path.c_str()), 6), S_OK);
  // Compression removes the original once the ".gz" file takes its place, so callers must not
  // expect to keep both.
  EXPECT_FALSE(fs::exists(path));
  ASSERT_TRUE(fs::exists(path + ".gz"));
  if (HaveTool("gzip")) {
    EXPECT_EQ(Shell("gzip -t " + path + ".gz"), 0);
  }
  const std::string out = tmp / "back.stp";
  ASSERT_EQ(QENDXFileServices::UncompressFile(QENUnicodeString((path + ".gz").c_str()),
                                              QENUnicodeString(out.c_str())),
            S_OK);
  EXPECT_EQ(ReadFile(out), content);
  EXPECT_TRUE(fs::exists(path + ".gz")); // the compressed file stays
  EXPECT_FALSE(fs::exists(path));        // renamed to the destination

  // A file compressed by gzip itself, uncompressed in place (empty destination).
  if (HaveTool("gzip")) {
    WriteFile(tmp / "g.txt", content);
    // The tool removes g.txt when it succeeds, so the file read at the end must have been created
    // by UncompressFile.
    ASSERT_EQ(Shell("gzip -6 " + (tmp / "g.txt")), 0);
    ASSERT_EQ(QENDXFileServices::UncompressFile(QENUnicodeString((tmp / "g.txt.gz").c_str()),
                                                QENUnicodeString()),
              S_OK);
    EXPECT_EQ(ReadFile(tmp / "g.txt"), content);
  }
}

TEST(QENDXFileServicesCompress, BadInputGivesItsResultCodeAndLeavesNoOutput)
{
  TempDir tmp;
  EXPECT_EQ(QENDXFileServices::CompressFile(QENUnicodeString(), 6), E_INVALIDARG);
  EXPECT_EQ(QENDXFileServices::CompressFile(QENUnicodeString((tmp / "missing").c_str()), 6),
            E_FAIL);
  EXPECT_EQ(QENDXFileServices::CompressFile(QENUnicodeString(tmp.Path().c_str()), 6), E_FAIL);
  // There is no ending to remove, so no output name can be derived and the argument itself is
  // refused. An ending that is merely unknown, tried further down, gives E_FAIL.
  EXPECT_EQ(QENDXFileServices::UncompressFile(QENUnicodeString((tmp / "noextension").c_str()),
                                              QENUnicodeString()),
            E_INVALIDARG);

  std::string content;
  for (int i = 0; i < 100000; ++i) content += std::to_string(i);
  WriteFile(tmp / "whole.txt", content);
  ASSERT_EQ(QENDXFileServices::CompressFile(QENUnicodeString((tmp / "whole.txt").c_str()), 9),
            S_OK);
  const std::string gz = ReadFile(tmp / "whole.txt.gz");
  // Four kinds of broken input. The second loses only its last 4 bytes: the compressed data is
  // complete but the 8-byte gzip trailer is not, so success must depend on reading that trailer
  // too.
  const struct
  {
    const char* name;
    std::string bytes;
  } bad[] = {
      {"cut.txt.gz", gz.substr(0, gz.size() / 2)},
      {"nocrc.txt.gz", gz.substr(0, gz.size() - 4)},
      {"plain.txt.gz", "not compressed at all"},
      {"empty.txt.gz", ""},
  };
  for (const auto& b : bad) {
    WriteFile(tmp / b.name, b.bytes);
    const std::string dest = tmp / "dest.txt";
    EXPECT_EQ(QENDXFileServices::UncompressFile(QENUnicodeString((tmp / b.name).c_str()),
                                                QENUnicodeString(dest.c_str())),
              E_FAIL)
        << b.name;
    // Cuts the three characters of ".gz", so "cut.txt.gz" becomes "cut.txt", the name under which
    // the output is first written.
    const std::string stem = std::string(b.name).substr(0, std::string(b.name).size() - 3);
    EXPECT_FALSE(fs::exists(tmp.Path() / stem)) << b.name;
    EXPECT_FALSE(fs::exists(dest)) << b.name;
  }
  // Not a recognised extension.
  WriteFile(tmp / "whole.bz2", gz);
  EXPECT_EQ(QENDXFileServices::UncompressFile(QENUnicodeString((tmp / "whole.bz2").c_str()),
                                              QENUnicodeString()),
            E_FAIL);
  // A destination that cannot be reached leaves no uncompressed file behind.
  EXPECT_EQ(QENDXFileServices::UncompressFile(QENUnicodeString((tmp / "whole.txt.gz").c_str()),
                                              QENUnicodeString((tmp / "no/dir/x").c_str())),
            E_FAIL);
  // Here the data was good and only the move to the destination failed, so the output already
  // written has to be removed again.
  EXPECT_FALSE(fs::exists(tmp.Path() / "whole.txt"));
  // Only the temporary-free results remain in the directory.
  for (const auto& name : DirectoryContent(tmp.Path()))
    EXPECT_EQ(name.find(".tmp"), std::string::npos) << name;
}

TEST(QENDXFileServicesArchive, EntriesAndFilesWithNamesCloseToTheSystemLimit)
{
  // Names of 250 bytes are valid: extraction and uncompression write them (through temporary
  // files that must not need longer names).
  TempDir tmp;
  // 246 letters and ".txt" make 250 bytes, near the 255 that common file systems allow. A
  // temporary name made by adding a longer suffix to it would not fit.
  const std::string entry = std::string(246, 'e') + ".txt";
  MakeZip(tmp / "long.zip", {{entry, "long entry"}});
  fs::create_directories(tmp.Path() / "dest");
  QENListValQENUnicodeString files;
  ASSERT_EQ(Extract(tmp / "long.zip", tmp / "dest", files), S_OK);
  EXPECT_EQ(ReadFile(tmp / ("dest/" + entry)), "long entry");
  // With ".gz" added this name has 252 bytes, so the compressed file is still within the limit.
  const std::string plain = tmp / (std::string(249, 'p'));
  WriteFile(plain, "long plain");
  ASSERT_EQ(QENDXFileServices::CompressFile(QENUnicodeString(plain.c_str()), 6), S_OK);
  ASSERT_EQ(QENDXFileServices::UncompressFile(QENUnicodeString((plain + ".gz").c_str()),
                                              QENUnicodeString()),
            S_OK);
  // Compression had removed the original, so this content comes from the uncompressed output.
  EXPECT_EQ(ReadFile(plain), "long plain");
}

TEST(QENDXFileServicesCompress, SizesAroundTheBufferSizeRoundTrip)
{
  // Content that ends exactly where an inflation buffer fills, and one byte either side, single
  // and as two members (gzip files concatenated).
  TempDir tmp;
  // A fixed start value gives the same content on every run, so a failure can be repeated. The
  // unsigned arithmetic wraps around by definition.
  std::uint32_t seed = 12345;
  for (const std::size_t size :
       {std::size_t{256} << 10, (std::size_t{256} << 10) - 1, (std::size_t{256} << 10) + 1,
        std::size_t{1} << 20, std::size_t{0}})
  {
    std::string content(size, '\0');
    for (char& c : content) {
      // The top byte of each new state picks one of the letters a to d.
      seed = seed * 1664525u + 1013904223u;
      c = static_cast<char>('a' + (seed >> 24) % 4); // compresses, but not to nothing
    }
    const std::string path = tmp / "sized.bin";
    WriteFile(path, content);
    ASSERT_EQ(QENDXFileServices::CompressFile(QENUnicodeString(path.c_str()), 6), S_OK) << size;
    // Kept in memory, because the loop below overwrites the compressed file with one or two copies
    // of it.
    const std::string member = ReadFile(path + ".gz");
    for (const int members : {1, 2}) {
      WriteFile(path + ".gz", members == 1 ? member : member + member);
      ASSERT_EQ(QENDXFileServices::UncompressFile(QENUnicodeString((path + ".gz").c_str()),
                                                  QENUnicodeString()),
                S_OK)
          << size << " " << members;
      // Two members must give the content twice. A reader stopping at the end of the first member
      // would return only half. In the second pass the output of the first still exists and has to
      // be replaced.
      EXPECT_EQ(ReadFile(path), members == 1 ? content : content + content) << size;
    }
    // Both files go before the next size, so a result from this one cannot be taken for the next.
    fs::remove(path);
    fs::remove(path + ".gz");
  }
}

TEST(QENDXFileServicesArchive, EntriesTooDeepForTheSystemLeaveNothing)
{
  // An entry whose path below the target is longer than the system can name is refused before
  // anything is written (its directories could not be removed again, nor its file put in place).
  TempDir tmp;
  std::string deep;
  while (deep.size() < 5000) deep += "d/";
  // 2500 levels of "d/" make 5000 bytes, more than the 4096 Linux allows for a path. The ordinary
  // entry comes first, to show that it is not written either.
  MakeZip(tmp / "deep.zip", {{"first.txt", "1"}, {deep + "f.txt", "x"}});
  fs::create_directories(tmp.Path() / "dest");
  QENListValQENUnicodeString files;
  EXPECT_EQ(Extract(tmp / "deep.zip", tmp / "dest", files), E_FAIL);
  EXPECT_EQ(files.Size(), 0);
  EXPECT_TRUE(fs::is_empty(tmp.Path() / "dest"));
  // Deep, but within what the system names: extracted.
  std::string fine;
  while (fine.size() < 3000) fine += "d/";
  // 1500 levels make 3000 bytes, which leaves room for the temporary directory's own path in
  // front.
  MakeZip(tmp / "fine.zip", {{fine + "f.txt", "deep"}});
  ASSERT_EQ(Extract(tmp / "fine.zip", tmp / "dest", files), S_OK);
  EXPECT_EQ(ReadFile(tmp / ("dest/" + fine + "f.txt")), "deep");
}
