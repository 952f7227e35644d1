#pragma once
// Positioned reads of a whole range, internal to the engine.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <utility>

#include "Flush.h"
#include "Record.h"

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

// The file named in `what` ("table /data/KVM.DBF", or a path alone).
inline std::string fileIn(const std::string& what) {
  const size_t slash = what.find('/');
  const size_t space = slash == std::string::npos || slash == 0 ? std::string::npos : what.rfind(' ', slash);
  return space == std::string::npos ? what : what.substr(space + 1);
}

// Whether a failed read, write or flush is of the disk or the share at the
// moment (a failing sector, a server gone away) rather than of the call.
inline bool ioFailure(int err) {
  switch (err) {
    case EIO:
    case ENXIO:
    case ENOTCONN:
    case ESTALE:
    case ETIMEDOUT:
    case EHOSTDOWN:
    case EHOSTUNREACH:
    case ENETDOWN:
    case ENETUNREACH:
    case ENETRESET:
    case ECONNRESET:
    case ECONNABORTED:
    case ENOLINK:
    case EREMOTEIO:
      return true;
    default:
      return false;
  }
}

// As readFully, for a caller that decides from what it read (where a
// table's records end, which of them reached the disk, what a log holds):
// a read the disk fails (a failing sector, a share whose server went away
// for a moment) throws Error("Cannot read <what>: <reason>") instead of
// reading as the end of the file, which such a caller would mend the file
// to.
inline size_t readOrFail(int fd, void* data, size_t n, uint64_t at, const std::string& what) {
  auto* p = static_cast<char*>(data);
  size_t done = 0;
  while (done < n) {
    const ssize_t r = ::pread(fd, p + done, n - done, static_cast<off_t>(at + done));
    if (r < 0 && errno == EINTR) continue;
    if (r < 0) {
      const int err = errno;
      const std::string text = "Cannot read " + what + ": " + std::strerror(err);
      if (ioFailure(err)) throw Error(text, ErrorKind::Io, fileIn(what));
      throw Error(text);
    }
    if (r == 0) break;
    done += static_cast<size_t>(r);
  }
  return done;
}

// A write or flush of `what` ("table /data/KVM.DBF", "memo file ...",
// "index file ...", or a path alone) that failed with `err`: Error("Cannot
// write <what>: <reason>"), of kind DiskFull naming the file when the disk
// (or the user's quota) has no room left, Io when the disk or the share
// failed it.
[[noreturn]] inline void writeFailed(const std::string& what, int err) {
  const std::string text = "Cannot write " + what + ": " + std::strerror(err);
  if (err == ENOSPC || err == EDQUOT) throw Error(text, ErrorKind::DiskFull, fileIn(what));
  if (ioFailure(err)) throw Error(text, ErrorKind::Io, fileIn(what));
  throw Error(text);
}

// Writes all `n` bytes at `at`, going on after short writes and
// interruptions; a failure throws as writeFailed says.
inline void writeFully(int fd, const void* data, size_t n, uint64_t at, const std::string& what) {
  auto* p = static_cast<const char*>(data);
  size_t done = 0;
  while (done < n) {
    ssize_t w = ::pwrite(fd, p + done, n - done, static_cast<off_t>(at + done));
    if (w < 0 && errno == EINTR) continue;
    if (w <= 0) writeFailed(what, w < 0 ? errno : EIO);
    done += static_cast<size_t>(w);
  }
}

// Where the open file `fd` ends (its size), or -1 with errno set. Not
// fstat: where change times are kept finer than the clock tick, a look at
// a file's attributes makes the file system stamp a fresh time at the
// next write of any file, and a durable commit then waits for its log's
// file record to be written as well (on ext4 without a journal, one more
// write to the disk in every commit).
inline int64_t fileEnd(int fd) { return static_cast<int64_t>(::lseek(fd, 0, SEEK_END)); }

// Whether `path` names a file (or folder). Not stat, for the reason
// fileEnd gives.
inline bool pathExists(const std::string& path) { return ::access(path.c_str(), F_OK) == 0; }

// Closes a file descriptor when it goes out of scope, unless released.
class FileGuard {
 public:
  explicit FileGuard(int fd = -1) : m_fd(fd) {}
  ~FileGuard() {
    if (m_fd >= 0) ::close(m_fd);
  }
  FileGuard(const FileGuard&) = delete;
  FileGuard& operator=(const FileGuard&) = delete;
  int get() const { return m_fd; }
  void reset(int fd) {
    if (m_fd >= 0) ::close(m_fd);
    m_fd = fd;
  }
  // Hands the descriptor over; the guard no longer closes it.
  int release() {
    int fd = m_fd;
    m_fd = -1;
    return fd;
  }

 private:
  int m_fd;
};

// Removes a file of ours when the scope ends, unless kept: a temporary or
// side file that must not outlive a failure.
class UnlinkGuard {
 public:
  explicit UnlinkGuard(std::string path = {}) : m_path(std::move(path)) {}
  ~UnlinkGuard() {
    if (!m_path.empty()) ::unlink(m_path.c_str());
  }
  UnlinkGuard(const UnlinkGuard&) = delete;
  UnlinkGuard& operator=(const UnlinkGuard&) = delete;
  void keep() { m_path.clear(); }

 private:
  std::string m_path;
};

// The folder that holds `path` ("." for a bare name).
inline std::string folderOf(const std::string& path) {
  size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? std::string("/") : path.substr(0, slash);
}

// Opens a file the engine reads and writes in turns (a table, its index,
// its redo log) without access-time updates where the owner may ask for
// that: on a disk mounted with relatime, a read after a write would update
// the access time, and the next flush of that file or of a neighbour whose
// inode shares its block would have to write the inode too. Falls back to
// a plain open (a file of another user, a file system that refuses it).
inline int openNoAtime(const char* path, int flags, mode_t mode = 0) {
  int fd = ::open(path, flags | O_NOATIME, mode);
  if (fd < 0 && (errno == EPERM || errno == EINVAL)) fd = ::open(path, flags, mode);
  return fd;
}

}  // namespace xbase
