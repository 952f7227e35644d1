/*
 * Keeps one customer's receivables ledger: lists its rows, books payments, deletes rows, carries
 * the running balances forward and prints the statement. A payment, a deletion or a recount does
 * not compute balances itself; it leaves a mark in DQS55 of a row, and Receivables::Recompute
 * later rewrites DQS09 and DQS06 from the first marked row on. The ledger screen therefore calls
 * recompute() after each of these, and once when it opens. Screen, payment dialog and printing
 * share the same open tables, so each puts back the filter, order or position it changes. Payments
 * and deletions run as journal actions under record locks, because other PCs work on the same
 * tables.
 */
#include "history/uDqMisuOne.h"

#include <memory>

#include "tables/xActionJournal.h"
#include "tables/xActionRepairs.h"

#include "tables/xUniqueKeys.h"
#include "widgets/xMessageSeam.h"
#include "widgets/xSaveAsking.h"

#include <QApplication>
#include <QEventLoop>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>
#include <cmath>
#include <vector>

#include "grids/uSearchGrid.h"
#include "platform/xbase/Filter.h"
#include "print/xDBReport.h"
#include "orders/xListPrint.h"
#include "print/xPrintForm.h"
#include "session/xRights.h"
#include "settings/xSettings.h"
#include "shell/xHandOff.h"
#include "tables/uLibDQ.h"
#include "tables/xTableModel.h"
#include "text/xClock.h"
#include "text/xCodePage.h"
#include "text/xText.h"
#include "history/uDQHistScan.h"
#include "delivery/uDayRows.h"
#include "widgets/xDialogSupport.h"
#include "widgets/xEdit.h"
#include "widgets/xMessage.h"
#include "history/xDQScope.h"
#include "grids/xGridSupport.h"
#include "text/xMaskWide.h"

namespace {

const QString kMask = QStringLiteral("99,999,999");
// Table numbers arrive as doubles; rounding, not truncating, keeps an amount held as 2999.9999 at
// 3000.
qint64 dqMisuOneNum(const xbase::Table& t, const char* f) { return std::llround(t.number(f)); }

// Rows of the ledger whose DQS01 holds `no` (padded bytes).
std::function<bool(const xbase::RecordView&)> customerRows(const xbase::Table& t, const QString& no,
                                                           std::function<bool(std::string_view)> date = {}) {
  // The field positions are looked up once, since the returned test runs for each row visited. It
  // holds copies of everything it needs and so may outlive this call. The comparison is on raw
  // bytes, hence the padding and the code page of the table: an unpadded number would match no
  // row. An empty date test accepts all dates.
  const int f = t.fieldIndex("DQS01");
  const int d = t.fieldIndex("DQS02");
  const std::string want = xToCP949(xPadRight(no, 10)).toStdString();
  return [=](const xbase::RecordView& r) {
    if (r.raw(static_cast<size_t>(f)) != want) return false;
    return !date || date(r.raw(static_cast<size_t>(d)));
  };
}

}  // namespace

// ---- payment ------------------------------------------------------------------------------------

QString xMisuRowGoneMessage() {
  return QStringLiteral("다른 컴퓨터에서 삭제된 미수내역입니다.\r\r작업을 하지 않았습니다.");
}
QString xMisuRowChangedMessage() {
  return QStringLiteral(
      "다른 컴퓨터에서 입금내역이 바뀌었습니다.\r\r작업을 하지 않았습니다. 확인 후 다시 작업바랍니다.");
}

