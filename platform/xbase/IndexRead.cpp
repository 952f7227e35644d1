// Looks at the trees of an index: lock-free reads checked by generation,
// walks in tag order, seeks and scopes (DESIGN.md, "Lock-free index reads").
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <optional>
#include <sys/uio.h>
#include <unistd.h>

#include "FileIo.h"
#include "IndexImpl.h"

namespace xbase {

// Finds records through the trees of an index: the first or last of a tag, the next or previous, a
// sought key, or the keys a callback accepts. Each lookup is a lambda handed to reading(), which
// may run it again, so it builds its results afresh. first(), step() and a successful seek() leave
// their cursor in cur, and position() uses it again while the epoch stands. Two key ranges narrow
// a tag: the scope set by the caller and, on tags without one, the range implied by the table's
// filter. The public seeks commit pending edits, turn the key into stored bytes and then move the
// table.
bool Index::Impl::cacheIsCurrent() {
  char h[nsx::kHeaderFixed];
  if (!readHead(h)) return false;
  // The generation alone is not enough: collect() logs a header with the update mark, still under
  // the old generation, ahead of the changed pages. Comparing the flags shows that state too. A
  // head that cannot be read or lacks the magic counts as not current.
  return nsx::hasHeaderMagic(h) && nsx::get32(h + nsx::kHeaderGenerationAt) == header.generation &&
         nsx::get32(h + nsx::kHeaderPageCountAt) == header.pageCount &&
         nsx::get32(h + nsx::kHeaderFlagsAt) == header.flags;
}

void Index::Impl::forgetLockFreeReads() {
  for (uint32_t no : lockFreeReads) cache.erase(no);
  // The remembered cursor may stand on one of the erased pages; a new epoch makes position() look
  // the record up again instead of using it.
  if (!lockFreeReads.empty()) ++epoch;
  lockFreeReads.clear();
}

void Index::Impl::remember(int tag, const nsx::Cursor& c, nsx::Tree& t) {
  curTag = tag;
  cur = c;
  curEpoch = epoch;
  // An empty cursor is remembered as record 0, which first() and step() return for "no entry".
  curRecno = c.page ? t.recno(c) : 0;
}

// True only when the tree holds the very entry of record r. On false, c is the first entry after
// the place where r would stand, or empty if there is none or the record cannot be read. The slow
// path overwrites rec and e1.
bool Index::Impl::position(int tag, uint32_t r, nsx::Tree& t, nsx::Cursor& c) {
  if (curTag == tag && curEpoch == epoch && cur.page && curRecno == r) {
    c = cur;
    return true;
  }
  if (!table.readRecord(r, rec)) {
    c = nsx::Cursor{};
    return false;
  }
  entryOf(tag, rec, r, e1);
  c = t.lowerBound(e1.data(), static_cast<int>(e1.size()));
  return c.page && std::memcmp(t.entry(c), e1.data(), e1.size()) == 0;
}

// An empty cursor passes, so callers still have to test c.page. Each bound is compared over its
// own length only, which makes a short one a prefix: with the upper end "SM", the key "SMITH" is
// equal in two bytes and stays inside.
bool Index::Impl::inScope(int tag, nsx::Tree& t, const nsx::Cursor& c) {
  if (tag != scopeTag || !c.page) return true;
  const char* e = t.entry(c);
  return std::memcmp(e, scopeLo.data(), scopeLo.size()) >= 0 && std::memcmp(e, scopeHi.data(), scopeHi.size()) <= 0;
}

uint32_t Index::Impl::first(int tag, bool top) {
  return reading([&] {
    nsx::Tree t = tree(tag);
    nsx::Cursor c;
    if (tag != scopeTag && impliedOn(tag)) {
      c = impliedFrom(t, top);
      // impliedFrom() looks at one end of the range only. With keys 3 and 9 and a range of 5 to 7,
      // the search from the top lands on 9, which the test of the other end turns into "none".
      if (c.page && (belowImplied(t, c) || aboveImplied(t, c))) c = nsx::Cursor{};
    } else if (tag != scopeTag) {
      c = top ? t.first() : t.last();
    } else if (top) {
      c = t.lowerBound(scopeLo.data(), static_cast<int>(scopeLo.size()));
    } else {
      // Past every entry that begins with the upper end, then one back.
      std::string probe = scopeHi;
      probe.resize(static_cast<size_t>(t.entrySize()), '\xFF');
      c = t.lowerBound(probe.data(), static_cast<int>(probe.size()));
      // No entry above the probe means that the last entry of the tree is the candidate; inScope()
      // below still checks it against the lower end.
      if (c.page)
        t.prev(c);
      else
        c = t.last();
    }
    if (!inScope(tag, t, c)) c = nsx::Cursor{};
    remember(tag, c, t);
    return curRecno;
  });
}

uint32_t Index::Impl::step(int tag, uint32_t r, bool forward) {
  return reading([&] {
    nsx::Tree t = tree(tag);
    nsx::Cursor c;
    bool exact = position(tag, r, t, c);
    if (forward) {
      // Without an exact entry the cursor already stands on the successor. With keys A and C and a
      // record whose key B is not in the tree, it is on C, and a further step would skip C.
      if (exact) t.next(c);
    } else if (!c.page) {
      // r would stand after the last entry (or does not exist).
      c = r > 0 && table.readRecord(r, rec) ? t.last() : nsx::Cursor{};
    } else {
      t.prev(c);
    }
    if (c.page && tag != scopeTag && impliedOn(tag)) {
      // A step that starts outside the filter's range enters it at the near end; the next line
      // ends the walk once it has passed the far end.
      if (forward ? belowImplied(t, c) : aboveImplied(t, c)) c = impliedFrom(t, forward);
      if (c.page && (forward ? aboveImplied(t, c) : belowImplied(t, c))) c = nsx::Cursor{};
    }
    if (!inScope(tag, t, c)) c = nsx::Cursor{};
    remember(tag, c, t);
    return curRecno;
  });
}

// Walks the tag from its first entry, whatever scope or filter range is set, and leaves the
// remembered position alone. complete turns false only when maxEntries cuts the walk short;
// stopping at limit leaves it true.
std::vector<uint32_t> Index::Impl::matchKeys(int tag, const std::function<bool(std::string_view)>& match, size_t limit,
                                             size_t maxEntries, bool& complete, std::vector<std::string>* records) {
  return reading([&] {
    std::vector<uint32_t> out;  // anew when a lock-free pass is run again
    if (records) records->clear();
    complete = true;
    size_t seen = 0;
    nsx::Tree t = tree(tag);
    const nsx::TagEntry& te = header.tags[static_cast<size_t>(tag - 1)];
    const size_t keyLen = static_cast<size_t>(te.keyLength);
    std::string plain;
    for (nsx::Cursor c = t.first(); c.page && out.size() < limit; t.next(c)) {
      // With maxEntries 100, the hundredth entry is still examined and a 101st ends the walk, so a
      // tag of exactly 100 entries counts as complete.
      if (seen++ == maxEntries) {
        complete = false;
        break;
      }
      std::string_view key(t.entry(c), keyLen);
      // Descending tags store their key bytes inverted; match is given the plain ones. The view
      // points into plain, so it holds only until the next entry.
      if (te.descending) {
        plain.assign(key);
        for (char& ch : plain) ch = static_cast<char>(~static_cast<unsigned char>(ch));
        key = plain;
      }
      if (!match(key)) continue;
      const uint32_t r = t.recno(c);
      if (table.readRecord(r, rec) && table.isVisible(RecordView{&table.fields(), rec.data(), r})) {
        out.push_back(r);
        if (records) records->push_back(rec);
      }
    }
    return out;
  });
}

// The probe may be shorter than the key and then matches as a prefix. Returns 0 when nothing fits,
// and the remembered position then stays as it was.
uint32_t Index::Impl::seek(int tag, const std::string& probe, bool soft, bool& exact) {
  return reading([&] {
    exact = false;
    nsx::Tree t = tree(tag);
    nsx::Cursor c = t.lowerBound(probe.data(), static_cast<int>(probe.size()));
    // Keys before the filter's range hold no visible record.
    const bool ranged = tag != scopeTag && impliedOn(tag);
    if (c.page && ranged && belowImplied(t, c)) c = impliedFrom(t, true);
    while (c.page && !(ranged && aboveImplied(t, c))) {
      bool matches = std::memcmp(t.entry(c), probe.data(), probe.size()) == 0;
      // Entries are sorted, so the first one that differs ends a hard seek; a soft one goes on to
      // the next visible record, with exact left false.
      if (!matches && !soft) break;
      uint32_t r = t.recno(c);
      if (table.readRecord(r, rec) && table.isVisible(RecordView{&table.fields(), rec.data(), r})) {
        exact = matches;
        remember(tag, c, t);
        return r;
      }
      t.next(c);
    }
    return uint32_t{0};
  });
}

void Index::setOrder(int n) {
  if (n < 0 || n > tagCount()) throw Error("Tag number " + std::to_string(n) + " does not exist");
  m_order = n;
  if (n == 0) {
    // The table's order is taken away only if it is still the one set here; an order set by
    // another owner stays.
    if (d && d->orderObj && m_table.order() == d->orderObj.get()) m_table.setOrder(nullptr);
    if (d) d->orderObj.reset();
    return;
  }
  d->orderObj = std::make_shared<TagOrder>(d.get(), n);
  m_table.setOrder(d->orderObj);
}

void Index::setOrder(std::string_view name) {
  int n = tagNumber(name);
  // Passing 0 on would switch the order off instead of reporting the unknown name.
  if (n == 0) throw Error("Tag " + std::string(name) + " does not exist in " + m_path);
  setOrder(n);
}

void Index::setScope(std::string_view low, std::string_view high) {
  if (!isOpen() || m_order == 0) throw Error("No index order is selected for " + m_table.path());
  const nsx::TagEntry& t = d->header.tags[static_cast<size_t>(m_order - 1)];
  const size_t len = static_cast<size_t>(t.keyLength);
  std::string lo(low.substr(0, len)), hi(high.substr(0, len));
  // Inverting bytes reverses their order, so the ends change places: "A" to "C" (41 to 43 hex)
  // becomes BE to BC, and the swap makes it BC to BE.
  if (t.descending) {
    for (char& c : lo) c = static_cast<char>(~static_cast<unsigned char>(c));
    for (char& c : hi) c = static_cast<char>(~static_cast<unsigned char>(c));
    std::swap(lo, hi);
  }
  // The scope belongs to the tag selected now; choosing another order later does not carry it
  // over.
  d->scopeTag = m_order;
  d->scopeLo = std::move(lo);
  d->scopeHi = std::move(hi);
}

void Index::clearScope() {
  if (!d) return;
  d->scopeTag = 0;
  d->scopeLo.clear();
  d->scopeHi.clear();
}

int Index::scopeTag() const { return d ? d->scopeTag : 0; }

std::string Index::currentKey(int n) {
  if (n < 1 || n > tagCount()) throw Error("Tag number " + std::to_string(n) + " does not exist");
  RecordView v = m_table.current();
  std::string out;
  d->exprs[static_cast<size_t>(n - 1)].appendKey(v, out);
  return out;
}

bool Index::seek(std::string_view key, bool soft) {
  if (!isOpen() || m_order == 0) throw Error("No index order is selected for " + m_table.path());
  // Pending edits first: their commit may read the index's header again
  // (another process changed it, or a roll-back), so the tag is looked up
  // after it.
  if (m_table.dirty()) m_table.commit();
  const nsx::TagEntry& t = d->header.tags[static_cast<size_t>(m_order - 1)];
  if (t.keyType == nsx::KeyType::Number) {
    // A numeric tag sought with text: the number the text holds.
    char* end = nullptr;
    std::string s(key);
    double v = std::strtod(s.c_str(), &end);
    return seek(v, soft);
  }
  std::string probe(key.substr(0, static_cast<size_t>(t.keyLength)));
  if (t.descending)
    for (char& c : probe) c = static_cast<char>(~static_cast<unsigned char>(c));
  bool exact = false;
  uint32_t found = d->seek(m_order, probe, soft, exact);
  m_table.goTo(found);  // 0: eof
  // A soft seek can move the table to a later record and still return false.
  return found && exact;
}

std::vector<uint32_t> Index::matchKeys(int number, const std::function<bool(std::string_view)>& match, size_t limit,
                                       size_t maxEntries, bool* complete, std::vector<std::string>* records) {
  if (!isOpen() || number < 1 || number > tagCount())
    throw Error("Index tag " + std::to_string(number) + " does not exist in " + m_path);
  if (m_table.dirty()) m_table.commit();
  bool done = true;
  std::vector<uint32_t> out = d->matchKeys(number, match, limit, maxEntries, done, records);
  if (complete) *complete = done;
  return out;
}

// The two seeks pass a key to each other on opposite tests of the tag's type, so a key changes
// form at most once.
bool Index::seek(double key, bool soft) {
  if (!isOpen() || m_order == 0) throw Error("No index order is selected for " + m_table.path());
  if (m_table.dirty()) m_table.commit();  // before the tag is looked up, as above
  const nsx::TagEntry& t = d->header.tags[static_cast<size_t>(m_order - 1)];
  if (t.keyType != nsx::KeyType::Number) {
    char buf[64];
    // Whole numbers are written without a decimal part: 42.0 is sought as "42", 2.5 as "2.5".
    std::snprintf(buf, sizeof buf, key == static_cast<double>(static_cast<long long>(key)) ? "%.0f" : "%g", key);
    return seek(std::string_view(buf), soft);
  }
  // Numeric tags hold the number's key bytes.
  std::string probe;
  appendNumberKey(key, probe);
  if (t.descending)
    for (char& c : probe) c = static_cast<char>(~static_cast<unsigned char>(c));
  bool exact = false;
  uint32_t found = d->seek(m_order, probe, soft, exact);
  m_table.goTo(found);
  return found && exact;
}

// ---- reading ahead in key order ----------------------------------------------------

// The record numbers of the entries after (or before) record r's entry in a
// tag, inside the key range, without moving the remembered position.
size_t Index::Impl::upcoming(int tag, uint32_t r, bool forward, uint32_t* out, size_t max) {
  return reading([&] {
    nsx::Tree t = tree(tag);
    nsx::Cursor c;
    size_t n = 0;
    if (!position(tag, r, t, c)) return n;
    const bool ranged = tag != scopeTag && impliedOn(tag);
    // The cursor moves before anything is stored, so r's own entry is left out.
    while (n < max && (forward ? t.next(c) : t.prev(c)) && inScope(tag, t, c)) {
      if (ranged && (belowImplied(t, c) || aboveImplied(t, c))) break;
      out[n++] = t.recno(c);
    }
    return n;
  });
}

size_t TagOrder::upcoming(uint32_t r, bool forward, uint32_t* out, size_t max) {
  return m_d->upcoming(m_tag, r, forward, out, max);
}

// ---- the key range of the table's filter ------------------------------------------

bool Index::Impl::impliedOn(int tag) {
  const uint32_t serial = table.filterSerial();
  if (implied.serial == serial && implied.tag == tag) return implied.any;
  // One range is kept, for one filter serial and one tag. Both are noted before the range is
  // worked out, so that a filter which gives none is not examined again at each call.
  implied = Implied{};
  implied.serial = serial;
  implied.tag = tag;
  const Expression* cond = table.filterCondition();
  Expression::KeyRange range;
  if (!cond || !cond->keyRange(exprs[static_cast<size_t>(tag - 1)], range)) return false;
  const nsx::TagEntry& te = header.tags[static_cast<size_t>(tag - 1)];
  const size_t len = static_cast<size_t>(te.keyLength);
  std::string lo = range.low.substr(0, len), hi = range.high.substr(0, len);
  bool hasLo = range.hasLow, hasHi = range.hasHigh;
  if (te.descending) {
    for (char& ch : lo) ch = static_cast<char>(~static_cast<unsigned char>(ch));
    for (char& ch : hi) ch = static_cast<char>(~static_cast<unsigned char>(ch));
    std::swap(lo, hi);
    // A bound on one side only changes sides too: "from B up" on a descending tag becomes an upper
    // end of BD hex.
    std::swap(hasLo, hasHi);
  }
  implied.any = true;
  implied.hasLo = hasLo;
  implied.hasHi = hasHi;
  implied.lo = std::move(lo);
  implied.hi = std::move(hi);
  return true;
}

// The first entry of the range (top), or its last.
nsx::Cursor Index::Impl::impliedFrom(nsx::Tree& t, bool top) {
  if (top) return implied.hasLo ? t.lowerBound(implied.lo.data(), static_cast<int>(implied.lo.size())) : t.first();
  if (!implied.hasHi) return t.last();
  std::string probe = implied.hi;
  // Filled up with FF bytes, the probe sorts after entries that merely begin with the upper end,
  // so the step back lands on the last of them.
  probe.resize(static_cast<size_t>(t.entrySize()), '\xFF');
  nsx::Cursor c = t.lowerBound(probe.data(), static_cast<int>(probe.size()));
  if (c.page)
    t.prev(c);
  else
    c = t.last();
  return c;
}

bool Index::Impl::belowImplied(nsx::Tree& t, const nsx::Cursor& c) {
  return implied.hasLo && std::memcmp(t.entry(c), implied.lo.data(), implied.lo.size()) < 0;
}

// The cursor must stand on an entry. As in inScope(), an entry that begins with the bound is not
// above it, and without an upper bound nothing is.
bool Index::Impl::aboveImplied(nsx::Tree& t, const nsx::Cursor& c) {
  return implied.hasHi && std::memcmp(t.entry(c), implied.hi.data(), implied.hi.size()) > 0;
}

}  // namespace xbase
