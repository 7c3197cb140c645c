// Tests of the settings model: merge rules, root-settings operations, file binding and the
// ownership of records read from files.
#include <gtest/gtest.h>

#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>

#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "QENDXIniFileReader.h"
#include "QENDXIniFileWriter.h"
#include "QENDXKeyValueConfigFile.h"
#include "QENSettingRecords.h"
#include "QENTestScopes.h"

namespace fs = std::filesystem;

namespace
{

using Config = QENDXKeyValueConfigFile;
using qentest::ReadFile;
using qentest::RecordPool;
using qentest::TempDir;
using qentest::WriteFile;

// Copies a record's values into plain strings for comparison. A section or valueless record has no
// list and gives an empty vector, so a wrong kind shows up as a failed comparison and not as a
// null dereference.
std::vector<std::string> Strings(const SETTING_VALUE& record)
{
  std::vector<std::string> out;
  if (const SETTING_LIST* list = record.GetList())
    for (const auto& v : *list) out.emplace_back(std::string_view(v));
  return out;
}

// Builds the expected side of a comparison. The iterators point to const char* and cannot convert
// to std::string themselves, so the braces pick the vector's range constructor.
std::vector<std::string> V(std::initializer_list<const char*> values)
{
  return {values.begin(), values.end()};
}

// Returns the stored pointer itself, so tests can check identity as well as contents. Null means
// either that the name is absent or that it is stored with a null record; tests that must tell
// these apart also check size or count.
SETTING_VALUE* Find(const SETTINGS_MAP& map, const char* name)
{
  const auto it = map.find(QENDXUnicodeString(name));
  return it == map.end() ? nullptr : it->second;
}

// Goes through c_str, so the text ends at the first NUL. The test for a NUL inside a name
// therefore builds its string from data and size.
QENDXUnicodeString U(const fs::path& path) { return QENDXUnicodeString(path.string().c_str()); }

} // namespace

// --- Merging ---------------------------------------------------------------------------------

TEST(QENDXKeyValueConfigFileAppend, NewNameStoresTheCallersRecord)
{
  RecordPool pool;
  SETTINGS_MAP map;
  SETTING_VALUE* a = pool.List({"a"});
  // The map holds plain pointers, so the check below compares addresses: a copy with equal values
  // would fail it.
  EXPECT_EQ(Config::AppendSetting(map, "x", a), S_OK);
  EXPECT_EQ(Find(map, "x"), a);
}

// Appending to an existing list changes the stored record itself, so anyone else holding that
// pointer sees the new values too. The map keeps its old pointer, and the record passed in is only
// read.
TEST(QENDXKeyValueConfigFileAppend, ListAppendsInPlaceAndLeavesTheValueAlone)
{
  RecordPool pool;
  SETTINGS_MAP map;
  SETTING_VALUE* stored = pool.List({"a"});
  SETTING_VALUE* more = pool.List({"b", "c"});
  map.emplace("x", stored);
  EXPECT_EQ(Config::AppendSetting(map, "x", more), S_OK);
  EXPECT_EQ(Find(map, "x"), stored);
  EXPECT_EQ(Strings(*stored), V({"a", "b", "c"}));
  EXPECT_EQ(Strings(*more), V({"b", "c"}));
}

// Source and target are the same list here. Growing it while walking it would invalidate the
// iterators or not end, so the values to add have to be fixed before the first one is appended:
// two values become exactly four.
TEST(QENDXKeyValueConfigFileAppend, ListAppendedToItselfDoublesIt)
{
  RecordPool pool;
  SETTINGS_MAP map;
  SETTING_VALUE* stored = pool.List({"a", "b"});
  map.emplace("x", stored);
  EXPECT_EQ(Config::AppendSetting(map, "x", stored), S_OK);
  EXPECT_EQ(Strings(*stored), V({"a", "b", "a", "b"}));
}

// Each case starts from a map with the single name "k", and after the failed append checks the
// result code, the entry's pointer and the record's contents.
TEST(QENDXKeyValueConfigFileAppend, MismatchedKindsFailAndChangeNothing)
{
  RecordPool pool;
  struct Case
  {
    const char* what;
    SETTING_VALUE* stored;
    SETTING_VALUE* value;
    HRESULT expected;
  };
  const Case cases[] = {
      {"list onto section", pool.Section({{"y", pool.List({"2"})}}), pool.List({"1"}), E_FAIL},
      {"section onto list", pool.List({"1"}), pool.Section({{"y", pool.List({"2"})}}), E_FAIL},
      {"list onto valueless", pool.Valueless(), pool.List({"1"}), E_FAIL},
      {"section onto valueless", pool.Valueless(), pool.Section({}), E_FAIL},
      {"valueless onto list", pool.List({"1"}), pool.Valueless(), E_FAIL},
      {"null value", pool.List({"1"}), nullptr, E_INVALIDARG},
      {"list onto null record", nullptr, pool.List({"1"}), E_FAIL},
  };
  for (const Case& c : cases) {
    SETTINGS_MAP map{{"k", c.stored}};
    // A copy is needed because appends work in place: a wrong change would also show through the
    // pointer. A case with a null stored record has nothing to copy.
    const SETTING_VALUE before = c.stored ? *c.stored : SETTING_VALUE();
    EXPECT_EQ(Config::AppendSetting(map, "k", c.value), c.expected) << c.what;
    ASSERT_EQ(map.size(), 1u) << c.what;
    EXPECT_EQ(Find(map, "k"), c.stored) << c.what;
    if (c.stored) {
      // The cast compares contents through the variant base. For a section that means its names
      // and child pointers, not the children's values.
      EXPECT_TRUE(static_cast<const SETTING_VARIANT&>(*c.stored) == before) << c.what;
    }
  }
  // A null value is refused for a new name as well, and no empty entry may be left behind.
  SETTINGS_MAP empty;
  EXPECT_EQ(Config::AppendSetting(empty, "k", nullptr), E_INVALIDARG);
  EXPECT_TRUE(empty.empty());
}

