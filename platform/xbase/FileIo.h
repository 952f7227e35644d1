#pragma once
// Positioned reads of a whole range, internal to the engine.
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstdint>

namespace xbase {

// Reads up to `n` bytes at `at` into `data`, going on after short reads and
// interruptions; returns how many it got (fewer at the end of the file or
// on an error).
inline size_t readFully(int fd, void* data, size_t n, uint64_t at) {
  auto* p = static_cast<char*>(data);
  size_t done = 0;
  while (done < n) {
    ssize_t r = ::pread(fd, p + done, n - done, static_cast<off_t>(at + done));
    if (r < 0 && errno == EINTR) continue;
    if (r <= 0) break;
    done += static_cast<size_t>(r);
  }
  return done;
}

}  // namespace xbase
