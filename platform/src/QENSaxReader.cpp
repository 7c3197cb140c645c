// The SAX2 reader on libxml2: a pull parser fed by our own read callback, with the safe options
// (no network, no DTD loading, no entity substitution, external entities refused) set on the
// parser context itself, so that nothing process-wide of libxml2 changes.
#include <algorithm>
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>
#include <new>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <libxml/globals.h>
#include <libxml/parser.h>
#include <libxml/parserInternals.h>
#include <libxml/xmlerror.h>

#include "QENSAXXMLReader.h"

QEN_IMPLEMENT_CLASS(QENSAXXMLReader, QENBaseUnknown)
QEN_IMPLEMENT_CLASS(QENSAXReaderFactory, QENBaseUnknown)

namespace
{

// Where the bytes come from: a file descriptor (read in large blocks) or a memory range.
struct Source
{
  int fd = -1;
  const char* data = nullptr;
  std::size_t size = 0;
  std::size_t offset = 0;
  int readErrno = 0;
};

int ReadSource(void* context, char* buffer, int length)
{
  Source& s = *static_cast<Source*>(context);
  if (length <= 0) return 0;
  if (s.fd < 0) {
    const std::size_t n =
        std::min<std::size_t>(static_cast<std::size_t>(length), s.size - s.offset);
    std::memcpy(buffer, s.data + s.offset, n);
    s.offset += n;
    return static_cast<int>(n);
  }
  for (;;) {
    const ssize_t n = ::read(s.fd, buffer, static_cast<std::size_t>(length));
    if (n >= 0) return static_cast<int>(n);
    if (errno == EINTR) continue;
    s.readErrno = errno;
    return -1;
  }
}

int CloseSource(void*) { return 0; } // the descriptor is closed by its owner

// The attributes of one start tag, as views; values holding "&" are decoded into owned buffers.
class Attributes final : public QENISAXAttributes
{
public:
  void Fill(int count, const xmlChar** raw)
  {
    _count = count;
    if (_names.size() < static_cast<std::size_t>(count)) {
      _names.resize(static_cast<std::size_t>(count));
      _values.resize(static_cast<std::size_t>(count));
      _qnameBuffers.resize(static_cast<std::size_t>(count));
      _valueBuffers.resize(static_cast<std::size_t>(count));
    }
    for (int i = 0; i < count; ++i) {
      const auto at = static_cast<std::size_t>(i);
      const char* local = reinterpret_cast<const char*>(raw[5 * i]);
      const char* prefix = reinterpret_cast<const char*>(raw[5 * i + 1]);
      const char* begin = reinterpret_cast<const char*>(raw[5 * i + 3]);
      const char* end = reinterpret_cast<const char*>(raw[5 * i + 4]);
      if (prefix) {
        std::string& q = _qnameBuffers[at];
        q.assign(prefix).append(1, ':').append(local);
        _names[at] = q;
      } else
        _names[at] = local;
      const std::string_view value(begin, static_cast<std::size_t>(end - begin));
      _values[at] = value.find('&') == std::string_view::npos ? value : Decode(value, at);
    }
  }

  int GetLength() const noexcept override { return _count; }
  std::string_view GetQName(int index) const noexcept override
  {
    return index >= 0 && index < _count ? _names[static_cast<std::size_t>(index)]
                                        : std::string_view();
  }
  std::string_view GetValue(int index) const noexcept override
  {
    return index >= 0 && index < _count ? _values[static_cast<std::size_t>(index)]
                                        : std::string_view();
  }

private:
  // Without entity substitution libxml2 hands an ampersand of an attribute value on as the
  // reference "&#38;" (whether it was written "&amp;" or "&#38;"); every other "&" starts an entity
  // reference kept as written. Turning "&#38;" back into "&" gives the value the document means.
  std::string_view Decode(std::string_view value, std::size_t at)
  {
    std::string& out = _valueBuffers[at];
    out.clear();
    static constexpr std::string_view kAmp = "&#38;";
    std::size_t from = 0;
    for (std::size_t hit; (hit = value.find(kAmp, from)) != std::string_view::npos;) {
      out.append(value.substr(from, hit - from)).append(1, '&');
      from = hit + kAmp.size();
    }
    out.append(value.substr(from));
    return out;
  }

  int _count = 0;
  std::vector<std::string_view> _names, _values;
  std::vector<std::string> _qnameBuffers, _valueBuffers;
};

// The state of one parse, reached from the libxml2 callbacks through the context's user data.
struct ParseState
{
  QENISAXContentHandler* handler = nullptr;
  xmlParserCtxtPtr context = nullptr;
  HRESULT handlerResult = S_OK;
  std::string message;
  std::string genericMessage; // the first unstructured message of libxml2
  std::string qname;          // the element's qualified name when it has a prefix
  Attributes attributes;

