// QENHttpClient: the platform's HTTP client, on libcurl. One client drives one request at a time
// through a fixed sequence: OpenRequest, AddRequestHeaders (any number), SendRequest, then
// ReceiveResponse, QueryInfo and ReadData. The transfer itself happens in ReceiveResponse.
//
// Safe defaults (every request):
//   - TLS peer and host name verification are always on, against the system's certificate store;
//     QENHttpCAFile names one more PEM file of trusted certificates (added to the store, for a
//     server with a private or self-signed certificate). Nothing switches verification off.
//   - Timeouts in seconds, read from the environment at each request: QENHttpConnectTimeout
//     (default 10) and QENHttpTimeout (whole transfer, default 60). A value that is not a
//     positive number keeps the default.
//   - Redirects (301, 302, 303, 307, 308) are followed only to the same scheme, host and port,
//     at most kMaxRedirects times; any other redirect is not followed (the 3xx answer is the
//     response). 303, and 301/302 after a POST, continue as a GET without a body, as browsers do.
//   - Response bodies are capped at QENHttpMaxBodyBytes bytes (default 64 MiB); past the cap the
//     transfer fails with QEN_E_HTTP_BODY_TOO_LARGE.
//   - No header of the transport's own labels the body: a body goes without Content-Type unless
//     the caller adds one. A redirect that turns a POST into a GET drops its Content-Length.
//   - No signal is used for timeouts (safe in threaded programs). Nothing of a request or an answer
//     (headers, cookies, bodies) is written to any log by the client.
//
// Option values given to OpenRequest, AddRequestHeaders and the constructor are accepted and kept
// for callers that pass them; they change nothing here.
//
// Threads: one client must not be driven by two threads at once; Lock() gives a guard that
// serialises callers that share a client.
#pragma once

#include <cstddef>
#include <memory>
#include <mutex>

#include "KorvaneExport.h"
#include "QENTypes.h"

// Query levels of QueryInfo.
inline constexpr int QEN_HTTP_QUERY_STATUS_CODE = 19;
inline constexpr int QEN_HTTP_QUERY_RAW_HEADERS = 22;

// Failures of the client (negative, in the HRESULT convention).
inline constexpr HRESULT QEN_E_HTTP_STATE = QENMakeHResult(0x8000FFFFu);    // call out of sequence
inline constexpr HRESULT QEN_E_HTTP_CONNECT = QENMakeHResult(0x80072EFDu);  // cannot connect
inline constexpr HRESULT QEN_E_HTTP_TIMEOUT = QENMakeHResult(0x80072EE2u);  // timed out
inline constexpr HRESULT QEN_E_HTTP_TLS = QENMakeHResult(0x80072F8Fu);      // TLS / certificate
inline constexpr HRESULT QEN_E_HTTP_TRANSFER = QENMakeHResult(0x80072EFEu); // broken transfer
inline constexpr HRESULT QEN_E_HTTP_BODY_TOO_LARGE = QENMakeHResult(0x80072F76u);
inline constexpr HRESULT QEN_E_HTTP_BAD_URL = QENMakeHResult(0x80072EE5u);

class KORVANE_API QENHttpClient
{
public:
  static constexpr int kMaxRedirects = 5;

  // agent: the User-Agent text (null: none). The two options are kept, with no effect here.
  QENHttpClient(const char* agent, int option1, int option2);
  QENHttpClient(const QENHttpClient&) = delete;
  QENHttpClient& operator=(const QENHttpClient&) = delete;
  ~QENHttpClient();

  // Starts a request; forgets the previous request and answer. QEN_E_HTTP_BAD_URL for a null or
  // empty URL, one holding a blank, a control or a non-ASCII byte, or a scheme other than http
  // and https; E_INVALIDARG for a null or empty method; E_OUTOFMEMORY.
  HRESULT OpenRequest(const char* method, const char* url, unsigned int flags);
  // Adds one header line ("Name: value", with or without a closing CR LF; several lines may be
  // given separated by CR LF). E_INVALIDARG for a line without ":"; QEN_E_HTTP_STATE before
  // OpenRequest.
  HRESULT AddRequestHeaders(const char* lines, unsigned int flags);
  // Keeps the body to send (copied; size 0: none). QEN_E_HTTP_STATE before OpenRequest.
  HRESULT SendRequest(const char* body, std::size_t size);
  // Makes the transfer. S_OK once an answer was read whole (whatever its status); otherwise one of
  // the QEN_E_HTTP_* failures, and LastError() says why (the libcurl text, no request data).
  HRESULT ReceiveResponse();

  // QEN_HTTP_QUERY_RAW_HEADERS: the header block of the final answer (status line first, lines
  // ended by CR LF); QEN_HTTP_QUERY_STATUS_CODE: the status code in decimal. *text is a new
  // NUL-terminated buffer of *size bytes (free with FreeBuffer). S_FALSE with a null text when
  // there is no answer; E_INVALIDARG for another level or null pointers.
  HRESULT QueryInfo(int level, char** text, std::size_t* size);
  // The body of the final answer in a new buffer (free with FreeBuffer); S_FALSE with a null
  // buffer when the body is empty or there is no answer.
  HRESULT ReadData(char** data, std::size_t* size);
  static void FreeBuffer(char* buffer) noexcept;

  // The reason of the last failure, for diagnostics ("" when none).
  const char* LastError() const noexcept;

  std::unique_lock<std::mutex> Lock() { return std::unique_lock<std::mutex>(_callers); }

private:
  struct Impl;
  std::unique_ptr<Impl> _impl;
  std::mutex _callers;
};
