// QENDXRangeServices: the range tables, the session range for every scale factor, the model-size
// check, the relimitation rules and the two option forms, the question and the one-time warning of
// the notification window, the banners in the error log (golden file), the instance's owner, and
// the filter lists.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "QENDXEnvironmentVariable.h"
#include "QENDXRangeServices.h"
#include "QENDXUnicodeString.h"
#include "QENErrTool.h"
#include "QENExchangeErr.h"
#include "QENFakeFramework.h"
#include "QENFakeNotifWindow.h"
#include "QENGolden.h"
#include "QENMath.h"
#include "QENTestScopes.h"

namespace
{

using namespace DXRange;
using qentest::ComponentScope;
using qentest::FakeNotifWindow;

// The name under which the tests register their window. It has to match the one the range services
// instantiate, or no message would reach the fake.
constexpr const char* kWindow = "QENDxCreateNotifWindow";
// Infinity serves as the marker, so plus infinity cannot be tested as a scale factor. Minus
// infinity is a different value and can.
constexpr double kNoScale = std::numeric_limits<double>::infinity(); // leave the setting unset

// The valid ranges run from Default, 0, to Small, 4, so 5 is the first value past the end.
const RangeValue kBadRanges[] = {static_cast<RangeValue>(5), static_cast<RangeValue>(-1),
                                 static_cast<RangeValue>(1000)};

// Every test starts with no geometric scale setting, no instance and no window.
class QENDXRangeServicesTest : public ::testing::Test
{
protected:
  // The scale setting belongs to the process and not to an instance, so a value left by an earlier
  // test would change the session range here.
  void SetUp() override { QENResetGeometricScaleSetting(); }
  void TearDown() override
  {
    QENResetGeometricScaleSetting();
    DeleteAnyInstance();
  }
  static void Scale(double factor)
  {
    // NaN compares unequal to everything, so it takes the else branch and is really set as a
    // factor.
    if (factor == kNoScale)
      QENResetGeometricScaleSetting();
    else
      QENSetGeometricScaleSetting(factor);
  }
  // DeleteInstance acts only for the creator's code, whichever it was.
  static void DeleteAnyInstance()
  {
    // The 256 values cover each possible owner code. The counter is an int because an unsigned
    // char is always below 256 and the loop would never end. By the time TearDown runs this, a
    // window registered inside the test body is gone, so a warning still pending reaches no fake
    // window.
    for (int owner = 0; owner < 256; ++owner)
      QENDXRangeServices::DeleteInstance(static_cast<unsigned char>(owner));
  }
};

// ---- tables ----------------------------------------------------------------------------------

TEST_F(QENDXRangeServicesTest, RangeTables)
{
  struct Case
  {
    RangeValue range;
    double factor;
    const char* name;
    const char* banner;
  };
  const Case cases[] = {
      {Default, -1.0, "", " **************** D E F A U L T   R A N G E ***************** "},
      {Normal, 1.0, "Normal range (models up to 1 km)",
       " ***************** N O R M A L   R A N G E ****************** "},
      {Large, 100.0, "Large range (models up to 100 km)",
       " ***************** L A R G E   R A N G E ******************** "},
      {ExtraLarge, 10000.0, "Extra large range (models up to 10,000 km)",
       " ************ E X T R A   L A R G E   R A N G E ************* "},
      {Small, 0.01, "Small range (models up to 10 m)",
       " ****************** S M A L L   R A N G E ******************* "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.range);
    // The start values, 0.0 and "x", occur in no row of the table, so an output that was not
    // written fails the comparison.
    double factor = 0.0;
    QENUnicodeString name("x"), banner("x");
    EXPECT_EQ(QENDXRangeServices::GetScaleFactor(c.range, factor), S_OK);
    EXPECT_EQ(QENDXRangeServices::GetDisplayName(c.range, name), S_OK);
    EXPECT_EQ(QENDXRangeServices::GetBanner(c.range, banner), S_OK);
    EXPECT_EQ(factor, c.factor);
    EXPECT_EQ(name.Bytes(), c.name);
    EXPECT_EQ(banner.Bytes(), c.banner);
    // The banners share one length, so they line up under each other in the log.
    EXPECT_EQ(banner.Bytes().size(), 62u);
  }
  for (const RangeValue bad : kBadRanges) {
    SCOPED_TRACE(static_cast<int>(bad));
    // For a bad range the outputs must keep what the caller put in them, here 3.0 and "x".
    double factor = 3.0;
    QENUnicodeString name("x"), banner("x");
    EXPECT_EQ(QENDXRangeServices::GetScaleFactor(bad, factor), E_INVALIDARG);
    EXPECT_EQ(QENDXRangeServices::GetDisplayName(bad, name), E_INVALIDARG);
    EXPECT_EQ(QENDXRangeServices::GetBanner(bad, banner), E_INVALIDARG);
    EXPECT_EQ(factor, 3.0);
    EXPECT_EQ(name.Bytes(), "x");
    EXPECT_EQ(banner.Bytes(), "x");
  }
}

TEST_F(QENDXRangeServicesTest, SessionRangeForEveryScaleFactor)
{
  struct Case
  {
    double factor;
    RangeValue range;
  };
  // Five factors have a meaning, -1 among them for Default, and any other value falls back to
  // Default. No tolerance is applied: 0.010000000000000002 is only a hair above 0.01 and is
  // already not Small. NaN equals no factor and so ends up as Default too.
  const Case cases[] = {
      {kNoScale, Default},
      {-1.0, Default},
      {1.0, Normal},
      {100.0, Large},
      {10000.0, ExtraLarge},
      {0.01, Small},
      {50.0, Default},
      {0.0, Default},
      {-100.0, Default},
      {1.0000000001, Default}, // equality is exact
      {0.010000000000000002, Default},
      {std::numeric_limits<double>::quiet_NaN(), Default},
      {std::numeric_limits<double>::infinity() * -1, Default},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.factor);
    // Each row replaces the factor of the row before, so the order of the rows does not matter.
    Scale(c.factor);
    EXPECT_EQ(QENDXRangeServices::GetSessionRange(), c.range);
  }
  Scale(100.0); // read afresh by every call: nothing cached
  EXPECT_EQ(QENDXRangeServices::GetSessionRange(), Large);
  Scale(kNoScale);
  EXPECT_EQ(QENDXRangeServices::GetSessionRange(), Default);
}

