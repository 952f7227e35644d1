/*
 * Fills in what the shared quick search leaves to each dialog: the table to open, its order, the
 * grid columns and the texts taken from the chosen row. The base class drives the search and calls
 * these overrides. takeResult() copies the current row into m_result, and partnerTexts() hands
 * that copy to the caller.
 */
#include "tax/uKVSaupSeek.h"

#include "settings/xSettings.h"
#include "text/xText.h"

TPartnerTexts xPartnerTextsOf(const xDataSet& ejdoc) {
  auto raw = [&](const char* f) { return ejdoc.fieldText(QString::fromLatin1(f)); };
  auto trimmed = [&](const char* f) { return xTrim(raw(f)); };
  // Values go to the members by position, so EJDOC04 has to stay ahead of EJDOC03; a swap of two
  // strings would compile and land in the wrong members.
  return TPartnerTexts{raw("EJDOC01"),     raw("EJDOC12"),     raw("EJDOC34"),     trimmed("EJDOC04"),
                       trimmed("EJDOC03"), trimmed("EJDOC05"), trimmed("EJDOC06"), trimmed("EJDOC07"),
                       trimmed("EJDOC09"), trimmed("EJDOC24"), raw("EJDOC25"),     trimmed("EJDOC26"),
                       raw("EJDOC31"),     trimmed("EJDOC32")};
}

TFormKVSaupSeek::TFormKVSaupSeek(QWidget* parent)
    : TxQuickSeek(parent, QStringLiteral("FormKVSaupSeek"), QStringLiteral("KVSaupSeekX5"),
                  {QStringLiteral("등록번호+대표자명+상호+신분확인+/관리번호")}, QStringLiteral("자료선택[F12]"),
                  QStringLiteral("작업취소[Esc]")) {}

void TFormKVSaupSeek::openTable(xDataSet& ds) {
  OpenEJDOC(xServerPath(), ds, false);
  ds.setOrderByName(QStringLiteral("EJDOC03"));
}

QString TFormKVSaupSeek::numberMissingText() const {
  return QStringLiteral("관리번호가 없습니다. 찾을 자료를 다시 입력하세요");
}

QList<xGridColumn> TFormKVSaupSeek::gridColumns() const {
  const std::pair<const char*, const char*> cols[] = {
      {"EJDOC03", "업 체 명"},
      {"EJDOC04", "대표자명"},
      {"EJDOC12", "등록번호"},
      {"EJDOC31", "구분"},
      {"EJDOC32", "현금영수증"},
      {"EJDOC05", "사업장(행정주소)"},
      {"EJDOC06", "사업장(상세주소)"},
      {"EJDOC07", "업태"},
      {"EJDOC09", "종목"},
      {"EJDOC01", "관리번호"},
      {"EJDOC24", "담당자"},
      {"EJDOC25", "휴대폰"},
      {"EJDOC26", "이메일"},
      {"EJDOC31", "구분"},
      {"EJDOC32", "현금영수증"},
  };
  QList<xGridColumn> out;
  for (const auto& [field, title] : cols) {
    xGridColumn c;
    c.field = QString::fromLatin1(field);
    // Titles hold Korean text and need UTF-8 decoding; the field names are plain ASCII, for which
    // Latin-1 is enough.
    c.title = QString::fromUtf8(title);
    out << c;
  }
  return out;
}

void TFormKVSaupSeek::takeResult() { m_result = xPartnerTextsOf(table()); }

#include "moc_uKVSaupSeek.cpp"
