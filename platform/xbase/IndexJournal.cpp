// The changes of an index: its roll-back journal around the redo log, and the
// pieces it hands to the log (DESIGN.md, "The index journal", "The redo log").
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <optional>
#include <sys/uio.h>
#include <unistd.h>

#include "FileIo.h"
#include "IndexImpl.h"
#include "Invariant.h"

namespace xbase {

uint32_t Index::Impl::journalSum(const std::string& j) {
  // Every byte, the page images too (J4): a writer killed inside the
  // journal's write leaves the new journal's first bytes over the old
  // one's, whose pages carry good checksums of their own.
  return nsx::checksum(j.data() + kJournalSummedFrom, j.size() - kJournalSummedFrom);
}

void Index::Impl::openJournal(bool create) {
  if (jfd >= 0) return;
  if (jpath.empty()) jpath = journalPathFor(path);
  int flags = readOnly ? O_RDONLY : (O_RDWR | (create ? O_CREAT : 0));
  jfd = ::open(jpath.c_str(), flags | O_CLOEXEC, 0666);
}

bool Index::Impl::journalLive() {
  openJournal(false);
  if (jfd < 0) return false;
  char m[8];
  return readFully(jfd, m, 8, 0) == 8 &&
         (std::memcmp(m, kJournalMagic, 8) == 0 || std::memcmp(m, kJournalMagicPagesUnsummed, 8) == 0);
}

void Index::Impl::spendJournal() {
  static const char zero[8] = {};
  if (jfd >= 0 && !readOnly) writeFully(jfd, zero, sizeof zero, 0, "index file " + jpath);
}

void Index::Impl::discardJournal() {
  openJournal(false);
  if (jfd >= 0 && !readOnly) spendJournal();
  journalWritten = false;
}

void Index::Impl::writeJournal(CommitLevel level) {
  if (journalWritten || !writing || buffered()) return;
  openJournal(true);
  if (jfd < 0) throw Error("Cannot write the journal " + jpath + " of index " + path + ": " + std::strerror(errno));
  std::string j(kJournalHead, '\0');
  std::memcpy(j.data(), kJournalMagic, 8);
  nsx::set32(j.data() + kJournalRecnoAt, noteRecno);
  nsx::set32(j.data() + kJournalRecordLenAt, static_cast<uint32_t>(noteBefore.size()));
  nsx::set32(j.data() + kJournalHeaderLenAt, static_cast<uint32_t>(headerBefore.size()));
  nsx::set32(j.data() + kJournalPagesAt, static_cast<uint32_t>(beforePages.size()));
  j.reserve(kJournalHead + headerBefore.size() + beforePages.size() * kJournalPageEntry + noteBefore.size());
  j += headerBefore;
  for (auto& [no, bytes] : beforePages) {
    char n[4];
    nsx::set32(n, no);
    j.append(n, 4);
    j += bytes;
  }
  j += noteBefore;
  nsx::set32(j.data() + kJournalTotalAt, static_cast<uint32_t>(j.size()));
  nsx::set32(j.data() + kJournalSumAt, journalSum(j));
  writeFully(jfd, j.data(), j.size(), 0, "index file " + jpath);
  if (level == CommitLevel::Full) flushFile(jfd, jpath);
  journalWritten = true;
  indexStep(IndexStep::RecordWritten, path);
}

void Index::Impl::recover() {
  if (!journalLive()) return;
  if (readOnly) damaged("an update was cut short; it is mended when the table is next opened for writing");
  const int64_t size = fileEnd(jfd);
  if (size < 0) return;
  char h[kJournalHead];
  readFully(jfd, h, sizeof h, 0);
  notWhole.clear();
  if (std::memcmp(h, kJournalMagicPagesUnsummed, 8) == 0) {
    // Its pages cannot be told from older ones: nothing of it is applied
    // and the index is not trusted again.
    spendJournal();
    header.flags |= nsx::kFlagDamaged;
    writeHeader();
    cache.clear();
    ++epoch;
    notWhole = "an update was cut short and its journal is of an older kind that cannot be checked";
    if (!opening)
      reportRepair(Repair{table.path(),
                          path,
                          "Index " + path + " of table " + table.path() + ": " + notWhole +
                              "; the index is rebuilt when the table is next opened while nobody "
                              "else uses it",
                          {},
                          RepairKind::IndexRolledBack});
    return;
  }
  const uint32_t total = nsx::get32(h + kJournalTotalAt);
  const uint32_t recno = nsx::get32(h + kJournalRecnoAt), beforeLen = nsx::get32(h + kJournalRecordLenAt),
                 headLen = nsx::get32(h + kJournalHeaderLenAt), pages = nsx::get32(h + kJournalPagesAt);
  std::string j;
  bool ok =
      total >= kJournalHead && total <= static_cast<uint64_t>(size) && headLen >= nsx::kHeaderFixed &&
      headLen <= nsx::kHeaderSize &&
      static_cast<uint64_t>(kJournalHead) + headLen + static_cast<uint64_t>(pages) * kJournalPageEntry + beforeLen ==
          total;
  if (ok) {
    j.resize(total);
    ok = readFully(jfd, j.data(), total, 0) == total && journalSum(j) == nsx::get32(h + kJournalSumAt);
    std::string why;
    for (uint32_t i = 0; ok && i < pages; ++i) {
      const char* pg = j.data() + kJournalHead + headLen + static_cast<size_t>(i) * kJournalPageEntry + 4;
      ok = nsx::checkPage(pg, 0xFFFFFFFFu, why);
    }
  }
  if (ok) {
    // Only the index this journal was written for: its generation is the
    // one the journal found, or one more when the header was written.
    char disk[nsx::kHeaderFixed];
    if (readFully(fd, disk, sizeof disk, 0) == sizeof disk && nsx::hasHeaderMagic(disk)) {
      uint32_t was = nsx::get32(j.data() + kJournalHead + nsx::kHeaderGenerationAt),
               now = nsx::get32(disk + nsx::kHeaderGenerationAt);
      if (now != was && now != was + 1) ok = false;
    }
  }
  if (!ok) {
    // Cut short while it was written: the writer had not touched the
    // index yet.
    spendJournal();
    return;
  }
  XB_INVARIANT(journalSum(j) == nsx::get32(j.data() + kJournalSumAt),
               "J4 (a journal is applied only when every byte of it is its writer's)");
  if constexpr (kInvariantsChecked) {
    char disk[nsx::kHeaderFixed];
    if (readFully(fd, disk, sizeof disk, 0) == sizeof disk && nsx::hasHeaderMagic(disk)) {
      const uint32_t was = nsx::get32(j.data() + kJournalHead + nsx::kHeaderGenerationAt),
                     now = nsx::get32(disk + nsx::kHeaderGenerationAt);
      XB_INVARIANT(now == was || now == was + 1, "J3 (a journal is applied only to the index it was written for)");
    }
  }
  size_t at = kJournalHead;
  writeFully(fd, j.data() + at, headLen, 0, "index file " + path);
  at += headLen;
  for (uint32_t i = 0; i < pages; ++i) {
    uint32_t no = nsx::get32(j.data() + at);
    writeFully(fd, j.data() + at + 4, nsx::kPageSize, static_cast<uint64_t>(no) * nsx::kPageSize, "index file " + path);
    at += kJournalPageEntry;
  }
  std::string before = j.substr(at, beforeLen);
  std::string bytes(nsx::kHeaderSize, '\0');
  bytes.resize(readFully(fd, bytes.data(), bytes.size(), 0));
  nsx::Header fresh;
  std::string why;
  cache.clear();
  ++epoch;
  if (!nsx::parseHeader(bytes, fileSize(), fresh, why) || fresh.tags.size() != exprs.size()) {
    spendJournal();
    damaged(why.empty() ? "its tags changed while it was open" : why);
  }
  header = std::move(fresh);
  writing = true;
  pagesAtBegin = header.pageCount;
  beforePages.clear();
  try {
    // Counted without making a new record this table may have waiting
    // (a reader's roll-back runs in the middle of anything).
    const uint32_t n = table.recCountWithoutPending();
    if (recno >= 1 && recno <= n && table.readRecord(recno, rec)) {
      for (int t = 1; t <= static_cast<int>(header.tags.size()); ++t) {
        entryOf(t, rec, recno, e2);
        if (!before.empty()) {
          entryOf(t, before, recno, e1);
          if (e1 == e2) continue;
          if (!tree(t).erase(e1.data())) header.flags |= nsx::kFlagDamaged;
        }
        tree(t).insert(e2.data());
      }
    }
    header.dbfCount = n;
    header.dbfCounter = table.keyCounter();
    ++header.generation;
    // The last number may be this writer's own new record, not written yet.
    proveWhole(n >= 1 && !table.readRecord(n, rec) ? n - 1 : n);
    writeDirty();
    writeHeader();
    flushFile(fd, path);
  } catch (...) {
    writing = false;
    beforePages.clear();
    cache.clear();
    ++epoch;
    throw;
  }
  writing = false;
  beforePages.clear();
  spendJournal();
  // The opener rebuilds an index it could not prove whole and says so.
  if (opening && !notWhole.empty()) return;
  std::string what = "Index " + path + " of table " + table.path() +
                     ": an update that was cut short (a program stopped while it saved) was rolled back and "
                     "record " +
                     std::to_string(recno) + " filed again from the table";
  if (!notWhole.empty())
    what += ", but the index could not be made whole (" + notWhole +
            "); it is rebuilt when the table is next opened while nobody else uses it";
  reportRepair(Repair{table.path(), path, what, {}, RepairKind::IndexRolledBack});
}

void Index::Impl::proveWhole(uint32_t records) {
  for (int t = 1; t <= static_cast<int>(header.tags.size()); ++t) {
    const uint64_t keys = tree(t).entryCount();
    if (keys == records) continue;
    header.flags |= nsx::kFlagDamaged;
    notWhole = "tag " + header.tags[static_cast<size_t>(t - 1)].name + " holds " + std::to_string(keys) + " keys for " +
               std::to_string(records) + " records";
    return;
  }
}

void Index::Impl::recoverForReader() {
  if (readOnly) damaged("an update was cut short; it is mended when the table is next opened for writing");
  Table::HeaderLock header(table);
  IndexLock index(this, true);
  recover();
}

void Index::Impl::beginChange() {
  if (writing) return;
  if (readOnly) throw Error("Index file " + path + " is read-only");
  trim();
  std::optional<IndexLock> lock;
  if (!exclusive()) lock.emplace(this, true);
  // A journal is written only around the table's redo log: once this
  // index found none (or rolled it back) in a span of the log, there is
  // none until the span ends (DESIGN.md, "Around the log").
  const uint32_t span = table.redoSpan();
  if (!span || span != journalFreeSpan) {
    recover();
    journalFreeSpan = span;
  }
  if (!exclusive()) refresh();
  if (lock) lock->keep();  // held until the change ends
  writing = true;
  ++epoch;
  pagesAtBegin = header.pageCount;
  beforePages.clear();
  {
    // The header as the file holds it (with the update mark of pages
    // that are still in memory).
    nsx::Header onDisk = header;
    if (diskUpdating) onDisk.flags |= nsx::kFlagUpdating;
    headerBefore = nsx::buildHeader(onDisk, true);
  }
  noteRecno = 0;
  noteBefore.clear();
  journalWritten = false;
  // The table counts this change once it is written: anything else means
  // it was changed by someone who did not keep this index.
  if (header.dbfCounter != table.keyCounter()) header.flags |= nsx::kFlagDamaged;
}

void Index::Impl::note(uint32_t recno, std::string_view before) {
  if (noteRecno) return;  // the append of this change already said it
  noteRecno = recno;
  noteBefore.assign(before);
}

void Index::Impl::endChange(CommitLevel level) {
  if (!writing) return;
  if (logged) {
    // The table's log wrote the pages and the header.
    for (uint32_t no : dirtyList) {
      auto it = cache.find(no);
      if (it != cache.end()) it->second.dirty = false;
    }
    dirtyList.clear();
    logged = false;
    journalWritten = false;
    diskUpdating = false;
    headerPending = false;
    writing = false;
    beforePages.clear();
    unlockIndex();
    return;
  }
  try {
    header.dbfCount = table.recCount();
    header.dbfCounter = table.keyCounter();
    ++header.generation;
    if (buffered()) {
      headerPending = true;
      writing = false;
      beforePages.clear();
      return;
    }
    writeJournal(level);
    XB_INVARIANT(journalWritten, "J1 (the journal is whole before the index changes)");
    writeDirty();
    writeHeader();
    diskUpdating = false;
    headerPending = false;
    if (level == CommitLevel::Full) flushFile(fd, path);
    indexStep(IndexStep::AllWritten, path);
    if constexpr (kInvariantsChecked)
      for (const auto& [no, page] : cache)
        XB_INVARIANT(!page.dirty, "J2 (the journal is spent only after the pages and the header)");
    spendJournal();
    journalWritten = false;
  } catch (...) {
    abandonChange();
    throw;
  }
  writing = false;
  beforePages.clear();
  unlockIndex();
}

void Index::Impl::abandonChange() {
  logged = false;
  beforePages.clear();
  dirtyList.clear();
  journalWritten = false;
  for (auto it = cache.begin(); it != cache.end();) {
    if (it->second.dirty)
      it = cache.erase(it);
    else
      ++it;
  }
  std::string bytes(nsx::kHeaderSize, '\0');
  if (readFully(fd, bytes.data(), bytes.size(), 0) == bytes.size()) {
    nsx::Header h;
    std::string why;
    if (nsx::parseHeader(bytes, fileSize(), h, why)) header = std::move(h);
  }
  cache.clear();
  ++epoch;
  writing = false;
  unlockIndex();
}

void Index::Impl::collect(LogEntry& e) {
  if (!writing || buffered()) return;
  header.dbfCount = table.recCount();
  header.dbfCounter = table.keyCounter();
  ++header.generation;
  // Each piece is the range of bytes that changed (pages keep their
  // 24-byte head whole): after-images of byte ranges, replayed in order.
  std::string busy = headerBefore;
  nsx::set32(busy.data() + nsx::kHeaderFlagsAt, nsx::get32(busy.data() + nsx::kHeaderFlagsAt) | nsx::kFlagUpdating);
  nsx::set32(busy.data() + nsx::kHeaderChecksumAt, 0);
  nsx::set32(busy.data() + nsx::kHeaderChecksumAt, nsx::checksum(busy.data(), busy.size()));
  e.addChanged(LogEntry::kIndex, 0, headerBefore.data(), busy.data(), busy.size(), nsx::kHeaderFlagsAt, 12);
  forEachDirtyPage(dirtyList, [&](uint32_t no, Page& page) {
    const char* pg = page.buf.get();
    const uint64_t at = static_cast<uint64_t>(no) * nsx::kPageSize;
    auto before = beforePages.find(no);
    if (before == beforePages.end()) {
      e.add(LogEntry::kIndex, at, pg, nsx::kPageSize);
    } else {
      // The file gets the whole page (pages next to each other in one
      // write), the log its head and the bytes that changed.
      e.addWhole(LogEntry::kIndex, at, before->second.data(), pg, nsx::kPageSize, nsx::kPageHeader);
    }
  });
  std::string h = nsx::buildHeader(header, true);
  if (h.size() == headerBefore.size())
    e.addChanged(LogEntry::kIndex, 0, headerBefore.data(), h.data(), h.size(), nsx::kHeaderGenerationAt, 16);
  else
    e.add(LogEntry::kIndex, 0, h.data(), h.size());
  logged = true;
}

bool Index::Impl::moves(std::string_view before, std::string_view after) {
  for (int t = 1; t <= static_cast<int>(header.tags.size()); ++t) {
    // A key is made of its fields only: alike there, it stays.
    bool alike = true;
    const std::vector<Field>& fields = table.fields();
    for (int i : exprs[static_cast<size_t>(t - 1)].fieldsUsed()) {
      const size_t at = i < 0 ? 0 : static_cast<size_t>(1 + fields[static_cast<size_t>(i)].offset);
      const size_t n = i < 0 ? 1 : static_cast<size_t>(fields[static_cast<size_t>(i)].width);
      if (std::memcmp(before.data() + at, after.data() + at, n) != 0) {
        alike = false;
        break;
      }
    }
    if (alike) continue;
    entryOf(t, before, 0, e1);
    entryOf(t, after, 0, e2);
    if (e1 != e2) return true;
  }
  return false;
}

bool Index::Impl::markedUpdating() {
  char h[nsx::kHeaderFixed];
  return !exclusive() && readHead(h) && nsx::hasHeaderMagic(h) &&
         (nsx::get32(h + nsx::kHeaderFlagsAt) & nsx::kFlagUpdating) != 0;
}

// ---- the change hook -------------------------------------------------------------

void Index::insertRecord(uint32_t recno, std::string_view record, bool leavesSoon) {
  if (!isOpen()) return;
  d->change([&] {
    d->note(recno, {});
    for (int t = 1; t <= tagCount(); ++t) {
      d->entryOf(t, record, recno, d->e1);
      d->tree(t).insert(d->e1.data(), leavesSoon);
    }
  });
}

// The keys of a new blank record are moved by its first commit.
void Index::recordAppended(uint32_t recno, std::string_view record) { insertRecord(recno, record, true); }

// Written whole by one commit: its keys go in once, where they belong.
void Index::recordWritten(uint32_t recno, std::string_view, std::string_view record) {
  insertRecord(recno, record, false);
}

void Index::recordChanged(uint32_t recno, std::string_view before, std::string_view after) {
  if (!isOpen()) return;
  d->change([&] {
    d->note(recno, before);
    for (int t = 1; t <= tagCount(); ++t) {
      d->entryOf(t, before, recno, d->e1);
      d->entryOf(t, after, recno, d->e2);
      if (d->e1 == d->e2) continue;
      nsx::Tree tree = d->tree(t);
      if (!tree.erase(d->e1.data())) d->header.flags |= nsx::kFlagDamaged;  // was not kept right
      tree.insert(d->e2.data());
    }
  });
}

void Index::tableZapped() {
  if (!isOpen()) return;
  rebuild();
}

void Index::tablePacked() {
  if (!isOpen()) return;
  rebuild();
}

void Index::prepareWrite(CommitLevel level) {
  if (!isOpen() || !d->writing) return;
  try {
    d->writeJournal(level);
  } catch (...) {
    d->abandonChange();
    throw;
  }
  // What the table writes next comes after the journal.
  XB_INVARIANT(d->buffered() || d->journalWritten, "J1 (the journal is whole before the table changes)");
}

void Index::flushed(CommitLevel level) {
  if (!isOpen()) return;
  d->endChange(level);
}

void Index::changeFailed() {
  if (isOpen() && d->writing) d->abandonChange();
}

void Index::tableClosing() { close(); }

bool Index::keysMoved(std::string_view before, std::string_view after) {
  if (!isOpen()) return true;
  return d->moves(before, after);
}

bool Index::logsWrites(std::string& file) {
  if (!isOpen() || d->readOnly || m_table.isExclusive()) return false;
  file = m_path;
  return true;
}

void Index::collectWrites(LogEntry& entry) {
  if (!isOpen()) return;
  try {
    d->collect(entry);
  } catch (...) {
    d->abandonChange();
    throw;
  }
}

}  // namespace xbase
