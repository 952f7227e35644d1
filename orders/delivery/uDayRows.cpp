/*
 * Reads an order's fourteen slots out of the day table and turns them into history rows. xDaySlots
 * computes the line amounts, which depend on the whole order because the discount is spread over
 * its lines, and xWriteHistoryLine stores one such slot on a row that the caller has already made
 * current, for example with xSeekHistorySlot. xFlushDataSet belongs after the last write of a
 * walk.
 */
#include "delivery/uDayRows.h"

#include <fcntl.h>
#include <unistd.h>

#include <QFile>
#include <cmath>
#include <vector>

#include "platform/xbase/Flush.h"
#include "text/xText.h"
#include "entry/uDQPrice.h"

// Leaves DQH1Q as the selected order of `history`, so a caller walking by another tag must select
// that tag again.
bool xSeekHistorySlot(xDataSet& history, const QString& orderNo, char slot) {
  if (!history.active() || xIsBlank(orderNo)) return false;
  if (!history.hasTag(QStringLiteral("DQH1Q"))) return false;
  history.setOrderByName(QStringLiteral("DQH1Q"));
  // The number is padded to 11 columns so that the slot character falls in column 12;
  // "240315-0001" fills the 11 exactly.
  return history.seek(xPadRight(orderNo.trimmed(), 11) + QLatin1Char(slot));
}

std::array<TDaySlot, kMenuLines> xDaySlots(const xDataSet& day) {
  std::array<TDaySlot, kMenuLines> daySlots;
  const xbase::Table& t = day.table();
  std::array<qint64, kMenuLines> amounts{};
  std::array<QString, kMenuLines> names, kinds;
  const int rate = static_cast<int>(std::llround(t.number("DQD09")));
  for (int i = 0; i < kMenuLines; ++i) {
    const int line = i + 1;
    TDaySlot& slot = daySlots[static_cast<size_t>(i)];
    slot.code = day.fieldText(xMenuSlotField(line, 1));
    slot.price = std::llround(t.number(xMenuSlotField(line, 2).toStdString()));
    slot.quantity = std::llround(t.number(xMenuSlotField(line, 3).toStdString()));
    slot.name = day.fieldText(xMenuSlotField(line, 4));
    slot.kind = day.fieldText(xMenuSlotField(line, 5));
    // A blank kind is a plain sale.
    const QString kind = xIsBlank(slot.kind) ? TDQPriceRule::kPlain : slot.kind;
    amounts[static_cast<size_t>(i)] = TDQPriceRule::LineAmount(kind, slot.price, slot.quantity, rate);
    // A name of blanks becomes empty before SpreadDiscount runs, since only named lines may carry
    // a share of the discount.
    names[static_cast<size_t>(i)] = xIsBlank(slot.name) ? QString() : slot.name;
    kinds[static_cast<size_t>(i)] = slot.kind;
  }
  // The discount changes `amounts` in place, so the slots take their amounts only after this call.
  TDQPriceRule::SpreadDiscount(amounts, names, kinds, std::llround(t.number("DQD1A")));
  for (int i = 0; i < kMenuLines; ++i) daySlots[static_cast<size_t>(i)].amount = amounts[static_cast<size_t>(i)];
  return daySlots;
}

// Leaves DQH1Q and DQH03, the order number and slot of the row's key, untouched; an appended row
// needs them from the caller.
void xWriteHistoryLine(xDataSet& history, const QString& dateText, const QString& customerNo, const QString& orderTime,
                       const TDaySlot& slot, int rate) {
  xbase::Table& h = history.table();
  history.setFieldText(QStringLiteral("DQH01"), dateText);
  history.setFieldText(QStringLiteral("DQH02"), customerNo);
  history.setFieldText(QStringLiteral("DQH04"), slot.code);
  history.setFieldText(QStringLiteral("DQH05"), slot.name);
  h.replace("DQH06", static_cast<double>(slot.quantity));
  h.replace("DQH07", static_cast<double>(slot.price));
  history.setFieldText(QStringLiteral("DQH08"), orderTime);
  history.setFieldText(QStringLiteral("DQH09"), slot.kind);
  h.replace("DQH10", static_cast<double>(slot.amount));
  h.replace("DQH11", rate);
}

void xFlushDataSet(xDataSet& ds) {
  if (!ds.active()) return;
  // Table and index are separate files and each gets its own flush; one that is missing or cannot
  // be opened is skipped without stopping the other.
  for (const QString& path : {ds.filePath(), ds.indexPath()}) {
    if (path.isEmpty() || !QFile::exists(path)) continue;
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) continue;
    (void)xbase::tryFlushFile(fd, QFile::encodeName(path).toStdString());
    ::close(fd);
  }
}
