#include "AuthEngine.h"

#include "AuthSettings.h"
#include "platform/cp949/cp949.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>

namespace rcptauth {

namespace {

int toInt(const std::string& s, int def) {
  char* end = nullptr;
  errno = 0;
  const long long v = std::strtoll(s.c_str(), &end, 10);
  if (end == s.c_str()) return def;
  if (v > INT_MAX || v < INT_MIN) return -1;
  return static_cast<int>(v);
}

bool startsWith(const std::string& s, std::string_view p) { return s.compare(0, p.size(), p) == 0; }

}  // namespace

const std::string& ownText(std::string_view utf8) {
  static std::mutex m;
  static std::map<std::string, std::string, std::less<>> texts;
  std::lock_guard lock(m);
  auto it = texts.find(utf8);
  if (it == texts.end()) {
    // Every own text is CP949 text; a conversion failure would be a
    // fault in this source and shows as the text left out.
    it = texts.emplace(std::string(utf8), cp949::fromUtf8(utf8).value_or(std::string())).first;
  }
  return it->second;
}

std::string AuthEngine::defaultFolder() { return defaultSettingsFolder(); }

AuthEngine::AuthEngine(std::string settingsFolder)
    : folder_(std::move(settingsFolder)), dialer_(std::make_unique<UnavailableDialer>()) {
  load();
}

AuthEngine::~AuthEngine() = default;

void AuthEngine::load() {
  const IniFile qn = IniFile::load(folder_, "qncashbill.ini");
  const IniFile ra = IniFile::load(folder_, "rcptauth.ini");

  s_.protocol = qn.get("CommType", "Type", "TCP/IP");
  s_.host = std::string(cp949::cut(qn.get("TCP/IP Setup", "HostIP", ""), 79));
  s_.port = isTcp() ? toInt(qn.get("TCP/IP Setup", "HostPort", "5500"), 0) : 5503;
  s_.businessNo = qn.get("User Info", "BanderNum", "1");
  s_.posNumber = qn.get("User Info", "BanderPosNum", "1");
  s_.companyCode = qn.get("User Info", "CorpNum", "150");
  s_.encryptFlag = qn.get("Encrypt", "Encryptyn", "Y").substr(0, 1);
  s_.dialTimeout = toInt(qn.get("PSTN Setup", "TimeOut", "60"), 0);
  s_.retry = qn.get("PSTN Setup", "Retry", "3");
  s_.modemInit = qn.get("PSTN Setup", "InitCmdt", "ATZ");
  const std::string comPort = qn.get("PSTN Setup", "ComPort", "3");
  s_.modemPort = comPort.size() >= 4 ? toInt(comPort.substr(3, 1), 0) : 0;
  s_.telNum = qn.get("PSTN Setup", "TelNum", "");
  if (qn.get("PSTN Setup", "UseInline", "") == "Y")
    s_.telNum = qn.get("PSTN Setup", "InlineNum", "").substr(0, 1) + s_.telNum;

  s_.amtCheck = toInt(ra.get("MessageBox", "AmtCheck", "1").substr(0, 1), 0);
  s_.rasUser = ra.get("Dialup", "User", "quietfrog");
  s_.rasPassword = ra.get("Dialup", "Password", "quietfrog");
  s_.desKey = ra.get("Encrypt", "Key", "86419753");
  s_.connectTimeout = toInt(ra.get("TCP/IP", "ConnectTimeout", "10"), 10);
  if (s_.connectTimeout <= 0) s_.connectTimeout = 10;
  s_.openFixedNo = ra.get("Open", "FixedNo", "0000");
  if (s_.openFixedNo.size() != 4 || s_.openFixedNo.find_first_not_of("0123456789") != std::string::npos)
    s_.openFixedNo = "0000";
  cipher_.reset();
}

bool AuthEngine::isTcp() const { return startsWith(s_.protocol, "TCP/IP"); }
bool AuthEngine::isDialUp() const { return startsWith(s_.protocol, "PSTN"); }
bool AuthEngine::flagY() const { return s_.encryptFlag == "Y"; }
bool AuthEngine::exchangeEnciphered() const { return isTcp() && flagY(); }

const Cipher& AuthEngine::cipher() const {
  if (!cipher_) cipher_ = std::make_unique<DesCipher>(s_.desKey);
  return *cipher_;
}

std::string AuthEngine::merchantName() const {
  const IniFile qn = IniFile::load(folder_, "qncashbill.ini");
  return std::string(cp949::cut(qn.get("User Info", "BanderName", ownText("INI 미사용")), 20));
}

int AuthEngine::notify(int kind, const std::string& text) const { return handler_ ? handler_(kind, text) : 0; }

// ---- setters ---------------------------------------------------------------

int AuthEngine::setServer(std::string_view host, int port) {
  s_.host = host;
  s_.port = port;
  return static_cast<int>(host.size()) + 1;
}

int AuthEngine::setTimeout(int v) { return s_.timeout = v; }
int AuthEngine::setDelayTime(int v) { return s_.delayTime = v; }
int AuthEngine::setAutoCancelCounter(int v) { return s_.autoCancelCounter = v; }
int AuthEngine::setLimitAmt(int v) { return s_.limitAmount = v; }
int AuthEngine::setAmtCheck(int v) { return s_.amtCheck = v; }

int AuthEngine::setSwShowMsg(int v) {
  if (v != 0 && v != 1) {
    s_.swShowMsg = 0;
    return -1;
  }
  return s_.swShowMsg = v;
}

int AuthEngine::setBussinessCode(std::string_view t) {
  s_.businessNo = t;
  return static_cast<int>(t.size()) + 1;
}

double AuthEngine::getVer() const { return std::strtod(s_.version.c_str(), nullptr); }

int AuthEngine::setPos(int pos) {
  s_.posNumber = std::to_string(pos);
  return 0;
}

int AuthEngine::setCorpNum(std::string_view t) {
  s_.companyCode = t;
  return static_cast<int>(t.size()) + 1;
}

void AuthEngine::setEncrypt(std::string_view t) { s_.encryptFlag = std::string(t.substr(0, 1)); }

int AuthEngine::setModem(std::string_view telNum, std::string_view init, std::string_view retry, int port, int value,
                         int timeout) {
  s_.telNum = telNum;
  s_.modemInit = init;
  s_.retry = retry;
  s_.modemPort = port;
  s_.modemValue = value;
  s_.dialTimeout = timeout;
  s_.protocol = "PSTN";
  s_.port = 5503;
  return 0;
}

int AuthEngine::setProtocol(std::string_view t) {
  s_.protocol = t;
  return static_cast<int>(t.size()) + 1;
}

int AuthEngine::findComPort() { return 1; }

int AuthEngine::setPointJumin(std::string_view t) {
  s_.pointIdentity = t;
  return static_cast<int>(t.size()) + 1;
}

int AuthEngine::setRasLogin(std::string_view user, std::string_view password) {
  s_.rasUser = user;
  s_.rasPassword = password;
  return 0;
}

int AuthEngine::setTelNum(std::string_view t) {
  s_.telNum = t;
  s_.port = 5503;
  return static_cast<int>(t.size()) + 1;
}

int AuthEngine::setJumCode(std::string_view t) {
  s_.shopCode = t;
  return static_cast<int>(t.size()) + 1;
}

// ---- building --------------------------------------------------------------

ApprovalRequest AuthEngine::approvalFields(std::string_view kind, std::string_view shopCode, const RequestArgs& a,
                                           std::string_view approvalNo, std::string_view origNo,
                                           std::string_view origDate, std::string_view text) const {
  ApprovalRequest r;
  r.kind = kind;
  r.shopCode = shopCode;
  r.posNumber = s_.posNumber;
  r.approvalNo = approvalNo;
  r.businessNo = s_.businessNo;
  r.args = a;
  r.companyCode = s_.companyCode;
  r.pointIdentity = s_.pointIdentity;
  r.origNo = origNo;
  r.origDate = origDate;
  r.text = text;
  r.version = s_.version;
  r.encryptFlag = s_.encryptFlag;
  r.dialUp = isDialUp();
  return r;
}

BuildOutcome AuthEngine::buildApproval(std::string_view kind, std::string_view shopCode, const RequestArgs& a,
                                       std::string_view approvalNo, std::string_view origNo, std::string_view origDate,
                                       std::string_view text, bool askAllowed) {
  ApprovalRequest r = approvalFields(kind, shopCode, a, approvalNo, origNo, origDate, text);
  if (askAllowed && s_.amtCheck != 0 && handler_) {
    r.askCardNumber = [this](const std::string& digits) {
      const std::string q = ownText("신분확인번호 ") + digits + ownText(" 가 카드번호가 맞습니까?");
      return notify(1, q) != 0;
    };
  }
  BuildOutcome out = buildApprovalBody(r);
  if (out.blankPointHead)
    s_.pointIdentity.replace(0, std::min<std::size_t>(4, s_.pointIdentity.size()),
                             std::min<std::size_t>(4, s_.pointIdentity.size()), ' ');
  if (out.result == 0) s_.lastRequest = out.body;
  return out;
}

BuildOutcome AuthEngine::buildOpen() {
  BuildOutcome out = buildOpenBody({s_.posNumber, s_.openFixedNo, s_.businessNo, s_.companyCode});
  if (out.result == 0) s_.lastOpenRequest = out.body;
  return out;
}

int AuthEngine::makeOpenReq(char* buffer, std::string_view businessNo, std::string_view companyCode, bool zeroFirst) {
  setBussinessCode(businessNo);
  setCorpNum(companyCode);
  const BuildOutcome b = buildOpen();
  if (b.result != 0) return b.result;
  const std::string body = flagY() ? cipher().encrypt(b.body) : b.body;
  s_.lastHeader = buildHeader(10, body.size());
  if (zeroFirst) std::memset(buffer + kHeaderSize, 0, kBuildBufferSize - kHeaderSize);
  std::memcpy(buffer, s_.lastHeader.data(), kHeaderSize);
  std::memcpy(buffer + kHeaderSize, body.data(), std::min(body.size(), kBuildBufferSize - kHeaderSize));
  return static_cast<int>(body.size());
}

int AuthEngine::makeAuthReq(char* buffer, bool cancelKind, const RequestArgs& args, std::string_view businessNo,
                            std::string_view companyCode, int pos) {
  setBussinessCode(businessNo);
  setCorpNum(companyCode);
  setPos(pos);
  s_.amtCheck = 0;
  const BuildOutcome b = buildApproval(cancelKind ? "0400" : "0200", args.cancel == 0 ? "QNCASHNET" : "QNCASHNET1",
                                       args, {}, {}, {}, {}, false);
  if (b.result != 0) return b.result;
  const std::string body = flagY() ? cipher().encrypt(b.body) : b.body;
  s_.lastHeader = buildHeader(0, body.size());
  std::memcpy(buffer, s_.lastHeader.data(), kHeaderSize);
  std::memcpy(buffer + kHeaderSize, body.data(), std::min(body.size(), kBuildBufferSize - kHeaderSize));
  return static_cast<int>(body.size());
}

int AuthEngine::getRetData(char* result, std::string_view answerText, int kind) {
  std::memset(result, ' ', kApprovalResultSize);
  if (kind != 1 && kind != 2) return 0;
  if (answerText.size() < 4) return -1;
  int len = 0;
  for (int i = 0; i < 4; ++i) {
    const char c = answerText[i];
    if (c < '0' || c > '9') return -1;
    len = len * 10 + (c - '0');
  }
  const std::size_t need = kind == 1 ? kOpenAnswerMin : kApprovalAnswerMin;
  if (len > 200 || static_cast<std::size_t>(len) < need || answerText.size() - 4 < static_cast<std::size_t>(len))
    return -1;
  std::string answer(answerText.substr(4, len));
  if (flagY()) {
    auto plain = cipher().decrypt(answer);
    if (!plain || plain->size() < need) return -1;
    answer = std::move(*plain);
  }
  if (kind == 1) {
    s_.lastOpenAnswer = answer;
    copyOpenAnswerToApproval(result, answer);
  } else {
    s_.lastAnswer = answer;
    copyApprovalAnswer(result, answer);
  }
  return len;
}

}  // namespace rcptauth
