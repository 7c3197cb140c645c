// QENXMLInputSource: an XML document for the XML services (the XSL transformer), on a file or on a
// text held in memory, with its system and public identifiers; and QENXMLSAXInputFactory, which
// makes them.
//
// The system identifier is the base against which relative references of the document resolve;
// for a file it is normally the file's path.
#pragma once

#include <string>

#include "KorvaneExport.h"
#include "QENBaseUnknown.h"
#include "QENTypes.h"
#include "QENUnicodeString.h"

class KORVANE_API QENXMLInputSource : public QENBaseUnknown
{
  QEN_DECLARE_CLASS(QENXMLInputSource)

  QENXMLInputSource() = default;

  bool IsOnFile() const noexcept { return _onFile; }
  // The file's path (on a file) or empty.
  const QENUnicodeString& GetPath() const noexcept { return _path; }
  // The document's bytes (on a text) or empty.
  const std::string& GetText() const noexcept { return _text; }
  const QENUnicodeString& GetSystemId() const noexcept { return _systemId; }
  const QENUnicodeString& GetPublicId() const noexcept { return _publicId; }

private:
  friend class QENXMLSAXInputFactory;
  bool _onFile = false;
  QENUnicodeString _path;
  std::string _text;
  QENUnicodeString _systemId;
  QENUnicodeString _publicId;
};

using QENXMLInputSource_var = QENVar<QENXMLInputSource>;

class KORVANE_API QENXMLSAXInputFactory
{
public:
  // A source on the file at path. E_INVALIDARG (out null) when path is empty or does not name a
  // readable regular file.
  static HRESULT CreateInputSourceOnFile(const QENUnicodeString& path,
                                         const QENUnicodeString& systemId,
                                         const QENUnicodeString& publicId,
                                         QENXMLInputSource_var& out);
  // A source on the UTF-8 text (copied). Always S_OK.
  static HRESULT CreateInputSourceOnText(std::string_view text, const QENUnicodeString& systemId,
                                         QENXMLInputSource_var& out);
};
