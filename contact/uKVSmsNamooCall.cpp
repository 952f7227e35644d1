/*
 * Runs a window that sends short text messages through a component object held in m_instance.
 * Showing the window loads the account and kept options, makes the component and logs in; closing
 * it stores the options and releases the component. A click on send goes through SendClicked to
 * CheckAndSend, which checks the input and hands over to SendOne for a single number or SendGroup
 * for a list. Both of those use m_instance without testing it, so CheckAndSend has to run its null
 * test first. The amounts on the labels come from RefreshBalance, after a login and again after
 * sending.
 */
#include "uKVSmsNamooCall.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QUrl>
#include <cmath>

#include "MesoraClient.h"
#include "uKVSmsMesora.h"
#include "SmsGatewayRules.h"
#include "SmsMemo.h"
#include "SmsRecipients.h"
#include "SmsSettings.h"
#include "settings/xIniFile.h"
#include "settings/xSettings.h"
#include "shell/xHandOff.h"
#include "sync/xHttpPost.h"
#include "text/xText.h"
#include "text/xYesNo.h"
#include "widgets/xDialogSupport.h"
#include "widgets/xEdit.h"
#include "widgets/xMessage.h"
#include "widgets/xHelpButton.h"

namespace {

QString stringIni() { return xLogFile(QStringLiteral("KVSTRING.INI")); }
const QString kKvSmsNamooCallSection = QStringLiteral("Namoo");
// The partner key the service gave the program; kept as the setting's default.
const QString kDefaultKey = QStringLiteral("3C71D0AF-2E8B-4F96-A1D4-7B20C5E9F318");
// Limits what the box holds, counted in characters. The sending limit is separate: SendText cuts
// at 80 bytes, so the box can hold more than goes out.
constexpr int kMaxChars = 200;

// Zero gives a blank label, which differs from the "0" that showEvent puts there before the
// service has answered.
QString kvSmsNamooCallAmount(int value) {
  return value == 0 ? QString() : xSmsFormatFloat(QStringLiteral("###,###"), value);
}

// Looked up at each use instead of being held in a member, so Login, the home button and the
// success message share one source.
QString web() { return xTrim(xSmsSetting(QStringLiteral("NamooWeb"), QString())); }

}  // namespace

TFormKVSmsNamooCall::TFormKVSmsNamooCall(QWidget* parent) : SmsGatewayWindow(xSmsMesoraSymbols(), parent) {
  setObjectName(QStringLiteral("FormKVSmsNamooCall"));
  setWindowTitle(QStringLiteral(" 문자메시지-나무넷"));
  addInfoBox(QStringLiteral(" 전송정보 "), QStringLiteral("건당금액"));
  CheckBoxDupe = new QCheckBox(QStringLiteral("중복된 번호는 한번만 보냅니다"));
  extraArea()->addWidget(CheckBoxDupe);
  SpeedButtonLogin = addButton(QStringLiteral("로그인"));
  SpeedButtonCashRefer = addButton(QStringLiteral("잔액조회"));
  SpeedButtonPayMent = addButton(QStringLiteral("잔액충전"));
  SpeedButtonResult = addButton(QStringLiteral("전송결과"));
  SpeedButtonHome = addButton(QStringLiteral("고객지원"));
  SpeedButtonHelp = addButton(QStringLiteral("도움말"));
  SpeedButtonSystem = addButton(QStringLiteral("레지스터"));
  // Short messages only.
  RadioButtonMMS->hide();
  StaticTextPic->hide();
  // The Send call of this component takes no subject, so the subject field has no use here.
  xEditHead->setEnabled(false);
  SpeedButtonPack->show();
  // A click asks for the success message; the logins started by showEvent and SendClicked pass
  // false and speak only when something fails.
  connect(SpeedButtonLogin, &QPushButton::clicked, this, [this] { Login(true); });
  connect(SpeedButtonCashRefer, &QPushButton::clicked, this, [this] {
    RefreshBalance();
    Inform(BalanceText());
  });
  // showEvent enables this button from the m_cash setting alone, whether or not a component could
  // be made, so the click must test m_instance itself.
  connect(SpeedButtonPayMent, &QPushButton::clicked, this, [this] {
    if (m_instance) m_instance->OpenChargePage(QStringLiteral("0000"));
  });
  connect(SpeedButtonResult, &QPushButton::clicked, this, [this] {
    if (m_instance) m_instance->OpenResultPage(QStringLiteral("0000"));
  });
  connect(SpeedButtonHome, &QPushButton::clicked, this, [] {
    if (!web().isEmpty()) xOpenUrl(QUrl::fromUserInput(web()));
  });
  xHelpButton(SpeedButtonHelp, [] { xOpenWebPage(QStringLiteral("u_cow122"), QStringLiteral("u")); });
  connect(SpeedButtonSystem, &QPushButton::clicked, this, [this] { registerServer(); });
  // The box takes at most 200 characters.
  connect(MemoMessage, &QPlainTextEdit::textChanged, this, [this] {
    const QString t = MemoMessage->text();
    // Replacing the text can raise textChanged again. The nested run then finds 200 characters,
    // not more, and stops, so the handler cannot loop. A pasted text of 230 characters keeps its
    // first 200.
    if (t.size() > kMaxChars) MemoMessage->setText(t.left(kMaxChars));
  });
  resize(563, 520);
}

