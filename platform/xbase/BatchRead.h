#pragma once
// Many small positioned reads of one file in few system calls, internal to
// the engine. A walk in an index order reads records scattered over the
// table; one pread each costs a system call each. Where the kernel offers
// io_uring, up to 64 reads go in with one call (a ring per thread, made at
// the first use); where it does not (an old kernel, a sandbox that forbids
// it), each piece is read with pread as before.
#include <cstddef>
#include <cstdint>

namespace xbase {

struct ReadPiece {
  uint64_t at = 0;  // file offset
  char* into = nullptr;
  uint32_t len = 0;
  uint32_t got = 0;  // bytes read (filled in): fewer at the end of the file or on an error
};

// Reads every piece; never throws. A piece that came back short is read
// again with pread, so `got` says what the file holds there.
void readPieces(int fd, ReadPiece* pieces, size_t n);

// Turns the ring off for this process (tests compare both ways); true: on.
void setBatchReadRing(bool on);

}  // namespace xbase
