// The exchange framework interfaces as the library uses them, over the fake framework: navigation by
// QueryInterface, 1-based lists, components by name, host-installed services.
#include <gtest/gtest.h>

#include "QENDXApplicativeDataMapping.h"
#include "QENFakeFramework.h"
#include "QENIExchangeProductLifeCycle.h"
#include "QENIExchangeReporter.h"
#include "QENZUZIVersioningMapping.h"

// Drives the exchange interfaces against in-memory fakes and checks what a caller sees through
// them. The first test builds an assembly and walks it from input document to root product,
// instances, shared reference product and life cycle. The second obtains a reporter by component
// name and compares what is sent through its interface with what the fake recorded. The last
// installs a host mapping and follows it until its destruction. Scopes matter in the last two,
// because leaving the inner block withdraws the component or the mapping.
TEST(QENExchangeFrameworkTest, ProductStructureThroughTheInterfaces)
{
  auto doc = qentest::FakeDocument::Make();
  auto root = qentest::FakeProduct::Make(1, "Assembly");
  auto bolt = qentest::FakeProduct::Make(2, "Bolt");
  root->AddInstance(qentest::FakeInstance::Make(10, "Bolt.1", bolt));
  root->AddInstance(qentest::FakeInstance::Make(11, "Bolt.2", bolt));
  doc->AddRoot(QENIExchangeProduct_var(root));
  bolt->AddLifeCycleIdentifier("uuid-1", "InternalMapping");

  QENIExchangeInputDocument_var input(doc);
  QENBaseUnknown_var rep;
  ASSERT_EQ(input->GetRepresentation(QENUnicodeString("ProductStructureRepresentation"), rep),
            S_OK);
  // Assigning across handle types asks the object for the other interface. A refusal would leave
  // the handle empty, hence the check before the first call through it.
  QENIExchangeProductRepresentation_var structure = rep;
  ASSERT_TRUE(structure);
  QENListValQENIExchangeProduct_var roots;
  ASSERT_EQ(structure->GetRootProducts(roots), S_OK);
  ASSERT_EQ(roots.Size(), 1);
  QENListValQENIExchangeProductInstance_var instances;
  // Positions start at 1, so roots[1] is the single root, and instances[2] below is "Bolt.2", the
  // second one added.
  ASSERT_EQ(roots[1]->GetInstances(instances), S_OK);
  ASSERT_EQ(instances.Size(), 2);
  QENUnicodeString name, other;
  EXPECT_EQ(instances[2]->GetName(name, other), S_OK);
  EXPECT_STREQ(name.ConvertToChar(), "Bolt.2");
  QENIExchangeProduct_var ref1, ref2;
  ASSERT_EQ(instances[1]->GetReferenceProduct(ref1), S_OK);
  ASSERT_EQ(instances[2]->GetReferenceProduct(ref2), S_OK);
  EXPECT_TRUE(ref1 == ref2); // one product placed twice
  EXPECT_EQ(instances.Locate(instances[2]), 2);

  QENIExchangeProductLifeCycle_var life = ref1; // the product also serves its life cycle
  ASSERT_TRUE(life);
  QENListValQENUnicodeString values, kinds, third;
  EXPECT_EQ(life->GetIdentifiers(values, kinds, third), S_OK);
  EXPECT_EQ(kinds.Locate(QENUnicodeString("InternalMapping")), 1);
  // Locate gives 0 for an absent value, which cannot be confused with a position in a 1-based
  // list.
  EXPECT_EQ(kinds.Locate(QENUnicodeString("Other")), 0);

  QENIExchangeInputDocument_var none;
  // This product was given no document of its own, so the request must fail with a negative
  // status.
  EXPECT_LT(ref1->GetProductDocument(none), 0);
  EXPECT_EQ(input->EndAccess(), S_OK);
  EXPECT_EQ(doc->EndAccessCount(), 1);
}

