// Message catalogs: the file parser, parameter substitution, loading through the search path and
// the process-wide cache.
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <unistd.h>

#include <filesystem>

#include <string>
#include <thread>
#include <vector>

#include "QENEnvironment.h"
#include "QENExitCallback.h"
#include "QENMsg.h"
#include "QENMsgCatalog.h"
#include "QENMsgCatalogParser.h"
#include "QENTestScopes.h"

namespace
{

// The null pointers choose what a row expects: a key means one entry and nothing skipped, a null
// key with a reason means one skipped line, and both null means a comment or blank line that
// leaves no trace in either list.
struct LineCase
{
  const char* input;  // one catalog line
  const char* key;    // expected key, or null when the line is skipped or ignored
  const char* text;   // expected text
  const char* reason; // expected skip reason, or null
};

// Backslashes pass through two layers: "a\\nb" in C++ reaches the parser as a backslash and an n,
// and comes out as a line feed. Placeholders such as {1} must come through the parser untouched,
// since only BuildMessage replaces them. "Bad key" and "B@d" expect the complaint about '='
// because a valid key ends before the offending character; the key itself is blamed only when
// nothing usable stands before the '='.
const LineCase kLineCases[] = {
    {"A = \"plain\"", "A", "plain", nullptr},
    {"  Report.Msg.X=\"tight\"  ", "Report.Msg.X", "tight", nullptr},
    {"K_1-b = \"Label :   \"", "K_1-b", "Label :   ", nullptr},
    {"E = \"a\\nb\\tc\\\"d\\\\e\"", "E", "a\nb\tc\"d\\e", nullptr},
    {"P = \"{1} of {2}, {1} again, {x} {0} {10}\"", "P", "{1} of {2}, {1} again, {x} {0} {10}",
     nullptr},
    {"U = \"caf\xC3\xA9 \xE2\x82\xAC\"", "U", "caf\xC3\xA9 \xE2\x82\xAC", nullptr},
    {"Empty = \"\"", "Empty", "", nullptr},
    {"Hash = \"# not a comment\"", "Hash", "# not a comment", nullptr},
    {"Crlf = \"x\"\r", "Crlf", "x", nullptr},
    {"# comment = \"no\"", nullptr, nullptr, nullptr},
    {"   # indented comment", nullptr, nullptr, nullptr},
    {"   ", nullptr, nullptr, nullptr},
    {"NoEquals \"x\"", nullptr, nullptr, "missing '=' after the key"},
    {"= \"no key\"", nullptr, nullptr, "missing or invalid key"},
    {"Bad key = \"x\"", nullptr, nullptr, "missing '=' after the key"},
    {"B@d = \"x\"", nullptr, nullptr, "missing '=' after the key"},
    {"NoQuote = x", nullptr, nullptr, "missing opening quote"},
    {"Open = \"never closed", nullptr, nullptr, "missing closing quote"},
    {"Open2 = \"ends with backslash\\", nullptr, nullptr, "missing closing quote"},
    {"Esc = \"\\q\"", nullptr, nullptr, "unknown escape"},
    {"Esc2 = \"\\u00e9\"", nullptr, nullptr, "unknown escape"},
    {"Trail = \"x\" junk", nullptr, nullptr, "text after the closing quote"},
    {"Utf = \"\xC3\x28\"", nullptr, nullptr, "invalid UTF-8"},
    {"Utf2 = \"\xFF\"", nullptr, nullptr, "invalid UTF-8"},
    {"Ctl = \"a\x01z\"", nullptr, nullptr, "control character in the text"},
};

} // namespace

TEST(QENMsgCatalogParserTest, LineTable)
{
  for (const LineCase& c : kLineCases) {
    SCOPED_TRACE(c.input);
    const QENMsgCatalogParseResult r = QENParseMsgCatalog(c.input);
    if (c.key) {
      // ASSERT rather than EXPECT, because entries[0] is read below and must exist.
      ASSERT_EQ(r.entries.size(), 1u);
      EXPECT_TRUE(r.skipped.empty());
      EXPECT_EQ(r.entries[0].first, c.key);
      EXPECT_EQ(r.entries[0].second, c.text);
    } else {
      EXPECT_TRUE(r.entries.empty());
      if (c.reason) {
        ASSERT_EQ(r.skipped.size(), 1u);
        EXPECT_EQ(r.skipped[0].line, 1);
        EXPECT_EQ(r.skipped[0].reason, c.reason);
      } else {
        EXPECT_TRUE(r.skipped.empty());
      }
    }
  }
}