TEST_F(QENDXRangeServicesTest, ModelSizeOfTheSessionRange)
{
  struct Case
  {
    double factor;
    double value;
    bool fits;
  };
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  // The limit is the scale factor times 1e6 and is itself allowed: with factor 100, 1e8 fits and
  // 1.0000001e8 does not. Only values above the limit are refused, so -1e12 fits, as no absolute
  // value is taken, and so does NaN. A small session, an unset scale and an unknown factor set no
  // limit; with 0.01 even infinity fits.
  const Case cases[] = {
      {1.0, 1e6, true},
      {1.0, 1000000.5, false},
      {1.0, -1e12, true},
      {1.0, nan, true},
      {1.0, inf, false},
      {100.0, 1e8, true},
      {100.0, 1.0000001e8, false},
      {10000.0, 1e10, true},
      {10000.0, 1.00001e10, false},
      {0.01, 1e12, true},
      {0.01, inf, true},
      {kNoScale, 1e300, true},
      {50.0, 1e300, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.factor) + " / " + std::to_string(c.value));
    Scale(c.factor);
    EXPECT_EQ(QENDXRangeServices::IsBBMaxCenterInSessionRange(c.value), c.fits);
  }
}

// ---- relimitation and options ------------------------------------------------------------------

TEST_F(QENDXRangeServicesTest, RelimitRangeDependsOnTheSessionRangeOnly)
{
  // For each limitation, the out given for in = ExtraLarge (3) under the session ranges 0..4.
  struct Case
  {
    const char* limitation;
    RangeValue out[5];
  };
  // Each column is a session range. For Support_OnlyLarge, default, normal and large sessions keep
  // the incoming ExtraLarge, an extra large session gives Large and a small one gives Normal. An
  // ExtraLarge in the table can mean either that the input was kept or that the rule chose it, as
  // for Support_OnlyExtraLarge in a large session.
  const Case cases[] = {
      {"Support_All", {ExtraLarge, ExtraLarge, ExtraLarge, ExtraLarge, ExtraLarge}},
      {"Support_OnlySmallOrLarge", {ExtraLarge, ExtraLarge, ExtraLarge, Large, ExtraLarge}},
      {"Support_OnlyExtraLarge", {ExtraLarge, ExtraLarge, ExtraLarge, ExtraLarge, Normal}},
      {"Support_OnlyLargeOrExtraLarge", {ExtraLarge, ExtraLarge, ExtraLarge, ExtraLarge, Normal}},
      {"Support_OnlySmall", {ExtraLarge, ExtraLarge, Normal, Normal, ExtraLarge}},
      {"Support_OnlyLarge", {ExtraLarge, ExtraLarge, ExtraLarge, Large, Normal}},
  };
  // The position must equal the numeric value of the range the factor stands for, since s selects
  // both the factor and the expected column. That is why 0.01, for Small, comes last.
  const double factors[5] = {kNoScale, 1.0, 100.0, 10000.0, 0.01};
  for (const Case& c : cases) {
    for (int s = 0; s < 5; ++s) {
      SCOPED_TRACE(std::string(c.limitation) + ", session " + std::to_string(s));
      Scale(factors[s]);
      const RangeValue in = ExtraLarge;
      // No cell of the table expects Default, so an out that was never written is noticed.
      RangeValue out = Default;
      EXPECT_EQ(QENDXRangeServices::RelimitRange(QENUnicodeString(c.limitation), in, out), S_OK);
      EXPECT_EQ(out, c.out[s]);
    }
  }
  // Support_OnlyExtraLarge moves a large session to extra large whatever in is.
  Scale(100.0);
  RangeValue out = Default;
  // With ExtraLarge as input the result would look the same whether it was moved or merely copied.
  // Small tells the two apart.
  const RangeValue small = Small;
  EXPECT_EQ(
      QENDXRangeServices::RelimitRange(QENUnicodeString("Support_OnlyExtraLarge"), small, out),
      S_OK);
  EXPECT_EQ(out, ExtraLarge);
}

