#pragma once
// The first page of a table or index file mapped read-only and shared, so
// that the counters other processes write there are seen without a system
// call. Only for files that nobody cuts below that page while they are
// open (the header is always there), and only on a disk of this machine: a
// network share need not show another PC's writes in a mapping (its client
// looks again at a read), so there the header is read. Internal to the
// engine.
#include <sys/mman.h>
#include <sys/statfs.h>

#include <cstddef>

namespace xbase {

class HeadMap {
 public:
  HeadMap() = default;
  HeadMap(const HeadMap&) = delete;
  HeadMap& operator=(const HeadMap&) = delete;
  ~HeadMap() { unmap(); }

  // Maps the first `n` bytes (at most one page) of `fd`; a file that cannot
  // be mapped is simply read instead (bytes() stays nullptr).
  void map(int fd, size_t n) {
    unmap();
    if (!onLocalDisk(fd)) return;
    void* p = ::mmap(nullptr, n, PROT_READ, MAP_SHARED, fd, 0);
    if (p == MAP_FAILED) return;
    p_ = static_cast<const unsigned char*>(p);
    n_ = n;
  }
  void unmap() {
    if (p_) ::munmap(const_cast<unsigned char*>(p_), n_);
    p_ = nullptr;
    n_ = 0;
  }
  const unsigned char* bytes() const { return p_; }

 private:
  static bool onLocalDisk(int fd) {
    struct statfs fs;
    if (::fstatfs(fd, &fs) != 0) return false;
    switch (static_cast<unsigned long>(fs.f_type)) {
      case 0xEF53UL:      // ext2, ext3, ext4
      case 0x58465342UL:  // xfs
      case 0x9123683EUL:  // btrfs
      case 0x01021994UL:  // tmpfs
      case 0xF2F52010UL:  // f2fs
      case 0x2FC12FC1UL:  // zfs
      case 0x794C7630UL:  // overlay
        return true;
      default:
        return false;
    }
  }

  const unsigned char* p_ = nullptr;
  size_t n_ = 0;
};

}  // namespace xbase
