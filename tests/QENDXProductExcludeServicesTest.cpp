/*
 * Tests a process-wide set of products in which two pointers count as one product when they share
 * an identity, even if their addresses differ. The tests fetch the set with GetInstance, fill it
 * with AddProduct and question it with Locate. Reference counts and a shared counter show what the
 * set keeps alive until clear, or the exit callbacks, release it.
 */
#include "QENDXProductExcludeServices.h"

#include <gtest/gtest.h>

#include <memory>

#include "QENDXPropertyList.h"
#include "QENExitCallback.h"
#include "QENFakeMapping.h"
#include "QENIExchangeUserProperties.h"

namespace
{

class QENDXProductExcludeServicesTest : public ::testing::Test
{
protected:
  // The one instance outlives a test, so it is emptied on both sides: before, against leftovers,
  // and after, so that it holds no product beyond the test.
  void SetUp() override { QENDXProductExcludeServices::GetInstance()->clear(); }
  void TearDown() override { QENDXProductExcludeServices::GetInstance()->clear(); }
  // The counter is handed to the FakeOutput products, and the tests read it as the number of them
  // still alive.
  std::shared_ptr<int> _live = std::make_shared<int>(0);
};

TEST_F(QENDXProductExcludeServicesTest, ProductsAreToldApartByIdentity)
{
  QENDXProductExcludeServices* excluded = QENDXProductExcludeServices::GetInstance();
  EXPECT_EQ(excluded, QENDXProductExcludeServices::GetInstance());

  // One product seen through two interfaces.
  auto product = qentest::FakeLifeCycleProduct::Make();
  const QENIExchangeProduct_var asProduct(product);
  const QENIExchangeProductLifeCycle_var asLifeCycle(product);
  excluded->AddProduct(asProduct.Get());
  excluded->AddProduct(asLifeCycle.Get());
  // product, asProduct and asLifeCycle hold one reference each and the set holds one, which makes
  // 4. A second entry for the other interface would have made it 5.
  EXPECT_EQ(product->GetRefCount(), 4u) << "three variables and one entry";
  EXPECT_TRUE(excluded->Locate(QENBaseUnknown_var(asProduct)));
  EXPECT_TRUE(excluded->Locate(QENBaseUnknown_var(asLifeCycle)));

  // One object behind an adapter: the adapter and the object are one product.
  QENVar<QENDXProperties::ZUZIImplementation::PropertyList> list;
  list.Attach(new QENDXProperties::ZUZIImplementation::PropertyList);
  const QENIExchangeUserProperties_var adapter(QENBaseUnknown_var(list).Get());
  ASSERT_TRUE(adapter);
  // The adapter has an address of its own, so comparing plain pointers would take it and its list
  // for two products.
  ASSERT_NE(static_cast<QENBaseUnknown*>(adapter.Get()), static_cast<QENBaseUnknown*>(list.Get()));
  excluded->AddProduct(adapter.Get());
  EXPECT_TRUE(excluded->Locate(QENBaseUnknown_var(list)));
  excluded->AddProduct(list.Get());
  EXPECT_EQ(adapter->GetRefCount(), 2u) << "the entry holds the adapter it was given";
  // Adding the list after its adapter created no second entry, or this count would be 3.
  EXPECT_EQ(list->GetRefCount(), 2u) << "the list's variable and the adapter's";

  const auto other = qentest::FakeOutput::Make(_live);
  EXPECT_FALSE(excluded->Locate(QENBaseUnknown_var(other)));
  EXPECT_FALSE(excluded->Locate(QENBaseUnknown_var()));
  excluded->AddProduct(nullptr); // ignored

  excluded->clear();
  EXPECT_EQ(product->GetRefCount(), 3u) << "clear releases the entries";
  EXPECT_FALSE(excluded->Locate(QENBaseUnknown_var(asProduct)));
  EXPECT_FALSE(excluded->Locate(QENBaseUnknown_var(list)));
}

TEST_F(QENDXProductExcludeServicesTest, ProductReleasedByItsCallerIsKeptByTheSet)
{
  QENDXProductExcludeServices* excluded = QENDXProductExcludeServices::GetInstance();
  auto product = qentest::FakeOutput::Make(_live);
  excluded->AddProduct(product.Get());
  const QENDXProductExcludeServices copy(*excluded); // copies share the products
  // The variable lets go while the set and its copy still refer to the product, so it stays alive.
  product = nullptr;
  EXPECT_EQ(*_live, 1);
  excluded->clear();
  EXPECT_EQ(*_live, 1) << "the copy still holds it";
}

TEST_F(QENDXProductExcludeServicesTest, UnloadDeletesTheInstanceAndTheNextUseMakesANewOne)
{
  auto product = qentest::FakeOutput::Make(_live);
  QENDXProductExcludeServices::GetInstance()->AddProduct(product.Get());
  RunExitCallbacksForTest();
  EXPECT_EQ(product->GetRefCount(), 1u) << "the clean-up released the set";
  QENDXProductExcludeServices* again = QENDXProductExcludeServices::GetInstance();
  EXPECT_FALSE(again->Locate(QENBaseUnknown_var(product)));
  again->AddProduct(product.Get());
  EXPECT_TRUE(again->Locate(QENBaseUnknown_var(product)));
  // The second instance has to be cleaned up as the first was, or the count would stay at 2.
  // TearDown then calls GetInstance again and so makes one more, empty instance.
  RunExitCallbacksForTest();
  EXPECT_EQ(product->GetRefCount(), 1u);
}

} // namespace
