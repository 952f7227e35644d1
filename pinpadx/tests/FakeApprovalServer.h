#pragma once
// A fake approval server on 127.0.0.1 speaking the stand-in PIN-pad
// library's framing: four ASCII digits of the length, then the message.
//
// Each connection carries one request, which is recorded; the answer
// follows the script:
//   Approve  a card reply (374 bytes) or cash reply (415 bytes) with "0000"
//   Refuse   the same with answer code "8037" and a 32-byte Korean message
//   Silent   reads the request and never answers (until the peer gives up)
//   Close    reads the request and closes without a word
//   Short    a well-framed reply of only the first 100 bytes of an approval
// A raw reply set with setRawReply() is sent (framed) instead of the script.

#include <atomic>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace pinpadx::test {

enum class Script { Approve, Refuse, Silent, Close, Short };

class FakeApprovalServer {
 public:
  // port 0: a free port.
  explicit FakeApprovalServer(Script script = Script::Approve, int port = 0);
  ~FakeApprovalServer();
  FakeApprovalServer(const FakeApprovalServer&) = delete;
  FakeApprovalServer& operator=(const FakeApprovalServer&) = delete;

  int port() const { return m_port; }
  void setScript(Script script);
  void setRawReply(std::string bytes);
  // Request messages received so far (CP949 bytes, without the length).
  std::vector<std::string> requests() const;

  // The replies of the scripts for a request (CP949 bytes).
  static std::string approvalReply(const std::string& request);
  static std::string refusalReply(const std::string& request);
  // The Korean refusal message, UTF-8 (32 bytes in CP949).
  static const char* refusalMessage();

  static std::optional<Script> scriptNamed(const std::string& name);

 private:
  void serve();
  void answer(int fd);

  int m_listener = -1;
  int m_port = 0;
  std::atomic<bool> m_stop{false};
  mutable std::mutex m_mutex;
  Script m_script;
  std::optional<std::string> m_raw;
  std::vector<std::string> m_requests;
  std::thread m_thread;
};

}  // namespace pinpadx::test
