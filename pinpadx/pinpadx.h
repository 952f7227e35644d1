/*
 * PinPadX: card and cash-receipt approvals and cancels through the PIN-pad
 * library.
 *
 * Link with -lpinpadx (pkg-config pinpadx). The PIN-pad library is loaded on
 * the first call from $PINPADX_PINPAD_LIB, else "libzppin.so" through the
 * loader's search path. Each exchange is logged to $PINPADX_LOG_DIR, else
 * $XDG_STATE_HOME/ZpLog (~/.local/state/ZpLog), one file "YYYYMMDD.log" a
 * day.
 *
 * Inputs are NUL-terminated UTF-8 in the order below; a null pointer is the
 * empty text. Outputs go into a caller-owned struct whose members hold
 * NUL-terminated UTF-8 and are large enough for any reply. The struct is
 * written only when the method returns 0; any other result leaves it as it
 * was.
 *
 * Results: 0 the exchange completed (strRetCD "0000" = approved),
 * -10 making the PIN block failed, -20 enciphering the track or identity
 * failed, -30 the exchange with the approval server failed, -999 anything
 * else (an input that is not UTF-8 or that CP949 cannot hold, an amount that
 * is not a whole number of at most 9 digits, a missing PIN-pad library or
 * function, a null output struct).
 *
 * Calls are serialised inside the library: one exchange at a time per
 * process.
 */
#ifndef PINPADX_H
#define PINPADX_H

#ifdef __cplusplus
extern "C" {
#endif

#define PINPADX_OK 0
#define PINPADX_PIN_BLOCK_FAILED (-10)
#define PINPADX_ENCIPHER_FAILED (-20)
#define PINPADX_EXCHANGE_FAILED (-30)
#define PINPADX_OTHER_ERROR (-999)

typedef struct PinPadXCardOut {
  char strRetCD[16];      /* answer code, 4 characters */
  char strRetMsg[128];    /* approval texts joined by ",", or the refusal */
  char strVanNo[64];      /* 16 characters */
  char strAuthNo[32];     /* 8 characters */
  char strDongleRet[512]; /* device answer code and data */
} PinPadXCardOut;

typedef struct PinPadXCashOut {
  char strRetCD[16];
  char strRetMsg[128];
  char strVanNo[64];  /* 16 characters */
  char strAuthNo[32]; /* 9 characters */
  char strTitle[64];  /* 16 characters */
  char strInfo1[80];  /* 24 characters */
  char strInfo2[80];  /* 24 characters */
  char strinfo3[80];  /* 24 characters */
  char strDongleRet[512];
} PinPadXCashOut;

/* Credit approval with PIN (message type "10"). */
short Zepan_Card_Auth_Req(const char* strZepanIP, int lZepanPort, const char* strSiteID, const char* strTrack2Data,
                          const char* strInstall, const char* strAuthMoney, const char* strTax, const char* strPass,
                          const char* strUserInfo, const char* strDongleInfo, PinPadXCardOut* out);

/* Credit approval with signature (message type "19"). */
short Zepan_Card_Sign_Auth_Req(const char* strZepanIP, int lZepanPort, const char* strSiteID, const char* strTrack2Data,
                               const char* strInstall, const char* strAuthMoney, const char* strTax,
                               const char* strUserInfo, const char* strDongleInfo, const char* strSignInfo,
                               const char* strSignData, PinPadXCardOut* out);

/* Cancel of a credit approval (message type "20"). */
short Zepan_Card_Cancel_Req(const char* strZepanIP, int lZepanPort, const char* strSiteID, const char* strTrack2Data,
                            const char* strInstall, const char* strAuthMoney, const char* strTax,
                            const char* strTransDate, const char* strAuthority, const char* strUserInfo,
                            const char* strDongleInfo, PinPadXCardOut* out);

/* Cash-receipt approval (message type "50"). */
short Zepan_Cash_Auth_Req(const char* strZepanIP, int lZepanPort, const char* strSiteID, const char* strTrack2Data,
                          const char* strAuthType, const char* strAuthMoney, const char* strTax,
                          const char* strUserInfo, const char* strDongleInfo, PinPadXCashOut* out);

/* Cash-receipt cancel (message type "51"). */
short Zepan_Cash_Cancel_Req(const char* strZepanIP, int lZepanPort, const char* strSiteID, const char* strTrack2Data,
                            const char* strAuthType, const char* strAuthMoney, const char* strTax,
                            const char* strUserInfo, const char* strDongleInfo, PinPadXCashOut* out);

/*
 * Late-bound call: the method by its name, its inputs as argc texts in the
 * order above (the port in decimal), `out` the method's struct
 * (PinPadXCardOut or PinPadXCashOut). An unknown name, a wrong count or a
 * port that is not a decimal number gives -999.
 */
short PinPadX_Invoke(const char* method, int argc, const char* const* argv, void* out);

#ifdef __cplusplus
}
#endif

#endif
