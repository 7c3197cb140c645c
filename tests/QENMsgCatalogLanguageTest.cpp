// Message catalogs by language: the choice from the environment (order of the variables, values
// refused), the files tried in each directory, the per-key fallback to the default catalog, broken
// or unreadable language files, the choice kept for the process and the motor trace line.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "QENErrTool.h"
#include "QENMsgCatalog.h"
#include "QENTestScopes.h"
#include "QENTrace.h"

namespace
{

using Value = std::optional<std::string>;

// The five variables of the language choice, each set or unset for the scope; the choice is made
// afresh at the first load in the scope and after it.
class LanguageScope
{
public:
  LanguageScope(Value library, Value language, Value lcAll, Value lcMessages, Value lang)
      : _library("QENMsgLanguage", std::move(library)), _language("LANGUAGE", std::move(language)),
        _lcAll("LC_ALL", std::move(lcAll)), _lcMessages("LC_MESSAGES", std::move(lcMessages)),
        _lang("LANG", std::move(lang))
  {
    QENMsgCatalog::ResetCacheForTest();
  }
  // LANG alone.
  explicit LanguageScope(Value lang)
      : LanguageScope(std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::move(lang))
  {}
  LanguageScope(const LanguageScope&) = delete;
  LanguageScope& operator=(const LanguageScope&) = delete;
  ~LanguageScope() { QENMsgCatalog::ResetCacheForTest(); }

private:
  qentest::ScopedEnv _library, _language, _lcAll, _lcMessages, _lang;
};

class QENMsgCatalogLanguageTest : public ::testing::Test
{
protected:
  void SetUp() override { QENMsgCatalog::ResetCacheForTest(); }
  void TearDown() override { QENMsgCatalog::ResetCacheForTest(); }

  // Writes path below dir, creating its directories.
  void Write(const std::string& relative, const std::string& bytes)
  {
    const std::filesystem::path path = dir.Path() / relative;
    std::filesystem::create_directories(path.parent_path());
    qentest::WriteFile(path.string(), bytes);
  }

  qentest::TempDir dir{"korvane-language"};
};

std::string Text(const QENMsgCatalog& catalog, const char* key)
{
  return std::string(catalog.GetCatalogMsg(key).View());
}

} // namespace

// Which variable decides, and what its value gives.
TEST_F(QENMsgCatalogLanguageTest, VariablesInTheirOrderAndTheValuesTheyGive)
{
  const std::nullopt_t u = std::nullopt;
  struct Case
  {
    Value library, language, lcAll, lcMessages, lang;
    const char* expected;
  };
  const std::string absurd(2000, 'a');
  const std::string longList = [] {
    std::string list;
    while (list.size() <= 1024) list += "fr:";
    return list;
  }();
  const Case cases[] = {
      {u, u, u, u, u, ""},
      {u, u, u, u, "fr_FR.UTF-8", "fr_FR:fr"},
      {u, u, u, "de_DE.UTF-8", "fr_FR.UTF-8", "de_DE:de"},
      {u, u, "it_IT", "de_DE", "fr_FR", "it_IT:it"},
      {u, "es:pt_BR", "it_IT", "de_DE", "fr_FR", "es:pt_BR:pt"},
      {"fr", "es", "it_IT", "de_DE", "en_GB", "fr"},
      // An empty text counts as unset.
      {"", "", "", "", "de", "de"},
      // The default catalogs.
      {u, u, u, u, "C", ""},
      {u, u, u, u, "C.UTF-8", ""},
      {u, u, u, u, "POSIX", ""},
      {"C", u, u, u, "fr_FR.UTF-8", ""},
      {u, "fr:C:de", u, u, u, "fr"},
      // Encoding and modifier dropped, letters normalised, repeats kept once.
      {u, u, u, u, "fr_FR@euro", "fr_FR:fr"},
      {u, u, u, u, "FR_fr.ISO-8859-15@euro", "fr_FR:fr"},
      {u, u, u, u, "fr.UTF-8", "fr"},
      {u, "fr_CA:fr_FR:fr", u, u, u, "fr_CA:fr:fr_FR"},
      {u, u, u, u, "fra_BE", "fra_BE:fra"},
      // Not a language: the default catalogs (the first variable set decides).
      {u, u, u, u, "../fr", ""},
      {u, u, u, u, "fr/../../etc", ""},
      {u, u, u, u, "f", ""},
      {u, u, u, u, "fran", ""},
      {u, u, u, u, "fr_FRA", ""},
      {u, u, u, u, "fr-FR", ""},
      {u, u, u, u, "fr_F1", ""},
      {u, u, u, u, " fr", ""},
      {u, u, u, u, absurd, ""},
      {u, u, "fr:de", u, "de", ""},
      {u, "../../x", u, u, "fr", ""},
      {u, longList, u, u, "de", ""},
      // In a list a bad entry is passed over.
      {u, "../x:fr:de/..", u, u, u, "fr"},
      // What follows the encoding's dot never reaches a path.
      {u, u, u, u, "fr_FR./../../etc", "fr_FR:fr"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.library.value_or("-")) + " | " + c.language.value_or("-") + " | " +
                 c.lcAll.value_or("-") + " | " + c.lcMessages.value_or("-") + " | " +
                 c.lang.value_or("-").substr(0, 40));
    LanguageScope scope(c.library, c.language, c.lcAll, c.lcMessages, c.lang);
    EXPECT_EQ(QENMsgCatalog::GetProcessLanguages().View(), c.expected);
  }
}