// Books both payments into the ledger's current row and the difference into the customer's DQM18.
// The result is the amount added to DQM18, which is 0 when no live customer was found, although
// the row is still written then. No value means that the payment was stopped before anything was
// written.
std::optional<qint64> xBookMisuPayment(xDataSet& ledger, xDataSet& guests, const TMisuPayment& p,
                                       xLoadedRecord* loaded) {
  xbase::Table& t = ledger.table();
  if (t.eof()) {
    xShowMessage(xMisuRowGoneMessage());
    return std::nullopt;
  }
  const qint64 n1 = xStrToInt(p.Amount1), n2 = xStrToInt(p.Amount2);
  const uint32_t row = t.recNo();
  // The row and its customer under their locks until both are written.
  xRecordLock lock(t, row);
  const QString root = xActionRootOf(t);
  const QString customer = ledger.fieldText(QStringLiteral("DQS01"));
  std::unique_ptr<xRecordLock> guestLock;
  xbase::Table* g = guests.active() ? &guests.table() : nullptr;
  // The order is read before the seek below switches to KVM05, so that OrderBack can restore it.
  const int order = g ? guests.order() : 0;
  if (g && !xIsBlank(customer)) {
    // KVM05 is searched right-justified in ten places: "123" becomes seven blanks and 123.
    guests.setOrderByName(QStringLiteral("KVM05"));
    if (guests.seek(xPadLeft(customer.trimmed(), 10)) && !g->deleted())
      guestLock = std::make_unique<xRecordLock>(*g, g->recNo());
  }
  // Deletion is tested a second time because another PC may have deleted the customer before the
  // lock was obtained. From here on 0 stands for no customer to update.
  const uint32_t guestRow = guestLock && !g->deleted() ? g->recNo() : 0;
  // Restores the caller's order on every way out, the early returns and exceptions included.
  struct OrderBack {
    xDataSet& ds;
    bool active;
    int order;
    ~OrderBack() {
      if (active) ds.setOrder(order);
    }
  } orderBack{guests, g != nullptr, order};
  auto relative = [&](const xbase::Table& of) { return xActionTableName(root, of); };
  const xActionTables tables = xActionTablesOf(root, {&t, g});
  // What another program left half-done on this row or customer first.
  std::vector<xActionRecord> held{{relative(t), row}};
  if (guestRow) held.push_back({relative(*g), guestRow});
  xFinishActions(root, tables, held);
  // Finishing older actions may have changed this row, so the row is taken up again before
  // anything is compared or computed from it.
  t.goTo(row);

  // The row as the dialog loaded it (the check re-reads it under the lock
  // already held, and lets that lock go when it stops the payment).
  if (loaded && loaded->loaded() && loaded->check(ledger) != xLoadedRecord::State::Same) return std::nullopt;
  // The old payments as they are now.
  if (t.deleted()) {
    lock.release();
    xShowMessage(xMisuRowGoneMessage());
    return std::nullopt;
  }
  const qint64 old1 = dqMisuOneNum(t, "DQS12"), old2 = dqMisuOneNum(t, "DQS22");
  // Only for callers without a loaded record: the two payments they showed must still be the
  // stored ones. With a loaded record the check above has already compared them.
  if (!loaded && p.Shown && (p.Shown->first != old1 || p.Shown->second != old2)) {
    lock.release();
    xShowMessage(xMisuRowChangedMessage());
    return std::nullopt;
  }
  // The row's payments and the customer's balance: one action, finished by
  // the next program when this one dies between the two.
  xJournalAction action(root, QStringLiteral("payment"));
  action.setSubject(QStringLiteral("고객 %1, %2 미수금")
                        .arg(customer.trimmed(), ledger.fieldText(QStringLiteral("DQS02")).trimmed()));
  // A date is stored only beside an amount above 0. The dialog presets today's date in both date
  // fields, so without this rule an unused second payment would leave a date in DQS21.
  ledger.setFieldText(QStringLiteral("DQS11"), n1 > 0 ? p.Date1 : QString());
  ledger.setFieldText(QStringLiteral("DQS21"), n2 > 0 ? p.Date2 : QString());
  t.replace("DQS12", static_cast<double>(n1));
  t.replace("DQS22", static_cast<double>(n2));
  // The mark makes the next Recompute start at this row, whose DQS06 no longer fits the new
  // payments.
  t.replace("DQS55", "I");
  // What a repair needs should the journal be found damaged after the
  // row's write (tables/xActionRepairs.h).
  action.note()[QStringLiteral("what")] =
      QStringLiteral("%1 미수금").arg(ledger.fieldText(QStringLiteral("DQS02")).trimmed()).toUtf8();
  action.note()[QStringLiteral("customer")] = customer.trimmed().toUtf8();
  action.takeChange(t);
  action.noteLast(QStringLiteral("row"), 0);
  xNoteIdentity(action.note(), QStringLiteral("row"), t, "DQS01");
  qint64 change = 0;
  if (guestRow) {
    // The old payments are given back and the new ones taken off, so entering the same payment
    // twice changes nothing. With 3,000 and 0 stored and 3,000 and 2,000 entered the change is
    // 3,000 - 5,000 = -2,000, and DQM18 falls by 2,000.
    change = old1 + old2 - n1 - n2;
    // The balance is read here, under the customer's lock and after older actions were finished. A
    // value read earlier could wipe out what another PC booked meanwhile.
    g->goTo(guestRow);
    g->replace("DQM18", g->number("DQM18") + static_cast<double>(change));
    // Read before the customer's change is taken, this count is the place where the customer's
    // writes begin in the action; those of the row began at 0.
    const size_t since = action.writes().size();
    action.takeChange(*g);
    action.noteLast(QStringLiteral("guest"), since);
    xNoteIdentity(action.note(), QStringLiteral("guest"), *g, "KVM05");
  }
  action.run(tables);
  t.goTo(row);
  return change;
}

// ---- Receivables ----------------------------------------------------------------------------------

Receivables::Receivables(xDataSet& guests, const QString& customerNo)
    : m_guests(guests), m_no(xPadLeft(customerNo.trimmed(), 10)) {}

Receivables::~Receivables() { close(); }

// Opens both tables, limits the ledger to the customer and leaves the last row in DQS02 order
// current. Closing first makes a repeated call start clean. When opening fails, both tables are
// closed before the message appears, so that isOpen-guarded calls do nothing afterwards.
bool Receivables::open() {
  close();
  try {
    OpenDQHTable(xServerPath(), m_history, true);
    OpenDQSTable(xServerPath(), m_ledger, true);
    // A payment or deletion a dead program left half-done is finished
    // before the rows and their marks are read.
    const QString root = xActionRootOf(m_ledger.table());
    xFinishActions(root, xActionTablesOf(root, {&m_ledger.table(), m_guests.active() ? &m_guests.table() : nullptr}));
    m_ledger.setOrderByName(QStringLiteral("DQS02"));
    applyFilter();
  } catch (const std::exception& e) {
    close();
    xEngineErrorMessage(e);
    return false;
  }
  xbase::Table& t = m_ledger.table();
  // Rows are counted by walking the filtered view, as the ledger holds other customers' rows too.
  // DeleteCurrent keeps the count in step afterwards.
  m_rows = 0;
  for (t.goTop(); !t.eof(); t.skip()) ++m_rows;
  t.goBottom();
  return true;
}

void Receivables::close() {
  m_ledger.close();
  m_history.close();
}

// Also called by the statement, to replace its narrower date filter with the customer's whole
// ledger.
void Receivables::applyFilter() { xbase::setQuery(m_ledger.table(), customerRows(m_ledger.table(), m_no)); }

