// The entity-mapping component as translators reach it (QENInstantiateComponent), on index and
// mapping files written by each test: resolution, the discipline and DEFAULT fallbacks, the file
// lookup order, every error with its parameters (read from the thread's last error), bad files.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <vector>

#include "QENComponentRegistry.h"
#include "QENDXEntityMappingFiles.h"
#include "QENFakeDataSetup.h"
#include "QENIExchangeEntityMappingServices.h"
#include "QENLastError.h"
#include "QENMsgCatalog.h"
#include "QENTestScopes.h"

namespace
{

using Strings = std::vector<std::string>;

// An empty Strings gives an empty list, which is how a case says that the caller passes no
// attributes or no values.
QENListValQENUnicodeString List(const Strings& items)
{
  QENListValQENUnicodeString l;
  for (const std::string& s : items) l.Append(QENUnicodeString(s.c_str()));
  return l;
}

// Back to std::string, so that EXPECT_EQ compares the elements in order and prints them when they
// differ.
Strings Items(const QENListValQENUnicodeString& l)
{
  Strings out;
  for (const QENUnicodeString& s : l) out.emplace_back(s.ConvertToChar());
  return out;
}

// Each call gives a separate instance with its own cache of mappings, so a test calls it again to
// have the files read anew. A failed creation is reported with EXPECT, because gtest's ASSERT
// macros cannot be used in a function that returns a value.
QENIExchangeEntityMappingServices_var MakeServices()
{
  QENIExchangeEntityMappingServices_var services;
  EXPECT_EQ(QENInstantiateComponent("ExchangeEntityMappingServices", services), S_OK);
  return services;
}

// The recorded last error: key and parameters, or "" when none.
struct Recorded
{
  std::string key;
  Strings parameters;
  bool operator==(const Recorded& o) const { return key == o.key && parameters == o.parameters; }
};
// gtest finds this operator through the namespace of Recorded and uses it in failure messages;
// without it a mismatch would show as raw bytes.
std::ostream& operator<<(std::ostream& os, const Recorded& r)
{
  os << (r.key.empty() ? "<none>" : r.key);
  for (const std::string& p : r.parameters) os << " [" << p << "]";
  return os;
}
// With nothing recorded it returns an empty Recorded, so comparing with Recorded{} asserts that no
// error was raised. For a recorded error it also checks the catalog, the kind and the source
// position, so every test that reads an error checks these too.
Recorded LastError()
{
  const QENVar<QENError> e = QENGetLastError();
  if (!e) return {};
  EXPECT_STREQ(e->GetNLSCatalog(), "QENDXEntityMapping");
  EXPECT_EQ(QENGetLastErrorKind(), QENErrorKind_Input);
  EXPECT_TRUE(e->HasFileAndLine());
  Recorded r{e->GetMsgKey(), {}};
  for (const QENUnicodeString& p : e->GetNLSParameters())
    r.parameters.emplace_back(p.ConvertToChar());
  return r;
}

// The disciplines first appear in the order Mechanical, Piping, Electrical, and the Mechanical
// entries that come first are nested in a Group. The discipline test relies on this:
// STEP_Mechanical is tried before STEP_Piping. ORPHAN must stay out of kStep for the DEFAULT
// fallback test. IDs of kStep such as SLOT_FIRST are not listed here and still resolve.
const char* kIndex = R"(<?xml version="1.0"?>
<KorvaneNeutralID>
  <Group>
    <NeutralID Name="HOLE_PLAIN" Discipline="Mechanical"/>
    <NeutralID Name="HOLE_TYPED" Discipline="Mechanical"/>
  </Group>
  <NeutralID Name="PIPE" Discipline="Piping"/>
  <NeutralID Name="VALVE" Discipline="Piping"/>
  <NeutralID Name="WIRE" Discipline="Electrical"/>
  <NeutralID Name="ORPHAN" Discipline="Mechanical"/>
</KorvaneNeutralID>
)";

