// The C functions of libpinpadx.so. They drive one process-wide
// ZpPinActiveX made on the first call and ended when the library is
// unloaded; no exception leaves them.
#include "pinpadx.h"

#include "ZpPinActiveX.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

// C linkage keeps the names unmangled for hosts that look them up, and default visibility exports
// them even if the build hides symbols.
#define PINPADX_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

using pinpadx::CardOutputs;
using pinpadx::CashOutputs;
using pinpadx::Method;
using pinpadx::ZpPinActiveX;

// A function-local static is built on the first call, safely even when several threads arrive
// together. runInto calls this inside its try block, so a constructor that throws gives -999, and
// the next call tries again.
ZpPinActiveX& instance() {
  // Ends when the library is unloaded (or at exit) and unloads the PIN-pad
  // library it loaded: a host may load and unload this one many times.
  static ZpPinActiveX object;
  return object;
}

// A string_view must not be built from a null pointer, so a null argument is read as empty text.
std::string_view text(const char* s) { return s ? std::string_view(s) : std::string_view(); }

// Copies UTF-8 into a member array; the sizes hold any reply, but a cut
// would still end on a whole character.
template <std::size_t N>
void put(char (&target)[N], const std::string& value) {
  std::size_t n = value.size();
  if (n > N - 1) {
    // value[n] is the first byte left out. While it is a UTF-8 continuation byte the cut moves
    // back: with N = 5 and two three-byte characters, n goes from 4 to 3 and only the first
    // character is kept.
    n = N - 1;
    while (n > 0 && (static_cast<unsigned char>(value[n]) & 0xC0) == 0x80) --n;
  }
  std::memcpy(target, value.data(), n);
  target[n] = '\0';
}

void store(PinPadXCardOut* out, const CardOutputs& o) {
  // The copy starts zeroed, so bytes behind each terminator are zero and nothing from an earlier
  // call stays in the caller's struct once it is overwritten as a whole.
  PinPadXCardOut copy{};
  put(copy.strRetCD, o.strRetCD);
  put(copy.strRetMsg, o.strRetMsg);
  put(copy.strVanNo, o.strVanNo);
  put(copy.strAuthNo, o.strAuthNo);
  put(copy.strDongleRet, o.strDongleRet);
  std::memcpy(out, &copy, sizeof copy);
}

// Works like the card version; the caller's struct is written once, after every field has been
// prepared.
void store(PinPadXCashOut* out, const CashOutputs& o) {
  PinPadXCashOut copy{};
  put(copy.strRetCD, o.strRetCD);
  put(copy.strRetMsg, o.strRetMsg);
  put(copy.strVanNo, o.strVanNo);
  put(copy.strAuthNo, o.strAuthNo);
  put(copy.strTitle, o.strTitle);
  put(copy.strInfo1, o.strInfo1);
  put(copy.strInfo2, o.strInfo2);
  put(copy.strinfo3, o.strinfo3);
  put(copy.strDongleRet, o.strDongleRet);
  std::memcpy(out, &copy, sizeof copy);
}

// Runs one method into a local outputs object and stores it into the
// caller's struct only when the method returned 0.
template <typename Out, typename Outputs, typename Fn>
short runInto(Out* out, Fn&& method) {
  // Checked before the method runs, so no exchange is started whose result could not be handed
  // back.
  if (!out) return -999;
  try {
    Outputs o;
    const short r = method(instance(), o);
    if (r == 0) store(out, o);
    // The method's own code goes through unchanged, and on a nonzero code the caller's struct
    // keeps its former contents.
    return r;
  } catch (...) {
    return -999;
  }
}

using Field = std::string_view ZpPinActiveX::Call::*;
using C = ZpPinActiveX::Call;

// The inputs of each method in their order; nullptr stands for the port.
struct MethodSpec {
  const char* name;
  Method method;
  // An initializer_list only refers to its elements. The arrays behind it live as long as kSpecs
  // because they are written in its own initializer.
  std::initializer_list<Field> inputs;
};

