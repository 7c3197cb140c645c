/*
 * Tests the assembly mapping singleton, which holds an instance table and a geometry table. The
 * internal mapping files objects in the instance table under an identifier read from a product or
 * an instance. Stored objects are reference counted, so the tests follow the counts and a shared
 * number of live outputs to see who owns what. Geometry has to be stored under a part first;
 * preparing then registers it with the applicative-data mapping, and updating copies that
 * mapping's results back into the shared elements.
 */
#include "QENDXAssemblyDataMapping.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "QENFakeAnnotations.h"
#include "QENFakeFramework.h"
#include "QENFakeMapping.h"

namespace
{

using qentest::FakeOutput;

// The conversion goes through QENBaseUnknown* on purpose. A void* may only be cast back to the
// type it was made from, and the tests cast stored pointers back to QENBaseUnknown*.
void* AsVoid(QENBaseUnknown* object) { return object; }

// The mapping is a process-wide singleton, so the fixture deletes it on both sides of a test to
// keep records from passing between tests.
class QENDXAssemblyDataMappingTest : public ::testing::Test
{
protected:
  void SetUp() override
  {
    // CreateInstance returns an existing instance unchanged, so without this delete a test could
    // start with another test's records.
    QENDXAssemblyDataMapping::DeleteInstance();
    _map = QENDXAssemblyDataMapping::CreateInstance();
  }
  void TearDown() override { QENDXAssemblyDataMapping::DeleteInstance(); }

