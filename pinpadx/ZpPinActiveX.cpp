/*
 * Carries out one card or cash exchange with the PIN-pad library and logs its steps. The public
 * methods pack their arguments into a Call and go through run, which holds a process-wide lock
 * around exchange. There the inputs are converted and checked, the PIN and track are enciphered,
 * the request is built, sent and logged in masked form, and the reply is unpacked. The order
 * matters, since the key index drawn first is used for enciphering and also sent in the request.
 * Library and generator are by default shared by every object; the clock and log folder belong to
 * each object.
 */
#include "ZpPinActiveX.h"

#include "modZpPin.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace pinpadx {

namespace {

// One mutex for the whole process, not one per object, because separate objects share the default
// library and generator.
std::mutex& libraryMutex() {
  static std::mutex m;
  return m;
}

// Made when the first object is constructed. Each object holds its own reference, so the library
// stays open until the last user is gone.
std::shared_ptr<PinPadLibrary> processLibrary() {
  static const std::shared_ptr<PinPadLibrary> library = std::make_shared<DlPinPadLibrary>();
  return library;
}

// Shared like the library, so that all objects draw from one sequence.
std::shared_ptr<RandomSource> processRandom() {
  static const std::shared_ptr<RandomSource> random = std::make_shared<SystemRandom>();
  return random;
}

// A library buffer read back: bytes from a zero byte on read as blanks.
std::string readBuffer(const char* buffer, std::size_t size) {
  // The full size is copied first and the tail blanked after, so the result always has `size`
  // bytes: "AB", a zero byte and "xyz" give "AB" and four blanks.
  std::string bytes(buffer, size);
  const auto zero = bytes.find('\0');
  if (zero != std::string::npos) std::fill(bytes.begin() + static_cast<std::ptrdiff_t>(zero), bytes.end(), ' ');
  return bytes;
}

// Strips spaces on the right only, so the fields in a logged reply keep their positions; a text of
// blanks alone becomes empty.
std::string_view trimRight(std::string_view text) {
  const auto last = text.find_last_not_of(' ');
  return last == std::string_view::npos ? std::string_view() : text.substr(0, last + 1);
}

// Makes every missing folder of `path` with mode 0700.
bool makeFolders(const std::string& path) {
  // The search starts behind a leading slash. For "/a/b" the first round makes "/a"; the next
  // finds no slash, takes the whole path and ends the loop.
  for (std::size_t at = path.find('/', 1);; at = path.find('/', at + 1)) {
    const std::string part = path.substr(0, at);
    if (!part.empty() && ::mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) return false;
    if (at == std::string::npos) break;
  }
  struct stat st {};
  // mkdir also reports EEXIST when a plain file has that name, so the result is confirmed to be a
  // folder.
  return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Maps [0, 1) to whole numbers from 1 to range: with 99, 0.0 gives 1 and 0.5 gives 50. The clamp
// keeps the bounds even for a value of 1.0, which would give 100.
int scaled(double value, int range) {
  const int v = static_cast<int>(value * range + 1);
  return v < 1 ? 1 : v > range ? range : v;
}

}  // namespace

ZpPinActiveX::ZpPinActiveX()
    : m_library(processLibrary()), m_clock(std::make_shared<SystemClock>()), m_random(processRandom()) {}

// The setters take no lock, so use them while no exchange is running on the object. Library, clock
// and generator are called without a null check and must be real objects.
void ZpPinActiveX::setLibrary(std::shared_ptr<PinPadLibrary> library) { m_library = std::move(library); }
void ZpPinActiveX::setClock(std::shared_ptr<Clock> clock) { m_clock = std::move(clock); }
void ZpPinActiveX::setRandom(std::shared_ptr<RandomSource> random) { m_random = std::move(random); }
// An empty folder selects defaultLogFolder, which is looked up again for every line.
void ZpPinActiveX::setLogFolder(std::string folder) { m_logFolder = std::move(folder); }

// The first usable source wins: PINPADX_LOG_DIR as it stands, then XDG_STATE_HOME if it is an
// absolute path, then the home folder from HOME or the user database. An empty result means that
// no log is written.
std::string ZpPinActiveX::defaultLogFolder() {
  const char* dir = std::getenv("PINPADX_LOG_DIR");
  if (dir && *dir) return dir;
  const char* state = std::getenv("XDG_STATE_HOME");
  if (state && *state == '/') return std::string(state) + "/ZpLog";
  const char* home = std::getenv("HOME");
  if (!home || !*home) {
    const passwd* pw = ::getpwuid(::getuid());
    home = pw ? pw->pw_dir : nullptr;
  }
  if (!home || !*home) return std::string();
  return std::string(home) + "/.local/state/ZpLog";
}

// Appends one stamped line to the day's file. The text must already be CP949, because it is joined
// to CP949 bytes without conversion. Failures are swallowed so that logging cannot change the
// outcome of an exchange.
void ZpPinActiveX::WriteLog(std::string_view ansiText) {
  try {
    // A single reading serves both the file name and the stamp, so a line written around midnight
    // lands in the file of its own date.
    const LocalTime t = m_clock->now();
    const std::string folder = m_logFolder.empty() ? defaultLogFolder() : m_logFolder;
    if (folder.empty() || !makeFolders(folder)) return;
    char name[32];
    std::snprintf(name, sizeof name, "/%04d%02d%02d.log", t.year, t.month, t.day);
    char stamp[48];
    std::snprintf(stamp, sizeof stamp, "%04d-%02d-%02d %02d:%02d:%02d : >> ", t.year, t.month, t.day, t.hour, t.minute,
                  t.second);
    std::string line = "\xA2\xB9 ";  // "▷ " in CP949
    line += stamp;
    line += ansiText;
    line += "\r\n";

    const std::string path = folder + name;
    // O_APPEND puts each write at the current end even if another process writes to the file,
    // O_NOFOLLOW refuses a symbolic link in its place, and 0600 limits a new file to its owner.
    const int fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) return;
    const char* p = line.data();
    std::size_t left = line.size();
    // write may take only part of the data, so the loop goes on with the rest. An interrupted call
    // is repeated; another error drops what is left of the line.
    while (left > 0) {
      const ssize_t n = ::write(fd, p, left);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) break;
      p += n;
      left -= static_cast<std::size_t>(n);
    }
    ::close(fd);
  } catch (...) {
    // A log line that cannot be written changes nothing.
  }
}

