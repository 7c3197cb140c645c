// File-name checks, the output-name registry, path parts and tokens, temporary names and the string
// encodings of QENDXFileServices.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <ctime>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "QENDXEnvironmentVariable.h"
#include "QENDXFileServices.h"
#include "QENDXUnicodeString.h"
#include "QENTestScopes.h"

namespace fs = std::filesystem;

namespace
{

// The view passes the length along with the bytes, so a NUL inside s does not end the text early;
// NulAnywhereIsInvalid depends on this kind of construction.
QENUnicodeString U(const std::string& s) { return QENUnicodeString(std::string_view(s)); }
std::string S(const QENUnicodeString& s) { return std::string(s.View()); }

// A fresh directory of its own under the system temporary directory, removed afterwards.
class TempDir
{
public:
  TempDir()
  {
    // mkdtemp overwrites the six trailing X characters in place and needs a NUL-terminated,
    // writable buffer, so the pattern is copied into a vector with the NUL added by hand.
    std::string pattern = (fs::temp_directory_path() / "qendxfs-XXXXXX").string();
    std::vector<char> buf(pattern.begin(), pattern.end());
    buf.push_back('\0');
    const char* made = ::mkdtemp(buf.data());
    EXPECT_NE(made, nullptr);
    // The canonical form has no symbolic links left, so paths built from it can be compared
    // directly with the resolved paths the services return, even where the system temporary
    // directory is itself reached through a link.
    _path = fs::canonical(made);
  }
  // Both calls take an error_code so that a failed clean-up cannot throw out of the destructor.
  // Owner rights are added first because entries cannot be removed from a directory without write
  // access; only the top directory is changed, not those below it.
  ~TempDir()
  {
    std::error_code ec;
    fs::permissions(_path, fs::perms::owner_all, fs::perm_options::add, ec);
    fs::remove_all(_path, ec);
  }
  const fs::path& path() const { return _path; }
  std::string str() const { return _path.string(); }
  // Yields a std::string rather than a path, so a test can write dir / sub + "/model.stp": the
  // slash binds tighter than the plus. A name starting with "/" would replace the directory
  // altogether, by the rules of fs::path.
  std::string operator/(const std::string& name) const { return (_path / name).string(); }

private:
  fs::path _path;
};

// Every entry below dir, to show that a check created or deleted nothing.
std::set<std::string> Listing(const fs::path& dir)
{
  // A set gives two listings the same order, which the directory iterator does not promise. Only
  // paths are compared, so a changed file content would not show up here.
  std::set<std::string> names;
  for (const auto& e : fs::recursive_directory_iterator(dir)) names.insert(e.path().string());
  return names;
}

// The temporary stream closes at the end of the statement, so the file is complete, one byte long,
// when the function returns.
void Touch(const std::string& path) { std::ofstream(path) << "x"; }

bool IsRoot() { return ::geteuid() == 0; }

std::vector<std::string> Tokens(const std::string& path)
{
  QENListValQENUnicodeString list;
  // The list starts with an entry that no expected result contains, so each comparison also proves
  // that TokenizePath empties the list before filling it.
  list.Append(U("stale"));
  EXPECT_EQ(QENDXFileServices::TokenizePath(U(path), list), S_OK) << path;
  std::vector<std::string> out;
  for (const auto& t : list) out.push_back(S(t));
  return out;
}

using qentest::ScopedEnv;

// ------------------------------------------------------------------------------------------------
// CheckFileName / IsAValidFileName

TEST(QENDXFileServicesCheck, NullEmptyAndUnresolvablePathsGiveMinusOne)
{
  // A marker address that is never dereferenced. Finding it unchanged after both calls shows that
  // the -1 result leaves the output pointer alone, so a caller may not free it on that result
  // unless it was null before.
  char* out = reinterpret_cast<char*>(0x1);
  EXPECT_EQ(QENDXFileServices::CheckFileName(nullptr, &out, 0), -1);
  const QENUnicodeString empty;
  EXPECT_EQ(QENDXFileServices::CheckFileName(&empty, &out, 0), -1);
  EXPECT_EQ(out, reinterpret_cast<char*>(0x1));
  EXPECT_EQ(QENDXFileServices::IsAValidFileName(empty), 0);
}

TEST(QENDXFileServicesCheck, ValidPathGivesItsResolvedUTF8Copy)
{
  TempDir dir;
  fs::create_directory(dir.path() / "sub");
  // Resolved: ".." and "." go, a file that does not exist yet is kept as written.
  const std::string given = dir.str() + "/sub/../sub/./mod\xC3\xA8le 1.stp";
  const QENUnicodeString path = U(given);
  char* out = nullptr;
  // On success the caller owns the returned text and releases it with std::free. The assertions
  // stop the test here on failure, before a null pointer is turned into a string.
  ASSERT_EQ(QENDXFileServices::CheckFileName(&path, &out, 0), 0);
  ASSERT_NE(out, nullptr);
  EXPECT_EQ(std::string(out), dir.str() + "/sub/mod\xC3\xA8le 1.stp");
  std::free(out);
  EXPECT_EQ(QENDXFileServices::IsAValidFileName(path), 1);
  // A null output pointer is allowed: only the check is made.
  EXPECT_EQ(QENDXFileServices::CheckFileName(&path, nullptr, 0), 0);
}

TEST(QENDXFileServicesCheck, ForbiddenAndControlCharactersInTheNamePartAreInvalid)
{
  TempDir dir;
  const auto before = Listing(dir.path());
  // Some literals are cut in two after a hexadecimal escape, because the escape takes in every hex
  // digit that follows: "\x01b" would be a single character 0x1B instead of U+0001 and the letter
  // b.
  const std::vector<std::string> badNames = {
      "a\"b",
      "a*b",
      "a:b",
      "a<b",
      "a>b",
      "a?b",
      "a\\b",
      "a|b", // forbidden in the name part
      "a\x01"
      "b",
      "tab\there",
      "line\nfeed",
      "\x1f", // below U+0020
      "\xC4\x80"
      "x",                            // U+0100: above U+00FF
      "\xE6\x97\xA5\xE6\x9C\xAC.stp", // CJK
      "bad\xFF\xFE"
      "bytes.stp", // not UTF-8 (read as U+FFFD)
  };
  for (const std::string& name : badNames) {
    const QENUnicodeString path = U(dir / name);
    char* out = nullptr;
    // Each entry is placed in a directory that exists, so the path can be resolved and the refusal
    // comes from the characters of the last component alone.
    EXPECT_EQ(QENDXFileServices::CheckFileName(&path, &out, 0), QENDX_E_INVALIDFILENAME) << name;
    EXPECT_EQ(out, nullptr) << name;
    EXPECT_EQ(QENDXFileServices::IsAValidFileName(path), 0) << name;
  }
  EXPECT_EQ(Listing(dir.path()), before);
}

// A NUL anywhere makes the name invalid: the directory part too ("/etc\0zzz/passwd" would name
// "/etc" for every system call).
TEST(QENDXFileServicesCheck, NulAnywhereIsInvalid)
{
  // The explicit lengths keep the NUL in the string; converting the plain literal would stop there
  // and leave "/etc". The last entry begins with the NUL, yet it counts as an invalid name, not as
  // an empty one, which would give -1.
  for (const std::string& path :
       {std::string("/etc\0zzz/passwd", 16), std::string("/tmp/a\0b", 9), std::string("\0/tmp", 5)})
  {
    const QENUnicodeString name{std::string_view(path)};
    char* out = nullptr;
    EXPECT_EQ(QENDXFileServices::CheckFileName(&name, &out, 0), QENDX_E_INVALIDFILENAME);
    EXPECT_EQ(out, nullptr);
    EXPECT_EQ(QENDXFileServices::IsAValidFileName(name), 0);
  }
}

TEST(QENDXFileServicesCheck, DirectoryPartIsNotSearchedInModeZero)
{
  // None of the subdirectories is created, so these paths also show that a missing directory does
  // not make a name invalid.
  TempDir dir;
  // A colon, a control character and a character above U+00FF in a directory are allowed there.
  for (const char* sub : {"x:y", "ctl\x02", "\xE6\x97\xA5"}) {
    const QENUnicodeString path = U(dir / sub + "/model.stp");
    EXPECT_EQ(QENDXFileServices::CheckFileName(&path, nullptr, 0), 0) << sub;
    EXPECT_EQ(QENDXFileServices::CheckFileName(&path, nullptr, 7), 0) << "any mode but 1";
  }
  // Latin-1 letters are fine in the name part.
  EXPECT_EQ(QENDXFileServices::IsAValidFileName(U(dir / "\xC3\xA9t\xC3\xA9.igs")), 1);
}

TEST(QENDXFileServicesCheck, ModeOneRejectsAnySeparatorOrColon)
{
  TempDir dir;
  // The bare "model.stp" holds neither a separator nor a colon and is refused all the same, so
  // mode 1 cannot be used to let plain file names through.
  for (const std::string& p : {dir / "model.stp", std::string("model.stp"), dir / "a:b"}) {
    const QENUnicodeString path = U(p);
    char* out = nullptr;
    EXPECT_EQ(QENDXFileServices::CheckFileName(&path, &out, 1), QENDX_E_INVALIDFILENAME) << p;
    EXPECT_EQ(out, nullptr);
  }
}

TEST(QENDXFileServicesCheck, VeryLongNamesAndPathsNeitherCrashNorCreate)
{
  TempDir dir;
  const auto before = Listing(dir.path());
  // A name of thousands of characters is beyond the host's name limit: it cannot be resolved.
  for (const std::string& name : {std::string(5000, 'a'), "?" + std::string(3000, 'b')}) {
    const QENUnicodeString longName = U(dir / name);
    char* out = nullptr;
    // The second name contains a forbidden "?" but still gives -1 instead of
    // QENDX_E_INVALIDFILENAME: a path that cannot be resolved is reported as such before its
    // characters matter.
    EXPECT_EQ(QENDXFileServices::CheckFileName(&longName, &out, 0), -1);
    EXPECT_EQ(out, nullptr);
    EXPECT_EQ(QENDXFileServices::IsAValidFileName(longName), 0);
  }
  // Within the limit, a forbidden character is found however long the name.
  const QENUnicodeString longBad = U(dir / (std::string(200, 'b') + "?"));
  EXPECT_EQ(QENDXFileServices::CheckFileName(&longBad, nullptr, 0), QENDX_E_INVALIDFILENAME);
  // A path of 4000 characters made of short names resolves lexically beyond what exists.
  std::string deep = dir.str();
  while (deep.size() < 4000) deep += "/abcdefgh";
  // The loop adds nine characters at a time, so deep ends between 4000 and 4008 characters. Each
  // component is short, which keeps the per-name limit out of this case and tests the total length
  // alone.
  const QENUnicodeString deepPath = U(deep + "/m.stp");
  char* out = nullptr;
  ASSERT_EQ(QENDXFileServices::CheckFileName(&deepPath, &out, 0), 0);
  EXPECT_EQ(std::string(out), deep + "/m.stp");
  std::free(out);
  EXPECT_EQ(Listing(dir.path()), before);
}

// ------------------------------------------------------------------------------------------------
// Access checks

TEST(QENDXFileServicesAccess, ReadableAndWritableFiles)
{
  TempDir dir;
  Touch(dir / "f.txt");
  // Taken after Touch, so the final comparison covers only what the access checks themselves do,
  // including the write check on a file that does not exist yet.
  const auto before = Listing(dir.path());
  EXPECT_EQ(QENDXFileServices::IsAReadableFile(U(dir / "f.txt")), S_OK);
  EXPECT_EQ(QENDXFileServices::IsAWritableFile(U(dir / "f.txt")), S_OK);
  EXPECT_EQ(QENDXFileServices::IsAReadableFile(U(dir / "missing.txt")), E_FAIL);
  // Not there yet, but its directory is writable.
  EXPECT_EQ(QENDXFileServices::IsAWritableFile(U(dir / "missing.txt")), S_OK);
  EXPECT_EQ(QENDXFileServices::IsAWritableFile(U(dir / "nodir/missing.txt")), E_FAIL);
  // Here the parent exists but is a regular file, so nothing could be created below it; the check
  // has to fail just as it does for a missing directory.
  EXPECT_EQ(QENDXFileServices::IsAWritableFile(U(dir / "f.txt/below")), E_FAIL);
  EXPECT_EQ(QENDXFileServices::IsAReadableFile(QENUnicodeString()), E_FAIL);
  EXPECT_EQ(QENDXFileServices::IsAWritableFile(QENUnicodeString()), E_FAIL);
  EXPECT_EQ(Listing(dir.path()), before);
}

TEST(QENDXFileServicesAccess, BareNameIsCheckedInTheCurrentDirectory)
{
  TempDir dir;
  // The current directory belongs to the whole process, so it is put back before the TempDir is
  // removed. The check in between is an EXPECT, not an ASSERT, because an early return would skip
  // the restoring line.
  const fs::path old = fs::current_path();
  fs::current_path(dir.path());
  EXPECT_EQ(QENDXFileServices::IsAWritableFile(U("not-yet-there.stp")), S_OK);
  fs::current_path(old);
  EXPECT_TRUE(fs::is_empty(dir.path()));
}

TEST(QENDXFileServicesAccess, ReadOnlyFilesAndDirectories)
{
  if (IsRoot()) GTEST_SKIP() << "access rights do not bind the superuser";
  TempDir dir;
  Touch(dir / "ro.txt");
  // Without an option argument fs::permissions replaces all the rights, so owner read is the only
  // one left on the file.
  fs::permissions(dir / "ro.txt", fs::perms::owner_read);
  EXPECT_EQ(QENDXFileServices::IsAWritableFile(U(dir / "ro.txt")), E_FAIL);
  EXPECT_EQ(QENDXFileServices::IsAReadableFile(U(dir / "ro.txt")), S_OK);
  fs::create_directory(dir.path() / "rodir");
  // Read and search rights without write: the directory can be entered and listed, but no entry
  // can be added. It stays empty, so the clean-up can remove it without changing its rights.
  fs::permissions(dir.path() / "rodir", fs::perms::owner_read | fs::perms::owner_exec);
  QENUnicodeString rodir = U(dir / "rodir");
  EXPECT_EQ(QENDXFileServices::IsAValidDirectory(rodir), 2);
  EXPECT_EQ(QENDXFileServices::IsAWritableFile(U(dir / "rodir/new.txt")), E_FAIL);
}

TEST(QENDXFileServicesAccess, IsAValidDirectoryCodesAndResolution)
{
  TempDir dir;
  Touch(dir / "file");
  fs::create_directory(dir.path() / "d");
  const auto before = Listing(dir.path());

  QENUnicodeString empty;
  // The result codes pinned in these access tests are 0 for a writable directory, 1 for something
  // that is not a directory, 2 for one without write access, 3 for a missing path and 4 for empty
  // input.
  EXPECT_EQ(QENDXFileServices::IsAValidDirectory(empty), 4);
  EXPECT_TRUE(empty.IsEmpty());

  // The argument is both input and output, hence the named variable. The resolved path is written
  // back even when the code reports a failure: "d/../file" comes back as "file" in the temporary
  // directory along with code 1.
  QENUnicodeString file = U(dir / "d/../file");
  EXPECT_EQ(QENDXFileServices::IsAValidDirectory(file), 1);
  EXPECT_EQ(S(file), dir / "file");

  QENUnicodeString missing = U(dir / "d/./nope/");
  EXPECT_EQ(QENDXFileServices::IsAValidDirectory(missing), 3);
  // The "." and the trailing slash are gone although "nope" does not exist, so resolution does not
  // need the last component to be there.
  EXPECT_EQ(S(missing), dir / "d/nope");

  QENUnicodeString d = U(dir / "d/");
  EXPECT_EQ(QENDXFileServices::IsAValidDirectory(d), 0);
  EXPECT_EQ(S(d), dir / "d");

  QENUnicodeString dot(".");
  EXPECT_EQ(QENDXFileServices::IsAValidDirectory(dot), 0);
  // A relative path comes back absolute, based on the current directory of the process.
  EXPECT_EQ(S(dot), fs::current_path().string());
  EXPECT_EQ(Listing(dir.path()), before);
}

// ------------------------------------------------------------------------------------------------
// Output-name registry

class QENDXFileServicesRegistry : public ::testing::Test
{
protected:
  // The registry is static state that outlives a single test. Clearing it before and after keeps
  // names handed out elsewhere from shifting the numbers expected here, and keeps these names from
  // reaching later tests.
  void SetUp() override { QENDXFileServices::ReleaseResolvedValidFileNamesData(); }
  void TearDown() override { QENDXFileServices::ReleaseResolvedValidFileNamesData(); }