TEST_F(QENDXRangeServicesTest, RelimitRangeRefusesUnknownLimitationsAndBadRanges)
{
  Scale(0.01);
  // Limitations are matched in full and by case: a lower-case letter, a trailing space or a
  // shortened name is enough to be refused, and so is a value that belongs to the mode option.
  for (const char* text :
       {"", "Support_all", "Support_All ", "Support_OnlyLargeOrExtra", "Unsupport_NormalRange"})
  {
    SCOPED_TRACE(text);
    const RangeValue in = ExtraLarge;
    RangeValue out = Default;
    EXPECT_EQ(QENDXRangeServices::RelimitRange(QENUnicodeString(text), in, out), E_FAIL);
    EXPECT_EQ(out, ExtraLarge); // out = in
  }
  // A bad input is refused before out is written. An unknown limitation, in contrast, fails only
  // after in has been copied to out.
  for (const RangeValue bad : kBadRanges) {
    RangeValue out = Large;
    EXPECT_EQ(QENDXRangeServices::RelimitRange(QENUnicodeString("Support_All"), bad, out), E_FAIL);
    EXPECT_EQ(out, Large); // unchanged
  }
}

// List({}) gives an empty list, which the table below uses for a call without options.
QENListValQENUnicodeString List(std::initializer_list<const char*> texts)
{
  QENListValQENUnicodeString list;
  for (const char* t : texts) list.Append(QENUnicodeString(t));
  return list;
}

