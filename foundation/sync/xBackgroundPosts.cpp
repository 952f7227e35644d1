#include "sync/xBackgroundPosts.h"

#include <QCoreApplication>
#include <cstdio>
#include <exception>
#include <system_error>
#include <utility>

#include "sync/xHttpPost.h"

xBackgroundPosts::xBackgroundPosts()
    : xBackgroundPosts([](std::function<void()> work) { return std::thread(std::move(work)); }) {}

xBackgroundPosts::xBackgroundPosts(Starter starter) : m_starter(std::move(starter)) {}

xBackgroundPosts::~xBackgroundPosts() { stop(); }

void xBackgroundPosts::joinEnded() {
  for (auto it = m_posts.begin(); it != m_posts.end();) {
    if (!it->ended) {
      ++it;
      continue;
    }
    // Its thread only returns after saying so.
    if (it->thread.joinable()) it->thread.join();
    it = m_posts.erase(it);
  }
}

bool xBackgroundPosts::start(std::function<void()> post) {
  std::lock_guard<std::mutex> lock(m_mutex);
  joinEnded();
  if (m_stopping) return false;
  const auto it = m_posts.emplace(m_posts.end());
  ++m_running;
  try {
    it->thread = m_starter([this, it, post = std::move(post)] {
      {
        const xHttpCancelScope cancel(m_stopping);
        try {
          post();
        } catch (const std::exception& e) {
          std::fprintf(stderr, "a background post failed: %s\n", e.what());
        } catch (...) {
          std::fputs("a background post failed\n", stderr);
        }
      }
      std::lock_guard<std::mutex> ending(m_mutex);
      it->ended = true;
      --m_running;
    });
  } catch (const std::system_error&) {
    m_posts.erase(it);
    --m_running;
    return false;
  }
  return true;
}

int xBackgroundPosts::running() const { return m_running.load(); }

void xBackgroundPosts::stop() {
  m_stopping = true;
  std::list<Post> posts;
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    posts.splice(posts.end(), m_posts);
  }
  // A thread still on its way marks its entry here, under the mutex, as it ends.
  for (Post& p : posts)
    if (p.thread.joinable()) p.thread.join();
  m_stopping = false;
}

xBackgroundPosts& xBackgroundPosts::program() {
  // What a post uses is made before the owner, so the program's statics
  // take it away only after the owner has stopped.
  (void)xHttpPostTimeouts();
  static xBackgroundPosts posts;
  static const bool stoppedWithTheApplication = [] {
    qAddPostRoutine([] { xBackgroundPosts::program().stop(); });
    return true;
  }();
  (void)stoppedWithTheApplication;
  return posts;
}
