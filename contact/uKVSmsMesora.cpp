/*
 * Runs the window that sends messages through MesoraClient and opens the service's pages. On show
 * it signs in and restores the kept text, which onClose has written. CheckBalance stores the
 * balance and prices that BalanceText and SendGroup count with. CheckAndSend gathers and checks
 * the input, then SendOne or SendGroup posts it, and both read the service's reply through
 * MesoraClient::ParseSend. A photo must have its stored name from UploadPhoto before an MMS can be
 * posted.
 */
#include "uKVSmsMesora.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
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
#include "SmsSavedMessages.h"
#include "SmsSettings.h"
#include "settings/xIniFile.h"
#include "settings/xSettings.h"
#include "shell/xHandOff.h"
#include "text/xClock.h"
#include "text/xCodePage.h"
#include "text/xText.h"
#include "text/xYesNo.h"
#include "widgets/xDialogSupport.h"
#include "widgets/xEdit.h"
#include "widgets/xHelpButton.h"

namespace {

QString msgIni() { return xLogFile(QStringLiteral("KVSMSMSG.INI")); }
// Section of KVSMSMSG.INI for this window; showEvent and onClose must use the same one.
const QString kKvSmsMesoraSection = QStringLiteral("SMS");


}  // namespace

const QStringList& xSmsMesoraSymbols() {
  // Built at the first call and kept until the program ends, so callers may hold the reference.
  // The order of the list is the order of the boxes.
  static const QStringList symbols = {"→", "☎", "▲", "★", "◀", "●", "▶", "◆", "♣", "※", "☏", "△",
                                      "☆", "◁", "○", "▷", "◇", "♧", "♡", "♥", "◎", "◈", "♪", "♬"};
  return symbols;
}

TFormKVSmsMesora::TFormKVSmsMesora(QWidget* parent) : SmsGatewayWindow(xSmsMesoraSymbols(), parent) {
  setObjectName(QStringLiteral("FormKVSmsMesora"));
  setWindowTitle(QStringLiteral(" 문자메시지 ( 메소라2012 )"));
  addInfoBox(QStringLiteral(" 전송정보 / "), QStringLiteral("단가"));
  addServiceButtons();
  connect(SpeedButtonPayMent, &QPushButton::clicked, this,
          [this] { OpenServicePage(QStringLiteral("/order/orderSel.asp")); });
  connect(SpeedButtonResult, &QPushButton::clicked, this,
          [this] { OpenServicePage(QStringLiteral("/mypage/m_sendList.asp")); });
  connect(SpeedButtonManage, &QPushButton::clicked, this,
          [this] { OpenServicePage(QStringLiteral("/mypage/m_resvList.asp")); });
  // The SMS help page, as the other gateway windows and the SMS settings
  // open it; off with the tip where to set the site while none is set.
  xHelpButton(SpeedButtonHelp, [] { xOpenWebPage(QStringLiteral("u_cow194"), QStringLiteral("u")); });
  setCounterRule(91, Qt::black, Qt::red);
  resize(560, 520);
}

QString TFormKVSmsMesora::KeptMessagePath() { return xLogFile(QStringLiteral("KVSMSMSG.TXT")); }

// Sets the start price, signs in, then restores the options and, if wanted, the text. The base
// class shows the window last, when the fields are filled.
void TFormKVSmsMesora::showEvent(QShowEvent* e) {
  m_sms = 18.0;
  resetServiceView();
  signInOnShow();
  CheckBoxSave->setChecked(
      xYes(xIniRead(msgIni(), kKvSmsMesoraSection, QStringLiteral("UserSave"), QStringLiteral("N"))));
  CheckBoxDown->setChecked(
      xYes(xIniRead(msgIni(), kKvSmsMesoraSection, QStringLiteral("UserDown"), QStringLiteral("N"))));
  // Text already in the memo is never overwritten: the kept heading and lines come back only when
  // "keep" is on and the memo is blank.
  if (CheckBoxSave->isChecked() && xIsBlank(MemoMessage->text())) {
    xEditHead->setText(xIniRead(msgIni(), kKvSmsMesoraSection, QStringLiteral("SENDHEAD"), QStringLiteral("_")));
    QFile kept(KeptMessagePath());
    if (kept.open(QIODevice::ReadOnly)) {
      QString text = xSmsShownText(xFromCP949(kept.readAll()));
      // Takes off the one line end that onClose adds. Otherwise the text would gain an empty line
      // with each close and show.
      if (text.endsWith(QLatin1Char('\n'))) text.chop(1);
      MemoMessage->setText(text);
    }
  }
  SmsGatewayWindow::showEvent(e);
}

