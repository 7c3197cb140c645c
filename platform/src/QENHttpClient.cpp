// The platform HTTP client on one reused libcurl easy handle (so connections are kept alive from
// request to request), with verification, timeouts, same-origin redirects and a body cap.
#include "QENHttpClient.h"

#include <curl/curl.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <strings.h>

#include "QENEnvironment.h"

namespace
{

constexpr long kDefaultConnectSeconds = 10;
constexpr long kDefaultTotalSeconds = 60;
// 64 << 20 is 67,108,864 bytes, or 64 MiB.
constexpr std::size_t kDefaultMaxBody = std::size_t{64} << 20;
constexpr const char* kSystemCertificateDirectory = "/etc/ssl/certs";

// A positive whole number from the environment, or fallback.
long long EnvNumber(const char* name, long long fallback)
{
  std::string value;
  if (!QENReadEnv(name, value)) return fallback;
  char* end = nullptr;
  const long long n = std::strtoll(value.c_str(), &end, 10);
  // The whole text must be the number: "30" gives 30, while "30s", "0", "-5" and an empty value
  // give the fallback.
  return end != value.c_str() && *end == '\0' && n > 0 ? n : fallback;
}

std::string EnvText(const char* name)
{
  std::string value;
  QENReadEnv(name, value);
  return value;
}

bool CleanUrl(const char* url)
{
  if (!url || !*url) return false;
  for (const char* p = url; *p; ++p) {
    const auto c = static_cast<unsigned char>(*p);
    if (c <= 0x20 || c >= 0x7F) return false;
  }
  return std::strncmp(url, "http://", 7) == 0 || std::strncmp(url, "https://", 8) == 0;
}

// Allocates with malloc because FreeBuffer releases with free. The closing zero byte is a
// convenience for text and is not counted in size.
char* CopyOut(const std::string& bytes, std::size_t* size)
{
  auto* out = static_cast<char*>(std::malloc(bytes.size() + 1));
  if (!out) return nullptr;
  std::memcpy(out, bytes.data(), bytes.size());
  out[bytes.size()] = '\0';
  if (size) *size = bytes.size();
  return out;
}

// Scheme, host and port of a URL, through libcurl's own parser ("" when it cannot be read).
std::string Origin(const char* url)
{
  CURLU* u = curl_url();
  if (!u) return {};
  std::string origin;
  if (curl_url_set(u, CURLUPART_URL, url, 0) == CURLUE_OK) {
    char *scheme = nullptr, *host = nullptr, *port = nullptr;
    if (curl_url_get(u, CURLUPART_SCHEME, &scheme, 0) == CURLUE_OK &&
        curl_url_get(u, CURLUPART_HOST, &host, 0) == CURLUE_OK &&
        curl_url_get(u, CURLUPART_PORT, &port, CURLU_DEFAULT_PORT) == CURLUE_OK)
    {
      std::string h(host);
      for (char& c : h)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
      origin = std::string(scheme) + "://" + h + ":" + port;
    }
    curl_free(scheme);
    curl_free(host);
    curl_free(port);
  }
  curl_url_cleanup(u);
  return origin;
}

HRESULT FromCurl(CURLcode code)
{
  switch (code) {
  case CURLE_OK: return S_OK;
  case CURLE_COULDNT_RESOLVE_HOST:
  case CURLE_COULDNT_RESOLVE_PROXY:
  case CURLE_COULDNT_CONNECT: return QEN_E_HTTP_CONNECT;
  case CURLE_OPERATION_TIMEDOUT: return QEN_E_HTTP_TIMEOUT;
  case CURLE_PEER_FAILED_VERIFICATION:
  case CURLE_SSL_CONNECT_ERROR:
  case CURLE_SSL_CERTPROBLEM:
  case CURLE_SSL_CACERT_BADFILE: return QEN_E_HTTP_TLS;
  case CURLE_URL_MALFORMAT: return QEN_E_HTTP_BAD_URL;
  case CURLE_OUT_OF_MEMORY: return E_OUTOFMEMORY;
  // The write error caused by OnBody's refusal also lands here, which is why ReceiveResponse looks
  // at bodyTooLarge before it calls this.
  default: return QEN_E_HTTP_TRANSFER;
  }
}

// The request's header lines for libcurl, without the Content-Length lines unless
// withContentLength, and with libcurl's own additions switched off: "Expect:" (no 100-continue
// round trip for large bodies) and, unless the caller gave one, "Content-Type:" (libcurl would
// label every body as form data). Null when out of memory.
curl_slist* HeaderList(const std::vector<std::string>& headers, bool withContentLength)
{
  curl_slist* list = nullptr;
  bool contentType = false;
  const auto append = [&list](const char* line) {
    // On failure curl_slist_append returns null and leaves the old list alone, so the lines
    // gathered so far must be freed here.
    curl_slist* next = curl_slist_append(list, line);
    if (!next) curl_slist_free_all(list);
    list = next;
    return next != nullptr;
  };
  for (const std::string& h : headers) {
    if (!withContentLength && strncasecmp(h.c_str(), "Content-Length:", 15) == 0) continue;
    if (strncasecmp(h.c_str(), "Content-Type:", 13) == 0) contentType = true;
    if (!append(h.c_str())) return nullptr;
  }
  // A name with nothing after the colon tells libcurl to leave that header out.
  if (!contentType && !append("Content-Type:")) return nullptr;
  if (!append("Expect:")) return nullptr;
  return list;
}

struct CurlGlobal
{
  CurlGlobal() { curl_global_init(CURL_GLOBAL_DEFAULT); }
};

} // namespace