// Walks the customer's rows in ledger order. Rows before the first mark are not written; the DQS06
// of the last of them is the opening balance, or 0 when the first row is marked. From the mark on,
// each row is rewritten whether marked or not. The whole-customer filter and the DQS02 order must
// be in force, otherwise the balance would skip rows. The result tells whether a mark was found.
bool Receivables::Recompute() {
  if (!isOpen()) return false;
  xbase::Table& t = m_ledger.table();
  // Record numbers start at 1, so 0 can stand for no current row; the cursor then ends on the last
  // row.
  const uint32_t at = t.eof() ? 0 : t.recNo();
  qint64 balance = 0;
  bool started = false;
  // The first marked row keeps its mark until every row after it is
  // written: a program killed half-way leaves the mark from which the
  // next recomputation starts again.
  uint32_t firstMarked = 0;
  for (t.goTop(); !t.eof(); t.skip()) {
    if (!started && xIsBlank(m_ledger.fieldText(QStringLiteral("DQS55")))) {
      balance = dqMisuOneNum(t, "DQS06");
      continue;
    }
    const bool first = !started;
    started = true;
    if (first) firstMarked = t.recNo();
    xLockedWrite(m_ledger, [&] {
      // DQS09 has to be computed before the balance moves on, as it is the balance before this row
      // plus its DQS05. With 10,000 brought forward, DQS05 of 5,000 and a payment of 3,000, DQS09
      // becomes 15,000 and DQS06 becomes 12,000, which the next row starts from.
      t.replace("DQS09", static_cast<double>(balance + dqMisuOneNum(t, "DQS05")));
      balance += dqMisuOneNum(t, "DQS05") - dqMisuOneNum(t, "DQS12") - dqMisuOneNum(t, "DQS22");
      t.replace("DQS06", static_cast<double>(balance));
      // Marks further down have done their work once their row is rewritten, so they go in the
      // same write; only the first is kept back.
      if (!first) t.replace("DQS55", "");
    });
  }
  if (firstMarked) {
    t.goTo(firstMarked);
    xLockedWrite(m_ledger, [&] { t.replace("DQS55", ""); });
  }
  if (at)
    t.goTo(at);
  else
    t.goBottom();
  return started;
}

// Deletes the current row and marks a neighbour, so that the following Recompute closes the gap in
// the balances. False means that nothing was deleted: no row, or a row that another PC deleted or
// changed. The customer's DQM18 is not touched here; the question in DeleteRow tells the clerk so.
bool Receivables::DeleteCurrent() {
  if (!isOpen() || m_rows == 0 || m_ledger.table().eof()) return false;
  xbase::Table& t = m_ledger.table();
  const uint32_t row = t.recNo();
  // What the screen showed of the row.
  const qint64 shownUnpaid = dqMisuOneNum(t, "DQS05"), shown1 = dqMisuOneNum(t, "DQS12"),
               shown2 = dqMisuOneNum(t, "DQS22");
  // The neighbours in the ledger's order.
  uint32_t before = 0, after = 0;
  bool passed = false;
  // The row before is overwritten until the current row is met and so ends as its direct
  // predecessor; the row after is set only once. This walk moves the cursor, which is why the
  // record number and the shown amounts were saved first.
  for (t.goTop(); !t.eof(); t.skip()) {
    if (t.recNo() == row) {
      passed = true;
      continue;
    }
    if (!passed)
      before = t.recNo();
    else if (!after)
      after = t.recNo();
  }
  // The row and the neighbour that takes the mark, under their locks until
  // both are written (taken in the order of their numbers, as a deletion of
  // that neighbour on another PC takes them); what a program dying on them
  // left half-done is finished first.
  const uint32_t mark = before ? before : after;
  std::unique_ptr<xRecordLock> markLock;
  if (mark && mark < row) markLock = std::make_unique<xRecordLock>(t, mark);
  xRecordLock lock(t, row);
  if (mark && mark > row) markLock = std::make_unique<xRecordLock>(t, mark);
  const QString root = xActionRootOf(t);
  const xActionTables tables = xActionTablesOf(root, {&t, m_guests.active() ? &m_guests.table() : nullptr});
  std::vector<xActionRecord> held{{xActionTableName(root, t), row}};
  if (mark) held.push_back({xActionTableName(root, t), mark});
  xFinishActions(root, tables, held);
  t.goTo(row);
  const bool gone = t.deleted();
  // The amounts are compared again under the lock, since the clerk decided on what the list
  // showed, not on what is stored now.
  if (gone || dqMisuOneNum(t, "DQS05") != shownUnpaid || dqMisuOneNum(t, "DQS12") != shown1 ||
      dqMisuOneNum(t, "DQS22") != shown2) {
    // Both locks go before the message, which waits for the clerk and would otherwise keep other
    // PCs off these rows.
    markLock.reset();
    lock.release();
    xShowMessage(gone ? xMisuRowGoneMessage() : xMisuRowChangedMessage());
    return false;
  }
  // The deletion and the mark from which the balances are computed again:
  // one action, so that a program killed between them leaves no deleted
  // row without the mark after which the next recomputation goes.
  xJournalAction action(root, QStringLiteral("misudel"));
  action.takeDelete(t);
  // Without a neighbour there is no balance left to correct, and the action holds the deletion
  // alone.
  if (mark) {
    t.goTo(mark);
    t.replace("DQS55", "D");
    action.takeChange(t);
  }
  action.run(tables);
  markLock.reset();
  lock.release();
  --m_rows;
  if (mark)
    t.goTo(mark);
  else
    t.goBottom();
  return true;
}

