// The test HTTP server: blocking sockets, one thread per connection, poll() on a stop pipe so
// that the destructor ends every thread.
#include "QENTestHttpServer.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/ssl.h>
#include <openssl/x509v3.h>

#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <strings.h>

namespace qentest
{

// Keeps the OpenSSL type out of the header. The context is freed with the server's members, after
// the destructor body has joined the threads that use it.
struct HttpServer::Tls
{
  SSL_CTX* ctx = nullptr;
  ~Tls()
  {
    if (ctx) SSL_CTX_free(ctx);
  }
};

namespace
{

// A self-signed certificate for 127.0.0.1 and localhost on a new P-256 key, in ctx and as PEM.
std::string MakeCertificate(SSL_CTX* ctx)
{
  EVP_PKEY* key = EVP_EC_gen("P-256");
  X509* cert = X509_new();
  if (!key || !cert) throw std::runtime_error("cannot make a test key");
  ASN1_INTEGER_set(X509_get_serialNumber(cert), 1);
  // Validity starts an hour in the past, which tolerates a small clock difference, and ends 24
  // hours from now.
  X509_gmtime_adj(X509_getm_notBefore(cert), -3600);
  X509_gmtime_adj(X509_getm_notAfter(cert), 3600L * 24);
  X509_set_pubkey(cert, key);
  X509_NAME* name = X509_get_subject_name(cert);
  X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC,
                             reinterpret_cast<const unsigned char*>("localhost"), -1, -1, 0);
  // Issuer and subject are the same name, which makes the certificate self-issued.
  X509_set_issuer_name(cert, name);
  X509V3_CTX v3;
  X509V3_set_ctx_nodb(&v3);
  X509V3_set_ctx(&v3, cert, cert, nullptr, nullptr, 0);
  // Clients match the host against subjectAltName, so both the address and the name are listed.
  // The CA flag and keyCertSign let the same certificate serve as the trust anchor in a client's
  // CA file.
  const char* extensions[][2] = {{"subjectAltName", "IP:127.0.0.1,DNS:localhost"},
                                 {"basicConstraints", "critical,CA:TRUE"},
                                 {"keyUsage", "critical,digitalSignature,keyCertSign"}};
  for (auto& e : extensions) {
    X509_EXTENSION* ext = X509V3_EXT_conf(nullptr, &v3, e[0], e[1]);
    X509_add_ext(cert, ext, -1);
    X509_EXTENSION_free(ext);
  }
  // The signature covers the fields and extensions set above, so anything added later would
  // invalidate it.
  X509_sign(cert, key, EVP_sha256());
  SSL_CTX_use_certificate(ctx, cert);
  SSL_CTX_use_PrivateKey(ctx, key);
  BIO* bio = BIO_new(BIO_s_mem());
  PEM_write_bio_X509(bio, cert);
  char* data = nullptr;
  // The pointer refers to memory inside the BIO, so the text is copied before the BIO is freed.
  const long n = BIO_get_mem_data(bio, &data);
  std::string pem(data, static_cast<std::size_t>(n));
  BIO_free(bio);
  X509_free(cert);
  EVP_PKEY_free(key);
  return pem;
}

// One connection's byte stream, plain or TLS.
class Stream
{
public:
  // Takes over the socket, which the destructor closes; the stop descriptor is merely watched. The
  // TLS handshake runs here, so it blocks the connection's own thread and not the acceptor.
  Stream(int fd, SSL_CTX* ctx, int stop) : _fd(fd), _stop(stop)
  {
    if (ctx) {
      _ssl = SSL_new(ctx);
      SSL_set_fd(_ssl, fd);
      if (SSL_accept(_ssl) != 1) _broken = true;
    }
  }
  ~Stream()
  {
    if (_ssl) {
      // OpenSSL does not allow a shutdown after a failed handshake, so that case goes straight to
      // freeing.
      if (!_broken) SSL_shutdown(_ssl);
      SSL_free(_ssl);
    }
    ::close(_fd);
  }
  bool Broken() const { return _broken; }

