#pragma once
// Helpers of the RcptAuth tests: CP949 literals, hex, settings files.

#include "AuthEngine.h"
#include "testsupport/TestHome.h"
#include "platform/cp949/cp949.h"

#include <fstream>
#include <string>

namespace rtest {

inline std::string cp(const std::string& utf8) { return cp949::fromUtf8(utf8).value(); }

inline std::string blanks(std::size_t n) { return std::string(n, ' '); }

inline void writeFile(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

// An engine over the test's own (empty unless written) settings folder,
// with the flag "N" unless told otherwise.
inline std::unique_ptr<rcptauth::AuthEngine> engine(bool plain = true) {
  auto e = std::make_unique<rcptauth::AuthEngine>(odtest::home());
  if (plain) e->setEncrypt("N");
  return e;
}

// The arguments of the golden request of the tests.
inline rcptauth::RequestArgs goldenArgs() {
  rcptauth::RequestArgs a;
  a.requestNo = 7;
  a.supply = 12345;
  a.vat = 1234;
  a.service = 0;
  a.usage = 0;
  a.cancel = 0;
  a.identity = "01098765432";
  a.identityKind = 1;
  a.dateTime = "20240305134501";
  return a;
}

// The golden 210 bytes, written out field by field.
inline std::string goldenFrame(bool cancel = false) {
  std::string h = std::string("0190") + '\0' + "CR_APRV_SVR" + std::string(4, '\0');
  std::string b;
  b += cancel ? "0400" : "0200";
  b += cancel ? "QNCASHNET1" : "QNCASHNET ";
  b += "0012";
  b += "0007";
  b += blanks(9);
  b += "1234567890";
  b += "240305134501";
  b += "000012345";
  b += "000001234";
  b += "000000000";
  b += "000013579";
  b += "0";
  b += cancel ? "1" : "0";
  b += "01098765432" + blanks(9);
  b += "1";
  b += blanks(24);
  b += cancel ? "1" : "0";
  b += "420";
  b += blanks(13);
  b += " ";
  b += "1.29 ";
  b += "N";
  b += blanks(30);
  return h + b;
}

}  // namespace rtest
