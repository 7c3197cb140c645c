/*
 * Builds the two fixtures for occurrence-tree tests. The document fixture fails its representation
 * request with E_FAIL and a nulled output, while EndAccess succeeds and is counted. The generated
 * assembly grows level by level from a root product, each new product being hung under its parent
 * through one instance.
 */
#include "QENFakeOccurrences.h"

#include <deque>
#include <string>

namespace qentest
{

const QENIID& FakeDocumentWithoutStructure::InterfaceId() noexcept
{
  static const QENIID id{"qentest::FakeDocumentWithoutStructure",
                         &QENIIDCaster<FakeDocumentWithoutStructure>};
  return id;
}

QENVar<FakeDocumentWithoutStructure> FakeDocumentWithoutStructure::Make()
{
  QENVar<FakeDocumentWithoutStructure> d;
  d.Attach(new FakeDocumentWithoutStructure);
  return d;
}

HRESULT FakeDocumentWithoutStructure::GetRepresentation(const QENUnicodeString&,
                                                        QENBaseUnknown_var& representation)
{
  representation = nullptr;
  return E_FAIL;
}

HRESULT FakeDocumentWithoutStructure::EndAccess()
{
  ++_endAccess;
  return S_OK;
}

GeneratedStructure MakeGeneratedStructure(int occurrences, int fanOut)
{
  GeneratedStructure s;
  int next = 1;
  s.root = FakeProduct::Make(next++, "Root");
  s.products.push_back(s.root);
  std::deque<FakeProduct_var> open{s.root};
  int made = 1;
  // The limit counts the root. With occurrences 6 and fanOut 2, root 1 gets 2 and 3, product 2
  // gets 4 and 5, and product 3 gets 6. A fanOut of 0 empties the queue and leaves the root alone.
  while (made < occurrences && !open.empty()) {
    FakeProduct_var parent = open.front();
    open.pop_front();
    for (int i = 0; i < fanOut && made < occurrences; ++i, ++made) {
      const int id = next++;
      FakeProduct_var child = FakeProduct::Make(id, ("Part" + std::to_string(id)).c_str());
      parent->AddInstance(
          FakeInstance::Make(id, ("Part" + std::to_string(id) + ".1").c_str(), child));
      s.products.push_back(child);
      open.push_back(child);
    }
  }
  return s;
}

} // namespace qentest