  // Not owned. It dangles once a test calls DeleteInstance and must be assigned again before
  // further use.
  QENDXAssemblyDataMapping* _map = nullptr;
  // Counts the FakeOutput objects now alive. It is shared with them, so it can still be read after
  // the table and its objects are gone.
  std::shared_ptr<int> _live = std::make_shared<int>(0);
};

TEST_F(QENDXAssemblyDataMappingTest, SingletonIsMadeOnceAndMadeAgainAfterDelete)
{
  EXPECT_EQ(QENDXAssemblyDataMapping::Instance(), _map);
  EXPECT_EQ(QENDXAssemblyDataMapping::CreateInstance(), _map);
  // This record tells the old instance from the new one. Comparing addresses would not do, since
  // the new instance may be placed where the old one was.
  ASSERT_EQ(_map->StoreInInstanceId("kept"), S_OK);

  QENDXAssemblyDataMapping::DeleteInstance();
  EXPECT_EQ(QENDXAssemblyDataMapping::Instance(), nullptr);
  QENDXAssemblyDataMapping::DeleteInstance(); // a second delete is harmless

  QENDXAssemblyDataMapping* again = QENDXAssemblyDataMapping::CreateInstance();
  ASSERT_NE(again, nullptr);
  QENUnicodeString out;
  EXPECT_EQ(again->OutInstanceId("kept", out), E_FAIL) << "a new instance starts empty";
}

// Every instance-table operation on a present key, a key stored without output, and an absent key.
TEST_F(QENDXAssemblyDataMappingTest, InstanceTableOperations)
{
  // New gives a raw pointer with one reference, and a successful store takes that reference over.
  // That is why the test never releases this object itself.
  FakeOutput* first = FakeOutput::New(_live);
  // The type is cast from a bare number because the test needs only to see the same 7 come back.
  ASSERT_EQ(_map->StoreInAndOutInstance("A", "outA", static_cast<INSTANCE_TYPE>(7), AsVoid(first)),
            S_OK);
  // Makes a record that has no output yet: an empty identifier, a null object and
  // INSTANCE_TYPE_STORED_ID.
  ASSERT_EQ(_map->StoreInInstanceId("B"), S_OK);

  struct Case
  {
    const char* name;
    std::function<HRESULT()> call;
    HRESULT expected;
  };
  // The outputs start with recognisable values, so a call that writes to them before it fails is
  // noticed.
  QENUnicodeString out("untouched");
  void* object = nullptr;
  INSTANCE_TYPE type = static_cast<INSTANCE_TYPE>(-1);
  // An absent key gives E_FAIL from OutInstanceId and OutInstanceObject but S_FALSE from
  // OutInstance. S_FALSE passes the SUCCEEDED macro, so callers of OutInstance have to compare
  // with S_OK.
  const std::vector<Case> cases = {
      {"StoreInAndOut on present",
       [&] { return _map->StoreInAndOutInstance("A", "x", INSTANCE_TYPE_STORED_ID, nullptr); },
       E_FAIL},
      {"StoreInAndOut on stored id",
       [&] { return _map->StoreInAndOutInstance("B", "x", INSTANCE_TYPE_STORED_ID, nullptr); },
       E_FAIL},
      {"StoreInInstanceId on present", [&] { return _map->StoreInInstanceId("A"); }, E_FAIL},
      {"StoreInInstanceId twice", [&] { return _map->StoreInInstanceId("B"); }, E_FAIL},
      {"FillOutInstance on absent",
       [&] { return _map->FillOutInstance("Z", "x", INSTANCE_TYPE_STORED_ID, nullptr); }, E_FAIL},
      {"OutInstanceId on absent", [&] { return _map->OutInstanceId("Z", out); }, E_FAIL},
      {"OutInstanceObject on absent", [&] { return _map->OutInstanceObject("Z", object, type); },
       E_FAIL},
      {"OutInstance on absent", [&] { return _map->OutInstance("Z", out, object, type); }, S_FALSE},
      {"OutInstance on empty key", [&] { return _map->OutInstance("", out, object, type); },
       S_FALSE},
  };
  // The outputs are checked after each row, so a stray write is reported under the name of the
  // call that made it.
  for (const Case& c : cases) {
    EXPECT_EQ(c.call(), c.expected) << c.name;
    EXPECT_EQ(out, QENUnicodeString("untouched")) << c.name << ": outputs stay untouched";
    EXPECT_EQ(object, nullptr) << c.name;
    EXPECT_EQ(type, static_cast<INSTANCE_TYPE>(-1)) << c.name;
  }

  // The first record stayed as it was stored.
  ASSERT_EQ(_map->OutInstance("A", out, object, type), S_OK);
  // The refused second store under "A" carried "x" and a null object. Finding "outA" and the first
  // object shows that it replaced nothing.
  EXPECT_EQ(out, QENUnicodeString("outA"));
  EXPECT_EQ(object, AsVoid(first));
  EXPECT_EQ(type, 7);
  ASSERT_EQ(_map->OutInstanceObject("B", object, type), S_OK);
  // The variables still held the values of "A" before this lookup, so null and
  // INSTANCE_TYPE_STORED_ID show that an empty record is written out and not skipped.
  EXPECT_EQ(object, nullptr);
  EXPECT_EQ(type, INSTANCE_TYPE_STORED_ID);
  ASSERT_EQ(_map->OutInstanceId("B", out), S_OK);
  EXPECT_TRUE(out.IsEmpty());

  // StoreInInstanceId then FillOutInstance gives the filled record.
  FakeOutput* filled = FakeOutput::New(_live);
  // Storing under an existing key is refused, so FillOutInstance is the way to give "B" its output
  // later. It needs the key to be there already.
  ASSERT_EQ(_map->FillOutInstance("B", "outB", static_cast<INSTANCE_TYPE>(5), AsVoid(filled)),
            S_OK);
  ASSERT_EQ(_map->OutInstance("B", out, object, type), S_OK);
  EXPECT_EQ(out, QENUnicodeString("outB"));
  EXPECT_EQ(object, AsVoid(filled));
  EXPECT_EQ(type, 5);

  // Lookups hand out the pointer without adding a reference. The object has been looked up by now
  // and its count is still 1, so a caller must not release what it gets this way.
  EXPECT_EQ(first->GetRefCount(), 1u) << "the table holds the one reference handed over";
  QENDXAssemblyDataMapping::DeleteInstance();
  EXPECT_EQ(*_live, 0) << "deleting the table releases every stored object";
}

TEST_F(QENDXAssemblyDataMappingTest, FillOutInstanceReleasesTheObjectItReplaces)
{
  auto kept = FakeOutput::Make(_live); // the caller keeps its own reference to the first object
  kept->AddRef();                      // ... and hands one over to the table
  ASSERT_EQ(_map->StoreInAndOutInstance("A", "out", INSTANCE_TYPE_STORED_ID, AsVoid(kept.Get())),
            S_OK);
  // One reference belongs to the variable kept and one to the table.
  EXPECT_EQ(kept->GetRefCount(), 2u);

  FakeOutput* second = FakeOutput::New(_live);
  ASSERT_EQ(_map->FillOutInstance("A", "out2", INSTANCE_TYPE_STORED_ID, AsVoid(second)), S_OK);
  EXPECT_EQ(kept->GetRefCount(), 1u) << "the replaced object's table reference is released";

  // Filling with the object already held keeps exactly one table reference.
  second->AddRef();
  // The object has two references going in, the table's old one and the one just added for this
  // call. The table takes the new one and drops the old, which leaves 1.
  ASSERT_EQ(_map->FillOutInstance("A", "out3", INSTANCE_TYPE_STORED_ID, AsVoid(second)), S_OK);
  EXPECT_EQ(second->GetRefCount(), 1u);

  // Filling with null releases the held object.
  ASSERT_EQ(_map->FillOutInstance("A", "out4", INSTANCE_TYPE_STORED_ID, nullptr), S_OK);
  // The table held the last reference to the second object, so filling with null destroys it and
  // the live count goes from 2 to 1.
  EXPECT_EQ(*_live, 1) << "only the caller's first object is alive";
  kept = nullptr;
  EXPECT_EQ(*_live, 0);
}

TEST_F(QENDXAssemblyDataMappingTest, ObjectReleasedByItsCallerStaysAliveInTheTable)
{
  auto object = FakeOutput::Make(_live);
  object->AddRef(); // the reference handed over to the table
  ASSERT_EQ(_map->StoreInAndOutInstance("A", "out", INSTANCE_TYPE_STORED_ID, AsVoid(object.Get())),
            S_OK);
  // The address is saved now because the variable gives null once it has been cleared.
  void* const stored = AsVoid(object.Get());
  object = nullptr; // the caller lets go of its own
  EXPECT_EQ(*_live, 1) << "the table's reference keeps the object";
  void* found = nullptr;
  INSTANCE_TYPE type{};
  ASSERT_EQ(_map->OutInstanceObject("A", found, type), S_OK);
  ASSERT_EQ(found, stored);
  // With the caller's reference gone, a count of 1 is the table's own and shows that the lookup
  // added none.
  EXPECT_EQ(static_cast<QENBaseUnknown*>(found)->GetRefCount(), 1u);
  QENDXAssemblyDataMapping::DeleteInstance();
  EXPECT_EQ(*_live, 0);
}

// ---- internal mapping ----

TEST_F(QENDXAssemblyDataMappingTest, InternalMappingStoresUnderTheLifeCycleIdentifier)
{
  auto product = qentest::FakeLifeCycleProduct::Make();
  // The wanted identifier comes second on purpose, so a lookup that takes the first identifier
  // without checking its kind would fail.
  product->AddIdentifier("P-1", "PLMId");
  product->AddIdentifier("IM-product", "InternalMapping");
  auto instance = qentest::FakeLifeCycleInstance::Make();
  instance->AddIdentifier("IM-product", "InternalMapping"); // the same identifier on purpose

  FakeOutput* output = FakeOutput::New(_live);
  ASSERT_EQ(_map->StoreInternalMappingReference(QENIExchangeProduct_var(product), AsVoid(output)),
            S_OK);
  // Starts as "x", so the empty string read back below proves that the lookup wrote it.
  QENUnicodeString out("x");
  void* object = nullptr;
  INSTANCE_TYPE type{};
  ASSERT_EQ(_map->OutInstance("IM-product", out, object, type), S_OK);
  // The internal mapping has no output identifier to give. The record holds just the object, with
  // type INSTANCE_TYPE_STORED_ID.
  EXPECT_TRUE(out.IsEmpty());
  EXPECT_EQ(object, AsVoid(output));
  EXPECT_EQ(type, INSTANCE_TYPE_STORED_ID);

  // The instance carrying that identifier finds it, in both forms.
  void* viaPointer = nullptr;
  // The raw form lends the table's pointer without a reference, while the variable form below adds
  // one. That brings the count to 2.
  ASSERT_EQ(_map->GetInternalMappingInstance(QENIExchangeProductInstance_var(instance), viaPointer),
            S_OK);
  EXPECT_EQ(viaPointer, AsVoid(output));
  QENBaseUnknown_var viaVar;
  ASSERT_EQ(_map->GetInternalMappingInstance(QENIExchangeProductInstance_var(instance), viaVar),
            S_OK);
  EXPECT_EQ(viaVar.Get(), output);
  EXPECT_EQ(output->GetRefCount(), 2u) << "the variable took its own reference";

  // Storing the same identifier again fails and leaves the caller's reference with the caller.
  FakeOutput* second = FakeOutput::New(_live);
  // Products and instances share one set of keys, so an instance cannot be stored under an
  // identifier that a product has already used.
  EXPECT_EQ(
      _map->StoreInternalMappingInstance(QENIExchangeProductInstance_var(instance), AsVoid(second)),
      E_FAIL);
  // A raw store takes the reference over only when it succeeds. After this failure it still
  // belongs to the test, and without the release the live count would end at 1.
  second->Release();

  // This variable holds a reference of its own, so it must be cleared before the table is deleted
  // for the live count to reach 0.
  viaVar = nullptr;
  QENDXAssemblyDataMapping::DeleteInstance();
  EXPECT_EQ(*_live, 0);
}

TEST_F(QENDXAssemblyDataMappingTest, InternalMappingVarFormsHoldTheirOwnReference)
{
  auto instance = qentest::FakeLifeCycleInstance::Make();
  instance->AddIdentifier("IM-7", "InternalMapping");
  auto output = FakeOutput::Make(_live);

  // The temporary variable drops its reference at the end of the statement. The count of 2 is
  // therefore the caller's own and the one the table took for itself.
  ASSERT_EQ(_map->StoreInternalMappingInstance(QENIExchangeProductInstance_var(instance),
                                               QENBaseUnknown_var(output)),
            S_OK);
  EXPECT_EQ(output->GetRefCount(), 2u);
  // A second store under the same identifier fails and gives its reference back.
  EXPECT_EQ(_map->StoreInternalMappingInstance(QENIExchangeProductInstance_var(instance),
                                               QENBaseUnknown_var(output)),
            E_FAIL);
  // Still 2, so the failed store kept nothing. Unlike with the raw form, the caller has nothing to
  // release after a failure.
  EXPECT_EQ(output->GetRefCount(), 2u);

  output = nullptr; // the caller lets go; the table's reference keeps the object
  EXPECT_EQ(*_live, 1);
  QENBaseUnknown_var found;
  ASSERT_EQ(_map->GetInternalMappingInstance(QENIExchangeProductInstance_var(instance), found),
            S_OK);
  ASSERT_TRUE(found);
  // One reference is the table's and the other belongs to found.
  EXPECT_EQ(found->GetRefCount(), 2u);
  found = nullptr;
  QENDXAssemblyDataMapping::DeleteInstance();
  EXPECT_EQ(*_live, 0);
}

// The bad inputs of the internal-mapping operations, each with its result; no reference is kept
// by a failed store.
TEST_F(QENDXAssemblyDataMappingTest, InternalMappingBadInput)
{
  auto withoutKind = qentest::FakeLifeCycleProduct::Make();
  withoutKind->AddIdentifier("P-1", "PLMId");
  auto plainProduct = qentest::FakePlainProduct::Make();
  auto kindWithoutValue = qentest::FakeLifeCycleInstance::Make();
  // The kind is present but its value is empty, which must count as having no identifier and not
  // as an empty key.
  kindWithoutValue->AddIdentifier("", "InternalMapping");
  auto plainInstance = qentest::FakePlainInstance::Make();
  auto kindPastValues = qentest::FakeLifeCycleInstance::Make(); // lists of unequal length
  kindPastValues->AddIdentifier("P-2", "PLMId");
  // Now there are two kinds but one value. InternalMapping is at position 1, past the end of the
  // values, so its position must be checked before the value is read.
  kindPastValues->AddKindWithoutValue("InternalMapping");
  auto unstored = qentest::FakeLifeCycleInstance::Make();
  unstored->AddIdentifier("IM-never", "InternalMapping");
  auto output = FakeOutput::Make(_live);
  const QENBaseUnknown_var object(output);
  const QENBaseUnknown_var none;

  struct Case
  {
    const char* name;
    std::function<HRESULT()> call;
    HRESULT expected;
  };
  const QENIExchangeProduct_var nullProduct;
  const QENIExchangeProductInstance_var nullInstance;
  // A marker address that is only compared, never dereferenced. As it is not null, a failed lookup
  // that resets its output to null would show.
  void* found = reinterpret_cast<void*>(0x1);
  // Starts with a real object, so a failed lookup that clears the variable is noticed as well.
  QENBaseUnknown_var foundVar(output);
  // The result codes differ between storing and looking up. Without a life cycle a store gives
  // E_INVALIDARG and a lookup E_NOINTERFACE; without a usable identifier a store gives E_FAIL and
  // a lookup E_UNEXPECTED. A lookup gives E_FAIL when the identifier is good but nothing is stored
  // under it.
  const std::vector<Case> cases = {
      {"null product",
       [&] { return _map->StoreInternalMappingReference(nullProduct, AsVoid(output.Get())); },
       E_INVALIDARG},
      {"null object",
       [&] {
         // The cast selects the void* form; the next row passes a null variable to reach the other
         // one.
         return _map->StoreInternalMappingReference(QENIExchangeProduct_var(withoutKind),
                                                    static_cast<void*>(nullptr));
       },
       E_INVALIDARG},
      {"null var object",
       [&] {
         return _map->StoreInternalMappingReference(QENIExchangeProduct_var(withoutKind), none);
       },
       E_INVALIDARG},
      {"product without life cycle",
       [&] {
         return _map->StoreInternalMappingReference(QENIExchangeProduct_var(plainProduct),
                                                    AsVoid(output.Get()));
       },
       E_INVALIDARG},
      {"product without life cycle, var",
       [&] {
         return _map->StoreInternalMappingReference(QENIExchangeProduct_var(plainProduct), object);
       },
       E_INVALIDARG},
      {"kinds lack InternalMapping",
       [&] {
         return _map->StoreInternalMappingReference(QENIExchangeProduct_var(withoutKind),
                                                    AsVoid(output.Get()));
       },
       E_FAIL},
      {"kinds lack InternalMapping, var",
       [&] {
         return _map->StoreInternalMappingReference(QENIExchangeProduct_var(withoutKind), object);
       },
       E_FAIL},
      {"empty identifier value",
       [&] {
         return _map->StoreInternalMappingInstance(
             QENIExchangeProductInstance_var(kindWithoutValue), object);
       },
       E_FAIL},
      {"kind past the values",
       [&] {
         return _map->StoreInternalMappingInstance(QENIExchangeProductInstance_var(kindPastValues),
                                                   object);
       },
       E_FAIL},
      {"lookup: kind past the values",
       [&] {
         return _map->GetInternalMappingInstance(QENIExchangeProductInstance_var(kindPastValues),
                                                 found);
       },
       E_UNEXPECTED},
      {"null instance", [&] { return _map->StoreInternalMappingInstance(nullInstance, object); },
       E_INVALIDARG},
      {"lookup: null instance",
       [&] { return _map->GetInternalMappingInstance(nullInstance, found); }, E_INVALIDARG},
      {"lookup: no life cycle",
       [&] {
         return _map->GetInternalMappingInstance(QENIExchangeProductInstance_var(plainInstance),
                                                 found);
       },
       E_NOINTERFACE},
      {"lookup: no identifier",
       [&] {
         return _map->GetInternalMappingInstance(QENIExchangeProductInstance_var(kindWithoutValue),
                                                 found);
       },
       E_UNEXPECTED},
      {"lookup: nothing stored",
       [&] {
         return _map->GetInternalMappingInstance(QENIExchangeProductInstance_var(unstored), found);
       },
       E_FAIL},
      {"var lookup: no life cycle",
       [&] {
         return _map->GetInternalMappingInstance(QENIExchangeProductInstance_var(plainInstance),
                                                 foundVar);
       },
       E_NOINTERFACE},
      {"var lookup: nothing stored",
       [&] {
         return _map->GetInternalMappingInstance(QENIExchangeProductInstance_var(unstored),
                                                 foundVar);
       },
       E_FAIL},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.call(), c.expected) << c.name;
    EXPECT_EQ(found, reinterpret_cast<void*>(0x1)) << c.name << ": output untouched on failure";
    EXPECT_EQ(foundVar.Get(), output.Get()) << c.name << ": variable untouched on failure";
  }
  // Drops the third reference, so that the count below covers just output and object. If a failed
  // store had kept a reference, the count would be above 2.
  foundVar = nullptr;
  EXPECT_EQ(output->GetRefCount(), 2u) << "only the caller's two variables hold it";
}

