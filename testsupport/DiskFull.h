#pragma once
// The disk full under a running program (another program filled it, a
// backup, a log): while a DiskFull lives, a write of this process that
// would make a regular file larger than it is writes what fits within the
// file's present size and fails with ENOSPC for the rest, as a file system
// without a free block does; writes within a file's size go on. Only in
// the process that makes it (a forked child: its parent's disk has room).
// Its pwrite, pwritev and write stand in for the C library's in the test
// binary that links the object library od_diskfull.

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

}  // namespace odtest
