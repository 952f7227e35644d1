#pragma once
// The .NSX compound index file: byte layout and B+-tree.
//
// File: a header of 2 pages, then pages of 4096 bytes.
//   header  0 magic "ODNSX01\n"   8 page size      12 page count (with header)
//          16 DBF record count   20 DBF change counter
//          24 generation (bumped by every change of the file)
//          28 flags (1: an update is under way; 2: damage was seen)
//          32 tag count          36 header checksum (field zero)
//          64 tag entries of 256 bytes: name[16], root u32, key length u16,
//             descending u8, key type u8, expression length u16, 6 spare,
//             expression[224]
//   page    0 type (1 leaf, 2 branch)  1 level (leaf 0)  2 entry count u16
//           4 tag number u16  6 entry size u16  8 next leaf u32
//          12 previous leaf u32  16 checksum (field zero)  20 spare
//          24 entries.
// A leaf entry is the key followed by the record number (4 bytes, big
// endian), so one memcmp orders entries by key and then record number. A
// branch entry is the smallest entry of a child (the first one is never
// compared) followed by the child's page number (u32 little endian).
// Descending tags store every key byte complemented. All numbers are little
// endian unless said otherwise.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "PageMemory.h"

namespace xbase::nsx {

inline constexpr uint32_t kPageSize = 4096;
inline constexpr uint32_t kHeaderPages = 2;
inline constexpr uint32_t kHeaderSize = kPageSize * kHeaderPages;
inline constexpr int kMaxTags = 31;
inline constexpr int kMaxName = 16;
inline constexpr int kMaxExpression = 224;
inline constexpr int kMaxKey = 256;
inline constexpr int kPageHeader = 24;
inline constexpr int kMaxLevels = 24;
// Offsets in the index header (u32 each).
inline constexpr char kHeaderMagic[8] = {'O', 'D', 'N', 'S', 'X', '0', '1', '\n'};
inline constexpr int kHeaderPageSizeAt = 8;
inline constexpr int kHeaderPageCountAt = 12;
inline constexpr int kHeaderDbfCountAt = 16;
inline constexpr int kHeaderDbfCounterAt = 20;
inline constexpr int kHeaderGenerationAt = 24;
inline constexpr int kHeaderFlagsAt = 28;
inline constexpr int kHeaderTagCountAt = 32;
inline constexpr int kHeaderChecksumAt = 36;
inline constexpr int kHeaderFixed = 64;    // the fields above; the tag entries follow
inline constexpr int kTagEntrySize = 256;  // one tag entry
// True when the first 8 bytes of `h` are the index header's magic.
bool hasHeaderMagic(const char* h);
inline constexpr uint32_t kFlagUpdating = 1;
inline constexpr uint32_t kFlagDamaged = 2;
inline constexpr uint8_t kLeaf = 1;
inline constexpr uint8_t kBranch = 2;

enum class KeyType : uint8_t { Char = 0, Number = 1, Logical = 2 };

struct TagEntry {
  std::string name;
  std::string expression;
  bool descending = false;
  KeyType keyType = KeyType::Char;
  int keyLength = 0;
  uint32_t root = 0;
};

struct Header {
  uint32_t pageCount = kHeaderPages;
  uint32_t dbfCount = 0;
  uint32_t dbfCounter = 0;
  uint32_t generation = 0;
  uint32_t flags = 0;
  std::vector<TagEntry> tags;
};

// False with a reason when the bytes are no header of ours or do not add up
// (wrong magic, sizes, counts, pointers past `fileSize`).
bool parseHeader(std::string_view bytes, uint64_t fileSize, Header& out, std::string& why);
// The whole header (kHeaderSize bytes); only the first
// usedHeaderSize(tags) of them carry anything (and the checksum), and
// `usedOnly` builds just those.
std::string buildHeader(const Header& h, bool usedOnly = false);
inline size_t usedHeaderSize(size_t tags) { return kHeaderFixed + kTagEntrySize * tags; }

uint32_t checksum(const char* data, size_t n);
// Structural check of one page as read from the file: checksum, type,
// level, entry size and count, sibling pointers inside the file.
bool checkPage(const char* page, uint32_t pageCount, std::string& why);
void sealPage(char* page);  // fills in the checksum

inline uint16_t get16(const char* p) {
  return static_cast<uint16_t>(static_cast<unsigned char>(p[0]) | (static_cast<unsigned char>(p[1]) << 8));
}
inline uint32_t get32(const char* p) {
  return static_cast<uint32_t>(static_cast<unsigned char>(p[0])) |
         (static_cast<uint32_t>(static_cast<unsigned char>(p[1])) << 8) |
         (static_cast<uint32_t>(static_cast<unsigned char>(p[2])) << 16) |
         (static_cast<uint32_t>(static_cast<unsigned char>(p[3])) << 24);
}
inline void set16(char* p, uint16_t v) {
  p[0] = static_cast<char>(v & 0xFF);
  p[1] = static_cast<char>(v >> 8);
}
inline void set32(char* p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<char>((v >> (8 * i)) & 0xFF);
}
inline uint32_t getBE32(const char* p) {
  return (static_cast<uint32_t>(static_cast<unsigned char>(p[0])) << 24) |
         (static_cast<uint32_t>(static_cast<unsigned char>(p[1])) << 16) |
         (static_cast<uint32_t>(static_cast<unsigned char>(p[2])) << 8) |
         static_cast<uint32_t>(static_cast<unsigned char>(p[3]));
}
inline void setBE32(char* p, uint32_t v) {
  p[0] = static_cast<char>(v >> 24);
  p[1] = static_cast<char>((v >> 16) & 0xFF);
  p[2] = static_cast<char>((v >> 8) & 0xFF);
  p[3] = static_cast<char>(v & 0xFF);
}

// Page fields.
inline uint8_t pageType(const char* p) { return static_cast<uint8_t>(p[0]); }
inline uint8_t pageLevel(const char* p) { return static_cast<uint8_t>(p[1]); }
inline int pageCount(const char* p) { return get16(p + 2); }
inline int pageTag(const char* p) { return get16(p + 4); }
inline int pageEntrySize(const char* p) { return get16(p + 6); }
inline uint32_t pageNext(const char* p) { return get32(p + 8); }
inline uint32_t pagePrev(const char* p) { return get32(p + 12); }
inline int capacity(int entrySize) { return (static_cast<int>(kPageSize) - kPageHeader) / entrySize; }

// Pages of one index file as the tree sees them. read() returns a page that
// passed checkPage (or throws the damaged-index error); write() the same
// page marked for writing; allocate() a new zeroed page marked for writing.
class PageStore {
 public:
  virtual ~PageStore() = default;
  virtual const char* read(uint32_t no) = 0;
  virtual char* write(uint32_t no) = 0;
  virtual uint32_t allocate(char** page) = 0;
  virtual uint32_t pageLimit() const = 0;  // pages in the file: no chain is longer
  [[noreturn]] virtual void damaged(const std::string& why) = 0;
};

// A position in a tag: a leaf page and a slot in it.
struct Cursor {
  uint32_t page = 0;  // 0: none (before the first or after the last entry)
  int slot = 0;
};

// The B+-tree of one tag. `root` lives in the header's tag entry; the tree
// changes it when the root splits.
class Tree {
 public:
  Tree(PageStore& store, int tagNo, int keyLength, uint32_t* root)
      : m_s(store), m_tag(tagNo), m_keyLen(keyLength), m_leafSize(keyLength + 4), m_root(root) {}

