// Platform errors: what they carry, raising as their own type, the error guard.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "QENError.h"
#include "QENInputError.h"
#include "QENResourceError.h"
#include "ZRMTkCompatCtx.h"

namespace
{

// The line of the throw goes back through the reference, because the exception leaves before a
// return value exists.
int RaiseAt(int& line)
{
  QENInputError e(7u);
  e.SetCatalogAndKey("KorvaneInfrastructure", "ZRMTkCompatCtx.Error.Unexpected");
  // __LINE__ + 1 names the next source line, so nothing may come between this statement and the
  // QEN_THROW.
  line = __LINE__ + 1;
  QEN_THROW(e);
}

} // namespace

TEST(QENErrorTest, CarriesCatalogKeyParametersResultAndMessage)
{
  QENError e("KorvaneInfrastructure", "ZRMTkCompatCtx.Error.Unexpected", E_INVALIDARG);
  e.AddNLSParameter(QENUnicodeString("boom"));
  EXPECT_STREQ(e.GetNLSCatalog(), "KorvaneInfrastructure");
  EXPECT_STREQ(e.GetMsgKey(), "ZRMTkCompatCtx.Error.Unexpected");
  EXPECT_EQ(e.GetReturn(), E_INVALIDARG);
  EXPECT_EQ(e.GetNLSParameterCount(), 1);
  // The wording comes from the catalog, so the run must be able to find KorvaneInfrastructure;
  // "boom" fills its placeholder.
  EXPECT_STREQ(e.GetMessage().ConvertToChar(), "Unexpected exception in a guarded step: boom");
  EXPECT_STREQ(e.what(), "Unexpected exception in a guarded step: boom");
  EXPECT_FALSE(e.HasFileAndLine());

  // Without a text, the message still names the error and its parameters.
  QENError unknown("NoSuchCatalog", "Some.Key");
  unknown.AddNLSParameter(QENUnicodeString("x"));
  EXPECT_STREQ(unknown.what(), "NoSuchCatalog.Some.Key x");
  EXPECT_EQ(QENError().GetReturn(), E_FAIL);
  EXPECT_TRUE(QENError().IsAKindOf("QENBaseUnknown"));
}

TEST(QENErrorTest, SubclassConstructorsAndKinds)
{
  const QENResourceError none;
  EXPECT_EQ(none.GetIdentifier(), 0u);
  const QENResourceError id(42u);
  EXPECT_EQ(id.GetIdentifier(), 42u);
  QENResourceError texts(5u, "first", nullptr);
  ASSERT_EQ(texts.GetNLSParameterCount(), 2);
  EXPECT_STREQ(texts.GetNLSParameters()[0].ConvertToChar(), "first");
  // A null text still takes its place as an empty parameter, so the count stays 2 and later
  // positions do not shift.
  EXPECT_STREQ(texts.GetNLSParameters()[1].ConvertToChar(), "");
  texts.SetFileAndLine("a.cpp", 3);
  const QENResourceError copy(texts);
  EXPECT_EQ(copy.GetIdentifier(), 5u);
  EXPECT_STREQ(copy.GetFile(), "a.cpp");
  EXPECT_EQ(copy.GetRefCount(), 1u); // a copy is a new object
  QENResourceError moved(std::move(texts));
  // Only moved is read from here on; texts has been given up.
  EXPECT_EQ(moved.GetLine(), 3);

  EXPECT_TRUE(copy.IsA("QENResourceError"));
  EXPECT_TRUE(copy.IsAKindOf("QENError"));
  EXPECT_FALSE(copy.IsAKindOf("QENInputError"));
  EXPECT_TRUE(QENInputError().IsAKindOf("QENError"));
  EXPECT_STREQ(QENInputError::MetaObject()->GetModuleName(), "KorvaneServices");
}

