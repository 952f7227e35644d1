#pragma once
// The .SMT memo file: a 512-byte header (next free block, block size; both
// u32 little-endian) followed by blocks. A memo field in the record holds
// ten bytes: block size / 8 (u16), length (u32), first block (u32), all
// little-endian; ten blanks for no memo. A memo that grows moves to new
// blocks at the end; one that still fits is rewritten in place.
#include <cstdint>
#include <string>
#include <string_view>

namespace xbase {

class MemoFile {
 public:
  static constexpr int kHeaderSize = 512;
  static constexpr uint32_t kMaxMemo = 64u << 20;  // 64 MiB
  MemoFile() = default;
  ~MemoFile();
  MemoFile(const MemoFile&) = delete;
  MemoFile& operator=(const MemoFile&) = delete;

  static void create(const std::string& path, int blockSize);
  void open(const std::string& path, bool readOnly);
  void close();
  bool isOpen() const { return fd_ >= 0; }
  const std::string& path() const { return path_; }
  int blockSize() const { return blockSize_; }

  // Memo text of a record's 10-byte pointer; throws Error naming the file
  // when the pointer leads outside the file.
  std::string read(std::string_view pointer);
  // Stores `data` and returns the new 10-byte pointer. The caller holds the
  // table's header lock (allocation reads and writes the next-free block).
  std::string write(std::string_view oldPointer, std::string_view data);
  void sync();
  void truncateAll();  // zap: header only

 private:
  void writeAll(const void* p, size_t n, uint64_t at);
  int fd_ = -1;
  std::string path_;
  int blockSize_ = 32;
};

}  // namespace xbase
