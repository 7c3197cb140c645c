// Tests of the INI reader: the reading rules on a table of small files, bad input (CRLF, BOM,
// NUL bytes, long lines, garbage, unbalanced brackets and quotes) and the splitting rule.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "QENDXIniFileReader.h"
#include "QENDXKeyValueConfigFile.h"
#include "QENTestScopes.h"

namespace fs = std::filesystem;

struct QENDXIniFileReaderTestAccess
{
  static std::vector<std::string> Split(const std::string& text, const std::string& delimiters)
  {
    return QENDXIniFileReader::Split(text, delimiters);
  }
};

namespace
{

using qentest::TempDir;

// Settings read by the reader, freed at the end of the test.
struct ReadSettings
{
  SETTINGS_MAP map;
  // The map holds plain pointers, so the records must be freed explicitly; doing it here also
  // covers a test that leaves early through ASSERT. A record that belongs to someone else has to
  // be erased from the map before this runs.
  ~ReadSettings() { QENDXKeyValueConfigFile::DeleteSettingRecords(map); }
};

// One line per setting, sorted: "section: name=[v1|v2]" (values between "|"), or "name=[...]"
// for a top-level list, or "name: section" for an empty section.
std::string Dump(const SETTINGS_MAP& settings)
{
  std::vector<std::string> lines;
  auto list = [](const SETTING_LIST& values) {
    std::string s = "[";
    for (std::size_t i = 0; i < values.size(); ++i)
      s += std::string(i ? "|" : "") + std::string(std::string_view(values[i]));
    return s + "]";
  };
  for (const auto& [name, record] : settings) {
    const std::string n(name.View());
    // Sections and lists are told apart by which getter returns a pointer. A list inside a section
    // is printed in full, while a child without a list shows up as "?", so an unexpected nested
    // section fails the comparison.
    if (const SETTINGS_MAP* section = record->GetSection()) {
      if (section->empty()) lines.push_back(n + ": section");
      for (const auto& [child, value] : *section)
        lines.push_back(n + ": " + std::string(std::string_view(child)) + "=" +
                        (value->GetList() ? list(*value->GetList()) : std::string("?")));
    } else if (const SETTING_LIST* values = record->GetList()) {
      lines.push_back(n + "=" + list(*values));
    }
  }
  // Sorting makes the result independent of the map's order. It compares bytes, so "S: A=[2]"
  // comes before "S: a=[1]" in the expected texts.
  std::sort(lines.begin(), lines.end());
  std::string out;
  for (const auto& l : lines) out += l + "\n";
  return out;
}

HRESULT ReadBytes(const fs::path& path, const std::string& bytes, SETTINGS_MAP& settings)
{
  {
    // Binary mode keeps carriage returns, NUL bytes and broken UTF-8 as given. The inner block
    // closes the stream, so all bytes are in the file before it is opened again for reading.
    std::ofstream out(path, std::ios::binary);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  }
  std::fstream file(path, std::ios::in);
  EXPECT_TRUE(file.is_open());
  const HRESULT hr = QENDXIniFileReader().ReadSettingsFromFile(file, settings);
  // The reader has to consume the file to its end, even when nothing in it counts as a setting.
  EXPECT_TRUE(file.eof());
  return hr;
}

// The bytes of a literal, NUL bytes included.
template <std::size_t N>
std::string Bytes(const char (&s)[N])
{
  // N includes the terminating NUL, which is dropped. Building the string from the pointer alone
  // would end it at the first NUL inside the literal.
  return std::string(s, N - 1);
}

struct ReadCase
{
  const char* what;
  std::string input;
  std::string expected; // Dump of the settings read
};

} // namespace

