#pragma once
// Test seams of PinPadX: a fixed clock, a scripted generator, a PIN-pad
// library that records each call and forwards it to a real one, and the
// golden-request reader.

#include "PinPadLibrary.h"
#include "Seams.h"
#include "ZpPinActiveX.h"
#include "modZpPin.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>
#include "testsupport/TestPaths.h"

namespace pinpadx::test {

class FixedClock final : public Clock {
 public:
  explicit FixedClock(LocalTime t = {2024, 3, 5, 13, 45, 1}) : m_t(t) {}
  LocalTime now() override { return m_t; }
  LocalTime m_t;
};

// reseed() goes back to the first value; next() hands out the values in
// turn, starting over after the last.
class ScriptedRandom final : public RandomSource {
 public:
  explicit ScriptedRandom(std::vector<double> values) : m_values(std::move(values)) {}
  void reseed() override {
    ++reseeds;
    m_pos = 0;
  }
  double next() override { return m_values[m_pos++ % m_values.size()]; }
  int reseeds = 0;

 private:
  std::vector<double> m_values;
  std::size_t m_pos = 0;
};

// Records every call (function name and its text arguments) and forwards it
// to the wrapped library.
class RecordingLibrary final : public PinPadLibrary {
 public:
  struct Call {
    std::string function;
    std::string a;   // cardNo, track (40 bytes) or request
    std::string b;   // pass
    int number = 0;  // key index or port
  };
  explicit RecordingLibrary(std::shared_ptr<PinPadLibrary> real) : m_real(std::move(real)) {}
  short PinBlockEncrypt(const char* cardNo, const char* pass, char* block16) override {
    calls.push_back({"PinBlockEncrypt", cardNo, pass, 0});
    return m_real->PinBlockEncrypt(cardNo, pass, block16);
  }
  short cryptCard(int one, int keyIndex, const char* track40, char* out40) override {
    calls.push_back({"cryptCard", std::string(track40, 40), {}, keyIndex});
    return m_real->cryptCard(one, keyIndex, track40, out40);
  }
  short DataProcess(const char* ip, int port, const char* request, char* reply512) override {
    calls.push_back({"DataProcess", request, ip, port});
    return m_real->DataProcess(ip, port, request, reply512);
  }
  std::vector<std::string> functions() const {
    std::vector<std::string> names;
    for (const Call& c : calls) names.push_back(c.function);
    return names;
  }
  std::vector<Call> calls;

 private:
  std::shared_ptr<PinPadLibrary> m_real;
};

// A port on 127.0.0.1 that refuses connections: bound, never listening, and
// held for the life of the object so that no one else takes it meanwhile.
class RefusingPort {
 public:
  RefusingPort() {
    m_fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof a;
    ::bind(m_fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
    ::getsockname(m_fd, reinterpret_cast<sockaddr*>(&a), &len);
    m_port = ntohs(a.sin_port);
  }
  ~RefusingPort() { ::close(m_fd); }
  RefusingPort(const RefusingPort&) = delete;
  RefusingPort& operator=(const RefusingPort&) = delete;
  int port() const { return m_port; }

 private:
  int m_fd = -1;
  int m_port = 0;
};

inline std::string readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

inline std::string ansi(const std::string& utf8) { return toAnsi(utf8).value(); }

// A golden request: lines "offset width content", content blank-padded to
// the width, "\r" a CR and "\x1c" an FS; "#" starts a comment line. Every
// offset must follow on from the one before.
inline std::string goldenRequest(const std::string& name) {
  std::ifstream in(std::string(PINPADX_GOLDEN_DIR) + "/" + name);
  EXPECT_TRUE(in.good()) << name;
  std::string out;
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream fields(line);
    std::size_t offset = 0;
    std::size_t width = 0;
    fields >> offset >> width;
    std::string content;
    std::getline(fields, content);
    if (!content.empty() && content[0] == ' ') content.erase(0, 1);
    std::string bytes;
    for (std::size_t i = 0; i < content.size(); ++i) {
      if (content.compare(i, 2, "\\r") == 0) {
        bytes += '\r';
        ++i;
      } else if (content.compare(i, 4, "\\x1c") == 0) {
        bytes += '\x1c';
        i += 3;
      } else {
        bytes += content[i];
      }
    }
    bytes = ansi(bytes);
    EXPECT_EQ(offset, out.size()) << name << ": " << line;
    EXPECT_LE(bytes.size(), width) << name << ": " << line;
    bytes.resize(width, ' ');
    out += bytes;
  }
  return out;
}

}  // namespace pinpadx::test
