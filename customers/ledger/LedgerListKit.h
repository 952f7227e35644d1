#pragma once
// What the ledger lists of customers and companies share: the head row
// with the navigator and the position, the two button rows, the mark
// column, opening at the kept order and closing, a navigator step, the
// work on the marked rows and the renumbering of F2/F3. Each list keeps
// its columns, captions, buttons, rights and keys.
#include <QList>
#include <QString>
#include <functional>
#include <initializer_list>

#include "tables/uLibKV.h"
#include "tables/uLibProcChange.h"
#include "widgets/xMessage.h"

class QEvent;
class QHBoxLayout;
class QKeyEvent;
class QObject;
class QLabel;
class QPushButton;
class QVBoxLayout;
class QWidget;
class TListGrid;
struct xGridColumn;

// The five navigator buttons (first, prior, next, last, reload: `move` 0..4),
// a stretch and the position label.
QHBoxLayout* xLedgerListHead(QWidget* owner, QPushButton* (&nav)[5], QLabel*& position,
                             const std::function<void(int)>& move);
// One button of the rows under the grid: where it is kept, its caption,
// its object name and what a click does.
struct xLedgerButton {
  QPushButton** button;
  const char* caption;
  const char* name;
  std::function<void()> click;
};
// The two rows of buttons under the grid, made and wired in the given order.
void xLedgerButtonRows(QWidget* owner, QVBoxLayout* top, std::initializer_list<xLedgerButton> row1,
                       std::initializer_list<xLedgerButton> row2);

// A column of the list's grid with its title; the pointer stays good until
// the next column is added.
xGridColumn* xLedgerColumn(QList<xGridColumn>& cols, const char* field, const char* title);
// The first column, "선택" where the row carries the list's current mark
// (`*mark`, read when the cell is drawn) in field index `markIndex`.
void xLedgerMarkColumn(QList<xGridColumn>& cols, int markIndex, const QString* mark);

// The list's table in the tag kept under [key] SORT (the first when the
// kept one is gone), on its last row.
void xLedgerOpenAtKeptSort(xDataSet& ds, const QString& key);
// The grid over the open table (none when it is closed), its three mark
// columns wide enough for their four-character words.
void xLedgerShowGrid(TListGrid* grid, xDataSet& ds, const QList<xGridColumn>& cols);
// On closing: the sort and the grid's layout kept while the table is open,
// the grid let go, the tables closed and the window's place kept.
void xLedgerListClosing(QWidget* owner, TListGrid* grid, xDataSet& ds, const QString& key,
                        const std::function<void()>& closeTables);

// Runs `work` on the marked rows (all rows while none is marked): the
// table limited to them, then its filter and row as they were; an engine
// error is shown. The list is refreshed after each step.
void xLedgerOnMarkedRows(xDataSet& ds, const QString& markField, const QString& mark, int count,
                         const QString& condition, const std::function<void()>& refresh,
                         const std::function<void()>& work);

// The list's keys: F2 to F9, F11, F12 and Esc press, in that order, the
// buttons given (a disabled one does nothing). False for any other key.
bool xLedgerPressKey(const QKeyEvent* e, QPushButton* const (&buttons)[11]);
// Space on the grid toggles the current row's mark through `toggle`.
bool xLedgerMarkKey(QObject* watched, TListGrid* grid, QEvent* e, const std::function<void()>& toggle);

// One navigator step of the list's table (4 reads the row again); an engine
// error is shown.
void xLedgerListMove(xDataSet& ds, int how);

// F2 (one number) or F3 (every number from the current row on) through the
// number-change dialog on KVM05, logged into `events`. What depends on a
// number moves with it through one Carry(dataRoot), made once for the run.
// The renumbering of KVM05 set up on `table`, logged into `events`, with
// one Carry(dataRoot) for the run, handed to `run`; returns what it returns.
template <class Carry, class Run>
auto xWithLedgerRenumbering(xDataSet& table, xDataSet& events, const QString& dataRoot, Run&& run) {
  Carry carry(dataRoot);  // the dependent tables, opened once for the run
  TLibProcChange p;
  p.Table = &table;
  p.EventTable = &events;
  p.KeyField = QStringLiteral("KVM05");
  p.OnChange = [&carry](const QString& o, const QString& n) { carry(o, n); };
  return run(p);
}

template <class Carry>
void xLedgerRenumber(xDataSet& table, xDataSet& events, bool all, QWidget* owner, const QString& dataRoot) {
  try {
    xWithLedgerRenumbering<Carry>(table, events, dataRoot, [&](TLibProcChange& p) {
      if (all)
        p.ChangeAll(owner);
      else
        p.ChangeOne(owner);
    });
  } catch (const std::exception& error) {
    xEngineErrorMessage(error);
  }
}
