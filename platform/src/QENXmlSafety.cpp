// libxml2 process-wide set-up: one initialisation and the guarded external-entity loader.
#include "internal/QENXmlSafety.h"

#include <libxml/globals.h>
#include <libxml/parserInternals.h>
#include <libxml/xmlerror.h>

#include <mutex>
#include <string>

namespace qen::xml
{
namespace
{

thread_local int safeDepth = 0;
thread_local std::string lastError;

void KeepError(void*, xmlErrorPtr error)
{
  if (error && error->message && lastError.empty()) lastError = error->message;
}
xmlExternalEntityLoader previousLoader = nullptr;

xmlParserInputPtr GuardedLoader(const char* url, const char* id, xmlParserCtxtPtr ctxt)
{
  if (safeDepth > 0) {
    // Refused: external DTDs and entities are never loaded for outside files.
    if (ctxt) ctxt->errNo = XML_IO_NETWORK_ATTEMPT;
    return nullptr;
  }
  return previousLoader ? previousLoader(url, id, ctxt) : nullptr;
}

} // namespace

void EnsureSafeParserDefaults()
{
  static std::once_flag once;
  std::call_once(once, [] {
    xmlInitParser();
    previousLoader = xmlGetExternalEntityLoader();
    xmlSetExternalEntityLoader(&GuardedLoader);
  });
}

SafeParseScope::SafeParseScope()
    : _savedHandler(xmlStructuredError), _savedContext(xmlStructuredErrorContext)
{
  EnsureSafeParserDefaults();
  if (safeDepth++ == 0) lastError.clear();
  xmlSetStructuredErrorFunc(nullptr, &KeepError);
}
SafeParseScope::~SafeParseScope()
{
  xmlSetStructuredErrorFunc(_savedContext, _savedHandler);
  --safeDepth;
}

const char* LastParseError() noexcept { return lastError.c_str(); }

bool InSafeParseScope() noexcept { return safeDepth > 0; }

xmlDocPtr ParseLocalFile(const char* path, int options, xmlDictPtr dict)
{
  EnsureSafeParserDefaults();
  xmlParserCtxtPtr ctxt = xmlNewParserCtxt();
  if (!ctxt) return nullptr;
  if (dict) {
    if (ctxt->dict) xmlDictFree(ctxt->dict);
    ctxt->dict = dict;
    xmlDictReference(dict);
  }
  xmlCtxtUseOptions(ctxt, options);
  // Opens the file itself, not through the entity loader.
  xmlParserInputPtr input = xmlNewInputFromFile(ctxt, path);
  if (!input) {
    xmlFreeParserCtxt(ctxt);
    return nullptr;
  }
  inputPush(ctxt, input);
  if (!ctxt->directory) ctxt->directory = xmlParserGetDirectory(path);
  xmlParseDocument(ctxt);
  xmlDocPtr doc = ctxt->myDoc;
  if (!ctxt->wellFormed) {
    xmlFreeDoc(doc);
    doc = nullptr;
  }
  ctxt->myDoc = nullptr;
  xmlFreeParserCtxt(ctxt);
  return doc;
}

} // namespace qen::xml
