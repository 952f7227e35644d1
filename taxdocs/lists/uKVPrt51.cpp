/*
 * Turns rows and sums of tax documents into the placeholder values that the templates print. The
 * record and total values serve the plain list here as well as the lists by company and with
 * items. TKVPrt51 itself only names its template and amounts and starts Print on KVTAX.
 */
#include "lists/uKVPrt51.h"

#include "text/xText.h"

namespace {

const QString kMask = QStringLiteral("99,999,999,999");

}  // namespace

// Each entry is a placeholder, its value and its Excel title. Without showBizNo the number is
// empty but its entry stays, so the placeholder is still replaced and the column kept.
TFillList xTaxRecordFill(const xDataSet& head, const QString& seq, bool showBizNo) {
  auto text = [&](const char* f) { return head.fieldText(QString::fromLatin1(f)); };
  auto amount = [&](const char* f) { return xDQMask(xDQNum(head, f), kMask); };
  return {{".SEQ", seq, QStringLiteral("순번")},
          {".TAX01", text("KVTAX01"), QStringLiteral("문서번호")},
          {".TAX02", text("KVTAX02"), QStringLiteral("발행일자")},
          {".TAX03", text("KVTAX03"), QStringLiteral("업체번호")},
          {".TAX04", showBizNo ? text("KVTAX04") : QString(), QStringLiteral("사업자번호")},
          {".TAX05", text("KVTAX05"), QStringLiteral("업체명")},
          {".TAX06", text("KVTAX06"), QStringLiteral("대표자명")},
          {".TAX07", text("KVTAX07"), QStringLiteral("주소1")},
          {".TAX08", text("KVTAX08"), QStringLiteral("주소2")},
          {".TAX09", text("KVTAX09"), QStringLiteral("업태")},
          {".TAX10", text("KVTAX10"), QStringLiteral("종목")},
          {".TAX24", text("KVTAX24"), QStringLiteral("담당자")},
          {".TAX25", text("KVTAX25"), QStringLiteral("휴대폰")},
          {".TAX26", text("KVTAX26"), QStringLiteral("이메일")},
          {".TAX13", amount("KVTAX13"), QStringLiteral("공급가액")},
          {".TAX14", amount("KVTAX14"), QStringLiteral("부가세액")},
          {".TAX15", amount("KVTAX15"), QStringLiteral("합계금액")},
          {".TAX16", amount("KVTAX16"), QStringLiteral("이전잔액")},
          {".TAX17", amount("KVTAX17"), QStringLiteral("입금금액")},
          {".TAX18", amount("KVTAX18"), QStringLiteral("최종잔액")},
          {".TAX19", text("KVTAX19"), QStringLiteral("기타사항1")},
          {".TAX20", text("KVTAX20"), QStringLiteral("기타사항2")}};
}

// The order of Amount is that of the fields in xTaxAmounts: index 0 is KVTAX13, printed as .Tot13.
TFillList xTaxTotalFill(const TIssueSums& total) {
  return {{".Tot13", xDQMask(total.Amount[0], kMask), QString()},
          {".Tot14", xDQMask(total.Amount[1], kMask), QString()},
          {".Tot15", xDQMask(total.Amount[2], kMask), QString()},
          {".TotSeq", xDQInt(total.Count, 4), QString()}};
}

// The three lists run in parallel: the first field goes with the first placeholder and the first
// mask. A change of order here needs the same change in xTaxTotalFill.
const TIssueAmounts& xTaxAmounts() {
  static const TIssueAmounts a{
      {"KVTAX13", "KVTAX14", "KVTAX15"}, {".Sum13", ".Sum14", ".Sum15"}, {kMask, kMask, kMask}};
  return a;
}

TKVPrt51::TKVPrt51() : TPlainIssueList(QStringLiteral("KVPRT#51.txt"), xTaxAmounts()) {}

void TKVPrt51::PrintTaxListByPeriod(const QString& title) { Print(&OpenKVTAX, QString(), title); }