// A record filed under an internal-mapping identifier may hold no object (StoreInInstanceId uses
// the same keys): the variable form then gives null, not the caller's former object.
TEST_F(QENDXAssemblyDataMappingTest, InternalMappingLookupOfEmptyRecordGivesNull)
{
  auto instance = qentest::FakeLifeCycleInstance::Make();
  instance->AddIdentifier("IM-empty", "InternalMapping");
  // Files the key without an object, so the lookup finds a record but has nothing to hand out.
  ASSERT_EQ(_map->StoreInInstanceId("IM-empty"), S_OK);

  auto stale = FakeOutput::Make(_live);
  QENBaseUnknown_var object(stale);
  // The record exists, so the result is S_OK even though the object is null. Callers of this form
  // have to test the variable as well as the result.
  EXPECT_EQ(_map->GetInternalMappingInstance(QENIExchangeProductInstance_var(instance), object),
            S_OK);
  EXPECT_FALSE(object) << "the caller's stale object is not passed off as the answer";
  // Setting the caller's variable to null released the reference it held, which takes the count
  // from 2 to 1.
  EXPECT_EQ(stale->GetRefCount(), 1u);
}

TEST_F(QENDXAssemblyDataMappingTest, VarFormStoresTheImplementationBehindAnAdapter)
{
  // A framework-style adapter: the table files the object its GetImpl(0) gives.
  struct Impl : QENBaseUnknown
  {};
  // Keeps a counted reference to its implementation but hands out a plain pointer from GetImpl.
  // The table therefore has to add a reference of its own to keep the implementation alive.
  struct Adapter : QENBaseUnknown
  {
    explicit Adapter(QENBaseUnknown* impl) : _impl(impl) {}
    QENBaseUnknown* GetImpl(int) noexcept override { return _impl.Get(); }
    QENBaseUnknown_var _impl;
  };
  QENBaseUnknown_var impl;
  impl.Attach(new Impl);
  QENBaseUnknown_var adapter;
  // Attach adopts the reference from new, and the adapter's constructor takes a second one on
  // impl.
  adapter.Attach(new Adapter(impl.Get()));
  auto product = qentest::FakeLifeCycleProduct::Make();
  product->AddIdentifier("IM-adapted", "InternalMapping");

  ASSERT_EQ(_map->StoreInternalMappingReference(QENIExchangeProduct_var(product), adapter), S_OK);
  void* object = nullptr;
  INSTANCE_TYPE type{};
  ASSERT_EQ(_map->OutInstanceObject("IM-adapted", object, type), S_OK);
  EXPECT_EQ(object, AsVoid(impl.Get()));
  EXPECT_EQ(impl->GetRefCount(), 3u); // this variable, the adapter's, the table's
  // The table holds the implementation and not the adapter, so the adapter may go away while the
  // stored object stays.
  EXPECT_EQ(adapter->GetRefCount(), 1u);
  QENDXAssemblyDataMapping::DeleteInstance();
  EXPECT_EQ(impl->GetRefCount(), 2u);

  // An adapter without an implementation cannot be stored.
  QENBaseUnknown_var hollow;
  // The variable itself is not null but its GetImpl gives null. That is reported as E_UNEXPECTED,
  // whereas a null variable gives E_INVALIDARG.
  hollow.Attach(new Adapter(nullptr));
  // The old instance was deleted above, so _map must be renewed. The new table is empty, so the
  // failure below cannot come from the identifier being stored already.
  _map = QENDXAssemblyDataMapping::CreateInstance();
  EXPECT_EQ(_map->StoreInternalMappingReference(QENIExchangeProduct_var(product), hollow),
            E_UNEXPECTED);
}

