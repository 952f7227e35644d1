// The stand-in PIN-pad library: PIN blocks, the track transform and the
// framed TCP exchange, against a one-shot listener on 127.0.0.1.
#include "zppin_standin.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <cstdlib>
#include <cstring>
#include <netinet/in.h>
#include <string>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace {

std::string pinBlock(const char* card, const char* pin, short* result) {
  char block[17];
  std::memset(block, 0, sizeof block);
  *result = PinBlockEncrypt(card, pin, block);
  return std::string(block);
}

TEST(ZppinStandin, PinBlockIsIso0UnderTheTestKey) {
  // Expected blocks computed once with
  //   echo <pin field XOR pan field> | xxd -r -p |
  //   openssl enc -des-ede-ecb -K 0123456789ABCDEFFEDCBA9876543210 -nopad
  struct Case {
    const char* card;
    const char* pin;
    short result;
    const char* block;
  } cases[] = {
      {"9410123456789012", "1234", 0, "B64B7ABE2B16BDBC"},
      {"941012345678", "1234", 1, ""},          // 12 digits: too short
      {"94101234567890123456", "1234", 1, ""},  // 20 digits: too long
      {"9410123456789012", "123", 1, ""},       // PIN too short
      {"9410123456789012", "12a4", 1, ""},      // not digits
      {"9410123456789012", " 1234", 1, ""},     // blanks are not trimmed here
      {"94101234A6789012", "1234", 1, ""},
  };
  for (const Case& c : cases) {
    short result = -1;
    const std::string block = pinBlock(c.card, c.pin, &result);
    EXPECT_EQ(result, c.result) << c.card << " / " << c.pin;
    EXPECT_EQ(block, c.block) << c.card << " / " << c.pin;
  }
}

TEST(ZppinStandin, PinBlockKeyComesFromTheEnvironment) {
  short result = -1;
  setenv("ZPPIN_STANDIN_KEY", "FEDCBA98765432100123456789ABCDEF", 1);
  const std::string other = pinBlock("9410123456789012", "1234", &result);
  EXPECT_EQ(result, 0);
  EXPECT_EQ(other.size(), 16u);
  EXPECT_NE(other, "B64B7ABE2B16BDBC");
  setenv("ZPPIN_STANDIN_KEY", "not a key", 1);
  pinBlock("9410123456789012", "1234", &result);
  EXPECT_EQ(result, 1);
  unsetenv("ZPPIN_STANDIN_KEY");
}

TEST(ZppinStandin, CryptCardShiftsPrintableBytesByTheKeyIndex) {
  char out[41];
  std::memset(out, ' ', 40);
  out[40] = '\0';
  std::string track = "9410123456789012=2512";
  track.resize(40, ' ');
  ASSERT_EQ(cryptCard(1, 3, track.c_str(), out), 0);
  // '9'+3 = '<', '=' + 3 = '@', ' ' + 3 = '#'
  EXPECT_EQ(std::string(out, 40), "<743456789:;<345@5845" + std::string(19, '#'));
  // Wraps inside 0x20-0x7E: '~' + 1 is ' '.
  std::string tilde(40, '~');
  ASSERT_EQ(cryptCard(1, 1, tilde.c_str(), out), 0);
  EXPECT_EQ(std::string(out, 40), std::string(40, ' '));

  struct Bad {
    int one;
    int key;
    std::string track;
  } bad[] = {
      {0, 3, std::string(40, '1')},        {1, 0, std::string(40, '1')},
      {1, 100, std::string(40, '1')},      {1, 5, "\xb0\xa1" + std::string(38, '1')},  // a Korean character
      {1, 5, "\t" + std::string(39, '1')},
  };
  for (const Bad& b : bad) {
    std::memset(out, ' ', 40);
    EXPECT_EQ(cryptCard(b.one, b.key, b.track.c_str(), out), 1) << b.one << " " << b.key;
    EXPECT_EQ(std::string(out, 40), std::string(40, ' ')) << "the buffer stays as it was";
  }
}

// Listens on 127.0.0.1 at a free port; answers one connection with `reply`
// (raw bytes, length prefix included) and keeps what it received.
class OneShotServer {
 public:
  explicit OneShotServer(std::string reply) : m_reply(std::move(reply)) {
    m_fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(m_fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
    ::listen(m_fd, 1);
    socklen_t len = sizeof a;
    ::getsockname(m_fd, reinterpret_cast<sockaddr*>(&a), &len);
    m_port = ntohs(a.sin_port);
    m_thread = std::thread([this] {
      const int c = ::accept(m_fd, nullptr, nullptr);
      if (c < 0) return;
      char head[4];
      if (::recv(c, head, 4, MSG_WAITALL) == 4) {
        const int n = std::atoi(std::string(head, 4).c_str());
        std::string body(n, '\0');
        if (n == 0 || ::recv(c, body.data(), n, MSG_WAITALL) == n) m_received = std::string(head, 4) + body;
      }
      ::send(c, m_reply.data(), m_reply.size(), MSG_NOSIGNAL);
      ::close(c);
    });
  }
  ~OneShotServer() {
    ::shutdown(m_fd, SHUT_RDWR);
    if (m_thread.joinable()) m_thread.join();
    ::close(m_fd);
  }
  int port() const { return m_port; }
  std::string received() {
    if (m_thread.joinable()) m_thread.join();
    return m_received;
  }

 private:
  std::string m_reply;
  int m_fd = -1;
  int m_port = 0;
  std::thread m_thread;
  std::string m_received;
};

TEST(ZppinStandin, DataProcessFramesRequestAndReply) {
  OneShotServer server("0005HELLO");
  char reply[513];
  std::memset(reply, ' ', 512);
  reply[512] = '\0';
  ASSERT_EQ(DataProcess("127.0.0.1", server.port(), "10ABC\r", reply), 1);
  EXPECT_EQ(server.received(), "000610ABC\r");
  EXPECT_EQ(std::string(reply, 7), "HELLO  ") << "the rest of the buffer stays as it was";
}

TEST(ZppinStandin, DataProcessFailsOnBadReplies) {
  const char* replies[] = {
      "",           // closed without a word
      "00",         // half a length
      "0010SHORT",  // fewer bytes than announced
      "05130",      // more than 512 bytes announced
      "00x5HELLO",  // not a length
  };
  for (const char* r : replies) {
    OneShotServer server(r);
    char reply[513];
    std::memset(reply, ' ', 512);
    reply[512] = '\0';
    EXPECT_EQ(DataProcess("127.0.0.1", server.port(), "REQ", reply), 0) << r;
    EXPECT_EQ(std::string(reply, 512), std::string(512, ' ')) << r;
  }
}

TEST(ZppinStandin, DataProcessFailsWhenNothingListens) {
  // A bound socket that never listens refuses every connection.
  const int held = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t len = sizeof a;
  ASSERT_EQ(::bind(held, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
  ::getsockname(held, reinterpret_cast<sockaddr*>(&a), &len);
  const int port = ntohs(a.sin_port);
  char reply[513] = {};
  EXPECT_EQ(DataProcess("127.0.0.1", port, "REQ", reply), 0);
  EXPECT_EQ(DataProcess("127.0.0.1", 0, "REQ", reply), 0);
  ::close(held);
}

}  // namespace
