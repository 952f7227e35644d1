#pragma once
// Who is in the data root. Each running OrderDesk and CallDesk holds a
// shared lock on the data root's "KVSESSION.LCK" and one numbered slot in
// it; a restore takes the lock exclusively before it changes anything, and
// when it cannot, counts the slots others hold. The locks are OFD byte-range
// locks, which the network file systems of a shop carry between PCs and
// which go with the process that held them (a crashed program leaves none).
//
//   if (!xJoinDataRoot(root)) ...          // at start: a restore is running
//   xDataRootHold hold(root);               // the restore
//   if (!hold.held()) refuse(hold.others());
#include <QString>

// The lock file's name in the data root.
inline constexpr const char* kSessionLockFile = "KVSESSION.LCK";

// This process joins the data root (once; a second call for the same root
// does nothing, for another root leaves the first). Waits up to `waitMs`
// while a restore holds it; false when it is still held then or the file
// cannot be made.
bool xJoinDataRoot(const QString& root, int waitMs = 10000);
// Leaves the data root joined last.
void xLeaveDataRoot();
// The data root this process joined ("" when none).
QString xJoinedDataRoot();

// The data root held alone while it lives: the shared lock of this process
// (when it joined this root) becomes exclusive, and is shared again at the
// end.
class xDataRootHold {
 public:
  explicit xDataRootHold(const QString& root);
  ~xDataRootHold();
  xDataRootHold(const xDataRootHold&) = delete;
  xDataRootHold& operator=(const xDataRootHold&) = delete;
  bool held() const { return m_held; }
  // Programs in the data root besides this process (counted when not held).
  int others() const { return m_others; }

 private:
  int m_fd = -1;
  bool m_ownFd = false;
  bool m_held = false;
  int m_others = 0;
};

// Programs in the data root besides this process, as the slots show.
int xProgramsInDataRoot(const QString& root);