  void Check(HRESULT hr)
  {
    if (FAILED(hr) && SUCCEEDED(handlerResult)) {
      handlerResult = hr;
      xmlStopParser(context);
    }
  }
  std::string_view QName(const xmlChar* local, const xmlChar* prefix)
  {
    const char* l = reinterpret_cast<const char*>(local);
    if (!prefix) return l;
    qname.assign(reinterpret_cast<const char*>(prefix)).append(1, ':').append(l);
    return qname;
  }
};

ParseState& StateOf(void* ctx)
{
  auto* context = static_cast<xmlParserCtxtPtr>(ctx);
  return *static_cast<ParseState*>(context->_private);
}

std::string_view ViewOf(const xmlChar* s)
{
  return s ? std::string_view(reinterpret_cast<const char*>(s)) : std::string_view();
}

// Guards a handler call: an exception escaping a handler must not cross libxml2's C frames.
template <class F>
void Call(ParseState& state, F&& event)
{
  if (FAILED(state.handlerResult)) return;
  try {
    state.Check(event());
  } catch (...) {
    state.Check(E_UNEXPECTED);
  }
}

void OnStartDocument(void* ctx)
{
  ParseState& s = StateOf(ctx);
  Call(s, [&] { return s.handler->StartDocument(); });
}

void OnEndDocument(void* ctx)
{
  ParseState& s = StateOf(ctx);
  Call(s, [&] { return s.handler->EndDocument(); });
}

void OnStartElement(void* ctx, const xmlChar* localName, const xmlChar* prefix, const xmlChar* uri,
                    int, const xmlChar**, int nbAttributes, int, const xmlChar** attributes)
{
  ParseState& s = StateOf(ctx);
  Call(s, [&] {
    s.attributes.Fill(nbAttributes, attributes);
    return s.handler->StartElement(ViewOf(uri), ViewOf(localName), s.QName(localName, prefix),
                                   s.attributes);
  });
}

void OnEndElement(void* ctx, const xmlChar* localName, const xmlChar* prefix, const xmlChar* uri)
{
  ParseState& s = StateOf(ctx);
  Call(s, [&] {
    return s.handler->EndElement(ViewOf(uri), ViewOf(localName), s.QName(localName, prefix));
  });
}

void OnCharacters(void* ctx, const xmlChar* text, int length)
{
  ParseState& s = StateOf(ctx);
  Call(s, [&] {
    return s.handler->Characters(
        std::string_view(reinterpret_cast<const char*>(text), static_cast<std::size_t>(length)));
  });
}

// Every external entity and external subset is refused: nothing outside the document is opened.
xmlParserInputPtr OnResolveEntity(void*, const xmlChar*, const xmlChar*) { return nullptr; }
void OnExternalSubset(void*, const xmlChar*, const xmlChar*, const xmlChar*) {}
xmlEntityPtr OnGetEntity(void* ctx, const xmlChar* name)
{
  // Predefined entities only; declared ones stay unexpanded references.
  (void)ctx;
  return xmlGetPredefinedEntity(name);
}

// The first error libxml2 reports is kept as the parse's message (later ones follow from it).
void OnStructuredError(void* ctx, xmlErrorPtr error)
{
  if (!error || error->level < XML_ERR_ERROR) return;
  auto* context = static_cast<xmlParserCtxtPtr>(ctx);
  if (!context || !context->_private) return;
  ParseState& s = *static_cast<ParseState*>(context->_private);
  if (!s.message.empty()) return;
  std::string text = error->message ? error->message : "XML error";
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
  s.message = (error->file ? std::string(error->file) : std::string("document")) + ":" +
              std::to_string(error->line) + ": " + text;
}

// libxml2's unstructured messages (encoding and I/O errors) go to the parse's message too,
// instead of standard error; the thread's former handler returns after the parse.
void OnGenericError(void* ctx, const char* format, ...)
{
  auto* state = static_cast<ParseState*>(ctx);
  if (!state || !state->genericMessage.empty()) return;
  char text[512];
  va_list args;
  va_start(args, format);
  std::vsnprintf(text, sizeof text, format, args);
  va_end(args);
  state->genericMessage = text;
  while (!state->genericMessage.empty() &&
         (state->genericMessage.back() == '\n' || state->genericMessage.back() == ' '))
    state->genericMessage.pop_back();
}

class GenericErrorScope
{
public:
  explicit GenericErrorScope(ParseState* state)
      : _handler(xmlGenericError), _context(xmlGenericErrorContext)
  {
    xmlSetGenericErrorFunc(state, &OnGenericError);
  }
  GenericErrorScope(const GenericErrorScope&) = delete;
  GenericErrorScope& operator=(const GenericErrorScope&) = delete;
  ~GenericErrorScope() { xmlSetGenericErrorFunc(_context, _handler); }

private:
  xmlGenericErrorFunc _handler;
  void* _context;
};

xmlSAXHandler MakeHandler()
{
  xmlSAXHandler sax;
  std::memset(&sax, 0, sizeof sax);
  sax.initialized = XML_SAX2_MAGIC;
  sax.startDocument = &OnStartDocument;
  sax.endDocument = &OnEndDocument;
  sax.startElementNs = &OnStartElement;
  sax.endElementNs = &OnEndElement;
  sax.characters = &OnCharacters;
  sax.cdataBlock = &OnCharacters;
  sax.resolveEntity = &OnResolveEntity;
  sax.externalSubset = &OnExternalSubset;
  sax.getEntity = &OnGetEntity;
  sax.serror = &OnStructuredError;
  return sax;
}

// Runs one parse of source named name with the handler; fills message on failure.
HRESULT RunParse(QENISAXContentHandler* handler, Source& source, const std::string& name,
                 std::string& message)
{
  static const xmlSAXHandler sax = [] {
    xmlInitParser(); // once, before any thread parses (idempotent in libxml2)
    return MakeHandler();
  }();
  ParseState state;
  state.handler = handler;
  // The SAX block is copied by libxml2; user data stays null so the callbacks get the context.
  xmlParserCtxtPtr context =
      xmlCreateIOParserCtxt(const_cast<xmlSAXHandler*>(&sax), nullptr, &ReadSource, &CloseSource,
                            &source, XML_CHAR_ENCODING_NONE);
  if (!context) {
    message = name + ": cannot create an XML parser";
    return E_OUTOFMEMORY;
  }
  context->_private = &state;
  state.context = context;
  xmlCtxtUseOptions(context, XML_PARSE_NONET);
  context->replaceEntities = 0;
  context->loadsubset = 0;
  context->validate = 0;
  if (context->input && !context->input->filename)
    context->input->filename = reinterpret_cast<char*>(xmlStrdup(BAD_CAST name.c_str()));

  int rc = 0;
  {
    const GenericErrorScope generic(&state);
    rc = xmlParseDocument(context);
  }
  const bool wellFormed = context->wellFormed != 0;
  xmlFreeParserCtxt(context);

  if (FAILED(state.handlerResult)) {
    message.clear();
    return state.handlerResult;
  }
  if (source.readErrno) {
    message = name + ": " + std::strerror(source.readErrno);
    return E_FAIL;
  }
  if (rc != 0 || !wellFormed) {
    if (!state.message.empty())
      message = state.message;
    else if (!state.genericMessage.empty())
      message = name + ": " + state.genericMessage;
    else
      message = name + ": not a well-formed XML document";
    return E_FAIL;
  }
  message.clear();
  return S_OK;
}

} // namespace

