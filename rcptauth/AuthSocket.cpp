/*
 * Carries one TCP connection at a time, with time limits on connecting and receiving, and logs
 * each step. Opening drops any earlier connection, tries the resolved addresses in turn and leaves
 * a blocking socket. Sending and receiving loop until the whole count is done; if that fails they
 * close the socket, so later calls fail until the next open.
 */
#include "AuthSocket.h"

#include "AuthEngine.h"
#include "AuthLog.h"

#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <fcntl.h>

namespace rcptauth {

namespace {

using Clock = std::chrono::steady_clock;

// A passed deadline gives 0, which makes poll return at once; a negative value would make it wait
// without limit. The cap keeps the result within int.
int msLeft(Clock::time_point deadline) {
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
  return left < 0 ? 0 : static_cast<int>(std::min<long long>(left, 1 << 30));
}

// Connects fd to addr within the deadline; true when connected.
bool connectWithin(int fd, const sockaddr* addr, socklen_t len, Clock::time_point deadline) {
  const int flags = fcntl(fd, F_GETFL, 0);
  // Non-blocking mode lets connect return at once, so that poll can apply the deadline. The old
  // flags are put back at the end because send and recv expect a blocking socket.
  fcntl(fd, F_SETFL, flags | O_NONBLOCK);
  bool ok = false;
  if (::connect(fd, addr, len) == 0) {
    ok = true;
  } else if (errno == EINPROGRESS) {
    pollfd p{fd, POLLOUT, 0};
    int r;
    do {
      r = ::poll(&p, 1, msLeft(deadline));
    } while (r < 0 && errno == EINTR);
    if (r == 1) {
      int err = 0;
      socklen_t el = sizeof err;
      // A writable socket means only that the attempt has ended; SO_ERROR tells whether it
      // succeeded.
      ok = getsockopt(fd, SOL_SOCKET, SO_ERROR, &err, &el) == 0 && err == 0;
    }
  }
  fcntl(fd, F_SETFL, flags);
  return ok;
}

}  // namespace

AuthSocket::~AuthSocket() {
  if (m_fd >= 0) ::close(m_fd);
}

int AuthSocket::open(const std::string& host, int port, int connectSeconds) {
  m_log.write(ownText("<<<------ 소켓, 서버 ------>>>"));
  close();
  // One deadline covers the name lookup and all addresses together, not each address anew.
  const auto deadline = Clock::now() + std::chrono::seconds(connectSeconds > 0 ? connectSeconds : 10);

  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* list = nullptr;
  const std::string service = std::to_string(port);
  const bool resolved =
      port >= 1 && port <= 65535 && !host.empty() && ::getaddrinfo(host.c_str(), service.c_str(), &hints, &list) == 0;

  // A host that does not resolve or a port out of range still gets a socket, so -1 means only that
  // none could be created and such input ends as -2.
  int fd = ::socket(resolved ? list->ai_family : AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) {
    m_log.write(ownText("소켓 생성 실패"));
    if (list) freeaddrinfo(list);
    return -1;
  }
  m_fd = fd;
  m_log.write("ServerIP: " + host + " ");
  m_log.write("ServerPort: " + std::to_string(port) + " ");

  bool connected = false;
  for (addrinfo* a = resolved ? list : nullptr; a && !connected; a = a->ai_next) {
    // The first address uses the socket made above. Later ones need a new socket, since a failed
    // one is spent and the address family may differ.
    if (a != list) {
      ::close(m_fd);
      m_fd = ::socket(a->ai_family, SOCK_STREAM | SOCK_CLOEXEC, 0);
      if (m_fd < 0) break;
    }
    connected = connectWithin(m_fd, a->ai_addr, a->ai_addrlen, deadline);
  }
  if (list) freeaddrinfo(list);
  if (!connected) {
    m_log.write(ownText("서버 연결 실패"));
    if (m_fd >= 0) ::close(m_fd);
    m_fd = -1;
    return -2;
  }
  const int one = 1;
  // Header and body go out in separate sends; without this the second could be held back until the
  // first is acknowledged.
  setsockopt(m_fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
  m_log.write(ownText("서버 연결 성공"));
  return 0;
}

int AuthSocket::send(std::string_view bytes, std::string_view logForm) {
  // For the log only: the length up to the first zero byte beside the full length. The bytes "AB",
  // zero, "C" log as 2 and 4.
  const std::size_t upToZero = std::strlen(std::string(bytes).c_str());
  m_log.write(ownText("<<<------- 송    신 ------->>>") + ":" + std::to_string(upToZero) + ":" +
              std::to_string(bytes.size()) + ownText(" 자리"));
  std::size_t done = 0;
  while (m_fd >= 0 && done < bytes.size()) {
    // MSG_NOSIGNAL turns a broken connection into an error return instead of a SIGPIPE that could
    // end the process.
    const ssize_t n = ::send(m_fd, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    done += static_cast<std::size_t>(n);
  }
  if (done < bytes.size()) {
    m_log.write(ownText("전문 송신에러") + ":" + std::string(logForm));
    close();
    return -1;
  }
  // The logged text leaves off its last two bytes; a form shorter than that logs as empty.
  m_log.write(ownText("전문 송신성공:") + std::string(logForm.substr(0, logForm.size() >= 2 ? logForm.size() - 2 : 0)));
  return 0;
}

// Returns 0 only when all count bytes have come. On failure the area keeps its full size, with
// blanks where nothing arrived.
int AuthSocket::receive(std::string& area, std::size_t count, int limitSeconds,
                        const std::function<std::string(const std::string&)>& logForm) {
  m_log.write(ownText("<<<------- 수    신 ------->>>"));
  area.assign(count, ' ');
  // The limit covers the whole area, not each piece. With 0 or less, only bytes already waiting
  // are taken.
  const auto deadline = Clock::now() + std::chrono::seconds(limitSeconds > 0 ? limitSeconds : 0);
  std::size_t got = 0;
  bool timedOut = m_fd < 0;
  while (!timedOut && got < count) {
    pollfd p{m_fd, POLLIN, 0};
    const int r = ::poll(&p, 1, msLeft(deadline));
    if (r < 0 && errno == EINTR) continue;
    if (r <= 0) {
      timedOut = true;
      break;
    }
    const ssize_t n = ::recv(m_fd, area.data() + got, count - got, 0);
    if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
    if (n <= 0) {
      // The peer has closed (or reset): nothing more will come.
      timedOut = true;
      break;
    }
    got += static_cast<std::size_t>(n);
    // Each piece logs the whole area so far, with blanks for the rest. Without a logForm the bytes
    // are logged as they are.
    m_log.write(logForm ? logForm(area) : area);
  }
  if (timedOut) {
    m_log.write(ownText("작업시간 초과입니다."));
    close();
    return -2;
  }
  return 0;
}

// Does nothing when already closed, so error paths may call it again.
void AuthSocket::close() {
  if (m_fd < 0) return;
  m_log.write(ownText("<<<------- 소켓 ShutDown ------->>>"));
  ::shutdown(m_fd, SHUT_WR);
  ::close(m_fd);
  m_fd = -1;
}

}  // namespace rcptauth
