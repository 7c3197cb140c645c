// Tests of the INI writer: written files byte for byte against golden files, records that write
// nothing, the flush at every line end, the virtual slots, and reading back what was written.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <memory>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "QENDXIniFileReader.h"
#include "QENDXIniFileWriter.h"
#include "QENDXKeyValueConfigFile.h"
#include "QENGolden.h"
#include "QENSettingRecords.h"
#include "QENTestScopes.h"

namespace fs = std::filesystem;

namespace
{

using qentest::ReadFile;
using qentest::RecordPool;
using qentest::TempDir;

// The inner block closes the stream before the file is read back. The default mode empties the
// file first, so several cases can share one path without seeing each other's output.
std::string WriteWith(const fs::path& path, const SETTINGS_MAP& settings,
                      std::ios_base::openmode mode = std::ios::out | std::ios::trunc)
{
  {
    std::fstream file(path, mode);
    EXPECT_TRUE(file.is_open());
    EXPECT_EQ(QENDXIniFileWriter().WriteSettingsToFile(settings, file), S_OK);
    EXPECT_TRUE(file.good());
  }
  return ReadFile(path);
}

} // namespace

TEST(QENDXIniFileWriter, WritesTheGoldenFiles)
{
  TempDir dir;
  RecordPool pool;
  struct Case
  {
    const char* golden;
    SETTINGS_MAP settings;
  };
  // The maps hold only pointers to records made through the pool, which is declared earlier and so
  // is destroyed after them. Maps with one entry at each level have only one possible order, which
  // is what allows a comparison byte for byte.
  const Case cases[] = {
      {"one_value.ini", {{"S", pool.Section({{"x", pool.List({"1"})}})}}},
      {"two_values.ini", {{"S", pool.Section({{"x", pool.List({"1", "2"})}})}}},
      {"nested_section.ini",
       {{"Outer",
         pool.Section({{"Inner", pool.Section({{"deep", pool.List({"d1", "d2", "d3"})}})}})}}},
      {"top_level_list.ini", {{"top", pool.List({"t"})}}},
      {"utf8.ini", {{"Réglages", pool.Section({{"clé", pool.List({"é", "日本語"})}})}}},
      {"unescaped.ini",
       {{"a]b", pool.Section({{"k=\"q\"", pool.List({"[v]", "x\"y", "=", ""})}})}}},
      {"blanks.ini", {{" S ", pool.Section({{" k ", pool.List({" ", "  v  "})}})}}},
      {"empty_section.ini", {{"Empty", pool.Section({})}}},
  };
  for (const Case& c : cases)
    EXPECT_TRUE(qentest::MatchesGolden(std::string("ini/") + c.golden,
                                       WriteWith(dir / "out.ini", c.settings)));
}

TEST(QENDXIniFileWriter, AppendsAfterExistingContent)
{
  TempDir dir;
  RecordPool pool;
  {
    std::ofstream out(dir / "a.ini", std::ios::binary);
    out << "[Old]\nkept=\"yes\"\n";
  }
  QENDXKeyValueConfigFile config;
  config.SetSetting("S", pool.Section({{"x", pool.List({"1", "2"})}}));
  // The path and the mode are set on the config object first, because the write call below
  // receives only the writer. APPEND must keep the [Old] section that is already in the file.
  ASSERT_EQ(config.SetSettingsFile(QENDXUnicodeString((dir / "a.ini").c_str()),
                                   QENDXKeyValueConfigFile::APPEND),
            S_OK);
  ASSERT_EQ(config.WriteSettingsToFile(QENDXIniFileWriter()), S_OK);
  EXPECT_TRUE(qentest::MatchesGolden("ini/appended.ini", ReadFile(dir / "a.ini")));
}

