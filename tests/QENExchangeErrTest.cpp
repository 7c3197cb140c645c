// The error log: its level setting, the header, every kind of line, the closing lines, the refused
// writes of a log that is not open, and the catalog text functions and motor trace behind it.
//
// Exact files are compared with tests/golden/err/*.err after masking the temporary directory
// ("@DIR@") and the build line ("@BUILD@"). Run with KORVANE_UPDATE_GOLDEN=1 to rewrite them.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "QENBuildInfo.h"
#include "QENDXEnvironmentVariable.h"
#include "QENErrTool.h"
#include "QENExchangeErr.h"
#include "QENGolden.h"
#include "QENMsgCatalog.h"
#include "QENTestScopes.h"
#include "QENTrace.h"
#include "QENUnicodeString.h"

namespace fs = std::filesystem;

namespace
{

// ---- helpers -------------------------------------------------------------------------------------

using qentest::ReadFile;
using qentest::TempDir;
using qentest::WriteFile;

using ScopedVariable = qentest::ScopedEnv;

// Points the catalog search path at dir (in front of the current path, or alone) and drops the
// catalog cache; both come back at scope end.
class ScopedCatalogPath
{
public:
  // With dir "/t" and an old path "/c" the search path becomes "/t:/c", or just "/t" when alone is
  // true or no path was set.
  ScopedCatalogPath(const std::string& dir, bool alone)
  {
    // The text is copied at once, because the setenv below may invalidate the pointer that getenv
    // returned.
    const char* old = std::getenv("QENMsgCatalogPath");
    if (old) _old = old;
    const std::string path = alone || !old ? dir : dir + ":" + old;
    ::setenv("QENMsgCatalogPath", path.c_str(), 1);
    // The reset follows the change of path: catalogs already loaded from the old path would
    // otherwise go on serving.
    QENMsgCatalog::ResetCacheForTest();
  }
  // A copy would put the old path back twice, the first time while the other scope still needs its
  // own.
  ScopedCatalogPath(const ScopedCatalogPath&) = delete;
  ScopedCatalogPath& operator=(const ScopedCatalogPath&) = delete;
  ~ScopedCatalogPath()
  {
    // Unset and set to an empty text are kept apart, so an absent variable is removed again
    // instead of being left empty.
    if (_old)
      ::setenv("QENMsgCatalogPath", _old->c_str(), 1);
    else
      ::unsetenv("QENMsgCatalogPath");
    QENMsgCatalog::ResetCacheForTest();
  }

private:
  // Without a value when the variable was not set at construction.
  std::optional<std::string> _old;
};

// Put together from the same build functions at run time, so that the expectations hold for every
// build.
std::string BuildLine()
{
  return std::string(VRMSysGetPackagingVersionLongName()) + " B_" + VRMSysGetBuildLevelName() +
         "_" + VRMSysGetBuildIdString();
}

// The file with the temporary directory and the build line masked.
std::string Masked(std::string text, const TempDir& dir)
{
  // Both texts change from run to run or build to build; a golden file can only match once they
  // are replaced by fixed marks.
  qentest::ReplaceAll(text, dir.Path(), "@DIR@");
  qentest::ReplaceAll(text, BuildLine(), "@BUILD@");
  return text;
}

// Newlines are dropped and a final one adds no empty entry: "a\nb\n" gives two lines, and an empty
// text gives none.
std::vector<std::string> Lines(const std::string& text)
{
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// The exact two trace lines of a catalog that does not load.
bool HasCatalogTraceLines(const std::string& trace, const std::string& catalog)
{
  const std::vector<std::string> lines = Lines(trace);
  // Written as i + 1 < size because size() - 1 would wrap round for an empty trace. The two lines
  // must be neighbours; the second is matched by its prefix only, since the reason after it
  // varies.
  for (std::size_t i = 0; i + 1 < lines.size(); ++i)
    if (lines[i] == "<E> Probleme dans le catalogue " + catalog &&
        lines[i + 1].rfind("<E> Erreur precise : ", 0) == 0)
      return true;
  return false;
}

// Every test starts without a process-wide error log and with the level variables unset.
class QENExchangeErrTest : public ::testing::Test
{
protected:
  // A fatal failure here keeps the test body from running without a directory to write in.
  void SetUp() override { ASSERT_FALSE(_dir.Path().empty()); }
  // Runs before the members are destroyed, so the process-wide log is let go while the directory
  // and the scoped variables are still in place.
  void TearDown() override { DeleteInstanceExchangeErr(); }

  // Declared first and so destroyed last, after the variables have been put back.
  TempDir _dir;
  ScopedVariable _level{"QENDXErrLevel", nullptr};
  ScopedVariable _dump{"QENDXEnvVarDump", nullptr};
};

// ---- the level variable ----------------------------------------------------------------------------

TEST_F(QENExchangeErrTest, LevelAndFlushComeFromQENDXErrLevel)
{
  // The table amounts to this: values of one or two bytes count, the first byte sets the level if
  // it is 0 to 4, and a second byte F or f turns flushing on. So "5F" is level 0 with flushing,
  // and "33F" is too long and gives level 0 without it.
  struct Case
  {
    const char* value; // null: unset
    int level;
    bool flush;
  };
  const Case cases[] = {
      {nullptr, 0, false},
      {"", 0, false},
      {"0", 0, false},
      {"1", 1, false},
      {"2", 2, false},
      {"3", 3, false},
      {"4", 4, false},
      {"5", 0, false},
      {"9", 0, false},
      {"x", 0, false},
      {"12", 1, false},
      {"3F", 3, true},
      {"3f", 3, true},
      {"4F", 4, true},
      {"5F", 0, true},
      {"F", 0, false},
      {"FF", 0, true},
      {"2x", 2, false},
      {"33F", 0, false},
      {"4 ", 4, false},
      {" 4", 0, false},
      {"-1", 0, false},
      {"10", 1, false},
      {"\xC3\xA9", 0, false},
      {"3\xFF", 0, false}, // the undecodable byte becomes U+FFFD: four bytes, so level 0
      {"0123456789012345678901234567890123456789", 0, false},
  };
  int index = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value ? std::string("QENDXErrLevel=\"") + c.value + "\""
                         : std::string("QENDXErrLevel unset"));
    // Set before the log is made, so that the value is in force when the level is read. It hides
    // the fixture's setting until the end of this pass.
    ScopedVariable level("QENDXErrLevel", c.value);
    QENExchangeErr err;
    EXPECT_EQ(err.GetCurLevel(), c.level);

    // Flush mode: a level-0 line is on disk before the file is closed exactly when flushing.
    const std::string base = _dir / ("flush" + std::to_string(index++));
    err.InitErr(QENUnicodeString(base.c_str()), QENUnicodeString(), QENUnicodeString());
    ASSERT_TRUE(err.IsOpen());
    // Level 0 passes the filter at every setting, so the line is accepted in all cases and only
    // the moment it reaches the disk differs.
    EXPECT_EQ(err.PutUnicodeMessage(QENUnicodeString("line before close"), 0, 1), S_OK);
    // The file is read while the log still holds it open; without flushing the short line is still
    // waiting in the buffer.
    const std::string whileOpen = ReadFile(base + ".err");
    EXPECT_EQ(whileOpen.find("\n   <W> line before close") != std::string::npos, c.flush)
        << whileOpen;
    err.CloseErr();
    // Closing brings the line to disk in both modes.
    EXPECT_NE(ReadFile(base + ".err").find("\n   <W> line before close"), std::string::npos);
  }
}