// Marks the first row, so that the next Recompute finds no unmarked row before it and builds the
// balances up from 0. Nothing is computed here; the caller has to run Recompute. False when the
// ledger is closed or has no rows.
bool Receivables::Recount() {
  if (!isOpen()) return false;
  xbase::Table& t = m_ledger.table();
  const uint32_t at = t.eof() ? 0 : t.recNo();
  t.goTop();
  if (t.eof()) return false;
  xLockedWrite(m_ledger, [&] { t.replace("DQS55", "R"); });
  if (at) t.goTo(at);
  return true;
}

// ---- the statement ---------------------------------------------------------------------------------

bool TDQPrt62::Execute(const QString& title) {
  // The customer's details are read before printing and cleared first, so that a customer who is
  // missing or deleted gives empty fields and not those of an earlier run.
  m_title = title;
  m_name.clear();
  m_tele.clear();
  m_loca.clear();
  if (Guests && Guests->active()) {
    xbase::Table& g = Guests->table();
    const int order = Guests->order();
    // The master is shared with the caller, so its order and position are noted before the seek
    // and put back after it.
    const uint32_t at = g.eof() ? 0 : g.recNo();
    Guests->setOrderByName(QStringLiteral("KVM05"));
    if (Guests->seek(xPadLeft(CustomerNo.trimmed(), 10)) && !g.deleted()) {
      auto noBlanks = [](QString s) { return s.remove(QLatin1Char(' ')); };
      m_name = Guests->fieldText(QStringLiteral("KVM01"));
      m_tele = noBlanks(Guests->fieldText(QStringLiteral("KVM34"))) + QStringLiteral(" / ") +
               noBlanks(Guests->fieldText(QStringLiteral("KVM12")));
      m_loca = Guests->fieldText(QStringLiteral("DQM07")).trimmed() + QStringLiteral(" / ") +
               Guests->fieldText(QStringLiteral("DQM10")).trimmed();
    }
    Guests->setOrder(order);
    if (at) g.goTo(at);
  }
  const bool printed = xRunListPrint({QStringLiteral("DQPRT#62.txt"), 17, QStringLiteral("DQPRT#62"), 8}, Ledger,
                                     RangeFree, title, m_form, [this](TxDBReport& runner) {
                                       m_runner = &runner;
                                       // Page number and totals are reset at the runner's start,
                                       // so that a repeated start does not add to earlier sums.
                                       runner.OnStart = [this] {
                                         m_page = 1;
                                         m_sales = m_paid = m_unpaid = 0;
                                       };
                                       runner.OnPageHeader = [this] { header(); };
                                       runner.OnDetail = [this] { detail(); };
                                       runner.OnPageFooter = [this] { footer(); };
                                     });
  m_runner = nullptr;
  return printed;
}

void TDQPrt62::header() {
  TFillList fill = xPageHeaderFill(QStringLiteral(".TITLE"), m_title, xStrLength(m_form.value(9)), m_page);
  fill += TFillList{{QStringLiteral(".NAME"), m_name, QString()},
                    {QStringLiteral(".TELE"), m_tele, QString()},
                    {QStringLiteral(".LOCA"), m_loca, QString()}};
  TxPrtOn& p = *m_runner->PrtOn;
  std::vector<int> lines = {0, 1};
  if (m_page == 1) lines.insert(lines.end(), {2, 3, 4, 5, 6});
  lines.insert(lines.end(), {7, 8, 9, 10});
  for (int i : lines) p.PrintLine(p.GetLine() + 1, 1, xFillTemplate(m_form.value(i), fill));
  ++m_page;
  m_afterHeader = true;
}

