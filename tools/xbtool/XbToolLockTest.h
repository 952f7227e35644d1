#pragma once
// xbtool locktest: proves that a data folder carries the table engine's
// locks from one PC to another.
//   xbtool locktest FOLDER --hold  [--wait SECONDS]   on one PC
//   xbtool locktest FOLDER --probe [--wait SECONDS]   on the other PC
// The holder makes a scratch table LOCKTEST.DBF in FOLDER and takes, one
// after the other, each kind of lock the engine uses (a record lock, the
// header lock, the append lock, the shared-open usage lock, an exclusive
// open); it announces each step in LOCKTEST.HLD beside the table. The
// prober answers in LOCKTEST.PRB: for each kind it tries the conflicting
// request while the holder holds the lock (it must be refused) and again
// after the holder let it go (it must be granted). Last, each side writes a
// record the other must see on its next read. The prober prints one line
// per kind, "carried" or "NOT carried", and both exit 0 only when every
// kind is carried. The holder removes the scratch files when it ends.
#include <ostream>
#include <string>
#include <vector>

namespace xbtool {

// args: FOLDER --hold|--probe [--wait SECONDS]. 0: every kind carried;
// 1: a kind not carried or the other side did not answer; 2: usage.
int lockTest(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

}  // namespace xbtool
