// Product structures for the occurrence tree: a document without a product structure, and a
// generated assembly of a given size.
#pragma once

#include <vector>

#include "QENFakeFramework.h"

namespace qentest
{

// A document with no "ProductStructureRepresentation"; counts EndAccess calls.
class FakeDocumentWithoutStructure : public QENIExchangeInputDocument
{
public:
  static QENVar<FakeDocumentWithoutStructure> Make();
  static const QENIID& InterfaceId() noexcept;
  int EndAccessCount() const noexcept { return _endAccess; }

  HRESULT GetRepresentation(const QENUnicodeString& kind,
                            QENBaseUnknown_var& representation) override;
  HRESULT EndAccess() override;

private:
  int _endAccess = 0;
};

// A tree of about `occurrences` occurrences under one root product, `fanOut` instances per
// assembly, every product its own object; identifiers count from 1. The products are kept alive
// by the root (and by `products`).
struct GeneratedStructure
{
  FakeProduct_var root;
  std::vector<FakeProduct_var> products;
};
GeneratedStructure MakeGeneratedStructure(int occurrences, int fanOut);

} // namespace qentest
