/*
 * Checks, rebuilds and packs by opening a table, attaching an index object to it and printing what
 * came of it. Checking opens the table shared and read-only, while the two commands that write ask
 * for exclusive use. Engine errors that a command does not report itself go on to the caller.
 */
#include "XbToolIndex.h"

#include <cstdlib>

#include "platform/xbase/Index.h"
#include "platform/xbase/Table.h"
#include "XbTool.h"

namespace xbtool {

namespace {

xbase::OpenOptions options(bool exclusive) {
  xbase::OpenOptions o;
  o.exclusive = exclusive;
  o.readOnly = !exclusive;
  if (const char* pw = std::getenv("XBTOOL_PASSWORD")) o.password = pw;
  return o;
}

void listTags(xbase::Index& idx, std::ostream& out) {
  // Tags are numbered from 1, so tagCount() itself is the last valid number.
  for (int i = 1; i <= idx.tagCount(); ++i) {
    xbase::TagDef t = idx.tag(i);
    out << "  " << i << "  " << t.name << "  " << toUtf8(t.expression) << "  (key " << idx.keyLength(i)
        << (t.descending ? ", descending" : "") << ")\n";
  }
}

}  // namespace

int checkIndex(const std::string& path, std::ostream& out) {
  xbase::Table t;
  t.open(path, options(false));
  xbase::Index idx(t);
  out << "Table:  " << t.path() << "\n";
  // An index that cannot be opened is a finding here, not an error: it is reported with status 1,
  // in the index's own words or, if it has none, in those of the exception.
  try {
    idx.open();
  } catch (const xbase::Error& e) {
    out << "Index:  " << idx.indexFileFor(t.path()) << "\n";
    out << "The index cannot be used (" << (idx.problem().empty() ? e.what() : idx.problem())
        << "); xbtool reindex rebuilds it.\n";
    return 1;
  }
  // open() also returns normally when there is no index file, so only isOpen() tells.
  if (!idx.isOpen()) {
    out << "The table has no index file (" << idx.indexFileFor(t.path()) << ").\n";
    return 1;
  }
  out << "Index:  " << idx.path() << "\n";
  out << "Tags:   " << idx.tagCount() << "\n";
  listTags(idx, out);
  std::vector<std::string> faults = idx.check();
  if (faults.empty()) {
    out << "Every tag is sorted, holds one entry per record (" << t.recCount() << ") and finds each by seek.\n";
    return 0;
  }
  for (const std::string& f : faults) out << "FAULT: " << toUtf8(f) << "\n";
  out << faults.size() << " fault(s); xbtool reindex rebuilds the index.\n";
  return 1;
}

int reindex(const std::string& path, std::ostream& out) {
  xbase::Table t;
  try {
    t.open(path, options(true));
  } catch (const xbase::Error& e) {
    // The engine's own text stays in the parentheses, so the actual cause can still be read.
    throw xbase::Error(std::string(xbase::kErrExclusive) + " (" + e.what() + ")");
  }
  xbase::Index idx(t);
  idx.open();  // a stale or damaged file is rebuilt here already
  if (!idx.isOpen()) {
    out << "The table has no index file (" << idx.indexFileFor(t.path()) << "); nothing to rebuild.\n";
    return 1;
  }
  // Rebuilds even if open() found the file in order.
  idx.rebuild();
  out << "Rebuilt " << idx.path() << ": " << idx.tagCount() << " tag(s) over " << t.recCount() << " record(s).\n";
  listTags(idx, out);
  return 0;
}

int pack(const std::string& path, std::ostream& out) {
  xbase::Table t;
  try {
    t.open(path, options(true));
  } catch (const xbase::Error& e) {
    throw xbase::Error(std::string(xbase::kErrExclusive) + " (" + e.what() + ")");
  }
  // Taken before the pack, because afterwards recCount() gives only the records kept.
  const uint32_t before = t.recCount();
  // With its index attached, the pack builds the tags anew over the packed records.
  xbase::Index idx(t);
  idx.open();
  t.pack();
  out << "Packed " << t.path() << ": " << before << " record(s) before, " << t.recCount() << " kept.\n";
  if (idx.isOpen()) {
    out << "Rebuilt " << idx.path() << ": " << idx.tagCount() << " tag(s).\n";
    idx.close();
  }
  t.close();
  return 0;
}

}  // namespace xbtool
