// QENDXGraphicalProperties: colours set once per index, read back, cleared; colours taken from
// graphic properties with and without transparency; the table's life until unload.
#include <gtest/gtest.h>

#include <climits>
#include <limits>

#include "QENDXGraphicalProperties.h"
#include "QENExitCallback.h"
#include "QENFakeValidationProperties.h"

namespace
{

using qentest::FakeGraphicProperty;

struct Rgba
{
  // No test stores -7, so a channel that still holds it was not written.
  double r = -7, g = -7, b = -7, a = -7;
};

// Fetches the table anew for each call, so it also works after an unload has deleted the former
// one.
HRESULT Get(unsigned int index, Rgba& c)
{
  return QENDXGraphicalProperties::GetInstance()->GetColor(index, c.r, c.g, c.b, c.a);
}

// The table is shared by the whole process. Clearing it on both sides keeps colours from leaking
// into a test or out of it, which matters because an index can be set only once.
class QENDXGraphicalPropertiesTest : public ::testing::Test
{
protected:
  void SetUp() override { QENDXGraphicalProperties::GetInstance()->clear(); }
  void TearDown() override { QENDXGraphicalProperties::GetInstance()->clear(); }
};

TEST_F(QENDXGraphicalPropertiesTest, AColourIsSetOnceUntilClear)
{
  QENDXGraphicalProperties* table = QENDXGraphicalProperties::GetInstance();
  EXPECT_TRUE(table->SetColor(5, 0.2, 0.3, 0.4, 1.0));
  EXPECT_FALSE(table->SetColor(5, 1, 1, 1, 1));
  Rgba c;
  ASSERT_EQ(Get(5, c), S_OK);
  EXPECT_EQ(c.r, 0.2);
  EXPECT_EQ(c.g, 0.3);
  EXPECT_EQ(c.b, 0.4);
  EXPECT_EQ(c.a, 1.0);

  Rgba none;
  EXPECT_EQ(Get(6, none), E_FAIL);
  EXPECT_EQ(none.r, -7); // outputs left alone
  EXPECT_EQ(none.a, -7);

  table->clear();
  EXPECT_EQ(Get(5, none), E_FAIL);
  EXPECT_TRUE(table->SetColor(5, 0.9, 0.8, 0.7, 0.5));
}

TEST_F(QENDXGraphicalPropertiesTest, EveryIndexIsItsOwnEntry)
{
  QENDXGraphicalProperties* table = QENDXGraphicalProperties::GetInstance();
  // Takes in both ends of the unsigned range and the sign bit, so a conversion to a signed type or
  // an index reserved as a marker would show up.
  const unsigned int indexes[] = {0u, 1u, static_cast<unsigned int>(-1), UINT_MAX - 1, 1u << 31};
  double v = 0.0;
  for (const unsigned int i : indexes) {
    // Multiples of 0.125 are exact in binary, so the second loop arrives at the very same values,
    // from 0.125 up to 0.625.
    v += 0.125;
    EXPECT_TRUE(table->SetColor(i, v, 0.0, 0.0, v));
  }
  v = 0.0;
  for (const unsigned int i : indexes) {
    SCOPED_TRACE(i);
    v += 0.125;
    Rgba c;
    ASSERT_EQ(Get(i, c), S_OK);
    EXPECT_EQ(c.r, v);
    EXPECT_EQ(c.a, v);
  }
  Rgba c;
  EXPECT_EQ(Get(2, c), E_FAIL);
}

TEST_F(QENDXGraphicalPropertiesTest, ColoursFromGraphicProperties)
{
  struct Case
  {
    const char* what;
    QENIExchangeProperty_var property;
    bool stored;
    // Left as {} in the rows that store nothing, which stands for -7 in each channel: the failed
    // read must not touch its outputs.
    Rgba expect;
  };
  // S_FALSE is a success code, so its row keeps the colour. Transparency that is missing or fails
  // to read gives an alpha of 1.0, and an entry is stored as soon as one of the two could be read.
  const Case cases[] = {
      {"colour, no transparency",
       FakeGraphicProperty::Make(S_OK, 0.1, 0.2, 0.3),
       true,
       {0.1, 0.2, 0.3, 1.0}},
      {"colour and transparency",
       FakeGraphicProperty::MakeWithAlpha(S_OK, 0.1, 0.2, 0.3, S_OK, 0.25),
       true,
       {0.1, 0.2, 0.3, 0.25}},
      {"colour, transparency fails",
       FakeGraphicProperty::MakeWithAlpha(S_FALSE, 0.1, 0.2, 0.3, E_FAIL, 0.25),
       true,
       {0.1, 0.2, 0.3, 1.0}},
      {"colour fails, transparency read: white with that alpha",
       FakeGraphicProperty::MakeWithAlpha(E_FAIL, 0.1, 0.2, 0.3, S_OK, 0.5),
       true,
       {1.0, 1.0, 1.0, 0.5}},
      {"colour fails, no transparency",
       FakeGraphicProperty::Make(E_FAIL, 0.1, 0.2, 0.3),
       false,
       {}},
      {"both fail",
       FakeGraphicProperty::MakeWithAlpha(E_FAIL, 0.1, 0.2, 0.3, E_NOTIMPL, 0.5),
       false,
       {}},
      {"no property", QENIExchangeProperty_var(), false, {}},
  };
  // Each case takes a fresh index, as a second colour for the same one would be refused. Index 100
  // holds the first colour and is tried again at the end.
  unsigned int index = 100;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(QENDXGraphicalProperties::GetInstance()->SetColor(index, c.property), c.stored);
    Rgba got;
    EXPECT_EQ(Get(index, got), c.stored ? S_OK : E_FAIL);
    EXPECT_EQ(got.r, c.expect.r);
    EXPECT_EQ(got.g, c.expect.g);
    EXPECT_EQ(got.b, c.expect.b);
    EXPECT_EQ(got.a, c.expect.a);
    if (c.property) {
      EXPECT_EQ(c.property->GetRefCount(), 1u); // the extended interface released
    }
    ++index;
  }
  // A property cannot replace a colour already set either.
  EXPECT_FALSE(QENDXGraphicalProperties::GetInstance()->SetColor(
      100, FakeGraphicProperty::Make(S_OK, 0.9, 0.9, 0.9)));
}