// ---- the header ------------------------------------------------------------------------------------

TEST_F(QENExchangeErrTest, Level0HeaderWithInputAndOutputMatchesGolden)
{
  QENExchangeErr err;
  // The accented input name checks that the path reaches the file as UTF-8.
  err.InitErr(QENUnicodeString((_dir / "model").c_str()),
              QENUnicodeString("/data/mod\xC3\xA8le.stp"), QENUnicodeString("/out/model.igs"));
  ASSERT_TRUE(err.IsOpen());
  EXPECT_EQ(err.GetPath().View(), _dir / "model.err");
  const QENUnicodeString info("Translator STEP to part, run of 22 December");
  err.PutGlobalInfoErr(&info);
  err.CloseErr();
  EXPECT_TRUE(qentest::MatchesGolden("err/level0_input_output.err",
                                     Masked(ReadFile(_dir / "model.err"), _dir)));
}

TEST_F(QENExchangeErrTest, Level2HeaderHasTheBuildLineAndMatchesGolden)
{
  ScopedVariable level("QENDXErrLevel", "2");
  QENExchangeErr err;
  ASSERT_EQ(err.GetCurLevel(), 2);
  // Input and output are the same path here, a case that gives only the output line.
  err.InitErr(QENUnicodeString((_dir / "assembly").c_str()), QENUnicodeString("/data/assembly.stp"),
              QENUnicodeString("/data/assembly.stp"));
  err.PutGlobalInfoErr(nullptr);
  err.CloseErr();
  const std::string text = ReadFile(_dir / "assembly.err");
  // Checked against the real build text, because masking hides it from the golden comparison.
  EXPECT_NE(text.find("\n\n" + BuildLine() + "\n\n"), std::string::npos) << text;
  EXPECT_TRUE(qentest::MatchesGolden("err/level2_build.err", Masked(text, _dir)));
}

TEST_F(QENExchangeErrTest, HeaderLinesFollowInputAndOutput)
{
  struct Case
  {
    const char* input;
    const char* output;
    const char* lines; // what follows the path line and its blank line
  };
  // An empty name drops its line. When both names are equal, only the output line is written.
  const Case cases[] = {
      {"/in/a.stp", "/out/a.igs", "Input file:  /in/a.stp\nOutput file: /out/a.igs\n"},
      {"/in/a.stp", "", "Input file:  /in/a.stp\n"},
      {"", "/out/a.igs", "Output file: /out/a.igs\n"},
      {"/same.stp", "/same.stp", "Output file: /same.stp\n"},
      {"", "", ""},
  };
  int index = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.input) + " -> " + c.output);
    const std::string base = _dir / ("header" + std::to_string(index++));
    QENExchangeErr err;
    err.InitErr(QENUnicodeString(base.c_str()), QENUnicodeString(c.input),
                QENUnicodeString(c.output));
    err.CloseErr();
    // At level 0 the header has no build line: the log's own path, a blank line, then the input
    // and output lines.
    EXPECT_EQ(ReadFile(base + ".err"), base + ".err\n\n" + c.lines);
  }
}

// Each character that is not allowed gets a fixed substitute: colon to semicolon, star to plus,
// question mark to exclamation mark, double quote to single quote, angle to square brackets, bar
// to underscore, backslash to opening parenthesis. Only the part after the last slash is changed.
TEST_F(QENExchangeErrTest, FileNamePartIsMadeValidAndTheDirectoryKept)
{
  fs::create_directory(_dir / "we:ird*dir");
  const std::string base = _dir / "we:ird*dir/a:b*c?d\"e<f>g|h\\i";
  QENExchangeErr err;
  err.InitErr(QENUnicodeString(base.c_str()), QENUnicodeString(), QENUnicodeString());
  ASSERT_TRUE(err.IsOpen());
  const std::string expected = _dir / "we:ird*dir/a;b+c!d'e[f]g_h(i.err";
  // GetPath must report the changed name, since that is the file that exists and the path its
  // header shows.
  EXPECT_EQ(err.GetPath().View(), expected);
  err.CloseErr();
  EXPECT_EQ(ReadFile(expected), expected + "\n\n");
}

TEST_F(QENExchangeErrTest, SecondInitErrNeitherReopensNorTruncates)
{
  QENExchangeErr err;
  const std::string base = _dir / "run";
  err.InitErr(QENUnicodeString(base.c_str()), QENUnicodeString("/in.stp"), QENUnicodeString());
  ASSERT_EQ(err.PutUnicodeMessage(QENUnicodeString("first run line"), 0, 2), S_OK);
  // The same file with another input: a reopened log would lose the first message or show
  // /other.stp.
  err.InitErr(QENUnicodeString(base.c_str()), QENUnicodeString("/other.stp"), QENUnicodeString());
  err.InitErr(QENUnicodeString((_dir / "elsewhere").c_str()), QENUnicodeString(),
              QENUnicodeString());
  EXPECT_EQ(err.GetPath().View(), base + ".err");
  err.CloseErr();
  // A message begins with its newline and ends without one, which explains the blank line after
  // the input line and the missing newline at the end.
  EXPECT_EQ(ReadFile(base + ".err"),
            base + ".err\n\nInput file:  /in.stp\n\n   <I> first run line");
  EXPECT_FALSE(fs::exists(_dir / "elsewhere.err"));
}

// ---- a whole run ---------------------------------------------------------------------------------

