/*
 * Prints history rows through a report runner that calls back for the page header, each row and
 * the page footer. Execute hangs these callbacks on the runner, and xRunListPrint drives them over
 * Table. The row number and the sum of DQH10 grow in the detail step, the page number in the
 * header, and the footer prints the sum.
 */
#include "history/uDQPrt33.h"

#include <cmath>

#include "print/xDBReport.h"
#include "orders/xListPrint.h"
#include "print/xPrintForm.h"
#include "text/xClock.h"
#include "text/xCodePage.h"
#include "text/xText.h"
#include "text/xMaskWide.h"

bool TDQPrt33::Execute(const QString& title) {
  m_title = title;
  TxListPrintSpec spec{QStringLiteral("dqprt#33.txt"), 12, QStringLiteral("DQPRT#33"), 8};
  spec.BottomMargin = BottomMargin;
  const bool printed = xRunListPrint(spec, Table, RangeFree, title, m_form, [this](TxDBReport& runner) {
    m_runner = &runner;
    // The counters start over here and not in Execute, so that every start of the runner counts
    // afresh.
    runner.OnStart = [this] {
      m_page = 1;
      m_row = 0;
      m_total = 0;
    };
    runner.OnPageHeader = [this] { header(); };
    runner.OnDetail = [this] { detail(); };
    runner.OnPageFooter = [this] { footer(); };
  });
  // The runner belongs to the call that has just returned, so the pointer must not outlive it.
  m_runner = nullptr;
  return printed;
}

void TDQPrt33::header() {
  const TFillList fill = xPageHeaderFill(QStringLiteral(".TITLE"), m_title, xStrLength(m_form.value(0)) - 4, m_page);
  for (int i = 0; i <= 6; ++i) m_runner->PrtOn->PrintLine(i + 1, 1, xFillTemplate(m_form.value(i), fill));
  ++m_page;
}

void TDQPrt33::detail() {
  xbase::Table& t = *Table;
  ++m_row;
  auto text = [&](const char* f) { return xFromCP949(QByteArray::fromStdString(t.text(f))); };
  auto number = [&](const char* f) { return std::llround(t.number(f)); };
  const qint64 amount = number("DQH10");
  const TFillList fill = {
      {QStringLiteral(".SEQ"), xNumberPadLeft(m_row, 3), QStringLiteral("순번")},
      {QStringLiteral(".H01"), text("DQH01"), QStringLiteral("판매일자")},
      {QStringLiteral(".H08"), text("DQH08"), QStringLiteral("시간")},
      {QStringLiteral(".H04"), text("DQH04"), QStringLiteral("약명")},
      {QStringLiteral(".H05"), text("DQH05"), QStringLiteral("제품명")},
      {QStringLiteral(".H06"), xFormatIntMaskWide(number("DQH06"), QStringLiteral("999,999")),
       QStringLiteral("판매수량")},
      {QStringLiteral(".H07"), xFormatIntMaskWide(number("DQH07"), QStringLiteral("9,999,999")),
       QStringLiteral("판매단가")},
      {QStringLiteral(".H09"), text("DQH09"), QStringLiteral("구분")},
      {QStringLiteral(".H11"), xNumberPadLeft(number("DQH11"), 3), QStringLiteral("할인")},
      {QStringLiteral(".SUM"), xFormatIntMaskWide(amount, QStringLiteral("999,999,999")), QStringLiteral("판매금액")},
  };
  m_total += amount;
  TxPrtOn& p = *m_runner->PrtOn;
  p.PrintLine(p.GetLine() + 1, 1, xFillTemplate(m_form.value(7), fill));
  p.ExcelRow(fill);
}

void TDQPrt33::footer() {
  TxPrtOn& p = *m_runner->PrtOn;
  const TFillList fill = {
      {QStringLiteral(".TOTAL"), xFormatIntMaskWide(m_total, QStringLiteral("999,999,999")), QString()}};
  if (Table->eof()) {
    while (p.GetLine() <= p.LastLine - 8) p.PrintLine(p.GetLine() + 1, 1, xFillTemplate(m_form.value(8), fill));
    for (int i : {9, 10}) p.PrintLine(p.GetLine() + 1, 1, xFillTemplate(m_form.value(i), fill));
  }
  for (int i : {11, 12}) p.PrintLine(p.GetLine() + 1, 1, xFillTemplate(m_form.value(i), fill));
}
