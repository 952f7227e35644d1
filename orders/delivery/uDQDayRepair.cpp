/*
 * Repairs a day's data from the order board. One tool rebuilds the sales history from the day's
 * order slots, another gives orders their numbers again by position and carries them into the
 * history, and small wrappers attach these and two dialogs to the board's menu actions. The
 * wrappers check rights and ask first, then run the tool through onBoard, which holds the board
 * still and refreshes it afterwards. Both tools move the tables they are given and put the day
 * table's position back before returning, also when an exception passes through.
 */
#include "delivery/uDQDayRepair.h"

#include "platform/xbase/Filter.h"

#include <QApplication>
#include <QHash>
#include <QTableView>
#include <cmath>
#include <vector>

#include "session/xRights.h"
#include "shell/xHandOff.h"
#include "text/xText.h"
#include "board/uDQDay.h"
#include "delivery/uDQDayBD.h"
#include "delivery/uDQDayBDItem.h"
#include "board/uDQDayBoard.h"
#include "delivery/uDQDayDelList.h"
#include "delivery/uDayRows.h"
#include "history/uHistoryScreens.h"
#include "widgets/xMessage.h"

// ---- the history rebuild ----------------------------------------------------------------

int xRebuildDayHistory(xDataSet& day, xDataSet& history, const QDate& date,
                       const std::function<void()>& betweenOrders) {
  // Goes through each order and each of its menu slots. An existing history line is rewritten, or
  // deleted when its slot is blank or has a quantity below 1; a missing one is appended. The
  // result counts appended lines only, so a run that merely corrects lines returns 0.
  xbase::Table& t = day.table();
  xbase::Table& h = history.table();
  const uint32_t recno = t.recNo();
  const QString dateText = xDateToStr(date);
  const xbase::CommitLevel level = h.commitLevel();
  h.setCommitLevel(xbase::CommitLevel::Normal);
  int appended = 0;
  // Called on both ways out, so the caller's commit level comes back and the history is flushed
  // even after an error.
  auto restore = [&] {
    h.setCommitLevel(level);
    xFlushDataSet(history);
    t.goTo(recno);
  };
  try {
    for (t.goTop(); !t.eof(); t.skip()) {
      const uint32_t order = t.recNo();
      const QString customerNo = day.fieldText(QStringLiteral("DQD01"));
      const QString orderTime = day.fieldText(QStringLiteral("DQD04"));
      const QString orderNo = day.fieldText(QStringLiteral("DQD1Q")).trimmed();
      const QString person = day.fieldText(QStringLiteral("DQD07"));
      const QString delivered = day.fieldText(QStringLiteral("DQD05"));
      const int rate = static_cast<int>(std::llround(t.number("DQD09")));
      const auto daySlots = xDaySlots(day);
      for (int i = 0; i < kMenuLines; ++i) {
        const char letter = kMenuSlotLetters[static_cast<size_t>(i)];
        const TDaySlot& slot = daySlots[static_cast<size_t>(i)];
        if (xSeekHistorySlot(history, orderNo, letter)) {
          if (xIsBlank(slot.name) || slot.quantity < 1)
            xLockedWrite(history, [&] { h.deleteRecord(); });
          else
            xLockedWrite(history, [&] { xWriteHistoryLine(history, dateText, customerNo, orderTime, slot, rate); });
        } else if (!xIsBlank(slot.name) && !orderNo.isEmpty()) {
          // Letter and order number are the pair that xSeekHistorySlot is given above, so they
          // must be stored with the line for a later run to find it instead of appending it again.
          // An order without a number never gets this far.
          xLockedWrite(h, xWriteTo::NewRecord, [&] {
            xWriteHistoryLine(history, dateText, customerNo, orderTime, slot, rate);
            history.setFieldText(QStringLiteral("DQH03"), QString(QLatin1Char(letter)));
            history.setFieldText(QStringLiteral("DQH12"), person);
            history.setFieldText(QStringLiteral("DQH13"), dateText);
            history.setFieldText(QStringLiteral("DQH14"), delivered);
            history.setFieldText(QStringLiteral("DQH1Q"), orderNo);
          });
          ++appended;
        }
      }
      if (betweenOrders) betweenOrders();
      // The callback may run code that moves the day table, so the loop returns to its own record
      // before skipping on.
      t.goTo(order);
    }
  } catch (...) {
    restore();
    throw;
  }
  restore();
  return appended;
}

// ---- the order-number check -----------------------------------------------------------------

