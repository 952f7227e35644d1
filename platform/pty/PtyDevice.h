#pragma once
// A pseudo-terminal pair that stands in for a serial device: the program
// opens the slave (through the port map) as it would the device, and the
// stand-in's side (cidsim, a test) writes what the device would send on the
// master and reads back what the program sent. Both sides are raw, so every
// byte passes unchanged.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace pty {

class PtyDevice {
 public:
  PtyDevice();
  ~PtyDevice();
  PtyDevice(const PtyDevice&) = delete;
  PtyDevice& operator=(const PtyDevice&) = delete;

  bool ok() const { return m_master >= 0; }
  // The slave's path ("/dev/pts/N"): map a port name to it.
  const std::string& slavePath() const { return m_slavePath; }

  // What runs between pieces written apart, with the pause in ms: by
  // default a sleep; a Qt test runs its event loop here so the program
  // sees separate reads.
  std::function<void(int)> pause;

  // The bytes at once.
  bool write(std::string_view bytes);
  // One byte at a time, pausing after each.
  bool writeBytewise(std::string_view bytes, int pauseMs = 2);
  // Cut before each of the given positions (ascending), pausing after each
  // piece.
  bool writeCut(std::string_view bytes, const std::vector<size_t>& cuts, int pauseMs = 2);

  // Everything the program has sent so far (does not wait).
  std::string read();
  // Reads until `want` bytes came or `ms` passed, pausing in between.
  std::string readFor(int ms, size_t want = std::string::npos);

  // Everything the program sends while `work` runs, read on a thread of
  // its own: a pty holds only a few kilobytes, so a long write blocks until
  // someone reads.
  std::string readWhile(const std::function<void()>& work);

  // The master side, for callers that poll it with other files.
  int masterFd() const { return m_master; }

  // The device goes away: the master is closed.
  void closeMaster();

 private:
  int m_master = -1;
  int m_slave = -1;  // kept open so the pair lives until the test ends
  std::string m_slavePath;
};

}  // namespace pty
