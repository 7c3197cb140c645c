// Reading entity-mapping files with the SAX2 reader (shared by the index and the mappings).
#include "internal/QENDXEntityMappingRead.h"

#include <string>

#include "QENErrTool.h"
#include "QENISAXContentHandler.h"
#include "QENSAXXMLReader.h"
#include "QENString.h"
#include "QENTrace.h"
#include "internal/QENDXEntityMappingErrors.h"

namespace
{

// Says on the motor trace why a file could not be read.
void TraceReadFailure(const QENUnicodeString& path, const std::string& message)
{
  // An empty message leaves nothing to report, so a failure for which the reader has no text is
  // not traced.
  QENTrace* trace = GetMotorTrace();
  if (!trace || message.empty()) return;
  const QENUnicodeString parameters[2] = {path, QENUnicodeString(message.c_str())};
  const QENUnicodeString text =
      MyMsgParsCatalog(parameters, 2, QENString("QENDXEntityMapping.Trace.ReadFailed"),
                       QENString(QENDX_MAPPING_CATALOG));
  // Without a catalog text a fixed line is printed. Both prints pass the text as an argument to
  // "%s", so a percent sign in a path or message is not taken as a format.
  if (!text.IsEmpty())
    trace->TraPrint(0, "%s\n", text.ConvertToChar());
  else
    trace->TraPrint(0, "<E> %s: %s\n", path.ConvertToChar(), message.c_str());
}

template <class Parse>
HRESULT Read(QENBaseUnknown* handler, const QENUnicodeString& path, const char* handlerErrorKey,
             const QENUnicodeString& handlerErrorParameter, Parse&& parse)
{
  // The conversion gives null when handler is null or is no content handler; the caller's error is
  // then returned before any reader is made.
  QENISAXContentHandler_var contentHandler(handler);
  if (!contentHandler) {
    if (handlerErrorParameter.IsEmpty()) return QENDX_RETURN_MAPPING_ERROR(handlerErrorKey, {});
    return QENDX_RETURN_MAPPING_ERROR(handlerErrorKey, {handlerErrorParameter});
  }
  QENVar<QENSAXReaderFactory> factory;
  QENVar<QENSAXXMLReader> reader;
  HRESULT hr = QENSAXReaderFactory::Create(factory);
  if (SUCCEEDED(hr)) hr = factory->CreateXMLReader(reader);
  if (FAILED(hr)) return hr;
  reader->SetValidation(false);
  reader->SetContentHandler(contentHandler.Get());
  hr = parse(*reader);
  // The handler is detached on success and failure alike, so the reader does not keep it beyond
  // this read.
  reader->SetContentHandler(nullptr);
  // Only a failed parse is traced; a missing handler or a failed factory call has returned above.
  if (FAILED(hr)) TraceReadFailure(path, reader->GetErrorMessage());
  return hr;
}

} // namespace

namespace qendx
{

HRESULT ReadMappingFile(QENBaseUnknown* handler, const QENUnicodeString& path,
                        const char* handlerErrorKey, const QENUnicodeString& handlerErrorParameter)
{
  return Read(handler, path, handlerErrorKey, handlerErrorParameter,
              [&](QENSAXXMLReader& reader) { return reader.Parse(path); });
}

HRESULT ReadMappingBuffer(QENBaseUnknown* handler, const char* data, std::size_t size,
                          const char* name)
{
  // No file is involved here, so name stands in for the path, both in the trace and as the handler
  // error's parameter.
  const QENUnicodeString path(name);
  return Read(handler, path, "NeutralIDERR_1013", path,
              [&](QENSAXXMLReader& reader) { return reader.ParseMemory(data, size, name); });
}

} // namespace qendx