TEST_F(QENDXGraphicalPropertiesTest, SelfAssignmentChangesNothing)
{
  QENDXGraphicalProperties* table = QENDXGraphicalProperties::GetInstance();
  ASSERT_TRUE(table->SetColor(1, 0.5, 0.5, 0.5, 1.0));
  // An assignment that cleared its target before copying would lose the entry here.
  QENDXGraphicalProperties& alias = *table;
  *table = alias;
  Rgba c;
  EXPECT_EQ(Get(1, c), S_OK);
  EXPECT_EQ(c.r, 0.5);
}

TEST_F(QENDXGraphicalPropertiesTest, UnloadDeletesTheTableAndALaterUseStartsEmpty)
{
  QENDXGraphicalProperties* first = QENDXGraphicalProperties::GetInstance();
  EXPECT_EQ(QENDXGraphicalProperties::GetInstance(), first);
  ASSERT_TRUE(first->SetColor(3, 0.1, 0.1, 0.1, 0.1));
  // Deletes the table, so "first" must not be used from here on. The new table is told by its
  // content and not by its address, which the allocator may hand out again.
  RunExitCallbacksForTest();
  Rgba c;
  EXPECT_EQ(Get(3, c), E_FAIL); // a new, empty table
  EXPECT_TRUE(QENDXGraphicalProperties::GetInstance()->SetColor(3, 0.2, 0.2, 0.2, 0.2));
}

} // namespace
