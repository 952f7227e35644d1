/*
 * Holds one month's cash table open and keeps its running balance in step with its entries.
 * OpenCoinMonth has to come first, since the entry methods work on the current row and order of
 * the one data set it opens. Storing and deleting change the row and then call RecalcCoinBalance
 * from the earliest day touched, which carries the sum forward to the end of the month. The free
 * functions do the month arithmetic, choose the VAT part and the kind of a row, and run a text
 * search that works with any row text.
 */
#include "cashbook/CoinBook.h"

#include <algorithm>
#include <map>

#include "platform/xbase/RecordBatch.h"
#include "settings/xSettings.h"
#include "tables/xLoadedRecord.h"
#include "tables/xScheduleLines.h"
#include "tables/xUniqueKeys.h"
#include "text/xClock.h"
#include "text/xCodePage.h"
#include "text/xText.h"

namespace {

const QString kDay = QStringLiteral("KVB01");

qint64 whole(const xbase::Table& t, int field) { return static_cast<qint64>(t.number(field)); }

}  // namespace

QString TCoinMonth::key() const {
  return QStringLiteral("%1%2").arg(year, 4, 10, QLatin1Char('0')).arg(month, 2, 10, QLatin1Char('0'));
}

// Counts months from year 0 with January as 0, so the year carries by itself: 2024-01 one back is
// 2024 * 12 + 0 - 1 = 24287, which gives year 2023, remainder 11, month 12.
TCoinMonth TCoinMonth::stepped(int delta) const {
  const int n = year * 12 + (month - 1) + delta;
  return {n / 12, n % 12 + 1};
}

TCoinMonth TCoinMonth::ofDate(const QString& date) { return {xStrToInt(date.mid(0, 4)), xStrToInt(date.mid(5, 2))}; }

TCoinMonth TCoinMonth::today() {
  const QDate d = xToday();
  return {d.year(), d.month()};
}

// Set to the current month at the first call only; later it changes just by assignment through the
// returned reference.
TCoinMonth& xCoinShownMonth() {
  static TCoinMonth shown = TCoinMonth::today();
  return shown;
}

QString xCoinVatPart(bool ticked, const QString& expense, const QString& income) {
  if (!ticked) return QStringLiteral("0");
  const qint64 out = xStrToInt(expense);
  return QString::number(xVatOfGross(out > 0 ? out : xStrToInt(income)));
}

QString xCoinKindOfRow(qint64 income, qint64 expense) {
  Q_UNUSED(income);
  return expense > 0 ? QStringLiteral("지출") : QStringLiteral("수입");
}

// Equal amounts, such as 0 and 0, give "지출" here but "수입" in xCoinKindOfRow.
QString xCoinKindOfCopy(qint64 income, qint64 expense) {
  return expense < income ? QStringLiteral("수입") : QStringLiteral("지출");
}

bool xFindMatches(const TCoinFindOptions& o, const QString& rowText) {
  QString want = o.text.trimmed();
  QString have = rowText.trimmed();
  if (!o.caseSensitive) {
    want = want.toUpper();
    have = have.toUpper();
  }
  // An empty search text is contained in every row, so a partial search stops at the first row it
  // looks at.
  return o.partial ? have.contains(want) : have == want;
}

QString xCoinRowText(xDataSet& ds) {
  xbase::Table& t = ds.table();
  // The padding stays between the two fields: "가스" takes 4 of the 12 bytes, so 8 blanks stand
  // before the remark and a search for "가스LPG" finds nothing.
  return xFromCP949(QByteArray::fromStdString(t.rawField(t.fieldIndex("KVB02")))) +
         xFromCP949(QByteArray::fromStdString(t.rawField(t.fieldIndex("KVB03"))));
}

// Leaving the current row before the first comparison lets a repeated search go on to the next hit
// instead of stopping at the same one.
bool xFindRow(xDataSet& ds, const std::function<QString(xDataSet&)>& rowText, const TCoinFindOptions& o,
              bool fromStart) {
  xbase::Table& t = ds.table();
  if (fromStart)
    t.goTop();
  else
    t.skip(1);
  for (; !t.eof(); t.skip(1))
    if (xFindMatches(o, rowText(ds))) return true;
  return false;
}

CoinBook::CoinBook(const QString& dataRoot) : m_root(dataRoot) {}

QString CoinBook::DayText(const QString& typed) { return xPadLeft(typed.trimmed(), 2, QLatin1Char('0')); }

void CoinBook::OpenCoinMonth() {
  // Read before the data set is opened anew; 0 means nothing was open, and the tag OpenCoinBook
  // leaves is kept.
  const int tag = m_ds.active() ? m_ds.order() : 0;
  const QString root = m_root.isEmpty() ? xServerPath() : m_root;
  OpenCoinBook(root, m_ds, true, Shown.key());
  if (tag > 0) m_ds.setOrder(tag);
  m_ds.table().goBottom();
}

void CoinBook::Close() { m_ds.close(); }

