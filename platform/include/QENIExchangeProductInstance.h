// QENIExchangeProductInstance: an instance placing a reference product under its parent.
//
// Framework interface: the host (in this tree, tests/fakes and the sample translator) serves it;
// the library only calls it.
// Every operation gives an HRESULT; on a negative result the caller keeps its default.
#pragma once

#include "QENCollections.h"
#include "QENUnicodeString.h"

#include "KorvaneExport.h"
#include "QENBaseUnknown.h"
#include "QENTypes.h"

class QENIExchangeProduct;
using QENIExchangeProduct_var = QENVar<QENIExchangeProduct>;

class QENIExchangeProductInstance;
using QENIExchangeProductInstance_var = QENVar<QENIExchangeProductInstance>;
using QENListValQENIExchangeProductInstance_var = QENListVal<QENIExchangeProductInstance_var>;

class KORVANE_API QENIExchangeProductInstance : public virtual QENBaseUnknown
{
  QEN_DECLARE_INTERFACE(QENIExchangeProductInstance)

public:
  // The product this instance places.
  virtual HRESULT GetReferenceProduct(QENIExchangeProduct_var& product) = 0;
  virtual HRESULT GetIdentifier(int& identifier) = 0;
  // The instance name, and a second text whose use is the framework's.
  virtual HRESULT GetName(QENUnicodeString& name, QENUnicodeString& other) = 0;
};

using QENIExchangeProductInstance_var = QENVar<QENIExchangeProductInstance>;

// The product type completes the instance's interface for its callers.
#include "QENIExchangeProduct.h"
