#pragma once
// The first page of a table or index file, watched for the counters other
// processes write there. The bytes are read (`look` returns nullptr and the
// caller reads them) until they have been looked at often enough to pay for
// a mapping; from then on they are mapped read-only and shared and seen
// without a system call. A mapping is dear to make and to drop (its page
// fault and the unmapping's flush of the address translations cost more
// than fifty reads of the header on a virtual machine), so a table opened
// for a few reads never maps. Only for files that nobody cuts below that
// page while they are open (the header is always there), and only on a disk
// of this machine: a network share need not show another PC's writes in a
// mapping (its client looks again at a read), so there the header is always
// read. Internal to the engine.
#include <sys/mman.h>
#include <sys/statfs.h>

#include <cstddef>

namespace xbase {

class HeadMap {
 public:
  // Looks at the header through read calls before it is mapped.
  static constexpr unsigned kMapAfter = 64;

  HeadMap() = default;
  HeadMap(const HeadMap&) = delete;
  HeadMap& operator=(const HeadMap&) = delete;
  ~HeadMap() { unmap(); }

  // Watches the first `n` bytes (at most one page) of `fd`; nothing is
  // mapped yet.
  void watch(int fd, size_t n) {
    unmap();
    m_fd = fd;
    m_n = n;
  }
  void unmap() {
    if (m_p) ::munmap(const_cast<unsigned char*>(m_p), m_n);
    m_p = nullptr;
    m_fd = -1;
    m_n = 0;
    m_looks = 0;
    m_local = Unknown;
  }
  // The mapped bytes, or nullptr: then the caller reads them itself. Each
  // call counts as one look; the one that reaches kMapAfter maps the page
  // (a file that cannot be mapped is simply read from then on).
  const unsigned char* look() {
    if (m_p || m_fd < 0) return m_p;
    if (++m_looks != kMapAfter || !local()) return nullptr;
    void* p = ::mmap(nullptr, m_n, PROT_READ, MAP_SHARED, m_fd, 0);
    if (p != MAP_FAILED) m_p = static_cast<const unsigned char*>(p);
    return m_p;
  }
  // Mapped already (for the tests).
  bool mapped() const { return m_p != nullptr; }
  // `fd` lies on a disk of this machine (see above).
  static bool localDisk(int fd) { return onLocalDisk(fd); }
  // The watched file lies on a disk of this machine: its header, read or
  // mapped, shows another process's writes at once.
  bool local() {
    if (m_fd < 0) return false;
    if (m_local == Unknown) m_local = onLocalDisk(m_fd) ? Yes : No;
    return m_local == Yes;
  }

 private:
  enum Locality : unsigned char { Unknown, Yes, No };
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

  const unsigned char* m_p = nullptr;
  int m_fd = -1;
  size_t m_n = 0;
  unsigned m_looks = 0;
  Locality m_local = Unknown;
};

}  // namespace xbase
