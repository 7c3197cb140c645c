// QENDXCompositesVPEntity: the properties each entity type carries, setting, completing and
// filling values, and the three comparison lines in the report (golden file).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "QENDXCompositesVPEntity.h"
#include "QENErrTool.h"
#include "QENFakeValidationProperties.h"
#include "QENGolden.h"
#include "QENReport.h"
#include "QENTestScopes.h"

namespace
{

using qentest::ScopedEnv;
using qentest::TempDir;

// In the order of their codes, 1 to 6, which the tables below use as plain numbers.
constexpr NameProperty kAllProperties[] = {CompositesNbTab,  CompositesNbSeq, CompositesNbPly,
                                           CompositesNbCore, CompositesNbMat, CompositesNbPlyPiece};

// Takes a plain number so that types such as the 7 and -1 below, which carry nothing, can be made
// too.
QENVar<QENDXCompositesVPEntity> MakeEntity(std::int32_t type)
{
  QENVar<QENDXCompositesVPEntity> e;
  e.Attach(new QENDXCompositesVPEntity(static_cast<QENCompositesVPEntityType>(type)));
  return e;
}

// Tries each of the six properties on a new entity of each type. A carried property starts at -1
// and incomplete, and takes a value; one that is not carried refuses the calls made here. The
// error differs by call: values are refused with E_INVALIDARG, the complete flag with E_FAIL.
TEST(QENDXCompositesVPEntity, EachTypeCarriesItsProperties)
{
  struct Case
  {
    std::int32_t type;
    std::vector<int> carried;
  };
  const Case cases[] = {
      {0, {1, 2, 3, 4, 5}}, {1, {2, 3, 4, 5}}, {2, {3}}, {3, {6}}, {7, {}}, {-1, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("type " + std::to_string(c.type));
    auto e = MakeEntity(c.type);
    EXPECT_EQ(e->GetEntityType(), c.type);
    for (const NameProperty p : kAllProperties) {
      SCOPED_TRACE("property " + std::to_string(p));
      const bool carried = std::find(c.carried.begin(), c.carried.end(), p) != c.carried.end();
      // A fresh entity gives neither 99 nor true, so these start values show whether a refused
      // call left its output argument alone.
      int value = 99;
      bool complete = true;
      if (carried) {
        EXPECT_EQ(e->GetValue(p, value), S_OK);
        EXPECT_EQ(value, -1); // never set
        EXPECT_EQ(e->GetComplete(p, complete), S_OK);
        EXPECT_FALSE(complete);
        EXPECT_EQ(e->SetValue(p, 12), S_OK);
        EXPECT_EQ(e->GetValue(p, value), S_OK);
        EXPECT_EQ(value, 12);
      } else {
        EXPECT_EQ(e->SetValue(p, 12), E_INVALIDARG);
        EXPECT_EQ(e->SetValue(p, 12.0), E_INVALIDARG);
        EXPECT_EQ(e->GetValue(p, value), E_INVALIDARG);
        EXPECT_EQ(value, 99);
        EXPECT_EQ(e->SetComplete(p, true), E_FAIL);
        EXPECT_EQ(e->GetComplete(p, complete), E_FAIL);
        EXPECT_TRUE(complete);
      }
    }
    // Codes outside the six are carried by nobody.
    int value = 0;
    EXPECT_EQ(e->GetValue(static_cast<NameProperty>(0), value), E_INVALIDARG);
    EXPECT_EQ(e->SetValue(static_cast<NameProperty>(-3), 1), E_INVALIDARG);
  }
}

// Completing a property locks its value against both the int and the double overload, with E_FAIL
// rather than the E_INVALIDARG of a property that is not carried. Reading still works, and
// clearing the flag lifts the lock.
TEST(QENDXCompositesVPEntity, ACompleteValueCanNoLongerBeSet)
{
  auto e = MakeEntity(CompositesVPSequence);
  ASSERT_EQ(e->SetValue(CompositesNbPly, 11), S_OK);
  ASSERT_EQ(e->SetComplete(CompositesNbPly, true), S_OK);
  EXPECT_EQ(e->SetValue(CompositesNbPly, 12), E_FAIL);
  EXPECT_EQ(e->SetValue(CompositesNbPly, 12.0), E_FAIL);
  int value = 0;
  EXPECT_EQ(e->GetValue(CompositesNbPly, value), S_OK);
  EXPECT_EQ(value, 11);
  // Completion can be taken back, and the value set again.
  ASSERT_EQ(e->SetComplete(CompositesNbPly, false), S_OK);
  EXPECT_EQ(e->SetValue(CompositesNbPly, 12), S_OK);
}

// The range is judged on the truncated number: 2147483647.9 becomes 2147483647 and fits, while
// 2147483648.0 is one too large and is refused. The refusal has to come before the conversion,
// since converting an out-of-range double or a NaN to int is undefined in C++.
TEST(QENDXCompositesVPEntity, DoubleValuesAreTruncatedTowardZeroAndNonNumbersRefused)
{
  struct Case
  {
    double in;
    HRESULT result;
    int stored; // the value after the call (starting from 5)
  };
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  const Case cases[] = {
      {7.9, S_OK, 7},
      {-7.9, S_OK, -7},
      {0.999, S_OK, 0},
      {2147483647.9, S_OK, 2147483647},
      {-2147483648.5, S_OK, std::numeric_limits<int>::min()},
      {2147483648.0, E_INVALIDARG, 5},
      {-2147483649.0, E_INVALIDARG, 5},
      {1e300, E_INVALIDARG, 5},
      {inf, E_INVALIDARG, 5},
      {-inf, E_INVALIDARG, 5},
      {nan, E_INVALIDARG, 5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.in);
    auto e = MakeEntity(CompositesVPSequence);
    ASSERT_EQ(e->SetValue(CompositesNbPly, 5), S_OK);
    EXPECT_EQ(e->SetValue(CompositesNbPly, c.in), c.result);
    int value = 0;
    EXPECT_EQ(e->GetValue(CompositesNbPly, value), S_OK);
    EXPECT_EQ(value, c.stored);
  }
}

// Reading as a double, and the triple and list forms, answer E_NOTIMPL even for a property the
// entity carries, and the stored count stays at 4. Setting from a single double is not among these
// forms: it stores the truncated number.
TEST(QENDXCompositesVPEntity, OtherValueFormsAreNotImplementedAndChangeNothing)
{
  auto e = MakeEntity(CompositesVPSequence);
  ASSERT_EQ(e->SetValue(CompositesNbPly, 4), S_OK);
  double d = 1.5, x = 1, y = 2, z = 3;
  std::vector<double> doubles{1.0};
  std::vector<QENUnicodeString> texts{QENUnicodeString("a")};
  EXPECT_EQ(e->GetValue(CompositesNbPly, d), E_NOTIMPL);
  EXPECT_EQ(e->GetValue(CompositesNbPly, x, y, z), E_NOTIMPL);
  EXPECT_EQ(e->GetValue(CompositesNbPly, doubles), E_NOTIMPL);
  EXPECT_EQ(e->GetValue(CompositesNbPly, texts), E_NOTIMPL);
  EXPECT_EQ(e->SetValue(CompositesNbPly, 1.0, 2.0, 3.0), E_NOTIMPL);
  EXPECT_EQ(e->SetValue(CompositesNbPly, std::vector<double>{9.0}), E_NOTIMPL);
  EXPECT_EQ(e->SetValue(CompositesNbPly, std::vector<QENUnicodeString>{}), E_NOTIMPL);
  EXPECT_EQ(d, 1.5);
  EXPECT_EQ(doubles.size(), 1u);
  EXPECT_EQ(texts.size(), 1u);
  int value = 0;
  EXPECT_EQ(e->GetValue(CompositesNbPly, value), S_OK);
  EXPECT_EQ(value, 4);
}

TEST(QENDXCompositesVPEntity, TypingAndLabelKeysOfTheSixProperties)
{
  const char* const keys[] = {"QENReport.Msg.NbTab", "QENReport.Msg.NbSeq",
                              "QENReport.Msg.NbPly", "QENReport.Msg.NbCore",
                              "QENReport.Msg.NbMat", "QENReport.Msg.NbPlyPiece"};
  for (int p = 1; p <= 6; ++p) {
    SCOPED_TRACE(p);
    // 42 is not the typing expected back, so it shows whether the output was written: replaced for
    // codes 1 to 6, kept for the codes in the second loop.
    auto typing = static_cast<QENCompositesVPUsedTypings>(42);
    EXPECT_EQ(QENDXCompositesVPEntity::RetrievePropertyTyping(static_cast<NameProperty>(p), typing),
              S_OK);
    EXPECT_EQ(typing, CompositesTypingInteger);
    EXPECT_STREQ(QENDXCompositesVPEntity::GetPropertyMsgKey(static_cast<NameProperty>(p)),
                 keys[p - 1]);
  }
  // Codes just below, just above and far from the range 1 to 6. The label key is null for them, so
  // a caller must test it before using it as text.
  for (const int p : {0, 7, -1, 1000}) {
    auto typing = static_cast<QENCompositesVPUsedTypings>(42);
    EXPECT_EQ(QENDXCompositesVPEntity::RetrievePropertyTyping(static_cast<NameProperty>(p), typing),
              E_INVALIDARG);
    EXPECT_EQ(typing, 42);
    EXPECT_EQ(QENDXCompositesVPEntity::GetPropertyMsgKey(static_cast<NameProperty>(p)), nullptr);
  }
}

TEST(QENDXCompositesVPEntity, IsRegisteredWithTheObjectModelWithoutAFactory)
{
  const QENMetaClass* meta = QENMetaClass::Find("QENDXCompositesVPEntity");
  ASSERT_NE(meta, nullptr);
  EXPECT_STREQ(meta->GetModuleName(), "KorvaneServices");
  // Null because no factory is registered; the entities here are made with new and a type, as in
  // MakeEntity.
  EXPECT_EQ(meta->CreateInstance(), nullptr);
  auto e = MakeEntity(0);
  EXPECT_TRUE(e->IsAKindOf("QENBaseUnknown"));
}

// ---- filling from the exchange framework -------------------------------------------------------

TEST(QENDXCompositesVPEntity, FillingCompletesWhatTheFrameworkHasAndSkipsCompleteProperties)
{
  int element = 0;
  auto store = qentest::FakeValidationProperties::Make();
  store->SetInteger(&element, CompositesNbCore, 2);
  store->SetInteger(&element, CompositesNbSeq, 40); // already complete below: not asked
  store->SetInteger(nullptr, CompositesNbMat, 9);   // another element's value

  auto e = MakeEntity(CompositesVPTab); // sequences, plies, cores, materials
  ASSERT_EQ(e->SetValue(CompositesNbSeq, 4), S_OK);
  ASSERT_EQ(e->SetComplete(CompositesNbSeq, true), S_OK);
  // Succeeds although plies and materials have no value for this element. They stay at -1 and
  // incomplete, so a later call can still fill them.
  EXPECT_EQ(e->FillMissingValidationProperties(QENIExchangeValidationProperties_var(store.Get()),
                                               &element),
            S_OK);
  EXPECT_EQ(store->IntegerRequests(), (std::vector<int>{3, 4, 5})); // in increasing order

  struct Expect
  {
    NameProperty property;
    int value;
    bool complete;
  };
  for (const Expect& x : {Expect{CompositesNbSeq, 4, true}, Expect{CompositesNbPly, -1, false},
                          Expect{CompositesNbCore, 2, true}, Expect{CompositesNbMat, -1, false}})
  {
    SCOPED_TRACE(x.property);
    int value = 0;
    // Starts as the opposite of what is expected, so a flag that was not written fails the check.
    bool complete = !x.complete;
    EXPECT_EQ(e->GetValue(x.property, value), S_OK);
    EXPECT_EQ(e->GetComplete(x.property, complete), S_OK);
    EXPECT_EQ(value, x.value);
    EXPECT_EQ(complete, x.complete);
  }
  // A second filling asks only what is still missing.
  EXPECT_EQ(e->FillMissingValidationProperties(QENIExchangeValidationProperties_var(store.Get()),
                                               nullptr),
            S_OK);
  // The first three requests belong to the first filling. Cores became complete there with 2, so
  // the second asks for plies (3) and materials (5) again, and this time the null element yields 9
  // for materials.
  EXPECT_EQ(store->IntegerRequests(), (std::vector<int>{3, 4, 5, 3, 5}));
  int materials = 0;
  EXPECT_EQ(e->GetValue(CompositesNbMat, materials), S_OK);
  EXPECT_EQ(materials, 9);

  EXPECT_EQ(e->FillMissingValidationProperties(QENIExchangeValidationProperties_var(), &element),
            E_INVALIDARG);
}

// ---- the comparison in the report --------------------------------------------------------------

class QENDXCompositesVPEntityReportTest : public ::testing::Test
{
protected:
  ScopedEnv _stats{"QENDXStats", std::nullopt};
  ScopedEnv _ktf{"QENDXKTFTools", std::nullopt};
  // As a member it is made before SetUp and destroyed after TearDown, so it outlives the report
  // that writes under its path.
  TempDir _dir{"composites"};

  void SetUp() override
  {
    GetInstanceReport()->InitReport(QENUnicodeString((_dir / "plate").c_str()),
                                    QENUnicodeString("/data/plate.stp"),
                                    QENUnicodeString("/out/plate.QENPart"));
    ASSERT_TRUE(StaticReport()->IsOpen());
  }
  // The report is process-wide; deleting it keeps one test's lines out of the next.
  void TearDown() override { DeleteInstanceReport(); }

  std::string Report() const
  {
    // Must come before the read, or lines not yet written out would be missing from the text.
    StaticReport()->FlushReport();
    return qentest::MaskedReport(qentest::ReadFile(_dir / "plate.rpt"), _dir.Path().string());
  }
};

// An entity with each value given set and complete.
QENVar<QENDXCompositesVPEntity> Filled(std::int32_t type,
                                       std::initializer_list<std::pair<NameProperty, int>> values)
{
  auto e = MakeEntity(type);
  for (const auto& [p, v] : values) {
    // The value goes in first: once complete, a property refuses SetValue with E_FAIL.
    EXPECT_EQ(e->SetValue(p, v), S_OK);
    EXPECT_EQ(e->SetComplete(p, true), S_OK);
  }
  return e;
}

// The comparisons write into one report in turn, so their order here is the order in the golden
// file; moving or adding one means changing that file as well. A property counts when both
// entities carry it and have it complete, and one differing pair of values is enough for E_FAIL.
TEST_F(QENDXCompositesVPEntityReportTest, ComparisonLinesMatchGolden)
{
  // Plies agree.
  EXPECT_EQ(Filled(2, {{CompositesNbPly, 12}})
                ->CompareValidationPropertiesForReport(*Filled(2, {{CompositesNbPly, 12}})),
            S_OK);
  // Plies differ.
  EXPECT_EQ(Filled(2, {{CompositesNbPly, 12}})
                ->CompareValidationPropertiesForReport(*Filled(2, {{CompositesNbPly, 11}})),
            E_FAIL);
  // Read plies not complete: left out of both lines, no failure.
  {
    // Set but not completed: 12 against 11 fails in the case before, yet here the pair is skipped.
    auto read = MakeEntity(2);
    ASSERT_EQ(read->SetValue(CompositesNbPly, 11), S_OK);
    EXPECT_EQ(Filled(2, {{CompositesNbPly, 12}})->CompareValidationPropertiesForReport(*read),
              S_OK);
  }
  // A whole model: tabs and cores agree, plies differ, materials complete on one side only.
  {
    auto computed = Filled(0, {{CompositesNbTab, 2},
                               {CompositesNbSeq, 6},
                               {CompositesNbPly, 48},
                               {CompositesNbCore, 1},
                               {CompositesNbMat, 3}});
    // Materials are not set here, so the computed 3 is left uncompared; the failure comes from
    // plies alone, 48 against 47.
    auto read = Filled(
        0,
        {{CompositesNbTab, 2}, {CompositesNbSeq, 6}, {CompositesNbPly, 47}, {CompositesNbCore, 1}});
    EXPECT_EQ(computed->CompareValidationPropertiesForReport(*read), E_FAIL);
  }
  // A ply against a tab: nothing in common, only the labels and the OK line.
  EXPECT_EQ(Filled(3, {{CompositesNbPlyPiece, 5}})
                ->CompareValidationPropertiesForReport(*Filled(1, {{CompositesNbPly, 5}})),
            S_OK);
  // A type that carries nothing.
  EXPECT_EQ(MakeEntity(7)->CompareValidationPropertiesForReport(*MakeEntity(7)), S_OK);
  // Negative counts are written as they are.
  EXPECT_EQ(Filled(3, {{CompositesNbPlyPiece, -2}})
                ->CompareValidationPropertiesForReport(*Filled(3, {{CompositesNbPlyPiece, -2}})),
            S_OK);

  EXPECT_TRUE(qentest::MatchesGolden("report/composites.rpt", Report()));
}

// The verdict does not depend on an open report: 3 against 4 plies gives E_FAIL here just as
// differing plies do when lines are written.
TEST(QENDXCompositesVPEntity, ComparingBeforeReportingOpensGivesTheVerdictAndWritesNoFile)
{
  // Removes any report an earlier test left, so the one found after the comparison was made by it.
  DeleteInstanceReport();
  // The process-wide report is made (not opened) for the comparison, as GetInstanceReport does.
  EXPECT_EQ(Filled(2, {{CompositesNbPly, 3}})
                ->CompareValidationPropertiesForReport(*Filled(2, {{CompositesNbPly, 4}})),
            E_FAIL);
  ASSERT_NE(StaticReport(), nullptr);
  EXPECT_FALSE(StaticReport()->IsOpen());
  DeleteInstanceReport();
}

} // namespace
