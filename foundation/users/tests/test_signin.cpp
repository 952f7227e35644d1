// Sign-in: checking an account, the session it gives, and the start-up
// dialog (right password goes on with the user's name; three wrong end it).
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QMainWindow>
#include <QTest>
#include <QTimer>

#include "tests/FoundationTestSupport.h"
#include "testsupport/TestHome.h"
#include "users/uSignIn.h"
#include "widgets/xEdit.h"
#include "settings/xIniFile.h"
#include "widgets/xMessageSeam.h"
#include "session/xRights.h"
#include "settings/xSettings.h"

namespace {

class SignIn : public ::testing::Test {
 protected:
  // xSaveUsers forces the administrator's name and rights into row 1, so only its ID and password
  // are set here. The table stays open in users for tests that call xAuthenticate directly; the
  // start-up tests that turn rights on close it first.
  void SetUp() override {
    xClearSession();
    root = xServerPath();
    QDir().mkpath(root + "/LOG");
    xOpenUserTable(root, users);
    tUserRecs r = xLoadUsers(users);
    r[0].id = "boss";
    r[0].pass = xHashPassword("Admin1");
    // Row 2: some rights granted, some denied, one blank, one in the old "N" form.
    r[1] = {"이영희", "Lee", xHashPassword("pw22"), "가능", "불가", "", "N", "가능", "불가", "불가", "사용"};
    // Row 3 has every right and a usable password, so only its state can make a sign-in fail.
    r[2] = {"정지", "stop", xHashPassword("pw33"), "가능", "가능", "가능", "가능", "가능", "가능", "가능", "중지"};
    // Row 4 stores a plain password, which the first successful sign-in turns into a hash.
    r[3] = {"옛날", "old", "PLAIN4", "가능", "가능", "가능", "가능", "가능", "가능", "불가", "사용"};
    // Row 5 is in use but has no password, so neither a blank nor a typed one may open it.
    r[4] = {"무암호", "nopass", "", "가능", "가능", "가능", "가능", "가능", "가능", "가능", "사용"};
    xSaveUsers(users, r);
  }
  void TearDown() override {
    users.close();
    xClearSession();
  }
  // PassNoUse means "do not use sign-in", so "N" turns the rights on. SetUp has already made the
  // LOG folder this writes into.
  void rightsOn() { xIniWrite(root + "/LOG/KVUSER.INI", "PASS", "PassNoUse", "N"); }

  ftest::RecordingMessages rec;
  QString root;
  xDataSet users;
};

}  // namespace

TEST_F(SignIn, AccountRightsBecomeTheSession) {
  xSessionInfo s;
  // The row holds "Lee" and the hash of "pw22"; both are typed in the other letter case.
  ASSERT_TRUE(xAuthenticate(users, "LEE", "PW22", s));  // letter case ignored
  EXPECT_TRUE(s.signedIn);
  EXPECT_EQ(s.userName, "이영희");
  EXPECT_EQ(s.userID, "LEE");
  EXPECT_TRUE(s.canAdd);   // "가능"
  EXPECT_FALSE(s.canRep);  // "불가"
  EXPECT_FALSE(s.canDel);  // blank
  EXPECT_FALSE(s.canPrt);  // "N"
  EXPECT_TRUE(s.canCos);
  EXPECT_FALSE(s.canSup);

  ASSERT_TRUE(xAuthenticate(users, "boss", "admin1", s));
  EXPECT_EQ(s.userName, "전산관리자");
  EXPECT_TRUE(s.canAdd && s.canRep && s.canDel && s.canPrt && s.canSup && s.canCos);

  // One reason per case: wrong password, stopped account, no stored password (blank and typed),
  // blank ID, unknown ID.
  struct Case {
    const char* id;
    const char* pass;
  } refused[] = {{"lee", "pw2"}, {"stop", "pw33"}, {"nopass", ""}, {"nopass", "x"}, {"", "pw22"}, {"nobody", "pw22"}};
  for (const Case& c : refused) EXPECT_FALSE(xAuthenticate(users, c.id, c.pass, s)) << c.id;
}