// Each Entity is one rule that leads from an entity name to the NeutralID around it. The same
// entity may stand under several IDs (Hole), and one ID may hold several entities (HOLE_TYPED).
// The file has eleven distinct entity names; adding one changes the list expected from GetEntities
// and the size checked in the startup path test.
const char* kStep = R"(<?xml version="1.0"?>
<EntityMapping>
  <NeutralID Name="DEFAULT">
    <Entity Name="GENERIC_ENTITY" Priority="0"/>
  </NeutralID>
  <NeutralID Name="HOLE_PLAIN">
    <Entity Name="Hole" Priority="1">
      <Valuate Attribute="Depth" Value="Any"/>
    </Entity>
  </NeutralID>
  <NeutralID Name="HOLE_TYPED">
    <Entity Name="Hole" Priority="5">
      <Condition Attribute="Type" Value="Blind|Through"/>
      <Valuate Attribute="Depth" Value="Given"/>
      <Valuate Attribute="Finish" Value="Reamed"/>
    </Entity>
    <Entity Name="Bore" Priority="2"/>
  </NeutralID>
  <NeutralID Name="SLOT_FIRST"><Entity Name="Slot" Priority="3"/></NeutralID>
  <NeutralID Name="SLOT_SECOND"><Entity Name="Slot" Priority="3"/></NeutralID>
  <NeutralID Name="PIN_LOW"><Entity Name="Pin" Priority="abc"/></NeutralID>
  <NeutralID Name="PIN_STEEL">
    <Entity Name="Pin" Priority="0"><Condition Attribute="Kind" Value="Steel"/></Entity>
  </NeutralID>
  <NeutralID Name="BOLT_12">
    <Entity Name="Bolt" Priority="12abc"><Condition Attribute="Grade" Value="8"/></Entity>
  </NeutralID>
  <NeutralID Name="BOLT_11">
    <Entity Name="Bolt" Priority="11"><Condition Attribute="Grade" Value="8"/></Entity>
  </NeutralID>
  <NeutralID Name="NUT_OVERFLOW"><Entity Name="Nut" Priority="99999999999"/></NeutralID>
  <NeutralID Name="NUT_M8">
    <Entity Name="Nut" Priority="0"><Condition Attribute="Size" Value="M8"/></Entity>
  </NeutralID>
  <NeutralID Name="WASHER">
    <Entity Name="Washer" Priority="2"><Condition Attribute="Finish" Value="|Zinc"/></Entity>
  </NeutralID>
  <NeutralID Name="SPRING_NEVER">
    <Entity Name="Spring" Priority="9"><Condition Attribute="Coil" Value=""/></Entity>
  </NeutralID>
  <NeutralID Name="SPRING_ANY"><Entity Name="Spring" Priority="1"/></NeutralID>
  <NeutralID Name="GEAR">
    <Entity Name="Gear" Priority="4">
      <Condition Attribute="Module" Value="2"/>
      <Condition Attribute="Teeth" Value="20|40"/>
      <Valuate Attribute="Finish" Value="Ground"/>
    </Entity>
  </NeutralID>
  <NeutralID Name="A&amp;B"><Entity Name="Ampersand&#38;Co" Priority="1"/></NeutralID>
</EntityMapping>
)";

// Its one entity, Tube, is absent from kStep, so a result shows which of the two files was read.
// It has no DEFAULT entry, which the S_FALSE case of GetEntity needs. It serves both as a
// discipline variant and as a plain mapping file.
const char* kStepPiping = R"(<EntityMapping>
  <NeutralID Name="PIPE"><Entity Name="Tube" Priority="1"/></NeutralID>
</EntityMapping>
)";

class EntityMappingTest : public ::testing::Test
{
protected:
  // The last error belongs to the thread and outlives a test, so it is cleared on both sides: no
  // test sees an earlier error or leaves its own behind.
  void SetUp() override { QENClearLastError(); }
  void TearDown() override { QENClearLastError(); }

  // Replaces a file of the same name, which tests use to change a mapping after it was loaded. The
  // file is not yet known to the services: its path must also be listed in a DataSetupScope. A
  // subdirectory in the name must already exist.
  std::string Write(const std::string& name, const std::string& text)
  {
    const std::string path = dir / name;
    qentest::WriteFile(path, text);
    return path;
  }

  // gtest builds a new fixture for each test, so no test sees files written by another.
  qentest::TempDir dir{"korvane-mapping"};
};

// ---- Resolution ---------------------------------------------------------------------------------

struct ResolutionCase
{
  const char* entity;
  // Attributes and values pair up by position, and the two lists may differ in length.
  Strings attributes;
  Strings values;
  const char* neutralID;
};

