/*
 * Turns a sheet row of up to nine cells into one bank book record: the row is refused, reported as
 * already there, written over the matching record or added as a new one. Check pairs sheet columns
 * with fields just as ImportRow does, so the column numbers in both have to change together.
 */
#include "books/uKVBankimport.h"

#include "excel/uExcel2DBF.h"
#include "tables/uLibKV.h"
#include "tables/xScheduleLines.h"
#include "tables/xUniqueKeys.h"
#include "text/xCodePage.h"
#include "text/xText.h"

void TKVBankimport::Execute(QWidget* parent) {
  run(parent, QStringLiteral("표준") + QStringLiteral(" 엑셀포맷을 지원합니다."), QStringLiteral("KVB02"));
}

TxSheetCheck TKVBankimport::Check() const {
  return TxSheetCheck({{0, QStringLiteral("적요일자"), QStringLiteral("KVB01"), TxCell::Date, true},
                       {1, QStringLiteral("적요"), QStringLiteral("KVB02"), TxCell::Text, false, 12},
                       {3, QStringLiteral("출금액"), QStringLiteral("KVB12"), TxCell::Number},
                       {4, QStringLiteral("입금액"), QStringLiteral("KVB11"), TxCell::Number},
                       {5, QStringLiteral("잔액"), QStringLiteral("KVB13"), TxCell::Number}},
                      Table && Table->active() ? &Table->table() : nullptr, {0});
}

QString TKVBankimport::ImportRow(const QString& mode, const QStringList& cells) {
  beginRow();
  QStringList c;
  // value() gives an empty string past the end of a short row, so c[0] to c[8] can be read below.
  for (int i = 0; i < 9; ++i) c << cells.value(i);
  if (xIsBlank(c[0])) return QStringLiteral("E");
  if (refused(c, c[1])) return QStringLiteral("E");
  const QString date = xCP949Left(xNormalizeDate(c[0]), 10);
  const QString description = xCP949PadRight(xCP949Left(c[1], 12), 12);
  // Both parts are padded to fixed widths in bytes: "이자" takes 4 bytes in CP949, gets 8 blanks,
  // and with the 10 of the date makes a 22-byte key.
  const QString key = description + xCP949PadRight(date, 10);
  xDataSet& ds = *Table;
  xbase::Table& t = ds.table();
  const bool found = xLiveKeyExists(ds, QStringLiteral("KVB02"), key);
  if (found && mode != QLatin1String("over")) return QStringLiteral("D");
  // The seek moves the table to the record to be overwritten; if it finds none, the row becomes a
  // new record.
  const bool over = found && ds.seek(key) && !t.eof();
  const QString memo = memoText(c[8]);
  xLockedWrite(t, over ? xWriteTo::Current : xWriteTo::NewRecord, [&] {
    ds.setFieldText(QStringLiteral("KVB01"), date);
    ds.setFieldText(QStringLiteral("KVB02"), description);
    ds.setFieldText(QStringLiteral("KVB03"), c[2]);
    // The sheet has withdrawal before deposit, so column 3 goes to KVB12 and column 4 to KVB11.
    t.replace("KVB12", static_cast<double>(xStrToInt(c[3])));
    t.replace("KVB11", static_cast<double>(xStrToInt(c[4])));
    t.replace("KVB13", static_cast<double>(xStrToInt(c[5])));
    ds.setFieldText(QStringLiteral("KVB04"), c[6]);
    ds.setFieldText(QStringLiteral("KVB05"), c[7]);
    ds.setFieldText(QStringLiteral("KVB09"), memo);
  });
  return QStringLiteral("N");
}
