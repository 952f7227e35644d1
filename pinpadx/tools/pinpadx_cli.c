/*
 * pinpadx-cli: one PinPadX call from the command line, through
 * PinPadX_Invoke.
 *
 *   pinpadx-cli <method> name=value ...
 *
 * Inputs not named are empty (lZepanPort is required). Prints the result and
 * the outputs, one "name=[value]" a line. Exit status 0 when the result is 0.
 *
 * Example, with the stand-in PIN-pad library and the fake server:
 *   PINPADX_PINPAD_LIB=build/platform/zppin/libzppin-standin.so \
 *   build/pinpadx/pinpadx-cli Zepan_Cash_Auth_Req strZepanIP=127.0.0.1 \
 *       lZepanPort=7000 strSiteID=SITE000001 strTrack2Data=01012345678 \
 *       strAuthType=0 strAuthMoney=10000 strTax=909
 */
#include "pinpadx.h"

#include <stdio.h>
#include <string.h>

/* The longest input list, that of Zepan_Card_Sign_Auth_Req and Zepan_Card_Cancel_Req. A method
   with more inputs needs a higher value here, since the values array in main has this size. */
#define MAX_INPUTS 11

/* The inputs stand in the order in which PinPadX_Invoke receives them, closed by NULL, which is
   why the array has one place more than MAX_INPUTS. The cash flag selects which output struct is
   passed and printed. */
typedef struct Method {
    const char* name;
    int cash;
    const char* inputs[MAX_INPUTS + 1];
} Method;

/* Every row must keep lZepanPort in second place, because main treats values[1] as the required
   port. */
static const Method methods[] = {
    {"Zepan_Card_Auth_Req", 0,
     {"strZepanIP", "lZepanPort", "strSiteID", "strTrack2Data", "strInstall", "strAuthMoney", "strTax", "strPass",
      "strUserInfo", "strDongleInfo", NULL}},
    {"Zepan_Card_Sign_Auth_Req", 0,
     {"strZepanIP", "lZepanPort", "strSiteID", "strTrack2Data", "strInstall", "strAuthMoney", "strTax",
      "strUserInfo", "strDongleInfo", "strSignInfo", "strSignData", NULL}},
    {"Zepan_Card_Cancel_Req", 0,
     {"strZepanIP", "lZepanPort", "strSiteID", "strTrack2Data", "strInstall", "strAuthMoney", "strTax",
      "strTransDate", "strAuthority", "strUserInfo", "strDongleInfo", NULL}},
    {"Zepan_Cash_Auth_Req", 1,
     {"strZepanIP", "lZepanPort", "strSiteID", "strTrack2Data", "strAuthType", "strAuthMoney", "strTax",
      "strUserInfo", "strDongleInfo", NULL}},
    {"Zepan_Cash_Cancel_Req", 1,
     {"strZepanIP", "lZepanPort", "strSiteID", "strTrack2Data", "strAuthType", "strAuthMoney", "strTax",
      "strUserInfo", "strDongleInfo", NULL}},
};

static int usage(void)
{
    size_t m;
    int i;
    fprintf(stderr, "usage: pinpadx-cli <method> name=value ...\n");
    for (m = 0; m < sizeof methods / sizeof methods[0]; ++m) {
        fprintf(stderr, "  %s", methods[m].name);
        for (i = 0; methods[m].inputs[i]; ++i) fprintf(stderr, " %s=", methods[m].inputs[i]);
        fprintf(stderr, "\n");
    }
    return 2;
}

int main(int argc, char** argv)
{
    const Method* method = NULL;
    /* Holds pointers into argv or to literals, with no copies; argv lasts as long as the program. */
    const char* values[MAX_INPUTS];
    int count = 0;
    int i;
    int a;
    size_t m;
    short result;
    PinPadXCardOut card;
    PinPadXCashOut cash;

    if (argc < 2) return usage();
    for (m = 0; m < sizeof methods / sizeof methods[0]; ++m)
        if (strcmp(methods[m].name, argv[1]) == 0) method = &methods[m];
    if (!method) {
        fprintf(stderr, "pinpadx-cli: unknown method %s\n", argv[1]);
        return usage();
    }
    while (method->inputs[count]) values[count++] = "";
    /* The port starts as NULL and not as an empty text, so that the check after the loop can tell
       that it was not given. */
    values[1] = NULL;

    for (a = 2; a < argc; ++a) {
        /* Only the first '=' divides name from value, so a value may contain more of them:
           strTrack2Data=9410123456789012=2512 gives the value 9410123456789012=2512. */
        const char* eq = strchr(argv[a], '=');
        int found = 0;
        if (eq) {
            for (i = 0; i < count; ++i) {
                /* The lengths must agree too; strncmp alone would let the beginning of a name,
                   such as strAuth, pass for strAuthType. */
                if (strlen(method->inputs[i]) == (size_t)(eq - argv[a])
                    && strncmp(method->inputs[i], argv[a], (size_t)(eq - argv[a])) == 0) {
                    /* A name given twice keeps its last value. */
                    values[i] = eq + 1;
                    found = 1;
                }
            }
        }
        /* Also reached by an argument without any '='. */
        if (!found) {
            fprintf(stderr, "pinpadx-cli: %s is not an input of %s\n", argv[a], method->name);
            return usage();
        }
    }
    if (!values[1]) {
        fprintf(stderr, "pinpadx-cli: lZepanPort is required\n");
        return usage();
    }

    /* Both structs are cleared, so a failed call that writes nothing still prints empty texts. */
    memset(&card, 0, sizeof card);
    memset(&cash, 0, sizeof cash);
    /* count is the number of inputs the method lists, given or not: 10 for Zepan_Card_Auth_Req, 9
       for the cash methods. */
    result = PinPadX_Invoke(method->name, count, values, method->cash ? (void*)&cash : (void*)&card);
    printf("result=%d\n", (int)result);
    if (method->cash) {
        printf("strRetCD=[%s]\nstrRetMsg=[%s]\nstrVanNo=[%s]\nstrAuthNo=[%s]\n", cash.strRetCD, cash.strRetMsg,
               cash.strVanNo, cash.strAuthNo);
        printf("strTitle=[%s]\nstrInfo1=[%s]\nstrInfo2=[%s]\nstrinfo3=[%s]\n", cash.strTitle, cash.strInfo1,
               cash.strInfo2, cash.strinfo3);
        printf("strDongleRet=[%s]\n", cash.strDongleRet);
    } else {
        printf("strRetCD=[%s]\nstrRetMsg=[%s]\nstrVanNo=[%s]\nstrAuthNo=[%s]\n", card.strRetCD, card.strRetMsg,
               card.strVanNo, card.strAuthNo);
        printf("strDongleRet=[%s]\n", card.strDongleRet);
    }
    /* A failed call ends with 1, wrong usage with 2. */
    return result == 0 ? 0 : 1;
}
