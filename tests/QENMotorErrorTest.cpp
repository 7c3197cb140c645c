// The library's error class: identity in the object model, cloning, raising and its error table.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <utility>

#include "QENMotorError.h"

namespace
{

TEST(QENMotorErrorTest, IsRegisteredAsAKindOfResourceErrorThatIsNotMadeByTheFactory)
{
  const QENMetaClass* meta = QENMetaClass::Find("QENMotorError");
  ASSERT_NE(meta, nullptr);
  // Compares addresses: the lookup by name and the static accessor must give the same meta object.
  EXPECT_EQ(meta, QENMotorError::MetaObject());
  EXPECT_STREQ(meta->GetClassName(), "QENMotorError");
  EXPECT_STREQ(meta->GetModuleName(), "KorvaneServices");
  ASSERT_NE(meta->GetParent(), nullptr);
  EXPECT_STREQ(meta->GetParent()->GetClassName(), "QENResourceError");
  EXPECT_TRUE(meta->IsAKindOf("QENResourceError"));
  EXPECT_TRUE(meta->IsAKindOf("QENError"));
  EXPECT_EQ(meta->CreateInstance(), nullptr);
  EXPECT_EQ(QENMotorError::CreateItself(), nullptr);

  QENMotorError error(3);
  EXPECT_TRUE(error.IsA("QENMotorError"));
  EXPECT_TRUE(error.IsAKindOf("QENResourceError"));
  EXPECT_FALSE(error.IsAKindOf("QENInputError"));
}

TEST(QENMotorErrorTest, ConstructorsHandTheirArgumentsToTheResourceError)
{
  const QENMotorError byDefault;
  EXPECT_EQ(byDefault.GetIdentifier(), 0u);
  EXPECT_EQ(byDefault.GetNLSParameterCount(), 0);

  // The largest 32-bit value, to show that the identifier is kept whole and unsigned.
  const QENMotorError byId(0xFFFFFFFFu);
  EXPECT_EQ(byId.GetIdentifier(), 0xFFFFFFFFu);

  // The hex escape ends at the "l" because that is not a hex digit; a letter from a to f there
  // would be read as part of it.
  const QENMotorError withTexts(42, "face", "F\xC3\xA9lix");
  EXPECT_EQ(withTexts.GetIdentifier(), 42u);
  ASSERT_EQ(withTexts.GetNLSParameterCount(), 2);
  EXPECT_EQ(withTexts.GetNLSParameters()[0].View(), "face");
  EXPECT_EQ(withTexts.GetNLSParameters()[1].View(), "F\xC3\xA9lix");

  // Null texts still count as parameters: there are two of them, and the first is checked to be
  // empty.
  const QENMotorError nullTexts(1, nullptr, nullptr);
  ASSERT_EQ(nullTexts.GetNLSParameterCount(), 2);
  EXPECT_TRUE(nullTexts.GetNLSParameters()[0].IsEmpty());
}

// A configured error: identifier, texts, catalog, key and raising point.
QENMotorError MakeConfigured()
{
  QENMotorError error(17, "body", "B\xC3\xB6rje");
  error.SetCatalogAndKey("QENStepMsg", "QENMotorError.Error.Surface");
  error.Setup("Translator.cpp", 314);
  return error;
}

// Strings are compared by content and not by address, so a copy may share or duplicate its
// storage. The reference count is left out because it belongs to the object and not to its
// content.
void ExpectSameContent(const QENMotorError& copy, const QENMotorError& original)
{
  EXPECT_EQ(copy.GetIdentifier(), original.GetIdentifier());
  EXPECT_STREQ(copy.GetNLSCatalog(), original.GetNLSCatalog());
  EXPECT_STREQ(copy.GetMsgKey(), original.GetMsgKey());
  EXPECT_EQ(copy.GetNLSParameters(), original.GetNLSParameters());
  EXPECT_STREQ(copy.GetFile(), original.GetFile());
  EXPECT_EQ(copy.GetLine(), original.GetLine());
  EXPECT_EQ(copy.GetMessage(), original.GetMessage());
}

TEST(QENMotorErrorTest, CloneCopyAndMoveCarryTheSameIdentifierAndTexts)
{
  const QENMotorError original = MakeConfigured();

  // The clone is a separate object with a count of 1 that belongs to the caller, who must release
  // it.
  QENMotorError* clone = original.CloneSelf();
  ASSERT_NE(clone, nullptr);
  EXPECT_NE(clone, &original);
  EXPECT_TRUE(clone->IsA("QENMotorError"));
  EXPECT_EQ(clone->GetRefCount(), 1u);
  ExpectSameContent(*clone, original);

  // Through the base class the clone keeps its type.
  const QENError& asBase = original;
  QENError* baseClone = asBase.CloneSelf();
  ASSERT_NE(baseClone, nullptr);
  // The static type is only QENError, so the cast succeeds only if CloneSelf was dispatched to the
  // derived class.
  EXPECT_NE(dynamic_cast<QENMotorError*>(baseClone), nullptr);
  baseClone->Release();

  QENMotorError copied(*clone);
  // Released before the comparison, so the copy has to hold its content without the clone.
  clone->Release();
  ExpectSameContent(copied, original);

  QENMotorError assigned;
  assigned = copied;
  ExpectSameContent(assigned, original);

  // From here copied is no longer read, since nothing is assumed about an error that was moved
  // from; the same goes for moved below.
  QENMotorError moved(std::move(copied));
  ExpectSameContent(moved, original);
  QENMotorError moveAssigned;
  moveAssigned = std::move(moved);
  ExpectSameContent(moveAssigned, original);
}

TEST(QENMotorErrorTest, RaiseThrowsACopyOfItsOwnTypeWithFileAndLine)
{
  QENMotorError error(9, "edge", "12");
  error.SetCatalogAndKey("QENStepMsg", "QENMotorError.Error.Edge");
  try {
    // Setup hands back the error it was called on, so file and line are set before the throw in
    // one expression.
    error.Setup("Reader.cpp", 88)->raise();
    FAIL() << "raise returned";
  } catch (QENResourceError& caught) {
    QENMotorError* motor = dynamic_cast<QENMotorError*>(&caught);
    ASSERT_NE(motor, nullptr);
    EXPECT_NE(motor, &error);
    EXPECT_EQ(motor->GetIdentifier(), 9u);
    EXPECT_STREQ(motor->GetFile(), "Reader.cpp");
    EXPECT_EQ(motor->GetLine(), 88);
    EXPECT_STREQ(motor->GetMsgKey(), "QENMotorError.Error.Edge");
  }
  // Throw through a base pointer keeps the type as well.
  const QENError& asBase = error;
  // EXPECT_THROW accepts the error only as a QENMotorError, so throwing a plain QENError from the
  // base would fail here.
  EXPECT_THROW(asBase.Throw(), QENMotorError);
  EXPECT_EQ(error.Self(), &error);
}

TEST(QENMotorErrorTest, RaisePtrThrowsThePointerThatTheCatcherReleases)
{
  // Made with new because the pointer itself is thrown and the handler ends its life with Release;
  // an object on the stack could not be handed over this way.
  QENMotorError* error = new QENMotorError(5, "a", "b");
  try {
    error->Setup("Writer.cpp", 7)->raise_ptr();
    FAIL() << "raise_ptr returned";
  } catch (QENError* caught) {
    // The same address, unlike raise, which throws a copy.
    EXPECT_EQ(caught, error);
    EXPECT_EQ(caught->GetLine(), 7);
    caught->Release();
  }
}

TEST(QENMotorErrorTest, ErrorTableHoldsOneEmptyDescriptor)
{
  // Starting values that the call has to replace, so an output left unwritten fails the checks.
  int count = -1;
  const QENMotorErrorDescriptor* table = nullptr;
  // The temporary error is gone after this statement; the table can still be read because it is
  // the static errorTable.
  QENMotorError().GetErrorTable(count, table);
  EXPECT_EQ(count, 1);
  EXPECT_EQ(QENMotorError::errorTableLength, 1);
  ASSERT_EQ(table, QENMotorError::errorTable);
  // The single entry is a blank one, so a length of 1 does not mean that an error is described.
  EXPECT_EQ(table[0].identifier, 0u);
  EXPECT_EQ(table[0].catalog, nullptr);
  EXPECT_EQ(table[0].key, nullptr);
  EXPECT_EQ(table[0].defaultText, nullptr);
}

} // namespace