QString TFormKVSmsNamooCall::MissingText() {
  return QStringLiteral(
      "프로그램이 설치된 폴더안에 \"NamooSMSCOM.DLL\" 파일이 있어야만 합니다.\r\r프로그램이 설치된 "
      "경로가 한글로 되어있어도 안됩니다. 영문과 숫자로만 경로를 지정하십시오.\r"
      "(문자 전송 모듈의 연결 설정 KVUSER.INI [SMS] NamooLink 이 비어 있습니다)");
}

// The cut comes after xMemoText, so the 80 bytes are measured on the text in its final layout.
// CheckAndSend takes the message from here for single and group sends alike.
QString TFormKVSmsNamooCall::SendText() const { return xCopyBytes(xMemoText(MemoMessage->text(), 16), 1, 80); }

void TFormKVSmsNamooCall::updateCounter() {
  // Measures the same xMemoText result that SendText cuts, but before the cut. A text of 95 shows
  // "95 / 80" in red and only its first 80 bytes are sent; exactly 80 is still black.
  const int n = xStrLength(xMemoText(MemoMessage->text(), 16));
  LabelMessage->setText(QStringLiteral("%1 / 80").arg(n));
  QPalette p = LabelMessage->palette();
  p.setColor(QPalette::WindowText, n <= 80 ? Qt::black : Qt::red);
  LabelMessage->setPalette(p);
}

void TFormKVSmsNamooCall::registerServer() {
  const QString link = xTrim(xSmsSetting(QStringLiteral("NamooLink"), QString()));
  // The question is asked only when a link is already set; without one the registration starts at
  // once. m_instance is not rebuilt here, since only showEvent makes it.
  if (!link.isEmpty() &&
      !Ask(QStringLiteral("NamooSMSCOM - 레지스터에 이미 등록되어있습니다.\r\r클라스가 등록되어있지 않습니다. 라는 "
                          "오류가 나타난 경우라면\r[ 예/Yes ]를 선택하여 등록작업을 다시 하십시오.\r클라스와 관련된 "
                          "오류가 아니라면 이 작업을 다시 할 필요가\r없으며 고객지원실로 문의바랍니다.\r\r위의 "
                          "내용을 무시하고 레지스터 등록작업을 다시 하시겠습니까 ?")))
    return;
  xRegisterServer(xJoinPath(xProgramFolder(), QStringLiteral("NamooSMSCOM.dll")));
}