// Text that has no CP949 form is logged as a line with the stamp alone.
void ZpPinActiveX::logUtf8(std::string_view utf8Text) { WriteLog(toAnsi(utf8Text).value_or(std::string())); }

// The extra line end leaves an empty line after the entry, which sets the exchanges apart in the
// log.
void ZpPinActiveX::logError(std::string_view utf8Text) { WriteLog(toAnsi(utf8Text).value_or(std::string()) + "\r\n"); }

// The lock is held for the whole exchange, including the communication, so a second caller waits
// until the first is done. Every exception from inside, such as a missing PIN-pad library, becomes
// -999.
short ZpPinActiveX::run(const Call& call, CardOutputs* card, CashOutputs* cash) {
  std::lock_guard<std::mutex> lock(libraryMutex());
  try {
    return exchange(call, card, cash);
  } catch (...) {
    return -999;
  }
}

// Returns 0 when a reply was received and unpacked, -10 when the PIN could not be enciphered, -20
// for the track, -30 for the communication and -999 for unusable input. The outputs are touched
// only on the way to 0, and that code says nothing about approval: the server's answer is in
// strRetCD.
short ZpPinActiveX::exchange(const Call& call, CardOutputs* card, CashOutputs* cash) {
  const MethodInfo& info = methodInfo(call.method);
  // The output object must fit the method's layout; the other one may be null.
  if (info.cash ? cash == nullptr : card == nullptr) return -999;
  logUtf8(info.startLine);

  // Every input is converted once and checked before anything else.
  std::string ip;
  // Kept apart from RequestInput because the PIN never becomes a request field itself, only the
  // block made from it.
  std::string pass;
  RequestInput in;
  // Pairs each input with its destination. The order decides which input is reported when several
  // are bad, and the name goes into the log without the value.
  const std::pair<const char*, std::pair<std::string_view, std::string*>> texts[] = {
      {"strZepanIP", {call.strZepanIP, &ip}},
      {"strSiteID", {call.strSiteID, &in.siteID}},
      {"strTrack2Data", {call.strTrack2Data, &in.track2Data}},
      {"strInstall", {call.strInstall, &in.install}},
      {"strAuthType", {call.strAuthType, &in.authType}},
      {"strAuthMoney", {call.strAuthMoney, &in.authMoney}},
      {"strTax", {call.strTax, &in.tax}},
      {"strPass", {call.strPass, &pass}},
      {"strTransDate", {call.strTransDate, &in.transDate}},
      {"strAuthority", {call.strAuthority, &in.authority}},
      {"strUserInfo", {call.strUserInfo, &in.userInfo}},
      {"strDongleInfo", {call.strDongleInfo, &in.dongleInfo}},
      {"strSignInfo", {call.strSignInfo, &in.signInfo}},
      {"strSignData", {call.strSignData, &in.signData}},
  };
  for (const auto& [name, target] : texts) {
    std::optional<std::string> ansi;
    // Texts go to the library NUL-terminated, so a zero byte inside one would silently cut it;
    // such input is treated like text that cannot be converted.
    if (target.first.find('\0') == std::string_view::npos) ansi = toAnsi(target.first);
    if (!ansi) {
      logError(std::string("입력값 오류 발생: ") + name + " (CP949로 나타낼 수 없는 문자)");
      return -999;
    }
    *target.second = std::move(*ansi);
  }
  // Both amounts are brought to nine digits: "1500" becomes "000001500" and an empty text becomes
  // nine zeros.
  const std::pair<const char*, std::string*> numbers[] = {{"strAuthMoney", &in.authMoney}, {"strTax", &in.tax}};
  for (const auto& [name, value] : numbers) {
    std::optional<std::string> digits = numberField(*value, 9);
    if (!digits) {
      logError(std::string("입력값 오류 발생: ") + name + " (0 이상의 정수가 아니거나 자리수 초과)");
      return -999;
    }
    *value = std::move(*digits);
  }

  // True in kMethods for the three approvals and false for the two cancels, which go on with the
  // current sequence. It has to come before the first draw to affect the key index.
  if (info.reseeds) m_random->reseed();
  RequestParts parts;
  parts.keyIndex = scaled(m_random->next(), 99);

  // Read once, so the date field and the transaction number derived from it always agree.
  const LocalTime t = m_clock->now();
  char stamp[32];
  std::snprintf(stamp, sizeof stamp, "%04d%02d%02d%02d%02d%02d", t.year, t.month, t.day, t.hour, t.minute, t.second);
  parts.dateTime = stamp;

  parts.pinBlock = std::string(16, ' ');
  // Only the PIN approval uses the PIN, and only from four characters on, not counting outer
  // blanks. With a shorter one the exchange goes on and the block stays blank.
  if (call.method == Method::CardAuth && charCountAnsi(trimBlanks(pass)) >= 4) {
    // The card number is the part of the track before '='; without that separator there is nothing
    // to encipher the PIN with.
    const auto separator = in.track2Data.find('=');
    if (separator == std::string::npos) return -999;
    const std::string cardNo = in.track2Data.substr(0, separator);
    // One byte more than the block and zeroed, so bytes the library leaves unwritten are read back
    // as blanks.
    char block[17] = {};
    if (m_library->PinBlockEncrypt(cardNo.c_str(), pass.c_str(), block) != 0) {
      logError("비밀번호 암호화 처리 오류 발생");
      return -10;
    }
    parts.pinBlock = readBuffer(block, 16);
  }

  std::string identity = in.track2Data;
  // Cash identities may come without a separator: " 0100 " is trimmed and becomes "0100=FFFF". One
  // that already has '=' is only trimmed, and card tracks go on unchanged.
  if (info.cash) {
    identity = std::string(trimBlanks(identity));
    if (identity.find('=') == std::string::npos) identity += "=FFFF";
  }
  // cryptCard expects exactly 40 bytes, so the text is fitted to that width first.
  const std::string track = fitBytes(identity, 40);
  char enciphered[41];
  std::memset(enciphered, ' ', 40);
  enciphered[40] = '\0';
  // The same key index goes into the request in plain digits, so both must come from this one
  // draw.
  if (m_library->cryptCard(1, parts.keyIndex, track.c_str(), enciphered) != 0) {
    logError("카드번호 암호화 처리 오류 발생");
    return -20;
  }
  parts.enciphered = readBuffer(enciphered, 40);
  // The second draw of an exchange; a replaced generator must supply the key index first and this
  // number after it.
  parts.fourDigits = scaled(m_random->next(), 1000);

  const std::string request = buildRequest(call.method, in, parts);
  char reply[513];
  std::memset(reply, ' ', 512);
  reply[512] = '\0';

  // Address and request are logged before sending, so they are on record even when the
  // communication fails.
  WriteLog(toAnsi("ZEPAN SERVER IP = [").value() + ip + "], PORT = [" + std::to_string(call.lZepanPort) + "]");
  WriteLog(toAnsi(info.requestLabel).value() + maskedForLog(call.method, request) + "]");
  // Success is 1 here, whereas the two enciphering functions report it with 0.
  if (m_library->DataProcess(ip.c_str(), call.lZepanPort, request.c_str(), reply) != 1) {
    logError("ZEPAN 통신 오류 발생");
    return -30;
  }
  // Always 512 bytes, so the unpackers can cut at fixed offsets even when the reply was short.
  const std::string answer = readBuffer(reply, 512);
  WriteLog(toAnsi(info.replyLabel).value() + std::string(trimRight(answer)) + "]");

  if (info.cash) {
    // Unpacked into a local object first, so an exception on the way leaves the caller's outputs
    // as they were.
    CashOutputs unpacked = unpackCashReply(answer);
    *cash = std::move(unpacked);
  } else {
    CardOutputs unpacked = unpackCardReply(answer);
    *card = std::move(unpacked);
  }
  // Not an error: logError is used for the empty line it leaves after the exchange.
  logError(info.endLine);
  return 0;
}