TEST_F(QENDXRangeServicesTest, RangeFromTheTranslatorOptions)
{
  // names and values are parallel: the value at a position belongs to the name at the same
  // position, and the pairs may come in either order.
  struct Case
  {
    const char* what;
    double factor;
    QENListValQENUnicodeString names, values;
    // The two forms differ in what a failure leaves behind. Without a usable mode option the plain
    // form keeps the caller's Small, while the session form gives the session range, Normal at
    // factor 1. With an output choice whose limitation is missing or unknown, the plain form gives
    // Default.
    HRESULT result;
    RangeValue out; // of GetRangeRelimitedToZUZIOptionsLimit, starting from Small
    HRESULT sessionResult;
    RangeValue sessionOut; // of GetSessionRangeRelimitedToZUZIOptionsLimit, starting from Small
  };
  const char* mode = "eXtremeRangeMode";
  const char* limit = "eXtremeRangeLimitation";
  // In the fixed mode row the session is Small and the mode asks for ExtraLarge. The plain form
  // returns ExtraLarge and ignores the limitation; the session form applies Support_OnlyLarge,
  // which turns a small session into Normal. In the row where the limitation moves the session,
  // the session is ExtraLarge and Support_OnlyLarge lowers it to Large in both forms.
  const Case cases[] = {
      {"extra large mode", 1.0, List({mode}), List({"Support_ExtraLargeRange"}), S_OK, ExtraLarge,
       S_OK, ExtraLarge},
      {"small mode", 1.0, List({mode}), List({"Support_SmallRange"}), S_OK, Small, S_OK, Small},
      {"large mode", 1.0, List({mode}), List({"Support_LargeRange"}), S_OK, Large, S_OK, Large},
      {"normal mode", 1.0, List({mode}), List({"Unsupport_NormalRange"}), S_OK, Normal, S_OK,
       Normal},
      {"fixed mode: the limitation applies to the session form only", 0.01, List({mode, limit}),
       List({"Support_ExtraLargeRange", "Support_OnlyLarge"}), S_OK, ExtraLarge, S_OK, Normal},
      {"output choice without limitation", 100.0, List({mode}), List({"Support_OutputChoice"}),
       E_FAIL, Default, S_OK, Large},
      {"output choice, limitation keeps the session", 100.0, List({limit, mode}),
       List({"Support_All", "Support_OutputChoice"}), S_OK, Default, S_OK, Large},
      {"output choice, limitation moves the session", 10000.0, List({mode, limit}),
       List({"Support_OutputChoice", "Support_OnlyLarge"}), S_OK, Large, S_OK, Large},
      {"output choice, unknown limitation", 0.01, List({mode, limit}),
       List({"Support_OutputChoice", "Support_Nothing"}), E_FAIL, Default, E_FAIL, Small},
      {"no mode option", 1.0, List({limit, "eXtremeRange"}), List({"Support_All", "x"}), E_FAIL,
       Small, E_FAIL, Normal},
      {"no options at all", 1.0, List({}), List({}), E_FAIL, Small, E_FAIL, Normal},
      {"unknown mode value", 1.0, List({mode}), List({"support_largerange"}), E_FAIL, Small, E_FAIL,
       Normal},
      {"names matched in full", 1.0, List({"eXtremeRangeMode ", mode}),
       List({"Support_SmallRange", "Support_LargeRange"}), S_OK, Large, S_OK, Large},
      {"unknown options are ignored", 1.0, List({"Units", mode, "Tolerance"}),
       List({"mm", "Support_LargeRange", "0.001"}), S_OK, Large, S_OK, Large},
      {"the first mode option counts", 1.0, List({mode, mode}),
       List({"Support_LargeRange", "Support_SmallRange"}), S_OK, Large, S_OK, Large},
      {"more names than values", 1.0, List({limit, mode}), List({"Support_All"}), E_INVALIDARG,
       Small, E_INVALIDARG, Normal},
      {"more values than names", 1.0, List({mode}), List({"Support_LargeRange", "x"}), E_INVALIDARG,
       Small, E_INVALIDARG, Normal},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Scale(c.factor);
    // Both forms get their own variable, so the result of the first cannot feed the second.
    RangeValue out = Small;
    EXPECT_EQ(QENDXRangeServices::GetRangeRelimitedToZUZIOptionsLimit(c.names, c.values, out),
              c.result);
    EXPECT_EQ(out, c.out);
    RangeValue sessionOut = Small;
    EXPECT_EQ(QENDXRangeServices::GetSessionRangeRelimitedToZUZIOptionsLimit(c.names, c.values,
                                                                             sessionOut),
              c.sessionResult);
    EXPECT_EQ(sessionOut, c.sessionOut);
  }
}

// ---- the question before processing another range -----------------------------------------------

