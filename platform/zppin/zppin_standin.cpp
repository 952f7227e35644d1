// Stand-in PIN-pad library: see zppin_standin.h.
#include "zppin_standin.h"

#include <openssl/evp.h>

#include <arpa/inet.h>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <netdb.h>
#include <poll.h>
#include <string>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// Builds PIN blocks, shifts track data and exchanges one length-prefixed message over TCP, all
// behind a C interface. The exported functions check their arguments first, work in local buffers
// and write to the caller's buffer only once everything has succeeded. The network path runs from
// connecting through sending to receiving on a non-blocking socket, with each wait measured
// against a fixed deadline rather than a fresh timeout. The key and the total time allowed are
// read from the environment on each call that needs them.
bool allDigits(const char* s, std::size_t n) {
  for (std::size_t i = 0; i < n; ++i)
    if (s[i] < '0' || s[i] > '9') return false;
  return true;
}

// Accepts either letter case and returns -1 for anything else, which testKey relies on to reject a
// malformed key.
int hexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// The 16-byte two-key 3DES key from $ZPPIN_STANDIN_KEY or the default.
bool testKey(unsigned char key[16]) {
  const char* text = std::getenv("ZPPIN_STANDIN_KEY");
  // An empty variable counts as unset, while a malformed one makes the function fail instead of
  // falling back to the default.
  if (!text || !*text) text = ZPPIN_STANDIN_DEFAULT_KEY;
  if (std::strlen(text) != 32) return false;
  for (int i = 0; i < 16; ++i) {
    const int hi = hexValue(text[2 * i]);
    const int lo = hexValue(text[2 * i + 1]);
    // Checked before the digits are combined, since -1 would corrupt the byte. On failure the key
    // may be partly filled and must not be used.
    if (hi < 0 || lo < 0) return false;
    key[i] = static_cast<unsigned char>(hi << 4 | lo);
  }
  return true;
}

bool encipherBlock(const unsigned char key[16], const unsigned char in[8], unsigned char out[8]) {
  EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
  if (!ctx) return false;
  int n = 0;
  int m = 0;
  // Padding is off because a padded 8-byte input would produce 16 bytes and overrun out. The
  // chained conditions leave a single path on which the context is freed.
  const bool ok = EVP_EncryptInit_ex(ctx, EVP_des_ede_ecb(), nullptr, key, nullptr) == 1 &&
                  EVP_CIPHER_CTX_set_padding(ctx, 0) == 1 && EVP_EncryptUpdate(ctx, out, &n, in, 8) == 1 &&
                  EVP_EncryptFinal_ex(ctx, out + n, &m) == 1 && n + m == 8;
  EVP_CIPHER_CTX_free(ctx);
  return ok;
}

using Clock = std::chrono::steady_clock;

// Clamped at 0 because poll takes a negative timeout as waiting forever. Less than a whole
// millisecond rounds down to 0, which waitFor treats as expired.
int millisLeft(Clock::time_point deadline) {
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
  return left <= 0 ? 0 : static_cast<int>(left);
}

// The remaining time is computed again after an interrupted poll, so signals can't extend the
// wait. True may also mean an error or hang-up on the socket; the caller's next call on it finds
// that out.
bool waitFor(int fd, short events, Clock::time_point deadline) {
  for (;;) {
    const int ms = millisLeft(deadline);
    if (ms == 0) return false;
    pollfd p{fd, events, 0};
    const int r = ::poll(&p, 1, ms);
    if (r > 0) return true;
    if (r == 0) return false;
    if (errno != EINTR) return false;
  }
}

bool sendAll(int fd, const char* data, std::size_t size, Clock::time_point deadline) {
  while (size > 0) {
    if (!waitFor(fd, POLLOUT, deadline)) return false;
    // The kernel may take only part of the data, so the loop moves on by n. MSG_NOSIGNAL turns a
    // closed peer into an error return instead of a SIGPIPE that could end the process.
    const ssize_t n = ::send(fd, data, size, MSG_NOSIGNAL);
    if (n < 0) {
      if (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK) continue;
      return false;
    }
    data += n;
    size -= static_cast<std::size_t>(n);
  }
  return true;
}

bool receiveAll(int fd, char* data, std::size_t size, Clock::time_point deadline) {
  while (size > 0) {
    if (!waitFor(fd, POLLIN, deadline)) return false;
    const ssize_t n = ::recv(fd, data, size, 0);
    if (n == 0) return false;  // the server closed before the whole reply
    if (n < 0) {
      // Readiness from poll is no guarantee on a non-blocking socket, so these errors go back to
      // waiting under the same deadline.
      if (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK) continue;
      return false;
    }
    data += n;
    size -= static_cast<std::size_t>(n);
  }
  return true;
}

// Tries the resolved addresses in turn and returns the first connected socket, which the caller
// must close, or -1. The addresses share one deadline, so a slow one leaves less time for the
// next.
int connectTo(const char* host, int port, Clock::time_point deadline) {
  if (port <= 0 || port > 65535) return -1;
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  hints.ai_flags = AI_NUMERICSERV;
  addrinfo* found = nullptr;
  const std::string service = std::to_string(port);
  if (::getaddrinfo(host, service.c_str(), &hints, &found) != 0 || !found) return -1;
  int fd = -1;
  for (addrinfo* a = found; a; a = a->ai_next) {
    fd = ::socket(a->ai_family, a->ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC, a->ai_protocol);
    if (fd < 0) continue;
    if (::connect(fd, a->ai_addr, a->ai_addrlen) == 0) break;
    if (errno == EINPROGRESS && waitFor(fd, POLLOUT, deadline)) {
      // Writable only means that the connection attempt has ended; SO_ERROR tells whether it
      // succeeded.
      int error = 0;
      socklen_t len = sizeof error;
      if (::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &len) == 0 && error == 0) break;
    }
    ::close(fd);
    // Reset so that running out of addresses returns -1 and not a closed descriptor.
    fd = -1;
  }
  ::freeaddrinfo(found);
  return fd;
}

