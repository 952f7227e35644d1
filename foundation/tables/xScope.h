#pragma once
// Key ranges (scopes) on a data set's selected tag: the order then walks
// only the records whose key lies from `low` to `high`, each end compared
// over its own length, so xSetScope(ds, "M7", "M7") keeps the keys that
// begin with "M7". Grids over the data set (xTableModel) show only those
// rows; goTop, goBottom and skip stay inside. The range belongs to the tag
// that was selected when it was set and lasts until xClearScope.
#include <QString>
#include <cstdint>
#include <memory>
#include <vector>

class xDataSet;
namespace xbase {
class RecordOrder;
}

// Raises the engine's error when no tag is selected. A text the code page
// cannot hold is in no key: the range is empty.
void xSetScope(xDataSet& ds, const QString& low, const QString& high);
void xClearScope(xDataSet& ds);
// True while a range applies to the selected tag.
bool xScoped(xDataSet& ds);
// Visible records in the current order: within the range when one applies
// (walked through the index), else the filter's count.
uint32_t xVisibleCountInOrder(xDataSet& ds);

// Shows exactly the records given, in the sequence given, as the table's
// order (a short list found through a tag, sorted by the caller); goTop,
// skip and grids walk only them. The data set's tag number stays; the next
// xDataSet::setOrder ends the list.
void xShowRecordList(xDataSet& ds, std::vector<uint32_t> recnos);
// The order that walks exactly `recnos`, in their sequence (what
// xShowRecordList sets), for a caller that sets or keeps it itself.
std::shared_ptr<xbase::RecordOrder> xRecordListOrder(std::vector<uint32_t> recnos);