// Writes the options, the heading and a one-line copy of the message to the INI file at every
// close. The text with its line breaks goes to its own file, and only when "keep" is on; that file
// is the one showEvent reads.
void TFormKVSmsMesora::onClose() {
  // Both files below lie in the LOG folder, so it has to exist first.
  xEnsureLogFolder();
  xIniFile ini(msgIni());
  ini.setValue(kKvSmsMesoraSection, QStringLiteral("UserSave"), xYN(CheckBoxSave->isChecked()));
  ini.setValue(kKvSmsMesoraSection, QStringLiteral("UserDown"), xYN(CheckBoxDown->isChecked()));
  // One line: a message line can never become a key of [SMS].
  QString oneLine = MemoMessage->text();
  // The pair is replaced before the single characters, so "a\r\nb" becomes "a b" with one blank
  // and not two.
  oneLine.replace(QLatin1String("\r\n"), QLatin1String(" "));
  oneLine.replace(QLatin1Char('\n'), QLatin1Char(' '));
  oneLine.replace(QLatin1Char('\r'), QLatin1Char(' '));
  ini.setValue(kKvSmsMesoraSection, QStringLiteral("SENDMESS"), oneLine);
  QString head = xEditHead->text();
  head.replace(QLatin1Char('\n'), QLatin1Char(' ')).replace(QLatin1Char('\r'), QLatin1Char(' '));
  ini.setValue(kKvSmsMesoraSection, QStringLiteral("SENDHEAD"), head);
  ini.save();
  if (CheckBoxSave->isChecked()) {
    QFile kept(KeptMessagePath());
    if (kept.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
      QByteArray bytes = xToCP949(MessageText());
      // An empty message is written as an empty file, without a line end, so Truncate also clears
      // what was kept before.
      if (!bytes.isEmpty()) bytes += "\r\n";
      kept.write(bytes);
    }
  }
}

// The host and the account are read anew at each call, so changed settings count from the next
// login. When readAccount fails the service is not contacted. The call also refreshes m_confirm
// and m_dupe for the send.
bool TFormKVSmsMesora::Login(bool showSuccess) {
  m_client.Host = xTrim(xSmsSetting(QStringLiteral("MesoraHost"), QString()));
  if (!readAccount(QStringLiteral("User5ID"), QStringLiteral("User5Pass"), m_client.sid, m_client.spw, m_confirm,
                   m_dupe))
    return false;
  QString answer;
  const int code = m_client.Login(&answer);
  if (signedIn(m_client.sid, code, showSuccess)) return true;
  Inform(MesoraClient::LoginFailureText(code, answer) + xSmsLoginFailTail());
  return false;
}

void TFormKVSmsMesora::CheckBalance() {
  const MesoraClient::Balance b = m_client.CheckBalance();
  m_balance = b.balance;
  m_sms = b.sms;
  m_lms = b.lms;
  m_mms = b.mms;
  m_free = b.free;
  // The answer counts only with code 1 and an SMS price above zero; a reply without a price is
  // treated like a failed query.
  if (b.code == 1 && m_sms > 0) {
    LabelCost->setText(xSmsFormatFloat(QStringLiteral("###,###,##0"), m_balance));
    LabelDanga->setText(xSmsFormatFloat(QStringLiteral("###,###.##"), m_sms));
    LabelCount->setText(xSmsFormatFloat(QStringLiteral("###,###"), double(MesoraClient::Possible(m_balance, m_sms))));
    return;
  }
  // After a failed query the prices are set to 1.0, so that Possible is not handed a zero price.
  // The labels keep their earlier text.
  m_sms = m_lms = m_mms = 1.0;
  m_free = 1;
  Inform(QStringLiteral("현재 잔액조회가 안됩니다. 잠시후에 다시 시도하십시오"));
}

