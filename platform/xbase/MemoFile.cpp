#include "MemoFile.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

#include "DbfHeader.h"
#include "FileIo.h"
#include "Invariant.h"
#include "Record.h"
#include "RedoLog.h"

namespace xbase {

namespace {
std::function<void(const std::string&)> gWriteObserver;
[[noreturn]] void memoFileDamaged(const std::string& file, const std::string& why) {
  throw Error("Damaged memo file " + file + ": " + why, ErrorKind::MemoDamaged, file);
}
bool allBlank(std::string_view s) {
  for (char c : s)
    if (c != ' ' && c != '\0') return false;
  return true;
}
}  // namespace

void setMemoWriteObserver(std::function<void(const std::string&)> observer) { gWriteObserver = std::move(observer); }

MemoFile::~MemoFile() { close(); }

std::string MemoFile::emptyFile(const std::string& path, int blockSize) {
  if (blockSize < 8 || blockSize > 65528 || blockSize % 8 != 0) throw Error("Invalid memo block size for " + path);
  std::string h(kHeaderSize, '\0');
  auto* q = reinterpret_cast<unsigned char*>(h.data());
  put32(q + kNextFreeOffset, static_cast<uint32_t>((kHeaderSize + blockSize - 1) / blockSize));
  put32(q + kBlockSizeOffset, static_cast<uint32_t>(blockSize));
  return h;
}

void MemoFile::open(const std::string& path, bool readOnly) {
  close();
  int fd = ::open(path.c_str(), (readOnly ? O_RDONLY : O_RDWR) | O_CLOEXEC);
  if (fd < 0) throw Error("Cannot open memo file " + path + ": " + std::strerror(errno));
  FileGuard guard(fd);
  unsigned char h[8];
  if (readFully(fd, h, 8, 0) != 8) memoFileDamaged(path, "the header is too short");
  uint32_t bs = le32(h + kBlockSizeOffset);
  if (bs < 8 || bs > 65528 || bs % 8 != 0) memoFileDamaged(path, "wrong block size");
  m_fd = guard.release();
  m_path = path;
  m_blockSize = static_cast<int>(bs);
}

void MemoFile::close() {
  if (m_fd >= 0) ::close(m_fd);
  m_fd = -1;
}

std::string MemoFile::read(std::string_view ptr) {
  if (ptr.size() != 10 || allBlank(ptr)) return {};
  if (m_fd < 0) memoFileDamaged(m_path.empty() ? std::string("(missing)") : m_path, "the memo file is not open");
  auto* p = reinterpret_cast<const unsigned char*>(ptr.data());
  const uint64_t block = static_cast<uint64_t>(le16(p)) * 8;
  if (le32(p + 2) == 0) return {};
  if (block == 0) memoFileDamaged(m_path, "a memo pointer with no block size");
  const int64_t end = fileEnd(m_fd);
  if (end < 0) memoFileDamaged(m_path, std::strerror(errno));
  return readWithin(ptr, static_cast<uint64_t>(end));
}

std::string MemoFile::readWithin(std::string_view ptr, uint64_t size) {
  auto* p = reinterpret_cast<const unsigned char*>(ptr.data());
  uint64_t block = static_cast<uint64_t>(le16(p)) * 8;
  uint32_t len = le32(p + 2);
  uint64_t first = le32(p + 6);
  uint64_t at = first * block;
  if (len > kMaxMemo) memoFileDamaged(m_path, "a memo longer than the engine allows");
  if (at < static_cast<uint64_t>(kHeaderSize) || at > size || len > size - at)
    memoFileDamaged(m_path, "a memo pointer past the end of the file");
  std::string out(len, '\0');
  size_t got = 0;
  while (got < len) {
    ssize_t r = ::pread(m_fd, out.data() + got, len - got, static_cast<off_t>(at + got));
    if (r < 0 && errno == EINTR) continue;
    if (r <= 0) memoFileDamaged(m_path, "a memo cannot be read");
    got += static_cast<size_t>(r);
  }
  return out;
}

std::string MemoFile::write(std::string_view oldPtr, std::string_view data) {
  beginPlacing();  // the blocks written before are in the file's size
  return place(oldPtr, data, [this](uint64_t at, const char* bytes, size_t n) {
    writeFully(m_fd, bytes, n, at, "memo file " + m_path);
  });
}

std::string MemoFile::place(std::string_view oldPtr, std::string_view data, const Piece& out) {
  if (data.empty()) return std::string(10, ' ');
  if (m_fd < 0) throw Error("Memo file of the table is not open");
  if (data.size() > kMaxMemo) throw Error("Memo too long for " + m_path);
  const uint64_t bs = static_cast<uint64_t>(m_blockSize);
  const uint64_t need = (data.size() + bs - 1) / bs;
  // One look at the file's size serves the old memo's bounds and the new
  // blocks' place.
  const int64_t size = fileEnd(m_fd);
  if (size < 0) throw Error("Cannot read memo file " + m_path + ": " + std::strerror(errno));
  // The same text again (a screen saves every field): the memo stays where
  // it is and the file does not grow. Only a text of the same length is
  // read to be compared.
  if (oldPtr.size() == 10 && !allBlank(oldPtr)) {
    auto* p = reinterpret_cast<const unsigned char*>(oldPtr.data());
    if (static_cast<uint64_t>(le16(p)) * 8 == bs && le32(p + 2) == data.size()) {
      try {
        if (readWithin(oldPtr, static_cast<uint64_t>(size)) == data) return std::string(oldPtr);
      } catch (const Error&) {
        // A damaged old pointer: the text goes to new blocks.
      }
    }
  }
  // New blocks at the end of the file, never the old memo's: the record
  // still points to the old memo until its commit, and a writer killed
  // before that commit must leave the old memo as it was. A next-free
  // block in the header beyond the end (a damaged header) is not followed.
  const uint64_t end = (static_cast<uint64_t>(size) + bs - 1) / bs;
  const uint64_t minFirst = (kHeaderSize + bs - 1) / bs;
  const uint64_t first = std::max({end, minFirst, m_placedEnd});
  if (first + need > 0xFFFFFFFFULL) throw Error("Memo file " + m_path + " is full");
  XB_INVARIANT(first * bs >= static_cast<uint64_t>(size),
               "M1 (the blocks of a committed memo are never written again)");
  m_buf.assign(need * bs, '\0');
  std::memcpy(m_buf.data(), data.data(), data.size());
  out(first * bs, m_buf.data(), m_buf.size());
  unsigned char h[4];
  put32(h, static_cast<uint32_t>(first + need));
  out(kNextFreeOffset, reinterpret_cast<const char*>(h), 4);
  m_placedEnd = first + need;
  if (gWriteObserver) gWriteObserver(m_path);
  std::string ptr(10, '\0');
  auto* q = reinterpret_cast<unsigned char*>(ptr.data());
  put16(q, static_cast<uint16_t>(bs / 8));
  put32(q + 2, static_cast<uint32_t>(data.size()));
  put32(q + 6, static_cast<uint32_t>(first));
  return ptr;
}

void MemoFile::sync() {
  if (m_fd >= 0) flushFile(m_fd, m_path);
}

void MemoFile::truncateAll() {
  if (m_fd < 0) return;
  if (::ftruncate(m_fd, kHeaderSize) != 0) throw Error("Cannot empty memo file " + m_path);
  unsigned char h[4];
  put32(h, static_cast<uint32_t>((kHeaderSize + m_blockSize - 1) / m_blockSize));
  writeFully(m_fd, h, 4, kNextFreeOffset, "memo file " + m_path);
}

}  // namespace xbase
