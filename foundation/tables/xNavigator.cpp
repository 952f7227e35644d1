/*
 * Steps a table's cursor for a screen's navigator, works out the current record's place in the
 * shown order, and carries the chosen tag from one opening to the next through the user settings.
 * The steps and xStayOnShownRecord move the cursor, while xOrderPosition reports a place number
 * for where it stands. xKeepOrder stores the tag number that xOpenAtKeptOrder later reads back
 * through xKeptOrder, so both must be given the same section name.
 */
#include "tables/xNavigator.h"

#include <cstdint>
#include <exception>
#include <vector>

#include "settings/xSettings.h"
#include "tables/uLibKV.h"
#include "text/xText.h"
#include "widgets/xMessage.h"

void xNavigate(xbase::Table& t, xNavStep step) {
  switch (step) {
    case xNavStep::First:
      t.goTop();
      break;
    case xNavStep::Prior:
      t.skip(-1);
      // Stepping back from the first shown row sets bof, so the cursor is put on the first row
      // again; Next does the same at the other end.
      if (t.bof()) t.goTop();
      break;
    case xNavStep::Next:
      t.skip(1);
      if (t.eof()) t.goBottom();
      break;
    case xNavStep::Last:
      t.goBottom();
      break;
  }
}

bool xStayOnShownRecord(xbase::Table& t) {
  if (!t.isOpen() || t.eof() || t.recNo() == 0) return false;
  t.goTo(t.recNo());  // what another PC did to it shows
  if (!t.eof() && t.isVisible(t.current())) return false;
  t.skip(1);
  if (t.eof()) t.goBottom();
  return true;
}

uint32_t xOrderPosition(xbase::Table& t) {
  if (t.eof()) return 0;
  const uint32_t current = t.recNo();
  if (current == 0) {  // a new record waiting for its number: walked back as the screen steps
    uint32_t position = 1;
    for (t.skip(-1); !t.bof(); t.skip(-1)) ++position;
    t.goTo(current);
    return position;
  }
  const uint32_t count = t.recCount();
  const bool allVisible = t.showDeleted() && !t.hasFilter();
  std::vector<uint8_t> visible;
  if (!allVisible) {
    // Indexed by record number, which starts at 1, so slot 0 is spare and count + 1 slots are
    // needed.
    visible.assign(size_t(count) + 1, 0);
    t.scanRecords(1, count, [&](const xbase::RecordView& v) {
      visible[v.recno] = t.isVisible(v) ? 1 : 0;
      return true;
    });
  }
  // A record appended by another PC since the pass counts as visible.
  const auto counts = [&](uint32_t r) { return allVisible || r > count || visible[r] != 0; };
  xbase::RecordOrder* order = t.order();
  uint32_t position = 1;
  std::vector<uint32_t> before(8192);
  uint32_t from = current;
  // Each batch goes on from the last number of the one before until the order returns none. With
  // records 9, 2 and 7 ahead of the current one and 2 hidden, position goes from 1 to 3.
  for (size_t n; (n = order->upcoming(from, false, before.data(), before.size())) > 0; from = before[n - 1])
    for (size_t i = 0; i < n; ++i) position += counts(before[i]) ? 1 : 0;
  // What the order gives no record numbers for is stepped one at a time.
  for (uint32_t r = order->prev(from); r != 0; r = order->prev(r)) position += counts(r) ? 1 : 0;
  return position;
}

int xKeptOrder(const QString& section, int tags) {
  const int tag = xStrToInt(xReadString(section, QStringLiteral("SORT"), QStringLiteral("1")));
  return tag < 1 || tag > tags ? 1 : tag;
}

void xOpenAtKeptOrder(xDataSet& ds, const QString& section, const std::function<void()>& open,
                      const std::function<void()>& close) {
  try {
    open();
    ds.setOrder(xKeptOrder(section, int(ds.tagNames().size())));
    ds.table().goBottom();
  } catch (const std::exception& error) {
    close();
    xEngineErrorMessage(error);
  }
}

void xKeepOrder(xDataSet& ds, const QString& section) {
  if (ds.active()) xWriteString(section, QStringLiteral("SORT"), QString::number(ds.order()));
}

namespace {
template <class Sets>
void closeEachQuietly(const Sets& sets) {
  for (xDataSet* ds : sets) {
    // The try sits inside the loop, so one table that fails to close does not keep the ones after
    // it open.
    try {
      ds->close();
    } catch (const std::exception&) {
    }
  }
}
}  // namespace

void xCloseQuietly(std::initializer_list<xDataSet*> sets) { closeEachQuietly(sets); }
void xCloseQuietly(const std::vector<xDataSet*>& sets) { closeEachQuietly(sets); }