// Uses the stored balance and prices without asking the service. The free count appears only when
// it is above zero.
QString TFormKVSmsMesora::BalanceText() const {
  auto count = [this](double price) {
    return xSmsFormatFloat(QStringLiteral("###,###"), double(MesoraClient::Possible(m_balance, price)));
  };
  auto part = [&](const char* kind, double price) {
    return QStringLiteral("   ") + QLatin1String(kind) + QStringLiteral(" 단가(가능건수) : ") +
           xSmsFormatFloat(QStringLiteral("###,###.#0"), price) + QStringLiteral(" (") + count(price) +
           QStringLiteral(")");
  };
  QString text = QStringLiteral("사용 가능한 금액 : ") + xSmsFormatFloat(QStringLiteral("##,###,###"), m_balance);
  if (m_free > 0) text += QStringLiteral("    무료 건수 : ") + xSmsFormatFloat(QStringLiteral("###,###"), m_free);
  text += QStringLiteral("\r\r") + part("SMS", m_sms) + QStringLiteral("\r\r") + part("LMS", m_lms) +
          QStringLiteral("\r\r") + part("MMS", m_mms);
  return text;
}

MesoraClient::Kind TFormKVSmsMesora::kind() const {
  if (RadioButtonSMS->isChecked()) return MesoraClient::Kind::SMS;
  return PhotoAttached() ? MesoraClient::Kind::MMS : MesoraClient::Kind::LMS;
}

// The title is the heading field as it stands. CheckAndSend has filled a blank one for LMS and MMS
// by then; for SMS it may be empty.
QString TFormKVSmsMesora::title(const QString& message) const {
  (void)message;
  return xEditHead->text();
}

// Settles kind and time, heading, cost and sender in turn; each question or check can end the send
// before anything is posted.
void TFormKVSmsMesora::CheckAndSend() {
  QString reservation = RadioButtonS0->isChecked() ? QString() : ReservationDigits();
  const QString from = xTrim(xEditFrom->text());
  const QString message = xTextDotTrim(MessageText());
  const bool sms = RadioButtonSMS->isChecked();
  bool reserved = false;
  if (!askKindAndTime(reserved)) return;
  // Read again because the reservation may have been settled only in askKindAndTime, after the
  // first reading.
  if (reserved) reservation = ReservationDigits();
  if (!sms && xIsBlank(xEditHead->text())) {
    // A missing heading is made from the first two message lines, trimmed and joined without a
    // blank: "Sale" and "today" give "Saletoday". It is put into the field, where title() picks it
    // up.
    const QStringList lines = MemoMessage->text().split(QLatin1Char('\n'));
    QString head;
    for (int i = 0; i < 2 && i < lines.size(); ++i) head += xTrim(lines[i]);
    xEditHead->setText(head);
  }
  if (!askCostOrConfirm(m_confirm)) return;
  // The length is taken after trimming, so "114" is refused and "1588" passes.
  if (from.size() <= 3) {
    Inform(QStringLiteral("오류 : 보내는 사람 전화번호를 4자리 이상 입력하세요"));
    return;
  }
  sendToRecipients(
      message, [&](const QString& to) { SendOne(from, to, reservation, message); },
      [&] { SendGroup(from, message, reservation); });
}

void TFormKVSmsMesora::SendOne(const QString& from, const QString& to, const QString& reservation,
                               const QString& message) {
  const MesoraClient::Kind k = kind();
  QString answer;
  {
    xWaitCursor wait;
    if (k == MesoraClient::Kind::MMS) {
      const QString stored = UploadPhoto(m_photo);
      // A failed upload is given the shape of a service reply with code -22, so the steps below
      // report it in the same way as a refused send.
      answer = stored.isEmpty() ? QStringLiteral("-22|사진첨부오류|0")
                                : m_client.SendOne(k, to, from, reservation, title(message), message, stored);
    } else {
      answer = m_client.SendOne(k, to, from, reservation, title(message), message, QString());
    }
  }
  const MesoraClient::SendAnswer a = MesoraClient::ParseSend(answer);
  sentOne(MesoraClient::SendText(a.code, a.detail, k), a.code, [this] { CheckBalance(); });
}

