/*
 * Takes company rows from the Excel import screen and writes them into the caller's table.
 * ImportCorpExcel opens the screen, which hands rows back to ImportCorpRow through a callback;
 * that method checks a row, settles its number, writes the fields and derives the search texts the
 * company search relies on. Its one-letter answer tells the screen what became of the row. Refused
 * and m_row belong to one run and are reset at its start.
 */
#include "company/uKVCimport.h"

#include "company/CorpWriter.h"
#include "address/uZipSeek.h"
#include "excel/uExcel2DBF.h"
#include "tables/uLibKV.h"
#include "tables/xMemoFiles.h"
#include "tables/xUniqueKeys.h"
#include "text/xCodePage.h"
#include "text/xText.h"
#include "widgets/xMessage.h"

namespace {

const QString kKvCimportNumber = QStringLiteral("KVM05");

// Target of each column (0-based); empty: read, not stored (the memo).
const char* const kFields[34] = {"KVM05", "KVM07", "KVM04", "KVM01", "KVC08", "KVM13", "KVC18", "KVM12", "KVC19",
                                 "KVC06", "KVM18", "KVM40", "KVC09", "KVC12", "KVC13", "KVC41", "KVC43", "KVC42",
                                 "KVC44", "KVM21", "KVM22", "KVM23", "KVM27", "KVM29", "KVM28", "KVM31", "KVM32",
                                 "KVM33", "KVM34", "KVM36", "KVM35", "",      "KVM39", "KVM49"};

QString kvCimportNoBlanks(QString s) { return s.remove(QLatin1Char(' ')); }

}  // namespace

QString TKVCimport::RefusedMessage() const {
  return xNamedRowsNote(QStringLiteral("다음 자료는 저장하지 않았습니다."), Refused);
}

// The 0-based column numbers must agree with kFields: 13 is KVC12 and 14 is KVC13. An inactive
// table is passed on as null.
TxSheetCheck TKVCimport::Check() const {
  return TxSheetCheck({{0, QStringLiteral("관리번호"), QStringLiteral("KVM05"), TxCell::Code},
                       {1, QStringLiteral("구분일자"), QStringLiteral("KVM07"), TxCell::Date},
                       {13, QStringLiteral("년매출액"), QStringLiteral("KVC12"), TxCell::Number},
                       {14, QStringLiteral("종업원수"), QStringLiteral("KVC13"), TxCell::Number}},
                      Table && Table->active() ? &Table->table() : nullptr, {0, 1});
}

void TKVCimport::ImportCorpExcel(QWidget* parent) {
  if (!Table || !Table->active()) return;
  const int order = Table->order();
  Table->setOrderByName(kKvCimportNumber);
  Refused.clear();
  m_row = 0;
  TFormExcel2DBF f(parent);
  f.RowOwner = this;
  f.Title = QStringLiteral("표준 엑셀포맷을 지원합니다.");
  f.TargetTable = Table;
  // The lambda captures nothing and gets this object back through the owner argument, which is
  // what RowOwner was set to.
  f.OnRow = [](void* owner, const QString& mode, const QStringList& cells, QString& answer) {
    answer = static_cast<TKVCimport*>(owner)->ImportCorpRow(mode, cells);
  };
  f.Check = Check();
  f.exec();
  // The order is put back if the table is still open after the screen closes.
  if (Table->active()) Table->setOrder(order);
  if (!Refused.isEmpty()) xMessage(RefusedMessage());
}

