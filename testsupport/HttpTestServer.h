#pragma once
// A small HTTP/1.1 server for tests of the clients of outside services (the
// app server, the SMS gateways): it listens on 127.0.0.1 on a free port and
// answers on its own thread, so a client that blocks its caller can talk to
// it from the test's thread. Every request is recorded raw and parsed;
// answers come from a script: replies queued for the request's path (each
// used once, in order), then the reply function of the path (a peer that
// serves everything on one path, such as a SOAP service, answers by what
// the request holds), then the standing reply of the path, then replies
// queued for any path (each used once), then the default reply.
// A reply can be delayed, can be silence (the connection is held open and
// never answered) or can close the connection without a word. Each
// connection is served on a thread of its own.
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace testsupport {

struct HttpRequest {
  std::string raw;      // the bytes as they arrived (head and body)
  std::string method;   // "POST"
  std::string target;   // "/memo?x=1"
  std::string path;     // "/memo"
  std::string version;  // "HTTP/1.1"
  std::vector<std::pair<std::string, std::string>> headers;
  std::string body;

  // The value of a header (name without regard to letter case); "" when absent.
  std::string header(const std::string& name) const;
  bool hasHeader(const std::string& name) const;
  // The pairs of a form body ("a=1&b=2"), values as sent (still encoded).
  std::vector<std::pair<std::string, std::string>> formPairs() const;
  // The value of a form field as sent; "" when absent.
  std::string formValue(const std::string& name) const;
  bool hasFormField(const std::string& name) const;
};

struct HttpReply {
  enum class Kind { Answer, Silence, Close };
  // How the answer's end is told: a Content-Length header, chunks ending in
  // the last (empty) chunk, or only the closing of the connection (as an
  // HTTP/1.0 peer answers).
  enum class Framing { Length, Chunked, ConnectionClose };
  Kind kind = Kind::Answer;
  Framing framing = Framing::Length;
  // When set, the connection is closed after so many bytes of the body (the
  // declared length and the last chunk then never come): an answer cut
  // short.
  std::optional<size_t> cutAfter;
  int status = 200;
  std::string body;
  std::string contentType = "text/html";
  std::vector<std::pair<std::string, std::string>> headers;
  int delayMs = 0;  // waited before answering (or closing)

  static HttpReply ok(std::string body, std::string contentType = "text/html");
  static HttpReply withStatus(int status, std::string body = std::string());
  static HttpReply silence();
  static HttpReply close();
};

class HttpTestServer {
 public:
  HttpTestServer();  // listening and answering when it returns
  ~HttpTestServer();
  HttpTestServer(const HttpTestServer&) = delete;
  HttpTestServer& operator=(const HttpTestServer&) = delete;

  uint16_t port() const { return m_port; }
  // "http://127.0.0.1:<port>"
  std::string baseUrl() const;

  // The standing reply of a path (replaces the one set before).
  void answer(const std::string& path, HttpReply reply);
  // A reply for the next request to a path, used once (before the standing one).
  void queue(const std::string& path, HttpReply reply);
  // A reply for the next request to a path without a reply of its own, used once.
  void queue(HttpReply reply);
  // The reply function of a path (replaces the one set before; an empty
  // function removes it). It runs on the connection's thread, once per
  // request, after the request was parsed and before it is recorded.
  void respond(const std::string& path, std::function<HttpReply(const HttpRequest&)> reply);
  // The reply when nothing else applies (at first 404 with an empty body).
  void setDefault(HttpReply reply);

  std::vector<HttpRequest> requests() const;
  std::vector<std::string> paths() const;  // of the requests, in order
  size_t requestCount() const;
  // Waits until at least `count` requests arrived; false after `timeoutMs`.
  bool waitForRequests(size_t count, int timeoutMs) const;
  // Drops the recorded requests.
  void clearRequests();

 private:
  void run();
  void serve(int fd);
  HttpReply replyFor(const HttpRequest& request);

  int m_listenFd = -1;
  uint16_t m_port = 0;
  std::atomic<bool> m_stop{false};
  std::thread m_thread;
  mutable std::mutex m_mutex;
  mutable std::condition_variable m_arrived;
  std::vector<HttpRequest> m_requests;
  std::map<std::string, HttpReply> m_byPath;
  std::map<std::string, std::function<HttpReply(const HttpRequest&)>> m_byFunction;
  std::map<std::string, std::deque<HttpReply>> m_byPathOnce;
  std::deque<HttpReply> m_queue;
  HttpReply m_default;
  std::vector<std::thread> m_workers;  // one per connection, joined at the end
};

}  // namespace testsupport
