// QENIExchangeProduct: a product (reference) of the product structure.
//
// Framework interface: the host (in this tree, tests/fakes and the sample translator) serves it;
// the library only calls it.
// Every operation gives an HRESULT; on a negative result the caller keeps its default.
#pragma once

#include "QENCollections.h"
#include "QENIExchangeInputDocument.h"
#include "QENIExchangeProductInstance.h"
#include "QENUnicodeString.h"

#include "KorvaneExport.h"
#include "QENBaseUnknown.h"
#include "QENTypes.h"

class QENIExchangeProduct;
using QENIExchangeProduct_var = QENVar<QENIExchangeProduct>;
using QENListValQENIExchangeProduct_var = QENListVal<QENIExchangeProduct_var>;

class QENIExchangeProductInstance;
using QENIExchangeProductInstance_var = QENVar<QENIExchangeProductInstance>;
using QENListValQENIExchangeProductInstance_var = QENListVal<QENIExchangeProductInstance_var>;

class KORVANE_API QENIExchangeProduct : public virtual QENBaseUnknown
{
  QEN_DECLARE_INTERFACE(QENIExchangeProduct)

public:
  // The document holding the product's own structure (an assembly stored apart), if any.
  virtual HRESULT GetProductDocument(QENIExchangeInputDocument_var& document) = 0;
  virtual HRESULT GetIdentifier(int& identifier) = 0;
  // The instances placed under the product (1-based list).
  virtual HRESULT GetInstances(QENListValQENIExchangeProductInstance_var& instances) = 0;
  // Six descriptive texts, the product name first.
  virtual HRESULT GetDescription(QENUnicodeString& name, QENUnicodeString& text2,
                                 QENUnicodeString& text3, QENUnicodeString& text4,
                                 QENUnicodeString& text5, QENUnicodeString& text6) = 0;
};

using QENIExchangeProduct_var = QENVar<QENIExchangeProduct>;
