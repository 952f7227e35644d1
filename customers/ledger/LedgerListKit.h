#pragma once
// What the ledger lists of customers and companies share: the head row
// with the navigator and the position, a navigator step, and the
// renumbering of F2/F3. Each list keeps its columns, buttons and keys.
#include <QString>
#include <functional>

#include "tables/uLibKV.h"
#include "tables/uLibProcChange.h"
#include "widgets/xMessage.h"

class QHBoxLayout;
class QLabel;
class QPushButton;
class QWidget;

// The five navigator buttons (first, prior, next, last, reload: `move` 0..4),
// a stretch and the position label.
QHBoxLayout* xLedgerListHead(QWidget* owner, QPushButton* (&nav)[5], QLabel*& position,
                             const std::function<void(int)>& move);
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