TEST_F(EntityMappingTest, ResolvesByPriorityConditionsAndFileOrder)
{
  // In place before the services do their first lookup, and alive until the end of the test, so
  // that lookups find these two files.
  qentest::DataSetupScope setup({Write("KorvaneNeutralID.xml", kIndex), Write("STEP.xml", kStep)});
  const ResolutionCase cases[] = {
      // Priority 5 with its condition met, else the unconditional priority 1.
      {"Hole", {"Type"}, {"Blind"}, "HOLE_TYPED"},
      {"Hole", {"Type"}, {"Through"}, "HOLE_TYPED"},
      {"Hole", {"Type"}, {"Other"}, "HOLE_PLAIN"},
      {"Hole", {}, {}, "HOLE_PLAIN"},
      // Two caller attributes; the condition's attribute is the second.
      {"Hole", {"Depth", "Type"}, {"10", "Through"}, "HOLE_TYPED"},
      // The first attribute of that name counts.
      {"Hole", {"Type", "Type"}, {"Other", "Blind"}, "HOLE_PLAIN"},
      // A name without a value at its position does not meet the condition.
      {"Hole", {"Type"}, {}, "HOLE_PLAIN"},
      // Entity keys compare by their upper-case forms; attribute names and values exactly.
      {"HOLE", {"Type"}, {"Blind"}, "HOLE_TYPED"},
      {"hole", {"type"}, {"Blind"}, "HOLE_PLAIN"},
      {"hole", {"Type"}, {"blind"}, "HOLE_PLAIN"},
      // Equal priorities: the later rule in the file wins.
      {"Slot", {}, {}, "SLOT_SECOND"},
      // "abc" is -1: tried after priority 0.
      {"Pin", {"Kind"}, {"Steel"}, "PIN_STEEL"},
      {"Pin", {"Kind"}, {"Brass"}, "PIN_LOW"},
      // "12abc" reads as 12, above 11.
      {"Bolt", {"Grade"}, {"8"}, "BOLT_12"},
      {"Bolt", {"Grade"}, {"10"}, "DEFAULT"},
      // A priority beyond 32 bits is -1 (else it would win over the met condition).
      {"Nut", {"Size"}, {"M8"}, "NUT_M8"},
      {"Nut", {"Size"}, {"M6"}, "NUT_OVERFLOW"},
      // "|Zinc" accepts "" and "Zinc"; no attribute meets no condition.
      {"Washer", {"Finish"}, {""}, "WASHER"},
      {"Washer", {"Finish"}, {"Zinc"}, "WASHER"},
      {"Washer", {}, {}, "DEFAULT"},
      // An empty Value accepts nothing.
      {"Spring", {"Coil"}, {""}, "SPRING_ANY"},
      // Every condition must hold, in any caller order.
      {"Gear", {"Module", "Teeth"}, {"2", "40"}, "GEAR"},
      {"Gear", {"Teeth", "Module"}, {"20", "2"}, "GEAR"},
      {"Gear", {"Module", "Teeth"}, {"2", "30"}, "DEFAULT"},
      {"Gear", {"Module"}, {"2"}, "DEFAULT"},
      // Character and predefined references in attribute values are decoded.
      {"Ampersand&Co", {}, {}, "A&B"},
  };
  // One instance answers all the cases, so a case also shows that the ones before it left nothing
  // behind that changes a result.
  QENIExchangeEntityMappingServices_var services = MakeServices();
  for (const ResolutionCase& c : cases) {
    SCOPED_TRACE(c.entity + std::string(" ") + ::testing::PrintToString(c.values));
    // Starts with a text that no rule gives, so an output left unwritten fails the comparison.
    QENUnicodeString id("stale");
    EXPECT_EQ(services->GetNeutralIDWithConditions("STEP", c.entity, List(c.attributes),
                                                   List(c.values), id),
              S_OK);
    EXPECT_STREQ(id.ConvertToChar(), c.neutralID);
    // Falling back to DEFAULT is a success without an error when the entity is known but none of
    // its rules is met, as for Bolt with Grade 10.
    EXPECT_EQ(LastError(), Recorded{});
  }
  // Without conditions the call acts like empty attribute lists: Hole skips its priority 5 rule,
  // which needs Type, and takes priority 1. Gear has only a conditional rule and ends at DEFAULT.
  QENUnicodeString id;
  EXPECT_EQ(services->GetNeutralID("STEP", "Hole", id), S_OK);
  EXPECT_STREQ(id.ConvertToChar(), "HOLE_PLAIN");
  EXPECT_EQ(services->GetNeutralID("STEP", "Gear", id), S_OK);
  EXPECT_STREQ(id.ConvertToChar(), "DEFAULT");
}

TEST_F(EntityMappingTest, EntitiesEntriesAndValuates)
{
  qentest::DataSetupScope setup({Write("KorvaneNeutralID.xml", kIndex), Write("STEP.xml", kStep)});
  QENIExchangeEntityMappingServices_var services = MakeServices();

  // Holds an old item to show that the call replaces the content of the list and does not append
  // to it.
  QENListValQENUnicodeString entities = List({"old"});
  EXPECT_EQ(services->GetEntities("STEP", entities), S_OK);
  // Names come in the order of their first appearance, each once and as spelled in the file. Hole
  // stands under two IDs but is listed once, before Bore.
  EXPECT_EQ(Items(entities), (Strings{"GENERIC_ENTITY", "Hole", "Bore", "Slot", "Pin", "Bolt",
                                      "Nut", "Washer", "Spring", "Gear", "Ampersand&Co"}));

  // A neutral ID used by two entities maps back to the first; lookups ignore case.
  QENUnicodeString entity;
  EXPECT_EQ(services->GetEntity("STEP", "hole_typed", entity), S_OK);
  EXPECT_STREQ(entity.ConvertToChar(), "Hole");

  QENListValQENUnicodeString attributes = List({"x"}), values = List({"y"});
  // The valuates are those of the Hole rule under HOLE_TYPED, so Depth is "Given" and not the
  // "Any" of HOLE_PLAIN. The two lists run in parallel: Finish at position 2 goes with Reamed.
  EXPECT_EQ(services->GetEntityAndValuates("STEP", "HOLE_TYPED", entity, attributes, values), S_OK);
  EXPECT_EQ(Items(attributes), (Strings{"Depth", "Finish"}));
  EXPECT_EQ(Items(values), (Strings{"Given", "Reamed"}));

  QENListValQENUnicodeString finishes = List({"old"});
  EXPECT_EQ(services->GetValuateValues("STEP", "Finish", finishes), S_OK);
  // Values are gathered from rules of different entities. Reamed comes first in the file, under
  // HOLE_TYPED, and Ground later, under GEAR, yet the expected order is alphabetical.
  EXPECT_EQ(Items(finishes), (Strings{"Ground", "Reamed"}));

  QENUnicodeString discipline;
  // PIPE has no rule in STEP.xml; the discipline comes from the index.
  EXPECT_EQ(services->GetDiscipline("PIPE", discipline), S_OK);
  EXPECT_STREQ(discipline.ConvertToChar(), "Piping");
  EXPECT_EQ(LastError(), Recorded{});
}

