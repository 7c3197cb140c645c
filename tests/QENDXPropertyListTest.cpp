/*
 * Tests a list of properties, each made of five texts, that callers read through an interface
 * instead of through its class. The interface is served by an adapter, a separate object that
 * holds a reference to the list. Reading fills five parallel lists, one per text, so the same
 * index in each of them belongs to one property. Further tests cover registration by class name,
 * the adapter factory, copies and moves, and how single properties compare and hash.
 */
#include "QENDXPropertyList.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "QENComponentRegistry.h"
#include "QENIExchangeUserProperties.h"

namespace
{

using QENDXProperties::ZUZIImplementation::PropertyList;
using Lists = std::vector<QENListValQENUnicodeString>;

// The argument order is also the order of the output lists and of comparison: for P("Mass",
// "12.5", "kg", "REAL", "user"), Mass goes to lists[0] and user to lists[4].
QENDXProperty P(const char* a, const char* b, const char* c, const char* d, const char* e)
{
  return QENDXProperty(a, b, c, d, e);
}

// Plain strings let a failed EXPECT_EQ print the texts themselves.
std::vector<std::string> Texts(const QENListValQENUnicodeString& list)
{
  std::vector<std::string> texts;
  for (const QENUnicodeString& s : list) texts.emplace_back(s.View());
  return texts;
}

// The vector must hold at least five lists, as the indexing is unchecked. Its elements are
// distinct objects, which matters because passing one list twice changes the result.
HRESULT Read(const QENIExchangeUserProperties_var& properties, Lists& lists)
{
  return properties->GetUserProperties(lists[0], lists[1], lists[2], lists[3], lists[4]);
}

// What a framework caller does: it gets an object the translator made and asks it for the
// interface.
TEST(QENDXPropertyListTest, FrameworkReadsPropertiesThroughTheInterface)
{
  QENBaseUnknown_var made;
  // Attach takes over the reference the new object was born with. If it added another, the count
  // checked further down would be 2 instead of 1.
  made.Attach(new PropertyList(
      {P("Mass", "12.5", "kg", "REAL", "user"), P("Supplier", "Korvane", "", "STRING", "user")}));
  static_cast<PropertyList*>(made.Get())->Append(P("Finish", "anodised", "", "STRING", "plm"));

  const QENIExchangeUserProperties_var properties(made);
  ASSERT_TRUE(properties) << "QueryInterface finds the registered adapter";
  Lists lists(5);
  // This leftover must disappear: if reading only appended, lists[2] would hold four texts instead
  // of three.
  lists[2].Append(QENUnicodeString("former"));
  ASSERT_EQ(Read(properties, lists), S_OK);
  EXPECT_EQ(Texts(lists[0]), (std::vector<std::string>{"Mass", "Supplier", "Finish"}));
  EXPECT_EQ(Texts(lists[1]), (std::vector<std::string>{"12.5", "Korvane", "anodised"}));
  // A missing unit is stored as an empty text and not skipped, which keeps the five lists equally
  // long.
  EXPECT_EQ(Texts(lists[2]), (std::vector<std::string>{"kg", "", ""})) << "lists emptied first";
  EXPECT_EQ(Texts(lists[3]), (std::vector<std::string>{"REAL", "STRING", "STRING"}));
  EXPECT_EQ(Texts(lists[4]), (std::vector<std::string>{"user", "user", "plm"}));

  // The interface keeps the list alive after its maker lets go.
  const QENBaseUnknown* list = made.Get();
  made = nullptr;
  EXPECT_EQ(list->GetRefCount(), 1u) << "held by the adapter";
  EXPECT_EQ(Read(properties, lists), S_OK);
  EXPECT_EQ(lists[0].Size(), 3);
  // The adapter speaks for the list: identity comparisons see one object.
  EXPECT_EQ(QENObjectIdentity(properties.Get()), list);
}

TEST(QENDXPropertyListTest, EmptyListOrSharedListsAreReported)
{
  QENBaseUnknown_var empty;
  empty.Attach(new PropertyList);
  Lists lists(5);
  lists[0].Append(QENUnicodeString("kept"));
  // An empty property list is refused before the output lists are cleared, so "kept" survives
  // here, unlike the leftover in a successful read.
  EXPECT_EQ(Read(QENIExchangeUserProperties_var(empty), lists), E_INVALIDARG);
  EXPECT_EQ(Texts(lists[0]), (std::vector<std::string>{"kept"})) << "lists untouched";

  PropertyList two({P("a", "b", "c", "d", "e"), P("f", "g", "h", "i", "j")});
  QENListValQENUnicodeString shared, other[4];
  // The same object is passed as first and third list, and its size gives this away.
  EXPECT_EQ(two.GetUserProperties(shared, other[0], shared, other[1], other[2]), S_FALSE)
      << "the first list does not hold one text per property";
  // The lists still hold texts from the call before, but now they are five different objects, so
  // the result is S_OK.
  EXPECT_EQ(two.GetUserProperties(other[0], other[1], other[2], other[3], shared), S_OK);
}

TEST(QENDXPropertyListTest, RegisteredByClassNameButNotMadeByName)
{
  const QENMetaClass* meta = QENMetaClass::Find("PropertyList");
  ASSERT_NE(meta, nullptr);
  EXPECT_STREQ(meta->GetModuleName(), "KorvaneServices");
  ASSERT_NE(meta->GetParent(), nullptr);
  EXPECT_STREQ(meta->GetParent()->GetClassName(), "QENBaseUnknown");
  EXPECT_EQ(meta->CreateInstance(), nullptr) << "CreateItself gives null";
  EXPECT_EQ(PropertyList::CreateItself(), nullptr);

  QENIExchangeUserProperties_var byName;
  // A negative HRESULT means failure. The class can be found by name, but as it yields no instance
  // there is nothing to ask for the interface.
  EXPECT_LT(QENInstantiateComponent("PropertyList", byName), 0);
  EXPECT_FALSE(byName);

  // The adapter factory makes adapters for property lists only.
  PropertyList* list = new PropertyList;
  QENBaseUnknown_var adapter;
  adapter.Attach(CreateTIEQENIExchangeUserPropertiesPropertyList(list, nullptr));
  ASSERT_TRUE(adapter);
  EXPECT_EQ(adapter->GetImpl(0), list);
  // This gives up only the test's own reference; the adapter has its own and still refers to the
  // list.
  list->Release();
  QENBaseUnknown other;
  EXPECT_EQ(CreateTIEQENIExchangeUserPropertiesPropertyList(&other, nullptr), nullptr);
  EXPECT_EQ(CreateTIEQENIExchangeUserPropertiesPropertyList(nullptr, nullptr), nullptr);
}

TEST(QENDXPropertyListTest, CopiesAndMovesTakeTheProperties)
{
  PropertyList source({P("a", "1", "", "", "")});
  PropertyList copy(source);
  EXPECT_EQ(copy.GetProperties(), source.GetProperties());
  // The reference count is not among the things copied: the new object starts at 1 whatever the
  // count of its source.
  EXPECT_EQ(copy.GetRefCount(), 1u) << "a copy is a new object";
  PropertyList moved(std::move(copy));
  EXPECT_EQ(moved.GetProperties().size(), 1u);
  PropertyList assigned;
  assigned = source;
  EXPECT_EQ(assigned.GetProperties(), source.GetProperties());
  assigned = std::move(moved);
  EXPECT_EQ(assigned.GetProperties().size(), 1u);
  // Assigning through a reference makes this a self-assignment that compilers do not warn about.
  // The property must not be lost by clearing the target before reading the source.
  const PropertyList& self = assigned;
  assigned = self;
  EXPECT_EQ(assigned.GetProperties().size(), 1u);
}

TEST(QENDXPropertyTest, ComparisonConcatenationAndHash)
{
  struct Case
  {
    QENDXProperty a, b;
    // less stands for a < b and greater for b < a. Exactly one of the three flags is true in each
    // row, as a strict ordering consistent with equality demands.
    bool equal, less, greater;
  };
  const Case cases[] = {
      {P("a", "b", "c", "d", "e"), P("a", "b", "c", "d", "e"), true, false, false},
      {P("a", "b", "c", "d", "e"), P("a", "b", "c", "d", "f"), false, true, false}, // fifth decides
      {P("b", "a", "a", "a", "a"), P("a", "z", "z", "z", "z"), false, false, true}, // first decides
      {P("p2", "", "", "", ""), P("p10", "", "", "", ""), false, true, false},      // natural order
      {P("", "", "", "", ""), QENDXProperty(), true, false, false},
  };
  for (const Case& c : cases) {
    const std::string name =
        c.a.AsOneStr().ConvertToChar() + std::string(" / ") + c.b.AsOneStr().ConvertToChar();
    EXPECT_EQ(c.a == c.b, c.equal) << name;
    // Digits are compared as numbers, so p2 comes before p10; comparing character by character
    // would put p10 first.
    EXPECT_EQ(c.a < c.b, c.less) << name;
    EXPECT_EQ(c.b < c.a, c.greater) << name;
  }

  // Both join to "xyz": "xy" with "z", and "x" with "yz". The hash is taken from the joined text,
  // so equal hashes do not prove equal properties and == has to decide.
  const QENDXProperty xy = P("xy", "z", "", "", ""), yz = P("x", "yz", "", "", "");
  EXPECT_EQ(xy.AsOneStr(), QENDXUnicodeString("xyz"));
  EXPECT_EQ(xy.GetHash(), QENDXUnicodeString("xyz").GetHash());
  EXPECT_EQ(xy.GetHash(), yz.GetHash()) << "moving a boundary keeps the hash";
  EXPECT_FALSE(xy == yz) << "but not equality";

  QENDXProperty copy(xy);
  EXPECT_EQ(copy, xy);
  QENDXProperty moved(std::move(copy));
  EXPECT_EQ(moved, xy);
  EXPECT_EQ(copy, xy) << "moving copies the texts";
  moved = yz;
  EXPECT_EQ(moved, yz);
  const QENDXProperty& self = moved;
  moved = self;
  EXPECT_EQ(moved, yz);
  EXPECT_EQ(moved.GetText(2), QENDXUnicodeString("yz"));
  // Texts are numbered 1 to 5. A number just outside, 0 or 6, gives an empty text and no error.
  EXPECT_TRUE(moved.GetText(0).IsEmpty());
  EXPECT_TRUE(moved.GetText(6).IsEmpty());
}

} // namespace
