/*
 * Runs the window that sends messages through MSoftClient. On show it signs in and restores the
 * kept lines; Login puts the account into m_client, and CheckBalance stores the balance and the
 * three prices that BalanceText and SendGroup count with. CheckAndSend gathers the input, asks its
 * questions and hands over to SendOne or SendGroup, which choose the message kind through kind()
 * and upload a photo before any message that refers to it.
 */
#include "uKVSmsMSoftCall.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QUrl>

#include "SmsGatewayRules.h"
#include "SmsMemo.h"
#include "SmsRecipients.h"
#include "SmsSettings.h"
#include "settings/xIniFile.h"
#include "settings/xSettings.h"
#include "shell/xHandOff.h"
#include "text/xClock.h"
#include "text/xText.h"
#include "uKVSmsMesora.h"
#include "widgets/xDialogSupport.h"
#include "widgets/xEdit.h"
#include "widgets/xHelpButton.h"

namespace {

// Used both to read the keep options on show and to write them on close, so the two must share the
// name.
const QString kStringSection = QStringLiteral("MSoft");

QString amount(int value) { return xSmsFormatFloat(QStringLiteral("###,###"), double(value)); }
// The number masks pad on the left with blanks, as the texts always had.
QString masked(int value, const char* pattern) { return xFormatIntMask(value, QLatin1String(pattern)); }

}  // namespace

TFormKVSmsMSoftCall::TFormKVSmsMSoftCall(QWidget* parent) : SmsGatewayWindow(xSmsMesoraSymbols(), parent) {
  setObjectName(QStringLiteral("FormKVSmsMSoftCall"));
  setWindowTitle(QStringLiteral(" 문자메시지-엠소프트"));
  const SmsInfoBox info = addInfoBox(QStringLiteral(" 전송정보 "), QStringLiteral("건당금액"), QStringLiteral("18"));
  Label4 = info.countCaption;
  Label5 = info.priceCaption;
  RadioButtonSMS->setToolTip(QStringLiteral("80바이트가 넘으면 SMS로 여러번 나눠서 보냅니다"));
  RadioButtonMMS->setToolTip(QStringLiteral("80바이트가 넘으면 MMS로 전송합니다"));
  addServiceButtons();
  // The addresses are asked for at the click, not here, so they are made from what m_client holds
  // at that time.
  connect(SpeedButtonPayMent, &QPushButton::clicked, this, [this] { openPage(m_client.PaymentUrl()); });
  connect(SpeedButtonResult, &QPushButton::clicked, this, [this] { openPage(m_client.LoginPageUrl()); });
  connect(SpeedButtonManage, &QPushButton::clicked, this, [this] { openPage(m_client.LoginPageUrl()); });
  xHelpButton(SpeedButtonHelp, [] { xOpenWebPage(QStringLiteral("u_cow194"), QStringLiteral("u")); });
  setCounterRule(91, Qt::black, Qt::red);
  resize(558, 520);
}

// The address comes already percent-encoded; fromEncoded keeps it so, where a plain QUrl parse
// could read the escapes differently.
void TFormKVSmsMSoftCall::openPage(const QString& url) {
  // The address holds the account: a failed open shows nothing of it.
  if (!url.isEmpty()) xOpenUrl(QUrl::fromEncoded(url.toLatin1()));
}

void TFormKVSmsMSoftCall::showEvent(QShowEvent* e) {
  // The start price is the same 18 that the info box is given as text; CheckBalance replaces it
  // with the price the service reports.
  m_sms = 18;
  resetServiceView();
  readKeepOptions(kStringSection);
  signInOnShow();
  restoreKeptLines();
  SmsGatewayWindow::showEvent(e);
}

void TFormKVSmsMSoftCall::onClose() {
  writeKeepOptions(kStringSection);
  // The lines are kept whatever the state of "keep".
  keepLines();
}

// Reads the client settings and the account again at each call, so changed settings count from the
// next login. When readAccount fails the service is not contacted. The same call also refreshes
// m_confirm and m_dupe, which the send uses later.
bool TFormKVSmsMSoftCall::Login(bool showSuccess) {
  m_client.ReadSettings();
  if (!readAccount(QStringLiteral("User4ID"), QStringLiteral("User4Pass"), m_client.sid, m_client.spw, m_confirm,
                   m_dupe))
    return false;
  const int code = m_client.Login();
  if (signedIn(m_client.sid, code, showSuccess)) return true;
  Inform(MSoftClient::LoginFailureText(code) + xSmsLoginFailTail());
  return false;
}

// Stores the balance and prices even when the balance is negative, which means the query failed;
// in that case the labels keep their earlier text.
void TFormKVSmsMSoftCall::CheckBalance() {
  m_balance = m_client.CheckBalance();
  const MSoftClient::Prices p = m_client.CheckPrices();
  m_sms = p.sms;
  m_lms = p.lms;
  m_mms = p.mms;
  if (m_balance < 0) {
    Inform(QStringLiteral("현재 잔액조액가 안됩니다. 잠시후에 다시 시도하십시오"));
    return;
  }
  LabelCost->setText(amount(m_balance));
  LabelCount->setText(amount(MSoftClient::PossibleRounded(m_balance, m_sms)));
  LabelDanga->setText(amount(m_sms));
}