TEST(QENDXKeyValueConfigFileAppend, SectionsMergeChildByChildAndShareTheChildren)
{
  RecordPool pool;
  SETTING_VALUE* y2 = pool.List({"2"});
  SETTING_VALUE* stored = pool.Section({{"y", y2}});
  SETTINGS_MAP map{{"S", stored}};

  SETTING_VALUE* x1 = pool.List({"1"});
  EXPECT_EQ(Config::AppendSetting(map, "S", pool.Section({{"x", x1}})), S_OK);
  // This reference stays valid through all the merges below, because the stored section is
  // extended in place and not replaced.
  const SETTINGS_MAP& children = *stored->GetSection();
  ASSERT_EQ(children.size(), 2u);
  EXPECT_EQ(Find(children, "x"), x1); // shared with the merged section
  EXPECT_EQ(Find(children, "y"), y2);

  // The name y exists on both sides, so the two lists are joined inside the stored child: {"2"}
  // and {"3"} become {"2", "3"}, and the pointer y2 shows it.
  EXPECT_EQ(Config::AppendSetting(map, "S", pool.Section({{"y", pool.List({"3"})}})), S_OK);
  EXPECT_EQ(Strings(*y2), V({"2", "3"}));

  // An empty section merges to S_OK; a failing child fails the merge but the others still merge.
  EXPECT_EQ(Config::AppendSetting(map, "S", pool.Section({})), S_OK);
  SETTING_VALUE* z = pool.List({"z"});
  // The stored x is a list and the incoming x a section, so that child fails. z has no conflict
  // and still has to arrive.
  EXPECT_EQ(Config::AppendSetting(map, "S", pool.Section({{"x", pool.Section({})}, {"z", z}})),
            E_FAIL);
  EXPECT_EQ(Find(children, "z"), z);
}

// A section that contains itself, merged into itself: each list is doubled once and the merge ends
// (a merge met again along its own path has nothing more to add).
TEST(QENDXKeyValueConfigFileAppend, SectionsThatContainThemselvesMergeOnce)
{
  RecordPool pool;
  SETTING_VALUE* v = pool.List({"1"});
  SETTING_VALUE* loop = pool.Section({{"v", v}});
  // The section has to exist before it can be its own child, so the entry is added after creation.
  loop->GetSection()->emplace(QENDXUnicodeString("Again"), loop);
  SETTINGS_MAP map{{"Loop", loop}};
  // Here v meets itself and doubles from one value to two. "Again" then leads back to the merge of
  // loop into loop that is already running, which counts as done and gives S_OK.
  EXPECT_EQ(Config::AppendSetting(map, "Loop", loop), S_OK);
  EXPECT_EQ(Strings(*v), V({"1", "1"}));
  EXPECT_EQ(loop->GetSection()->size(), 2u);
}

// The results of the single appends are combined with a bitwise or. S_OK is zero, so one failure
// among successes comes out unchanged, which is what the first check relies on.
TEST(QENDXKeyValueConfigFileAppend, AppendSettingsOrsTheResultsAndMergesTheRest)
{
  RecordPool pool;
  SETTINGS_MAP map;
  SETTING_VALUE* good = pool.List({"1"});
  const SETTINGS_MAP source{{"bad", nullptr}, {"good", good}};
  EXPECT_EQ(Config::AppendSettings(map, source), E_INVALIDARG);
  EXPECT_EQ(Find(map, "good"), good);
  // count is used because Find returns null for an absent name as well as for a stored null
  // record.
  EXPECT_EQ(map.count(QENDXUnicodeString("bad")), 0u);

  // "good" exists and grows in place, while "new" is added with the caller's pointer, so the map
  // then holds two lists for the self-append below.
  SETTINGS_MAP all{{"good", pool.List({"2"})}, {"new", pool.List({"n"})}};
  EXPECT_EQ(Config::AppendSettings(map, all), S_OK);
  EXPECT_EQ(Strings(*good), V({"1", "2"}));

  // A map appended to itself: every list doubles.
  EXPECT_EQ(Config::AppendSettings(map, map), S_OK);
  EXPECT_EQ(Strings(*good), V({"1", "2", "1", "2"}));
}