// ---- geometry table and the applicative-data mapping ----

TEST_F(QENDXAssemblyDataMappingTest, GeometryTableSharesOneElementPerPair)
{
  ASSERT_EQ(_map->StoreInGeometryId("part", "42"), S_OK);
  std::shared_ptr<LocateElembyZRMID> element;
  ASSERT_EQ(_map->OutGeometry("part", "42", element), S_OK);
  ASSERT_TRUE(element);
  EXPECT_EQ(element->Identifier, QENUnicodeString("42"));

  // A change made through the shared element serves as a mark: if storing the pair again made a
  // new element, the 9 would be gone.
  element->FirstList.Append(9);
  ASSERT_EQ(_map->StoreInGeometryId("part", "42"), S_OK);
  std::shared_ptr<LocateElembyZRMID> again;
  ASSERT_EQ(_map->OutGeometry("part", "42", again), S_OK);
  EXPECT_EQ(again.get(), element.get()) << "storing a pair again keeps the element";
  EXPECT_EQ(again->FirstList.Size(), 1);

  std::shared_ptr<LocateElembyZRMID> missing;
  // Both parts of the key count: an unknown geometry under a known part fails, and so does a known
  // geometry under an unknown part.
  EXPECT_EQ(_map->OutGeometry("part", "43", missing), E_FAIL);
  EXPECT_EQ(_map->OutGeometry("other", "42", missing), E_FAIL);
  EXPECT_FALSE(missing);

  // The caller's copy outlives the table.
  QENDXAssemblyDataMapping::DeleteInstance();
  // The two owners left are element and again; the table's share went with the table.
  EXPECT_EQ(element.use_count(), 2);
  EXPECT_EQ(element->Identifier, QENUnicodeString("42"));
}

