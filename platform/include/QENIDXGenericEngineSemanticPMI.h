// QENIDXGenericEngineSemanticPMI: the semantic element behind an annotation element.
//
// Framework interface: the host (in this tree, tests/fakes and the sample translator) serves it;
// the library only calls it.
// Every operation gives an HRESULT; on a negative result the caller keeps its default.
#pragma once

#include "KorvaneExport.h"
#include "QENBaseUnknown.h"
#include "QENTypes.h"

class KORVANE_API QENIDXGenericEngineSemanticPMI : public virtual QENBaseUnknown
{
  QEN_DECLARE_INTERFACE(QENIDXGenericEngineSemanticPMI)

public:
  // The semantic element (a handle) of element; null when it has none.
  virtual HRESULT GetSemanticElement(void* element, void*& semanticElement) = 0;
};

using QENIDXGenericEngineSemanticPMI_var = QENVar<QENIDXGenericEngineSemanticPMI>;