// The copy goes one level deep. List values are copied, so changing the result leaves the map
// alone, but a copied section still points to the same child records.
TEST(QENDXKeyValueConfigFileGet, CopiesTheStoredRecord)
{
  RecordPool pool;
  SETTING_VALUE* child = pool.List({"c"});
  SETTINGS_MAP map{{"list", pool.List({"a", "b"})},
                   {"section", pool.Section({{"c", child}})},
                   {"none", pool.Valueless()},
                   {"null", nullptr}};

  // Starts with a value of its own, so the two failing calls can be seen to leave the output as it
  // was.
  SETTING_VALUE out = SETTING_LIST{QENDXUnicodeString("old")};
  EXPECT_EQ(Config::GetSetting(map, "absent", out), E_FAIL);
  EXPECT_EQ(Strings(out), V({"old"}));
  EXPECT_EQ(Config::GetSetting(map, "null", out), E_FAIL);
  EXPECT_EQ(Strings(out), V({"old"}));

  EXPECT_EQ(Config::GetSetting(map, "list", out), S_OK);
  EXPECT_EQ(Strings(out), V({"a", "b"}));
  out.GetList()->emplace_back("changed");
  EXPECT_EQ(Strings(*Find(map, "list")), V({"a", "b"}));

  EXPECT_EQ(Config::GetSetting(map, "section", out), S_OK);
  ASSERT_TRUE(out.IsSection());
  EXPECT_EQ(Find(*out.GetSection(), "c"), child);

  // A valueless record counts as found and gives S_OK, unlike the null record above.
  EXPECT_EQ(Config::GetSetting(map, "none", out), S_OK);
  EXPECT_TRUE(out.IsValueless());
}

// --- Root settings ---------------------------------------------------------------------------

TEST(QENDXKeyValueConfigFileRoot, CreateKeepsWhatIsThere)
{
  RecordPool pool;
  Config config;
  SETTING_VALUE* a1 = pool.List({"1"});
  SETTING_VALUE* a2 = pool.List({"2"});
  SETTING_VALUE* b = pool.List({"b"});
  EXPECT_EQ(config.CreateSetting("a", a1), S_OK);
  // Create does not overwrite: the second record is refused and the first stays in place.
  EXPECT_EQ(config.CreateSetting("a", a2), E_FAIL);
  EXPECT_EQ(Find(config.GetRootSettings(), "a"), a1);

  SETTINGS_MAP rejected;
  // S_FALSE means that some names were refused while the others were stored. It is a success code,
  // so a caller that tests only for failure has to look at the rejected map to notice.
  EXPECT_EQ(config.CreateSettings({{"a", a2}, {"b", b}}, rejected), S_FALSE);
  EXPECT_EQ(Find(config.GetRootSettings(), "a"), a1);
  EXPECT_EQ(Find(config.GetRootSettings(), "b"), b);
  ASSERT_EQ(rejected.size(), 1u);
  // The refused record is handed back by pointer, so its owner can still use or free it.
  EXPECT_EQ(Find(rejected, "a"), a2);

  SETTINGS_MAP none;
  EXPECT_EQ(config.CreateSettings({{"c", pool.List({"c"})}}, none), S_OK);
  EXPECT_TRUE(none.empty());
}

TEST(QENDXKeyValueConfigFileRoot, SetReplacesPointersAndSetAllCopies)
{
  RecordPool pool;
  Config config;
  SETTING_VALUE* a1 = pool.List({"1"});
  SETTING_VALUE* a2 = pool.List({"2"});
  EXPECT_EQ(config.SetSetting("a", a1), S_OK);
  EXPECT_EQ(config.SetSetting("a", a2), S_OK);
  EXPECT_EQ(Find(config.GetRootSettings(), "a"), a2);
  EXPECT_EQ(Strings(*a1), V({"1"})); // the replaced record is left to its owner

  SETTING_VALUE* b = pool.List({"b"});
  EXPECT_EQ(config.SetSettings({{"a", a1}, {"b", b}}), S_OK);
  EXPECT_EQ(Find(config.GetRootSettings(), "a"), a1);
  EXPECT_EQ(Find(config.GetRootSettings(), "b"), b);

  // SetAllSettings replaces the whole map where SetSettings adds to it: a and b are gone
  // afterwards and only z is left.
  SETTINGS_MAP other{{"z", b}};
  config.SetAllSettings(other);
  EXPECT_EQ(config.GetRootSettings(), other);
  // The argument is the object's own map, so clearing the target before copying would lose
  // everything.
  config.SetAllSettings(config.GetRootSettings());
  EXPECT_EQ(config.GetRootSettings(), other);

  // z still points to the caller's record b, because setting the map copied pointers. The appends
  // therefore grow b itself, from {"b"} to {"b", "c", "d"}, and the null y in the second call does
  // not stop its z.
  EXPECT_EQ(config.AppendSettingToRootSettings("z", pool.List({"c"})), S_OK);
  EXPECT_EQ(config.AppendSettingsToRootSettings({{"z", pool.List({"d"})}, {"y", nullptr}}),
            E_INVALIDARG);
  EXPECT_EQ(Strings(*b), V({"b", "c", "d"}));
  SETTING_VALUE out;
  EXPECT_EQ(config.GetSettingFromRootSettings("z", out), S_OK);
  EXPECT_EQ(Strings(out), V({"b", "c", "d"}));
}

// --- The settings file -----------------------------------------------------------------------

