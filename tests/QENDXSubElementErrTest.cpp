// The process-wide collector of failed sub-elements.
#include <gtest/gtest.h>

#include "QENDXSubElementErr.h"

namespace
{

// Both hooks delete the process-wide collector, so a test starts with a null _StaticObject
// whatever ran before it, and leaves no entries for the next one.
class QENDXSubElementErrTest : public ::testing::Test
{
protected:
  void SetUp() override { QENDXSubElementErr::DeleteStaticObject(); }
  void TearDown() override { QENDXSubElementErr::DeleteStaticObject(); }
};

TEST_F(QENDXSubElementErrTest, CollectsMessagesAndIdentifiersInOrder)
{
  QENDXSubElementErr collector;
  ASSERT_NE(collector.messages, nullptr);
  ASSERT_NE(collector.identifiers, nullptr);
  EXPECT_EQ(collector.messages->Size(), 0);
  EXPECT_EQ(collector.identifiers->Size(), 0);

  collector.AppendMsgErr(QENUnicodeString("face 3: trimming loop not closed"));
  // The literal stops before its final letter because a hex escape takes in every hex digit that
  // follows: written in one piece, \xA9 and the e would be read as a single, too large escape.
  collector.AppendMsgErr(QENUnicodeString("ar\xC3\xAAte 7 d\xC3\xA9g\xC3\xA9n\xC3\xA9r\xC3\xA9"
                                          "e"));
  collector.AppendMsgErr(QENUnicodeString());
  collector.AppendNumId(3);
  collector.AppendNumId(-1);
  collector.AppendNumId(3);

  // Positions count from 1, so after three appends the valid indices are 1 to 3 and Size() is also
  // the last index.
  ASSERT_EQ(collector.messages->Size(), 3);
  EXPECT_EQ((*collector.messages)[1], QENUnicodeString("face 3: trimming loop not closed"));
  EXPECT_EQ((*collector.messages)[2].View(), "ar\xC3\xAAte 7 d\xC3\xA9g\xC3\xA9n\xC3\xA9r\xC3\xA9"
                                             "e");
  // An empty message still takes a place in the list instead of being skipped.
  EXPECT_TRUE((*collector.messages)[3].IsEmpty());
  ASSERT_EQ(collector.identifiers->Size(), 3);
  EXPECT_EQ((*collector.identifiers)[1], 3);
  EXPECT_EQ((*collector.identifiers)[2], -1);
  // The repeated 3 is kept a second time; identifiers are neither merged nor sorted.
  EXPECT_EQ((*collector.identifiers)[3], 3);
}

TEST_F(QENDXSubElementErrTest, StaticObjectLivesUntilDeletedThenStartsAfresh)
{
  EXPECT_EQ(QENDXSubElementErr::_StaticObject, nullptr);
  QENDXSubElementErr* first = QENDXSubElementErr::GetStaticObject();
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(QENDXSubElementErr::GetStaticObject(), first);
  EXPECT_EQ(QENDXSubElementErr::_StaticObject, first);
  first->AppendMsgErr(QENUnicodeString("edge 12 dropped"));
  first->AppendNumId(12);

  QENDXSubElementErr::DeleteStaticObject();
  EXPECT_EQ(QENDXSubElementErr::_StaticObject, nullptr);
  QENDXSubElementErr::DeleteStaticObject(); // deleting twice is harmless

  // The first pointer must not be used any more. Its address is not compared with the new one
  // either, since the allocator may hand out the same memory again.
  QENDXSubElementErr* fresh = QENDXSubElementErr::GetStaticObject();
  ASSERT_NE(fresh, nullptr);
  EXPECT_EQ(fresh->messages->Size(), 0);
  EXPECT_EQ(fresh->identifiers->Size(), 0);
}

} // namespace
