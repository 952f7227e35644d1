#include "ledger/uDQPrt12.h"

#include "print/xDBReport.h"
#include "tables/uLibKV.h"
#include "text/xClock.h"
#include "text/xCodePage.h"
#include "text/xText.h"

// The sequence number has to stay the first entry, because Execute() drops exactly that one for
// the Excel row. It is right-aligned to four places, so 7 prints as three blanks and "7".
TFillList xLedgerDetailFill(const xDataSet& g, int seq) {
  return {{QStringLiteral(".SEQ"), QStringLiteral("%1").arg(seq, 4), QStringLiteral("일련번호")},
          {QStringLiteral(".KVM01"), g.fieldText(QStringLiteral("KVM01")), QStringLiteral("고객명")},
          {QStringLiteral(".KVM05"), g.fieldText(QStringLiteral("KVM05")), QStringLiteral("관리번호")},
          {QStringLiteral(".KVM12"), g.fieldText(QStringLiteral("KVM12")), QStringLiteral("휴대폰")},
          {QStringLiteral(".KVM34"), g.fieldText(QStringLiteral("KVM34")), QStringLiteral("전화번호")},
          {QStringLiteral(".DQM07"), xCP949Left(g.fieldText(QStringLiteral("DQM07")), 28), QStringLiteral("배달장소")},
          {QStringLiteral(".JUSO"),
           g.fieldText(QStringLiteral("KVM32")).trimmed() + g.fieldText(QStringLiteral("KVM33")).trimmed(),
           QStringLiteral("주소")}};
}

bool TDQPrt12::Execute(const QString& title) {
  // Returns false without printing when there is no open table or the template cannot be loaded.
  if (!Table || !Table->active()) return false;
  m_title = title;
  // Template line k is slot k - 1.
  if (!xLoadPrintForm(xPrintFormPath(QStringLiteral("DQprt#12.txt")), m_lines, 12)) return false;
  TxDBReport r;
  r.Title = title;
  r.FormName = QStringLiteral("DQPRT#12");
  r.FooterLines = 10;
  r.Table = &Table->table();
  r.RangeFree = RangeFree;
  r.FromStart = FromStart;
  // The callbacks hold r and this by reference, which works because r.Execute() runs them before
  // this function returns.
  r.OnStart = [this] {
    m_page = 1;
    m_seq = 0;
  };
  r.OnPageHeader = [this, &r] {
    const int width = qMax(0, xCP949Length(m_lines.value(0)) - 4);
    const TFillList fill = {{QStringLiteral(".TITLE"), xCP949PadCenter(m_title, width), QString()},
                            {QStringLiteral(".DATE"), xDateToStr(xToday()), QString()},
                            {QStringLiteral(".PG"), QStringLiteral("%1").arg(m_page, 3), QString()}};
    for (int i = 1; i <= 7; ++i)
      r.PrtOn->PrintLine(r.PrtOn->GetLine() + 1, 1, xFillTemplate(m_lines.value(i - 1), fill));
    // Raised after the header is printed, so the first page carries 1.
    ++m_page;
  };
  r.OnDetail = [this, &r] {
    ++m_seq;
    const TFillList fill = xLedgerDetailFill(*Table, m_seq);
    for (int i = 8; i <= 10; ++i)
      r.PrtOn->PrintLine(r.PrtOn->GetLine() + 1, 1, xFillTemplate(m_lines.value(i - 1), fill));
    // mid(1) leaves out the sequence number; the Excel row starts with the customer name.
    r.PrtOn->ExcelRow(fill.mid(1));
  };
  r.OnPageFooter = [this, &r] {
    for (int i = 11; i <= 12; ++i) r.PrtOn->PrintLine(r.PrtOn->GetLine() + 1, 1, m_lines.value(i - 1));
  };
  r.Execute();
  return true;
}
