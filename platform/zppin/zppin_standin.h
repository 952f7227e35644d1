/*
 * Stand-in for the shop's PIN-pad library, for tests and demonstrations only.
 *
 * No vendor PIN-pad library exists for Linux. This one offers the three
 * functions PinPadX calls, with the same C signatures, so that every path of
 * PinPadX can be run against a local approval server. It is built as
 * libzppin-standin.so and is never installed under the vendor's name.
 *
 * PinBlockEncrypt  ISO 9564 format-0 PIN block of a 4-12 digit PIN and a
 *                  13-19 digit card number, enciphered with two-key 3DES-ECB
 *                  under a published test key ($ZPPIN_STANDIN_KEY, 32 hex
 *                  digits, or ZPPIN_STANDIN_DEFAULT_KEY), written as 16
 *                  upper-case hex digits. Anything else returns 1.
 * cryptCard        needs first argument 1, a key index 1-99 and a track of
 *                  printable ASCII (read up to 40 bytes; bytes after a zero
 *                  byte count as blanks). Shifts every byte by the key index
 *                  within 0x20-0x7E and writes 40 bytes. A demonstration
 *                  transform, not a cipher. Anything else returns 1.
 * DataProcess      TCP to ip:port (connect 10 s, the whole exchange 30 s, or
 *                  $ZPPIN_STANDIN_TIMEOUT seconds), sends four ASCII digits
 *                  of the request length and the request, reads four digits
 *                  and that many bytes (at most 512) into the reply buffer.
 *                  Returns 1 on success, 0 on anything else.
 */
#ifndef ZPPIN_STANDIN_H
#define ZPPIN_STANDIN_H

#ifdef __cplusplus
extern "C" {
#endif

/* Published test key of the stand-in: two DES keys, 32 hex digits. */
#define ZPPIN_STANDIN_DEFAULT_KEY "0123456789ABCDEFFEDCBA9876543210"

short PinBlockEncrypt(const char* cardNo, const char* pass, char* block16);
short cryptCard(int one, int keyIndex, const char* track40, char* out40);
short DataProcess(const char* ip, int port, const char* request, char* reply512);

#ifdef __cplusplus
}
#endif

#endif
