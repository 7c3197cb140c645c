// The file-system wrapper: the lexical path functions on tables of POSIX paths, the size texts,
// and the copy, move and delete rules on real temporary trees (links, special files, permissions).
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

#include "QENDXEnvironmentVariable.h"
#include "QENDXFileSystem.h"
#include "QENTestScopes.h"

namespace fs = std::filesystem;
namespace FS = QENDXFileSystem;

namespace
{

// Returns a copy that owns its bytes, so the text can still be compared and printed once the
// temporary string it came from is gone.
std::string S(const QENDXUnicodeString& s) { return std::string(s.View()); }
QENDXUnicodeString U(const std::string& s) { return QENDXUnicodeString(std::string_view(s)); }
// Works only for names that are valid UTF-8: the string type replaces an invalid byte by U+FFFD.
// Tests of other names go through fs::path directly.
QENDXUnicodeString U(const fs::path& p) { return U(p.native()); }

// What GetFileSize gives when there is no size to report, as opposed to 0 for a directory or an
// empty file. The value is 2^64 - 1; divided by 2^40 it is 16777216, which prints with four
// significant digits as the 1.678e+07TiB expected below.
constexpr std::uint64_t kNoSize = ~std::uint64_t(0);

// Sets the modification time of p (not following a link) n seconds away from now.
void Age(const fs::path& p, int seconds)
{
  // A negative count lies in the past. Callers use 100 seconds or more, so that neither the
  // running time of the test nor a coarse time stamp can change which file is newer.
  fs::last_write_time(p, fs::file_time_type::clock::now() + std::chrono::seconds(seconds));
}

// The effective user id decides, as it does for the permission checks of the system. Tests that
// wait for a permission error skip when this is true.
bool IsRoot() { return ::geteuid() == 0; }

// A case of a function of two strings: path, second argument, expected result.
struct BinaryCase
{
  const char* path;
  // The new extension for ReplaceExtension, the base directory for GetAbsolutePath and
  // GetRelativePath.
  const char* second;
  const char* result;
};

// --- lexical functions ------------------------------------------------------------------------

TEST(QENDXFileSystemPaths, FilenameBasenameExtensionDirectory)
{
  // In every row basename and extension join up to the filename again. The split is at the last
  // dot, except that a leading dot does not count and ".." stays whole: "a.tar.gz" gives "a.tar"
  // and ".gz", ".profile" has no extension, and "..." gives ".." and ".".
  struct Case
  {
    const char* path;
    const char* filename;
    const char* basename;
    const char* extension;
    // Has no separator at its end unless it is the root, and is empty when the path has no
    // separator. "a//b.c" gives "a", so a run of separators goes as a whole.
    const char* directory;
  };
  const Case cases[] = {
      {"/data/model.stp", "model.stp", "model", ".stp", "/data"},
      {"a.tar.gz", "a.tar.gz", "a.tar", ".gz", ""},
      {".profile", ".profile", ".profile", "", ""},
      {"/home/u/.profile", ".profile", ".profile", "", "/home/u"},
      {"name.", "name.", "name", ".", ""},
      {"...", "...", "..", ".", ""},
      {".", ".", ".", "", ""},
      {"..", "..", "..", "", ""},
      {"/a/b/..", "..", "..", "", "/a/b"},
      {"/a/./", "", "", "", "/a/."},
      {"/a/b/", "", "", "", "/a/b"},
      {"/a", "a", "a", "", "/"},
      {"/", "", "", "", "/"},
      {"", "", "", "", ""},
      {"a//b.c", "b.c", "b", ".c", "a"},
      {"dir.d/file", "file", "file", "", "dir.d"},
      // A backslash and a colon are ordinary characters of a name on this host.
      {"a\\b.txt", "a\\b.txt", "a\\b", ".txt", ""},
      {"C:model.stp", "C:model.stp", "C:model", ".stp", ""},
      {"/d/file.stp:stream", "file.stp:stream", "file", ".stp:stream", "/d"},
      {"/d/Modèle €.catpart", "Modèle €.catpart", "Modèle €", ".catpart", "/d"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(S(FS::GetFilename(c.path)), c.filename);
    EXPECT_EQ(S(FS::GetBasename(c.path)), c.basename);
    EXPECT_EQ(S(FS::GetExtension(c.path)), c.extension);
    // The variant that takes an fs::path must split in the same way as the one that takes a
    // string.
    EXPECT_EQ(S(FS::__GetExtension(fs::path(c.path))), c.extension);
    EXPECT_EQ(S(FS::GetDirectory(c.path)), c.directory);
  }
}

TEST(QENDXFileSystemPaths, ReplaceExtension)
{
  // The dot of the new extension is optional, and an empty one removes the old extension with its
  // dot. A dot in a directory name does not count: "/d.x/a" has no extension yet, so "y" is
  // appended.
  const BinaryCase cases[] = {
      {"a.txt", "xml", "a.xml"},
      {"a.txt", ".xml", "a.xml"},
      {"a.txt", "", "a"},
      {"/d/a", "stp", "/d/a.stp"},
      {"a.tar.gz", "zip", "a.tar.zip"},
      {".profile", "bak", ".profile.bak"},
      {"/d.x/a", "y", "/d.x/a.y"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(S(FS::ReplaceExtension(c.path, c.second)), c.result) << c.path << " " << c.second;
}

TEST(QENDXFileSystemPaths, IsAbsolutePath)
{
  // Only a leading "/" makes a path absolute here; drive letters and backslashes are parts of a
  // relative name.
  const struct
  {
    const char* path;
    bool absolute;
  } cases[] = {{"/data/model.stp", true}, {"/", true},        {"//server/share", true},
               {"data/model.stp", false}, {"./x", false},     {"", false},
               {"\\dir", false},          {"C:\\dir", false}, {"C:dir", false}};
  for (const auto& c : cases) EXPECT_EQ(FS::IsAbsolutePath(c.path), c.absolute) << c.path;
}

TEST(QENDXFileSystemPaths, GetAbsolutePathJoinsAndNormalises)
{
  // The work is done on the text, so none of these paths has to exist. "../x" on "/a/b" joins to
  // "/a/b/../x", where "b/.." cancels out and "/a/x" remains. An absolute path ignores the base,
  // and a relative base gives a relative result: "../../x" on "a" ends as "../x".
  const BinaryCase cases[] = {
      {"../x", "/a/b", "/a/x"},
      {"x", "/a/b", "/a/b/x"},
      {"x", "/a/b/", "/a/b/x"},
      {"/abs/y", "/a/b", "/abs/y"},
      {"./c/./d", "/a", "/a/c/d"},
      {"c/", "/a", "/a/c/"}, // a trailing separator stays
      {"c/..", "/a", "/a/"}, // ... unless the last element is ".."
      {"..", "/a/b", "/a/"}, // "b/.." goes, the separator after "a" stays
      {"..", "/", "/"},      // ".." right after the root goes
      {"../../..", "/a", "/"},
      {"", "/a/b", "/a/b/"},
      {"", "", ""},
      {"x//y///z", "", "x/y/z"},
      {"a/..", "", "."},
      {"../x", "a", "x"},
      {"../../x", "a", "../x"},
      {".", ".", "."},
      {"//", "", "/"},
      {"/./", "", "/"},
      {"///a//b/", "", "/a/b/"},
      {"a\\..\\b", "/r", "/r/a\\..\\b"}, // backslashes do not separate
  };
  for (const auto& c : cases)
    EXPECT_EQ(S(FS::GetAbsolutePath(c.path, c.second)), c.result)
        << "path \"" << c.path << "\" base \"" << c.second << "\"";
}

TEST(QENDXFileSystemPaths, GetRelativePath)
{
  // After the common leading elements, each element left in the base costs one ".." and the rest
  // of the path follows: "/a/b/c" from "/a/d" shares "/a", leaves "d" and gives "../b/c". In the
  // base "." counts 0 and ".." counts -1. An empty result means that there is no relative path,
  // "." that both name the same place.
  const BinaryCase cases[] = {
      {"/a/b/c", "/a/d", "../b/c"},
      {"/a/b/c", "a", ""}, // one absolute, the other not
      {"a/b", "/a", ""},
      {"/a/b", "/a/b", "."},
      {"/a/b", "/a/b/", "."},
      {"a/b/", "a/b", "."},
      {"/a", "/a/b/c", "../.."},
      {"a/b/c", "a", "b/c"},
      {"/", "/", "."},
      {"/a/b", "/a/./x/..", "b"}, // ".", "x", "..": a count of 0
      {"/a", "/a/..", ""},        // a negative count
      {"/a/..", "/a", ".."},
      {"", "", "."},
  };
  for (const auto& c : cases)
    EXPECT_EQ(S(FS::GetRelativePath(c.path, c.second)), c.result)
        << "path \"" << c.path << "\" base \"" << c.second << "\"";
}

// --- sizes ------------------------------------------------------------------------------------

TEST(QENDXFileSystemSizes, UnitSuffixes)
{
  // The position in this table is the numeric value of the unit, so the order of the enumerators
  // is fixed by it: after B, each decimal unit stands before its binary one.
  const char* const expected[] = {"B", "KB", "KiB", "MB", "MiB", "GB", "GiB", "TB", "TiB"};
  for (int u = 0; u <= 8; ++u)
    EXPECT_EQ(S(FS::FileSize::GetUnitSuffix(static_cast<FS::FileSize::Unit>(u))), expected[u]);
  // Values just beyond either end have no suffix and must give an empty text.
  EXPECT_EQ(S(FS::FileSize::GetUnitSuffix(static_cast<FS::FileSize::Unit>(9))), "");
  EXPECT_EQ(S(FS::FileSize::GetUnitSuffix(static_cast<FS::FileSize::Unit>(-1))), "");
}

TEST(QENDXFileSystemSizes, HumanReadableAcrossEveryUnitBoundary)
{
  qentest::TempDir dir;
  const std::uint64_t KiB = 1024, MiB = KiB * KiB, GiB = MiB * KiB, TiB = GiB * KiB;
  // The size is divided by the largest binary unit that is not above it, and the quotient is
  // written with four significant digits and no trailing zeros: 123456 / 1024 = 120.5625 gives
  // "120.6KiB". As the unit is picked before rounding, a value just below a boundary can read
  // 1024.
  const struct
  {
    std::uint64_t size;
    const char* text;
  } cases[] = {
      {0, "0B"},
      {1, "1B"},
      {1023, "1023B"},
      {1024, "1KiB"},
      {1536, "1.5KiB"},
      {123456, "120.6KiB"},
      {1000 * KiB, "1000KiB"},
      {MiB - 1, "1024KiB"}, // four significant digits round up, the unit stays
      {MiB, "1MiB"},
      {10 * MiB + 512 * KiB, "10.5MiB"},
      {GiB - 1, "1024MiB"},
      {GiB, "1GiB"},
      {3 * GiB + GiB / 4, "3.25GiB"},
      {TiB, "1TiB"},
      {TiB + TiB / 1000, "1.001TiB"},
      {2 * TiB, "2TiB"},
  };
  for (const auto& c : cases) {
    std::string file(1, 'f');
    file += std::to_string(c.size);
    const fs::path p = dir.Path() / file;
    qentest::WriteFile(p.string(), "");
    std::error_code ec;
    fs::resize_file(p, c.size, ec); // sparse
    // A file system may refuse the largest sizes. That case is then reported as a failure, and the
    // remaining sizes are still tried.
    if (ec) {
      ADD_FAILURE() << "cannot make a sparse file of " << c.size << " bytes: " << ec.message();
      continue;
    }
    EXPECT_EQ(FS::GetFileSize(U(p)), c.size);
    EXPECT_EQ(S(FS::GetHumanReadableFileSize(U(p))), c.text) << c.size;
    fs::remove(p);
  }
  // A size that cannot be read counts as all ones: about 1.678e+07 TiB (at or above 1024 TiB the
  // unit stays TiB). A directory has size 0.
  EXPECT_EQ(S(FS::GetHumanReadableFileSize(U(dir.Path() / "missing"))), "1.678e+07TiB");
  EXPECT_EQ(S(FS::GetHumanReadableFileSize(U(dir.Path()))), "0B");
}

TEST(QENDXFileSystemSizes, SizesOfSpecialEntries)
{
  qentest::TempDir dir;
  qentest::WriteFile(dir / "five", "12345");
  // A FIFO exists but is neither a regular file nor a directory, so it serves below as an entry
  // without a size.
  ASSERT_EQ(::mkfifo((dir / "fifo").c_str(), 0600), 0);
  fs::create_symlink("five", dir.Path() / "link");
  EXPECT_EQ(FS::GetFileSize(U(dir / "five")), 5u);
  EXPECT_EQ(FS::GetFileSize(U(dir / "link")), 5u); // followed
  EXPECT_EQ(FS::GetFileSize(U(dir.Path())), 0u);
  EXPECT_EQ(FS::GetFileSize(U(dir / "missing")), kNoSize);
  EXPECT_EQ(FS::GetFileSize(U(dir / "fifo")), kNoSize);
  EXPECT_EQ(FS::GetFileSize("/dev/null"), kNoSize);
  EXPECT_EQ(FS::GetFileSize(""), kNoSize);
  // The length of 2 keeps the NUL in the string. A system call would stop reading there and find
  // "five" with its 5 bytes, so the whole name has to be refused.
  EXPECT_EQ(FS::GetFileSize(QENDXUnicodeString((dir / "five") + std::string("\0x", 2))), kNoSize);
}

// --- queries ----------------------------------------------------------------------------------

TEST(QENDXFileSystemQueries, ExistsIsFileIsDirectory)
{
  qentest::TempDir dir;
  qentest::WriteFile(dir / "file", "x");
  fs::create_directory(dir.Path() / "sub");
  // A relative link target is looked up from the directory that holds the link, not from the
  // working directory.
  fs::create_symlink("file", dir.Path() / "to-file");
  fs::create_symlink("sub", dir.Path() / "to-sub");
  fs::create_symlink("nowhere", dir.Path() / "dangling");
  // Two links that name each other never lead to an entry. The system gives up with an error,
  // which the queries have to turn into false.
  fs::create_symlink("loop-b", dir.Path() / "loop-a");
  fs::create_symlink("loop-a", dir.Path() / "loop-b");
  ASSERT_EQ(::mkfifo((dir / "fifo").c_str(), 0600), 0);
  // Longer than a file name or a whole path may be on Linux, so the lookup itself fails. The
  // std::filesystem calls without an error_code throw in that case; the queries must answer false.
  const std::string tooLong = dir.Path().string() + "/" + std::string(5000, 'a');
  // Links are followed, so the answers are those for the target. File and directory are never both
  // true, and the FIFO shows that an entry can exist and be neither.
  const struct
  {
    std::string path;
    bool exists, file, directory;
  } cases[] = {
      {dir / "file", true, true, false},
      {dir / "sub", true, false, true},
      {dir / "sub/", true, false, true},
      {dir / "to-file", true, true, false},
      {dir / "to-sub", true, false, true},
      {dir / "dangling", false, false, false},
      {dir / "loop-a", false, false, false},
      {dir / "fifo", true, false, false},
      {dir / "missing", false, false, false},
      {dir / "file/under-a-file", false, false, false},
      {"", false, false, false},
      {tooLong, false, false, false},
      {dir / "file" + std::string("\0/sub", 5), false, false, false}, // NUL: refused
      {"/", true, false, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    const QENDXUnicodeString s = U(c.path);
    EXPECT_EQ(FS::Exists(s), c.exists);
    EXPECT_EQ(FS::IsFile(s), c.file);
    EXPECT_EQ(FS::IsDirectory(s), c.directory);
    // The path keeps an embedded NUL as well, so the variants on fs::path have to refuse it by
    // themselves.
    const fs::path p(c.path);
    EXPECT_EQ(FS::__Exists(p), c.exists);
    EXPECT_EQ(FS::__IsFile(p), c.file);
    EXPECT_EQ(FS::__IsDirectory(p), c.directory);
  }
  // Invalid UTF-8 in a string reads as U+FFFD, which names another entry.
  qentest::WriteFile(dir / "\xFF", "x");
  EXPECT_FALSE(FS::Exists(QENDXUnicodeString((dir / "\xFF").c_str())));
  // An fs::path passes the raw byte on, so this variant finds the file that the string variant
  // cannot name.
  EXPECT_TRUE(FS::__Exists(dir.Path() / "\xFF"));
}

TEST(QENDXFileSystemQueries, WorkingDirectory)
{
  qentest::TempDir dir;
  // Kept for the last line of the test: the working directory belongs to the whole process, so
  // later tests would otherwise start in a temporary directory.
  const QENDXUnicodeString before = FS::GetWorkingDirectory();
  ASSERT_FALSE(before.View().empty());
  ASSERT_TRUE(FS::SetWorkingDirectory(U(dir.Path())));
  // The system reports the working directory with its links resolved, while the temporary path may
  // run through a link. Comparing the two without this step could fail on some hosts.
  const std::string canonical = fs::canonical(dir.Path()).string();
  EXPECT_EQ(S(FS::GetWorkingDirectory()), canonical);
  // Without a base argument the working directory is the base. "x" need not exist, since "x/.." is
  // cancelled in the text.
  EXPECT_EQ(S(FS::GetAbsolutePath("x/../y")), canonical + "/y");
  EXPECT_EQ(S(FS::GetAbsolutePath("/abs")), "/abs");
  // A refused change must leave the working directory as it was, which is checked two lines
  // further on.
  EXPECT_FALSE(FS::SetWorkingDirectory(U(dir / "missing")));
  EXPECT_FALSE(FS::SetWorkingDirectory(""));
  EXPECT_EQ(S(FS::GetWorkingDirectory()), canonical);
  ASSERT_TRUE(FS::SetWorkingDirectory(before));
}

TEST(QENDXFileSystemQueries, TemporaryDirectoryFromQENTempWhenItIsADirectory)
{
  qentest::TempDir dir;
  const QENDXUnicodeString name("QENTemp");
  // The tests change QENTemp directly in the environment. The name is forgotten after each such
  // change, so that a value remembered earlier cannot answer for the new one.
  QENDXEnvironmentVariable::ForgetAbout(name);
  {
    // TMPDIR is the fallback. Setting it makes the expected path independent of the host.
    qentest::ScopedEnv tmp("TMPDIR", dir.Path().string());
    {
      qentest::ScopedEnv qenTemp("QENTemp", (dir / "chosen"));
      QENDXEnvironmentVariable::ForgetAbout(name);
      EXPECT_EQ(S(FS::GetTemporaryDirectory()), dir.Path().string()) << "not a directory yet";
      fs::create_directory(dir.Path() / "chosen");
      // Nothing was forgotten since the last call, yet the answer changes: whether the value names
      // a directory is tested at each call.
      EXPECT_EQ(S(FS::GetTemporaryDirectory()), dir / "chosen");
    }
    // The inner scope has ended, so QENTemp has its former value again. The next line holds only
    // if that value does not name a directory on the host.
    QENDXEnvironmentVariable::ForgetAbout(name);
    EXPECT_EQ(S(FS::GetTemporaryDirectory()), dir.Path().string());
  }
  QENDXEnvironmentVariable::ForgetAbout(name);
}

// --- directories, copy, move, delete ----------------------------------------------------------

TEST(QENDXFileSystemOperations, CreateDirectoryW)
{
  qentest::TempDir dir;
  // Missing parents are made too. The result tells whether this call made the directory, so one
  // that is already there gives false.
  EXPECT_TRUE(FS::CreateDirectoryW(U(dir / "a/b/c")));
  EXPECT_TRUE(fs::is_directory(dir.Path() / "a/b/c"));
  EXPECT_FALSE(FS::CreateDirectoryW(U(dir / "a/b/c"))) << "already there";
  EXPECT_FALSE(FS::CreateDirectoryW(U(dir / "a/b")));
  // With a trailing "/" the last element of the path is empty, but the call must still report that
  // "d" was made.
  EXPECT_TRUE(FS::CreateDirectoryW(U(dir / "a/b/d/")));
  EXPECT_FALSE(FS::CreateDirectoryW(""));
  qentest::WriteFile(dir / "file", "x");
  EXPECT_FALSE(FS::CreateDirectoryW(U(dir / "file")));
  EXPECT_FALSE(FS::CreateDirectoryW(U(dir / "file/sub")));
  EXPECT_EQ(qentest::ReadFile(dir / "file"), "x");
  // Cut off at the NUL, the name would be "n", and the next line makes sure that no such directory
  // appeared.
  EXPECT_FALSE(FS::CreateDirectoryW(QENDXUnicodeString((dir / "n") + std::string("\0m", 2))));
  EXPECT_FALSE(fs::exists(dir.Path() / "n"));
}

TEST(QENDXFileSystemOperations, CopyFileByTheNewerThanRule)
{
  qentest::TempDir dir;
  const std::string src = dir / "src.txt", dst = dir / "dst.txt";
  qentest::WriteFile(src, "new");
  // The copy gets the current time, so an older source makes it clearly newer and the second call
  // below has nothing to do.
  Age(src, -100);
  EXPECT_TRUE(FS::Copy(U(src), U(dst))) << "missing destination";
  EXPECT_EQ(qentest::ReadFile(dst), "new");
  EXPECT_FALSE(FS::Copy(U(src), U(dst))) << "the copy is newer than its source";

  qentest::WriteFile(dst, "old");
  Age(dst, -1000);
  EXPECT_TRUE(FS::Copy(U(src), U(dst))) << "older destination";
  EXPECT_EQ(qentest::ReadFile(dst), "new");

  qentest::WriteFile(dst, "edited");
  // The source stands at -100 seconds and the destination at +1000, so the rule keeps the
  // destination, whatever it contains.
  Age(dst, 1000);
  EXPECT_FALSE(FS::Copy(U(src), U(dst))) << "newer destination";
  EXPECT_EQ(qentest::ReadFile(dst), "edited");

  // Opening the destination for writing would empty the source here, hence the check of its
  // content.
  EXPECT_FALSE(FS::Copy(U(src), U(src))) << "onto itself";
  EXPECT_EQ(qentest::ReadFile(src), "new");
  EXPECT_FALSE(FS::Copy(U(dir / "missing"), U(dir / "x")));
  EXPECT_FALSE(FS::Copy("", U(dst)));
  EXPECT_FALSE(FS::Copy(U(src), ""));
  // Reading from a FIFO would wait for a writer, so the copy has to be refused by file type before
  // anything is opened.
  ASSERT_EQ(::mkfifo((dir / "fifo").c_str(), 0600), 0);
  EXPECT_FALSE(FS::Copy(U(dir / "fifo"), U(dir / "fifo-copy")));
  EXPECT_FALSE(FS::Copy("/dev/null", U(dir / "null-copy")));
  EXPECT_FALSE(fs::exists(dir.Path() / "null-copy"));
  fs::create_directory(dir.Path() / "sub");
  // Unlike the cp command, a directory as destination is not taken as the place to put the file
  // in.
  EXPECT_FALSE(FS::Copy(U(src), U(dir / "sub"))) << "a file onto a directory";
  EXPECT_FALSE(FS::Copy(U(dir / "sub"), U(src))) << "a directory onto a file";
  EXPECT_EQ(qentest::ReadFile(src), "new");
}

// A source tree: files, a subdirectory, links inside and out of the tree, a dangling link, a
// link loop and a link to the tree's own root.
struct SourceTree
{
  // The directory "outside" stands beside "src" and not in it, so any change there can only have
  // come through a link.
  explicit SourceTree(const fs::path& root) : root(root), outside(root / "outside")
  {
    fs::create_directories(root / "src/sub/deeper");
    fs::create_directories(outside);
    qentest::WriteFile((outside / "secret").string(), "outside");
    qentest::WriteFile((root / "src/top.txt").string(), "top");
    qentest::WriteFile((root / "src/sub/inner.txt").string(), "inner");
    // The explicit length keeps the leading NUL, which shows later that content is copied by
    // length and not as a C string.
    qentest::WriteFile((root / "src/sub/deeper/deep.bin").string(), std::string("\0\1\2", 3));
    qentest::WriteFile((root / "src/\xFF.bin").string(), "not UTF-8"); // name is not UTF-8
    fs::create_symlink("top.txt", root / "src/link-to-file");
    fs::create_symlink(outside, root / "src/link-outside");
    fs::create_symlink("nowhere", root / "src/dangling");
    fs::create_symlink("loop-b", root / "src/loop-a");
    fs::create_symlink("loop-a", root / "src/loop-b");
    // Seen from src/sub, ".." is src itself. A walk that followed this link would never end.
    fs::create_symlink("..", root / "src/sub/up");
    // Makes the sources older than any copy made from now on, so that a repeated copy finds
    // nothing newer. The iterator does not enter linked directories by default, so "up" does not
    // trap it.
    for (const auto& e : fs::recursive_directory_iterator(root / "src"))
      if (!e.is_symlink()) Age(e.path(), -100);
  }
  fs::path root, outside;
};

TEST(QENDXFileSystemOperations, CopyTreeCopiesLinksAsLinks)
{
  qentest::TempDir dir;
  SourceTree tree(dir.Path());
  // Neither "dst" nor "nested" exists yet; the copy has to make both.
  const fs::path dst = dir.Path() / "dst/nested";
  ASSERT_TRUE(FS::Copy(U(dir / "src"), U(dst)));

  EXPECT_EQ(qentest::ReadFile((dst / "top.txt").string()), "top");
  EXPECT_EQ(qentest::ReadFile((dst / "sub/inner.txt").string()), "inner");
  EXPECT_EQ(qentest::ReadFile((dst / "sub/deeper/deep.bin").string()), std::string("\0\1\2", 3));
  EXPECT_EQ(qentest::ReadFile((dst / "\xFF.bin").string()), "not UTF-8");
  for (const char* link :
       {"link-to-file", "link-outside", "dangling", "loop-a", "loop-b", "sub/up"}) {
    SCOPED_TRACE(link);
    ASSERT_TRUE(fs::is_symlink(fs::symlink_status(dst / link)));
    // Compares the text stored in the links, so a relative target has to stay relative and is not
    // resolved on the way.
    EXPECT_EQ(fs::read_symlink(dst / link), fs::read_symlink(dir.Path() / "src" / link));
  }
  EXPECT_EQ(qentest::ReadFile((tree.outside / "secret").string()), "outside");

  // Again: nothing is newer, nothing changes; then one source file is newer than its copy.
  EXPECT_TRUE(FS::Copy(U(dir / "src"), U(dst)));
  qentest::WriteFile((dst / "top.txt").string(), "edited copy");
  // Writing sets the time to now, so the time has to be changed after the content.
  Age(dst / "top.txt", -1000);
  qentest::WriteFile((dst / "sub/inner.txt").string(), "kept");
  Age(dst / "sub/inner.txt", 1000);
  // A file left alone because its copy is newer does not make the tree copy fail, whereas copying
  // that file by itself returns false.
  EXPECT_TRUE(FS::Copy(U(dir / "src"), U(dst)));
  EXPECT_EQ(qentest::ReadFile((dst / "top.txt").string()), "top");
  EXPECT_EQ(qentest::ReadFile((dst / "sub/inner.txt").string()), "kept");
}

TEST(QENDXFileSystemOperations, CopyTreeNeverWritesThroughALinkOrIntoItself)
{
  qentest::TempDir dir;
  SourceTree tree(dir.Path());
  // The destination already holds links where the source has a file and a directory.
  const fs::path dst = dir.Path() / "dst";
  fs::create_directories(dst);
  fs::create_symlink(tree.outside / "secret", dst / "top.txt");
  // Going down through this link would put inner.txt into "outside", which is checked below.
  fs::create_symlink(tree.outside, dst / "sub");
  EXPECT_FALSE(FS::Copy(U(dir / "src"), U(dst)));
  EXPECT_EQ(qentest::ReadFile((tree.outside / "secret").string()), "outside");
  EXPECT_FALSE(fs::exists(tree.outside / "inner.txt"));
  EXPECT_TRUE(fs::is_symlink(fs::symlink_status(dst / "top.txt")));
  EXPECT_TRUE(fs::exists(dst / "link-to-file")) << "the other entries are still copied";

  // Into itself, or onto itself: refused before anything is written.
  EXPECT_FALSE(FS::Copy(U(dir / "src"), U(dir / "src/sub/copy")));
  EXPECT_FALSE(fs::exists(dir.Path() / "src/sub/copy"));
  EXPECT_FALSE(FS::Copy(U(dir / "src"), U(dir / "src")));
  // "up" leads back to src, so this path really names src/sub/x.
  EXPECT_FALSE(FS::Copy(U(dir / "src"), U(dir / "src/sub/up/sub/x"))) << "through a link";
  EXPECT_FALSE(fs::exists(dir.Path() / "src/sub/x"));
  // "sub-copy" starts with the letters of "sub" without lying inside it, so paths must be compared
  // by whole elements.
  EXPECT_TRUE(FS::Copy(U(dir / "src/sub"), U(dir / "src/sub-copy"))) << "a sibling is fine";
}

TEST(QENDXFileSystemOperations, CopyTreeReportsSpecialFiles)
{
  qentest::TempDir dir;
  fs::create_directories(dir.Path() / "src/locked");
  qentest::WriteFile(dir / "src/a.txt", "a");
  qentest::WriteFile(dir / "src/locked/b.txt", "b");
  ASSERT_EQ(::mkfifo((dir / "src/fifo").c_str(), 0600), 0);
  // One entry that cannot be copied makes the result false but does not stop the rest. Directory
  // order is not fixed, so a.txt has to arrive whether it is read before or after the FIFO.
  EXPECT_FALSE(FS::Copy(U(dir / "src"), U(dir / "dst"))) << "a FIFO is not copied";
  EXPECT_EQ(qentest::ReadFile(dir / "dst/a.txt"), "a");
  EXPECT_FALSE(fs::exists(fs::symlink_status(dir.Path() / "dst/fifo")));
}

TEST(QENDXFileSystemOperations, CopyTreeReportsUnreadableDirectories)
{
  if (IsRoot()) GTEST_SKIP() << "permissions do not bind the superuser";
  qentest::TempDir dir;
  fs::create_directories(dir.Path() / "src/locked");
  qentest::WriteFile(dir / "src/a.txt", "a");
  qentest::WriteFile(dir / "src/locked/b.txt", "b");
  fs::permissions(dir.Path() / "src/locked", fs::perms::none);
  EXPECT_FALSE(FS::Copy(U(dir / "src"), U(dir / "dst2")));
  EXPECT_EQ(qentest::ReadFile(dir / "dst2/a.txt"), "a");
  // Without these rights the temporary tree could not be removed.
  fs::permissions(dir.Path() / "src/locked", fs::perms::owner_all);
}

TEST(QENDXFileSystemOperations, DeleteRemovesTreesAndLinksButNotWhatLinksPointTo)
{
  qentest::TempDir dir;
  SourceTree tree(dir.Path());
  qentest::WriteFile(dir / "target.txt", "target");
  fs::create_symlink(dir.Path() / "target.txt", dir.Path() / "file-link");
  fs::create_symlink(tree.outside, dir.Path() / "dir-link");
  fs::create_symlink("nowhere", dir.Path() / "dangling");
  ASSERT_EQ(::mkfifo((dir / "fifo").c_str(), 0600), 0);

  // The tree holds a link to "outside" and one to its own root; both have to go as links, without
  // being entered. Its dangling link goes too, although one named directly is refused further
  // down.
  EXPECT_TRUE(FS::Delete(U(dir / "src")));
  EXPECT_FALSE(fs::exists(fs::symlink_status(dir.Path() / "src")));
  EXPECT_EQ(qentest::ReadFile((tree.outside / "secret").string()), "outside");

  EXPECT_TRUE(FS::Delete(U(dir / "file-link")));
  // Asks for the link itself, so the answer does not depend on its target.
  EXPECT_FALSE(fs::exists(fs::symlink_status(dir.Path() / "file-link")));
  EXPECT_EQ(qentest::ReadFile(dir / "target.txt"), "target");
  EXPECT_TRUE(FS::Delete(U(dir / "dir-link")));
  EXPECT_TRUE(fs::exists(tree.outside / "secret"));
  // Named with a trailing "/", a link to a directory is refused: nothing inside it goes.
  fs::create_symlink(tree.outside, dir.Path() / "dir-link");
  // On POSIX a trailing "/" carries the lookup through the link to its directory, so deleting the
  // tree by this name would empty "outside".
  EXPECT_FALSE(FS::Delete(U(dir.Path().native() + "/dir-link//")));
  EXPECT_TRUE(fs::is_symlink(fs::symlink_status(dir.Path() / "dir-link")));
  EXPECT_EQ(qentest::ReadFile((tree.outside / "secret").string()), "outside");
  EXPECT_TRUE(FS::Delete(U(dir / "dir-link")));

  EXPECT_FALSE(FS::Delete(U(dir / "dangling")));
  EXPECT_FALSE(FS::Delete(U(dir / "fifo")));
  EXPECT_TRUE(fs::exists(fs::symlink_status(dir.Path() / "fifo")));
  EXPECT_FALSE(FS::Delete(U(dir / "missing")));
  EXPECT_FALSE(FS::Delete(""));
  // Cut off at the NUL, this would name target.txt and delete it.
  EXPECT_FALSE(FS::Delete(QENDXUnicodeString((dir / "target.txt") + std::string("\0/x", 3))));
  EXPECT_TRUE(fs::exists(dir.Path() / "target.txt"));

  // A directory named through "." or ".." as its last element is refused, content untouched.
  fs::create_directories(dir.Path() / "keep/sub");
  qentest::WriteFile(dir / "keep/file", "kept");
  EXPECT_FALSE(FS::Delete(U(dir / "keep/sub/..")));
  EXPECT_FALSE(FS::Delete(U(dir / "keep/.")));
  EXPECT_EQ(qentest::ReadFile(dir / "keep/file"), "kept");
  EXPECT_TRUE(fs::is_directory(dir.Path() / "keep/sub"));
  // The trailing "/" is accepted for a real directory, in contrast to the link above.
  EXPECT_TRUE(FS::Delete(U(dir / "keep/")));
  EXPECT_FALSE(fs::exists(dir.Path() / "keep"));

  fs::create_directory(dir.Path() / "empty");
  EXPECT_TRUE(FS::Delete(U(dir / "empty")));
  EXPECT_TRUE(FS::Delete(U(dir / "target.txt")));
  EXPECT_FALSE(fs::exists(dir.Path() / "target.txt"));
}

TEST(QENDXFileSystemOperations, DeleteStopsAtADirectoryWithoutWritePermission)
{
  if (IsRoot()) GTEST_SKIP() << "permissions do not bind the superuser";
  qentest::TempDir dir;
  fs::create_directories(dir.Path() / "ro/sub");
  qentest::WriteFile(dir / "ro/sub/f", "f");
  // The directory can be listed and entered, but removing an entry needs write permission on the
  // directory that holds it, so "f" cannot go.
  fs::permissions(dir.Path() / "ro/sub", fs::perms::owner_read | fs::perms::owner_exec);
  EXPECT_FALSE(FS::Delete(U(dir / "ro")));
  EXPECT_TRUE(fs::exists(dir.Path() / "ro/sub/f"));
  fs::permissions(dir.Path() / "ro/sub", fs::perms::owner_all);
}

TEST(QENDXFileSystemOperations, MoveRenamesAndReplacesFilesButNotDirectories)
{
  qentest::TempDir dir;
  qentest::WriteFile(dir / "a", "a");
  qentest::WriteFile(dir / "b", "b");
  EXPECT_TRUE(FS::Move(U(dir / "a"), U(dir / "b")));
  EXPECT_FALSE(fs::exists(dir.Path() / "a"));
  EXPECT_EQ(qentest::ReadFile(dir / "b"), "a");

  fs::create_directories(dir.Path() / "d1/x");
  fs::create_directory(dir.Path() / "empty");
  EXPECT_FALSE(FS::Move(U(dir / "b"), U(dir / "empty"))) << "onto a directory";
  // A plain POSIX rename would replace an empty directory, so Move has to test for this case
  // itself.
  EXPECT_FALSE(FS::Move(U(dir / "d1"), U(dir / "empty"))) << "onto an empty directory";
  EXPECT_TRUE(fs::is_directory(dir.Path() / "empty"));
  EXPECT_TRUE(fs::is_directory(dir.Path() / "d1/x"));
  EXPECT_FALSE(FS::Move(U(dir / "d1"), U(dir / "d1/x/inside")));
  EXPECT_TRUE(FS::Move(U(dir / "d1"), U(dir / "d2")));
  EXPECT_TRUE(fs::is_directory(dir.Path() / "d2/x"));
  EXPECT_FALSE(FS::Move(U(dir / "missing"), U(dir / "c")));
  EXPECT_FALSE(FS::Move(U(dir / "b"), ""));
  EXPECT_EQ(qentest::ReadFile(dir / "b"), "a");
}

TEST(QENDXFileSystemOperations, MoveAcrossFileSystems)
{
  qentest::TempDir dir;
  struct stat here
  {
  }, shm{};
  // Two file systems differ in st_dev, which is read only after both stat calls have succeeded. A
  // rename between them fails, so Move has to copy and then delete.
  if (::stat(dir.Path().c_str(), &here) != 0 || ::stat("/dev/shm", &shm) != 0 ||
      here.st_dev == shm.st_dev || ::access("/dev/shm", W_OK) != 0)
    GTEST_SKIP() << "no second writable file system at /dev/shm";
  // Reusing the name of the temporary directory keeps runs at the same time apart.
  const fs::path other = fs::path("/dev/shm") / dir.Path().filename();
  fs::create_directory(other);
  // Runs on every way out of the test, including a failed ASSERT, and takes an error_code so that
  // the destructor does not throw.
  struct Cleanup
  {
    fs::path p;
    ~Cleanup()
    {
      std::error_code ec;
      fs::remove_all(p, ec);
    }
  } cleanup{other};

  qentest::WriteFile(dir / "f", "file");
  Age(dir.Path() / "f", -3600);
  // Read back from the file, since the file system may have rounded the time that was set.
  const auto when = fs::last_write_time(dir.Path() / "f");
  qentest::WriteFile((other / "f").string(), "replaced");
  // The destination is newer than the source here and is replaced all the same: the rule of Copy
  // does not hold for Move. Move also carries the old time over, while a copy gets a new one.
  ASSERT_TRUE(FS::Move(U(dir / "f"), U(other / "f")));
  EXPECT_FALSE(fs::exists(dir.Path() / "f"));
  EXPECT_EQ(qentest::ReadFile((other / "f").string()), "file");
  EXPECT_EQ(fs::last_write_time(other / "f"), when);

  fs::create_directories(dir.Path() / "tree/sub");
  qentest::WriteFile(dir / "tree/sub/g", "g");
  fs::create_symlink("sub/g", dir.Path() / "tree/link");
  ASSERT_TRUE(FS::Move(U(dir / "tree"), U(other / "tree")));
  EXPECT_FALSE(fs::exists(dir.Path() / "tree"));
  EXPECT_EQ(qentest::ReadFile((other / "tree/sub/g").string()), "g");
  EXPECT_EQ(fs::read_symlink(other / "tree/link"), "sub/g");

  // A directory does not replace a file across file systems either way; nothing is left behind.
  fs::create_directory(dir.Path() / "tree2");
  qentest::WriteFile((other / "file").string(), "kept");
  EXPECT_FALSE(FS::Move(U(dir / "tree2"), U(other / "file")));
  EXPECT_EQ(qentest::ReadFile((other / "file").string()), "kept");
  EXPECT_TRUE(fs::is_directory(dir.Path() / "tree2"));

  // Named with a trailing "/", a link to a directory is neither moved as that directory nor
  // emptied: false, as the same move within one file system gives.
  fs::create_directory(dir.Path() / "pointed");
  qentest::WriteFile(dir / "pointed/p", "p");
  fs::create_symlink(dir.Path() / "pointed", dir.Path() / "dlink");
  EXPECT_FALSE(FS::Move(U(dir.Path().native() + "/dlink/"), U(other / "moved")));
  EXPECT_EQ(qentest::ReadFile(dir / "pointed/p"), "p");
  EXPECT_TRUE(fs::is_symlink(fs::symlink_status(dir.Path() / "dlink")));

  std::vector<std::string> left;
  for (const auto& e : fs::directory_iterator(other)) left.push_back(e.path().filename().string());
  // Directory order is not fixed, so the names are sorted first. A partial copy or a temporary
  // file left in the target directory would show up as an extra name.
  std::sort(left.begin(), left.end());
  EXPECT_EQ(left, (std::vector<std::string>{"f", "file", "tree"}));
}

} // namespace
