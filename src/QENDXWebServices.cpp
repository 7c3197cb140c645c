// Requests to the tenant's PLM server through the platform HTTP client, and URI components.
#include "QENDXWebServices.h"

#include <climits>
#include <cstdlib>
#include <string>

#include "QENHttpClient.h"
#include "QENTenant.h"
#include "VRMSysJSON.h"

namespace
{

// The options the client is opened with; their meaning is the platform's.
constexpr unsigned int kOpenFlags = 0x400000;
constexpr unsigned int kHeaderFlags = 0x40000000;

// Owns a buffer the client handed out.
struct ClientBuffer
{
  char* data = nullptr;
  std::size_t size = 0;
  // Runs at the end of each block that queries the client, whether or not the query succeeded. The
  // object must stay uncopied, since each copy would free the same buffer.
  ~ClientBuffer() { QENHttpClient::FreeBuffer(data); }
};

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

std::string_view Strip(std::string_view s)
{
  while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
  while (!s.empty() && IsBlank(s.back())) s.remove_suffix(1);
  return s;
}

// Optional "-", then decimal digits up to the first other character; no digit or a value outside
// 32 bits gives 0.
std::int32_t ReadStatus(std::string_view text)
{
  std::size_t i = 0;
  const bool negative = !text.empty() && text[0] == '-';
  if (negative) ++i;
  long long value = 0;
  bool digit = false;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
    digit = true;
    value = value * 10 + (text[i] - '0');
    // The limit is one above INT32_MAX so that "-2147483648" can still be read; the positive
    // 2147483648 is refused by the range test below. Stopping here also keeps value from
    // overflowing on a long run of digits.
    if (value > static_cast<long long>(INT32_MAX) + 1) return 0;
  }
  if (!digit) return 0;
  if (negative) value = -value;
  if (value < INT32_MIN || value > INT32_MAX) return 0;
  return static_cast<std::int32_t>(value);
}

// A header name or value that could end its line early: a CR or LF would start header lines of
// its own (a value taken from an answer could inject them), a NUL would cut the line short.
bool BreaksHeaderLine(const QENString& text)
{
  // The explicit length 3 is needed: without it the set would end at its own NUL and that byte
  // would not be looked for.
  return text.View().find_first_of(std::string_view("\r\n\0", 3)) != std::string_view::npos;
}

// Adds to headers without clearing it. When a name comes more than once, the last value wins.
void ParseHeaders(std::string_view raw, QENDXWebServices::HeaderMap& headers)
{
  const QENDXUnicodeString text = QENDXUnicodeString::FromUTF8(raw);
  for (const QENDXUnicodeString& token : text.Tokenize(QENDXUnicodeString("\r\n"))) {
    const std::string_view line = token.View();
    // Only the first colon separates, so "Host: a:80" gives the name "Host" and the value "a:80".
    const std::size_t colon = line.find(':');
    std::string_view name, value;
    // A line without a colon, such as "HTTP/1.1 200 OK", is kept whole under this fixed name.
    if (colon == std::string_view::npos) {
      name = "QENHTTP_QUERY_STATUS_TEXT";
      value = line;
    } else {
      name = line.substr(0, colon);
      value = line.substr(colon + 1);
    }
    name = Strip(name);
    value = Strip(value);
    // Tested after stripping, so a line such as " : x" is dropped too.
    if (name.empty()) continue;
    headers[QENString(name.data(), name.size())] = QENString(value.data(), value.size());
  }
}

} // namespace

QENDXWebServices::HTTPRequest::~HTTPRequest() = default;
QENDXWebServices::HTTPResponse::~HTTPResponse() = default;

QENHttpClient& QENDXWebServices::GetHTTPClient()
{
  // Kept for the life of the process (never destroyed, so a late request cannot meet a
  // destroyed client).
  static QENHttpClient* const client = new QENHttpClient(nullptr, 1, 1);
  return *client;
}

