// A small HTTP/1.1 server for tests and benchmarks: listens on 127.0.0.1 on an ephemeral port,
// optionally over TLS with a self-signed certificate made at start, keeps connections alive, and
// answers each request with what a handler returns (raw bytes, so malformed answers are possible),
// or hangs, or closes the connection. It records every request it read.
#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace qentest
{

struct HttpExchange
{
  std::string head; // request line and header lines, up to and without the blank line
  std::string body;
  int connection = 0; // index of the connection it came on (1, 2, ...)
};

struct HttpReply
{
  enum Action
  {
    Send,          // send the bytes, keep the connection
    SendThenClose, // send the bytes, close the connection
    Hang,          // read the request, answer nothing until the server stops
  };
  std::string bytes;
  Action action = Send;

  // A complete answer with a Content-Length, and the extra header lines given ("Name: value").
  static HttpReply Make(int status, const std::string& body,
                        const std::vector<std::string>& headers = {});
};

class HttpServer
{
public:
  using Handler = std::function<HttpReply(const HttpExchange&)>;
  explicit HttpServer(Handler handler, bool tls = false);
  HttpServer(const HttpServer&) = delete;
  HttpServer& operator=(const HttpServer&) = delete;
  ~HttpServer();

  int Port() const { return _port; }
  // "http://127.0.0.1:PORT" or "https://127.0.0.1:PORT".
  std::string Url() const;
  // The PEM file of the self-signed certificate (TLS servers), valid for 127.0.0.1 and localhost.
  const std::string& CertificateFile() const { return _certificateFile; }
  std::vector<HttpExchange> Requests() const;
  int Connections() const { return _connections.load(); }

private:
  struct Tls;
  void AcceptLoop();
  void Serve(int fd, int connection);

  Handler _handler;
  std::unique_ptr<Tls> _tls;
  std::string _certificateFile;
  int _listen = -1;
  int _stop[2] = {-1, -1};
  int _port = 0;
  std::atomic<int> _connections{0};
  mutable std::mutex _mutex;
  std::vector<HttpExchange> _requests;
  std::vector<std::thread> _threads;
  std::thread _acceptor;
};

} // namespace qentest
