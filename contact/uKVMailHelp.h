#pragma once
// " 이메일 회원가입 및 이용안내": the PC's SMTP settings (KVUSER.INI [Mail]),
// a test mail to the own address and the hand-off to the mail program.
// "확인[Esc]" and Esc save and close with OK.
#include <QDialog>

#include "MailSettings.h"

class QPlainTextEdit;
class QPushButton;
class TxEdit;

class TFormKVMailHelp : public QDialog {
  Q_OBJECT
 public:
  explicit TFormKVMailHelp(QWidget* parent = nullptr);

  TxEdit* xEditMail_Site = nullptr;
  TxEdit* xEditMail_Port = nullptr;
  TxEdit* xEditMail_User = nullptr;
  TxEdit* xEditMail_Pass = nullptr;  // echoes "*", keeps letter case
  TxEdit* xEditMail_Addr = nullptr;
  QPlainTextEdit* MemoMail = nullptr;
  QPushButton* ButtonSmtp = nullptr;  // "SMTP 방식"
  QPushButton* ButtonLook = nullptr;  // "아웃룩(OutLook) 방식"
  QPushButton* ButtonHelp = nullptr;  // "도움말[F1]"
  QPushButton* ButtonOK = nullptr;    // "확인[Esc]"

  // The subject of the test mail.
  static QString TestSubject() { return QStringLiteral("나의 메일주소로 메모장의 내용을 보내봅니다"); }
  // "SMTP 방식": the test mail with the boxes' values; the message shown.
  QString SendTestMail();
  // Leaving the user box: a blank address takes the user name when the
  // server is the default provider's.
  void UserLeft();

 protected:
  void showEvent(QShowEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  // The settings with the five boxes' values.
  MailSettingsValues boxes() const;
  void save();
};