// ---- Fallbacks ----------------------------------------------------------------------------------

TEST_F(EntityMappingTest, DisciplineVariantsAreTriedInIndexOrderAndStayCached)
{
  // A variant is named by the mapping, an underscore and the discipline, here STEP and Piping.
  const std::string variant = Write("STEP_Piping.xml", kStepPiping);
  qentest::DataSetupScope setup(
      {Write("KorvaneNeutralID.xml", kIndex), Write("STEP.xml", kStep), variant});
  QENIExchangeEntityMappingServices_var services = MakeServices();

  QENUnicodeString id;
  // Tube is not in STEP.xml, so the disciplines of the index are tried in turn: STEP_Mechanical
  // has no file, then STEP_Piping holds the rule.
  EXPECT_EQ(services->GetNeutralID("STEP", "Tube", id), S_OK);
  EXPECT_STREQ(id.ConvertToChar(), "PIPE");
  // STEP_Mechanical has no file: its NeutralIDERR_1004 is cleared only after a mapping that loads.
  EXPECT_EQ(LastError(), (Recorded{"NeutralIDERR_1004", {"STEP_Mechanical"}}));

  QENClearLastError();
  // An entity that neither the mapping nor a variant lists fails, although STEP.xml has a DEFAULT
  // rule. The error names STEP, the mapping asked for, and replaces the one left by a missing
  // variant.
  EXPECT_EQ(services->GetNeutralID("STEP", "Unknown", id), E_FAIL);
  EXPECT_TRUE(id.IsEmpty());
  EXPECT_EQ(LastError(), (Recorded{"NeutralIDERR_1011", {"Unknown", "STEP"}}));

  // Every variant tried stayed cached: removing the variant's file changes nothing until Reset.
  std::filesystem::remove(variant);
  EXPECT_EQ(services->GetNeutralID("STEP", "Tube", id), S_OK);
  EXPECT_STREQ(id.ConvertToChar(), "PIPE");
  EXPECT_EQ(services->Reset(), S_OK);
  // Reset dropped the cached variant and its file is gone, so Tube is now unknown everywhere.
  EXPECT_EQ(services->GetNeutralID("STEP", "Tube", id), E_FAIL);
  EXPECT_EQ(LastError(), (Recorded{"NeutralIDERR_1011", {"Tube", "STEP"}}));
}

TEST_F(EntityMappingTest, ResetReadsTheMappingFileAgain)
{
  const std::string step = Write("STEP.xml", kStepPiping);
  qentest::DataSetupScope setup({Write("KorvaneNeutralID.xml", kIndex), step});
  QENIExchangeEntityMappingServices_var services = MakeServices();
  QENUnicodeString id;
  EXPECT_EQ(services->GetNeutralID("STEP", "Tube", id), S_OK);
  // The new text also shows that a rule may lack a Priority and that the root element may have a
  // name other than EntityMapping.
  Write("STEP.xml", "<M><NeutralID Name=\"VALVE\"><Entity Name=\"Tube\"/></NeutralID></M>");
  // Still answered from the cache: the file now says VALVE, but the instance keeps PIPE until
  // Reset.
  EXPECT_EQ(services->GetNeutralID("STEP", "Tube", id), S_OK);
  EXPECT_STREQ(id.ConvertToChar(), "PIPE");
  services->Reset();
  EXPECT_EQ(services->GetNeutralID("STEP", "Tube", id), S_OK);
  EXPECT_STREQ(id.ConvertToChar(), "VALVE");
}

