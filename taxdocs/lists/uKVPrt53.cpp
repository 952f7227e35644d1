/*
 * Prints each tax document with its item lines and, where these do not reach its amounts, a row
 * for the difference. OpenMore opens the lines table on its number tag, and PrintDetail seeks in
 * it for every document. PrintDetail also adds the document to m_total, from which PrintFooter
 * prints the totals.
 */
#include "lists/uKVPrt53.h"

#include "platform/xbase/Table.h"
#include "lists/uKVPrt51.h"
#include "settings/xSettings.h"
#include "tax/uKVTaxRecords.h"
#include "text/xYesNo.h"

namespace {

const QString kKvPrt53Mask = QStringLiteral("99,999,999,999");

}  // namespace

// A VAT-inclusive line stores the gross amount, so the VAT is taken off for the supply: 22000 with
// 2000 VAT shows 20000, 2000 and 22000. Without a line the entries stay with empty values, so
// their placeholders print blank.
TFillList xTaxLineFill(const xDataSet* lines) {
  auto text = [&](const char* f) { return lines ? lines->fieldText(QString::fromLatin1(f)) : QString(); };
  auto num = [&](const char* f) { return lines ? xDQNum(*lines, f) : 0; };
  auto amount = [&](qint64 v) { return lines ? xDQMask(v, kKvPrt53Mask) : QString(); };
  const bool inclusive = xYes(text("KVTAXB09"));
  const qint64 b08 = num("KVTAXB08"), b10 = num("KVTAXB10");
  return {{".B04", text("KVTAXB04"), QStringLiteral("품목")},
          {".B05", text("KVTAXB05"), QStringLiteral("규격")},
          {".B06", amount(num("KVTAXB06")), QStringLiteral("단가")},
          {".B07", lines ? xDQMask(num("KVTAXB07"), QStringLiteral("9,999,999")) : QString(), QStringLiteral("수량")},
          {".B08", amount(inclusive ? b08 - b10 : b08), QStringLiteral("공급가액")},
          {".B10", amount(b10), QStringLiteral("부가세액")},
          {".B99", amount(inclusive ? b08 : b08 + b10), QStringLiteral("합계금액")}};
}

// Has the same placeholders in the same order as xTaxLineFill, so the row fits the same columns.
TFillList xTaxRestFill(const QString& words, qint64 supply, qint64 vat) {
  return {{".B04", words, QStringLiteral("품목")},
          {".B05", QString(), QStringLiteral("규격")},
          {".B06", QString(), QStringLiteral("단가")},
          {".B07", QString(), QStringLiteral("수량")},
          {".B08", xDQMask(supply, kKvPrt53Mask), QStringLiteral("공급가액")},
          {".B10", xDQMask(vat, kKvPrt53Mask), QStringLiteral("부가세액")},
          {".B99", xDQMask(supply + vat, kKvPrt53Mask), QStringLiteral("합계금액")}};
}

TKVPrt53::TKVPrt53() : TIssueListFrame(QStringLiteral("KVPRT#53.txt"), 15) {}

TKVPrt53::~TKVPrt53() { m_lines.close(); }

void TKVPrt53::PrintTaxListWithItems(const QString& title) { Print(&OpenKVTAX, QString(), title); }

void TKVPrt53::OpenMore() {
  OpenKVTAXB(xServerPath(), m_lines, false, false);
  m_lines.setOrderByName(QStringLiteral("KVTAXB01"));
}

void TKVPrt53::CloseMore() { m_lines.close(); }

void TKVPrt53::PrintDetail() {
  // Added before the record values are made, because the count serves as the document's sequence
  // number.
  m_total.Add(Num("KVTAX13"), Num("KVTAX14"), Num("KVTAX15"));
  const TFillList record = xTaxRecordFill(m_main, xDQInt(m_total.Count, 3));
  // The document's lines: the whole number sought on the tag, never a
  // longer number that begins with it.
  const QString number = xTaxNumberKey(Text("KVTAX01"));
  xbase::Table& t = m_lines.table();
  m_lines.seek(number);
  // Stays blank when the document has no lines; otherwise it ends up holding the last line, for
  // the template lines after the rows.
  TFillList last = xTaxLineFill(nullptr);
  int n = 0;
  qint64 supply = 0, vat = 0;
  const auto printRow = [&](const TFillList& fill) {
    if (n++ == 0) {
      PrintRecordLine(7, 8, fill);
    } else {
      PrintNext(9, fill);
      ExcelRow(fill);
    }
  };
  // The tag keeps a document's lines together, so the loop can stop at the first other number: for
  // "1000-0000" it does not run on into "1000-00001".
  for (; !t.eof() && xTaxNumberKey(m_lines.fieldText(QStringLiteral("KVTAXB01"))) == number; t.skip(1)) {
    last = xTaxLineFill(&m_lines);
    const qint64 b08 = xDQNum(m_lines, "KVTAXB08"), b10 = xDQNum(m_lines, "KVTAXB10");
    // Summed net like the printed supply, or an inclusive line would leave a false difference.
    supply += xYes(m_lines.fieldText(QStringLiteral("KVTAXB09"))) ? b08 - b10 : b08;
    vat += b10;
    printRow(record + last);
  }
  // Lines that do not add up to the document's amounts (or none at all):
  // the rest on a row of its own, so the document's total is what its rows
  // add up to.
  if (const qint64 restSupply = Num("KVTAX13") - supply, restVat = Num("KVTAX14") - vat;
      restSupply != 0 || restVat != 0)
    printRow(record +
             xTaxRestFill(n == 0 ? QStringLiteral("(품목 없음)") : QStringLiteral("금액 차이"), restSupply, restVat));
  const TFillList after = record + last;
  PrintNext(10, after);
  PrintNext(11, after);
  m_top = false;
}

void TKVPrt53::PrintFooter() {
  const TFillList fill = xTaxTotalFill(m_total);
  if (AtEnd()) {
    PrintNext(12, fill);
    PrintNext(13, fill);
  }
  PrintNext(14, fill);
  PrintNext(15, fill);
}
