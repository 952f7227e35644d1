/*
 * Runs a window that sends SMS and MMS through two component objects for one of two accounts.
 * Showing the window makes the components, logs in and reads the balance; the login also reads the
 * confirm and duplicate options that later sends follow. A click on send passes through
 * SendClicked and CheckAndSend to SendOne or SendGroup, and both use sendPieces for SMS and a
 * single call for MMS. The service calls answer with a number, where 1 means success. The user,
 * m_ref, balance and price are shared by all these steps, so a login has to come before a balance
 * query or a send.
 */
#include "uKVSmsSuremCall.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QThread>
#include <QUrl>
#include <cmath>

#include "MesoraClient.h"
#include "SmsGatewayRules.h"
#include "SmsMemo.h"
#include "SmsRecipients.h"
#include "SmsSettings.h"
#include "SuremRules.h"
#include "settings/xIniFile.h"
#include "settings/xSettings.h"
#include "shell/xHandOff.h"
#include "sync/xHttpPost.h"
#include "text/xText.h"
#include "text/xYesNo.h"
#include "widgets/xDialogSupport.h"
#include "widgets/xEdit.h"
#include "widgets/xProgress.h"
#include "widgets/xHelpButton.h"
#include "widgets/xMessage.h"

namespace {

const QStringList kSymbols = {"☎", "☏", "→", "※", "★", "☆", "●", "○", "◆", "◇", "▲", "△",
                              "◀", "◁", "▶", "▷", "♣", "♧", "♡", "♥", "◎", "♪", "♬", "◈"};
const QString kKvSmsSuremCallStringSection = QStringLiteral("SureM");
const QString kSmsServer = QStringLiteral("SMSCall.DLL");
const QString kMmsServer = QStringLiteral("MMSCall.DLL");

// "###,###" trimmed; zero shows as an empty label.
QString kvSmsSuremCallAmount(int value) {
  return value == 0 ? QString() : xSmsFormatFloat(QStringLiteral("###,###"), value);
}

// A little over a second, letting window messages run.
void pauseBetweenPieces() {
  QElapsedTimer t;
  t.start();
  // Leaves only once more than 1000 ms have passed. Handling events keeps the window painted and
  // responsive, and the short sleep keeps the loop from using a whole processor core.
  while (t.elapsed() <= 1000) {
    // User input is handled here too, so clicks can arrive in the middle of a send. SendClicked
    // keeps its button disabled for that reason.
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    QThread::msleep(10);
  }
}

}  // namespace

TFormKVSmsSuremCall::TFormKVSmsSuremCall(QWidget* parent) : SmsGatewayWindow(kSymbols, parent) {
  setObjectName(QStringLiteral("FormKVSmsSuremCall"));
  setWindowTitle(QStringLiteral(" 문자메시지-슈어엠"));
  // The subject is cut to 90 bytes when sent, not while typed.
  xEditHead->setMaxLength(32767);
  addInfoBox(QStringLiteral(" 전송정보 "), QStringLiteral("건당금액"));
  addServiceButtons();
  SpeedButtonSystem = addButton(QStringLiteral("레지스터등록"));
  SpeedButtonPack->show();
  // The address is built at the click, so it follows the account and user of that moment.
  // fromEncoded is used because PageUrl has already percent-encoded the user name.
  auto open = [this](const char* which) {
    const QString url = PageUrl(QLatin1String(which));
    if (!url.isEmpty()) xOpenUrl(QUrl::fromEncoded(url.toLatin1()));
  };
  connect(SpeedButtonPayMent, &QPushButton::clicked, this, [open] { open("cash"); });
  connect(SpeedButtonResult, &QPushButton::clicked, this, [open] { open("result"); });
  connect(SpeedButtonManage, &QPushButton::clicked, this, [open] { open("main"); });
  xHelpButton(SpeedButtonHelp, [] { xOpenWebPage(QStringLiteral("u_cow122"), QStringLiteral("u")); });
  connect(SpeedButtonSystem, &QPushButton::clicked, this, [this] { RegisterServers(); });
  setCounterRule(89, Qt::black, Qt::red);
  resize(560, 520);
}

