#include "BatchRead.h"

#include <linux/io_uring.h>
#include <pthread.h>
#include <sys/mman.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include "FileIo.h"

namespace xbase {

namespace {

std::atomic<bool> gRingAllowed{true};
// Bumped in a child after fork: a ring the parent made is the parent's.
std::atomic<unsigned> gForkGeneration{0};
void afterFork() { gForkGeneration.fetch_add(1, std::memory_order_relaxed); }

// One io_uring of this thread, driven with the raw system calls (no
// library): up to kEntries reads are placed in the submission ring and one
// io_uring_enter hands them in and waits until all are done.
class Ring {
 public:
  static constexpr unsigned kEntries = 64;

  ~Ring() { release(); }

  bool usable() {
    if (!gRingAllowed.load(std::memory_order_relaxed)) return false;
    const unsigned gen = gForkGeneration.load(std::memory_order_relaxed);
    if (gen != generation_) {
      release();
      failed_ = false;
      generation_ = gen;
    }
    if (failed_) {
      release();
      return false;
    }
    if (fd_ >= 0) return true;
    if (!setUp()) {
      failed_ = true;
      release();
      return false;
    }
    return true;
  }

  // Reads pieces [0, n) (n <= kEntries); false when the ring cannot be used
  // (nothing is in flight then and the caller reads them itself).
  bool run(int fd, ReadPiece* pieces, size_t n) {
    const unsigned mask = *sqMask_;
    const unsigned tail = *sqTail_;
    for (size_t i = 0; i < n; ++i) {
      const unsigned slot = (tail + static_cast<unsigned>(i)) & mask;
      io_uring_sqe* e = &sqes_[slot];
      std::memset(e, 0, sizeof *e);
      e->opcode = IORING_OP_READ;
      e->fd = fd;
      e->addr = reinterpret_cast<uint64_t>(pieces[i].into);
      e->len = pieces[i].len;
      e->off = pieces[i].at;
      e->user_data = i;
      sqArray_[slot] = slot;
      pieces[i].got = 0;
    }
    const unsigned end = tail + static_cast<unsigned>(n);
    __atomic_store_n(sqTail_, end, __ATOMIC_RELEASE);
    size_t done = 0;
    int stuck = 0;
    while (done < n) {
      const unsigned unsent = end - __atomic_load_n(sqHead_, __ATOMIC_ACQUIRE);
      const long r = ::syscall(__NR_io_uring_enter, fd_, unsent, static_cast<unsigned>(n - done),
                               IORING_ENTER_GETEVENTS, nullptr, 0);
      if (r < 0) {
        const int e = errno;
        const size_t sent = __atomic_load_n(sqHead_, __ATOMIC_ACQUIRE) - tail;
        const bool passing = e == EINTR || e == EAGAIN || e == EBUSY;
        // Reads in flight write into the caller's buffers: they must be
        // waited for, whatever the ring says.
        if (!passing && sent == done) break;
        if (++stuck > 100000) {
          std::fprintf(stderr, "xbase: io_uring reads never completed\n");
          std::abort();
        }
      }
      unsigned head = *cqHead_;
      const unsigned ctail = __atomic_load_n(cqTail_, __ATOMIC_ACQUIRE);
      for (; head != ctail; ++head) {
        const io_uring_cqe& c = cqes_[head & *cqMask_];
        if (c.user_data < n) {
          pieces[c.user_data].got = c.res > 0 ? static_cast<uint32_t>(c.res) : 0;
          if (c.res == -EINVAL) failed_ = true;  // a kernel without IORING_OP_READ
        }
        ++done;
      }
      __atomic_store_n(cqHead_, head, __ATOMIC_RELEASE);
    }
    if (done < n) {
      // The rest was not handed in: take it back and give up the ring.
      __atomic_store_n(sqTail_, __atomic_load_n(sqHead_, __ATOMIC_ACQUIRE), __ATOMIC_RELEASE);
      failed_ = true;
      return false;
    }
    return true;
  }

