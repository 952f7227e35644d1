#include "lists/uKVPrt52.h"

#include "lists/uKVPrt51.h"

namespace {

const QString kMask = QStringLiteral("99,999,999,999");

}  // namespace

TKVPrt52::TKVPrt52() : TTaxIssueList(QStringLiteral("KVPRT#52.txt"), 22) {}

void TKVPrt52::PrintTaxListByCorp(const QString& title) { Print(&OpenKVTAX, QStringLiteral("KVTAX04"), title); }

void TKVPrt52::StartCopy() {
  m_total = TIssueSums();
  m_company = TIssueGroup();
}

TFillList TKVPrt52::sums() const {
  const TIssueSums& s = m_company.Sums;
  return {{".Sum13", xDQMask(s.Amount[0], kMask), QString()},
          {".Sum14", xDQMask(s.Amount[1], kMask), QString()},
          {".Sum15", xDQMask(s.Amount[2], kMask), QString()},
          {".SumSeq", xDQInt(s.Count, 4), QString()}};
}

void TKVPrt52::PrintDetail() {
  const QString key = Text("KVTAX04");
  const bool first = key != m_company.Key;
  if (first && m_company.Started()) {
    // The company before ends with its subtotal; the next one starts without a separator.
    const TFillList fill = sums();
    PrintNext(9, fill);
    PrintNext(10, fill);
    PrintNext(11, fill);
    m_top = true;
  }
  if (first) m_company = TIssueGroup{key, TIssueSums()};
  const qint64 a = Num("KVTAX13"), b = Num("KVTAX14"), c = Num("KVTAX15");
  m_company.Sums.Add(a, b, c);
  m_total.Add(a, b, c);
  PrintRecordLine(7, 8, xTaxRecordFill(m_main, xDQInt(m_company.Sums.Count, 4), first));
}

void TKVPrt52::PrintFooter() {
  const TFillList fill = sums() + xTaxTotalFill(m_total);
  if (AtEnd()) {
    // The last company gets its subtotal like every other, in all company modes.
    if (m_company.Started()) {
      PrintNext(9, fill);
      PrintNext(10, fill);
    }
    PrintNext(11, fill);
    PrintNext(12, fill);
  }
  PrintNext(13, fill);
  PrintNext(14, fill);
}