void TFormKVSmsSuremCall::setAccountNo(const QString& number) {
  // Anything other than "2" selects account 1, so m_account holds one of two values. It decides
  // the settings keys in Login, the window title and the page folder, and therefore has to be set
  // before the window is shown.
  m_account = number == QLatin1String("2") ? QStringLiteral("2") : QStringLiteral("1");
}

void TFormKVSmsSuremCall::makeComponents() {
  const QString link = xTrim(xSmsSetting(QStringLiteral("SuremLink"), QString()));
  // Both components are kept while the link stays the same, so callers can run this before each
  // use at little cost. A changed link replaces the two together, which is why testing m_sms alone
  // is enough.
  if (m_sms && link == m_link) return;
  m_link = link;
  m_sms = smscom::xMakeSuremSms(link);
  m_mms = smscom::xMakeSuremMms(link);
}

QString TFormKVSmsSuremCall::PageUrl(const QString& which) const {
  const QString base = xTrim(xSmsSetting(QStringLiteral("SuremWeb"), QString()));
  const QString folder = m_account == QLatin1String("2") ? QStringLiteral("tolvenco1") : QStringLiteral("tolvenco");
  // m_user is filled by Login, so before a login the address carries no user. The name is encoded
  // as CP949 bytes before it goes into the query.
  const QString user = QString::fromLatin1(xFormEncodeCP949(m_user));
  if (which == QLatin1String("cash"))
    return xPeerUrl(base, QStringLiteral("/client/") + folder + QStringLiteral("/cash.asp?usercode=") + user);
  if (which == QLatin1String("result"))
    return xPeerUrl(base, QStringLiteral("/client/") + folder + QStringLiteral("/result.asp?usercode=") + user);
  // Any other name, not just "main", ends at the start page.
  return xPeerUrl(base, QStringLiteral("/main.asp"));
}

void TFormKVSmsSuremCall::setServiceButtons(bool on) {
  // The first pass treats all five buttons alike; the second corrects the three page buttons.
  // Without a web address, sending and the balance query therefore remain available after a login.
  for (QPushButton* b :
       {SpeedButtonCashRefer, SpeedButtonResult, SpeedButtonManage, SpeedButtonPayMent, SpeedButtonSendOK})
    b->setEnabled(on);
  // The pages need the service's web address.
  const bool web = !xTrim(xSmsSetting(QStringLiteral("SuremWeb"), QString())).isEmpty();
  for (QPushButton* b : {SpeedButtonResult, SpeedButtonManage, SpeedButtonPayMent}) b->setEnabled(on && web);
}

bool TFormKVSmsSuremCall::HasLink() {
  // Refreshes m_link first, so the answer reflects the current setting and not the one read at the
  // last show.
  makeComponents();
  return !m_link.isEmpty();
}

QString TFormKVSmsSuremCall::MissingText() {
  return QStringLiteral(
      "슈어엠 문자 전송 모듈에 연결할 수 없습니다.\r\r"
      "(문자 전송 모듈의 연결 설정 KVUSER.INI [SMS] SuremLink 이 비어 있습니다)");
}

void TFormKVSmsSuremCall::RegisterServers() {
  makeComponents();
  for (const QString& server : {kSmsServer, kMmsServer}) {
    // Each server gets its own question, and only when a link is set. Answering no skips that
    // server and goes on with the next.
    if (!m_link.isEmpty() &&
        !Ask(server + QStringLiteral(" - 레지스터에 이미 등록되어있습니다.\r\r클라스가 등록되어있지 않습니다. 라는 "
                                     "오류가 나타난 경우라면\r[ 예/Yes ]를 선택하여 등록작업을 다시 하십시오.\r"
                                     "클라스와 관련된 오류가 아니라면 이 작업을 다시 할 필요가\r없으며 "
                                     "고객지원실로 문의바랍니다.\r\r위의 내용을 무시하고 레지스터 등록작업을 다시 "
                                     "하시겠습니까 ?")))
      continue;
    xRegisterServer(xJoinPath(xProgramFolder(), server));
  }
}