HRESULT QENDXWebServices::HTTP_GET(const HTTPRequest& request, HTTPResponse& response)
{
  return SendHTTPRequest(GET, request, response);
}

HRESULT QENDXWebServices::HTTP_POST(const HTTPRequest& request, HTTPResponse& response)
{
  return SendHTTPRequest(POST, request, response);
}

// Runs one complete exchange on the shared client: open, add headers, send, receive, then query
// the answer. A response field is written only when its query succeeds, so callers should pass a
// fresh response. An HTTP error such as 404 is not a failure of this call; it shows in StatusCode.
HRESULT QENDXWebServices::SendHTTPRequest(HTTPQueryMethod method, const HTTPRequest& request,
                                          HTTPResponse& response)
{
  // All headers are checked before the lock is taken and the client is touched, so a refused
  // request has no effect on it.
  for (const auto& [name, value] : request.Headers)
    if (BreaksHeaderLine(name) || BreaksHeaderLine(value)) return E_INVALIDARG;

  QENHttpClient& client = GetHTTPClient();
  // Held until return, because the open request, its headers and its answer all live in the one
  // shared client; a second thread in between would mix two exchanges.
  const std::unique_lock<std::mutex> serialised = client.Lock();

  if (client.OpenRequest(_query_methods_to_str[method == POST ? 1 : 0], request.URL.ConvertToChar(),
                         kOpenFlags) < 0)
    return E_UNEXPECTED;
  for (const auto& [name, value] : request.Headers) {
    const std::string line = std::string(name.View()) + ": " + std::string(value.View()) + "\r\n";
    client.AddRequestHeaders(line.c_str(), kHeaderFlags);
  }
  const std::string_view body = request.Body.View();
  // An empty body gets no Content-Length line, for POST as well as GET.
  if (!body.empty()) {
    const std::string line = "Content-Length: " + std::to_string(body.size()) + "\r\n";
    client.AddRequestHeaders(line.c_str(), kHeaderFlags);
  }
  const HRESULT sent = client.SendRequest(body.data(), body.size());
  // The transfer happens here: a failure of it is the request's failure, whatever the send step
  // answered.
  const HRESULT received = client.ReceiveResponse();

  {
    // The answer is queried even after a failed send or receive, so whatever the client has still
    // reaches the caller. Each block frees its buffer before the next query.
    ClientBuffer raw;
    if (client.QueryInfo(QEN_HTTP_QUERY_RAW_HEADERS, &raw.data, &raw.size) == S_OK && raw.data)
      ParseHeaders(std::string_view(raw.data, raw.size), response.Headers);
  }
  {
    ClientBuffer status;
    if (client.QueryInfo(QEN_HTTP_QUERY_STATUS_CODE, &status.data, &status.size) == S_OK &&
        status.data)
      response.StatusCode = ReadStatus(std::string_view(status.data, status.size));
  }
  {
    ClientBuffer data;
    if (client.ReadData(&data.data, &data.size) == S_OK && data.data)
      response.Body = QENDXUnicodeString::FromUTF8(std::string_view(data.data, data.size));
  }
  // A send failure takes precedence over a receive failure. When neither failed, the send step's
  // own success code is returned, which need not be S_OK.
  if (sent < 0) return sent;
  return received < 0 ? received : sent;
}

// The tenant's address comes first; the "Url" argument is used only when url is still empty, and
// then turns an earlier failure into S_OK. Pass an empty url, since text already in it would
// suppress that fallback. Success with an empty url is possible: the tenant data was read but held
// no address, and no argument was given.
HRESULT QENDXWebServices::GetVaultraURL(QENString& url)
{
  QENTenantData tenant;
  HRESULT hr = VRMSysGetCurrentTenantData(tenant);
  if (hr >= 0) url = tenant.ServerAddress;
  if (url.IsEmpty()) {
    QENString argument;
    if (VRMSysTSGetArg("Url", argument) >= 0 && !argument.IsEmpty()) {
      url = argument;
      hr = S_OK;
    }
  }
  return hr;
}

