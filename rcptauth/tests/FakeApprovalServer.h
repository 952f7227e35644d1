#pragma once
// A fake cash-receipt approval server on 127.0.0.1 for tests and for trying
// the library by hand (rcptauth-fake-server). It reads the 20-byte header
// and exactly the length it names, deciphers 192- and 104-byte frames with
// its key, and answers each connection as scripted. It writes the answer
// fields at their offsets itself.

#include <atomic>
#include <chrono>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace rtest {

struct Behaviour {
  enum class Kind {
    Answer,  // header and body as two writes (or one, see oneWrite)
    Silent,  // reads the request and never answers
    CloseAfterRequest,
    HeaderOnly,
    SlowBytes,  // the answer one byte every 200 ms
    Reset,      // resets the connection at once
  };
  Kind kind = Kind::Answer;
  std::string approvalNo = "123456789";
  std::string code = "0000";
  std::string message;   // CP949, at most 20 bytes
  std::string merchant;  // open answers, CP949
  bool oneWrite = false;
  bool wrongCheckBytes = false;
  int delayMs = 0;  // before answering
};

struct Connection {
  std::string header;  // the 20 bytes received
  std::string frame;   // the body as received
  std::string plain;   // deciphered when it was enciphered
  bool enciphered = false;
  bool overlapped = false;  // another client connected while this one was held
};

class FakeApprovalServer {
 public:
  explicit FakeApprovalServer(std::string key = "86419753", int port = 0);
  ~FakeApprovalServer();
  FakeApprovalServer(const FakeApprovalServer&) = delete;
  FakeApprovalServer& operator=(const FakeApprovalServer&) = delete;

  int port() const { return m_port; }
  // Behaviours for the next connections in order; the last one stays.
  void script(std::vector<Behaviour> behaviours);
  std::vector<Connection> connections() const;
  // Waits until n connections were served (or the time is up).
  bool waitFor(std::size_t n, std::chrono::milliseconds limit) const;

  // The answer bytes the server would send for a plain request body.
  static std::string approvalAnswer(const std::string& plainRequest, const Behaviour& b);
  static std::string openAnswer(const Behaviour& b);

 private:
  void run();
  void serve(int fd);
  Behaviour next();

  std::string m_key;
  int m_listenFd = -1;
  int m_port = 0;
  std::atomic<bool> m_stop{false};
  mutable std::mutex m_mutex;
  std::deque<Behaviour> m_script;
  Behaviour m_last;
  std::vector<Connection> m_connections;
  std::thread m_thread;
};

}  // namespace rtest
