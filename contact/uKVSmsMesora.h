#pragma once
// " 문자메시지 ( 메소라2012 )": gateway "5", the default gateway, over the
// Mesora service's HTTP form posts (MesoraClient). It logs in with
// KVUSER.INI [SMS] User5ID/User5Pass, shows the balance, sends one SMS,
// LMS or MMS or the whole list in batches of 500, and opens the service's
// pages after a silent login.
#include "MesoraClient.h"
#include "SmsGatewayWindow.h"

// The symbol boxes of the Mesora window, in its order (the MSoft window has
// the same).
const QStringList& xSmsMesoraSymbols();

class TFormKVSmsMesora : public SmsGatewayWindow {
  Q_OBJECT
 public:
  explicit TFormKVSmsMesora(QWidget* parent = nullptr);

  MesoraClient& client() { return m_client; }
  double Balance() const { return m_balance; }
  double PriceSMS() const { return m_sms; }

  bool Login(bool showSuccess) override;
  void CheckBalance() override;
  // The "잔액조회" text of the prices and the balance in hand.
  QString BalanceText() const override;
  // "잔액충전", "전송결과조회", "예약취소 및 관리메뉴": a silent login, then the page.
  void OpenServicePage(const QString& path);

  // The kept message lines (KVSMSMSG.TXT in the LOG folder).
  static QString KeptMessagePath();

 protected:
  void showEvent(QShowEvent* e) override;
  void onClose() override;

 private:
  // The send: the checks, then one number or the group.
  void CheckAndSend() override;
  MesoraClient::Kind kind() const;
  QString title(const QString& message) const;
  void SendOne(const QString& from, const QString& to, const QString& reservation, const QString& message);
  void SendGroup(const QString& from, const QString& message, const QString& reservation);
  // The stored name of the uploaded photo; "" on failure.
  QString UploadPhoto(const QString& path);
  MesoraClient m_client;
  double m_balance = 0;
  double m_sms = 18.0, m_lms = 0, m_mms = 0;
  int m_free = 0;
};
