#pragma once
// The bytes of a set of tables with their memo files as they were at one
// moment, taken while other processes go on writing to them.
//
// Every commit holds its table's header lock while it writes memo blocks,
// header, record, index pages and its redo-log entry, and moves the
// header's change counter on before it writes a record. The read opens each
// table shared and writable (so that a redo-log entry a dead writer left is
// replayed first) and reads each one's bytes without any lock, after noting
// its change counter under a short hold of its header lock. Then it takes
// the header locks of all of them in one fixed order (their paths, sorted),
// reads each header again and reads once more only the tables whose counter
// moved, and lets go. Writers wait for the few tables that changed during
// the read, never for a read of every table; as each writer holds its
// header locks in the same order, no two of them can wait for each other in
// a ring. The images' headers say that no redo log is pending.
//
//   auto images = xbase::readTablesConsistently({{"/data/DQH.DBF"}, {"/data/DATA/P240305.DBF"}});
//   xbase::copyTablesConsistently({{"/data/DQM.DBF", "/work/DQM.DBF"}, ...});
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace xbase {

struct TableCopySpec {
  std::string source;    // the .DBF
  std::string target;    // the copy's .DBF; its .SMT goes beside it (unused by readTablesConsistently)
  std::string password;  // of an enciphered table (it is opened, never deciphered)
};

// The bytes of one file, read into memory that nothing zero-filled first.
struct FileImage {
  std::shared_ptr<char[]> data;
  size_t size = 0;
};

struct TableImage {
  std::string path;      // the .DBF's real spelling
  std::string memoPath;  // empty without memo fields
  FileImage dbf;
  FileImage memo;
};

struct TableReadStats {
  double lockedMs = 0;  // how long the header locks were held together
  int readAgain = 0;    // tables read a second time under the locks
};

// Throws xbase::Error (the engine's text, naming the table) when a table
// cannot be opened (another user holds it exclusively, it is damaged) or
// read. `lockWaitMs` is how long the read waits for each header lock. The
// images come in the order of `specs`.
std::vector<TableImage> readTablesConsistently(const std::vector<TableCopySpec>& specs, int lockWaitMs = 60000,
                                               TableReadStats* stats = nullptr);

// The same moment written to each spec's target (and its memo beside it);
// copies written until a failure stay.
void copyTablesConsistently(const std::vector<TableCopySpec>& specs, int lockWaitMs = 60000);

// Where the redo log of a table stood, as its header on the disk says now
// (read under the table's header lock, the mark of that moment).
struct LogMark {
  bool live = false;        // the log may hold entries
  uint32_t generation = 0;  // its generation
  uint32_t end = 0;         // where its next entry goes: every entry before is in the files
};
LogMark logMarkOf(const std::string& tablePath);

// Brings a copy of the table's file (`tableCopy`, open for writing) and of
// its memo file (`memoCopy`, -1 without one), whose copying began after
// its header said `from`, up to the files as they stand while it says
// `to` (the header lock held), from the redo log alone: while the log stays
// live in one generation, every byte written to table and memo file goes
// through it first (DESIGN.md, "The redo log", L1), so its entries between
// the two marks hold every change, and writing them over the copy in order
// leaves the files' bytes. Cheap beside copying a large table again, and
// the archive the same. False when the log cannot tell (not live at both,
// another generation between, an entry missing or not whole): copy the
// files again.
bool catchUpCopy(const std::string& tablePath, const LogMark& from, const LogMark& to, int tableCopy, int memoCopy);

}  // namespace xbase
