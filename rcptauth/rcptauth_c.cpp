// The C functions of rcptauth.h over one process-wide AuthEngine, made on
// the first call. One mutex serialises every call; no exception leaves.

#include "rcptauth.h"

#include "AuthEngine.h"
#include "RcptAuthLibrary.h"

#include <cstring>
#include <mutex>
#include <string_view>

using rcptauth::AuthEngine;

namespace {

// A null pointer becomes empty text, since building a string_view from null is undefined. The view
// borrows the caller's bytes and owns nothing.
std::string_view sv(const char* s) { return s ? std::string_view(s) : std::string_view(); }

// The answer text of GetRetData: the four length digits, then the bytes
// they name (at most 200), never read past a zero among the digits.
std::string_view answerView(const char* s) {
  if (!s) return {};
  std::size_t len = 0;
  for (int i = 0; i < 4; ++i) {
    // Stops at the first character that is not a digit and returns only the digits before it: 01
    // followed by the terminator gives a view of 2 bytes, so nothing behind the terminator is
    // read.
    if (s[i] < '0' || s[i] > '9') return std::string_view(s, static_cast<std::size_t>(i));
    len = len * 10 + static_cast<std::size_t>(s[i] - '0');
  }
  // 0104 gives a view of 4 + 104 = 108 bytes, which the caller's buffer must really hold, zeros
  // included. For a length above 200, such as 0201, the view is the 4 digits alone and the bytes
  // behind them are not touched.
  return std::string_view(s, 4 + (len > 200 ? 0 : len));
}

// Common frame of the C functions: it locks, fetches the engine, runs f and hands back its result.
// R is deduced from onError, so that value also fixes the return type; GetVer passes 0.0 to get a
// double. C callers cannot handle an exception, so one thrown by f becomes onError.
template <typename R, typename F>
R guarded(R onError, F&& f) {
  // Held until f returns, so a long exchange makes calls from other threads wait. The mutex is not
  // recursive, so nothing run by f may enter another of the C functions.
  std::lock_guard lock(rcptauth::libraryMutex());
  try {
    // The engine is fetched inside the try because the first call constructs it. If that throws,
    // the static stays unmade, the caller gets onError and the next call tries again.
    return f(rcptauth::libraryEngine());
  } catch (...) {
    return onError;
  }
}

// Gathers the nine shared arguments for the engine. Null texts become empty through sv, and the
// numbers are passed on unchanged.
rcptauth::RequestArgs args(int requestNo, int supply, int vat, int service, int usage, int cancel, const char* identity,
                           int identityKind, const char* dateTime) {
  rcptauth::RequestArgs a;
  a.requestNo = requestNo;
  a.supply = supply;
  a.vat = vat;
  a.service = service;
  a.usage = usage;
  a.cancel = cancel;
  a.identity = sv(identity);
  a.identityKind = identityKind;
  a.dateTime = sv(dateTime);
  return a;
}

}  // namespace

namespace rcptauth {

// A local static is made on first use, so the order in which source files are initialised does not
// matter. guarded asks for the mutex before the engine, so the mutex is made first and destroyed
// last.
std::mutex& libraryMutex() {
  static std::mutex m;
  return m;
}

// The language makes the construction thread-safe, but not later use of the engine. Whoever calls
// this must hold libraryMutex() for as long as the reference is used.
AuthEngine& libraryEngine() {
  static AuthEngine engine;
  return engine;
}

}  // namespace rcptauth

// Defines the A name as a plain call of the other one, so the lock is taken once, inside that
// function. params and args bring their own parentheses, which keep their commas from splitting
// the macro arguments. The return is also valid for void functions, as the call is then a void
// expression.
#define RA_TWIN(ret, name, params, args) \
  ret name##A params { return name args; }

