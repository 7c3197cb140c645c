// QENXMLXSLTransformer on libxslt (with EXSLT), under the safety rules of its header.
#include <libexslt/exslt.h>
#include <libxml/uri.h>
#include <libxml/xmlIO.h>
#include <libxslt/documents.h>
#include <libxslt/security.h>
#include <libxslt/transform.h>
#include <libxslt/xslt.h>
#include <libxslt/xsltInternals.h>
#include <libxslt/xsltutils.h>
#include <sys/stat.h>

#include <climits>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include "QENXMLXSLTransformer.h"
#include "internal/QENXmlSafety.h"

// Compiles a stylesheet once and applies it to an input document, sending the result to an output
// source. CreateTransformer compiles and sets the security preferences; Transform then needs an
// input and an output, parses, applies the options, runs libxslt, serialises and commits. During
// both, a thread-local list of directories limits which local files imports and document() may
// read. The libxslt loader hook is process-wide and falls back to the earlier loader on threads
// without such a list.
QEN_IMPLEMENT_CLASS(QENXMLXSLTransformer, QENBaseUnknown)

namespace
{

// The directories a running compilation or transformation may read from (real paths, without a
// trailing "/"), on this thread; null outside one.
thread_local const std::vector<std::string>* allowedRoots = nullptr;
xsltDocLoaderFunc previousDocLoader = nullptr;

// Sets the allowed directories for its lifetime and then restores the earlier list, so scopes may
// nest. It keeps only a pointer, so the vector must outlive it.
struct RootsScope
{
  const std::vector<std::string>* saved;
  explicit RootsScope(const std::vector<std::string>& roots) : saved(allowedRoots)
  {
    allowedRoots = &roots;
  }
  ~RootsScope() { allowedRoots = saved; }
  RootsScope(const RootsScope&) = delete;
  RootsScope& operator=(const RootsScope&) = delete;
};

// Gives "." for "b.xml", "/" for "/b.xml" and "a" for "a/b.xml", each resolved to a real path. A
// directory that cannot be resolved gives "", which AllowedLocalPath skips as a root.
std::string RealDirectoryOf(const std::string& path)
{
  const std::size_t slash = path.rfind('/');
  const std::string dir =
      slash == std::string::npos ? "." : (slash == 0 ? "/" : path.substr(0, slash));
  char real[PATH_MAX];
  return realpath(dir.c_str(), real) ? std::string(real) : std::string();
}

// The real path of a local file (a plain path or a file: URI path) that lies in or below one of
// the allowed roots, or "".
std::string AllowedLocalPath(const char* value)
{
  if (!value || !allowedRoots) return {};
  char real[PATH_MAX];
  // Resolves ".." and symbolic links before the comparison, so a file is judged by where it really
  // lies, not by how it was named.
  if (!realpath(value, real)) return {};
  struct stat st
  {};
  if (stat(real, &st) != 0 || !S_ISREG(st.st_mode)) return {};
  const std::string p(real);
  for (const std::string& root : *allowedRoots) {
    if (root.empty()) continue;
    // The character after the prefix must be "/": with root "/a/b", "/a/b/x.xsl" passes but
    // "/a/bc/x.xsl" does not. Root "/" is handled apart because it ends in the slash itself.
    if (root == "/" ||
        (p.size() > root.size() && p.compare(0, root.size(), root) == 0 && p[root.size()] == '/'))
      return p;
  }
  return {};
}

// document(), xsl:import and xsl:include while one of our compilations or transformations runs:
// only local files in the allowed roots, parsed under the safe options.
xmlDocPtr SafeDocLoader(const xmlChar* uri, xmlDictPtr dict, int options, void* ctxt,
                        xsltLoadType type)
{
  if (!allowedRoots)
    return previousDocLoader ? previousDocLoader(uri, dict, options, ctxt, type) : nullptr;
  if (!uri) return nullptr;
  xmlURIPtr parsed = xmlParseURI(reinterpret_cast<const char*>(uri));
  std::string path;
  if (parsed) {
    // Accepts a plain path or a file: URI with no host or with "localhost". Anything else, such as
    // an http: URI, leaves path empty and is refused below.
    if ((!parsed->scheme || std::strcmp(parsed->scheme, "file") == 0) && parsed->path &&
        (!parsed->server || !*parsed->server || std::strcmp(parsed->server, "localhost") == 0))
      path = parsed->path;
    xmlFreeURI(parsed);
  }
  const std::string local = AllowedLocalPath(path.empty() ? nullptr : path.c_str());
  if (local.empty()) return nullptr;
  qen::xml::SafeParseScope scope;
  // The options libxslt passed in are set aside for the fixed ones. Its dictionary is handed on,
  // so names in the loaded document are interned together with the stylesheet's.
  return qen::xml::ParseLocalFile(local.c_str(), qen::xml::kSafeParseOptions, dict);
}

// xsltSecurityCheck for reading a local file (value: the path of the URI).
int CheckReadFile(xsltSecurityPrefsPtr, xsltTransformContextPtr, const char* value)
{
  // libxslt takes 1 as permission and 0 as refusal. The answer depends on the roots in force on
  // this thread, so with none set every read is refused.
  return AllowedLocalPath(value).empty() ? 0 : 1;
}

void EnsureXsltDefaults()
{
  static std::once_flag once;
  std::call_once(once, [] {
    qen::xml::EnsureSafeParserDefaults();
    exsltRegisterAll();
    // Saved before the hook is replaced, and only once, since a second pass would store
    // SafeDocLoader as its own fallback.
    previousDocLoader = xsltDocDefaultLoader;
    xsltSetLoaderFunc(&SafeDocLoader);
  });
}

// Returns a document the caller frees, or null when reading, well-formedness or the expansion
// limit fails.
xmlDocPtr ParseSource(const QENXMLInputSource& source)
{
  qen::xml::SafeParseScope scope;
  if (source.IsOnFile())
    return qen::xml::ParseLocalFile(source.GetPath().ConvertToChar(), qen::xml::kSafeParseOptions);
  const std::string& text = source.GetText();
  // The parser takes the length as an int, so a longer text would be cut or turn negative in the
  // cast below.
  if (text.size() > static_cast<std::size_t>(INT_MAX)) return nullptr;
  xmlParserCtxtPtr ctxt = xmlNewParserCtxt();
  if (!ctxt) return nullptr;
  // The system id becomes the document's URL, the base against which relative references are
  // resolved.
  const char* url = source.GetSystemId().IsEmpty() ? nullptr : source.GetSystemId().ConvertToChar();
  xmlDocPtr doc = xmlCtxtReadMemory(ctxt, text.data(), static_cast<int>(text.size()), url, nullptr,
                                    qen::xml::kSafeParseOptions);
  if (doc && (!ctxt->wellFormed || !qen::xml::EntityExpansionWithinLimits(doc, text.size()))) {
    xmlFreeDoc(doc);
    doc = nullptr;
  }
  xmlFreeParserCtxt(ctxt);
  return doc;
}

// Collects libxslt's messages for one transformation instead of printing them.
void CollectError(void* ctx, const char* msg, ...)
{
  auto* errors = static_cast<std::string*>(ctx);
  // The length is tested before appending, so the last message may carry the text past 4096.
  if (errors && msg && errors->size() < 4096) errors->append(msg);
}

struct OutputContext
{
  QENIXMLPPOutputSource* output;
  bool failed = false;
};

// Returns the byte count libxml2 expects, or -1. The failed flag sticks, so nothing more is
// written after one error and Transform can still see it after closing.
int WriteToOutput(void* context, const char* buffer, int len)
{
  auto* out = static_cast<OutputContext*>(context);
  if (len < 0 || out->failed) return -1;
  if (out->output->Write(buffer, static_cast<QENULONG32>(len)) < 0) {
    out->failed = true;
    return -1;
  }
  return len;
}

// Nothing to close here: Transform finishes the output itself through Commit, once it knows that
// all went well.
int CloseOutput(void*) { return 0; }

} // namespace

