#include "RecordBatch.h"

#include <algorithm>
#include <cstring>
#include <exception>
#include <utility>

namespace xbase {

// ---- RecordEdit -------------------------------------------------------------------

int RecordEdit::checked(int field) const {
  if (field < 0 || static_cast<size_t>(field) >= m_fields->size())
    throw Error("Field number " + std::to_string(field) + " does not exist in " + *m_table);
  return field;
}

char* RecordEdit::at(int field) const { return m_data + 1 + (*m_fields)[static_cast<size_t>(checked(field))].offset; }

void RecordEdit::put(int field, const char* bytes) {
  const size_t width = static_cast<size_t>((*m_fields)[static_cast<size_t>(field)].width);
  char* dst = at(field);
  if (std::memcmp(dst, bytes, width) == 0) return;
  std::memcpy(dst, bytes, width);
  m_changed = true;
}

void RecordEdit::replace(int field, std::string_view value) {
  const Field& f = (*m_fields)[static_cast<size_t>(checked(field))];
  std::string bytes(static_cast<size_t>(f.width), ' ');
  encodeField(f, value, bytes.data(), *m_table);
  put(field, bytes.data());
}

void RecordEdit::replace(int field, double value) {
  const Field& f = (*m_fields)[static_cast<size_t>(checked(field))];
  std::string bytes(static_cast<size_t>(f.width), ' ');
  encodeNumber(f, value, bytes.data(), *m_table);
  put(field, bytes.data());
}

void RecordEdit::replaceRaw(int field, std::string_view raw) {
  const Field& f = (*m_fields)[static_cast<size_t>(checked(field))];
  if (f.type == 'M') throw Error("Field " + f.name + " of " + *m_table + " is a memo field");
  std::string bytes(raw.substr(0, static_cast<size_t>(f.width)));
  bytes.resize(static_cast<size_t>(f.width), ' ');
  put(field, bytes.data());
}

// ---- RecordBatch ------------------------------------------------------------------

namespace {
// Runs `release` when the scope ends: the record locks of a range (taken by
// Table::lockRange) go on every way out (DESIGN.md, "Locks"); a table's
// commit level goes back.
template <class F>
class AtScopeEnd {
 public:
  explicit AtScopeEnd(F release) : m_release(std::move(release)) {}
  ~AtScopeEnd() { m_release(); }
  AtScopeEnd(const AtScopeEnd&) = delete;
  AtScopeEnd& operator=(const AtScopeEnd&) = delete;

