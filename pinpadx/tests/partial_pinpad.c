/* A PIN-pad library that lacks DataProcess: PinPadX must give -999. */
#include <string.h>

short PinBlockEncrypt(const char* cardNo, const char* pass, char* block16)
{
    (void)cardNo;
    (void)pass;
    memcpy(block16, "0123456789ABCDEF", 16);
    return 0;
}

short cryptCard(int one, int keyIndex, const char* track40, char* out40)
{
    (void)one;
    (void)keyIndex;
    memcpy(out40, track40, 40);
    return 0;
}
