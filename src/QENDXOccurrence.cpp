// QENDXOccurrence: the lazily expanded occurrence tree.
#include "QENDXOccurrence.h"

#include <algorithm>
#include <cstdint>
#include <new>

#include "QENIExchangeProductRepresentation.h"
#include "QENVar.h"

namespace
{

const QENUnicodeString& ProductStructureKind()
{
  static const QENUnicodeString kind("ProductStructureRepresentation");
  return kind;
}

const QENUnicodeString& PathSeparator()
{
  static const QENUnicodeString separator("|"); // made once, thread-safe first use
  return separator;
}

// The root products of the document's product structure; false without that representation.
bool RootProductsOf(const QENIExchangeInputDocument_var& document,
                    QENListValQENIExchangeProduct_var& products)
{
  QENBaseUnknown_var representation;
  // The call's result is dropped; the null test on structure below decides instead, and it also
  // covers a representation that does not offer the product interface.
  document->GetRepresentation(ProductStructureKind(), representation);
  const QENIExchangeProductRepresentation_var structure(representation);
  if (!structure) return false;
  structure->GetRootProducts(products); // its result is not needed: an empty list says enough
  return true;
}

} // namespace

QENDXOccurrence::~QENDXOccurrence() = default;

QENDXOccurrence::Owned QENDXOccurrence::GetNewHandler()
{
  return Owned(new (std::nothrow) QENDXOccurrence());
}

// Makes only the root nodes; their children appear when ExpandTree is called on them. Null
// products and roots that cannot be built are skipped. Roots is appended to and not cleared, so
// S_FALSE means that it is still empty at the end.
HRESULT QENDXOccurrence::BuildOccurrencesTree(const QENIExchangeInputDocument_var& document,
                                              std::vector<Owned>& roots)
{
  if (!document) return E_INVALIDARG;
  QENListValQENIExchangeProduct_var products;
  if (!RootProductsOf(document, products)) return E_FAIL;
  for (const QENIExchangeProduct_var& product : products) {
    if (!product) continue;
    Owned root;
    if (SUCCEEDED(BuildOccurrenceFromProduct(product, root)) && root)
      roots.push_back(std::move(root));
  }
  return roots.empty() ? S_FALSE : S_OK;
}

HRESULT QENDXOccurrence::BuildOccurrenceFromProduct(const QENIExchangeProduct_var& product,
                                                    Owned& out)
{
  if (!product) return E_INVALIDARG;
  out = GetNewHandler();
  if (!out) return E_UNEXPECTED;
  out->reference = product;
  return S_OK;
}

// The node is handed out before the reference product is asked for, so out can be set although the
// call fails; Expand therefore tests the result before it keeps the child.
HRESULT QENDXOccurrence::BuildOccurrenceFromInstance(
    const QENIExchangeProductInstance_var& instance, Owned& out)
{
  if (!instance) return E_INVALIDARG;
  out = GetNewHandler();
  if (!out) return E_UNEXPECTED;
  out->instance = instance;
  return instance->GetReferenceProduct(out->reference);
}

// Opens one level below this node, starting with no product being crossed.
HRESULT QENDXOccurrence::ExpandTree()
{
  std::vector<QENBaseUnknown*> crossing;
  return Expand(crossing);
}

// S_FALSE means that an earlier call already did the work. The flag is set before anything can
// fail, so an expansion is tried once per node and a second call never adds the children twice.
HRESULT QENDXOccurrence::Expand(std::vector<QENBaseUnknown*>& crossing)
{
  if (!reference) return E_UNEXPECTED;
  if (expanded) return S_FALSE;
  expanded = true;

  QENListValQENIExchangeProductInstance_var instances;
  const HRESULT listed = reference->GetInstances(instances);
  // Instances listed by the product itself take precedence; its document is consulted when the
  // listing fails or is empty.
  if (SUCCEEDED(listed) && !instances.IsEmpty()) {
    _children.reserve(static_cast<std::size_t>(instances.Size()));
    for (const QENIExchangeProductInstance_var& i : instances) {
      if (!i) continue;
      Owned child;
      if (FAILED(BuildOccurrenceFromInstance(i, child)) || !child) continue;
      // A plain back pointer: this node owns the child through _children, so it must stay at its
      // address for as long as the child is used.
      child->parent = this;
      _children.push_back(std::move(child));
    }
    return listed;
  }
  return ExpandThroughDocument(crossing);
}

