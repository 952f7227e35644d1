#pragma once
// The scratch folder of a fuzzer process: made once, emptied before each
// input (side files an earlier input left, such as a redo log, an index
// journal or the bytes a repair cut, would otherwise reach the next input
// and pile up, slowing every open that looks for them) and removed at exit;
// the input's files are written without stdio.
#include <fcntl.h>
#include <sys/syscall.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>

namespace fuzzfolder {

// Read with a buffer of its own and no allocation: every input pays for it,
// and under the address sanitizer an opendir's buffer is dear.
inline void empty(const std::string& dir) {
  const int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  alignas(8) static char buf[8192];
  for (;;) {
    const long n = ::syscall(SYS_getdents64, fd, buf, sizeof buf);
    if (n <= 0) break;
    for (long at = 0; at < n;) {
      // struct linux_dirent64: inode u64, offset s64, record length u16, type u8, name.
      unsigned short len;
      std::memcpy(&len, buf + at + 16, sizeof len);
      const char* name = buf + at + 19;
      if (std::strcmp(name, ".") != 0 && std::strcmp(name, "..") != 0) ::unlinkat(fd, name, 0);
      at += len;
    }
  }
  ::close(fd);
}

// Writes `n` bytes to `path` (made or cut to nothing first).
inline void writeFile(const std::string& path, const void* data, size_t n) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) std::abort();
  const char* p = static_cast<const char*>(data);
  while (n > 0) {
    const ssize_t w = ::write(fd, p, n);
    if (w <= 0) std::abort();
    p += w;
    n -= static_cast<size_t>(w);
  }
  ::close(fd);
}

// A fresh folder "<TMPDIR or /tmp>/<prefix>-<pid>", removed at exit.
inline const std::string& make(const char* prefix) {
  static std::string dir = [prefix] {
    const char* base = std::getenv("TMPDIR");
    std::string d = std::string(base && *base ? base : "/tmp") + "/" + prefix + "-" + std::to_string(getpid());
    ::mkdir(d.c_str(), 0700);
    empty(d);
    std::atexit([] {
      empty(dir);
      ::rmdir(dir.c_str());
    });
    return d;
  }();
  return dir;
}

}  // namespace fuzzfolder