TEST_F(EntityMappingTest, DefaultFallbackOfGetEntity)
{
  qentest::DataSetupScope setup({Write("KorvaneNeutralID.xml", kIndex), Write("STEP.xml", kStep)});
  QENIExchangeEntityMappingServices_var services = MakeServices();
  QENUnicodeString entity("stale");

  // In the index, not in the mapping: the DEFAULT entity with a failure.
  EXPECT_EQ(services->GetEntity("STEP", "ORPHAN", entity), E_FAIL);
  // The output is filled although the call returns E_FAIL, so a caller that looks only at the
  // entity cannot tell the fallback from a real match.
  EXPECT_STREQ(entity.ConvertToChar(), "GENERIC_ENTITY");
  EXPECT_EQ(LastError(), (Recorded{"NeutralIDERR_1010", {"ORPHAN", "STEP"}}));

  QENListValQENUnicodeString attributes, values;
  EXPECT_EQ(services->GetEntityAndValuates("STEP", "ORPHAN", entity, attributes, values), E_FAIL);
  EXPECT_STREQ(entity.ConvertToChar(), "GENERIC_ENTITY");
  EXPECT_TRUE(attributes.IsEmpty() && values.IsEmpty());

  // Not in the index either: nothing.
  EXPECT_EQ(services->GetEntity("STEP", "NOWHERE", entity), E_FAIL);
  // Emptied by the failing call; it held GENERIC_ENTITY from the call before.
  EXPECT_TRUE(entity.IsEmpty());
  EXPECT_EQ(LastError(), (Recorded{"NeutralIDERR_1005", {"NOWHERE"}}));

  // DEFAULT itself in a mapping without a DEFAULT entry: S_FALSE, empty, nothing raised.
  QENClearLastError();
  Write("IGES.xml", kStepPiping);
  // Laid over the first scope, which is still alive; as locals the two end in reverse order. The
  // new instance made next looks its files up among these.
  qentest::DataSetupScope setup2({dir / "KorvaneNeutralID.xml", dir / "IGES.xml"});
  QENIExchangeEntityMappingServices_var other = MakeServices();
  EXPECT_EQ(other->GetEntity("IGES", "DEFAULT", entity), S_FALSE);
  EXPECT_TRUE(entity.IsEmpty());
  EXPECT_EQ(LastError(), Recorded{});
}

// ---- Errors -------------------------------------------------------------------------------------

struct ErrorCase
{
  const char* what;
  const char* index;   // null: no index file
  const char* mapping; // null: no mapping file
  Recorded expected;
};

TEST_F(EntityMappingTest, EveryErrorIsRecordedWithItsParameters)
{
  // In the second case the Entity stands after the closed N2 element, yet the error names N2: the
  // last NeutralID read stays the current one. A duplicate index name is an error even when the
  // two disciplines differ.
  const ErrorCase cases[] = {
      {"entity without a name",
       kIndex,
       "<M><NeutralID Name=\"N1\"><Entity Priority=\"1\"/></NeutralID></M>",
       {"NeutralIDERR_1002", {"STEP", "N1"}}},
      {"entity with an empty name",
       kIndex,
       "<M><NeutralID Name=\"N2\"/><Entity Name=\"\"/></M>",
       {"NeutralIDERR_1002", {"STEP", "N2"}}},
      {"no mapping file", kIndex, nullptr, {"NeutralIDERR_1004", {"STEP"}}},
      {"no index file", nullptr, kStep, {"NeutralIDERR_1004", {"KorvaneNeutralID"}}},
      {"index entry without a discipline",
       "<I><NeutralID Name=\"A\"/></I>",
       kStep,
       {"NeutralIDERR_1007", {}}},
      {"index entry with an empty name",
       "<I><NeutralID Name=\"\" Discipline=\"D\"/></I>",
       kStep,
       {"NeutralIDERR_1007", {}}},
      {"duplicate index name",
       "<I><NeutralID Name=\"A\" Discipline=\"D\"/><NeutralID Name=\"A\" Discipline=\"E\"/></I>",
       kStep,
       {"NeutralIDERR_1008", {"A"}}},
  };
  for (const ErrorCase& c : cases) {
    SCOPED_TRACE(c.what);
    // Files of the previous case would otherwise stand in for a null index or mapping. Removing a
    // file that does not exist is not an error here.
    std::filesystem::remove(dir / "KorvaneNeutralID.xml");
    std::filesystem::remove(dir / "STEP.xml");
    if (c.index) Write("KorvaneNeutralID.xml", c.index);
    if (c.mapping) Write("STEP.xml", c.mapping);
    Strings listed; // only files that exist: a listed file is taken as it is
    if (c.index) listed.push_back(dir / "KorvaneNeutralID.xml");
    if (c.mapping) listed.push_back(dir / "STEP.xml");
    qentest::DataSetupScope setup(listed);
    QENIExchangeEntityMappingServices_var services = MakeServices();
    QENClearLastError();
    // Errors of the index show through GetDiscipline, those of a mapping through GetEntities.
    // NeutralIDERR_1004 can come from either, so its parameter decides: KorvaneNeutralID goes to
    // the first branch, STEP to the second.
    const bool indexCase = c.expected.key == "NeutralIDERR_1007" ||
                           c.expected.key == "NeutralIDERR_1008" ||
                           c.expected.parameters == Strings{"KorvaneNeutralID"};
    if (indexCase) {
      QENUnicodeString discipline("stale");
      EXPECT_EQ(services->GetDiscipline("A", discipline), E_FAIL);
      EXPECT_TRUE(discipline.IsEmpty());
    } else {
      QENListValQENUnicodeString entities;
      EXPECT_EQ(services->GetEntities("STEP", entities), E_FAIL);
      EXPECT_TRUE(entities.IsEmpty());
    }
    EXPECT_EQ(LastError(), c.expected);
  }
}