// In each directory the language files come before the default file; a language file found first
// is completed by the default catalog, even one from a later directory.
TEST_F(QENMsgCatalogLanguageTest, FilesTriedInEachDirectoryAndKeysMissingFallBack)
{
  const qentest::TempDir second("korvane-language2");
  Write("Local.msg", "K = \"local default\"\n");
  qentest::WriteFile(second / "Local.msg", "K = \"second default\"\n");
  std::filesystem::create_directory(second.Path() / "fr");
  qentest::WriteFile(second / "fr/Local.msg", "K = \"second fr\"\n");

  Write("Partial.msg", "Both = \"both\"\nOnlyDefault = \"only in the default {1}\"\n");
  Write("fr_FR/Partial.msg", "Both = \"les deux\"\n");
  Write("fr/Partial.msg", "Both = \"fr only\"\nOnlyDefault = \"not used\"\n");

  qentest::WriteFile(second / "Later.msg", "A = \"a\"\nB = \"b\"\n");
  Write("fr/Later.msg", "A = \"à\"\n");

  Write("fr/Alone.msg", "A = \"seul\"\n");

  const qentest::ScopedEnv path("QENMsgCatalogPath",
                                dir.Path().string() + ":" + second.Path().string());
  const LanguageScope scope("fr_FR.UTF-8");

  QENMsgCatalog local;
  ASSERT_EQ(local.LoadMsgCatalog("Local"), 1);
  EXPECT_EQ(Text(local, "K"), "local default"); // the first directory's default file wins
  EXPECT_TRUE(local.GetLanguage().IsEmpty());

  QENMsgCatalog partial;
  ASSERT_EQ(partial.LoadMsgCatalog("Partial"), 1);
  EXPECT_EQ(partial.GetLanguage().View(), "fr_FR");
  EXPECT_EQ(Text(partial, "Both"), "les deux");
  EXPECT_EQ(Text(partial, "OnlyDefault"), "only in the default {1}"); // not the fr file's
  EXPECT_EQ(partial.HasKey("OnlyDefault"), 1);
  const QENUnicodeString one("x");
  EXPECT_EQ(QENMsgCatalog::BuildMessage("Partial", "OnlyDefault", &one, 1).View(),
            "only in the default x");

  QENMsgCatalog later;
  ASSERT_EQ(later.LoadMsgCatalog("Later"), 1);
  EXPECT_EQ(later.GetLanguage().View(), "fr");
  EXPECT_EQ(Text(later, "A"), "à");
  EXPECT_EQ(Text(later, "B"), "b");

  QENMsgCatalog alone;
  ASSERT_EQ(alone.LoadMsgCatalog("Alone"), 1);
  EXPECT_EQ(Text(alone, "A"), "seul");
  EXPECT_TRUE(Text(alone, "B").empty());

  QENMsgCatalog missing;
  EXPECT_EQ(missing.LoadMsgCatalog("Nowhere"), 0);
  EXPECT_NE(std::string(missing.GetError().View()).find("languages fr_FR:fr"), std::string::npos)
      << missing.GetError().View();
}

