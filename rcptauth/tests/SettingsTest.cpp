/*
 * Checks where an AuthEngine takes its settings from and what it keeps of them. A table pairs
 * texts for the two settings files with a check of the engine built over them; each case gets a
 * folder of its own, filled before the engine is made. The setter test works on one engine in
 * sequence, so its later expectations rest on the earlier calls. The last test changes the
 * environment to see which default folder is named.
 */
#include "AuthEngine.h"
#include "RcptTestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>

using namespace rcptauth;
using rtest::cp;

namespace {

TEST(RcptSettings, LoadingReadsBothFilesWithWindowsRules) {
  struct Case {
    const char* name;
    std::string qncashbill;
    std::string rcptauth;
    std::function<void(const AuthEngine&)> check;
  };
  // Each row holds the text of QNCASHBILL.INI, then of RcptAuth.ini; an empty text means that file
  // is not written at all.
  const Case cases[] = {
      {"empty folder", "", "",
       [](const AuthEngine& e) {
         const AuthState& s = e.state();
         EXPECT_EQ(s.protocol, "TCP/IP");
         EXPECT_EQ(s.port, 5500);
         EXPECT_EQ(s.encryptFlag, "Y");
         EXPECT_EQ(s.businessNo, "1");
         EXPECT_EQ(s.posNumber, "1");
         EXPECT_EQ(s.companyCode, "150");
         EXPECT_EQ(s.host, "");
         EXPECT_EQ(s.telNum, "");
         EXPECT_EQ(s.rasUser, "quietfrog");
         EXPECT_EQ(s.rasPassword, "quietfrog");
         EXPECT_EQ(s.desKey, "86419753");
         EXPECT_EQ(s.connectTimeout, 10);
         EXPECT_EQ(s.timeout, 5);
         EXPECT_EQ(s.autoCancelCounter, 2);
         EXPECT_EQ(s.amtCheck, 1);
         EXPECT_EQ(s.dialTimeout, 60);
         EXPECT_EQ(s.modemPort, 0);
         EXPECT_EQ(s.modemInit, "ATZ");
         EXPECT_EQ(s.retry, "3");
         EXPECT_EQ(s.pointIdentity, std::string(13, ' '));
         EXPECT_EQ(s.limitAmount, 10'000'000);
         EXPECT_EQ(e.merchantName(), cp("INI 미사용"));
         EXPECT_DOUBLE_EQ(e.getVer(), 1.29);
       }},
      {"dial-up type", "[CommType]\r\nType=PSTN\r\n[TCP/IP Setup]\r\nHostPort=5600\r\n", "",
       [](const AuthEngine& e) {
         // PSTN decides the port: the HostPort=5600 given in the same file has to lose to 5503.
         EXPECT_EQ(e.state().port, 5503);
         EXPECT_TRUE(e.isDialUp());
       }},
      {"long host and five-digit port",
       "[TCP/IP Setup]\nHostIP=approval-server.cash-receipts.example.org\nHostPort=15500\n", "",
       [](const AuthEngine& e) {
         EXPECT_EQ(e.state().host, "approval-server.cash-receipts.example.org");
         EXPECT_EQ(e.state().port, 15500);
       }},
      {"keys and sections in other cases, values trimmed",
       "[user info]\r\n  banderNUM =  1234567890  \r\nCORPNUM=420\r\nBanderName=" + cp("가나상회") +
           "\r\n[ENCRYPT]\r\nencryptyn=No\r\n[pstn setup]\r\ncomport=COM4\r\nTelNum=0800\r\n"
           "UseInline=Y\r\nInlineNum=9\r\n",
       "[messagebox]\r\namtcheck=0\r\n[DIALUP]\r\nuser=shop\r\npassword=secret\r\n"
       "[tcp/ip]\r\nConnectTimeout=3\r\n",
       [](const AuthEngine& e) {
         EXPECT_EQ(e.state().businessNo, "1234567890");
         EXPECT_EQ(e.state().companyCode, "420");
         EXPECT_EQ(e.state().encryptFlag, "N");
         EXPECT_EQ(e.state().modemPort, 4);
         // UseInline=Y puts InlineNum in front of the number: 9 and 0800 make 90800.
         EXPECT_EQ(e.state().telNum, "90800");
         EXPECT_EQ(e.state().amtCheck, 0);
         EXPECT_EQ(e.state().rasUser, "shop");
         EXPECT_EQ(e.state().rasPassword, "secret");
         EXPECT_EQ(e.state().connectTimeout, 3);
         EXPECT_EQ(e.merchantName(), cp("가나상회"));
       }},
      {"host longer than 79 bytes", "[TCP/IP Setup]\nHostIP=" + std::string(90, 'h') + "\n", "",
       [](const AuthEngine& e) { EXPECT_EQ(e.state().host, std::string(79, 'h')); }},
      {"merchant name cut at 20 bytes between characters",
       "[User Info]\nBanderName=" + cp("가나다라마바사아자차카") + "\n", "",
       [](const AuthEngine& e) { EXPECT_EQ(e.merchantName(), cp("가나다라마바사아자차")); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The folder name is the row's index, worked out from the address of c within cases, so c has
    // to stay a reference; with a copy the difference would mean nothing.
    const std::string dir = odtest::home() + "/" + std::to_string(&c - cases);
    ASSERT_EQ(std::system(("mkdir -p " + dir).c_str()), 0);
    if (!c.qncashbill.empty()) rtest::writeFile(dir + "/QNCASHBILL.INI", c.qncashbill);
    if (!c.rcptauth.empty()) rtest::writeFile(dir + "/RcptAuth.ini", c.rcptauth);
    AuthEngine e(dir);
    c.check(e);
  }
}

TEST(RcptSettings, MerchantNameIsReadAtEachCall) {
  AuthEngine e(odtest::home());
  EXPECT_EQ(e.merchantName(), cp("INI 미사용"));
  // The engine already exists when the file appears, so ABC can only come from a read made by the
  // second call.
  rtest::writeFile(odtest::home() + "/qncashbill.ini", "[User Info]\nBanderName=ABC\n");
  EXPECT_EQ(e.merchantName(), "ABC");
}

TEST(RcptSettings, SettersAndTheirResults) {
  AuthEngine e(odtest::home());
  EXPECT_EQ(e.setSwShowMsg(1), 1);
  EXPECT_EQ(e.setSwShowMsg(2), -1);
  // The refused 2 leaves 0 behind, not the 1 accepted before it.
  EXPECT_EQ(e.state().swShowMsg, 0);
  EXPECT_EQ(e.setTelNum("0801234567"), 11);
  EXPECT_EQ(e.state().port, 5503);
  // A telephone number moves the port but leaves the protocol alone; setModem further down changes
  // both.
  EXPECT_EQ(e.state().protocol, "TCP/IP");
  EXPECT_EQ(e.setServer("127.0.0.1", 5500), 10);
  EXPECT_EQ(e.state().port, 5500);
  EXPECT_EQ(e.setModem("0800", "ATZ", "5", 2, 7, 30), 0);
  EXPECT_EQ(e.state().protocol, "PSTN");
  EXPECT_EQ(e.state().port, 5503);
  EXPECT_EQ(e.state().retry, "5");
  EXPECT_EQ(e.setProtocol("TCP/IP"), 7);
  e.setEncrypt("No");
  EXPECT_EQ(e.state().encryptFlag, "N");
  // An empty flag is kept as given, not replaced by the default "Y".
  e.setEncrypt("");
  EXPECT_EQ(e.state().encryptFlag, "");
  EXPECT_FALSE(e.flagY());
  EXPECT_EQ(e.setTimeout(9), 9);
  EXPECT_EQ(e.setAutoCancelCounter(0), 0);
  EXPECT_EQ(e.setAmtCheck(0), 0);
  EXPECT_EQ(e.findComPort(), 1);
  EXPECT_EQ(e.setRasLogin("u", "p"), 0);
  e.setPos(12);
  EXPECT_EQ(e.state().posNumber, "12");
  EXPECT_EQ(e.setJumCode("SHOP1"), 6);
  // One character of two bytes in CP949, plus one, gives 3; its UTF-8 form would have given 4.
  EXPECT_EQ(e.setPointJumin(cp("똠")), 3);
  EXPECT_DOUBLE_EQ(e.getVer(), 1.29);
  // A long text is kept whole; the build decides.
  const std::string longText(500, '7');
  EXPECT_EQ(e.setBussinessCode(longText), 501);
  EXPECT_EQ(e.state().businessNo, longText);
}

TEST(RcptSettings, DefaultFolderFollowsTheEnvironment) {
  // The pointer from getenv may go stale once the environment changes, so the text is copied
  // first; afterwards the pointer only tells set from unset.
  const char* saved = std::getenv("RCPTAUTH_CONF_DIR");
  const std::string keep = saved ? saved : "";
  const char* savedXdg = std::getenv("XDG_CONFIG_HOME");
  const std::string keepXdg = savedXdg ? savedXdg : "";
  setenv("RCPTAUTH_CONF_DIR", "/tmp/x-conf", 1);
  EXPECT_EQ(AuthEngine::defaultFolder(), "/tmp/x-conf");
  // With this one gone the XDG folder decides, and it gets /rcptauth added, while
  // RCPTAUTH_CONF_DIR was taken as it stood.
  unsetenv("RCPTAUTH_CONF_DIR");
  setenv("XDG_CONFIG_HOME", "/tmp/xdg", 1);
  EXPECT_EQ(AuthEngine::defaultFolder(), "/tmp/xdg/rcptauth");
  unsetenv("XDG_CONFIG_HOME");
  if (savedXdg) setenv("XDG_CONFIG_HOME", keepXdg.c_str(), 1);
  if (saved) setenv("RCPTAUTH_CONF_DIR", keep.c_str(), 1);
}

}  // namespace
