/*
 * Opens a raw pty pair and plays the device on its master side, while the program opens the slave
 * by its path. The master is non-blocking: write() retries through pause while the pty is full,
 * and read() takes only what is there. The piecewise writes go through write() and the timed reads
 * through read(). After closeMaster(), write() fails and read() gives nothing.
 */
#include "PtyDevice.h"

#include <cerrno>
#include <chrono>
#include <fcntl.h>
#include <pty.h>
#include <termios.h>
#include <atomic>
#include <thread>
#include <unistd.h>

namespace pty {

PtyDevice::PtyDevice() {
  int m = -1, s = -1;
  char name[256] = {};
  if (::openpty(&m, &s, name, nullptr, nullptr) != 0) return;
  termios t{};
  if (::tcgetattr(s, &t) == 0) {
    ::cfmakeraw(&t);
    ::tcsetattr(s, TCSANOW, &t);
  }
  ::fcntl(m, F_SETFL, ::fcntl(m, F_GETFL) | O_NONBLOCK);
  m_master = m;
  m_slave = s;
  m_slavePath = name;
  pause = [](int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); };
}

PtyDevice::~PtyDevice() {
  closeMaster();
  if (m_slave >= 0) ::close(m_slave);
}

bool PtyDevice::write(std::string_view bytes) {
  if (m_master < 0) return false;
  size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(m_master, bytes.data() + done, bytes.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      if (errno == EAGAIN) {
        pause(1);
        continue;
      }
      return false;
    }
    done += size_t(n);
  }
  return true;
}

bool PtyDevice::writeBytewise(std::string_view bytes, int pauseMs) {
  for (size_t i = 0; i < bytes.size(); ++i) {
    if (!write(bytes.substr(i, 1))) return false;
    pause(pauseMs);
  }
  return true;
}

bool PtyDevice::writeCut(std::string_view bytes, const std::vector<size_t>& cuts, int pauseMs) {
  size_t from = 0;
  for (size_t cut : cuts) {
    // Skips positions that would give an empty piece: 5 bytes with cuts {2, 2, 9} go out as [0,2)
    // and [2,5).
    if (cut <= from || cut >= bytes.size()) continue;
    if (!write(bytes.substr(from, cut - from))) return false;
    pause(pauseMs);
    from = cut;
  }
  const bool ok = write(bytes.substr(from));
  pause(pauseMs);
  return ok;
}

std::string PtyDevice::read() {
  std::string out;
  if (m_master < 0) return out;
  char buf[4096];
  for (;;) {
    const ssize_t n = ::read(m_master, buf, sizeof buf);
    if (n > 0) {
      out.append(buf, size_t(n));
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    // Nothing waiting (EAGAIN), end of file and other errors all end the loop.
    break;
  }
  return out;
}

std::string PtyDevice::readFor(int ms, size_t want) {
  std::string out;
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  while (out.size() < want) {
    out += read();
    // The time is tested after a read, so ms = 0 still reads once. The result may hold more than
    // want bytes.
    if (out.size() >= want || std::chrono::steady_clock::now() >= end) break;
    pause(5);
  }
  return out;
}

std::string PtyDevice::readWhile(const std::function<void()>& work) {
  std::string out;
  std::atomic<bool> stop{false};
  std::thread reader([&] {
    while (!stop.load()) {
      out += read();
      // Sleeps directly because pause may run a test's event loop, which does not belong on this
      // thread.
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
  });
  work();
  stop = true;
  reader.join();
  // The reader has ended, so out is this thread's alone; this takes what came after its last pass.
  out += read();
  return out;
}

void PtyDevice::closeMaster() {
  if (m_master >= 0) ::close(m_master);
  m_master = -1;
}

}  // namespace pty