void TFormKVSmsNamooCall::showEvent(QShowEvent* e) {
  xApplyFormColor(this);
  m_dataRoot = xServerPath();
  // These members must be filled before the Login call further down, which takes the account from
  // them and not from the settings.
  m_user = xTrim(xSmsSetting(QStringLiteral("UserNID"), QStringLiteral("_")));
  m_password = xTrim(xSmsSetting(QStringLiteral("UserNPass"), QStringLiteral("_")));
  m_cash = xTrim(xSmsSetting(QStringLiteral("UserCash"), QStringLiteral("_")));
  SpeedButtonPayMent->setEnabled(xYes(m_cash));
  CheckBoxDupe->setChecked(xYes(xReadString(kKvSmsNamooCallSection, QStringLiteral("UserDupe"), QStringLiteral("N"))));
  CheckBoxSave->setChecked(xYes(xReadString(kKvSmsNamooCallSection, QStringLiteral("UserSave"), QStringLiteral("N"))));
  CheckBoxDown->setChecked(xYes(xReadString(kKvSmsNamooCallSection, QStringLiteral("UserDown"), QStringLiteral("N"))));
  PresetReservation();
  // The kept values come back as they were typed.
  const xIniFile kept(stringIni());
  // Nothing kept yet: an empty sender (not the placeholder "_").
  if (!m_groupList) xEditFrom->setText(kept.value(kKvSmsNamooCallSection, QStringLiteral("SENDFROM"), QString()));
  LabelCost->setText(QStringLiteral("0"));
  LabelCount->setText(QStringLiteral("0"));
  // Stays off until Login succeeds and switches it on again.
  SpeedButtonCashRefer->setEnabled(false);
  // Kept text is restored only into a blank box, so a message that is already there when the
  // window is shown is not overwritten.
  if (CheckBoxSave->isChecked() && xIsBlank(MemoMessage->text())) {
    QStringList lines;
    // Each kept line carries one leading character that mid(1) removes; the default "_" is removed
    // the same way and leaves an empty line. Stored values "/Hello", "/", "/Bye", "/", "/" come
    // back as Hello, an empty line and Bye, because only trailing empty lines are dropped.
    for (int i = 0; i < 5; ++i)
      lines << kept.value(kKvSmsNamooCallSection, QStringLiteral("SENDMESS%1").arg(i), QStringLiteral("_")).mid(1);
    while (!lines.isEmpty() && lines.last().isEmpty()) lines.removeLast();
    MemoMessage->setText(lines.join(QLatin1Char('\n')));
  }
  // Silent while an automatic send is on its way.
  m_auto = m_autoPending;
  // Releases an earlier component before the next one is made. Assigning alone would build the new
  // one while the old one still exists.
  m_instance.reset();
  const QString link = xTrim(xSmsSetting(QStringLiteral("NamooLink"), QString()));
  m_instance = smscom::xMakeNamooSms(link);
  // A missing component is told even before an automatic send.
  if (!m_instance)
    xMessage(MissingText());
  else
    Login(false);
  SmsGatewayWindow::showEvent(e);
}

void TFormKVSmsNamooCall::onClose() {
  xWriteString(kKvSmsNamooCallSection, QStringLiteral("UserDupe"), xYN(CheckBoxDupe->isChecked()));
  xWriteString(kKvSmsNamooCallSection, QStringLiteral("UserSave"), xYN(CheckBoxSave->isChecked()));
  xWriteString(kKvSmsNamooCallSection, QStringLiteral("UserDown"), xYN(CheckBoxDown->isChecked()));
  // With a group as recipient the message is not stored, so the lines kept from an earlier single
  // message survive.
  if (!xSmsIsGroupText(xEditTo->text())) {
    const QStringList lines = xSmsMessageLines(MemoMessage->text());
    // All five keys are written even for a shorter message, which clears lines left from a longer
    // one. Lines after the fifth are not kept. The leading "/" is what showEvent strips.
    for (int i = 0; i < 5; ++i)
      xWriteString(kKvSmsNamooCallSection, QStringLiteral("SENDMESS%1").arg(i),
                   QLatin1Char('/') + (i < lines.size() ? lines[i] : QString()));
  }
  // A window with m_groupList set neither loads nor stores the sender, so the kept number stays as
  // it was.
  if (!m_groupList) xWriteString(kKvSmsNamooCallSection, QStringLiteral("SENDFROM"), xEditFrom->text());
  m_instance.reset();
}