QENSAXXMLReader::QENSAXXMLReader() = default;
QENSAXXMLReader::~QENSAXXMLReader() = default;

HRESULT QENSAXXMLReader::SetValidation(bool validate) noexcept
{
  return validate ? E_NOTIMPL : S_OK;
}

HRESULT QENSAXXMLReader::SetContentHandler(QENISAXContentHandler* handler) noexcept
{
  _handler = handler;
  return S_OK;
}

HRESULT QENSAXXMLReader::Parse(const QENUnicodeString& path)
{
  const std::string name = path.Bytes();
  if (!_handler) {
    _message = name + ": no content handler";
    return E_INVALIDARG;
  }
  // Opened without blocking so that a FIFO cannot hold the caller; only a regular file is read.
  const int fd = ::open(name.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (fd < 0) {
    _message = name + ": " + std::strerror(errno);
    return E_FAIL;
  }
  struct stat st
  {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    _message = name + ": not a regular file";
    return E_FAIL;
  }
  const int flags = ::fcntl(fd, F_GETFL);
  if (flags >= 0) ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
  Source source;
  source.fd = fd;
  const HRESULT hr = RunParse(_handler.Get(), source, name, _message);
  ::close(fd);
  return hr;
}

HRESULT QENSAXXMLReader::ParseMemory(const char* data, std::size_t size, const char* name)
{
  const std::string documentName = name ? name : "memory";
  if (!_handler) {
    _message = documentName + ": no content handler";
    return E_INVALIDARG;
  }
  Source source;
  source.data = data ? data : "";
  source.size = data ? size : 0;
  return RunParse(_handler.Get(), source, documentName, _message);
}

HRESULT QENSAXReaderFactory::Create(QENVar<QENSAXReaderFactory>& factory)
{
  auto* made = new (std::nothrow) QENSAXReaderFactory();
  factory.Attach(made);
  return made ? S_OK : E_OUTOFMEMORY;
}

HRESULT QENSAXReaderFactory::CreateXMLReader(QENVar<QENSAXXMLReader>& reader)
{
  auto* made = new (std::nothrow) QENSAXXMLReader();
  reader.Attach(made);
  return made ? S_OK : E_OUTOFMEMORY;
}