TEST_F(QENExchangeErrTest, RunWithElementLinesFreeTextsDeviationAndEnvironmentDumpMatchesGolden)
{
  // A catalog of element lines, searched before the shipped catalogs.
  TempDir catalogs;
  // Written before the path is switched, so that the first lookup after the cache reset finds it.
  WriteFile(catalogs / "QENErrLogTest.msg",
            "QENErrLogTest.Warning.Trim = \"{1} {2} {3} <W> Face could not be trimmed; tolerance "
            "used: {4}\"\n"
            "QENErrLogTest.Info.Pars = \"<I> Body {1} holds {2} faces\"\n"
            "QENErrLogTest.Info.Plain = \"<I> Healing finished\"\n");
  // Placed in front and not alone, because the header texts still have to come from the Report
  // catalog further along the path.
  ScopedCatalogPath path(catalogs.Path(), false);

  // The environment table shows exactly the variables read through the cache from here on.
  QENDXEnvironmentVariable::ForgetAll();
  ScopedVariable level("QENDXErrLevel", "3");
  ScopedVariable dump("QENDXEnvVarDump", "1");
  ScopedVariable accented("KORVANE_ERRLOG_MATERIAL", "Acier tremp\xC3\xA9 \xE2\x80\x94 grade 2");
  ScopedVariable longName("KORVANE_ERRLOG_A_VARIABLE_NAME_LONGER_THAN_FIFTY_CHARACTERS_IS_CUT",
                          "cut");
  ScopedVariable unset("KORVANE_ERRLOG_NEVER_SET", nullptr);
  // This lookup goes through the cache, which makes the unset name one of the variables read.
  EXPECT_FALSE(
      QENDXEnvironmentVariable::HasBeenSet(QENDXUnicodeString("KORVANE_ERRLOG_NEVER_SET")));

  QENExchangeErr err;
  ASSERT_EQ(err.GetCurLevel(), 3);
  err.InitErr(QENUnicodeString((_dir / "bracket").c_str()), QENUnicodeString("/data/bracket.stp"),
              QENUnicodeString("/out/bracket.CATPart"));
  err.PutGlobalInfoErr(nullptr);

  // Element lines: each id form and each level tag; null pointers everywhere.
  const QENUnicodeString face("Face.12");
  const QENUnicodeString empty;
  const QENUnicodeString accentedName("Surface d\xC3\xA9"
                                      "form\xC3\xA9"
                                      "e");
  const QENUnicodeString tolerance("0.001");
  const int id12 = 12;
  const int parent7 = 7;
  const int parent0 = 0;
  const int parentNegative = -3;
  const char* trim = "QENErrLogTest.Warning.Trim";
  const char* catalog = "QENErrLogTest";
  // The null sixth argument is what makes the call fail: further down, null names, ids and parents
  // are accepted with S_OK as long as this text is given.
  EXPECT_EQ(err.PutMsgErr(nullptr, nullptr, trim, catalog, 0, nullptr, nullptr), E_FAIL);
  EXPECT_EQ(err.PutMsgErr(&face, &id12, trim, catalog, 1, &tolerance, nullptr), S_OK);
  EXPECT_EQ(err.PutMsgErr(&face, &id12, trim, catalog, 2, &tolerance, &parent0), S_OK);
  EXPECT_EQ(err.PutMsgErr(&accentedName, &id12, trim, catalog, 3, &tolerance, &parent7), S_OK);
  // Empty strings are not null pointers: the line is accepted with an empty name and an empty
  // tolerance.
  EXPECT_EQ(err.PutMsgErr(&empty, &id12, trim, catalog, 4, &empty, &parentNegative), S_OK);
  EXPECT_EQ(err.PutMsgErr(nullptr, nullptr, trim, catalog, -1, &tolerance, &parent7), S_OK);

  // Catalog lines with and without parameters; a missing key writes nothing.
  const QENUnicodeString pars[2] = {QENUnicodeString("Body.3"), QENUnicodeString("42")};
  err.PutMsgPars(pars, "QENErrLogTest.Info.Pars", catalog);
  err.PutMsg("QENErrLogTest.Info.Plain", catalog);
  // No result comes back from PutMsg, so only the golden file can show that the key left no trace.
  err.PutMsg("QENErrLogTest.Info.Missing", catalog);

  // Free texts: level 4 lines are filtered out at level 3; the untagged form always writes.
  EXPECT_EQ(err.PutUnicodeMessage(QENUnicodeString("Unknown entity #340 skipped"), 0, 0), S_OK);
  EXPECT_EQ(err.PutUnicodeMessage(QENUnicodeString("Curve approximated"), 1, 1), S_OK);
  EXPECT_EQ(err.PutUnicodeMessage(QENUnicodeString("12 faces sewn"), 2, 2), S_OK);
  // A tag number beyond 2 is accepted too and does not make the call fail.
  EXPECT_EQ(err.PutUnicodeMessage(QENUnicodeString("Sewing took 40 ms"), 3, 7), S_OK);
  EXPECT_EQ(err.PutUnicodeMessage(QENUnicodeString("filtered: level 4 above level 3"), 4, 0),
            E_FAIL);
  EXPECT_EQ(err.PutUnicodeMessage(QENUnicodeString("Vertex tolerance raised"), 3, 0), S_OK);
  EXPECT_EQ(err.PutUnicodeMessage(QENUnicodeString("Cache hits: 97%")), S_OK);
  err.TestMsgErr("filtered: debug text above level 3");

  // The largest value is the one reported, here 0.25; the negative one after it must not replace
  // it.
  err.SetMaxDeviation(0.0125);
  err.SetMaxDeviation(0.25);
  err.SetMaxDeviation(-1.0);
  // Closing appends the deviation line and the environment table, so the file is complete only
  // after this call.
  err.CloseErr();

  EXPECT_TRUE(qentest::MatchesGolden("err/run.err", Masked(ReadFile(_dir / "bracket.err"), _dir)));
}

