// QENIExchangeInputDocument: an input document of the framework, giving its representations.
//
// Framework interface: the host (in this tree, tests/fakes and the sample translator) serves it;
// the library only calls it.
// Every operation gives an HRESULT; on a negative result the caller keeps its default.
#pragma once

#include "QENUnicodeString.h"

#include "KorvaneExport.h"
#include "QENBaseUnknown.h"
#include "QENTypes.h"

class KORVANE_API QENIExchangeInputDocument : public virtual QENBaseUnknown
{
  QEN_DECLARE_INTERFACE(QENIExchangeInputDocument)

public:
  // The representation of the given kind; "ProductStructureRepresentation" gives an object that
  // serves QENIExchangeProductRepresentation.
  virtual HRESULT GetRepresentation(const QENUnicodeString& kind,
                                    QENBaseUnknown_var& representation) = 0;
  // Ends the access opened on the document.
  virtual HRESULT EndAccess() = 0;
};

using QENIExchangeInputDocument_var = QENVar<QENIExchangeInputDocument>;