// Fills the inputs common to the card methods. The Call holds views, not copies, so the caller's
// texts must outlive the run.
ZpPinActiveX::Call ZpPinActiveX::cardCall(Method method, std::string_view strZepanIP, int lZepanPort,
                                          std::string_view strSiteID, std::string_view strTrack2Data,
                                          std::string_view strInstall, std::string_view strAuthMoney,
                                          std::string_view strTax, std::string_view strUserInfo,
                                          std::string_view strDongleInfo) {
  Call c;
  c.method = method;
  c.strZepanIP = strZepanIP;
  c.lZepanPort = lZepanPort;
  c.strSiteID = strSiteID;
  c.strTrack2Data = strTrack2Data;
  c.strInstall = strInstall;
  c.strAuthMoney = strAuthMoney;
  c.strTax = strTax;
  c.strUserInfo = strUserInfo;
  c.strDongleInfo = strDongleInfo;
  return c;
}

ZpPinActiveX::Call ZpPinActiveX::cashCall(Method method, std::string_view strZepanIP, int lZepanPort,
                                          std::string_view strSiteID, std::string_view strTrack2Data,
                                          std::string_view strAuthType, std::string_view strAuthMoney,
                                          std::string_view strTax, std::string_view strUserInfo,
                                          std::string_view strDongleInfo) {
  // The cash layout has no install field, so it is passed empty and authType is added afterwards.
  Call c = cardCall(method, strZepanIP, lZepanPort, strSiteID, strTrack2Data, {}, strAuthMoney, strTax, strUserInfo,
                    strDongleInfo);
  c.strAuthType = strAuthType;
  return c;
}

