// The exchanges of AuthEngine with the approval server: approval-type and
// open requests, the network cancel and the dial-up steps around them.

#include "AuthEngine.h"

#include <cstring>
#include <ctime>

namespace rcptauth {

namespace {

// In both results the four code bytes are followed directly by twenty message bytes: 29 + 4 = 33
// and 33 + 20 = 53, the full size of an approval result.
constexpr std::size_t kCodePos = 29;      // ApprovalResult: code 29-32, message 33-52
constexpr std::size_t kOpenCodePos = 20;  // OpenResult: code 20-23, message 24-43

// atoi stops at the first byte that is not a digit, so a field of blanks reads as 0 and
// "000000123" as 123. The position must lie within s, because substr throws beyond its end.
int digitsAt(const std::string& s, std::size_t pos, std::size_t n) { return std::atoi(s.substr(pos, n).c_str()); }

}  // namespace

// A refusal here does not end a request: runRequest logs this text, passes it to the message
// handler, sets dialResult to 0 and still tries the exchange.
bool UnavailableDialer::dial(const DialParams&, std::string& errorText) {
  errorText = ownText("이 시스템에서는 전화접속을 사용할 수 없습니다");
  return false;
}

std::string AuthEngine::nowStamp() {
  const std::time_t now = std::time(nullptr);
  std::tm tm{};
  localtime_r(&now, &tm);
  char buf[16];
  std::strftime(buf, sizeof buf, "%Y%m%d%H%M%S", &tm);
  return buf;
}

std::string AuthEngine::logForm(const std::string& frame) const { return maskFrame(frame); }

// The exchange runs even after a failed dial. The failure reaches the result only if the
// connection then fails too, when connect picks the dial text because dialResult is 0. Only a dial
// that succeeded here is hung up.
template <typename F>
int AuthEngine::runRequest(bool approvalType, F&& exchange) {
  const bool dialUp = isDialUp();
  bool dialled = false;
  if (dialUp) {
    m_s.dialResult = -1;
    std::string error;
    dialled = m_dialer->dial({m_s.telNum, m_s.rasUser, m_s.rasPassword, m_s.dialTimeout}, error);
    m_s.dialResult = dialled ? 1 : 0;
    if (!dialled) {
      m_log.write(error);
      notify(0, error);
    }
  }
  const int result = exchange();
  // Blanked whatever the exchange returned, so a point identity serves one approval-type request.
  // A network cancel inside the exchange runs before this and takes its copy from the stored
  // request.
  if (approvalType) m_s.pointIdentity.assign(13, ' ');
  if (dialled) m_dialer->hangUp();
  return result;
}

int AuthEngine::connect(char* result, std::size_t codePos) {
  const int rc = m_socket.open(m_s.host, m_s.port, m_s.connectTimeout);
  if (rc == 0) return 0;
  // Only a socket that could not be created gets "2001". The other failures share "2302" and
  // differ in text; dialResult counts only in dial-up mode, since TCP requests leave it at an
  // older value.
  if (rc == -1)
    writeFailure(result, codePos, "2001", ownText("소켓 생성 에러"));
  else if (isDialUp() && m_s.dialResult == 0)
    writeFailure(result, codePos, "2302", ownText("전화접속에러"));
  else
    writeFailure(result, codePos, "2302", ownText("승인서버 Connect에러"));
  return -1;
}

// The stored header must already describe these bytes, so callers build it first. The bytes may be
// ciphertext, while logText is the masked plain body.
int AuthEngine::sendFrame(char* result, std::size_t codePos, const std::string& bytes, const std::string& logText) {
  if (m_socket.send(m_s.lastHeader, m_s.lastHeader) != 0) {
    writeFailure(result, codePos, "2304", ownText("Header Send Err"));
    return -1;
  }
  if (m_socket.send(bytes, logText) != 0) {
    writeFailure(result, codePos, "2305", ownText("Data Send Err"));
    return -1;
  }
  return 0;
}

int AuthEngine::approvalExchange(char* result, std::string_view kind, std::string_view shopCode,
                                 const RequestArgs& args, std::string_view approvalNo, std::string_view origNo,
                                 std::string_view origDate, std::string_view text, int selector, int cancelCounter) {
  // 1. blanks and the merchant name of the settings file
  std::memset(result, ' ', kApprovalResultSize);
  // Fills bytes 9-28, up to the code at 29. It is done before anything can fail, so failed results
  // carry the name as well.
  putField(result, 9, 20, merchantName());

  // 2. the body
  const BuildOutcome built = buildApproval(kind, shopCode, args, approvalNo, origNo, origDate, text, true);
  if (built.result != 0) {
    const Failure f = approvalBuildFailure(built.result);
    if (f.code) writeFailure(result, kCodePos, f.code, ownText(f.text));
    return -3;
  }

  // 3. bytes to send and their header
  const bool enc = exchangeEnciphered();
  const std::string bytes = enc ? cipher().encrypt(built.body) : built.body;
  // The header is built from the size of the bytes really sent, so encryption has to come first.
  // The stored last request stays plain, which networkCancel relies on.
  m_s.lastHeader = buildHeader(selector, bytes.size());

  // 4-5. connect and send
  if (connect(result, kCodePos) != 0) return -1;
  if (sendFrame(result, kCodePos, bytes, logForm(built.body)) != 0) return -1;

  // After a lost answer it is unknown whether the server acted on the request, so up to
  // cancelCounter cancels are tried, ending at the first that gives 0. With 2, a failed cancel is
  // followed by one more; with 0 none is sent. The result is -5 even when a cancel succeeds.
  auto lost = [&](const char* text) {
    m_socket.close();
    for (int i = 0; i < cancelCounter; ++i)
      if (networkCancel() == 0) break;
    writeFailure(result, kCodePos, "3206", ownText(text));
    return -5;
  };

  // 6-7. the answer header and body
  std::string header;
  if (m_socket.receive(header, kHeaderSize, m_s.timeout, nullptr) != 0) return lost("Head Receive Err");
  m_s.lastAnswerHeader = header;
  std::string answer;
  // Masking works by offsets in the plain body, which do not fit ciphertext. An enciphered answer
  // therefore logs only a note here, and its masked plain form after decryption.
  auto answerLog = [this, enc](const std::string& area) { return enc ? ownText("(암호화 전문 수신)") : logForm(area); };
  if (m_socket.receive(answer, bytes.size(), m_s.timeout, answerLog) != 0) return lost("Data Receive Err");

  // 8. the plain answer
  if (enc) {
    auto plain = cipher().decrypt(answer);
    // A failed decryption gives a blank answer of full size, so the fixed offsets read below still
    // exist.
    answer = plain ? plain->substr(0, kApprovalSize) : std::string(kApprovalSize, ' ');
    m_log.write(logForm(answer));
  }
  answer.resize(kApprovalSize, ' ');
  m_s.lastAnswer = answer;

  // 9. dial-up check bytes
  if (isDialUp() && checkBytes(answer) != answer.substr(188, 2)) {
    m_socket.close();
    networkCancel();
    writeFailure(result, kCodePos, "3207", ownText("Data Checksum Err"));
    return -5;
  }

  // 10. the fields of the answer
  copyApprovalAnswer(result, answer);
  m_socket.close();
  return 0;
}

// Rebuilds the request as kind "0400" from the fixed offsets of the last request body, so no
// caller arguments are needed. The size check covers those offsets and gives -3 when no request
// has been stored. The cancel then becomes the last request, and a repeated call starts from it.
int AuthEngine::networkCancel() {
  const std::string& req = m_s.lastRequest;
  if (req.size() < kApprovalSize) return -3;
  RequestArgs a;
  a.requestNo = digitsAt(req, 18, 4);
  a.supply = digitsAt(req, 53, 9);
  a.vat = digitsAt(req, 62, 9);
  a.service = digitsAt(req, 71, 9);
  // In these one-byte flags "0" means 0 and every other byte means 1.
  a.usage = req[89] == '0' ? 0 : 1;
  a.cancel = req[90] == '0' ? 0 : 1;
  a.identity = req.substr(91, 20);
  a.identityKind = req[111] == '0' ? 0 : 1;
  // The body holds the time as 12 digits without the century; "20" restores the 14-digit form that
  // nowStamp gives.
  a.dateTime = "20" + req.substr(41, 12);
  ApprovalRequest r = approvalFields("0400", req.substr(4, 10), a, req.substr(22, 9), {}, {}, {});
  // Taken from the stored body, so the cancel carries the identity that was sent even after
  // runRequest has blanked the one in the state.
  r.pointIdentity = req.substr(140, 13);
  const BuildOutcome built = buildApprovalBody(r);
  if (built.result != 0) return -3;
  m_s.lastRequest = built.body;

  const bool enc = exchangeEnciphered();
  const std::string bytes = enc ? cipher().encrypt(built.body + std::string(2, '\0')) : built.body;
  m_log.write(ownText("망취소 전문 송신"));
  if (m_socket.open(m_s.host, m_s.port, m_s.connectTimeout) != 0) return -1;
  // A failed send has already closed the socket, so this return needs no close.
  if (m_socket.send(m_s.lastHeader, m_s.lastHeader) != 0 || m_socket.send(bytes, logForm(built.body)) != 0) return -1;
  std::string answer;
  // The answer is read as one area: the header, then the body.
  const int rc = m_socket.receive(answer, bytes.size(), m_s.timeout, [enc](const std::string& area) {
    // The header in front shifts the identity fields: with 20 header bytes, the field at body byte
    // 91 begins at byte 111 of this area.
    return enc ? ownText("(암호화 전문 수신)") : maskForLog(area, FrameLayout::Approval, kHeaderSize);
  });
  m_socket.close();
  return rc;
}

int AuthEngine::openExchange(char* result, int selector) {
  const BuildOutcome built = buildOpen();
  if (built.result != 0) {
    const Failure f = openBuildFailure(built.result);
    if (f.code) writeFailure(result, kOpenCodePos, f.code, ownText(f.text));
    return -3;
  }
  const bool enc = exchangeEnciphered();
  const std::string bytes = enc ? cipher().encrypt(built.body) : built.body;
  // Open requests use header selectors from 10 up, approval-type requests the plain selector:
  // selector 0 becomes 10 here.
  m_s.lastHeader = buildHeader(10 + selector, bytes.size());
  if (connect(result, kOpenCodePos) != 0) return -1;
  if (sendFrame(result, kOpenCodePos, bytes, maskForLog(built.body, FrameLayout::Open)) != 0) return -1;
  std::string header;
  std::string answer;
  auto answerLog = [enc](const std::string& area) {
    return enc ? ownText("(암호화 전문 수신)") : maskForLog(area, FrameLayout::Open);
  };
  // A lost answer gives -2 with no failure code and no network cancel, unlike an approval. The
  // failed receive has closed the socket.
  if (m_socket.receive(header, kHeaderSize, m_s.timeout, nullptr) != 0 ||
      m_socket.receive(answer, bytes.size(), m_s.timeout, answerLog) != 0)
    return -2;
  m_s.lastAnswerHeader = header;
  if (enc) {
    auto plain = cipher().decrypt(answer);
    answer = plain ? plain->substr(0, kOpenSize) : std::string(kOpenSize, ' ');
    m_log.write(maskForLog(answer, FrameLayout::Open));
  }
  answer.resize(kOpenSize, ' ');
  m_s.lastOpenAnswer = answer;
  copyOpenAnswer(result, answer);
  m_socket.close();
  return 0;
}

int AuthEngine::approvalRequest(char* result, std::string_view kind, std::string_view shopCode, const RequestArgs& args,
                                std::string_view approvalNo, std::string_view origNo, std::string_view origDate,
                                std::string_view text, int selector, int cancelCounter) {
  // Capturing by reference is sound because runRequest calls the lambda before it returns, while
  // the arguments still live.
  return runRequest(true, [&] {
    return approvalExchange(result, kind, shopCode, args, approvalNo, origNo, origDate, text, selector, cancelCounter);
  });
}

// The cancel counter is 0, so a lost answer is not cancelled here. A dial-up check-byte mismatch
// still sends one cancel.
int AuthEngine::userRequest(char* result, bool cancelKind, const RequestArgs& args, std::string_view origNo,
                            std::string_view origDate, std::string_view text, int selector) {
  return approvalRequest(result, cancelKind ? "0400" : "0200", m_s.shopCode, args, {}, origNo, origDate, text, selector,
                         0);
}

int AuthEngine::localAuthRequest(char* result, std::string_view kind, const RequestArgs& args,
                                 std::string_view approvalNo, std::string_view origNo, std::string_view origDate,
                                 std::string_view text) {
  return approvalRequest(result, kind, m_s.shopCode, args, approvalNo, origNo, origDate, text, 0, 0);
}

int AuthEngine::userCancelRequestW(char* result, const RequestArgs& args, std::string_view shopCode) {
  return approvalRequest(result, "0400", shopCode, args, {}, {}, {}, {}, 0, 0);
}

// The arguments come by value, so the new time stamp does not touch the caller's copy.
int AuthEngine::authRequest(char* result, RequestArgs args) {
  args.dateTime = nowStamp();
  return approvalRequest(result, "0200", m_s.shopCode, args, {}, {}, {}, {}, 0, m_s.autoCancelCounter);
}

// Passing false keeps the point identity for the next approval-type request.
int AuthEngine::openRequest(char* openResult, int selector) {
  return runRequest(false, [&] { return openExchange(openResult, selector); });
}

}  // namespace rcptauth
