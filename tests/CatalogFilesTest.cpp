// Every shipped catalog parses without a skipped line, has no duplicate key, and numbers the
// parameters of each text from {1} without gaps. Each language catalog (catalogs/<language>/)
// has a default catalog of the same name, only keys of it, with the same parameters and, where the
// default text ends with a blank (a label followed by a value), a text ending with a blank too.
// The default keys a language catalog lacks are listed (they show in English), not failed.
#include <gtest/gtest.h>

#include <filesystem>
#include <iostream>
#include <map>
#include <regex>
#include <set>
#include <string>

#include "QENMsgCatalogParser.h"
#include "QENTestScopes.h"

namespace
{

// The parameter numbers {1}..{9} used by text.
std::set<int> ParameterNumbers(const std::string& text)
{
  std::set<int> used;
  for (std::size_t i = 0; i + 2 < text.size(); ++i)
    if (text[i] == '{' && text[i + 1] >= '1' && text[i + 1] <= '9' && text[i + 2] == '}')
      used.insert(text[i + 1] - '0');
  return used;
}

// Key -> text of a catalog file; its skipped lines are failures.
std::map<std::string, std::string> CleanEntries(const std::filesystem::path& file)
{
  const QENMsgCatalogParseResult r = QENParseMsgCatalog(qentest::ReadFile(file.string()));
  for (const QENMsgCatalogSkippedLine& s : r.skipped)
    ADD_FAILURE() << file.string() << ":" << s.line << ": " << s.reason;
  return {r.entries.begin(), r.entries.end()};
}

} // namespace

TEST(CatalogFilesTest, EveryShippedCatalogIsClean)
{
  int files = 0;
  for (const auto& entry : std::filesystem::directory_iterator(KORVANE_CATALOG_SOURCE_DIR)) {
    if (entry.path().extension() != ".msg") continue;
    ++files;
    SCOPED_TRACE(entry.path().filename().string());
    const QENMsgCatalogParseResult r = QENParseMsgCatalog(qentest::ReadFile(entry.path().string()));
    for (const QENMsgCatalogSkippedLine& s : r.skipped)
      ADD_FAILURE() << "line " << s.line << ": " << s.reason;
    EXPECT_FALSE(r.entries.empty());
    for (const auto& [key, text] : r.entries) {
      const std::set<int> used = ParameterNumbers(text);
      if (!used.empty()) {
        EXPECT_EQ(*used.rbegin(), static_cast<int>(used.size()))
            << key << ": parameters not numbered 1.." << used.size();
      }
    }
  }
  EXPECT_GT(files, 0);
}

TEST(CatalogFilesTest, LanguageCatalogsMatchTheDefaultOnes)
{
  const std::filesystem::path root = KORVANE_CATALOG_SOURCE_DIR;
  const std::regex languageName("[a-z]{2,3}(_[A-Z]{2})?");
  int languageFiles = 0;
  for (const auto& language : std::filesystem::directory_iterator(root)) {
    if (!language.is_directory()) continue;
    const std::string tag = language.path().filename().string();
    EXPECT_TRUE(std::regex_match(tag, languageName)) << tag << ": not a language directory name";
    std::set<std::string> translated;
    for (const auto& entry : std::filesystem::directory_iterator(language.path())) {
      if (entry.path().extension() != ".msg") continue;
      ++languageFiles;
      const std::string name = entry.path().filename().string();
      translated.insert(name);
      SCOPED_TRACE(tag + "/" + name);
      const std::filesystem::path defaultFile = root / name;
      ASSERT_TRUE(std::filesystem::is_regular_file(defaultFile)) << "no default catalog " << name;
      const std::map<std::string, std::string> defaults = CleanEntries(defaultFile);
      const std::map<std::string, std::string> texts = CleanEntries(entry.path());
      EXPECT_FALSE(texts.empty());
      for (const auto& [key, text] : texts) {
        const auto it = defaults.find(key);
        if (it == defaults.end()) {
          ADD_FAILURE() << key << ": not a key of the default catalog";
          continue;
        }
        EXPECT_EQ(ParameterNumbers(text), ParameterNumbers(it->second))
            << key << ": other parameters than the default text";
        if (!it->second.empty() && it->second.back() == ' ') {
          EXPECT_TRUE(!text.empty() && text.back() == ' ')
              << key << ": the default text ends with a blank (a label before a value)";
        }
      }
      std::string missing;
      for (const auto& entryOfDefault : defaults)
        if (texts.find(entryOfDefault.first) == texts.end()) missing += " " + entryOfDefault.first;
      if (!missing.empty())
        std::cout << "[ info ] " << tag << "/" << name << " lacks (default text used):" << missing
                  << "\n";
    }
    for (const auto& entry : std::filesystem::directory_iterator(root))
      if (entry.path().extension() == ".msg" &&
          translated.find(entry.path().filename().string()) == translated.end())
        std::cout << "[ info ] " << tag << ": no translation of "
                  << entry.path().filename().string() << "\n";
  }
  EXPECT_GT(languageFiles, 0);
}
