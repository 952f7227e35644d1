#pragma once
// What the ledger lists of customers and companies share: the frame
// (TxLedgerList: the window, its tables, the selection mark, showing and
// closing, the keys, the selection by conditions and by hand, the jobs on
// the marked rows), the head row with the navigator and the position, the
// two button rows, the mark column, opening at the kept order and closing,
// a navigator step, the work on the marked rows and the renumbering of
// F2/F3. Each list keeps its columns, captions, buttons, rights and what
// its buttons do.
#include <QList>
#include <QPair>
#include <QPushButton>
#include <QString>
#include <QWidget>
#include <functional>
#include <initializer_list>
#include <string_view>
#include <utility>
#include <vector>

#include "customers/GuestHandOffs.h"
#include "shell/xHandOff.h"
#include "tables/uLibKV.h"
#include "tables/uLibProcChange.h"
#include "tables/xTableModel.h"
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
class TxDM;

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
// Each record's new number, its change-log row and the carry's writes are
// one action (TLibProcChange::CarryInto).
template <class Carry, class Run>
auto xWithLedgerRenumbering(xDataSet& table, xDataSet& events, const QString& dataRoot, Run&& run) {
  Carry carry(dataRoot);  // the dependent tables, opened once for the run
  TLibProcChange p;
  p.Table = &table;
  p.EventTable = &events;
  p.KeyField = QStringLiteral("KVM05");
  p.CarryInto = [&carry](const QString& o, const QString& n, xJournalAction& action) { carry.plan(o, n, action); };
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

// The frame of a ledger list: a long-lived tool window that stays on top,
// over one table of the data root (with the change log beside it); each
// show draws a new selection mark in KVM99 and opens the table at the kept
// order, on its last row.
class TxLedgerList : public QWidget, public IxTakesHandOffs {
  Q_OBJECT
 public:
  ~TxLedgerList() override;

  void takeHandOffs(const xMainHandOffs& handOffs) override { m_handOffs = handOffs; }

  // State of the selection.
  const QString& mark() const { return m_mark; }
  int markedCount() const { return m_count; }
  const QString& condition() const { return m_condition; }
  int conditionCount() const { return m_count2; }

  // Runs `work` over the marked rows (or the rows shown when none is
  // marked), then shows what was shown before.
  void OnMarkedRows(const std::function<void()>& work);
  void AllRows();     // F12
  void ToggleMark();  // Space
  // "place / count" of the current row, "0 / 0" with the table closed.
  void ShowPosition();

  TListGrid* Grid = nullptr;
  QLabel* LabelPosition = nullptr;
  QPushButton* NavButtons[5] = {};
  QPushButton* BitBtnSeq = nullptr;    // F2
  QPushButton* BitBtnAuto = nullptr;   // F3
  QPushButton* BitBtnDel = nullptr;    // F4
  QPushButton* BitBtnSeek = nullptr;   // F5
  QPushButton* BitBtnSort = nullptr;   // F6
  QPushButton* BitBtnInfo = nullptr;   // F7
  QPushButton* BitBtnCard = nullptr;   // F8
  QPushButton* BitBtnRep = nullptr;    // F9
  QPushButton* BitBtnMulty = nullptr;  // F11
  QPushButton* BitBtnPrtDM = nullptr;
  QPushButton* BitBtnSMS = nullptr;
  QPushButton* BitBtnSet = nullptr;
  QPushButton* BitBtnClose = nullptr;  // Esc

 protected:
  // The window `name` with `caption`; `key` names its grid layout, its
  // place and its kept order.
  TxLedgerList(QWidget* owner, const char* name, const char* caption, const QString& key);

  // The head row, the grid (column `highlight` tinted `colour`, the pop-up
  // menu's `menu`, a double click doing `open`) and the two button rows.
  void buildList(int highlight, unsigned int colour, const QList<QPair<QString, std::function<void()>>>& menu,
                 const std::function<void()>& open, std::initializer_list<xLedgerButton> row1,
                 std::initializer_list<xLedgerButton> row2);
  // The first three columns: the mark, "우편" (the DM choice KVM39, its
  // blanks cut, as `dmWord` words it) and "문자" ("제외" where KVM49 is "0").
  QList<xGridColumn> markColumns(QString (*dmWord)(std::string_view));
  // The rows the condition of the multi-condition selection holds get the
  // mark, the list from the first of them.
  void selectBy(const QString& conditionText);
  void refresh();
  void move(int how);
  // The jobs on the marked rows: the Excel export of the given columns
  // (field, title), the SMS to `name` at `phone` (and `phone2`) of every row
  // not excluded by KVM49, DM labels of the rows of the mark with the
  // fields `fields` sets.
  void exportToExcel(const std::vector<std::pair<const char*, const char*>>& columns);
  void sendSms(const QString& name, const QString& phone, const QString& phone2 = QString());
  void printDM(const std::function<void(TxDM&)>& fields);
  // An import into the table, the grid still until it is done; an engine
  // error is shown.
  void importRows(const std::function<void()>& run);
  // F2 / F3 on the current row (the button enabled), what depends on a
  // number carried by one `Carry`.
  template <class Carry>
  void renumber(bool all) {
    if (!(all ? BitBtnAuto : BitBtnSeq)->isEnabled() || !m_rows.active() || m_rows.table().eof()) return;
    xLedgerRenumber<Carry>(m_rows, m_events, all, this, m_root);
    refresh();
  }
  // F6: the list's order chosen in `SortDialog`.
  template <class SortDialog>
  void sortRows() {
    if (!m_rows.active()) return;
    xRunSortDialog<SortDialog>(this, &m_rows);
    refresh();
  }

  // What each list gives: its table opened in m_rows under m_root, its
  // columns, what follows the grid's columns (widths), what follows the
  // show (rights, settings).
  virtual void openRows() = 0;
  virtual QList<xGridColumn> Columns() = 0;
  virtual void gridShown() {}
  virtual void shown() = 0;

  void showEvent(QShowEvent* e) override;
  void closeEvent(QCloseEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;
  bool eventFilter(QObject* watched, QEvent* e) override;

  const QString m_key;
  xDataSet m_rows;
  xDataSet m_events;
  QString m_root;
  QString m_mark;
  int m_count = 0;
  QString m_condition;
  int m_count2 = 0;
  // The list shows how many rows its selection holds in place of the position.
  bool m_showSelectionCount = false;
  QPushButton* m_allRows = nullptr;  // F12
  xMainHandOffs m_handOffs;

 private:
  void closeTables();
};
