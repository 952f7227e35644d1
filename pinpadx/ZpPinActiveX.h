#pragma once
// ZpPinActiveX: card and cash-receipt approvals and cancels through the
// PIN-pad library.
//
// Each method logs its start, converts its inputs once from UTF-8 to CP949,
// has the PIN-pad library make the PIN block and encipher the track, builds
// the request, has the library exchange it with the approval server and
// unpacks the reply. Results: 0 (exchange done; approval told by strRetCD),
// -10 (PIN block failed), -20 (enciphering failed), -30 (exchange failed),
// -999 (anything else: bad input, no library, ...). Outputs are written only
// after a complete unpack; every failure leaves them as they were. Nothing
// throws.
//
// One library-wide mutex serialises the methods of every object, and one
// generator serves them all unless a test sets its own.

#include "Messages.h"
#include "PinPadLibrary.h"
#include "Seams.h"

#include <memory>
#include <string>
#include <string_view>

namespace pinpadx {

class ZpPinActiveX {
 public:
  // The process's PIN-pad library loader, the system clock, the library's
  // generator and the default log folder.
  ZpPinActiveX();

  void setLibrary(std::shared_ptr<PinPadLibrary> library);
  void setClock(std::shared_ptr<Clock> clock);
  void setRandom(std::shared_ptr<RandomSource> random);
  // An empty folder means the default (defaultLogFolder()).
  void setLogFolder(std::string folder);

  short Zepan_Card_Auth_Req(std::string_view strZepanIP, int lZepanPort, std::string_view strSiteID,
                            std::string_view strTrack2Data, std::string_view strInstall, std::string_view strAuthMoney,
                            std::string_view strTax, std::string_view strPass, std::string_view strUserInfo,
                            std::string_view strDongleInfo, CardOutputs& out);
  short Zepan_Card_Sign_Auth_Req(std::string_view strZepanIP, int lZepanPort, std::string_view strSiteID,
                                 std::string_view strTrack2Data, std::string_view strInstall,
                                 std::string_view strAuthMoney, std::string_view strTax, std::string_view strUserInfo,
                                 std::string_view strDongleInfo, std::string_view strSignInfo,
                                 std::string_view strSignData, CardOutputs& out);
  short Zepan_Card_Cancel_Req(std::string_view strZepanIP, int lZepanPort, std::string_view strSiteID,
                              std::string_view strTrack2Data, std::string_view strInstall,
                              std::string_view strAuthMoney, std::string_view strTax, std::string_view strTransDate,
                              std::string_view strAuthority, std::string_view strUserInfo,
                              std::string_view strDongleInfo, CardOutputs& out);
  short Zepan_Cash_Auth_Req(std::string_view strZepanIP, int lZepanPort, std::string_view strSiteID,
                            std::string_view strTrack2Data, std::string_view strAuthType, std::string_view strAuthMoney,
                            std::string_view strTax, std::string_view strUserInfo, std::string_view strDongleInfo,
                            CashOutputs& out);
  short Zepan_Cash_Cancel_Req(std::string_view strZepanIP, int lZepanPort, std::string_view strSiteID,
                              std::string_view strTrack2Data, std::string_view strAuthType,
                              std::string_view strAuthMoney, std::string_view strTax, std::string_view strUserInfo,
                              std::string_view strDongleInfo, CashOutputs& out);

  // Appends one line to the day's exchange log: "▷ yyyy-mm-dd HH:MM:SS : >> "
  // + text (CP949 bytes) + CR LF. Every error is swallowed.
  void WriteLog(std::string_view ansiText);

  // $PINPADX_LOG_DIR, else ZpLog under $XDG_STATE_HOME (~/.local/state).
  static std::string defaultLogFolder();

  // Everything a method takes, UTF-8 (used by the methods and the C API).
  struct Call {
    Method method = Method::CardAuth;
    std::string_view strZepanIP;
    int lZepanPort = 0;
    std::string_view strSiteID, strTrack2Data, strInstall, strAuthMoney, strTax, strPass, strTransDate, strAuthority,
        strUserInfo, strDongleInfo, strSignInfo, strSignData, strAuthType;
  };
  short run(const Call& call, CardOutputs* card, CashOutputs* cash);

  // The inputs the card methods share; the method's own are set after.
  static Call cardCall(Method method, std::string_view strZepanIP, int lZepanPort, std::string_view strSiteID,
                       std::string_view strTrack2Data, std::string_view strInstall, std::string_view strAuthMoney,
                       std::string_view strTax, std::string_view strUserInfo, std::string_view strDongleInfo);
  // The call of a cash method (both take the same inputs).
  static Call cashCall(Method method, std::string_view strZepanIP, int lZepanPort, std::string_view strSiteID,
                       std::string_view strTrack2Data, std::string_view strAuthType, std::string_view strAuthMoney,
                       std::string_view strTax, std::string_view strUserInfo, std::string_view strDongleInfo);

 private:
  short exchange(const Call& call, CardOutputs* card, CashOutputs* cash);
  void logUtf8(std::string_view utf8Text);
  void logError(std::string_view utf8Text);

  std::shared_ptr<PinPadLibrary> m_library;
  std::shared_ptr<Clock> m_clock;
  std::shared_ptr<RandomSource> m_random;
  std::string m_logFolder;
};

}  // namespace pinpadx
