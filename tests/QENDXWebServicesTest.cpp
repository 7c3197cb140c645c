// The PLM-server client against a real HTTP server on 127.0.0.1 (tests/fakes/QENTestHttpServer):
// request bytes, answer parsing, token and security-context fetches, transport failures, redirects,
// TLS verification, serialised concurrent requests, and no secret in any log.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "QENDXEnvironmentVariable.h"
#include "QENDXWebServices.h"
#include "QENErrTool.h"
#include "QENExchangeErr.h"
#include "QENHttpClient.h"
#include "QENReport.h"
#include "QENTenant.h"
#include "QENTestHttpServer.h"
#include "QENTestScopes.h"

// Forwards to BuildVaultraAPIURL, so that a test can check how the server address and a path are
// joined without sending a request.
struct QENDXWebServicesPeer
{
  static QENString BuildVaultraAPIURL(const char* path)
  {
    return QENDXWebServices::BuildVaultraAPIURL(QENString(path));
  }
};

namespace
{

using qentest::HttpExchange;
using qentest::HttpReply;
using qentest::HttpServer;
using WS = QENDXWebServices;

std::string S(const QENString& s) { return std::string(s.View()); }
std::string S(const QENDXUnicodeString& s) { return std::string(s.View()); }

// Counts matches that do not overlap, since the search resumes after the whole match. The text
// sought must not be empty: the step is its length, and a step of zero would never end. Case
// matters.
int CountOf(const std::string& text, const std::string& what)
{
  int n = 0;
  for (std::size_t at = 0; (at = text.find(what, at)) != std::string::npos; at += what.size()) ++n;
  return n;
}

// Records the server address as a translator would, and forgets it (and the "Url" argument)
// at the end.
class ScopedTenant
{
public:
  explicit ScopedTenant(const std::string& address)
  {
    QENTenantData tenant;
    tenant.ServerAddress = QENString(address.c_str());
    VRMSysSetCurrentTenantData(&tenant);
  }
  // Clears the tenant and the argument instead of restoring earlier values, so two of these must
  // not be nested: the inner one would leave the outer one without its address. Tests that set
  // "Url" inside such a scope rely on this to clean up after them.
  ~ScopedTenant()
  {
    VRMSysSetCurrentTenantData(nullptr);
    VRMSysTSSetArg("Url", nullptr);
  }
};

// Short transport timeouts, so that a failing case ends in about a second.
class QENDXWebServicesTest : public testing::Test
{
protected:
  qentest::ScopedEnv _connect{"QENHttpConnectTimeout", "2"};
  qentest::ScopedEnv _total{"QENHttpTimeout", "2"};
  // The CA file and the "Url" variable are cleared because both change results: a CA file from the
  // outside could make the TLS refusal succeed, and an address from the shell would break the case
  // that expects none.
  qentest::ScopedEnv _ca{"QENHttpCAFile", nullptr};
  qentest::ScopedEnv _url{"QENTSArg_Url", nullptr};
};

TEST(QENDXWebServicesUriTest, EncodeAndDecodeComponents)
{
  struct Case
  {
    const char* text;
    const char* encoded;
  };
  // Each row is checked in both directions. The first one shows that escaping works on UTF-8
  // bytes: the one character after the slash is the two bytes C3 A9 and becomes %C3%A9, while the
  // space becomes %20 and not a plus sign.
  const Case cases[] = {
      {"a b/\xC3\xA9", "a%20b%2F%C3%A9"},
      {"-_.!~*'()", "-_.!~*'()"},
      {"AZaz09", "AZaz09"},
      {"?&=+#%", "%3F%26%3D%2B%23%25"},
      {"", ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(S(WS::EncodeURIComponent(QENDXUnicodeString(c.text))), c.encoded) << c.text;
    EXPECT_EQ(S(WS::DecodeURIComponent(QENString(c.encoded))), c.text) << c.encoded;
  }
  // Here the first field is the input of the decoder and the second its expected result, the
  // reverse of the table above. These rows do not round-trip: AB encodes to itself, not to %41%42.
  // An escape cut short, such as "100%" or "%4", stays as it is, and a plus sign is not turned
  // into a space.
  const Case decodeOnly[] = {
      {"100%", "100%"}, {"%4", "%4"},
      {"a+b", "a+b"},   {"%zz", "\xEF\xBF\xBD"}, // the single byte 0xFF, decoded as UTF-8: U+FFFD
      {"%41%42", "AB"},
  };
  for (const Case& c : decodeOnly)
    EXPECT_EQ(S(WS::DecodeURIComponent(QENString(c.text))), c.encoded) << c.text;
}

TEST_F(QENDXWebServicesTest, RequestLineHeadersAndContentLength)
{
  HttpServer server([](const HttpExchange&) { return HttpReply::Make(200, "ok"); });
  WS::HTTPRequest get;
  get.URL = QENString((server.Url() + "/items?id=7").c_str());
  get.Headers[QENString("Accept")] = QENString("application/json");
  get.Headers[QENString("X-Trace")] = QENString("abc");
  WS::HTTPResponse response;
  ASSERT_EQ(WS::HTTP_GET(get, response), S_OK);
  WS::HTTPRequest post;
  post.URL = QENString((server.Url() + "/items").c_str());
  post.Body = QENDXUnicodeString("\xC3\xA9");
  ASSERT_EQ(WS::HTTP_POST(post, response), S_OK);

  const auto requests = server.Requests();
  ASSERT_EQ(requests.size(), 2u);
  // The head is cut at its first line break, which leaves the request line alone, so the query
  // string is checked as it was sent.
  EXPECT_EQ(requests[0].head.substr(0, requests[0].head.find("\r\n")), "GET /items?id=7 HTTP/1.1");
  // The leading line break ties the match to the start of a header line. Checks that want no
  // header, or exactly one, search for the bare name instead, so that a second copy with another
  // value is counted too.
  EXPECT_EQ(CountOf(requests[0].head, "\r\nAccept: application/json"), 1);
  EXPECT_EQ(CountOf(requests[0].head, "\r\nX-Trace: abc"), 1);
  EXPECT_EQ(CountOf(requests[0].head, "Content-Length"), 0);
  EXPECT_EQ(requests[1].head.substr(0, requests[1].head.find("\r\n")), "POST /items HTTP/1.1");
  EXPECT_EQ(CountOf(requests[1].head, "Content-Length"), 1) << requests[1].head;
  // The length counts bytes: the body is one character but two bytes in UTF-8, so a count of
  // characters would announce 1 and cut the body short.
  EXPECT_EQ(CountOf(requests[1].head, "\r\nContent-Length: 2"), 1);
  EXPECT_EQ(requests[1].body, "\xC3\xA9");
  // The transport adds no content type of its own (the body is not form data); the caller's goes
  // as it is.
  EXPECT_EQ(CountOf(requests[1].head, "Content-Type"), 0) << requests[1].head;
  post.Headers[QENString("Content-Type")] = QENString("application/json");
  post.Body = QENDXUnicodeString("{}");
  ASSERT_EQ(WS::HTTP_POST(post, response), S_OK);
  const std::string typed = server.Requests().back().head;
  EXPECT_EQ(CountOf(typed, "Content-Type"), 1) << typed;
  EXPECT_EQ(CountOf(typed, "\r\nContent-Type: application/json"), 1) << typed;
  // Every request went over one kept-alive connection.
  EXPECT_EQ(server.Connections(), 1);
}

TEST_F(QENDXWebServicesTest, AnswerHeadersStatusAndBody)
{
  HttpServer server([](const HttpExchange&) {
    // The reply is written out by hand to control its exact bytes: extra blanks around the
    // Content-Type value, which must be trimmed, and a header given twice, of which the last value
    // is kept. The body is 10 bytes but 9 characters, because its accented letter takes two bytes.
    return HttpReply{"HTTP/1.1 200 OK\r\nContent-Type:  application/json \r\nX-Twice: 1\r\n"
                     "X-Twice: 2\r\nContent-Length: 10\r\n\r\n{\"a\":\"\xC3\xA9\"}",
                     HttpReply::Send};
  });
  WS::HTTPRequest request;
  request.URL = QENString(server.Url().c_str());
  WS::HTTPResponse response;
  ASSERT_EQ(WS::HTTP_GET(request, response), S_OK);
  EXPECT_EQ(response.StatusCode, 200);
  // The status line is stored among the headers under a key of its own, beside the numeric
  // StatusCode.
  EXPECT_EQ(S(response.Headers[QENString("QENHTTP_QUERY_STATUS_TEXT")]), "HTTP/1.1 200 OK");
  EXPECT_EQ(S(response.Headers[QENString("Content-Type")]), "application/json");
  EXPECT_EQ(S(response.Headers[QENString("X-Twice")]), "2");
  EXPECT_EQ(S(response.Body), "{\"a\":\"\xC3\xA9\"}");
  EXPECT_EQ(response.Body.Length(), 9u); // characters, not bytes

  HttpServer missing([](const HttpExchange&) { return HttpReply::Make(404, "gone"); });
  request.URL = QENString(missing.Url().c_str());
  WS::HTTPResponse notFound;
  EXPECT_EQ(WS::HTTP_GET(request, notFound), S_OK) << "an answer is a success of the transport";
  EXPECT_EQ(notFound.StatusCode, 404);
}

TEST_F(QENDXWebServicesTest, TokenAndSecurityContext)
{
  struct Case
  {
    int status;
    std::string body;
    HRESULT token;
    const char* tokenValue;
  };
  // Well-formed JSON nested 100000 levels deep. The call has to come back with E_FAIL, where a
  // parser that recursed once per level without a limit could run out of stack.
  const std::string deep = std::string(100000, '[') + std::string(100000, ']');
  // Only a 200 answer with a string at csrf.value gives a token. A number there, a string in place
  // of the csrf object, a value at the top level or a cut text all fail, and so does a 403 whose
  // body would otherwise be good.
  const Case cases[] = {
      {200, R"({"csrf":{"name":"ENO_CSRF_TOKEN","value":"tok-123"}})", S_OK, "tok-123"},
      {200, R"({"csrf":{"value":42}})", E_FAIL, ""},
      {200, R"({"csrf":"tok-123"})", E_FAIL, ""},
      {200, R"({"value":"tok-123"})", E_FAIL, ""},
      {200, "not json", E_FAIL, ""},
      {200, "{\"csrf\":{\"value\":\"x\"}", E_FAIL, ""}, // cut
      {200, deep, E_FAIL, ""},
      {403, R"({"csrf":{"value":"tok-123"}})", E_FAIL, ""},
  };
  for (const Case& c : cases) {
    std::string path;
    HttpServer server([&](const HttpExchange& r) {
      path = r.head.substr(0, r.head.find("\r\n"));
      return HttpReply::Make(c.status, c.body, {"Content-Type: application/json"});
    });
    ScopedTenant tenant(server.Url());
    // Starts with an old value to show that a failed fetch empties the token, so that a caller who
    // ignores the result cannot go on with the previous one.
    QENString token("stale");
    EXPECT_EQ(WS::GetCrossSiteRequestForgeryToken(token), c.token) << c.body.substr(0, 40);
    EXPECT_EQ(S(token), c.tokenValue);
    EXPECT_EQ(path, "GET /resources/v1/application/CSRF HTTP/1.1");
    const auto requests = server.Requests();
    // One request for each call, also when the answer is refused: a failed fetch is not retried.
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(CountOf(requests[0].head, "\r\nAccept: application/json"), 1);
  }

  HttpServer context([](const HttpExchange& r) {
    // The blank after the path makes the match exact, so a longer path or an added query gets a
    // 404 and the fetch below fails.
    if (r.head.rfind("GET /resources/pno/person/getsecuritycontext ", 0) != 0)
      return HttpReply::Make(404, "");
    return HttpReply::Make(200, R"({"SecurityContext":"ctx::Designer.Company.Common"})");
  });
  ScopedTenant tenant(context.Url());
  QENString value("stale");
  EXPECT_EQ(WS::GetSecurityContext(value), S_OK);
  EXPECT_EQ(S(value), "ctx::Designer.Company.Common");
}

TEST_F(QENDXWebServicesTest, ServerAddressFromTenantThenUrlArgument)
{
  {
    // With neither a tenant nor an argument, GetVaultraURL fails and leaves its output alone,
    // whereas the two fetches return E_FAIL and empty theirs. The joined address is empty too, not
    // the bare path.
    QENString url("kept");
    EXPECT_LT(WS::GetVaultraURL(url), 0);
    EXPECT_EQ(S(url), "kept");
    EXPECT_EQ(S(QENDXWebServicesPeer::BuildVaultraAPIURL("/x")), "");
    QENString token("stale"), ctx("stale");
    EXPECT_EQ(WS::GetCrossSiteRequestForgeryToken(token), E_FAIL);
    EXPECT_EQ(WS::GetSecurityContext(ctx), E_FAIL);
    EXPECT_EQ(S(token), "");
    EXPECT_EQ(S(ctx), "");
  }
  {
    qentest::ScopedEnv shell("QENTSArg_Url", "https://from.shell");
    QENString url;
    EXPECT_EQ(WS::GetVaultraURL(url), S_OK);
    EXPECT_EQ(S(url), "https://from.shell");
    // A recorded argument wins over the environment variable of the same argument, which is still
    // set here.
    VRMSysTSSetArg("Url", "https://recorded");
    // The variable is emptied within the call expression, so the address found below must come
    // from this second lookup and not from the first.
    EXPECT_EQ(WS::GetVaultraURL(url = QENString()), S_OK);
    EXPECT_EQ(S(url), "https://recorded");
    // No ScopedTenant exists in this block to clear the argument, and it would otherwise remain
    // set for later tests.
    VRMSysTSSetArg("Url", nullptr);
  }
  {
    ScopedTenant tenant("https://tenant.example");
    // Both sources are set, and the tenant's address is expected to win.
    VRMSysTSSetArg("Url", "https://recorded");
    QENString url;
    EXPECT_EQ(WS::GetVaultraURL(url), S_OK);
    EXPECT_EQ(S(url), "https://tenant.example");
    EXPECT_EQ(S(QENDXWebServicesPeer::BuildVaultraAPIURL("/api")), "https://tenant.example/api");
  }
  {
    ScopedTenant tenant(""); // a tenant without an address: the argument, else the path alone
    QENString url;
    // Having a tenant is enough for success even when its address is empty. That is why the join
    // gives "/api" here but an empty string in the first block, where there is no tenant at all.
    EXPECT_EQ(WS::GetVaultraURL(url), S_OK);
    EXPECT_EQ(S(QENDXWebServicesPeer::BuildVaultraAPIURL("/api")), "/api");
    VRMSysTSSetArg("Url", "https://recorded");
    EXPECT_EQ(S(QENDXWebServicesPeer::BuildVaultraAPIURL("/api")), "https://recorded/api");
  }
}

// A port on which nothing listens.
int ClosedPort()
{
  // The port field stays 0, so bind lets the system pick a free port, getsockname reads back which
  // one, and close gives it up. Callers should use the number at once, since the system may hand
  // it out again.
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t n = sizeof a;
  ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &n);
  ::close(fd);
  return ntohs(a.sin_port);
}

TEST_F(QENDXWebServicesTest, TransportFailuresAreFailures)
{
  WS::HTTPRequest request;
  WS::HTTPResponse response;

  request.URL = QENString(("http://127.0.0.1:" + std::to_string(ClosedPort()) + "/").c_str());
  EXPECT_EQ(WS::HTTP_GET(request, response), QEN_E_HTTP_CONNECT);

  // A blank in the path, a host name outside ASCII, a scheme other than HTTP and an empty address
  // all give E_UNEXPECTED, a code distinct from those for connection and transfer failures.
  for (const char* bad : {"http://127.0.0.1/a b", "http://h\xC3\xA9st/", "ftp://127.0.0.1/", ""}) {
    request.URL = QENString(bad);
    EXPECT_EQ(WS::HTTP_GET(request, response), E_UNEXPECTED) << bad;
  }

  struct Case
  {
    const char* name;
    HttpReply reply;
    HRESULT expected;
  };
  // Each way of failing has its own code. In the second row the header promises 100 bytes but 10
  // arrive before the close, which must count as a failed transfer and not as a short body. The
  // last row sends 100 << 20, that is 104857600 bytes, to go past the client's limit on body size.
  const Case cases[] = {
      {"never answers", HttpReply{"", HttpReply::Hang}, QEN_E_HTTP_TIMEOUT},
      {"closed mid-body",
       HttpReply{"HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\nonly ten b",
                 HttpReply::SendThenClose},
       QEN_E_HTTP_TRANSFER},
      {"status line without a code", HttpReply{"HTTP/1.1 OK\r\n\r\n", HttpReply::SendThenClose},
       QEN_E_HTTP_TRANSFER},
      {"closed without an answer", HttpReply{"", HttpReply::SendThenClose}, QEN_E_HTTP_TRANSFER},
      {"100 MB body", HttpReply::Make(200, std::string(100u << 20, 'x')),
       QEN_E_HTTP_BODY_TOO_LARGE},
  };
  for (const Case& c : cases) {
    HttpServer server([&](const HttpExchange&) { return c.reply; });
    request.URL = QENString(server.Url().c_str());
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(WS::HTTP_GET(request, response), c.expected) << c.name;
    // The bound is well above the two-second timeouts of the fixture, so a slow machine passes
    // while a call that ignores its timeout does not.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10)) << c.name;
  }
}

TEST_F(QENDXWebServicesTest, RedirectsOnlyWithinTheSameOrigin)
{
  HttpServer other([](const HttpExchange&) { return HttpReply::Make(200, "other"); });
  // Both the host name and the port differ from those of the redirecting server, although both
  // servers run on this machine: the origin is compared as written, not by the address it resolves
  // to.
  const std::string elsewhere = "http://localhost:" + std::to_string(other.Port()) + "/x";
  HttpServer server([&](const HttpExchange& r) {
    if (r.head.rfind("GET /start ", 0) == 0) return HttpReply::Make(302, "", {"Location: /final"});
    if (r.head.rfind("GET /final ", 0) == 0) return HttpReply::Make(200, "final");
    if (r.head.rfind("GET /away ", 0) == 0)
      return HttpReply::Make(302, "", {"Location: " + elsewhere});
    return HttpReply::Make(307, "", {"Location: /loop"}); // /loop: for ever
  });
  WS::HTTPRequest request;
  WS::HTTPResponse a, b, c;
  request.URL = QENString((server.Url() + "/start").c_str());
  ASSERT_EQ(WS::HTTP_GET(request, a), S_OK);
  EXPECT_EQ(a.StatusCode, 200);
  EXPECT_EQ(S(a.Body), "final");
  request.URL = QENString((server.Url() + "/away").c_str());
  ASSERT_EQ(WS::HTTP_GET(request, b), S_OK);
  EXPECT_EQ(b.StatusCode, 302) << "another host is not followed";
  EXPECT_TRUE(other.Requests().empty());
  // Taken after the three requests of the earlier steps, /start, /final and /away, so that the
  // difference below counts the loop alone.
  const std::size_t before = server.Requests().size();
  request.URL = QENString((server.Url() + "/loop").c_str());
  ASSERT_EQ(WS::HTTP_GET(request, c), S_OK);
  EXPECT_EQ(c.StatusCode, 307);
  // The first request plus one for each redirect allowed. When the limit is reached, the last 307
  // is handed back as an ordinary answer with S_OK, so callers have to look at the status code.
  EXPECT_EQ(server.Requests().size() - before, 1u + QENHttpClient::kMaxRedirects);
}

TEST_F(QENDXWebServicesTest, AHeaderHoldingALineBreakIsRefusedBeforeAnythingIsSent)
{
  HttpServer server([](const HttpExchange&) { return HttpReply::Make(200, "ok"); });
  // A value taken from elsewhere (a token an answer gave) must not add header lines of its own.
  const std::pair<std::string, std::string> bad[] = {
      {"X-Token", "abc\r\nX-Injected: 1"},
      {"X-Token", "abc\nX-Injected: 1"},
      {"X-Token\r\nX-Injected", "1"},
      {"X-Token", std::string("abc\0X-Injected: 1", 17)},
  };
  for (const auto& [name, value] : bad) {
    WS::HTTPRequest request;
    request.URL = QENString(server.Url().c_str());
    // Name and value are passed with their sizes, because a conversion from a plain C string would
    // stop at the zero byte and hide that case.
    request.Headers[QENString(name.data(), name.size())] = QENString(value.data(), value.size());
    WS::HTTPResponse response;
    EXPECT_EQ(WS::HTTP_GET(request, response), E_INVALIDARG) << name << value;
    EXPECT_EQ(response.StatusCode, 0);
    EXPECT_TRUE(response.Headers.empty());
  }
  EXPECT_TRUE(server.Requests().empty());
}

TEST_F(QENDXWebServicesTest, APostRedirectedToAGetSendsNoBodyAndNoContentLength)
{
  HttpServer server([](const HttpExchange& r) {
    if (r.head.rfind("POST /submit ", 0) == 0)
      return HttpReply::Make(303, "", {"Location: /result"});
    if (r.head.rfind("POST /moved ", 0) == 0) return HttpReply::Make(307, "", {"Location: /kept"});
    // Echoes the method and the body that arrived, so the client's answer shows what the
    // redirected request carried: "GET:" means a GET with nothing in it.
    return HttpReply::Make(200, r.head.substr(0, r.head.find(' ')) + ":" + r.body);
  });
  WS::HTTPRequest request;
  request.URL = QENString((server.Url() + "/submit").c_str());
  request.Body = QENDXUnicodeString("payload");
  WS::HTTPResponse seeOther;
  ASSERT_EQ(WS::HTTP_POST(request, seeOther), S_OK);
  EXPECT_EQ(seeOther.StatusCode, 200);
  EXPECT_EQ(S(seeOther.Body), "GET:");
  // A 307 keeps the method and the body, and so its one Content-Length.
  request.URL = QENString((server.Url() + "/moved").c_str());
  WS::HTTPResponse temporary;
  ASSERT_EQ(WS::HTTP_POST(request, temporary), S_OK);
  EXPECT_EQ(S(temporary.Body), "POST:payload");

  const auto requests = server.Requests();
  // In order: POST /submit, GET /result, POST /moved, POST /kept. The requests made by following a
  // redirect are therefore numbers 1 and 3, which are checked below.
  ASSERT_EQ(requests.size(), 4u);
  EXPECT_EQ(CountOf(requests[1].head, "Content-Length"), 0) << requests[1].head;
  EXPECT_EQ(CountOf(requests[3].head, "Content-Length"), 1) << requests[3].head;
}

TEST_F(QENDXWebServicesTest, TlsIsVerifiedAndACaFileAddsTrust)
{
  HttpServer server([](const HttpExchange&) { return HttpReply::Make(200, "secure"); }, true);
  WS::HTTPRequest request;
  request.URL = QENString((server.Url() + "/").c_str());
  WS::HTTPResponse refused;
  EXPECT_EQ(WS::HTTP_GET(request, refused), QEN_E_HTTP_TLS);
  // Set after a request has already been refused in this process. The next one succeeds, so the
  // client must take up a changed CA file without a restart.
  qentest::ScopedEnv ca("QENHttpCAFile", server.CertificateFile().c_str());
  WS::HTTPResponse accepted;
  ASSERT_EQ(WS::HTTP_GET(request, accepted), S_OK);
  EXPECT_EQ(S(accepted.Body), "secure");
  // The certificate names 127.0.0.1 and localhost only: another name for the host is refused.
  request.URL = QENString(("https://127.0.0.2:" + std::to_string(server.Port()) + "/").c_str());
  WS::HTTPResponse wrongName;
  // Any failure code is accepted, a refused connection as well as a certificate that does not
  // match the name.
  EXPECT_LT(WS::HTTP_GET(request, wrongName), 0);
}

TEST_F(QENDXWebServicesTest, SecretsNeverReachTheLogs)
{
  qentest::TempDir dir;
  qentest::ScopedEnv logs("VOVEZOZ_LOG_DIR", dir.Path().string().c_str());
  // These resets stand between setting the directory and starting the reports, so that state left
  // by earlier tests does not keep the log files out of the temporary directory.
  QENDXEnvironmentVariable::ForgetAbout(QENDXUnicodeString("VOVEZOZ_LOG_DIR"));
  QENDXForgetNoReportAndErrForTest();
  char pathOut[4096] = "";
  ASSERT_EQ(QENDXInitializeReportAndErr("/data/secret.stp", "/out/secret.QENPart", pathOut), 1);
  HttpServer server([](const HttpExchange& r) {
    if (r.head.find("CSRF") != std::string::npos)
      return HttpReply::Make(200, R"({"csrf":{"value":"SECRET-TOKEN-1"}})",
                             {"Set-Cookie: session=SECRET-COOKIE-1"});
    return HttpReply::Make(200, R"({"SecurityContext":"SECRET-CONTEXT-1"})");
  });
  ScopedTenant tenant(server.Url());
  testing::internal::CaptureStderr();
  testing::internal::CaptureStdout();
  QENString token, context;
  EXPECT_EQ(WS::GetCrossSiteRequestForgeryToken(token), S_OK);
  EXPECT_EQ(WS::GetSecurityContext(context), S_OK);
  // The reports are closed before the capture ends and before the files are read, so that text
  // written only on closing is searched as well.
  CloseReporting();
  DeleteInstanceReport();
  const std::string out =
      testing::internal::GetCapturedStdout() + testing::internal::GetCapturedStderr();
  QENDXForgetNoReportAndErrForTest();
  std::string files;
  for (const auto& entry : std::filesystem::directory_iterator(dir.Path()))
    files += qentest::ReadFile(entry.path().string());
  // Without this check the search would pass on an empty directory and prove nothing.
  EXPECT_FALSE(files.empty());
  for (const char* secret : {"SECRET-TOKEN-1", "SECRET-COOKIE-1", "SECRET-CONTEXT-1"}) {
    EXPECT_EQ(files.find(secret), std::string::npos) << secret;
    EXPECT_EQ(out.find(secret), std::string::npos) << secret;
  }
}

TEST_F(QENDXWebServicesTest, ConcurrentRequestsAreSerialised)
{
  HttpServer server([](const HttpExchange& r) {
    // The answer repeats the request's method and path, so a thread can tell its own answer from
    // one meant for another thread.
    return HttpReply::Make(200, r.head.substr(0, r.head.find(" HTTP/")));
  });
  std::vector<std::thread> threads;
  // One element for each thread, so they can count without a lock. A vector of bool would not do,
  // because its elements share bytes.
  std::vector<int> ok(8, 0);
  for (int t = 0; t < 8; ++t) {
    // The thread number is captured by value, because the loop goes on changing it while the
    // thread runs; the rest is captured by reference and outlives the joins.
    threads.emplace_back([&, t] {
      for (int i = 0; i < 10; ++i) {
        WS::HTTPRequest request;
        const std::string path = "/t" + std::to_string(t) + "/" + std::to_string(i);
        request.URL = QENString((server.Url() + path).c_str());
        WS::HTTPResponse response;
        if (WS::HTTP_GET(request, response) == S_OK && S(response.Body) == "GET " + path) ++ok[t];
      }
    });
  }
  // Joining first makes the counters complete and safe to read. Together the threads make 8 x 10 =
  // 80 requests.
  for (auto& t : threads) t.join();
  for (int t = 0; t < 8; ++t) EXPECT_EQ(ok[t], 10) << t;
}

} // namespace
