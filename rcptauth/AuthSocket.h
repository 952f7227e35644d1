#pragma once
// One TCP client connection to the approval server, opened for each
// exchange and closed at its end. Every step is logged.

#include <functional>
#include <string>
#include <string_view>

namespace rcptauth {

class AuthLog;

class AuthSocket {
 public:
  explicit AuthSocket(const AuthLog& log) : m_log(log) {}
  ~AuthSocket();
  AuthSocket(const AuthSocket&) = delete;
  AuthSocket& operator=(const AuthSocket&) = delete;

  // Closes a previous connection and connects, bounded by connectSeconds.
  // 0 connected, -1 no socket could be made, -2 the connection failed
  // (also a host that does not resolve and a port outside 1-65535).
  int open(const std::string& host, int port, int connectSeconds);

  // Sends every byte (never raising SIGPIPE). logForm is what the log
  // shows of the bytes. 0, or -1 after closing the connection.
  int send(std::string_view bytes, std::string_view logForm);

  // Receives exactly count bytes into area, each wait bounded by one
  // deadline of limitSeconds on the monotonic clock; reads only the bytes
  // still needed. A peer that has closed ends it at once. logForm turns
  // the area so far into its log text. 0, or -2 (time-out) after closing.
  int receive(std::string& area, std::size_t count, int limitSeconds,
              const std::function<std::string(const std::string&)>& logForm);

  void close();
  bool isOpen() const { return m_fd >= 0; }

 private:
  const AuthLog& m_log;
  int m_fd = -1;
};

}  // namespace rcptauth