TEST_F(QENExchangeErrTest, DebugLevelTagsEveryLevel4LineAsDebug)
{
  ScopedVariable level("QENDXErrLevel", "4");
  QENExchangeErr err;
  err.InitErr(QENUnicodeString((_dir / "debug").c_str()), QENUnicodeString(), QENUnicodeString());
  // At level 4 the third argument no longer matters: 0, 1 and 2 all come out as <D>.
  EXPECT_EQ(err.PutUnicodeMessage(QENUnicodeString("e"), 4, 0), S_OK);
  EXPECT_EQ(err.PutUnicodeMessage(QENUnicodeString("w"), 4, 1), S_OK);
  EXPECT_EQ(err.PutUnicodeMessage(QENUnicodeString("i"), 4, 2), S_OK);
  // The tag depends on the line's own level, not on the log's, so a level 3 line keeps <E> in a
  // debug log.
  EXPECT_EQ(err.PutUnicodeMessage(QENUnicodeString("e3"), 3, 0), S_OK);
  // One above the current level of 4, hence refused.
  EXPECT_EQ(err.PutUnicodeMessage(QENUnicodeString("too high"), 5, 0), E_FAIL);
  err.CloseErr();
  const std::string base = _dir / "debug.err";
  EXPECT_EQ(ReadFile(base),
            base + "\n\n" + BuildLine() + "\n\n\n   <D> e\n   <D> w\n   <D> i\n   <E> e3");
}

// ---- TestMsgErr ------------------------------------------------------------------------------------

TEST_F(QENExchangeErrTest, TestMsgErrWritesAtLevel4AndCutsLongTextsOnACharacter)
{
  ScopedVariable level("QENDXErrLevel", "4");
  struct Case
  {
    std::string text;
    std::string line; // the expected line
  };
  std::string accents;
  // Well past the 2,030 byte limit, so the cut has to fall somewhere among the two-byte
  // characters.
  for (int i = 0; i < 1500; ++i) accents += "\xC3\xA9"; // 3000 bytes of two-byte characters
  // The head takes 8 bytes, the tail 9 and the terminating zero 1: 2048 - 18 = 2030.
  const std::string fits(2030, 'a'); // 2,048 bytes minus the head, the tail and the zero
  // With the leading "a", 1,014 characters make 2,029 bytes; the one byte left over cannot hold
  // half a character and stays unused.
  const Case cases[] = {
      {"hello", "\n ? <D> hello (Debug) "},
      {"", "\n ? <D>  (Debug) "},
      {fits, "\n ? <D> " + fits + " (Debug) "},
      {fits + "b", "\n ? <D> " + fits + " (Debug) "},
      {std::string(5000, 'x'), "\n ? <D> " + std::string(2030, 'x') + " (Debug) "},
      // 2,030 bytes would end inside a character: "a" and 1,014 whole characters are kept.
      {"a" + accents, "\n ? <D> a" + accents.substr(0, 2028) + " (Debug) "},
      {"bad \xFF\xFE bytes", "\n ? <D> bad \xEF\xBF\xBD\xEF\xBF\xBD bytes (Debug) "},
      {"100% %s %n", "\n ? <D> 100% %s %n (Debug) "},
  };
  int index = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE("case " + std::to_string(index));
    const std::string base = _dir / ("t" + std::to_string(index++));
    const std::string header = base + ".err\n\n" + BuildLine() + "\n\n";
    QENExchangeErr err;
    err.InitErr(QENUnicodeString(base.c_str()), QENUnicodeString(), QENUnicodeString());
    // The percent case shows that the text is treated as data: used as a format, "%s" and "%n"
    // would read or write through arguments that do not exist.
    err.TestMsgErr(c.text.c_str());
    err.CloseErr();
    const std::string text = ReadFile(base + ".err");
    // Fatal on purpose: if the text were shorter than the header, the substr below would throw.
    ASSERT_EQ(text.substr(0, header.size()), header);
    const std::string written = text.substr(header.size());
    EXPECT_EQ(written, c.line);
    // 2,048 less the terminating zero. The longest case reaches this exactly: 8 + 2030 + 9 = 2047.
    EXPECT_LE(written.size(), 2047u);
    // IsUTF8 returns 0 for valid text, so 0 is the good result here.
    EXPECT_EQ(VRMSysUCAlgorithm::IsUTF8(written.data(), written.size()), 0);
  }

  // A null text writes nothing; nor does any text below level 4.
  const std::string quiet = _dir / "quiet";
  QENExchangeErr err;
  err.InitErr(QENUnicodeString(quiet.c_str()), QENUnicodeString(), QENUnicodeString());
  // Null differs from the empty text above, which still produces a line with head and tail.
  err.TestMsgErr(nullptr);
  err.CloseErr();
  EXPECT_EQ(ReadFile(quiet + ".err"), quiet + ".err\n\n" + BuildLine() + "\n\n");
  // Hides the level 4 setting for the rest of the test. The two go back in reverse order, so the
  // variable ends up unset again.
  ScopedVariable three("QENDXErrLevel", "3");
  const std::string level3 = _dir / "level3";
  QENExchangeErr below;
  below.InitErr(QENUnicodeString(level3.c_str()), QENUnicodeString(), QENUnicodeString());
  below.TestMsgErr("not at level 3");
  below.CloseErr();
  EXPECT_EQ(ReadFile(level3 + ".err"), level3 + ".err\n\n" + BuildLine() + "\n\n");
}

// ---- closing -------------------------------------------------------------------------------------

TEST_F(QENExchangeErrTest, CloseWritesTheDeviationOnlyWhenOneWasReported)
{
  struct Case
  {
    // Reported in this order before the log is closed.
    std::vector<double> deviations;
    const char* tail;
  };
  // Zero is a real deviation and gets its line, while negative values count as none. Of 1e-7 and
  // 3.5e-9 the larger is kept, and 123456789 is shown with six significant digits as 1.23457e+08.
  const Case cases[] = {
      {{}, ""},
      {{-1.0}, ""},
      {{-5.0}, ""},
      {{0.0}, "\n### ###   <I> Maximum fitting deviation of the imported B-spline surfaces: 0 mm"},
      {{1e-7, 3.5e-9},
       "\n### ###   <I> Maximum fitting deviation of the imported B-spline surfaces: 1e-07 mm"},
      {{2.0, 123456789.0},
       "\n### ###   <I> Maximum fitting deviation of the imported B-spline surfaces: 1.23457e+08 "
       "mm"},
  };
  int index = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE("case " + std::to_string(index));
    const std::string base = _dir / ("dev" + std::to_string(index++));
    QENExchangeErr err;
    err.InitErr(QENUnicodeString(base.c_str()), QENUnicodeString(), QENUnicodeString());
    for (double d : c.deviations) err.SetMaxDeviation(d);
    err.CloseErr();
    // The closing line also starts with its newline and has none at the end.
    EXPECT_EQ(ReadFile(base + ".err"), base + ".err\n\n" + c.tail);
  }
}

