// User accounts: password hashes, the enciphered table with its 30 slots and
// the users dialog (no password ever shown, blank keeps the hash, row 1 the
// administrator, blank ID stops the account, no save without SUP).
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <deque>

#include "tests/FoundationTestSupport.h"
#include "testsupport/ForkedChild.h"
#include "testsupport/TestHome.h"
#include "users/uKVPass21.h"
#include "widgets/xEdit.h"
#include "settings/xIniFile.h"
#include "widgets/xMessageSeam.h"
#include "session/xRights.h"
#include "session/xSession.h"
#include "settings/xSettings.h"

namespace {

class KVPass : public ::testing::Test {
 protected:
  void SetUp() override {
    xClearSession();
    root = xServerPath();
    QDir().mkpath(root);
  }
  void TearDown() override { xClearSession(); }
  tUserRec row(uint32_t n) {
    xDataSet ds;
    xOpenUserTable(root, ds);
    tUserRec r;
    ds.table().goTo(n);
    r.name = ds.fieldText("USERNAME");
    r.id = ds.fieldText("USERID");
    r.pass = ds.fieldText("USERPASS");
    r.add = ds.fieldText("USERADD");
    r.sup = ds.fieldText("USERSUP");
    r.ena = ds.fieldText("USERENA");
    return r;
  }
  uint32_t rows() {
    xDataSet ds;
    xOpenUserTable(root, ds);
    return ds.table().recCount();
  }
  void rightsOn() {
    QDir().mkpath(root + "/LOG");
    xIniWrite(root + "/LOG/KVUSER.INI", "PASS", "PassNoUse", "N");
  }

  ftest::RecordingMessages rec;
  QString root;
};

}  // namespace

TEST(PasswordHash, SaltedCaseFoldedAndNeverThePassword) {
  const QString h1 = xHashPassword("Secret7"), h2 = xHashPassword("Secret7");
  EXPECT_NE(h1, h2);  // salted
  EXPECT_TRUE(xIsPasswordHash(h1));
  EXPECT_FALSE(h1.contains("Secret7", Qt::CaseInsensitive));
  EXPECT_LE(h1.size(), 120);  // fits USERPASS
  struct Case {
    const char* typed;
    bool ok;
  } cases[] = {{"Secret7", true}, {"SECRET7", true}, {"secret7", true}, {"Secret8", false}, {"", false}};
  for (const Case& c : cases) EXPECT_EQ(xVerifyPassword(c.typed, h1), c.ok) << c.typed;
  // Plain passwords of the older program; blank never matches.
  EXPECT_TRUE(xVerifyPassword("abc1", "ABC1"));
  EXPECT_FALSE(xVerifyPassword("abc", "ABC1"));
  EXPECT_FALSE(xVerifyPassword("", ""));
  // A damaged hash text matches nothing.
  QString bad = h1;
  bad[bad.size() - 3] = bad[bad.size() - 3] == 'A' ? 'B' : 'A';
  EXPECT_FALSE(xVerifyPassword("Secret7", bad));
  EXPECT_FALSE(xVerifyPassword("Secret7", "PBKDF2$SHA256$x$$"));
}

TEST(PasswordHash, LoginTexts) {
  struct Case {
    const char* text;
    bool ok;
  } cases[] = {{"admin", true}, {"A1b2C3d4E5f6G7", true}, {"A1b2C3d4E5f6G7H", false},
               {"", false},     {"관리자", false},        {"a b", false},
               {"a-1", false}};
  for (const Case& c : cases) EXPECT_EQ(xIsValidLogin(c.text), c.ok) << c.text;
}

TEST_F(KVPass, TableIsEncipheredWithThePasswordSetting) {
  {
    xDataSet ds;
    xOpenUserTable(root, ds);
    tUserRecs recs = xLoadUsers(ds);
    recs[1].id = "KIM";
    xSaveUsers(ds, recs);
  }
  xDataSet plain;
  plain.setDatabaseName(root);
  plain.setTableName("KVPASS21.DBF");
  EXPECT_THROW(plain.open(), xbase::Error);
  EXPECT_EQ(xUserTablePassword(), "70593162");

  // Another password in the setting: the existing table no longer opens.
  xEnsureLogFolder();
  ASSERT_TRUE(xIniWrite(xLogFolder() + "KVUSER.INI", "PASS", "UserTablePass", "other"));
  xDataSet ds;
  EXPECT_THROW(xOpenUserTable(root, ds), xbase::Error);
}