TEST_F(QENDXRangeServicesTest, CheckRangeProcessingAsksOnlyForAnotherRange)
{
  auto window = FakeNotifWindow::Make();
  ComponentScope scope(kWindow, window);
  Scale(1.0);
  for (RangeValue range : {Default, Normal}) { // the default range, the session's own range
    EXPECT_EQ(QENDXRangeServices::CheckRangeProcessing(range), S_OK);
  }
  for (RangeValue bad : kBadRanges)
    EXPECT_EQ(QENDXRangeServices::CheckRangeProcessing(bad), E_INVALIDARG);
  EXPECT_TRUE(window->Messages().empty());
  // Not even the window component is created when there is nothing to ask, whether the range is
  // acceptable or invalid.
  EXPECT_EQ(scope.InstantiationCount(), 0);

  struct Case
  {
    std::optional<std::uint16_t> answer;
    HRESULT result;
  };
  // Only the answer 0 stops the processing, with S_FALSE. The answers 1 and 2, and a window that
  // gives no answer, let it go on.
  const Case cases[] = {{0, S_FALSE}, {1, S_OK}, {std::nullopt, S_OK}, {2, S_OK}};
  for (const Case& c : cases) {
    window->SetAnswer(c.answer);
    RangeValue range = Large;
    EXPECT_EQ(QENDXRangeServices::CheckRangeProcessing(range), c.result);
    // A refusal is reported through the result alone; the range passed in is not changed.
    EXPECT_EQ(range, Large);
  }
  // Four calls give four messages: an earlier answer is not remembered, so the question is put
  // again each time.
  ASSERT_EQ(window->Messages().size(), 4u);
  const FakeNotifWindow::Message& m = window->Messages()[0];
  EXPECT_EQ(m.number, 140);
  // The texts carry the session's range first and the requested one second; the second set of
  // texts names the requested range only.
  EXPECT_EQ(m.texts, (std::vector<std::string>{"Normal range (models up to 1 km)",
                                               "Large range (models up to 100 km)"}));
  EXPECT_EQ(m.otherTexts, (std::vector<std::string>{"Large range (models up to 100 km)"}));
  EXPECT_EQ(window->GetRefCount(), 2u); // ours and the component's: each window released after use

  // Without a session scale, the session's name is empty.
  Scale(kNoScale);
  RangeValue small = Small;
  window->SetAnswer(std::nullopt);
  EXPECT_EQ(QENDXRangeServices::CheckRangeProcessing(small), S_OK);
  EXPECT_EQ(window->Messages().back().texts,
            (std::vector<std::string>{"", "Small range (models up to 10 m)"}));
}

TEST_F(QENDXRangeServicesTest, WithoutANotificationWindowNothingIsAsked)
{
  Scale(1.0);
  RangeValue range = ExtraLarge;
  // With no window there is nobody to ask, and the processing goes on as if the user had agreed.
  EXPECT_EQ(QENDXRangeServices::CheckRangeProcessing(range), S_OK);
  // A component that does not serve the window interface counts as missing too.
  ComponentScope scope(kWindow, qentest::FakeReporter::Make());
  EXPECT_EQ(QENDXRangeServices::CheckRangeProcessing(range), S_OK);
  // The component was created once and then dropped because it lacks the interface, so this call
  // fails at a later step than the one before it, with the same S_OK.
  EXPECT_EQ(scope.InstantiationCount(), 1);
}

// ---- the out-of-model-size warning -------------------------------------------------------------

TEST_F(QENDXRangeServicesTest, TheOutOfModelSizeWarningIsShownOncePerRun)
{
  auto window = FakeNotifWindow::Make();
  ComponentScope scope(kWindow, window);
  QENDXRangeServices* services = QENDXRangeServices::GetInstance(7);
  EXPECT_EQ(services->DisplayMessage_All(), S_OK); // nothing pending
  EXPECT_TRUE(window->Warnings().empty());

  // This only marks the warning as pending; the window sees it when DisplayMessage_All runs.
  services->SetImportOutOfModelSize();
  EXPECT_EQ(services->DisplayMessage_All(), S_OK);
  EXPECT_EQ(window->Warnings(), (std::vector<int>{0}));
  EXPECT_TRUE(services->IsOutOfModelSizeWarningShown());
  EXPECT_EQ(services->DisplayMessage_All(), S_OK);
  // Marking it again does not bring the warning back, because the flag saying it was shown stays
  // set for the life of the instance.
  services->SetImportOutOfModelSize(); // a second model out of size in the same run
  EXPECT_EQ(services->DisplayMessage_All(), S_OK);
  QENDXRangeServices::DeleteInstance(7);
  // Deletion shows a warning that is still pending. This one was already shown, so the count stays
  // at 1.
  EXPECT_EQ(window->Warnings().size(), 1u);
  EXPECT_EQ(window->GetRefCount(), 2u); // ours and the component's
}

