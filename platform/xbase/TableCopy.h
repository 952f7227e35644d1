#pragma once
// One consistent copy of a set of tables with their memo files, taken while
// other processes go on writing to them.
//
// Every commit holds its table's header lock while it writes memo blocks,
// header, record, index pages and its redo-log entry. The copy opens each
// table shared and writable (so that a redo-log entry a dead writer left is
// replayed first), takes the header locks of all of them in one fixed order
// (their paths, sorted), brings the .DBF and .SMT copies up to date, and
// lets go: the copies hold one moment of all the tables. The bytes are
// first copied without the locks; under them each file is read again and
// only the chunks that differ from its copy are written. A writer waits for the copy at
// its next header lock and then goes on; as each writer holds one table's
// header lock at a time and the copy takes its locks in one order, no two
// of them can wait for each other in a ring. The copies' headers say that
// no redo log is pending.
//
//   xbase::copyTablesConsistently({{"/data/DQM.DBF", "/work/DQM.DBF"}, ...});
#include <string>
#include <vector>

namespace xbase {

struct TableCopySpec {
  std::string source;    // the .DBF
  std::string target;    // the copy's .DBF; its .SMT goes beside it
  std::string password;  // of an enciphered table (it is opened, never deciphered)
};

// Throws xbase::Error (the engine's text, naming the table) when a table
// cannot be opened (another user holds it exclusively, it is damaged) or a
// copy cannot be written; copies written until then stay. `lockWaitMs` is
// how long the copy waits for each header lock.
void copyTablesConsistently(const std::vector<TableCopySpec>& specs, int lockWaitMs = 60000);

}  // namespace xbase