// Returns true only when the service accepts the account. A missing component or an empty user or
// password ends it before m_attempted is set, so the next send tries again.
bool TFormKVSmsNamooCall::Login(bool showSuccess) {
  if (!m_instance) {
    Inform(MissingText());
    return false;
  }
  if (m_user.isEmpty() || m_password.isEmpty()) {
    Inform(
        QStringLiteral("오류 : 아이디/패스워드가 공백이면 안됩니다\r\r{ 환경정보-서버지정 }에서 "
                       "문자서비스(SMS)의 아이디/패스워드를 등록하세요"));
    return false;
  }
  // The titles change before the answer arrives, so a failed login also shows which account was
  // used.
  GroupBoxBase->setTitle(QStringLiteral(" 전송정보 / ") + m_user);
  setWindowTitle(QStringLiteral(" 문자메시지-나무넷") +
                 (web().isEmpty() ? QString() : QStringLiteral(" (") + web() + QLatin1Char(')')));
  // Set before the result is known: it records that a login was tried, not that it worked.
  // SendClicked reads it to decide whether to log in first.
  m_attempted = true;
  const QString reseller = xTrim(xSmsSetting(QStringLiteral("NamooReseller"), QString()));
  const QString key = xTrim(xSmsSetting(QStringLiteral("NamooKey"), kDefaultKey));
  if (m_instance->Login(0, 0, reseller, key, m_user, m_password)) {
    SpeedButtonCashRefer->setEnabled(true);
    RefreshBalance();
    if (showSuccess) Inform(QStringLiteral("\r로그인에 성공하였습니다.\r\r"));
    return true;
  }
  // The code is filled in before the service's text is appended, so a "%1" inside that text is not
  // taken for a placeholder.
  Inform(QStringLiteral("%1:").arg(m_instance->LastErrorCode()) + m_instance->LastErrorText() +
         QStringLiteral("\r\r인터넷에 정상적으로 연결되는지 확인하시고\r{ 환경정보-서버지정 }에서 "
                        "문자서비스(SMS)의 아이디/패스워드를 확인하세요"));
  return false;
}

void TFormKVSmsNamooCall::RefreshBalance() {
  if (!m_instance) return;
  smscom::NamooBalanceResult r;
  // On failure the labels keep the amounts of the last successful query.
  if (!m_instance->Balance(r)) {
    Inform(QStringLiteral("현재 잔액조액가 안됩니다. 잠시후에 다시 시도하십시오.\r\r") + m_instance->LastErrorText());
    return;
  }
  const int price = m_instance->UnitPrice();
  LabelCost->setText(kvSmsNamooCallAmount(r.a + r.b));
  // A price of zero or less skips the division. With r.a 1000, r.b 0 and a price of 30, the
  // quotient 33.3 is rounded to 33.
  LabelCount->setText(kvSmsNamooCallAmount((price > 0 ? int(std::lround(double(r.a) / price)) : 0) + r.b));
  LabelDanga->setText(kvSmsNamooCallAmount(price));
}

void TFormKVSmsNamooCall::SendClicked() {
  xWaitCursor wait;
  // Disabled for the whole run so that a second click cannot start another send while a message is
  // open.
  SpeedButtonSendOK->setEnabled(false);
  if (m_attempted || Login(false)) CheckAndSend();
  SpeedButtonSendOK->setEnabled(true);
}