TEST(QENDXIniFileReader, ReadingRules)
{
  // Two rules explain most cases. A header must start with "[" and end with "]", so a blank or
  // carriage return at either end makes an ordinary line. An ordinary line is cut at every "=" and
  // quote, empty pieces vanish, the first piece is the name and the rest are values: d=="e""f"
  // gives d with e and f.
  const ReadCase cases[] = {
      {"sections with and without entries, first entry wins",
       "[General]\nunits=\"mm\"\n[Empty]\n[Colors]\nfg=\"black\"\nfg=\"white\"\n",
       "Colors: fg=[black]\nGeneral: units=[mm]\n"},
      {"entries before the first header join it", "a=\"1\"\n[S]\nb=\"2\"\n",
       "S: a=[1]\nS: b=[2]\n"},
      {"no header gives nothing", "a=\"1\"\nb=\"2\"\n", ""},
      {"empty file", "", ""},
      {"second block of a name is dropped", "[S]\na=\"1\"\n[T]\nt=\"t\"\n[S]\na=\"2\"\nb=\"3\"\n",
       "S: a=[1]\nT: t=[t]\n"},
      {"leading blank makes an ordinary line", "[S]\na=\"1\"\n [T]\nb=\"2\"\n",
       "S: a=[1]\nS: b=[2]\n"},
      {"trailing blank makes an ordinary line", "[S]\na=\"1\"\n[T] \nb=\"2\"\n",
       "S: a=[1]\nS: b=[2]\n"},
      {"no trimming", "[S]\nkey = value\n", "S: key =[ value]\n"},
      {"every = and quote cuts", "[S]\na=b=c\nd==\"e\"\"f\"\n", "S: a=[b|c]\nS: d=[e|f]\n"},
      {"the blank between quoted values is a value", "[S]\nlist=\"x\" \"y\"\n",
       "S: list=[x| |y]\n"},
      {"lines with one piece are ignored", "[S]\nname=\n=\"v\"\nplain\n\n\"\"\n===\na=\"1\"\n",
       "S: a=[1]\n"},
      {"header name is the first piece", "[a]b]\nx=\"1\"\n[[c]]\ny=\"2\"\n[d[e]\nz=\"3\"\n",
       "a: x=[1]\nc: y=[2]\nd: z=[3]\n"},
      {"[] after entries ends the section, entries join the next",
       "[S]\na=\"1\"\n[]\nb=\"2\"\n[T]\nc=\"3\"\n", "S: a=[1]\nT: b=[2]\nT: c=[3]\n"},
      {"[] after a section without entries keeps its name", "[S]\n[]\nb=\"2\"\n", "S: b=[2]\n"},
      {"[] at the end drops what follows", "[S]\na=\"1\"\n[][]\nb=\"2\"\n", "S: a=[1]\n"},
      {"entries joining the next section come before its own",
       "[S]\na=\"1\"\n[]\na=\"2\"\n[T]\na=\"3\"\n", "S: a=[1]\nT: a=[2]\n"},
      {"entries carried into a dropped section are dropped with it",
       "[S]\na=\"1\"\n[]\nb=\"2\"\n[S]\n[T]\nc=\"3\"\n", "S: a=[1]\nT: c=[3]\n"},
      {"last line without a line feed", "[S]\na=\"1\"", "S: a=[1]\n"},
      {"header as the last line takes the entries before it", "a=\"1\"\n[S]", "S: a=[1]\n"},
      {"CRLF: headers are ordinary lines", "[S]\r\na=\"1\"\r\n", ""},
      {"CRLF: carriage returns stay in values", "[S]\na=\"1\"\r\nb=\"2\"\r\n",
       "S: a=[1|\r]\nS: b=[2|\r]\n"},
      {"CRLF after a LF header", "[S]\na=\"1\"\r\n[T]\r\nb=\"2\"\n[U]\nc=\"3\"\n",
       "S: a=[1|\r]\nS: b=[2]\nU: c=[3]\n"},
      {"byte-order mark makes the first header ordinary",
       "\xEF\xBB\xBF[S]\na=\"1\"\n[T]\nb=\"2\"\n", "T: a=[1]\nT: b=[2]\n"},
      {"byte-order mark before an entry",
       "[S]\n\xEF\xBB\xBF"
       "a=\"1\"\n",
       "S: \xEF\xBB\xBF"
       "a=[1]\n"},
      {"unbalanced quote", "[S]\na=\"1\nb=1\"\nc=\"\"\"\n", "S: a=[1]\nS: b=[1]\n"},
      {"unbalanced brackets are ordinary lines", "[S\na=\"1\"\nS]\n[T]\nb=\"2\"\n[U\n",
       "T: a=[1]\nT: b=[2]\n"},
      {"brackets inside entries", "[S]\n[a]=\"[b]\"\n", "S: [a]=[[b]]\n"},
      {"names are case-sensitive", "[S]\na=\"1\"\nA=\"2\"\n[s]\na=\"3\"\n",
       "S: A=[2]\nS: a=[1]\ns: a=[3]\n"},
      {"UTF-8 kept", "[Réglages]\nclé=\"valeur é\" \"日本\"\n",
       "Réglages: clé=[valeur é| |日本]\n"},
      {"invalid UTF-8 becomes U+FFFD", "[S]\na=\"\xFF\"\n", "S: a=[\xEF\xBF\xBD]\n"},
      {"a piece ends at its first NUL", Bytes("[S\0x]\na\0b=\"v\0w\"\nc=\"\0\"\n"),
       "S: a=[v]\nS: c=[]\n"},
      {"NUL names collide, first wins", Bytes("[S]\na\0x=\"1\"\na\0y=\"2\"\n"), "S: a=[1]\n"},
  };
  TempDir dir;
  for (const ReadCase& c : cases) {
    // Fresh for each case, since settings already in the map would win over those of the next
    // file.
    ReadSettings settings;
    EXPECT_EQ(ReadBytes(dir / "case.ini", c.input, settings.map), S_OK) << c.what;
    EXPECT_EQ(Dump(settings.map), c.expected) << c.what;
  }
}