TEST(QENMsgCatalogParserTest, WholeFileKeepsWellFormedLinesAroundBadOnes)
{
  // The lines count from 1, with comments and blanks included: header 1, First 2, Broken 3, blank
  // 4, Second 5, duplicate 6, Huge 7, Nul 8, Last 9. The Huge line is 9 bytes over the limit, as
  // the key, '=' and quotes add to the x's. The Nul line needs its explicit length of 12, or the
  // string would end at the zero byte.
  const std::string file = std::string("\xEF\xBB\xBF") + // byte-order mark
                           "# header\n"
                           "First = \"one\"\r\n"
                           "Broken = \"no end\n"
                           "\n"
                           "Second = \"two\"\n"
                           "First = \"duplicate\"\n" +
                           "Huge = \"" + std::string(QENMsgCatalogMaxLineBytes, 'x') + "\"\n" +
                           std::string("Nul = \"a\0b\"\n", 12) + "Last = \"no final line feed\"";
  const QENMsgCatalogParseResult r = QENParseMsgCatalog(file);
  ASSERT_EQ(r.entries.size(), 3u);
  EXPECT_EQ(r.entries[0], (std::pair<std::string, std::string>("First", "one")));
  EXPECT_EQ(r.entries[1], (std::pair<std::string, std::string>("Second", "two")));
  EXPECT_EQ(r.entries[2], (std::pair<std::string, std::string>("Last", "no final line feed")));
  ASSERT_EQ(r.skipped.size(), 4u);
  EXPECT_EQ(r.skipped[0].line, 3);
  // The first definition of a key wins: First stays "one" and the later line is reported as
  // skipped.
  EXPECT_EQ(r.skipped[1].line, 6);
  EXPECT_EQ(r.skipped[1].reason, "duplicate key");
  EXPECT_EQ(r.skipped[2].line, 7);
  EXPECT_EQ(r.skipped[2].reason, "line too long");
  EXPECT_EQ(r.skipped[3].line, 8);

  EXPECT_TRUE(QENParseMsgCatalog("").entries.empty());
  EXPECT_TRUE(QENParseMsgCatalog("\n\n\n").skipped.empty());
}