// Prints one ledger row as its sale's history lines. The totals are raised here once for the
// ledger row, not for each printed line, so a sale of three products counts its payment once.
void TDQPrt62::detail() {
  xbase::Table& t = *Ledger;
  auto text = [&](const xbase::Table& tb, const char* f) { return xFromCP949(QByteArray::fromStdString(tb.text(f))); };
  const qint64 paid = dqMisuOneNum(t, "DQS12") + dqMisuOneNum(t, "DQS22");
  m_paid += paid;
  m_unpaid += dqMisuOneNum(t, "DQS05");
  m_sales += dqMisuOneNum(t, "DQS04");
  TxPrtOn& p = *m_runner->PrtOn;
  if (!m_afterHeader) p.PrintLine(p.GetLine() + 1, 1, m_form.value(11));
  m_afterHeader = false;
  // The row's own figures: on the first line of its sale, or alone when
  // the sale has no history lines, so that every figure the totals count
  // stands above them.
  auto rowFill = [&](const QString& product, const QString& price, const QString& qty, const QString& kind,
                     const QString& amount, bool leading) -> TFillList {
    return {
        {QStringLiteral(".DQS02"), leading ? text(t, "DQS02") : QString(), QStringLiteral("거래일자")},
        {QStringLiteral(".DQH05"), product, QStringLiteral("제품명")},
        {QStringLiteral(".DQH07"), price, QStringLiteral("판매단가")},
        {QStringLiteral(".DQH06"), qty, QStringLiteral("수량")},
        {QStringLiteral(".DQH09"), kind, QStringLiteral("구분")},
        {QStringLiteral(".DQH10"), amount, QStringLiteral("판매금액")},
        {QStringLiteral(".DQS12"), leading ? xFormatIntMaskWide(paid, kMask) : QString(), QStringLiteral("입금액")},
        {QStringLiteral(".DQS05"), leading ? xFormatIntMaskWide(dqMisuOneNum(t, "DQS05"), kMask) : QString(),
         QStringLiteral("당일미수")},
        {QStringLiteral(".DQS06"), leading ? xFormatIntMaskWide(dqMisuOneNum(t, "DQS06"), kMask) : QString(),
         QStringLiteral("미수누적")},
    };
  };
  auto printFill = [&](const TFillList& fill) {
    p.PrintLine(p.GetLine() + 1, 1, xFillTemplate(m_form.value(12), fill));
    p.ExcelRow(fill);
  };
  bool first = true;
  // The printed lines are summed to compare them with DQS04. If DQS04 is 30,000 and the lines give
  // 12,000 and 15,000, a further line shows the remaining 3,000; a negative difference is printed
  // as well.
  qint64 linesSum = 0;
  if (History && History->active()) {
    xbase::Table& h = History->table();
    // Customer, date and time, padded to 10, 10 and 5 characters, identify the sale. The same 25
    // characters are built from each history row below; fixed widths keep a short value from
    // running into the next one.
    const QString key =
        xPadRight(text(t, "DQS01"), 10) + xPadRight(text(t, "DQS02"), 10) + xPadRight(text(t, "DQS03"), 5);
    const int order = History->order();
    History->setOrderByName(QStringLiteral("DQH02"));
    // The seek finds the sale's first history row, and the walk stops at the first row with
    // another key. This relies on tag DQH02 keeping the rows of one sale together.
    if (History->seek(key)) {
      for (; !h.eof(); h.skip()) {
        const QString k =
            xPadRight(text(h, "DQH02"), 10) + xPadRight(text(h, "DQH01"), 10) + xPadRight(text(h, "DQH08"), 5);
        if (k != key) break;
        printFill(rowFill(text(h, "DQH05"), xFormatIntMaskWide(dqMisuOneNum(h, "DQH07"), QStringLiteral("9,999,999")),
                          xFormatIntMaskWide(dqMisuOneNum(h, "DQH06"), QStringLiteral("999,999")), text(h, "DQH09"),
                          xFormatIntMaskWide(dqMisuOneNum(h, "DQH10"), kMask), first));
        linesSum += dqMisuOneNum(h, "DQH10");
        first = false;
      }
    }
    // The history table is shared too, so its order is put back after each row.
    History->setOrder(order);
  }
  // Still true when no history line was printed: the row then appears alone, with DQS04 as its
  // amount.
  if (first)
    printFill(
        rowFill(QString(), QString(), QString(), QString(), xFormatIntMaskWide(dqMisuOneNum(t, "DQS04"), kMask), true));
  else if (const qint64 rest = dqMisuOneNum(t, "DQS04") - linesSum; rest != 0)
    // Lines that do not add up to the sale's amount: the difference on a
    // line of its own, so that the sale's lines explain what the total counts.
    printFill(rowFill(QStringLiteral("판매금액 차이"), QString(), QString(), QString(), xFormatIntMaskWide(rest, kMask),
                      false));
}

void TDQPrt62::footer() {
  const TFillList fill = {{QStringLiteral(".SUM04"), xFormatIntMaskWide(m_sales, kMask), QString()},
                          {QStringLiteral(".SUM12"), xFormatIntMaskWide(m_paid, kMask), QString()},
                          {QStringLiteral(".SUM05"), xFormatIntMaskWide(m_unpaid, kMask), QString()}};
  TxPrtOn& p = *m_runner->PrtOn;
  if (Ledger->eof())
    for (int i : {13, 14}) p.PrintLine(p.GetLine() + 1, 1, xFillTemplate(m_form.value(i), fill));
  for (int i : {15, 16}) p.PrintLine(p.GetLine() + 1, 1, xFillTemplate(m_form.value(i), fill));
}

// ---- the payment dialog --------------------------------------------------------------------------------

TFormDQMisuIn::TFormDQMisuIn(xDataSet& ledger, xDataSet& guests, QWidget* parent)
    : TxOrderDialog(QStringLiteral("DQMisuIn"), 270, 310, parent), m_ledger(ledger), m_guests(guests) {
  setObjectName(QStringLiteral("FormDQMisuIn"));
  setWindowTitle(QStringLiteral(" 입금처리"));
  auto edit = [this](const char* name, const char* mask, bool readOnly = false) {
    auto* e = new TxEdit(this);
    e->setObjectName(QLatin1String(name));
    e->setTextFormat(QLatin1String(mask));
    e->setReadOnly(readOnly);
    // Read-only fields are left out of the focus, so that Tab moves among the payment fields.
    if (readOnly) e->setFocusPolicy(Qt::NoFocus);
    return e;
  };
  TxEdit* saleDate = m_saleDate = edit("EditSaleDate", "9999.99.99", true);
  TxEdit* sale = m_sale = edit("EditSale", "99,999,999", true);
  TxEdit* unpaid = m_unpaid = edit("EditUnpaid", "99,999,999", true);
  EditDate1 = edit("EditDate1", "9999.99.99");
  EditAmount1 = edit("EditAmount1", "99,999,999");
  EditDate2 = edit("EditDate2", "9999.99.99");
  EditAmount2 = edit("EditAmount2", "99,999,999");
  // Comes after the edits are created, because it writes into all of them.
  showRow();
  xMakeConfirmButtons(this, ButtonOK, ButtonCancel);
  ButtonOK->setText(QStringLiteral("확인[F12]"));
  ButtonCancel->setText(QStringLiteral("취소[Esc]"));
  F12Button = ButtonOK;
  auto* g = new QGridLayout;
  const QList<QPair<const char*, QWidget*>> rows = {
      {"판매일자", saleDate},     {"판매금액", sale},       {"당일미수", unpaid},      {"입금일(1)", EditDate1},
      {"입금액(1)", EditAmount1}, {"입금일(2)", EditDate2}, {"입금액(2)", EditAmount2}};
  int r = 0;
  for (const auto& [caption, w] : rows) {
    g->addWidget(new QLabel(QString::fromUtf8(caption), this), r, 0);
    g->addWidget(w, r++, 1);
  }
  auto* top = new QVBoxLayout(this);
  top->addLayout(g);
  top->addWidget(new QLabel(QStringLiteral("전체 거래내역에서 현재 커저위치의 싯점에서부터 미수잔액이 다시"), this));
  top->addWidget(new QLabel(QStringLiteral("계산되어 고객정보의 최종미수금액에 반영됩니다."), this));
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(ButtonOK);
  buttons->addWidget(ButtonCancel);
  top->addLayout(buttons);
  // The button books and does not accept by itself; book() closes the dialog only after a payment
  // was written.
  connect(ButtonOK, &QPushButton::clicked, this, [this] { book(); });
  connect(ButtonCancel, &QPushButton::clicked, this, [this] { reject(); });
}

