// The platform file layer: descriptors, reads and writes, directories and path services.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "QENFile.h"
#include "QENTestScopes.h"

namespace fs = std::filesystem;

namespace
{

// Exercises the file layer on real files, inside a directory that the fixture creates for each
// test and removes afterwards. A typical test opens a path to get a descriptor, passes it to the
// read or write calls and closes it, then reads the file back by separate helpers to see what
// reached the disk. Other tests work on paths alone: directories, renames, access, temporary
// directory and real paths. Failures are expected as negative statuses, or as -1 from the access
// check.
class QENFileTest : public ::testing::Test
{
protected:
  void SetUp() override
  {
    std::string tmpl = (fs::temp_directory_path() / "QENFileTest.XXXXXX").string();
    // mkdtemp replaces the XXXXXX in place, so it needs the string's own writable buffer, and tmpl
    // holds the real name afterwards.
    ASSERT_NE(::mkdtemp(tmpl.data()), nullptr);
    // The canonical form, so that real-path results compare equal even when /tmp is a link.
    _dir = fs::canonical(tmpl);
  }
  void TearDown() override
  {
    std::error_code ec;
    // A test may leave a directory without write permission, which would block the removal. The
    // owner's rights are restored from the top down, since a directory must be accessible before
    // its entries can be visited. The error_code forms report failures through ec instead of
    // throwing.
    fs::permissions(_dir, fs::perms::owner_all, fs::perm_options::add, ec);
    for (auto& e : fs::recursive_directory_iterator(_dir, ec))
      fs::permissions(e.path(), fs::perms::owner_all, fs::perm_options::add, ec);
    fs::remove_all(_dir, ec);
  }
  std::string Path(const std::string& name) const { return (_dir / name).string(); }