TEST_F(KVPass, LoadFillsThirtySlotsAndSaveGrowsTheTable) {
  {
    xDataSet ds;
    xOpenUserTable(root, ds);
    // Three rows as an older program left them: rights partly blank.
    for (const char* id : {"BOSS", "LEE", ""})
      ftest::appendRow(ds, {{"USERID", id}, {"USERNAME", "n"}, {"USERREP", "불가"}, {"USERENA", "사용"}});
    const tUserRecs r = xLoadUsers(ds);
    EXPECT_EQ(r[0].name, "전산관리자");
    EXPECT_EQ(r[0].rep, "가능");
    EXPECT_EQ(r[0].sup, "가능");
    EXPECT_EQ(r[1].add, "가능");  // blank right: allowed
    EXPECT_EQ(r[1].rep, "불가");
    EXPECT_EQ(r[1].sup, "불가");  // blank administrator right: denied
    EXPECT_EQ(r[1].ena, "사용");
    EXPECT_EQ(r[3].add, "불가");  // slots beyond the table
    EXPECT_EQ(r[3].ena, "중지");
    EXPECT_EQ(r[29].sup, "불가");
    xSaveUsers(ds, r);
  }
  EXPECT_EQ(rows(), 30u);
  EXPECT_EQ(row(1).name, "전산관리자");
  EXPECT_EQ(row(1).sup, "가능");
  EXPECT_EQ(row(2).ena, "사용");
  EXPECT_EQ(row(3).ena, "중지");  // blank ID
}

TEST_F(KVPass, DialogNeverShowsPasswordsAndBlankKeepsTheHash) {
  {
    TFormKVPass21 d;
    d.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&d));
    EXPECT_TRUE(d.ButtonSave->isEnabled());  // rights off: everyone may
    EXPECT_EQ(d.EditName[0]->text(), "전산관리자");
    EXPECT_TRUE(d.EditName[0]->isReadOnly());
    d.EditID[0]->setText("boss");
    d.EditPass[0]->setText("Admin1");
    d.EditName[1]->setText("이영희");
    d.EditID[1]->setText("lee");
    d.EditPass[1]->setText("pw22");
    // Clicks toggle the rights of row 2 and colour them; row 1 stays.
    QTest::mouseClick(d.Rights[1][0], Qt::LeftButton);
    EXPECT_EQ(d.Rights[1][0]->text(), "가능");
    EXPECT_TRUE(d.Rights[1][0]->styleSheet().contains("blue"));
    QTest::mouseClick(d.Rights[1][7], Qt::LeftButton);
    EXPECT_EQ(d.Rights[1][7]->text(), "사용");
    QTest::mouseClick(d.Rights[0][0], Qt::LeftButton);
    EXPECT_EQ(d.Rights[0][0]->text(), "가능");
    d.EditID[4]->setText("");  // row 5 left blank
    d.CheckPassNoUse->setChecked(false);
    QTest::keyClick(&d, Qt::Key_F12);
    EXPECT_EQ(d.result(), QDialog::Accepted);
  }
  const QString adminHash = row(1).pass, leeHash = row(2).pass;
  EXPECT_TRUE(xVerifyPassword("admin1", adminHash));
  EXPECT_TRUE(xVerifyPassword("PW22", leeHash));
  EXPECT_EQ(row(2).add, "가능");
  EXPECT_EQ(row(5).ena, "중지");
  EXPECT_EQ(xIniRead(root + "/LOG/KVUSER.INI", "PASS", "PassNoUse", ""), "N");
  EXPECT_EQ(xIniRead(root + "/LOG/KVUSER.INI", "PASS", "SeekLogOk", ""), "N");

  // Signed in as the administrator, open again: no password is shown, and
  // a save with blank password fields keeps both hashes.
  xSessionInfo s;
  s.signedIn = s.canSup = true;
  xSetSession(s);
  {
    TFormKVPass21 d;
    d.show();
    for (TxEdit* e : d.EditPass) EXPECT_TRUE(e->text().isEmpty());
    // A stored password shows as a hint in its empty field; the note says
    // that an empty field keeps it.
    EXPECT_FALSE(d.EditPass[0]->placeholderText().isEmpty());
    EXPECT_FALSE(d.EditPass[1]->placeholderText().isEmpty());
    EXPECT_TRUE(d.EditPass[2]->placeholderText().isEmpty());
    EXPECT_TRUE(d.LabelKeepPass->text().contains("유지"));
    EXPECT_EQ(d.EditID[1]->text(), "lee");
    d.EditID[1]->setText("");  // a cleared ID stops the account
    EXPECT_TRUE(d.Save());
  }
  EXPECT_EQ(row(1).pass, adminHash);
  EXPECT_EQ(row(2).pass, leeHash);
  EXPECT_EQ(row(2).ena, "중지");
  EXPECT_EQ(row(1).ena, "사용");
}