// The shipped French catalogs: French texts, and the English text of a key they lack.
TEST_F(QENMsgCatalogLanguageTest, ShippedFrenchCatalogsFallBackToEnglishPerKey)
{
  const qentest::ScopedEnv path("QENMsgCatalogPath", KORVANE_CATALOG_SOURCE_DIR);
  const LanguageScope scope("fr", std::nullopt, std::nullopt, std::nullopt, "en_US.UTF-8");
  QENMsgCatalog infrastructure;
  ASSERT_EQ(infrastructure.LoadMsgCatalog("KorvaneInfrastructure"), 1);
  EXPECT_EQ(infrastructure.GetLanguage().View(), "fr");
  EXPECT_EQ(Text(infrastructure, "QENVar.Error.NullPointer"),
            "Utilisation d'un pointeur intelligent {1} nul.");
  // Left to the default catalog on purpose (a benchmark text).
  EXPECT_EQ(Text(infrastructure, "Bench.Msg.TwoParameters"),
            "Element {1} of type {2} could not be transferred; it is reported as degenerated.");
  QENMsgCatalog report;
  ASSERT_EQ(report.LoadMsgCatalog("Report"), 1);
  EXPECT_EQ(Text(report, "QENReport.Msg.Column1"), "Type d'entité");
}

// The first load fixes the languages: a later change of the environment does not mix languages
// within the process.
TEST_F(QENMsgCatalogLanguageTest, ChoiceIsMadeOnceForTheProcess)
{
  Write("One.msg", "K = \"one\"\n");
  Write("fr/One.msg", "K = \"un\"\n");
  Write("Two.msg", "K = \"two\"\n");
  Write("fr/Two.msg", "K = \"deux\"\n");
  const qentest::ScopedEnv path("QENMsgCatalogPath", dir.Path().string());
  const LanguageScope scope("fr_FR.UTF-8");
  QENMsgCatalog one;
  ASSERT_EQ(one.LoadMsgCatalog("One"), 1);
  EXPECT_EQ(Text(one, "K"), "un");
  {
    const qentest::ScopedEnv library("QENMsgLanguage", "C");
    QENMsgCatalog two;
    ASSERT_EQ(two.LoadMsgCatalog("Two"), 1);
    EXPECT_EQ(Text(two, "K"), "deux");
    EXPECT_EQ(QENMsgCatalog::GetProcessLanguages().View(), "fr_FR:fr");
    QENMsgCatalog::ResetCacheForTest(); // a new choice
    ASSERT_EQ(two.LoadMsgCatalog("Two"), 1);
    EXPECT_EQ(Text(two, "K"), "two");
  }
}

// A language file with bad lines: the lines are said as for a default catalog, its good keys are
// used and the others come from the default catalog.
TEST_F(QENMsgCatalogLanguageTest, BrokenLanguageCatalogKeepsItsGoodKeys)
{
  Write("Messy.msg", "A = \"a\"\nB = \"b\"\nC = \"c\"\n");
  Write("fr/Messy.msg", "A = \"à\"\nB = \"\\z\"\nnot a line\n\xFF\xFE\n");
  const qentest::ScopedEnv path("QENMsgCatalogPath", dir.Path().string());
  const LanguageScope scope("fr");
  QENMsgCatalog cat;
  ::testing::internal::CaptureStderr();
  const int loaded = cat.LoadMsgCatalog("Messy");
  const std::string err = ::testing::internal::GetCapturedStderr();
  ASSERT_EQ(loaded, 1);
  EXPECT_EQ(Text(cat, "A"), "à");
  EXPECT_EQ(Text(cat, "B"), "b");
  EXPECT_EQ(Text(cat, "C"), "c");
  EXPECT_NE(err.find("fr/Messy.msg:2: line skipped: unknown escape"), std::string::npos) << err;
  EXPECT_NE(err.find("fr/Messy.msg:3: line skipped"), std::string::npos) << err;
  EXPECT_NE(err.find("fr/Messy.msg:4: line skipped"), std::string::npos) << err;

  // A language file that is empty or a directory named like one changes nothing either.
  Write("Hollow.msg", "A = \"a\"\n");
  Write("fr/Hollow.msg", "");
  std::filesystem::create_directories(dir.Path() / "fr_BE" / "Hollow.msg");
  const LanguageScope belgian("fr_BE");
  QENMsgCatalog hollow;
  ASSERT_EQ(hollow.LoadMsgCatalog("Hollow"), 1);
  EXPECT_EQ(Text(hollow, "A"), "a");
  EXPECT_EQ(hollow.GetLanguage().View(), "fr");
}

