#pragma once
// The threads one piece of work starts, joined when the guard goes: on
// every way out, also when the caller's own share throws. A thread the
// system refuses to start leaves its share to the others (the work is
// taken from a common counter), so start() says whether it started.
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

namespace xbase {

class JoinedThreads {
 public:
  JoinedThreads() = default;
  ~JoinedThreads() { join(); }
  JoinedThreads(const JoinedThreads&) = delete;
  JoinedThreads& operator=(const JoinedThreads&) = delete;
  template <class F>
  bool start(F&& f) {
    try {
      m_threads.emplace_back(std::forward<F>(f));
      return true;
    } catch (const std::system_error&) {
      return false;
    }
  }
  void join() {
    for (std::thread& t : m_threads)
      if (t.joinable()) t.join();
  }

 private:
  std::vector<std::thread> m_threads;
};

}  // namespace xbase
