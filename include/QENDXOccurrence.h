// QENDXOccurrence: the tree of occurrences over the framework's product structure.
//
// Each node is one placement of a product (its reference), reached through a chain of instances
// from a root product. The tree is built lazily: ExpandTree adds one level under a node. A product
// without instances that keeps its structure in a document of its own is expanded through that
// document's single root product, whose children come straight under the node, so that the tree
// crosses documents without showing them.
//
//   std::vector<std::unique_ptr<QENDXOccurrence>> roots;
//   QENDXOccurrence::BuildOccurrencesTree(document, roots);
//   roots[0]->ExpandTree();
//   std::vector<QENDXOccurrence*> children;  roots[0]->GetSubTree(children);
//
// A node owns its children (destroyed with it); the caller owns the roots. ExpandTree runs once per
// node: a second call gives S_FALSE, and a failed expansion is not retried. A document whose root
// products lead back to a product already being expanded through a document is not crossed again
// (E_FAIL), so a cyclic structure ends instead of recursing without end.
//
// Threads: one thread at a time per tree.
#pragma once

#include <memory>
#include <vector>

#include "KorvaneExport.h"
#include "QENIExchangeInputDocument.h"
#include "QENIExchangeProduct.h"
#include "QENIExchangeProductInstance.h"
#include "QENTypes.h"
#include "QENUnicodeString.h"

class KORVANE_API QENDXOccurrence
{
public:
  using Owned = std::unique_ptr<QENDXOccurrence>;

  virtual ~QENDXOccurrence();
  QENDXOccurrence(const QENDXOccurrence&) = delete;
  QENDXOccurrence& operator=(const QENDXOccurrence&) = delete;

  // Appends one root occurrence per non-null root product of the document's
  // "ProductStructureRepresentation". E_INVALIDARG for a null document, E_FAIL without that
  // representation; S_FALSE when roots is empty afterwards, else S_OK.
  static HRESULT BuildOccurrencesTree(const QENIExchangeInputDocument_var& document,
                                      std::vector<Owned>& roots);
  // A new root occurrence on product. E_INVALIDARG for a null product.
  static HRESULT BuildOccurrenceFromProduct(const QENIExchangeProduct_var& product, Owned& out);
  // A new occurrence with instance, its reference filled by the instance's reference product
  // (whose result is returned). E_INVALIDARG for a null instance.
  static HRESULT BuildOccurrenceFromInstance(const QENIExchangeProductInstance_var& instance,
                                             Owned& out);

  // One level under this node. E_UNEXPECTED without a reference, S_FALSE when already expanded;
  // the result of the instance query when the product has instances; otherwise the result of the
  // expansion through the product's own document, E_FAIL when there is none or it cannot be
  // crossed (no, or more than one, root product).
  HRESULT ExpandTree();

  HRESULT GetReference(QENIExchangeProduct_var& product) const;
  HRESULT GetInstance(QENIExchangeProductInstance_var& instance) const;
  HRESULT GetParent(QENDXOccurrence*& parent) const;
  // Appends the direct children (not owning); E_FAIL before the node has been expanded.
  HRESULT GetSubTree(std::vector<QENDXOccurrence*>& children) const;
  bool IsRoot() const noexcept { return parent == nullptr; }
  // Has a parent, has been expanded, and has no children.
  bool IsLeaf() const noexcept { return parent && expanded && _children.empty(); }
  bool IsExpanded() const noexcept { return expanded; }

  // "Product (Instance)" or "Product"; E_UNEXPECTED (name untouched) for an empty product name.
  HRESULT GetName(QENUnicodeString& name) const;
  // The identifiers from the root to this node, "|"-separated ("12|7|3"): each node's instance
  // identifier, else its product's; the walk stops at a node that has neither. The identifiers are
  // put in front of what path already holds (a text there stays last: "12|7|3|text"). E_FAIL when
  // no identifier was found, else S_OK.
  HRESULT GetTreePathIdentifier(QENUnicodeString& path) const;

  QENIExchangeProduct_var reference;
  QENIExchangeProductInstance_var instance;
  QENDXOccurrence* parent = nullptr;
  bool expanded = false;

private:
  QENDXOccurrence() = default;
  static Owned GetNewHandler();
  HRESULT Expand(std::vector<QENBaseUnknown*>& crossing);
  HRESULT ExpandThroughDocument(std::vector<QENBaseUnknown*>& crossing);

  std::vector<Owned> _children;
};
