// The SAX2 reader of the platform XML services, on libxml2.
//
//   QENVar<QENSAXReaderFactory> factory;  QENSAXReaderFactory::Create(factory);
//   QENVar<QENSAXXMLReader> reader;        factory->CreateXMLReader(reader);
//   reader->SetValidation(false);
//   reader->SetContentHandler(handler);
//   HRESULT hr = reader->Parse(path);     // S_OK, a handler's failure, or E_FAIL
//   if (FAILED(hr)) reader->GetErrorMessage();
//
// Safe by construction for outside files: no network access, no DTD loading, no entity
// substitution, and every external entity or external subset is refused (never opened); nesting
// deeper than libxml2's limit (256 levels) and other limits of libxml2's default mode are parse
// errors. Only regular files are read (directories, FIFOs and devices are refused). Validation
// against a DTD is never done (SetValidation(true) is refused with E_NOTIMPL).
//
// Parse gives S_OK when the document is well-formed and every event succeeded; the failing
// handler's result when an event failed (the parse stops there); E_FAIL when the file cannot be
// read or the document is not well-formed (the parse stops at the first fatal error). After a
// failure GetErrorMessage tells what went wrong ("<file>:<line>: <libxml2 message>" for a parse
// error; empty after a handler failure).
//
// Threads: a reader is used by one thread at a time; readers on different threads are independent.
#pragma once

#include <cstddef>
#include <memory>
#include <string>

#include "KorvaneExport.h"
#include "QENBaseUnknown.h"
#include "QENISAXContentHandler.h"
#include "QENTypes.h"
#include "QENUnicodeString.h"

class KORVANE_API QENSAXXMLReader : public QENBaseUnknown
{
  QEN_DECLARE_CLASS(QENSAXXMLReader)

public:
  QENSAXXMLReader();
  ~QENSAXXMLReader() override;
  QENSAXXMLReader(const QENSAXXMLReader&) = delete;
  QENSAXXMLReader& operator=(const QENSAXXMLReader&) = delete;

  // Validation is always off; true gives E_NOTIMPL.
  HRESULT SetValidation(bool validate) noexcept;
  // The handler that receives the events (a reference is held); null removes it.
  HRESULT SetContentHandler(QENISAXContentHandler* handler) noexcept;

  // Parses the file at path (UTF-8). E_INVALIDARG without a content handler.
  HRESULT Parse(const QENUnicodeString& path);
  // Parses size bytes of XML in memory; name stands for the document in messages.
  HRESULT ParseMemory(const char* data, std::size_t size, const char* name = "memory");

  // What made the last Parse fail (empty after a success or a handler failure).
  const std::string& GetErrorMessage() const noexcept { return _message; }

private:
  QENISAXContentHandler_var _handler;
  std::string _message;
};

class KORVANE_API QENSAXReaderFactory : public QENBaseUnknown
{
  QEN_DECLARE_CLASS(QENSAXReaderFactory)

public:
  // A new factory in factory.
  static HRESULT Create(QENVar<QENSAXReaderFactory>& factory);
  // A new reader (validation off, no handler).
  HRESULT CreateXMLReader(QENVar<QENSAXXMLReader>& reader);
};