TEST(QENDXIniFileWriter, RecordsWithoutAFormWriteNothing)
{
  TempDir dir;
  RecordPool pool;
  const QENDXIniFileWriter writer;
  std::fstream file(dir / "w.ini", std::ios::out | std::ios::trunc);
  using Entry = std::pair<const QENUnicodeString, SETTING_VALUE*>;
  // A missing record is an error when written by itself, while a record without a value or with an
  // empty list counts as success and just leaves no line.
  EXPECT_EQ(writer.WriteSettingToFile(Entry("null", nullptr), file), E_FAIL);
  EXPECT_EQ(writer.WriteSettingToFile(Entry("none", pool.Valueless()), file), S_OK);
  EXPECT_EQ(writer.WriteSettingToFile(Entry("empty", pool.List({})), file), S_OK);
  // A map holding them: the others are still written.
  const SETTINGS_MAP settings{
      {"null", nullptr},
      {"S",
       pool.Section({{"none", pool.Valueless()}, {"empty", pool.List({})}, {"null", nullptr}})}};
  // The same null record inside a map does not fail the whole write: the result is S_OK and the
  // section after or before it still appears.
  EXPECT_EQ(writer.WriteSettingsToFile(settings, file), S_OK);
  file.close();
  // Only the header is left, since none of the three children has anything to write. The file is
  // closed first so that the comparison sees its final content.
  EXPECT_EQ(ReadFile(dir / "w.ini"), "[S]\n");
}

// Several entries per map: their order is the map's own, so compare blocks, not the whole file.
TEST(QENDXIniFileWriter, WritesEverySectionAsAHeaderAndItsLines)
{
  TempDir dir;
  RecordPool pool;
  const SETTINGS_MAP settings{
      {"A", pool.Section({{"a1", pool.List({"1"})}, {"a2", pool.List({"2", "3"})}})},
      {"B",
       pool.Section({{"b1", pool.List({"x"})}, {"Sub", pool.Section({{"s", pool.List({"s"})}})}})},
  };
  const std::string written = WriteWith(dir / "m.ini", settings);
  std::vector<std::string> lines;
  std::istringstream in(written);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  ASSERT_TRUE(in.eof());
  // The sorted copy checks that exactly the expected lines exist, while the unsorted one keeps the
  // file order for the checks of position below. In byte order "[" comes before the small letters,
  // so headers sort first.
  std::vector<std::string> sorted = lines;
  std::sort(sorted.begin(), sorted.end());
  EXPECT_EQ(sorted, (std::vector<std::string>{"[A]", "[B]", "[Sub]", "a1=\"1\"", "a2=\"2\" \"3\"",
                                              "b1=\"x\"", "s=\"s\""}))
      << written;
  // A section's header is followed by its own lines; a nested section is one more header.
  const auto a = std::find(lines.begin(), lines.end(), "[A]");
  // Guards the range taken next, which needs the header and two more lines. If "[A]" is missing,
  // the distance is 0 and the test stops here instead of reading past the end.
  ASSERT_GE(std::distance(a, lines.end()), 3);
  std::vector<std::string> aLines(a + 1, a + 3);
  std::sort(aLines.begin(), aLines.end());
  EXPECT_EQ(aLines, (std::vector<std::string>{"a1=\"1\"", "a2=\"2\" \"3\""})) << written;
  const auto sub = std::find(lines.begin(), lines.end(), "[Sub]");
  ASSERT_GE(std::distance(sub, lines.end()), 2);
  EXPECT_EQ(*(sub + 1), "s=\"s\"") << written;
  // Only the order of the two headers is checked, because the map decides whether b1 is written
  // before or after the nested section.
  EXPECT_LT(std::find(lines.begin(), lines.end(), "[B]"), sub) << written;
}

// Records are pointers, so a caller can build a section that contains itself; the INI form cannot
// hold it. The writer writes it once and refuses to go round again, instead of recursing without end.
TEST(QENDXIniFileWriter, ASectionThatContainsItselfIsWrittenOnce)
{
  TempDir dir;
  RecordPool pool;
  SETTING_VALUE* loop = pool.Section({{"v", pool.List({"1"})}});
  // The section now holds a pointer to itself under a second name, so following the records would
  // go Loop, Again, Again and so on without end.
  loop->GetSection()->emplace(QENDXUnicodeString("Again"), loop);
  const QENDXIniFileWriter writer;
  std::fstream file(dir / "loop.ini", std::ios::out | std::ios::trunc);
  using Entry = std::pair<const QENUnicodeString, SETTING_VALUE*>;
  EXPECT_EQ(writer.WriteSettingToFile(Entry("Loop", loop), file), S_OK);
  file.close();
  std::vector<std::string> lines;
  std::istringstream in(ReadFile(dir / "loop.ini"));
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  // No "[Again]" header appears, as the inner visit writes nothing and still counts as success.
  // For the same reason the map's order of "v" and "Again" makes no difference to the lines.
  EXPECT_EQ(lines, (std::vector<std::string>{"[Loop]", "v=\"1\""}));
}