TEST_F(QENDXRangeServicesTest, DeletingTheInstanceShowsAPendingWarning)
{
  auto window = FakeNotifWindow::Make();
  ComponentScope scope(kWindow, window);
  QENDXRangeServices::GetInstance(3)->SetImportOutOfModelSize();
  EXPECT_TRUE(window->Warnings().empty());
  // The scope must still be active here, as the window is looked up during the deletion.
  QENDXRangeServices::DeleteInstance(3);
  EXPECT_EQ(window->Warnings(), (std::vector<int>{0}));
}

TEST_F(QENDXRangeServicesTest, AWarningThatFoundNoWindowIsStillPending)
{
  QENDXRangeServices* services = QENDXRangeServices::GetInstance(1);
  services->SetImportOutOfModelSize();
  // The result is S_OK although nothing could be shown. Only the shown flag tells the difference,
  // and since it stays false the next call tries again.
  EXPECT_EQ(services->DisplayMessage_All(), S_OK);
  EXPECT_FALSE(services->IsOutOfModelSizeWarningShown());

  auto window = FakeNotifWindow::Make();
  ComponentScope scope(kWindow, window);
  EXPECT_EQ(services->DisplayMessage_All(), S_OK);
  EXPECT_EQ(window->Warnings().size(), 1u);
  // The direct form looks at no flag.
  EXPECT_EQ(services->DisplayMessage_ImportOutOfModelSize(), S_OK);
  // The warning appears a second time although the shown flag is already set. The deletion that
  // follows respects the flag and adds no third one.
  EXPECT_EQ(window->Warnings().size(), 2u);
  QENDXRangeServices::DeleteInstance(1);
  EXPECT_EQ(window->Warnings().size(), 2u);
}

// ---- the instance ------------------------------------------------------------------------------

TEST_F(QENDXRangeServicesTest, OnlyTheOwnerDeletesTheInstance)
{
  // The instance is created by this call, so 5 becomes the owner code. Codes passed by later
  // callers do not change that.
  QENDXRangeServices* first = QENDXRangeServices::GetInstance(5);
  ASSERT_NE(first, nullptr);
  EXPECT_FALSE(first->IsImportOutOfModelSize());
  EXPECT_FALSE(first->IsOutOfModelSizeWarningShown());
  EXPECT_TRUE(first->IsAKindOf("QENDXRangeServices"));
  EXPECT_EQ(QENDXRangeServices::GetInstance(9), first); // another owner: the same instance
  first->AddCurveFilter(4);
  QENDXRangeServices::DeleteInstance(9);
  EXPECT_EQ(QENDXRangeServices::GetInstance(0), first); // still alive, filters kept
  EXPECT_EQ(first->IsCurveToBeFiltered(4), 1);
  QENDXRangeServices::DeleteInstance(5);
  QENDXRangeServices::DeleteInstance(5); // nothing left: no effect
  QENDXRangeServices* second = QENDXRangeServices::GetInstance(2);
  // The filter added to the first instance is gone, which shows that the deletion with code 5
  // really took effect.
  EXPECT_EQ(second->IsCurveToBeFiltered(4), 0); // a fresh instance
  QENDXRangeServices::DeleteInstance(2);

  const QENMetaClass* meta = QENMetaClass::Find("QENDXRangeServices");
  ASSERT_NE(meta, nullptr);
  EXPECT_STREQ(meta->GetModuleName(), "KorvaneServices");
  // The class is known by name but cannot be made through its metaclass; the instance comes from
  // GetInstance, which also records the owner.
  EXPECT_EQ(meta->CreateInstance(), nullptr);
}