struct QENHttpClient::Impl
{
  CURL* curl = nullptr;
  std::string agent;
  char errorText[CURL_ERROR_SIZE] = {};
  std::string lastError;

  bool open = false;
  std::string method;
  std::string url;
  std::vector<std::string> headers;
  std::string body;

  // Set only when ReceiveResponse succeeds; until then QueryInfo and ReadData answer S_FALSE, even
  // if a failed transfer left partial data below.
  bool answered = false;
  long status = 0;
  std::string rawHeaders;
  std::string responseBody;
  std::size_t maxBody = kDefaultMaxBody;
  bool bodyTooLarge = false;

  static std::size_t OnBody(char* data, std::size_t size, std::size_t n, void* user)
  {
    auto* self = static_cast<Impl*>(user);
    const std::size_t bytes = size * n;
    // A chunk that would pass the cap is refused whole: with a cap of 100 and 90 bytes held, 20
    // more stop the transfer and the 90 stay.
    if (self->responseBody.size() + bytes > self->maxBody) {
      self->bodyTooLarge = true;
      return 0; // makes libcurl stop with a write error
    }
    self->responseBody.append(data, bytes);
    return bytes;
  }

  static std::size_t OnHeader(char* data, std::size_t size, std::size_t n, void* user)
  {
    auto* self = static_cast<Impl*>(user);
    const std::size_t bytes = size * n;
    // A new status line starts the block of the next answer (after a redirect or a 100).
    if (bytes >= 5 && std::strncmp(data, "HTTP/", 5) == 0) self->rawHeaders.clear();
    // libcurl passes one complete header line per call, so the status line that cleared the block
    // becomes its first line.
    self->rawHeaders.append(data, bytes);
    return bytes;
  }

  HRESULT Fail(HRESULT hr, const char* why)
  {
    lastError = why ? why : "";
    return hr;
  }