namespace
{

// Returns a fixed result and notes what it was given, so the tests see how the configuration
// object drives a reader without parsing anything. The noted fields are mutable because the
// interface method is const.
class ScriptedReader : public QENIDXConfigFileReader
{
public:
  explicit ScriptedReader(HRESULT result) : _result(result) {}
  HRESULT ReadSettingsFromFile(std::fstream& file, SETTINGS_MAP& settings) const override
  {
    sawOpenFile = file.is_open();
    // Only the address is kept, to show that the root settings are passed in directly and not as a
    // copy.
    sawMap = &settings;
    return _result;
  }
  mutable bool sawOpenFile = false;
  mutable const SETTINGS_MAP* sawMap = nullptr;

private:
  HRESULT _result;
};

// Writes one fixed line whatever the settings are, so the number of lines in the file tells how
// many writes reached it and whether older content was kept.
class ScriptedWriter : public QENIDXConfigFileWriter
{
public:
  explicit ScriptedWriter(HRESULT result) : _result(result) {}
  HRESULT WriteSettingsToFile(const SETTINGS_MAP& settings, std::fstream& file) const override
  {
    sawMap = &settings;
    file << "written\n";
    return _result;
  }
  HRESULT WriteSettingToFile(const std::pair<const QENUnicodeString, SETTING_VALUE*>&,
                             std::fstream&) const override
  {
    // The interface requires this method, but the tests here write whole maps only.
    return E_NOTIMPL;
  }
  mutable const SETTINGS_MAP* sawMap = nullptr;

private:
  HRESULT _result;
};

} // namespace

TEST(QENDXKeyValueConfigFileFile, OperationsNeedTheirOwnOpenFile)
{
  TempDir dir;
  const fs::path file = dir / "s.ini";
  Config config;
  const ScriptedReader reader(S_OK);
  const ScriptedWriter writer(S_OK);
  // With no file bound, both operations fail.
  EXPECT_EQ(config.ReadSettingsFromFile(reader), E_FAIL);
  EXPECT_EQ(config.WriteSettingsToFile(writer), E_FAIL);

  // One binding allows one operation of its own kind: reading fails while the file is bound for
  // writing, and a second write fails because the first one closed it.
  ASSERT_EQ(config.SetSettingsFile(U(file), Config::WRITE), S_OK);
  EXPECT_EQ(config.ReadSettingsFromFile(reader), E_FAIL);
  EXPECT_EQ(config.WriteSettingsToFile(writer), S_OK);
  EXPECT_EQ(writer.sawMap, &config.GetRootSettings());
  EXPECT_EQ(config.WriteSettingsToFile(writer), E_FAIL); // closed by the first write
  EXPECT_EQ(ReadFile(file), "written\n");

  // APPEND keeps what is there, so the file then holds two lines. The writer's S_FALSE is passed
  // through to the caller and the text still reaches the file.
  ASSERT_EQ(config.SetSettingsFile(U(file), Config::APPEND), S_OK);
  EXPECT_EQ(config.ReadSettingsFromFile(reader), E_FAIL);
  EXPECT_EQ(config.WriteSettingsToFile(ScriptedWriter(S_FALSE)), S_FALSE); // the writer's result
  EXPECT_EQ(ReadFile(file), "written\nwritten\n");

  ASSERT_EQ(config.SetSettingsFile(U(file), Config::READ), S_OK);
  EXPECT_EQ(config.WriteSettingsToFile(writer), E_FAIL);
  EXPECT_EQ(config.ReadSettingsFromFile(reader), S_OK);
  EXPECT_TRUE(reader.sawOpenFile);
  EXPECT_EQ(reader.sawMap, &config.GetRootSettings());
  EXPECT_EQ(config.ReadSettingsFromFile(reader), E_FAIL); // closed by the first read

  // A reader's own failure code reaches the caller unchanged, not turned into E_FAIL.
  ASSERT_EQ(config.SetSettingsFile(U(file), Config::READ), S_OK);
  EXPECT_EQ(config.ReadSettingsFromFile(ScriptedReader(E_UNEXPECTED)), E_UNEXPECTED);

  // WRITE replaces the file once written: until then the old content stays.
  ASSERT_EQ(config.SetSettingsFile(U(file), Config::WRITE), S_OK);
  EXPECT_EQ(ReadFile(file), "written\nwritten\n");
  EXPECT_EQ(config.WriteSettingsToFile(writer), S_OK);
  EXPECT_EQ(ReadFile(file), "written\n");
}

TEST(QENDXKeyValueConfigFileFile, BadFilesFailAndKeepTheEarlierBinding)
{
  TempDir dir;
  const fs::path good = dir / "good.ini";
  fs::create_directory(dir / "folder");
  struct Case
  {
    const char* what;
    fs::path path;
    // A plain integer, so the table can also hold values such as 3 and -1 that name no operation;
    // the call casts it.
    std::int32_t operation;
  };
  const Case cases[] = {
      {"folder missing, write", dir / "missing/s.ini", Config::WRITE},
      {"folder missing, append", dir / "missing/s.ini", Config::APPEND},
      {"folder missing, read", dir / "missing/s.ini", Config::READ},
      {"missing file, read", dir / "absent.ini", Config::READ},
      {"directory, read", dir / "folder", Config::READ},
      {"directory, write", dir / "folder", Config::WRITE},
      {"directory, append", dir / "folder", Config::APPEND},
      {"operation 3", good, 3},
      {"operation -1", good, -1},
      {"empty path", fs::path(), Config::WRITE},
  };
  const ScriptedReader reader(S_OK);
  for (const Case& c : cases) {
    // Each case runs twice. A fresh object must stay unbound after the failure, and an object
    // already bound to a good file must keep that binding, which the successful write at the end
    // proves.
    Config fresh;
    EXPECT_EQ(fresh.SetSettingsFile(U(c.path), static_cast<Config::OPERATION>(c.operation)), E_FAIL)
        << c.what;
    EXPECT_EQ(fresh.ReadSettingsFromFile(reader), E_FAIL) << c.what;
    EXPECT_EQ(fresh.WriteSettingsToFile(ScriptedWriter(S_OK)), E_FAIL) << c.what;

    Config bound;
    ASSERT_EQ(bound.SetSettingsFile(U(good), Config::WRITE), S_OK);
    EXPECT_EQ(bound.SetSettingsFile(U(c.path), static_cast<Config::OPERATION>(c.operation)), E_FAIL)
        << c.what;
    EXPECT_EQ(bound.WriteSettingsToFile(ScriptedWriter(S_OK)), S_OK) << c.what;
  }
  // Failed bindings must not create folders or files on the way.
  EXPECT_FALSE(fs::exists(dir / "missing"));
  EXPECT_FALSE(fs::exists(dir / "absent.ini"));

  // A NUL inside the name does not open the shorter name.
  const std::string withNul = good.string() + std::string("\0x", 2);
  // good.ini exists by now, written in the loop above, so a call that stopped at the NUL would
  // open it and succeed. The length 2 is given because a plain literal would end at its leading
  // NUL.
  Config config;
  EXPECT_EQ(
      config.SetSettingsFile(QENDXUnicodeString(withNul.data(), withNul.size()), Config::READ),
      E_FAIL);
}