QString TKVCimport::ImportCorpRow(const QString& mode, const QStringList& rawCells) {
  ++m_row;
  QStringList c;
  // value(i) yields an empty text beyond the end of the list, so a short row is filled up to 34
  // cells and the fixed indexes below stay valid.
  for (int i = 0; i < 34; ++i) c << rawCells.value(i);
  if (xIsBlank(c[0] + c[1])) return QStringLiteral("E");
  // The reported row is one above the count: the first row handed over is named as row 2.
  const QString where = QStringLiteral("%1행 ").arg(m_row + 1);
  const QString typed = c[0].trimmed();
  if (!typed.isEmpty() && !xIsSafeFileKey(typed)) {
    Refused << where + QStringLiteral("관리번호 ") + typed;
    return QStringLiteral("E");
  }
  // The whole row is tested before anything is written, so a refused row leaves no partly filled
  // record.
  const QString bad = xCP949Unencodable(c.join(QString()));
  if (!bad.isEmpty()) {
    Refused << where + c[3].trimmed() + QStringLiteral(" ('") + bad + QStringLiteral("' 문자)");
    return QStringLiteral("E");
  }
  xDataSet& ds = *Table;
  xbase::Table& t = ds.table();
  ds.setOrderByName(kKvCimportNumber);
  QString number = typed.isEmpty() ? QString() : xPadLeft(typed, 10);
  // An early answer without the append lock; the number is looked up again once the lock is held.
  if (!number.isEmpty() && mode != QStringLiteral("over") && xLiveKeyExists(ds, kKvCimportNumber, number))
    return QStringLiteral("D");

  QStringList v = c;
  v[1] = xNormalizeDate(c[1]);
  // Normalising reads from c and writes to v, so a later step still sees the cells as they came
  // from the sheet.
  for (int i : {5, 7, 22, 23, 24, 28, 29, 30}) v[i] = xFormatTelNo(c[i]);
  for (int i : {13, 14}) v[i] = QString::number(xStrToInt(c[i]));
  // Both address cells are joined and split anew, so where the sheet divided the address does not
  // matter.
  const QString biz = c[20].trimmed() + QLatin1Char(' ') + c[21].trimmed();
  const QString head = c[26].trimmed() + QLatin1Char(' ') + c[27].trimmed();
  xSplitAddress(biz, 1, v[20]);
  xSplitAddress(biz, 2, v[21]);
  xSplitAddress(head, 1, v[26]);
  xSplitAddress(head, 2, v[27]);

  // Held from picking the number until the new record is written, so that another PC cannot take
  // the same number in between.
  xAppendLock lock(t);
  // A dated row without a number takes the next one, deleted numbers included.
  if (number.isEmpty()) number = xTakeNewNumber(lock, ds, kKvCimportNumber, kKvCimportNumber, QString(), 10);
  if (number.isEmpty()) {
    Refused << where + c[3].trimmed() + QStringLiteral(" (부여할 관리번호 없음)");
    return QStringLiteral("E");
  }
  v[0] = number;
  const bool found = ds.seek(number) && !t.eof() && ds.fieldText(kKvCimportNumber) == number;
  // A number the company screen of another PC gave its new company since
  // the look-up above is that company's: only "over" writes over one.
  if (found && mode != QStringLiteral("over")) return QStringLiteral("D");
  // Overwriting adds no record, so the append lock is given up before the record is written.
  if (found) lock.release();
  xLockedWrite(t, found ? xWriteTo::Current : xWriteTo::NewRecord, [&] {
    for (int i = 0; i < 34; ++i)
      if (kFields[i][0]) ds.setFieldText(QString::fromLatin1(kFields[i]), v[i]);
    // Reads the values back from the record, so the search texts match what the fields hold after
    // storing.
    auto f = [&](const char* name) { return ds.fieldText(QString::fromLatin1(name)); };
    // Commas keep the end of one telephone number and the start of the next from forming a false
    // match. Blanks and hyphens are removed because the company search removes them from the typed
    // text too.
    QString s65 = f("KVM07") + f("KVM01") + f("KVC08") + f("KVC18") + f("KVM27") + "," + f("KVM34") + "," + f("KVM12") +
                  "," + f("KVM13") + "," + f("KVM28") + "," + f("KVM35");
    s65 = kvCimportNoBlanks(s65).remove(QLatin1Char('-'));
    ds.setFieldText(QStringLiteral("KVM65"), s65);
    ds.setFieldText(QStringLiteral("KVM66"), kvCimportNoBlanks(f("KVM22") + f("KVM23") + f("KVM32") + f("KVM33")));
    CorpEntry e;
    for (const char* other : {"KVC41", "KVC42", "KVC43", "KVC44"}) e.set(QString::fromLatin1(other), f(other));
    ds.setFieldText(QStringLiteral("KVM64"), xCorpSearch64(e));
  });
  // "U" reports an existing record written over, "N" a new one.
  return found ? QStringLiteral("U") : QStringLiteral("N");
}
