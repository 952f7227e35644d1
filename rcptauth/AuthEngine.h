#pragma once
// The state of the cash-receipt authorisation library and everything that
// works on it: settings, setters and queries, building the messages and
// reading the answers. The C functions of rcptauth.h drive one instance;
// tests make their own with their own settings folder.
//
// Texts are CP949 bytes and kept whole; the library converts nothing a
// caller passes.

#include "AuthCodec.h"
#include "AuthLog.h"
#include "AuthSocket.h"
#include "Cipher.h"
#include "Dialer.h"

#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace rcptauth {

struct AuthState {
  std::string host;  // server host
  int port = 5500;
  int timeout = 5;    // receive time limit, seconds
  int delayTime = 2;  // stored only
  int swShowMsg = 0;  // stored only
  std::string businessNo;
  std::string encryptFlag;  // one byte or empty
  std::string protocol;
  std::string posNumber;
  std::string companyCode;
  std::string retry;      // stored only
  std::string modemInit;  // stored only
  int modemPort = 0;      // stored only
  int modemValue = 0;     // stored only
  int dialTimeout = 60;   // stored only
  std::string telNum;     // dial number
  std::string pointIdentity = std::string(13, ' ');
  int dialResult = -1;
  std::string rasUser;
  std::string rasPassword;
  std::string version = "1.29 ";
  int limitAmount = 10'000'000;  // stored only
  int autoCancelCounter = 2;
  int amtCheck = 1;  // card-number question switch
  std::string shopCode;
  std::string desKey;       // [Encrypt] Key of rcptauth.ini
  int connectTimeout = 10;  // seconds
  std::string openFixedNo;  // [Open] FixedNo of rcptauth.ini
  // exchange areas
  std::string lastHeader;
  std::string lastRequest;
  std::string lastAnswerHeader;
  std::string lastAnswer;
  std::string lastOpenRequest;
  std::string lastOpenAnswer;
};

// The library's own texts (UTF-8 source) in CP949, each converted once.
const std::string& ownText(std::string_view utf8);

class AuthEngine {
 public:
  // Notices (kind 0) and Yes/No questions (kind 1) for the host; the text
  // is CP949. For a question, non-zero means Yes.
  using MessageHandler = std::function<int(int kind, const std::string& text)>;

  explicit AuthEngine(std::string settingsFolder = defaultFolder());
  virtual ~AuthEngine();
  AuthEngine(const AuthEngine&) = delete;
  AuthEngine& operator=(const AuthEngine&) = delete;

  static std::string defaultFolder();

  AuthState& state() { return m_s; }
  const AuthState& state() const { return m_s; }
  const std::string& settingsFolder() const { return m_folder; }

  // Protocol by prefix: "TCP/IP" is TCP, "PSTN" dial-up, anything else neither.
  bool isTcp() const;
  bool isDialUp() const;
  // Enciphered exchanges: TCP and flag "Y".
  bool exchangeEnciphered() const;
  bool flagY() const;

  // [User Info] BanderName, read now (at most 20 bytes).
  std::string merchantName() const;

  // ---- setters and queries (results as the exports give them) --------
  int setServer(std::string_view host, int port);
  int setTimeout(int seconds);
  int setDelayTime(int value);
  int setSwShowMsg(int value);
  int setAutoCancelCounter(int count);
  int setBussinessCode(std::string_view text);
  double getVer() const;
  int setPos(int pos);
  int setCorpNum(std::string_view text);
  void setEncrypt(std::string_view text);
  int setModem(std::string_view telNum, std::string_view init, std::string_view retry, int port, int value,
               int timeout);
  int setProtocol(std::string_view text);
  int findComPort();
  int setPointJumin(std::string_view text);
  int setRasLogin(std::string_view user, std::string_view password);
  int setTelNum(std::string_view text);
  int setLimitAmt(int amount);
  int setAmtCheck(int value);
  int setJumCode(std::string_view text);

