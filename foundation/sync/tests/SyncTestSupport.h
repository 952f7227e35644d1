#pragma once
// Fixtures of the app-server tests: a fake app server on 127.0.0.1 named in
// KVVELOTA.INI, short time-outs and recorded message boxes.
#include <gtest/gtest.h>

#include <QString>
#include <functional>
#include <memory>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "tests/FoundationTestSupport.h"
#include "testsupport/HttpTestServer.h"
#include "sync/uKVSyncComm.h"
#include "settings/xSettings.h"
#include "sync/xHttpPost.h"
#include "text/xCodePage.h"

namespace synctest {

// The tables these tests use, empty, in the test's data root (and its DATA
// folder for the day tables).
inline void makeSyncTables() {
  const QString root = xServerPath();
  QDir().mkpath(root + "/DATA");
  xDataSet ds;
  for (const char* code : {"KVSYNC", "KVSYME", "DQM", "DQH"})
    if (!QFileInfo::exists(root + "/" + code + ".DBF")) {
      ASSERT_TRUE(xCreateTable(ds, root + "/" + code + ".DBF", code)) << code;
    }
}

// The shop of the tests: business number 123-45-67890 (digits 1234567890).
inline std::string loginOk(const std::string& biz = "1234567890") {
  return "{ \"msg\" : \"OK\" , \"result\" : \"200\" , \"bizRegNo\" : \"" + biz + "\" }";
}

// The memos an app server holds for the shop: "/memo" hands them all out
// (CP949, "key|number|date time|text" joined by "||"), "/memoDelete" drops
// the one named by its key, number and date, as the client posts them.
class MemoStore {
 public:
  struct Memo {
    std::string key, number, when;
    QString text;
  };
  explicit MemoStore(testsupport::HttpTestServer& server, std::vector<Memo> memos) : m_memos(std::move(memos)) {
    server.respond("/memo", [this](const testsupport::HttpRequest&) {
      testsupport::HttpReply reply = testsupport::HttpReply::ok(listBytes());
      std::lock_guard<std::mutex> lock(m_mutex);
      if (m_shape) m_shape(reply);
      return reply;
    });
    server.respond("/memoDelete", [this](const testsupport::HttpRequest& r) {
      std::lock_guard<std::mutex> lock(m_mutex);
      if (m_deleted.size() >= m_deletesTaken) return testsupport::HttpReply::withStatus(503, "busy");
      for (auto it = m_memos.begin(); it != m_memos.end(); ++it)
        if (r.formValue("seqNo") == encoded(it->key) && r.formValue("memoNo") == encoded(it->number) &&
            r.formValue("writeDate") == encoded(it->when)) {
          m_deleted.push_back(*it);
          m_memos.erase(it);
          return testsupport::HttpReply::ok("OK");
        }
      return testsupport::HttpReply::withStatus(404, "no such memo");
    });
  }
  // How the next answers to "/memo" are framed or cut (applied to each).
  void shapeAnswers(std::function<void(testsupport::HttpReply&)> shape) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_shape = std::move(shape);
  }
  // From the `n`-th deletion on (0: the first), "/memoDelete" answers 503
  // and drops nothing.
  void refuseDeletesFrom(size_t n) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_deletesTaken = n;
  }
  // Bytes after the list (an end mark "||").
  void setTail(std::string tail) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_tail = std::move(tail);
  }
  // The "/memo" answer's body as it is sent now (CP949).
  std::string listBytes() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    std::string body;
    for (const Memo& m : m_memos) {
      if (!body.empty()) body += "||";
      body += m.key + "|" + m.number + "|" + m.when + "|" + xToCP949(m.text).toStdString();
    }
    return body + m_tail;
  }
  // The server's log of deletions: the memos dropped, in their order.
  std::vector<Memo> deleted() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_deleted;
  }
  // The memos the server still holds.
  std::vector<Memo> held() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_memos;
  }
  // The keys of the memos the server still holds, in their order.
  std::vector<std::string> keys() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    std::vector<std::string> out;
    for (const Memo& m : m_memos) out.push_back(m.key);
    return out;
  }

 private:
  static std::string encoded(const std::string& v) { return xFormEncodeCP949(QString::fromStdString(v)).toStdString(); }
  mutable std::mutex m_mutex;
  std::vector<Memo> m_memos;
  std::vector<Memo> m_deleted;
  std::string m_tail;
  size_t m_deletesTaken = SIZE_MAX;
  std::function<void(testsupport::HttpReply&)> m_shape;
};

inline std::string statusOk() { return "{\"msg\":\"OK\",\"result\":\"200\",\"bizRegNo\":\"1234567890\"}"; }

class AppServerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    makeSyncTables();
    m_saved = xHttpPostTimeouts();
    xSetHttpPostTimeouts({1000, 2000});
    server = std::make_unique<testsupport::HttpTestServer>();
    ASSERT_TRUE(xWriteVelota(QStringLiteral("SERVER"), QString::fromStdString(server->baseUrl())));
    ASSERT_TRUE(xWriteVelota(QStringLiteral("BZ"), QStringLiteral("123-45-67890")));
    ASSERT_TRUE(xWriteVelota(QStringLiteral("ID"), QStringLiteral("SHOP1")));
    ASSERT_TRUE(xWriteVelota(QStringLiteral("PW"), QStringLiteral("a&b=c")));
    server->answer("/CSlogin", testsupport::HttpReply::ok(loginOk()));
    server->answer("/customerUpdate", testsupport::HttpReply::ok(statusOk()));
    server->answer("/customerDelete", testsupport::HttpReply::ok(statusOk()));
    server->answer("/memoDelete", testsupport::HttpReply::ok("OK"));
    server->answer("/memoUpdaterUpdate", testsupport::HttpReply::ok("OK"));
  }
  void TearDown() override {
    server.reset();
    xSetHttpPostTimeouts(m_saved);
  }

  std::unique_ptr<testsupport::HttpTestServer> server;
  ftest::RecordingMessages messages;

 private:
  xHttpTimeouts m_saved;
};

}  // namespace synctest
