#pragma once
// The power-loss fixture of the engine's tests. `work` runs in a child
// process that ends without closing anything, as when the power fails;
// afterwards each of `files` is put back as the disk held it: as it was at
// its last flush (the flush observer keeps a copy in `durable` at every
// flush of a file the log guards), as it was before `work` when it was never
// flushed, or gone when it did not exist then. `work` ends with
// powerFails(), in the scope of the tables it opened, so that none of them
// is closed.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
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
  auto keep = [&](const std::string& f) { fs::copy_file(f, copyOf(f), fs::copy_options::overwrite_existing); };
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

}  // namespace odtest