TEST_F(QENDXRangeServicesTest, FilterLists)
{
  QENDXRangeServices* s = QENDXRangeServices::GetInstance(1);
  EXPECT_EQ(s->IsSurfaceToBeFiltered(5), 0); // no list yet
  EXPECT_EQ(s->IsCurveToBeFiltered(5), 0);
  s->AddCurveFilter(5);
  // Adding a kind twice does no harm to the lookup, which still answers 1.
  s->AddCurveFilter(5); // appended again
  s->AddSurfaceFilter(-8);
  struct Case
  {
    int kind, geometry;
    unsigned char filtered;
  };
  // Geometry 1 looks in the curve list and 2 in the surface list; other numbers, such as 0, 3 or
  // -2, give 0. So 5, added as a curve only, is filtered for 1 and not for 2, while -8 is the
  // other way round.
  const Case cases[] = {{5, 1, 1}, {5, 2, 0}, {-8, 2, 1},  {-8, 1, 0},
                        {5, 0, 0}, {5, 3, 0}, {-8, -2, 0}, {6, 1, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.kind) + " / " + std::to_string(c.geometry));
    EXPECT_EQ(s->IsGeomToBeFiltered(c.kind, c.geometry), c.filtered);
  }
  // The two lists are independent, so the same kind may stand in both.
  s->AddSurfaceFilter(5);
  EXPECT_EQ(s->IsGeomToBeFiltered(5, 2), 1);
  s->SetFullLargeMode(); // no effect
  // One call empties both lists. It may be repeated on empty lists, and filters can be added again
  // afterwards.
  s->ClearListForFilters();
  EXPECT_EQ(s->IsGeomToBeFiltered(5, 1), 0);
  EXPECT_EQ(s->IsGeomToBeFiltered(-8, 2), 0);
  s->ClearListForFilters();
  s->AddSurfaceFilter(1);
  EXPECT_EQ(s->IsSurfaceToBeFiltered(1), 1);
}

// ---- the banner in the error log ---------------------------------------------------------------

// The error log at a level given through the library's environment cache, made the process-wide
// log; the cache forgets the level again at scope end.
class QENDXRangeServicesTraceTest : public QENDXRangeServicesTest
{
protected:
  struct ForgetLevel
  {
    ~ForgetLevel() { QENDXEnvironmentVariable::ForgetAbout(QENDXUnicodeString("QENDXErrLevel")); }
  };
  // Declared before _level and therefore destroyed after it: the environment variable is restored
  // first and the cached level dropped last, so the next reader picks up the restored value.
  ForgetLevel _forget;
  // Optional because the level is known only when OpenLog is called.
  std::optional<qentest::ScopedEnv> _level;
  qentest::TempDir _dir{"range"};

  // The path has no extension; CloseLog reads the file with ".err" added.
  std::string Base() const { return _dir / "ranges"; }
  void OpenLog(const char* level)
  {
    _level.emplace("QENDXErrLevel", level);
    // A level cached earlier would hide the value just set, so it has to be forgotten before the
    // log is opened.
    QENDXEnvironmentVariable::ForgetAbout(QENDXUnicodeString("QENDXErrLevel"));
    auto* err = new QENExchangeErr;
    SetExchangeErr(err);
    err->InitErr(QENUnicodeString(Base().c_str()), QENUnicodeString(), QENUnicodeString());
    // A failed ASSERT leaves this function only; the test that called it carries on.
    ASSERT_TRUE(err->IsOpen());
  }
  std::string CloseLog()
  {
    // The log is closed before the file is read, so that text still buffered is in it.
    GetExchangeErr()->CloseErr();
    DeleteInstanceExchangeErr();
    std::string text = qentest::ReadFile(Base() + ".err");
    // The temporary directory is replaced by a fixed word, as its path would otherwise make the
    // golden comparison depend on where the test ran.
    qentest::ReplaceAll(text, _dir.Path().string(), "@DIR@");
    return text;
  }
  void TearDown() override
  {
    // This removes the log of a test that stopped before CloseLog. After a normal CloseLog it runs
    // a second time with no log left.
    DeleteInstanceExchangeErr();
    QENDXRangeServicesTest::TearDown();
  }
};

TEST_F(QENDXRangeServicesTraceTest, BannersMatchGolden)
{
  OpenLog("1");
  // The golden file fixes the order of the banners, so this sequence must change together with it.
  for (const RangeValue r : {Default, Normal, Large, ExtraLarge, Small})
    QENDXRangeServices::PrintTrace(r);
  for (const RangeValue bad : kBadRanges) QENDXRangeServices::PrintTrace(bad);
  EXPECT_TRUE(qentest::MatchesGolden("err/range_banners.err", CloseLog()));
}

TEST_F(QENDXRangeServicesTraceTest, NoBannerAtClientLevelOrWithoutALog)
{
  QENDXRangeServices::PrintTrace(Large); // no error log: nothing, no crash
  OpenLog("0");
  QENDXRangeServices::PrintTrace(Large);
  const std::string text = CloseLog();
  // The spaced word occurs in the banner of each of the five ranges, so the search would find any
  // of them and not just the one for Large.
  EXPECT_EQ(text.find("R A N G E"), std::string::npos) << text;
}

} // namespace
