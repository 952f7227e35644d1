#include "Filter.h"

#include "FileIo.h"
#include "Threads.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <exception>
#include <mutex>

namespace xbase {

namespace {

// The contains-scan of a large shared table without a filter, on several
// threads: the records are cut into parts taken in the scan's direction;
// a part stops at `limit` hits, and parts after one that reached it are
// not read. Each thread reads its parts in pieces through its own handle
// of the file (reading takes no lock). Deleted records are judged from
// their mark; nothing else of the table object is touched off its thread.
std::vector<uint32_t> findInParts(Table& table, uint32_t base, uint32_t n, size_t field, std::string_view needle,
                                  size_t limit, bool backward, unsigned threads) {
  const int fd = ::open(table.path().c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) throw Error("Cannot read table " + table.path() + ": " + std::strerror(errno));
  FileGuard file(fd);
  const size_t len = static_cast<size_t>(table.recordLength());
  const uint64_t head = static_cast<uint64_t>(table.headerLength());
  const Field& f = table.fields()[field];
  const size_t at = static_cast<size_t>(1 + f.offset), width = static_cast<size_t>(f.width);
  const bool showDeleted = table.showDeleted();
  const uint32_t parts = threads * 4;
  const uint32_t per = (n + parts - 1) / parts;
  std::vector<std::vector<uint32_t>> hits(parts);
  std::atomic<uint32_t> next{0}, stopAfter{parts};
  std::atomic<bool> failed{false};
  std::exception_ptr failure;
  std::mutex failureLock;
  auto scan = [&] {
    std::string piece;
    const uint32_t perPiece = std::max<uint32_t>(1, static_cast<uint32_t>((1u << 20) / len));
    for (uint32_t k; (k = next++) < parts;) {
      // Part k in the scan's direction: records lo..hi.
      const uint32_t j = backward ? parts - 1 - k : k;
      const uint32_t lo = base + j * per, hi = base - 1 + std::min<uint32_t>(n, (j + 1) * per);
      if (lo > hi) continue;
      std::vector<uint32_t>& out = hits[k];
      for (uint32_t done = 0, total = hi - lo + 1; done < total && out.size() < limit;) {
        if (k > stopAfter.load(std::memory_order_relaxed)) break;
        const uint32_t m = std::min(perPiece, total - done);
        const uint32_t first = backward ? hi - done - m + 1 : lo + done;
        piece.resize(static_cast<size_t>(m) * len);
        if (readFully(fd, piece.data(), piece.size(), head + static_cast<uint64_t>(first - 1) * len) < piece.size()) {
          failed = true;
          return;
        }
        for (uint32_t i = 0; i < m && out.size() < limit; ++i) {
          const uint32_t q = backward ? m - 1 - i : i;
          const char* rec = piece.data() + static_cast<size_t>(q) * len;
          if ((showDeleted || rec[0] != '*') && containsText(std::string_view(rec + at, width), needle))
            out.push_back(first + q);
        }
        done += m;
      }
      if (out.size() >= limit) {
        uint32_t s = stopAfter.load();
        while (k < s && !stopAfter.compare_exchange_weak(s, k)) {
        }
      }
    }
  };
  // A failure (memory) stops every thread's walk and is raised once all stopped.
  auto work = [&] {
    try {
      scan();
    } catch (...) {
      std::lock_guard<std::mutex> g(failureLock);
      if (!failure) failure = std::current_exception();
      next = parts;
    }
  };
  {
    JoinedThreads pool;
    for (unsigned t = 1; t < threads && pool.start(work); ++t) {
    }
    work();
  }
  if (failure) std::rethrow_exception(failure);
  if (failed) throw Error("Cannot read table " + table.path() + ": the file ends before its last record");
  std::vector<uint32_t> out;
  for (uint32_t k = 0; k < parts && out.size() < limit; ++k)
    for (uint32_t r : hits[k]) {
      if (out.size() >= limit) break;
      out.push_back(r);
    }
  return out;
}

}  // namespace

void setQuery(Table& table, std::string_view expression) {
  size_t b = expression.find_first_not_of(" \t\r\n");
  if (b == std::string_view::npos) {
    clearQuery(table);
    return;
  }
  auto e = std::make_shared<const Expression>(expression, table.fields(), Expression::Purpose::Query);
  table.setFilter([e](const RecordView& r) { return e->isTrue(r); }, e);
}

void setQuery(Table& table, const Condition& condition) { setQuery(table, condition.text()); }

void setQuery(Table& table, std::function<bool(const RecordView&)> predicate) { table.setFilter(std::move(predicate)); }

void clearQuery(Table& table) { table.setFilter(nullptr); }

uint32_t visibleCount(Table& table) {
  const uint32_t n = table.recCount();
  if (table.showDeleted() && !table.hasFilter()) return n;
  uint32_t count = 0;
  table.scanRecords(1, n, [&](const RecordView& v) {
    if (table.isVisible(v)) ++count;
    return true;
  });
  return count;
}

std::vector<uint32_t> findContaining(Table& table, int field, std::string_view needle, size_t limit, bool backward) {
  if (field < 0 || static_cast<size_t>(field) >= table.fields().size())
    throw Error("Field number " + std::to_string(field) + " does not exist in " + table.path());
  std::vector<uint32_t> out;
  const uint32_t n = table.recCount();
  if (n == 0 || limit == 0 || needle.empty()) return out;
  const size_t at = static_cast<size_t>(field);
  auto scan = [&](uint32_t from, uint32_t to) {
    table.scanRecords(from, to, [&](const RecordView& v) {
      if (containsText(v.raw(at), needle) && table.isVisible(v)) {
        out.push_back(v.recno);
        if (out.size() >= limit) return false;
      }
      return true;
    });
  };
  // A large shared table (the customers while the phone rings): the first
  // records in the scan's direction as they come (a recent caller is found
  // there at once), the rest on several threads. One with a filter,
  // enciphered records or an exclusive append under way in one pass.
  constexpr uint32_t kHead = 2048;
  const unsigned threads = std::min(4u, std::thread::hardware_concurrency());
  if (n < 8 * kHead || threads < 2 || table.hasFilter() || table.isEnciphered() || table.isExclusive()) {
    scan(backward ? n : 1, backward ? 1 : n);
    return out;
  }
  scan(backward ? n : 1, backward ? n - kHead + 1 : kHead);
  if (out.size() >= limit) return out;
  const std::vector<uint32_t> rest =
      findInParts(table, backward ? 1 : kHead + 1, n - kHead, at, needle, limit - out.size(), backward, threads);
  out.insert(out.end(), rest.begin(), rest.end());
  return out;
}

}  // namespace xbase