short ZpPinActiveX::Zepan_Card_Auth_Req(std::string_view strZepanIP, int lZepanPort, std::string_view strSiteID,
                                        std::string_view strTrack2Data, std::string_view strInstall,
                                        std::string_view strAuthMoney, std::string_view strTax,
                                        std::string_view strPass, std::string_view strUserInfo,
                                        std::string_view strDongleInfo, CardOutputs& out) {
  Call c = cardCall(Method::CardAuth, strZepanIP, lZepanPort, strSiteID, strTrack2Data, strInstall, strAuthMoney,
                    strTax, strUserInfo, strDongleInfo);
  // The PIN is set only here; in calls built for the other methods it keeps its default.
  c.strPass = strPass;
  return run(c, &out, nullptr);
}

short ZpPinActiveX::Zepan_Card_Sign_Auth_Req(std::string_view strZepanIP, int lZepanPort, std::string_view strSiteID,
                                             std::string_view strTrack2Data, std::string_view strInstall,
                                             std::string_view strAuthMoney, std::string_view strTax,
                                             std::string_view strUserInfo, std::string_view strDongleInfo,
                                             std::string_view strSignInfo, std::string_view strSignData,
                                             CardOutputs& out) {
  Call c = cardCall(Method::CardSignAuth, strZepanIP, lZepanPort, strSiteID, strTrack2Data, strInstall, strAuthMoney,
                    strTax, strUserInfo, strDongleInfo);
  // Only the signature layout reads these two; they follow the 240 bytes common to the card
  // requests.
  c.strSignInfo = strSignInfo;
  c.strSignData = strSignData;
  return run(c, &out, nullptr);
}