TEST(QENDXKeyValueConfigFileFile, RebindingClosesTheEarlierFile)
{
  TempDir dir;
  Config config;
  ASSERT_EQ(config.SetSettingsFile(U(dir / "first.ini"), Config::WRITE), S_OK);
  ASSERT_EQ(config.SetSettingsFile(U(dir / "second.ini"), Config::WRITE), S_OK);
  EXPECT_EQ(config.WriteSettingsToFile(ScriptedWriter(S_OK)), S_OK);
  EXPECT_EQ(ReadFile(dir / "first.ini"), "");
  EXPECT_EQ(ReadFile(dir / "second.ini"), "written\n");
}

TEST(QENDXKeyValueConfigFileFile, CopyAndMove)
{
  TempDir dir;
  RecordPool pool;
  SETTING_VALUE* a = pool.List({"a"});
  Config original;
  original.SetSetting("a", a);
  ASSERT_EQ(original.SetSettingsFile(U(dir / "s.ini"), Config::WRITE), S_OK);

  Config copy(original); // same settings and operation, its own closed file
  EXPECT_EQ(copy.GetRootSettings(), original.GetRootSettings());
  // A file stream cannot be copied, so the copy knows the operation but has no open file and must
  // be bound again before use. The original's binding is not disturbed.
  EXPECT_EQ(copy.WriteSettingsToFile(ScriptedWriter(S_OK)), E_FAIL);
  EXPECT_EQ(original.WriteSettingsToFile(ScriptedWriter(S_OK)), S_OK);

  ASSERT_EQ(original.SetSettingsFile(U(dir / "s.ini"), Config::APPEND), S_OK);
  // The open file moves along with the operation: the write below goes through without a new
  // binding and appends to the line already in the file.
  Config moved(std::move(original)); // takes the open file
  EXPECT_EQ(Find(moved.GetRootSettings(), "a"), a);
  EXPECT_EQ(moved.WriteSettingsToFile(ScriptedWriter(S_OK)), S_OK);
  EXPECT_EQ(ReadFile(dir / "s.ini"), "written\nwritten\n");

  Config other;
  // The same record is stored under a different name, so the key alone tells whose settings an
  // object holds after the assignment.
  other.SetSetting("b", a);
  ASSERT_EQ(other.SetSettingsFile(U(dir / "s.ini"), Config::READ), S_OK);
  moved = std::move(other); // exchanges settings, operation and file
  EXPECT_EQ(Find(moved.GetRootSettings(), "b"), a);
  // One entry and not two: the assignment replaces the settings and does not merge them.
  EXPECT_EQ(moved.GetRootSettings().size(), 1u);
  EXPECT_EQ(moved.ReadSettingsFromFile(ScriptedReader(S_OK)), S_OK);

  moved = copy; // copy assignment: settings and operation, closed file
  EXPECT_EQ(Find(moved.GetRootSettings(), "a"), a);
  EXPECT_EQ(moved.WriteSettingsToFile(ScriptedWriter(S_OK)), E_FAIL);
}

