// The crash-safe pack of a 200 MB table with a tenth of its records
// deleted, beside copying the same file once (read, write and flush): the
// pack keeps the bytes it moves in a side file until the packed table is on
// the disk, so it writes the moved part twice. Prints pack / copy at the end
// (it should stay under 3).
// XBASE_BENCH_SMALL=1 runs a tiny table (CI); XBASE_PACK_BENCH_MB sets the size.
// Files go to XBASE_BENCH_DIR (default: a fresh folder in /tmp).
#include "BenchSupport.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/xbase/Table.h"

namespace {

namespace fs = std::filesystem;
using benchsupport::envLong;
using benchsupport::small;

const std::string& dir() { return benchsupport::dir("pack-bench"); }
std::string tpl() { return dir() + "/TPL.DBF"; }
std::string work() { return dir() + "/WORK.DBF"; }

// 200 bytes a record.
const std::vector<xbase::Field> kFields = {{"NAME", 'C', 60}, {"ADDR", 'C', 100}, {"TEL", 'C', 19}, {"AMT", 'N', 20}};

void makeTemplate() {
  static bool made = false;
  if (made) return;
  made = true;
  const long mb = small() ? 2 : envLong("XBASE_PACK_BENCH_MB", 200);
  const long rows = mb * 1024 * 1024 / 200;
  fs::remove(tpl());
  xbase::Table::create(tpl(), kFields);
  xbase::Table t;
  t.open(tpl(), {.exclusive = true});
  t.setCommitLevel(xbase::CommitLevel::Normal);
  for (long i = 0; i < rows; ++i) {
    t.appendBlank();
    t.replace("NAME", "customer " + std::to_string(i));
    t.replace("ADDR", "road " + std::to_string(i % 977));
    t.replace("TEL", "010-" + std::to_string(1000 + i % 9000));
    t.replace("AMT", static_cast<double>(i));
    if (i % 10 == 4) t.deleteRecord();
    t.commit();
  }
  t.close();
  benchsupport::flushFiles({tpl()});
}

void copyFile(const std::string& from, const std::string& to) {
  int in = ::open(from.c_str(), O_RDONLY);
  int out = ::open(to.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  std::vector<char> buf(1 << 20);
  ssize_t n;
  while ((n = ::read(in, buf.data(), buf.size())) > 0)
    if (::write(out, buf.data(), static_cast<size_t>(n)) != n) std::abort();
  ::fdatasync(out);
  ::close(in);
  ::close(out);
}

void BM_Pack(benchmark::State& state) {
  makeTemplate();
  for (auto _ : state) {
    state.PauseTiming();
    fs::remove(work());
    copyFile(tpl(), work());
    benchsupport::settleDisk();
    state.ResumeTiming();
    xbase::Table t;
    t.open(work(), {.exclusive = true});
    t.pack();
    t.close();
  }
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(fs::file_size(tpl())));
}

void BM_CopyOnce(benchmark::State& state) {
  makeTemplate();
  for (auto _ : state) {
    state.PauseTiming();
    fs::remove(work());
    benchsupport::settleDisk();
    state.ResumeTiming();
    copyFile(tpl(), work());
  }
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(fs::file_size(tpl())));
}

BENCHMARK(BM_Pack)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_CopyOnce)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

int main(int argc, char** argv) {
  return benchsupport::runReported(
      argc, argv, dir(), [] {},
      [](const benchsupport::RatioReporter& reporter) {
        std::printf("\nCrash-safe pack / one copy of the same file (should stay under 3):\n");
        reporter.printRatio("pack of the table, a tenth deleted", "BM_Pack", "BM_CopyOnce");
      });
}
