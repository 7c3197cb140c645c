// QENIXMLPPOutputSource: where the XML output machinery (the XSL transformer) writes the bytes it
// produces, block after block, in order.
#pragma once

#include "KorvaneExport.h"
#include "QENBaseUnknown.h"
#include "QENTypes.h"

class KORVANE_API QENIXMLPPOutputSource : public virtual QENBaseUnknown
{
  QEN_DECLARE_CLASS(QENIXMLPPOutputSource)

  // Takes the next count bytes of output. Negative on failure: the output is then abandoned.
  virtual HRESULT Write(const void* bytes, QENULONG32 count) = 0;
  // Called once when the producer has written everything successfully (a file output makes its
  // file appear here). The default does nothing.
  virtual HRESULT Commit() { return S_OK; }
};

using QENIXMLPPOutputSource_var = QENVar<QENIXMLPPOutputSource>;
