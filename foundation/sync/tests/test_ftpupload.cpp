// The FTP upload against the pyftpdlib peer on 127.0.0.1.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include "testsupport/FtpTestPeer.h"
#include "testsupport/HttpTestServer.h"
#include "testsupport/TestHome.h"
#include "sync/xFtpUpload.h"
#include "sync/xHttpPost.h"

using testsupport::FtpTestPeer;

namespace {

const QString kUser = QStringLiteral("photos");
// Contains characters with a special meaning in URLs, such as #, which starts a fragment there.
const QString kPass = QStringLiteral("Pw+sec#1");

// The QFile destructor closes and flushes the file on return, so the upload that follows reads all
// the bytes.
QString ftpUploadWriteFile(const QString& name, const QByteArray& bytes) {
  const QString path = QDir(QString::fromStdString(odtest::home())).filePath(name);
  QFile f(path);
  f.open(QIODevice::WriteOnly | QIODevice::Truncate);
  f.write(bytes);
  return path;
}

class FtpUploadTest : public ::testing::Test {
 protected:
  void SetUp() override { xSetHttpPostTimeouts({2000, 5000}); }
  void TearDown() override { xSetHttpPostTimeouts(saved); }
  // Read while the fixture is constructed, before SetUp changes the process-wide values. TearDown
  // restores them even when an ASSERT leaves the test early.
  xHttpTimeouts saved = xHttpPostTimeouts();
};

}  // namespace

TEST_F(FtpUploadTest, StoresUnderTheRemoteNameReplacingInActiveAndPassiveMode) {
  FtpTestPeer peer(QDir(QString::fromStdString(odtest::home())).filePath("ftp-home"), kUser, kPass);
  ASSERT_TRUE(peer.running());
  // Both rounds use the same peer and remote name, so the passive round starts with the 8-byte
  // file of the active one and its 5000-byte store is a replacement as well.
  for (const bool active : {true, false}) {
    const xFtpAccount account{peer.address(), kUser, kPass, active};
    const QString big = ftpUploadWriteFile("big.jpg", QByteArray(5000, 'A'));
    xFtpResult r = xFtpUpload(account, big, "up.jpg");
    ASSERT_TRUE(r.ok) << r.error.toStdString();
    EXPECT_EQ(r.remoteSize, 5000);
    // A second, shorter file replaces the first, never appends to it.
    const QString small = ftpUploadWriteFile("small.jpg", QByteArray("\xff\xd8 photo", 8));
    r = xFtpUpload(account, small, "up.jpg");
    ASSERT_TRUE(r.ok) << r.error.toStdString();
    // Appending would give 5008 here, and overwriting without truncation would leave 5000.
    EXPECT_EQ(r.remoteSize, 8);
    EXPECT_EQ(peer.file("up.jpg"), QByteArray("\xff\xd8 photo", 8));
  }
}

TEST_F(FtpUploadTest, FailuresNeverShowThePassword) {
  FtpTestPeer refusing(QDir(QString::fromStdString(odtest::home())).filePath("ftp-refuse"), kUser, kPass, true);
  ASSERT_TRUE(refusing.running());
  const QString photo = ftpUploadWriteFile("p.jpg", QByteArray(100, 'x'));
  struct Case {
    const char* what;
    xFtpAccount account;
  };
  // The first case signs in with the right account, the second with one character added to the
  // password.
  const Case cases[] = {
      {"refused upload", {refusing.address(), kUser, kPass, true}},
      {"wrong password", {refusing.address(), kUser, kPass + "x", true}},
  };
  for (const Case& c : cases) {
    const xFtpResult r = xFtpUpload(c.account, photo, "p.jpg");
    EXPECT_FALSE(r.ok) << c.what;
    EXPECT_FALSE(r.error.isEmpty()) << c.what;
    // The wrong password begins with kPass, so this one check covers both cases.
    EXPECT_FALSE(r.error.contains(kPass)) << c.what << ": " << r.error.toStdString();
  }
  EXPECT_FALSE(refusing.has("p.jpg"));
}

// The peer takes uploads and the account is right, so the zero length alone must turn the result
// into a failure.
TEST_F(FtpUploadTest, AnEmptyFileDoesNotCount) {
  FtpTestPeer peer(QDir(QString::fromStdString(odtest::home())).filePath("ftp-empty"), kUser, kPass);
  ASSERT_TRUE(peer.running());
  const xFtpResult r =
      xFtpUpload({peer.address(), kUser, kPass, true}, ftpUploadWriteFile("e.jpg", QByteArray()), "e.jpg");
  EXPECT_FALSE(r.ok);
}

TEST_F(FtpUploadTest, NoHostNoFileAndASilentPeerFail) {
  const QString photo = ftpUploadWriteFile("p.jpg", QByteArray(10, 'x'));
  EXPECT_FALSE(xFtpUpload({"  ", kUser, kPass, true}, photo, "p.jpg").ok);
  EXPECT_TRUE(xFtpUrl("", "p.jpg").isEmpty());
  EXPECT_EQ(xFtpUrl("ftp.example.com", "a b.jpg"), "ftp://ftp.example.com/a%20b.jpg");
  // An address that already has a scheme keeps it along with its port, and its closing slash is
  // not doubled.
  EXPECT_EQ(xFtpUrl("ftp://h:2121/", "x.jpg"), "ftp://h:2121/x.jpg");
  // A peer that never greets: the total time-out ends the attempt.
  testsupport::HttpTestServer silent;
  // An HTTP server waits for the client to speak, while an FTP client waits for a greeting, so
  // neither sends anything until the time-out. TearDown puts the fixture's saved values back.
  xSetHttpPostTimeouts({300, 800});
  const xFtpResult r =
      xFtpUpload({QStringLiteral("ftp://127.0.0.1:%1").arg(silent.port()), kUser, kPass, true}, photo, "p.jpg");
  EXPECT_FALSE(r.ok);
  EXPECT_FALSE(xFtpUpload({"ftp://127.0.0.1:1", kUser, kPass, true},
                          QDir(QString::fromStdString(odtest::home())).filePath("missing.jpg"), "m.jpg")
                   .ok);
}
