#pragma once
// " 문자메시지-엠소프트": gateway "4", the MSoft service over HTTP form posts
// (MSoftClient) with MMS photos uploaded by FTP. It logs in with
// KVUSER.INI [SMS] User4ID/User4Pass, shows the balance and prices, sends
// one SMS, LMS or MMS, and sends a group one personalised copy per
// recipient under a progress window. The message lines are kept in
// KVSMSMSG.INI at every close and restored at show when "keep" is on.
#include "MSoftClient.h"
#include "SmsGatewayWindow.h"

class QGroupBox;
class QLabel;
class QPushButton;

class TFormKVSmsMSoftCall : public SmsGatewayWindow {
  Q_OBJECT
 public:
  explicit TFormKVSmsMSoftCall(QWidget* parent = nullptr);

  QGroupBox* GroupBoxBase = nullptr;  // " 전송정보 / " + id
  QLabel* LabelCost = nullptr;
  QLabel* Label4 = nullptr;  // "가능건수"
  QLabel* LabelCount = nullptr;
  QLabel* Label5 = nullptr;  // "건당금액"
  QLabel* LabelDanga = nullptr;
  QPushButton* SpeedButtonLogin = nullptr;      // "로 그 인"
  QPushButton* SpeedButtonCashRefer = nullptr;  // "잔액조회"
  QPushButton* SpeedButtonPayMent = nullptr;    // "잔액충전"
  QPushButton* SpeedButtonResult = nullptr;     // "전송결과조회"
  QPushButton* SpeedButtonManage = nullptr;     // "예약취소 및 관리메뉴"
  QPushButton* SpeedButtonHelp = nullptr;       // "도 움 말"

  MSoftClient& client() { return m_client; }
  int Balance() const { return m_balance; }

  bool Login(bool showSuccess);
  void CheckBalance();
  // The "잔액조회" text.
  QString BalanceText() const;
  void CheckAndSend();
  void SendOne(const QString& from, const QString& to, const QString& reservation, const QString& message);
  void SendGroup(const QString& from, const QString& message, const QString& reservation);
  bool UploadPhoto(const QString& path, const QString& remoteName);

 public slots:
  void SendClicked() override;

 protected:
  bool serviceSignIn(bool showSuccess) override { return Login(showSuccess); }
  void serviceCheckBalance() override { CheckBalance(); }
  QString serviceBalanceText() const override { return BalanceText(); }
  void showEvent(QShowEvent* e) override;
  void onClose() override;

 private:
  MSoftClient::Kind kind() const;
  void setServiceButtons(bool on);
  void openPage(const QString& url);
  MSoftClient m_client;
  int m_balance = 0;
  int m_sms = 18, m_lms = 0, m_mms = 0;
  bool m_confirm = false;
  bool m_dupe = true;
};