TEST(QENDXIniFileWriter, FlushesAtEveryLineEnd)
{
  TempDir dir;
  RecordPool pool;
  const QENDXIniFileWriter writer;
  std::fstream file(dir / "f.ini", std::ios::out | std::ios::trunc);
  using Entry = std::pair<const QENUnicodeString, SETTING_VALUE*>;
  EXPECT_EQ(writer.WriteSettingToFile(Entry("S", pool.Section({})), file), S_OK);
  // The second stream sees only what has left the first one's buffer, so this fails if the writer
  // merely ends the line without flushing.
  EXPECT_EQ(ReadFile(dir / "f.ini"), "[S]\n"); // on disk while the stream is still open
  // The same open stream is used again, so the list line follows the header. Its values are quoted
  // one by one and separated by a single blank.
  EXPECT_EQ(writer.WriteSettingToFile(Entry("x", pool.List({"1", "2"})), file), S_OK);
  EXPECT_EQ(ReadFile(dir / "f.ini"), "[S]\nx=\"1\" \"2\"\n");
}

TEST(QENDXIniFileWriter, GoesThroughTheVirtualSlots)
{
  // Logs the name and then hands the entry to the base class, so the nested entries are logged
  // only if the base calls the virtual method again for each child. The list is mutable because
  // the overridden method is const.
  struct Recording : QENDXIniFileWriter
  {
    HRESULT WriteSettingToFile(const std::pair<const QENUnicodeString, SETTING_VALUE*>& entry,
                               std::fstream& file) const override
    {
      names.emplace_back(entry.first.ConvertToChar());
      return QENDXIniFileWriter::WriteSettingToFile(entry, file);
    }
    mutable std::vector<std::string> names;
  };
  TempDir dir;
  RecordPool pool;
  const SETTINGS_MAP settings{
      {"Outer", pool.Section({{"Inner", pool.Section({{"x", pool.List({"1"})}})}})}};
  Recording writer;
  std::fstream file(dir / "v.ini", std::ios::out | std::ios::trunc);
  EXPECT_EQ(writer.WriteSettingsToFile(settings, file), S_OK);
  // A parent comes before its children, and with one entry per map the order is fully determined:
  // the outer section, the inner one, then the list.
  EXPECT_EQ(writer.names, (std::vector<std::string>{"Outer", "Inner", "x"}));
}

TEST(QENDXIniFileWriter, WhatIsWrittenReadsBack)
{
  TempDir dir;
  RecordPool pool;
  const SETTINGS_MAP settings{
      {"S", pool.Section({{"one", pool.List({"1"})},
                          {"two", pool.List({"1", "2"})},
                          {"utf8", pool.List({"é"})}})},
      {"top", pool.List({"t"})},
  };
  WriteWith(dir / "r.ini", settings);
  SETTINGS_MAP read;
  {
    std::fstream file(dir / "r.ini", std::ios::in);
    EXPECT_EQ(QENDXIniFileReader().ReadSettingsFromFile(file, read), S_OK);
  }
  // Only one section comes back, because the INI form has no place for a list outside a section
  // and "top" becomes an entry of S.
  ASSERT_EQ(read.size(), 1u);
  const SETTINGS_MAP& s = *read.at(QENDXUnicodeString("S"))->GetSection();
  auto values = [&](const char* name) {
    std::vector<std::string> out;
    for (const auto& v : *s.at(QENDXUnicodeString(name))->GetList())
      out.emplace_back(std::string_view(v));
    return out;
  };
  EXPECT_EQ(values("one"), (std::vector<std::string>{"1"}));
  // Writing and reading are not exact opposites for lists of several values. The writer gives
  // two="1" "2", and the reader keeps the blank between the quotes as a value, so two values come
  // back as three.
  EXPECT_EQ(values("two"), (std::vector<std::string>{"1", " ", "2"}));
  EXPECT_EQ(values("utf8"), (std::vector<std::string>{"é"}));
  // The top-level list lands in the section of the nearest header above it, or in the first section.
  EXPECT_EQ(s.count(QENDXUnicodeString("top")), 1u);
  // This map is a plain one without ReadSettings around it, so its records are freed by hand. It
  // has to be the last step, since s refers to a section inside it.
  QENDXKeyValueConfigFile::DeleteSettingRecords(read);
}
