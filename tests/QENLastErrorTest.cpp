// The per-thread last error and the non-throwing error return.
#include <gtest/gtest.h>

#include <string>
#include <thread>

#include "QENInputError.h"
#include "QENLastError.h"

namespace
{

TEST(QENLastErrorTest, ReturnRecordsTheErrorAndGivesItsFailureCode)
{
  QENClearLastError();
  EXPECT_FALSE(QENGetLastError());
  EXPECT_EQ(QENGetLastErrorKind(), QENErrorKind_None);

  // The error must carry the line of the macro call, so that call has to stay directly below this
  // one.
  const int line = __LINE__ + 1;
  const HRESULT hr = QEN_RETURN_INPUT_ERROR("Cat", "Key", {"one", "two"});
  EXPECT_EQ(hr, E_FAIL);
  QENVar<QENError> e = QENGetLastError();
  ASSERT_TRUE(e);
  EXPECT_TRUE(e->IsAKindOf("QENInputError"));
  EXPECT_STREQ(e->GetNLSCatalog(), "Cat");
  EXPECT_STREQ(e->GetMsgKey(), "Key");
  ASSERT_EQ(e->GetNLSParameterCount(), 2);
  EXPECT_STREQ(e->GetNLSParameters()[1].ConvertToChar(), "two");
  // Only the file name is searched for, since __FILE__ may carry a directory that depends on the
  // build.
  EXPECT_NE(std::string(e->GetFile()).find("QENLastErrorTest.cpp"), std::string::npos);
  EXPECT_EQ(e->GetLine(), line);
  EXPECT_EQ(QENGetLastErrorKind(), QENErrorKind_Input);

  // The error's own failure code is given; a success code becomes E_FAIL.
  EXPECT_EQ(QENReturnInputError("Cat", "Other", {}, __FILE__, __LINE__, E_INVALIDARG),
            E_INVALIDARG);
  EXPECT_STREQ(QENGetLastError()->GetMsgKey(), "Other");
  EXPECT_STREQ(e->GetMsgKey(), "Key"); // the caller's reference keeps the earlier one
  // S_FALSE counts as success for an HRESULT, so it cannot be handed back as the result of an
  // error.
  QENError* plain = new QENError("Cat", "Plain", S_FALSE);
  EXPECT_EQ(QEN_RETURN_ERROR(plain, QENErrorKind_Error), E_FAIL);
  EXPECT_EQ(QENGetLastErrorKind(), QENErrorKind_Error);
  // A null error still returns a failure, but the error recorded before it stays, as the key
  // "Plain" shows.
  EXPECT_EQ(QEN_RETURN_ERROR(nullptr, QENErrorKind_Error), E_FAIL);
  EXPECT_STREQ(QENGetLastError()->GetMsgKey(), "Plain");

  QENClearLastError();
  EXPECT_FALSE(QENGetLastError());
  EXPECT_EQ(QENGetLastErrorKind(), QENErrorKind_None);
}

TEST(QENLastErrorConcurrent, EachThreadHasItsOwn)
{
  QENClearLastError();
  // Recorded before the thread starts, so a last error shared between threads would already be
  // seen by its first check.
  QEN_RETURN_INPUT_ERROR("Cat", "Main", {});
  std::thread other([] {
    EXPECT_FALSE(QENGetLastError());
    for (int i = 0; i < 1000; ++i) QEN_RETURN_INPUT_ERROR("Cat", "Other", {});
    EXPECT_STREQ(QENGetLastError()->GetMsgKey(), "Other");
  }); // its last error is released when it ends
  // This loop can overlap the one in the other thread; with shared storage either thread could end
  // up reading the other's key.
  for (int i = 0; i < 1000; ++i) QEN_RETURN_INPUT_ERROR("Cat", "Main", {});
  other.join();
  EXPECT_STREQ(QENGetLastError()->GetMsgKey(), "Main");
  QENClearLastError();
}

} // namespace