extern "C" {

// The setters below share one pattern: texts go through sv, so null acts as empty text, the
// engine's result is returned, and an exception gives -1.
int SetServer(const char* host, int port) {
  return guarded(-1, [&](AuthEngine& e) { return e.setServer(sv(host), port); });
}
int SetTimeout(int v) {
  return guarded(-1, [&](AuthEngine& e) { return e.setTimeout(v); });
}
int SetDelayTime(int v) {
  return guarded(-1, [&](AuthEngine& e) { return e.setDelayTime(v); });
}
int SetSwShowMsg(int v) {
  return guarded(-1, [&](AuthEngine& e) { return e.setSwShowMsg(v); });
}
int SetAutoCancelCounter(int v) {
  return guarded(-1, [&](AuthEngine& e) { return e.setAutoCancelCounter(v); });
}
int SetBussinessCode(const char* t) {
  return guarded(-1, [&](AuthEngine& e) { return e.setBussinessCode(sv(t)); });
}
double GetVer(void) {
  return guarded(0.0, [&](AuthEngine& e) { return e.getVer(); });
}
int SetPos(int v) {
  return guarded(-1, [&](AuthEngine& e) { return e.setPos(v); });
}
int SetCorpNum(const char* t) {
  return guarded(-1, [&](AuthEngine& e) { return e.setCorpNum(sv(t)); });
}
void SetEncrypt(const char* t) {
  // guarded must return a value, so the lambda yields a 0 that is dropped. An exception therefore
  // stays invisible to the caller.
  guarded(0, [&](AuthEngine& e) {
    e.setEncrypt(sv(t));
    return 0;
  });
}
int SetModem(const char* telNum, const char* init, const char* retry, int port, int value, int timeout) {
  return guarded(-1, [&](AuthEngine& e) { return e.setModem(sv(telNum), sv(init), sv(retry), port, value, timeout); });
}
int SetProtocol(const char* t) {
  return guarded(-1, [&](AuthEngine& e) { return e.setProtocol(sv(t)); });
}
int FindComPort(void) {
  return guarded(-1, [&](AuthEngine& e) { return e.findComPort(); });
}
int SetPointJumin(const char* t) {
  return guarded(-1, [&](AuthEngine& e) { return e.setPointJumin(sv(t)); });
}
int SetRasLogin(const char* user, const char* password) {
  return guarded(-1, [&](AuthEngine& e) { return e.setRasLogin(sv(user), sv(password)); });
}
int SetTelNum(const char* t) {
  return guarded(-1, [&](AuthEngine& e) { return e.setTelNum(sv(t)); });
}
int SetLimitAmt(int v) {
  return guarded(-1, [&](AuthEngine& e) { return e.setLimitAmt(v); });
}
int SetAmtCheck(int v) {
  return guarded(-1, [&](AuthEngine& e) { return e.setAmtCheck(v); });
}
int SetJumCode(const char* t) {
  return guarded(-1, [&](AuthEngine& e) { return e.setJumCode(sv(t)); });
}

// The twins stand inside the extern C block so that they get C linkage like the functions they
// call.
RA_TWIN(int, SetServer, (const char* host, int port), (host, port))
RA_TWIN(int, SetTimeout, (int v), (v))
RA_TWIN(int, SetDelayTime, (int v), (v))
RA_TWIN(int, SetSwShowMsg, (int v), (v))
RA_TWIN(int, SetAutoCancelCounter, (int v), (v))
RA_TWIN(int, SetBussinessCode, (const char* t), (t))
RA_TWIN(double, GetVer, (void), ())
RA_TWIN(int, SetPos, (int v), (v))
RA_TWIN(int, SetCorpNum, (const char* t), (t))
RA_TWIN(void, SetEncrypt, (const char* t), (t))
RA_TWIN(int, SetModem, (const char* telNum, const char* init, const char* retry, int port, int value, int timeout),
        (telNum, init, retry, port, value, timeout))
RA_TWIN(int, SetProtocol, (const char* t), (t))
RA_TWIN(int, FindComPort, (void), ())
RA_TWIN(int, SetPointJumin, (const char* t), (t))
RA_TWIN(int, SetRasLogin, (const char* user, const char* password), (user, password))
RA_TWIN(int, SetTelNum, (const char* t), (t))
RA_TWIN(int, SetLimitAmt, (int v), (v))
RA_TWIN(int, SetAmtCheck, (int v), (v))
RA_TWIN(int, SetJumCode, (const char* t), (t))

int MakeOpenReq(char* buffer, const char* businessNo, const char* companyCode) {
  // -999 cannot be a body length, so a caller that tests for a negative result also catches an
  // exception.
  return guarded(-999, [&](AuthEngine& e) { return e.makeOpenReq(buffer, sv(businessNo), sv(companyCode), false); });
}

int MakeOpenReqA(char* buffer, const char* businessNo, const char* companyCode) {
  // Written out instead of generated by RA_TWIN, because the last argument differs from the plain
  // function's.
  return guarded(-999, [&](AuthEngine& e) { return e.makeOpenReq(buffer, sv(businessNo), sv(companyCode), true); });
}

// One parameter list, parentheses included, for both build functions and their twins. RA_MAKE_ARGS
// repeats the names in the same order, so the two macros and the declarations in rcptauth.h must
// change together.
#define RA_MAKE_PARAMS                                                                                         \
  (char* buffer, int requestNo, int supply, int vat, int service, int usage, int cancel, const char* identity, \
   int identityKind, const char* dateTime, const char* businessNo, const char* companyCode, int pos)
#define RA_MAKE_ARGS                                                                                                  \
  (buffer, requestNo, supply, vat, service, usage, cancel, identity, identityKind, dateTime, businessNo, companyCode, \
   pos)

int MakeAuthReq RA_MAKE_PARAMS {
  return guarded(-999, [&](AuthEngine& e) {
    // false selects the approval message; MakeAuthCancel passes true for the cancel message. The
    // caller's own cancel number travels separately inside the arguments.
    return e.makeAuthReq(buffer, false,
                         args(requestNo, supply, vat, service, usage, cancel, identity, identityKind, dateTime),
                         sv(businessNo), sv(companyCode), pos);
  });
}

int MakeAuthCancel RA_MAKE_PARAMS {
  return guarded(-999, [&](AuthEngine& e) {
    return e.makeAuthReq(buffer, true,
                         args(requestNo, supply, vat, service, usage, cancel, identity, identityKind, dateTime),
                         sv(businessNo), sv(companyCode), pos);
  });
}

// The two list macros are expanded before RA_TWIN inserts them, because only the name is pasted
// with ##.
RA_TWIN(int, MakeAuthReq, RA_MAKE_PARAMS, RA_MAKE_ARGS)
RA_TWIN(int, MakeAuthCancel, RA_MAKE_PARAMS, RA_MAKE_ARGS)

int GetRetData(char* result, const char* answer, int kind) {
  // answerView limits what the engine can see to at most 204 bytes, so the engine gets a bounded
  // view and not a bare pointer.
  return guarded(-1, [&](AuthEngine& e) { return e.getRetData(result, answerView(answer), kind); });
}
RA_TWIN(int, GetRetData, (char* result, const char* answer, int kind), (result, answer, kind))

}  // extern "C"