void TFormKVSmsSuremCall::showEvent(QShowEvent* e) {
  // Silent while an automatic send is on its way.
  m_auto = m_autoPending;
  // Also makes the components, which Login and CheckBalance below work with.
  const bool linked = HasLink();
  xApplyFormColor(this);
  m_dataRoot = xServerPath();
  readKeepOptions(kKvSmsSuremCallStringSection);
  PresetReservation();
  LabelCost->setText(QStringLiteral("0"));
  LabelCount->setText(QStringLiteral("0"));
  StaticTextPic->setText(QStringLiteral("사진첨부"));
  // Everything that needs the service is off until Login succeeds, so a missing link or a refused
  // account leaves it off after the show.
  setServiceButtons(false);
  // A missing link is told even before an automatic send.
  if (!linked)
    xMessage(MissingText());
  else if (Login(false) && SpeedButtonCashRefer->isEnabled())
    CheckBalance();
  xEnsureLogFolder();
  // Comes after the login attempt and does not depend on its result, so kept text returns even
  // when the service cannot be reached.
  restoreKeptLines();
  SmsGatewayWindow::showEvent(e);
}

void TFormKVSmsSuremCall::onClose() {
  // The components are not released on closing; the next show reuses them if the link has not
  // changed.
  writeKeepOptions(kKvSmsSuremCallStringSection);
  keepLines();
}

void TFormKVSmsSuremCall::savedMessageChosen(const QString& text) {
  // The subject is derived from the chosen text itself. Line breaks are removed because the
  // subject field holds a single line.
  QString head = xSuremSubject(text);
  head.remove(QLatin1Char('\r')).remove(QLatin1Char('\n'));
  xEditHead->setText(head);
  MemoMessage->setText(text);
}

void TFormKVSmsSuremCall::showAmounts() {
  LabelCost->setText(kvSmsSuremCallAmount(m_balance));
  // Number of messages the balance still pays for: 10000 at a price of 30 gives 333.3, shown as
  // 333. An unknown price of zero avoids the division and leaves the label blank. SendGroup reads
  // this label for its balance check.
  LabelCount->setText(kvSmsSuremCallAmount(m_price > 0 ? int(std::lround(double(m_balance) / m_price)) : 0));
  LabelDanga->setText(kvSmsSuremCallAmount(m_price));
}

bool TFormKVSmsSuremCall::Login(bool showSuccess) {
  if (!HasLink()) {
    Inform(MissingText());
    return false;
  }
  const bool second = m_account == QLatin1String("2");
  // Account and options are read again at every login, so a changed setting takes effect without
  // reopening the window. The two accounts have separate keys, while the confirm and duplicate
  // options are common to both.
  m_user = xTrim(xSmsSetting(second ? QStringLiteral("UserMID") : QStringLiteral("UserSID"), QStringLiteral("_")));
  m_password =
      xTrim(xSmsSetting(second ? QStringLiteral("UserMPass") : QStringLiteral("UserSPass"), QStringLiteral("_")));
  m_confirm = xYes(xSmsSetting(QStringLiteral("ANSW"), QStringLiteral("N")));
  m_dupe = xYes(xSmsSetting(QStringLiteral("DUPE"), QStringLiteral("Y")));
  if (m_user.isEmpty() || m_password.isEmpty()) {
    Inform(xSmsEmptyAccountText());
    return false;
  }
  // Marks the attempt, not its success. SendClicked then goes straight to CheckAndSend and does
  // not log in a second time.
  m_attempted = true;
  QString t2, t3, t4, t5;
  // Also delivers m_ref, which the balance query and the sends must pass back, and the first
  // balance and price.
  const int code = m_sms->Login(m_user, m_password, m_ref, t2, t3, t4, t5, m_balance, m_price);
  GroupBoxBase->setTitle(QStringLiteral(" 전송정보 / ") + m_user);
  const QString web = xTrim(xSmsSetting(QStringLiteral("SuremWeb"), QString()));
  setWindowTitle((second ? QStringLiteral(" 문자메시지-슈어엠2") : QStringLiteral(" 문자메시지-슈어엠")) +
                 (web.isEmpty() ? QString() : QStringLiteral(" (") + web + QLatin1Char(')')));
  // Off first, then on only for code 1, so a failed second login also withdraws the buttons that
  // an earlier one had enabled.
  setServiceButtons(false);
  if (code == 1) {
    setServiceButtons(true);
    showAmounts();
    if (showSuccess) Inform(QStringLiteral("\r로그인에 성공하였습니다.\r\r"));
    return true;
  }
  Inform(xSuremLoginText(code) + QStringLiteral("\r\r인터넷에 정상적으로 연결되는지 확인하시고\r"
                                                "{ 환경정보-서버지정 }에서 문자서비스(SMS)의 아이디/패스워드를 "
                                                "확인하세요"));
  return false;
}