// Works from the numbers in hand and does not ask the service, so it is as fresh as the last
// CheckBalance.
QString TFormKVSmsMSoftCall::BalanceText() const {
  auto part = [this](const char* kind, int price) {
    return QStringLiteral("   ") + QLatin1String(kind) + QStringLiteral(" 건당 금액 : ") + masked(price, "99,999,999") +
           QStringLiteral("      가능 건수 : ") + masked(MSoftClient::Possible(m_balance, price), "9,999,999");
  };
  return QStringLiteral("사용 가능한 금액 : ") + masked(m_balance, "99,999,999") + QStringLiteral("\r\r") +
         part("SMS", m_sms) + QStringLiteral("\r\r") + part("LMS", m_lms) + QStringLiteral("\r\r") + part("MMS", m_mms);
}

// The SMS radio wins even with a photo attached. Otherwise the photo alone decides between MMS and
// LMS.
MSoftClient::Kind TFormKVSmsMSoftCall::kind() const {
  if (RadioButtonSMS->isChecked()) return MSoftClient::Kind::SMS;
  return PhotoAttached() ? MSoftClient::Kind::MMS : MSoftClient::Kind::LMS;
}

// Each check can end the send, and nothing is uploaded or sent before sendToRecipients, so a
// refused question costs nothing.
void TFormKVSmsMSoftCall::CheckAndSend() {
  QString reservation =
      RadioButtonS0->isChecked() ? QString() : MSoftClient::ReservationText(xEditDate->text(), xEditTime->text());
  const QString from = xTrim(xEditFrom->text());
  const QString message = xTextDotTrim(MessageText());
  const bool sms = RadioButtonSMS->isChecked();
  bool reserved = false;
  if (!askKindAndTime(reserved)) return;
  // The date and time are read again because the reservation may have been settled only in
  // askKindAndTime, after the first reading.
  if (reserved) reservation = MSoftClient::ReservationText(xEditDate->text(), xEditTime->text());
  if (!sms && xIsBlank(xEditHead->text())) {
    Inform(QStringLiteral("LMS/MMS 문자전송에는 문자제목이 필요합니다"));
    xEditHead->setFocus();
    return;
  }
  if (!askCostOrConfirm(m_confirm)) return;
  if (xIsBlank(from)) {
    Inform(QStringLiteral("오류 : 보내는 사람 전화번호가 공백이면 안됩니다"));
    return;
  }
  // One callback serves a single number, the other the whole list. Both capture locals by
  // reference, so they must be run before this method returns.
  sendToRecipients(
      message, [&](const QString& to) { SendOne(from, to, reservation, message); },
      [&] { SendGroup(from, message, reservation); });
}

bool TFormKVSmsMSoftCall::UploadPhoto(const QString& path, const QString& remoteName) {
  QCoreApplication::processEvents();
  return m_client.UploadPhoto(path, remoteName);
}

void TFormKVSmsMSoftCall::SendOne(const QString& from, const QString& to, const QString& reservation,
                                  const QString& message) {
  const MSoftClient::Kind k = kind();
  int code = 0;
  QString answer;
  {
    // The inner block ends the wait cursor before sentOne reports the result.
    xWaitCursor wait;
    if (k == MSoftClient::Kind::MMS) {
      // Stands as the result if the upload fails: Send is then skipped and SendText turns -6 into
      // the message.
      code = -6;
      const QString remote = MSoftClient::RemotePhotoName(xNow(), m_photo);
      if (UploadPhoto(m_photo, remote))
        code = m_client.Send(k, to, from, message, xEditHead->text(), reservation, remote, &answer);
    } else {
      code = m_client.Send(k, to, from, message, xEditHead->text(), reservation, QString(), &answer);
    }
  }
  sentOne(MSoftClient::SendText(code, answer, k), code, [this] { CheckBalance(); });
}

// Compares the count of recipients with what the balance allows at the price of this kind, then
// sends one copy to each. The balance comes from the last CheckBalance, not from a new query.
void TFormKVSmsMSoftCall::SendGroup(const QString& from, const QString& message, const QString& reservation) {
  const MSoftClient::Kind k = kind();
  const int number = groupCount(m_dupe);
  const bool lms = k == MSoftClient::Kind::LMS, mms = k == MSoftClient::Kind::MMS;
  const int possible = MSoftClient::Possible(m_balance, lms ? m_lms : mms ? m_mms : m_sms);
  if (!balanceCovers(number, possible, lms, mms, masked(possible, "9,999,999"))) return;
  QString remote;
  if (k == MSoftClient::Kind::MMS) {
    remote = MSoftClient::RemotePhotoName(xNow(), m_photo);
    // The photo goes up once and all copies refer to the same remote name. A failed upload ends
    // the send before the first recipient. For SMS and LMS the name stays empty.
    if (!UploadPhoto(m_photo, remote)) {
      Inform(
          QStringLiteral("첨부된 사진파일을 서버로 전송하는 과정에서 오류가 발생하였습니다. 고객지원실로 문의주세요"));
      return;
    }
  }
  const GroupTally t = sendToEach(m_dupe, message, [&](const aSMSItem& item, const QString& copy) {
    // A result of 0 or more counts as sent; a negative one tells sendToEach that this copy failed.
    return m_client.Send(k, xTrim(item.Phone), from, copy, xEditHead->text(), reservation, remote) >= 0;
  });
  Inform(xSmsGroupSummary(QStringLiteral("단체발송을 완료하였습니다"), t.sent, m_dupe ? m_list.DupCount : 0, t.errors));
  // Asked again after the send, so that the next group check works with the reduced balance.
  CheckBalance();
}

#include "moc_uKVSmsMSoftCall.cpp"
