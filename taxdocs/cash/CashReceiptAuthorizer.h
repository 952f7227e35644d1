#pragma once
// The nine functions of RcptAuth that OrderDesk calls, as a small C++
// interface, so that the cash-receipt screens can be run against the real
// library (librcptauth.so.1) or anything else that speaks the same calls.
// Texts cross in CP949 bytes; result buffers have the library's sizes.
#include <QByteArray>
#include <memory>

class CashReceiptAuthorizer {
 public:
  static constexpr int kApprovalResultSize = 53;  // RCPTAUTH_APPROVAL_RESULT_SIZE
  static constexpr int kOpenResultSize = 44;      // RCPTAUTH_OPEN_RESULT_SIZE

  // The arguments every approval-type call shares.
  struct Request {
    int requestNo = 1;
    int supply = 0, vat = 0, service = 0;
    int usage = 0;         // 0 income deduction, 1 proof of expense
    int cancel = 0;        // 1: the cancel flag
    QByteArray identity;   // digits
    int identityKind = 1;  // 1: keyed number
    QByteArray dateTime;   // "YYYYMMDDHHMMSS"
    QByteArray origNo, origDate, text;
  };

  virtual ~CashReceiptAuthorizer() = default;
  virtual int SetServerA(const QByteArray& host, int port) = 0;
  virtual int SetLogFileA(int sw, const QByteArray& path) = 0;
  virtual void SetEncrypt(const QByteArray& flag) = 0;
  virtual int SetBussinessCode(const QByteArray& text) = 0;
  virtual int SetCorpNum(const QByteArray& text) = 0;
  virtual int SetJumCode(const QByteArray& text) = 0;
  // `result` is resized to kApprovalResultSize / kOpenResultSize.
  virtual int CaUserRequest(QByteArray& result, const Request& r) = 0;
  virtual int CaUserCancelRequest(QByteArray& result, const Request& r) = 0;
  virtual int CaAuthOpenRequestA(QByteArray& result) = 0;
};

// The shared library RcptAuth itself.
std::unique_ptr<CashReceiptAuthorizer> xRcptAuthLibrary();