TEST_F(EntityMappingTest, ErrorTextsComeFromTheCatalog)
{
  qentest::NoDataSetupScope none;
  qentest::ScopedEnv startup("QENStartupPath", nullptr);
  // The lookup places are remembered for the whole process, so whatever an earlier test left must
  // be dropped before the first lookup; otherwise an index file might still be found.
  QENDXForgetEntityMappingFilesForTest();
  QENIExchangeEntityMappingServices_var services = MakeServices();
  QENUnicodeString discipline;
  EXPECT_EQ(services->GetDiscipline("X", discipline), E_FAIL);
  const QENVar<QENError> e = QENGetLastError();
  // ASSERT and not EXPECT, because the next lines dereference the error.
  ASSERT_TRUE(e);
  EXPECT_STREQ(e->what(), "No entity mapping file is found for KorvaneNeutralID.");
  EXPECT_EQ(e->GetReturn(), E_FAIL);
}

TEST_F(EntityMappingTest, AFailedIndexIsReadAgainAFailedMappingIsNot)
{
  const std::string index =
      Write("KorvaneNeutralID.xml", "<I><NeutralID Name=\"A\" Discipline=\"D\"/>"
                                    "<NeutralID Name=\"A\" Discipline=\"D\"/></I>");
  // Both elements are left open, so the parse fails.
  const std::string step = Write("STEP.xml", "<M><NeutralID Name=\"A\"><Entity Name=\"E\">");
  qentest::DataSetupScope setup({index, step});
  QENIExchangeEntityMappingServices_var services = MakeServices();

  QENUnicodeString discipline;
  EXPECT_EQ(services->GetDiscipline("A", discipline), E_FAIL);
  Write("KorvaneNeutralID.xml", "<I><NeutralID Name=\"A\" Discipline=\"D\"/></I>");
  // The corrected index is read on the next call, without a Reset. The failed one was refused for
  // naming A twice, even with the same discipline.
  EXPECT_EQ(services->GetDiscipline("A", discipline), S_OK);
  EXPECT_STREQ(discipline.ConvertToChar(), "D");

  QENListValQENUnicodeString entities;
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(services->GetEntities("STEP", entities), E_FAIL);
  const std::string first = ::testing::internal::GetCapturedStderr();
  EXPECT_NE(first.find(step), std::string::npos) << first;
  Write("STEP.xml", kStepPiping);
  QENClearLastError();
  ::testing::internal::CaptureStderr();
  // The file is valid by now, but the instance remembers the failure: it returns E_FAIL without
  // reading again, so it traces nothing and records no error.
  EXPECT_EQ(services->GetEntities("STEP", entities), E_FAIL);
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
  EXPECT_EQ(LastError(), Recorded{});
}

// ---- Bad files ----------------------------------------------------------------------------------

TEST_F(EntityMappingTest, BadMappingFilesFailCleanlyWithTheParserMessageOnTheTrace)
{
  // The tags are balanced and the rule inside is valid, so the depth of 300 alone makes this text
  // fail.
  std::string deep;
  for (int i = 0; i < 300; ++i) deep += "<d>";
  deep += "<NeutralID Name=\"A\"><Entity Name=\"E\"/></NeutralID>";
  for (int i = 0; i < 300; ++i) deep += "</d>";
  // Marker text that would turn up in an entity name or in the trace if a file named by a DOCTYPE
  // were read in.
  const std::string secret = Write("secret.txt", "TOP-SECRET");
  struct BadCase
  {
    const char* what;
    std::string text;
  } cases[] = {
      {"malformed", "<M><NeutralID Name=\"A\"><Entity Name=\"E\"></NeutralID></M>"},
      {"cut in the middle", std::string(kStep).substr(0, 400)},
      {"nesting beyond the parser's limit", deep},
      {"not XML", "just text"},
      {"empty file", ""},
      {"external entity",
       "<!DOCTYPE M [<!ENTITY x SYSTEM \"file://" + secret +
           "\">]><M><NeutralID Name=\"A\"><Entity Name=\"&x;\"/></NeutralID></M>"},
      // Entity declarations are not kept, so a reference to one is undeclared.
      {"external entity in content",
       "<!DOCTYPE M [<!ENTITY x SYSTEM \"" + secret + "\">]><M>&x;</M>"},
      {"external subset", "<!DOCTYPE M SYSTEM \"" + secret + "\"><M/>"},
  };
  Write("KorvaneNeutralID.xml", kIndex);
  for (const BadCase& c : cases) {
    SCOPED_TRACE(c.what);
    Write("STEP.xml", c.text);
    qentest::DataSetupScope setup({dir / "KorvaneNeutralID.xml", dir / "STEP.xml"});
    // A new instance for each case, since one that failed on STEP.xml would not read the next
    // text.
    QENIExchangeEntityMappingServices_var services = MakeServices();
    QENClearLastError();
    QENListValQENUnicodeString entities;
    ::testing::internal::CaptureStderr();
    const HRESULT hr = services->GetEntities("STEP", entities);
    const std::string trace = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(trace.find("TOP-SECRET"), std::string::npos);
    for (const QENUnicodeString& e : entities)
      EXPECT_EQ(e.View().find("TOP-SECRET"), std::string::npos);
    // A file that is found but cannot be parsed records no last error; the caller gets E_FAIL and
    // the reason goes to the trace. Only a file that is not found gives NeutralIDERR_1004.
    EXPECT_EQ(LastError(), Recorded{});
    if (std::string(c.what) == "external subset") {
      // A well-formed document whose outside part is never read.
      EXPECT_EQ(hr, S_OK);
      continue;
    }
    EXPECT_EQ(hr, E_FAIL);
    EXPECT_NE(trace.find("STEP.xml"), std::string::npos) << trace;
    // The text cut after 400 characters still holds the complete DEFAULT and HOLE_PLAIN rules, so
    // an empty list shows that rules read before the error are dropped.
    EXPECT_TRUE(entities.IsEmpty());
  }
}

