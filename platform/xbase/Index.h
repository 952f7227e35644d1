#pragma once
// The compound index of a table: one .NSX file beside the .DBF holding
// several named tags, each with an xBase key expression, a descending flag
// and a B+-tree of its keys. The index keeps itself right through the
// table's change hook, serves as the table's order (goTop/goBottom/skip run
// in key order) and seeks keys exactly or softly.
//
//   xbase::Table t;
//   xbase::Index idx(t);
//   xbase::openIndexed(t, idx, "/data/DQH.DBF", {{"DQH01", "DQH01+DQH08+DQH02"}, ...});
//   idx.setOrder("DQH02");
//   if (idx.seek(customerNo)) ...   // the table is on the first match
//
// Keys compare as CP949 bytes; equal keys stand in record-number order. Deleted
// records keep their entries (the table hides them). A missing, foreign,
// stale (record count or change counter differ from the table's) or damaged
// index is never used: it is rebuilt, which needs the table open exclusively
// (otherwise the exclusive-mode error is raised).
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "Expression.h"
#include "Table.h"

namespace xbase {

struct TagDef {
  std::string name;        // at most 16 characters
  std::string expression;  // xBase key expression
  bool descending = false;
};

// Progress of an index build: `done` of `total` steps, where the steps are
// the table's records read once, then the index pages written (of every tag
// being built). Called on the building thread or on one of its helpers, but
// never twice at once; `done` never goes back, the first call has done 0 and
// the last done == total (a call that has to mend a stale file before it
// builds new tags reports each of the two builds from 0). A window on another thread shows it by posting
// the two numbers to its own thread. Must not throw or touch the index.
using BuildProgress = std::function<void(uint64_t done, uint64_t total)>;

class Index : public ChangeListener {
 public:
  // `indexPath` empty: the table's path with the extension .NSX (found
  // without regard to letter case).
  explicit Index(Table& table, std::string indexPath = {});
  ~Index() override;
  Index(const Index&) = delete;
  Index& operator=(const Index&) = delete;

  // Opens the index file of the open table and hooks into the table. When
  // the file is missing (and `tags` is not empty), foreign, stale or
  // damaged it is rebuilt: from `tags` when given and the file does not
  // name its own, else from the tags the file names. Needs exclusive use
  // for a rebuild. With no file and no tags the table simply has no index.
  // `progress` is told how a rebuild goes (none is called when the file is
  // good).
  void open(const std::vector<TagDef>& tags = {}, const BuildProgress& progress = {});
  // Writes what is pending and unhooks from the table.
  void close();
  bool isOpen() const;
  // Why the last open() found the file unusable ("missing", "stale", ...);
  // empty when it was good.
  const std::string& problem() const { return m_problem; }
  const std::string& path() const { return m_path; }
  // The index file this object uses for a table at `dbfPath`.
  std::string indexFileFor(const std::string& dbfPath) const;

  // Adds a tag (or replaces the tag of that name) and builds it from the
  // table by sorting its keys. Exclusive only; "Invalid index expression
  // [...]" for a key the table cannot give.
  // `progress` is told how the build goes.
  void createTag(const TagDef& tag, const BuildProgress& progress = {});
  void createTags(const std::vector<TagDef>& tags, const BuildProgress& progress = {});
  // Builds the whole file anew from `tags`, or from its own tags when
  // empty. Exclusive only.
  void rebuild(const std::vector<TagDef>& tags = {}, const BuildProgress& progress = {});

  int tagCount() const;
  TagDef tag(int number) const;  // 1-based
  int keyLength(int number) const;
  // Tag number of a name without regard to case; 0 when there is none.
  int tagNumber(std::string_view name) const;

  // Selects the order of the table: a tag by number (0: record order) or by
  // name. The table stays on its record.
  void setOrder(int number);
  void setOrder(std::string_view name);
  int order() const { return m_order; }