TEST_F(QENDXAssemblyDataMappingTest, PrepareRegistersEveryGeometryReadAsAnInteger)
{
  qentest::FakeDataMapping mapping;
  // The number is read from the start of the text and stops at the first character that does not
  // fit. "  -7" gives -7, "+15abc" gives 15 and "x9" gives 0, while numbers too large for an int
  // end at its nearest limit.
  for (const char* id :
       {"42", "  -7", "+15abc", "x9", "99999999999", "-123456789012345678901234567890"})
    ASSERT_EQ(_map->StoreInGeometryId("part", id), S_OK);
  // Belongs to another part, so 5 must not be among the registered numbers.
  ASSERT_EQ(_map->StoreInGeometryId("other", "5"), S_OK);

  ASSERT_EQ(_map->PrepareApplicativeDataMapping("part"), S_OK);
  // A multiset leaves the order of registration open but still shows a number that was registered
  // twice.
  std::multiset<int> registered;
  for (const auto& call : mapping.StoreCalls()) {
    registered.insert(call.inputId);
    EXPECT_FALSE(call.withLists) << "registered with two null lists";
  }
  // The lowest int is written as a subtraction because 2147483648 does not fit an int, so negating
  // it would not be an int expression.
  EXPECT_EQ(registered, (std::multiset<int>{42, -7, 15, 0, 2147483647, -2147483647 - 1}));

  EXPECT_EQ(_map->PrepareApplicativeDataMapping("absent"), E_FAIL);
}