TEST(QENDXIniFileReader, KeepsSettingsAlreadyInTheMap)
{
  TempDir dir;
  // This record lives on the stack, so the map may only borrow it: it must be out of the map
  // before the settings are freed at the end of the test.
  SETTING_VALUE caller(std::in_place_index<SETTING_VALUE::LIST>,
                       SETTING_LIST{QENDXUnicodeString("mine")});
  ReadSettings settings;
  settings.map.emplace("S", &caller);
  EXPECT_EQ(ReadBytes(dir / "s.ini", "[S]\na=\"1\"\n[T]\nb=\"2\"\n", settings.map), S_OK);
  // The name S is taken, so the whole [S] block of the file is dropped and not merged into the
  // caller's list, while T is added as usual.
  EXPECT_EQ(Dump(settings.map), "S=[mine]\nT: b=[2]\n");
  settings.map.erase(QENDXUnicodeString("S")); // not the reader's to free
}

TEST(QENDXIniFileReader, LongLinesAndManyValues)
{
  TempDir dir;
  const std::string big(std::size_t(1) << 20, 'v');
  const std::string longName(300000, 'n');
  std::string many;
  // The quoted numbers follow each other without a blank, because a blank between two quotes would
  // be read as a value of its own and nearly double the count.
  for (int i = 0; i < 50000; ++i) {
    many += '"';
    many += std::to_string(i);
    many += '"';
  }
  // The line of brackets comes before any entry, so it leaves the current section name in place
  // and the entries below still belong to the long name. The line of "=" yields no pieces and is
  // ignored, and the last entry ends without a line feed.
  const std::string input = "[" + longName + "]\n" + std::string(1 << 20, '[') + "]\nbig=\"" + big +
                            "\"\nmany=" + many + "\n" + std::string(1 << 20, '=') + "\nlast=\"" +
                            big + "\"";
  ReadSettings settings;
  EXPECT_EQ(ReadBytes(dir / "long.ini", input, settings.map), S_OK);
  ASSERT_EQ(settings.map.size(), 1u);
  const auto& [name, record] = *settings.map.begin();
  EXPECT_EQ(std::string_view(name), longName);
  const SETTINGS_MAP& entries = *record->GetSection();
  ASSERT_EQ(entries.size(), 3u); // the line of "[" is a header without a name piece
  const SETTING_LIST& bigValues = *entries.at(QENDXUnicodeString("big"))->GetList();
  ASSERT_EQ(bigValues.size(), 1u);
  EXPECT_EQ(std::string_view(bigValues[0]), big);
  const SETTING_LIST& manyValues = *entries.at(QENDXUnicodeString("many"))->GetList();
  ASSERT_EQ(manyValues.size(), 50000u);
  // The last index holding the last number shows that no value was lost or added on the way.
  EXPECT_EQ(std::string_view(manyValues[49999]), "49999");
  EXPECT_EQ(std::string_view((*entries.at(QENDXUnicodeString("last"))->GetList())[0]), big);
}