TEST_F(QENExchangeErrTest, NothingIsWrittenAfterClose)
{
  ScopedVariable dump("QENDXEnvVarDump", "1");
  QENExchangeErr err;
  const std::string base = _dir / "closed";
  err.InitErr(QENUnicodeString(base.c_str()), QENUnicodeString(), QENUnicodeString());
  err.CloseErr();
  // Taken after the first close and compared at the end, so any byte added by the calls below
  // would show.
  const std::string closed = ReadFile(base + ".err");
  // The table is written by CloseErr itself, as nothing else in this test asked for it while the
  // log was open.
  EXPECT_NE(closed.find("Environment Variables"), std::string::npos);
  EXPECT_FALSE(err.IsOpen());

  const QENUnicodeString text("late");
  err.SetMaxDeviation(1.0);
  err.PutMsg("QENExchangeErr.Head.Legende", "Report");
  // S_OK although nothing is written: the result of PutMsgErr does not tell whether a line reached
  // the file, unlike that of PutUnicodeMessage.
  EXPECT_EQ(err.PutMsgErr(&text, nullptr, "QENPartImportedBSplineSurface.Info.MaxFittingDeviation",
                          "QENImportIntoKeldor", 0, &text, nullptr),
            S_OK);
  EXPECT_EQ(err.PutUnicodeMessage(text, 0, 0), E_FAIL);
  EXPECT_EQ(err.PutUnicodeMessage(text), E_FAIL);
  EXPECT_EQ(err.DumpEnvironmentVariables(), E_FAIL);
  err.PutGlobalInfoErr(&text);
  // A log that has been closed stays closed. Reopening would truncate the finished file.
  err.InitErr(QENUnicodeString(base.c_str()), QENUnicodeString(), QENUnicodeString());
  err.CloseErr();
  EXPECT_EQ(ReadFile(base + ".err"), closed);
}

// ---- a log that does not open ----------------------------------------------------------------------

TEST_F(QENExchangeErrTest, UnopenableDirectoriesLeaveTheLogClosedAndRefusingWrites)
{
  WriteFile(_dir / "plain-file", "not a directory");
  // One directory does not exist, and in the other path a plain file stands where a directory is
  // needed.
  std::vector<std::string> bases = {_dir / "missing/sub/model", _dir / "plain-file/model"};
  if (::geteuid() != 0) // permission bits do not stop the superuser
  {
    fs::create_directory(_dir / "read-only");
    // Without the write bit the directory can be entered and listed, but no file can be created in
    // it.
    fs::permissions(_dir / "read-only", fs::perms::owner_read | fs::perms::owner_exec);
    bases.push_back(_dir / "read-only/model");
  }
  for (const std::string& base : bases) {
    SCOPED_TRACE(base);
    QENExchangeErr err;
    err.InitErr(QENUnicodeString(base.c_str()), QENUnicodeString("/in.stp"),
                QENUnicodeString("/out.igs"));
    EXPECT_FALSE(err.IsOpen());
    // The path is set even though the open failed, so a caller can say which file could not be
    // made.
    EXPECT_EQ(err.GetPath().View(), base + ".err");

    const QENUnicodeString text("refused");
    err.PutMsg("QENExchangeErr.Head.Legende", "Report");
    EXPECT_EQ(err.GetFlag(), 0); // PutMsg marks only an open log
    err.PutMsgPars(&text, "QENExchangeErr.Head.Legende", "Report");
    // Unlike PutMsg, this call raises the flag on a closed log as well; a raised flag is therefore
    // no proof of a written line.
    EXPECT_EQ(err.GetFlag(), 1);
    // Cleared so that the next check can only be met by PutMsgErr.
    err.InitFlag();
    EXPECT_EQ(err.PutMsgErr(nullptr, nullptr,
                            "QENPartImportedBSplineSurface.Info.MaxFittingDeviation",
                            "QENImportIntoKeldor", 0, &text, nullptr),
              S_OK);
    EXPECT_EQ(err.GetFlag(), 1);
    EXPECT_EQ(err.PutUnicodeMessage(text, 0, 0), E_FAIL);
    EXPECT_EQ(err.PutUnicodeMessage(text), E_FAIL);
    EXPECT_EQ(err.DumpEnvironmentVariables(), E_FAIL);
    err.TestMsgErr("refused");
    err.PutGlobalInfoErr(&text);
    // With a deviation pending, the close that follows must still not create the file.
    err.SetMaxDeviation(2.0);
    err.CloseErr();
    EXPECT_FALSE(fs::exists(base + ".err"));
  }

  // The open is tried again by a later InitErr.
  QENExchangeErr err;
  const std::string missing = _dir / "later/model";
  err.InitErr(QENUnicodeString(missing.c_str()), QENUnicodeString(), QENUnicodeString());
  EXPECT_FALSE(err.IsOpen());
  fs::create_directory(_dir / "later");
  // Same object and same name: only the directory is new. A failed open can be tried again, while
  // a finished log cannot.
  err.InitErr(QENUnicodeString(missing.c_str()), QENUnicodeString(), QENUnicodeString());
  EXPECT_TRUE(err.IsOpen());
  err.CloseErr();
  // The header is written by the open that succeeds, and only once.
  EXPECT_EQ(ReadFile(missing + ".err"), missing + ".err\n\n");
}

// ---- texts -------------------------------------------------------------------------------------------

TEST_F(QENExchangeErrTest, TextsAreWrittenAsValidUtf8)
{
  QENExchangeErr err;
  const std::string base = _dir / "utf8";
  // A lone 0xFF can never be part of UTF-8, so it becomes U+FFFD, the three bytes EF BF BD.
  err.InitErr(QENUnicodeString(base.c_str()), QENUnicodeString("/in/\xFF.stp"), QENUnicodeString());
  // Two faults among good text: 0xE9 announces a longer sequence but a space follows, and the
  // final 0xC3 has nothing after it. Each becomes one U+FFFD, and the whole characters between
  // them stay as they are.
  const QENUnicodeString bad("caf\xE9 \xC3\xA9t\xC3\xA9 \xF0\x9F\x94\xA9 \xC3");
  EXPECT_EQ(err.PutUnicodeMessage(bad, 0, 0), S_OK);
  // Here the damaged text goes in both as name and as parameter, so the path through the catalog
  // is covered too.
  EXPECT_EQ(err.PutMsgErr(&bad, nullptr, "QENPartImportedBSplineSurface.Info.MaxFittingDeviation",
                          "QENImportIntoKeldor", 0, &bad, nullptr),
            S_OK);
  err.CloseErr();
  const std::string text = ReadFile(base + ".err");
  EXPECT_EQ(VRMSysUCAlgorithm::IsUTF8(text.data(), text.size()), 0);
  EXPECT_NE(text.find("Input file:  /in/\xEF\xBF\xBD.stp\n"), std::string::npos) << text;
  EXPECT_NE(text.find("\n   <E> caf\xEF\xBF\xBD \xC3\xA9t\xC3\xA9 \xF0\x9F\x94\xA9 \xEF\xBF\xBD"),
            std::string::npos)
      << text;
}

