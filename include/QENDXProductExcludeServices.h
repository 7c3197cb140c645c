// QENDXProductExcludeServices: the process-wide set of the products a translator has excluded.
//
// Products are told apart by object identity (the QENBaseUnknown pointer that QueryInterface
// gives), so two interface pointers on one object are one product. The set holds one reference per
// product.
//
// Lifetime: made by GetInstance, which registers its clean-up with the unload registry (order 3);
// the clean-up deletes it, and the next GetInstance makes a new one.
//
// Threads: not synchronised; use it from the translation thread.
#pragma once

#include <cstddef>
#include <unordered_set>

#include "KorvaneExport.h"
#include "QENBaseUnknown.h"

class KORVANE_API QENDXProductExcludeServices
{
public:
  QENDXProductExcludeServices(const QENDXProductExcludeServices&) = default;
  QENDXProductExcludeServices& operator=(const QENDXProductExcludeServices&) = default;
  ~QENDXProductExcludeServices() = default;

  static QENDXProductExcludeServices* GetInstance();

  // Adds product unless it is in the set already; a null product is ignored.
  void AddProduct(QENBaseUnknown* product);
  // True (1) when product is in the set; false (0) for a null variable.
  unsigned char Locate(const QENBaseUnknown_var& product) const;
  // Empties the set, releasing its references.
  void clear();

private:
  QENDXProductExcludeServices() = default;

  // Low 32 bits of the object's identity (0 for null).
  struct IdentityHash
  {
    std::size_t operator()(const QENBaseUnknown_var& product) const noexcept;
  };
  struct IdentityEqual
  {
    bool operator()(const QENBaseUnknown_var& a, const QENBaseUnknown_var& b) const noexcept
    {
      return a == b;
    }
  };

  static int OnExit(int);
  static QENDXProductExcludeServices* _pInst; // NOLINT(bugprone-reserved-identifier)

  std::unordered_set<QENBaseUnknown_var, IdentityHash, IdentityEqual> _products;
};