TEST(QENMsgTest, BuildMessagePutsParametersByPosition)
{
  // The third parameter looks like a placeholder itself, to show that inserted text is not scanned
  // again.
  const QENUnicodeString p[] = {QENUnicodeString("A"), QENUnicodeString("b\xC3\xA9"),
                                QENUnicodeString("{1}")};
  struct Case
  {
    const char* text;
    // How many elements of p the call may use. With count 1, "{2}" stays as written although p[1]
    // exists.
    int count;
    const char* expected;
  };
  // Only a closed brace pair around a single digit from 1 to count is replaced; anything else that
  // looks similar, such as {0}, {10}, { 1} or an unclosed {1, is copied through unchanged.
  const Case cases[] = {
      {"no parameter", 3, "no parameter"},
      {"{1}", 1, "A"},
      {"{2} before {1}", 2, "b\xC3\xA9 before A"},
      {"{1}{1}{1}", 1, "AAA"},
      {"{3} is not rescanned", 3, "{1} is not rescanned"},
      {"{2} missing", 1, "{2} missing"},
      {"{0} {10} {x} { 1} {1", 3, "{0} {10} {x} { 1} {1"},
      {"trailing {", 3, "trailing {"},
      {"{9}", 3, "{9}"},
      {"", 3, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_STREQ(QENMsg::BuildMessage(QENUnicodeString(c.text), p, c.count).ConvertToChar(),
                 c.expected);
  }
  // A null array means no parameters, whatever the count says, so the placeholder stays.
  EXPECT_STREQ(QENMsg::BuildMessage(QENUnicodeString("{1}"), nullptr, 5).ConvertToChar(), "{1}");
  // Many placeholders after non-ASCII characters: positions stay right all along.
  std::string many, expected;
  for (int i = 0; i < 150; ++i) {
    many += "\xC3\xA9{2}-{1}";
    // The literal is split because a hex escape takes every hex digit that follows, and the b
    // would become part of \xA9. Each round yields 7 bytes but 5 characters, so 150 rounds give
    // 1050 bytes and 750 characters, and a mix-up of the two measures would show.
    expected += "\xC3\xA9"
                "b\xC3\xA9-A";
  }
  const QENUnicodeString built = QENMsg::BuildMessage(QENUnicodeString(many.c_str()), p, 2);
  EXPECT_EQ(built.Bytes(), expected);
  EXPECT_EQ(built.GetLengthInChar(), QENUnicodeString(expected.c_str()).GetLengthInChar());
  EXPECT_EQ(QENMsg::BuildMessage(QENUnicodeString("{2}\xC3\xA9"), p, 2).GetLengthInChar(),
            3u); // "b\xC3\xA9" + "\xC3\xA9"
  // A million placeholders: one linear pass, no stack growing with their number.
  std::string huge;
  for (int i = 0; i < 1000000; ++i) huge += "{1}\xC3\xA9";
  const QENUnicodeString hugeBuilt = QENMsg::BuildMessage(QENUnicodeString(huge.c_str()), p, 1);
  // Each "{1}" plus two-byte character becomes "A" plus that character: 3 bytes and 2 characters,
  // times one million.
  EXPECT_EQ(hugeBuilt.GetLengthInByte(), 3000000u);
  EXPECT_EQ(hugeBuilt.GetLengthInChar(), 2000000u);
  EXPECT_EQ(hugeBuilt.View().substr(0, 6), "A\xC3\xA9"
                                           "A\xC3\xA9");
}

// The catalog cache belongs to the process, so it is emptied on both sides of each test. Otherwise
// a table or a remembered miss from one test could answer a load in another.
class QENMsgCatalogLoadTest : public ::testing::Test
{
protected:
  void SetUp() override { QENMsgCatalog::ResetCacheForTest(); }
  void TearDown() override { QENMsgCatalog::ResetCacheForTest(); }
  // GoogleTest builds a new fixture object for each test, so no test sees files written by
  // another.
  qentest::TempDir dir{"korvane-catalog"};
};

TEST_F(QENMsgCatalogLoadTest, LoadsFromTheSearchPathInOrder)
{
  qentest::TempDir second("korvane-catalog2");
  qentest::WriteFile(dir / "TestCat.msg", "Greeting = \"Hello {1}, you are {2}.\"\n");
  // The same catalog name in both directories: the first directory on the path must win, and this
  // text must never show up.
  qentest::WriteFile(second / "TestCat.msg", "Greeting = \"shadowed\"\n");
  qentest::WriteFile(second / "OnlyHere.msg", "K = \"second dir\"\n");
  // The doubled colon puts an empty element in the middle of the path. The search has to get past
  // it to reach the second directory.
  qentest::ScopedEnv env("QENMsgCatalogPath", dir.Path().string() + "::" + second.Path().string());

  QENMsgCatalog cat;
  ASSERT_EQ(cat.LoadMsgCatalog("TestCat"), 1) << cat.GetError().ConvertToChar();
  EXPECT_TRUE(cat.GetError().IsEmpty());
  // The lookup returns the text with its placeholders still in place; filling them in is a
  // separate step through BuildMessage.
  const QENUnicodeString raw = cat.GetCatalogMsg("Greeting");
  EXPECT_STREQ(raw.ConvertToChar(), "Hello {1}, you are {2}.");
  const QENUnicodeString params[] = {QENUnicodeString("Ann"), QENUnicodeString("late")};
  EXPECT_STREQ(QENMsg::BuildMessage(raw, params, 2).ConvertToChar(), "Hello Ann, you are late.");
  // A missing key reads as an empty string, which is also a legal catalog text, so HasKey is
  // checked as well.
  EXPECT_TRUE(cat.GetCatalogMsg("Missing.Key").IsEmpty());
  EXPECT_EQ(cat.HasKey("Missing.Key"), 0);
  // A null key is answered like an unknown one, with an empty string.
  EXPECT_TRUE(cat.GetCatalogMsg(static_cast<const char*>(nullptr)).IsEmpty());

  QENMsgCatalog other;
  ASSERT_EQ(other.LoadMsgCatalog(QENUnicodeString("OnlyHere")), 1);
  EXPECT_STREQ(other.GetCatalogMsg("K").ConvertToChar(), "second dir");

  // The static form takes the catalog by name and does lookup and substitution in one call,
  // without a catalog object.
  EXPECT_STREQ(QENMsgCatalog::BuildMessage("TestCat", "Greeting", params, 2).ConvertToChar(),
               "Hello Ann, you are late.");
  // When the key is missing, the default text gets the same substitution: "default {1}" with "Ann"
  // gives "default Ann". Without a default, as in the next check, the result is empty.
  EXPECT_STREQ(
      QENMsgCatalog::BuildMessage("TestCat", "Nope", params, 1, QENUnicodeString("default {1}"))
          .ConvertToChar(),
      "default Ann");
  EXPECT_TRUE(QENMsgCatalog::BuildMessage("NoSuchCatalog", "Greeting").IsEmpty());

  // After unloading, the object answers lookups with empty strings, as it does after a failed
  // load.
  cat.UnloadMsgCatalog();
  EXPECT_EQ(cat.IsLoaded(), 0);
  EXPECT_TRUE(cat.GetCatalogMsg("Greeting").IsEmpty());
}

TEST_F(QENMsgCatalogLoadTest, MissingCatalogGivesZeroAndIsRetriedWhenThePathChanges)
{
  qentest::ScopedEnv env("QENMsgCatalogPath", dir.Path().string());
  QENMsgCatalog cat;
  EXPECT_EQ(cat.LoadMsgCatalog("LateCat"), 0);
  // The error text names the catalog that was asked for.
  EXPECT_NE(std::string(cat.GetError().ConvertToChar()).find("LateCat"), std::string::npos);
  EXPECT_TRUE(cat.GetCatalogMsg("K").IsEmpty());

  // Remembered as missing for this search path: a file appearing later is not seen...
  qentest::WriteFile(dir / "LateCat.msg", "K = \"v\"\n");
  EXPECT_EQ(cat.LoadMsgCatalog("LateCat"), 0);
  // ...until the search path changes.
  qentest::ScopedEnv changed("QENMsgCatalogPath", dir.Path().string() + ":");
  // The added colon leaves the directory the same and changes just the string, which is enough to
  // make the remembered miss no longer apply.
  ASSERT_EQ(cat.LoadMsgCatalog("LateCat"), 1);
  EXPECT_STREQ(cat.GetCatalogMsg("K").ConvertToChar(), "v");
}

TEST_F(QENMsgCatalogLoadTest, ParsedOncePerProcess)
{
  qentest::ScopedEnv env("QENMsgCatalogPath", dir.Path().string());
  qentest::WriteFile(dir / "Once.msg", "K = \"first\"\n");
  QENMsgCatalog a;
  ASSERT_EQ(a.LoadMsgCatalog("Once"), 1);
  // The file is first rewritten, then removed. A second read would therefore give either
  // "rewritten" or a failure, and "first" can only come from the cache.
  qentest::WriteFile(dir / "Once.msg", "K = \"rewritten\"\n");
  std::remove((dir / "Once.msg").c_str());
  QENMsgCatalog b;
  ASSERT_EQ(b.LoadMsgCatalog("Once"), 1); // a lookup, no file read
  EXPECT_STREQ(b.GetCatalogMsg("K").ConvertToChar(), "first");
  // A copied catalog object can be queried at once, with no load of its own.
  QENMsgCatalog copy(b);
  EXPECT_STREQ(copy.GetCatalogMsg("K").ConvertToChar(), "first");
}

TEST_F(QENMsgCatalogLoadTest, RefusesNamesThatLeaveTheCatalogDirectories)
{
  qentest::TempDir inner("korvane-inner");
  qentest::WriteFile(inner / "Secret.msg", "K = \"v\"\n");
  // The only directory searched is "sub", while Secret.msg lies one level above it. Plain joining
  // of directory and name would make "../Secret" reach an existing file, so a result of 0 shows
  // the name itself was refused.
  qentest::ScopedEnv env("QENMsgCatalogPath", (inner.Path() / "sub").string());
  std::filesystem::create_directory(inner.Path() / "sub");
  const std::string escape = "../Secret";
  // The null needs its cast because all elements of the braced list must deduce to one type, const
  // char*.
  for (const char* name : {escape.c_str(), "", "a/b", "a\\b", static_cast<const char*>(nullptr)}) {
    QENMsgCatalog cat;
    EXPECT_EQ(cat.LoadMsgCatalog(name), 0) << (name ? name : "(null)");
    EXPECT_FALSE(cat.GetError().IsEmpty());
  }
}

TEST_F(QENMsgCatalogLoadTest, MalformedLinesAreTracedAndTheRestLoads)
{
  qentest::WriteFile(dir / "Messy.msg", "Good = \"yes\"\nBad = \"\\z\"\nAlso = \"fine\"\n");
  qentest::ScopedEnv env("QENMsgCatalogPath", dir.Path().string());
  QENMsgCatalog cat;
  ::testing::internal::CaptureStderr();
  // The result is stored and the capture ended before any ASSERT, since an ASSERT that fails
  // returns at once and would leave stderr captured.
  const int loaded = cat.LoadMsgCatalog("Messy");
  const std::string err = ::testing::internal::GetCapturedStderr();
  ASSERT_EQ(loaded, 1);
  EXPECT_STREQ(cat.GetCatalogMsg("Good").ConvertToChar(), "yes");
  EXPECT_STREQ(cat.GetCatalogMsg("Also").ConvertToChar(), "fine");
  EXPECT_TRUE(cat.GetCatalogMsg("Bad").IsEmpty());
  // The trace gives file name, line number and reason. A bad line costs only its own entry, and
  // the load still returns 1.
  EXPECT_NE(err.find("Messy.msg:2: line skipped: unknown escape"), std::string::npos) << err;
}

TEST_F(QENMsgCatalogLoadTest, ConcurrentLoadsShareOneTable)
{
  qentest::WriteFile(dir / "Shared.msg", "K = \"v\"\n");
  // The variable is set before the threads start, so they only read the environment.
  qentest::ScopedEnv env("QENMsgCatalogPath", dir.Path().string());
  std::vector<std::thread> threads;
  // One counter per thread, sized up front: each thread writes its own element, so no lock is
  // needed and the vector never moves.
  std::vector<int> ok(8, 0);
  for (int t = 0; t < 8; ++t)
    threads.emplace_back([&ok, t] {
      for (int i = 0; i < 200; ++i) {
        QENMsgCatalog cat;
        // Adds 1 only when both the load and the lookup succeed, so a thread without failures ends
        // at exactly 200.
        ok[static_cast<std::size_t>(t)] +=
            cat.LoadMsgCatalog("Shared") && cat.GetCatalogMsg("K") == QENUnicodeString("v");
      }
    });
  for (auto& th : threads) th.join();
  for (int n : ok) EXPECT_EQ(n, 200);
}

// A directory named like a catalog is no catalog: it is skipped (no exception ends the process)
// and the next directory's file is used; alone, it gives a missing catalog.
TEST_F(QENMsgCatalogLoadTest, DirectoryNamedLikeACatalogIsSkipped)
{
  const qentest::TempDir second("korvane-catalog2");
  std::filesystem::create_directory(dir.Path() / "Shadowed.msg");
  qentest::WriteFile(second / "Shadowed.msg", "K = \"from the file\"\n");
  {
    // The inner scope tries the directory alone. The longer path set afterwards is a different
    // string, so a miss remembered from here cannot answer the second load.
    qentest::ScopedEnv env("QENMsgCatalogPath", dir.Path().string());
    QENMsgCatalog cat;
    EXPECT_EQ(cat.LoadMsgCatalog("Shadowed"), 0);
  }
  qentest::ScopedEnv env("QENMsgCatalogPath", dir.Path().string() + ":" + second.Path().string());
  QENMsgCatalog cat;
  ASSERT_EQ(cat.LoadMsgCatalog("Shadowed"), 1);
  EXPECT_STREQ(cat.GetCatalogMsg("K").ConvertToChar(), "from the file");
}

// A catalog that cannot be opened for a passing reason (no descriptor left) is not remembered as
// missing: once descriptors are free again the same load finds it.
TEST_F(QENMsgCatalogLoadTest, TransientOpenFailureIsRetriedOnTheNextLoad)
{
  qentest::WriteFile(dir / "Flaky.msg", "K = \"v\"\n");
  qentest::ScopedEnv env("QENMsgCatalogPath", dir.Path().string());
  rlimit old{};
  ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &old), 0);
  // dup returns the lowest free number, which is free again after the close.
  const int lowest = ::dup(0); // the next descriptor an open would get
  ASSERT_GE(lowest, 0);
  ::close(lowest);
  rlimit tight = old;
  // The limit is one above the highest number allowed. If 0 to 2 are open, lowest is 3 and a limit
  // of 3 permits only numbers already taken, so the next open fails. Only the soft limit is
  // lowered, which lets the process raise it again without privileges.
  tight.rlim_cur = static_cast<rlim_t>(lowest);
  ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &tight), 0);
  QENMsgCatalog cat;
  const int duringExhaustion = cat.LoadMsgCatalog("Flaky");
  // The limit is restored before the result is checked, or a failing check would leave the rest of
  // the run without descriptors.
  ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &old), 0);
  EXPECT_EQ(duringExhaustion, 0);
  EXPECT_NE(std::string(cat.GetError().ConvertToChar()).find("Too many open files"),
            std::string::npos)
      << cat.GetError().ConvertToChar();
  // The search path is the same as in the failed load, so a remembered miss would give 0 here.
  ASSERT_EQ(cat.LoadMsgCatalog("Flaky"), 1);
  EXPECT_STREQ(cat.GetCatalogMsg("K").ConvertToChar(), "v");
}