 private:
  bool setUp() {
    static std::once_flag once;
    std::call_once(once, [] { ::pthread_atfork(nullptr, nullptr, afterFork); });
    io_uring_params p{};
    const long fd = ::syscall(__NR_io_uring_setup, kEntries, &p);
    if (fd < 0) return false;
    fd_ = static_cast<int>(fd);
    sqSize_ = p.sq_off.array + p.sq_entries * sizeof(unsigned);
    cqSize_ = p.cq_off.cqes + p.cq_entries * sizeof(io_uring_cqe);
    sqeSize_ = p.sq_entries * sizeof(io_uring_sqe);
    sq_ = ::mmap(nullptr, sqSize_, PROT_READ | PROT_WRITE, MAP_SHARED | MAP_POPULATE, fd_, IORING_OFF_SQ_RING);
    cq_ = ::mmap(nullptr, cqSize_, PROT_READ | PROT_WRITE, MAP_SHARED | MAP_POPULATE, fd_, IORING_OFF_CQ_RING);
    void* s = ::mmap(nullptr, sqeSize_, PROT_READ | PROT_WRITE, MAP_SHARED | MAP_POPULATE, fd_, IORING_OFF_SQES);
    if (sq_ == MAP_FAILED || cq_ == MAP_FAILED || s == MAP_FAILED) {
      if (s != MAP_FAILED) ::munmap(s, sqeSize_);
      return false;
    }
    sqes_ = static_cast<io_uring_sqe*>(s);
    char* sq = static_cast<char*>(sq_);
    char* cq = static_cast<char*>(cq_);
    sqHead_ = reinterpret_cast<unsigned*>(sq + p.sq_off.head);
    sqTail_ = reinterpret_cast<unsigned*>(sq + p.sq_off.tail);
    sqMask_ = reinterpret_cast<unsigned*>(sq + p.sq_off.ring_mask);
    sqArray_ = reinterpret_cast<unsigned*>(sq + p.sq_off.array);
    cqHead_ = reinterpret_cast<unsigned*>(cq + p.cq_off.head);
    cqTail_ = reinterpret_cast<unsigned*>(cq + p.cq_off.tail);
    cqMask_ = reinterpret_cast<unsigned*>(cq + p.cq_off.ring_mask);
    cqes_ = reinterpret_cast<io_uring_cqe*>(cq + p.cq_off.cqes);
    return p.sq_entries >= kEntries && p.cq_entries >= kEntries;
  }

  void release() {
    if (sqes_) ::munmap(sqes_, sqeSize_);
    if (sq_ && sq_ != MAP_FAILED) ::munmap(sq_, sqSize_);
    if (cq_ && cq_ != MAP_FAILED) ::munmap(cq_, cqSize_);
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    sq_ = cq_ = nullptr;
    sqes_ = nullptr;
  }

  int fd_ = -1;
  unsigned generation_ = 0;
  bool failed_ = false;
  void* sq_ = nullptr;
  void* cq_ = nullptr;
  size_t sqSize_ = 0, cqSize_ = 0, sqeSize_ = 0;
  io_uring_sqe* sqes_ = nullptr;
  io_uring_cqe* cqes_ = nullptr;
  unsigned *sqHead_ = nullptr, *sqTail_ = nullptr, *sqMask_ = nullptr, *sqArray_ = nullptr;
  unsigned *cqHead_ = nullptr, *cqTail_ = nullptr, *cqMask_ = nullptr;
};

thread_local Ring tRing;

}  // namespace

void setBatchReadRing(bool on) { gRingAllowed.store(on, std::memory_order_relaxed); }

void readPieces(int fd, ReadPiece* pieces, size_t n) {
  size_t from = 0;
  // A single piece is one pread either way.
  if (n > 1 && tRing.usable()) {
    while (from < n) {
      const size_t k = std::min<size_t>(Ring::kEntries, n - from);
      if (!tRing.run(fd, pieces + from, k)) break;
      from += k;
    }
  }
  for (size_t i = 0; i < n; ++i) {
    ReadPiece& p = pieces[i];
    if (i >= from) p.got = 0;
    if (p.got < p.len)
      p.got = static_cast<uint32_t>(p.got + readFully(fd, p.into + p.got, p.len - p.got, p.at + p.got));
  }
}

}  // namespace xbase
