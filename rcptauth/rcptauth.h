/*
 * librcptauth: cash-receipt approval, cancel and merchant check with the
 * operator's approval server.
 *
 * A plain C interface (C99 and C++). Every function exists under its name
 * and the same name followed by "A"; both do the same, except that
 * MakeOpenReqA first zeroes buffer bytes 20-219.
 *
 * Texts are zero-terminated CP949 byte strings; the library converts
 * nothing. Buffers belong to the caller:
 *   ApprovalResult  RCPTAUTH_APPROVAL_RESULT_SIZE bytes: 0-8 approval number,
 *                   9-28 merchant name, 29-32 answer code ("0000" approved),
 *                   33-52 message; blank-padded, not zero-terminated.
 *   OpenResult      RCPTAUTH_OPEN_RESULT_SIZE bytes: 0-19 merchant name,
 *                   20-23 answer code, 24-43 message.
 *   build buffer    RCPTAUTH_BUILD_BUFFER_SIZE bytes: 20-byte header, then
 *                   the body (plain or enciphered).
 *
 * Settings come from qncashbill.ini and rcptauth.ini in $RCPTAUTH_CONF_DIR,
 * else $XDG_CONFIG_HOME/rcptauth (~/.config/rcptauth), read on the first
 * call. Calls are serialised inside the library.
 */
#ifndef RCPTAUTH_H
#define RCPTAUTH_H

