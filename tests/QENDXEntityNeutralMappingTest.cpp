// The mapping class itself (not exported: this suite compiles its sources in): the priority
// text, resolution answers the component never asks for (an entity without rules, an empty
// mapping), keys in other scripts, the entry lists, and the read-at-most-once state.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>

#include "QENDXEntityNeutralMapping.h"
#include "QENLastError.h"

namespace
{

// Builds a mapping named "STEP", feeds it the bytes of xml and checks the result with EXPECT
// rather than ASSERT, so the object comes back to the caller even when the load failed.
// AFailedLoadIsFinal relies on that by passing E_FAIL.
QENDXEntityNeutralMapping_var Loaded(const std::string& xml, HRESULT expected = S_OK)
{
  QENDXEntityNeutralMapping_var m;
  m.Attach(new QENDXEntityNeutralMapping("STEP"));
  EXPECT_EQ(m->LoadFromBuffer(xml.data(), xml.size()), expected);
  return m;
}

TEST(QENDXEntityNeutralMappingTest, PriorityText)
{
  // Leading blanks and one sign are accepted, then digits are read up to the first other
  // character: "12abc" gives 12 and "0x10" gives 0. A negative number, text without digits and a
  // number above the 32-bit maximum give -1 instead of being clamped, so 2147483647 is kept but
  // 2147483648 becomes -1.
  const struct
  {
    const char* text;
    std::int32_t priority;
  } cases[] = {
      {"5", 5},
      {" 7", 7},
      {"\t+3", 3},
      {"-3", -1},
      {"-0", 0},
      {"12abc", 12},
      {"abc", -1},
      {"", -1},
      {" ", -1},
      {"+", -1},
      {"0x10", 0},
      {"007", 7},
      {"2147483647", std::numeric_limits<std::int32_t>::max()},
      {"2147483648", -1},
      {"99999999999", -1},
      {"-99999999999", -1},
  };
  for (const auto& c : cases)
    EXPECT_EQ(QENDXEntityNeutralMapping::ParsePriority(c.text), c.priority) << '"' << c.text << '"';
}

TEST(QENDXEntityNeutralMappingTest, AnEntityWithoutRulesGivesDefaultAndIsReported)
{
  QENDXEntityNeutralMapping_var m =
      Loaded("<M><NeutralID Name=\"N\"><Entity Name=\"Hole\" Priority=\"1\"/></NeutralID></M>");
  // Cleared first, so the error examined below can only come from this lookup.
  QENClearLastError();
  // The old text shows that the output is overwritten even though the call answers S_FALSE.
  QENUnicodeString id("stale");
  EXPECT_EQ(m->GetNeutralID("Unknown", id), S_FALSE);
  EXPECT_STREQ(id.ConvertToChar(), "DEFAULT");
  const QENVar<QENError> e = QENGetLastError();
  ASSERT_TRUE(e);
  EXPECT_STREQ(e->GetNLSCatalog(), "QENDXEntityMapping");
  EXPECT_STREQ(e->GetMsgKey(), "NeutralIDERR_1001");
  // Fatal on a wrong count, because the next lines index both parameters. They are the name given
  // to the mapping and the entity asked for, counted from 0.
  ASSERT_EQ(e->GetNLSParameterCount(), 2);
  EXPECT_STREQ(e->GetNLSParameters()[0].ConvertToChar(), "STEP");
  EXPECT_STREQ(e->GetNLSParameters()[1].ConvertToChar(), "Unknown");
  EXPECT_EQ(m->HasEntity("Unknown"), S_FALSE);
  EXPECT_EQ(m->HasEntity("HOLE"), S_OK);
  QENClearLastError();
}

TEST(QENDXEntityNeutralMappingTest, AMappingWithoutRulesAnswersEmpty)
{
  QENDXEntityNeutralMapping_var m = Loaded("<M><NeutralID Name=\"N\"/></M>");
  QENClearLastError();
  QENUnicodeString id("stale");
  // With no rule at all the answer is S_OK, an empty id and no error, unlike the S_FALSE and
  // "DEFAULT" of a mapping that has rules but none for this entity.
  EXPECT_EQ(m->GetNeutralID("Hole", id), S_OK);
  EXPECT_TRUE(id.IsEmpty());
  EXPECT_FALSE(QENGetLastError());
}

TEST(QENDXEntityNeutralMappingTest, KeysInOtherScriptsIgnoreCase)
{
  QENDXEntityNeutralMapping_var m =
      Loaded("<M><NeutralID Name=\"ÉCROU_ID\"><Entity Name=\"Écrou\" Priority=\"1\"/></NeutralID>"
             "<NeutralID Name=\"Ω\"><Entity Name=\"Шайба\"/></NeutralID></M>");
  QENUnicodeString id, entity;
  // The key differs from the stored "Écrou" in the case of letters outside ASCII as well, while
  // the id comes back spelled as in the XML.
  EXPECT_EQ(m->GetNeutralID("éCROU", id), S_OK);
  EXPECT_STREQ(id.ConvertToChar(), "ÉCROU_ID");
  EXPECT_EQ(m->GetNeutralID("шАЙБА", id), S_OK);
  EXPECT_STREQ(id.ConvertToChar(), "Ω");
  EXPECT_EQ(m->GetEntity("écrou_id", entity), S_OK);
  EXPECT_STREQ(entity.ConvertToChar(), "Écrou");
}

TEST(QENDXEntityNeutralMappingTest, EntryListsComeFromTheFirstRuleAsWritten)
{
  QENDXEntityNeutralMapping_var m =
      Loaded("<M><NeutralID Name=\"N\">"
             "<Entity Name=\"A\" Priority=\"1\"><Condition Attribute=\"T\" Value=\"x||y\"/>"
             "<Valuate Attribute=\"V\" Value=\"1\"/></Entity>"
             "<Entity Name=\"B\" Priority=\"9\"><Condition Attribute=\"U\" Value=\"z\"/></Entity>"
             "</NeutralID></M>");
  QENUnicodeString entity;
  QENListValQENUnicodeString ca, cv, va, vv;
  // A leftover element: the size of 1 checked below proves that the list is replaced, not appended
  // to.
  ca.Append("old");
  // Both entities map to "N". A is returned because it is written first, although B has priority 9
  // against 1, and its condition value stays the unsplit "x||y".
  EXPECT_EQ(m->GetEntityData("N", entity, ca, cv, va, vv), S_OK);
  EXPECT_STREQ(entity.ConvertToChar(), "A");
  ASSERT_EQ(ca.Size(), 1);
  EXPECT_STREQ(ca[1].ConvertToChar(), "T");
  EXPECT_STREQ(cv[1].ConvertToChar(), "x||y");
  EXPECT_STREQ(va[1].ConvertToChar(), "V");
  EXPECT_STREQ(vv[1].ConvertToChar(), "1");

  // The empty middle piece is an accepted value.
  QENListValQENUnicodeString attributes, values;
  attributes.Append("T");
  values.Append("");
  QENUnicodeString id;
  EXPECT_EQ(m->GetNeutralID("A", attributes, values, id), S_OK);
  EXPECT_STREQ(id.ConvertToChar(), "N");
}

TEST(QENDXEntityNeutralMappingTest, AFailedLoadIsFinal)
{
  QENDXEntityNeutralMapping_var m = Loaded("<M><NeutralID", E_FAIL);
  EXPECT_EQ(m->GetLoadState(), QENDXEntityNeutralMapping::LoadState::Failed);
  const std::string good = "<M/>";
  QENClearLastError();
  // The same object refuses even well-formed XML after a failure, so a retry needs a new mapping
  // object.
  EXPECT_EQ(m->LoadFromBuffer(good.data(), good.size()), E_FAIL);
  QENListValQENUnicodeString entities;
  EXPECT_EQ(m->GetEntities(entities), E_FAIL);
  EXPECT_EQ(m->HasEntity("x"), E_FAIL);
  // Calls on a failed mapping report through their result code alone and leave the last error
  // empty.
  EXPECT_FALSE(QENGetLastError());
}

} // namespace
