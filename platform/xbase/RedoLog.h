#pragma once
// The redo log of a shared table (<NAME>.NSW beside the .DBF), written by
// full-level commits only: one entry per change holds the after-images of
// the byte ranges the change writes into the table and its index, written
// and flushed once, then put into the files without a flush. Its layout,
// the header bytes that say where it stands, its invariants (it only ever
// holds a suffix of the files' history; the table header is an entry's
// last piece) and its recovery: DESIGN.md, "The redo log" and "Commits
// step by step".
// Internal to the engine.
#include <sys/uio.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "Flush.h"

namespace xbase {

// The bytes of one change, built by the table and its change listener.
class LogEntry {
 public:
  static constexpr uint8_t kTable = 0;
  static constexpr uint8_t kIndex = 1;
  static constexpr uint8_t kTableRun = 2;  // a run of table records, see addRun()
  static constexpr uint8_t kMemo = 3;      // the table's memo file
  static constexpr uint8_t kTag = 4;       // written into no file: see addTag()
  // Bytes a piece adds before its own (file, length, offset).
  static constexpr size_t kPieceHead = 13;
  void clear(const std::string& indexFile);
  void add(uint8_t file, uint64_t at, const char* data, size_t n);
  // The bytes of `after` that differ from `before` (same length), as one
  // piece for each stretch that differs (stretches a few alike bytes apart
  // go in one piece).
  void addDiffs(uint8_t file, uint64_t at, const char* before, const char* after, size_t n);
  // The same `width` bytes of `count` table records `stride` bytes apart,
  // the first at `at` in the file, taken from `data` (laid out the same):
  // one piece whose bytes are width x count (a pass over many records
  // changing one field logs little more than the field).
  void addRun(uint64_t at, uint32_t stride, uint32_t width, uint32_t count, const char* data);
  // The bytes of `after` that differ from `before` (same length), as one
  // piece from the first to the last byte that differs; `keep` bytes from
  // `keepFrom` go in whatever they hold. Nothing when nothing differs.
  void addChanged(uint8_t file, uint64_t at, const char* before, const char* after, size_t n, size_t keepFrom = 0,
                  size_t keep = 0);
  // A page the writer holds whole: the log gets its first `keep` bytes and
  // what differs after them (as addChanged), while the file gets all `n`
  // bytes of `after` in one write, which is the same result with fewer
  // writes (next to other such pages, in one). `after` must stay as it is
  // until RedoLog::write returns.
  void addWhole(uint8_t file, uint64_t at, const char* before, const char* after, size_t n, size_t keep);
  // Bytes that name the change (an action's write) and go into no file:
  // after a power loss the log that came back says whether it holds them.
  void addTag(const std::string& tag);
  bool empty() const;
  size_t size() const { return m_bytes.size(); }
  std::string& bytes() { return m_bytes; }
  const std::string& bytes() const { return m_bytes; }

  // What the writer puts into the files once the entry is in the log, in
  // order: the bytes of a piece of the entry (`from` null, `offset` into
  // bytes()) or of a page it holds.
  struct Put {
    uint8_t file;
    uint64_t at;
    const char* from;
    size_t offset;
    size_t n;
    size_t piece;  // where its piece begins in bytes()
  };
  const std::vector<Put>& puts() const { return m_puts; }

 private:
  std::string m_bytes;
  size_t m_head = 0;  // where the pieces begin
  std::vector<Put> m_puts;
};

// Where `after` differs from `before` (n bytes each): false when nowhere,
// else the bytes first..last-1 hold every difference.
bool changedSpan(const char* before, const char* after, size_t n, size_t& first, size_t& last);

class RedoLog {
 public:
  static constexpr uint32_t kFirst = 512;  // offset of the first entry

  RedoLog() = default;
  ~RedoLog();
  RedoLog(const RedoLog&) = delete;
  RedoLog& operator=(const RedoLog&) = delete;

  // The log of the table at `tablePath` (not opened yet).
  void attach(const std::string& tablePath);
  // The table's memo file: entries may carry its blocks, and every flush of
  // the files the log guards (a checkpoint, a log made live) flushes it too.
  void setMemoFile(const std::string& memoPath) { m_memoPath = memoPath; }
  void close();
  const std::string& path() const { return m_path; }
  // How an entry names `indexPath`: the bare name beside the table.
  std::string nameFor(const std::string& indexPath) const;
  // The header read last is no longer current.
  void forget() { m_known = false; }
  // The table's header (read under its header lock) names generation
  // `gen` for a log that may hold entries: the log's header read or
  // written last is still the file's when it names the same generation
  // (a checkpoint always starts a generation other than the one before,
  // and only the last writer to close cuts the log, when no other writer
  // has the table open). Otherwise it is read again.
  void keepIf(uint32_t gen) {
    if (!m_valid || m_gen != (gen & 0xFFFFFFu)) m_known = false;
  }

  // All of these run under the table's header lock (or with the table to
  // oneself). `tableFd` is the table's open file.

