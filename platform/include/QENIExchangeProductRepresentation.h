// QENIExchangeProductRepresentation: the product-structure representation of a document.
//
// Framework interface: the host (in this tree, tests/fakes and the sample translator) serves it;
// the library only calls it.
// Every operation gives an HRESULT; on a negative result the caller keeps its default.
#pragma once

#include "QENCollections.h"
#include "QENIExchangeProduct.h"

#include "KorvaneExport.h"
#include "QENBaseUnknown.h"
#include "QENTypes.h"

class QENIExchangeProduct;
using QENIExchangeProduct_var = QENVar<QENIExchangeProduct>;
using QENListValQENIExchangeProduct_var = QENListVal<QENIExchangeProduct_var>;

class KORVANE_API QENIExchangeProductRepresentation : public virtual QENBaseUnknown
{
  QEN_DECLARE_INTERFACE(QENIExchangeProductRepresentation)

public:
  // The root products of the structure (1-based list).
  virtual HRESULT GetRootProducts(QENListValQENIExchangeProduct_var& products) = 0;
};

using QENIExchangeProductRepresentation_var = QENVar<QENIExchangeProductRepresentation>;
