/*
 * Imports products from a spreadsheet into the product table, matching them by name. Execute runs
 * the import dialog, which hands rows to ImportRow and gets back a letter: N for written, D for a
 * duplicate, E for a row that can't be used. Rows refused for their characters or their code are
 * collected in Refused and shown in the summary.
 */
#include "catalog/uDQGimport.h"

#include "excel/uExcel2DBF.h"
#include "tables/uLibKV.h"
#include "tables/xUniqueKeys.h"
#include "text/xCodePage.h"
#include "text/xText.h"
#include "catalog/uDQGoogs.h"

namespace {

// The physical row count + 1, zero-padded to `digits` and cut to them.
QString automatic(uint32_t count, int digits) {
  // 41 records and 4 digits give 0042. A number too long keeps its leading digits: 12345 becomes
  // 1234, and the code check in ImportRow decides whether that is free.
  return QString::number(qulonglong(count) + 1).rightJustified(digits, QLatin1Char('0')).left(digits);
}

}  // namespace

QString TDQGimport::RefusedNote() const {
  return xNamedRowsNote(QStringLiteral("다음 자료는 저장하지 않았습니다."), Refused);
}

// The column numbers are the cell indexes that ImportRow reads, so both must change together.
TxSheetCheck TDQGimport::Check() const {
  // The code and the name are keys: cut, they would fall on another product.
  return TxSheetCheck({{0, QStringLiteral("제품약명"), QStringLiteral("DQG01"), TxCell::Code},
                       {1, QStringLiteral("제품명"), QStringLiteral("DQG02"), TxCell::Code},
                       {2, QStringLiteral("제품단가"), QStringLiteral("DQG03"), TxCell::Number},
                       {3, QStringLiteral("이벤트가"), QStringLiteral("DQG11"), TxCell::Number},
                       {4, QStringLiteral("회원가/1"), QStringLiteral("DQG06"), TxCell::Number},
                       {5, QStringLiteral("회원가/2"), QStringLiteral("DQG07"), TxCell::Number},
                       {6, QStringLiteral("회원가/3"), QStringLiteral("DQG08"), TxCell::Number}},
                      Table && Table->active() ? &Table->table() : nullptr, {1});
}

void TDQGimport::Execute(QWidget* parent) {
  if (!Table || !Table->active()) return;
  const int order = Table->order();
  Table->setOrderByName(QStringLiteral("DQG02"));
  Refused.clear();
  m_row = 0;
  {
    // The inner block destroys the dialog before the table's order is put back.
    TFormExcel2DBF f(parent);
    f.RowOwner = this;
    f.Title = QStringLiteral("표준 엑셀포맷을 지원합니다.");
    f.TargetTable = Table;
    // The callback captures nothing; it finds this object through RowOwner.
    f.OnRow = [](void* owner, const QString& mode, const QStringList& cells, QString& answer) {
      answer = static_cast<TDQGimport*>(owner)->ImportRow(mode, cells);
    };
    f.SummaryNote = [this] { return RefusedNote(); };
    f.Check = Check();
    f.exec();
  }
  if (Table->active()) Table->setOrder(order);
}

QString TDQGimport::ImportRow(const QString& mode, const QStringList& cells) {
  ++m_row;
  TDQGoodsRow row;
  row.Code = cells.value(0).trimmed().toUpper();
  row.Name = cells.value(1).trimmed();
  row.Price = cells.value(2);
  row.Event = cells.value(3);
  row.Member1 = cells.value(4);
  row.Member2 = cells.value(5);
  row.Member3 = cells.value(6);
  row.Notes = cells.value(7);
  row.Order = cells.value(8).trimmed();
  row.MenuFlag = cells.value(9);
  row.Kind = xProductKindShown(cells.value(10).trimmed());
  if (row.Name.isEmpty()) return QStringLiteral("E");
  // The sheet's row (its heading row is row 1).
  const QString where = QStringLiteral("%1행 ").arg(m_row + 1);
  QStringList texts;
  for (int i = 0; i <= 10; ++i) texts << cells.value(i);
  // Tested before anything is locked or written, since the table can't hold such characters.
  const QString bad = xCP949Unencodable(texts.join(QString()));
  if (!bad.isEmpty()) {
    Refused << where + row.Name + QStringLiteral(" ('") + bad + QStringLiteral("' 문자)");
    return QStringLiteral("E");
  }

  xDataSet& ds = *Table;
  xbase::Table& t = ds.table();
  ds.setOrderByName(QStringLiteral("DQG02"));
  // Held from the search to the write, so no other station can append the same name or code in
  // between.
  xAppendLock lock(t);
  // The whole name is compared, so a seek that stops on a longer name doesn't count as found.
  const bool found = ds.seek(row.Name) && !t.eof() && ds.fieldText(QStringLiteral("DQG02")) == row.Name;
  if (found && mode != QLatin1String("over")) return QStringLiteral("D");
  const uint32_t count = t.recCount();
  if (row.Code.isEmpty()) row.Code = automatic(count, 4);
  if (row.Order.isEmpty()) row.Order = automatic(count, 3);
  // When overwriting, the record's own number is left out, so keeping its code is no duplicate.
  if (xProductCodeTaken(ds, row.Code, found ? t.recNo() : 0)) {
    Refused << where + row.Name + QStringLiteral(" (중복된 제품약명 ") + row.Code + QLatin1Char(')');
    return QStringLiteral("D");
  }
  xLockedWrite(t, found ? xWriteTo::Current : xWriteTo::NewRecord, [&] { xWriteProduct(ds, row); });
  return QStringLiteral("N");
}
