// Rights functions: the shared switch, the signed-in session, the per-PC
// copy that is never trusted, the user shown and the refusal messages.
#include <gtest/gtest.h>

#include <QDir>

#include "tests/FoundationTestSupport.h"
#include "testsupport/TestHome.h"
#include "settings/xIniFile.h"
#include "widgets/xMessageSeam.h"
#include "session/xRights.h"
#include "session/xSession.h"
#include "settings/xSettings.h"

namespace {

class Rights : public ::testing::Test {
 protected:
  void SetUp() override {
    xClearSession();
    root = QString::fromStdString(odtest::home()) + "/data";
    QDir().mkpath(root);
    xEnsureLogFolder();
    xIniWrite(xLogFolder() + "KVUSER.INI", "SERVER", "ServerName", root);
  }
  void TearDown() override { xClearSession(); }

  void setSwitch(const QString& value) {
    QDir().mkpath(root + "/LOG");
    xIniWrite(root + "/LOG/KVUSER.INI", "PASS", "PassNoUse", value);
  }
  // The per-PC copy a user could edit by hand.
  void writeLocal(const QString& v) {
    for (const char* k : {"ADD", "REP", "DEL", "PRT", "SUP", "COS"}) xWriteString("PASS", k, v);
  }
  static std::vector<bool> all() { return {xCanAdd(), xCanRep(), xCanDel(), xCanPrt(), xCanSup(), xCanCos()}; }

  QString root;
};

}  // namespace

TEST_F(Rights, SwitchDecidesWhetherRightsAreEnforced) {
  const std::vector<bool> yes(6, true), no(6, false);
  // No LOG folder in the data root: rights off.
  EXPECT_TRUE(xPassNoUse());
  EXPECT_EQ(all(), yes);

  struct Case {
    const char* value;
    bool off;
  } cases[] = {{"Y", true}, {"N", false}, {"y", false}, {"", false}, {"X", false}};
  writeLocal("N");
  for (const Case& c : cases) {
    setSwitch(c.value);
    EXPECT_EQ(xPassNoUse(), c.off) << c.value;
    // Rights off grants everything whatever KVSTRING.INI holds; rights on
    // with nobody signed in grants nothing.
    EXPECT_EQ(all(), c.off ? yes : no) << c.value;
  }
}

TEST_F(Rights, HandEditedLocalCopyGrantsNothing) {
  setSwitch("N");
  writeLocal("Y");
  EXPECT_EQ(all(), std::vector<bool>(6, false));

  // A signed-in account's "N" denies, even when the file says "Y".
  xSessionInfo s;
  s.signedIn = true;
  s.userName = "홍길동";
  s.userID = "HONG";
  s.canAdd = true;
  s.canRep = false;
  s.canDel = true;
  s.canPrt = false;
  s.canSup = false;
  s.canCos = true;
  xSetSession(s);
  EXPECT_EQ(all(), (std::vector<bool>{true, false, true, false, false, true}));
  EXPECT_EQ(xUserName(), "홍길동");
  EXPECT_EQ(xUserID(), "HONG");

  // Every call reads afresh: switching rights off takes effect at once.
  setSwitch("Y");
  EXPECT_EQ(all(), std::vector<bool>(6, true));
}

TEST_F(Rights, UserShownWithoutSignInComesFromLocalCopyWithDefaults) {
  EXPECT_EQ(xUserName(), "사용자");
  EXPECT_EQ(xUserID(), "TOLVEN");
  xWriteString("PASS", "NAME", "김철수");
  xWriteString("PASS", "ID", "kim01");
  EXPECT_EQ(xUserName(), "김철수");
  EXPECT_EQ(xUserID(), "KIM01");  // read upper-cased
}

TEST_F(Rights, RefusalMessages) {
  ftest::RecordingMessages rec;
  EXPECT_TRUE(xNoAdminMessage());
  EXPECT_TRUE(xNoMoneyMessage());
  ASSERT_EQ(rec.texts.size(), 2);
  EXPECT_EQ(rec.texts[0].split('\r'), (QStringList{"관리자 권한이 없습니다. 전산관리자에게 문의하여 관리자 권한여부를",
                                                   "확인하십시오.  시스템에 영향을 미치는 중요한 기능에 대해서는",
                                                   "관리자만이 조작이 가능합니다"}));
  EXPECT_EQ(rec.texts[1].split('\r'),
            (QStringList{"금전관리 사용권한이 없습니다.", "전산관리자에게 문의하여 권한여부를 확인하십시오."}));
}