  static std::string Resolve(const std::string& name, const std::string& ext,
                             bool asciiOnly = false)
  {
    // The call also records the name it returns, so each Resolve changes what later calls yield
    // and the order of the lines in these tests matters.
    QENUnicodeString out("stale");
    EXPECT_EQ(QENDXFileServices::GetResolvedValidSaveFileName(U(name), U(ext), asciiOnly, out),
              S_OK);
    return S(out);
  }
};

TEST_F(QENDXFileServicesRegistry, DuplicatesAreNumberedPerNameIgnoringCase)
{
  // The first use of a name comes back unnumbered and the count starts at 1 with the second use.
  // "Part_1" is therefore already taken when it is asked for by itself and becomes "Part_1_1",
  // while "PART" continues the count of "Part" at 3 but keeps its own spelling.
  EXPECT_EQ(Resolve("Part", "stp"), "Part");
  EXPECT_EQ(Resolve("Part", "stp"), "Part_1");
  EXPECT_EQ(Resolve("Part", "stp"), "Part_2");
  EXPECT_EQ(Resolve("Part_1", "stp"), "Part_1_1");
  EXPECT_EQ(Resolve("PART", "stp"), "PART_3");
  // Same name with another extension, and extensions compared exactly.
  EXPECT_EQ(Resolve("Part", "igs"), "Part");
  // "STP" and "stp" keep separate name lists, so "Part" is free again here; within the "STP" list
  // the name comparison still ignores case, which gives "part_1" next.
  EXPECT_EQ(Resolve("Part", "STP"), "Part");
  EXPECT_EQ(Resolve("part", "STP"), "part_1");
  // Upper case beyond ASCII.
  EXPECT_EQ(Resolve("\xC3\xA9t\xC3\xA9", "stp"), "\xC3\xA9t\xC3\xA9");
  EXPECT_EQ(Resolve("\xC3\x89T\xC3\x89", "stp"), "\xC3\x89T\xC3\x89_1");
}

TEST_F(QENDXFileServicesRegistry, NamesAreCleanedBeforeTheyAreCompared)
{
  // Cleaning turns "a:b?c" into "a_b_c", and that cleaned form is what gets recorded. The literal
  // "a_b_c" on the next line therefore collides with it and is numbered.
  EXPECT_EQ(Resolve("a:b?c", "stp"), "a_b_c");
  EXPECT_EQ(Resolve("a_b_c", "stp"), "a_b_c_1");
  // Nine forbidden characters give nine underscores: each is replaced separately and runs are not
  // merged.
  EXPECT_EQ(Resolve("\"*/:<>?\\|", "x"), "_________");
  // With asciiOnly set, a character beyond ASCII becomes one underscore whatever its byte length:
  // the two bytes of U+00E9 give a single "_", and so do the three bytes of the CJK character
  // below.
  EXPECT_EQ(Resolve("\xC3\xA9", "stp", true), "_");
  EXPECT_EQ(Resolve("caf\xC3\xA9 \xE6\x97\xA5", "x", false), "caf\xC3\xA9 \xE6\x97\xA5");
  EXPECT_EQ(Resolve("caf\xC3\xA9 \xE6\x97\xA5", "y", true), "caf_ _");
  EXPECT_EQ(Resolve("", "stp"), "");
  // An empty name is recorded like any other, so its second use gets the number alone.
  EXPECT_EQ(Resolve("", "stp"), "_1");
}

TEST_F(QENDXFileServicesRegistry, NumberedNameNeverRepeatsANameAlreadyHandedOut)
{
  EXPECT_EQ(Resolve("Part_1", "stp"), "Part_1");
  EXPECT_EQ(Resolve("Part", "stp"), "Part");
  // The first repeat would be "Part_1", which was handed out above as a name in its own right, so
  // the count moves on to 2 and the next repeat takes 3.
  EXPECT_EQ(Resolve("Part", "stp"), "Part_2"); // "Part_1" is taken
  EXPECT_EQ(Resolve("Part", "stp"), "Part_3");
  EXPECT_EQ(Resolve("Part_1", "stp"), "Part_1_1");

  // Whatever the order, no name (ignoring case) is handed out twice for one extension.
  QENDXFileServices::ReleaseResolvedValidFileNamesData();
  // The fixed seed makes the sequence the same on every run, so a failure can be reproduced.
  std::mt19937 rng(42);
  // The stems are chosen to get in each other's way: numbering "Part" leads to "Part_1", "Part_2"
  // and "Part_3", which differ only in case from other stems, and "Part_1_1" is what a repeated
  // "part_1" leads to.
  const std::vector<std::string> stems = {"Part",   "part_1", "PART_2", "Part_1_1",
                                          "part_3", "Bolt",   "bolt_1"};
  std::set<std::string> seen;
  for (int i = 0; i < 3000; ++i) {
    std::string r = Resolve(stems[rng() % stems.size()], "stp");
    // Upper case stands in for the comparison that ignores case. The stems are plain ASCII, so a
    // byte-wise toupper is enough, and the unsigned char parameter keeps its argument in the range
    // toupper accepts.
    std::transform(r.begin(), r.end(), r.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    EXPECT_TRUE(seen.insert(r).second) << r;
  }
}

TEST_F(QENDXFileServicesRegistry, ReleaseForgetsEveryName)
{
  EXPECT_EQ(Resolve("Part", "stp"), "Part");
  EXPECT_EQ(Resolve("Part", "stp"), "Part_1");
  QENDXFileServices::ReleaseResolvedValidFileNamesData();
  EXPECT_EQ(Resolve("Part", "stp"), "Part");
  // "Part_1" was handed out before the release, yet it is free now: the names as well as the
  // counters are forgotten.
  EXPECT_EQ(Resolve("Part_1", "stp"), "Part_1");
}

TEST(QENDXFileServicesNames, TransformToValidFileNameUsesLookAlikes)
{
  EXPECT_EQ(S(QENDXFileServices::TransformToValidFileName(U("C:\\dir\\x"))), "C;(dir(x");
  // Each of the nine forbidden characters has its own substitute, in order: backslash to "(",
  // slash to ")", colon to ";", star to "+", question mark to "!", quote to an apostrophe, the
  // angle brackets to square ones and the bar to "_".
  EXPECT_EQ(S(QENDXFileServices::TransformToValidFileName(U("\\/:*?\"<>|"))), "();+!'[]_");
  // Slashes are replaced as well, so the argument is treated as one name and a whole path loses
  // its directories.
  EXPECT_EQ(S(QENDXFileServices::TransformToValidFileName(U("/data/model.stp"))),
            ")data)model.stp");
  EXPECT_EQ(S(QENDXFileServices::TransformToValidFileName(U("ok \xC3\xA9\x01"))),
            "ok \xC3\xA9\x01");
  EXPECT_EQ(S(QENDXFileServices::TransformToValidFileName(QENUnicodeString())), "");
}

// ------------------------------------------------------------------------------------------------
// Path parts

TEST(QENDXFileServicesPaths, GetFileNameAndExtension)
{
  // The preset text shows that both failures leave the output alone. They are told apart by code:
  // empty input is E_INVALIDARG, a path that ends in a separator and so has no name is E_FAIL.
  QENUnicodeString out("keep");
  EXPECT_EQ(QENDXFileServices::GetFileName(QENUnicodeString(), out), E_INVALIDARG);
  EXPECT_EQ(QENDXFileServices::GetFileName(U("/data/"), out), E_FAIL);
  EXPECT_EQ(S(out), "keep");
  EXPECT_EQ(QENDXFileServices::GetFileName(U("/data/model.stp"), out), S_OK);
  EXPECT_EQ(S(out), "model.stp");
  EXPECT_EQ(QENDXFileServices::GetFileName(U("model"), out), S_OK);
  EXPECT_EQ(S(out), "model");
  // The backslash is a name character on this host.
  EXPECT_EQ(QENDXFileServices::GetFileName(U("E:\\data\\model.stp"), out), S_OK);
  EXPECT_EQ(S(out), "E:\\data\\model.stp");

  struct Case
  {
    const char* name;
    HRESULT rc;
    // What the output holds afterwards; "keep" is the preset value and marks the rows where a
    // failure must not touch it.
    const char* ext;
  };
  // The extension runs from the last dot to the end and includes the dot, so "a.tar.gz" gives
  // ".gz" and "a." gives just ".". A dot that opens the name does not count: ".profile" has no
  // extension, but ".a.b" has ".b".
  const Case cases[] = {
      {"a.tar.gz", S_OK, ".gz"},
      {"model.stp", S_OK, ".stp"},
      {"a.", S_OK, "."},
      {".a.b", S_OK, ".b"},
      {".profile", E_INVALIDARG, "keep"},
      {"noext", E_INVALIDARG, "keep"},
      {"", E_INVALIDARG, "keep"},
      {"caf\xC3\xA9.\xC3\xA9t\xC3\xA9", S_OK, ".\xC3\xA9t\xC3\xA9"},
  };
  for (const Case& c : cases) {
    QENUnicodeString ext("keep");
    EXPECT_EQ(QENDXFileServices::GetFileExtension(U(c.name), ext), c.rc) << c.name;
    EXPECT_EQ(S(ext), c.ext) << c.name;
  }
}

TEST(QENDXFileServicesPaths, SplitPath)
{
  struct Case
  {
    const char* path;
    HRESULT rc;
    const char* dir;
    const char* name;
    const char* ext;
  };
  // The extension keeps its dot and the directory loses its trailing slash, except for the root,
  // which stays "/". Missing parts come back empty rather than keeping their preset values, and a
  // path without a name still succeeds.
  const Case cases[] = {
      {"/data/model.stp", S_OK, "/data", "model", ".stp"},
      {"/data/a.tar.gz", S_OK, "/data", "a.tar", ".gz"},
      {"/data/.profile", S_OK, "/data", ".profile", ""},
      {"model", S_OK, "", "model", ""},
      {"/model.stp", S_OK, "/", "model", ".stp"},
      {"/data/", S_OK, "/data", "", ""},
      {"d/e\\f.x", S_OK, "d", "e\\f", ".x"},
  };
  for (const Case& c : cases) {
    QENUnicodeString dir("d0"), name("n0"), ext("e0");
    EXPECT_EQ(QENDXFileServices::SplitPath(U(c.path), dir, name, ext), c.rc) << c.path;
    EXPECT_EQ(S(dir), c.dir) << c.path;
    EXPECT_EQ(S(name), c.name) << c.path;
    EXPECT_EQ(S(ext), c.ext) << c.path;
  }
  QENUnicodeString dir("d0"), name("n0"), ext("e0");
  EXPECT_EQ(QENDXFileServices::SplitPath(QENUnicodeString(), dir, name, ext), E_INVALIDARG);
}

TEST(QENDXFileServicesPaths, SplitFilePathKeepsVersionedExtensions)
{
  TempDir dir;
  struct Case
  {
    const char* file;
    const char* name;
    const char* ext;
  };
  // Here the extension comes without its dot. A second part is kept with it when the part before
  // the last dot is "prt" or "asm" in any case, the last part starts with a digit and a name
  // remains in front: "model.PRT.12" gives "PRT.12", but "a.b.12" gives "12", "x.prt.-1" gives
  // "-1" and ".prt.3" gives "3".
  const Case cases[] = {
      {"model.PRT.12", "model", "PRT.12"},
      {"model.asm.3", "model", "asm.3"},
      {"a.12", "a", "12"},
      {"a.b.12", "a.b", "12"},
      {"model.prt", "model", "prt"},
      {".prt.3", ".prt", "3"},
      {"x.Asm.0", "x", "Asm.0"},
      {"x.prt.-1", "x.prt", "-1"},
      {"a.prt.12b", "a", "prt.12b"},
      {"trailing.", "trailing", ""},
  };
  for (const Case& c : cases) {
    QENUnicodeString d, name, ext("stale");
    EXPECT_EQ(QENDXFileServices::SplitFilePath(U(dir / c.file), d, name, ext), S_OK) << c.file;
    EXPECT_EQ(S(d), dir.str()) << c.file;
    EXPECT_EQ(S(name), c.name) << c.file;
    EXPECT_EQ(S(ext), c.ext) << c.file;
  }
  // Without a dot, the extension is left as it was.
  QENUnicodeString d, name, ext("stale");
  EXPECT_EQ(QENDXFileServices::SplitFilePath(U(dir / "noext"), d, name, ext), S_OK);
  EXPECT_EQ(S(name), "noext");
  // This differs from a name that ends in a dot, where the extension is set to empty. A caller
  // that reuses the variable has to clear it first to tell that there was no extension.
  EXPECT_EQ(S(ext), "stale");
  // The directory is resolved, also when it does not exist (the split itself still succeeds).
  EXPECT_EQ(QENDXFileServices::SplitFilePath(U(dir / "x/../missing/m.stp"), d, name, ext), S_OK);
  EXPECT_EQ(S(d), dir / "missing");
  EXPECT_FALSE(fs::exists(dir / "missing"));
  EXPECT_EQ(QENDXFileServices::SplitFilePath(QENUnicodeString(), d, name, ext), E_INVALIDARG);
}

TEST(QENDXFileServicesPaths, TokenizePathStartsAtTheRoot)
{
  using V = std::vector<std::string>;
  // The root is a token of its own, which sets an absolute path apart from a relative one. Empty
  // parts and "." are dropped, while ".." is kept as a token, so the path is split but not
  // resolved.
  EXPECT_EQ(Tokens("/data/sub/model.stp"), (V{"/", "data", "sub", "model.stp"}));
  EXPECT_EQ(Tokens("/"), (V{"/"}));
  EXPECT_EQ(Tokens("//a"), (V{"/", "a"}));
  EXPECT_EQ(Tokens("/a//b/./c/"), (V{"/", "a", "b", "c"}));
  EXPECT_EQ(Tokens("a/b"), (V{"a", "b"}));
  EXPECT_EQ(Tokens("../x/.."), (V{"..", "x", ".."}));
  EXPECT_EQ(Tokens("./"), (V{}));
  EXPECT_EQ(Tokens(""), (V{}));
  EXPECT_EQ(Tokens("E:\\data\\m.stp"), (V{"E:\\data\\m.stp"}));
  std::string deep;
  for (int i = 0; i < 2000; ++i) deep += "/d";
  // 2000 directories plus the root token.
  EXPECT_EQ(Tokens(deep).size(), 2001u);
}

TEST(QENDXFileServicesPaths, GetRelativePath)
{
  struct Case
  {
    const char* from;
    const char* to;
    HRESULT rc;
    const char* out;
  };
  // The last component of the first path is taken as a file and dropped, then one ".." is written
  // for each directory not shared with the target. From "/a/b/report.txt" to "/a/c/m.stp" the
  // shared part is "/a", "b" costs one step up, and the result is "../c/m.stp". For "/a/" the last
  // component is "a" itself, so the start is the root.
  const Case cases[] = {
      {"/a/b/report.txt", "/a/c/m.stp", S_OK, "../c/m.stp"},
      {"/a/r.txt", "/a/r.txt", S_OK, "."},
      {"/a/r.txt", "/a/sub/x.stp", S_OK, "sub/x.stp"},
      {"/r.txt", "/x/y", S_OK, "x/y"},
      {"/a/b/c/f", "/x", S_OK, "../../../x"},
      {"/a/b/f", "/a", S_OK, ".."},
      {"/", "/", S_OK, "."},
      {"/a//b/./f", "/a/b/g", S_OK, "g"},
      // ".." and "." are resolved lexically in both paths before the count.
      {"/a/../b/f.txt", "/a/c", S_OK, "../a/c"},
      {"/a/b/./../c/f.txt", "/a/c/g", S_OK, "g"},
      {"/a/b/f", "/a/b/../c/g", S_OK, "../c/g"},
      {"/../a/f", "/a/g", S_OK, "g"}, // ".." at the root stays at the root
      // The file's own name is no directory of the path: "/x/f" to "/x/f/g" goes through f.
      {"/x/f", "/x/f/g", S_OK, "f/g"},
      {"/a/", "/a/b/bb", S_OK, "a/b/bb"},
      {"/", "/x", S_OK, "x"},
      {"/a/f", "rel/m.stp", S_FALSE, "rel/m.stp"},
      {"/a/f", "", S_FALSE, ""},
      {"rel/f", "/a/m.stp", QENDX_E_NOTABSOLUTE, ""},
      {"", "/a", QENDX_E_NOTABSOLUTE, ""},
  };
  for (const Case& c : cases) {
    // No row expects the preset text, so the output is written in every case: a relative target is
    // copied through with S_FALSE, and a relative starting path gives an empty output with
    // QENDX_E_NOTABSOLUTE.
    QENUnicodeString out("stale");
    EXPECT_EQ(QENDXFileServices::GetRelativePath(U(c.from), U(c.to), out), c.rc)
        << c.from << " -> " << c.to;
    EXPECT_EQ(S(out), c.out) << c.from << " -> " << c.to;
  }
}

// ------------------------------------------------------------------------------------------------
// Temporary names, stamps, unique names

std::regex StampPattern() { return std::regex("(0|[1-9][0-9]*)(-(0|[1-9][0-9]*)){5}"); }

TEST(QENDXFileServicesTemp, TimeStampIsLocalTimeWithoutLeadingZeros)
{
  const std::string stamp = S(QENDXFileServices::GetTimeStamp());
  // The pattern asks for six numbers joined by five dashes, each either a lone 0 or a number
  // without a leading zero.
  EXPECT_TRUE(std::regex_match(stamp, StampPattern())) << stamp;
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  // tm_year counts from 1900 and tm_mon from 0. Only year and month are compared, because the
  // clock may have moved on since the stamp was taken.
  const std::string prefix =
      std::to_string(local.tm_year + 1900) + "-" + std::to_string(local.tm_mon + 1) + "-";
  EXPECT_EQ(stamp.rfind(prefix, 0), 0u) << stamp;
}

class QENDXFileServicesTempFile : public ::testing::Test
{
protected:
  // The test framework builds a new fixture object for each test, so each one starts with an empty
  // directory.
  TempDir _dir;
};

TEST_F(QENDXFileServicesTempFile, NameIsBuiltInQENTempAndNothingIsCreated)
{
  ScopedEnv env("QENTemp", _dir.str().c_str());
  // The expected form is the QENTemp directory, the stem of the given path, an underscore, the
  // stamp and the extension. The directory of the given path, "/elsewhere", plays no part and need
  // not exist.
  const std::regex pattern(_dir.str() + "/model_" + "(0|[1-9][0-9]*)(-(0|[1-9][0-9]*)){5}" +
                           "\\.(stp|txt)");
  struct Case
  {
    const char* ext;
    const char* want;
  };
  // An empty or blank extension gives "stp" for this path, while "txt" takes the place of the
  // extension the path had.
  for (const Case& c : {Case{"", "stp"}, Case{" ", "stp"}, Case{"txt", "txt"}}) {
    QENUnicodeString out;
    ASSERT_EQ(QENDXFileServices::NewTemporaryFile(U("/elsewhere/model.stp"), out, U(c.ext)), S_OK);
    EXPECT_TRUE(std::regex_match(S(out), pattern)) << S(out);
    EXPECT_EQ(S(out).substr(S(out).size() - 3), c.want);
  }
  EXPECT_TRUE(fs::is_empty(_dir.path()));
  QENUnicodeString out("keep");
  EXPECT_EQ(QENDXFileServices::NewTemporaryFile(QENUnicodeString(), out, U("x")), E_INVALIDARG);
  EXPECT_EQ(S(out), "keep");
}

TEST_F(QENDXFileServicesTempFile, CountersFollowTheStampAndAFullDirectoryFails)
{
  ScopedEnv env("QENTemp", _dir.str().c_str());
  // The stamp changes every second: retry until the candidates were made within one second.
  for (int attempt = 0; attempt < 5; ++attempt) {
    // Files left by an earlier attempt carry another stamp; removing them lets each attempt start
    // from an empty directory.
    for (const auto& e : fs::directory_iterator(_dir.path())) fs::remove(e.path());
    const std::string stamp = S(QENDXFileServices::GetTimeStamp());
    // Sixteen candidates in the order they are tried: the bare stamp, then the stamp with 0 to 14
    // appended directly, without a separator, as in "m_" + stamp + "0.x".
    std::vector<std::string> candidates = {_dir / ("m_" + stamp + ".x")};
    for (int i = 0; i <= 14; ++i)
      candidates.push_back(_dir / ("m_" + stamp + std::to_string(i) + ".x"));
    // Fills the first fifteen, indexes 0 to 14, so that the one ending in 14 is the only candidate
    // left for the next call.
    for (int i = 0; i < 15; ++i) Touch(candidates[static_cast<std::size_t>(i)]);

    QENUnicodeString out("keep");
    const HRESULT fifteen = QENDXFileServices::NewTemporaryFile(U("/any/m.y"), out, U("x"));
    const std::string last = S(out);
    // The call only proposes a name, so the test has to create the file itself before the second
    // call finds every candidate in use.
    Touch(candidates[15]);
    const auto before = Listing(_dir.path());
    out = "keep";
    const HRESULT sixteen = QENDXFileServices::NewTemporaryFile(U("/any/m.y"), out, U("x"));
    // The results count only if the stamp is still the one the candidates were built from. If the
    // second has changed, a call may have used a new stamp and found free names, so the attempt is
    // dropped before anything is checked.
    if (S(QENDXFileServices::GetTimeStamp()) != stamp) continue;
    EXPECT_EQ(fifteen, S_OK);
    EXPECT_EQ(last, candidates[15]);
    EXPECT_EQ(sixteen, E_FAIL);
    EXPECT_EQ(S(out), "keep");
    EXPECT_EQ(Listing(_dir.path()), before);
    return;
  }
  FAIL() << "the clock kept moving";
}

TEST_F(QENDXFileServicesTempFile, UnsetQENTempUsesThePlatformTemporaryDirectory)
{
  // Both variables are needed: with QENTemp unset the name falls back to the platform's temporary
  // directory, and TMPDIR points that at the test's own directory.
  ScopedEnv tmpdir("TMPDIR", _dir.str().c_str());
  ScopedEnv env("QENTemp", nullptr);
  QENUnicodeString out;
  ASSERT_EQ(QENDXFileServices::NewTemporaryFile(U("model.stp"), out, U("")), S_OK);
  EXPECT_EQ(S(out).rfind(_dir.str() + "/model_", 0), 0u) << S(out);
}

TEST_F(QENDXFileServicesTempFile, QENTempIsTakenAsItIs)
{
  // A file: no candidate below it exists, so the first one is handed out; the file is untouched.
  Touch(_dir / "plain");
  const auto before = Listing(_dir.path());
  {
    ScopedEnv env("QENTemp", (_dir / "plain").c_str());
    QENUnicodeString out("keep");
    EXPECT_EQ(QENDXFileServices::NewTemporaryFile(U("model.stp"), out, U("")), S_OK);
    EXPECT_EQ(S(out).rfind(_dir / "plain/model_", 0), 0u) << S(out);
  }
  // A directory that does not exist: the name is built in it, nothing is created.
  {
    ScopedEnv env("QENTemp", (_dir / "missing/").c_str());
    QENUnicodeString out;
    EXPECT_EQ(QENDXFileServices::NewTemporaryFile(U("model.stp"), out, U("x")), S_OK);
    // The value ended in a slash, yet a single separator stands before the name, so a trailing
    // slash is not doubled.
    EXPECT_EQ(S(out).rfind(_dir / "missing/model_", 0), 0u) << S(out);
  }
  EXPECT_EQ(Listing(_dir.path()), before);
  EXPECT_EQ(fs::file_size(_dir / "plain"), 1u);
}

TEST(QENDXFileServicesTemp, UniqueNamesAreRandomVersion4Uuids)
{
  // The third group starts with the version digit 4, and the fourth with 8, 9, a or b, whose top
  // two bits are the variant 10.
  const std::regex uuid("[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}");
  std::set<std::string> seen;
  for (int i = 0; i < 100; ++i) {
    QENUnicodeString out;
    ASSERT_EQ(QENDXFileServices::GetUniqueName(out), S_OK);
    EXPECT_TRUE(std::regex_match(S(out), uuid)) << S(out);
    EXPECT_TRUE(seen.insert(S(out)).second);
  }
}

// ------------------------------------------------------------------------------------------------
// String encodings

std::string Encode(const std::string& text, const char* mode)
{
  QENUnicodeString out;
  // The mode is passed as text. A failure is reported here, and the helper then returns whatever
  // the output holds, so the caller's comparison is likely to fail as well.
  EXPECT_EQ(QENDXFileServices::EncodeString(U(text), out, U(mode)), S_OK);
  return S(out);
}

std::string Decode(const std::string& text, const char* mode)
{
  QENUnicodeString out;
  EXPECT_EQ(QENDXFileServices::DecodeString(U(text), out, U(mode)), S_OK);
  return S(out);
}

TEST(QENDXFileServicesEncoding, DynamicRearrangeGrids)
{
  // The text fills a grid row by row and is read out column by column. Ten characters need 4
  // columns and 3 rows: "abcd", "efgh" and "ij" with two blanks. The columns read "aei", "bfj",
  // "cg " and "dh ".
  EXPECT_EQ(Encode("abcdefghij", "DYNAMIC_REARRANGE"), "aeibfjcg dh ");
  // Decoding cannot tell padding from text, so the two blanks that filled the grid stay at the
  // end.
  EXPECT_EQ(Decode("aeibfjcg dh ", "DYNAMIC_REARRANGE"), "abcdefghij  ");
  EXPECT_EQ(Encode("abcdefg", "DYNAMIC_REARRANGE"), "adgbe cf ");
  EXPECT_EQ(Encode("abcdefghi", "DYNAMIC_REARRANGE"), "adgbehcfi");
  EXPECT_EQ(Decode("adgbehcfi", "DYNAMIC_REARRANGE"), "abcdefghi");
  EXPECT_EQ(Encode("", "DYNAMIC_REARRANGE"), "");
  EXPECT_EQ(Decode("", "DYNAMIC_REARRANGE"), "");
  EXPECT_EQ(Encode("x", "DYNAMIC_REARRANGE"), "x");
  // Characters, not bytes, fill the grid.
  EXPECT_EQ(Encode("\xC3\xA9"
                   "b\xE6\x97\xA5"
                   "d",
                   "DYNAMIC_REARRANGE"),
            "\xC3\xA9\xE6\x97\xA5"
            "bd");
  // A text no encoding produced (7 characters: 3 rows of 2) still keeps all its characters.
  const std::string odd = Decode("abcdefg", "DYNAMIC_REARRANGE");
  // Seven characters come back as nine, padding included. The loop below only looks for each
  // letter, leaving their order open.
  EXPECT_EQ(odd.size(), 9u);
  for (char c : std::string("abcdefg")) EXPECT_NE(odd.find(c), std::string::npos) << c;
}

TEST(QENDXFileServicesEncoding, DynamicRearrangeRoundTripsEveryLengthUpTo200)
{
  std::string alphabet;
  // The range starts after the space, so a blank in the decoded text can only be padding.
  for (char c = '!'; c <= '~'; ++c) alphabet.push_back(c);
  const std::vector<std::string> extra = {"\xC3\xA9", "\xE6\x97\xA5", "\xF0\x9F\x98\x80"};
  for (int withNonAscii = 0; withNonAscii < 2; ++withNonAscii) {
    for (std::size_t n = 0; n <= 200; ++n) {
      std::string text;
      // The step of 7 shares no factor with the 94 letters, so all of them turn up before one
      // repeats. Every fifth character is replaced in the second pass, and i % 3 then goes through
      // all three multi-byte samples.
      for (std::size_t i = 0; i < n; ++i)
        text += withNonAscii && i % 5 == 0 ? extra[i % 3]
                                           : std::string(1, alphabet[(i * 7) % alphabet.size()]);
      const std::string encoded = Encode(text, "DYNAMIC_REARRANGE");
      // The grid size is worked out independently: the square root rounded up for columns and down
      // for rows, with one more row if that is too small. For n = 7 that is 3 columns and 2 rows,
      // 6 cells, so a third row is added; for n = 20, 5 by 4 fits exactly.
      const std::size_t cols =
          static_cast<std::size_t>(std::ceil(std::sqrt(static_cast<double>(n))));
      std::size_t rows = static_cast<std::size_t>(std::floor(std::sqrt(static_cast<double>(n))));
      if (rows * cols < n) ++rows;
      const QENUnicodeString enc = U(encoded);
      // The length is counted in characters, since the multi-byte samples make the byte count
      // larger than the grid.
      ASSERT_EQ(enc.GetLengthInChar(), rows * cols) << n;
      const std::string decoded = Decode(encoded, "DYNAMIC_REARRANGE");
      EXPECT_EQ(decoded, text + std::string(rows * cols - n, ' ')) << "length " << n;
    }
  }
}

TEST(QENDXFileServicesEncoding, Utf8StoresEachByteAsOneCharacter)
{
  // "é" is C3 A9: two characters U+00C3 U+00A9, themselves two bytes each in the 8-bit form.
  EXPECT_EQ(Encode("\xC3\xA9", "UTF-8"), "\xC3\x83\xC2\xA9");
  // ASCII bytes have the same value as their characters, so such a text comes through unchanged.
  EXPECT_EQ(Encode("plain ascii", "UTF-8"), "plain ascii");
  EXPECT_EQ(Encode("", "UTF-8"), "");
  for (const std::string& t :
       {std::string("caf\xC3\xA9 \xE6\x97\xA5\xF0\x9F\x98\x80"), std::string("x\x01y")})
  {
    EXPECT_EQ(Decode(Encode(t, "UTF-8"), "UTF-8"), t);
  }
  // A text that was not encoded: characters above U+00FF pass through, stray bytes become U+FFFD.
  EXPECT_EQ(Decode("\xE6\x97\xA5", "UTF-8"), "\xE6\x97\xA5");
  // U+00E9 is read back as the single byte E9, which announces a longer sequence that never
  // follows, so it becomes U+FFFD, written EF BF BD.
  EXPECT_EQ(Decode("\xC3\xA9", "UTF-8"), "\xEF\xBF\xBD");
}

TEST(QENDXFileServicesEncoding, UnknownModeLeavesOutputUntouched)
{
  // Mode names are matched exactly, case and hyphen included: "utf-8" and "UTF8" are as unknown as
  // an empty mode.
  for (const char* mode : {"", "utf-8", "UTF8", "dynamic_rearrange", "BASE64"}) {
    QENUnicodeString out("untouched");
    EXPECT_EQ(QENDXFileServices::EncodeString(U("abc"), out, U(mode)), E_FAIL) << mode;
    EXPECT_EQ(QENDXFileServices::DecodeString(U("abc"), out, U(mode)), E_FAIL) << mode;
    // One output serves both calls, so this single check covers encoding and decoding.
    EXPECT_EQ(S(out), "untouched");
  }
}

} // namespace
