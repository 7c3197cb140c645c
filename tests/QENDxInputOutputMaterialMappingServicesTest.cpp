/*
 * Checks a process-wide map from the identifier of an input material to the output material made
 * for it, using fake objects that count their references. AddNewMaterial stores a material once
 * for each identifier, and LocateExistingMaterial finds it again through any reference with that
 * identifier. Results, reference counts and log lines are all compared, because the map shares
 * ownership of what it holds.
 */
#include "QENDxInputOutputMaterialMappingServices.h"

#include <gtest/gtest.h>

#include <memory>

#include "QENErrLogScope.h"
#include "QENFakeMapping.h"
#include "QENGolden.h"

namespace
{

using qentest::FakeMaterialReference;
using qentest::FakeOutput;
using Services = QENDxInputOutputMaterialMappingServices;

// The map lives for the whole process and is never cleared: each test uses identifiers of its own.
TEST(QENDxInputOutputMaterialMappingServicesTest, MapsEachInputMaterialOnceWithItsLogLines)
{
  auto live = std::make_shared<int>(0);
  qentest::ErrLogScope log("0", "materials");
  auto steel = FakeMaterialReference::Make(101);
  auto first = FakeOutput::Make(live);
  auto second = FakeOutput::Make(live);

  // Starts with a material in it, so the null found below must have been written by the lookup.
  QENBaseUnknown_var found(second);
  EXPECT_EQ(Services::LocateExistingMaterial(QENIExchangeMaterialReference_var(steel), found),
            S_OK);
  EXPECT_FALSE(found) << "not mapped yet: success with a null material";

  EXPECT_EQ(
      Services::AddNewMaterial(QENIExchangeMaterialReference_var(steel), QENBaseUnknown_var(first)),
      S_OK);
  // One reference is the local variable's and one the map's; the temporary made for the call is
  // already gone.
  EXPECT_EQ(first->GetRefCount(), 2u) << "the map holds one reference";
  EXPECT_EQ(Services::AddNewMaterial(QENIExchangeMaterialReference_var(steel),
                                     QENBaseUnknown_var(second)),
            E_INVALIDARG);
  EXPECT_EQ(second->GetRefCount(), 1u) << "the refused material is not kept";

  // Another reference object with the same identifier finds the first material.
  first = nullptr;
  // Counts the fake materials still alive: the first, now held by the map alone, and the second,
  // held by its local variable.
  EXPECT_EQ(*live, 2) << "the map keeps the material its caller let go";
  EXPECT_EQ(Services::LocateExistingMaterial(
                QENIExchangeMaterialReference_var(FakeMaterialReference::Make(101)), found),
            S_OK);
  ASSERT_TRUE(found);
  EXPECT_EQ(found->GetRefCount(), 2u);

  EXPECT_TRUE(qentest::MatchesGolden("err/material_mapping.err", log.Close()));
}

TEST(QENDxInputOutputMaterialMappingServicesTest, BadReferencesAndMaterials)
{
  auto live = std::make_shared<int>(0);
  const auto material = FakeOutput::Make(live);
  struct Case
  {
    const char* name;
    QENIExchangeMaterialReference_var reference;
    QENBaseUnknown_var material;
    HRESULT add;
    HRESULT locate;
  };
  // Adding and looking up are judged separately. With a null material only the adding fails: the
  // identifier is valid but not mapped, so the lookup succeeds and finds nothing.
  const Case cases[] = {
      {"null reference", QENIExchangeMaterialReference_var(), QENBaseUnknown_var(material),
       E_INVALIDARG, E_INVALIDARG},
      {"not a product",
       QENIExchangeMaterialReference_var(qentest::FakeBareMaterialReference::Make()),
       QENBaseUnknown_var(material), E_INVALIDARG, E_INVALIDARG},
      {"identifier lookup fails",
       QENIExchangeMaterialReference_var(FakeMaterialReference::Make(202, E_FAIL)),
       QENBaseUnknown_var(material), E_FAIL, E_FAIL},
      {"null material", QENIExchangeMaterialReference_var(FakeMaterialReference::Make(203)),
       QENBaseUnknown_var(), E_INVALIDARG, S_OK},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Services::AddNewMaterial(c.reference, c.material), c.add) << c.name;
    QENBaseUnknown_var found(material);
    EXPECT_EQ(Services::LocateExistingMaterial(c.reference, found), c.locate) << c.name;
    EXPECT_FALSE(found) << c.name << ": the material is null after any lookup that finds none";
  }
  // The null material did not block the identifier.
  EXPECT_EQ(
      Services::AddNewMaterial(QENIExchangeMaterialReference_var(FakeMaterialReference::Make(203)),
                               QENBaseUnknown_var(material)),
      S_OK);
}

} // namespace
