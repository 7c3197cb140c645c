/*
 * Checks the table that ties structures to bodies: a linked structure must be found again, listed
 * in link order, and dropped by Clear or by the exit clean-up. The tests share one process-wide
 * instance, so the fixture empties it before and after each of them. What the table owns is read
 * from reference counts and from a counter of living objects: structures are held, bodies are
 * known by address alone. A caller must therefore keep a body alive for as long as a lookup may
 * return it.
 */
#include "QENDXBodyStructureMapping.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "QENDXPropertyList.h"
#include "QENExitCallback.h"
#include "QENIExchangeUserProperties.h"
#include "QENFakeMapping.h"

namespace
{

using qentest::FakeOutput;

class QENDXBodyStructureMappingTest : public ::testing::Test
{
protected:
  void SetUp() override { QENDXBodyStructureMapping::GetInstance()->Clear(); }
  void TearDown() override { QENDXBodyStructureMapping::GetInstance()->Clear(); }

  // Each call makes a new object whose sole reference is the returned variable, so a count above 1
  // shows that something else holds it too.
  QENBaseUnknown_var Make() { return QENBaseUnknown_var(FakeOutput::Make(_live)); }
  // Number of living objects made by Make. It falls when the last reference to one is released, so
  // a test can see a release without touching the object.
  std::shared_ptr<int> _live = std::make_shared<int>(0);
};

TEST_F(QENDXBodyStructureMappingTest, LinksStructuresToTheirFirstBody)
{
  QENDXBodyStructureMapping* table = QENDXBodyStructureMapping::GetInstance();
  const QENBaseUnknown_var structure = Make(), other = Make(), body = Make(), later = Make();

  table->LinkBodyStructure(structure, body);
  table->LinkBodyStructure(structure, later); // linked again: listed again, keeps its first body
  table->LinkBodyStructure(other, later);

  QENBaseUnknown_var found = later;
  table->GetBodyStructure(structure, found);
  EXPECT_EQ(found.Get(), body.Get());
  EXPECT_EQ(body->GetRefCount(), 2u) << "the variable took its own reference; the map none";
  table->GetBodyStructure(Make(), found);
  EXPECT_FALSE(found) << "an unlinked structure gives a null body";

  // Starts with an unrelated object to show that the call replaces the content instead of adding
  // to it: 3 entries come back, not 4.
  std::vector<QENBaseUnknown_var> list{Make()};
  table->GetListOfBodyStruct(list);
  ASSERT_EQ(list.size(), 3u);
  EXPECT_EQ(list[0].Get(), structure.Get());
  EXPECT_EQ(list[1].Get(), structure.Get());
  EXPECT_EQ(list[2].Get(), other.Get());
  EXPECT_EQ(*_live, 4) << "the list's former content was released";
  EXPECT_EQ(structure->GetRefCount(), 5u); // this variable, two links, two list entries
  // Gives back the two references the list held on structure; otherwise its count after Clear
  // would be 3 instead of 1.
  list.clear();

  EXPECT_EQ(table->RetrieveAllBodies(),
            (std::unordered_set<QENBaseUnknown*>{body.Get(), later.Get()}));

  table->Clear();
  EXPECT_EQ(structure->GetRefCount(), 1u) << "Clear releases the linked structures";
  table->GetListOfBodyStruct(list);
  EXPECT_TRUE(list.empty());
  table->GetBodyStructure(structure, found);
  EXPECT_FALSE(found);
}

TEST_F(QENDXBodyStructureMappingTest, NullStructureIsLinkedUnderTheNullIdentity)
{
  QENDXBodyStructureMapping* table = QENDXBodyStructureMapping::GetInstance();
  const QENBaseUnknown_var body = Make();
  table->LinkBodyStructure(QENBaseUnknown_var(), body);
  QENBaseUnknown_var found;
  table->GetBodyStructure(QENBaseUnknown_var(), found);
  EXPECT_EQ(found.Get(), body.Get());

  // A structure linked to a null body answers null, and the null body is among the mapped ones.
  const QENBaseUnknown_var structure = Make();
  table->LinkBodyStructure(structure, QENBaseUnknown_var());
  // Set to a real body first, so the null seen afterwards must have been written by the lookup.
  found = body;
  table->GetBodyStructure(structure, found);
  EXPECT_FALSE(found);
  EXPECT_EQ(table->RetrieveAllBodies(), (std::unordered_set<QENBaseUnknown*>{body.Get(), nullptr}));
}

// A structure is known by the implementation behind it: linked through an adapter, it is found
// through the implementation, and the other way round.
TEST_F(QENDXBodyStructureMappingTest, StructuresAreKnownByTheImplementationBehindThem)
{
  QENDXBodyStructureMapping* table = QENDXBodyStructureMapping::GetInstance();
  QENVar<QENDXProperties::ZUZIImplementation::PropertyList> structure;
  structure.Attach(new QENDXProperties::ZUZIImplementation::PropertyList);
  const QENIExchangeUserProperties_var adapter(QENBaseUnknown_var(structure).Get());
  ASSERT_TRUE(adapter);
  const QENBaseUnknown_var body = Make(), later = Make();
  table->LinkBodyStructure(QENBaseUnknown_var(adapter.Get()), body);
  // Were the adapter and the implementation two separate keys, later would now be found through
  // the implementation and would appear among the bodies.
  table->LinkBodyStructure(QENBaseUnknown_var(structure), later); // the same structure again
  QENBaseUnknown_var found;
  table->GetBodyStructure(QENBaseUnknown_var(structure), found);
  EXPECT_EQ(found.Get(), body.Get());
  found = nullptr;
  table->GetBodyStructure(QENBaseUnknown_var(adapter.Get()), found);
  EXPECT_EQ(found.Get(), body.Get());
  EXPECT_EQ(table->RetrieveAllBodies(), (std::unordered_set<QENBaseUnknown*>{body.Get()}));
  table->Clear();
}

TEST_F(QENDXBodyStructureMappingTest, StructureReleasedByItsCallerIsKeptByTheTable)
{
  QENDXBodyStructureMapping* table = QENDXBodyStructureMapping::GetInstance();
  QENBaseUnknown_var structure = Make();
  const QENBaseUnknown_var body = Make();
  table->LinkBodyStructure(structure, body);
  structure = nullptr;
  EXPECT_EQ(*_live, 2) << "the linked structure is held";
  std::vector<QENBaseUnknown_var> list;
  table->GetListOfBodyStruct(list);
  ASSERT_EQ(list.size(), 1u);
  QENBaseUnknown_var found;
  table->GetBodyStructure(list[0], found);
  EXPECT_EQ(found.Get(), body.Get());
  // The list and the table each hold the structure, so both must let go before the count falls to
  // 1, the body.
  list.clear();
  table->Clear();
  EXPECT_EQ(*_live, 1);
}

TEST_F(QENDXBodyStructureMappingTest, UnloadDeletesTheInstanceAndTheNextUseMakesANewOne)
{
  QENDXBodyStructureMapping* table = QENDXBodyStructureMapping::GetInstance();
  table->LinkBodyStructure(Make(), Make());
  EXPECT_EQ(*_live, 1) << "the structure is held, the body is not";

  RunExitCallbacksForTest();
  EXPECT_EQ(*_live, 0) << "the clean-up released the linked structures";

  // The first pointer is dead after the clean-up, so the instance is fetched anew. The two
  // addresses are not compared, because the allocator may hand out the same one again.
  QENDXBodyStructureMapping* again = QENDXBodyStructureMapping::GetInstance();
  ASSERT_NE(again, nullptr);
  std::vector<QENBaseUnknown_var> list;
  again->GetListOfBodyStruct(list);
  EXPECT_TRUE(list.empty());
  again->LinkBodyStructure(Make(), Make());
  RunExitCallbacksForTest(); // registered again by the new instance
  EXPECT_EQ(*_live, 0);
}

} // namespace