// Fills the fields from the ledger's current row and records that row in m_loaded, both from the
// same position, so that the later check compares with what the clerk saw. Used at the start and
// again when the clerk reloads a changed row, which replaces what was typed. Without a current row
// nothing is filled.
void TFormDQMisuIn::showRow() {
  xbase::Table& t = m_ledger.table();
  if (!m_ledger.active() || t.eof()) return;
  m_saleDate->setText(m_ledger.fieldText(QStringLiteral("DQS02")));
  m_sale->setText(QString::number(dqMisuOneNum(t, "DQS04")));
  m_unpaid->setText(QString::number(dqMisuOneNum(t, "DQS05")));
  const QString today = xDateToStr(xToday());
  const QString d1 = m_ledger.fieldText(QStringLiteral("DQS11")), d2 = m_ledger.fieldText(QStringLiteral("DQS21"));
  // A missing payment date is preset to today; it is stored only if its amount is above 0.
  EditDate1->setText(xIsBlank(d1) ? today : d1);
  EditDate2->setText(xIsBlank(d2) ? today : d2);
  EditAmount1->setText(QString::number(dqMisuOneNum(t, "DQS12")));
  EditAmount2->setText(QString::number(dqMisuOneNum(t, "DQS22")));
  // The balances and marks other PCs' recomputes move ask nothing: only
  // what the dialog shows counts as a change.
  m_loaded.load(m_ledger, QStringLiteral("미수내역 ") + xTrim(m_ledger.fieldText(QStringLiteral("DQS02"))),
                {{QStringLiteral("DQS02"), QStringLiteral("판매일자")},
                 {QStringLiteral("DQS04"), QStringLiteral("판매금액")},
                 {QStringLiteral("DQS05"), QStringLiteral("당일미수")},
                 {QStringLiteral("DQS11"), QStringLiteral("입금일(1)")},
                 {QStringLiteral("DQS12"), QStringLiteral("입금액(1)")},
                 {QStringLiteral("DQS21"), QStringLiteral("입금일(2)")},
                 {QStringLiteral("DQS22"), QStringLiteral("입금액(2)")}},
                xLoadedRecord::Compare::Titled);
}

// The payment's result is kept outside the save step, since that step can only return its own
// answer. The dialog closes only if the saving ran and a payment was booked; after a refusal it
// stays open. Reloading goes back to the loaded record number first, as the cursor may have moved.
void TFormDQMisuIn::book() {
  std::optional<qint64> booked;
  // A row another PC deleted or paid on: the loaded record's answer; the
  // dialog stays with what was typed unless the clerk loads the row again.
  const bool ran = xSaveLoadedRecord(
      m_loaded,
      [&](bool) {
        booked = xBookMisuPayment(m_ledger, m_guests,
                                  {EditDate1->text(), EditAmount1->text(), EditDate2->text(), EditAmount2->text()},
                                  &m_loaded);
        return xSaveAnswer{};
      },
      [this] {
        m_ledger.table().goTo(m_loaded.recNo());
        showRow();
      });
  if (ran && booked) accept();
}

// The dates are already preset, so typing starts at the first amount.
void TFormDQMisuIn::firstShow() { EditAmount1->setFocus(); }

// ---- the ledger screen -----------------------------------------------------------------------------------

