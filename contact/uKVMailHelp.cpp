/*
 * Edits the mail account settings and tries them out with a test mail to the user's own address.
 * Showing the window loads the stored settings into the boxes, and boxes() lays the typed values
 * over the stored ones for both the test and save(). The test therefore uses what is typed now,
 * before anything is saved. Both the OK button and Escape end in save().
 */
#include "uKVMailHelp.h"

#include <QApplication>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>

#include "MailMessage.h"
#include "MailSettings.h"
#include "SmtpSender.h"
#include "settings/xSettings.h"
#include "shell/xHandOff.h"
#include "text/xText.h"
#include "widgets/xDialogSupport.h"
#include "widgets/xEdit.h"
#include "widgets/xMessage.h"
#include "widgets/xHelpButton.h"

TFormKVMailHelp::TFormKVMailHelp(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("FormKVMailHelp"));
  setWindowTitle(QStringLiteral(" 이메일 회원가입 및 이용안내"));
  setFont(xFormFont(12));
  auto* top = new QVBoxLayout(this);
  for (const char* note : {"이메일을 보내려면 POP3와 SMTP를 지원하는 메일계정이 있어야 합니다.",
                           "일부 웹메일 업체는 외부프로그램에서의 메일발송(SMTP)을 제한하기도 합니다.",
                           "가게(회사)의 자체 메일서버가 있으면 그 서버를 사용하셔도 됩니다."})
    top->addWidget(new QLabel(QString::fromUtf8(note)));
  auto* form = new QFormLayout;
  // The edits are made without a parent; the window takes ownership when the form is added to its
  // layout.
  auto edit = [this, form](const char* name, const char* label) {
    auto* e = new TxEdit;
    e->setObjectName(QString::fromLatin1(name));
    form->addRow(QString::fromUtf8(label), e);
    return e;
  };
  xEditMail_Site = edit("xEditMail_Site", "SMTP 서 버 명");
  xEditMail_Port = edit("xEditMail_Port", "SMTP 포트번호");
  xEditMail_User = edit("xEditMail_User", "회원 아 이 디");
  xEditMail_Pass = edit("xEditMail_Pass", "회원 비밀번호");
  xEditMail_Addr = edit("xEditMail_Addr", "나의 메일주소");
  xEditMail_Pass->setEchoMode(QLineEdit::Password);
  xEditMail_Port->setCharCase(TxEdit::CharCase::Lower);
  xEditMail_Addr->setCharCase(TxEdit::CharCase::Lower);
  xEditMail_User->installEventFilter(this);
  top->addLayout(form);
  MemoMail = new QPlainTextEdit;
  MemoMail->setObjectName(QStringLiteral("MemoMail"));
  MemoMail->setPlainText(
      QStringLiteral("<html><body>\n<p>안녕하세요.</p>\n<p>메일 보내기 시험입니다.</p>\n</body></html>"));
  top->addWidget(MemoMail);
  auto* buttons = new QHBoxLayout;
  ButtonSmtp = new QPushButton(QStringLiteral("SMTP 방식"));
  ButtonLook = new QPushButton(QStringLiteral("아웃룩(OutLook) 방식"));
  ButtonHelp = new QPushButton(QStringLiteral("도움말[F1]"));
  ButtonOK = new QPushButton(QStringLiteral("확인[Esc]"));
  // Otherwise Enter in one of the boxes could press a button, such as the one that sends the test
  // mail.
  for (QPushButton* b : {ButtonSmtp, ButtonLook, ButtonHelp, ButtonOK}) {
    b->setAutoDefault(false);
    buttons->addWidget(b);
  }
  top->addLayout(buttons);
  connect(ButtonSmtp, &QPushButton::clicked, this, [this] { SendTestMail(); });
  connect(ButtonLook, &QPushButton::clicked, this, [this] {
    // fromEncoded() because the mailto text is taken as already percent-encoded.
    xOpenUrl(QUrl::fromEncoded(xMailtoUrl(xEditMail_Addr->text(), TestSubject(), MemoMail->toPlainText()).toLatin1()));
  });
  xHelpButton(ButtonHelp, [] { xOpenWebPage(QStringLiteral("u_cow124"), QStringLiteral("u")); });
  connect(ButtonOK, &QPushButton::clicked, this, [this] { save(); });
}

// Loads the stored settings at each show event, so text typed but not saved before it is replaced.
void TFormKVMailHelp::showEvent(QShowEvent* e) {
  xApplyFormColor(this);
  xEnsureLogFolder();
  const MailSettingsValues v = MailSettings::Load();
  xEditMail_Site->setText(v.Site);
  xEditMail_Port->setText(v.Port);
  xEditMail_User->setText(v.User);
  xEditMail_Pass->setText(v.Pass);
  xEditMail_Addr->setText(v.Addr);
  QDialog::showEvent(e);
}

// Takes the user id as the mail address, but only while the address is blank and the server name
// contains the default provider; an address already typed is never overwritten.
void TFormKVMailHelp::UserLeft() {
  if (xIsBlank(xEditMail_Addr->text()) && xEditMail_Site->text().contains(MailSettings::DefaultProvider()))
    xEditMail_Addr->setText(xEditMail_User->text());
}

bool TFormKVMailHelp::eventFilter(QObject* watched, QEvent* event) {
  if (watched == xEditMail_User && event->type() == QEvent::FocusOut) UserLeft();
  return QDialog::eventFilter(watched, event);
}

// Starts from the stored settings so that any value without a box here is kept when save() writes
// the result back.
MailSettingsValues TFormKVMailHelp::boxes() const {
  MailSettingsValues v = MailSettings::Load();
  v.Site = xEditMail_Site->text();
  v.Port = xEditMail_Port->text();
  v.User = xEditMail_User->text();
  v.Pass = xEditMail_Pass->text();
  v.Addr = xEditMail_Addr->text();
  return v;
}

QString TFormKVMailHelp::SendTestMail() {
  const MailSettingsValues v = boxes();
  const QString own = xTrim(v.Addr);
  MailMessage m;
  m.FromAddress = own;
  m.ToAddress = own;
  m.Subject = TestSubject();
  m.Html = MemoMail->toPlainText();
  m.Charset = QStringLiteral("UTF-8");
  QApplication::processEvents();
  SmtpResult r;
  // An unusable address is reported as a failure without contacting the server.
  if (!MailMessage::AddressUsable(own)) {
    r.error = QStringLiteral("메일주소가 올바르지 않습니다");
  } else {
    // The scope of wait ends with the send, before the result message opens.
    xWaitCursor wait;
    r = xSmtpSend(MailSettings::Smtp(v), own, own, m.Build());
  }
  const QString text = r.ok ? QStringLiteral("성공적으로 메일을 보냈습니다") : QStringLiteral("실패 : ") + r.error;
  xMessage(text);
  return text;
}

void TFormKVMailHelp::save() {
  const MailSettingsValues v = boxes();
  // A failed write is reported, but the window still closes with OK and the typed values are lost.
  if (!MailSettings::Save(v)) xMessage(QStringLiteral("설정을 저장할 수 없습니다.\r\r") + xLogFile("KVUSER.INI"));
  accept();
}

void TFormKVMailHelp::keyPressEvent(QKeyEvent* e) {
  // Handled here because the base class would reject on Escape and drop the typed values.
  if (e->key() == Qt::Key_Escape) {
    save();
    return;
  }
  if (e->key() == Qt::Key_F1) {
    ButtonHelp->click();
    return;
  }
  QDialog::keyPressEvent(e);
}

#include "moc_uKVMailHelp.cpp"