  // Waits for data or the stop pipe; false at stop, end of stream or error.
  bool Read(std::string& into)
  {
    if (_broken) return false;
    // Bytes that OpenSSL has already decrypted no longer make the socket readable; polling then
    // could wait forever for data already at hand.
    if (!_ssl || SSL_pending(_ssl) == 0) {
      pollfd fds[2] = {{_fd, POLLIN, 0}, {_stop, POLLIN, 0}};
      // Stop takes precedence, even when request data is ready as well.
      if (::poll(fds, 2, -1) <= 0 || (fds[1].revents & POLLIN)) return false;
    }
    char buffer[16384];
    const long n = _ssl ? SSL_read(_ssl, buffer, sizeof buffer)
                        : static_cast<long>(::recv(_fd, buffer, sizeof buffer, 0));
    if (n <= 0) return false;
    into.append(buffer, static_cast<std::size_t>(n));
    return true;
  }

  bool Write(const std::string& bytes)
  {
    std::size_t done = 0;
    while (done < bytes.size()) {
      // A send may accept just part of the bytes, hence the loop from the current offset.
      // MSG_NOSIGNAL turns a write to a closed plain connection into an error return instead of a
      // SIGPIPE that would end the process.
      const long n =
          _ssl ? SSL_write(_ssl, bytes.data() + done, static_cast<int>(bytes.size() - done))
               : static_cast<long>(
                     ::send(_fd, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL));
      if (n <= 0) return false;
      done += static_cast<std::size_t>(n);
    }
    return true;
  }

  void WaitForStop()
  {
    pollfd fd{_stop, POLLIN, 0};
    ::poll(&fd, 1, -1);
  }

private:
  int _fd;
  int _stop;
  SSL* _ssl = nullptr;
  bool _broken = false;
};

// The scan looks after each line break, which skips the request line and also finds a header on
// the last line, where the head has no closing break. Names match in any letter case, and 15 is
// the length of the name with its colon. "POST / HTTP/1.1\r\nContent-Length: 12" gives 12; without
// the header the result is 0, meaning no body.
std::size_t ContentLength(const std::string& head)
{
  std::size_t at = 0;
  while ((at = head.find("\r\n", at)) != std::string::npos) {
    at += 2;
    if (strncasecmp(head.c_str() + at, "Content-Length:", 15) == 0)
      return static_cast<std::size_t>(std::strtoull(head.c_str() + at + 15, nullptr, 10));
  }
  return 0;
}

} // namespace

// The length is added here from the body, so callers should not pass their own Content-Length.
// Status 404 gives the line "HTTP/1.1 404 Status".
HttpReply HttpReply::Make(int status, const std::string& body,
                          const std::vector<std::string>& headers)
{
  std::string bytes = "HTTP/1.1 " + std::to_string(status) + " Status\r\n";
  for (const std::string& h : headers) bytes += h + "\r\n";
  bytes += "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
  return HttpReply{bytes, Send};
}