  // Seeks a key in the selected tag and makes the first visible record with
  // that key current: true when found. Otherwise a soft seek lands on the
  // first visible record with the next greater key (false is returned); a
  // hard seek, or nothing greater, leaves the table at eof. A shorter text
  // matches keys that begin with it.
  bool seek(std::string_view key, bool soft = true);
  bool seek(double key, bool soft = true);
  // Limits the selected tag as order to the records whose key lies from
  // `low` to `high`, each end compared over its own length (so low = high =
  // "M7" walks every key that begins with "M7"): goTop, goBottom and skip
  // stay inside, a grid over the table shows only those rows. The range
  // belongs to that tag and applies while it is the order; seek ignores it.
  // The table stays on its record (call goTop()).
  void setScope(std::string_view low, std::string_view high);
  void clearScope();
  // Tag number the range belongs to; 0 when none is set.
  int scopeTag() const;
  // Key bytes of the current record in tag `number` (as stored, descending
  // keys not complemented).
  std::string currentKey(int number);
  // Record numbers of the visible records whose key in tag `number` (the
  // bytes the key expression gives) `match` accepts, in the tag's order, at most `limit` of them.
  // The keys are read from the index pages; only the records of accepted
  // keys are read (for their visibility), so a search on a text that a tag
  // holds whole never walks the table. `match` may see a key more than once.
  // At most `maxEntries` entries are looked at; *complete tells whether the
  // walk reached the limit or the end of the tag (false: the budget ran out).
  // `records`, when given, receives the plain bytes of each listed record
  // (deletion mark + fields), so the caller need not read them again.
  std::vector<uint32_t> matchKeys(int number, const std::function<bool(std::string_view key)>& match, size_t limit,
                                  size_t maxEntries = SIZE_MAX, bool* complete = nullptr,
                                  std::vector<std::string>* records = nullptr);

  // Verifies every tag against the table: sorted, one entry per record with
  // its key, every record found by seek, and the header's counts. Returns
  // one line per fault (empty when the index is right).
  std::vector<std::string> check();

  // The change hook (called by the table).
  void recordAppended(uint32_t recno, std::string_view record) override;
  void recordChanged(uint32_t recno, std::string_view before, std::string_view after) override;
  void recordWritten(uint32_t recno, std::string_view blank, std::string_view record) override;
  void tableZapped() override;
  void tablePacked() override;
  void prepareWrite(CommitLevel level) override;
  void flushed(CommitLevel level) override;
  void changeFailed() override;
  void tableClosing() override;
  bool keysMoved(std::string_view before, std::string_view after) override;
  bool logsWrites(std::string& file) override;
  void collectWrites(LogEntry& entry) override;

  struct Impl;

 private:
  // The keys of new record `recno` into every tag (`leavesSoon`: they are
  // blank keys its first commit moves, see nsx::Tree::insert).
  void insertRecord(uint32_t recno, std::string_view record, bool leavesSoon);
  // Builds tags `which` of `tags` (all when `fresh`: a new file).
  void build(const std::vector<TagDef>& tags, std::vector<size_t> which, bool fresh, const BuildProgress& progress);

  Table& m_table;
  std::string m_requested;
  std::string m_path;
  std::string m_problem;
  int m_order = 0;
  std::unique_ptr<Impl> d;
};

// The opener's pattern: when the index file is missing (or `rebuild` asks
// for it, or it proves stale or damaged) the table is opened exclusively to
// build `tags`, then closed; finally it is opened with `options` and the
// index attached with tag `selected` as order (0: record order). A rebuild
// while another user has the table open raises the exclusive-mode error.
// `progress` is told how a build goes (see BuildProgress).
void openIndexed(Table& table, Index& index, const std::string& path, const std::vector<TagDef>& tags,
                 const OpenOptions& options = {}, bool rebuild = false, int selected = 1,
                 const BuildProgress& progress = {});

// Where a tag's order begins or ends without its index: the record the tag
// would put first (`last` false) or last among those the table shows (its
// deleted marks and filter), found by one pass over the records, and how many
// records it shows. What a screen shows while the index is being made: the
// same record a walk of the made index goes to (`goTop`, `goBottom`).
struct OrderEnd {
  uint32_t recno = 0;  // 0: the table shows no record
  uint32_t shown = 0;
};
OrderEnd orderEndWithoutIndex(Table& table, const TagDef& tag, bool last);

// Test seam: the bytes of keys all the tags of one build may hold before
// they are sorted (0: the default, 256 MiB). More keys than this go to
// temporary files in sorted runs, merged as the pages are written.
void setIndexBuildRunBytes(size_t bytes);

// Path of a table's index file: the .DBF path with .NSX (in the case of its
// extension), resolved without regard to letter case.
std::string indexPathFor(const std::string& dbfPath);

}  // namespace xbase