TEST_F(SignIn, OldPlainPasswordIsReplacedByItsHash) {
  xSessionInfo s;
  ASSERT_TRUE(xAuthenticate(users, "old", "plain4", s));
  // Record numbers start at 1, so r[3] of SetUp is record 4.
  users.table().goTo(4);
  const QString stored = users.fieldText("USERPASS");
  EXPECT_TRUE(xIsPasswordHash(stored));
  EXPECT_TRUE(xVerifyPassword("PLAIN4", stored));
  // The same password must still work now that the check goes through the hash.
  EXPECT_TRUE(xAuthenticate(users, "old", "plain4", s));
}

TEST_F(SignIn, RightsOffNeedsNoSignIn) {
  // No setting was written, so rights are off: the start goes on without a session, and even the
  // administrator right is granted.
  EXPECT_TRUE(xSignInAtStart());
  EXPECT_FALSE(xSession().signedIn);
  EXPECT_TRUE(xCanSup());
}

TEST_F(SignIn, RightPasswordOpensTheMainWindowWithTheUserName) {
  rightsOn();
  users.close();
  // Puts the application name back even when an ASSERT leaves the test early.
  struct NameGuard {
    QString old = QCoreApplication::applicationName();
    ~NameGuard() { QCoreApplication::setApplicationName(old); }
  } guard;
  QCoreApplication::setApplicationName(QStringLiteral("주문배달"));
  // The steps are handed over before xSignInAtStart, because that call does not return until its
  // dialog has ended.
  ftest::whenModal<TFormSignIn>([&](TFormSignIn* d) {
    EXPECT_EQ(d->windowTitle(), " 로그인 - 주문배달");  // names the program
    QTest::keyClicks(d->EditID, "lee");
    QTest::keyClicks(d->EditPass, "wrong1");
    QTest::keyClick(d->EditPass, Qt::Key_Return);
    // A wrong password empties only the password field; the ID stays, so the second try types just
    // "pw22".
    EXPECT_EQ(d->Failures, 1);
    EXPECT_TRUE(d->EditPass->text().isEmpty());
    EXPECT_FALSE(d->LabelResult->text().isEmpty());
    QTest::keyClicks(d->EditPass, "pw22");
    QTest::keyClick(d, Qt::Key_F12);
  });
  ASSERT_TRUE(xSignInAtStart());
  QMainWindow main;
  main.setWindowTitle(QStringLiteral("주문배달 - ") + xUserName());
  main.show();
  EXPECT_EQ(main.windowTitle(), "주문배달 - 이영희");
  // Stored as "Lee" and typed as "lee", the ID reaches the session in upper case.
  EXPECT_EQ(xUserID(), "LEE");
  EXPECT_TRUE(xCanAdd());
  EXPECT_FALSE(xCanRep());
  EXPECT_FALSE(xCanSup());
  // The per-PC copy is written for what shows it, but grants nothing.
  EXPECT_EQ(xReadString("PASS", "NAME", ""), "이영희");
  EXPECT_EQ(xReadString("PASS", "REP", ""), "N");
  xWriteString("PASS", "REP", "Y");
  EXPECT_FALSE(xCanRep());
}

TEST_F(SignIn, ThreeWrongPasswordsEndTheProgram) {
  rightsOn();
  users.close();
  int failures = 0;
  ftest::whenModal<TFormSignIn>([&](TFormSignIn* d) {
    d->EditID->setText("boss");
    // The last try is the right password with one letter too many, so a matching beginning is not
    // enough.
    for (const char* p : {"a1", "b2", "Admin1x"}) {
      d->EditPass->setText(p);
      QTest::keyClick(d, Qt::Key_F12);
    }
    failures = d->Failures;
  });
  EXPECT_FALSE(xSignInAtStart());
  EXPECT_EQ(failures, 3);
  EXPECT_EQ(rec.messages, QStringList{xSignInFailedText()});
  EXPECT_FALSE(xSession().signedIn);
  EXPECT_FALSE(xCanAdd());
}

TEST_F(SignIn, UnreadableUserTableStopsTheStart) {
  rightsOn();
  users.close();
  // SetUp made the table under the default password. With another one set it cannot be opened, and
  // the start must be refused with one message, not go on without rights.
  ASSERT_TRUE(xIniWrite(xLogFolder() + "KVUSER.INI", "PASS", "UserTablePass", "wrong"));
  EXPECT_FALSE(xSignInAtStart());
  EXPECT_EQ(rec.messages.size(), 1);
}
