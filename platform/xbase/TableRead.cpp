// The read path of a table: navigation, read-ahead in record and index order,
// the hidden-record set, filters (DESIGN.md, "Reading").
#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unistd.h>

#include "FileIo.h"
#include "Lock.h"
#include "TableImpl.h"

namespace xbase {

// The bytes come from the first of these that has record r: the blank of a pending append, the
// cache, the index-order batch, the file. The pointer leads into scratch, cache or ahead.bytes,
// all of which are filled again by later reads, so it must be used or copied before the next one.
const char* Table::Impl::peekStored(uint32_t r) {
  if (r == 0) return nullptr;
  if (bulkRecords) writeBulk();  // gathered appends are read from the file
  // The count held here may be older than the file's, so the header is read once more before a
  // record is said not to exist.
  if (r > count) {
    reloadHeader();
    if (r > count) return nullptr;
  }
  const size_t len = static_cast<size_t>(recLen());
  if (pendingAppend && r == pendingAppend) {
    // The pending append has no bytes in the file yet. Its blank is enciphered here so that a
    // caller can decipher it like a stored record.
    scratch = blank;
    if (cipher) cipher->encrypt(r, scratch.data() + 1, scratch.size() - 1);
    return scratch.data();
  }
  if (!(r >= cacheFirst && r < cacheFirst + cacheN)) {
    if (const char* held = fromAhead(r)) return held;
    uint32_t lastOnDisk = pendingAppend ? pendingAppend - 1 : count;
    if (r > lastOnDisk) return nullptr;
    // Read ahead only when walking record by record (physical order),
    // forwards or backwards; an index order jumps about and reads single
    // records. Blocks grow from 64 KB to 512 KB as a walk goes on.
    const bool forward = cacheN > 0 && r == cacheFirst + cacheN;
    const bool backward = cacheN > 0 && r + 1 == cacheFirst;
    cacheRun = (forward || backward) ? std::min<uint32_t>(cacheRun + 1, 3) : 0;
    // With 200-byte records, the first read next to the cache (cacheRun 1) takes 131072 / 200 =
    // 655 records, and from the third on (cacheRun 3) 524288 / 200 = 2621. A jump sets cacheRun
    // back to 0 and reads one record whatever the block size.
    const uint32_t block = std::max<uint32_t>(1, static_cast<uint32_t>((65536u << cacheRun) / len));
    uint32_t first = r, want = 1;
    if (forward) {
      want = std::min<uint32_t>(block, lastOnDisk - r + 1);
    } else if (backward) {
      want = std::min<uint32_t>(block, r);
      // Going backwards the block ends at r: for r = 1000 and 655 wanted it starts at 346. As want
      // is at most r, it cannot start before record 1.
      first = r - want + 1;
    }
    cache.resize(static_cast<size_t>(want) * len);
    size_t got = readFully(fd, cache.data(), cache.size(), offsetOf(first));
    uint32_t whole = static_cast<uint32_t>(got / len);
    // The file may hold fewer whole records than asked for. What was read is of use only if it
    // reaches r, which is the last record of a backward block; otherwise the half-filled cache is
    // dropped.
    if (whole == 0 || first + whole <= r) {
      dropCache();
      return nullptr;
    }
    cacheFirst = first;
    cacheN = whole;
  }
  return cache.data() + static_cast<size_t>(r - cacheFirst) * len;
}

// Without a cipher this is a pointer into the read-ahead itself; with one, the record is
// deciphered in scratch. The read-ahead has to stay enciphered, or a second look at the same
// record would decipher it twice. The mark byte in front is stored plain, hence the + 1.
const char* Table::Impl::peekPlain(uint32_t r) {
  if (pendingAppend && r == pendingAppend) return blank.data();
  const char* p = peekStored(r);
  if (!p || !cipher) return p;
  if (p != scratch.data()) scratch.assign(p, static_cast<size_t>(recLen()));
  cipher->decrypt(r, scratch.data() + 1, scratch.size() - 1);
  return scratch.data();
}

// The marks hold for one state of the table, so the counter is noted before the scan and compared
// after it. If it moved, or the scan threw, vis.built stays false and the walk goes on judging
// records one by one.
void Table::Impl::buildSet() {
  dropSet();
  reloadHeader();
  const uint32_t c = counter, n = count;
  // Record numbers start at 1, so slot 0 is unused and the vector has n + 1 places.
  vis.hidden.assign(static_cast<size_t>(n) + 1, 0);
  self->scanRecords(1, n, [&](const RecordView& r) {
    vis.hidden[r.recno] = !visibleAt(r.data, r.recno);
    return true;
  });
  reloadHeader();
  if (counter != c) return;  // changed while it was read
  vis.counter = c;
  vis.count = n;
  vis.built = true;
}

void Table::Impl::prefetch(RecordOrder* o, uint32_t r, bool forward) {
  if ((r >= cacheFirst && r < cacheFirst + cacheN) || fromAhead(r)) return;
  // After a turn the old direction's run says little about the new one, so the batches start small
  // again.
  if (forward != aheadForward) {
    aheadForward = forward;
    aheadRun = std::min<uint32_t>(aheadRun, 1);
  }
  if (aheadRun++ == 0) return;
  writeBulk();
  // aheadRun was just raised, so the first batch of a walk sees 2 and asks for 4 << 2 = 16
  // records, the next for 32, and later ones for 64, the limit of kAheadMax.
  const uint32_t want = std::min<uint32_t>(kAheadMax, 4u << std::min<uint32_t>(aheadRun, 5));
  // Count and counter are brought up to date before any byte of the batch is read; the counter
  // stamps the batch below, and fromAhead refuses it once the counter has moved.
  reloadHeader();
  aheadIds.resize(want);
  aheadIds[0] = r;
  size_t n = 1;
  // Kept aside so that a readRecord made while the order looks ahead leaves no trace in justRead.
  const uint32_t keepJustRead = justRead;
  try {
    n += o->upcoming(r, forward, aheadIds.data() + 1, want - 1);
  } catch (const Error&) {
    // Only a hint: the step itself meets (and reports) what went wrong.
  }
  justRead = keepJustRead;
  const uint32_t lastOnDisk = pendingAppend ? pendingAppend - 1 : count;
  aheadIds.resize(n);
  std::erase_if(aheadIds, [&](uint32_t id) { return id == 0 || id > lastOnDisk || hiddenByMarks(id); });
  std::sort(aheadIds.begin(), aheadIds.end());
  // Strictly ascending numbers are needed twice: to join neighbours into pieces below, and for the
  // binary search in fromAhead.
  aheadIds.erase(std::unique(aheadIds.begin(), aheadIds.end()), aheadIds.end());
  // A single record gains nothing from a batch; peekStored reads it alone.
  if (aheadIds.size() < 2) return;
  const size_t len = static_cast<size_t>(recLen());
  // Emptied before the buffer is written over, so that a read that throws leaves no record numbers
  // standing for the wrong bytes.
  ahead.recs.clear();
  ahead.bytes.resize(aheadIds.size() * len);
  aheadPieces.clear();
  // Each run of neighbouring numbers becomes one piece: 5, 6, 7, 20, 21 give a piece of three
  // records at slot 0 and one of two at slot 3.
  for (size_t i = 0; i < aheadIds.size();) {
    size_t j = i + 1;
    while (j < aheadIds.size() && aheadIds[j] == aheadIds[j - 1] + 1) ++j;
    ReadPiece piece;
    piece.at = offsetOf(aheadIds[i]);
    piece.into = ahead.bytes.data() + i * len;
    piece.len = static_cast<uint32_t>((j - i) * len);
    aheadPieces.push_back(piece);
    i = j;
  }
  readPieces(fd, aheadPieces.data(), aheadPieces.size());
  // Only records read whole are held; the rest is read alone if wanted.
  size_t at = 0, keep = 0;
  // Closes the gaps that short reads left, so that slot k of the bytes belongs to number k again.
  // If only 5 and 6 of the piece 5 to 7 came whole, 20 moves from slot 3 to slot 2 and 21 from
  // slot 4 to slot 3.
  for (const ReadPiece& piece : aheadPieces) {
    const size_t records = piece.len / len, whole = piece.got / len;
    for (size_t k = 0; k < records; ++k, ++at) {
      if (k >= whole) continue;
      if (keep != at) {
        aheadIds[keep] = aheadIds[at];
        std::memmove(ahead.bytes.data() + keep * len, ahead.bytes.data() + at * len, len);
      }
      ++keep;
    }
  }
  aheadIds.resize(keep);
  // A swap lets both vectors keep their memory for the next batch.
  ahead.recs.swap(aheadIds);
  ahead.counter = counter;
}

void Table::Impl::freshWalk() {
  if (exclusive || headMap.local())
    reloadHeader();
  else
    dropCache();
}

// Lands on the first visible record, r itself included, and leaves recno and rec as they were when
// there is none; the callers then decide between end and beginning of file.
bool Table::Impl::walk(uint32_t r, bool forward) {
  RecordOrder* o = order ? order.get() : physical.get();
  justRead = 0;
  const size_t len = static_cast<size_t>(recLen());
  while (r != 0) {
    if (vis.built) {
      // Looked at before every step taken on the marks: once the counter has moved, a record
      // marked hidden may have become visible, so the marks go and this record is judged by its
      // bytes.
      reloadHeader();
      if (counter != vis.counter) {
        dropSet();
      } else if (r <= vis.count && vis.hidden[r]) {
        r = forward ? o->next(r) : o->prev(r);
        continue;
      }
    }
    if (order) prefetch(o, r, forward);
    // A record that cannot be had (nullptr) is passed over like a hidden one, and the walk goes on
    // from its number.
    const char* p = peekPlain(r);
    if (p && visibleAt(p, r)) {
      // The deciphered record already lies in a buffer of this object, so swapping saves the copy.
      // Bytes in the read-ahead must stay there and are copied.
      if (p == scratch.data())
        rec.swap(scratch);
      else
        rec.assign(p, len);
      land(r);
      return true;
    }
    // The test is for equality, so the marks are built at most once until newWalk() sets
    // passedOver back, even if a change of the table drops them early. It counts over several
    // skips, since those do not start a new walk.
    if (order && filter && !vis.built && ++passedOver == kSetAfter) buildSet();
    r = forward ? o->next(r) : o->prev(r);
  }
  dropSet();
  return false;
}

uint32_t Table::recNo() const {
  return d->recno;  // 0 while a new record waits for its number
}

bool Table::eof() const { return d->atEof; }

bool Table::bof() const { return d->atBof; }

// Pending edits are committed before the position is given up. When no record is visible, both eof
// and bof are set.
void Table::goTop() {
  d->ensureOpen();
  d->settle();
  d->newWalk();
  d->freshWalk();
  d->atBof = false;
  if (!d->walk(d->ord()->first(), true)) {
    d->setEof();
    d->atBof = true;
  }
}

void Table::goBottom() {
  d->ensureOpen();
  d->settle();
  d->newWalk();
  d->freshWalk();
  d->atBof = false;
  if (!d->walk(d->ord()->last(), false)) {
    d->setEof();
    d->atBof = true;
  }
}

void Table::skip(long n) {
  d->ensureOpen();
  d->settle();
  // Skipping by nothing reads the current record again, so it shows what others have written.
  if (n == 0) {
    refresh();
    return;
  }
  if (n > 0) {
    d->atBof = false;
    for (long i = 0; i < n && !d->atEof; ++i) {
      if (!d->walk(d->ord()->next(d->recno), true)) d->setEof();
    }
    return;
  }
  for (long i = 0; i < -n; ++i) {
    // From the end of file the step onto the last visible record counts as one: with ten visible
    // records, skip(-2) from there lands on the ninth.
    if (d->atEof) {
      d->atBof = false;
      if (!d->walk(d->ord()->last(), false)) {
        d->setEof();
        d->atBof = true;
        return;
      }
      continue;
    }
    if (!d->walk(d->ord()->prev(d->recno), false)) {
      d->atBof = true;
      // Stay on the first visible record, as dBASE does.
      d->readPlain(d->recno, d->rec);
      return;
    }
    d->atBof = false;
  }
}

// Neither the filter nor the deleted-record rule is asked here: a hidden record can be made
// current by its number. A number that does not exist gives the end of file.
void Table::goTo(uint32_t r) {
  d->ensureOpen();
  d->settle();
  // A record readRecord() has just read (a seek looks at it before it
  // lands there) is not read a second time, unless the table changed since.
  const bool justRead = r != 0 && d->justRead == r && r >= d->cacheFirst && r < d->cacheFirst + d->cacheN;
  d->newWalk();
  d->justRead = 0;
  // Any other record is read from the file anew, so that bytes read ahead earlier do not hide
  // another process's write.
  if (!justRead) d->dropCache();
  d->reloadHeader();
  d->atBof = false;
  if (r == 0 || !d->readPlain(r, d->rec)) {
    d->setEof();
    return;
  }
  d->recno = r;
  d->atEof = false;
  d->isDirty = false;
  d->pendingMemo.clear();
}

// Edits not yet committed are thrown away. Only a new record that is still to be written is
// committed, as a blank.
void Table::refresh() {
  d->ensureOpen();
  if (d->deferred || (d->pendingAppend && d->recno == d->pendingAppend && !d->atEof)) {
    // The appended record exists: it is written blank.
    d->rec = d->blank;
    d->pendingMemo.clear();
    commit();
    return;
  }
  d->dropCache();
  d->isDirty = false;
  d->pendingMemo.clear();
  if (d->atEof) {
    // The end-of-file position is count + 1, so it needs the count as it is now, with the records
    // others appended.
    d->reloadHeader();
    d->setEof();
    return;
  }
  if (!d->readPlain(d->recno, d->rec)) d->setEof();
}

// An empty pointer goes back to record order. The current record stays; the next skip goes on from
// it in the new order.
void Table::setOrder(std::shared_ptr<RecordOrder> order) {
  d->order = std::move(order);
  d->newWalk();
}

RecordOrder* Table::order() const { return d->order ? d->order.get() : d->physical.get(); }

void Table::setFilter(std::function<bool(const RecordView&)> visible) { setFilter(std::move(visible), nullptr); }

// An empty function removes the filter, and the condition with it, so a condition never stands
// without its filter. The current record stays even if the new filter would hide it; newWalk()
// drops the marks made under the old one.
void Table::setFilter(std::function<bool(const RecordView&)> visible, std::shared_ptr<const Expression> condition) {
  d->filter = std::move(visible);
  d->condition = d->filter ? std::move(condition) : nullptr;
  ++d->filterSerial;
  d->newWalk();
}

const Expression* Table::filterCondition() const { return d->condition.get(); }

uint32_t Table::filterSerial() const { return d->filterSerial; }

bool Table::hasFilter() const { return static_cast<bool>(d->filter); }

const std::function<bool(const RecordView&)>& Table::filter() const { return d->filter; }

void Table::setShowDeleted(bool show) {
  d->showDeleted = show;
  d->newWalk();
}

bool Table::showDeleted() const { return d->showDeleted; }

bool Table::isVisible(const RecordView& r) const {
  if (!d->showDeleted && r.deleted()) return false;
  return !d->filter || d->filter(r);
}

// The view points into this table's own buffers and copies nothing, so it shows later edits and
// moves too. At the end of file it is the blank record with number 0, while recNo() gives count +
// 1.
RecordView Table::current() const {
  const std::string& bytes = d->atEof ? d->blank : d->rec;
  return d->viewOf(bytes, d->atEof ? 0 : d->recno);
}

std::string Table::rawField(int i) const {
  d->ensureOpen();
  const Field& f = d->field(i);
  const std::string& bytes = d->atEof ? d->blank : d->rec;
  return bytes.substr(static_cast<size_t>(1 + f.offset), static_cast<size_t>(f.width));
}

std::string Table::text(int i) const {
  // Only the end is trimmed; blanks in front belong to the text.
  std::string s = rawField(i);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\0')) s.pop_back();
  return s;
}

std::string Table::text(std::string_view name) const { return text(d->fieldByName(name)); }

namespace {

// A field's text read as strtod reads it, without a copy of the text: the
// common shape (sign, at most 15 significant digits, a point, at most 22
// decimals) is the whole digits divided by an exact power of ten, one
// rounding like strtod's; anything else (exponents, stray bytes, long
// digits) goes to strtod itself.
double fieldNumber(std::string_view s) {
  size_t a = 0, b = s.size();
  while (a < b && (s[a] == ' ' || s[a] == '\0')) ++a;
  while (b > a && (s[b - 1] == ' ' || s[b - 1] == '\0')) --b;
  // A blank field counts as 0.
  if (a == b) return 0;
  static constexpr double kTens[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                     1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
  size_t i = a;
  const bool neg = s[i] == '-';
  if (s[i] == '-' || s[i] == '+') ++i;
  uint64_t whole = 0;
  int significant = 0, decimals = 0;
  bool digits = false, point = false, plain = true;
  for (; i < b && plain; ++i) {
    const char c = s[i];
    if (c >= '0' && c <= '9') {
      digits = true;
      if (point) ++decimals;
      // Zeros in front are not significant digits, but those after the point still count as
      // decimals: 0.05 gives whole = 5 and decimals = 2, so 5 / 100.
      if (whole == 0 && c == '0') continue;
      whole = whole * 10 + static_cast<uint64_t>(c - '0');
      // Fifteen digits stay below 2^53, so the conversion to double is exact; a sixteenth hands
      // the text to strtod.
      plain = ++significant <= 15;
    } else if (c == '.' && !point) {
      point = true;
    } else {
      plain = false;
    }
  }
  // -12.50 arrives as whole = 1250 with two decimals and gives -(1250 / 100) = -12.5. A lone sign
  // or point has no digits and is left to strtod, which gives 0.
  if (plain && digits && decimals <= 22) {
    const double v = static_cast<double>(whole) / kTens[decimals];
    return neg ? -v : v;
  }
  return std::strtod(std::string(s.substr(a, b - a)).c_str(), nullptr);
}

}  // namespace

double Table::number(int i) const {
  d->ensureOpen();
  const Field& f = d->field(i);
  const std::string& bytes = d->atEof ? d->blank : d->rec;
  return fieldNumber(std::string_view(bytes).substr(static_cast<size_t>(1 + f.offset), static_cast<size_t>(f.width)));
}

double Table::number(std::string_view name) const { return number(d->fieldByName(name)); }

std::string Table::memo(int i) {
  d->ensureOpen();
  const Field& f = d->field(i);
  if (f.type != 'M') throw Error("Field " + f.name + " of " + d->path + " is not a memo field");
  // A memo set but not committed is found here first, because the record still holds the pointer
  // to the old text.
  auto it = d->pendingMemo.find(i);
  if (it != d->pendingMemo.end()) return it->second;
  if (d->atEof) return {};
  return d->memo.read(std::string_view(d->rec).substr(static_cast<size_t>(1 + f.offset), 10));
}

std::string Table::memo(std::string_view name) { return memo(d->fieldByName(name)); }

// Reads a record without moving the table or asking the filter. justRead lets a goTo that follows
// use the bytes still in the cache.
bool Table::readRecord(uint32_t r, std::string& out) {
  d->ensureOpen();
  const bool ok = d->readPlain(r, out);
  d->justRead = ok ? r : 0;
  return ok;
}

// Visits deleted and filtered records too, backwards when from is greater than to, until visit
// returns false. The view's bytes lie in scanBuf and hold only during the call, so visit must not
// start another scan of this table.
void Table::scanRecords(uint32_t from, uint32_t to, const std::function<bool(const RecordView&)>& visit) {
  d->ensureOpen();
  d->writeBulk();
  d->reloadHeader();
  const uint32_t n = d->count;
  if (n == 0 || (from == 0 && to == 0)) return;
  // Ends outside the table are moved in, not refused: of ten records, 1 to 500 visits 1 to 10, and
  // 5 to 0 visits 5 down to 1.
  from = std::clamp<uint32_t>(from, 1, n);
  to = std::clamp<uint32_t>(to, 1, n);
  const bool forward = from <= to;
  const uint32_t lo = forward ? from : to, hi = forward ? to : from;
  // An exclusive table's appended record is in the file from its commit on.
  const uint32_t pending = d->pendingAppend;
  const uint32_t lastOnDisk = std::min(hi, pending && pending <= hi ? pending - 1 : hi);
  const size_t len = static_cast<size_t>(d->recLen());
  RecordView v;
  v.fields = &d->layout.fields;
  auto one = [&](uint32_t r, const char* bytes) {
    v.data = bytes;
    v.recno = r;
    return visit(v);
  };
  auto pendingOne = [&](uint32_t r) { return r == pending ? one(r, d->blank.data()) : true; };
  // The pending append has the highest number, so a backward scan shows it first and a forward one
  // last.
  if (!forward && pending >= lo && pending <= hi && !pendingOne(pending)) return;

  std::string& piece = d->scanBuf;  // kept: a fresh megabyte costs its page faults each time
  const uint32_t per = std::max<uint32_t>(1, static_cast<uint32_t>((1u << 20) / len));
  uint32_t done = 0;
  const uint32_t total = lastOnDisk >= lo ? lastOnDisk - lo + 1 : 0;
  while (done < total) {
    const uint32_t k = std::min(per, total - done);
    // Backwards the pieces are taken from the end, each still read in ascending order: 12000
    // records of 200 bytes come as 6759 to 12000, 1517 to 6758 and 1 to 1516.
    const uint32_t first = forward ? lo + done : lastOnDisk - done - k + 1;
    piece.resize(static_cast<size_t>(k) * len);
    const size_t got = readFully(d->fd, piece.data(), piece.size(), d->offsetOf(first)) / len;
    // A short read is an error here, unlike in peekStored: the caller would otherwise take a part
    // of the range for the whole.
    if (got < k)
      throw Error("Cannot read table " + d->path + ": the file ends before record " + std::to_string(first + got));
    for (uint32_t i = 0; i < k; ++i) {
      const uint32_t at = forward ? i : k - 1 - i;
      char* rec = piece.data() + static_cast<size_t>(at) * len;
      if (d->cipher) d->cipher->decrypt(first + at, rec + 1, len - 1);
      if (!one(first + at, rec)) return;
    }
    done += k;
  }
  if (forward && pending >= lo && pending <= hi) pendingOne(pending);
}

void Table::readRange(uint32_t from, uint32_t to, std::string& plain) {
  plain.resize(static_cast<size_t>(to - from + 1) * static_cast<size_t>(recordLength()));
  readRange(from, to, plain.data());
}

// The range is taken as given, with no clamping or look at the count: from must be at least 1 and
// not above to, and plain must have room for to - from + 1 records. An append not yet committed is
// not in the file and cannot be read this way.
void Table::readRange(uint32_t from, uint32_t to, char* plain) {
  d->ensureOpen();
  d->writeBulk();
  const size_t len = static_cast<size_t>(d->recLen());
  const size_t bytes = static_cast<size_t>(to - from + 1) * len;
  if (readFully(d->fd, plain, bytes, d->offsetOf(from)) != bytes)
    throw Error("Cannot read table " + d->path + ": the file ends before record " + std::to_string(to));
  if (d->cipher)
    for (uint32_t r = from; r <= to; ++r)
      d->cipher->decrypt(r, plain + static_cast<size_t>(r - from) * len + 1, len - 1);
}

}  // namespace xbase
