/*
 * Prints the product list through a text template. Execute hands xRunListPrint the table and a
 * setup function that hangs the callbacks on the report runner; while the report runs, header,
 * detail and the footer callback write template lines through the runner's PrtOn. The row number,
 * page number and separator flag they share live in the object.
 */
#include "catalog/uDQPrt10.h"

#include <cmath>

#include "print/xDBReport.h"
#include "print/xPrintForm.h"
#include "text/xCodePage.h"
#include "text/xText.h"
#include "orders/xListPrint.h"
#include "text/xMaskWide.h"

namespace {

QString dqPrt10Text(const xbase::Table& t, const char* f) { return xFromCP949(QByteArray::fromStdString(t.text(f))); }
QString price(const xbase::Table& t, const char* f) {
  return xFormatIntMaskWide(std::llround(t.number(f)), QStringLiteral("9,999,999"));
}

}  // namespace

bool TDQPrt10::Execute(const QString& title) {
  m_title = title;
  const bool printed = xRunListPrint({QStringLiteral("DQPrt#10.txt"), 11, QStringLiteral("DQPrt#10"), 8}, Table,
                                     RangeFree, title, m_form, [this](TxDBReport& runner) {
                                       m_runner = &runner;
                                       // The counters start over with the report, so an object
                                       // used twice numbers from page 1 and row 1 again.
                                       runner.OnStart = [this] {
                                         m_page = 1;
                                         m_row = 0;
                                       };
                                       runner.OnPageHeader = [this] { header(); };
                                       runner.OnDetail = [this] { detail(); };
                                       runner.OnPageFooter = [this] {
                                         TxPrtOn& p = *m_runner->PrtOn;
                                         for (int i : {8, 9}) p.PrintLine(p.GetLine() + 1, 1, m_form.value(i));
                                       };
                                     });
  // The runner belongs to xRunListPrint, so the pointer is not kept past the call.
  m_runner = nullptr;
  return printed;
}

void TDQPrt10::header() {
  const TFillList fill = xPageHeaderFill(QStringLiteral(".TITLE"), m_title, xStrLength(m_form.value(0)) - 4, m_page);
  for (int i = 0; i <= 5; ++i) m_runner->PrtOn->PrintLine(i + 1, 1, xFillTemplate(m_form.value(i), fill));
  // Raised after the fill was built, so the first page carries 1.
  ++m_page;
  m_afterHeader = true;
}

void TDQPrt10::detail() {
  const xbase::Table& t = *Table;
  // Runs on across pages, because header does not touch it.
  ++m_row;
  const TFillList fill = {{QStringLiteral(".SEQ"), QString::asprintf("%3d", m_row), QStringLiteral("순번")},
                          {QStringLiteral(".G01"), dqPrt10Text(t, "DQG01"), QStringLiteral("약명")},
                          {QStringLiteral(".G02"), dqPrt10Text(t, "DQG02"), QStringLiteral("제품명")},
                          {QStringLiteral(".G03"), price(t, "DQG03"), QStringLiteral("제품단가")},
                          {QStringLiteral(".G11"), price(t, "DQG11"), QStringLiteral("이벤트가")},
                          {QStringLiteral(".G06"), price(t, "DQG06"), QStringLiteral("회원가/1")},
                          {QStringLiteral(".G07"), price(t, "DQG07"), QStringLiteral("회원가/2")},
                          {QStringLiteral(".G08"), price(t, "DQG08"), QStringLiteral("회원가/3")},
                          {QStringLiteral(".G04"), dqPrt10Text(t, "DQG04"), QStringLiteral("참고사항")},
                          {QStringLiteral(".G05"), dqPrt10Text(t, "DQG05"), QStringLiteral("구분")}};
  TxPrtOn& p = *m_runner->PrtOn;
  // Separators stand between rows, not under the header: three products on a page print as row,
  // separator, row, separator, row.
  if (!m_afterHeader) p.PrintLine(p.GetLine() + 1, 1, m_form.value(6));
  p.PrintLine(p.GetLine() + 1, 1, xFillTemplate(m_form.value(7), fill));
  // The same list serves the Excel output, so a value added to the fill reaches both.
  p.ExcelRow(fill);
  m_afterHeader = false;
}
