// QENIExchangeValidationProperties: validation properties stored with the model, read by property code.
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

class KORVANE_API QENIExchangeValidationProperties : public virtual QENBaseUnknown
{
  QEN_DECLARE_INTERFACE(QENIExchangeValidationProperties)

public:
  // element: the handle of the element whose property is read; null reads the whole model's.
  virtual HRESULT GetIntegerList(void* element, int propertyCode, QENListValQENLONG32& value) = 0;
  virtual HRESULT GetString(void* element, int propertyCode, QENUnicodeString& value) = 0;
  virtual HRESULT GetDouble(void* element, int propertyCode, double& value) = 0;
  virtual HRESULT GetInteger(void* element, int propertyCode, int& value) = 0;
};

using QENIExchangeValidationProperties_var = QENVar<QENIExchangeValidationProperties>;
