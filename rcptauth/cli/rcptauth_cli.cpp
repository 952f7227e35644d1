// rcptauth-cli: try librcptauth by hand. Calls the library only through
// rcptauth.h; arguments are UTF-8 and converted to CP949, results printed
// in UTF-8.
//
//   rcptauth-cli [options] approve SUPPLY VAT SERVICE IDENTITY
//   rcptauth-cli [options] cancel SUPPLY VAT SERVICE IDENTITY ORIG-NUMBER ORIG-DATE
//   rcptauth-cli [options] open
//   rcptauth-cli [options] make approve|cancel SUPPLY VAT SERVICE IDENTITY
//   rcptauth-cli [options] make open
//   rcptauth-cli [options] decode 1|2 HEX
//   rcptauth-cli settings
// options: --server HOST:PORT  --encrypt Y|N  --business NUMBER  --corp CODE
//          --shop CODE  --log PATH  --timeout SECONDS  --usage 0|1
//          --kind 0|1 (identity kind)  --request NUMBER  --pos NUMBER  --text TEXT

#include "AuthSettings.h"
#include "platform/cp949/cp949.h"
#include "rcptauth.h"

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <map>
#include <string>
#include <vector>

namespace {

// Ends the process with status 2 when a character has no CP949 form, so a caller either gets a
// usable string or is never returned to. what names the argument in the message.
std::string toCp949(const std::string& utf8, const char* what) {
  auto c = cp949::fromUtf8(utf8);
  if (!c) {
    std::fprintf(stderr, "%s: CP949로 바꿀 수 없는 글자가 있습니다: %s\n", what, utf8.c_str());
    std::exit(2);
  }
  return *c;
}

// Bytes that are not valid CP949 are shown as hex between angle brackets instead of failing, so a
// damaged answer can still be read.
std::string toUtf8(const std::string& bytes) {
  auto u = cp949::toUtf8(bytes);
  if (u) return *u;
  std::string hex;
  char b[4];
  for (unsigned char c : bytes) {
    std::snprintf(b, sizeof b, "%02X", c);
    hex += b;
  }
  return "<" + hex + ">";
}

// Result fields are blank-padded. Only spaces are removed, so an all-blank field becomes an empty
// string.
std::string trimRight(std::string s) {
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

std::string hex(const char* p, std::size_t n) {
  std::string out;
  char b[4];
  for (std::size_t i = 0; i < n; ++i) {
    // Without the cast a byte from 80 up could be sign-extended and format as FFFFFF80, which the
    // buffer would cut to FFF.
    std::snprintf(b, sizeof b, "%02X", static_cast<unsigned char>(p[i]));
    out += b;
  }
  return out;
}

// Returns 2 so that main can end with its result; status 1 is left for a request, build or decode
// that failed.
int usage() {
  std::fprintf(stderr,
               "usage: rcptauth-cli [options] approve|cancel|open|make|decode|settings ...\n"
               "  approve SUPPLY VAT SERVICE IDENTITY\n"
               "  cancel SUPPLY VAT SERVICE IDENTITY ORIG-NUMBER ORIG-DATE\n"
               "  open\n"
               "  make approve|cancel SUPPLY VAT SERVICE IDENTITY | make open\n"
               "  decode 1|2 HEX\n"
               "  settings\n"
               "options: --server HOST:PORT --encrypt Y|N --business N --corp C --shop C\n"
               "         --log PATH --timeout S --usage 0|1 --kind 0|1 --request N --pos N --text T\n");
  return 2;
}

// r is not zero-terminated, hence the copy by explicit size. The fields are cut at fixed offsets,
// the last ending at 33 + 20 = 53. Blanks are trimmed before toUtf8, so a hex fallback does not
// show the padding.
void printApproval(int rc, const char* r) {
  const std::string s(r, RCPTAUTH_APPROVAL_RESULT_SIZE);
  std::printf("결과: %d\n", rc);
  std::printf("코드: %s\n", trimRight(s.substr(29, 4)).c_str());
  std::printf("승인번호: %s\n", trimRight(s.substr(0, 9)).c_str());
  std::printf("가맹점: %s\n", toUtf8(trimRight(s.substr(9, 20))).c_str());
  std::printf("메시지: %s\n", toUtf8(trimRight(s.substr(33, 20))).c_str());
}

// Local time in the form the library takes for dateTime. The 14 digits and the terminator need 15
// of the 16 bytes.
std::string nowStamp() {
  const std::time_t t = std::time(nullptr);
  std::tm tm{};
  localtime_r(&t, &tm);
  char b[16];
  std::strftime(b, sizeof b, "%Y%m%d%H%M%S", &tm);
  return b;
}

// Reads both ini files itself instead of asking the engine, so it shows what the files hold, with
// the fallbacks written here for missing keys.
int showSettings() {
  const std::string folder = rcptauth::defaultSettingsFolder();
  const auto qn = rcptauth::IniFile::load(folder, "qncashbill.ini");
  const auto ra = rcptauth::IniFile::load(folder, "rcptauth.ini");
  std::printf("설정 폴더: %s\n", folder.c_str());
  // Each row holds the section, the key and the UTF-8 text to show when the key is missing.
  const char* keys[][3] = {
      {"CommType", "Type", "TCP/IP"},       {"TCP/IP Setup", "HostIP", ""},
      {"TCP/IP Setup", "HostPort", "5500"}, {"Encrypt", "Encryptyn", "Y"},
      {"User Info", "BanderNum", "1"},      {"User Info", "BanderPosNum", "1"},
      {"User Info", "CorpNum", "150"},      {"User Info", "BanderName", "INI 미사용"},
      {"PSTN Setup", "TelNum", ""},
  };
  for (auto& k : keys) {
    // Values from the file are treated as CP949, so the fallback is converted to match and one
    // toUtf8 call serves both.
    const std::string def = toCp949(k[2], "default");
    std::printf("qncashbill.ini [%s] %s = %s\n", k[0], k[1], toUtf8(qn.get(k[0], k[1], def)).c_str());
  }
  std::printf("rcptauth.ini [MessageBox] AmtCheck = %s\n", ra.get("MessageBox", "AmtCheck", "1").c_str());
  std::printf("rcptauth.ini [TCP/IP] ConnectTimeout = %s\n", ra.get("TCP/IP", "ConnectTimeout", "10").c_str());
  std::printf("rcptauth.ini [Open] FixedNo = %s\n", ra.get("Open", "FixedNo", "0000").c_str());
  // Tells whether a secret is set without printing it. The byte 01 is passed as the fallback, and
  // getting it back is taken to mean that the key is missing.
  auto secret = [&](const char* sec, const char* key) {
    return ra.get(sec, key, "\x01") == "\x01" ? "설정 안 됨 (기본값)" : "설정됨";
  };
  // The dial-up login is a secret like the password: its default is the
  // built-in word that is also the default password.
  std::printf("rcptauth.ini [Dialup] User: %s\n", secret("Dialup", "User"));
  std::printf("rcptauth.ini [Dialup] Password: %s\n", secret("Dialup", "Password"));
  std::printf("rcptauth.ini [Encrypt] Key: %s\n", secret("Encrypt", "Key"));
  std::printf("라이브러리 버전: %.2f\n", GetVer());
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  std::map<std::string, std::string> opt;
  std::vector<std::string> args;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    // rfind with position 0 is a prefix test. An option takes the next argument whatever that
    // looks like, and a repeated option keeps its last value. A word with two dashes in last place
    // has no value to take and joins the positional arguments.
    if (a.rfind("--", 0) == 0 && i + 1 < argc)
      opt[a.substr(2)] = argv[++i];
    else
      args.push_back(a);
  }
  if (args.empty()) return usage();
  const std::string cmd = args[0];
  // Returns before any option is applied, so the output does not depend on the options given.
  if (cmd == "settings") return showSettings();

  if (opt.count("server")) {
    const std::string s = opt["server"];
    // The last colon separates host and port: shop:5501 gives shop and 5501, while shop alone gets
    // port 5500.
    const auto colon = s.rfind(':');
    const std::string host = colon == std::string::npos ? s : s.substr(0, colon);
    const int port = colon == std::string::npos ? 5500 : std::atoi(s.c_str() + colon + 1);
    SetServer(toCp949(host, "server").c_str(), port);
  }
  // The path is passed as typed, without CP949 conversion. A log that cannot be opened only gives
  // a warning and the command still runs.
  if (opt.count("log") && SetLogFile(1, opt["log"].c_str()) != 1)
    std::fprintf(stderr, "로그 파일을 열 수 없습니다: %s\n", opt["log"].c_str());
  if (opt.count("encrypt")) SetEncrypt(opt["encrypt"].c_str());
  if (opt.count("business")) SetBussinessCode(toCp949(opt["business"], "business").c_str());
  if (opt.count("corp")) SetCorpNum(toCp949(opt["corp"], "corp").c_str());
  if (opt.count("shop")) SetJumCode(toCp949(opt["shop"], "shop").c_str());
  if (opt.count("timeout")) SetTimeout(std::atoi(opt["timeout"].c_str()));
  const int usageArg = opt.count("usage") ? std::atoi(opt["usage"].c_str()) : 0;
  // Kind 1 is a keyed number rather than a card number, so without the option the identity is sent
  // as keyed.
  const int kind = opt.count("kind") ? std::atoi(opt["kind"].c_str()) : 1;
  const int requestNo = opt.count("request") ? std::atoi(opt["request"].c_str()) : 1;
  // Converted before any command runs, so text outside CP949 ends the program with nothing sent.
  const std::string text = toCp949(opt.count("text") ? opt["text"] : "", "text");

  // Reads four arguments in a row starting at from: 1 after approve or cancel, 2 after make, where
  // args[1] names the message. With from 1 there must be at least 5 entries. When it returns false
  // the outputs are unchanged.
  auto amounts = [&](std::size_t from, int* supply, int* vat, int* service, std::string* id) {
    if (args.size() < from + 4) return false;
    *supply = std::atoi(args[from].c_str());
    *vat = std::atoi(args[from + 1].c_str());
    *service = std::atoi(args[from + 2].c_str());
    *id = toCp949(args[from + 3], "identity");
    return true;
  };

  char result[RCPTAUTH_APPROVAL_RESULT_SIZE];
  int supply = 0, vat = 0, service = 0;
  std::string id;
  if (cmd == "approve" || cmd == "cancel") {
    if (!amounts(1, &supply, &vat, &service, &id)) return usage();
    const bool cancel = cmd == "cancel";
    // amounts has only made sure of entries 0 to 4. The original number and date are entries 5 and
    // 6, so 7 are needed before they are read.
    if (cancel && args.size() < 7) return usage();
    const std::string origNo = cancel ? toCp949(args[5], "original number") : "";
    const std::string origDate = cancel ? toCp949(args[6], "original date") : "";
    const std::string now = nowStamp();
    // Apart from the function called, the two branches differ in the cancel flag, 1 or 0. An
    // approval sends the original number and date as empty texts.
    const int rc = cancel ? CaUserCancelRequest(result, requestNo, supply, vat, service, usageArg, 1, id.c_str(), kind,
                                                now.c_str(), origNo.c_str(), origDate.c_str(), text.c_str())
                          : CaUserRequest(result, requestNo, supply, vat, service, usageArg, 0, id.c_str(), kind,
                                          now.c_str(), origNo.c_str(), origDate.c_str(), text.c_str());
    printApproval(rc, result);
    // 0 means that an answer arrived, not that it was an approval: a refusal also exits with 0 and
    // shows in the printed code.
    return rc == 0 ? 0 : 1;
  }
  if (cmd == "open") {
    char open[RCPTAUTH_OPEN_RESULT_SIZE];
    // A time-out leaves this buffer as it was, so it is blanked first; otherwise the lines below
    // would print indeterminate bytes.
    std::fill(open, open + sizeof open, ' ');
    const int rc = CaAuthOpenRequest(open);
    const std::string s(open, sizeof open);
    std::printf("결과: %d\n코드: %s\n가맹점: %s\n메시지: %s\n", rc, trimRight(s.substr(20, 4)).c_str(),
                toUtf8(trimRight(s.substr(0, 20))).c_str(), toUtf8(trimRight(s.substr(24, 20))).c_str());
    return rc == 0 ? 0 : 1;
  }
  if (cmd == "make") {
    char buf[RCPTAUTH_BUILD_BUFFER_SIZE] = {};
    if (args.size() < 2) return usage();
    // The Make functions take the business number and company code as arguments, so the options
    // are passed here again, empty when not given.
    const std::string biz = toCp949(opt.count("business") ? opt["business"] : "", "business");
    const std::string corp = toCp949(opt.count("corp") ? opt["corp"] : "", "corp");
    int rc;
    if (args[1] == "open") {
      rc = MakeOpenReqA(buf, biz.c_str(), corp.c_str());
    } else {
      if (!amounts(2, &supply, &vat, &service, &id)) return usage();
      const int pos = opt.count("pos") ? std::atoi(opt["pos"].c_str()) : 1;
      const std::string now = nowStamp();
      rc = args[1] == "cancel" ? MakeAuthCancel(buf, requestNo, supply, vat, service, usageArg, 1, id.c_str(), kind,
                                                now.c_str(), biz.c_str(), corp.c_str(), pos)
                               : MakeAuthReq(buf, requestNo, supply, vat, service, usageArg, 0, id.c_str(), kind,
                                             now.c_str(), biz.c_str(), corp.c_str(), pos);
    }
    std::printf("결과: %d\n", rc);
    // rc counts the body alone, and the header adds 20 bytes: a plain approval with rc 190 prints
    // 210 bytes as 420 digits.
    if (rc > 0) std::printf("%s\n", hex(buf, 20 + static_cast<std::size_t>(rc)).c_str());
    return rc > 0 ? 0 : 1;
  }
  if (cmd == "decode") {
    if (args.size() < 3) return usage();
    const std::string h = args[2];
    std::string bytes;
    // Two digits make one byte; the bound drops an odd last digit.
    for (std::size_t i = 0; i + 1 < h.size(); i += 2)
      bytes += static_cast<char>(std::strtol(h.substr(i, 2).c_str(), nullptr, 16));
    char len[8];
    // GetRetData wants the length as four digits in front, so 104 bytes get 0104. The bytes may
    // contain zeros, because the library goes by this length and not by a terminator.
    std::snprintf(len, sizeof len, "%04zu", bytes.size());
    const std::string answer = len + bytes;
    const int rc = GetRetData(result, answer.c_str(), std::atoi(args[1].c_str()));
    printApproval(rc, result);
    // Here the result is a length and not a status as with the requests, so only a negative value
    // is a failure.
    return rc >= 0 ? 0 : 1;
  }
  return usage();
}