TFormDqMisuOne::TFormDqMisuOne(xDataSet& guests, const QString& name, const QString& customerNo, QWidget* parent)
    : QDialog(parent), m_data(guests, customerNo), m_name(name) {
  setObjectName(QStringLiteral("FormDqMisuOne"));
  setWindowTitle(QStringLiteral(" 개별미수내역"));
  setFont(xFormFont(12));
  const xListGrid list = xMakeListGrid(this, QStringLiteral("DQMisuOne"));
  Grid = list.grid;
  Model = list.model;
  // The colours go by column number: 0, 4 and 9 are DQS02, DQS09 and DQS06 in the column list of
  // showEvent. A column inserted there shifts them.
  list.colors->setColumnColor(0, QColor(Qt::yellow));
  list.colors->setColumnColor(4, xPaleBlue());
  list.colors->setColumnColor(9, QColor(Qt::yellow));
  auto button = [this](const char* caption) {
    auto* b = new QPushButton(QString::fromUtf8(caption), this);
    // Without automatic default and focus the buttons leave the keyboard to the grid.
    b->setAutoDefault(false);
    b->setFocusPolicy(Qt::NoFocus);
    return b;
  };
  ButtonDelete = button("자료삭제[F4]");
  ButtonRecount = button("다시계산[F5]");
  ButtonPay = button("입금작업[F7]");
  ButtonHistory = button("거래내역[F8]");
  ButtonStatement = button("청구서[F10]");
  ButtonClose = button("작업완료[Esc]");
  auto* buttons = new QHBoxLayout;
  for (QPushButton* b : {ButtonDelete, ButtonRecount, ButtonPay, ButtonHistory, ButtonStatement}) buttons->addWidget(b);
  buttons->addStretch();
  buttons->addWidget(ButtonClose);
  auto* top = new QVBoxLayout(this);
  top->addWidget(new QLabel(
      QStringLiteral("고객성명 : ") + name.trimmed() + QStringLiteral("   고객번호 : ") + customerNo.trimmed(), this));
  top->addWidget(Grid);
  top->addLayout(buttons);
  resize(900, 480);
  connect(ButtonDelete, &QPushButton::clicked, this, [this] { DeleteRow(); });
  connect(ButtonRecount, &QPushButton::clicked, this, [this] { RecountRows(); });
  connect(ButtonPay, &QPushButton::clicked, this, [this] { Pay(); });
  connect(ButtonHistory, &QPushButton::clicked, this, [this] { ShowHistory(); });
  connect(ButtonStatement, &QPushButton::clicked, this, [this] { Statement(); });
  connect(ButtonClose, &QPushButton::clicked, this, [this] { accept(); });
}

// m_data is destroyed after this body, so the model has to let go of the table now.
TFormDqMisuOne::~TFormDqMisuOne() { Model->setTable(nullptr); }

// The tables are opened at the first showing only; m_opened keeps a later show event from opening
// them again until done() has reset it. If opening fails, the window still appears with an empty
// list, and the actions stop at their isOpen tests.
void TFormDqMisuOne::showEvent(QShowEvent* e) {
  if (!m_opened) {
    m_opened = true;
    xApplyFormColor(this);
    setAutoFillBackground(true);
    if (m_data.open()) {
      auto col = [](const char* f, const char* t) {
        xGridColumn c;
        c.field = QLatin1String(f);
        c.title = QString::fromUtf8(t);
        return c;
      };
      // Amounts with thousands separators.
      auto money = [](const char* f, const char* t) { return xGuestColumn(f, QString::fromUtf8(t), true); };
      Model->setTable(&m_data.ledger().table(),
                      {col("DQS02", "판매일자"), col("DQS03", "시 간"), money("DQS04", "판매금액"),
                       money("DQS05", "당일미수"), money("DQS09", "이전미수"), col("DQS11", "입금일(1)"),
                       money("DQS12", "입금액(1)"), col("DQS21", "입금일(2)"), money("DQS22", "입금액(2)"),
                       money("DQS06", "미수잔액"), col("DQS07", "배달자명"), col("DQS08", "고객성명")});
      Model->followView(Grid);
      Model->syncCurrent();
      // The saved layout needs the columns, so it is loaded after setTable.
      xLoadGridLayout(QStringLiteral("DQMisuOne"), Grid);
      // Marks that an earlier run or another PC left behind are worked off before the clerk reads
      // the balances.
      recompute();
    }
    // The rights are applied to the buttons alone. The function keys obey them too, because the
    // methods they call test whether the button is enabled.
    ButtonDelete->setEnabled(xCanDel());
    ButtonRecount->setEnabled(xCanRep());
    ButtonPay->setEnabled(xCanRep());
    ButtonStatement->setEnabled(xCanPrt());
    ButtonHistory->setEnabled(xScreenRegistered(QStringLiteral("TFormDQHistScan")) ||
                              xScreenInstance(QStringLiteral("FormDQHistScan")));
    xReadPosition(this, QStringLiteral("DQMisuOne"), 90, 100);
    Grid->setFocus();
  }
  QDialog::showEvent(e);
}

// Works off the marks and redraws the list, also after an error, since some rows may have been
// rewritten by then. Override cursors form a stack: the wait cursor is taken off for the message
// and put back, so that the final restore finds one to remove.
void TFormDqMisuOne::recompute() {
  QApplication::setOverrideCursor(Qt::WaitCursor);
  try {
    m_data.Recompute();
  } catch (const std::exception& e) {
    QApplication::restoreOverrideCursor();
    xEngineErrorMessage(e);
    QApplication::setOverrideCursor(Qt::WaitCursor);
  }
  Model->refresh();
  Model->syncCurrent();
  QApplication::restoreOverrideCursor();
}

void TFormDqMisuOne::DeleteRow() {
  if (!ButtonDelete->isEnabled() || !m_data.isOpen()) return;
  if (m_data.rowCount() == 0) {
    xMessage(QStringLiteral("삭제할 자료가 없습니다.\r\r확인 후 다시 작업바랍니다."));
    Grid->setFocus();
    return;
  }
  if (!xMessageYN(
          QStringLiteral("확실히 삭제하겠습니까?\r\r자료삭제작업은 누적금액, 판매횟수에 영향을 미치지 않습니다.\r"
                         "미수잔액은 삭제위치부터 다시 계산하게되므로 고객정보의 최종미수잔액과\r"
                         "일치하지 않는 경우가 발생합니다. 이 경우에는 수작업으로 고객정보의 미수잔액을\r"
                         "변경하셔야 합니다.\r\r삭제된 자료는 복구가 안되므로 가능하면\r"
                         "미수금내역을 프린터로 인쇄하여 보관하는게 좋습니다.")))
    return;
  try {
    m_data.DeleteCurrent();
  } catch (const std::exception& e) {
    xEngineErrorMessage(e);
  }
  // Runs even when the deletion was refused, so that the list shows what another PC changed.
  recompute();
  Grid->setFocus();
}

