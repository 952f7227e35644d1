// libFuzzer target: a damaged .DBF and .SMT pair through open, navigation,
// field and memo reads, and (by a flag byte) appends, commits and pack.
// Input: flags (1 byte), DBF length (2 bytes, little-endian), DBF bytes, SMT bytes.
// Every failure must be an xbase::Error; anything else (crash, other
// exception, sanitizer report, hang) is a finding.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "FuzzFolder.h"
#include "Table.h"

namespace {
std::string folder() { return fuzzfolder::make("xbfuzz"); }


void readEverything(xbase::Table& t) {
  int steps = 0;
  for (t.goTop(); !t.eof() && steps < 2000; t.skip(), ++steps) {
    for (size_t i = 0; i < t.fields().size(); ++i) {
      const int k = static_cast<int>(i);
      (void)t.rawField(k);
      (void)t.number(k);
      if (t.fields()[i].type == 'M') {
        try {
          (void)t.memo(k);
        } catch (const xbase::Error&) {
        }
      }
    }
  }
  t.goBottom();
  t.skip(-1);
  t.skip(-3);
  (void)t.recCount();
  t.goTo(t.recCount() / 2 + 1);
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 3) return 0;
  const uint8_t flags = data[0];
  size_t dbfLen = static_cast<size_t>(data[1] | (data[2] << 8));
  data += 3;
  size -= 3;
  if (dbfLen > size) dbfLen = size;
  const std::string dbf = folder() + "/T.DBF", smt = folder() + "/T.SMT";
  fuzzfolder::empty(folder());
  fuzzfolder::writeFile(dbf, data, dbfLen);
  fuzzfolder::writeFile(smt, data + dbfLen, size - dbfLen);
  xbase::Table::setDefaultLockTimeoutMs(0);
  try {
    xbase::Table t;
    xbase::OpenOptions o;
    o.exclusive = (flags & 1) != 0;
    o.password = "pw";
    t.open(dbf, o);
    t.setShowDeleted((flags & 4) != 0);
    t.setCommitLevel((flags & 8) ? xbase::CommitLevel::Full : xbase::CommitLevel::Normal);
    readEverything(t);
    if (flags & 2) {
      t.appendBlank();
      for (size_t i = 0; i < t.fields().size(); ++i) {
        const auto& f = t.fields()[i];
        if (f.type == 'N' || f.type == 'F')
          t.replace(static_cast<int>(i), 7);
        else
          t.replace(static_cast<int>(i), std::string(static_cast<size_t>(f.width) + 3, 'x'));
      }
      t.commit();
      t.goTop();
      if (!t.eof()) {
        t.lockRecord(t.recNo());
        t.deleteRecord();
        t.unlockRecord(t.recNo());
      }
      if (o.exclusive) t.pack();
      readEverything(t);
    }
    t.close();
  } catch (const xbase::Error&) {
  }
  return 0;
}