TEST_F(QENDXAssemblyDataMappingTest, PrepareStopsAtTheFirstFailedRegistration)
{
  qentest::FakeDataMapping mapping;
  mapping.FailStore(2);
  for (const char* id : {"1", "2", "3"}) ASSERT_EQ(_map->StoreInGeometryId("part", id), S_OK);
  EXPECT_EQ(_map->PrepareApplicativeDataMapping("part"), E_FAIL);
  // Calling back() on an empty vector is undefined, so the test stops here if nothing was
  // registered.
  ASSERT_FALSE(mapping.StoreCalls().empty());
  // Only the last call is checked. Whichever identifiers come before 2, none may follow it.
  EXPECT_EQ(mapping.StoreCalls().back().inputId, 2) << "nothing is registered after the failure";
}

TEST_F(QENDXAssemblyDataMappingTest, WithoutAMappingPrepareAndUpdateFail)
{
  // The test means something only when no mapping is installed, so it stops here if one is left
  // over.
  ASSERT_EQ(QENDXApplicativeDataMapping::GetInstance(), nullptr);
  ASSERT_EQ(_map->StoreInGeometryId("part", "1"), S_OK);
  // The part does exist, so E_FAIL here comes from the lack of a mapping and not from an unknown
  // part.
  EXPECT_EQ(_map->PrepareApplicativeDataMapping("part"), E_FAIL);
  EXPECT_EQ(_map->UpdateFromApplicativeDataMapping("part"), E_FAIL);
}