TEST_F(QENExchangeErrTest, GlobalInfoNamesEachLevel)
{
  // Indexed by level, so the order of the names matters.
  const char* const expected[] = {"Log level: 0 (Client)", "Log level: 1 (Maintenance)",
                                  "Log level: 2 (Develop)", "Log level: 3 (Stat)",
                                  "Log level: 4 (Debug)"};
  for (int level = 0; level <= 4; ++level) {
    SCOPED_TRACE(level);
    const std::string value = std::to_string(level);
    ScopedVariable variable("QENDXErrLevel", value.c_str());
    QENExchangeErr err;
    const std::string base = _dir / ("info" + value);
    err.InitErr(QENUnicodeString(base.c_str()), QENUnicodeString(), QENUnicodeString());
    // Cleared first, so the flag seen below was raised by PutGlobalInfoErr.
    err.InitFlag();
    err.PutGlobalInfoErr(nullptr);
    EXPECT_EQ(err.GetFlag(), 1);
    err.CloseErr();
    const std::string text = ReadFile(base + ".err");
    // The level line can be looked for at the very end because closing adds nothing here: no
    // deviation was reported and no dump asked for.
    const std::string tail = std::string("\n") + expected[level] + "\n";
    // Keeps the subtraction in the next line from wrapping below zero.
    ASSERT_GE(text.size(), tail.size());
    EXPECT_EQ(text.substr(text.size() - tail.size()), tail);
  }
}

// ---- copies and the process-wide log -----------------------------------------------------------------

TEST_F(QENExchangeErrTest, CopiesWriteToTheSameFile)
{
  QENExchangeErr err;
  const std::string base = _dir / "shared";
  err.InitErr(QENUnicodeString(base.c_str()), QENUnicodeString(), QENUnicodeString());
  err.SetMaxDeviation(0.5);
  QENExchangeErr copy(err);
  // The file is shared, but the reference count belongs to each object and starts again at 1.
  EXPECT_EQ(copy.GetRefCount(), 1u);
  EXPECT_TRUE(copy.IsOpen());
  EXPECT_EQ(copy.PutUnicodeMessage(QENUnicodeString("from the copy"), 0, 0), S_OK);
  // Has no file of its own until the assignment makes it share the open one.
  QENExchangeErr assigned;
  assigned = err;
  EXPECT_EQ(assigned.PutUnicodeMessage(QENUnicodeString("from the assigned one"), 0, 1), S_OK);
  // The form without a level writes <D> and skips the filter, even though this log is at level 0.
  EXPECT_EQ(err.PutUnicodeMessage(QENUnicodeString("from the original")), S_OK);
  err.CloseErr(); // the copies' descriptor is now closed as well
  // The lines stand in the order of the calls, whichever object made them, and the deviation line
  // appears once, from the one CloseErr.
  EXPECT_EQ(
      ReadFile(base + ".err"),
      base +
          ".err\n\n\n   <E> from the copy\n   <W> from the assigned one\n   <D> from the original"
          "\n### ###   <I> Maximum fitting deviation of the imported B-spline surfaces: 0.5 mm");
}

// A log released without CloseErr writes no closing line and does not keep its file open: the file
// stays open while a copy uses it and is closed, flushed, when the last copy goes.
TEST_F(QENExchangeErrTest, ReleasedWithoutCloseClosesTheFileWithItsLastCopy)
{
  // Listing the directory opens a descriptor of its own, but that one is in every count and
  // cancels out when two counts are compared.
  const auto openDescriptors = [] {
    std::size_t count = 0;
    for ([[maybe_unused]] const auto& entry : fs::directory_iterator("/proc/self/fd")) ++count;
    return count;
  };
  const std::size_t before = openDescriptors();
  const std::string base = _dir / "released";
  QENExchangeErr* err = GetInstanceExchangeErr();
  err->InitErr(QENUnicodeString(base.c_str()), QENUnicodeString(), QENUnicodeString());
  ASSERT_TRUE(err->IsOpen());
  // Reported so that the final comparison can show it is not written without CloseErr.
  err->SetMaxDeviation(1.0);
  // Held in an optional so that the last copy can be destroyed at a chosen point, between two
  // counts.
  std::optional<QENExchangeErr> copy(std::in_place, *err);
  // Two objects, one more descriptor: the copy shares the open file and does not duplicate it.
  EXPECT_EQ(openDescriptors(), before + 1);

  DeleteInstanceExchangeErr();
  EXPECT_EQ(openDescriptors(), before + 1); // the copy still writes to it
  EXPECT_EQ(copy->PutUnicodeMessage(QENUnicodeString("after the release")), S_OK);
  copy.reset();
  EXPECT_EQ(openDescriptors(), before);
  // Nothing was flushed by hand, so the last copy's destruction must have brought the text to
  // disk.
  EXPECT_EQ(ReadFile(base + ".err"), base + ".err\n\n\n   <D> after the release");
}

