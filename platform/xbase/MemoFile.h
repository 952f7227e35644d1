#pragma once
// The .SMT memo file: a 512-byte header (next free block, block size; both
// u32 little-endian) followed by blocks. A memo field in the record holds
// ten bytes: block size / 8 (u16), length (u32), first block (u32), all
// little-endian; ten blanks for no memo. A changed memo always goes to new
// blocks at the end of the file and the record's commit switches its
// pointer: the blocks of a committed memo are never written again, so a
// writer killed before (or during) its commit leaves the old memo whole.
// The old blocks stay behind as dead space (DESIGN.md, "The memo file").
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace xbase {

class MemoFile {
 public:
  // Header: next free block (u32) at 0, block size (u32) at 4.
  static constexpr int kHeaderSize = 512;
  static constexpr int kNextFreeOffset = 0;
  static constexpr int kBlockSizeOffset = 4;
  static constexpr uint32_t kMaxMemo = 64u << 20;  // 64 MiB
  MemoFile() = default;
  ~MemoFile();
  MemoFile(const MemoFile&) = delete;
  MemoFile& operator=(const MemoFile&) = delete;

  // The bytes of a memo file without memos (`path` names it in an error).
  static std::string emptyFile(const std::string& path, int blockSize);
  void open(const std::string& path, bool readOnly);
  void close();
  bool isOpen() const { return m_fd >= 0; }
  const std::string& path() const { return m_path; }
  int blockSize() const { return m_blockSize; }

  // Memo text of a record's 10-byte pointer; throws Error naming the file
  // when the pointer leads outside the file.
  std::string read(std::string_view pointer);
  // Stores `data` and returns its 10-byte pointer: `oldPointer` when the
  // memo it points to holds exactly `data` already, else new blocks at the
  // end of the file (never the old memo's blocks). The caller holds the
  // table's header lock (allocation reads and writes the next-free block).
  std::string write(std::string_view oldPointer, std::string_view data);
  // The same as write() without writing: the new blocks and the header's
  // next-free block are handed to `out` (file offset and bytes, in file
  // order) for the caller to write, through the redo log. Blocks placed
  // since beginPlacing() are counted as taken.
  using Piece = std::function<void(uint64_t at, const char* bytes, size_t n)>;
  void beginPlacing() { m_placedEnd = 0; }
  std::string place(std::string_view oldPointer, std::string_view data, const Piece& out);
  // Writes the memo file through to the disk; throws naming the file.
  void sync();
  void truncateAll();  // zap: header only

 private:
  // read() of a file of `size` bytes (the pointer is not blank).
  std::string readWithin(std::string_view pointer, uint64_t size);

  int m_fd = -1;
  std::string m_path;
  int m_blockSize = 32;
  uint64_t m_placedEnd = 0;  // first block past those placed (0: none)
  std::string m_buf;
};

// Test seam: called with the memo file's path after write() has put a new
// memo's blocks into the file, or place() has handed them on (before the
// commit that points to them).
void setMemoWriteObserver(std::function<void(const std::string&)> observer);

}  // namespace xbase
