// The framework's view of the report through its adapter, the reporter access, and the reported
// file checks that use both the reporter and the error log.
#include <gtest/gtest.h>

#include <string>

#include "QENDXFileServices.h"
#include "QENDXReporter.h"
#include "QENEExchangeReport.h"
#include "QENErrTool.h"
#include "QENExchangeErr.h"
#include "QENFakeFramework.h"
#include "QENReport.h"
#include "QENTestScopes.h"

namespace
{

using qentest::ComponentScope;
using qentest::FakeReporter;
using qentest::ScopedEnv;
using qentest::TempDir;

// The interface as framework code reaches it: from the implementation object, through the
// registered adapter.
QENIExchangeReport* FrameworkView()
{
  // The new object starts with the reference released below. Once the query has succeeded the
  // adapter keeps it alive, and the caller owns the returned interface and must release it.
  auto* impl = new QENEExchangeReport();
  QENIExchangeReport* report = nullptr;
  EXPECT_EQ(
      impl->QueryInterface(QENIExchangeReport::InterfaceId(), reinterpret_cast<void**>(&report)),
      S_OK);
  impl->Release(); // the adapter keeps the implementation
  return report;
}

class QENEExchangeReportTest : public ::testing::Test
{
protected:
  ScopedEnv _stats{"QENDXStats", std::nullopt};
  ScopedEnv _ktf{"QENDXKTFTools", std::nullopt};
  TempDir _dir{"xreport"};
  // The current report is a process-wide pointer, and a test may have aimed it at a report on its
  // own stack. Clearing it keeps the next test from reaching a destroyed object.
  void TearDown() override { SetStaticReport(nullptr); }
};

TEST_F(QENEExchangeReportTest, WithoutAReportBothOperationsDoNothing)
{
  SetStaticReport(nullptr);
  QENIExchangeReport* report = FrameworkView();
  ASSERT_NE(report, nullptr);
  EXPECT_EQ(report->PutMessageInReport("text"), S_OK);
  EXPECT_EQ(report->PutReportStatus("FACE", QENIExchangeReport::Transferred, 3), S_OK);
  report->Release();
}

TEST_F(QENEExchangeReportTest, MessagesAndStatusesReachTheCurrentReport)
{
  QENReport current;
  current.InitReport(QENUnicodeString((_dir / "run").c_str()), "/data/m.stp", "/out/m.QENPart");
  SetStaticReport(&current);
  // This status is static and outlives any single report, so it is set to a known value before the
  // statuses are added.
  QENReport::SetRawConversionStatus(-1);
  QENIExchangeReport* report = FrameworkView();
  EXPECT_EQ(report->PutMessageInReport("from the framework"), S_OK);
  struct Case
  {
    int status;
    std::int32_t code;
  };
  // Pairs of framework status and report code. Statuses 1 to 3 keep their number, 4 becomes 5 and
  // 5 becomes 6; whatever lies outside, such as 9 or -3, is counted under code 0 and not dropped.
  const Case cases[] = {{1, 1}, {2, 2}, {3, 3}, {4, 5}, {5, 6}, {0, 0}, {9, 0}, {-3, 0}};
  for (const Case& c : cases) {
    // Each status gets an element type of its own, such as "T4", so the count of 2 read back
    // cannot include elements from another row.
    std::string type(1, 'T');
    type += std::to_string(c.status);
    report->PutReportStatus(QENUnicodeString(type.c_str()),
                            static_cast<QENIExchangeReport::ExchangeStatus>(c.status), 2);
    EXPECT_EQ(current.GetReport(QENUnicodeString(type.c_str()), c.code), 2) << c.status;
  }
  report->Release();
  // Starts at a value that is not expected, to show that the call writes its result.
  std::int32_t status = 7;
  current.GetConversionStatus(status);
  EXPECT_EQ(status, 0) << "an out-of-size or failed element makes the conversion KO";
  current.FlushReport();
  EXPECT_NE(qentest::ReadFile((_dir / "run.rpt")).find("from the framework\n"), std::string::npos);

  // The adapter also comes from its exported factory; a null object gives none.
  EXPECT_EQ(CreateTIEQENIExchangeReportQENEExchangeReport(nullptr, nullptr), nullptr);
}

TEST(QENDXReporterTest, WithoutTheComponentEveryOperationFallsBack)
{
  // The reporter component is remembered across reporter objects, so it is forgotten first;
  // nothing is registered here, and each call has to return its failure value or an empty list.
  QENDXReporter::ForgetComponentForTest();
  auto* reporter = new QENDXReporter();
  QENError* error = nullptr;
  QENUnicodeString id;
  EXPECT_EQ(reporter->CreateInfo(error), E_FAIL);
  EXPECT_EQ(reporter->CreateInfo(id, QENErrorType_Error, "K", "T", 0), E_FAIL);
  EXPECT_EQ(reporter->CreateErrorInfo(id, QENErrorType_Error, "K", "T", 0), nullptr);
  EXPECT_EQ(reporter->CheckReport("x"), E_FAIL);
  EXPECT_TRUE(reporter->GetErrors(QENErrorType_Error).empty());
  reporter->Release();
}

TEST(QENDXReporterTest, TheFirstReporterFindsTheComponentAndLaterOnesShareIt)
{
  QENDXReporter::ForgetComponentForTest();
  QENVar<FakeReporter> fake = FakeReporter::Make();
  ComponentScope scope("QENExchangeReporter", QENBaseUnknown_var(fake.Get()));
  for (int i = 0; i < 3; ++i) {
    auto* reporter = new QENDXReporter();
    QENUnicodeString id;
    EXPECT_EQ(reporter->CreateInfo(id, QENErrorType_Warning, "Key", "text", 1), S_OK);
    EXPECT_EQ(reporter->CheckReport("check"), fake->CheckReport("check"));
    reporter->Release();
  }
  // Three reporters were made, but the component was created once: the later ones reuse what the
  // first one found.
  EXPECT_EQ(scope.InstantiationCount(), 1);
  ASSERT_GE(fake->Infos().size(), 3u);
  EXPECT_EQ(fake->Infos()[0].key, "Key");
  EXPECT_EQ(fake->Infos()[0].type, QENErrorType_Warning);
  // Done while the fake still exists, so that no later test is given this one.
  QENDXReporter::ForgetComponentForTest();
}

class QENDXReportedFileChecksTest : public ::testing::Test
{
protected:
  TempDir _dir{"checks"};
  QENVar<FakeReporter> _fake = FakeReporter::Make();
  // Forgetting before the test makes its count of created components start at zero; forgetting
  // after it keeps this fixture's fake out of other tests.
  void SetUp() override { QENDXReporter::ForgetComponentForTest(); }
  void TearDown() override { QENDXReporter::ForgetComponentForTest(); }
};

TEST_F(QENDXReportedFileChecksTest, FailedChecksReachTheReporterAndTheErrorLog)
{
  ComponentScope scope("QENExchangeReporter", QENBaseUnknown_var(_fake.Get()));
  const std::string readable = _dir / "model.stp";
  qentest::WriteFile(readable, "ISO-10303-21;");
  const QENUnicodeString text("caller text");

  // Valid and readable: no report, no reporter made.
  EXPECT_EQ(QENDXFileServices::IsAValidFileName(QENUnicodeString(readable.c_str()), text, true),
            S_OK);
  EXPECT_EQ(QENDXFileServices::IsAReadableFile(QENUnicodeString(readable.c_str()), text), S_OK);
  // The component is looked up only when there is something to report, so checks that pass cost no
  // creation.
  EXPECT_EQ(scope.InstantiationCount(), 0);
  EXPECT_TRUE(_fake->Infos().empty());

  // Unreadable and invalid, with the readability check: one report, PathERR_1001.
  const std::string missingAndInvalid = _dir / "no such*file?.stp";
  EXPECT_EQ(
      QENDXFileServices::IsAValidFileName(QENUnicodeString(missingAndInvalid.c_str()), text, true),
      E_FAIL);
  ASSERT_EQ(_fake->Infos().size(), 1u);
  EXPECT_EQ(_fake->Infos()[0].key, "PathERR_1001");
  EXPECT_EQ(_fake->Infos()[0].type, QENErrorType_Error);
  EXPECT_EQ(_fake->Infos()[0].text, "caller text");
  EXPECT_EQ(_fake->Infos()[0].flag, 0);

  // Invalid name only: PathERR_1021.
  EXPECT_EQ(
      QENDXFileServices::IsAValidFileName(QENUnicodeString(missingAndInvalid.c_str()), text, false),
      E_FAIL);
  ASSERT_EQ(_fake->Infos().size(), 2u);
  EXPECT_EQ(_fake->Infos()[1].key, "PathERR_1021");
}

TEST_F(QENDXReportedFileChecksTest, WithoutAnErrorLogTheReporterStillHearsOfIt)
{
  ComponentScope scope("QENExchangeReporter", QENBaseUnknown_var(_fake.Get()));
  // A precondition of this case: an error log left open by another test would mean that the
  // missing log is not what is being tested.
  ASSERT_EQ(GetExchangeErr(), nullptr);
  EXPECT_EQ(QENDXFileServices::IsAReadableFile(QENUnicodeString((_dir / "absent").c_str()),
                                               QENUnicodeString("t")),
            E_FAIL);
  ASSERT_EQ(_fake->Infos().size(), 1u);
  EXPECT_EQ(_fake->Infos()[0].key, "PathERR_1001");
}

TEST_F(QENDXReportedFileChecksTest, WithoutAReporterTheCheckStillFails)
{
  // No component is registered in this test, so the report has nowhere to go, yet the caller must
  // still get E_FAIL.
  EXPECT_EQ(QENDXFileServices::IsAReadableFile(QENUnicodeString((_dir / "absent").c_str()),
                                               QENUnicodeString("t")),
            E_FAIL);
}

} // namespace
