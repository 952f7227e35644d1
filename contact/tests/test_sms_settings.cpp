// The SMS settings window: what it shows, what Esc stores, the usage report.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QCheckBox>
#include <QElapsedTimer>
#include <QFile>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QUrl>

#include "foundation/tests/FoundationTestSupport.h"
#include "testsupport/HttpTestServer.h"
#include "settings/xSettings.h"
#include "shell/xHandOff.h"
#include "sync/xBackgroundPosts.h"
#include "sync/xHttpPost.h"
#include "uKVSmsHelp.h"
#include "widgets/xEdit.h"

using testsupport::HttpReply;
using testsupport::HttpTestServer;

namespace {

QString ini(const QString& key) { return xIniRead(xLogFile("KVUSER.INI"), "SMS", key, "<none>"); }
void setIni(const QString& key, const QString& value) { xIniWrite(xLogFile("KVUSER.INI"), "SMS", key, value); }

class SmsHelpTest : public ::testing::Test {
 protected:
  void SetUp() override {
    xEnsureLogFolder();
    // Web pages are recorded in opened instead of being shown. The lambda holds this fixture, so
    // TearDown has to replace it before the fixture is destroyed.
    xSetUrlOpener([this](const QUrl& u) {
      opened << u.toString();
      return true;
    });
  }
  void TearDown() override {
    // No report outlives its test: what the program's end does.
    xBackgroundPosts::program().stop();
    // Checked after the stop above, which must have ended even a report still waiting for its
    // host.
    EXPECT_EQ(SmsSettings::ReportsRunning(), 0);
    xSetUrlOpener({});
    // The timeouts are shared by the whole process, and some tests set them very short or very
    // long.
    xSetHttpPostTimeouts(saved);
  }
  // Shows the window, lets `edit` change it, closes it with Esc.
  template <typename Edit>
  void showAndEscape(Edit edit) {
    // The window is destroyed when this helper returns, so a report started by Esc has to get
    // along without it.
    TFormKVSmsHelp w;
    w.show();
    edit(w);
    QTest::keyClick(&w, Qt::Key_Escape);
    EXPECT_FALSE(w.isVisible());
  }
  QStringList opened;
  // Read when the fixture is constructed, before a test can change the timeouts.
  xHttpTimeouts saved = xHttpPostTimeouts();
};

}  // namespace

// Starts without stored values, so it fixes both the defaults and the rule that Esc writes keys
// nobody touched. An id or password not set is stored as "_".
TEST_F(SmsHelpTest, DefaultsShownAndEscStoresEveryKey) {
  TFormKVSmsHelp w;
  w.show();
  EXPECT_EQ(w.Radio[0]->text(), QStringLiteral("1. 슈어엠 "));
  EXPECT_TRUE(w.Radio[0]->isChecked());
  EXPECT_EQ(w.IdEdit[4]->text(), "_");
  EXPECT_EQ(w.xEditUserTele->text(), "0");
  EXPECT_FALSE(w.CheckBoxOKTele->isChecked());
  EXPECT_FALSE(w.CheckBoxAnsw->isChecked());
  EXPECT_TRUE(w.CheckBoxDupe->isChecked());
  for (TxEdit* p : w.PassEdit) EXPECT_EQ(p->echoMode(), QLineEdit::Password);
  QTest::keyClick(&w, Qt::Key_Escape);
  EXPECT_EQ(ini("SMS"), "1");
  for (const char* k : {"UserSID", "UserSPass", "UserMID", "UserMPass", "UserNID", "UserNPass", "User4ID", "User4Pass",
                        "User5ID", "User5Pass"})
    EXPECT_EQ(ini(k), "_") << k;
  EXPECT_EQ(ini("UserTele"), "0");
  EXPECT_EQ(ini("OKTele"), "N");
  EXPECT_EQ(ini("ANSW"), "N");
  EXPECT_EQ(ini("DUPE"), "Y");
  EXPECT_EQ(ini("UserCash"), "N");
  struct stat st {};
  ASSERT_EQ(::stat(QFile::encodeName(xLogFile("KVUSER.INI")).constData(), &st), 0);
  // Readable and writable by the owner alone, since the file holds passwords. The mask removes the
  // file type bits.
  EXPECT_EQ(st.st_mode & 0777, 0600u);
}

