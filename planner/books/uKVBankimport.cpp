#include "books/uKVBankimport.h"

#include "excel/uExcel2DBF.h"
#include "tables/uLibKV.h"
#include "tables/xScheduleLines.h"
#include "tables/xUniqueKeys.h"
#include "text/xCodePage.h"
#include "text/xText.h"

void TKVBankimport::Execute(QWidget* parent) {
  if (!Table || !Table->active()) return;
  const int order = Table->order();
  Table->setOrderByName(QStringLiteral("KVB02"));
  Refused.clear();
  row_ = 0;
  TFormExcel2DBF f(parent);
  f.RowOwner = this;
  f.Title = QStringLiteral("표준") + QStringLiteral(" 엑셀포맷을 지원합니다.");
  f.TargetTable = Table;
  f.OnRow = [](void* owner, const QString& mode, const QStringList& cells, QString& answer) {
    answer = static_cast<TKVBankimport*>(owner)->ImportRow(mode, cells);
  };
  f.SummaryNote = [this] { return RefusedNote(); };
  f.exec();
  if (Table->active()) Table->setOrder(order);
}

QString TKVBankimport::RefusedNote() const {
  if (Refused.isEmpty()) return QString();
  return QStringLiteral("다음 자료는 저장하지 않았습니다.\r\r") + Refused.join(QStringLiteral("\r"));
}

QString TKVBankimport::ImportRow(const QString& mode, const QStringList& cells) {
  ++row_;
  QStringList c;
  for (int i = 0; i < 9; ++i) c << cells.value(i);
  if (xIsBlank(c[0])) return QStringLiteral("E");
  const QString bad = xCP949Unencodable(c.join(QString()));
  if (!bad.isEmpty()) {
    // The sheet's row (its heading row is row 1).
    Refused << QStringLiteral("%1행 ").arg(row_ + 1) + c[1].trimmed() + QStringLiteral(" ('") + bad +
                   QStringLiteral("' 문자)");
    return QStringLiteral("E");
  }
  const QString date = xCP949Left(xNormalizeDate(c[0]), 10);
  const QString description = xCP949PadRight(xCP949Left(c[1], 12), 12);
  const QString key = description + xCP949PadRight(date, 10);
  xDataSet& ds = *Table;
  xbase::Table& t = ds.table();
  const bool found = xLiveKeyExists(ds, QStringLiteral("KVB02"), key);
  if (found && mode != QLatin1String("over")) return QStringLiteral("D");
  if (found && ds.seek(key) && !t.eof())
    t.lockRecord(t.recNo());
  else
    t.appendBlank();
  QString memo = c[8];
  memo.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
  xCommitLocked(t, [&] {
    xPutFieldCut(ds, QStringLiteral("KVB01"), date);
    xPutFieldCut(ds, QStringLiteral("KVB02"), description);
    xPutFieldCut(ds, QStringLiteral("KVB03"), c[2]);
    t.replace("KVB12", static_cast<double>(xStrToInt(c[3])));
    t.replace("KVB11", static_cast<double>(xStrToInt(c[4])));
    t.replace("KVB13", static_cast<double>(xStrToInt(c[5])));
    xPutFieldCut(ds, QStringLiteral("KVB04"), c[6]);
    xPutFieldCut(ds, QStringLiteral("KVB05"), c[7]);
    xPutFieldCut(ds, QStringLiteral("KVB09"), memo);
  });
  return QStringLiteral("N");
}