TEST_F(QENExchangeErrTest, ProcessWideLogIsCreatedReplacedAndReleased)
{
  // Holds only because each test's TearDown leaves no process-wide log behind.
  EXPECT_EQ(GetExchangeErr(), nullptr);
  QENExchangeErr* created = GetInstanceExchangeErr();
  ASSERT_NE(created, nullptr);
  EXPECT_EQ(GetInstanceExchangeErr(), created);
  EXPECT_EQ(GetExchangeErr(), created);
  // Asking for the log twice has not added a reference, so callers must not release what they get
  // here.
  EXPECT_EQ(created->GetRefCount(), 1u);
  EXPECT_FALSE(created->IsOpen());
  EXPECT_TRUE(created->IsAKindOf("QENBaseUnknown"));

  // SetExchangeErr replaces without releasing.
  QENExchangeErr* mine = new QENExchangeErr();
  SetExchangeErr(mine);
  EXPECT_EQ(GetExchangeErr(), mine);
  EXPECT_EQ(created->GetRefCount(), 1u);
  // The count of 1 now belongs to the test, since the process-wide pointer no longer leads to this
  // object; without this call it would leak.
  created->Release();

  // DeleteInstanceExchangeErr releases one reference and forgets the object, without closing it.
  mine->AddRef();
  const std::string base = _dir / "global";
  mine->InitErr(QENUnicodeString(base.c_str()), QENUnicodeString(), QENUnicodeString());
  mine->SetMaxDeviation(3.0);
  DeleteInstanceExchangeErr();
  EXPECT_EQ(GetExchangeErr(), nullptr);
  EXPECT_EQ(mine->GetRefCount(), 1u);
  EXPECT_TRUE(mine->IsOpen());
  // Only this explicit close writes the deviation checked below; it has to come before the last
  // reference goes.
  mine->CloseErr();
  mine->Release();
  EXPECT_NE(ReadFile(base + ".err").find("deviation of the imported B-spline surfaces: 3 mm"),
            std::string::npos);
  DeleteInstanceExchangeErr(); // nothing to release: harmless
  EXPECT_EQ(GetExchangeErr(), nullptr);
}

TEST_F(QENExchangeErrTest, IsRegisteredButNotMadeByTheFactory)
{
  const QENMetaClass* meta = QENMetaClass::Find("QENExchangeErr");
  ASSERT_NE(meta, nullptr);
  EXPECT_STREQ(meta->GetModuleName(), "KorvaneServices");
  EXPECT_TRUE(meta->IsAKindOf("QENBaseUnknown"));
  // The class can be found by name, but making an object that way gives null, so callers need the
  // instance functions or a constructor.
  EXPECT_EQ(meta->CreateInstance(), nullptr);
  EXPECT_EQ(QENExchangeErr::CreateItself(), nullptr);
}

// ---- catalog texts and the motor trace ---------------------------------------------------------------

// A catalog text that names more parameters than the caller passed ("{9}" with two): the counted
// forms read nothing past the array and leave such a placeholder as written.
TEST_F(QENExchangeErrTest, CountedFormsReadNoParameterPastTheArray)
{
  TempDir catalogs;
  WriteFile(catalogs / "QENErrLogTest.msg", "K.Nine = \"{1} {2} {9}\"\n");
  ScopedCatalogPath path(catalogs.Path(), false);
  // On the heap, so that a read past the two strings is seen by AddressSanitizer.
  const auto two = std::make_unique<QENUnicodeString[]>(2);
  two[0] = QENUnicodeString("a");
  two[1] = QENUnicodeString("b");
  // Only {1} and {2} lie within the count of 2.
  EXPECT_EQ(MyMsgParsCatalog(two.get(), 2, "K.Nine", "QENErrLogTest").View(), "a b {9}");
  // The count decides, not the array: "b" is there, but with a count of 1 its placeholder stays as
  // written.
  EXPECT_EQ(MyMsgParsCatalog(two.get(), 1, "K.Nine", "QENErrLogTest").View(), "a {2} {9}");
  EXPECT_EQ(MyMsgParsCatalog(two.get(), 0, "K.Nine", "QENErrLogTest").View(), "{1} {2} {9}");
  // A null array counts as holding nothing, even though the count says 2.
  EXPECT_EQ(MyMsgParsCatalog(nullptr, 2, "K.Nine", "QENErrLogTest").View(), "{1} {2} {9}");

  QENExchangeErr err;
  const std::string base = _dir / "counted";
  err.InitErr(QENUnicodeString(base.c_str()), QENUnicodeString(), QENUnicodeString());
  err.PutMsgPars(two.get(), 2, "K.Nine", "QENErrLogTest");
  err.CloseErr();
  // Catalog lines get a newline in front but no tag; a tag such as <I> has to be part of the
  // catalog text.
  EXPECT_EQ(ReadFile(base + ".err"), base + ".err\n\n\na b {9}");
}

TEST_F(QENExchangeErrTest, CatalogFunctionsFillParametersByPosition)
{
  TempDir catalogs;
  WriteFile(catalogs / "QENErrLogTest.msg", "K.Plain = \"no {1} parameters {2}\"\n"
                                            "K.Three = \"{3}-{1}-{2}\"\n"
                                            "K.Four = \"[{1}|{2}|{3}|{4}]\"\n");
  ScopedCatalogPath path(catalogs.Path(), false);

  // Without a parameter list the placeholders come back unchanged.
  EXPECT_EQ(MyMsgCatalog("K.Plain", "QENErrLogTest").View(), "no {1} parameters {2}");
  const QENUnicodeString three[3] = {QENUnicodeString("a"), QENUnicodeString("b"),
                                     QENUnicodeString("c")};
  // The number in the braces picks the string, not its place in the text: {3} comes first and
  // gives "c".
  EXPECT_EQ(MyMsgParsCatalog(three, "K.Three", "QENErrLogTest").View(), "c-a-b");
  EXPECT_EQ(MyMsgParsCatalog(nullptr, "K.Three", "QENErrLogTest").View(), "{3}-{1}-{2}");
  // The arguments are not in placeholder order: the first two fill {1} and {2}, the key and
  // catalog follow, and the last two fill {3} and {4}.
  EXPECT_EQ(MyMsgPardCatalog("7/#12", QENUnicodeString("Face"), "K.Four", "QENErrLogTest", "(S)",
                             QENUnicodeString("0.1"))
                .View(),
            "[7/#12|Face|(S)|0.1]");
  // Null and empty arguments fill their places with nothing, unlike the null array above, which
  // leaves the placeholders standing.
  EXPECT_EQ(MyMsgPardCatalog(nullptr, QENUnicodeString(), "K.Four", "QENErrLogTest", nullptr,
                             QENUnicodeString())
                .View(),
            "[|||]");
  EXPECT_TRUE(MyMsgCatalog("K.Missing", "QENErrLogTest").IsEmpty());
}