TEST_F(KVPass, SaveRefusedWithoutTheAdministratorRight) {
  rightsOn();
  xSessionInfo s;
  s.signedIn = true;
  s.canAdd = s.canRep = s.canDel = true;  // no SUP
  xSetSession(s);
  TFormKVPass21 d;
  d.show();
  EXPECT_FALSE(d.ButtonSave->isEnabled());
  d.EditID[1]->setText("intruder");
  d.EditPass[1]->setText("x1");
  EXPECT_FALSE(d.Save());
  EXPECT_EQ(rec.messages, QStringList{xNoAdminMessageText()});
  EXPECT_EQ(rows(), 0u);
}

TEST_F(KVPass, RightsOnNeedAnAdministratorWhoCanSignIn) {
  TFormKVPass21 d;
  d.show();
  d.CheckPassNoUse->setChecked(false);
  d.EditID[0]->setText("boss");  // but no password stored or typed
  EXPECT_FALSE(d.Save());
  EXPECT_EQ(rec.messages,
            QStringList{"전산관리자 아이디와 패스워드를 생략하면 로그인기능이 정상적으로 동작하지 않습니다."});
  d.EditPass[0]->setText("한글");
  EXPECT_FALSE(d.Save());
  EXPECT_EQ(rec.messages.size(), 2);
  EXPECT_EQ(rows(), 0u);
  EXPECT_TRUE(xPassNoUse());
}

namespace {

// The users as a first save leaves them: row 2 "lee", row 3 "kim" without
// the add right.
void storeTwoUsers() {
  xDataSet ds;
  xOpenUserTable(xServerPath(), ds);
  tUserRecs r = xLoadUsers(ds);
  r[1].name = "이영희";
  r[1].id = "lee";
  r[1].ena = "사용";
  r[2].name = "김철수";
  r[2].id = "kim";
  r[2].ena = "사용";
  r[2].add = "불가";
  xSaveUsers(ds, r);
}

}  // namespace