// Records a read creates belong to the object that read them and to its copies; caller records
// stay the caller's. Run under LeakSanitizer, this also shows that nothing read is leaked.
TEST(QENDXKeyValueConfigFileFile, RecordsReadLiveAsLongAsTheirReaders)
{
  TempDir dir;
  WriteFile(dir / "s.ini",
            "[S]\nx=\"1\"\ny=\"2\" \"3\"\n[T]\nz=\"4\"\n[S]\nx=\"dropped\"\nlost=\"v\"\n");
  const QENDXIniFileReader reader;
  // The pool is declared outside the inner block, so the caller's records outlast the
  // configuration object that points to them.
  RecordPool pool;
  SETTING_VALUE* mine = pool.Section({{"own", pool.List({"o"})}});
  SETTINGS_MAP callerMap{{"S", mine}};

  // Declared outside the block because it has to outlive config: from then on it is what keeps the
  // read records alive.
  std::unique_ptr<Config> copy;
  {
    Config config;
    config.SetSetting("T", pool.List({"caller"})); // the file's T is dropped: first one wins
    ASSERT_EQ(config.SetSettingsFile(U(dir / "s.ini"), Config::READ), S_OK);
    ASSERT_EQ(config.ReadSettingsFromFile(reader), S_OK);
    SETTING_VALUE s;
    ASSERT_EQ(config.GetSettingFromRootSettings("S", s), S_OK);
    ASSERT_TRUE(s.IsSection());
    // The file names S twice. The first section wins as a whole, so only x and y count, and
    // neither the second x nor lost appears.
    EXPECT_EQ(s.GetSection()->size(), 2u);
    SETTING_VALUE t;
    ASSERT_EQ(config.GetSettingFromRootSettings("T", t), S_OK);
    EXPECT_EQ(Strings(t), V({"caller"}));

    // Read records merged into a caller's map, and kept by a copy of the reader object.
    EXPECT_EQ(Config::AppendSettings(callerMap, config.GetRootSettings()), S_OK);
    copy = std::make_unique<Config>(config);
    // S and T are already in the root settings, so the records this second read makes find no
    // place there and must still be freed.
    ASSERT_EQ(config.SetSettingsFile(U(dir / "s.ini"), Config::READ), S_OK);
    ASSERT_EQ(config.ReadSettingsFromFile(reader), S_OK); // a second read adds nothing new
  }
  const SETTINGS_MAP& mineChildren = *mine->GetSection();
  ASSERT_EQ(mineChildren.size(), 3u);
  EXPECT_EQ(Strings(*Find(mineChildren, "x")), V({"1"}));
  // The file has y="2" "3", and the blank between the two quoted values is read as a value of its
  // own, so three values come back.
  EXPECT_EQ(Strings(*Find(mineChildren, "y")), V({"2", " ", "3"}));
  SETTING_VALUE s;
  ASSERT_EQ(copy->GetSettingFromRootSettings("S", s), S_OK);
  EXPECT_EQ(Strings(*Find(*s.GetSection(), "y")), V({"2", " ", "3"}));
  // This releases the last holder of the read records. The caller's section still has pointers to
  // x and y, but they may no longer be followed; only own, which the pool made, may be used.
  copy.reset();
  EXPECT_EQ(Strings(*Find(mineChildren, "own")), V({"o"})); // the caller's record is untouched
}

// Copies are separate objects: each may read on its own thread while the records they share live on.
// Under ThreadSanitizer, a record store shared between the copies and grown by both fails this test.
TEST(QENDXKeyValueConfigFileFile, CopiesReadOnTheirOwnThreads)
{
  TempDir dir;
  WriteFile(dir / "a.ini", "[A]\na=\"1\"\n");
  WriteFile(dir / "b.ini", "[B]\nb=\"2\"\n");
  Config original;
  ASSERT_EQ(original.SetSettingsFile(U(dir / "a.ini"), Config::READ), S_OK);
  ASSERT_EQ(original.ReadSettingsFromFile(QENDXIniFileReader()), S_OK);
  // All four copies start with section A already read, so they share its records with the original
  // before any thread begins.
  std::vector<Config> copies(4, original);
  std::vector<std::thread> threads;
  for (Config& copy : copies)
    threads.emplace_back([&copy, path = U(dir / "b.ini")] {
      // The first round adds B and the later ones find it there. Repeating gives the threads more
      // chance to overlap.
      for (int i = 0; i < 20; ++i) {
        copy.SetSettingsFile(path, Config::READ);
        copy.ReadSettingsFromFile(QENDXIniFileReader());
      }
    });
  for (std::thread& t : threads) t.join();
  const SETTING_VALUE* a = Find(original.GetRootSettings(), "A");
  for (const Config& copy : copies) {
    // The copies still hold the original's A by pointer, while the B that each one read stays its
    // own and does not show up in the original.
    EXPECT_EQ(Find(copy.GetRootSettings(), "A"), a);
    ASSERT_NE(Find(copy.GetRootSettings(), "B"), nullptr);
    EXPECT_EQ(Find(original.GetRootSettings(), "B"), nullptr);
  }
  // Destroying the copies must not free what the original still uses, which the last check reads
  // through the pointer taken earlier.
  copies.clear();
  EXPECT_EQ(Strings(*Find(*a->GetSection(), "a")), V({"1"})); // still the original's
}

// Two separate objects share just the file, so whatever the second one finds came through the
// text. The trip is not exact: a list of two values comes back with three, because the blank
// written between them is read as a value.
TEST(QENDXKeyValueConfigFileFile, WriteThenReadRoundTrip)
{
  TempDir dir;
  RecordPool pool;
  Config writer;
  writer.SetSetting("General",
                    pool.Section({{"units", pool.List({"mm"})}, {"pair", pool.List({"1", "2"})}}));
  writer.SetSetting(
      "Colors", pool.Section({{"fg", pool.List({"black"})}, {"names", pool.List({"é", "日本"})}}));
  ASSERT_EQ(writer.SetSettingsFile(U(dir / "s.ini"), Config::WRITE), S_OK);
  ASSERT_EQ(writer.WriteSettingsToFile(QENDXIniFileWriter()), S_OK);

  Config reader;
  ASSERT_EQ(reader.SetSettingsFile(U(dir / "s.ini"), Config::READ), S_OK);
  ASSERT_EQ(reader.ReadSettingsFromFile(QENDXIniFileReader()), S_OK);
  ASSERT_EQ(reader.GetRootSettings().size(), 2u);
  SETTING_VALUE general, colors;
  ASSERT_EQ(reader.GetSettingFromRootSettings("General", general), S_OK);
  ASSERT_EQ(reader.GetSettingFromRootSettings("Colors", colors), S_OK);
  EXPECT_EQ(Strings(*Find(*general.GetSection(), "units")), V({"mm"}));
  EXPECT_EQ(Strings(*Find(*general.GetSection(), "pair")),
            V({"1", " ", "2"})); // the blank is a value too
  EXPECT_EQ(Strings(*Find(*colors.GetSection(), "fg")), V({"black"}));
  EXPECT_EQ(Strings(*Find(*colors.GetSection(), "names")), V({"é", " ", "日本"}));
}