// The trace line's text comes from a catalog that may be the user's own: a text naming more
// parameters than the line has leaves the others as written and reads nothing past them.
TEST_F(EntityMappingTest, ATraceTextWithMoreParametersThanGivenReadsNoneBeyondThem)
{
  qentest::TempDir catalogs("korvane-mapping-catalog");
  qentest::WriteFile(catalogs / "QENDXEntityMapping.msg",
                     "QENDXEntityMapping.Trace.ReadFailed = \"read {1}: {2} [{3}] [{9}]\"\n");
  qentest::ScopedEnv catalogPath("QENMsgCatalogPath", catalogs.Path().string());
  // Texts loaded by earlier tests would otherwise hide the catalog just written. The second reset,
  // after the call, keeps this catalog's text from reaching later tests.
  QENMsgCatalog::ResetCacheForTest();
  Write("KorvaneNeutralID.xml", kIndex);
  Write("STEP.xml", "<M><NeutralID Name=\"A\">");
  qentest::DataSetupScope setup({dir / "KorvaneNeutralID.xml", dir / "STEP.xml"});
  QENIExchangeEntityMappingServices_var services = MakeServices();
  QENListValQENUnicodeString entities;
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(services->GetEntities("STEP", entities), E_FAIL);
  const std::string trace = ::testing::internal::GetCapturedStderr();
  QENMsgCatalog::ResetCacheForTest();
  // Parameters count from 1: {1} is the path of the file and {2} the reason. The line has no
  // third, so {3} stays as written, just like {9}.
  EXPECT_NE(trace.find("read " + (dir / "STEP.xml") + ": "), std::string::npos) << trace;
  EXPECT_NE(trace.find(" [{3}] [{9}]"), std::string::npos) << trace;
}

TEST_F(EntityMappingTest, AMappingOrIndexThatIsADirectoryFails)
{
  // A listed path is taken without a check of what it is, so the lookup succeeds and the reading
  // fails. That is why no NeutralIDERR_1004 is recorded, unlike for the directory in the startup
  // path test.
  std::filesystem::create_directory(dir / "STEP.xml");
  std::filesystem::create_directory(dir / "KorvaneNeutralID.xml");
  qentest::DataSetupScope setup({dir / "KorvaneNeutralID.xml", dir / "STEP.xml"});
  QENIExchangeEntityMappingServices_var services = MakeServices();
  QENListValQENUnicodeString entities;
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(services->GetEntities("STEP", entities), E_FAIL);
  QENUnicodeString discipline;
  EXPECT_EQ(services->GetDiscipline("A", discipline), E_FAIL);
  const std::string trace = ::testing::internal::GetCapturedStderr();
  EXPECT_NE(trace.find("not a regular file"), std::string::npos) << trace;
  EXPECT_EQ(LastError(), Recorded{});
}

// ---- File lookup --------------------------------------------------------------------------------

TEST_F(EntityMappingTest, DataSetupFilesMatchTheExactFileNameAndTheLastOneWins)
{
  std::filesystem::create_directories(dir.Path() / "a");
  std::filesystem::create_directories(dir.Path() / "b");
  const std::string index = Write("KorvaneNeutralID.xml", kIndex);
  const std::string decoyPrefix = Write("MYSTEP.xml", kStep);
  const std::string decoySuffix = Write("STEP.xml.bak", kStep);
  const std::string first = Write("a/STEP.xml", kStep);
  const std::string last = Write("b/STEP.xml", kStepPiping);
  const std::string lower = Write("step.xml", kStep);
  // Three near misses follow the wanted file: a longer name, an added suffix and another case. A
  // looser comparison would pick one of them, as the last match wins.
  qentest::DataSetupScope setup({index, first, last, decoyPrefix, decoySuffix, lower});
  QENIExchangeEntityMappingServices_var services = MakeServices();
  QENListValQENUnicodeString entities;
  EXPECT_EQ(services->GetEntities("STEP", entities), S_OK);
  // Tube alone means b/STEP.xml was read; a/STEP.xml and the near misses would give the eleven
  // names of kStep.
  EXPECT_EQ(Items(entities), Strings{"Tube"});
  EXPECT_EQ(setup.Services().QueryCount(), 1);
  EXPECT_EQ(MakeServices()->GetEntities("STEP", entities), S_OK);
  EXPECT_EQ(setup.Services().QueryCount(), 1); // asked once per process
}