int exchangeSeconds() {
  const char* text = std::getenv("ZPPIN_STANDIN_TIMEOUT");
  if (text && *text) {
    char* end = nullptr;
    const long v = std::strtol(text, &end, 10);
    // The whole text must be a number from 1 to 3600: "45" gives 45, while "45s", "0" and "3601"
    // give the default of 30.
    if (*end == '\0' && v > 0 && v <= 3600) return static_cast<int>(v);
  }
  return 30;
}

}  // namespace

extern "C" {

// Returns 0 on success and 1 on failure. The caller's buffer receives exactly 16 characters and no
// terminator.
__attribute__((visibility("default"))) short PinBlockEncrypt(const char* cardNo, const char* pass, char* block16) {
  if (!cardNo || !pass || !block16) return 1;
  const std::size_t panLen = std::strlen(cardNo);
  const std::size_t pinLen = std::strlen(pass);
  // At least 13 digits are needed for the 12 copied below plus the check digit; fewer would make
  // the offset wrap around.
  if (panLen < 13 || panLen > 19 || !allDigits(cardNo, panLen)) return 1;
  if (pinLen < 4 || pinLen > 12 || !allDigits(pass, pinLen)) return 1;

  // PIN field: 0, length, PIN digits, F fill; PAN field: 0000 and the 12
  // rightmost digits of the card number without its check digit.
  char pinField[16];
  char panField[16];
  pinField[0] = '0';
  pinField[1] = "0123456789ABCDEF"[pinLen];
  for (std::size_t i = 0; i < 14; ++i) pinField[2 + i] = i < pinLen ? pass[i] : 'F';
  std::memset(panField, '0', 4);
  std::memcpy(panField + 4, cardNo + panLen - 13, 12);

  // For card 9410123456789012 and PIN 1234, the fields 041234FFFFFFFFFF and 0000012345678901
  // combine to 041235DCBA9876FE.
  unsigned char clear[8];
  for (int i = 0; i < 8; ++i) {
    const int pin = hexValue(pinField[2 * i]) << 4 | hexValue(pinField[2 * i + 1]);
    const int pan = hexValue(panField[2 * i]) << 4 | hexValue(panField[2 * i + 1]);
    clear[i] = static_cast<unsigned char>(pin ^ pan);
  }
  unsigned char key[16];
  unsigned char enciphered[8];
  if (!testKey(key) || !encipherBlock(key, clear, enciphered)) return 1;
  for (int i = 0; i < 8; ++i) {
    block16[2 * i] = "0123456789ABCDEF"[enciphered[i] >> 4];
    block16[2 * i + 1] = "0123456789ABCDEF"[enciphered[i] & 0x0F];
  }
  return 0;
}

__attribute__((visibility("default"))) short cryptCard(int one, int keyIndex, const char* track40, char* out40) {
  if (one != 1 || keyIndex < 1 || keyIndex > 99 || !track40 || !out40) return 1;
  // Reads at most 40 bytes, so a full-width track needs no terminator; a shorter one is filled
  // with blanks, which are shifted too.
  const std::size_t len = strnlen(track40, 40);
  char shifted[40];
  for (std::size_t i = 0; i < 40; ++i) {
    const unsigned char b = i < len ? static_cast<unsigned char>(track40[i]) : ' ';
    if (b < 0x20 || b > 0x7E) return 1;
    // There are 95 codes from 0x20 to 0x7E, so the remainder keeps the result printable: 'z' with
    // index 10 gives 90 + 10 = 100, remainder 5, which is '%'.
    shifted[i] = static_cast<char>(0x20 + (b - 0x20 + keyIndex) % 95);
  }
  std::memcpy(out40, shifted, 40);
  return 0;
}

// Returns 1 on success and 0 on failure, the reverse of the other two exported functions.
__attribute__((visibility("default"))) short DataProcess(const char* ip, int port, const char* request,
                                                         char* reply512) {
  if (!ip || !request || !reply512) return 0;
  const std::size_t length = std::strlen(request);
  // The length prefix has four decimal digits, so 9999 is the largest request it can announce.
  if (length > 9999) return 0;
  const auto start = Clock::now();
  const auto total = start + std::chrono::seconds(exchangeSeconds());
  // Connecting gets at most 10 seconds and never more than the total; with the default of 30, at
  // least 20 remain for the exchange.
  const auto connectDeadline = std::min(total, start + std::chrono::seconds(10));

  const int fd = connectTo(ip, port, connectDeadline);
  if (fd < 0) return 0;

  char header[5];
  std::snprintf(header, sizeof header, "%04zu", length);
  bool ok = sendAll(fd, header, 4, total) && sendAll(fd, request, length, total);
  char answerLength[4];
  char answer[512];
  std::size_t answerSize = 0;
  if (ok) ok = receiveAll(fd, answerLength, 4, total) && allDigits(answerLength, 4);
  if (ok) {
    answerSize = static_cast<std::size_t>(std::atoi(std::string(answerLength, 4).c_str()));
    // The size is checked before receiving so that the reply can't overrun answer: "0512" fits and
    // "0513" fails. "0000" succeeds with nothing to read or copy.
    ok = answerSize <= sizeof answer && receiveAll(fd, answer, answerSize, total);
  }
  ::close(fd);
  if (!ok) return 0;
  std::memcpy(reply512, answer, answerSize);
  return 1;
}

}  // extern "C"
