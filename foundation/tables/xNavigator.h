#pragma once
// The steps of a screen's record navigator (first, prior, next, last): a
// step never leaves the table at its beginning or end while it has a
// visible record.
#include <functional>
#include <initializer_list>
#include <vector>

#include "platform/xbase/Table.h"

enum class xNavStep { First, Prior, Next, Last };

void xNavigate(xbase::Table& table, xNavStep step);

// The current record's position in the table's current order and filter
// (1 for the first visible record), 0 at eof. Does not move the table: which
// records are visible is read in one pass in record order (only when deleted
// records are hidden or a filter is set), and the order gives the record
// numbers before the current one from its index pages, so the records are not
// read one by one in key order (at the last of 200,000 customers that was a
// third of a second at each step).
uint32_t xOrderPosition(xbase::Table& table);

// A current record the order no longer shows (another PC deleted it, or it
// left the filter) gives way to the next one shown, else the last, else
// eof, so that a screen never shows a record with a place past its count
// ("3 / 2"). Reads the current record again first. True when it moved.
bool xStayOnShownRecord(xbase::Table& table);

class xDataSet;
class QString;

// The display order kept in [section] SORT of the user settings for a table
// of `tags` tags: 1 when missing or out of range.
int xKeptOrder(const QString& section, int tags);

// A screen's table opened at its kept display order: `open` opens the
// screen's tables, then `ds` takes the tag kept in [section] SORT of the
// user settings (1 when missing or out of range) and stands on its last
// row. On an engine error `close` closes the tables and the message shows.
void xOpenAtKeptOrder(xDataSet& ds, const QString& section, const std::function<void()>& open,
                      const std::function<void()>& close);
// Keeps the display order of an open `ds` in [section] SORT.
void xKeepOrder(xDataSet& ds, const QString& section);
// Closes data sets, ignoring a table that will not close (a form closing).
void xCloseQuietly(std::initializer_list<xDataSet*> sets);
void xCloseQuietly(const std::vector<xDataSet*>& sets);