TEST_F(QENExchangeErrTest, MissingCatalogPutsTwoTraceLinesOnStandardErrorAndNothingElse)
{
  QENExchangeErr err;
  const std::string base = _dir / "missing-catalog";
  // Opened before the capture starts, so that lookups made for the header cannot add to the
  // counted lines.
  err.InitErr(QENUnicodeString(base.c_str()), QENUnicodeString(), QENUnicodeString());

  ::testing::internal::CaptureStderr();
  const QENUnicodeString text = MyMsgCatalog("Any.Key", "KorvaneNoSuchCatalog");
  // The address of a single string serves as an array of one.
  const QENUnicodeString pars = MyMsgParsCatalog(&text, "Any.Key", "KorvaneNoSuchCatalog");
  err.PutMsg("Any.Key", "KorvaneNoSuchCatalog");
  const QENUnicodeString name("Face");
  const HRESULT result =
      err.PutMsgErr(&name, nullptr, "Any.Key", "KorvaneNoSuchCatalog", 1, &name, nullptr);
  const std::string trace = ::testing::internal::GetCapturedStderr();

  EXPECT_TRUE(text.IsEmpty());
  EXPECT_TRUE(pars.IsEmpty());
  EXPECT_EQ(result, S_OK);
  const std::vector<std::string> lines = Lines(trace);
  // Four lookups with two lines each: a catalog that failed once is reported again at every later
  // use.
  ASSERT_EQ(lines.size(), 8u) << trace;
  for (std::size_t i = 0; i < lines.size(); i += 2) {
    EXPECT_EQ(lines[i], "<E> Probleme dans le catalogue KorvaneNoSuchCatalog");
    EXPECT_EQ(lines[i + 1].rfind("<E> Erreur precise : ", 0), 0u) << lines[i + 1];
    // Longer than the bare prefix, so some text follows it; its wording is left open.
    EXPECT_GT(lines[i + 1].size(), std::string("<E> Erreur precise : ").size())
        << "the reason is given";
  }
  err.CloseErr();
  EXPECT_EQ(ReadFile(base + ".err"), base + ".err\n\n");

  // The lines are level 4 lines of the motor trace: a lower threshold keeps them off.
  GetMotorTrace()->SetLevel(3);
  ::testing::internal::CaptureStderr();
  EXPECT_TRUE(MyMsgCatalog("Any.Key", "KorvaneNoSuchCatalog").IsEmpty());
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
  // Drops the trace with the lowered threshold, so that later tests get a new one with the
  // default.
  DeleteMotorTrace();
}

TEST_F(QENExchangeErrTest, MissingOrBrokenReportCatalogLeavesOnlyWhatTheCatalogGives)
{
  // Missing: no input or output line, empty legend and level lines, two trace lines per key.
  {
    TempDir empty;
    // Alone on the path, because the shipped Report catalog would otherwise be found behind the
    // empty directory.
    ScopedCatalogPath path(empty.Path(), true);
    QENExchangeErr err;
    const std::string base = _dir / "no-report";
    ::testing::internal::CaptureStderr();
    err.InitErr(QENUnicodeString(base.c_str()), QENUnicodeString("/in.stp"),
                QENUnicodeString("/out.igs"));
    err.PutGlobalInfoErr(nullptr);
    err.CloseErr();
    const std::string trace = ::testing::internal::GetCapturedStderr();
    // The first two newlines end the header; the third is what PutGlobalInfoErr leaves when its
    // texts are empty.
    EXPECT_EQ(ReadFile(base + ".err"), base + ".err\n\n\n");
    // Three keys are looked up, with two lines for each.
    EXPECT_EQ(Lines(trace).size(), 6u) << trace;
    EXPECT_TRUE(HasCatalogTraceLines(trace, "Report")) << trace;
  }
  // Broken: the malformed lines are skipped, the good ones still serve.
  {
    TempDir broken;
    // The first entry never closes its quote, the second line is no entry, the legend is cut short
    // and the last line is not valid UTF-8. Only the output entry is whole.
    WriteFile(broken / "Report.msg", "QENReport.Msg.Input = \"Input file:  \n"
                                     "this line is not an entry\n"
                                     "QENReport.Msg.Output = \"Output file: \"\n"
                                     "QENExchangeErr.Head.Legende = \"{\n"
                                     "\xFF\xFE = \"\xFF\"\n");
    ScopedCatalogPath path(broken.Path(), true);
    QENExchangeErr err;
    const std::string base = _dir / "broken-report";
    ::testing::internal::CaptureStderr();
    err.InitErr(QENUnicodeString(base.c_str()), QENUnicodeString("/in.stp"),
                QENUnicodeString("/out.igs"));
    err.PutGlobalInfoErr(nullptr);
    err.CloseErr();
    ::testing::internal::GetCapturedStderr();
    const std::string text = ReadFile(base + ".err");
    // The 6 covers ".err" and the two newlines after it.
    EXPECT_EQ(text.substr(0, base.size() + 6), base + ".err\n\n");
    // The search starts at the input path, so what stands before it is left open; the good output
    // entry must still give its full line.
    EXPECT_NE(text.find("/in.stp\nOutput file: /out.igs\n"), std::string::npos) << text;
    EXPECT_EQ(VRMSysUCAlgorithm::IsUTF8(text.data(), text.size()), 0);
  }
}

TEST_F(QENExchangeErrTest, MotorTraceIsMadeOnFirstUseAndReplacedOrDeletedOnRequest)
{
  // Clears whatever an earlier test left, so that the next call has to make the trace.
  DeleteMotorTrace();
  QENTrace* trace = GetMotorTrace();
  ASSERT_NE(trace, nullptr);
  EXPECT_EQ(GetMotorTrace(), trace);
  EXPECT_STREQ(trace->GetName(), "MotorTrace");
  EXPECT_STREQ(trace->GetTitle(), "*** TRACE MOTOR ***");
  EXPECT_EQ(trace->GetMode(), 0);
  EXPECT_EQ(trace->GetBufferSize(), 1024);
  // Lowered only so that the default threshold found later proves that a new trace was made.
  trace->SetLevel(1);

  // After DeleteMotorTrace a fresh trace is made (default threshold again).
  DeleteMotorTrace();
  QENTrace* fresh = GetMotorTrace();
  ASSERT_NE(fresh, nullptr);
  EXPECT_EQ(fresh->GetLevel(), INT_MAX);

  // SetMotorTrace replaces the pointer and deletes nothing.
  QENTrace mine("Mine", "mine");
  SetMotorTrace(&mine);
  EXPECT_EQ(GetMotorTrace(), &mine);
  // Puts the heap trace back before the deletion, both to keep mine from being deleted and to free
  // fresh.
  SetMotorTrace(fresh);
  DeleteMotorTrace();
  DeleteMotorTrace(); // nothing left: harmless
  SetMotorTrace(nullptr);
  // A null pointer means no trace yet, so the next request makes one.
  EXPECT_NE(GetMotorTrace(), nullptr);
  DeleteMotorTrace();
}

} // namespace
