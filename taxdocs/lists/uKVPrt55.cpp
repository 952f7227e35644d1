#include "lists/uKVPrt55.h"

#include "lists/uKVPrt54.h"

namespace {

const QString kWide = QStringLiteral("999,999,999");
const QString kNarrow = QStringLiteral("99,999,999");

}  // namespace

TKVPrt55::TKVPrt55() : TTaxIssueList(QStringLiteral("KVPRT#55.txt"), 22) {}

void TKVPrt55::PrintECashCustomerReport(const QString& title) {
  Print(&OpenKVECASH, QStringLiteral("KVEC04"), title);
}

void TKVPrt55::StartCopy() {
  m_total = TIssueSums();
  m_customer = TIssueGroup();
}

TFillList TKVPrt55::sums() const {
  const TIssueSums& s = m_customer.Sums;
  return {{".Sum06", xDQMask(s.Amount[0], kWide), QString()},
          {".Sum07", xDQMask(s.Amount[1], kNarrow), QString()},
          {".Sum09", xDQMask(s.Amount[2], kWide), QString()},
          {".SumSeq", xDQInt(s.Count, 4), QString()}};
}

void TKVPrt55::PrintDetail() {
  // A blank identity number is a customer of its own.
  const QString key = Text("KVEC04");
  const bool first = key != m_customer.Key;
  if (first && m_customer.Started()) {
    const TFillList fill = sums();
    PrintNext(9, fill);
    PrintNext(10, fill);
    PrintNext(11, fill);
    m_top = true;
  }
  if (first) m_customer = TIssueGroup{key, TIssueSums()};
  const qint64 a = Num("KVEC06"), b = Num("KVEC07"), c = Num("KVEC09");
  m_customer.Sums.Add(a, b, c);
  m_total.Add(a, b, c);
  PrintRecordLine(7, 8, xECashRecordFill(m_main, xDQInt(m_customer.Sums.Count, 4), first));
}

void TKVPrt55::PrintFooter() {
  const TFillList fill = sums() + xECashTotalFill(m_total);
  if (AtEnd()) {
    if (m_customer.Started()) {
      PrintNext(9, fill);
      PrintNext(10, fill);
    }
    PrintNext(11, fill);
    PrintNext(12, fill);
  }
  PrintNext(13, fill);
  PrintNext(14, fill);
}
