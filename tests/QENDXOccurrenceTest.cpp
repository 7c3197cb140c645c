// The occurrence tree over the fake framework: roots of a document, one level per expansion,
// expansion through a product's own document, names and path identifiers.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "QENDXOccurrence.h"
#include "QENFakeFramework.h"
#include "QENFakeOccurrences.h"

namespace
{

using qentest::FakeDocument;
using qentest::FakeInstance;
using qentest::FakeProduct;
using Owned = QENDXOccurrence::Owned;

// Requires an expanded node, since GetSubTree fails on any other. The pointers are borrowed from
// the tree and stay valid only while the Owned root is alive.
std::vector<QENDXOccurrence*> Children(const QENDXOccurrence& node)
{
  std::vector<QENDXOccurrence*> children;
  EXPECT_EQ(node.GetSubTree(children), S_OK);
  return children;
}

// The result code is dropped: a failed GetName leaves the text alone, so the caller sees an empty
// string.
std::string Name(const QENDXOccurrence& node)
{
  QENUnicodeString name;
  node.GetName(name);
  return name.ConvertToChar();
}

// Starts from an empty text because GetTreePathIdentifier puts the path in front of whatever the
// caller passes in.
std::string Path(const QENDXOccurrence& node)
{
  QENUnicodeString path;
  node.GetTreePathIdentifier(path);
  return path.ConvertToChar();
}

// The caller must keep the returned root for as long as it uses any node below it.
Owned RootOn(const qentest::FakeProduct_var& product)
{
  Owned root;
  EXPECT_EQ(QENDXOccurrence::BuildOccurrenceFromProduct(QENIExchangeProduct_var(product), root),
            S_OK);
  return root;
}

TEST(QENDXOccurrenceTest, BuildsRootsFromTheDocument)
{
  auto doc = FakeDocument::Make();
  doc->AddRoot(QENIExchangeProduct_var(FakeProduct::Make(1, "A")));
  doc->AddRoot(nullptr);
  doc->AddRoot(QENIExchangeProduct_var(FakeProduct::Make(2, "B")));
  std::vector<Owned> roots;
  // This entry must survive as roots[0]. With the two real products added and the null one
  // skipped, the list has 1 + 2 = 3 entries.
  roots.push_back(RootOn(FakeProduct::Make(9, "Earlier")));
  EXPECT_EQ(QENDXOccurrence::BuildOccurrencesTree(QENIExchangeInputDocument_var(doc), roots), S_OK);
  ASSERT_EQ(roots.size(), 3u); // appended to, null products skipped
  EXPECT_EQ(Name(*roots[1]), "A");
  EXPECT_EQ(Name(*roots[2]), "B");
  EXPECT_TRUE(roots[1]->IsRoot());
  EXPECT_FALSE(roots[1]->IsLeaf());

  std::vector<Owned> none;
  // An empty structure gives S_FALSE, which keeps it apart from a document with no structure at
  // all, which gives E_FAIL below.
  EXPECT_EQ(QENDXOccurrence::BuildOccurrencesTree(
                QENIExchangeInputDocument_var(FakeDocument::Make()), none),
            S_FALSE);
  EXPECT_EQ(QENDXOccurrence::BuildOccurrencesTree(QENIExchangeInputDocument_var(), none),
            E_INVALIDARG);
  EXPECT_EQ(QENDXOccurrence::BuildOccurrencesTree(
                QENIExchangeInputDocument_var(qentest::FakeDocumentWithoutStructure::Make()), none),
            E_FAIL);
  Owned out;
  EXPECT_EQ(QENDXOccurrence::BuildOccurrenceFromProduct(QENIExchangeProduct_var(), out),
            E_INVALIDARG);
  EXPECT_EQ(QENDXOccurrence::BuildOccurrenceFromInstance(QENIExchangeProductInstance_var(), out),
            E_INVALIDARG);
}

TEST(QENDXOccurrenceTest, ExpandsOneLevelOnceInInstanceOrder)
{
  auto assembly = FakeProduct::Make(1, "Assembly");
  assembly->AddInstance(FakeInstance::Make(10, "Bolt.1", FakeProduct::Make(2, "Bolt")));
  // An instance without a product gets no node, so Nut.1 moves up to index 1 and the expansion as
  // a whole still succeeds.
  assembly->AddInstance(FakeInstance::Make(11, "Broken.1", qentest::FakeProduct_var()));
  assembly->AddInstance(FakeInstance::Make(12, "Nut.1", FakeProduct::Make(3, "Nut")));
  Owned root = RootOn(assembly);

  std::vector<QENDXOccurrence*> before;
  // Failing here, instead of returning an empty list, lets a caller tell a node not yet expanded
  // from one without children.
  EXPECT_EQ(root->GetSubTree(before), E_FAIL);
  EXPECT_EQ(root->ExpandTree(), S_OK);
  const auto children = Children(*root);
  ASSERT_EQ(children.size(), 2u);
  // A child is named after its product, with the instance name in brackets.
  EXPECT_EQ(Name(*children[0]), "Bolt (Bolt.1)");
  EXPECT_EQ(Name(*children[1]), "Nut (Nut.1)");
  QENDXOccurrence* parent = nullptr;
  EXPECT_EQ(children[0]->GetParent(parent), S_OK);
  EXPECT_EQ(parent, root.get());
  EXPECT_EQ(root->GetParent(parent), E_FAIL);

  // Repeating the expansion must not add the children a second time; S_FALSE says that there was
  // nothing left to do.
  EXPECT_EQ(root->ExpandTree(), S_FALSE);
  EXPECT_EQ(Children(*root).size(), 2u);

  // A plain part: E_FAIL, expanded, a leaf below a parent, never a root leaf.
  EXPECT_FALSE(children[0]->IsLeaf());
  // E_FAIL here only means that there is nothing below. The node still counts as expanded, so the
  // next call gives S_FALSE, and only now can IsLeaf answer true.
  EXPECT_EQ(children[0]->ExpandTree(), E_FAIL);
  EXPECT_TRUE(children[0]->IsLeaf());
  EXPECT_EQ(children[0]->ExpandTree(), S_FALSE);
  Owned lone = RootOn(FakeProduct::Make(5, "Lone"));
  EXPECT_EQ(lone->ExpandTree(), E_FAIL);
  EXPECT_FALSE(lone->IsLeaf());
}

TEST(QENDXOccurrenceTest, CrossesIntoAProductsOwnDocument)
{
  // Top -> Sub (no instances, structure in its own document) -> document root SubRoot -> A, B.
  auto subRoot = FakeProduct::Make(20, "SubRoot");
  auto a = FakeProduct::Make(21, "A");
  a->AddInstance(FakeInstance::Make(31, "Deep.1", FakeProduct::Make(22, "Deep")));
  subRoot->AddInstance(FakeInstance::Make(30, "A.1", a));
  subRoot->AddInstance(FakeInstance::Make(32, "B.1", FakeProduct::Make(23, "B")));
  auto subDoc = FakeDocument::Make();
  subDoc->AddRoot(QENIExchangeProduct_var(subRoot));
  auto sub = FakeProduct::Make(2, "Sub");
  sub->SetDocument(QENIExchangeInputDocument_var(subDoc));
  auto top = FakeProduct::Make(1, "Top");
  top->AddInstance(FakeInstance::Make(7, "Sub.1", sub));
  auto mainDoc = FakeDocument::Make();
  mainDoc->AddRoot(QENIExchangeProduct_var(top));

  std::vector<Owned> roots;
  ASSERT_EQ(QENDXOccurrence::BuildOccurrencesTree(QENIExchangeInputDocument_var(mainDoc), roots),
            S_OK);
  ASSERT_EQ(roots[0]->ExpandTree(), S_OK);
  QENDXOccurrence* subNode = Children(*roots[0]).at(0);
  EXPECT_EQ(subNode->ExpandTree(), S_OK);
  // The access opened to read the other document must be ended exactly once, even though the nodes
  // built from it live on.
  EXPECT_EQ(subDoc->EndAccessCount(), 1);
  // SubRoot gets no node of its own: its instances hang directly below Sub, which is why Sub is
  // their parent.
  const auto crossed = Children(*subNode);
  ASSERT_EQ(crossed.size(), 2u);
  EXPECT_EQ(Name(*crossed[0]), "A (A.1)");
  EXPECT_EQ(Name(*crossed[1]), "B (B.1)");
  QENDXOccurrence* parent = nullptr;
  crossed[0]->GetParent(parent);
  EXPECT_EQ(parent, subNode);
  // The path starts with the root product's identifier and continues with instance identifiers: 1
  // for Top, 7 for Sub.1, 30 for A.1. SubRoot's 20 does not appear, as it has no node.
  EXPECT_EQ(Path(*crossed[0]), "1|7|30");
  // The crossed children expand as any other node.
  EXPECT_EQ(crossed[0]->ExpandTree(), S_OK);
  EXPECT_EQ(Path(*Children(*crossed[0]).at(0)), "1|7|30|31");
}

TEST(QENDXOccurrenceTest, DocumentsThatCannotBeCrossed)
{
  struct Case
  {
    const char* what;
    int roots;
    bool structure;
  } cases[] = {{"two root products", 2, true},
               {"no root product", 0, true},
               {"no product structure", 0, false}};
  // Whatever prevents the crossing, the outcome is the same: E_FAIL, a node marked as expanded,
  // and an empty list of children.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto product = FakeProduct::Make(1, "P");
    int endAccess = 0;
    QENVar<FakeDocument> doc = FakeDocument::Make();
    QENVar<qentest::FakeDocumentWithoutStructure> bare =
        qentest::FakeDocumentWithoutStructure::Make();
    if (c.structure) {
      for (int i = 0; i < c.roots; ++i) {
        auto r = FakeProduct::Make(10 + i, "R");
        // Each root has something below it, so the case with two roots fails because of their
        // number and not because they are empty.
        r->AddInstance(FakeInstance::Make(20 + i, "X.1", FakeProduct::Make(30 + i, "X")));
        doc->AddRoot(QENIExchangeProduct_var(r));
      }
      product->SetDocument(QENIExchangeInputDocument_var(doc));
    } else
      product->SetDocument(QENIExchangeInputDocument_var(bare));
    Owned node = RootOn(product);
    EXPECT_EQ(node->ExpandTree(), E_FAIL);
    EXPECT_TRUE(node->IsExpanded());
    EXPECT_TRUE(Children(*node).empty());
    endAccess = c.structure ? doc->EndAccessCount() : bare->EndAccessCount();
    // Failure must also end the access, and only once; otherwise the document would stay open.
    EXPECT_EQ(endAccess, 1);
  }
}

