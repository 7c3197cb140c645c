// The platform collections: 1-based lists, the name dictionary and the hashed pointer set.
#include <gtest/gtest.h>

#include <string>

#include "QENCollections.h"
#include "QENUnicodeString.h"

namespace
{

// Exercises 1-based lists, a name-to-pointer dictionary and a pointer set that hashes and compares
// the pointed-to values. Two helpers turn literals into a list and a list back into one
// comma-separated string, so a whole sequence is checked in a single comparison. Positions start
// at 1, which leaves 0 free to mean not found or not removed. The dictionary and the set hold
// addresses of the tests' local variables, so those locals must outlive the container's use of
// them.
QENListValQENUnicodeString Names(std::initializer_list<const char*> names)
{
  QENListValQENUnicodeString l;
  for (const char* n : names) l.Append(QENUnicodeString(n));
  return l;
}

std::string Joined(const QENListValQENUnicodeString& l)
{
  // An empty list gives an empty string, and no comma follows the last name.
  std::string s;
  for (int i = 1; i <= l.Size(); ++i) {
    if (i > 1) s += ',';
    s += l[i].View();
  }
  return s;
}

TEST(QENCollectionsTest, ListPositionsCountFromOneAndLocateGivesZeroWhenAbsent)
{
  QENListValQENUnicodeString l = Names({"body", "face", "edge", "face"});
  ASSERT_EQ(l.Size(), 4);
  EXPECT_EQ(l[1].View(), "body");
  EXPECT_EQ(l[4].View(), "face");
  EXPECT_EQ(l.Locate(QENUnicodeString("body")), 1);
  EXPECT_EQ(l.Locate(QENUnicodeString("face")), 2);
  EXPECT_EQ(l.Locate(QENUnicodeString("face"), 3), 4); // from a position
  EXPECT_EQ(l.Locate(QENUnicodeString("face"), 5), 0);
  EXPECT_EQ(l.Locate(QENUnicodeString("FACE")), 0); // case-sensitive
  EXPECT_EQ(l.Locate(QENUnicodeString("vertex")), 0);
  EXPECT_EQ(l.Locate(QENUnicodeString("body"), -3), 1); // a position below 1 searches from 1
  EXPECT_EQ(QENListValQENUnicodeString().Locate(QENUnicodeString("a")), 0);

  QENRawCollint ints;
  for (int v : {10, 20, 30}) ints.Append(v);
  EXPECT_EQ(ints.Locate(10), 1);
  EXPECT_EQ(ints.Locate(30), 3);
  EXPECT_EQ(ints.Locate(40), 0);
  // Indexing yields a reference into the list, so the assignment replaces 20 in place and the next
  // search finds 25 at position 2.
  ints[2] = 25;
  EXPECT_EQ(ints.Locate(25), 2);

  int a = 0, b = 0;
  QENRawCollPV pointers;
  pointers.Append(&a);
  pointers.Append(nullptr);
  EXPECT_EQ(pointers.Locate(&a), 1);
  // A null pointer is an ordinary element here: it takes a position and can be searched for.
  EXPECT_EQ(pointers.Locate(nullptr), 2);
  EXPECT_EQ(pointers.Locate(&b), 0);
}

TEST(QENCollectionsTest, InsertAndRemoveKeepPositionsConsistent)
{
  QENListValQENUnicodeString l = Names({"a", "c"});
  // An insertion puts the new element at the given position and shifts the rest up: a,c becomes
  // a,b,c, then first,a,b,c.
  l.InsertAt(2, QENUnicodeString("b"));
  l.InsertAt(1, QENUnicodeString("first"));
  l.InsertAt(99, QENUnicodeString("last"));  // clamped to the end
  l.InsertAt(-5, QENUnicodeString("front")); // clamped to the start
  EXPECT_EQ(Joined(l), "front,first,a,b,c,last");

  EXPECT_EQ(l.RemovePosition(1), 1);
  EXPECT_EQ(l.RemovePosition(0), 0);
  // Five names remain, so this asks for position 6, the first one past the end.
  EXPECT_EQ(l.RemovePosition(l.Size() + 1), 0);
  EXPECT_EQ(Joined(l), "first,a,b,c,last");

  l.Append(QENUnicodeString("b"));
  EXPECT_EQ(l.RemoveValue(QENUnicodeString("b")), 3); // the first one, at its former position
  EXPECT_EQ(Joined(l), "first,a,c,last,b");
  EXPECT_EQ(l.RemoveValue(QENUnicodeString("zz")), 0);
  EXPECT_EQ(l.Size(), 5);

  QENListValQENUnicodeString more = Names({"x"});
  // Appending a list adds its elements one by one at the end, so x becomes the last name.
  l.Append(more);
  EXPECT_EQ(l[l.Size()].View(), "x");
  l.RemoveAll();
  EXPECT_TRUE(l.IsEmpty());
  EXPECT_EQ(l.Size(), 0);
}

TEST(QENCollectionsTest, QuickSortOrdersByAThreeWayCompareAndKeepsEqualsInOrder)
{
  struct Item
  {
    int key;
    char tag;
    bool operator==(const Item& o) const { return key == o.key && tag == o.tag; }
  };
  QENListVal<Item> l;
  for (Item i :
       {Item{3, 'a'}, Item{1, 'b'}, Item{2, 'c'}, Item{1, 'd'}, Item{3, 'e'}, Item{0, 'f'}})
    l.Append(i);
  l.QuickSort([](const Item& x, const Item& y) { return x.key - y.key; });
  std::string tags;
  for (const Item& i : l) tags += i.tag;
  // The tags show stability: b stays before d for key 1, and a before e for key 3.
  EXPECT_EQ(tags, "fbdcae");

  QENListValQENUnicodeString names = Names({"pear", "apple", "fig", "banana"});
  names.QuickSort([](const QENUnicodeString& x, const QENUnicodeString& y) {
    return x < y ? -1 : (y < x ? 1 : 0);
  });
  EXPECT_EQ(Joined(names), "apple,banana,fig,pear");
  names.QuickSort([](const QENUnicodeString& x, const QENUnicodeString& y) {
    // Swapping the operands sorts by descending length: 6, 5, 4, 3. The casts to int keep the
    // difference signed.
    return static_cast<int>(y.GetLengthInChar()) - static_cast<int>(x.GetLengthInChar());
  });
  EXPECT_EQ(Joined(names), "banana,apple,pear,fig");

  QENRawCollint empty;
  empty.QuickSort([](int x, int y) { return x - y; });
  EXPECT_EQ(empty.Size(), 0);
}

TEST(QENCollectionsTest, HashDicoMapsNamesToPointersItDoesNotOwn)
{
  int one = 1, two = 2;
  QENHashDico d;
  EXPECT_EQ(d.Locate(QENUnicodeString("one")), nullptr);
  EXPECT_EQ(d.Insert(QENUnicodeString("one"), &one), 1);
  EXPECT_EQ(d.Insert(QENUnicodeString("two"), &two), 1);
  EXPECT_EQ(d.Insert(QENUnicodeString("one"), &two), 0); // the first value stays
  EXPECT_EQ(d.Locate(QENUnicodeString("one")), &one);
  EXPECT_EQ(d.Locate(QENUnicodeString("ONE")), nullptr);
  // The literal is split because a hex escape takes every hex digit after it; unsplit, the c and e
  // would join the A8.
  EXPECT_EQ(d.Insert(QENUnicodeString("pi\xC3\xA8"
                                      "ce"),
                     nullptr),
            1);
  // The entry with a null value counts as well, and the refused second insertion of one does not.
  EXPECT_EQ(d.Size(), 3);
  EXPECT_EQ(d.Remove(QENUnicodeString("two")), 1);
  EXPECT_EQ(d.Remove(QENUnicodeString("two")), 0);
  EXPECT_EQ(d.Locate(QENUnicodeString("two")), nullptr);
  d.RemoveAll();
  EXPECT_EQ(d.Size(), 0);
  EXPECT_EQ(one + two, 3); // the values were not touched
}

struct Part
{
  std::string name;
  int revision;
  // Both fields count, so two bolts of different revisions are distinct elements.
  bool operator==(const Part& o) const { return name == o.name && revision == o.revision; }
};
// A deliberately poor hash so that unequal parts share buckets.
struct PartHash
{
  // Hashing the name length gives both bolts 4 and the nut 3; equal parts still hash alike, as
  // lookup by value requires.
  unsigned int operator()(const Part& p) const { return static_cast<unsigned int>(p.name.size()); }
};

TEST(QENCollectionsTest, SimpleHashTableLocatesByValueAndGivesNullWhenAbsent)
{
  Part a{"bolt", 1}, b{"nut", 1}, c{"bolt", 2};
  QENSysSimpleHashTable<Part, PartHash> table;
  EXPECT_EQ(table.Insert(&a), 1);
  EXPECT_EQ(table.Insert(&b), 1);
  EXPECT_EQ(table.Insert(&c), 1); // same hash as a, different value
  Part copyOfA{"bolt", 1};
  EXPECT_EQ(table.Insert(&copyOfA), 0); // an equal element is already present
  EXPECT_EQ(table.Insert(nullptr), 0);
  EXPECT_EQ(table.Size(), 3);

  EXPECT_EQ(table.Locate(Part{"bolt", 1}), &a); // the stored pointer, found by value
  EXPECT_EQ(table.Locate(Part{"bolt", 2}), &c);
  // This hashes like the two stored bolts, so only the equality test can reject it.
  EXPECT_EQ(table.Locate(Part{"bolt", 3}), nullptr);
  EXPECT_EQ(table.Locate(Part{"screw", 1}), nullptr);

  EXPECT_EQ(table.Remove(Part{"bolt", 1}), 1);
  EXPECT_EQ(table.Remove(Part{"bolt", 1}), 0);
  EXPECT_EQ(table.Locate(Part{"bolt", 1}), nullptr);
  // Removing one bolt must leave the other, which has the same hash, reachable.
  EXPECT_EQ(table.Locate(Part{"bolt", 2}), &c);
  int seen = 0;
  for (Part* p : table) seen += p->revision;
  // The nut contributes 1 and the remaining bolt 2; a sum is used so that iteration order does not
  // matter.
  EXPECT_EQ(seen, 3);
  table.RemoveAll();
  EXPECT_EQ(table.Size(), 0);
  EXPECT_EQ(a.name, "bolt"); // not owned: the elements live on
}

} // namespace
