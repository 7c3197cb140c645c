// Every shipped catalog parses without a skipped line, has no duplicate key, and numbers the
// parameters of each text from {1} without gaps.
#include <gtest/gtest.h>

#include <filesystem>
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