namespace {

QString historyKeyOf(xDataSet& history) {
  // The parts and widths must match the key built for Row below: date, time in 5, customer number
  // in 10. A change on one side alone would make no line match.
  return xPadRight(history.fieldText(QStringLiteral("DQH01")), 10) +
         xPadRight(history.fieldText(QStringLiteral("DQH08")), 5) +
         xPadRight(history.fieldText(QStringLiteral("DQH02")), 10);
}

}  // namespace

QStringList xCheckDayOrderNumbers(xDataSet& day, xDataSet& history, const QDate& date) {
  xbase::Table& t = day.table();
  xbase::Table& h = history.table();
  const uint32_t recno = t.recNo();
  const auto filter = t.filter();
  const int dayOrder = day.order();
  const int historyOrder = history.order();
  const QString dateText = xDateToStr(date);
  const QString prefix = date.toString(QStringLiteral("yyMMdd")) + QLatin1Char('-');
  QStringList shared;
  // The filter and order go back before the position, so the record is selected under the caller's
  // own view.
  auto restore = [&] {
    t.setFilter(filter);
    day.setOrder(dayOrder);
    t.goTo(recno);
    history.setOrder(historyOrder);
  };
  try {
    // The number given to an order is its position in this walk, so the order and the filter set
    // here decide the result.
    day.setOrder(0);
    xbase::setQuery(t, xBoardAllFilter().toStdString());
    history.setOrderByName(QStringLiteral("DQH01"));
    // The old keys first: orders sharing one cannot tell their rows apart.
    struct Row {
      uint32_t recno;
      QString key;
      QString number;
    };
    // All orders are collected before anything is written, because a shared key can only be
    // recognised once every order has been counted.
    std::vector<Row> rows;
    QHash<QString, int> uses;
    for (t.goTop(); !t.eof(); t.skip()) {
      Row r{t.recNo(),
            dateText + xPadRight(day.fieldText(QStringLiteral("DQD04")), 5) +
                xPadRight(day.fieldText(QStringLiteral("DQD01")), 10),
            day.fieldText(QStringLiteral("DQD1Q")).trimmed()};
      ++uses[r.key];
      rows.push_back(r);
    }
    int i = 0;
    for (const Row& r : rows) {
      // Orders with a shared key are counted although they keep their number: if the second and
      // third share one, the fourth still gets 0004.
      ++i;
      if (uses.value(r.key) > 1) {
        shared << r.number;
        continue;
      }
      // The seventh order of 5 January 2024 becomes "240105-0007".
      const QString number = prefix + xIntPadLeft(i, 4, QLatin1Char('0'));
      t.goTo(r.recno);
      if (r.number != number) xLockedWrite(day, [&] { day.setFieldText(QStringLiteral("DQD1Q"), number); });
      // The record numbers are gathered first and written afterwards, so the writes cannot disturb
      // the walk through the index. This runs even when the order's own number was already right,
      // since its history lines may still differ.
      std::vector<uint32_t> lines;
      if (history.seek(r.key))
        for (; !h.eof() && historyKeyOf(history) == r.key; h.skip()) lines.push_back(h.recNo());
      for (uint32_t line : lines) {
        h.goTo(line);
        if (history.fieldText(QStringLiteral("DQH1Q")).trimmed() == number) continue;
        xLockedWrite(history, [&] { history.setFieldText(QStringLiteral("DQH1Q"), number); });
      }
    }
  } catch (...) {
    restore();
    throw;
  }
  restore();
  return shared;
}

// ---- the board's actions ---------------------------------------------------------------------

