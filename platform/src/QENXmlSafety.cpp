// libxml2 process-wide set-up: one initialisation and the guarded external-entity loader.
#include "internal/QENXmlSafety.h"

#include <libxml/globals.h>
#include <libxml/parserInternals.h>
#include <libxml/xmlerror.h>

#include <cstdint>
#include <mutex>
#include <string>
#include <unordered_map>

namespace qen::xml
{
namespace
{

// Parses XML through libxml2 with external entities refused and entity growth bounded. The entity
// loader is installed once for the whole process, but it refuses only on threads whose depth
// counter is above zero, which SafeParseScope raises and lowers. While a scope is open, the
// thread's first parser message is kept for LastParseError. ParseLocalFile reads a document and
// then has its expanded size measured before giving it out.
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

constexpr std::uint64_t kExpansionFloor = XML_MAX_TEXT_LENGTH;
constexpr std::uint64_t kExpansionFactor = 10;
constexpr int kMaxEntityDepth = 40; // the parser refuses deeper nesting (and loops) itself
constexpr std::uint64_t kTooMuch = UINT64_MAX / 4;

// Saturating sum: the result stays at kTooMuch once reached, so it cannot wrap. Needs b <=
// kTooMuch, or the subtraction itself would wrap.
std::uint64_t Add(std::uint64_t a, std::uint64_t b) { return a > kTooMuch - b ? kTooMuch : a + b; }

// Bytes of text a node list gives with every entity reference expanded; each entity's size is
// computed once, so a document with many references costs one walk.
class ExpansionCounter
{
public:
  std::uint64_t Nodes(const xmlNode* node, int depth)
  {
    std::uint64_t size = 0;
    for (; node && size < kTooMuch; node = node->next) {
      switch (node->type) {
      case XML_TEXT_NODE:
      case XML_CDATA_SECTION_NODE:
        size = Add(size, static_cast<std::uint64_t>(xmlStrlen(node->content)));
        break;
      // A reference node's children pointer leads to the entity declaration, not to a copy of its
      // content, so the size comes from Entity, one level deeper.
      case XML_ENTITY_REF_NODE:
        size = Add(size, Entity(reinterpret_cast<const xmlEntity*>(node->children), depth + 1));
        break;
      case XML_ELEMENT_NODE:
        // Attribute values are node lists too and may hold entity references, so they count like
        // element content.
        for (const xmlAttr* a = node->properties; a; a = a->next)
          size = Add(size, Nodes(a->children, depth));
        size = Add(size, Nodes(node->children, depth));
        break;
      default: break;
      }
    }
    return size;
  }

private:
  std::uint64_t Entity(const xmlEntity* entity, int depth)
  {
    if (!entity || entity->type != XML_ENTITY_DECL) return 0;
    // Tested before the lookup and the descent, so a loop of entities ends here: level 40 is still
    // measured, level 41 gives kTooMuch.
    if (depth > kMaxEntityDepth) return kTooMuch;
    const auto known = _sizes.find(entity);
    if (known != _sizes.end()) return known->second;
    const std::uint64_t size =
        entity->children ? Nodes(entity->children, depth)
                         : static_cast<std::uint64_t>(entity->length > 0 ? entity->length : 0);
    _sizes.emplace(entity, size);
    return size;
  }

  std::unordered_map<const xmlEntity*, std::uint64_t> _sizes;
};

} // namespace

// Passes a document at or below the floor whatever its size; above it, the text may be about ten
// times the input. For 2,000,000 bytes, 20,000,009 expanded bytes pass (the division drops the 9)
// and 20,000,010 do not. Dividing avoids the overflow that multiplying documentBytes could cause.
bool EntityExpansionWithinLimits(xmlDocPtr doc, unsigned long long documentBytes)
{
  if (!doc || !doc->intSubset || !doc->intSubset->entities) return true; // no entity declared
  const std::uint64_t expanded = ExpansionCounter().Nodes(doc->children, 0);
  return expanded <= kExpansionFloor || expanded / kExpansionFactor <= documentBytes;
}

void EnsureSafeParserDefaults()
{
  static std::once_flag once;
  std::call_once(once, [] {
    xmlInitParser();
    // Must be read before the next line replaces it, and only once: a second run would store
    // GuardedLoader as its own predecessor and make it call itself without end.
    previousLoader = xmlGetExternalEntityLoader();
    xmlSetExternalEntityLoader(&GuardedLoader);
  });
}

SafeParseScope::SafeParseScope()
    : _savedHandler(xmlStructuredError), _savedContext(xmlStructuredErrorContext)
{
  EnsureSafeParserDefaults();
  // Only the outermost scope clears the message, so a nested parse cannot wipe an error already
  // kept.
  if (safeDepth++ == 0) lastError.clear();
  xmlSetStructuredErrorFunc(nullptr, &KeepError);
}
SafeParseScope::~SafeParseScope()
{
  // lastError is left alone, so the message can still be read after the scope has ended.
  xmlSetStructuredErrorFunc(_savedContext, _savedHandler);
  --safeDepth;
}

const char* LastParseError() noexcept { return lastError.c_str(); }

bool InSafeParseScope() noexcept { return safeDepth > 0; }

// Returns a document the caller must free, or null. It opens no SafeParseScope, so a caller that
// wants external entities refused must hold one.
xmlDocPtr ParseLocalFile(const char* path, int options, xmlDictPtr dict)
{
  EnsureSafeParserDefaults();
  xmlParserCtxtPtr ctxt = xmlNewParserCtxt();
  if (!ctxt) return nullptr;
  if (dict) {
    // The context drops one dictionary reference when freed, hence the swap: release its own, then
    // add a reference for the caller's.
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
  // Has to be read while the context still exists. A negative result counts as 0 bytes, which
  // leaves the expansion floor as the effective limit.
  const long consumed = xmlByteConsumed(ctxt);
  if (!ctxt->wellFormed || !EntityExpansionWithinLimits(
                               doc, consumed > 0 ? static_cast<unsigned long long>(consumed) : 0))
  {
    xmlFreeDoc(doc);
    doc = nullptr;
  }
  ctxt->myDoc = nullptr;
  xmlFreeParserCtxt(ctxt);
  return doc;
}

} // namespace qen::xml