bool CoinBook::StoreEntry(const TCoinEntry& e, bool isNew, xLoadedRecord* loaded) {
  m_refusal.clear();
  // All texts are tested together before any lock or write, so a refusal leaves the row untouched.
  const QString bad = xCP949Unencodable(e.day + e.description + e.remark + e.other + e.memo);
  if (!bad.isEmpty()) {
    m_refusal = QStringLiteral("'%1' 문자는 저장할 수 없습니다.\r\r해당 문자를 지우고 다시 저장하십시오.").arg(bad);
    return false;
  }
  xbase::Table& t = m_ds.table();
  QString oldDay;
  if (!isNew && loaded && loaded->loaded()) {
    // Written only while the row is live and as the screen loaded it; the
    // check's lock stays for the write.
    if (loaded->check(m_ds) != xLoadedRecord::State::Same) {
      m_refusal = loaded->message();
      return false;
    }
  } else if (!isNew && (t.eof() || t.deleted())) {
    m_refusal = xLoadedRecord::deletedMessage(QStringLiteral("금전출납 자료"));
    return false;
  }
  // Days are compared as text further down, which needs two digits: "05" sorts before "10", a bare
  // "5" would not.
  const QString day = DayText(e.day);
  xLockedWrite(t, isNew ? xWriteTo::NewRecord : xWriteTo::Current, [&] {
    if (!isNew) oldDay = m_ds.fieldText(kDay);  // as read under the lock
    m_ds.setFieldText(kDay, day);
    m_ds.setFieldText(QStringLiteral("KVB02"), e.description);
    m_ds.setFieldText(QStringLiteral("KVB03"), e.remark);
    m_ds.setFieldText(QStringLiteral("KVB04"), e.other);
    m_ds.setFieldText(QStringLiteral("KVB05"), e.vat ? QStringLiteral("VAT") : QString());
    t.replace("KVB11", static_cast<double>(xStrToInt(e.income)));
    t.replace("KVB12", static_cast<double>(xStrToInt(e.expense)));
    t.replace("KVB14", static_cast<double>(xStrToInt(e.vatAmount)));
    m_ds.setFieldText(QStringLiteral("KVB09"), e.memo);
  });
  // A day moved later leaves the rows it crossed behind it: the run starts
  // from the earlier of the two days.
  RecalcCoinBalance(oldDay.isEmpty() || day < oldDay ? day : oldDay);
  return true;
}

bool CoinBook::DeleteCurrent() {
  xbase::Table& t = m_ds.table();
  if (t.eof()) return false;
  const QString day = m_ds.fieldText(kDay);
  xLockedWrite(t, [&] { t.deleteRecord(); });
  RecalcCoinBalance(day);
  // The recalculation returns to the deleted row, so one step leads to its successor; past the
  // end, the last row becomes current.
  t.skip(1);
  if (t.eof()) t.goBottom();
  return true;
}

int CoinBook::RecalcCoinBalance(const QString& day) {
  xbase::Table& t = m_ds.table();
  // Brings back the caller's tag and row on every return, also on the early ones.
  xDataSetState keep(m_ds);
  xAppendLock lock(t);
  m_ds.setOrder(1);
  const int income = t.fieldIndex("KVB11");
  const int expense = t.fieldIndex("KVB12");
  const int balance = t.fieldIndex("KVB13");
  qint64 run = 0;
  if (day.isEmpty()) {
    t.goTop();
  } else {
    m_ds.seek(DayText(day));
    if (t.eof()) return 0;
    t.skip(-1);
    if (t.bof()) {
      t.goTop();
    } else {
      // The stored balance of the row before is taken as it is: 50000 there and an expense of 7000
      // here give 43000. A wrong balance further up is therefore only put right by a run over the
      // whole month.
      run = whole(t, balance);
      t.skip(1);
    }
  }
  // Collected during the walk and written after it, in ascending record number.
  std::map<uint32_t, qint64> changed;
  for (; !t.eof(); t.skip(1)) {
    run += whole(t, income) - whole(t, expense);
    // A blank balance counts as changed even when the sum is 0, so that the row gets a written 0.
    if (whole(t, balance) != run || t.rawField(balance).find_first_not_of(' ') == std::string::npos)
      changed[t.recNo()] = run;
  }
  if (changed.empty()) return 0;
  std::vector<uint32_t> records;
  records.reserve(changed.size());
  for (const auto& [r, v] : changed) records.push_back(r);
  xbase::RecordBatch batch(t);
  return static_cast<int>(batch.run(records, [&](xbase::RecordEdit& r) {
    r.replace(balance, static_cast<double>(changed.at(r.recno())));
    return true;
  }));
}

TCoinEntry CoinBook::CurrentEntry() {
  TCoinEntry e;
  xbase::Table& t = m_ds.table();
  // Without an open table or at its end the entry stays empty: its amounts are then empty texts,
  // not "0".
  if (!m_ds.active() || t.eof()) return e;
  auto f = [&](const char* name) { return m_ds.fieldText(QString::fromLatin1(name)); };
  e.day = f("KVB01");
  e.description = f("KVB02");
  e.remark = f("KVB03").trimmed();
  e.other = f("KVB04").trimmed();
  e.vat = f("KVB05") == QStringLiteral("VAT");
  e.income = QString::number(static_cast<qint64>(t.number("KVB11")));
  e.expense = QString::number(static_cast<qint64>(t.number("KVB12")));
  e.vatAmount = QString::number(static_cast<qint64>(t.number("KVB14")));
  e.memo = xFromCP949(QByteArray::fromStdString(t.memo("KVB09")));
  return e;
}

bool CoinBook::FindNext(const TCoinFindOptions& o, bool fromStart) {
  return xFindRow(m_ds, xCoinRowText, o, fromStart);
}