TEST_F(EntityMappingTest, StartupPathIsSearchedAfterTheDataSetupFiles)
{
  const std::filesystem::path one = dir.Path() / "one", two = dir.Path() / "two",
                              locked = dir.Path() / "locked";
  for (const auto& d : {one, two, locked})
    std::filesystem::create_directories(d / "ZUZI" / "EntityMapping");
  qentest::WriteFile((two / "ZUZI/EntityMapping/STEP.xml").string(), kStepPiping);
  qentest::WriteFile((two / "ZUZI/EntityMapping/KorvaneNeutralID.xml").string(), kIndex);
  qentest::WriteFile((locked / "ZUZI/EntityMapping/STEP.xml").string(), kStep);
  ::chmod((locked / "ZUZI/EntityMapping/STEP.xml").c_str(), 0);
  std::filesystem::create_directories(one / "ZUZI/EntityMapping/IGES.xml"); // a directory
  // Root can read a file whatever its mode, so the locked file would be used and give kStep's
  // entities. The check on Tube is skipped in that case.
  const bool root = ::geteuid() == 0;

  // Appended piece by piece: GCC 12 at -O3 misreads the chain of temporaries (-Wstringop-overflow).
  std::string path = ":";
  // The list mixes empty pieces, a missing directory, one with an unreadable STEP.xml and one
  // without that file. All are passed over until "two" supplies the mapping.
  path.append((dir.Path() / "missing").string()).append("::").append(locked.string());
  path.append(":").append(one.string()).append(":").append(two.string()).append(":");
  qentest::ScopedEnv startup("QENStartupPath", path.c_str());
  {
    // A failing data-setup query counts as no files.
    qentest::DataSetupScope failing({}, true);
    QENIExchangeEntityMappingServices_var services = MakeServices();
    QENListValQENUnicodeString entities;
    EXPECT_EQ(services->GetEntities("STEP", entities), S_OK);
    if (!root) {
      EXPECT_EQ(Items(entities), Strings{"Tube"});
    }
    QENClearLastError();
    EXPECT_EQ(services->GetEntities("IGES", entities), E_FAIL);
    EXPECT_EQ(LastError(), (Recorded{"NeutralIDERR_1004", {"IGES"}}));
    // A name is never a path.
    EXPECT_EQ(services->GetEntities("../../two/ZUZI/EntityMapping/STEP", entities), E_FAIL);
    EXPECT_EQ(LastError().key, "NeutralIDERR_1004");
  }
  {
    // A data-setup file comes first.
    qentest::DataSetupScope setup({Write("STEP.xml", kStep)});
    QENIExchangeEntityMappingServices_var services = MakeServices();
    QENListValQENUnicodeString entities;
    EXPECT_EQ(services->GetEntities("STEP", entities), S_OK);
    // Eleven entities are those of kStep in the listed file; the one found through the variable
    // has only Tube.
    EXPECT_EQ(entities.Size(), 11);
  }
  {
    // Without the component, the variable alone; it is read once per process.
    qentest::NoDataSetupScope none;
    QENIExchangeEntityMappingServices_var services = MakeServices();
    QENUnicodeString discipline;
    EXPECT_EQ(services->GetDiscipline("PIPE", discipline), S_OK);
    EXPECT_STREQ(discipline.ConvertToChar(), "Piping");
    // Emptied after the first lookup, so it changes nothing: the second instance still finds PIPE
    // through the value already read. In the next block the variable is empty before the first
    // lookup, and the index is not found.
    qentest::ScopedEnv empty("QENStartupPath", "");
    EXPECT_EQ(MakeServices()->GetDiscipline("PIPE", discipline), S_OK);
  }
  {
    qentest::NoDataSetupScope none;
    qentest::ScopedEnv empty("QENStartupPath", "");
    QENUnicodeString discipline;
    EXPECT_EQ(MakeServices()->GetDiscipline("PIPE", discipline), E_FAIL);
    EXPECT_EQ(LastError(), (Recorded{"NeutralIDERR_1004", {"KorvaneNeutralID"}}));
  }
}

TEST_F(EntityMappingTest, InstancesAreIndependentAndReleasedCleanly)
{
  qentest::DataSetupScope setup({Write("KorvaneNeutralID.xml", kIndex), Write("STEP.xml", kStep)});
  QENIExchangeEntityMappingServices_var a = MakeServices(), b = MakeServices();
  ASSERT_TRUE(a && b);
  EXPECT_FALSE(a == b);
  QENUnicodeString id;
  // Loads STEP.xml into the cache of a alone; b has read nothing yet.
  EXPECT_EQ(a->GetNeutralID("STEP", "Slot", id), S_OK);
  Write("STEP.xml", kStepPiping);
  EXPECT_EQ(b->GetNeutralID("STEP", "Slot", id), E_FAIL); // b reads the file as it is now
  // The cached rules of a still hold Slot, whose later rule wins at equal priority, although the
  // file no longer names it.
  EXPECT_EQ(a->GetNeutralID("STEP", "Slot", id), S_OK);
  EXPECT_STREQ(id.ConvertToChar(), "SLOT_SECOND");
}

} // namespace