  // The generation the log's header names (a random one for a new log).
  uint32_t generation();
  // Applies the entries of generation `gen` from offset `at` on, in order,
  // as long as they are whole. True when something was written.
  bool replay(int tableFd, uint32_t gen, uint32_t at);
  // Brings copies of the table's file (`tableCopy`) and of its memo file
  // (`memoCopy`, -1 for none), taken after the header named `from` as the
  // end of the log's entries, up to the files as they stand once it names
  // `to`: the table's and memo's pieces of the entries of generation `gen`
  // between the two, written in order (after-images, so a piece the copy
  // already holds does no harm). The log at `logPath` is only read. False,
  // with nothing written, when they are not all there, whole and one
  // after another; false also when an entry holds memo blocks and there is
  // no memo copy (then some were written).
  static bool copyEntries(const std::string& logPath, uint32_t gen, uint32_t from, uint32_t to, int tableCopy,
                          int memoCopy);
  // The tags (LogEntry::addTag) of the entries a replay of the log at
  // `logPath` from its first entry applies for generation `gen`: those
  // whole, of the generation and one after another. The log is only read.
  static std::vector<std::string> tagsIn(const std::string& logPath, uint32_t gen);
  // Flushes the table and the index the log names (or `indexFile`).
  void syncFiles(int tableFd, const std::string& indexFile = {});
  // Flushes table and index, then starts the generation after `gen` (its
  // header flushed too); returns it. `shrink` (the last writer closes): the
  // log is cut to nothing instead, so no dead bytes stay beside the table.
  uint32_t checkpoint(int tableFd, uint32_t gen, bool shrink = false, const std::function<void()>& filesFlushed = {});
  // Writes `entry` at `at` as an entry of generation `gen` (flushed when
  // `sync`), then its pieces into the files in order. The index pieces are
  // written while the caller holds the index's write lock. With `own`, the
  // pieces before byte `ownEnd` of the entry are the caller's: `own` writes
  // their bytes itself (in larger pieces) once the entry is in the log, and
  // only the pieces after them are applied here.
  void write(LogEntry& entry, int tableFd, uint32_t gen, uint32_t at, bool sync, const std::function<void()>& own = {},
             size_t ownEnd = 0);

 private:
  bool open(bool create);
  bool readHead();  // false: no valid header
  // `voidFirst`: zeros over the head of the first entry too.
  void writeHead(uint32_t gen, const std::string& indexFile, bool voidFirst = false);
  int indexFd(const std::string& name);
  int memoFd();
  std::string indexPath(const std::string& name) const;
  void apply(const std::string& entry, int tableFd, size_t from = 0);
  void put(const LogEntry& entry, int tableFd, size_t from);
  bool readEntry(uint32_t at, uint32_t gen, std::string& out);
  void growPast(uint64_t end);

  std::string m_path, m_dir, m_table;
  int m_fd = -1;
  bool m_known = false, m_valid = false;
  uint32_t m_gen = 0;
  std::string m_headIndex;
  std::string m_ixName;
  int m_ixFd = -1;
  std::string m_memoPath;  // the table's memo file (empty: none)
  int m_memoFd = -1;
  uint64_t m_size = 0;  // the log file's size as last seen (0: look again)
  // The log's first m_mapped bytes, mapped read-only (on a disk of this
  // machine) once this writer has seen its size: the look for a killed
  // writer's entry at the header's mark needs no system call. Nobody cuts
  // the log below a writer's view of it: only a writer alone does (the
  // last to close, or the opener that replays), and every writer holds
  // the writers' lock while it is open.
  const char* m_map = nullptr;
  uint64_t m_mapped = 0;
  int m_mapLocal = -1;  // the log lies on a disk of this machine (-1: not asked)
  void mapTo(uint64_t size);
  void unmap();
  std::vector<LogEntry::Put> m_puts;  // put()'s
};

// Test seam: the size past which a writer empties the log (default 4 MiB).
// The flush seams (every flush of the engine): Flush.h.
void setRedoLogLimit(uint64_t bytes);
uint64_t redoLogLimit();
// Test seam: named steps of one change of an index, told to the observer
// with the index file's path, so that a test can stop a writer there (as
// a kill at that moment would). Around the log the record of the change
// is the index's journal, through it the log entry.
enum class IndexStep {
  RecordWritten,  // the journal (or the log entry) is whole; nothing else changed yet
  PagesWritten,   // a run of index pages went into the file (once per run)
  AllWritten,     // pages and header are in the file; the journal is not spent yet
};
void setIndexStepObserver(std::function<void(IndexStep, const std::string&)> observer);
// Tells the observer (if any) that a change of `indexFile` reached `step`.
void indexStep(IndexStep step, const std::string& indexFile);
// Writes the `n` buffers of `iov` (at most 64) one after the other from
// offset `at` of `fd` in one system call (the rest after a short write);
// throws naming `file`.
void writeRun(int fd, const struct iovec* iov, int n, uint64_t at, const std::string& file);

}  // namespace xbase