void TFormKVSmsNamooCall::CheckAndSend() {
  if (!m_instance) {
    Inform(MissingText());
    return;
  }
  // An empty string means send now. Otherwise the digits are joined as date then time: 2031-03-07
  // and 09:30 become 203103070930. The cuts at 8 and 4 drop anything further, such as seconds.
  const QString when = RadioButtonS0->isChecked()
                           ? QString()
                           : xDigitsOnly(xEditDate->text()).left(8) + xDigitsOnly(xEditTime->text()).left(4);
  const QString fromText = xEditFrom->text();
  bool hasDigit = false;
  // One digit is enough to pass; a sender made only of dashes or blanks counts as empty.
  for (const QChar c : fromText) hasDigit = hasDigit || c.isDigit();
  const QString message = SendText();
  if (!hasDigit) {
    Inform(QStringLiteral("오류 : 보낼사람 전화번호가 공백이면 안됩니다"));
    return;
  }
  if (xIsBlank(MemoMessage->text())) {
    Inform(QStringLiteral("오류 : 보낼 메시지가 공백이면 안됩니다"));
    return;
  }
  const QString sender = xDigitsOnly(fromText);
  // Must come before the length check below, because a group text is not a phone number and would
  // be refused there.
  if (xSmsIsGroupText(xEditTo->text())) {
    SendGroup(sender, message, when);
    return;
  }
  const QString receiver = xDigitsOnly(xEditTo->text());
  // Counts digits after separators are removed: 011-234-5678 has ten and passes, 010-123-456 has
  // nine and is refused.
  if (receiver.size() < 10) {
    Inform(QStringLiteral("오류 : 받을사람 전화번호가 올바르지 않습니다"));
    return;
  }
  SendOne(sender, receiver, message, when);
}

// A message from CheckAndSend already fits in 80 bytes and normally goes out in one pass; the loop
// matters for callers that pass longer text. An empty message sends nothing and is reported as a
// failure.
bool TFormKVSmsNamooCall::SendOne(const QString& sender, const QString& receiver, const QString& message,
                                  const QString& when) {
  smscom::NamooSendResult result;
  bool ok = false;
  {
    xWaitCursor wait;
    QString rest = message;
    while (!rest.isEmpty()) {
      const xSplitResult piece = xSplitWidth(rest, 1, 80);
      // Without this stop, a split that takes nothing off the text would repeat forever.
      if (piece.part.isEmpty()) break;
      ok = m_instance->Send(when, receiver, sender, 0, piece.part, 0, result);
      // The rest of a long text is not sent after a failed piece.
      if (!ok) break;
      rest = piece.rest;
    }
  }
  if (ok) {
    // Without the service's web address the sentence names only the home page.
    const QString site = web().trimmed();
    Inform(QStringLiteral("문자메시지 전송을 완료하였습니다.\r\r전송내역은 홈페이지") +
           (site.isEmpty() ? QString() : QStringLiteral("(") + site + QStringLiteral(")")) +
           QStringLiteral("에서 확인이 가능합니다"));
  } else
    Inform(QStringLiteral("******** 전송실패: %1-").arg(result.code) + result.text +
           QStringLiteral(" ****************"));
  // The window closes itself only after a success, so a failed message stays on screen to be
  // corrected or sent again.
  if (CheckBoxDown->isChecked() && ok)
    close();
  else
    RefreshBalance();
  return ok;
}

void TFormKVSmsNamooCall::SendGroup(const QString& sender, const QString& message, const QString& when) {
  const bool skipDupes = CheckBoxDupe->isChecked();
  // sendToEach walks the list and supplies each recipient's copy of the text; the lambda makes one
  // Send call and returns its success, from which the sent and error counts are built.
  const GroupTally t = sendToEach(skipDupes, message, [&](const aSMSItem& item, const QString& copy) {
    smscom::NamooSendResult result;
    return m_instance->Send(when, xDigitsOnly(item.Phone), sender, 0, copy, 0, result);
  });
  // Duplicates are reported as left out only when the option was on; otherwise they were not
  // skipped and the figure is zero.
  Inform(xSmsGroupSummary(QStringLiteral("문자메시지 전송을 완료하였습니다"), t.sent, skipDupes ? m_list.DupCount : 0,
                          t.errors));
  RefreshBalance();
}

#include "moc_uKVSmsNamooCall.cpp"