struct QENXMLXSLTransformer::Impl
{
  xsltStylesheetPtr style = nullptr;
  xsltSecurityPrefsPtr security = nullptr;
  std::string stylesheetDir;
  QENXMLInputSource_var input;
  QENIXMLPPOutputSource_var output;
  int indent = -1;    // -1: the stylesheet's
  std::string method; // empty: the stylesheet's

  ~Impl()
  {
    // The stylesheet owns the document it was compiled from, so this frees both. Null checks cover
    // a transformer whose creation stopped half-way.
    if (style) xsltFreeStylesheet(style);
    if (security) xsltFreeSecurityPrefs(security);
  }
};

QENXMLXSLTransformer::QENXMLXSLTransformer() : _impl(std::make_unique<Impl>()) {}
QENXMLXSLTransformer::~QENXMLXSLTransformer() = default;

void QENXMLXSLTransformer::SetInput(QENXMLInputSource* input) { _impl->input = input; }
void QENXMLXSLTransformer::SetOutput(QENIXMLPPOutputSource* output) { _impl->output = output; }

// Only stores the choice; Transform applies it. A refused value leaves the earlier setting as it
// was.
HRESULT QENXMLXSLTransformer::SetOption(QENXMLXSLTransformerOptions option,
                                        const QENUnicodeString& value)
{
  const std::string_view v = value.View();
  switch (option) {
  case QENXMLXSLTransformerOptions::Indent:
    if (v != "yes" && v != "no") return E_INVALIDARG;
    _impl->indent = v == "yes" ? 1 : 0;
    return S_OK;
  case QENXMLXSLTransformerOptions::OutputFormat:
    if (v != "html" && v != "xml" && v != "text") return E_INVALIDARG;
    _impl->method.assign(v);
    return S_OK;
  }
  return E_INVALIDARG;
}