// The position in a list is the position in argv, and the length of a list is the exact argc
// required: 10 for the PIN approval, 11 for the signature approval and the card cancel, 9 for both
// cash methods. Each order must match the parameters of the exported function of the same name.
const MethodSpec kSpecs[] = {
    {"Zepan_Card_Auth_Req",
     Method::CardAuth,
     {&C::strZepanIP, nullptr, &C::strSiteID, &C::strTrack2Data, &C::strInstall, &C::strAuthMoney, &C::strTax,
      &C::strPass, &C::strUserInfo, &C::strDongleInfo}},
    {"Zepan_Card_Sign_Auth_Req",
     Method::CardSignAuth,
     {&C::strZepanIP, nullptr, &C::strSiteID, &C::strTrack2Data, &C::strInstall, &C::strAuthMoney, &C::strTax,
      &C::strUserInfo, &C::strDongleInfo, &C::strSignInfo, &C::strSignData}},
    {"Zepan_Card_Cancel_Req",
     Method::CardCancel,
     {&C::strZepanIP, nullptr, &C::strSiteID, &C::strTrack2Data, &C::strInstall, &C::strAuthMoney, &C::strTax,
      &C::strTransDate, &C::strAuthority, &C::strUserInfo, &C::strDongleInfo}},
    {"Zepan_Cash_Auth_Req",
     Method::CashAuth,
     {&C::strZepanIP, nullptr, &C::strSiteID, &C::strTrack2Data, &C::strAuthType, &C::strAuthMoney, &C::strTax,
      &C::strUserInfo, &C::strDongleInfo}},
    {"Zepan_Cash_Cancel_Req",
     Method::CashCancel,
     {&C::strZepanIP, nullptr, &C::strSiteID, &C::strTrack2Data, &C::strAuthType, &C::strAuthMoney, &C::strTax,
      &C::strUserInfo, &C::strDongleInfo}},
};

// The whole text must be a decimal number: "8080" gives 8080, while "80a", "80 " and an empty or
// null text are refused. strtol itself allows leading blanks and a sign.
bool parsePort(const char* s, int& port) {
  if (!s || !*s) return false;
  // strtol sets errno on overflow but never clears it, so an old value would look like a failure.
  errno = 0;
  char* end = nullptr;
  const long v = std::strtol(s, &end, 10);
  // A long can be wider than an int, so the range is checked before the cast. The lower bound is
  // written as a subtraction because 2147483648 need not fit a long.
  if (errno != 0 || *end != '\0' || v < -2147483647L - 1 || v > 2147483647L) return false;
  port = static_cast<int>(v);
  return true;
}

// Turns a method name and a text array into the same Call that the typed functions build, then
// runs it through runInto.
short invoke(const char* method, int argc, const char* const* argv, void* out) {
  if (!method || !out || argc < 0 || (argc > 0 && !argv)) return -999;
  for (const MethodSpec& spec : kSpecs) {
    if (std::strcmp(spec.name, method) != 0) continue;
    // The count must match exactly, which also keeps the argv reads below within the array.
    if (static_cast<std::size_t>(argc) != spec.inputs.size()) return -999;
    // Inputs that the method does not list keep the defaults of Call.
    C call;
    call.method = spec.method;
    int i = 0;
    for (const Field field : spec.inputs) {
      // The index also advances for the port, so it stays in step with the list.
      const char* value = argv[i++];
      // A null member pointer marks the port, the one input that is a number and not a text view.
      if (!field) {
        if (!parsePort(value, call.lZepanPort)) return -999;
      } else {
        // The view points into the caller's text without copying it, so argv must stay valid until
        // the method returns.
        call.*field = text(value);
      }
    }
    // The method alone decides which struct `out` is taken for. A void pointer cannot be checked,
    // so the caller must pass a PinPadXCashOut for the cash methods and a PinPadXCardOut for the
    // others.
    if (pinpadx::methodInfo(spec.method).cash)
      return runInto<PinPadXCashOut, CashOutputs>(
          static_cast<PinPadXCashOut*>(out), [&](ZpPinActiveX& x, CashOutputs& o) { return x.run(call, nullptr, &o); });
    return runInto<PinPadXCardOut, CardOutputs>(
        static_cast<PinPadXCardOut*>(out), [&](ZpPinActiveX& x, CardOutputs& o) { return x.run(call, &o, nullptr); });
  }
  // Reached only when no entry has this name; the comparison is exact, including case.
  return -999;
}

}  // namespace

// The lambda runs inside runInto, which supplies the shared object and a local result and stores
// that result on 0 only. Null texts arrive as empty ones.
PINPADX_EXPORT short Zepan_Card_Auth_Req(const char* strZepanIP, int lZepanPort, const char* strSiteID,
                                         const char* strTrack2Data, const char* strInstall, const char* strAuthMoney,
                                         const char* strTax, const char* strPass, const char* strUserInfo,
                                         const char* strDongleInfo, PinPadXCardOut* out) {
  return runInto<PinPadXCardOut, CardOutputs>(out, [&](ZpPinActiveX& x, CardOutputs& o) {
    return x.Zepan_Card_Auth_Req(text(strZepanIP), lZepanPort, text(strSiteID), text(strTrack2Data), text(strInstall),
                                 text(strAuthMoney), text(strTax), text(strPass), text(strUserInfo),
                                 text(strDongleInfo), o);
  });
}

