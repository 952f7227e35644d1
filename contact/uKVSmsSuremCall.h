#pragma once
// " 문자메시지-슈어엠" / " 문자메시지-슈어엠2": gateways "1" and "2", the two
// accounts at the Surem service, over the stand-ins of its SMS and MMS send
// components (platform/smscom, KVUSER.INI [SMS] SuremLink). A long SMS goes
// out in 88-byte pieces a little over a second apart; a group is sent one
// personalised copy per recipient under a progress window.
#include <memory>

#include "platform/smscom/SmsCom.h"
#include "SmsGatewayWindow.h"

class TFormKVSmsSuremCall : public SmsGatewayWindow {
  Q_OBJECT
 public:
  explicit TFormKVSmsSuremCall(QWidget* parent = nullptr);

  // "1" or "2": the account (set by the dispatcher before the show).
  void setAccountNo(const QString& number) override;
  QString Account() const { return m_account; }
  QString LoginRef() const { return m_ref; }
  bool LoginAttempted() const { return m_attempted; }

  bool Login(bool showSuccess) override;
  void CheckBalance() override;
  void CheckAndSend() override;
  int SendOne(const QString& sender, const QString& receiver, const QString& name, const QString& message,
              const QString& date, const QString& time);
  void SendGroup(const QString& sender, const QString& message, const QString& date, const QString& time);
  // Whether the send components have a link; the show says once, without
  // one, which setting is missing (MissingText), and nothing is tried.
  bool HasLink();
  static QString MissingText();
  // "레지스터등록".
  void RegisterServers();
  // The three service pages (empty without SuremWeb).
  QString PageUrl(const QString& which) const;

 public slots:
  void SendClicked() override;

 protected:
  void showEvent(QShowEvent* e) override;
  void onClose() override;
  void savedMessageChosen(const QString& text) override;

 private:
  void setServiceButtons(bool on);
  void showAmounts();
  // The SMS pieces of one message; stops at the first failed piece.
  int sendPieces(const QString& sender, const QString& receiver, const QString& name, const QString& message,
                 const QString& date, const QString& time);
  void makeComponents();
  QString m_account = QStringLiteral("1");
  QString m_user, m_password, m_ref, m_link, m_web;
  bool m_attempted = false;
  int m_balance = 0;
  int m_price = 0;
  std::unique_ptr<smscom::SuremSms> m_sms;
  std::unique_ptr<smscom::SuremMms> m_mms;
};
