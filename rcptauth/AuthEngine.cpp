/*
 * Holds the settings of a cash-receipt client, turns them and a caller's arguments into request
 * buffers, and turns answers into result fields. load() fills settings from two INI files when the
 * object is made, and the setters then overwrite single values. The make functions store some of
 * their arguments as settings, build a plain body through AuthCodec, encipher it if the flag is Y
 * and put a header in front; getRetData runs the reverse path. The last plain requests and answers
 * stay in the settings.
 */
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

// def stands in only for text that has no number; "12x" reads as 12. A number beyond int gives -1,
// also when strtoll has clamped it at its 64-bit limit.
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

// The returned reference stays good after the lock is released, as map nodes do not move and no
// entry is erased. less<> lets find take the view without building a string.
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
    : m_folder(std::move(settingsFolder)), m_dialer(std::make_unique<UnavailableDialer>()) {
  load();
}

AuthEngine::~AuthEngine() = default;

void AuthEngine::load() {
  const IniFile qn = IniFile::load(m_folder, "qncashbill.ini");
  const IniFile ra = IniFile::load(m_folder, "rcptauth.ini");

  // Has to come first: isTcp() reads the protocol just stored to choose the port below. Settings
  // not assigned here, such as the point identity, keep their value on a reload.
  m_s.protocol = qn.get("CommType", "Type", "TCP/IP");
  m_s.host = std::string(cp949::cut(qn.get("TCP/IP Setup", "HostIP", ""), 79));
  m_s.port = isTcp() ? toInt(qn.get("TCP/IP Setup", "HostPort", "5500"), 0) : 5503;
  m_s.businessNo = qn.get("User Info", "BanderNum", "1");
  m_s.posNumber = qn.get("User Info", "BanderPosNum", "1");
  m_s.companyCode = qn.get("User Info", "CorpNum", "150");
  m_s.encryptFlag = qn.get("Encrypt", "Encryptyn", "Y").substr(0, 1);
  m_s.dialTimeout = toInt(qn.get("PSTN Setup", "TimeOut", "60"), 0);
  m_s.retry = qn.get("PSTN Setup", "Retry", "3");
  m_s.modemInit = qn.get("PSTN Setup", "InitCmdt", "ATZ");
  const std::string comPort = qn.get("PSTN Setup", "ComPort", "3");
  // The digit is the fourth character, so "COM3" gives 3; shorter text gives 0.
  m_s.modemPort = comPort.size() >= 4 ? toInt(comPort.substr(3, 1), 0) : 0;
  m_s.telNum = qn.get("PSTN Setup", "TelNum", "");
  if (qn.get("PSTN Setup", "UseInline", "") == "Y")
    m_s.telNum = qn.get("PSTN Setup", "InlineNum", "").substr(0, 1) + m_s.telNum;

  m_s.amtCheck = toInt(ra.get("MessageBox", "AmtCheck", "1").substr(0, 1), 0);
  m_s.rasUser = ra.get("Dialup", "User", "quietfrog");
  m_s.rasPassword = ra.get("Dialup", "Password", "quietfrog");
  m_s.desKey = ra.get("Encrypt", "Key", "86419753");
  m_s.connectTimeout = toInt(ra.get("TCP/IP", "ConnectTimeout", "10"), 10);
  if (m_s.connectTimeout <= 0) m_s.connectTimeout = 10;
  m_s.openFixedNo = ra.get("Open", "FixedNo", "0000");
  if (m_s.openFixedNo.size() != 4 || m_s.openFixedNo.find_first_not_of("0123456789") != std::string::npos)
    m_s.openFixedNo = "0000";
  // The key may have changed, so cipher() has to build a new object on its next call.
  m_cipher.reset();
}

bool AuthEngine::isTcp() const { return startsWith(m_s.protocol, "TCP/IP"); }
bool AuthEngine::isDialUp() const { return startsWith(m_s.protocol, "PSTN"); }
bool AuthEngine::flagY() const { return m_s.encryptFlag == "Y"; }
// Needs TCP as well as the flag, whereas makeOpenReq, makeAuthReq and getRetData go by flagY()
// alone, whatever the protocol.
bool AuthEngine::exchangeEnciphered() const { return isTcp() && flagY(); }

// Built on first use and kept until load() drops it, so a reference taken earlier must not be used
// past a reload.
const Cipher& AuthEngine::cipher() const {
  if (!m_cipher) m_cipher = std::make_unique<DesCipher>(m_s.desKey);
  return *m_cipher;
}

std::string AuthEngine::merchantName() const {
  const IniFile qn = IniFile::load(m_folder, "qncashbill.ini");
  return std::string(cp949::cut(qn.get("User Info", "BanderName", ownText("INI 미사용")), 20));
}

