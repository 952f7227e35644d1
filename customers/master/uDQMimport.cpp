#include "master/uDQMimport.h"

#include "master/CustomerWriter.h"
#include "orderlib/xGuestRecord.h"
#include "customers/KVDaysLogic.h"
#include "excel/uExcel2DBF.h"
#include "tables/uLibKV.h"
#include "tables/xMemoFiles.h"
#include "tables/xUniqueKeys.h"
#include "text/xCodePage.h"
#include "text/xText.h"
#include "widgets/xMessage.h"

namespace {

const QString kDqMimportNumber = QStringLiteral("KVM05");

// Field of each of the 21 columns.
const char* const kFields[21] = {"KVM05", "KVM01", "DQM01", "DQM12", "DQM11", "DQM07", "DQM10",
                                 "KVM31", "KVM32", "KVM33", "KVM34", "KVM12", "KVM27", "KVM28",
                                 "KVM35", "DQM16", "DQM17", "DQM15", "DQM03", "DQM02", "DQM18"};

// An amount cell: thousands separators dropped, then the digits it holds.
QString amount(const QString& cell) { return QString::number(xStrToInt(QString(cell).remove(QLatin1Char(',')))); }

}  // namespace

QString TDQMimport::Title() { return QStringLiteral("표준") + QStringLiteral(" 엑셀포맷을 지원합니다."); }

QString TDQMimport::RefusedMessage() const {
  return xNamedRowsNote(QStringLiteral("다음 자료는 저장하지 않았습니다."), Refused);
}

TxSheetCheck TDQMimport::Check() const {
  return TxSheetCheck({{0, QStringLiteral("고객번호"), QStringLiteral("KVM05"), TxCell::Code},
                       {2, QStringLiteral("등록일자"), QStringLiteral("DQM01"), TxCell::Date},
                       {17, QStringLiteral("최종방문"), QStringLiteral("DQM15"), TxCell::Date},
                       {18, QStringLiteral("누적금액"), QStringLiteral("DQM03"), TxCell::Number},
                       {19, QStringLiteral("이용횟수"), QStringLiteral("DQM02"), TxCell::Number},
                       {20, QStringLiteral("미수금"), QStringLiteral("DQM18"), TxCell::Number}},
                      Table && Table->active() ? &Table->table() : nullptr, {0, 1});
}

void TDQMimport::Execute(QWidget* parent) {
  if (!Table || !Table->active()) return;
  const int order = Table->order();
  Table->setOrderByName(kDqMimportNumber);
  Refused.clear();
  m_row = 0;
  TFormExcel2DBF f(parent);
  f.RowOwner = this;
  f.Title = Title();
  f.TargetTable = Table;
  f.BeforeRows = [this](const QString&, const QList<QStringList>& rows) { BeginSheet(rows); };
  f.Check = Check();
  // Every value longer than its field is cut to the field's width (and
  // said in the summary).
  f.MayCut = [](const QString&) { return true; };
  f.OnRow = [](void* owner, const QString& mode, const QStringList& cells, QString& answer) {
    answer = static_cast<TDQMimport*>(owner)->ImportRow(mode, cells);
  };
  f.exec();
  if (Table->active()) Table->setOrder(order);
  if (!Refused.isEmpty()) xMessage(RefusedMessage());
}

void TDQMimport::BeginSheet(const QList<QStringList>& rows) {
  m_row = 0;
  m_claimed.clear();
  m_written.clear();
  for (const QStringList& r : rows) {
    const QString n = r.value(0).trimmed();
    if (!n.isEmpty()) m_claimed.insert(xPadLeft(n, 10));
  }
}

// The next number after the highest customer that no row of the sheet
// claims, under the append lock held in `held`.
QString TDQMimport::nextFreeNumber(const xAppendLock& held) {
  QString number = xTakeGuestNumber(held, *Table, QString());
  while (!number.isEmpty() && (m_claimed.contains(number) || m_written.contains(number)))
    number = xTakeGuestNumber(held, *Table, xNextCode(xTrim(number)));
  return number;
}

QString TDQMimport::ImportRow(const QString& mode, const QStringList& rawCells) {
  ++m_row;
  QStringList c;
  for (int i = 0; i < 21; ++i) c << rawCells.value(i).trimmed();
  if ((c[0] + c[1]).trimmed().isEmpty()) return QStringLiteral("E");
  // The sheet's row (its heading row is row 1).
  const QString where = QStringLiteral("%1행 ").arg(m_row + 1);
  if (!c[0].isEmpty() && !xIsSafeFileKey(c[0])) {
    Refused << where + QStringLiteral("고객번호 ") + c[0];
    return QStringLiteral("R");
  }
  const QString bad = xCP949Unencodable(c.join(QString()));
  if (!bad.isEmpty()) {
    Refused << where + c[1] + QStringLiteral(" ('") + bad + QStringLiteral("' 문자)");
    return QStringLiteral("R");
  }

  xDataSet& ds = *Table;
  xbase::Table& t = ds.table();
  ds.setOrderByName(kDqMimportNumber);
  QString number = c[0].isEmpty() ? QString() : xPadLeft(c[0], 10);
  // A sheet row never writes over another row of the same sheet.
  if (!number.isEmpty() && m_written.contains(number)) {
    Refused << where + c[1] + QStringLiteral(" (고객번호 ") + c[0] + QStringLiteral(" 가 앞의 줄과 같음)");
    return QStringLiteral("R");
  }
  if (!number.isEmpty() && mode != QStringLiteral("over") && xLiveKeyExists(ds, kDqMimportNumber, number))
    return QStringLiteral("D");

  // The telephone and the mobile change places when only the telephone
  // looks like a mobile number.
  if (!c[11].startsWith(QStringLiteral("01")) && c[10].startsWith(QStringLiteral("01"))) std::swap(c[10], c[11]);
  for (int i : {10, 11, 12, 13, 14}) c[i] = xFormatTelNo(c[i]);
  c[2] = xNormalizeDate(c[2]);
  c[17] = xNormalizeDate(c[17]);
  for (int i : {18, 19, 20}) c[i] = amount(c[i]);

  xAppendLock lock(t);
  // A blank number takes the next one, as a new customer's would, past
  // every number the sheet claims for its own rows.
  if (number.isEmpty()) number = nextFreeNumber(lock);
  if (number.isEmpty()) {
    Refused << where + c[1] + QStringLiteral(" (부여할 고객번호 없음)");
    return QStringLiteral("R");
  }
  c[0] = number;
  const bool found = ds.seek(number) && !t.eof() && ds.fieldText(kDqMimportNumber) == number;
  // A number another PC gave its new customer since the look-up above is
  // that customer's: only "over" writes over a customer.
  if (found && mode != QStringLiteral("over")) return QStringLiteral("D");
  QString key;
  if (found)
    lock.release();
  else
    key = xDrawGuestCreationKey(ds);
  xLockedWrite(t, found ? xWriteTo::Current : xWriteTo::NewRecord, [&] {
    if (!found) ds.setFieldText(QStringLiteral("KVM00"), key);
    for (int i = 0; i < 21; ++i) ds.setFieldText(QString::fromLatin1(kFields[i]), c[i]);
    // The search text from the row as stored.
    const QString search =
        xGuestSearchText([&](const QString& name) { return ds.fieldText(name); }, xGuestSearchSource::SheetImport);
    ds.setFieldText(QStringLiteral("KVM65"), search);
  });
  m_written.insert(number);
  return found ? QStringLiteral("U") : QStringLiteral("N");
}