  // One transfer of method to target; fills status, headers and body.
  CURLcode Perform(const std::string& verb, const std::string& target, bool withBody,
                   curl_slist* list)
  {
    // Reset drops the options but keeps live connections, so nothing from an earlier POST leaks
    // into a GET. Every option must therefore be set again below on each transfer.
    curl_easy_reset(curl);
    errorText[0] = '\0';
    rawHeaders.clear();
    responseBody.clear();
    bodyTooLarge = false;
    curl_easy_setopt(curl, CURLOPT_URL, target.c_str());
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    // Keeps libcurl from using signals for its timeouts, which would disturb a program with
    // several threads.
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, errorText);
    // ReceiveResponse follows redirects itself, since it must compare origins before each hop.
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
    // The value 2 demands that the certificate match the host name.
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
    const std::string caFile = EnvText("QENHttpCAFile");
    if (!caFile.empty()) {
      // The extra file and the system directory together: the file adds to the store.
      curl_easy_setopt(curl, CURLOPT_CAINFO, caFile.c_str());
      curl_easy_setopt(curl, CURLOPT_CAPATH, kSystemCertificateDirectory);
    }
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT,
                     static_cast<long>(EnvNumber("QENHttpConnectTimeout", kDefaultConnectSeconds)));
    // This limit covers one transfer; each redirect hop starts with a full one.
    curl_easy_setopt(curl, CURLOPT_TIMEOUT,
                     static_cast<long>(EnvNumber("QENHttpTimeout", kDefaultTotalSeconds)));
    maxBody = static_cast<std::size_t>(
        EnvNumber("QENHttpMaxBodyBytes", static_cast<long long>(kDefaultMaxBody)));
    if (!agent.empty()) curl_easy_setopt(curl, CURLOPT_USERAGENT, agent.c_str());
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, &Impl::OnBody);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, this);
    curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, &Impl::OnHeader);
    curl_easy_setopt(curl, CURLOPT_HEADERDATA, this);
    // libcurl keeps the pointer and does not copy the list, so the caller may free it only after
    // the transfer.
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, list);
    if (verb == "GET" && !withBody) {
      curl_easy_setopt(curl, CURLOPT_HTTPGET, 1L);
    } else {
      if (verb == "POST")
        curl_easy_setopt(curl, CURLOPT_POST, 1L);
      else
        curl_easy_setopt(curl, CURLOPT_CUSTOMREQUEST, verb.c_str());
      if (withBody || verb == "POST") {
        // The bytes are not copied either: body must stay unchanged until the transfer ends. A
        // POST without a body still gets an empty one, as libcurl would otherwise try to read the
        // data from its read callback.
        curl_easy_setopt(curl, CURLOPT_POSTFIELDS, withBody ? body.data() : "");
        // The explicit size lets a body contain zero bytes.
        curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE,
                         static_cast<curl_off_t>(withBody ? body.size() : 0));
      }
    }
    const CURLcode code = curl_easy_perform(curl);
    // Stays 0 when no response came.
    status = 0;
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
    return code;
  }
};

QENHttpClient::QENHttpClient(const char* agent, int, int) : _impl(std::make_unique<Impl>())
{
  static CurlGlobal global; // once per process, before the first handle
  // A null handle is kept and reported by the first OpenRequest, as a constructor has no result
  // code. The two int arguments are ignored.
  _impl->curl = curl_easy_init();
  if (agent) _impl->agent = agent;
}

QENHttpClient::~QENHttpClient()
{
  if (_impl->curl) curl_easy_cleanup(_impl->curl);
}

// Starts the sequence OpenRequest, AddRequestHeaders, SendRequest, ReceiveResponse, after which
// QueryInfo and ReadData give the answer. The old request is cleared before the checks, so a
// failed call leaves none open.
HRESULT QENHttpClient::OpenRequest(const char* method, const char* url, unsigned int)
{
  Impl& d = *_impl;
  d.open = false;
  d.answered = false;
  d.headers.clear();
  d.body.clear();
  if (!d.curl) return d.Fail(E_OUTOFMEMORY, "the HTTP client could not be created");
  if (!method || !*method) return d.Fail(E_INVALIDARG, "no method");
  if (!CleanUrl(url)) return d.Fail(QEN_E_HTTP_BAD_URL, "the URL is not a clean http(s) URL");
  d.method = method;
  d.url = url;
  d.open = true;
  d.lastError.clear();
  return S_OK;
}

HRESULT QENHttpClient::AddRequestHeaders(const char* lines, unsigned int)
{
  Impl& d = *_impl;
  if (!d.open) return d.Fail(QEN_E_HTTP_STATE, "no open request");
  if (!lines) return d.Fail(E_INVALIDARG, "no header line");
  std::string all(lines);
  std::size_t start = 0;
  // Lines are gathered here first, so that one bad line means none of the call's lines are added.
  std::vector<std::string> added;
  while (start < all.size()) {
    std::size_t end = all.find_first_of("\r\n", start);
    if (end == std::string::npos) end = all.size();
    const std::string line = all.substr(start, end - start);
    if (!line.empty()) {
      if (line.find(':') == std::string::npos)
        return d.Fail(E_INVALIDARG, "a header line without \":\"");
      added.push_back(line);
    }
    // In "A: 1\r\nB: 2" the first line ends at 4; the search from 5 finds the line feed at once,
    // and that empty line is skipped.
    start = end + 1;
  }
  d.headers.insert(d.headers.end(), added.begin(), added.end());
  return S_OK;
}

