#pragma once
// The redo log of a shared table (<NAME>.NSW beside the .DBF), written by
// full-level commits only. One entry per change holds the bytes the change
// writes into the table and its index (table header and record, index
// header and pages, in the order they are written). The entry is written
// and flushed once; then the same bytes go into the table and index files
// without a flush, so other processes see them at once through the page
// cache, and the commit returns. After a crash the entries bring the files
// to the state of the last entry that reached the disk: a killed writer's
// entry is replayed by the next writer (under the table's header lock), and
// after a power loss the first opener replays the whole log. A cut entry
// (bad checksum) is ignored: nothing of it reached the files.
//
// The log only ever holds a suffix of the files' history with nothing
// written around it: before any write that does not go through the log (a
// normal-level commit, an exclusive open) the files are flushed and the log
// emptied (a checkpoint), so replaying the whole log in order is right at
// any time (the bytes are after-images). Byte 24 bit 0 of the table header
// says that the log may hold entries; it is set, with table and index
// flushed, before the first entry after a checkpoint.
//
// File: a header of 512 bytes, then entries.
//   header  0 magic "ODNSW01\n"  8 salt (new at every checkpoint)
//          12 end of the applied entries  16 entries applied
//          20 checksum (field zero)  24 index file name length u16, name
//   entry   0 magic u32 "ONSW"  4 total length  8 salt  12 number (from 1)
//          16 checksum (field zero)  20 index file name length u16, name,
//           then pieces: file u8 (0 table, 1 index), length u32, offset
//           u64, bytes.
// The index file name is the bare name when it lies beside the table.
// Internal to the engine.
#include <cstdint>
#include <functional>
#include <string>

namespace xbase {

// The bytes of one change, built by the table and its change listener.
class LogEntry {
 public:
  static constexpr uint8_t kTable = 0;
  static constexpr uint8_t kIndex = 1;
  void clear(const std::string& indexFile);
  void add(uint8_t file, uint64_t at, const char* data, size_t n);
  bool empty() const;
  std::string& bytes() { return bytes_; }
  const std::string& bytes() const { return bytes_; }

 private:
  std::string bytes_;
  size_t head_ = 0;  // where the pieces begin
};

class RedoLog {
 public:
  RedoLog() = default;
  ~RedoLog();
  RedoLog(const RedoLog&) = delete;
  RedoLog& operator=(const RedoLog&) = delete;

  // The log of the table at `tablePath` (not opened yet).
  void attach(const std::string& tablePath);
  void close();
  const std::string& path() const { return path_; }
  // How an entry names `indexPath`: the bare name beside the table.
  std::string nameFor(const std::string& indexPath) const;
  // The header read last is no longer current (the header lock was let go).
  void forget() { known_ = false; }

  // All of these run under the table's header lock (or with the table to
  // oneself). `tableFd` is the table's open file.

  // Replays the entries no writer finished applying (`all`: every entry
  // of the log, for the first opener after a crash or power loss). True
  // when something was written to the files.
  bool replay(int tableFd, bool all);
  // Flushes the table and the index the log names (or `indexFile`).
  void syncFiles(int tableFd, const std::string& indexFile = {});
  // Flushes table and index and empties the log (flushed too).
  void checkpoint(int tableFd);
  // Bytes in the log (0 when empty or missing).
  uint64_t size();

  // Writes `entry` as the next entry (flushed when `sync`), then its bytes
  // into the files, then marks it applied. The index pieces are written
  // while the caller holds the index's write lock.
  void write(LogEntry& entry, int tableFd, bool sync);

 private:
  struct Head {
    uint32_t salt = 0, end = 0, applied = 0;
    std::string indexFile;
  };
  bool open(bool create);
  void readHead();
  void writeHead();
  int indexFd(const std::string& name);
  std::string indexPath(const std::string& name) const;
  void apply(const std::string& entry, int tableFd);
  // The entry at `at` with number `seq` of this salt, or false.
  bool readEntry(uint32_t at, uint32_t seq, std::string& out);

  std::string path_, dir_, table_;
  int fd_ = -1;
  bool known_ = false;
  Head head_;
  std::string ixName_;
  int ixFd_ = -1;
};

// Test seams: called after every flush of a file the log guards (the
// table, the index, the log itself), with that file's path; and the size
// past which a writer empties the log (default 4 MiB).
void setFlushObserver(std::function<void(const std::string&)> observer);
void setRedoLogLimit(uint64_t bytes);
uint64_t redoLogLimit();
// Flushes `fd` (fdatasync) and tells the observer; throws naming `file`.
void flushFile(int fd, const std::string& file);

}  // namespace xbase
