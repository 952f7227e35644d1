// Posts nobody waits for: their owner joins every thread, gives up a post on
// its way when it stops, and survives a post that throws or a thread the
// system refuses.
#include <gtest/gtest.h>

#include <cerrno>
#include <future>
#include <memory>
#include <new>
#include <stdexcept>
#include <system_error>

#include "sync/xBackgroundPosts.h"
#include "sync/xHttpPost.h"
#include "testsupport/HttpTestServer.h"

using testsupport::HttpReply;
using testsupport::HttpTestServer;

namespace {

// Time-outs no test waits for: a post to a silent peer ends only when it is given up.
class BackgroundPosts : public ::testing::Test {
 protected:
  void SetUp() override { xSetHttpPostTimeouts({600000, 600000}); }
  void TearDown() override { xSetHttpPostTimeouts(saved); }
  const xHttpTimeouts saved = xHttpPostTimeouts();
};

// A post that tells the test when it has ended.
std::function<void()> postTo(const std::string& url, std::shared_ptr<std::promise<xHttpResult>> result) {
  return [url, result] {
    result->set_value(xHttpPost(QString::fromStdString(url), "a=1", kFormContentType, kFormUserAgent));
  };
}

TEST_F(BackgroundPosts, StopGivesUpAPostToASilentPeerAndJoinsItsThread) {
  HttpTestServer peer;
  peer.answer("/silent", HttpReply::silence());
  peer.answer("/ok", HttpReply::ok("ok"));
  xBackgroundPosts posts;
  auto silent = std::make_shared<std::promise<xHttpResult>>();
  std::future<xHttpResult> given = silent->get_future();
  ASSERT_TRUE(posts.start(postTo(peer.baseUrl() + "/silent", silent)));
  // The post is on its way: the peer has its request and will never answer.
  ASSERT_TRUE(peer.waitForRequests(1, 120000));
  EXPECT_EQ(posts.running(), 1);
  posts.stop();
  EXPECT_EQ(posts.running(), 0);
  ASSERT_EQ(given.wait_for(std::chrono::seconds(0)), std::future_status::ready);
  const xHttpResult r = given.get();
  EXPECT_TRUE(r.cancelled);
  EXPECT_FALSE(r.ok);
  EXPECT_FALSE(r.timedOut);

  // The owner takes posts again after a stop, and a post it is not asked
  // to give up goes through.
  auto answered = std::make_shared<std::promise<xHttpResult>>();
  std::future<xHttpResult> got = answered->get_future();
  ASSERT_TRUE(posts.start(postTo(peer.baseUrl() + "/ok", answered)));
  const xHttpResult ok = got.get();
  EXPECT_TRUE(ok.ok) << ok.error.toStdString();
  EXPECT_FALSE(ok.cancelled);
  posts.stop();
  EXPECT_EQ(posts.running(), 0);
}

TEST_F(BackgroundPosts, APostThatThrowsEndsOnlyItsOwnThread) {
  const std::vector<std::function<void()>> throwing = {
      [] { throw std::runtime_error("the peer's address is broken"); },
      [] { throw std::bad_alloc(); },
      [] { throw 7; },
  };
  xBackgroundPosts posts;
  for (const auto& post : throwing) ASSERT_TRUE(posts.start(post));
  posts.stop();
  EXPECT_EQ(posts.running(), 0);
  std::promise<void> ran;
  ASSERT_TRUE(posts.start([&ran] { ran.set_value(); }));
  ran.get_future().wait();
  posts.stop();
  EXPECT_EQ(posts.running(), 0);
}

TEST_F(BackgroundPosts, AThreadTheSystemRefusesLeavesNothingRunning) {
  int asked = 0;
  xBackgroundPosts posts([&asked](std::function<void()>) -> std::thread {
    ++asked;
    throw std::system_error(EAGAIN, std::generic_category(), "pthread_create");
  });
  bool ran = false;
  EXPECT_FALSE(posts.start([&ran] { ran = true; }));
  EXPECT_EQ(asked, 1);
  EXPECT_EQ(posts.running(), 0);
  posts.stop();
  EXPECT_FALSE(ran);
}

}  // namespace