// Replaces a missing instance list by the content of the product's own document. The document's
// single root gets a temporary node, which is expanded, and its children are moved here. If P's
// document has root R with children A and B, P ends up with A and B directly and R does not appear
// in the tree.
HRESULT QENDXOccurrence::ExpandThroughDocument(std::vector<QENBaseUnknown*>& crossing)
{
  QENIExchangeInputDocument_var document;
  if (FAILED(reference->GetProductDocument(document)) || !document) return E_FAIL;

  std::vector<Owned> temporary;
  QENListValQENIExchangeProduct_var products;
  if (RootProductsOf(document, products))
    for (const QENIExchangeProduct_var& product : products) {
      if (!product) continue;
      Owned root;
      if (SUCCEEDED(BuildOccurrenceFromProduct(product, root)) && root)
        temporary.push_back(std::move(root));
    }
  // Access ends before the root count is judged, so the failure returns below need no clean-up of
  // the document.
  document->EndAccess();
  if (temporary.size() != 1) return E_FAIL;

  // A product already being crossed through a document would repeat the same expansion forever.
  QENBaseUnknown* self = reference.Get();
  QENBaseUnknown* next = temporary.front()->reference.Get();
  const auto identity = [](QENBaseUnknown* p) { return QENObjectIdentity(p); };
  // Compared by object identity, since different interface pointers can denote one object. With an
  // empty list nothing is compared, so a product P whose document leads straight back to P is
  // stopped one level down, where crossing holds P and self is P again.
  for (QENBaseUnknown* seen : crossing)
    if (identity(seen) == identity(next) || identity(seen) == identity(self)) return E_FAIL;
  // Holds just the chain now being crossed: the pop after the nested call lets the same product be
  // expanded again elsewhere in the tree.
  crossing.push_back(self);
  const HRESULT hr = temporary.front()->Expand(crossing);
  crossing.pop_back();
  if (FAILED(hr)) return E_FAIL;
  for (Owned& child : temporary.front()->_children) {
    // The child still points at the temporary node, which is destroyed on return, so its parent
    // must be changed here.
    child->parent = this;
    _children.push_back(std::move(child));
  }
  return hr;
}

HRESULT QENDXOccurrence::GetReference(QENIExchangeProduct_var& product) const
{
  if (!reference) return E_FAIL;
  product = reference;
  return S_OK;
}

HRESULT QENDXOccurrence::GetInstance(QENIExchangeProductInstance_var& out) const
{
  if (!instance) return E_FAIL;
  out = instance;
  return S_OK;
}

HRESULT QENDXOccurrence::GetParent(QENDXOccurrence*& out) const
{
  if (!parent) return E_FAIL;
  out = parent;
  return S_OK;
}

// Needs an earlier ExpandTree, even one that failed or found nothing; such a node gives S_OK and
// adds no children. The pointers are appended and stay owned by this node.
HRESULT QENDXOccurrence::GetSubTree(std::vector<QENDXOccurrence*>& children) const
{
  if (!expanded) return E_FAIL;
  for (const Owned& child : _children) children.push_back(child.get());
  return S_OK;
}

// The product name is required, the instance name optional: "Wheel" with instance "Wheel.1" gives
// "Wheel (Wheel.1)".
HRESULT QENDXOccurrence::GetName(QENUnicodeString& name) const
{
  QENUnicodeString productName, t2, t3, t4, t5, t6;
  if (reference) reference->GetDescription(productName, t2, t3, t4, t5, t6);
  if (productName.IsEmpty()) return E_UNEXPECTED;
  name = productName;
  if (instance) {
    QENUnicodeString instanceName, other;
    instance->GetName(instanceName, other);
    if (!instanceName.IsEmpty()) name.Append(" (").Append(instanceName).Append(")");
  }
  return S_OK;
}

// Walks from this node up to the root, putting each identifier in front: 7 under 12 under 1 grows
// as "7", "12|7", "1|12|7". The instance's identifier is preferred to the product's, and the walk
// ends at the first node that has neither. Path should come in empty, as existing text is kept as
// the tail.
HRESULT QENDXOccurrence::GetTreePathIdentifier(QENUnicodeString& path) const
{
  bool found = false;
  for (const QENDXOccurrence* node = this; node; node = node->parent) {
    int identifier = 0;
    bool have = node->instance && SUCCEEDED(node->instance->GetIdentifier(identifier));
    if (!have) have = node->reference && SUCCEEDED(node->reference->GetIdentifier(identifier));
    if (!have) break;
    QENUnicodeString piece;
    // Printed as unsigned, so an identifier of -1 appears as 4294967295 and no minus sign enters
    // the path.
    piece.BuildFromNum(static_cast<unsigned int>(static_cast<std::uint32_t>(identifier)), "%u");
    if (!path.IsEmpty()) piece.Append(PathSeparator());
    path = piece + path;
    found = true;
  }
  return found ? S_OK : E_FAIL;
}