// Recount sets the mark and recompute() does the work; the second call is needed for any balance
// to change.
void TFormDqMisuOne::RecountRows() {
  if (!ButtonRecount->isEnabled() || !m_data.isOpen()) return;
  try {
    m_data.Recount();
  } catch (const std::exception& e) {
    xEngineErrorMessage(e);
  }
  recompute();
  Grid->setFocus();
}

// Opens the payment dialog on the ledger's current row. The dialog's result is not needed: a
// booked payment has marked its row, which recompute() finds, and without a mark the balances stay
// unwritten.
void TFormDqMisuOne::Pay() {
  if (!ButtonPay->isEnabled() || !m_data.isOpen()) return;
  if (m_data.rowCount() == 0 || m_data.ledger().table().eof()) {
    xMessage(QStringLiteral("입금작업할 자료가 없습니다.\r\r확인 후 다시 작업바랍니다."));
    return;
  }
  {
    TFormDQMisuIn in(m_data.ledger(), m_data.guests(), this);
    in.exec();
  }
  recompute();
  Grid->setFocus();
}

// Borrows the one history window of the program, if it exists, and waits in a local event loop
// until it is closed.
void TFormDqMisuOne::ShowHistory() {
  auto* scan = qobject_cast<TFormDQHistScan*>(xScreenInstance(QStringLiteral("FormDQHistScan")));
  if (!scan) return;
  // This screen is modal: the history screen comes up above it, modal too,
  // until it is closed, and goes back to being a window of its own.
  if (scan->isVisible()) scan->close();
  // Qt applies a changed modality only when a window is shown anew, which is why a visible one is
  // closed first. The signal is connected after that closing, so that only the next one ends the
  // loop.
  scan->setWindowModality(Qt::ApplicationModal);
  QEventLoop loop;
  connect(scan, &TFormDQHistScan::closed, &loop, &QEventLoop::quit);
  scan->show();
  scan->raise();
  scan->ShowCustomer(m_data.customerNo());
  loop.exec();
  scan->setWindowModality(Qt::NonModal);
  Grid->setFocus();
}

void TFormDqMisuOne::Statement() {
  if (!ButtonStatement->isEnabled() || !m_data.isOpen()) return;
  TxDQScope36 scope;
  if (!scope.Execute(this)) return;
  xbase::Table& t = m_data.ledger().table();
  // The model is detached while the filter changes and printing moves the cursor; the grid would
  // otherwise follow a shrunken view.
  Model->setTable(nullptr);
  const uint32_t at = t.eof() ? 0 : t.recNo();
  // Dates are compared as text, which works because year, month and day stand in this order with
  // fixed widths. Both ends of the range are included.
  const std::string from = xToCP949(scope.Start).toStdString(), to = xToCP949(scope.End).toStdString();
  xbase::setQuery(t, customerRows(t, m_data.customerNo(), [from, to](std::string_view d) {
                    return d >= std::string_view(from) && d <= std::string_view(to);
                  }));
  t.goTop();
  TDQPrt62 prt;
  prt.CustomerNo = m_data.customerNo();
  prt.Guests = &m_data.guests();
  prt.Ledger = &t;
  prt.History = &m_data.history();
  prt.RangeFree = true;
  prt.Execute(QStringLiteral("미수금청구서") + QStringLiteral("( 기간별: ") + scope.Start + QStringLiteral(" ~ ") +
              scope.End + QStringLiteral(" )"));
  // The whole ledger has to be back before the model is attached again and before any Recompute,
  // which would otherwise start inside the date range with a balance of 0. This happens whether or
  // not the statement was printed.
  m_data.applyFilter();
  Model->setTable(&t, Model->columns());
  if (at) t.goTo(at);
  Model->syncCurrent();
  Grid->setFocus();
}

void TFormDqMisuOne::keyPressEvent(QKeyEvent* e) {
  switch (e->key()) {
    case Qt::Key_F4:
      DeleteRow();
      return;
    case Qt::Key_F5:
      RecountRows();
      return;
    case Qt::Key_F7:
      Pay();
      return;
    case Qt::Key_F8:
      ShowHistory();
      return;
    case Qt::Key_F10:
      Statement();
      return;
    // Enter is swallowed here, as QDialog would otherwise pass it on to a default button.
    case Qt::Key_Return:
    case Qt::Key_Enter:
      return;
    default:
      QDialog::keyPressEvent(e);
  }
}

// Accepting and rejecting both end here. The layout is saved while the model still has its
// columns, then the model is detached, and only then are the tables closed. Clearing m_opened lets
// the next showing open them again.
void TFormDqMisuOne::done(int r) {
  if (m_opened) {
    if (m_data.isOpen()) {
      xSaveGridLayout(QStringLiteral("DQMisuOne"), Grid);
      xWritePosition(this, QStringLiteral("DQMisuOne"), y(), x());
    }
    Model->setTable(nullptr);
    m_data.close();
    m_opened = false;
  }
  QDialog::done(r);
}

#include "moc_uDqMisuOne.cpp"