void TFormKVSmsSuremCall::CheckBalance() {
  makeComponents();
  QString text;
  int a = 0, b = 0;
  // On any answer other than 1 the labels are left alone and still show the last amounts.
  if (m_sms->Balance(m_user, m_password, m_ref, QStringLiteral("s"), m_balance, m_price, text, a, b) == 1) {
    showAmounts();
    return;
  }
  Inform(QStringLiteral("현재 잔액조액가 안됩니다. 잠시후에 다시 시도하십시오"));
}

void TFormKVSmsSuremCall::SendClicked() {
  if (!HasLink()) {
    Inform(MissingText());
    return;
  }
  // Asked before the button is disabled and the wait cursor appears, so a refusal leaves nothing
  // to undo. m_confirm gets its value from Login.
  if (m_confirm && !Ask(QStringLiteral("확실히 전송하겠습니까 ?"))) return;
  xWaitCursor wait;
  SpeedButtonSendOK->setEnabled(false);
  // The login runs only if none was tried yet; if it fails, nothing is sent, because Login has
  // already shown the reason.
  if (m_attempted || Login(false)) CheckAndSend();
  SpeedButtonSendOK->setEnabled(true);
}

void TFormKVSmsSuremCall::CheckAndSend() {
  const SuremReservation when = xSuremReservation(RadioButtonS1->isChecked(), xEditDate->text(), xEditTime->text());
  const QString fromText = xEditFrom->text();
  const QString sender = xDigitsOnly(fromText);
  // The blank test below uses this trimmed text, which is also the text that is sent.
  const QString message = xTextDotTrim(MessageText());
  bool hasDigit = false;
  for (const QChar c : fromText) hasDigit = hasDigit || c.isDigit();
  if (!hasDigit) {
    Inform(QStringLiteral("오류 : 보내는 사람 전화번호가 공백이면 안됩니다"));
    return;
  }
  if (xIsBlank(message)) {
    Inform(QStringLiteral("오류 : 보낼 메시지가 공백이면 안됩니다"));
    return;
  }
  // A list entry has its name from the 26th character on. The count is tested first because
  // item(0) is null for an empty list; the typed recipient then serves as the name.
  const QString name = ListBoxNames->count() > 0 ? ListBoxNames->item(0)->text().mid(25) : xEditTo->text();
  // Decided before the length check, since a group text holds no single number to measure.
  if (xSmsIsGroupText(xEditTo->text())) {
    SendGroup(sender, message, when.date, when.time);
    return;
  }
  const QString receiver = xDigitsOnly(xEditTo->text());
  if (receiver.size() < 10) {
    Inform(QStringLiteral("오류 : 받을사람 전화번호가 올바르지 않습니다"));
    return;
  }
  const int code = SendOne(sender, receiver, name, message, when.date, when.time);
  // SMS and MMS have separate tables of result texts, so the same code has to be looked up by the
  // kind that was sent.
  Inform(RadioButtonSMS->isChecked() ? xSuremSmsText(code) : xSuremMmsText(code));
  // Closing needs both the option and code 1; in the other cases the window stays and the balance
  // is read again.
  if (CheckBoxDown->isChecked() && code == 1)
    close();
  else
    CheckBalance();
}