TEST_F(SmsHelpTest, StoredValuesComeBackAndRowsMapToTheirNumbers) {
  // Screen order 1..5 stores 1, 4, 2, 3, 5.
  const char* values[5] = {"1", "4", "2", "3", "5"};
  // Each pass stores one row and the next window loads it again, so the ids of earlier rows must
  // survive later saves. Row 1, for example, stores SMS=4 and its id under User4ID, which still
  // reads "id1" after the last pass.
  for (int row = 0; row < 5; ++row) {
    showAndEscape([&](TFormKVSmsHelp& w) {
      w.Radio[row]->setChecked(true);
      w.IdEdit[row]->setText(QString("id%1").arg(row));
      w.PassEdit[row]->setText("Pw");
      w.CheckBoxAnsw->setChecked(true);
      w.CheckBoxDupe->setChecked(false);
    });
    EXPECT_EQ(ini("SMS"), values[row]);
  }
  EXPECT_EQ(ini("User4ID"), "id1");
  EXPECT_EQ(ini("UserMID"), "id2");
  EXPECT_EQ(ini("UserNID"), "id3");
  EXPECT_EQ(ini("User5Pass"), "Pw");
  TFormKVSmsHelp w;
  w.show();
  EXPECT_TRUE(w.Radio[4]->isChecked());
  EXPECT_EQ(w.IdEdit[4]->text(), "id4");
  EXPECT_TRUE(w.CheckBoxAnsw->isChecked());
  EXPECT_FALSE(w.CheckBoxDupe->isChecked());
}

// Only an exact capital Y survives a save; a small y or any other value turns into N.
TEST_F(SmsHelpTest, UserCashStaysYesOtherwiseNo) {
  for (auto [before, after] : std::vector<std::pair<QString, QString>>{{"Y", "Y"}, {"y", "N"}, {"X", "N"}}) {
    setIni("UserCash", before);
    showAndEscape([](TFormKVSmsHelp&) {});
    EXPECT_EQ(ini("UserCash"), after) << before.toStdString();
  }
}

TEST_F(SmsHelpTest, UsageReportBytes) {
  HttpTestServer s;
  s.answer("/call/csprogram/csMemCall.asp", HttpReply::ok("ok"));
  setIni("REPORTHOST", QString::fromStdString(s.baseUrl()));
  showAndEscape([](TFormKVSmsHelp& w) {
    w.Radio[4]->setChecked(true);
    w.IdEdit[4]->setText(" shop&1 ");
  });
  // The report is sent in the background, so the request list may be used only once the request
  // has arrived.
  ASSERT_TRUE(s.waitForRequests(1, 5000));
  const auto r = s.requests().front();
  EXPECT_EQ(r.method, "POST");
  EXPECT_EQ(r.path, "/call/csprogram/csMemCall.asp");
  // The fifth row has the number 5, and " shop&1 " is trimmed and then encoded, so the ampersand
  // cannot split the form field. The settings file, checked last, gets the trimmed id without the
  // encoding.
  EXPECT_EQ(r.body, "MODE=GUEST&MSMSIS=5&MSMSID=shop%261");
  EXPECT_EQ(r.header("Content-Type"), "application/x-www-form-urlencoded");
  EXPECT_EQ(r.header("User-Agent"),
            "Mozilla/4.0 (compatible; MSIE 6.0; Windows NT 5.0; .NET CLR 2.0.50727; .NET CLR 1.1.4322)");
  EXPECT_EQ(ini("User5ID"), "shop&1");
}

TEST_F(SmsHelpTest, NoReportWithoutIdOrHost) {
  HttpTestServer s;
  // An empty id of the chosen account.
  setIni("REPORTHOST", QString::fromStdString(s.baseUrl()));
  showAndEscape([](TFormKVSmsHelp& w) {
    w.Radio[4]->setChecked(true);
    w.IdEdit[4]->setText("  ");
    // Another row has an id, but only the chosen account's id counts for the report.
    w.IdEdit[0]->setText("other");
  });
  // No host (the default).
  setIni("REPORTHOST", "");
  showAndEscape([](TFormKVSmsHelp& w) {
    w.Radio[4]->setChecked(true);
    w.IdEdit[4]->setText("shop1");
  });
  EXPECT_FALSE(s.waitForRequests(1, 500));
  // A missing host stops the report but not the saving.
  EXPECT_EQ(ini("User5ID"), "shop1");
}

