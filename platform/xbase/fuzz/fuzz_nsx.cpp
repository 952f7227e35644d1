// libFuzzer target: a damaged .NSX index beside a good table, through open,
// navigation in every tag, seeks, the full check and (by a flag) writes that
// insert into and erase from the damaged trees.
// Input: flags (1 byte), then the .NSX bytes. Flag 1 first mends the
// header's counts and every checksum, so that the bytes reach the tree code
// instead of being refused at the door; flag 2 adds writes.
// Every failure must be an xbase::Error; anything else (crash, other
// exception, sanitizer report, hang) is a finding.
// NSX_SEED_DIR=dir writes seed index files into dir at start-up.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "FuzzFolder.h"
#include "Index.h"
#include "Nsx.h"
#include "Table.h"

namespace {

struct Fixture {
  std::string dir, dbf, nsx;
  std::string dbfBytes;  // the pristine table
  uint32_t count = 0, counter = 0;
};

std::string readFile(const std::string& p) {
  std::string s;
  if (FILE* f = std::fopen(p.c_str(), "rb")) {
    char buf[65536];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) s.append(buf, n);
    std::fclose(f);
  }
  return s;
}


const std::vector<xbase::TagDef>& tags() {
  static const std::vector<xbase::TagDef> t = {
      {"DQH01", "DQH01+DQH02"}, {"DQH10", "DQH10", true}, {"UP", "UPPER(SUBSTR(DQH02,1,4))"}};
  return t;
}

Fixture& fixture() {
  static Fixture fx = [] {
    Fixture f;
    f.dir = fuzzfolder::make("nsxfuzz");
    f.dbf = f.dir + "/DQH.DBF";
    f.nsx = f.dir + "/DQH.NSX";
    xbase::Table::create(f.dbf, {{"DQH01", 'C', 10}, {"DQH02", 'C', 10}, {"DQH10", 'N', 9}});
    xbase::Table t;
    xbase::Index idx(t);
    xbase::openIndexed(t, idx, f.dbf, tags(), xbase::OpenOptions{true, {}, false});
    t.setCommitLevel(xbase::CommitLevel::Normal);
    for (int i = 0; i < 400; ++i) {
      t.appendBlank();
      t.replace("DQH01", "2024.0" + std::to_string(1 + i % 9) + ".1" + std::to_string(i % 10));
      t.replace("DQH02", "c" + std::to_string(i * 7 % 50));
      t.replace("DQH10", i % 13 * 100);
      t.commit();
    }
    f.count = t.recCount();
    f.counter = t.changeCounter();
    idx.close();
    t.close();
    f.dbfBytes = readFile(f.dbf);
    return f;
  }();
  return fx;
}

// Mends counts and checksums so that the fuzzer's bytes reach the trees.
void mend(std::string& b, const Fixture& fx) {
  using namespace xbase::nsx;
  if (b.size() < kHeaderSize) return;
  set32(b.data() + 16, fx.count);
  set32(b.data() + 20, fx.counter);
  set32(b.data() + 28, 0);
  for (size_t at = kHeaderSize; at + kPageSize <= b.size(); at += kPageSize) sealPage(b.data() + at);
  set32(b.data() + 36, 0);
  set32(b.data() + 36, checksum(b.data(), kHeaderSize));
}

void exercise(xbase::Table& t, xbase::Index& idx, bool writes) {
  for (int tag = 1; tag <= idx.tagCount() && tag <= 4; ++tag) {
    idx.setOrder(tag);
    int steps = 0;
    for (t.goTop(); !t.eof() && steps < 600; t.skip(), ++steps) {
    }
    steps = 0;
    for (t.goBottom(); !t.bof() && !t.eof() && steps < 60; t.skip(-1), ++steps) {
    }
    idx.seek("2024.05", true);
    idx.seek("c1", false);
    idx.seek(500.0, true);
    if (!t.eof()) t.skip(3);
  }
  (void)idx.check();
  if (!writes) return;
  idx.setOrder(1);
  t.appendBlank();
  t.replace("DQH01", "2024.05.15");
  t.replace("DQH02", "new");
  t.commit();
  for (uint32_t r : {1u, 17u, 200u, 399u}) {
    t.goTo(r);
    t.lockRecord(r);
    t.replace("DQH02", "moved" + std::to_string(r));
    t.replace("DQH10", static_cast<double>(r));
    t.commit();
    t.unlockRecord(r);
  }
  (void)idx.check();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  Fixture& fx = fixture();
  if (const char* seeds = std::getenv("NSX_SEED_DIR")) {
    // The good index of the fixture, with and without the mending flag.
    xbase::Table t;
    xbase::Index idx(t);
    fuzzfolder::writeFile(fx.dbf, fx.dbfBytes.data(), fx.dbfBytes.size());
    xbase::openIndexed(t, idx, fx.dbf, tags(), xbase::OpenOptions{true, {}, false});
    idx.close();
    t.close();
    std::string good = readFile(fx.nsx);
    for (char flag : {'\0', '\1', '\3'}) {
      std::string s(1, flag);
      s += good;
      fuzzfolder::writeFile(std::string(seeds) + "/nsx-seed-" + std::to_string(static_cast<int>(flag)), s.data(),
                            s.size());
    }
  }
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  Fixture& fx = fixture();
  const uint8_t flags = data[0];
  std::string nsx(reinterpret_cast<const char*>(data + 1), size - 1);
  if (flags & 1) mend(nsx, fx);
  fuzzfolder::empty(fx.dir);
  fuzzfolder::writeFile(fx.dbf, fx.dbfBytes.data(), fx.dbfBytes.size());
  fuzzfolder::writeFile(fx.nsx, nsx.data(), nsx.size());
  try {
    xbase::Table t;
    t.open(fx.dbf);
    t.setCommitLevel(xbase::CommitLevel::Normal);
    xbase::Index idx(t);
    idx.open();
    if (idx.isOpen()) exercise(t, idx, flags & 2);
  } catch (const xbase::Error&) {
  }
  return 0;
}
