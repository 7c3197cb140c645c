// Process-wide libxml2 set-up shared by every XML service of the platform layer, and the parser
// options for outside files.
//
// EnsureSafeParserDefaults (call before any parse; cheap after the first call) initialises the
// parser once and installs a guarded external-entity loader: while a SafeParseScope is alive on
// the calling thread the loader refuses every load (external DTDs, external entities, documents
// reached by URL); outside such a scope it passes the request to the loader installed before, so
// other libxml2 users in the process keep their behaviour. A parse inside a scope therefore reads
// only what it was given: parse a file with ParseLocalFile (below) or from memory, never by URL.
#pragma once

#include <libxml/parser.h>

namespace qen::xml
{

// No network, no entity substitution (no XML_PARSE_NOENT), no external DTD (no
// XML_PARSE_DTDLOAD), and the parser's default limits against entity expansion (no
// XML_PARSE_HUGE). CDATA sections are merged as text.
constexpr int kSafeParseOptions = XML_PARSE_NONET | XML_PARSE_NOCDATA;

void EnsureSafeParserDefaults();

// While alive, the entity loader refuses every external load on this thread, and the parser's
// messages on this thread are kept (LastParseError) instead of printed. Nests.
class SafeParseScope
{
public:
  SafeParseScope();
  ~SafeParseScope();
  SafeParseScope(const SafeParseScope&) = delete;
  SafeParseScope& operator=(const SafeParseScope&) = delete;

private:
  xmlStructuredErrorFunc _savedHandler;
  void* _savedContext;
};

// The first parser message of the last outermost scope on this thread ("" when none).
const char* LastParseError() noexcept;

// True while a SafeParseScope is alive on this thread.
bool InSafeParseScope() noexcept;

// False when the document's entity references would expand, once substituted (as a transform
// does), to more than 10 MB and more than 10 times documentBytes (the document's own size): the
// rule libxml2 itself applies when it substitutes entities while parsing. Entities are kept as
// references by kSafeParseOptions, so one large entity referenced many times passes the parser
// and would only blow up later.
bool EntityExpansionWithinLimits(xmlDocPtr doc, unsigned long long documentBytes);

// Parses the local file at path (a file-system path, not a URL) with options; dict, when not null,
// becomes the document's dictionary. Gives the document (caller frees) or null when the file
// cannot be read, is not well-formed or fails EntityExpansionWithinLimits.
xmlDocPtr ParseLocalFile(const char* path, int options, xmlDictPtr dict = nullptr);

} // namespace qen::xml
