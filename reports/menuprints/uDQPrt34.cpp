/*
 * Prints one numbered line per sales row and adds its amount to a running total. The customer's
 * name and place come from a second table, looked up for each row. The total starts at 0 with
 * every copy, and the page foot reads it as it then stands.
 */
#include "menuprints/uDQPrt34.h"

#include "text/xText.h"

QString xLeftBytes(const QString& text, int bytes) { return xSplitWidth(text, 1, bytes).part; }

TDQPrt34::TDQPrt34()
    : TDQRepPrint({QStringLiteral("dqprt#34.txt"), 13, QStringLiteral("DQPRT#34"), 8, QStringLiteral(".HEAD")}) {}

void TDQPrt34::PrintDetail() {
  ++Seq;
  QString name, place;
  // Without a customer table or a matching customer the name and place stay empty, but the sale is
  // still printed and totalled.
  if (Guests) {
    const TDQGuestRow g = xDQGuestOf(*Guests, xDQAsRead(*Table, "DQH02"));
    if (g.Found) {
      name = xTrimRight(g.KVM01);
      place = xTrimRight(xLeftBytes(g.DQM07, 27));
    }
  }
  const qint64 amount = Num("DQH10");
  // Added before the line is printed, so a foot that runs from here on includes this row.
  m_total += amount;
  const TFillList fill{
      {QStringLiteral(".SEQ"), xDQInt(Seq, 3), QStringLiteral("순번")},
      {QStringLiteral(".H01"), Text("DQH01"), QStringLiteral("판매일자")},
      {QStringLiteral(".H08"), Text("DQH08"), QStringLiteral("시간")},
      {QStringLiteral(".NAME"), name, QStringLiteral("고객명")},
      {QStringLiteral(".PLACE"), place, QStringLiteral("배달장소")},
      {QStringLiteral(".H06"), xDQMask(Num("DQH06"), QStringLiteral("999,999")), QStringLiteral("판매수량")},
      {QStringLiteral(".H07"), xDQMask(Num("DQH07"), QStringLiteral("9,999,999")), QStringLiteral("판매단가")},
      {QStringLiteral(".H09"), Text("DQH09"), QStringLiteral("구분")},
      {QStringLiteral(".H11"), xDQInt(Num("DQH11"), 3), QStringLiteral("할인")},
      {QStringLiteral(".SUM"), xDQMask(amount, QStringLiteral("999,999,999")), QStringLiteral("판매금액")},
  };
  PrintSeparated(7, 8, fill);
  ExcelRow(fill);
}

void TDQPrt34::PrintFooter() {
  // On a page before the last this is the total so far.
  const TFillList fill{{QStringLiteral(".TOTAL"), xDQMask(m_total, QStringLiteral("999,999,999")), QString()}};
  if (AtEnd()) {
    PrintNext(9, fill);
    PrintNext(10, fill);
  }
  PrintNext(11, fill);
  PrintNext(12, fill);
}
