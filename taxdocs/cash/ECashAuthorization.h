#pragma once
// The requests of the cash-receipt authorisation window, window-free:
// the library's preparation, one approval, one cancel, the network cancel
// of a lost approval, the merchant check and the shop's merchant number.
// The clock is xNow; the library is a CashReceiptAuthorizer.
//
// Settings: the data root's LOG/KVECASH.INI [ECASH] NO (the shop's business
// registration number), HOST and PORT (the operator's approval server; a
// blank HOST means none, and the library refuses the connection), ENCRYPT.
// The exchange log is TEST.TXT in the program folder's LOG folder.
//
// Every request runs on a worker thread while the calling thread waits in
// an event loop, so windows repaint and timers run; requests never overlap.
#include <QString>
#include <functional>

#include "cash/CashReceiptAuthorizer.h"

// The outcome of one approval-type request.
struct ECashAnswer {
  bool approved = false;  // result 0 and code "0000"
  int result = 0;         // the library's result value
  QString approvalNo;     // empty unless the result was 0
  QString code;
  QString message;   // trimmed; for -1, -3, -5 the word of this system
  QString dateTime;  // "YYYYMMDDHHMMSS" sent
};

class ECashAuthorization {
 public:
  explicit ECashAuthorization(CashReceiptAuthorizer& library, const QString& dataRoot = QString());

  // [ECASH] NO (default "000-00-00000") as read, for the edit field; the
  // merchant number becomes it trimmed, without "-".
  QString LoadECashMerchantNo();
  const QString& merchantNo() const { return m_merchantNo; }
  // "회원정보저장": written and read again. False, nothing changed, with
  // the reason in `refusal` for the window to show: "오류: 사업자등록번호"
  // for a text shorter than 4 characters, or the file that could not be
  // written. Shows nothing.
  bool SaveECashMerchantNo(const QString& editText, QString& refusal);

  // The library's preparation before requests.
  void Prepare();

  ECashAnswer RequestCashReceipt(const QString& identity, const QString& kind, qint64 supply, qint64 vat);
  // origDate "YYYY.MM.DD" is sent as "YYYYMMDD".
  ECashAnswer RequestCashReceiptCancel(const QString& origNo, const QString& origDate, const QString& identity,
                                       const QString& kind, qint64 supply, qint64 vat, const QString& reason);
  // The network cancel of a lost approval, sent with the date and time of
  // that approval (KVEC24). The library is prepared by the caller.
  ECashAnswer NetworkCancel(const QString& identity, const QString& kind, qint64 supply, qint64 vat,
                            const QString& lostDateTime);

  // "가맹점등록 확인" for the digits of the edit field: "정상: " + merchant
  // name, or "오류: " + message + " (" + code + ")".
  QString CheckECashMerchant(const QString& editText);

  QString settingsPath() const;
  static QString logPath();

 private:
  ECashAnswer approvalCall(bool cancelCall, CashReceiptAuthorizer::Request r);
  void prepareServerAndLog();

  CashReceiptAuthorizer& m_lib;
  QString m_root;
  QString m_merchantNo;
};

// Runs `work` on a worker thread; the calling thread waits in an event loop
// meanwhile (without an application object it simply runs it).
void xRunOffThread(const std::function<void()>& work);
