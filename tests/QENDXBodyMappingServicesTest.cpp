#include "QENDXBodyMappingServices.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>

#include "QENDXPropertyList.h"
#include "QENFakeMapping.h"
#include "QENIExchangeUserProperties.h"

namespace
{

using qentest::FakeOutput;

class QENDXBodyMappingServicesTest : public ::testing::Test
{
protected:
  void SetUp() override { QENDXBodyMappingServices::Instance().Clear(); }
  void TearDown() override { QENDXBodyMappingServices::Instance().Clear(); }
  std::shared_ptr<int> _live = std::make_shared<int>(0);
};

TEST_F(QENDXBodyMappingServicesTest, LinksGeometriesToBodies)
{
  QENDXBodyMappingServices& table = QENDXBodyMappingServices::Instance();
  EXPECT_EQ(&table, &QENDXBodyMappingServices::Instance());
  auto first = FakeOutput::Make(_live);
  auto second = FakeOutput::Make(_live);

  table.LinkGeometryToBody(7, QENBaseUnknown_var(first));
  table.LinkGeometryToBody(-3, QENBaseUnknown_var(first));
  EXPECT_EQ(table.GetLinkedBodyToGeometry(7), first.Get());
  table.LinkGeometryToBody(7, QENBaseUnknown_var(second));
  EXPECT_EQ(table.GetLinkedBodyToGeometry(7), second.Get()) << "a later link replaces";
  table.LinkGeometryToBody(7, QENBaseUnknown_var());
  EXPECT_EQ(table.GetLinkedBodyToGeometry(7), second.Get()) << "a null body changes nothing";
  EXPECT_EQ(table.GetLinkedBodyToGeometry(8), nullptr);

  EXPECT_EQ(table.RetrieveAllBodies(),
            (std::unordered_set<QENBaseUnknown*>{first.Get(), second.Get()}));
  EXPECT_EQ(first->GetRefCount(), 1u) << "no reference is held";
  EXPECT_EQ(second->GetRefCount(), 1u);

  table.Clear();
  EXPECT_EQ(table.GetLinkedBodyToGeometry(-3), nullptr);
  EXPECT_TRUE(table.RetrieveAllBodies().empty());
}

// The table keeps no reference: a body released while linked is gone, and the table still gives
// its former address. Callers must unlink (Clear) before they release; the test only compares the
// address it noted and never uses the pointer.
TEST_F(QENDXBodyMappingServicesTest, HoldsNoReferenceToALinkedBody)
{
  QENDXBodyMappingServices& table = QENDXBodyMappingServices::Instance();
  auto body = FakeOutput::Make(_live);
  const auto address = reinterpret_cast<std::uintptr_t>(body.Get());
  table.LinkGeometryToBody(1, QENBaseUnknown_var(body));
  body = nullptr;
  EXPECT_EQ(*_live, 0);
  EXPECT_EQ(reinterpret_cast<std::uintptr_t>(table.GetLinkedBodyToGeometry(1)), address);
}

// A body seen through an adapter is linked as the implementation behind it (GetImpl(0)).
TEST_F(QENDXBodyMappingServicesTest, LinksTheImplementationBehindAnAdapter)
{
  QENDXBodyMappingServices& table = QENDXBodyMappingServices::Instance();
  QENVar<QENDXProperties::ZUZIImplementation::PropertyList> body;
  body.Attach(new QENDXProperties::ZUZIImplementation::PropertyList);
  const QENIExchangeUserProperties_var adapter(QENBaseUnknown_var(body).Get());
  ASSERT_TRUE(adapter);
  ASSERT_NE(static_cast<QENBaseUnknown*>(adapter.Get()), static_cast<QENBaseUnknown*>(body.Get()));
  table.LinkGeometryToBody(3, QENBaseUnknown_var(adapter.Get()));
  EXPECT_EQ(table.GetLinkedBodyToGeometry(3), body.Get());
  table.Clear();
}

} // namespace