HttpServer::HttpServer(Handler handler, bool tls) : _handler(std::move(handler))
{
  if (tls) {
    _tls = std::make_unique<Tls>();
    _tls->ctx = SSL_CTX_new(TLS_server_method());
    const std::string pem = MakeCertificate(_tls->ctx);
    // A writable array is needed because mkstemp replaces the X characters in place with the name
    // it chose.
    char path[] = "/tmp/korvane-test-ca-XXXXXX";
    const int fd = ::mkstemp(path);
    if (fd < 0 || ::write(fd, pem.data(), pem.size()) != static_cast<ssize_t>(pem.size()))
      throw std::runtime_error("cannot write the test certificate");
    ::close(fd);
    _certificateFile = path;
  }
  if (::pipe(_stop) != 0) throw std::runtime_error("pipe");
  _listen = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // Port 0 asks the system for a free port; getsockname then reads back the one assigned.
  address.sin_port = 0;
  socklen_t length = sizeof address;
  if (_listen < 0 || ::bind(_listen, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
      ::listen(_listen, 64) != 0 ||
      ::getsockname(_listen, reinterpret_cast<sockaddr*>(&address), &length) != 0)
    throw std::runtime_error("cannot listen on 127.0.0.1");
  _port = ntohs(address.sin_port);
  // Started last, because the loop uses the listening socket, the stop pipe and the TLS context at
  // once.
  _acceptor = std::thread([this] { AcceptLoop(); });
}

HttpServer::~HttpServer()
{
  const char stop = 's';
  (void)!::write(_stop[1], &stop, 1);
  // The stop byte is never read, so the pipe stays readable and wakes every polling thread.
  // Joining the acceptor first means no thread is added to the list any more, so it can be walked
  // without the mutex; holding the mutex here could deadlock with a connection thread recording a
  // request. A handler must return for its thread to be joined.
  _acceptor.join();
  for (std::thread& t : _threads) t.join();
  ::close(_listen);
  ::close(_stop[0]);
  ::close(_stop[1]);
  if (!_certificateFile.empty()) std::remove(_certificateFile.c_str());
}

std::string HttpServer::Url() const
{
  return std::string(_tls ? "https" : "http") + "://127.0.0.1:" + std::to_string(_port);
}

std::vector<HttpExchange> HttpServer::Requests() const
{
  // Returns a copy, since connection threads may append while the caller is reading.
  std::lock_guard<std::mutex> lock(_mutex);
  return _requests;
}

void HttpServer::AcceptLoop()
{
  for (;;) {
    pollfd fds[2] = {{_listen, POLLIN, 0}, {_stop[0], POLLIN, 0}};
    if (::poll(fds, 2, -1) <= 0 || (fds[1].revents & POLLIN)) return;
    const int fd = ::accept4(_listen, nullptr, nullptr, SOCK_CLOEXEC);
    // A failed accept, for example of a client that has already gone, does not use up a connection
    // number.
    if (fd < 0) continue;
    const int connection = ++_connections;
    std::lock_guard<std::mutex> lock(_mutex);
    _threads.emplace_back([this, fd, connection] { Serve(fd, connection); });
  }
}

// Serves one connection until it closes, fails, stops or the reply's action ends it. The buffer
// outlives each request, because one read can bring in part of the next.
void HttpServer::Serve(int fd, int connection)
{
  Stream stream(fd, _tls ? _tls->ctx : nullptr, _stop[0]);
  if (stream.Broken()) return;
  std::string buffer;
  for (;;) {
    std::size_t end;
    while ((end = buffer.find("\r\n\r\n")) == std::string::npos)
      if (!stream.Read(buffer)) return;
    HttpExchange request;
    request.head = buffer.substr(0, end);
    request.connection = connection;
    const std::size_t length = ContentLength(request.head);
    // Removes the head and the four bytes of the blank line. With a length of 3 and "abcGET"
    // remaining, "abc" becomes the body and "GET" starts the next request.
    buffer.erase(0, end + 4);
    while (buffer.size() < length)
      if (!stream.Read(buffer)) return;
    request.body = buffer.substr(0, length);
    buffer.erase(0, length);
    {
      // Recorded before the handler runs, so a client that has its answer finds its request in
      // Requests(). The lock ends before the handler call, so handlers run concurrently for
      // different connections and must guard state they share.
      std::lock_guard<std::mutex> lock(_mutex);
      _requests.push_back(request);
    }
    const HttpReply reply = _handler(request);
    if (reply.action == HttpReply::Hang) {
      stream.WaitForStop();
      return;
    }
    if (!stream.Write(reply.bytes) || reply.action == HttpReply::SendThenClose) return;
  }
}

} // namespace qentest