TEST(QENDXOccurrenceTest, ACycleOfDocumentsEndsWithAFailure)
{
  // P keeps its structure in a document whose single root is P again.
  auto p = FakeProduct::Make(1, "P");
  auto doc = FakeDocument::Make();
  doc->AddRoot(QENIExchangeProduct_var(p));
  p->SetDocument(QENIExchangeInputDocument_var(doc));
  Owned node = RootOn(p);
  // P has no instances, so expansion goes to its document, whose only root leads back to P.
  // Without a stop this would go on forever.
  EXPECT_EQ(node->ExpandTree(), E_FAIL);
  EXPECT_TRUE(Children(*node).empty());
  p->SetDocument(QENIExchangeInputDocument_var()); // break the cycle of references
}

TEST(QENDXOccurrenceTest, NamesAndPathIdentifiers)
{
  auto root = FakeProduct::Make(12, "Root");
  auto child = FakeProduct::Make(99, "Child");
  // The identifiers 12, 99 and 7 all differ, so a path shows whether the product or the instance
  // supplied each part.
  auto instance = FakeInstance::Make(7, "", child);
  root->AddInstance(instance);
  Owned node = RootOn(root);
  node->ExpandTree();
  QENDXOccurrence* c = Children(*node).at(0);

  EXPECT_EQ(Path(*node), "12");
  EXPECT_EQ(Path(*c), "12|7");
  EXPECT_EQ(Name(*c), "Child"); // an empty instance name adds nothing

  // The caller's text stays, last.
  QENUnicodeString path("tail");
  EXPECT_EQ(c->GetTreePathIdentifier(path), S_OK);
  EXPECT_STREQ(path.ConvertToChar(), "12|7|tail");

  // The instance's identifier fails: the product's is taken; negative numbers read unsigned.
  instance->FailGetIdentifier(true);
  // The same node answered 12|7 before, so identifiers are read at each call and not stored when
  // the node is built.
  EXPECT_EQ(Path(*c), "12|99");
  auto negative = RootOn(FakeProduct::Make(-1, "Neg"));
  // An identifier of -1 is written as a 32-bit unsigned number, 2^32 - 1.
  EXPECT_EQ(Path(*negative), "4294967295");

  // No identifier at all: E_FAIL, the caller's text untouched.
  auto silent = FakeProduct::Make(1, "");
  silent->FailGetIdentifier(true);
  Owned s = RootOn(silent);
  QENUnicodeString kept("kept");
  EXPECT_EQ(s->GetTreePathIdentifier(kept), E_FAIL);
  EXPECT_STREQ(kept.ConvertToChar(), "kept");
  QENUnicodeString empty;
  EXPECT_EQ(s->GetTreePathIdentifier(empty), E_FAIL);
  QENUnicodeString name("untouched");
  // A root has no instance name to fall back on, so an empty product name leaves nothing to
  // return.
  EXPECT_EQ(s->GetName(name), E_UNEXPECTED);
  EXPECT_STREQ(name.ConvertToChar(), "untouched");
}

TEST(QENDXOccurrenceTest, ExpandsAGeneratedStructureCompletely)
{
  const qentest::GeneratedStructure s = qentest::MakeGeneratedStructure(2000, 7);
  Owned root = RootOn(s.root);
  // Walks the tree depth first with its own stack instead of recursion, so a deep structure cannot
  // exhaust the call stack.
  std::vector<QENDXOccurrence*> open{root.get()};
  std::size_t count = 0;
  while (!open.empty()) {
    QENDXOccurrence* node = open.back();
    open.pop_back();
    ++count;
    // The result is ignored because plain parts answer E_FAIL, which is normal here; they are
    // expanded afterwards, so the next call accepts them.
    node->ExpandTree();
    // GetSubTree has to append here. If it cleared the list, the siblings still waiting would be
    // lost and the count would fall short of 2000, a number that includes the root.
    node->GetSubTree(open);
  }
  EXPECT_EQ(count, 2000u);
}

} // namespace
