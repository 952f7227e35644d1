#pragma once
// The power-loss fixture of the engine's tests. `work` runs in a child
// process that ends without closing anything, as when the power fails;
// afterwards each of `files` is put back as the disk held it: as it was at
// its last flush (the flush observer keeps a copy in `durable` at every
// flush of a file the log guards), as it was before `work` when it was never
// flushed, or gone when it did not exist then (a folder's flush keeps
// nothing). `work` ends with powerFails(), in the scope of the tables it
// opened, so that none of them is closed.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "RedoLog.h"

namespace odtest {

[[noreturn]] inline void powerFails() { _exit(0); }

inline void runUntilPowerLoss(const std::vector<std::string>& files, const std::string& durable,
                              const std::function<void()>& work) {
  namespace fs = std::filesystem;
  fs::create_directories(durable);
  auto copyOf = [&](const std::string& f) { return durable + "/" + fs::path(f).filename().string(); };
  auto keep = [&](const std::string& f) {
    if (fs::is_regular_file(f)) fs::copy_file(f, copyOf(f), fs::copy_options::overwrite_existing);
  };
  for (const std::string& f : files)
    if (fs::exists(f)) keep(f);
  std::fflush(nullptr);
  const pid_t pid = ::fork();
  if (pid == 0) {
    xbase::setFlushObserver(keep);
    try {
      work();
      _exit(4);  // work that returned has closed its tables
    } catch (...) {
      _exit(3);
    }
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the work before the power loss failed";
  for (const std::string& f : files) {
    fs::remove(f);
    if (fs::exists(copyOf(f))) fs::copy_file(copyOf(f), f);
  }
}

// Cuts the last whole entry of the redo log at `log` in the middle, as a
// power failure while it was written would: the entries follow each other
// from offset 512, each naming its own offset and generation.
inline void cutLastLogEntry(const std::string& log) {
  std::ifstream in(log, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  const std::string b = ss.str();
  auto u32 = [&](size_t at) {
    return static_cast<uint32_t>(static_cast<unsigned char>(b[at]) | (static_cast<unsigned char>(b[at + 1]) << 8) |
                                 (static_cast<unsigned char>(b[at + 2]) << 16) |
                                 (static_cast<unsigned char>(b[at + 3]) << 24));
  };
  ASSERT_GT(b.size(), 532u) << "the log holds no entry";
  const uint32_t gen = u32(512 + 8);
  uint32_t last = 512;
  for (uint32_t at = 512; at + 20 <= b.size() && u32(at + 12) == at && u32(at + 8) == gen; at += u32(at + 4)) last = at;
  std::filesystem::resize_file(log, last + u32(last + 4) / 2);
}

}  // namespace odtest
