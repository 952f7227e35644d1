#pragma once
// " 문자메시지-엠소프트": gateway "4", the MSoft service over HTTP form posts
// (MSoftClient) with MMS photos uploaded by FTP. It logs in with
// KVUSER.INI [SMS] User4ID/User4Pass, shows the balance and prices, sends
// one SMS, LMS or MMS, and sends a group one personalised copy per
// recipient under a progress window. The message lines are kept in
// KVSMSMSG.INI at every close and restored at show when "keep" is on.
#include "MSoftClient.h"
#include "SmsGatewayWindow.h"

class QLabel;

class TFormKVSmsMSoftCall : public SmsGatewayWindow {
  Q_OBJECT
 public:
  explicit TFormKVSmsMSoftCall(QWidget* parent = nullptr);

  QLabel* Label4 = nullptr;  // "가능건수"
  QLabel* Label5 = nullptr;  // "건당금액"

  MSoftClient& client() { return m_client; }
  int Balance() const { return m_balance; }

  bool Login(bool showSuccess) override;
  void CheckBalance() override;
  // The "잔액조회" text.
  QString BalanceText() const override;

 protected:
  void showEvent(QShowEvent* e) override;
  void onClose() override;

 private:
  // The send: the checks, then one number or the group; an MMS photo goes
  // up by FTP first under its remote name.
  void CheckAndSend() override;
  MSoftClient::Kind kind() const;
  bool UploadPhoto(const QString& path, const QString& remoteName);
  void SendOne(const QString& from, const QString& to, const QString& reservation, const QString& message);
  void SendGroup(const QString& from, const QString& message, const QString& reservation);
  void openPage(const QString& url);
  MSoftClient m_client;
  int m_balance = 0;
  int m_sms = 18, m_lms = 0, m_mms = 0;
};