  // ---- build-only exports ---------------------------------------------
  // Buffers hold at least kBuildBufferSize bytes; nothing is written on a
  // build failure.
  int makeOpenReq(char* buffer, std::string_view businessNo, std::string_view companyCode, bool zeroFirst);
  int makeAuthReq(char* buffer, bool cancelKind, const RequestArgs& args, std::string_view businessNo,
                  std::string_view companyCode, int pos);
  // answerText: four digits of the length, then the answer bytes.
  int getRetData(char* result, std::string_view answerText, int kind);

  // ---- the exchange log -------------------------------------------------
  int setLogFile(int sw, std::string_view path) { return m_log.open(sw, path); }
  const AuthLog& log() const { return m_log; }

  // ---- requests (results 0, -1, -2, -3, -5; result buffers of 53 or 44
  // bytes) ------------------------------------------------------------------
  // The approval-type exports: kind, shop code, the shared arguments, the
  // approval-number text ("0600"/"0900"), original number and date, text,
  // server selector and the network cancels after a lost answer.
  int approvalRequest(char* result, std::string_view kind, std::string_view shopCode, const RequestArgs& args,
                      std::string_view approvalNo, std::string_view origNo, std::string_view origDate,
                      std::string_view text, int selector, int cancelCounter);
  int userRequest(char* result, bool cancelKind, const RequestArgs& args, std::string_view origNo,
                  std::string_view origDate, std::string_view text, int selector = 0);
  int localAuthRequest(char* result, std::string_view kind, const RequestArgs& args, std::string_view approvalNo,
                       std::string_view origNo, std::string_view origDate, std::string_view text);
  int userCancelRequestW(char* result, const RequestArgs& args, std::string_view shopCode);
  // Stamped with the current local time; network cancels up to the counter.
  int authRequest(char* result, RequestArgs args);
  int openRequest(char* openResult, int selector = 0);

  // One network cancel of the stored request (0, or a negative result).
  int networkCancel();

  // The current local time as "YYYYMMDDHHMMSS".
  static std::string nowStamp();

  // ---- host seams -------------------------------------------------------
  void setMessageHandler(MessageHandler handler) { m_handler = std::move(handler); }
  void setCipher(std::unique_ptr<Cipher> cipher) { m_cipher = std::move(cipher); }
  const Cipher& cipher() const;
  void setDialer(std::unique_ptr<Dialer> dialer) { m_dialer = std::move(dialer); }

  // An approval-type body from the settings and the arguments, with the
  // card-number question when it is on. On success the header and body
  // become the last request.
  BuildOutcome buildApproval(std::string_view kind, std::string_view shopCode, const RequestArgs& args,
                             std::string_view approvalNo, std::string_view origNo, std::string_view origDate,
                             std::string_view text, bool askAllowed);
  BuildOutcome buildOpen();

 protected:
  int notify(int kind, const std::string& text) const;
  MessageHandler m_handler;

 private:
  void load();
  ApprovalRequest approvalFields(std::string_view kind, std::string_view shopCode, const RequestArgs& args,
                                 std::string_view approvalNo, std::string_view origNo, std::string_view origDate,
                                 std::string_view text) const;
  // The five steps around an exchange: dial, exchange, blank the point
  // identity (approval types), hang up our own link.
  template <typename F>
  int runRequest(bool approvalType, F&& exchange);
  int approvalExchange(char* result, std::string_view kind, std::string_view shopCode, const RequestArgs& args,
                       std::string_view approvalNo, std::string_view origNo, std::string_view origDate,
                       std::string_view text, int selector, int cancelCounter);
  int openExchange(char* openResult, int selector);
  // Opens the connection; on failure writes "2001" or "2302" at codePos.
  int connect(char* result, std::size_t codePos);
  std::string logForm(const std::string& frame) const;
  // Sends the stored header, then the bytes; on failure writes "2304" or
  // "2305" at codePos and gives -1.
  int sendFrame(char* result, std::size_t codePos, const std::string& bytes, const std::string& logText);

  std::string m_folder;
  AuthState m_s;
  mutable std::unique_ptr<Cipher> m_cipher;
  std::unique_ptr<Dialer> m_dialer;
  AuthLog m_log;
  AuthSocket m_socket{m_log};
};

}  // namespace rcptauth
