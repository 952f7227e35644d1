// The data root's mount type and the note OrderDesk leaves once when the
// data root lies on a network file system.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>

#include <unistd.h>

#include "testsupport/TestHome.h"
#include "testsupport/RequiredTools.h"
#include "settings/xClientPC.h"
#include "settings/xSettings.h"
#include "text/xCodePage.h"

namespace {
const char* kMountInfo =
    "22 1 259:1 / / rw,relatime shared:1 - ext4 /dev/vda1 rw\n"
    "30 22 0:40 / /mnt rw shared:5 - tmpfs tmpfs rw\n"
    "31 30 0:41 / /mnt/shop rw shared:6 - cifs //server/shop rw,vers=3.1.1\n"
    "32 30 0:42 / /mnt/shop\\040two rw shared:7 - nfs4 server:/two rw,vers=4.2\n"
    "33 30 0:43 / /mnt/shopfront rw shared:8 - fuse.sshfs pc:/x rw\n"
    "34 31 0:44 / /mnt/shop rw shared:9 - fuse.bindfs /srv/shop rw\n";
}  // namespace

TEST(ClientPC, MountTypeIsTheLastMountOverTheLongestMatchingPoint) {
  const struct {
    const char* path;
    const char* type;
  } cases[] = {
      {"/home/shop", "ext4"},
      {"/mnt", "tmpfs"},
      {"/mnt/shop/DATA", "fuse.bindfs"},  // mounted over the cifs mount
      {"/mnt/shop two", "nfs4"},          // blank escaped as \040
      {"/mnt/shop two/DATA", "nfs4"},
      {"/mnt/shopfront", "fuse.sshfs"},
      {"/mnt/shopping", "tmpfs"},  // a prefix of the name is no mount of it
  };
  for (const auto& c : cases) EXPECT_EQ(xMountType(c.path, kMountInfo), c.type) << c.path;
  EXPECT_EQ(xMountType("/x", ""), "");
}

TEST(ClientPC, ALocalDataRootLeavesNoNote) {
  EXPECT_FALSE(xIsClientPath(QString::fromStdString(odtest::home())));
  EXPECT_TRUE(xNoteNetworkDataRoot(QString::fromStdString(odtest::home())).isEmpty());
  EXPECT_FALSE(QFile::exists(xLogFile("DATAROOT.LOG")));
}

// A real FUSE mount of a folder (bindfs), as a file server's share is seen.
TEST(ClientPC, ANetworkDataRootIsNotedOnceWithItsMountType) {
  // Root and /dev/fuse belong to the machine (a container may lack them);
  // bindfs is a package of the list and must be there when tools are required.
  if (geteuid() != 0 || !QFile::exists("/dev/fuse")) GTEST_SKIP() << "needs root and /dev/fuse";
  const QString bindfs = QStandardPaths::findExecutable("bindfs");
  if (bindfs.isEmpty()) OD_SKIP_WITHOUT_TOOL("bindfs is not installed");
  const QString home = QString::fromStdString(odtest::home());
  const QString share = home + "/share", root = home + "/mnt";
  QDir().mkpath(share);
  QDir().mkpath(root);
  if (QProcess::execute(bindfs, {share, root}) != 0) GTEST_SKIP() << "bindfs cannot mount here";
  struct Unmount {
    QString at;
    ~Unmount() { QProcess::execute("umount", {at}); }
  } unmount{root};

  EXPECT_TRUE(xIsClientPath(root));
  EXPECT_EQ(xMountType(root), "fuse");
  const QString line = xNoteNetworkDataRoot(root);
  EXPECT_TRUE(line.contains(root + "  (fuse)")) << line.toStdString();
  EXPECT_TRUE(line.contains("xbtool locktest")) << line.toStdString();
  EXPECT_TRUE(xNoteNetworkDataRoot(root).isEmpty()) << "noted twice";
  QFile log(xLogFile("DATAROOT.LOG"));
  ASSERT_TRUE(log.open(QIODevice::ReadOnly));
  const QByteArray bytes = log.readAll();
  EXPECT_EQ(bytes, xToCP949(line) + "\r\n");
}
