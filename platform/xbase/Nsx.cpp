/*
 * Reads, checks and writes the pages of an index file, which holds one B+ tree per tag. Entries
 * lie in leaves, a key and 4 more bytes each, ordered by plain byte comparison; a branch entry
 * adds the 4-byte number of the child page it leads to. Tree goes from the root down to a leaf and
 * then along the links between leaves, on pages it gets through m_s. TreeWriter makes a whole tree
 * from sorted entries and hands runs of sealed pages to a sink. Erasing merges no pages, so
 * searches and cursor moves have to step over empty leaves.
 */
#include "Nsx.h"

#include "Record.h"

#include <algorithm>
#include <cstring>

namespace xbase::nsx {

namespace {

constexpr int kTagEntry = kTagEntrySize;
constexpr int kTagOffset = kHeaderFixed;
// Bytes of entries an insert of an entry that leaves again soon may move
// before its leaf is split at the insert's place instead.
constexpr int kSplitForEntryBytes = 512;

}  // namespace

// Bytes behind the last full word are mixed in one at a time: n = 20 gives two words, then 4
// bytes. Words are read in the machine's own byte order. Any change to this arithmetic makes
// parseHeader and checkPage refuse the files already written.
uint32_t checksum(const char* data, size_t n) {
  // FNV-1a over 8-byte words, folded: fast, and any flipped byte shows.
  uint64_t h = 0xcbf29ce484222325ULL;
  size_t i = 0;
  for (; i + 8 <= n; i += 8) {
    uint64_t w;
    std::memcpy(&w, data + i, 8);
    h ^= w;
    h *= 0x100000001b3ULL;
    h ^= h >> 29;
  }
  for (; i < n; ++i) {
    h ^= static_cast<unsigned char>(data[i]);
    h *= 0x100000001b3ULL;
  }
  return static_cast<uint32_t>(h ^ (h >> 32));
}

bool hasHeaderMagic(const char* h) { return std::memcmp(h, kHeaderMagic, 8) == 0; }

// `out` is filled only when every check has passed; on failure it stays as it was and `why` holds
// the reason.
bool parseHeader(std::string_view b, uint64_t fileSize, Header& out, std::string& why) {
  if (b.size() < kHeaderSize) {
    why = "the header is too short";
    return false;
  }
  const char* p = b.data();
  if (!hasHeaderMagic(p)) {
    why = "not an index file of this system";
    return false;
  }
  // The checksum covers the bytes the tag count uses (files written before
  // that: the whole header).
  std::string copy(p, kHeaderSize);
  // The sum was taken with its own field at zero, so that field is cleared in the copy before
  // summing again.
  uint32_t sum = get32(p + kHeaderChecksumAt);
  set32(copy.data() + kHeaderChecksumAt, 0);
  // The tag count is still unproven here. It is capped so that a damaged, huge count cannot make
  // the checksum run past the copied header; the count itself is refused further down.
  const size_t used = usedHeaderSize(std::min<uint32_t>(get32(p + kHeaderTagCountAt), kMaxTags));
  if (checksum(copy.data(), used) != sum && checksum(copy.data(), copy.size()) != sum) {
    why = "the header checksum does not match";
    return false;
  }
  if (get32(p + kHeaderPageSizeAt) != kPageSize) {
    why = "unknown page size";
    return false;
  }
  Header h;
  h.pageCount = get32(p + kHeaderPageCountAt);
  h.dbfCount = get32(p + kHeaderDbfCountAt);
  h.dbfCounter = get32(p + kHeaderDbfCounterAt);
  h.generation = get32(p + kHeaderGenerationAt);
  h.flags = get32(p + kHeaderFlagsAt);
  uint32_t tags = get32(p + kHeaderTagCountAt);
  // The product is formed in 64 bits, as page count times page size can pass the 32-bit range.
  if (h.pageCount < kHeaderPages || static_cast<uint64_t>(h.pageCount) * kPageSize > fileSize) {
    why = "the file is shorter than its page count";
    return false;
  }
  if (tags > static_cast<uint32_t>(kMaxTags)) {
    why = "too many tags";
    return false;
  }
  for (uint32_t i = 0; i < tags; ++i) {
    const char* e = p + kTagOffset + i * kTagEntry;
    TagEntry t;
    size_t nameLen = strnlen(e, kMaxName);
    t.name.assign(e, nameLen);
    t.root = get32(e + 16);
    t.keyLength = get16(e + 20);
    t.descending = e[22] != 0;
    uint8_t kt = static_cast<uint8_t>(e[23]);
    int exprLen = get16(e + 24);
    // The key type is tested as a number before the cast below. The root has to lie behind the
    // header pages and inside the page count, because each descent in the tag's tree starts there.
    if (t.name.empty() || kt > 2 || t.keyLength < 1 || t.keyLength > kMaxKey || exprLen < 1 ||
        exprLen > kMaxExpression || t.root < kHeaderPages || t.root >= h.pageCount) {
      why = "tag " + std::to_string(i + 1) + " is damaged";
      return false;
    }
    t.keyType = static_cast<KeyType>(kt);
    t.expression.assign(e + 32, static_cast<size_t>(exprLen));
    h.tags.push_back(std::move(t));
  }
  out = std::move(h);
  return true;
}

// With usedOnly the result holds just the bytes the tag count uses, otherwise zeros fill it up to
// kHeaderSize. The checksum covers the used part in both forms, so parseHeader's first comparison
// fits either.
std::string buildHeader(const Header& h, bool usedOnly) {
  std::string b(usedOnly ? usedHeaderSize(std::min<size_t>(h.tags.size(), kMaxTags)) : kHeaderSize, '\0');
  char* p = b.data();
  std::memcpy(p, kHeaderMagic, 8);
  set32(p + kHeaderPageSizeAt, kPageSize);
  set32(p + kHeaderPageCountAt, h.pageCount);
  set32(p + kHeaderDbfCountAt, h.dbfCount);
  set32(p + kHeaderDbfCounterAt, h.dbfCounter);
  set32(p + kHeaderGenerationAt, h.generation);
  set32(p + kHeaderFlagsAt, h.flags);
  set32(p + kHeaderTagCountAt, static_cast<uint32_t>(h.tags.size()));
  for (size_t i = 0; i < h.tags.size() && i < static_cast<size_t>(kMaxTags); ++i) {
    const TagEntry& t = h.tags[i];
    char* e = p + kTagOffset + i * kTagEntry;
    // A name shorter than kMaxName is ended by the zeros already in the buffer, which is where
    // parseHeader's strnlen stops; a longer one is cut.
    std::memcpy(e, t.name.data(), std::min<size_t>(t.name.size(), kMaxName));
    set32(e + 16, t.root);
    set16(e + 20, static_cast<uint16_t>(t.keyLength));
    e[22] = t.descending ? 1 : 0;
    e[23] = static_cast<char>(t.keyType);
    size_t n = std::min<size_t>(t.expression.size(), kMaxExpression);
    set16(e + 24, static_cast<uint16_t>(n));
    std::memcpy(e + 32, t.expression.data(), n);
  }
  // This has to stay the last step: it sums everything set above, with its own field still zero
  // from the string's construction.
  set32(p + kHeaderChecksumAt, checksum(b.data(), usedHeaderSize(std::min<size_t>(h.tags.size(), kMaxTags))));
  return b;
}

// The sum lies in bytes 16 to 19 and is taken with them at zero, as checkPage takes it. A page
// changed after this needs to be sealed again.
void sealPage(char* page) {
  set32(page + 16, 0);
  set32(page + 16, checksum(page, kPageSize));
}

// Judges one page by itself; `count` is the number of pages in the file, so page numbers run from
// kHeaderPages to count - 1. Whether the page belongs where it is linked is for Tree::page to
// decide. The sum is taken over a copy, which leaves the caller's page untouched.
bool checkPage(const char* page, uint32_t count, std::string& why) {
  uint32_t sum = get32(page + 16);
  char copy[kPageSize];
  std::memcpy(copy, page, kPageSize);
  set32(copy + 16, 0);
  if (checksum(copy, kPageSize) != sum) {
    why = "a page checksum does not match";
    return false;
  }
  uint8_t type = pageType(page);
  int level = pageLevel(page);
  int es = pageEntrySize(page);
  int n = pageCount(page);
  if (type != kLeaf && type != kBranch) {
    why = "a page has an unknown type";
    return false;
  }
  if ((type == kLeaf) != (level == 0) || level >= kMaxLevels) {
    why = "a page has a wrong level";
    return false;
  }
  // A key has 1 to kMaxKey bytes, followed by 4 bytes in a leaf and 8 in a branch. The size is
  // tested before the count, so capacity() is not asked about an entry size of 0.
  int minSize = type == kLeaf ? 5 : 9;
  int maxSize = type == kLeaf ? kMaxKey + 4 : kMaxKey + 8;
  if (es < minSize || es > maxSize || n > capacity(es)) {
    why = "a page holds more entries than fit";
    return false;
  }
  if (type == kBranch && n < 1) {
    why = "a branch page is empty";
    return false;
  }
  // A link of 0 means there is no neighbour on that side.
  uint32_t next = pageNext(page), prev = pagePrev(page);
  if ((next && (next < kHeaderPages || next >= count)) || (prev && (prev < kHeaderPages || prev >= count))) {
    why = "a page points outside the file";
    return false;
  }
  if (type == kBranch) {
    for (int i = 0; i < n; ++i) {
      uint32_t child = get32(page + kPageHeader + i * es + es - 4);
      if (child < kHeaderPages || child >= count) {
        why = "a branch points outside the file";
        return false;
      }
    }
  }
  return true;
}

// ---- tree -------------------------------------------------------------------

const char* Tree::page(uint32_t no, int level, bool leaf) {
  // A link is only a page number, so tag, entry size, kind and level are compared with what the
  // way here leads to expect. That stops a walk that a damaged link has led into another tag's
  // tree. A negative level leaves the level untested.
  const char* p = m_s.read(no);
  int es = leaf ? m_leafSize : m_leafSize + 4;
  if (pageTag(p) != m_tag || pageEntrySize(p) != es || (pageType(p) == kLeaf) != leaf ||
      (level >= 0 && pageLevel(p) != level)) {
    m_s.damaged("page " + std::to_string(no) + " does not belong where it is linked");
  }
  return p;
}

// Gives the first slot whose entry is not below the probe in its first n bytes, or the entry count
// when all are below. An n shorter than the entry makes the probe a prefix: with entries AB1, AC1,
// AC2, the probe AC and n = 2 give slot 1.
int Tree::leafLowerBound(const char* p, const char* probe, int n) const {
  int lo = 0, hi = pageCount(p);
  const char* base = p + kPageHeader;
  while (lo < hi) {
    int mid = (lo + hi) / 2;
    if (std::memcmp(base + mid * m_leafSize, probe, static_cast<size_t>(n)) < 0)
      lo = mid + 1;
    else
      hi = mid;
  }
  return lo;
}

// The child whose range holds the first entry >= probe: the last child
// (after the first) whose smallest entry is < probe, else the first.
int Tree::branchChild(const char* p, const char* probe, int n) const {
  // The search starts at 1, so the key in slot 0 is never compared. With smallest entries A, D, G
  // the probe E gives child 1. The probe D gives child 0, since entries matching a prefix may
  // already begin at the end of the leaf before.
  int es = m_leafSize + 4;
  int lo = 1, hi = pageCount(p);
  const char* base = p + kPageHeader;
  while (lo < hi) {
    int mid = (lo + hi) / 2;
    if (std::memcmp(base + mid * es, probe, static_cast<size_t>(n)) < 0)
      lo = mid + 1;
    else
      hi = mid;
  }
  return lo - 1;
}

// A cursor is just a page number and a slot: an insert or erase in that leaf since it was made
// changes which entry it means, or leaves the slot past the end.
const char* Tree::entry(const Cursor& c) {
  const char* p = page(c.page, 0, true);
  if (c.slot < 0 || c.slot >= pageCount(p)) m_s.damaged("a position lies outside its page");
  return p + kPageHeader + c.slot * m_leafSize;
}

// Moves a cursor standing behind the last entry of its leaf to the next entry, over any number of
// empty leaves. It returns false with page 0 when the chain ends. The steps are counted because a
// damaged chain may lead back into itself and would never end.
bool Tree::skipEmptyForward(Cursor& c) {
  for (int64_t guard = 0; c.page; ++guard) {
    const char* p = page(c.page, 0, true);
    if (c.slot < pageCount(p)) return true;
    c.page = pageNext(p);
    c.slot = 0;
    if (static_cast<uint32_t>(guard) > m_s.pageLimit()) m_s.damaged("the leaf chain loops");
  }
  return false;
}

// A slot of 1 << 30 stands for "behind the last entry" and is cut to n - 1 once the page is read.
// In an empty leaf that gives -1, and the walk goes on to the leaf before.
bool Tree::skipEmptyBackward(Cursor& c) {
  for (int64_t guard = 0; c.page; ++guard) {
    const char* p = page(c.page, 0, true);
    int n = pageCount(p);
    if (c.slot >= n) c.slot = n - 1;
    if (c.slot >= 0) return true;
    c.page = pagePrev(p);
    c.slot = 1 << 30;
    if (static_cast<uint32_t>(guard) > m_s.pageLimit()) m_s.damaged("the leaf chain loops");
  }
  return false;
}

// branchChild goes to the left of a separator equal to the probe, so the wanted entry can be the
// first of the following leaf. The leaf search then ends at the entry count and skipEmptyForward
// moves on to it. An empty cursor means that no entry is >= the probe.
Cursor Tree::lowerBound(const char* probe, int n) {
  uint32_t no = *m_root;
  // The root's own level tells how many steps lead down; after that each page must be exactly one
  // level below its parent.
  const char* p = m_s.read(no);
  int level = pageLevel(p);
  while (level > 0) {
    p = page(no, level, false);
    int i = branchChild(p, probe, n);
    no = get32(p + kPageHeader + i * (m_leafSize + 4) + m_leafSize);
    --level;
  }
  p = page(no, 0, true);
  Cursor c{no, leafLowerBound(p, probe, n)};
  if (!skipEmptyForward(c)) return Cursor{};
  return c;
}

Cursor Tree::first() {
  uint32_t no = *m_root;
  int level = pageLevel(m_s.read(no));
  while (level > 0) {
    const char* p = page(no, level, false);
    no = get32(p + kPageHeader + m_leafSize);
    --level;
  }
  page(no, 0, true);
  Cursor c{no, 0};
  if (!skipEmptyForward(c)) return Cursor{};
  return c;
}

// An empty last leaf gives slot -1 here, from which skipEmptyBackward goes on to the leaf before.
Cursor Tree::last() {
  uint32_t no = *m_root;
  int level = pageLevel(m_s.read(no));
  while (level > 0) {
    const char* p = page(no, level, false);
    no = get32(p + kPageHeader + (pageCount(p) - 1) * (m_leafSize + 4) + m_leafSize);
    --level;
  }
  const char* p = page(no, 0, true);
  Cursor c{no, pageCount(p) - 1};
  if (!skipEmptyBackward(c)) return Cursor{};
  return c;
}

// Running off the end empties the cursor, so a further next() or prev() returns false and does not
// start again from the other side.
bool Tree::next(Cursor& c) {
  if (!c.page) return false;
  ++c.slot;
  if (!skipEmptyForward(c)) {
    c = Cursor{};
    return false;
  }
  return true;
}

bool Tree::prev(Cursor& c) {
  if (!c.page) return false;
  --c.slot;
  if (c.slot < 0) {
    const char* p = page(c.page, 0, true);
    c.page = pagePrev(p);
    c.slot = 1 << 30;
  }
  if (!skipEmptyBackward(c)) {
    c = Cursor{};
    return false;
  }
  return true;
}

// Puts the entry into the leaf where the search lands. If that leaf splits, the first entry of the
// new right page goes up through insertIntoBranch. Pages hold no link to their parent, so the way
// down is kept in `path` for that.
bool Tree::insert(const char* e, bool leavesSoon) {
  // Path from the root: (page, child index taken).
  std::vector<std::pair<uint32_t, int>> path;
  uint32_t no = *m_root;
  int level = pageLevel(m_s.read(no));
  while (level > 0) {
    const char* p = page(no, level, false);
    int i = branchChild(p, e, m_leafSize);
    path.emplace_back(no, i);
    no = get32(p + kPageHeader + i * (m_leafSize + 4) + m_leafSize);
    --level;
  }
  const char* rp = page(no, 0, true);
  int slot = leafLowerBound(rp, e, m_leafSize);
  int n = pageCount(rp);
  if (slot < n && std::memcmp(rp + kPageHeader + slot * m_leafSize, e, static_cast<size_t>(m_leafSize)) == 0)
    return false;
  int cap = capacity(m_leafSize);
  // An entry that leaves again soon, in front of many others: split here.
  const bool splitHere = leavesSoon && (n - slot) * m_leafSize >= kSplitForEntryBytes;
  char* p = m_s.write(no);
  char* base = p + kPageHeader;
  // A leaf with room is still split when splitHere is set: with entries of 14 bytes, 40 of them
  // behind the slot are 560 bytes, past the limit of 512.
  if (n < cap && !splitHere) {
    std::memmove(base + (slot + 1) * m_leafSize, base + slot * m_leafSize,
                 static_cast<size_t>((n - slot) * m_leafSize));
    std::memcpy(base + slot * m_leafSize, e, static_cast<size_t>(m_leafSize));
    set16(p + 2, static_cast<uint16_t>(n + 1));
    return true;
  }
  // Split: gather n+1 entries, keep the lower half here. An entry at the
  // very end (growing keys) leaves the old page full and starts a new one.
  std::string all(static_cast<size_t>((n + 1) * m_leafSize), '\0');
  std::memcpy(all.data(), base, static_cast<size_t>(slot * m_leafSize));
  std::memcpy(all.data() + slot * m_leafSize, e, static_cast<size_t>(m_leafSize));
  std::memcpy(all.data() + (slot + 1) * m_leafSize, base + slot * m_leafSize,
              static_cast<size_t>((n - slot) * m_leafSize));
  // With splitHere the new entry becomes the last one on the left page, so erasing it later moves
  // no other entry. In the middle of a full leaf of 36 the 37 entries are shared out as 18 and 19.
  int keep = splitHere ? slot + 1 : slot == n ? n : (n + 1) / 2;
  char* q = nullptr;
  uint32_t right = m_s.allocate(&q);
  p = m_s.write(no);  // allocate may have moved pages in the cache
  base = p + kPageHeader;
  q[0] = static_cast<char>(kLeaf);
  q[1] = 0;
  set16(q + 4, static_cast<uint16_t>(m_tag));
  set16(q + 6, static_cast<uint16_t>(m_leafSize));
  std::memcpy(base, all.data(), static_cast<size_t>(keep * m_leafSize));
  set16(p + 2, static_cast<uint16_t>(keep));
  std::memcpy(q + kPageHeader, all.data() + keep * m_leafSize, static_cast<size_t>((n + 1 - keep) * m_leafSize));
  set16(q + 2, static_cast<uint16_t>(n + 1 - keep));
  // The new page is linked in between this leaf and its former successor. The successor's back
  // link has to change too, or a walk backwards would pass over the new page.
  uint32_t oldNext = pageNext(p);
  set32(q + 8, oldNext);
  set32(q + 12, no);
  // The offset constant carries the name of a header field; here it is the place of the leaf's
  // next link.
  set32(p + kHeaderPageSizeAt, right);
  if (oldNext) {
    char* r = m_s.write(oldNext);
    set32(r + 12, right);
  }
  // The separator is copied out of the page first, because allocations made further up may move
  // pages in the cache.
  std::string sep(q + kPageHeader, static_cast<size_t>(m_leafSize));
  insertIntoBranch(path, path.size(), sep.data(), right);
  return true;
}

// Adds an entry for `child` right behind the child that was split, in the branch at path[depth -
// 1]. A full branch is split in turn and the call repeated one level up, until a branch has room
// or depth 0 is reached. One insert therefore adds at most one page per level and a new root.
void Tree::insertIntoBranch(std::vector<std::pair<uint32_t, int>>& path, size_t depth, const char* sep,
                            uint32_t child) {
  const int es = m_leafSize + 4;
  std::string item(sep, static_cast<size_t>(m_leafSize));
  item.resize(static_cast<size_t>(es));
  set32(item.data() + m_leafSize, child);
  if (depth == 0) {
    // The root split: a new root over the old root and the new page.
    uint32_t oldRoot = *m_root;
    int level = pageLevel(m_s.read(oldRoot));
    char* r = nullptr;
    uint32_t no = m_s.allocate(&r);
    r[0] = static_cast<char>(kBranch);
    r[1] = static_cast<char>(level + 1);
    if (level + 1 >= kMaxLevels) m_s.damaged("the tree grew too deep");
    set16(r + 2, 2);
    set16(r + 4, static_cast<uint16_t>(m_tag));
    set16(r + 6, static_cast<uint16_t>(es));
    // The first key can be all zeros, as branchChild never compares slot 0: whatever is not above
    // the separator goes to the old root.
    std::memset(r + kPageHeader, 0, static_cast<size_t>(m_leafSize));
    set32(r + kPageHeader + m_leafSize, oldRoot);
    std::memcpy(r + kPageHeader + es, item.data(), static_cast<size_t>(es));
    *m_root = no;
    return;
  }
  auto [no, idx] = path[depth - 1];
  char* p = m_s.write(no);
  int n = pageCount(p);
  int pos = idx + 1;
  int cap = capacity(es);
  char* base = p + kPageHeader;
  if (n < cap) {
    std::memmove(base + (pos + 1) * es, base + pos * es, static_cast<size_t>((n - pos) * es));
    std::memcpy(base + pos * es, item.data(), static_cast<size_t>(es));
    set16(p + 2, static_cast<uint16_t>(n + 1));
    return;
  }
  std::string all(static_cast<size_t>((n + 1) * es), '\0');
  std::memcpy(all.data(), base, static_cast<size_t>(pos * es));
  std::memcpy(all.data() + pos * es, item.data(), static_cast<size_t>(es));
  std::memcpy(all.data() + (pos + 1) * es, base + pos * es, static_cast<size_t>((n - pos) * es));
  // A new entry at the far right leaves the old branch full, as in the leaves. Otherwise the
  // entries are halved: n = 7 makes 8, of which 4 stay.
  int keep = pos == n ? n : (n + 1) / 2;
  int level = pageLevel(p);
  char* q = nullptr;
  uint32_t right = m_s.allocate(&q);
  p = m_s.write(no);
  base = p + kPageHeader;
  q[0] = static_cast<char>(kBranch);
  q[1] = static_cast<char>(level);
  set16(q + 4, static_cast<uint16_t>(m_tag));
  set16(q + 6, static_cast<uint16_t>(es));
  std::memcpy(base, all.data(), static_cast<size_t>(keep * es));
  set16(p + 2, static_cast<uint16_t>(keep));
  std::memcpy(q + kPageHeader, all.data() + keep * es, static_cast<size_t>((n + 1 - keep) * es));
  set16(q + 2, static_cast<uint16_t>(n + 1 - keep));
  // The new page's first entry goes up as its separator and also stays in the page, where its
  // child number is still needed.
  std::string up(q + kPageHeader, static_cast<size_t>(m_leafSize));
  insertIntoBranch(path, depth - 1, up.data(), right);
}

// Compares the whole entry, not just its key, and returns false when it is not there. A leaf that
// loses its last entry stays in the chain, and the branches keep their separators, which remain
// valid bounds without the entry itself.
bool Tree::erase(const char* e) {
  uint32_t no = *m_root;
  int level = pageLevel(m_s.read(no));
  while (level > 0) {
    const char* p = page(no, level, false);
    int i = branchChild(p, e, m_leafSize);
    no = get32(p + kPageHeader + i * (m_leafSize + 4) + m_leafSize);
    --level;
  }
  // The entry may sit at the end of an earlier leaf than the search lands
  // in only when equal to a separator; look from the landing leaf onwards.
  const char* p = page(no, 0, true);
  int slot = leafLowerBound(p, e, m_leafSize);
  Cursor c{no, slot};
  if (!skipEmptyForward(c)) return false;
  p = page(c.page, 0, true);
  if (std::memcmp(p + kPageHeader + c.slot * m_leafSize, e, static_cast<size_t>(m_leafSize)) != 0) return false;
  char* w = m_s.write(c.page);
  int n = pageCount(w);
  char* base = w + kPageHeader;
  std::memmove(base + c.slot * m_leafSize, base + (c.slot + 1) * m_leafSize,
               static_cast<size_t>((n - c.slot - 1) * m_leafSize));
  std::memset(base + (n - 1) * m_leafSize, 0, static_cast<size_t>(m_leafSize));
  set16(w + 2, static_cast<uint16_t>(n - 1));
  return true;
}

// Goes down the left edge and then reads every leaf in the chain, so the cost grows with the size
// of the tree.
uint64_t Tree::entryCount() {
  uint32_t no = *m_root;
  int level = pageLevel(m_s.read(no));
  while (level > 0) {
    const char* p = page(no, level, false);
    no = get32(p + kPageHeader + m_leafSize);
    --level;
  }
  uint64_t n = 0;
  for (uint32_t guard = 0; no; ++guard) {
    if (guard > m_s.pageLimit()) m_s.damaged("the leaf chain loops");
    const char* p = page(no, 0, true);
    n += static_cast<uint64_t>(pageCount(p));
    no = pageNext(p);
  }
  return n;
}

// Counts the pages TreeWriter will make without making them, so both must keep the same
// arithmetic. With 100 entries a leaf and 50 children a branch, 5050 entries need 51 leaves. The
// first branch takes 49 of them, not 50, so that the second gets 2; with the root that makes 51 +
// 2 + 1 = 54 pages.
uint32_t Tree::pagesFor(int keyLength, size_t count, double fill) {
  if (count == 0) return 1;
  const int es = keyLength + 4;
  const size_t per = static_cast<size_t>(std::max(1, static_cast<int>(capacity(es) * fill)));
  const size_t perBranch = static_cast<size_t>(std::max(2, static_cast<int>(capacity(es + 4) * fill)));
  size_t levelSize = (count + per - 1) / per;
  uint64_t total = levelSize;
  while (levelSize > 1) {
    size_t i = 0, pages = 0;
    while (i < levelSize) {
      size_t take = std::min(perBranch, levelSize - i);
      if (levelSize - i - take == 1) --take;
      if (take < 1) take = 1;
      ++pages;
      i += take;
    }
    total += pages;
    levelSize = pages;
  }
  return static_cast<uint32_t>(total);
}

// The entries must be sorted already and lie back to back. Links inside the pages count from
// firstPage, so the bytes appended to `out` belong at that page of the file. The sink can ignore
// the page number because runs arrive in order. Returns the root's page number.
uint32_t Tree::build(int tagNo, int keyLength, const char* entries, size_t count, uint32_t firstPage, PageString& out,
                     double fill) {
  TreeWriter w(
      tagNo, keyLength, count, firstPage, [&out](const char* p, size_t bytes, uint32_t) { out.append(p, bytes); },
      fill);
  const size_t es = static_cast<size_t>(keyLength) + 4;
  for (size_t i = 0; i < count; ++i) w.add(entries + i * es);
  return w.finish();
}

// The entry count has to be known beforehand: it fixes the number of leaves, and with it where the
// chain ends. m_leaves is computed from m_per, so m_per must be declared before it in the class.
TreeWriter::TreeWriter(int tagNo, int keyLength, size_t count, uint32_t firstPage, Sink sink, double fill,
                       size_t runPages)
    : m_tag(tagNo),
      m_es(keyLength + 4),
      m_per(std::max(1, static_cast<int>(capacity(keyLength + 4) * fill))),
      m_fill(fill),
      m_count(count),
      m_first(firstPage),
      m_next(firstPage),
      m_leaves(count == 0
                   ? 1
                   : static_cast<uint32_t>((count + static_cast<size_t>(m_per) - 1) / static_cast<size_t>(m_per))),
      m_sink(std::move(sink)),
      m_runPages(std::max<size_t>(1, runPages)),
      m_runFirst(firstPage) {
  // This memory starts out uninitialized, so newPage, the entry copies and sealFilled together
  // have to set every byte of a page before it is summed and handed on.
  m_run = std::make_unique_for_overwrite<char[]>(m_runPages * kPageSize);
}

char* TreeWriter::newPage(uint8_t type, int level, int entrySize) {
  // A full run is sent off here, which is sound only because callers seal each page before asking
  // for the next. The pointer returned is good until the run is flushed.
  if (m_runUsed >= m_runPages * kPageSize) flush();
  char* p = m_run.get() + m_runUsed;
  m_runUsed += kPageSize;
  // The header here; the entries and the zeros after them when the page is
  // sealed (sealFilled).
  std::memset(p, 0, kPageHeader);
  p[0] = static_cast<char>(type);
  p[1] = static_cast<char>(level);
  set16(p + 4, static_cast<uint16_t>(m_tag));
  set16(p + 6, static_cast<uint16_t>(entrySize));
  ++m_next;
  return p;
}

// Hands the pages gathered so far to the sink with the number of the first one, then uses the same
// buffer again. The sink must be done with the bytes when it returns.
void TreeWriter::flush() {
  if (m_runUsed == 0) return;
  m_sink(m_run.get(), m_runUsed, m_runFirst);
  m_runFirst += static_cast<uint32_t>(m_runUsed / kPageSize);
  m_runUsed = 0;
  m_leaf = nullptr;
}

// The rest of the page has to be zeroed before sealing, as the checksum covers the whole page.
void TreeWriter::sealFilled(char* page, size_t count, size_t entrySize) {
  const size_t used = kPageHeader + count * entrySize;
  std::memset(page + used, 0, kPageSize - used);
  sealPage(page);
}

// Nothing here compares entries, so the caller must add them in ascending order. The leaf is
// closed when it is full or the last counted entry has come. The first entry of each leaf is kept
// in memory for the branch level above it.
void TreeWriter::add(const char* entry) {
  if (m_added >= m_count) throw Error("Index build: more entries than counted");
  if (m_inLeaf == 0) {
    // Leaves lie one after the other: leaf k is page first + k, linked both ways.
    m_leaf = newPage(kLeaf, 0, m_es);
    // newPage has already raised m_next, so this page is m_next - 1. With first = 10 and 3 leaves,
    // page 11 links to 12 and 10, and page 12 has 0 as its next.
    const uint32_t no = m_next - 1, k = no - m_first;
    set32(m_leaf + kHeaderPageSizeAt, k + 1 < m_leaves ? no + 1 : 0);
    set32(m_leaf + kHeaderPageCountAt, k > 0 ? no - 1 : 0);
    m_firsts.append(entry, static_cast<size_t>(m_es));
  }
  std::memcpy(m_leaf + kPageHeader + static_cast<size_t>(m_inLeaf) * static_cast<size_t>(m_es), entry,
              static_cast<size_t>(m_es));
  ++m_inLeaf;
  ++m_added;
  if (m_inLeaf == m_per || m_added == m_count) closeLeaf();
}

void TreeWriter::closeLeaf() {
  set16(m_leaf + 2, static_cast<uint16_t>(m_inLeaf));
  sealFilled(m_leaf, static_cast<size_t>(m_inLeaf), static_cast<size_t>(m_es));
  m_inLeaf = 0;
  m_leaf = nullptr;
}

// Writes the branch levels above the leaves and returns the root's page number. An empty tree is
// one empty leaf, and a tree of one leaf has that leaf as its root. Without this call the pages
// still in the run never reach the sink.
uint32_t TreeWriter::finish() {
  if (m_added != m_count) throw Error("Index build: fewer entries than counted");
  const size_t es = static_cast<size_t>(m_es);
  if (m_count == 0) {
    sealFilled(newPage(kLeaf, 0, m_es), 0, 0);
    flush();
    return m_first;
  }
  // Branch levels until one page remains; a level's entries are the first
  // entry of each page below and that page's number.
  const int bs = m_es + 4;
  const int perBranch = std::max(2, static_cast<int>(capacity(bs) * m_fill));
  std::string firsts;
  firsts.swap(m_firsts);
  std::vector<uint32_t> pages(m_leaves);
  for (uint32_t k = 0; k < m_leaves; ++k) pages[k] = m_first + k;
  int height = 0;
  while (pages.size() > 1) {
    ++height;
    std::string upFirsts;
    std::vector<uint32_t> up;
    size_t i = 0;
    while (i < pages.size()) {
      size_t take = std::min<size_t>(static_cast<size_t>(perBranch), pages.size() - i);
      // Never leave a single child for the last page.
      if (pages.size() - i - take == 1) --take;
      if (take < 1) take = 1;
      // The number is taken before newPage raises m_next.
      const uint32_t no = m_next;
      char* p = newPage(kBranch, height, bs);
      for (size_t k = 0; k < take; ++k) {
        char* e = p + kPageHeader + k * static_cast<size_t>(bs);
        std::memcpy(e, firsts.data() + (i + k) * es, es);
        set32(e + es, pages[i + k]);
      }
      set16(p + 2, static_cast<uint16_t>(take));
      sealFilled(p, take, static_cast<size_t>(bs));
      // The first entry of the page's first child is also the smallest below the whole page, so it
      // stands for this page one level up.
      upFirsts.append(firsts.data() + i * es, es);
      up.push_back(no);
      i += take;
    }
    pages.swap(up);
    firsts.swap(upFirsts);
  }
  flush();
  // The root is the page written last, since each level is complete before the one above it
  // begins.
  return pages[0];
}

}  // namespace xbase::nsx
