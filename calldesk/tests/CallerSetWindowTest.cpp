// The settings window: its boxes over the settings files, the test panels
// of the telecom service and the internet-phone lines against a local peer,
// the line events, and what OK does to the running call-log window.
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QAbstractItemView>
#include <QComboBox>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QJsonArray>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include "CallDeskFixture.h"
#include "CallerSetPanels.h"
#include "CallerSettings.h"
#include "testsupport/PtyDevice.h"
#include "testsupport/QtWait.h"
#include "testsupport/TelephonyPeer.h"
#include "TelephonyRules.h"
#include "settings/xIniFile.h"
#include "foundation/tests/FoundationTestSupport.h"
#include "settings/xPorts.h"
#include "settings/xSettings.h"
#include "text/xClock.h"
#include "uKVCallerMain.h"
#include "uKVCallerPortSet.h"
#include "uKVCallerSet.h"
#include "uMainCallDesk.h"
#include "widgets/xEdit.h"
#include "widgets/xMessageSeam.h"

using namespace cdtest;

namespace {

using CallerSetSaid = ftest::RecordingMessages;

QString caller(const char* key) {
  return xIniRead(xCallerIniPath(), QStringLiteral("SET"), QString::fromLatin1(key), QStringLiteral("<none>"));
}
// The same default for KVUSER.INI, where the account and line settings live, apart from the [SET]
// section that caller() reads.
QString user(const char* section, const char* key) {
  return xIniRead(xLogFile(QStringLiteral("KVUSER.INI")), QString::fromLatin1(section), QString::fromLatin1(key),
                  QStringLiteral("<none>"));
}
// A file that cannot be opened gives the same empty result as an empty file.
QByteArray fileBytes(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Runs `inside` on the modal dialog that `open` shows, once it is up.
template <typename Dialog>
void onModal(const std::function<void()>& open, const std::function<void(Dialog&)>& inside) {
  // `open` blocks in the dialog's own event loop, so the work is queued first and fires inside
  // that loop. `inside` has to close the dialog, or `open` does not return. `ran` catches the case
  // where no dialog came up; the ASSERT leaves only the lambda, not the test.
  bool ran = false;
  QTimer::singleShot(0, [&] {
    auto* d = qobject_cast<Dialog*>(QApplication::activeModalWidget());
    ASSERT_NE(d, nullptr);
    ran = true;
    inside(*d);
  });
  open();
  EXPECT_TRUE(ran);
}

// Answers lineLogin with true, whatever the account; the outcome of a log-in is then sent by the
// test as a loginResult event.
std::unique_ptr<odtest::TelephonyPeerThread> lgPeer() {
  return odtest::startTelephonyPeer(
      [](const QJsonObject& r) -> QJsonValue {
        if (r.value("op").toString() == QLatin1String("lineLogin")) return true;
        return QJsonValue(QJsonValue::Undefined);
      },
      QStringLiteral("lg.sock"));
}

// ---- the line events without a window ------------------------------------------------

TEST(CallerSetPanels, LineEvents) {
  // The fields after `text` are the state expected once the event has been applied to a line that
  // was already ringing.
  struct Case {
    const char* what;
    const char* event;  // "L" log-in result, "R" ring, "C" channel list, "O" channel out
    QString text;
    bool loggedIn, ringing, connected;
    QString message, extension, other, dialFlag;
  };
  // Ringing starts as true to show which events clear it: the channel list and channel out do, a
  // log-in result does not. A ring leaves it set.
  TLGCen before;
  before.Ringing = true;
  const QString ext = QStringLiteral("LINE_EXTEN:");
  // Items are split at "|" and matched by the name at their start. In DOMAIN:MSG:skip or
  // CHANNEL:CALLERID:999 the inner name must not count, so the real MSG and CALLERID items after
  // them win. Caller numbers come out with dashes: 01011112222 becomes 010-1111-2222.
  const Case cases[] = {
      {"log-in", "L", "STATUS:1|" + ext + "201|CALLERID:07012345678|MSG:ok", true, true, false,
       QStringLiteral("로그인 성공함 전화번호(07012345678)  내선번호(201)"), "201", "", ""},
      {"no account", "L", "STATUS:-1|MSG:x", false, true, false, QStringLiteral("로그인 실패함 ( 계정없음 )"), "", "",
       ""},
      {"password", "L", "STATUS:-2", false, true, false, QStringLiteral("로그인 실패함 ( 패스워드 오류 )"), "", "", ""},
      {"other status", "L", "STATUS:0|DOMAIN:MSG:skip|MSG:서버 점검", false, true, false,
       QStringLiteral("로그인 실패함 ( 서버 점검 )"), "", "", ""},
      {"no status", "L", "MSG:none", false, true, false, QStringLiteral("로그인 실패함 ( none )"), "", "", ""},
      {"ring in", "R", "ISDIAL:0|CHANNEL:CALLERID:999|CALLERID:01011112222", false, true, false, "", "",
       "010-1111-2222", "0"},
      {"ring out", "R", "ISDIAL:1|UNIQUEID:CALLERID:5|CALLERID:01033334444", false, true, false, "", "",
       "010-3333-4444", "1"},
      {"channel", "C", "CHANNELLIST|CHANNEL1:x|CALLER1ID:01055556666|CALLER2ID:0", false, false, true, "", "",
       "010-5555-6666", ""},
      {"channel out", "O", "", false, false, false, "", "", "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case works on its own copy, so no event sees the result of the one before.
    TLGCen l = before;
    switch (c.event[0]) {
      case 'L':
        xApplyLoginResult(l, c.text);
        break;
      case 'R':
        xApplyRing(l, c.text);
        break;
      case 'C':
        xApplyChannelList(l, c.text);
        break;
      default:
        xApplyChannelOut(l);
    }
    EXPECT_EQ(l.LoggedIn, c.loggedIn);
    EXPECT_EQ(l.Ringing, c.ringing);
    EXPECT_EQ(l.Connected, c.connected);
    EXPECT_EQ(l.Message, c.message);
    EXPECT_EQ(l.Extension, c.extension);
    EXPECT_EQ(l.OtherNumber, c.other);
    EXPECT_EQ(l.DialFlag, c.dialFlag);
  }
  // Only the first 19 items count.
  QStringList items(19, QStringLiteral("X:1"));
  // Nineteen fillers push STATUS to the twentieth place, where it is not read. Below, STATUS:1 in
  // the nineteenth place is read and the twentieth is ignored again.
  EXPECT_EQ(xParseLineLoginResult(items.join('|') + "|STATUS:1").status, QString());
  items[18] = QStringLiteral("STATUS:1");
  EXPECT_EQ(xParseLineLoginResult(items.join('|') + "|STATUS:2").status, QStringLiteral("1"));
}

// The six arguments are the on/off mark, the kind, the cleaned target, the start and two that stay
// empty. Switching off ("해제") drops target and start even when they are given.
TEST(CallerSetPanels, ForwardArguments) {
  const QStringList off = {"0", "", "", "", "", ""};
  EXPECT_EQ(xForwardArguments("해제", "010-1", "2026121409"), off);
  EXPECT_EQ(xForwardArguments("해제", "", ""), off);
  // Blanks and dashes leave the target, so "010-9999 8888" becomes 01099998888. The start is
  // passed on as typed, as the "x" in the next case shows.
  EXPECT_EQ(xForwardArguments("무조건", "010-9999 8888", "2026121409"),
            QStringList({"1", "0", "01099998888", "2026121409", "", ""}));
  EXPECT_EQ(xForwardArguments("동시링", "0212345678", "x"), QStringList({"1", "3", "0212345678", "x", "", ""}));
  // A target of only blanks and dashes is empty after cleaning, and switching on without a target
  // gives no argument list at all.
  EXPECT_FALSE(xForwardArguments("무응답", " - ", "2026121409"));
  // The start is year, month, day and hour. Minutes are cut, not rounded: 07:59 stays hour 07.
  EXPECT_EQ(xForwardStartNow(QDateTime(QDate(2026, 1, 2), QTime(7, 59))), QStringLiteral("2026010207"));
}

// ---- the window over the files ---------------------------------------------------------

TEST(CallerSetWindow, BoxesShowNormalisedValuesAndOkWritesThem) {
  // These values conflict or lie outside the choices. Model 3 checks no button, LINIS 10 falls
  // back to six rows and SCRIS 3 to the standard width. Of the exclusive pairs TopOn beats SCRON,
  // and OKCALL beats BIGON.
  setCaller("CIDIS", "3");
  setCaller("LINIS", "10");
  setCaller("SCRIS", "3");
  setCaller("SCRON", "Y");
  setCaller("TopOn", "Y");
  setCaller("BIGON", "Y");
  setCaller("OKCALL", "Y");
  setCaller("MYCALL", "010-1234-5678");
  setCaller("CIDN23", "주방");
  TFormKVCallerSet w;
  for (QRadioButton* m : w.Models) EXPECT_FALSE(m->isChecked());
  EXPECT_TRUE(w.Rows6->isChecked());
  EXPECT_EQ(w.Rows6->text(), QStringLiteral(" 6개"));
  EXPECT_TRUE(w.ScrStandard->isChecked());
  EXPECT_TRUE(w.Flags["TopOn"]->isChecked());
  EXPECT_FALSE(w.Flags["SCRON"]->isChecked());
  EXPECT_TRUE(w.Flags["OKCALL"]->isChecked());
  EXPECT_FALSE(w.Flags["BIGON"]->isChecked());
  EXPECT_EQ(w.Texts["MYCALL"]->text(), QStringLiteral("010-1234-5678"));
  EXPECT_EQ(w.Texts["CIDN23"]->text(), QStringLiteral("주방"));
  EXPECT_EQ(w.Texts["CIDN11"]->text(), QStringLiteral("회선1x1"));
  EXPECT_EQ(w.PageControl->count(), 9);
  EXPECT_EQ(w.PageControl->tabText(5), QStringLiteral(" 6.인터넷전화(070) "));
  EXPECT_EQ(w.PageControl->currentIndex(), 0);
  // Ticking acts on the other side of an interlock.
  w.Flags["SCRON"]->setChecked(true);
  EXPECT_FALSE(w.Flags["TopOn"]->isChecked());
  w.Flags["BIGON"]->setChecked(true);
  EXPECT_TRUE(w.Flags["OKCALL"]->isChecked());  // only OKCALL unticks BIGON
  // setChecked signals only a change, so the box has to be unticked before ticking it can act on
  // BIGON.
  w.Flags["OKCALL"]->setChecked(false);
  w.Flags["OKCALL"]->setChecked(true);
  EXPECT_FALSE(w.Flags["BIGON"]->isChecked());
  // The port map: COM2 gets a device of its own, COM3 goes back to its default.
  xSetPortDevice("COM3", "/dev/ttyUSB3");
  // The first window was never accepted, so its ticks are in no file. This one starts again from
  // the stored values plus the new COM3 device.
  TFormKVCallerSet w2;
  EXPECT_EQ(w2.PortDevices[0]->text(), xDefaultPortDevice("COM1"));
  EXPECT_EQ(w2.PortDevices[2]->text(), QStringLiteral("/dev/ttyUSB3"));
  // PortDevices counts from 0, so index 1 is COM2.
  w2.PortDevices[1]->setText("/dev/ttyACM0");
  w2.PortDevices[2]->setText(xDefaultPortDevice("COM3"));
  w2.Models["8"]->setChecked(true);
  w2.Rows10->setChecked(true);
  w2.ScrNarrow->setChecked(true);
  w2.Texts["FLDNA"]->setText("단골");
  w2.show();
  // F12 is the key for OK. The window writes its files while handling it, so they can be read
  // straight afterwards.
  QTest::keyClick(&w2, Qt::Key_F12);
  EXPECT_EQ(w2.result(), QDialog::Accepted);
  EXPECT_EQ(xPortDevice("COM2"), QStringLiteral("/dev/ttyACM0"));
  EXPECT_EQ(xPortDevice("COM3"), xDefaultPortDevice("COM3"));
  EXPECT_EQ(caller("CIDIS"), QStringLiteral("8"));
  // The ten-row choice is stored as 11, not 10. That is why the 10 set at the start was no valid
  // choice.
  EXPECT_EQ(caller("LINIS"), QStringLiteral("11"));
  EXPECT_EQ(caller("SCRIS"), QStringLiteral("2"));
  // SCRON and BIGON were stored as Y. Saving writes the values the boxes showed after the
  // interlocks, so both turn to N without being touched.
  EXPECT_EQ(caller("SCRON"), QStringLiteral("N"));
  EXPECT_EQ(caller("BIGON"), QStringLiteral("N"));
  EXPECT_EQ(caller("FLDNA"), QStringLiteral("단골"));
  EXPECT_EQ(caller("CIDN23"), QStringLiteral("주방"));
  // A stored model outside the list is saved empty.
  setCaller("CIDIS", "3");
  TFormKVCallerSet w3;
  w3.show();
  QTest::keyClick(&w3, Qt::Key_F12);
  EXPECT_EQ(caller("CIDIS"), QString());
}

// maxLength is compared with a byte count here, since these boxes limit the CP949 size of their
// text rather than its characters.
TEST(CallerSetWindow, ByteLimitsAndRefusedText) {
  TFormKVCallerSet w;
  struct Case {
    TxEdit* box;
    int bytes;
  };
  const Case cases[] = {{w.Texts["MYCALL"], 14},   {w.Texts["CIDN11"], 14}, {w.Texts["CIDN55"], 14},
                        {w.Texts["FLDNA"], 8},     {w.Texts["FLDNB"], 8},   {w.Lines[0].number, 14},
                        {w.Lines[8].password, 14}, {w.Lines[4].target, 14}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.box->objectName().toStdString() + " " + std::to_string(c.bytes));
    EXPECT_EQ(c.box->maxLength(), c.bytes);
  }
  // Five Korean syllables are ten bytes: the 8-byte box keeps four.
  w.show();
  w.Texts["FLDNB"]->setFocus();
  w.Texts["FLDNB"]->clear();
  // Each syllable goes in as a key event of its own, because the limit under test is the one
  // applied while typing; setText would take another way in.
  for (QChar c : QStringLiteral("가나다라마"))
    QTest::sendKeyEvent(QTest::Click, w.Texts["FLDNB"], Qt::Key_unknown, QString(c), Qt::NoModifier);
  EXPECT_EQ(w.Texts["FLDNB"]->text(), QStringLiteral("가나다라"));
  CallerSetSaid said;
  w.Texts["MYCALL"]->setText("010");
  w.Texts["MYCALL"]->setFocus();
  // End puts the cursor behind 010, so an accepted paste would be seen as an addition.
  QTest::keyClick(w.Texts["MYCALL"], Qt::Key_End);
  // A dash and an emoji that CP949 cannot hold. One such character refuses the whole paste: the
  // dash is not inserted either, and one message appears. The 14-byte limit plays no part, as 010
  // and a dash are only four bytes.
  QGuiApplication::clipboard()->setText(QString::fromUtf8("-\xF0\x9F\x98\x80"));
  QTest::keyClick(w.Texts["MYCALL"], Qt::Key_V, Qt::ControlModifier);
  EXPECT_EQ(w.Texts["MYCALL"]->text(), QStringLiteral("010"));
  EXPECT_EQ(said.texts.size(), 1);
}

// Cancel has two sides. The [SET] values stay as they were byte for byte, while the account and
// line values in KVUSER.INI are written all the same.
TEST(CallerSetWindow, CancelKeepsSetAndWritesTheAccounts) {
  setCaller("MEMON", "N");
  // Taken after MEMON is stored and before the window exists, so anything written on opening would
  // show up as well.
  const QByteArray set = fileBytes(xCallerIniPath());
  TFormKVCallerSet w;
  // No [QN] yet: the boxes hold "_".
  EXPECT_EQ(w.xEditQNID->text(), QStringLiteral("_"));
  EXPECT_EQ(w.xEditQNPW->text(), QStringLiteral("_"));
  w.Flags["MEMON"]->setChecked(true);
  w.CheckBoxTarnOK->setChecked(true);
  w.xEditQNID->setText("shop7");
  w.xEditQNPW->setText("Pw-7secret");
  w.Lines[3].use->setChecked(true);
  w.Lines[3].number->setText("070-8888-1111");
  w.Lines[3].password->setText("LinePw-44");
  w.Lines[3].target->setText("010-2");
  // The kind is stored by its place in the list: index 2 is saved as FW04=2 and shown as "무응답"
  // when the window opens again.
  w.Lines[3].kind->setCurrentIndex(2);
  w.ComboLine->setCurrentIndex(3);
  // F3 shows the passwords, F4 hides them.
  w.show();
  QTest::keyClick(&w, Qt::Key_F3);
  EXPECT_EQ(w.xEditQNPW->echoMode(), QLineEdit::Normal);
  EXPECT_EQ(w.Lines[8].password->echoMode(), QLineEdit::Normal);
  // The window takes F4 before a list box that has the focus.
  w.PageControl->setCurrentIndex(5);
  w.Lines[2].kind->setFocus();
  // F4 normally opens the list of a combo box. The window has to catch the key first: the
  // passwords are hidden and the list stays shut.
  QTest::keyClick(w.Lines[2].kind, Qt::Key_F4);
  EXPECT_EQ(w.xEditQNPW->echoMode(), QLineEdit::Password);
  EXPECT_FALSE(w.Lines[2].kind->view()->isVisible());
  EXPECT_EQ(w.Lines[0].password->echoMode(), QLineEdit::Password);
  QTest::keyClick(&w, Qt::Key_Escape);
  EXPECT_EQ(w.result(), QDialog::Rejected);
  EXPECT_EQ(fileBytes(xCallerIniPath()), set);
  EXPECT_EQ(user("QN", "UserOK"), QStringLiteral("Y"));
  // The account is stored scrambled, so it is compared after unscrambling.
  EXPECT_EQ(xUnscrambleAccount(user("QN", "UserID")), QStringLiteral("shop7"));
  EXPECT_EQ(xUnscrambleAccount(user("QN", "UserPW")), QStringLiteral("Pw-7secret"));
  // Keys count from 01 while the Lines index counts from 0, so Lines[3] writes US04. LINE keeps
  // the index itself, so "회선04" is stored as 3.
  EXPECT_EQ(user("LGCEN", "US04"), QStringLiteral("Y"));
  EXPECT_EQ(user("LGCEN", "LINE"), QStringLiteral("3"));
  EXPECT_EQ(user("LGCEN", "FT04"), QStringLiteral("010-2"));
  EXPECT_EQ(user("LGCEN", "FW04"), QStringLiteral("2"));
  EXPECT_EQ(user("LGCEN", "FD01"), QStringLiteral("_"));
  // The file holds accounts, so group and others get neither read nor write access.
  const QFile::Permissions perms = QFile::permissions(xLogFile("KVUSER.INI"));
  EXPECT_TRUE(perms.testFlags(QFile::ReadOwner | QFile::WriteOwner));
  EXPECT_FALSE(perms & (QFile::ReadGroup | QFile::WriteGroup | QFile::ReadOther | QFile::WriteOther));
  // No typed password in clear in any file of the program folder.
  QDirIterator it(QString::fromStdString(odtest::home()), QDir::Files, QDirIterator::Subdirectories);
  // Walks all files below the program folder, since a password could also end up in a log or a
  // second settings file.
  while (it.hasNext()) {
    const QByteArray bytes = fileBytes(it.next());
    EXPECT_FALSE(bytes.contains("Pw-7secret")) << it.filePath().toStdString();
    EXPECT_FALSE(bytes.contains("LinePw-44")) << it.filePath().toStdString();
  }
  // The next opening shows what was written.
  TFormKVCallerSet again;
  EXPECT_EQ(again.xEditQNPW->text(), QStringLiteral("Pw-7secret"));
  EXPECT_EQ(again.Lines[3].number->text(), QStringLiteral("070-8888-1111"));
  EXPECT_EQ(again.Lines[3].kind->currentText(), QStringLiteral("무응답"));
  EXPECT_EQ(again.ComboLine->currentText(), QStringLiteral("회선04"));
}

// ---- the telecom panel against the peer --------------------------------------------------

TEST(CallerSetWindow, TelecomPanel) {
  // The peer's handler holds a reference to this variable, which lets each case change the next
  // answer. It is declared before the peer and so outlives it.
  int code = 200;
  auto peer = odtest::startTelephonyPeer([&code](const QJsonObject& r) -> QJsonValue {
    const QString op = r.value("op").toString();
    if (op == QLatin1String("login")) return code;
    if (op == QLatin1String("signup")) return 200;
    return QJsonValue(QJsonValue::Undefined);
  });
  // The link and the account must be in the file before the window is built, as its boxes are
  // filled from there.
  userIni("QN", "Link", peer->name());
  userIni("QN", "UserID", xScrambleAccount("shop1"));
  userIni("QN", "UserPW", xScrambleAccount("secret"));
  TFormKVCallerSet w;
  EXPECT_TRUE(w.LabelConnectTarn->text().isEmpty());
  EXPECT_TRUE(w.ButtonQnLogin->isEnabled());
  EXPECT_FALSE(w.ButtonQnLogout->isEnabled());
  EXPECT_FALSE(w.ButtonQnAccount->isEnabled());
  EXPECT_FALSE(w.ButtonQnForce->isEnabled());
  OD_WAIT_TRUE(peer->received("logout"));  // opening logs the panel out

  // Pairs the code the peer answers to a log-in request with the label it must produce. 406 has no
  // text of its own and gets the general failure one.
  struct Case {
    int code;
    const char* label;
  };
  const Case cases[] = {{200, "서버로 요청성공함"},
                        {301, "다른 위치에서 로그인"},
                        {401, "미등록 아이디로 로그인"},
                        {402, "비밀번호 오류횟수 초과(5회 제한)"},
                        {403, "임시비밀번호 로그인"},
                        {404, "임시비밀번호 설정"},
                        {405, "비밀번호 오류"},
                        {407, "접속 IP 오류"},
                        {408, "미등록 PC"},
                        {500, "기타(https/http 요청실패)"},
                        {502, "협정 만료일이 지났음"},
                        {503, "인증키 유효기간이 지났음"},
                        {504, "인증키 비활성"},
                        {505, "인증키 타입이 틀릴 경우"},
                        {406, "기타 요청 실패"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    code = c.code;
    // The click returns with the answer already applied, so the label is checked without waiting.
    // Only the events further down need OD_WAIT.
    w.ButtonQnLogin->click();
    EXPECT_EQ(w.LabelConnectTarn->text(), QString::fromUtf8(c.label));
    // Force is offered for 301 alone, the answer for an account in use at another place.
    EXPECT_EQ(w.ButtonQnForce->isEnabled(), c.code == 301);
    // A disabled button ignores click(). It is enabled by hand so that the panel can be logged out
    // after an answer of any kind.
    w.ButtonQnLogout->setEnabled(true);
    w.ButtonQnLogout->click();
  }
  const QList<QJsonObject> logins = peer->requests("login");
  // One request per click; the empty-box check below uses the same count to show that nothing more
  // was sent.
  ASSERT_EQ(logins.size(), int(std::size(cases)));
  EXPECT_EQ(logins[0].value("kind").toInt(), 1);
  EXPECT_EQ(logins[0].value("key").toString(), xDefaultQnAuthKey());
  EXPECT_EQ(logins[0].value("user").toString(), QStringLiteral("shop1"));
  EXPECT_EQ(logins[0].value("password").toString(), QStringLiteral("secret"));

  // An empty box: the label says so and nothing is sent.
  w.xEditQNPW->clear();
  w.ButtonQnLogin->click();
  EXPECT_EQ(w.LabelConnectTarn->text(), QStringLiteral("로그인에 필요한 정보가 충분치 않습니다."));
  EXPECT_EQ(peer->requests("login").size(), int(std::size(cases)));
  w.xEditQNPW->setText("secret");

  // Events.
  peer->event({{"event", "connect"}, {"result", 1}});
  OD_WAIT_EQ(w.LabelConnectTarn->text(), QStringLiteral("서버 접속 성공"));
  peer->event({{"event", "connect"}, {"result", 0}});
  OD_WAIT_EQ(w.LabelConnectTarn->text(), QStringLiteral("서버 접속 중"));
  // An accepted request is not yet a log-in for the window: this event makes qnLoggedIn() true and
  // swaps the buttons.
  peer->event({{"event", "login"}, {"result", 200}});
  OD_WAIT_TRUE(w.qnLoggedIn());
  EXPECT_FALSE(w.ButtonQnLogin->isEnabled());
  EXPECT_TRUE(w.ButtonQnLogout->isEnabled());
  EXPECT_TRUE(w.ButtonQnAccount->isEnabled());
  // Event results have meanings of their own. 401 here is a forced log-out because of the key,
  // while 401 as an answer to a log-in meant an unknown user.
  peer->event({{"event", "login"}, {"result", 400}});
  OD_WAIT_EQ(w.LabelConnectTarn->text(), QStringLiteral("다른곳에서 로그인함"));
  EXPECT_TRUE(w.ButtonQnForce->isEnabled());
  EXPECT_FALSE(w.qnLoggedIn());
  w.ButtonQnForce->click();  // enabled, and does nothing
  peer->event({{"event", "login"}, {"result", 401}});
  OD_WAIT_EQ(w.LabelConnectTarn->text(), QStringLiteral("인증키 차단으로 인한 강제 로그아웃"));
  peer->event({{"event", "login"}, {"result", 300}});
  OD_WAIT_EQ(w.LabelConnectTarn->text(), QStringLiteral("로그아웃"));
  // Log-out restores the buttons.
  w.ButtonQnLogout->click();
  EXPECT_TRUE(w.ButtonQnLogin->isEnabled());
  EXPECT_FALSE(w.ButtonQnLogout->isEnabled());
  EXPECT_FALSE(w.ButtonQnAccount->isEnabled());
  EXPECT_FALSE(w.ButtonQnForce->isEnabled());
  w.ButtonQnSignUp->click();
  EXPECT_EQ(peer->requests("signup").value(0).value("key").toString(), xDefaultQnAuthKey());

  // Closing after a successful log-in event logs the control out.
  peer->event({{"event", "login"}, {"result", 200}});
  OD_WAIT_TRUE(w.qnLoggedIn());
  w.ButtonQnAccount->click();
  OD_WAIT_TRUE(peer->received("account"));
  // Earlier steps have sent log-outs too, so the check is on one more than now. Waiting for the
  // account request first gives those earlier ones time to be counted.
  const int logouts = peer->requests("logout").size();
  w.reject();
  OD_WAIT_EQ(peer->requests("logout").size(), logouts + 1);
}

// ---- the line panel against the peer -------------------------------------------------------

TEST(CallerSetWindow, LinePanel) {
  auto peer = lgPeer();
  userIni("LGCEN", "Link", peer->name());
  // Stops the clock at 09:41, so an empty forwarding start must become 2026121409.
  xFixedClock clock(QDateTime(QDate(2026, 12, 14), QTime(9, 41)));
  CallerSetSaid said;
  TFormKVCallerSet w;
  EXPECT_EQ(w.Lines[1].use->text(), QStringLiteral("회선02"));
  EXPECT_FALSE(w.ButtonForward->isEnabled());
  EXPECT_FALSE(w.ButtonDial->isEnabled());
  EXPECT_TRUE(w.ButtonLgLogin->isEnabled());
  EXPECT_FALSE(w.ButtonLgLogout->isEnabled());
  // Nothing in use: log-in sends nothing and keeps the panel logged out.
  w.ButtonLgLogin->click();
  EXPECT_FALSE(w.linesLoggedIn());

  for (int i : {0, 1}) {
    w.Lines[i].use->setChecked(true);
    // Blanks and dashes are removed from the number, and blanks inside the password as well: " pw
    // 1 " is sent as pw1. The boxes keep what was typed.
    w.Lines[i].number->setText(i == 0 ? "070-1111 2222" : "070-1234-5678");
    w.Lines[i].password->setText(" pw 1 ");
  }
  w.ButtonLgLogin->click();
  // True as soon as the requests were accepted, before any line has reported its result.
  EXPECT_TRUE(w.linesLoggedIn());
  EXPECT_FALSE(w.ButtonLgLogin->isEnabled());
  EXPECT_TRUE(w.ButtonLgLogout->isEnabled());
  const QList<QJsonObject> logins = peer->requests("lineLogin");
  ASSERT_EQ(logins.size(), 2);
  EXPECT_EQ(logins[0].value("line").toString(), QStringLiteral("01"));
  EXPECT_EQ(logins[0].value("user").toString(), QStringLiteral("07011112222"));
  EXPECT_EQ(logins[0].value("password").toString(), QStringLiteral("pw1"));
  EXPECT_EQ(logins[1].value("user").toString(), QStringLiteral("07012345678"));
  EXPECT_EQ(logins[1].value("extra").toString(), QString());

  // `line` is the two-digit number counted from 01, so an event for "02" shows up in w.Lines[1].
  auto lineEvent = [&](const char* name, const char* line, const QString& text) {
    peer->event({{"event", name}, {"line", line}, {"text", text}});
  };
  lineEvent("loginResult", "02", "STATUS:1|LINE_EXTEN:202|CALLERID:07012345678");
  OD_WAIT_EQ(w.Lines[1].use->text(), QStringLiteral("성공02"));
  EXPECT_EQ(w.Lines[1].use->toolTip(), QStringLiteral("로그인 성공함 전화번호(07012345678)  내선번호(202)"));
  EXPECT_EQ(w.Lines[1].extension->text(), QStringLiteral("202"));
  EXPECT_EQ(w.Lines[0].use->text(), QStringLiteral("실패01"));
  EXPECT_TRUE(w.ButtonForward->isEnabled());
  EXPECT_TRUE(w.ButtonDial->isEnabled());
  EXPECT_TRUE(w.ButtonPickUp->isEnabled());
  lineEvent("loginResult", "01", "STATUS:-2");
  OD_WAIT_EQ(w.Lines[0].use->toolTip(), QStringLiteral("로그인 실패함 ( 패스워드 오류 )"));
  lineEvent("loginResult", "01", "STATUS:1|LINE_EXTEN:201|CALLERID:07011112222");
  OD_WAIT_EQ(w.Lines[0].use->text(), QStringLiteral("성공01"));

  // A ring: "거부" rejects, "발신" does nothing.
  EXPECT_FALSE(w.Lines[1].reject->isEnabled());
  // ISDIAL decides what the button is: 0 is an incoming call that can be rejected, 1 an outgoing
  // one that only shows "발신".
  lineEvent("ring", "02", "ISDIAL:0|CALLERID:01011112222");
  OD_WAIT_TRUE(w.Lines[1].reject->isEnabled());
  EXPECT_EQ(w.Lines[1].reject->text(), QStringLiteral("거부"));
  EXPECT_EQ(w.Lines[1].other->text(), QStringLiteral("010-1111-2222"));
  w.Lines[1].reject->click();
  OD_WAIT_EQ(peer->requests("reject").size(), 1);
  EXPECT_EQ(peer->requests("reject")[0].value("line").toString(), QStringLiteral("02"));
  lineEvent("ring", "02", "ISDIAL:1|CALLERID:01011112222");
  OD_WAIT_EQ(w.Lines[1].reject->text(), QStringLiteral("발신"));
  w.Lines[1].reject->click();

  // Connected on line 01: hold and record act and change at the next refresh.
  lineEvent("channelList", "01", "CALLER1ID:01055556666");
  OD_WAIT_TRUE(w.Lines[0].hold->isEnabled());
  EXPECT_EQ(w.Lines[0].other->text(), QStringLiteral("010-5555-6666"));
  EXPECT_EQ(w.Lines[0].hold->text(), QStringLiteral("보류"));
  w.Lines[0].hold->click();
  w.Lines[0].record->click();
  // Called directly so that the new captions appear now. The same two buttons then send the
  // opposite requests, release and recordStop.
  w.RefreshPhoneLines();
  EXPECT_EQ(w.Lines[0].hold->text(), QStringLiteral("해제"));
  EXPECT_EQ(w.Lines[0].record->text(), QStringLiteral("종료"));
  w.Lines[0].hold->click();
  w.Lines[0].record->click();
  // recordStop is the last of the four requests, so once it has arrived the others can be counted
  // without waiting.
  OD_WAIT_EQ(peer->requests("recordStop").size(), 1);
  EXPECT_EQ(peer->requests("hold").size(), 1);
  EXPECT_EQ(peer->requests("release").size(), 1);
  EXPECT_EQ(peer->requests("recordStart").size(), 1);
  // Line 02's hold button has no action.
  lineEvent("channelList", "02", "CALLER1ID:0212345678");
  OD_WAIT_TRUE(w.Lines[1].hold->isEnabled());
  w.Lines[1].hold->click();
  lineEvent("channelOut", "01", "");
  OD_WAIT_TRUE(!w.Lines[0].hold->isEnabled());

  // Dialling and picking up on the line this PC uses.
  w.ComboLine->setCurrentIndex(1);
  w.EditCallTo->setText("010-3333 4444");
  w.ButtonDial->click();
  // The first entry names no line and sends an empty extension. "회선01" sends 201, the extension
  // which that line reported in its log-in result.
  w.ComboPickUp->setCurrentIndex(0);
  w.ButtonPickUp->click();
  w.ComboPickUp->setCurrentText(QStringLiteral("회선01"));
  w.ButtonPickUp->click();
  OD_WAIT_EQ(peer->requests("pickup").size(), 2);
  EXPECT_EQ(peer->requests("dial")[0].value("line").toString(), QStringLiteral("02"));
  EXPECT_EQ(peer->requests("dial")[0].value("number").toString(), QStringLiteral("01033334444"));
  EXPECT_EQ(peer->requests("pickup")[0].value("extension").toString(), QString());
  EXPECT_EQ(peer->requests("pickup")[1].value("extension").toString(), QStringLiteral("201"));
  EXPECT_EQ(peer->requests("pickup")[1].value("line").toString(), QStringLiteral("02"));
  EXPECT_EQ(peer->requests("hold").size(), 1);

  // Forwarding: line 01 with an empty start, line 02 without a target.
  w.Lines[0].kind->setCurrentText(QStringLiteral("무조건"));
  w.Lines[0].target->setText("010-9999-8888");
  w.Lines[0].start->clear();
  w.Lines[1].kind->setCurrentText(QStringLiteral("무응답"));
  w.Lines[1].target->clear();
  w.Lines[1].start->setText("2026121500");
  w.Lines[2].target->setText("0101");  // not logged in
  w.Lines[2].kind->setCurrentText(QStringLiteral("무조건"));
  w.ButtonForward->click();
  EXPECT_EQ(w.Lines[0].start->text(), QStringLiteral("2026121409"));
  EXPECT_EQ(w.Lines[2].start->text(), QStringLiteral("_"));  // as stored: not logged in
  EXPECT_EQ(said.texts, QStringList{QStringLiteral("착신전환 처리되었습니다")});
  OD_WAIT_EQ(peer->requests("forward").size(), 1);
  EXPECT_EQ(peer->requests("forward")[0].value("line").toString(), QStringLiteral("01"));
  EXPECT_EQ(peer->requests("forward")[0].value("arguments").toArray().toVariantList(),
            QVariantList({"1", "0", "01099998888", "2026121409", "", ""}));
  w.Lines[1].kind->setCurrentText(QStringLiteral("해제"));
  w.Lines[0].target->clear();
  w.ButtonForward->click();
  OD_WAIT_EQ(peer->requests("forward").size(), 2);
  EXPECT_EQ(peer->requests("forward")[1].value("line").toString(), QStringLiteral("02"));
  EXPECT_EQ(peer->requests("forward")[1].value("arguments").toArray().toVariantList(),
            QVariantList({"0", "", "", "", "", ""}));
  EXPECT_EQ(said.texts.size(), 2);

  // Log-out: both lines, the buttons back.
  w.ButtonLgLogout->click();
  OD_WAIT_EQ(peer->requests("lineLogout").size(), 2);
  EXPECT_FALSE(w.linesLoggedIn());
  EXPECT_TRUE(w.ButtonLgLogin->isEnabled());
  EXPECT_EQ(w.Lines[1].use->text(), QStringLiteral("실패02"));
  EXPECT_FALSE(w.ButtonForward->isEnabled());
  // Closing logs out whatever is in use again; the start box typed is saved.
  w.reject();
  OD_WAIT_EQ(peer->requests("lineLogout").size(), 4);
  // Saved although the window was cancelled, as with the other line values. It is the start that
  // the forwarding step filled in, not a typed one.
  EXPECT_EQ(user("LGCEN", "FD01"), QStringLiteral("2026121409"));
}

// ---- from the call-log window ------------------------------------------------------------

TEST(CallerSetWindow, OkRestartsThePortsCancelChangesNothing) {
  prepareRoot();
  odtest::PtyDevice dev;
  // While the test waits for bytes, Qt's event loop goes on, so the program's own end of the port
  // can work in the same thread.
  dev.pause = [](int ms) { QTest::qWait(ms); };
  xSetPortDevice(QStringLiteral("COM1"), QString::fromStdString(dev.slavePath()));
  // Model and port must be stored before the main window is built, since the call-log window opens
  // its ports from them.
  setCaller("CIDIS", "7");
  setCaller("CIDP1", "Y");
  TFormMainCallDesk form;
  form.show();
  TFormKVCallerMain* log = form.callLog();
  OD_WAIT_TRUE(log->serial().isOpen(1));
  // These three bytes arrive when the port is opened, so below they serve as the sign of a
  // reopening.
  EXPECT_EQ(dev.readFor(1000, 3), "SME");
  QPushButton* set = log->buttons(QStringLiteral("Set")).value(0);
  ASSERT_TRUE(set && set->isEnabled());

  // Cancel: nothing in the running program changes.
  onModal<TFormKVCallerSet>([&] { set->click(); },
                            [](TFormKVCallerSet& d) {
                              d.Flags["MEMON"]->setChecked(true);
                              QTest::keyClick(&d, Qt::Key_Escape);
                            });
  EXPECT_FALSE(log->settings().flag(QStringLiteral("MEMON")));
  // isOpen alone would miss a quick close and reopen; the silence on the device shows that the
  // port was left alone.
  EXPECT_EQ(dev.readFor(200), "");
  EXPECT_TRUE(log->serial().isOpen(1));

  // OK: the settings are read again and the port reopens.
  onModal<TFormKVCallerSet>([&] { set->click(); },
                            [](TFormKVCallerSet& d) {
                              d.Flags["MEMON"]->setChecked(true);
                              QTest::keyClick(&d, Qt::Key_F12);
                            });
  EXPECT_TRUE(log->settings().flag(QStringLiteral("MEMON")));
  EXPECT_TRUE(log->serial().isOpen(1));
  // The second "SME" proves the restart, as the port counts as open before and after it.
  EXPECT_EQ(dev.readFor(1000, 3), "SME");
}

TEST(CallerSetWindow, Screenshots) {
  setCaller("CIDIS", "7");
  TFormKVCallerSet w;
  w.show();
  QTest::qWait(20);
  const QString dir = QString::fromStdString(odtest::artefactDir());
  for (int i = 0; i < w.PageControl->count(); ++i) {
    w.PageControl->setCurrentIndex(i);
    // Lets the page just chosen be laid out and painted before it is grabbed.
    QTest::qWait(10);
    EXPECT_TRUE(w.grab().save(dir + QStringLiteral("/calldesk-settings-%1.png").arg(i + 1)));
  }
  // "회선정보추가(20회선)" opens the line names; cancelled, it writes nothing.
  w.PageControl->setCurrentIndex(3);
  // The line-names window is modal as well: the picture, the edit and the Escape all have to
  // happen inside the callback.
  onModal<TFormKVCallerPortSet>([&] { w.ButtonLineNames->click(); },
                                [&](TFormKVCallerPortSet& d) {
                                  QTest::qWait(10);
                                  EXPECT_TRUE(d.grab().save(dir + QStringLiteral("/calldesk-linenames.png")));
                                  d.Edits[0]->setText("배달");
                                  QTest::keyClick(&d, Qt::Key_Escape);
                                });
  EXPECT_EQ(caller("CIDx06"), QStringLiteral("<none>"));
}

}  // namespace