 private:
  F m_release;
};
}  // namespace

struct RecordBatch::Window {
  const std::vector<uint32_t>& records;
  size_t first, end;  // records[first..end)
  CommitLevel level;  // of this window's commit (the pass's last level for the last window)
  CommitLevel last;   // the pass's last level (a pass that stops ends with it)
};

RecordBatch::RecordBatch(Table& table, BatchLimits limits) : m_table(table), m_limits(limits) {
  m_limits.records = std::max<uint32_t>(1, m_limits.records);
}

uint32_t RecordBatch::run(const std::vector<uint32_t>& records, const std::function<bool(RecordEdit&)>& edit,
                          CommitLevel last) {
  m_accepted = m_batches = m_alone = 0;
  m_lastChanged = 0;
  m_lastFull = false;
  const uint32_t count = m_table.recCount();
  size_t i = 0, n = records.size();
  while (i < n && records[i] == 0) ++i;
  while (n > i && records[n - 1] > count) --n;
  const bool batchable = m_table.batchable();
  const size_t len = static_cast<size_t>(m_table.recordLength());
  const size_t most = std::max<size_t>(1, std::min<size_t>(m_limits.records, m_limits.bytes / len));
  bool going = true;
  while (going && i < n) {
    size_t j = i + 1;
    if (batchable)
      while (j < n && records[j] - records[i] < most) ++j;
    Window w{records, i, j, j == n ? last : CommitLevel::Normal, last};
    going = batchable && j - i > 1 ? batch(w, edit) : oneByOne(w, edit);
    i = j;
  }
  // The pass ends with a commit at `last`, which puts every change of it
  // on the disk (the redo log, or table and index, flushed).
  if (m_lastChanged && last == CommitLevel::Full && !m_lastFull) {
    const uint32_t kept = m_accepted;
    const std::vector<uint32_t> one{m_lastChanged};
    Window w{one, 0, 1, last, last};
    oneByOne(w, [](RecordEdit& r) {
      r.rewrite();
      return true;
    });
    m_accepted = kept;
  }
  return m_accepted;
}

bool RecordBatch::batch(Window& w, const std::function<bool(RecordEdit&)>& edit) {
  const uint32_t from = w.records[w.first], to = w.records[w.end - 1];
  // Another handle holds one of these records: each is taken on its own,
  // waiting for its lock, so one record in use never stops the pass.
  if (!m_table.lockRange(from, to, false)) return oneByOne(w, edit);
  const bool going = editRange(w, w.first, w.end, from, to, edit);
  if (!m_changed.empty()) ++m_batches;
  return going;
}

bool RecordBatch::oneByOne(Window& w, const std::function<bool(RecordEdit&)>& edit) {
  const bool batchable = m_table.batchable();
  for (size_t k = w.first; k < w.end; ++k) {
    const uint32_t r = w.records[k];
    const CommitLevel level = k + 1 == w.end ? w.level : CommitLevel::Normal;
    bool going;
    if (batchable) {
      m_table.lockRange(r, r, true);
      Window one{w.records, k, k + 1, level, w.last};
      going = editRange(one, k, k + 1, r, r, edit);
      if (!m_changed.empty()) ++m_alone;
    } else {
      going = viaTable(r, edit, level);
    }
    if (!going) return false;
  }
  return true;
}

bool RecordBatch::editRange(Window& w, size_t first, size_t end, uint32_t from, uint32_t to,
                            const std::function<bool(RecordEdit&)>& edit) {
  const size_t len = static_cast<size_t>(m_table.recordLength());
  m_changed.clear();
  bool going = true;
  std::exception_ptr failure;
  {
    // The caller took the range's locks; every way out of here lets them go.
    AtScopeEnd held([&] { m_table.unlockRange(from, to); });
    m_table.readRange(from, to, m_before);
    m_after = m_before;
    for (size_t k = first; k < end; ++k) {
      const uint32_t r = w.records[k];
      const size_t at = static_cast<size_t>(r - from) * len;
      RecordEdit e(m_table.fields(), m_table.path(), m_after.data() + at, r);
      bool ok = false;
      try {
        ok = edit(e);
      } catch (...) {
        failure = std::current_exception();
      }
      if (!ok) {
        std::memcpy(m_after.data() + at, m_before.data() + at, len);
        going = false;
        break;
      }
      ++m_accepted;
      if (e.changed()) m_changed.push_back(r);
    }
    // A pass that stops here ends with this commit.
    const CommitLevel level = going ? w.level : w.last;
    if (!m_changed.empty()) {
      m_table.writeRange(from, to, m_before, m_after, m_changed, level);
      m_lastChanged = m_changed.back();
      m_lastFull = level == CommitLevel::Full;
    }
  }
  if (failure) std::rethrow_exception(failure);
  return going;
}

bool RecordBatch::viaTable(uint32_t r, const std::function<bool(RecordEdit&)>& edit, CommitLevel level) {
  Table& t = m_table;
  t.goTo(r);
  if (t.eof()) return true;
  // Every way out lets the record go (an edit a failed commit left pending
  // is dropped, not tried again) with the table at its own commit level.
  Table::RecordLock held(t, r);
  const CommitLevel kept = t.commitLevel();
  AtScopeEnd levelBack([&] { t.setCommitLevel(kept); });
  const size_t len = static_cast<size_t>(t.recordLength());
  m_before.assign(t.current().data, len);
  m_after = m_before;
  RecordEdit e(t.fields(), t.path(), m_after.data(), r);
  bool ok = false;
  std::exception_ptr failure;
  try {
    ok = edit(e);
  } catch (...) {
    failure = std::current_exception();
  }
  if (ok) {
    ++m_accepted;
    bool any = false;
    const std::vector<Field>& fields = t.fields();
    for (size_t i = 0; i < fields.size(); ++i) {
      const size_t at = static_cast<size_t>(1 + fields[i].offset), width = static_cast<size_t>(fields[i].width);
      if (std::memcmp(m_after.data() + at, m_before.data() + at, width) == 0) continue;
      t.replaceRaw(static_cast<int>(i), std::string_view(m_after.data() + at, width));
      any = true;
    }
    if (!any && e.forced() && !fields.empty()) {
      t.replaceRaw(0, std::string_view(m_before.data() + 1 + fields[0].offset, static_cast<size_t>(fields[0].width)));
      any = true;
    }
    if (any) {
      t.setCommitLevel(level);
      t.commit();
      m_lastChanged = r;
      m_lastFull = level == CommitLevel::Full;
      ++m_alone;
    }
  }
  if (failure) std::rethrow_exception(failure);
  return ok;
}

}  // namespace xbase