// A language directory that exists but cannot be read: the default texts, and the motor trace
// says which file could not be read. Run in a child process without root's rights (root reads
// any file), since permissions are what the case is about.
TEST_F(QENMsgCatalogLanguageTest, UnreadableLanguageDirectoryGivesTheDefaultTexts)
{
  Write("Locked.msg", "K = \"default\"\n");
  Write("fr/Locked.msg", "K = \"verrouillé\"\n");
  std::filesystem::permissions(dir.Path(), std::filesystem::perms(0755));
  std::filesystem::permissions(dir.Path() / "Locked.msg", std::filesystem::perms(0644));
  std::filesystem::permissions(dir.Path() / "fr", std::filesystem::perms::none);
  const qentest::ScopedEnv path("QENMsgCatalogPath", dir.Path().string());
  const LanguageScope scope("fr");
  EXPECT_EXIT(
      {
        if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0)) std::_Exit(3);
        QENMsgCatalog cat;
        const bool ok = cat.LoadMsgCatalog("Locked") == 1 && Text(cat, "K") == "default" &&
                        cat.GetLanguage().IsEmpty();
        std::exit(ok ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "not read; .*fr/Locked.msg: Permission denied");
  std::filesystem::permissions(dir.Path() / "fr", std::filesystem::perms::owner_all);
}

// With the error log at its Debug level (QENDXErrLevel 4), each catalog read from disk gives one
// level-4 line on the motor trace: the languages, the file used and the default file that
// completes it; a cached load says nothing. At the other levels nothing is said.
TEST_F(QENMsgCatalogLanguageTest, MotorTraceSaysWhichFilesWereRead)
{
  Write("Traced.msg", "A = \"a\"\n");
  Write("fr/Traced.msg", "A = \"à\"\n");
  Write("Plain.msg", "A = \"a\"\n");
  Write("Silent.msg", "A = \"a\"\n");
  const qentest::ScopedEnv path("QENMsgCatalogPath", dir.Path().string());
  const LanguageScope scope("fr_FR.UTF-8");
  const std::string d = dir.Path().string();
  QENMsgCatalog cat;
  {
    const qentest::ScopedEnv level("QENDXErrLevel", "3");
    ::testing::internal::CaptureStderr();
    ASSERT_EQ(cat.LoadMsgCatalog("Silent"), 1);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
  }
  const qentest::ScopedEnv debug("QENDXErrLevel", "4");
  ::testing::internal::CaptureStderr();
  ASSERT_EQ(cat.LoadMsgCatalog("Traced"), 1);
  ASSERT_EQ(cat.LoadMsgCatalog("Traced"), 1);
  ASSERT_EQ(cat.LoadMsgCatalog("Plain"), 1);
  EXPECT_EQ(::testing::internal::GetCapturedStderr(),
            "<D> Catalog Traced (languages fr_FR:fr): " + d + "/fr/Traced.msg, completed by " + d +
                "/Traced.msg\n<D> Catalog Plain (languages fr_FR:fr): " + d + "/Plain.msg\n");

  Write("Quiet.msg", "A = \"a\"\n");
  GetMotorTrace()->SetLevel(3);
  ::testing::internal::CaptureStderr();
  ASSERT_EQ(cat.LoadMsgCatalog("Quiet"), 1);
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
  DeleteMotorTrace();
}

// Threads that load catalogs at once, before any choice was made and before the motor trace
// exists, all get the one choice; each catalog read is said once, on the one trace.
TEST_F(QENMsgCatalogLanguageTest, ConcurrentFirstLoadsShareOneChoice)
{
  for (int i = 0; i < 8; ++i) {
    Write("C" + std::to_string(i) + ".msg", "K = \"en\"\nOnly = \"default\"\n");
    Write("fr/C" + std::to_string(i) + ".msg", "K = \"fr\"\n");
  }
  const qentest::ScopedEnv path("QENMsgCatalogPath", dir.Path().string());
  const qentest::ScopedEnv debug("QENDXErrLevel", "4");
  const LanguageScope scope("fr");
  DeleteMotorTrace();
  std::vector<std::thread> threads;
  std::vector<int> ok(8, 0);
  ::testing::internal::CaptureStderr();
  for (int t = 0; t < 8; ++t)
    threads.emplace_back([&ok, t] {
      for (int i = 0; i < 8; ++i) {
        QENMsgCatalog cat;
        const std::string name = "C" + std::to_string((t + i) % 8);
        ok[static_cast<std::size_t>(t)] += cat.LoadMsgCatalog(name.c_str()) &&
                                           Text(cat, "K") == "fr" && Text(cat, "Only") == "default";
      }
    });
  for (auto& th : threads) th.join();
  const std::string trace = ::testing::internal::GetCapturedStderr();
  for (int n : ok) EXPECT_EQ(n, 8);
  for (int i = 0; i < 8; ++i) {
    const std::string line = "<D> Catalog C" + std::to_string(i) + " (languages fr): ";
    const std::size_t first = trace.find(line);
    EXPECT_NE(first, std::string::npos) << trace;
    EXPECT_EQ(trace.find(line, first + 1), std::string::npos) << "said twice: " << trace;
  }
  DeleteMotorTrace();
}