  fs::path _dir;
};

TEST_F(QENFileTest, WritesAreBufferedUntilFlushOrClose)
{
  const std::string p = Path("out.txt");
  unsigned int fd = 0;
  ASSERT_EQ(QENFOpen(p.c_str(), "w", &fd), S_OK);
  EXPECT_NE(fd, 0u);
  int written = -1;
  EXPECT_EQ(QENFPuts(fd, "first line\n", &written), S_OK);
  EXPECT_EQ(written, 11);
  std::size_t n = 0;
  // The length is passed explicitly, so the zero byte inside counts as data: 4 bytes, where a
  // string call would stop after "ab".
  EXPECT_EQ(QENFWrite(fd, "ab\0c", 4, &n), S_OK);
  EXPECT_EQ(n, 4u);
  EXPECT_EQ(qentest::ReadFile(p), ""); // still in the buffer
  EXPECT_EQ(QENFFlush(fd), S_OK);
  // The length 15 is 11 + 4. Without it the expected string would end at the embedded zero.
  EXPECT_EQ(qentest::ReadFile(p), std::string("first line\nab\0c", 15));
  std::uint64_t size = 0;
  EXPECT_EQ(QENFPuts(fd, "tail", nullptr), S_OK);
  // 15 bytes were flushed and the 4 of "tail" were put since, so the size must be 19 although the
  // test makes no flush call in between.
  EXPECT_EQ(VRMSysFSize(fd, &size), S_OK); // counts what was written so far
  EXPECT_EQ(size, 19u);
  EXPECT_EQ(QENFClose(fd), S_OK);
  EXPECT_EQ(qentest::ReadFile(p), std::string("first line\nab\0ctail", 19));
}

TEST_F(QENFileTest, ModesTruncateAppendAndUpdate)
{
  const std::string p = Path("modes.txt");
  qentest::WriteFile(p, "old content\n");
  struct Case
  {
    const char* mode;
    const char* text;
    const char* after;
  };
  // The rows depend on their order: each one opens the file as the previous row left it. For
  // example "a+" finds "bin" and gives "bin!", and "w+" then empties the file without writing
  // anything.
  const Case cases[] = {
      {"a", "more\n", "old content\nmore\n"},
      {"ab", "x", "old content\nmore\nx"},
      {"w", "new\n", "new\n"},
      {"wb", "bin", "bin"},
      {"a+", "!", "bin!"},
      {"w+", "", ""},
  };
  for (const Case& c : cases) {
    unsigned int fd = 0;
    ASSERT_EQ(QENFOpen(p.c_str(), c.mode, &fd), S_OK) << c.mode;
    EXPECT_EQ(QENFPuts(fd, c.text, nullptr), S_OK) << c.mode;
    EXPECT_EQ(QENFClose(fd), S_OK) << c.mode;
    EXPECT_EQ(qentest::ReadFile(p), c.after) << c.mode;
  }
  qentest::WriteFile(p, "12345");
  unsigned int fd = 0;
  ASSERT_EQ(QENFOpen(p.c_str(), "r+", &fd), S_OK);
  // "r+" keeps the content and starts at offset 0, so two of the five bytes are replaced and "345"
  // stays.
  EXPECT_EQ(QENFPuts(fd, "ab", nullptr), S_OK);
  EXPECT_EQ(QENFClose(fd), S_OK);
  EXPECT_EQ(qentest::ReadFile(p), "ab345");
}

TEST_F(QENFileTest, UpdateStreamsSwitchBetweenReadingAndWriting)
{
  const std::string p = Path("update.txt");
  qentest::WriteFile(p, "line1\nline2\n");
  unsigned int fd = 0;
  ASSERT_EQ(QENFOpen(p.c_str(), "r+", &fd), S_OK);
  char buf[64];
  ASSERT_EQ(QENFGets(fd, buf, 64), S_OK);
  EXPECT_STREQ(buf, "line1\n");
  EXPECT_EQ(QENFEof(fd), 1);                      // looks ahead at "l"
  // The first line took 6 bytes, and the look-ahead must not consume the "l". The write therefore
  // covers offsets 6 to 9, and the next read starts at the "2". No call repositions the stream
  // between reading and writing, so the layer has to manage the switch itself.
  EXPECT_EQ(QENFPuts(fd, "LINE", nullptr), S_OK); // overwrites from the current position
  ASSERT_EQ(QENFGets(fd, buf, 64), S_OK);
  EXPECT_STREQ(buf, "2\n");
  EXPECT_EQ(QENFEof(fd), 0);
  EXPECT_EQ(QENFClose(fd), S_OK);
  EXPECT_EQ(qentest::ReadFile(p), "line1\nLINE2\n");

  ASSERT_EQ(QENFOpen(p.c_str(), "w+", &fd), S_OK);
  EXPECT_EQ(QENFPuts(fd, "abc", nullptr), S_OK);
  // Asking for the end between two writes must not move the position, or "def" would not follow
  // "abc" directly.
  EXPECT_EQ(QENFEof(fd), 0); // the position is at the end of what was written
  EXPECT_EQ(QENFPuts(fd, "def", nullptr), S_OK);
  EXPECT_EQ(QENFClose(fd), S_OK);
  EXPECT_EQ(qentest::ReadFile(p), "abcdef");
}

TEST_F(QENFileTest, ReadsLinesAndSeesTheEndBeforeAReadFails)
{
  const std::string p = Path("lines.txt");
  qentest::WriteFile(p, "alpha\nbeta\n\ngamma");
  unsigned int fd = 0;
  ASSERT_EQ(QENFOpen(p.c_str(), "r", &fd), S_OK);
  std::vector<std::string> lines;
  char buf[1024];
  // QENFEof gives 1 while there is more to read and 0 at the end, the reverse of the C feof. A
  // negative status also keeps the loop going, but the assertion on the read then ends the test.
  while (QENFEof(fd) != 0) {
    ASSERT_EQ(QENFGets(fd, buf, static_cast<int>(sizeof buf)), S_OK);
    lines.emplace_back(buf);
  }
  EXPECT_EQ(lines, (std::vector<std::string>{"alpha\n", "beta\n", "\n", "gamma"}));
  EXPECT_EQ(QENFEof(fd), 0);
  EXPECT_LT(QENFGets(fd, buf, static_cast<int>(sizeof buf)), 0); // nothing left
  // The failed read must leave an empty string, not the "gamma" of the last good read.
  EXPECT_STREQ(buf, "");
  EXPECT_EQ(QENFClose(fd), S_OK);

  // A last line with its line feed: the end is seen right after it.
  qentest::WriteFile(p, "only\n");
  ASSERT_EQ(QENFOpen(p.c_str(), "r", &fd), S_OK);
  EXPECT_EQ(QENFEof(fd), 1);
  ASSERT_EQ(QENFGets(fd, buf, 1024), S_OK);
  EXPECT_STREQ(buf, "only\n");
  EXPECT_EQ(QENFEof(fd), 0);
  EXPECT_EQ(QENFClose(fd), S_OK);

  // An empty file is at its end at once.
  qentest::WriteFile(p, "");
  ASSERT_EQ(QENFOpen(p.c_str(), "rb", &fd), S_OK);
  EXPECT_EQ(QENFEof(fd), 0);
  EXPECT_EQ(QENFClose(fd), S_OK);
}

TEST_F(QENFileTest, LongLinesComeInPiecesOfTheBufferSize)
{
  const std::string p = Path("long.txt");
  const std::string line(2500, 'x');
  qentest::WriteFile(p, line + "\nend\n");
  unsigned int fd = 0;
  ASSERT_EQ(QENFOpen(p.c_str(), "r", &fd), S_OK);
  char buf[1024];
  std::string got;
  int pieces = 0;
  // The end is tested first, so no read is tried once the data is used up. Each piece holds at
  // most 1023 characters, because the terminating zero needs the last place in the buffer.
  while (QENFEof(fd) && QENFGets(fd, buf, 1024) == S_OK) {
    got += buf;
    ++pieces;
    ASSERT_LE(std::string(buf).size(), 1023u);
  }
  EXPECT_EQ(got, line + "\nend\n");
  EXPECT_EQ(pieces, 4); // 1023 + 1023 + 454 with its line feed, then "end\n"
  // A buffer of size 0 has no room even for the terminating zero, so it is refused as an argument
  // error.
  EXPECT_EQ(QENFGets(fd, buf, 0), E_INVALIDARG);
  EXPECT_EQ(QENFClose(fd), S_OK);
}

TEST_F(QENFileTest, BinaryReadsGiveTheirCount)
{
  const std::string p = Path("data.bin");
  std::string data;
  // The cast wraps after 255, so the data holds each byte value once and then 0 to 43 again. Zero
  // bytes and line feeds are among them and must pass through unchanged.
  for (int i = 0; i < 300; ++i) data.push_back(static_cast<char>(i));
  qentest::WriteFile(p, data);
  unsigned int fd = 0;
  ASSERT_EQ(VRMSysFOpen(p.c_str(), "rb", &fd), S_OK);
  std::uint64_t size = 0;
  EXPECT_EQ(VRMSysFSize(fd, &size), S_OK);
  EXPECT_EQ(size, 300u);
  std::vector<char> buf(256);
  std::size_t n = 0;
  EXPECT_EQ(QENFRead(fd, buf.data(), 256, &n), S_OK);
  EXPECT_EQ(n, 256u);
  EXPECT_EQ(std::string(buf.data(), 256), data.substr(0, 256));
  EXPECT_EQ(QENFRead(fd, buf.data(), 256, &n), S_OK);
  // A short read is still a success: 300 - 256 = 44 bytes remain, and the count is what tells the
  // caller.
  EXPECT_EQ(n, 44u);
  EXPECT_EQ(std::string(buf.data(), 44), data.substr(256));
  // At the end a binary read succeeds with a count of 0, unlike QENFGets, which fails there.
  EXPECT_EQ(QENFRead(fd, buf.data(), 256, &n), S_OK);
  EXPECT_EQ(n, 0u);
  EXPECT_EQ(QENFEof(fd), 0);
  EXPECT_EQ(QENFClose(fd), S_OK);
}

TEST_F(QENFileTest, BadDescriptorsAndArgumentsGiveNegativeStatus)
{
  const std::string p = Path("closed.txt");
  unsigned int fd = 0;
  ASSERT_EQ(QENFOpen(p.c_str(), "w", &fd), S_OK);
  ASSERT_EQ(QENFClose(fd), S_OK);
  char buf[16];
  std::size_t n = 0;
  std::uint64_t size = 0;
  // Three kinds of bad descriptor: one already closed, zero, and the largest value the type can
  // hold. Each call has to refuse all three.
  for (unsigned int bad : {fd, 0u, 0xFFFFFFFFu}) {
    EXPECT_LT(QENFPuts(bad, "x", nullptr), 0) << bad;
    EXPECT_LT(QENFFlush(bad), 0) << bad;
    EXPECT_LT(QENFGets(bad, buf, 16), 0) << bad;
    EXPECT_LT(QENFEof(bad), 0) << bad;
    EXPECT_LT(QENFRead(bad, buf, 16, &n), 0) << bad;
    EXPECT_LT(QENFWrite(bad, "x", 1, &n), 0) << bad;
    EXPECT_LT(VRMSysFSize(bad, &size), 0) << bad;
    EXPECT_LT(QENFClose(bad), 0) << bad;
  }
  // Unknown modes, null arguments.
  for (const char* mode : {"", "x", "rw", "r+x", "wbb"}) {
    EXPECT_LT(QENFOpen(p.c_str(), mode, &fd), 0) << mode;
    // On the first pass fd still holds the closed descriptor, so a zero here shows that a failed
    // open overwrites its output.
    EXPECT_EQ(fd, 0u);
  }
  EXPECT_LT(QENFOpen(nullptr, "r", &fd), 0);
  EXPECT_LT(QENFOpen("", "r", &fd), 0);
  EXPECT_LT(QENFOpen(p.c_str(), nullptr, &fd), 0);
  EXPECT_LT(QENFOpen(p.c_str(), "r", nullptr), 0);
}

TEST_F(QENFileTest, OpeningWhatCannotBeOpenedGivesNegativeStatus)
{
  // A non-zero start value makes the later checks for 0 meaningful: the failed open must have
  // written it.
  unsigned int fd = 7;
  EXPECT_LT(QENFOpen(Path("missing.txt").c_str(), "r", &fd), 0);
  EXPECT_EQ(fd, 0u);
  EXPECT_LT(QENFOpen(Path("no/such/dir/out.txt").c_str(), "w", &fd), 0);
  EXPECT_LT(QENFOpen(_dir.string().c_str(), "w", &fd), 0); // a directory
  EXPECT_LT(QENFOpen("/proc/no-such-entry", "w", &fd), 0); // a file system nobody creates files in
  EXPECT_EQ(fd, 0u);
  if (::geteuid() != 0) { // root writes anywhere
    const std::string ro = Path("readonly");
    ASSERT_EQ(QENCreateDirectoryR(ro.c_str()), S_OK);
    ::chmod(ro.c_str(), 0500);
    EXPECT_LT(QENFOpen((ro + "/out.txt").c_str(), "w", &fd), 0);
    // Mode 0500 lets the owner list and enter the directory but not create entries. The access
    // check answers -1, in the manner of the POSIX access call, and not with an HRESULT.
    EXPECT_EQ(_QENFileAccess(ro.c_str(), QEN_W_OK), -1);
  }
}

TEST_F(QENFileTest, CreatedFilesAndDirectoriesFollowTheUmask)
{
  // The mask belongs to the whole process, so the old one is kept to be put back. With 027 a file
  // asked for as 0666 becomes 0640, and a directory asked for as 0777 becomes 0750.
  const mode_t old = ::umask(027);
  unsigned int fd = 0;
  const std::string p = Path("masked.txt");
  ASSERT_EQ(QENFOpen(p.c_str(), "w", &fd), S_OK);
  EXPECT_EQ(QENFClose(fd), S_OK);
  const std::string d = Path("m1/m2");
  // The status is held until the old mask is back, so a failed assertion on it cannot leave the
  // mask in force for later tests.
  const HRESULT made = QENCreateDirectoryR(d.c_str());
  ::umask(old);
  struct stat st;
  ASSERT_EQ(::stat(p.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0640u);
  ASSERT_EQ(made, S_OK);
  ASSERT_EQ(::stat(d.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0750u);
}

TEST_F(QENFileTest, DirectoriesDeletesRenamesAndAccess)
{
  const std::string deep = Path("a/b/c");
  // None of the three levels exists yet, so the missing parents have to be created along with the
  // last one.
  EXPECT_EQ(QENCreateDirectoryR(deep.c_str()), S_OK);
  EXPECT_TRUE(fs::is_directory(deep));
  EXPECT_EQ(QENCreateDirectoryR(deep.c_str()), S_OK); // already there
  EXPECT_EQ(QENCreateDirectoryR((deep + "/").c_str()), S_OK);
  EXPECT_LT(QENCreateDirectoryR(""), 0);
  EXPECT_LT(QENCreateDirectoryR(nullptr), 0);
  qentest::WriteFile(Path("file"), "x");
  EXPECT_LT(QENCreateDirectoryR(Path("file").c_str()), 0); // a file is in the way
  EXPECT_LT(QENCreateDirectoryR(Path("file/sub").c_str()), 0);

  EXPECT_EQ(_QENFileAccess(Path("file").c_str(), QEN_F_OK), 0);
  EXPECT_EQ(_QENFileAccess(Path("file").c_str(), QEN_R_OK | QEN_W_OK), 0);
  EXPECT_EQ(_QENFileAccess(Path("none").c_str(), QEN_F_OK), -1);
  EXPECT_EQ(_QENFileAccess(nullptr, QEN_F_OK), -1);

  EXPECT_EQ(_QENRenameFile(Path("file").c_str(), Path("a/b/moved").c_str()), S_OK);
  EXPECT_EQ(_QENFileAccess(Path("file").c_str(), QEN_F_OK), -1);
  EXPECT_EQ(qentest::ReadFile(Path("a/b/moved")), "x");
  // The source was moved away just above, so a second rename has nothing to move and must fail.
  EXPECT_LT(_QENRenameFile(Path("file").c_str(), Path("other").c_str()), 0);
  EXPECT_LT(_QENRenameFile(nullptr, Path("other").c_str()), 0);

  EXPECT_EQ(_QENDeleteFile(Path("a/b/moved").c_str()), S_OK);
  EXPECT_FALSE(fs::exists(Path("a/b/moved")));
  EXPECT_LT(_QENDeleteFile(Path("a/b/moved").c_str()), 0);
  EXPECT_LT(_QENDeleteFile(deep.c_str()), 0); // not a file
  EXPECT_TRUE(fs::is_directory(deep));
  EXPECT_LT(_QENDeleteFile(""), 0);
}

TEST_F(QENFileTest, TempDirectoryComesFromTMPDIRWhenItIsADirectory)
{
  // The value ends in a slash and the expected directory does not, so the slash has to be dropped
  // from the result.
  const qentest::ScopedEnv restore("TMPDIR", (_dir.string() + "/").c_str());
  QENUnicodeString dir;
  EXPECT_EQ(QENGetTempDirectory(dir), S_OK);
  EXPECT_EQ(dir.View(), _dir.string());
  ::setenv("TMPDIR", Path("does-not-exist").c_str(), 1);
  EXPECT_EQ(QENGetTempDirectory(dir), S_OK);
  // A variable naming a directory that does not exist is passed over and "/tmp" is given, still
  // with success, exactly as when the variable is unset.
  EXPECT_EQ(dir.View(), "/tmp");
  ::unsetenv("TMPDIR");
  EXPECT_EQ(QENGetTempDirectory(dir), S_OK);
  EXPECT_EQ(dir.View(), "/tmp");
}

TEST_F(QENFileTest, SplitPathAtTheLastSlash)
{
  struct Case
  {
    const char* path;
    const char* dir;
    const char* name;
  };
  // The separating slash belongs to neither part, except at the root, where dropping it would turn
  // "/" into an empty directory. The accented name is written as two literals because the "c" and
  // "e" after \xA8 are hexadecimal digits and would be read as part of the escape.
  const Case cases[] = {
      {"/data/model.stp", "/data", "model.stp"},
      {"/data/sub/model.stp", "/data/sub", "model.stp"},
      {"/model.stp", "/", "model.stp"},
      {"model.stp", "", "model.stp"},
      {"/data/", "/data", ""},
      {"/", "/", ""},
      {"", "", ""},
      {"rel/pi\xC3\xA8"
       "ce.igs",
       "rel",
       "pi\xC3\xA8"
       "ce.igs"},
  };
  for (const Case& c : cases) {
    // Both outputs start with text in them, so the rows that expect an empty part prove that it is
    // cleared and not just left alone.
    QENUnicodeString dir("junk"), name("junk");
    QENSplitPath(QENUnicodeString(c.path), dir, name);
    EXPECT_EQ(dir.View(), c.dir) << c.path;
    EXPECT_EQ(name.View(), c.name) << c.path;
  }
}

TEST_F(QENFileTest, RealPathResolvesTheExistingPrefixAndKeepsTheRest)
{
  ASSERT_EQ(QENCreateDirectoryR(Path("real/sub").c_str()), S_OK);
  fs::create_directory_symlink(_dir / "real", _dir / "link");
  const std::string d = _dir.string();
  struct Case
  {
    std::string in;
    std::string out;
  };
  // Links are resolved before ".." is applied to the missing tail: "link/new/../other.txt" first
  // becomes "real/new/../other.txt" and then "real/other.txt". Each expected path starts from the
  // canonical test directory, so a link above it cannot disturb the comparison.
  const Case cases[] = {
      {d + "/real/sub", d + "/real/sub"},
      {d + "/real/sub/", d + "/real/sub"},
      {d + "/real/./sub/../sub", d + "/real/sub"},
      {d + "/link/sub", d + "/real/sub"},                    // the link is resolved
      {d + "/link/new/file.txt", d + "/real/new/file.txt"},  // missing tail kept
      {d + "/link/new/../other.txt", d + "/real/other.txt"}, // missing tail normalised
      {d + "//real///sub//x", d + "/real/sub/x"},
      {"/", "/"},
  };
  for (const Case& c : cases) {
    QENUnicodeString real;
    EXPECT_EQ(QENGetRealPath(QENUnicodeString(c.in.c_str()), real), S_OK) << c.in;
    EXPECT_EQ(real.View(), c.out) << c.in;
  }
  // A relative path is taken from the current directory.
  const fs::path cwd = fs::current_path();
  fs::current_path(_dir / "real");
  QENUnicodeString real;
  const HRESULT hr = QENGetRealPath(QENUnicodeString("sub/not-yet.txt"), real);
  // The current directory is shared by the whole process, so it is put back before the result is
  // checked.
  fs::current_path(cwd);
  EXPECT_EQ(hr, S_OK);
  EXPECT_EQ(real.View(), d + "/real/sub/not-yet.txt");
  EXPECT_LT(QENGetRealPath(QENUnicodeString(""), real), 0);
}

TEST_F(QENFileTest, DescriptorsAreDistinctAcrossThreads)
{
  constexpr int kThreads = 4, kFiles = 50;
  std::vector<std::thread> threads;
  // Each thread changes only its own element, so no lock is needed, and the counts are read after
  // all threads have joined.
  std::vector<int> failures(kThreads, 0);
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      for (int i = 0; i < kFiles; ++i) {
        std::string name(1, 't');
        name += std::to_string(t);
        name += '_';
        name += std::to_string(i);
        const std::string p = Path(name);
        const std::string text = p + "\n";
        unsigned int fd = 0;
        // Each file receives its own path as content. If two threads were given the same
        // descriptor, text would land in the wrong file and the comparison would count a failure.
        if (QENFOpen(p.c_str(), "w", &fd) != S_OK || QENFPuts(fd, text.c_str(), nullptr) != S_OK ||
            QENFClose(fd) != S_OK || qentest::ReadFile(p) != text)
          ++failures[static_cast<std::size_t>(t)];
      }
    });
  }
  for (auto& th : threads) th.join();
  for (int f : failures) EXPECT_EQ(f, 0);
}

TEST_F(QENFileTest, AClosedDescriptorDoesNotReachALaterFile)
{
  unsigned int first = 0, second = 0;
  ASSERT_EQ(QENFOpen(Path("one").c_str(), "w", &first), S_OK);
  ASSERT_EQ(QENFClose(first), S_OK);
  ASSERT_EQ(QENFOpen(Path("two").c_str(), "w", &second), S_OK);
  // The number just closed must not be handed out again by the next open. Otherwise a stale copy
  // of it would write into the new file.
  EXPECT_NE(first, second);
  EXPECT_LT(QENFPuts(first, "stray", nullptr), 0);
  EXPECT_EQ(QENFClose(second), S_OK);
  // This is read after the close, when buffered text would have reached the disk, so an empty file
  // shows that "stray" went nowhere.
  EXPECT_EQ(qentest::ReadFile(Path("two")), "");
}

} // namespace
