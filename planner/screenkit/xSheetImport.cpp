/*
 * Runs a sheet import into the open book. run() gives the import screen this object as row owner,
 * and OnRow leads its rows back into ImportRow; refused() gathers the rows CP949 cannot hold, and
 * RefusedNote names them in the summary.
 */
#include "screenkit/xSheetImport.h"

#include "excel/uExcel2DBF.h"
#include "tables/uLibKV.h"
#include "text/xCodePage.h"

void TSheetImport::run(QWidget* parent, const QString& title, const QString& tag) {
  if (!Table || !Table->active()) return;
  const int order = Table->order();
  Table->setOrderByName(tag);
  Refused.clear();
  m_row = 0;
  TFormExcel2DBF f(parent);
  f.RowOwner = this;
  f.Title = title;
  f.TargetTable = Table;
  f.OnRow = [](void* owner, const QString& mode, const QStringList& cells, QString& answer) {
    answer = static_cast<TSheetImport*>(owner)->ImportRow(mode, cells);
  };
  f.SummaryNote = [this] { return RefusedNote(); };
  f.Check = Check();
  f.exec();
  // The earlier order is given back only if the table is still open after the import screen.
  if (Table->active()) Table->setOrder(order);
}

QString TSheetImport::RefusedNote() const {
  return xNamedRowsNote(QStringLiteral("다음 자료는 저장하지 않았습니다."), Refused);
}

bool TSheetImport::refused(const QStringList& cells, const QString& name) {
  const QString bad = xCP949Unencodable(cells.join(QString()));
  if (bad.isEmpty()) return false;
  // The sheet's row (its heading row is row 1).
  Refused << QStringLiteral("%1행 ").arg(m_row + 1) + name.trimmed() + QStringLiteral(" ('") + bad +
                 QStringLiteral("' 문자)");
  return true;
}

QString TSheetImport::memoText(QString cell) {
  // CR LF becomes LF first, so that it does not end as CR CR LF: "a\r\nb\nc" gives "a\r\nb\r\nc".
  return cell.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
}
