/*
 * Runs a small HTTP server on the loopback address that gives tests scripted replies, including
 * broken ones. One thread accepts connections and starts a worker for each; the worker reads one
 * request, picks a reply, records the request, then answers and closes. Replies, queues and
 * recorded requests are shared between the test and the workers under m_mutex, and m_arrived wakes
 * a test waiting for requests. Blocking waits are cut into short steps that watch m_stop, so
 * destruction can join the threads.
 */
#include "HttpTestServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <chrono>
#include <cstring>
#include <stdexcept>

namespace testsupport {

namespace {

std::string lower(std::string s) {
  // The cast matters because tolower is undefined for negative values, which a plain char above
  // 127 may be.
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

std::string trim(const std::string& s) {
  size_t a = 0, b = s.size();
  while (a < b && (s[a] == ' ' || s[a] == '\t')) ++a;
  while (b > a && (s[b - 1] == ' ' || s[b - 1] == '\t')) --b;
  return s.substr(a, b - a);
}

const char* reason(int status) {
  switch (status) {
    case 100:
      return "Continue";
    case 200:
      return "OK";
    case 204:
      return "No Content";
    case 301:
      return "Moved Permanently";
    case 302:
      return "Found";
    case 400:
      return "Bad Request";
    case 403:
      return "Forbidden";
    case 404:
      return "Not Found";
    case 500:
      return "Internal Server Error";
    case 502:
      return "Bad Gateway";
    case 503:
      return "Service Unavailable";
    default:
      return "Status";
  }
}

// MSG_NOSIGNAL turns a write to a closed connection into an error instead of a SIGPIPE that would
// kill the test process. An interrupted send is retried; other failures end quietly, since the
// client may have left on purpose.
void sendAll(int fd, const std::string& bytes) {
  size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::send(fd, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
    if (n <= 0) {
      if (n < 0 && errno == EINTR) continue;
      return;
    }
    done += static_cast<size_t>(n);
  }
}

// Reads more bytes into `buf`: false on the end of the stream, an error,
// a stopping server or when nothing came within `timeoutMs`.
bool readMore(int fd, std::string& buf, int timeoutMs, const std::atomic<bool>& stop) {
  pollfd p{fd, POLLIN, 0};
  int r = 0;
  // Waits in slices of 50 ms so that a stop is noticed soon; a 5000 ms limit means at most 100
  // slices.
  for (int waited = 0; r == 0 && waited < timeoutMs && !stop; waited += 50) r = ::poll(&p, 1, 50);
  if (r <= 0) return false;
  char chunk[4096];
  const ssize_t n = ::recv(fd, chunk, sizeof chunk, 0);
  if (n <= 0) return false;
  buf.append(chunk, static_cast<size_t>(n));
  return true;
}

// This limits each wait for more bytes, not the whole request: a client that keeps sending gets a
// fresh limit every time.
constexpr int kReadTimeoutMs = 5000;

}  // namespace

// ---- HttpRequest ---------------------------------------------------------------

std::string HttpRequest::header(const std::string& name) const {
  // Names are compared without regard to case, and the first match wins. A missing header looks
  // like an empty one here; hasHeader() tells them apart.
  const std::string n = lower(name);
  for (const auto& h : headers)
    if (lower(h.first) == n) return h.second;
  return std::string();
}

bool HttpRequest::hasHeader(const std::string& name) const {
  const std::string n = lower(name);
  for (const auto& h : headers)
    if (lower(h.first) == n) return true;
  return false;
}

std::vector<std::pair<std::string, std::string>> HttpRequest::formPairs() const {
  std::vector<std::pair<std::string, std::string>> out;
  size_t start = 0;
  // The body "a=1&b" gives ("a", "1") and then ("b", ""), after which start is 6, past the size of
  // 5. The separate test for an empty body avoids one pair of empty strings. Names and values stay
  // as sent, with no percent or plus decoding.
  while (start <= body.size() && !body.empty()) {
    size_t end = body.find('&', start);
    if (end == std::string::npos) end = body.size();
    const std::string pair = body.substr(start, end - start);
    const size_t eq = pair.find('=');
    if (eq == std::string::npos)
      out.emplace_back(pair, std::string());
    else
      out.emplace_back(pair.substr(0, eq), pair.substr(eq + 1));
    start = end + 1;
  }
  return out;
}

std::string HttpRequest::formValue(const std::string& name) const {
  for (const auto& p : formPairs())
    if (p.first == name) return p.second;
  return std::string();
}

bool HttpRequest::hasFormField(const std::string& name) const {
  for (const auto& p : formPairs())
    if (p.first == name) return true;
  return false;
}

// ---- HttpReply -----------------------------------------------------------------

HttpReply HttpReply::ok(std::string body, std::string contentType) {
  HttpReply r;
  r.body = std::move(body);
  r.contentType = std::move(contentType);
  return r;
}

HttpReply HttpReply::withStatus(int status, std::string body) {
  HttpReply r;
  r.status = status;
  r.body = std::move(body);
  return r;
}

HttpReply HttpReply::silence() {
  HttpReply r;
  r.kind = Kind::Silence;
  return r;
}

HttpReply HttpReply::close() {
  HttpReply r;
  r.kind = Kind::Close;
  return r;
}

// ---- HttpTestServer ------------------------------------------------------------

HttpTestServer::HttpTestServer() {
  // A path the test has not prepared gets 404 unless a general queued reply is waiting.
  m_default = HttpReply::withStatus(404);
  m_listenFd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (m_listenFd < 0) throw std::runtime_error("HttpTestServer: socket failed");
  const int one = 1;
  ::setsockopt(m_listenFd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // Port 0 lets the kernel choose a free port, so tests running side by side do not collide;
  // getsockname below reads back the one chosen.
  addr.sin_port = 0;
  if (::bind(m_listenFd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || ::listen(m_listenFd, 16) != 0) {
    ::close(m_listenFd);
    throw std::runtime_error("HttpTestServer: cannot listen on 127.0.0.1");
  }
  socklen_t len = sizeof addr;
  ::getsockname(m_listenFd, reinterpret_cast<sockaddr*>(&addr), &len);
  m_port = ntohs(addr.sin_port);
  // Started last, when the socket is listening and the port is known; the throws above therefore
  // leave no thread to join.
  m_thread = std::thread([this] { run(); });
}

HttpTestServer::~HttpTestServer() {
  // The order matters. Only the accepting thread adds to m_workers, so once it is joined the list
  // can be walked without the lock, and the listening socket is closed after its last user is
  // gone.
  m_stop = true;
  if (m_thread.joinable()) m_thread.join();
  for (std::thread& w : m_workers) w.join();
  ::close(m_listenFd);
}

std::string HttpTestServer::baseUrl() const { return "http://127.0.0.1:" + std::to_string(m_port); }

void HttpTestServer::answer(const std::string& path, HttpReply reply) {
  std::lock_guard<std::mutex> lock(m_mutex);
  m_byPath[path] = std::move(reply);
}

void HttpTestServer::queue(const std::string& path, HttpReply reply) {
  std::lock_guard<std::mutex> lock(m_mutex);
  // Replies queued for a path are used once each, in order, and come before any function or fixed
  // answer for it.
  m_byPathOnce[path].push_back(std::move(reply));
}

void HttpTestServer::queue(HttpReply reply) {
  std::lock_guard<std::mutex> lock(m_mutex);
  m_queue.push_back(std::move(reply));
}

void HttpTestServer::respond(const std::string& path, std::function<HttpReply(const HttpRequest&)> reply) {
  std::lock_guard<std::mutex> lock(m_mutex);
  // An empty function removes the entry, so the path falls back to its fixed answer, the general
  // queue or the default.
  if (reply)
    m_byFunction[path] = std::move(reply);
  else
    m_byFunction.erase(path);
}

void HttpTestServer::setDefault(HttpReply reply) {
  std::lock_guard<std::mutex> lock(m_mutex);
  m_default = std::move(reply);
}

std::vector<HttpRequest> HttpTestServer::requests() const {
  std::lock_guard<std::mutex> lock(m_mutex);
  // Returns a copy made under the lock, so the caller can go through it while workers add further
  // requests.
  return m_requests;
}

std::vector<std::string> HttpTestServer::paths() const {
  std::lock_guard<std::mutex> lock(m_mutex);
  std::vector<std::string> out;
  for (const auto& r : m_requests) out.push_back(r.path);
  return out;
}

size_t HttpTestServer::requestCount() const {
  std::lock_guard<std::mutex> lock(m_mutex);
  return m_requests.size();
}

bool HttpTestServer::waitForRequests(size_t count, int timeoutMs) const {
  std::unique_lock<std::mutex> lock(m_mutex);
  // The condition is tested before waiting, so requests that have already arrived count. The lock
  // is released during the wait, letting workers record theirs; false means the time ran out
  // first. The count restarts after clearRequests().
  return m_arrived.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] { return m_requests.size() >= count; });
}

void HttpTestServer::clearRequests() {
  std::lock_guard<std::mutex> lock(m_mutex);
  m_requests.clear();
}

// Looks in a fixed order: replies queued for the path, its function, its fixed answer, the general
// queue, the default. A path with a function or fixed answer thus never uses up a reply from the
// general queue.
HttpReply HttpTestServer::replyFor(const HttpRequest& request) {
  std::unique_lock<std::mutex> lock(m_mutex);
  auto once = m_byPathOnce.find(request.path);
  if (once != m_byPathOnce.end() && !once->second.empty()) {
    HttpReply r = once->second.front();
    once->second.pop_front();
    return r;
  }
  auto fn = m_byFunction.find(request.path);
  if (fn != m_byFunction.end()) {
    // Called without the lock, so the function may use the server's own
    // accessors; a copy keeps it alive should the test replace it meanwhile.
    const auto reply = fn->second;
    lock.unlock();
    return reply(request);
  }
  auto it = m_byPath.find(request.path);
  if (it != m_byPath.end()) return it->second;
  if (!m_queue.empty()) {
    HttpReply r = m_queue.front();
    m_queue.pop_front();
    return r;
  }
  return m_default;
}

void HttpTestServer::run() {
  while (!m_stop) {
    pollfd p{m_listenFd, POLLIN, 0};
    // The short timeout brings the loop back to check m_stop even when no client connects.
    if (::poll(&p, 1, 50) <= 0) continue;
    const int fd = ::accept4(m_listenFd, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd < 0) continue;
    // Each connection on a thread of its own, so a delayed or silent reply
    // holds no other request back.
    std::lock_guard<std::mutex> lock(m_mutex);
    m_workers.emplace_back([this, fd] { serve(fd); });
  }
}

void HttpTestServer::serve(int fd) {
  std::string buf;
  size_t headEnd;
  // Reads until the blank line that ends the headers. The buffer may by then hold the start of the
  // body too, which is picked up further down.
  while ((headEnd = buf.find("\r\n\r\n")) == std::string::npos)
    if (!readMore(fd, buf, kReadTimeoutMs, m_stop)) {
      ::close(fd);
      return;
    }

  HttpRequest req;
  {
    const std::string head = buf.substr(0, headEnd);
    size_t lineEnd = head.find("\r\n");
    const std::string first = head.substr(0, lineEnd);
    // Splits at the first and last space: "GET /a?x=1 HTTP/1.1" gives the method GET, the target
    // /a?x=1 and the version HTTP/1.1, with /a as the path. A line with fewer than two spaces
    // leaves the parts at their initial values.
    const size_t s1 = first.find(' ');
    const size_t s2 = first.rfind(' ');
    if (s1 != std::string::npos && s2 != std::string::npos && s2 > s1) {
      req.method = first.substr(0, s1);
      req.target = first.substr(s1 + 1, s2 - s1 - 1);
      req.version = first.substr(s2 + 1);
    }
    req.path = req.target.substr(0, req.target.find('?'));
    size_t pos = lineEnd == std::string::npos ? head.size() : lineEnd + 2;
    while (pos < head.size()) {
      size_t end = head.find("\r\n", pos);
      // The head was cut before its final blank line, so its last header has no line end of its
      // own; the position then moves past the size and ends the loop.
      if (end == std::string::npos) end = head.size();
      const std::string line = head.substr(pos, end - pos);
      const size_t colon = line.find(':');
      if (colon != std::string::npos)
        req.headers.emplace_back(trim(line.substr(0, colon)), trim(line.substr(colon + 1)));
      pos = end + 2;
    }
  }
  // A client that sent this header may hold its body back until it sees the interim answer, so it
  // must go out before the body is read.
  if (lower(req.header("Expect")) == "100-continue") sendAll(fd, "HTTP/1.1 100 Continue\r\n\r\n");

  std::string rest = buf.substr(headEnd + 4);
  if (lower(req.header("Transfer-Encoding")).find("chunked") != std::string::npos) {
    // Chunk sizes in hexadecimal, each chunk followed by CR LF; 0 ends.
    std::string body;
    size_t pos = 0;
    for (;;) {
      size_t eol;
      while ((eol = rest.find("\r\n", pos)) == std::string::npos)
        if (!readMore(fd, rest, kReadTimeoutMs, m_stop)) break;
      // The break above leaves only the inner loop; this one ends the body when no further size
      // line came.
      if (eol == std::string::npos) break;
      // For "5", CR LF, "hello", CR LF, eol is 1 and size 5: the loop below waits for 10 bytes,
      // the data starts at 3 and the next size line at 10. Parsing stops at the first character
      // that is not hexadecimal, so a chunk extension after a semicolon is ignored.
      const size_t size = std::stoul(rest.substr(pos, eol - pos), nullptr, 16);
      while (rest.size() < eol + 2 + size + 2)
        if (!readMore(fd, rest, kReadTimeoutMs, m_stop)) break;
      // A chunk whose data did not arrive in full is left out of the body, though its bytes remain
      // in raw.
      if (size == 0 || rest.size() < eol + 2 + size) break;
      body += rest.substr(eol + 2, size);
      pos = eol + 2 + size + 2;
    }
    req.body = body;
  } else {
    const std::string cl = req.header("Content-Length");
    const size_t length = cl.empty() ? 0 : std::stoul(cl);
    while (rest.size() < length)
      if (!readMore(fd, rest, kReadTimeoutMs, m_stop)) break;
    // If the client stops early, the body is what came within the time limit; bytes beyond the
    // announced length are left out.
    req.body = rest.substr(0, length);
  }
  // Keeps the bytes as received, including any chunk sizes that req.body no longer has.
  req.raw = buf.substr(0, headEnd + 4) + rest;

  // The reply is chosen before the request is recorded, so a reply function that calls requests()
  // does not find its own request there.
  const HttpReply reply = replyFor(req);
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    // Recorded before any delay or sending, so waitForRequests() also returns for replies that are
    // late, silent or cut off.
    m_requests.push_back(req);
  }
  m_arrived.notify_all();