namespace
{

// A reader whose records share children, nest deeply and contain themselves. A caller's record
// stays in the map beside them.
class TangledReader : public QENIDXConfigFileReader
{
public:
  // The stream is ignored; the records come from Build, which is static so that a test can also
  // fill a map without a file or a configuration object.
  HRESULT ReadSettingsFromFile(std::fstream&, SETTINGS_MAP& settings) const override
  {
    Build(settings);
    return S_OK;
  }
  static void Build(SETTINGS_MAP& settings)
  {
    // This one record is reachable from the root, from loop and from every second child of each
    // deep section, so freeing it once per place would free it many times.
    auto* shared = new SETTING_VALUE(SETTING_LIST{QENDXUnicodeString("s")});
    auto* loop = new SETTING_VALUE(SETTINGS_MAP{});
    // The section is its own child, so a cleanup that follows children without noting which ones
    // it has met would not end.
    loop->GetSection()->emplace("self", loop);
    loop->GetSection()->emplace("shared", shared);
    settings.emplace("shared", shared);
    settings.emplace("loop", loop);
    // Points to the map that gets the next section. Moving it down after each round puts deep1
    // inside deep0, deep2 inside deep1 and so on.
    SETTINGS_MAP* level = &settings;
    for (int depth = 0; depth < 6; ++depth) // deeper than two levels, with many children
    {
      auto* section = new SETTING_VALUE(SETTINGS_MAP{});
      level->emplace(QENDXUnicodeString(("deep" + std::to_string(depth)).c_str()), section);
      // Odd names point to the shared record and even names get a new empty list, so each section
      // adds 100 new records and 100 repeated pointers.
      for (int i = 0; i < 200; ++i)
        section->GetSection()->emplace(QENDXUnicodeString(std::to_string(i).c_str()),
                                       i % 2 ? shared : new SETTING_VALUE(SETTING_LIST{}));
      level = section->GetSection();
    }
  }
};

} // namespace

// Under AddressSanitizer, a record freed twice or not at all fails this test.
TEST(QENDXKeyValueConfigFileFile, FreesRecordsOfAnyShapeOnce)
{
  TempDir dir;
  // Reading needs an existing file, although this reader takes nothing from it.
  WriteFile(dir / "s.ini", "");
  RecordPool pool;
  SETTING_VALUE* mine = pool.List({"mine"});
  {
    Config config;
    config.SetSetting("mine", mine);
    ASSERT_EQ(config.SetSettingsFile(U(dir / "s.ini"), Config::READ), S_OK);
    ASSERT_EQ(config.ReadSettingsFromFile(TangledReader()), S_OK);
    // Four names at the root: the caller's mine, plus shared, loop and deep0. The other deep
    // sections lie below.
    EXPECT_EQ(config.GetRootSettings().size(), 4u);
  }
  // The configuration object is gone by now. It had to free the records that the reader made and
  // leave this one, which came from the caller.
  EXPECT_EQ(Strings(*mine), V({"mine"}));

  SETTINGS_MAP direct;
  TangledReader::Build(direct);
  // Suits this map because every record in it came from new inside Build. Records with another
  // owner must not be handed to this call.
  Config::DeleteSettingRecords(direct);
  EXPECT_TRUE(direct.empty());
}

// --- Failures while reading and writing the settings file ---------------------------------------

namespace
{

// A writer whose stream fails half way, as a full disk makes it fail: one line written, then the
// stream goes bad.
class FailingWriter : public QENIDXConfigFileWriter
{
public:
  // Leaves an incomplete line and a bad stream but still reports S_OK, so the E_FAIL expected in
  // the test can come only from the configuration object checking the stream itself.
  HRESULT WriteSettingsToFile(const SETTINGS_MAP&, std::fstream& file) const override
  {
    file << "half=\"line";
    file.setstate(std::ios_base::badbit);
    return S_OK; // a writer that does not look at its stream
  }
  HRESULT WriteSettingToFile(const std::pair<const QENUnicodeString, SETTING_VALUE*>&,
                             std::fstream&) const override
  {
    return E_NOTIMPL;
  }
};

// The files in dir other than the ones named.
std::vector<std::string> Leftovers(const TempDir& dir, std::initializer_list<std::string> known)
{
  // Looks at the top level only and counts directories as well as files. The iteration order is
  // unspecified, so callers check just whether the result is empty or how many names it has.
  std::vector<std::string> found;
  for (const auto& e : std::filesystem::directory_iterator(dir.Path())) {
    const std::string name = e.path().filename().string();
    if (std::find(known.begin(), known.end(), name) == known.end()) found.push_back(name);
  }
  return found;
}

} // namespace

