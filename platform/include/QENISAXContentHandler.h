// QENISAXContentHandler: receives the events of the SAX2 reader (QENSAXXMLReader.h), in document
// order. Every event returns an HRESULT; a negative result stops the parse, and the reader's Parse
// gives that result.
//
// Names are views of UTF-8 text valid for the duration of the event: namespace URI (empty when
// none), local name and qualified name ("prefix:local" or "local").
//
// Threads: a handler is called on the thread that runs Parse.
#pragma once

#include <string_view>

#include "KorvaneExport.h"
#include "QENBaseUnknown.h"
#include "QENISAXAttributes.h"
#include "QENTypes.h"

class KORVANE_API QENISAXContentHandler : public virtual QENBaseUnknown
{
  QEN_DECLARE_INTERFACE(QENISAXContentHandler)

public:
  virtual HRESULT StartDocument() = 0;
  virtual HRESULT EndDocument() = 0;
  virtual HRESULT StartElement(std::string_view uri, std::string_view localName,
                               std::string_view qName, const QENISAXAttributes& attributes) = 0;
  virtual HRESULT EndElement(std::string_view uri, std::string_view localName,
                             std::string_view qName) = 0;
  // Character data between tags, in one or more pieces.
  virtual HRESULT Characters(std::string_view text) = 0;
};

using QENISAXContentHandler_var = QENVar<QENISAXContentHandler>;
