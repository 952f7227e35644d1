/*
 * Runs a small TCP server on loopback with one background thread that handles connections strictly
 * one after another. run() accepts, serve() takes the next scripted Behaviour, reads the request,
 * records it, then builds and writes the answer. A request is recorded before its answer goes out,
 * so a client that has its answer can already be found in connections(). The script and the
 * records are shared with the test thread under m_mutex, while the atomic m_stop ends the polling
 * loops.
 */
#include "FakeApprovalServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <openssl/evp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>

namespace rtest {

namespace {

// DES-ECB (as 3DES with the key three times), no padding of its own.
std::string des(const std::string& key, const std::string& in, bool enc) {
  // Three copies of one 8-byte key make the triple cipher equal to single DES. A shorter key is
  // filled with zero bytes, a longer one is cut at eight.
  unsigned char k[24] = {};
  for (int i = 0; i < 3; ++i) std::memcpy(k + 8 * i, key.data(), std::min<std::size_t>(8, key.size()));
  EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
  EVP_CipherInit_ex(ctx, EVP_des_ede3_ecb(), nullptr, k, nullptr, enc);
  // Without padding the input must be whole 8-byte blocks: serve() fills its answers up first and
  // deciphers only 192 or 104 bytes.
  EVP_CIPHER_CTX_set_padding(ctx, 0);
  std::string out(in.size() + 8, '\0');
  int n = 0, f = 0;
  EVP_CipherUpdate(ctx, reinterpret_cast<unsigned char*>(out.data()), &n,
                   reinterpret_cast<const unsigned char*>(in.data()), static_cast<int>(in.size()));
  EVP_CipherFinal_ex(ctx, reinterpret_cast<unsigned char*>(out.data()) + n, &f);
  EVP_CIPHER_CTX_free(ctx);
  out.resize(static_cast<std::size_t>(n + f));
  return out;
}

bool readExactly(int fd, std::string& out, std::size_t n) {
  out.assign(n, '\0');
  std::size_t got = 0;
  while (got < n) {
    pollfd p{fd, POLLIN, 0};
    // The five seconds apply to each wait, not to the whole read. A timeout, an error or a close
    // by the peer gives false, and bytes not received stay zero.
    if (::poll(&p, 1, 5000) <= 0) return false;
    const ssize_t r = ::recv(fd, out.data() + got, n - got, 0);
    if (r <= 0) return false;
    got += static_cast<std::size_t>(r);
  }
  return true;
}

void writeAll(int fd, const std::string& s) {
  std::size_t done = 0;
  while (done < s.size()) {
    const ssize_t n = ::send(fd, s.data() + done, s.size() - done, MSG_NOSIGNAL);
    if (n <= 0) return;
    done += static_cast<std::size_t>(n);
  }
}

// Holds the connection until the client closes it or the server stops.
void waitForClose(int fd, const std::atomic<bool>& stop) {
  char buf[256];
  while (!stop) {
    pollfd p{fd, POLLIN, 0};
    const int r = ::poll(&p, 1, 50);
    if (r < 0) return;
    if (r == 1 && ::recv(fd, buf, sizeof buf, 0) <= 0) return;
  }
}

// Cuts or blank-fills the value to exactly the field width, so the fields behind it keep their
// offsets.
void put(std::string& s, std::size_t pos, std::size_t width, const std::string& v) {
  std::string f = v.substr(0, width);
  f.resize(width, ' ');
  s.replace(pos, width, f);
}

}  // namespace

FakeApprovalServer::FakeApprovalServer(std::string key, int port) : m_key(std::move(key)) {
  m_listenFd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  const int one = 1;
  setsockopt(m_listenFd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = htons(static_cast<uint16_t>(port));
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (::bind(m_listenFd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || ::listen(m_listenFd, 8) != 0)
    throw std::runtime_error("fake approval server: cannot listen");
  socklen_t len = sizeof a;
  getsockname(m_listenFd, reinterpret_cast<sockaddr*>(&a), &len);
  m_port = ntohs(a.sin_port);
  m_thread = std::thread([this] { run(); });
}

FakeApprovalServer::~FakeApprovalServer() {
  // The thread must be joined before the listening socket is closed, because run() and serve()
  // still poll that descriptor. Their short waits let them notice the flag.
  m_stop = true;
  m_thread.join();
  ::close(m_listenFd);
}

void FakeApprovalServer::script(std::vector<Behaviour> behaviours) {
  std::lock_guard lock(m_mutex);
  m_script.assign(behaviours.begin(), behaviours.end());
}

Behaviour FakeApprovalServer::next() {
  std::lock_guard lock(m_mutex);
  // Once the script is used up, the last behaviour repeats. A server that was given no script
  // answers with the defaults of Behaviour.
  if (!m_script.empty()) {
    m_last = m_script.front();
    m_script.pop_front();
  }
  return m_last;
}

std::vector<Connection> FakeApprovalServer::connections() const {
  std::lock_guard lock(m_mutex);
  return m_connections;
}

bool FakeApprovalServer::waitFor(std::size_t n, std::chrono::milliseconds limit) const {
  const auto end = std::chrono::steady_clock::now() + limit;
  while (std::chrono::steady_clock::now() < end) {
    if (connections().size() >= n) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return connections().size() >= n;
}

void FakeApprovalServer::run() {
  while (!m_stop) {
    pollfd p{m_listenFd, POLLIN, 0};
    if (::poll(&p, 1, 50) != 1) continue;
    const int fd = ::accept4(m_listenFd, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd < 0) continue;
    serve(fd);
    ::close(fd);
  }
}

std::string FakeApprovalServer::approvalAnswer(const std::string& plain, const Behaviour& b) {
  std::string a = plain.substr(0, 190);
  a.resize(190, ' ');
  a.replace(0, 4, plain.compare(0, 4, "0400") == 0 ? "0410" : "0210");
  put(a, 22, 9, b.approvalNo);
  put(a, 112, 4, b.code);
  put(a, 116, 20, b.message);
  // The request's own byte 187 is echoed and decides whether check bytes follow. They cover the
  // first 153 bytes, so the fields must be in place by now. The XOR is split as a signed value:
  // 0x35 gives 3 and 5, while 0xC8 is -56 and gives -3 and -8.
  if (a[187] == 'C') {
    unsigned char x = 0;
    for (int i = 0; i < 153; ++i) x ^= static_cast<unsigned char>(a[i]);
    const int v = static_cast<signed char>(x);
    a[188] = static_cast<char>(v / 16);
    a[189] = static_cast<char>(v % 16);
    if (b.wrongCheckBytes) a[189] = static_cast<char>(a[189] + 1);
  }
  return a;
}

std::string FakeApprovalServer::openAnswer(const Behaviour& b) {
  std::string a(100, ' ');
  a.replace(0, 4, "0110");
  put(a, 32, 20, b.merchant);
  put(a, 52, 4, b.code);
  put(a, 56, 20, b.message);
  return a;
}

void FakeApprovalServer::serve(int fd) {
  const Behaviour b = next();
  Connection c;
  if (b.kind == Behaviour::Kind::Reset) {
    // Lingering for zero seconds turns the close in run() into a reset. The empty record still
    // counts for waitFor().
    linger l{1, 0};
    setsockopt(fd, SOL_SOCKET, SO_LINGER, &l, sizeof l);
    std::lock_guard lock(m_mutex);
    m_connections.push_back(c);
    return;
  }
  bool ok = readExactly(fd, c.header, 20);
  std::size_t len = 0;
  if (ok) {
    // Text that is no number gives length 0, and a negative one becomes a huge size that the limit
    // refuses.
    len = static_cast<std::size_t>(std::atoi(c.header.substr(0, 4).c_str()));
    ok = len <= 1024 && readExactly(fd, c.frame, len);
  }
  c.enciphered = ok && (len == 192 || len == 104);
  c.plain = c.enciphered ? des(m_key, c.frame, false) : c.frame;
  if (b.delayMs > 0) std::this_thread::sleep_for(std::chrono::milliseconds(b.delayMs));
  // While this thread holds one client, a second waits in the listen queue and makes the socket
  // readable. Looking after the delay gives that client time to arrive.
  pollfd lp{m_listenFd, POLLIN, 0};
  c.overlapped = ::poll(&lp, 1, 0) == 1;
  {
    std::lock_guard lock(m_mutex);
    m_connections.push_back(c);
  }
  if (!ok) return;

  std::string body = len == 100 || len == 104 ? openAnswer(b) : approvalAnswer(c.plain, b);
  // A 190-byte body gains 2 bytes and a 100-byte body 4. The outer remainder keeps a body of whole
  // blocks from gaining another eight.
  if (c.enciphered) body = des(m_key, body + std::string((8 - body.size() % 8) % 8, '\0'), true);
  std::string header = c.header;
  switch (b.kind) {
    case Behaviour::Kind::Silent:
      waitForClose(fd, m_stop);
      return;
    case Behaviour::Kind::CloseAfterRequest:
      return;
    case Behaviour::Kind::HeaderOnly:
      writeAll(fd, header);
      waitForClose(fd, m_stop);
      return;
    case Behaviour::Kind::SlowBytes:
      // A plain approval is 210 bytes and takes about 42 seconds this way, so the stop flag is
      // checked before each byte.
      for (char ch : header + body) {
        if (m_stop) return;
        if (::send(fd, &ch, 1, MSG_NOSIGNAL) != 1) return;
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
      }
      return;
    default:
      break;
  }
  if (b.oneWrite) {
    writeAll(fd, header + body);
  } else {
    writeAll(fd, header);
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    writeAll(fd, body);
  }
  waitForClose(fd, m_stop);
}

}  // namespace rtest