// A write that fails leaves the old file as it was and says so (E_FAIL), for WRITE and APPEND, and
// no temporary file stays behind.
TEST(QENDXKeyValueConfigFileFailures, FailedWriteKeepsTheOldFile)
{
  TempDir dir;
  const std::string file = dir / "settings.ini";
  for (const Config::OPERATION op : {Config::WRITE, Config::APPEND}) {
    // Written again in each round, so both operations start from the same known content.
    WriteFile(file, "[old]\nkey=\"value\"\n");
    Config config;
    ASSERT_EQ(config.SetSettingsFile(U(file), op), S_OK);
    EXPECT_EQ(config.WriteSettingsToFile(FailingWriter()), E_FAIL) << op;
    EXPECT_EQ(ReadFile(file), "[old]\nkey=\"value\"\n") << op;
    // Checked while config still exists, so the failed write itself has to remove the temporary
    // file and cannot leave that to the destructor.
    EXPECT_TRUE(Leftovers(dir, {"settings.ini"}).empty()) << op;
  }
  // Bound but never written: nothing changes and nothing stays behind.
  {
    // The inner block ends the object's life without a write, so here the destructor has to clean
    // up whatever the binding created.
    Config config;
    ASSERT_EQ(config.SetSettingsFile(U(file), Config::WRITE), S_OK);
  }
  EXPECT_EQ(ReadFile(file), "[old]\nkey=\"value\"\n");
  EXPECT_TRUE(Leftovers(dir, {"settings.ini"}).empty());
}

// On a real full disk (a 256 KiB tmpfs, where the test may mount one): the INI writer's failure is
// seen, the old settings survive; after room is made the same write succeeds.
TEST(QENDXKeyValueConfigFileFailures, FullDiskKeepsTheOldSettings)
{
  TempDir dir;
  const std::string mnt = dir / "small";
  std::filesystem::create_directory(mnt);
  // The user check comes first, so the mount is tried only as root. If either part fails, the test
  // is skipped and does not count as failed.
  if (::geteuid() != 0 || ::mount("korvane-test", mnt.c_str(), "tmpfs", 0, "size=256k") != 0)
    GTEST_SKIP() << "cannot mount a small tmpfs here (needs root and mount rights)";
  // Unmounts on every way out of the test. It is declared after dir and so destroyed before it,
  // which takes the mount away before the temporary directory goes. MNT_DETACH works even if a
  // file there is still open.
  struct Unmount
  {
    std::string path;
    ~Unmount() { ::umount2(path.c_str(), MNT_DETACH); }
  } unmount{mnt};

  const std::string file = mnt + "/settings.ini";
  const std::string old = "[old]\nkey=\"value\"\n";
  // The old settings are stored first, since there is no room for them once the disk is full.
  WriteFile(file, old);
  // Fill the disk but for a few bytes.
  {
    // Writes blocks until the stream fails. The flush after each one sends the data on at once, so
    // a full disk is noticed there and not only when the file is closed.
    std::ofstream filler(mnt + "/filler", std::ios::binary);
    const std::string block(4096, 'x');
    while (filler.write(block.data(), static_cast<std::streamsize>(block.size()))) filler.flush();
  }
  RecordPool pool;
  Config config;
  const char* value = "a value long enough to fill the little room left quickly";
  // The value has 56 characters, so 2000 settings need at least 112000 bytes: far more than the
  // few left beside the filler, yet within the 262144 of the whole disk once it is removed.
  for (int i = 0; i < 2000; ++i) {
    const std::string name = "big" + std::to_string(i);
    ASSERT_EQ(config.AppendSettingToRootSettings(name.c_str(), pool.List({value})), S_OK);
  }
  const QENDXIniFileWriter writer;
  ASSERT_EQ(config.SetSettingsFile(U(file), Config::WRITE), S_OK);
  EXPECT_EQ(config.WriteSettingsToFile(writer), E_FAIL);
  EXPECT_EQ(ReadFile(file), old);
  EXPECT_TRUE(Leftovers(dir, {}).size() == 1); // the mount point only

  // Removing the filler gives the room back. The file is bound again because a binding serves one
  // write.
  std::filesystem::remove(mnt + "/filler");
  ASSERT_EQ(config.SetSettingsFile(U(file), Config::WRITE), S_OK);
  EXPECT_EQ(config.WriteSettingsToFile(writer), S_OK);
  // big1999 is the last setting added, so finding it shows that the second write did not stop part
  // of the way.
  EXPECT_NE(ReadFile(file).find("big1999=\"a value"), std::string::npos);
}

// Only regular files are read: a FIFO without a writer and a device are refused at once.
TEST(QENDXKeyValueConfigFileFailures, ReadRefusesFifosAndDevices)
{
  TempDir dir;
  const std::string fifo = dir / "settings.fifo";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  // Opening a FIFO for reading normally waits for a writer, and /dev/zero has no end, so either
  // could hang the caller. The refusal has to come when the file is bound, before anything is
  // read.
  for (const std::string& path : {fifo, std::string("/dev/zero"), std::string("/dev/null")}) {
    Config config;
    EXPECT_EQ(config.SetSettingsFile(U(path), Config::READ), E_FAIL) << path;
  }
}

// A file whose read fails (EIO) gives E_FAIL instead of ending the process with an exception.
TEST(QENDXKeyValueConfigFileFailures, ReadErrorIsAResultCode)
{
  Config config;
  // On Linux this path looks like a regular file and opens, so binding succeeds. Reading from
  // offset 0 then fails, because no memory is mapped at that address, which gives a real read
  // error without special hardware.
  ASSERT_EQ(config.SetSettingsFile(U("/proc/self/mem"), Config::READ), S_OK);
  const QENDXIniFileReader reader;
  EXPECT_EQ(config.ReadSettingsFromFile(reader), E_FAIL);
}
