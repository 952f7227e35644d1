/*
 * Fills a batch of scattered file reads, through a per-thread io_uring where one can be had and
 * with readFully for whatever remains. readPieces asks its thread's Ring whether it is usable,
 * which builds the ring on first need, then hands it slices until all are done or one is refused.
 * A final loop completes pieces that came back short or were not handed in. A ring that fails
 * stays given up for its thread, until a fork gives the child a new try.
 */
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
// Runs in the child only, and just counts: each ring compares the count with its own at its next
// use.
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
    if (gen != m_generation) {
      release();
      m_failed = false;
      m_generation = gen;
    }
    // run() can set the flag and still succeed, so the ring is torn down here, at the next batch.
    if (m_failed) {
      release();
      return false;
    }
    if (m_fd >= 0) return true;
    if (!setUp()) {
      m_failed = true;
      release();
      return false;
    }
    return true;
  }

  // Reads pieces [0, n) (n <= kEntries); false when the ring cannot be used
  // (nothing is in flight then and the caller reads them itself).
  bool run(int fd, ReadPiece* pieces, size_t n) {
    const unsigned mask = *m_sqMask;
    const unsigned tail = *m_sqTail;
    for (size_t i = 0; i < n; ++i) {
      // The tail runs on without wrapping and the mask folds it into the ring: with mask 63, tail
      // 62 and i = 3, the slot is 65 & 63 = 1.
      const unsigned slot = (tail + static_cast<unsigned>(i)) & mask;
      io_uring_sqe* e = &m_sqes[slot];
      std::memset(e, 0, sizeof *e);
      e->opcode = IORING_OP_READ;
      e->fd = fd;
      e->addr = reinterpret_cast<uint64_t>(pieces[i].into);
      e->len = pieces[i].len;
      e->off = pieces[i].at;
      // Completions may come in another order than the reads were placed, so each carries its
      // piece's index.
      e->user_data = i;
      m_sqArray[slot] = slot;
      pieces[i].got = 0;
    }
    const unsigned end = tail + static_cast<unsigned>(n);
    // The release store makes the filled entries visible to the kernel before the new tail is.
    __atomic_store_n(m_sqTail, end, __ATOMIC_RELEASE);
    size_t done = 0;
    int stuck = 0;
    while (done < n) {
      // The kernel may take only part of the entries: if it took 6 of 10, the next call hands in
      // the remaining 4.
      const unsigned unsent = end - __atomic_load_n(m_sqHead, __ATOMIC_ACQUIRE);
      const long r = ::syscall(__NR_io_uring_enter, m_fd, unsent, static_cast<unsigned>(n - done),
                               IORING_ENTER_GETEVENTS, nullptr, 0);
      if (r < 0) {
        const int e = errno;
        const size_t sent = __atomic_load_n(m_sqHead, __ATOMIC_ACQUIRE) - tail;
        const bool passing = e == EINTR || e == EAGAIN || e == EBUSY;
        // Reads in flight write into the caller's buffers: they must be
        // waited for, whatever the ring says.
        if (!passing && sent == done) break;
        // Counts failed calls over the whole run. Returning with reads in flight would let the
        // kernel write into buffers the caller may have reused, so the process ends instead.
        if (++stuck > 100000) {
          std::fprintf(stderr, "xbase: io_uring reads never completed\n");
          std::abort();
        }
      }
      unsigned head = *m_cqHead;
      const unsigned ctail = __atomic_load_n(m_cqTail, __ATOMIC_ACQUIRE);
      for (; head != ctail; ++head) {
        const io_uring_cqe& c = m_cqes[head & *m_cqMask];
        if (c.user_data < n) {
          pieces[c.user_data].got = c.res > 0 ? static_cast<uint32_t>(c.res) : 0;
          if (c.res == -EINVAL) m_failed = true;  // a kernel without IORING_OP_READ
        }
        ++done;
      }
      // Gives the slots back to the kernel, only after their results were copied out.
      __atomic_store_n(m_cqHead, head, __ATOMIC_RELEASE);
    }
    if (done < n) {
      // The rest was not handed in: take it back and give up the ring.
      __atomic_store_n(m_sqTail, __atomic_load_n(m_sqHead, __ATOMIC_ACQUIRE), __ATOMIC_RELEASE);
      m_failed = true;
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
    m_fd = static_cast<int>(fd);
    m_sqSize = p.sq_off.array + p.sq_entries * sizeof(unsigned);
    m_cqSize = p.cq_off.cqes + p.cq_entries * sizeof(io_uring_cqe);
    m_sqeSize = p.sq_entries * sizeof(io_uring_sqe);
    m_sq = ::mmap(nullptr, m_sqSize, PROT_READ | PROT_WRITE, MAP_SHARED | MAP_POPULATE, m_fd, IORING_OFF_SQ_RING);
    m_cq = ::mmap(nullptr, m_cqSize, PROT_READ | PROT_WRITE, MAP_SHARED | MAP_POPULATE, m_fd, IORING_OFF_CQ_RING);
    void* s = ::mmap(nullptr, m_sqeSize, PROT_READ | PROT_WRITE, MAP_SHARED | MAP_POPULATE, m_fd, IORING_OFF_SQES);
    if (m_sq == MAP_FAILED || m_cq == MAP_FAILED || s == MAP_FAILED) {
      // release() doesn't know this mapping yet, since m_sqes is set further down; the rest is
      // left to it.
      if (s != MAP_FAILED) ::munmap(s, m_sqeSize);
      return false;
    }
    m_sqes = static_cast<io_uring_sqe*>(s);
    char* sq = static_cast<char*>(m_sq);
    char* cq = static_cast<char*>(m_cq);
    m_sqHead = reinterpret_cast<unsigned*>(sq + p.sq_off.head);
    m_sqTail = reinterpret_cast<unsigned*>(sq + p.sq_off.tail);
    m_sqMask = reinterpret_cast<unsigned*>(sq + p.sq_off.ring_mask);
    m_sqArray = reinterpret_cast<unsigned*>(sq + p.sq_off.array);
    m_cqHead = reinterpret_cast<unsigned*>(cq + p.cq_off.head);
    m_cqTail = reinterpret_cast<unsigned*>(cq + p.cq_off.tail);
    m_cqMask = reinterpret_cast<unsigned*>(cq + p.cq_off.ring_mask);
    m_cqes = reinterpret_cast<io_uring_cqe*>(cq + p.cq_off.cqes);
    // run() places a full slice without checking for room, so both rings must hold kEntries.
    return p.sq_entries >= kEntries && p.cq_entries >= kEntries;
  }

  // May be called on a half-built or already released ring. m_failed is left as it is, so usable()
  // can still refuse.
  void release() {
    if (m_sqes) ::munmap(m_sqes, m_sqeSize);
    if (m_sq && m_sq != MAP_FAILED) ::munmap(m_sq, m_sqSize);
    if (m_cq && m_cq != MAP_FAILED) ::munmap(m_cq, m_cqSize);
    if (m_fd >= 0) ::close(m_fd);
    m_fd = -1;
    m_sq = m_cq = nullptr;
    m_sqes = nullptr;
  }

  int m_fd = -1;
  unsigned m_generation = 0;
  bool m_failed = false;
  void* m_sq = nullptr;
  void* m_cq = nullptr;
  size_t m_sqSize = 0, m_cqSize = 0, m_sqeSize = 0;
  io_uring_sqe* m_sqes = nullptr;
  io_uring_cqe* m_cqes = nullptr;
  unsigned *m_sqHead = nullptr, *m_sqTail = nullptr, *m_sqMask = nullptr, *m_sqArray = nullptr;
  unsigned *m_cqHead = nullptr, *m_cqTail = nullptr, *m_cqMask = nullptr;
};

thread_local Ring tRing;

}  // namespace

void setBatchReadRing(bool on) { gRingAllowed.store(on, std::memory_order_relaxed); }

void readPieces(int fd, ReadPiece* pieces, size_t n) {
  size_t from = 0;
  // A single piece is one pread either way.
  if (n > 1 && tRing.usable()) {
    while (from < n) {
      // 150 pieces go in as 64, 64 and 22.
      const size_t k = std::min<size_t>(Ring::kEntries, n - from);
      if (!tRing.run(fd, pieces + from, k)) break;
      from += k;
    }
  }
  // Slices the ring finished keep their count: a piece with 40 of 100 bytes reads the other 60
  // from at + 40. From a refused slice on, counts restart at 0.
  for (size_t i = 0; i < n; ++i) {
    ReadPiece& p = pieces[i];
    if (i >= from) p.got = 0;
    if (p.got < p.len)
      p.got = static_cast<uint32_t>(p.got + readFully(fd, p.into + p.got, p.len - p.got, p.at + p.got));
  }
}

}  // namespace xbase