  int entrySize() const { return m_leafSize; }

  // First entry whose first `n` bytes compare >= probe (n <= entry size).
  Cursor lowerBound(const char* probe, int n);
  Cursor first();
  Cursor last();
  bool next(Cursor& c);  // false (and c.page 0) past the end
  bool prev(Cursor& c);
  const char* entry(const Cursor& c);
  uint32_t recno(const Cursor& c) { return getBE32(entry(c) + m_keyLen); }

  // Entry = key bytes + record number big endian. False when already there
  // (insert) or missing (erase). `leavesSoon`: the entry is expected to be
  // taken out again soon (the blank key of a record being appended, moved
  // by its first commit); when it lands in front of many entries of a leaf,
  // the leaf is split at that place, so that neither this insert nor the
  // erase, nor the next such entry at the same place, moves the rest of the
  // leaf (a write of a few bytes instead of a whole leaf).
  bool insert(const char* entry, bool leavesSoon = false);
  bool erase(const char* entry);
  // The entries of the tag, counted along its leaves.
  uint64_t entryCount();

  // Writes a tree over `count` sorted entries (flat, entrySize() each) as
  // pages firstPage, firstPage+1, ... into `out` (appended); returns the
  // root page number. Leaves are filled to `fill` of their capacity.
  static uint32_t build(int tagNo, int keyLength, const char* entries, size_t count, uint32_t firstPage,
                        PageString& out, double fill = 0.9);
  // Pages build() writes for `count` entries.
  static uint32_t pagesFor(int keyLength, size_t count, double fill = 0.9);

 private:
  const char* page(uint32_t no, int level, bool leaf);
  int leafLowerBound(const char* p, const char* probe, int n) const;
  int branchChild(const char* p, const char* probe, int n) const;
  bool skipEmptyForward(Cursor& c);
  bool skipEmptyBackward(Cursor& c);
  void insertIntoBranch(std::vector<std::pair<uint32_t, int>>& path, size_t depth, const char* sep, uint32_t child);

  PageStore& m_s;
  int m_tag;
  int m_keyLen;
  int m_leafSize;
  uint32_t* m_root;
};

// Writes the same pages as Tree::build over `count` sorted entries handed
// over one at a time, in file order (the leaves, then each level of
// branches), to `sink` in runs of whole pages: only a run of pages and
// the first entry of each leaf are held.
class TreeWriter {
 public:
  // Gets `bytes` (whole pages) that belong at page `firstPage` on.
  using Sink = std::function<void(const char* pages, size_t bytes, uint32_t firstPage)>;
  TreeWriter(int tagNo, int keyLength, size_t count, uint32_t firstPage, Sink sink, double fill = 0.9,
             size_t runPages = 256);
  // The next entry (key + record number, keyLength + 4 bytes).
  void add(const char* entry);
  // After the count's last entry: the branches; returns the root page.
  uint32_t finish();

 private:
  char* newPage(uint8_t type, int level, int entrySize);
  static void sealFilled(char* page, size_t count, size_t entrySize);
  void closeLeaf();
  void flush();

  int m_tag, m_es, m_per;
  double m_fill;
  size_t m_count, m_added = 0;
  uint32_t m_first, m_next, m_leaves;
  Sink m_sink;
  size_t m_runPages;
  std::unique_ptr<char[]> m_run;  // pages not yet handed to the sink
  size_t m_runUsed = 0;           // bytes of them
  uint32_t m_runFirst;            // page number of m_run's first page
  char* m_leaf = nullptr;         // the leaf being filled (in m_run)
  int m_inLeaf = 0;
  std::string m_firsts;  // first entry of every leaf
};

}  // namespace xbase::nsx
