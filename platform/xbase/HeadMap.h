#pragma once
// The first page of a table or index file mapped read-only and shared, so
// that the counters other processes write there are seen without a system
// call. Only for files that nobody cuts below that page while they are
// open (the header is always there). Internal to the engine.
#include <sys/mman.h>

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
  const unsigned char* p_ = nullptr;
  size_t n_ = 0;
};

}  // namespace xbase
