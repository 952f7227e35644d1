/* A C99 host of libpinpadx.so: one cash-receipt approval through pinpadx.h.
 * usage: pinpadx_c_caller PORT */
#include "pinpadx.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

int main(int argc, char** argv)
{
    PinPadXCashOut out;
    short result;
    /* A wrong call ends with 2, which keeps it apart from the 1 of a refused approval. */
    if (argc != 2) {
        fprintf(stderr, "usage: pinpadx_c_caller PORT\n");
        return 2;
    }
    /* Zeroed so that each field prints as an empty text if the call fails without filling the
       struct. */
    memset(&out, 0, sizeof out);
    /* The last input is NULL on purpose: the test that runs this program expects blanks in its
       place in the request. */
    result = Zepan_Cash_Auth_Req("127.0.0.1", atoi(argv[1]), "SITE000001", "01012345678", "0", "10000", "909",
                                 "홍길동", NULL, &out);
    printf("result=%d\n", (int)result);
    printf("strRetCD=[%s]\nstrRetMsg=[%s]\nstrVanNo=[%s]\nstrAuthNo=[%s]\n", out.strRetCD, out.strRetMsg,
           out.strVanNo, out.strAuthNo);
    printf("strTitle=[%s]\nstrInfo1=[%s]\nstrInfo2=[%s]\nstrinfo3=[%s]\n", out.strTitle, out.strInfo1,
           out.strInfo2, out.strinfo3);
    printf("strDongleRet=[%s]\n", out.strDongleRet);
    return result == 0 ? 0 : 1;
}
