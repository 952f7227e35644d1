/*
 * Runs a small TCP server on the loopback address in a thread of its own and answers payment
 * requests with prepared replies. Each connection is read as a four-digit length and a message,
 * recorded, answered by the raw reply or the current script, and closed. The test thread and the
 * server thread share the script, the raw reply and the list of requests under one mutex, while an
 * atomic flag ends the waiting loops. Replies are built from fixed-width CP949 fields, so the
 * width of each piece decides the offsets of those after it.
 */
#include "FakeApprovalServer.h"

#include "modZpPin.h"

#include <arpa/inet.h>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <netinet/in.h>
#include <poll.h>
#include <stdexcept>
#include <sys/socket.h>
#include <unistd.h>

namespace pinpadx::test {

namespace {

std::string ansi(const char* utf8) { return toAnsi(utf8).value(); }

// Waits for input on fd in steps, so that stop() is noticed.
bool readable(int fd, const std::atomic<bool>& stop) {
  // The wait is cut into steps of 50 ms, so a stop is noticed about that soon even when no data
  // comes.
  while (!stop) {
    pollfd p{fd, POLLIN, 0};
    const int r = ::poll(&p, 1, 50);
    // poll also reports a peer that hung up; the recv that follows then returns 0 and ends the
    // read.
    if (r > 0) return true;
    if (r < 0 && errno != EINTR) return false;
  }
  return false;
}

// TCP may deliver a message in pieces, so this reads on until size bytes are there. It returns
// false on a closed connection, an error or a stop, and out may then be only partly filled.
bool readExactly(int fd, std::string& out, std::size_t size, const std::atomic<bool>& stop) {
  out.assign(size, '\0');
  std::size_t got = 0;
  while (got < size) {
    if (!readable(fd, stop)) return false;
    const ssize_t n = ::recv(fd, out.data() + got, size - got, 0);
    if (n <= 0) return false;
    got += static_cast<std::size_t>(n);
  }
  return true;
}

void sendAll(int fd, const std::string& bytes) {
  std::size_t sent = 0;
  while (sent < bytes.size()) {
    // Without MSG_NOSIGNAL, writing to a caller that has already hung up would raise SIGPIPE and
    // end the whole test process.
    const ssize_t n = ::send(fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
    if (n <= 0) return;
    sent += static_cast<std::size_t>(n);
  }
}

// The first two bytes are the request type: 50 and 51 are cash, and everything else gets the card
// layout.
bool isCash(const std::string& request) { return request.rfind("50", 0) == 0 || request.rfind("51", 0) == 0; }

// The reply layouts, field by field; `code` "0000" approves.
std::string reply(const std::string& request, const std::string& code, const std::string& refusal) {
  const bool approved = code == "0000";
  // The first 42 bytes are echoed from the request. With "RS", the code and 12 blanks, the refusal
  // text starts at 60 and the approval number at 92 in both layouts.
  std::string r = fieldAt(request, 0, 42);  // type, date and time, site, transaction number
  r += "RS";
  r += code;
  r += std::string(12, ' ');
  r += fitBytes(approved ? std::string() : refusal, 32);
  if (isCash(request)) {
    r += "123456789";
    r += std::string(15, ' ');
    r += fitBytes(ansi("현금영수증"), 16);
    r += fitBytes(ansi("소득공제용"), 24);
    r += fitBytes(ansi("국세청 126"), 24);
    r += fitBytes(ansi("문의 1544-0000"), 24);
    r += std::string(32, ' ');
    // The approval text lands at offset 236 and is blank in a refusal, whose text is at 60
    // instead.
    r += fitBytes(approved ? ansi("현금영수증 승인") : std::string(), 16);
    r += "00";
    r += std::string(160, ' ');
    r += ' ';
  } else {
    r += "30012345";
    r += std::string(23, ' ');
    // The two card texts land at offsets 123 and 135, the device code at 211.
    r += fitBytes(approved ? ansi("정상승인") : std::string(), 12);
    r += fitBytes(approved ? ansi("국민카드") : std::string(), 12);
    r += std::string(64, ' ');
    r += "00";
    r += std::string(160, ' ');
    r += ' ';
  }
  return r;
}

std::string framed(const std::string& body) {
  char head[16];
  // The length counts the body alone, without these four digits: a card reply of 374 bytes starts
  // with "0374".
  std::snprintf(head, sizeof head, "%04zu", body.size());
  return head + body;
}

}  // namespace

const char* FakeApprovalServer::refusalMessage() { return "한도초과 승인거절 카드사문의요망"; }

std::string FakeApprovalServer::approvalReply(const std::string& request) { return reply(request, "0000", {}); }

std::string FakeApprovalServer::refusalReply(const std::string& request) {
  return reply(request, "8037", ansi(refusalMessage()));
}

std::optional<Script> FakeApprovalServer::scriptNamed(const std::string& name) {
  if (name == "approve") return Script::Approve;
  if (name == "refuse") return Script::Refuse;
  if (name == "silent") return Script::Silent;
  if (name == "close") return Script::Close;
  if (name == "short") return Script::Short;
  return std::nullopt;
}

FakeApprovalServer::FakeApprovalServer(Script script, int port) : m_script(script) {
  m_listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (m_listener < 0) throw std::runtime_error("fake approval server: no socket");
  const int yes = 1;
  ::setsockopt(m_listener, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  a.sin_port = htons(static_cast<uint16_t>(port));
  socklen_t len = sizeof a;
  // With port 0 the system picks a free port, and getsockname writes the chosen one back into the
  // address.
  if (::bind(m_listener, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || ::listen(m_listener, 8) != 0 ||
      ::getsockname(m_listener, reinterpret_cast<sockaddr*>(&a), &len) != 0) {
    ::close(m_listener);
    // The destructor does not run when a constructor throws, so the socket has to be closed before
    // this.
    throw std::runtime_error("fake approval server: cannot listen");
  }
  m_port = ntohs(a.sin_port);
  // Started last, when the socket already listens and the port is stored, so a caller can connect
  // as soon as the constructor returns.
  m_thread = std::thread([this] { serve(); });
}

FakeApprovalServer::~FakeApprovalServer() {
  // The flag must be set before the join, or the thread would never leave its loop. The listener
  // is closed only after the thread has ended, as the thread still polls it until then.
  m_stop = true;
  if (m_thread.joinable()) m_thread.join();
  ::close(m_listener);
}

void FakeApprovalServer::setScript(Script script) {
  std::lock_guard<std::mutex> lock(m_mutex);
  m_script = script;
}

// Stays in force for the rest of the server's life; a later setScript does not bring the scripts
// back.
void FakeApprovalServer::setRawReply(std::string bytes) {
  std::lock_guard<std::mutex> lock(m_mutex);
  m_raw = std::move(bytes);
}

std::vector<std::string> FakeApprovalServer::requests() const {
  std::lock_guard<std::mutex> lock(m_mutex);
  return m_requests;
}

// Connections are served one after another, so a silent one keeps later callers waiting in the
// queue.
void FakeApprovalServer::serve() {
  while (readable(m_listener, m_stop)) {
    const int fd = ::accept4(m_listener, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd < 0) continue;
    answer(fd);
    ::close(fd);
  }
}

void FakeApprovalServer::answer(int fd) {
  std::string head;
  std::string request;
  if (!readExactly(fd, head, 4, m_stop)) return;
  const int length = std::atoi(head.c_str());
  // A length that is zero or not a number, or a message that breaks off, closes the connection
  // without being recorded.
  if (length <= 0 || !readExactly(fd, request, static_cast<std::size_t>(length), m_stop)) return;

  Script script;
  std::optional<std::string> raw;
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    // Recorded before the answer goes out, so a caller that has its reply finds the request in the
    // list. Script and raw reply are copied so that the lock is not held while sending or waiting.
    m_requests.push_back(request);
    script = m_script;
    raw = m_raw;
  }
  if (raw) {
    sendAll(fd, framed(*raw));
    return;
  }
  switch (script) {
    case Script::Approve:
      sendAll(fd, framed(approvalReply(request)));
      break;
    case Script::Refuse:
      sendAll(fd, framed(refusalReply(request)));
      break;
    case Script::Short:
      // The frame states 100 bytes, so it is valid in itself; only the message is cut, in a card
      // reply right after the approval number.
      sendAll(fd, framed(approvalReply(request).substr(0, 100)));
      break;
    case Script::Silent: {
      // Hold the line until the caller gives up or the server stops.
      char byte;
      while (readable(fd, m_stop) && ::recv(fd, &byte, 1, 0) > 0) {
      }
      break;
    }
    case Script::Close:
      break;
  }
}

}  // namespace pinpadx::test
