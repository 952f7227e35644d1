/*
 * Turns cash receipts and their sums into the placeholder values that the templates print, for
 * this plain list and for the one grouped by identity number. TKVPrt54 only names its template and
 * amounts and starts Print on KVECASH.
 */
#include "lists/uKVPrt54.h"

namespace {

// The wide mask has room for nine digits and is used for supply and total; the narrow one has
// eight, for VAT and service charge.
const QString kWide = QStringLiteral("999,999,999");
const QString kNarrow = QStringLiteral("99,999,999");

}  // namespace

// Without showIdentity the identity number is empty but its entry stays. The titles of .EC03 and
// .EC16 are the same, so a search by title finds .EC03 first.
TFillList xECashRecordFill(const xDataSet& cash, const QString& seq, bool showIdentity) {
  auto text = [&](const char* f) { return cash.fieldText(QString::fromLatin1(f)); };
  auto amount = [&](const char* f, const QString& mask) { return xDQMask(xDQNum(cash, f), mask); };
  return {{".SEQ", seq, QStringLiteral("순번")},
          {".EC01", text("KVEC01"), QStringLiteral("발행일자")},
          {".EC02", text("KVEC02"), QStringLiteral("년월")},
          {".EC03", text("KVEC03"), QStringLiteral("구분")},
          {".EC04", showIdentity ? text("KVEC04") : QString(), QStringLiteral("신분확인")},
          {".EC05", text("KVEC05"), QStringLiteral("승인번호")},
          {".EC06", amount("KVEC06", kWide), QStringLiteral("공급가액")},
          {".EC07", amount("KVEC07", kNarrow), QStringLiteral("부가가치세")},
          {".EC08", amount("KVEC08", kNarrow), QStringLiteral("봉사료")},
          {".EC09", amount("KVEC09", kWide), QStringLiteral("합계금액")},
          {".EC10", text("KVEC10"), QStringLiteral("승인상태")},
          {".EC11", text("KVEC11"), QStringLiteral("원거래")},
          {".EC12", text("KVEC12"), QStringLiteral("원거래일")},
          {".EC13", text("KVEC13"), QStringLiteral("처리결과")},
          {".EC14", text("KVEC14"), QStringLiteral("고객번호")},
          {".EC15", text("KVEC15"), QStringLiteral("고객명")},
          {".EC16", text("KVEC16"), QStringLiteral("구분")},
          {".EC17", text("KVEC17"), QStringLiteral("품목")},
          {".EC18", text("KVEC18"), QStringLiteral("영수증번호")}};
}

// Amount follows the field order of xECashAmounts, so index 2 is KVEC09 and prints as .Tot09.
TFillList xECashTotalFill(const TIssueSums& total) {
  return {{".Tot06", xDQMask(total.Amount[0], kWide), QString()},
          {".Tot07", xDQMask(total.Amount[1], kNarrow), QString()},
          {".Tot09", xDQMask(total.Amount[2], kWide), QString()},
          {".TotSeq", xDQInt(total.Count, 4), QString()}};
}

// KVEC08 is not summed. As KVEC09 is summed as stored, its total can exceed supply plus VAT when a
// receipt's total includes a service charge.
const TIssueAmounts& xECashAmounts() {
  static const TIssueAmounts a{{"KVEC06", "KVEC07", "KVEC09"}, {".Sum06", ".Sum07", ".Sum09"}, {kWide, kNarrow, kWide}};
  return a;
}

TKVPrt54::TKVPrt54() : TPlainIssueList(QStringLiteral("KVPRT#54.txt"), xECashAmounts()) {}

void TKVPrt54::PrintECashPeriodReport(const QString& title) { Print(&OpenKVECASH, QString(), title); }