int AuthEngine::notify(int kind, const std::string& text) const { return m_handler ? m_handler(kind, text) : 0; }

// ---- setters ---------------------------------------------------------------

int AuthEngine::setServer(std::string_view host, int port) {
  m_s.host = host;
  m_s.port = port;
  return static_cast<int>(host.size()) + 1;
}

int AuthEngine::setTimeout(int v) { return m_s.timeout = v; }
int AuthEngine::setDelayTime(int v) { return m_s.delayTime = v; }
int AuthEngine::setAutoCancelCounter(int v) { return m_s.autoCancelCounter = v; }
int AuthEngine::setLimitAmt(int v) { return m_s.limitAmount = v; }
int AuthEngine::setAmtCheck(int v) { return m_s.amtCheck = v; }

int AuthEngine::setSwShowMsg(int v) {
  if (v != 0 && v != 1) {
    m_s.swShowMsg = 0;
    return -1;
  }
  return m_s.swShowMsg = v;
}

int AuthEngine::setBussinessCode(std::string_view t) {
  m_s.businessNo = t;
  return static_cast<int>(t.size()) + 1;
}

double AuthEngine::getVer() const { return std::strtod(m_s.version.c_str(), nullptr); }

// Takes any number; one outside 0-9999 shows up only as -1 from the next build.
int AuthEngine::setPos(int pos) {
  m_s.posNumber = std::to_string(pos);
  return 0;
}

int AuthEngine::setCorpNum(std::string_view t) {
  m_s.companyCode = t;
  return static_cast<int>(t.size()) + 1;
}

void AuthEngine::setEncrypt(std::string_view t) { m_s.encryptFlag = std::string(t.substr(0, 1)); }

// Switches the engine to dial-up: with PSTN as protocol, isTcp() turns false and the next approval
// body gets its mark and check bytes. 5503 is the port load() also sets for anything but TCP/IP.
int AuthEngine::setModem(std::string_view telNum, std::string_view init, std::string_view retry, int port, int value,
                         int timeout) {
  m_s.telNum = telNum;
  m_s.modemInit = init;
  m_s.retry = retry;
  m_s.modemPort = port;
  m_s.modemValue = value;
  m_s.dialTimeout = timeout;
  m_s.protocol = "PSTN";
  m_s.port = 5503;
  return 0;
}

int AuthEngine::setProtocol(std::string_view t) {
  m_s.protocol = t;
  return static_cast<int>(t.size()) + 1;
}

int AuthEngine::findComPort() { return 1; }

// Nothing is tested here. A text that begins with a digit makes an approval with a keyed identity
// number fail with -12.
int AuthEngine::setPointJumin(std::string_view t) {
  m_s.pointIdentity = t;
  return static_cast<int>(t.size()) + 1;
}

int AuthEngine::setRasLogin(std::string_view user, std::string_view password) {
  m_s.rasUser = user;
  m_s.rasPassword = password;
  return 0;
}

int AuthEngine::setTelNum(std::string_view t) {
  m_s.telNum = t;
  m_s.port = 5503;
  return static_cast<int>(t.size()) + 1;
}

int AuthEngine::setJumCode(std::string_view t) {
  m_s.shopCode = t;
  return static_cast<int>(t.size()) + 1;
}

// ---- building --------------------------------------------------------------

ApprovalRequest AuthEngine::approvalFields(std::string_view kind, std::string_view shopCode, const RequestArgs& a,
                                           std::string_view approvalNo, std::string_view origNo,
                                           std::string_view origDate, std::string_view text) const {
  ApprovalRequest r;
  r.kind = kind;
  r.shopCode = shopCode;
  r.posNumber = m_s.posNumber;
  r.approvalNo = approvalNo;
  r.businessNo = m_s.businessNo;
  r.args = a;
  r.companyCode = m_s.companyCode;
  r.pointIdentity = m_s.pointIdentity;
  r.origNo = origNo;
  r.origDate = origDate;
  r.text = text;
  r.version = m_s.version;
  r.encryptFlag = m_s.encryptFlag;
  r.dialUp = isDialUp();
  return r;
}

