/*
 * Turns spreadsheet rows into cash-book records, one row per call. Check pairs the first seven
 * sheet columns with table fields, and ImportRow reads two further cells by position. Each row is
 * tested, matched to an existing record by description, remark and day, then written under a lock.
 * A one-letter result reports the outcome to the caller.
 */
#include "cashbook/uKVCoinImport.h"

#include "excel/uExcel2DBF.h"
#include "tables/uLibKV.h"
#include "tables/xScheduleLines.h"
#include "tables/xUniqueKeys.h"
#include "text/xCodePage.h"
#include "text/xText.h"

void TKVCoinImport::Execute(QWidget* parent) {
  run(parent, QStringLiteral(" 엑셀포맷을 지원합니다."), QStringLiteral("KVB02"));
}

// The table is passed along only while it is open; otherwise the check gets a null pointer.
TxSheetCheck TKVCoinImport::Check() const {
  return TxSheetCheck({{0, QStringLiteral("일"), QStringLiteral("KVB01"), TxCell::Day, true},
                       {1, QStringLiteral("적 요"), QStringLiteral("KVB02"), TxCell::Text, true, 12},
                       {2, QStringLiteral("비 고"), QStringLiteral("KVB03"), TxCell::Text},
                       {3, QStringLiteral("지 출"), QStringLiteral("KVB12"), TxCell::Number},
                       {4, QStringLiteral("수 입"), QStringLiteral("KVB11"), TxCell::Number},
                       {5, QStringLiteral("잔 액"), QStringLiteral("KVB13"), TxCell::Number},
                       {6, QStringLiteral("부가세"), QStringLiteral("KVB14"), TxCell::Number}},
                      Table && Table->active() ? &Table->table() : nullptr, {0, 1});
}

QString TKVCoinImport::ImportRow(const QString& mode, const QStringList& cells) {
  beginRow();
  QStringList c;
  // QStringList::value gives an empty string past the end, so a short row still yields nine cells.
  for (int i = 0; i < 9; ++i) c << cells.value(i);
  if (xIsBlank(c[0] + c[1])) return QStringLiteral("E");
  if (refused(c, c[1])) return QStringLiteral("E");
  // Day "5" becomes "05", the two-character form used in both the key and KVB01.
  const QString day = xPadLeft(c[0].trimmed(), 2, QLatin1Char('0'));
  const QString description = xCP949PadRight(xCP949Left(c[1].trimmed(), 12), 12);
  const QString remark = xCP949PadRight(xCP949Left(c[2], 26), 26);
  xDataSet& ds = *Table;
  xbase::Table& t = ds.table();
  // Fixed widths keep the key parts aligned: 12 bytes, 26 bytes, then the day.
  const QString key = description + remark + day;
  // In "init" mode no lookup runs, so repeated rows are all appended. The seek must come last,
  // because the overwrite below goes to the record it lands on.
  const bool found =
      mode != QLatin1String("init") && xLiveKeyExists(ds, QStringLiteral("KVB02"), key) && ds.seek(key) && !t.eof();
  if (found && mode == QLatin1String("skip")) return QStringLiteral("D");
  const QString memo = memoText(c[8]);
  xLockedWrite(t, found ? xWriteTo::Current : xWriteTo::NewRecord, [&] {
    ds.setFieldText(QStringLiteral("KVB01"), day);
    ds.setFieldText(QStringLiteral("KVB02"), description);
    ds.setFieldText(QStringLiteral("KVB03"), c[2]);
    t.replace("KVB12", static_cast<double>(xStrToInt(c[3])));
    t.replace("KVB11", static_cast<double>(xStrToInt(c[4])));
    t.replace("KVB13", static_cast<double>(xStrToInt(c[5])));
    t.replace("KVB14", static_cast<double>(xStrToInt(c[6])));
    ds.setFieldText(QStringLiteral("KVB04"), c[7]);
    ds.setFieldText(QStringLiteral("KVB09"), memo);
  });
  // An overwritten record also returns "N", just like an appended one.
  return QStringLiteral("N");
}