// ---- requests, log and messages ---------------------------------------------

#define RA_SHARED_ARGS requestNo, supply, vat, service, usage, cancel, identity, identityKind, dateTime
// Picks up the arguments by name, so it works only in functions whose parameters come from
// RCPTAUTH_SHARED_PARAMS.
#define RA_ARGS() args(RA_SHARED_ARGS)

extern "C" {

// The approval and cancel forms share one engine method, and its bool picks between them. The
// caller's cancel flag does not choose the form; it is passed on with the shared arguments.
int CaUserRequest(RCPTAUTH_SHARED_PARAMS, const char* origNo, const char* origDate, const char* text) {
  return guarded(
      -1, [&](AuthEngine& e) { return e.userRequest(result, false, RA_ARGS(), sv(origNo), sv(origDate), sv(text)); });
}

int CaUserCancelRequest(RCPTAUTH_SHARED_PARAMS, const char* origNo, const char* origDate, const char* text) {
  return guarded(
      -1, [&](AuthEngine& e) { return e.userRequest(result, true, RA_ARGS(), sv(origNo), sv(origDate), sv(text)); });
}

int CaFlagUserRequest(RCPTAUTH_SHARED_PARAMS, const char* origNo, const char* origDate, const char* text,
                      int selector) {
  return guarded(-1, [&](AuthEngine& e) {
    // The same engine call as CaUserRequest, with the selector added as last argument.
    return e.userRequest(result, false, RA_ARGS(), sv(origNo), sv(origDate), sv(text), selector);
  });
}

int CaFlagUserCancelRequest(RCPTAUTH_SHARED_PARAMS, const char* origNo, const char* origDate, const char* text,
                            int selector) {
  return guarded(-1, [&](AuthEngine& e) {
    return e.userRequest(result, true, RA_ARGS(), sv(origNo), sv(origDate), sv(text), selector);
  });
}

int CaLocalAuthRequest(RCPTAUTH_SHARED_PARAMS, const char* approvalNo, const char* origNo, const char* origDate,
                       const char* text) {
  return guarded(-1, [&](AuthEngine& e) {
    // One engine method serves this function and CaCallAuthRequest; only the message type, 0600 or
    // 0900, differs.
    return e.localAuthRequest(result, "0600", RA_ARGS(), sv(approvalNo), sv(origNo), sv(origDate), sv(text));
  });
}

int CaCallAuthRequest(RCPTAUTH_SHARED_PARAMS, const char* approvalNo, const char* origNo, const char* origDate,
                      const char* text) {
  return guarded(-1, [&](AuthEngine& e) {
    return e.localAuthRequest(result, "0900", RA_ARGS(), sv(approvalNo), sv(origNo), sv(origDate), sv(text));
  });
}

int CaUserCancelRequestW(RCPTAUTH_SHARED_PARAMS, const char* shopCode) {
  return guarded(-1, [&](AuthEngine& e) { return e.userCancelRequestW(result, RA_ARGS(), sv(shopCode)); });
}

int CaAuthRequest(char* result, int requestNo, int supply, int vat, int service, int usage, int cancel,
                  const char* identity, int identityKind) {
  return guarded(-1, [&](AuthEngine& e) {
    // There is no date parameter here, so null is passed and args turns it into empty text. Giving
    // nullptr straight to a string_view would not be allowed.
    return e.authRequest(result, args(requestNo, supply, vat, service, usage, cancel, identity, identityKind, nullptr));
  });
}

int CaAuthOpenRequest(char* openResult) {
  // Equal to CaFlagOpenRequest with selector 0.
  return guarded(-1, [&](AuthEngine& e) { return e.openRequest(openResult, 0); });
}

int CaFlagOpenRequest(char* openResult, int selector) {
  return guarded(-1, [&](AuthEngine& e) { return e.openRequest(openResult, selector); });
}

// Twin maker for the requests with the shared parameters: only the extra ones are listed at each
// use, in parentheses so that their commas hold together as one macro argument.
#define RA_REQ_TWIN(name, extraParams, extraArgs)               \
  int name##A(RCPTAUTH_SHARED_PARAMS, RA_UNPAREN extraParams) { \
    return name(result, RA_SHARED_ARGS, RA_UNPAREN extraArgs);  \
  }
