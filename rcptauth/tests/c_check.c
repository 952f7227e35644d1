/* A C99 caller of librcptauth: builds the golden approval frame through the
 * C interface and checks it byte for byte. Exit 0 when every byte is right.
 * With a port argument it also runs CaUserRequest against 127.0.0.1:port
 * and prints the result, the code and the approval number. */
#include "rcptauth.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

static int check(const char* what, const char* got, const char* want, size_t n)
{
    if (memcmp(got, want, n) != 0) {
        fprintf(stderr, "%s differs\n", what);
        return 1;
    }
    return 0;
}

int main(int argc, char** argv)
{
    char buf[RCPTAUTH_BUILD_BUFFER_SIZE];
    char result[RCPTAUTH_APPROVAL_RESULT_SIZE];
    char body[191];
    char answer[4 + 190 + 1];
    int failures = 0;
    int rc;

    SetEncrypt("N");
    rc = MakeAuthReqA(buf, 7, 12345, 1234, 0, 0, 0, "01098765432", 1, "20240305134501",
                      "1234567890", "420", 12);
    if (rc != 190) {
        fprintf(stderr, "MakeAuthReqA gave %d\n", rc);
        return 1;
    }
    failures += check("header", buf, "0190\0CR_APRV_SVR\0\0\0\0", 20);
    memset(body, ' ', 190);
    memcpy(body, "0200QNCASHNET 00120007", 22);
    memcpy(body + 31, "1234567890240305134501000012345000001234000000000000013579000109876543", 70);
    memcpy(body + 101, "2         1", 11);
    memcpy(body + 136, "0420", 4);
    memcpy(body + 154, "1.29 N", 6);
    failures += check("body", buf + 20, body, 190);

    /* The answer to it, decoded. */
    memcpy(answer, "0190", 4);
    memcpy(answer + 4, body, 190);
    memcpy(answer + 4 + 22, "APPROVAL1", 9);
    memcpy(answer + 4 + 112, "0000OK", 6);
    answer[194] = '\0';
    if (GetRetData(result, answer, 2) != 190)
        failures++;
    failures += check("result", result, "APPROVAL1                    0000OK", 35);
    if (GetVer() < 1.28 || GetVer() > 1.30)
        failures++;
    if (SetServerA("127.0.0.1", 5500) != 10)
        failures++;
    if (argc > 1) {
        SetServerA("127.0.0.1", atoi(argv[1]));
        SetBussinessCode("1234567890");
        SetCorpNum("420");
        SetJumCode("1234567890");
        rc = CaUserRequest(result, 1, 1000, 90, 0, 0, 0, "01098765432", 1, "20240305134501", "",
                           "", "");
        printf("request %d %.4s %.9s\n", rc, result + 29, result);
    }
    printf("%s\n", failures ? "FAILED" : "OK");
    return failures ? 1 : 0;
}