BuildOutcome AuthEngine::buildApproval(std::string_view kind, std::string_view shopCode, const RequestArgs& a,
                                       std::string_view approvalNo, std::string_view origNo, std::string_view origDate,
                                       std::string_view text, bool askAllowed) {
  ApprovalRequest r = approvalFields(kind, shopCode, a, approvalNo, origNo, origDate, text);
  // Without the callback the builder skips the question and lets the number through, so this
  // decides whether anything is asked at all.
  if (askAllowed && m_s.amtCheck != 0 && m_handler) {
    r.askCardNumber = [this](const std::string& digits) {
      const std::string q = ownText("신분확인번호 ") + digits + ownText(" 가 카드번호가 맞습니까?");
      return notify(1, q) != 0;
    };
  }
  BuildOutcome out = buildApprovalBody(r);
  // Changes the stored setting, not the request just refused: its first four characters become
  // blanks, so the same call repeated gets past the point-identity step. min keeps a shorter text
  // at its own length.
  if (out.blankPointHead)
    m_s.pointIdentity.replace(0, std::min<std::size_t>(4, m_s.pointIdentity.size()),
                              std::min<std::size_t>(4, m_s.pointIdentity.size()), ' ');
  // The plain body is kept, before any enciphering; a failed build leaves the previous one.
  if (out.result == 0) m_s.lastRequest = out.body;
  return out;
}

BuildOutcome AuthEngine::buildOpen() {
  BuildOutcome out = buildOpenBody({m_s.posNumber, m_s.openFixedNo, m_s.businessNo, m_s.companyCode});
  if (out.result == 0) m_s.lastOpenRequest = out.body;
  return out;
}

// Returns the body length, or the negative build result with the buffer untouched. The buffer must
// offer kBuildBufferSize bytes, and the two codes passed in remain as settings for later requests.
int AuthEngine::makeOpenReq(char* buffer, std::string_view businessNo, std::string_view companyCode, bool zeroFirst) {
  setBussinessCode(businessNo);
  setCorpNum(companyCode);
  const BuildOutcome b = buildOpen();
  if (b.result != 0) return b.result;
  const std::string body = flagY() ? cipher().encrypt(b.body) : b.body;
  // Made after enciphering, because the header states the length of the bytes that follow it.
  m_s.lastHeader = buildHeader(10, body.size());
  if (zeroFirst) std::memset(buffer + kHeaderSize, 0, kBuildBufferSize - kHeaderSize);
  std::memcpy(buffer, m_s.lastHeader.data(), kHeaderSize);
  std::memcpy(buffer + kHeaderSize, body.data(), std::min(body.size(), kBuildBufferSize - kHeaderSize));
  return static_cast<int>(body.size());
}

int AuthEngine::makeAuthReq(char* buffer, bool cancelKind, const RequestArgs& args, std::string_view businessNo,
                            std::string_view companyCode, int pos) {
  setBussinessCode(businessNo);
  setCorpNum(companyCode);
  setPos(pos);
  // Stays off after this call, until setAmtCheck() or load() sets it again.
  m_s.amtCheck = 0;
  // cancelKind picks the message kind and args.cancel the shop code, independently of each other.
  // "QNCASHNET1" uses all ten bytes the field allows.
  const BuildOutcome b = buildApproval(cancelKind ? "0400" : "0200", args.cancel == 0 ? "QNCASHNET" : "QNCASHNET1",
                                       args, {}, {}, {}, {}, false);
  if (b.result != 0) return b.result;
  const std::string body = flagY() ? cipher().encrypt(b.body) : b.body;
  m_s.lastHeader = buildHeader(0, body.size());
  std::memcpy(buffer, m_s.lastHeader.data(), kHeaderSize);
  std::memcpy(buffer + kHeaderSize, body.data(), std::min(body.size(), kBuildBufferSize - kHeaderSize));
  return static_cast<int>(body.size());
}

int AuthEngine::getRetData(char* result, std::string_view answerText, int kind) {
  // Blanked first, so a failed call leaves no old fields in the buffer, and those an answer does
  // not supply read as blanks.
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
  // For kind 2, "0136" with 136 bytes after it passes, while "0135" does not. Bytes beyond the
  // stated length are ignored. The subtraction cannot wrap, as at least four bytes are known to be
  // there.
  if (len > 200 || static_cast<std::size_t>(len) < need || answerText.size() - 4 < static_cast<std::size_t>(len))
    return -1;
  std::string answer(answerText.substr(4, len));
  if (flagY()) {
    auto plain = cipher().decrypt(answer);
    // The length is tested again because the copy functions read fixed offsets and the plain text
    // may be shorter than what arrived.
    if (!plain || plain->size() < need) return -1;
    answer = std::move(*plain);
  }
  if (kind == 1) {
    m_s.lastOpenAnswer = answer;
    copyOpenAnswerToApproval(result, answer);
  } else {
    m_s.lastAnswer = answer;
    copyApprovalAnswer(result, answer);
  }
  // This is the length the answer stated, thus the enciphered one when the flag is Y.
  return len;
}

}  // namespace rcptauth
