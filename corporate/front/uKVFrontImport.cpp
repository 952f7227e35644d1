/*
 * Loads consultations from an Excel sheet into the log's table. ImportFrontExcel runs the import
 * screen, whose OnRow callback passes the row's cells to ImportFrontRow, and that method tests,
 * normalises and writes the row and answers with a letter. Refused and m_row are reset before the
 * screen opens and collect the refusals for the message shown afterwards.
 */
#include "front/uKVFrontImport.h"

#include "excel/uExcel2DBF.h"
#include "tables/uLibKV.h"
#include "text/xCodePage.h"
#include "text/xText.h"
#include "widgets/xMessage.h"

namespace {

const QString kTag = QStringLiteral("KVFRONT01");

// Target field of each of the 18 columns.
const char* const kKvFrontImportFields[18] = {"KVFRONT01", "KVFRONT02", "KVFRONT03", "KVFRONT10", "KVFRONT04",
                                              "KVFRONT05", "KVFRONT12", "KVFRONT06", "KVFRONT11", "KVFRONT13",
                                              "KVFRONT14", "KVFRONT15", "KVFRONT16", "KVFRONT07", "KVFRONT08",
                                              "KVFRONT09", "KVFRONT77", "KVFRONT88"};

// A time cell: a leading double quote dropped, the next 5 characters kept.
QString timeCell(const QString& cell) {
  QString s = cell;
  if (s.startsWith(QLatin1Char('"'))) s.remove(0, 1);
  return s.left(5);
}

}  // namespace

QString TKVFrontImport::RefusedMessage() const {
  return xNamedRowsNote(QStringLiteral("다음 자료는 저장하지 않았습니다."), Refused);
}

// The column numbers count from 0 and must agree with kKvFrontImportFields: 0 is KVFRONT01, 3 is
// KVFRONT10 and 13 is KVFRONT07.
TxSheetCheck TKVFrontImport::Check() const {
  return TxSheetCheck({{0, QStringLiteral("상담일자"), QStringLiteral("KVFRONT01"), TxCell::Date},
                       {3, QStringLiteral("고객번호"), QStringLiteral("KVFRONT10"), TxCell::Code},
                       {13, QStringLiteral("처리일자"), QStringLiteral("KVFRONT07"), TxCell::Date}},
                      Table && Table->active() ? &Table->table() : nullptr, {0, 1});
}

void TKVFrontImport::ImportFrontExcel(QWidget* parent) {
  if (!Table || !Table->active()) return;
  // Kept because the import, here and again in ImportFrontRow, switches the table to kTag.
  const int order = Table->order();
  Table->setOrderByName(kTag);
  Refused.clear();
  m_row = 0;
  TFormExcel2DBF f(parent);
  f.RowOwner = this;
  f.Title = QStringLiteral(" 엑셀포맷을 지원합니다.");
  f.TargetTable = Table;
  f.OnRow = [](void* owner, const QString& mode, const QStringList& cells, QString& answer) {
    answer = static_cast<TKVFrontImport*>(owner)->ImportFrontRow(mode, cells);
  };
  f.Check = Check();
  f.exec();
  if (Table->active()) Table->setOrder(order);
  if (!Refused.isEmpty()) xMessage(RefusedMessage());
}

QString TKVFrontImport::ImportFrontRow(const QString& mode, const QStringList& rawCells) {
  // Counted before any return, so that blank and refused rows keep the later row numbers in step
  // with the sheet: the first data row makes m_row 1 and is reported as row 2.
  ++m_row;
  QStringList c;
  // A short row is filled up with empty cells and cells past the 18th are dropped, so the fixed
  // indexes below always exist.
  for (int i = 0; i < 18; ++i) c << rawCells.value(i);
  c[1] = timeCell(c[1]);
  c[14] = timeCell(c[14]);
  if (xIsBlank(c[0] + c[1])) return QStringLiteral("E");
  const QString where = QStringLiteral("%1행 ").arg(m_row + 1);  // the heading is row 1
  const QString bad = xCP949Unencodable(c.join(QString()));
  if (!bad.isEmpty()) {
    Refused << where + c[0].trimmed() + QLatin1Char(' ') + c[1].trimmed() + QLatin1Char(' ') + c[2].trimmed() +
                   QStringLiteral(" ('") + bad + QStringLiteral("' 문자)");
    return QStringLiteral("E");
  }
  // The key from the cells as they stand (before the date is normalised),
  // at the tag's full widths, matched exactly.
  const QString key = xPadRight(c[0].trimmed(), 10) + xPadRight(c[1].trimmed(), 5) + xPadRight(c[2].trimmed(), 10);

  xDataSet& ds = *Table;
  xbase::Table& t = ds.table();
  ds.setOrderByName(kTag);
  // A hit of the seek is not enough: the three fields are padded to the same 10 + 5 + 10
  // characters and compared with the whole key.
  auto found = [&] {
    if (!ds.seek(key) || t.eof()) return false;
    return xPadRight(ds.fieldText("KVFRONT01"), 10) + xPadRight(ds.fieldText("KVFRONT02"), 5) +
               xPadRight(ds.fieldText("KVFRONT03"), 10) ==
           key;
  };
  const bool exists = found();
  if (exists && mode != QStringLiteral("over")) return QStringLiteral("D");

  QStringList v = c;
  v[0] = xNormalizeDate(c[0]);
  v[13] = xNormalizeDate(c[13]);
  for (int i : {2, 4, 7, 8, 9, 10, 11, 12, 15, 16}) v[i] = c[i].trimmed();
  // A customer number is padded on the left to 10, the form in which TFrontGuestAddress seeks it;
  // a blank one stays empty.
  v[3] = c[3].trimmed().isEmpty() ? QString() : xPadLeft(c[3].trimmed(), 10);
  v[5] = xFormatTelNo(c[5]);
  v[6] = xFormatTelNo(c[6]);
  // Bare LF becomes CR LF only where the notes hold no CR LF yet; replacing in text that has it
  // would double the CR.
  if (!v[17].contains(QStringLiteral("\r\n"))) v[17].replace(QLatin1Char('\n'), QStringLiteral("\r\n"));

  // Overwriting relies on the table still standing on the record that found() reached, so nothing
  // may move it in between.
  xLockedWrite(t, exists ? xWriteTo::Current : xWriteTo::NewRecord, [&] {
    for (int i = 0; i < 18; ++i) ds.setFieldText(QString::fromLatin1(kKvFrontImportFields[i]), v[i]);
  });
  return QStringLiteral("N");
}