short ZpPinActiveX::Zepan_Card_Cancel_Req(std::string_view strZepanIP, int lZepanPort, std::string_view strSiteID,
                                          std::string_view strTrack2Data, std::string_view strInstall,
                                          std::string_view strAuthMoney, std::string_view strTax,
                                          std::string_view strTransDate, std::string_view strAuthority,
                                          std::string_view strUserInfo, std::string_view strDongleInfo,
                                          CardOutputs& out) {
  Call c = cardCall(Method::CardCancel, strZepanIP, lZepanPort, strSiteID, strTrack2Data, strInstall, strAuthMoney,
                    strTax, strUserInfo, strDongleInfo);
  // These name the transaction to be cancelled and go out as two fields of eight bytes.
  c.strTransDate = strTransDate;
  c.strAuthority = strAuthority;
  return run(c, &out, nullptr);
}

short ZpPinActiveX::Zepan_Cash_Auth_Req(std::string_view strZepanIP, int lZepanPort, std::string_view strSiteID,
                                        std::string_view strTrack2Data, std::string_view strAuthType,
                                        std::string_view strAuthMoney, std::string_view strTax,
                                        std::string_view strUserInfo, std::string_view strDongleInfo,
                                        CashOutputs& out) {
  // The temporary Call lives until run returns, so passing it by reference is fine; the null
  // argument is the card output, which cash methods do not use.
  return run(cashCall(Method::CashAuth, strZepanIP, lZepanPort, strSiteID, strTrack2Data, strAuthType, strAuthMoney,
                      strTax, strUserInfo, strDongleInfo),
             nullptr, &out);
}

short ZpPinActiveX::Zepan_Cash_Cancel_Req(std::string_view strZepanIP, int lZepanPort, std::string_view strSiteID,
                                          std::string_view strTrack2Data, std::string_view strAuthType,
                                          std::string_view strAuthMoney, std::string_view strTax,
                                          std::string_view strUserInfo, std::string_view strDongleInfo,
                                          CashOutputs& out) {
  // Takes the same inputs as the cash approval; the Method value alone makes it a cancel.
  return run(cashCall(Method::CashCancel, strZepanIP, lZepanPort, strSiteID, strTrack2Data, strAuthType, strAuthMoney,
                      strTax, strUserInfo, strDongleInfo),
             nullptr, &out);
}

}  // namespace pinpadx