// The users dialog holds the rows as it loaded them while another PC's users
// dialog gives user 3 the add right before F12: asked about, naming the row
// and the right; kept, nothing is written (KVPASS21.DBF byte for byte as the
// other PC left it) and the typing stays; loaded again, row 3 shows the other
// PC's right while the rest of the typing stays and saves with the next F12;
// written over, the screen's rows are stored.
TEST_F(KVPass, AUserChangedElsewhereIsNeverWrittenUnasked) {
  const struct {
    const char* name;
    std::deque<bool> answers;
    bool closed;
    const char* shownAdd;   // row 3's add right on the screen afterwards
    const char* storedAdd;  // and in its row
  } cases[] = {
      {"kept", {false, false}, false, "불가", "가능"},
      {"loaded again", {false, true}, false, "가능", "가능"},
      {"written over", {true}, true, "불가", "불가"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    for (const QString& f : QDir(root).entryList({"KVPASS21.*"}, QDir::Files)) QFile::remove(root + "/" + f);
    storeTwoUsers();
    TFormKVPass21 d;
    d.show();
    ASSERT_EQ(d.Rights[2][0]->text(), "불가");
    d.EditName[1]->setText("이영희2");
    {
      odtest::ForkedChild other([](int ready) {
        {
          xDataSet ds;
          xOpenUserTable(xServerPath(), ds);
          tUserRecs r = xLoadUsers(ds);
          r[2].add = "가능";
          xSaveUsers(ds, r);
        }  // closed before the test goes on
        odtest::ForkedChild::say(ready, "y");
        return 0;
      });
      ASSERT_EQ(other.read(1), "y");
    }
    const QByteArray before = ftest::readFile(root + "/KVPASS21.DBF");
    rec.restart(c.answers);
    QTest::keyClick(&d, Qt::Key_F12);
    EXPECT_TRUE(rec.firstShown("다른 컴퓨터에서 바뀐 사용자 3번 김철수입니다 (입력권한)."));
    EXPECT_EQ(d.result() == QDialog::Accepted, c.closed);
    EXPECT_EQ(d.EditName[1]->text(), "이영희2");
    EXPECT_EQ(d.Rights[2][0]->text(), c.shownAdd);
    if (!c.closed) {
      EXPECT_EQ(ftest::readFile(root + "/KVPASS21.DBF"), before);
      EXPECT_EQ(row(2).name, "이영희");
      // The next F12: loaded again, it saves unasked; kept, it asks again.
      const bool reloaded = c.answers.back();
      rec.restart(c.answers);
      QTest::keyClick(&d, Qt::Key_F12);
      EXPECT_TRUE(rec.firstShown(reloaded ? "" : "다른 컴퓨터에서 바뀐 사용자 3번"));
      EXPECT_EQ(d.result() == QDialog::Accepted, reloaded);
    }
    EXPECT_EQ(row(3).add, c.storedAdd);
    EXPECT_EQ(row(3).id, "kim");
    EXPECT_EQ(row(2).name, c.closed || c.answers.back() ? "이영희2" : "이영희");
  }
}

// The dialog opens on a table no save has filled yet (its slots have no
// rows) while another PC's users dialog registers user 2 before F12: asked
// about, naming the slot and the user; kept, nothing is written and the
// next F12 asks again; loaded again, slot 2 shows the other PC's user while
// the rest of the typing stays; written over, the screen's rows are stored.
TEST_F(KVPass, AUserRegisteredElsewhereInASlotFoundEmptyIsNeverWrittenUnasked) {
  const struct {
    const char* name;
    std::deque<bool> answers;
    bool closed;
    const char* shownName;   // slot 2's name on the screen afterwards
    const char* storedName;  // and in its row
  } cases[] = {
      {"kept", {false, false}, false, "이영희", "김철수"},
      {"loaded again", {false, true}, false, "김철수", "김철수"},
      {"written over", {true}, true, "이영희", "이영희"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    for (const QString& f : QDir(root).entryList({"KVPASS21.*"}, QDir::Files)) QFile::remove(root + "/" + f);
    TFormKVPass21 d;
    d.show();
    ASSERT_EQ(rows(), 0u);
    d.EditName[1]->setText("이영희");
    d.EditName[2]->setText("박민수");
    {
      odtest::ForkedChild other([](int ready) {
        {
          xDataSet ds;
          xOpenUserTable(xServerPath(), ds);
          tUserRecs r = xLoadUsers(ds);
          r[1].name = "김철수";
          r[1].id = "kim";
          r[1].ena = "사용";
          xSaveUsers(ds, r);
        }  // closed before the test goes on
        odtest::ForkedChild::say(ready, "y");
        return 0;
      });
      ASSERT_EQ(other.read(1), "y");
    }
    const QByteArray before = ftest::readFile(root + "/KVPASS21.DBF");
    rec.restart(c.answers);
    QTest::keyClick(&d, Qt::Key_F12);
    EXPECT_TRUE(rec.firstShown("다른 컴퓨터에서 만든 사용자 2번 김철수입니다 (사용자명, 아이디"));
    EXPECT_EQ(d.result() == QDialog::Accepted, c.closed);
    EXPECT_EQ(d.EditName[1]->text(), c.shownName);
    EXPECT_EQ(d.EditName[2]->text(), "박민수");
    if (!c.closed) {
      EXPECT_EQ(ftest::readFile(root + "/KVPASS21.DBF"), before);
      // The next F12: loaded again, it saves unasked; kept, it asks again.
      const bool reloaded = c.answers.back();
      rec.restart(c.answers);
      QTest::keyClick(&d, Qt::Key_F12);
      EXPECT_TRUE(rec.firstShown(reloaded ? "" : "다른 컴퓨터에서 만든 사용자 2번"));
      EXPECT_EQ(d.result() == QDialog::Accepted, reloaded);
    }
    EXPECT_EQ(row(2).name, c.storedName);
    EXPECT_EQ(row(3).name, c.closed || c.answers.back() ? "박민수" : "");
  }
}
