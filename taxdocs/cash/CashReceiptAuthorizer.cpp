/*
 * Passes each call of the CashReceiptAuthorizer interface on to the RcptAuth function of the same
 * name. The class holds no state; whatever the setters change lives in the library, so two of
 * these objects work on the same settings.
 */
#include "cash/CashReceiptAuthorizer.h"

#include "rcptauth/rcptauth.h"

// The header repeats the buffer sizes as plain numbers; the build stops here if they drift from
// the library's, which would otherwise write past the buffer or leave answer fields at wrong
// offsets.
static_assert(CashReceiptAuthorizer::kApprovalResultSize == RCPTAUTH_APPROVAL_RESULT_SIZE);
static_assert(CashReceiptAuthorizer::kOpenResultSize == RCPTAUTH_OPEN_RESULT_SIZE);

namespace {

class RcptAuthLibrary : public CashReceiptAuthorizer {
 public:
  // The leading :: is needed: without it the member would call itself.
  int SetServerA(const QByteArray& host, int port) override { return ::SetServerA(host.constData(), port); }
  int SetLogFileA(int sw, const QByteArray& path) override { return ::SetLogFileA(sw, path.constData()); }
  void SetEncrypt(const QByteArray& flag) override { ::SetEncrypt(flag.constData()); }
  int SetBussinessCode(const QByteArray& text) override { return ::SetBussinessCode(text.constData()); }
  int SetCorpNum(const QByteArray& text) override { return ::SetCorpNum(text.constData()); }
  int SetJumCode(const QByteArray& text) override { return ::SetJumCode(text.constData()); }
  int CaUserRequest(QByteArray& result, const Request& r) override {
    // Sizes the buffer before the library writes through the raw pointer, and sets it to blanks so
    // that parts left unwritten trim to nothing.
    result.fill(' ', kApprovalResultSize);
    return ::CaUserRequest(result.data(), r.requestNo, r.supply, r.vat, r.service, r.usage, r.cancel,
                           r.identity.constData(), r.identityKind, r.dateTime.constData(), r.origNo.constData(),
                           r.origDate.constData(), r.text.constData());
  }
  int CaUserCancelRequest(QByteArray& result, const Request& r) override {
    result.fill(' ', kApprovalResultSize);
    return ::CaUserCancelRequest(result.data(), r.requestNo, r.supply, r.vat, r.service, r.usage, r.cancel,
                                 r.identity.constData(), r.identityKind, r.dateTime.constData(), r.origNo.constData(),
                                 r.origDate.constData(), r.text.constData());
  }
  int CaAuthOpenRequestA(QByteArray& result) override {
    result.fill(' ', kOpenResultSize);
    return ::CaAuthOpenRequestA(result.data());
  }
};

}  // namespace

std::unique_ptr<CashReceiptAuthorizer> xRcptAuthLibrary() { return std::make_unique<RcptAuthLibrary>(); }
