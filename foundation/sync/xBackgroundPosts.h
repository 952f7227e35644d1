#pragma once
// Posts nobody waits for (the usage reports of CallDesk and of the SMS
// settings): each runs on a thread of its own, and the owner joins every one
// of them. Stopping the owner gives up the posts still on their way (their
// xHttpCancelScope sees the owner's flag) and waits for their threads, so no
// post outlives its owner, an error in a post ends only that post, and a
// thread the system refuses leaves nothing behind.
//
// The program's own owner, program(), is stopped when the application
// object goes (and at the latest when the program's statics go): closing
// OrderDesk or CallDesk gives up a report still on its way.
#include <atomic>
#include <functional>
#include <list>
#include <mutex>
#include <thread>

class xBackgroundPosts {
 public:
  // How a post's thread is started (std::thread unless a test says
  // otherwise); throws std::system_error when the system refuses one.
  using Starter = std::function<std::thread(std::function<void()>)>;

  xBackgroundPosts();
  explicit xBackgroundPosts(Starter starter);
  ~xBackgroundPosts();  // stop()
  xBackgroundPosts(const xBackgroundPosts&) = delete;
  xBackgroundPosts& operator=(const xBackgroundPosts&) = delete;

  // Starts `post` on a thread of its own. False, and nothing runs, while
  // the owner stops or when the system refuses the thread. An exception
  // that leaves `post` ends its thread and nothing else.
  bool start(std::function<void()> post);
  // Posts started and not yet ended.
  int running() const;
  // Gives up the posts on their way and waits until their threads have
  // ended; posts started afterwards run as before.
  void stop();

  // The program's owner (see above).
  static xBackgroundPosts& program();

 private:
  struct Post {
    std::thread thread;
    bool ended = false;  // under m_mutex
  };
  void joinEnded();  // under m_mutex

  Starter m_starter;
  mutable std::mutex m_mutex;
  std::list<Post> m_posts;
  std::atomic<bool> m_stopping{false};
  std::atomic<int> m_running{0};
};