// Returns the code of the last piece tried, so 1 means that all of them went out. A message that
// yields no pieces returns 0, which callers treat as a failure.
int TFormKVSmsSuremCall::sendPieces(const QString& sender, const QString& receiver, const QString& name,
                                    const QString& message, const QString& date, const QString& time) {
  const auto r = xSuremSplitNumber(receiver);
  const auto s = xSuremSplitNumber(sender);
  int code = 0;
  bool first = true;
  for (const QString& piece : xSuremSmsPieces(message)) {
    // The pause stands between pieces, not after each: one piece goes out at once, and three
    // pieces take two pauses, a little over two seconds.
    if (!first) pauseBetweenPieces();
    first = false;
    code = m_sms->SendSms(0, m_user, m_password, m_ref, sender, r[0], r[1], r[2], name, s[0], s[1], s[2], piece, date,
                          time, m_balance, m_price);
    // The rest of a long text is not sent after a failed piece.
    if (code != 1) break;
  }
  return code;
}

int TFormKVSmsSuremCall::SendOne(const QString& sender, const QString& receiver, const QString& name,
                                 const QString& message, const QString& date, const QString& time) {
  makeComponents();
  xWaitCursor wait;
  // Only SMS is split. An MMS passes its whole text in one call, with date and time joined into
  // one value.
  if (RadioButtonSMS->isChecked()) return sendPieces(sender, receiver, name, message, date, time);
  return m_mms->SendMms(QStringLiteral("0"), QStringLiteral("D"), m_user, m_ref, receiver, sender,
                        xSuremSubject(xEditHead->text()), message, date + time, PhotoAttached() ? m_photo : QString(),
                        0, 0);
}

void TFormKVSmsSuremCall::SendGroup(const QString& sender, const QString& message, const QString& date,
                                    const QString& time) {
  makeComponents();
  const bool sms = RadioButtonSMS->isChecked();
  const QString subject = xSuremSubject(xEditHead->text());
  const QString picture = PhotoAttached() ? m_photo : QString();
  // Messages that will really go out: 50 entries with 3 excluded and 5 duplicates give 42, or 47
  // when duplicates are also sent. It must match the skip rule in the loop below.
  const int number = m_list.Count() - m_list.ExcludedCount - (m_dupe ? m_list.DupCount : 0);
  int sent = 0;
  int errors = 0;
  {
    // Lives only inside this block, so the progress window is gone before the summary appears.
    TFormProgressTerm bar(this);
    bar.SetTitle(QStringLiteral("단체발송 처리중입니다."));
    bar.SetMax(m_list.Count());
    // Checked before the first send, so a group that the balance cannot cover is refused as a
    // whole and not stopped halfway.
    if (xStrToInt(LabelCount->text()) < number) {
      bar.close();
      Inform(QStringLiteral("단체발송 %1건을 보내기에 잔액이 부족합니다\r잔액충전후 다시 보내거나 보낼 인원을 "
                            "줄이셔야 합니다")
                 .arg(number));
      return;
    }
    // The list counts from 1, so the last index is Count() itself.
    for (int i = 1; i <= m_list.Count(); ++i) {
      bar.SetPosition(i);
      // Looked at between recipients: a message in progress is finished, and the summary then
      // covers those handled so far.
      if (bar.Cancelled) break;
      const aSMSItem& item = m_list.Item(i);
      // Mark "x" leaves an entry out in every case, "*" only while m_dupe is on.
      if (item.Mark == QLatin1Char('x') || (item.Mark == QLatin1Char('*') && m_dupe)) continue;
      const QString receiver = xDigitsOnly(item.Phone);
      const QString copy = xSmsPersonalise(message, item.Name, item.Date);
      // Counts attempts, including those that fail: ten tries with two failures report 10 sent and
      // 2 errors. It rises before the call because the MMS branch uses it as the running number of
      // the message.
      ++sent;
      const int code = sms ? sendPieces(sender, receiver, item.Name, copy, date, time)
                           : m_mms->SendMms(xIntPadLeft(sent, 5), QStringLiteral("D"), m_user, m_ref, receiver, sender,
                                            subject, copy, date + time, picture, 0, 0);
      if (code != 1) ++errors;
    }
  }
  const QString head = (sms ? QStringLiteral("SMS") : QStringLiteral("MMS")) + QStringLiteral(" 전송을 완료하였습니다");
  Inform(xSmsGroupSummary(head, sent, m_dupe ? m_list.DupCount : 0, errors));
  // The sends have used up credit, so the labels are read anew from the service.
  CheckBalance();
}

#include "moc_uKVSmsSuremCall.cpp"