  if (reply.delayMs > 0) {
    // Sleeps in small steps so that a stopping server does not wait long.
    auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(reply.delayMs);
    while (!m_stop && std::chrono::steady_clock::now() < until)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  switch (reply.kind) {
    case HttpReply::Kind::Silence:
      // Held open, unanswered, until the client gives up or the server stops.
      for (;;) {
        std::string ignored;
        // The limit of 1 << 30 ms is about 12 days, so in practice the wait ends when the client
        // closes or the server stops. Anything the client still sends is read and dropped.
        if (!readMore(fd, ignored, 1 << 30, m_stop)) break;
      }
      ::close(fd);
      return;
    case HttpReply::Kind::Close:
      ::close(fd);
      return;
    case HttpReply::Kind::Answer:
      break;
  }
  // This framing sends neither a length nor chunks; under HTTP/1.0 the end of the connection marks
  // the end of the body.
  const bool http10 = reply.framing == HttpReply::Framing::ConnectionClose;
  std::string out =
      (http10 ? "HTTP/1.0 " : "HTTP/1.1 ") + std::to_string(reply.status) + " " + reason(reply.status) + "\r\n";
  out += "Content-Type: " + reply.contentType + "\r\n";
  if (reply.framing == HttpReply::Framing::Length)
    out += "Content-Length: " + std::to_string(reply.body.size()) + "\r\n";
  if (reply.framing == HttpReply::Framing::Chunked) out += "Transfer-Encoding: chunked\r\n";
  for (const auto& h : reply.headers) out += h.first + ": " + h.second + "\r\n";
  out += "Connection: close\r\n\r\n";
  // Content-Length above still announces the whole body: with 100 bytes and a cut after 40, the
  // client is promised 100 and sees the connection end after 40.
  const size_t sent = reply.cutAfter ? std::min(*reply.cutAfter, reply.body.size()) : reply.body.size();
  if (reply.framing == HttpReply::Framing::Chunked) {
    // Chunks of at most 16 bytes, so that a cut falls inside the list.
    size_t at = 0;
    while (at < reply.body.size()) {
      const size_t n = std::min<size_t>(16, reply.body.size() - at);
      char size[16];
      std::snprintf(size, sizeof size, "%zx\r\n", n);
      // With a body of 40 bytes cut after 20, the first chunk of 16 goes out whole; the second
      // announces 16 (10 in hexadecimal) but carries 4 bytes, and nothing follows.
      if (at + n > sent) {
        out += size + reply.body.substr(at, sent - at);
        break;
      }
      out += size + reply.body.substr(at, n) + "\r\n";
      at += n;
    }
    // The closing zero chunk is left out whenever a cut is set, even one at or beyond the body's
    // end, so the client still sees an unfinished reply.
    if (!reply.cutAfter) out += "0\r\n\r\n";
  } else {
    out += reply.body.substr(0, sent);
  }
  sendAll(fd, out);
  ::shutdown(fd, SHUT_WR);
  ::close(fd);
}

}  // namespace testsupport