TEST_F(SmsHelpTest, SilentReportHostDoesNotHoldTheWindow) {
  HttpTestServer s;
  s.setDefault(HttpReply::silence());
  xSetHttpPostTimeouts({2000, 3000});
  setIni("REPORTHOST", QString::fromStdString(s.baseUrl()));
  QElapsedTimer clock;
  clock.start();
  showAndEscape([](TFormKVSmsHelp& w) {
    w.Radio[4]->setChecked(true);
    w.IdEdit[4]->setText("shop1");
  });
  // Below both timeouts set above, so a window that waited for the reply would exceed it.
  EXPECT_LT(clock.elapsed(), 1000);
  EXPECT_TRUE(s.waitForRequests(1, 2000));
}

// The program closing while a report waits for a silent host gives the
// report up and keeps nothing running; a host that drops the connection
// ends its report the same way, and the next report goes out as before.
TEST_F(SmsHelpTest, AReportOnItsWayIsGivenUpWhenTheProgramCloses) {
  HttpTestServer s;
  s.setDefault(HttpReply::silence());
  // So long that the report cannot simply time out during the test; only stop() can end it.
  xSetHttpPostTimeouts({600000, 600000});
  setIni("REPORTHOST", QString::fromStdString(s.baseUrl()));
  const auto report = [this] {
    showAndEscape([](TFormKVSmsHelp& w) {
      w.Radio[4]->setChecked(true);
      w.IdEdit[4]->setText("shop1");
    });
  };
  report();
  // Makes sure the report has reached the silent host before the stop, so a request under way is
  // what gets cancelled.
  ASSERT_TRUE(s.waitForRequests(1, 120000));
  EXPECT_EQ(SmsSettings::ReportsRunning(), 1);
  xBackgroundPosts::program().stop();
  EXPECT_EQ(SmsSettings::ReportsRunning(), 0);

  s.setDefault(HttpReply::close());
  // The server's count runs on, hence two requests here and three below. It also shows that
  // reports can still be sent after stop().
  report();
  ASSERT_TRUE(s.waitForRequests(2, 120000));
  // No stop() this time: the dropped connection alone has to bring the count back to zero.
  EXPECT_TRUE(QTest::qWaitFor([] { return SmsSettings::ReportsRunning() == 0; }, 120000));

  s.setDefault(HttpReply::ok("ok"));
  report();
  ASSERT_TRUE(s.waitForRequests(3, 120000));
  EXPECT_EQ(s.requests().back().body, "MODE=GUEST&MSMSIS=5&MSMSID=shop1");
}

TEST_F(SmsHelpTest, SignUpPagesHelpAndF3) {
  setIni("SuremWeb", "http://surem.example.com/");
  // Help is on once the support site is set (off with a tip without it).
  xIniWrite(xLogFile("KVUSER.INI"), "SUPPORT", "SiteAddress", "http://help.example.com");
  TFormKVSmsHelp w;
  w.show();
  EXPECT_TRUE(w.SignUp[0]->isEnabled());
  EXPECT_FALSE(w.SignUp[1]->isEnabled());  // MSoftHost not set
  EXPECT_FALSE(w.SignUp[2]->isEnabled());
  EXPECT_FALSE(w.SignUp[3]->isEnabled());
  EXPECT_FALSE(w.SignUp[4]->isEnabled());
  // F3 turns on the third sign-up button, which then opens a different page of the same site than
  // the first one does.
  QTest::keyClick(&w, Qt::Key_F3);
  EXPECT_TRUE(w.SignUp[2]->isEnabled());
  w.SignUp[0]->click();
  w.SignUp[2]->click();
  EXPECT_EQ(opened, QStringList({"http://surem.example.com/client/tolvenco/regist.asp",
                                 "http://surem.example.com/client/tolvenco1/regist.asp"}));
  opened.clear();
  QTest::keyClick(&w, Qt::Key_F1);
  EXPECT_EQ(opened, QStringList({xWebPageUrl("u_cow194", "u").toString()}));
  // Nothing is written by the sign-up buttons or help.
  EXPECT_EQ(ini("SMS"), "<none>");
}