// Checks the balance, uploads a photo once, then posts the numbers in batches that all carry the
// same message and stored photo name. A failed batch does not stop the later ones.
void TFormKVSmsMesora::SendGroup(const QString& from, const QString& message, const QString& reservation) {
  const MesoraClient::Kind k = kind();
  const int number = groupCount(m_dupe);
  // Enough balance for every number?
  const bool lms = k == MesoraClient::Kind::LMS, mms = k == MesoraClient::Kind::MMS;
  const qint64 possible = MesoraClient::Possible(m_balance, lms ? m_lms : mms ? m_mms : m_sms);
  // Comes before the upload, so a send that the balance does not allow transfers no photo.
  if (!balanceCovers(number, possible, lms, mms, xSmsFormatFloat(QStringLiteral("###,###"), double(possible)))) return;
  QString stored;
  if (k == MesoraClient::Kind::MMS) {
    stored = UploadPhoto(m_photo);
    if (stored.isEmpty()) {
      Inform(
          QStringLiteral("첨부된 사진파일을 서버로 전송하는 과정에서 오류가 발생하였습니다. 고객지원실로 문의주세요"));
      return;
    }
  }
  int sent = 0;
  int unsent = 0;
  bool failed = false;
  MesoraClient::SendAnswer firstFailure;
  int posts = 0;
  QStringList batch;
  {
    xWaitCursor wait;
    // The list counts from 1. With 1200 numbers to send there are three posts, of 500, 500 and
    // 200; the last one goes out because i has reached the end of the list.
    for (int i = 1; i <= m_list.Count(); ++i) {
      const aSMSItem& item = m_list.Item(i);
      // An item marked 'x' is always left out, one marked '*' only when duplicates are to be
      // dropped.
      const bool taken = item.Mark != QLatin1Char('x') && !(item.Mark == QLatin1Char('*') && m_dupe);
      if (taken) batch << xTrim(item.Phone);
      if (batch.size() < 500 && i < m_list.Count()) continue;
      // An empty batch is posted only when it is the whole send.
      if (batch.isEmpty() && posts > 0) continue;
      const QString answer =
          m_client.SendGroup(k, batch.join(QLatin1Char('|')), from, reservation, title(message), message, stored);
      ++posts;
      const MesoraClient::SendAnswer a = MesoraClient::ParseSend(answer);
      if (a.code <= 0) {
        // The message names the first failure only, while unsent adds up the sizes of all failed
        // batches.
        if (!failed) firstFailure = a;
        failed = true;
        unsent += int(batch.size());
      }
      sent += xStrToInt(a.detail);
      batch.clear();
    }
  }
  // One failed batch is enough for the failure text; the count of sent messages is shown only when
  // every post went through.
  if (failed) {
    Inform(MesoraClient::SendText(firstFailure.code, firstFailure.detail, k) +
           QStringLiteral("\r%1개의 번호는 전송되지 않았습니다").arg(unsent));
  } else {
    QString text = QStringLiteral("단체발송을 완료하였습니다 ( %1 )\r").arg(number);
    if (m_dupe && m_list.DupCount > 0)
      text += QStringLiteral("%1개의 자료가 중복되어 발송에서 제외되었습니다").arg(m_list.DupCount);
    text += QStringLiteral("\r%1개의 자료가 전송되었습니다\r성공여부는 [전송결과조회]에서 확인이 가능합니다").arg(sent);
    Inform(text);
  }
  CheckBalance();
}

// Hands the photo to the service, first copying it if its path has characters outside the plain
// range. An empty result means failure, also when the copy itself fails, and both senders test for
// it.
QString TFormKVSmsMesora::UploadPhoto(const QString& path) {
  QString upload = path;
  QString name = QFileInfo(path).fileName();
  bool wide = false;
  // The whole path is tested, not just the file name. In UTF-8 a Korean letter has only bytes
  // above 'z'; the cast is needed because a signed char would make them negative and let them
  // pass.
  for (const char c : path.toUtf8())
    if (static_cast<unsigned char>(c) > 'z') wide = true;
  if (wide) {
    // The service takes only plain names: a copy under a 14-digit name.
    const QDateTime now = xNow();
    const QString folder = xJoinPath(xProgramFolder(), QStringLiteral("DOC"));
    QDir().mkpath(folder);
    // Twelve digits of date and time, then the minutes once more to reach fourteen: at 14:07:09
    // the name ends in 14070907. The suffix of the original file is kept.
    name = now.toString(QStringLiteral("yyMMddHHmmss")) + now.toString(QStringLiteral("mm")) + QLatin1Char('.') +
           QFileInfo(path).suffix();
    upload = xJoinPath(folder, name);
    // QFile::copy does not overwrite, so a file left under the same name would make it fail.
    QFile::remove(upload);
    if (!QFile::copy(path, upload)) return QString();
  }
  return m_client.UploadPhoto(upload, name);
}

// The login comes first because the page address is built from the client's state. If it fails,
// Login has already told the user and no page opens.
void TFormKVSmsMesora::OpenServicePage(const QString& path) {
  if (!Login(false)) return;
  const QString url = m_client.PageUrl(path);
  if (!url.isEmpty()) xOpenUrl(QUrl::fromEncoded(url.toLatin1()));
}

#include "moc_uKVSmsMesora.cpp"