TEST(QENErrorTest, RaisingThroughABasePointerKeepsTheType)
{
  int line = 0;
  try {
    RaiseAt(line);
    FAIL();
  } catch (const QENInputError& e) {
    EXPECT_EQ(e.GetIdentifier(), 7u);
    EXPECT_EQ(e.GetLine(), line);
    EXPECT_NE(std::string(e.GetFile()).find("QENErrorTest.cpp"), std::string::npos);
  }

  // The static type is the base class. Copying through it would slice the object to a QENError,
  // which the catch (...) below would report.
  QENError* heap = new QENResourceError(9u);
  try {
    QEN_THROW_PTR(heap); // releases heap (ASan would see a leak or a double free)
  } catch (const QENResourceError& e) {
    EXPECT_EQ(e.GetIdentifier(), 9u);
    EXPECT_GT(e.GetLine(), 0);
  } catch (...) {
    FAIL() << "thrown as the wrong type";
  }
  // The clone must outlive the temporary it is made from. The test does not touch the pointer
  // again once ThrowSmartPtr has taken it.
  QENError* cloned = QENInputError(3u).CloneSelf();
  EXPECT_TRUE(cloned->IsA("QENInputError"));
  EXPECT_THROW(QENError::ThrowSmartPtr(cloned), QENInputError);
  // Even a null pointer ends in an exception, then of the base type, so the call does not simply
  // return.
  EXPECT_THROW(QENError::ThrowSmartPtr(nullptr), QENError);
}

TEST(QENErrorTest, GuardGivesEveryEscapingErrorAFileAndLine)
{
  // Table: what the step throws -> what reaches the caller.
  struct Case
  {
    const char* name;
    // A plain function pointer, so the lambdas in the table can capture nothing.
    void (*step)();
    const char* key;
    // True when the error already carries a line before it reaches the guard.
    bool keepsOwnLine;
  };
  static const Case cases[] = {
      {"platform error without line", [] { throw QENResourceError(1u); }, "", false},
      {"platform error with line",
       [] {
         // QEN_THROW records its own line inside this table, which is what makes it differ from
         // guardLine below.
         QENInputError e(2u);
         QEN_THROW(e);
       },
       "", true},
      {"std exception", [] { throw std::runtime_error("disk on fire"); },
       "ZRMTkCompatCtx.Error.Unexpected", false},
      {"foreign object", [] { throw 42; }, "ZRMTkCompatCtx.Error.Unexpected", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    int guardLine = 0;
    try {
      // Same rule as in RaiseAt: the guard has to stay on the very next line.
      guardLine = __LINE__ + 1;
      QEN_GUARD(c.step);
      ADD_FAILURE() << "nothing escaped";
    } catch (const QENError& e) {
      EXPECT_STREQ(e.GetMsgKey(), c.key);
      EXPECT_NE(std::string(e.GetFile()).find("QENErrorTest.cpp"), std::string::npos)
          << e.GetFile();
      // The guard adds a position only where none is present; overwriting one would hide where the
      // error really began.
      if (c.keepsOwnLine)
        EXPECT_NE(e.GetLine(), guardLine);
      else
        EXPECT_EQ(e.GetLine(), guardLine);
    }
  }
  // The platform error keeps its type through the guard; a foreign one reads well.
  EXPECT_THROW(QEN_GUARD([] { throw QENResourceError(1u); }), QENResourceError);
  // The foreign text becomes the catalog message's parameter, and the result changes to
  // E_UNEXPECTED rather than the default E_FAIL.
  try {
    QEN_GUARD([] { throw std::runtime_error("disk on fire"); });
  } catch (const QENError& e) {
    EXPECT_STREQ(e.what(), "Unexpected exception in a guarded step: disk on fire");
    EXPECT_EQ(e.GetReturn(), E_UNEXPECTED);
  }
  // A step that succeeds gives its result.
  EXPECT_EQ(QEN_GUARD([] { return 5; }), 5);
  // Commas in the step (the capture list, a declaration) are fine: the guard takes it whole.
  int a = 2, b = 3;
  // 2 + 3 + 0 gives 5, so the lambda's own return value passes through the guard.
  EXPECT_EQ(QEN_GUARD([a, b] {
              int sum = a, unused = 0;
              return sum + b + unused;
            }),
            5);
  const ZRMTkCompatCtx ctx("here.cpp", 12);
  EXPECT_STREQ(ctx.GetFile(), "here.cpp");
  EXPECT_EQ(ctx.GetLine(), 12);
}
