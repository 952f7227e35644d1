/*
 * Prints one line per sales row with its customer's details and keeps running sums of amount and
 * quantity. Both sums start at 0 with every copy, grow in PrintDetail() and are read by the page
 * foot, which adds nothing itself.
 */
#include "menuprints/uDQPrt35.h"

#include "text/xText.h"
#include "menuprints/uDQPrt34.h"

TDQPrt35::TDQPrt35() : TDQRepPrint({QStringLiteral("dqprt#35.txt"), 13, QStringLiteral("DQPRT#35"), 8}) {}

void TDQPrt35::PrintDetail() {
  ++Seq;
  QString name, place, tel;
  if (Guests) {
    // DQH02 of the sales row is the key into Guests. A row without a matching customer leaves the
    // three texts empty, yet it still counts in both sums.
    const TDQGuestRow g = xDQGuestOf(*Guests, xDQAsRead(*Table, "DQH02"));
    if (g.Found) {
      name = xTrimRight(g.KVM01);
      // The cut can leave blanks at the end, so the trim has to come after it.
      place = xTrimRight(xLeftBytes(g.DQM07, 28));
      tel = xTrimRight(g.KVM34);
    }
  }
  const qint64 amount = Num("DQH10");
  const qint64 qty = Num("DQH06");
  m_amount += amount;
  m_qty += qty;
  const TFillList fill{
      {QStringLiteral(".SEQ"), xDQInt(Seq, 4), QStringLiteral("순번")},
      {QStringLiteral(".H01"), Text("DQH01"), QStringLiteral("판매일자")},
      {QStringLiteral(".NAME"), name, QStringLiteral("고객명")},
      {QStringLiteral(".PLACE"), place, QStringLiteral("배달장소")},
      {QStringLiteral(".TELE"), tel, QStringLiteral("전화번호")},
      {QStringLiteral(".H04"), Text("DQH04"), QStringLiteral("약명")},
      {QStringLiteral(".H05"), Text("DQH05"), QStringLiteral("제품명")},
      {QStringLiteral(".EA"), xDQMask(qty, QStringLiteral("999,999")), QStringLiteral("수량")},
      {QStringLiteral(".SUM"), xDQMask(amount, QStringLiteral("999,999,999")), QStringLiteral("판매금액")},
      {QStringLiteral(".H09"), Text("DQH09"), QStringLiteral("구분")},
      {QStringLiteral(".H07"), xDQMask(Num("DQH07"), QStringLiteral("9,999,999")), QStringLiteral("판매단가")},
      {QStringLiteral(".H11"), xDQInt(Num("DQH11"), 3), QStringLiteral("할인율")},
  };
  PrintNext(7, fill);
  ExcelRow(fill);
}

void TDQPrt35::PrintFooter() {
  const TFillList fill{{QStringLiteral(".TotSUM"), xDQMask(m_amount, QStringLiteral("999,999,999")), QString()},
                       {QStringLiteral(".TotEA"), xDQMask(m_qty, QStringLiteral("999,999")), QString()}};
  if (AtEnd()) {
    PrintNext(9, fill);
    PrintNext(10, fill);
  }
  PrintNext(11, fill);
  PrintNext(12, fill);
}
