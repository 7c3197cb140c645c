// QENDXWebServices: a minimal client for the tenant's PLM server: GET and POST requests with
// headers and a UTF-8 body, the server address, the cross-site request forgery token and the
// security context that authenticated calls need, and URI component encoding.
//
//   QENDXWebServices::HTTPRequest request;
//   request.URL = "https://plm.example.com/resources/v1/items";
//   request.Headers[QENString("Accept")] = QENString("application/json");
//   QENDXWebServices::HTTPResponse response;
//   HRESULT hr = QENDXWebServices::HTTP_GET(request, response);   // response.StatusCode, .Body
//
// Results: the send step's result of the HTTP client (S_OK once an answer was read); 0x8000FFFF
// (E_UNEXPECTED) when the request cannot be opened (e.g. a URL with blanks or non-ASCII bytes);
// E_INVALIDARG, nothing sent, when a header name or value holds a CR, LF or NUL;
// the client's failure (QENHttpClient.h: connection, timeout, TLS, broken transfer, body cap) when
// the transfer fails at any step. The HTTP status, headers and body of the answer are in the
// response whatever its status.
//
// The server address comes from the tenant data the translator recorded, else from its start-up
// argument "Url" (QENTenant.h: VRMSysSetCurrentTenantData, VRMSysTSSetArg, or QENTSArg_Url in
// the environment). Transport defaults (TLS verification, timeouts, redirects, body cap and
// their environment variables) are those of QENHttpClient.h. Tokens, cookies and security
// contexts are never written to the report, the error log or the motor trace.
//
// Threads: requests from several threads are serialised on the one process-wide client.
#pragma once

#include <cstdint>
#include <unordered_map>

#include "KorvaneExport.h"
#include "QENDXUnicodeString.h"
#include "QENString.h"
#include "QENTypes.h"

class QENHttpClient;

class KORVANE_API QENDXWebServices
{
public:
  enum HTTPQueryMethod
  {
    GET = 0,
    POST = 1
  };
  static constexpr const char* _query_methods_to_str[2] = {
      "GET", "POST"}; // NOLINT(bugprone-reserved-identifier)

  // 32-bit FNV-1a over the bytes of a header name.
  struct HeaderNameHash
  {
    std::size_t operator()(const QENString& s) const noexcept
    {
      std::uint32_t h = 2166136261u;
      for (const char c : s.View()) {
        h ^= static_cast<unsigned char>(c);
        h *= 16777619u;
      }
      return h;
    }
  };
  using HeaderMap = std::unordered_map<QENString, QENString, HeaderNameHash>;

  struct KORVANE_API HTTPRequest
  {
    virtual ~HTTPRequest();
    std::int32_t StatusCode = 0;
    QENString URL;
    QENDXUnicodeString Body;
    HeaderMap Headers;
  };
  struct KORVANE_API HTTPResponse
  {
    virtual ~HTTPResponse();
    std::int32_t StatusCode = 0;
    QENString URL;
    QENDXUnicodeString Body;
    HeaderMap Headers;
  };

  static HRESULT HTTP_GET(const HTTPRequest& request, HTTPResponse& response);
  static HRESULT HTTP_POST(const HTTPRequest& request, HTTPResponse& response);

  // The tenant's server address; S_OK, or the tenant lookup's failure when neither the tenant
  // data nor the "Url" start-up argument gives one (url unchanged).
  static HRESULT GetVaultraURL(QENString& url);

  // S_OK and the value, or E_FAIL with the output empty.
  static HRESULT GetCrossSiteRequestForgeryToken(QENString& token);
  static HRESULT GetSecurityContext(QENString& context);

  // encodeURIComponent: letters, digits and "-_.!~*'()" stay; every other UTF-8 byte is "%XX".
  static QENString EncodeURIComponent(const QENDXUnicodeString& text);
  // "%XX" with two bytes after the "%" becomes that byte (a pair that is not hexadecimal gives
  // 0xFF); everything else, "+" included, is copied; the bytes are read as UTF-8.
  static QENDXUnicodeString DecodeURIComponent(const QENString& text);

private:
  friend struct QENDXWebServicesPeer; // tests
  QENDXWebServices() = default;

  static QENHttpClient& GetHTTPClient();
  static QENString BuildVaultraAPIURL(QENString&& path);
  static HRESULT SendHTTPRequest(HTTPQueryMethod method, const HTTPRequest& request,
                                 HTTPResponse& response);
  static HRESULT FetchJsonString(const char* path, const char* member, const char* inner,
                                 QENString& out);
};