#ifdef __cplusplus
extern "C" {
#endif

#define RCPTAUTH_APPROVAL_RESULT_SIZE 53
#define RCPTAUTH_OPEN_RESULT_SIZE 44
#define RCPTAUTH_BUILD_BUFFER_SIZE 220

/* ---- settings and queries ---------------------------------------------- */

/* Server host and port; no connection is made. Returns strlen(host) + 1. */
int SetServer(const char* host, int port);
/* Receive time limit in seconds. Returns the value. */
int SetTimeout(int seconds);
int SetDelayTime(int value);
/* 0 or 1; anything else stores 0 and returns -1. */
int SetSwShowMsg(int value);
/* Network cancels CaAuthRequest sends after a lost answer (default 2). */
int SetAutoCancelCounter(int count);
/* Business number (10 digits are sent). Returns strlen + 1. */
int SetBussinessCode(const char* text);
/* The library version, 1.29. */
double GetVer(void);
int SetPos(int pos);
/* Company code (3 digits are sent). Returns strlen + 1. */
int SetCorpNum(const char* text);
/* Encryption flag: the first byte of the text ("Y" enciphers). */
void SetEncrypt(const char* text);
/* Dial-up: number, modem texts; sets the protocol "PSTN" and port 5503. Returns 0. */
int SetModem(const char* telNum, const char* init, const char* retry, int port, int value, int timeout);
/* "TCP/IP", "PSTN" (tested by prefix). Returns strlen + 1. */
int SetProtocol(const char* text);
/* Returns 1. */
int FindComPort(void);
/* Point identity number for the next approval-type request. Returns strlen + 1. */
int SetPointJumin(const char* text);
/* Dial-up user name and password. Returns 0. */
int SetRasLogin(const char* user, const char* password);
/* Dial-up number; moves the port to 5503. Returns strlen + 1. */
int SetTelNum(const char* text);
int SetLimitAmt(int amount);
/* Card-number question switch. Returns the value. */
int SetAmtCheck(int value);
/* Shop code. Returns strlen + 1. */
int SetJumCode(const char* text);

int SetServerA(const char* host, int port);
int SetTimeoutA(int seconds);
int SetDelayTimeA(int value);
int SetSwShowMsgA(int value);
int SetAutoCancelCounterA(int count);
int SetBussinessCodeA(const char* text);
double GetVerA(void);
int SetPosA(int pos);
int SetCorpNumA(const char* text);
void SetEncryptA(const char* text);
int SetModemA(const char* telNum, const char* init, const char* retry, int port, int value, int timeout);
int SetProtocolA(const char* text);
int FindComPortA(void);
int SetPointJuminA(const char* text);
int SetRasLoginA(const char* user, const char* password);
int SetTelNumA(const char* text);
int SetLimitAmtA(int amount);
int SetAmtCheckA(int value);
int SetJumCodeA(const char* text);

/* ---- building and decoding without the server -------------------------- */

/* Open request into buffer (header + body). Returns the body length (100
 * plain, 104 enciphered) or a negative build result; on failure the buffer
 * is not touched. */
int MakeOpenReq(char* buffer, const char* businessNo, const char* companyCode);
int MakeOpenReqA(char* buffer, const char* businessNo, const char* companyCode);

/* Approval ("0200") or cancel ("0400") request into buffer. Returns the body
 * length (190 plain, 192 enciphered) or a negative build result; on failure
 * the buffer is not touched. Switches the card-number question off until
 * SetAmtCheck. */
int MakeAuthReq(char* buffer, int requestNo, int supply, int vat, int service, int usage, int cancel,
                const char* identity, int identityKind, const char* dateTime, const char* businessNo,
                const char* companyCode, int pos);
int MakeAuthReqA(char* buffer, int requestNo, int supply, int vat, int service, int usage, int cancel,
                 const char* identity, int identityKind, const char* dateTime, const char* businessNo,
                 const char* companyCode, int pos);
int MakeAuthCancel(char* buffer, int requestNo, int supply, int vat, int service, int usage, int cancel,
                   const char* identity, int identityKind, const char* dateTime, const char* businessNo,
                   const char* companyCode, int pos);
int MakeAuthCancelA(char* buffer, int requestNo, int supply, int vat, int service, int usage, int cancel,
                    const char* identity, int identityKind, const char* dateTime, const char* businessNo,
                    const char* companyCode, int pos);

/* Decodes an answer: four digits of its length, then that many bytes
 * (enciphered when the flag is "Y"). kind 1 open answer, 2 approval answer.
 * Fills result with 53 blanks, then the fields. Returns the length, 0 for
 * another kind, -1 for a length that is not 4 digits, above 200, too short
 * for its kind or (enciphered) not a multiple of 8. */
int GetRetData(char* result, const char* answer, int kind);
int GetRetDataA(char* result, const char* answer, int kind);


/* ---- requests to the approval server ------------------------------------
 * Approval-type requests take the result buffer (53 bytes) and the ten
 * shared arguments: request number, supply amount, VAT, service charge,
 * usage (0 income deduction, other proof of expense), cancel flag, identity
 * number, identity kind (0 card number, other keyed number), date and time
 * ("YYYYMMDDHHMMSS"). Results: 0 an answer arrived (its code decides),
 * -1 no connection or a send failed, -3 the message could not be built,
 * -5 no answer in time or the dial-up check bytes did not match. The code
 * and text of a failure are in the result buffer; bytes 9-28 always hold
 * the merchant name of the settings file. The point identity number is
 * blank again after each of them. */
#define RCPTAUTH_SHARED_PARAMS                                                                                \
  char *result, int requestNo, int supply, int vat, int service, int usage, int cancel, const char *identity, \
      int identityKind, const char *dateTime

/* "0200" approval / "0400" cancel with the original approval number and
 * date ("YYYYMMDD") and a text. */
int CaUserRequest(RCPTAUTH_SHARED_PARAMS, const char* origNo, const char* origDate, const char* text);
int CaUserCancelRequest(RCPTAUTH_SHARED_PARAMS, const char* origNo, const char* origDate, const char* text);
/* The same to the server of the selector (0 or 1). */
int CaFlagUserRequest(RCPTAUTH_SHARED_PARAMS, const char* origNo, const char* origDate, const char* text, int selector);
int CaFlagUserCancelRequest(RCPTAUTH_SHARED_PARAMS, const char* origNo, const char* origDate, const char* text,
                            int selector);
/* "0600" and "0900" with an approval-number text. */
int CaLocalAuthRequest(RCPTAUTH_SHARED_PARAMS, const char* approvalNo, const char* origNo, const char* origDate,
                       const char* text);
int CaCallAuthRequest(RCPTAUTH_SHARED_PARAMS, const char* approvalNo, const char* origNo, const char* origDate,
                      const char* text);
/* "0400" with its own shop code. */
int CaUserCancelRequestW(RCPTAUTH_SHARED_PARAMS, const char* shopCode);
/* "0200" stamped with the current local time; after a lost answer up to
 * SetAutoCancelCounter network cancels follow. */
int CaAuthRequest(char* result, int requestNo, int supply, int vat, int service, int usage, int cancel,
                  const char* identity, int identityKind);
/* Merchant check. Results 0, -1, -2 (no answer in time; the buffer is left
 * as it was), -3. */
int CaAuthOpenRequest(char* openResult);
int CaFlagOpenRequest(char* openResult, int selector);

int CaUserRequestA(RCPTAUTH_SHARED_PARAMS, const char* origNo, const char* origDate, const char* text);
int CaUserCancelRequestA(RCPTAUTH_SHARED_PARAMS, const char* origNo, const char* origDate, const char* text);
int CaFlagUserRequestA(RCPTAUTH_SHARED_PARAMS, const char* origNo, const char* origDate, const char* text,
                       int selector);
int CaFlagUserCancelRequestA(RCPTAUTH_SHARED_PARAMS, const char* origNo, const char* origDate, const char* text,
                             int selector);
int CaLocalAuthRequestA(RCPTAUTH_SHARED_PARAMS, const char* approvalNo, const char* origNo, const char* origDate,
                        const char* text);
int CaCallAuthRequestA(RCPTAUTH_SHARED_PARAMS, const char* approvalNo, const char* origNo, const char* origDate,
                       const char* text);
int CaUserCancelRequestWA(RCPTAUTH_SHARED_PARAMS, const char* shopCode);
int CaAuthRequestA(char* result, int requestNo, int supply, int vat, int service, int usage, int cancel,
                   const char* identity, int identityKind);
int CaAuthOpenRequestA(char* openResult);
int CaFlagOpenRequestA(char* openResult, int selector);

/* ---- exchange log ----------------------------------------------------------
 * sw 0: returns 1, changes nothing. Otherwise "\" becomes "/", the open log
 * is closed, missing folders are made and the file (mode 0600) is opened
 * for appending. -1 for a path without a folder, a drive prefix ("C:") or a
 * folder or file that cannot be made. Identity numbers are logged masked. */
int SetLogFile(int sw, const char* path);
int SetLogFileA(int sw, const char* path);

/* ---- messages for the user -------------------------------------------------
 * kind 0: a notice (dial-up errors); kind 1: a Yes/No question (the
 * card-number question), non-zero means Yes. The text is CP949. Without a
 * handler the question is not asked and notices only reach the log. The
 * handler must not call back into the library. */
typedef int (*RcptAuthMessageFn)(int kind, const char* text, void* ctx);
void RcptAuthSetMessageHandler(RcptAuthMessageFn fn, void* ctx);

#ifdef __cplusplus
}
#endif

#endif