// Takes the signature texts in place of a PIN; apart from that the path is that of the PIN
// approval.
PINPADX_EXPORT short Zepan_Card_Sign_Auth_Req(const char* strZepanIP, int lZepanPort, const char* strSiteID,
                                              const char* strTrack2Data, const char* strInstall,
                                              const char* strAuthMoney, const char* strTax, const char* strUserInfo,
                                              const char* strDongleInfo, const char* strSignInfo,
                                              const char* strSignData, PinPadXCardOut* out) {
  return runInto<PinPadXCardOut, CardOutputs>(out, [&](ZpPinActiveX& x, CardOutputs& o) {
    return x.Zepan_Card_Sign_Auth_Req(text(strZepanIP), lZepanPort, text(strSiteID), text(strTrack2Data),
                                      text(strInstall), text(strAuthMoney), text(strTax), text(strUserInfo),
                                      text(strDongleInfo), text(strSignInfo), text(strSignData), o);
  });
}

// The date and authority passed here fill the 16 bytes that the approvals leave blank in the card
// layout.
PINPADX_EXPORT short Zepan_Card_Cancel_Req(const char* strZepanIP, int lZepanPort, const char* strSiteID,
                                           const char* strTrack2Data, const char* strInstall, const char* strAuthMoney,
                                           const char* strTax, const char* strTransDate, const char* strAuthority,
                                           const char* strUserInfo, const char* strDongleInfo, PinPadXCardOut* out) {
  return runInto<PinPadXCardOut, CardOutputs>(out, [&](ZpPinActiveX& x, CardOutputs& o) {
    return x.Zepan_Card_Cancel_Req(text(strZepanIP), lZepanPort, text(strSiteID), text(strTrack2Data), text(strInstall),
                                   text(strAuthMoney), text(strTax), text(strTransDate), text(strAuthority),
                                   text(strUserInfo), text(strDongleInfo), o);
  });
}

// The call is assembled before runInto, outside its try block; that only copies views and numbers,
// so there is nothing to throw.
PINPADX_EXPORT short Zepan_Cash_Auth_Req(const char* strZepanIP, int lZepanPort, const char* strSiteID,
                                         const char* strTrack2Data, const char* strAuthType, const char* strAuthMoney,
                                         const char* strTax, const char* strUserInfo, const char* strDongleInfo,
                                         PinPadXCashOut* out) {
  const auto call = ZpPinActiveX::cashCall(Method::CashAuth, text(strZepanIP), lZepanPort, text(strSiteID),
                                           text(strTrack2Data), text(strAuthType), text(strAuthMoney), text(strTax),
                                           text(strUserInfo), text(strDongleInfo));
  return runInto<PinPadXCashOut, CashOutputs>(
      out, [&](ZpPinActiveX& x, CashOutputs& o) { return x.run(call, nullptr, &o); });
}

// Differs from the cash approval only in the Method value, which selects the message type, the log
// texts and whether the generator is reseeded.
PINPADX_EXPORT short Zepan_Cash_Cancel_Req(const char* strZepanIP, int lZepanPort, const char* strSiteID,
                                           const char* strTrack2Data, const char* strAuthType, const char* strAuthMoney,
                                           const char* strTax, const char* strUserInfo, const char* strDongleInfo,
                                           PinPadXCashOut* out) {
  const auto call = ZpPinActiveX::cashCall(Method::CashCancel, text(strZepanIP), lZepanPort, text(strSiteID),
                                           text(strTrack2Data), text(strAuthType), text(strAuthMoney), text(strTax),
                                           text(strUserInfo), text(strDongleInfo));
  return runInto<PinPadXCashOut, CashOutputs>(
      out, [&](ZpPinActiveX& x, CashOutputs& o) { return x.run(call, nullptr, &o); });
}

// The generic entry: all inputs arrive as text, the port in decimal. The outer try covers the work
// done before runInto takes over.
PINPADX_EXPORT short PinPadX_Invoke(const char* method, int argc, const char* const* argv, void* out) {
  try {
    return invoke(method, argc, argv, out);
  } catch (...) {
    return -999;
  }
}