TEST_F(QENDXAssemblyDataMappingTest, UpdateCopiesWhatTheMappingKnows)
{
  qentest::FakeDataMapping mapping;
  mapping.SetRecord(42, {5001, 5002}, {1, 2}, 77);
  ASSERT_EQ(_map->StoreInGeometryId("part", "42"), S_OK);
  ASSERT_EQ(_map->StoreInGeometryId("part", "43"), S_OK); // unknown to the mapping: skipped
  // The elements are fetched before the update. Seeing the new values through these pointers shows
  // that the update writes into the shared elements and does not replace them.
  std::shared_ptr<LocateElembyZRMID> known, unknown;
  ASSERT_EQ(_map->OutGeometry("part", "42", known), S_OK);
  ASSERT_EQ(_map->OutGeometry("part", "43", unknown), S_OK);
  // Gives the skipped element contents of its own, so an update that cleared it would be noticed.
  unknown->FirstList.Append(1);
  unknown->Value = 3;

  // A geometry that the mapping does not know is not an error: 43 is passed over and the result is
  // still S_OK.
  ASSERT_EQ(_map->UpdateFromApplicativeDataMapping("part"), S_OK);
  EXPECT_EQ(known->FirstList.Items(), (std::vector<int>{5001, 5002}));
  EXPECT_EQ(known->SecondList.Items(), (std::vector<int>{1, 2}));
  EXPECT_EQ(known->Value, 77u);
  EXPECT_EQ(known->Identifier, QENUnicodeString("42")) << "the identifier is the table's own";
  EXPECT_EQ(unknown->FirstList.Items(), (std::vector<int>{1}));
  EXPECT_EQ(unknown->Value, 3u);
  EXPECT_EQ(mapping.LocateCalls(), 2);

  // A later update replaces the lists, it does not append to them.
  ASSERT_EQ(_map->UpdateFromApplicativeDataMapping("part"), S_OK);
  // The same two entries are copied again, so appending would give 4.
  EXPECT_EQ(known->FirstList.Size(), 2);
  EXPECT_EQ(_map->UpdateFromApplicativeDataMapping("absent"), E_FAIL);
}

TEST_F(QENDXAssemblyDataMappingTest, PrepareMakesTheMappingThroughTheHostFactory)
{
  // Static so that the lambda can reach it without a capture. The test needs the pointer to
  // inspect the fake and to delete it.
  static qentest::FakeDataMapping* made = nullptr;
  QENDXApplicativeDataMapping::SetFactory([]() -> QENDXApplicativeDataMapping* {
    made = new qentest::FakeDataMapping;
    return made;
  });
  ASSERT_EQ(_map->StoreInGeometryId("part", "8"), S_OK);
  EXPECT_EQ(_map->PrepareApplicativeDataMapping("part"), S_OK);
  // The factory is global, so it is removed before the ASSERT lines that could end the test early.
  // Left in place, it could supply a mapping to tests that count on having none.
  QENDXApplicativeDataMapping::SetFactory(nullptr);
  ASSERT_NE(made, nullptr);
  ASSERT_EQ(made->StoreCalls().size(), 1u);
  EXPECT_EQ(made->StoreCalls()[0].inputId, 8);
  delete made; // the host owns what its factory made; deleting uninstalls it
  made = nullptr;
  EXPECT_EQ(QENDXApplicativeDataMapping::GetInstance(), nullptr);
}

} // namespace