HRESULT QENXMLXSLTransformer::Transform()
{
  Impl& impl = *_impl;
  if (!impl.input || !impl.output || !impl.style) return E_INVALIDARG;
  // Files beside the stylesheet are readable, and those beside the input too when it is a file. A
  // stylesheet given as text adds an empty root, which allows nothing.
  std::vector<std::string> roots{impl.stylesheetDir};
  if (impl.input->IsOnFile())
    roots.push_back(RealDirectoryOf(impl.input->GetPath().ConvertToChar()));
  RootsScope rootsScope(roots);

  xmlDocPtr doc = ParseSource(*impl.input);
  if (!doc) return E_FAIL;
  xsltStylesheetPtr style = impl.style;
  // Written into the compiled stylesheet itself, so the override also holds for later runs.
  if (impl.indent >= 0) style->indent = impl.indent;
  if (!impl.method.empty()) {
    if (style->method) xmlFree(style->method);
    if (style->methodURI) xmlFree(style->methodURI);
    // A namespace left here would mark the method as an extension and not one of the built-in
    // names. The new name is duplicated because libxslt frees it with the stylesheet.
    style->methodURI = nullptr;
    style->method = xmlStrdup(reinterpret_cast<const xmlChar*>(impl.method.c_str()));
  }

  HRESULT rc = E_FAIL;
  std::string errors;
  xsltTransformContextPtr ctxt = xsltNewTransformContext(style, doc);
  if (ctxt) {
    xsltSetTransformErrorFunc(ctxt, &errors, &CollectError);
    xsltSetCtxtSecurityPrefs(impl.security, ctxt);
    xmlDocPtr result = nullptr;
    {
      qen::xml::SafeParseScope scope;
      result = xsltApplyStylesheetUser(style, doc, nullptr, nullptr, nullptr, ctxt);
    }
    // libxslt can hand back a partial tree after an error or a terminating xsl:message, so a
    // non-null result alone does not mean success.
    if (result && ctxt->state != XSLT_STATE_ERROR && ctxt->state != XSLT_STATE_STOPPED) {
      OutputContext out{impl.output.Get()};
      xmlOutputBufferPtr buffer =
          xmlOutputBufferCreateIO(&WriteToOutput, &CloseOutput, &out, nullptr);
      if (buffer) {
        const int saved = xsltSaveResultTo(buffer, result, style);
        // Closing flushes what is still buffered, so WriteToOutput can fail even here. Commit
        // therefore comes last, after every check, and a failed run never commits.
        const int closed = xmlOutputBufferClose(buffer);
        if (saved >= 0 && closed >= 0 && !out.failed && impl.output->Commit() >= 0) rc = S_OK;
      }
    }
    if (result) xmlFreeDoc(result);
    // Freed before doc, since the context refers to nodes of the source document.
    xsltFreeTransformContext(ctxt);
  }
  xmlFreeDoc(doc);
  return rc;
}

HRESULT QENXMLXSLTFactory::CreateTransformer(QENXMLInputSource* stylesheet,
                                             QENXMLXSLTransformer_var& out)
{
  out = nullptr;
  if (!stylesheet) return E_INVALIDARG;
  EnsureXsltDefaults();
  QENXMLXSLTransformer_var transformer;
  transformer.Attach(new QENXMLXSLTransformer);
  QENXMLXSLTransformer::Impl& impl = *transformer->_impl;
  if (stylesheet->IsOnFile())
    impl.stylesheetDir = RealDirectoryOf(stylesheet->GetPath().ConvertToChar());
  const std::vector<std::string> roots{impl.stylesheetDir};
  // In force before compiling, because xsl:import and xsl:include are loaded while the stylesheet
  // is parsed.
  RootsScope rootsScope(roots);

  xmlDocPtr doc = ParseSource(*stylesheet);
  if (!doc) return E_FAIL;
  {
    qen::xml::SafeParseScope scope;
    impl.style = xsltParseStylesheetDoc(doc);
  }
  if (!impl.style) {
    // Ownership of doc passes to the stylesheet only on success, so a null result leaves it to be
    // freed here.
    xmlFreeDoc(doc);
    return E_FAIL;
  }
  if (impl.style->errors != 0) return E_FAIL; // the stylesheet (and doc) are freed with impl

  impl.security = xsltNewSecurityPrefs();
  // One preference that cannot be set fails the whole creation. Writing and network access are
  // forbidden outright, while file reads go through CheckReadFile.
  if (!impl.security ||
      xsltSetSecurityPrefs(impl.security, XSLT_SECPREF_WRITE_FILE, xsltSecurityForbid) != 0 ||
      xsltSetSecurityPrefs(impl.security, XSLT_SECPREF_CREATE_DIRECTORY, xsltSecurityForbid) != 0 ||
      xsltSetSecurityPrefs(impl.security, XSLT_SECPREF_READ_NETWORK, xsltSecurityForbid) != 0 ||
      xsltSetSecurityPrefs(impl.security, XSLT_SECPREF_WRITE_NETWORK, xsltSecurityForbid) != 0 ||
      xsltSetSecurityPrefs(impl.security, XSLT_SECPREF_READ_FILE, &CheckReadFile) != 0)
    return E_FAIL;
  // Assigned only after every step has succeeded, so a caller never receives a transformer without
  // its preferences.
  out = transformer;
  return S_OK;
}