TEST(QENExchangeFrameworkTest, ReporterComponentRecordsCalls)
{
  auto fake = qentest::FakeReporter::Make();
  QENIExchangeReporter_var reporter;
  {
    // The name resolves only while this scope lives. The reporter obtained inside stays usable
    // afterwards, as the calls below the block show.
    qentest::ComponentScope scope("QENExchangeReporter", QENBaseUnknown_var(fake));
    ASSERT_EQ(QENInstantiateComponent("QENExchangeReporter", reporter), S_OK);
    EXPECT_EQ(scope.InstantiationCount(), 1);
  }
  void* out = nullptr;
  EXPECT_EQ(
      QENInstantiateComponent("QENExchangeReporter", QENIExchangeReporter::InterfaceId(), &out),
      QEN_E_NOCOMPONENT);

  QENUnicodeString id;
  EXPECT_EQ(reporter->CreateInfo(id, QENErrorType_Error, QENUnicodeString("PathERR_1001"),
                                 QENUnicodeString("ctx"), 0),
            S_OK);
  ASSERT_EQ(fake->Infos().size(), 1u);
  EXPECT_EQ(fake->Infos()[0].key, "PathERR_1001");
  EXPECT_EQ(fake->Infos()[0].type, QENErrorType_Error);
  QENError* e = reporter->CreateErrorInfo(id, QENErrorType_Warning, QENUnicodeString("K"),
                                          QENUnicodeString("t"), 1);
  ASSERT_NE(e, nullptr);
  // The caller gives back the reference it received. The warning is still listed afterwards, so
  // the list does not depend on the caller's pointer.
  e->Release();
  EXPECT_EQ(reporter->GetErrors(QENErrorType_Warning).size(), 1u);
  EXPECT_TRUE(reporter->GetErrors(QENErrorType_Information).empty());
}

namespace
{

// A minimal host mapping that remembers stored ids and answers each with one derived id, id * 100,
// so a test can tell a real lookup from an echo.
class TableMapping : public QENDXApplicativeDataMapping
{
public:
  HRESULT StoreInputID(int inputId, const QENRawCollint*, const QENRawCollint*) override
  {
    _stored.Append(inputId);
    return S_OK;
  }
  HRESULT LocateInputID(int inputId, QENRawCollint& ids, QENRawCollint&) override
  {
    // Locate returns 0 when the id was never stored, which makes the lookup fail without touching
    // the output list.
    if (!_stored.Locate(inputId)) return E_FAIL;
    ids.Append(inputId * 100);
    return S_OK;
  }
  HRESULT LocateInputID(int, LocateElembyZRMID*& located) override
  {
    located = nullptr;
    return E_FAIL;
  }

private:
  QENRawCollint _stored;
};

} // namespace

TEST(QENExchangeFrameworkTest, HostInstalledMappingIsFoundAndForgottenWhenDestroyed)
{
  EXPECT_EQ(QENDXApplicativeDataMapping::GetInstance(), nullptr);
  EXPECT_EQ(QENDXApplicativeDataMapping::CreateInstance(), nullptr);
  {
    TableMapping mapping;
    QENDXApplicativeDataMapping::SetInstance(&mapping);
    // No new object is made here: the installed one comes back, which is why its address is
    // compared.
    QENDXApplicativeDataMapping* m = QENDXApplicativeDataMapping::CreateInstance();
    ASSERT_EQ(m, &mapping);
    EXPECT_EQ(m->StoreInputID(7, nullptr, nullptr), S_OK);
    QENRawCollint ids, kinds;
    EXPECT_EQ(m->LocateInputID(7, ids, kinds), S_OK);
    // The stored 7 becomes 7 * 100 = 700, appended to an empty list and therefore at position 1.
    EXPECT_EQ(ids[1], 700);
  }
  // Nothing calls SetInstance again: the destruction of the mapping alone must clear the
  // registered pointer, or it would refer to a dead stack object.
  EXPECT_EQ(QENDXApplicativeDataMapping::GetInstance(), nullptr);
  EXPECT_EQ(QENZUZIVersioningMapping::GetInstance(), nullptr);
}
