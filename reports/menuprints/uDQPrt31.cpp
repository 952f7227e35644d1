/*
 * Prints one numbered line per record and passes the same token list to the Excel row, so paper
 * and sheet get the same texts. Every value is already formatted text when it reaches the base
 * class.
 */
#include "menuprints/uDQPrt31.h"

#include "text/xText.h"

// Only the first character decides, and by text order: "1" gives " ( 1 )", while "05" gives
// nothing because its first character is "0". A leading blank sorts below "0" and gives nothing
// too.
QString xMemberText(const QString& memberClass) {
  // A text comparison as the filter makes it: only a class above "0" is a member.
  if (memberClass.isEmpty() || memberClass.left(1) <= QLatin1String("0")) return QString();
  return QStringLiteral(" ( ") + memberClass + QStringLiteral(" )");
}

TDQPrt31::TDQPrt31() : TDQRepPrint({QStringLiteral("dqprt#31.txt"), 11, QStringLiteral("DQPRT#31"), 6}) {}

void TDQPrt31::PrintDetail() {
  ++Seq;
  const TFillList fill{
      {QStringLiteral(".SEQ"), xDQInt(Seq, 4), QStringLiteral("순번")},
      {QStringLiteral(".DQM01"), Text("DQM01"), QStringLiteral("등록일자")},
      {QStringLiteral(".KVM05"), Text("KVM05"), QStringLiteral("관리번호")},
      {QStringLiteral(".KVM01"), Text("KVM01"), QStringLiteral("고객명")},
      {QStringLiteral(".KVM12"), Text("KVM12"), QStringLiteral("휴대폰")},
      {QStringLiteral(".KVM34"), Text("KVM34"), QStringLiteral("전화번호")},
      {QStringLiteral(".DQM07"), Text("DQM07"), QStringLiteral("배달장소")},
      {QStringLiteral(".M02"), xDQInt(Num("DQM02"), 3), QStringLiteral("횟수")},
      {QStringLiteral(".DQM03"), xDQMask(Num("DQM03"), QStringLiteral("99,999,999")), QStringLiteral("누적금액")},
      {QStringLiteral(".DQM18"), xDQMask(Num("DQM18"), QStringLiteral("999,999,999")), QStringLiteral("미수금액")},
      {QStringLiteral(".DQM16"), xMemberText(Text("DQM16")), QStringLiteral("회원")},
  };
  PrintSeparated(7, 8, fill);
  ExcelRow(fill);
}

void TDQPrt31::PrintFooter() {
  PrintNext(9);
  PrintNext(10);
}