namespace {

// Runs a tool on the board with the hourglass and the grid's repaint off;
// the board's view, rows and panel are put back afterwards, also after an
// engine error (reported with the engine's text).
template <typename Tool>
bool onBoard(QWidget* owner, Tool&& tool) {
  // False means only that the owner is not the board. With no day open, or after an engine error,
  // the result is still true, so callers must learn from their own variables whether the tool did
  // its work.
  auto* form = qobject_cast<TFormDQDay*>(owner);
  if (!form) return false;
  BoardModel& b = form->board();
  BoardModel::Hold hold(b);
  if (!b.dayOpen()) return true;
  QApplication::setOverrideCursor(Qt::WaitCursor);
  form->DBGrid1->setUpdatesEnabled(false);
  try {
    tool(b);
  } catch (const std::exception& e) {
    // The hourglass is taken off for the message and set again, because override cursors stack and
    // the end of the function removes one more.
    QApplication::restoreOverrideCursor();
    xEngineErrorMessage(e);
    QApplication::setOverrideCursor(Qt::WaitCursor);
  }
  b.applyViewFilter();
  b.grid().refresh();
  b.grid().syncCurrent();
  form->DBGrid1->setUpdatesEnabled(true);
  QApplication::restoreOverrideCursor();
  return true;
}

bool rebuild(QWidget* owner) {
  if (!xCanSup()) return true;
  if (!xMessageYN(QStringLiteral("{ 자료관리-전체판매내역 }에서 삭제 및 변경된 금일날짜의 거래내역을 복구합니다.\r\r"
                                 "확실히 진행하겠습니까 ?")))
    return true;
  // Stays -1 when the tool did not run or threw, which suppresses the closing message; a finished
  // run with nothing to append still reports 0.
  int count = -1;
  onBoard(owner, [&](BoardModel& b) {
    // Lets the window repaint during a long run while keeping user input out, so nobody can edit
    // orders halfway through.
    count = xRebuildDayHistory(b.day(), b.history(), b.date(),
                               [] { QApplication::processEvents(QEventLoop::ExcludeUserInputEvents); });
  });
  if (count >= 0)
    xMessage(QString::number(count) + QStringLiteral("건의 자료가 복구되었습니다") + QString(34, QLatin1Char('.')));
  return true;
}

bool renumberSeq(QWidget* owner) {
  if (!xCanSup()) return true;
  if (!xMessageYN(QStringLiteral("주문취소[F4] 작업으로 중간에 빠진 일련번호(SEQ)를 다시 부여합니다\r\r"
                                 "확실히 진행하겠습니까 ?")))
    return true;
  return onBoard(owner, [](BoardModel& b) { xRenumberDaySeq(b.day()); });
}

bool checkNumbers(QWidget* owner) {
  if (!xCanSup()) return true;
  if (!xMessageYN(QStringLiteral("업그레이드 작업으로 인하여 전체판매내역과 주문접수가 일치하지 않는 경우에 이 작업을 "
                                 "하시면 됩니다.\r\r확실히 진행하겠습니까 ?")))
    return true;
  QStringList shared;
  onBoard(owner, [&](BoardModel& b) { shared = xCheckDayOrderNumbers(b.day(), b.history(), b.date()); });
  // Lists the orders that kept their old number because time and customer number did not tell them
  // apart.
  if (!shared.isEmpty())
    xMessage(QStringLiteral("주문시간과 고객번호가 같은 주문이 있어 아래 주문은 접수번호를 바꾸지 않았습니다.\r\r") +
             shared.join(QStringLiteral(", ")));
  return true;
}

bool cancelledList(QWidget* owner) {
  auto* form = qobject_cast<TFormDQDay*>(owner);
  if (!form) return false;
  BoardModel& b = form->board();
  BoardModel::Hold hold(b);
  {
    // The inner block destroys the dialog before the board's table is read again.
    TFormDQDayDelList list(b.date(), owner);
    list.exec();
  }
  // Checked after the dialog, not before it: the list opens even without an open day, and only the
  // refresh needs one.
  if (b.dayOpen()) {
    b.day().table().refresh();
    b.applyViewFilter();
    b.grid().refresh();
    b.grid().syncCurrent();
  }
  return true;
}

bool deliveryDialog(QWidget* owner) {
  auto* form = qobject_cast<TFormDQDay*>(owner);
  if (!form) return false;
  BoardModel& b = form->board();
  if (!b.dayOpen()) return true;
  // The dialog is given the board's own tables, which is why an open day is required first.
  TFormDQDayBD dialog(b.date(), b.guests(), b.day(), b.history(), owner);
  dialog.exec();
  return true;
}

}  // namespace

void RegisterDeliveryScreens() {
  xRegisterAction(QStringLiteral("TFormDQDayBD"), deliveryDialog);
  xRegisterAction(QStringLiteral("TFormDQDay.Popup1"), cancelledList);
  xRegisterAction(QStringLiteral("TFormDQDay.Popup4"), rebuild);
  xRegisterAction(QStringLiteral("TFormDQDay.Popup5"), renumberSeq);
  xRegisterAction(QStringLiteral("TFormDQDay.Popup6"), checkNumbers);
  // The check keeps a screen already registered under this name from being registered again.
  if (!xScreenRegistered(QStringLiteral("TFormDQDayBDItem")))
    xRegisterScreen(QStringLiteral("TFormDQDayBDItem"), [](QWidget* owner) { return new TFormDQDayBDItem(owner); });
  RegisterHistoryScreens();
}