TEST(QENDXIniFileReader, BinaryGarbageReadsWithoutFault)
{
  TempDir dir;
  // A fixed seed and unsigned arithmetic, which wraps by definition, give the same garbage on
  // every run and platform.
  std::uint32_t seed = 12345;
  auto next = [&seed] { return seed = seed * 1664525u + 1013904223u; };
  // Mostly the characters the reader treats specially, plus a NUL and pieces of UTF-8, valid and
  // not. The size minus one used below leaves out only the terminator and keeps the NUL in the
  // middle.
  const char alphabet[] = "[]=\" \r\n\0ab\xC3\xA9\xFF";
  for (int round = 0; round < 50; ++round) {
    std::string input;
    const std::size_t size = next() % 20000;
    for (std::size_t i = 0; i < size; ++i)
      input += (next() & 1) ? static_cast<char>(next() >> 24)
                            : alphabet[(next() >> 16) % (sizeof alphabet - 1)];
    ReadSettings settings;
    EXPECT_EQ(ReadBytes(dir / "garbage.ini", input, settings.map), S_OK);
    // Whatever the input, these rules must hold for the result: top-level records are sections, a
    // section without entries is never stored, and no section has an empty name.
    for (const auto& [name, record] : settings.map) {
      ASSERT_TRUE(record && record->IsSection());
      EXPECT_FALSE(record->GetSection()->empty());
      EXPECT_FALSE(name.IsEmpty());
    }
  }
}

TEST(QENDXIniFileReader, ReadsFromTheStreamPositionAndStopsOnAFailedStream)
{
  TempDir dir;
  {
    std::ofstream out(dir / "s.ini", std::ios::binary);
    out << "[A]\na=\"1\"\n[B]\nb=\"2\"\n";
  }
  std::fstream file(dir / "s.ini", std::ios::in);
  std::string first;
  // Two lines are taken off by hand, the header [A] and its entry, so the reader starts at [B] and
  // must not rewind.
  std::getline(file, first);
  std::getline(file, first); // past section A
  ReadSettings settings;
  EXPECT_EQ(QENDXIniFileReader().ReadSettingsFromFile(file, settings.map), S_OK);
  EXPECT_EQ(Dump(settings.map), "B: b=[2]\n");
  EXPECT_TRUE(file.eof());
  // The stream is now at its end and failed: a second read adds nothing.
  EXPECT_EQ(QENDXIniFileReader().ReadSettingsFromFile(file, settings.map), S_OK);
  EXPECT_EQ(Dump(settings.map), "B: b=[2]\n");

  // A stream that was never opened cannot deliver a line. The reader treats that like an empty
  // file, so it reports success and leaves the one section already there.
  std::fstream closed;
  EXPECT_EQ(QENDXIniFileReader().ReadSettingsFromFile(closed, settings.map), S_OK);
  EXPECT_EQ(settings.map.size(), 1u);
}

TEST(QENDXIniFileReader, SplitGivesTheMaximalRunsOutsideTheDelimiters)
{
  struct Case
  {
    std::string text;
    std::string delimiters;
    std::vector<std::string> pieces;
  };
  // The delimiters are a set of single characters and not a sequence, and a run of them counts as
  // one cut: "a==b" gives a and b with no empty piece between. An empty set leaves the text whole.
  // The NUL cases need explicit lengths, or both strings would be cut short.
  const Case cases[] = {
      {"a==b", "=\"", {"a", "b"}},
      {"color=\"red\"", "=\"", {"color", "red"}},
      {"list=\"x\" \"y\"", "=\"", {"list", "x", " ", "y"}},
      {"key = value", "=\"", {"key ", " value"}},
      {"===\"\"", "=\"", {}},
      {"", "=\"", {}},
      {"[S]", "[]", {"S"}},
      {"[]", "[]", {}},
      {"[a]b]", "[]", {"a", "b"}},
      {"abc", "", {"abc"}},
      {std::string("a\0b", 3), std::string("\0", 1), {"a", "b"}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(QENDXIniFileReaderTestAccess::Split(c.text, c.delimiters), c.pieces) << c.text;
}
