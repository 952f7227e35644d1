#pragma once
// The send window of gateway "3", the account at the Namoo service, over
// the stand-in of its send component (platform/smscom, KVUSER.INI [SMS]
// NamooLink). A new component instance is made at every show and released
// at close; without a link the component counts as not installed. Short
// messages of at most 80 bytes, to one number or a group; no MMS.
#include <memory>

#include "platform/smscom/SmsCom.h"
#include "SmsGatewayWindow.h"

class QPushButton;

class TFormKVSmsNamooCall : public SmsGatewayWindow {
  Q_OBJECT
 public:
  explicit TFormKVSmsNamooCall(QWidget* parent = nullptr);

  QCheckBox* CheckBoxDupe = nullptr;
  // Its service buttons read "로그인", "잔액조회", "잔액충전", "전송결과",
  // "고객지원", "도움말" and "레지스터".
  QPushButton* SpeedButtonHome = nullptr;  // "고객지원"

  void setGroupFlag(bool on) override { m_groupList = m_groupList || on; }
  bool GroupListFlag() const { return m_groupList; }
  bool HasInstance() const { return m_instance != nullptr; }

  bool Login(bool showSuccess) override;
  void RefreshBalance();
  void CheckAndSend() override;
  bool SendOne(const QString& sender, const QString& receiver, const QString& message, const QString& when);
  void SendGroup(const QString& sender, const QString& message, const QString& when);
  // The message as sent: xMemoText at width 16, cut to 80 bytes.
  QString SendText() const;
  // The missing-component message, with the line naming the setting.
  static QString MissingText();

 public slots:
  void SendClicked() override;

 protected:
  void showEvent(QShowEvent* e) override;
  void onClose() override;
  void updateCounter() override;

 private:
  void registerServer();
  QString m_user, m_password, m_cash;
  bool m_attempted = false;
  bool m_groupList = false;
  std::unique_ptr<smscom::NamooSms> m_instance;
};