// A catalog loaded from an unload callback, after the thread's own thread-local objects are gone
// (a translator that closes its reporting from a static destructor): the search path is still
// read correctly, no destroyed object is used.
TEST(QENMsgCatalogLifetime, LoadFromAnUnloadCallbackAtExit)
{
  // This style runs the test binary again for the child, which then starts with an empty cache and
  // no threads left from other tests.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  qentest::TempDir dir("korvane-catalog-exit");
  qentest::WriteFile(dir / "AtExit.msg", "K = \"loaded at exit\"\n");
  // The long second element keeps the path out of a std::string's inline buffer, so a stored copy
  // has to own heap memory.
  const std::string path = dir.Path().string() + ":" + std::string(200, 'x');
  // Passes only if the child exits with code 0 and its stderr matches the text, so the callback
  // must have run to its end.
  EXPECT_EXIT(
      {
        QENSetEnv("QENMsgCatalogPath", path.c_str());
        QENMsgCatalog miss; // fills this thread's memory of the search path
        miss.LoadMsgCatalog("NotThereAtAll");
        vrm::internal::v1::exit_callback::do_register(
            [] {
              // Repeats the load that missed before exit, with the same name and path: this goes
              // through what was remembered about the search path.
              QENMsgCatalog again;
              again.LoadMsgCatalog("NotThereAtAll");
              // A name not asked for before, so the search path has to be walked and the file read
              // during exit.
              QENMsgCatalog cat;
              cat.LoadMsgCatalog("AtExit");
              std::fprintf(stderr, "at exit: %s\n", cat.GetCatalogMsg("K").ConvertToChar());
            },
            0);
        std::exit(0);
      },
      ::testing::ExitedWithCode(0), "at exit: loaded at exit");
}