// Strips those parentheses: RA_UNPAREN (o, d, t) becomes o, d, t. It may follow RA_REQ_TWIN
// because a macro body is expanded where it is used, not where it is defined.
#define RA_UNPAREN(...) __VA_ARGS__

// The order of the short names must match the plain function's parameters. Most are const char
// pointers, so the compiler would not notice two of them swapped.
RA_REQ_TWIN(CaUserRequest, (const char* o, const char* d, const char* t), (o, d, t))
RA_REQ_TWIN(CaUserCancelRequest, (const char* o, const char* d, const char* t), (o, d, t))
RA_REQ_TWIN(CaFlagUserRequest, (const char* o, const char* d, const char* t, int s), (o, d, t, s))
RA_REQ_TWIN(CaFlagUserCancelRequest, (const char* o, const char* d, const char* t, int s), (o, d, t, s))
RA_REQ_TWIN(CaLocalAuthRequest, (const char* n, const char* o, const char* d, const char* t), (n, o, d, t))
RA_REQ_TWIN(CaCallAuthRequest, (const char* n, const char* o, const char* d, const char* t), (n, o, d, t))
RA_REQ_TWIN(CaUserCancelRequestW, (const char* shop), (shop))
RA_TWIN(int, CaAuthRequest,
        (char* result, int requestNo, int supply, int vat, int service, int usage, int cancel, const char* identity,
         int identityKind),
        (result, requestNo, supply, vat, service, usage, cancel, identity, identityKind))
RA_TWIN(int, CaAuthOpenRequest, (char* r), (r))
RA_TWIN(int, CaFlagOpenRequest, (char* r, int s), (r, s))

int SetLogFile(int sw, const char* path) {
  // A null path reaches the engine as empty text.
  return guarded(-1, [&](AuthEngine& e) { return e.setLogFile(sw, sv(path)); });
}
RA_TWIN(int, SetLogFile, (int sw, const char* path), (sw, path))

void RcptAuthSetMessageHandler(RcptAuthMessageFn fn, void* ctx) {
  // Replacing the handler takes the lock too, so it cannot change in the middle of another call.
  // The handler itself runs while an engine call holds that lock, which is why it must not call
  // the library.
  guarded(0, [&](AuthEngine& e) {
    // A null fn has to clear the handler. Wrapped in the lambda it would look like a valid handler
    // and crash when called. The lambda keeps the bare ctx pointer, so what it points to must live
    // until the handler is replaced, and the text it passes is valid only during the callback.
    if (!fn)
      e.setMessageHandler(nullptr);
    else
      e.setMessageHandler([fn, ctx](int kind, const std::string& text) { return fn(kind, text.c_str(), ctx); });
    return 0;
  });
}

}  // extern "C"