QENString QENDXWebServices::BuildVaultraAPIURL(QENString&& path)
{
  QENString url;
  if (GetVaultraURL(url) < 0) return QENString();
  // With no server address known, the path is returned alone, as a relative URL.
  if (url.IsEmpty()) return std::move(path);
  // No separator is inserted, so the path has to bring its leading "/", as the paths in this code
  // do.
  url += path;
  return url;
}

// Reads one string from a JSON answer. With inner set, the string lies one level down, as in
// {"csrf":{"value":"abc"}}; with inner null, member itself is the string. Every failure gives
// E_FAIL and leaves out empty.
HRESULT QENDXWebServices::FetchJsonString(const char* path, const char* member, const char* inner,
                                          QENString& out)
{
  out = QENString();
  HTTPRequest request;
  request.URL = BuildVaultraAPIURL(QENString(path));
  request.Headers[QENString("Accept")] = QENString("application/json");
  HTTPResponse response;
  (void)HTTP_GET(request, response); // the status code decides
  // Only 200 counts; other 2xx codes are refused too.
  if (response.StatusCode != 200) return E_FAIL;
  VRMSysJSON json;
  const std::string_view body = response.Body.View();
  if (json.Parse(body.data(), body.size()) != S_OK) return E_FAIL;
  QENString value;
  const HRESULT found =
      inner ? json.GetString({member, inner}, value) : json.GetString({member}, value);
  if (found != S_OK) return E_FAIL;
  out = value;
  return S_OK;
}

HRESULT QENDXWebServices::GetCrossSiteRequestForgeryToken(QENString& token)
{
  return FetchJsonString("/resources/v1/application/CSRF", "csrf", "value", token);
}

HRESULT QENDXWebServices::GetSecurityContext(QENString& context)
{
  return FetchJsonString("/resources/pno/person/getsecuritycontext", "SecurityContext", nullptr,
                         context);
}

// For a single component, not a whole URL: "/" becomes "%2F" and a space "%20". Text outside ASCII
// is escaped byte by byte, so "é" (C3 A9 in UTF-8) gives "%C3%A9".
QENString QENDXWebServices::EncodeURIComponent(const QENDXUnicodeString& text)
{
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  const std::string_view bytes = text.View();
  // Three characters per byte is the worst case, so the appends never reallocate.
  out.reserve(bytes.size() * 3);
  for (const char ch : bytes) {
    // The unsigned value keeps c >> 4 within 0 to 15; a negative char would index outside kHex.
    const auto c = static_cast<unsigned char>(ch);
    const bool kept = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                      c == '-' || c == '_' || c == '.' || c == '!' || c == '~' || c == '*' ||
                      c == '\'' || c == '(' || c == ')';
    if (kept) {
      out += static_cast<char>(c);
    } else {
      out += '%';
      out += kHex[c >> 4];
      out += kHex[c & 15];
    }
  }
  return QENString(std::move(out));
}

QENDXUnicodeString QENDXWebServices::DecodeURIComponent(const QENString& text)
{
  const std::string_view in = text.View();
  std::string out;
  out.reserve(in.size());
  for (std::size_t i = 0; i < in.size(); ++i) {
    // i is below the size, so the subtraction cannot wrap. In "a%20b" the "%" has 4 bytes left
    // counting itself and is decoded; in "%2" it has 2 and is copied as it stands. A "+" also
    // stays a "+".
    if (in[i] == '%' && in.size() - i > 2) { // two more bytes after the "%"
      const char pair[3] = {in[i + 1], in[i + 2], '\0'};
      out += static_cast<char>(QENDXUnicodeString::HexToByte(pair));
      i += 2;
    } else {
      out += in[i];
    }
  }
  // The conversion waits until all bytes are decoded, because one character may be spread over
  // several escapes.
  return QENDXUnicodeString::FromUTF8(out);
}
