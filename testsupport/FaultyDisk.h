#pragma once
// A disk that fails a running program: full, or unable to read a file for
// a moment (a failing sector, a share whose server went away).
//
// The disk full under a running program (another program filled it, a
// backup, a log): while a DiskFull lives, a write of this process that
// would make a regular file larger than it is writes what fits within the
// file's present size and fails with ENOSPC for the rest, as a file system
// without a free block does; writes within a file's size go on. Only in
// the process that makes it (a forked child: its parent's disk has room).
// Its pwrite, pwritev, write and pread stand in for the C library's in the
// test binary that links the object library od_faultydisk.
#include <string>

namespace odtest {

class DiskFull {
 public:
  // Full once `growing` more writes that make a file larger went through.
  explicit DiskFull(int growing = 0);
  ~DiskFull();
  DiskFull(const DiskFull&) = delete;
  DiskFull& operator=(const DiskFull&) = delete;
  // The writes refused so far.
  static int refused();
  // The writes that made a file larger since this was made (let through).
  int grown() const;

 private:
  int m_growing;
};

// Reads of one file that fail with EIO while a ReadErrors lives: of the
// preads of the process from a file whose path ends with `file`, the
// `count` (every one when negative) after the first `after`.
class ReadErrors {
 public:
  explicit ReadErrors(std::string file, int count = -1, int after = 0);
  ~ReadErrors();
  ReadErrors(const ReadErrors&) = delete;
  ReadErrors& operator=(const ReadErrors&) = delete;
  // The reads failed so far.
  static int failed();
};

}  // namespace odtest