HRESULT QENHttpClient::SendRequest(const char* body, std::size_t size)
{
  Impl& d = *_impl;
  if (!d.open) return d.Fail(QEN_E_HTTP_STATE, "no open request");
  if (size && !body) return d.Fail(E_INVALIDARG, "null body");
  // Only stores the body, replacing an earlier one; ReceiveResponse does the sending.
  d.body.assign(body ? body : "", size);
  return S_OK;
}

HRESULT QENHttpClient::ReceiveResponse()
{
  Impl& d = *_impl;
  if (!d.open) return d.Fail(QEN_E_HTTP_STATE, "no open request");
  // An open request serves one call, whether it succeeds or not.
  d.open = false;
  curl_slist* list = HeaderList(d.headers, true);
  if (!list) return d.Fail(E_OUTOFMEMORY, "out of memory");

  std::string verb = d.method;
  std::string target = d.url;
  bool withBody = !d.body.empty();
  // Taken once from the caller's URL, so every hop is compared with the starting origin.
  const std::string origin = Origin(target.c_str());
  HRESULT hr = S_OK;
  for (int redirects = 0;; ++redirects) {
    const CURLcode code = d.Perform(verb, target, withBody, list);
    if (code != CURLE_OK) {
      hr = d.bodyTooLarge ? QEN_E_HTTP_BODY_TOO_LARGE : FromCurl(code);
      d.Fail(hr, d.bodyTooLarge ? "the response body is larger than the cap"
                                : (d.errorText[0] ? d.errorText : curl_easy_strerror(code)));
      break;
    }
    const long s = d.status;
    char* location = nullptr;
    // libcurl resolves a relative Location into a full URL here. A redirect that is not followed
    // is no failure: the loop ends and its 3xx answer goes to the caller.
    if (!(s == 301 || s == 302 || s == 303 || s == 307 || s == 308) ||
        curl_easy_getinfo(d.curl, CURLINFO_REDIRECT_URL, &location) != CURLE_OK || !location)
      break;
    // Only to the same scheme, host and port, and only kMaxRedirects times.
    if (redirects >= QENHttpClient::kMaxRedirects || Origin(location) != origin) break;
    // Copied because the string belongs to the handle, which the next Perform reuses.
    target = location;
    // After a 302 a POST becomes a GET without its body, while a PUT is repeated as it was; 307
    // and 308 keep method and body for every verb.
    if (s == 303 || ((s == 301 || s == 302) && verb == "POST")) {
      verb = "GET";
      if (withBody) {
        // The body is dropped, so is the caller's count of its bytes: a GET announcing a body it
        // never sends would leave the server waiting for it until the timeout.
        curl_slist_free_all(list);
        list = HeaderList(d.headers, false);
        if (!list) return d.Fail(E_OUTOFMEMORY, "out of memory");
      }
      withBody = false;
    }
  }
  curl_slist_free_all(list);
  // Success means that an answer arrived, whatever its status: a 404 counts too.
  d.answered = hr == S_OK;
  return hr;
}

HRESULT QENHttpClient::QueryInfo(int level, char** text, std::size_t* size)
{
  if (!text || !size) return E_INVALIDARG;
  *text = nullptr;
  *size = 0;
  if (level != QEN_HTTP_QUERY_RAW_HEADERS && level != QEN_HTTP_QUERY_STATUS_CODE)
    return E_INVALIDARG;
  const Impl& d = *_impl;
  if (!d.answered) return S_FALSE;
  const std::string value =
      level == QEN_HTTP_QUERY_RAW_HEADERS ? d.rawHeaders : std::to_string(d.status);
  *text = CopyOut(value, size);
  return *text ? S_OK : E_OUTOFMEMORY;
}

HRESULT QENHttpClient::ReadData(char** data, std::size_t* size)
{
  if (!data || !size) return E_INVALIDARG;
  *data = nullptr;
  *size = 0;
  const Impl& d = *_impl;
  // An empty body also gives S_FALSE, so QueryInfo is the way to tell it from no answer. On S_OK
  // the caller owns the copy and returns it through FreeBuffer.
  if (!d.answered || d.responseBody.empty()) return S_FALSE;
  *data = CopyOut(d.responseBody, size);
  return *data ? S_OK : E_OUTOFMEMORY;
}

void QENHttpClient::FreeBuffer(char* buffer) noexcept { std::free(buffer); }

// The pointer is valid only until a later call changes the text.
const char* QENHttpClient::LastError() const noexcept { return _impl->lastError.c_str(); }
