/*
 * Supplies what TxQuickSeek asks for through its virtual methods: the table and its order, the
 * search fields, the columns, the range and the result. takeResult copies the current row into
 * m_result, which seekResult hands out. baseCondition alone decides whether the caller's range
 * counts, and closing relies on it for both this dialog's table and the caller's.
 */
#include "tax/uKVTaxSeek.h"

#include <QShowEvent>

#include "platform/xbase/Filter.h"
#include "grids/uSearchGrid.h"
#include "settings/xSettings.h"
#include "text/xText.h"
#include "widgets/xMessage.h"

namespace {

const QString kFound = QStringLiteral("KVTaxSeek4");

}  // namespace

// Reads whatever row kvtax stands on, so the caller must position it first. Number and kind fields
// pass on as fieldText returns them, while names and free text go through xTrim.
TTaxSeekResult xTaxSeekResultOf(xDataSet& kvtax) {
  auto raw = [&](const char* f) { return kvtax.fieldText(QString::fromLatin1(f)); };
  auto trimmed = [&](const char* f) { return xTrim(raw(f)); };
  TTaxSeekResult r;
  r.RecNo = kvtax.table().recNo();
  r.PartnerNo = raw("KVTAX03");
  r.BizNo = raw("KVTAX04");
  r.PartnerKind = raw("KVTAX22");
  r.SubBizNo = raw("KVTAX34");
  r.Company = trimmed("KVTAX05");
  r.Representative = trimmed("KVTAX06");
  r.Address1 = trimmed("KVTAX07");
  r.Address2 = trimmed("KVTAX08");
  r.BizType = trimmed("KVTAX09");
  r.BizItem = trimmed("KVTAX10");
  r.Remark1 = trimmed("KVTAX19");
  r.Remark2 = trimmed("KVTAX20");
  r.Contact = trimmed("KVTAX24");
  r.Mobile = trimmed("KVTAX25");
  r.Email = trimmed("KVTAX26");
  return r;
}

TFormKVTaxSeek::TFormKVTaxSeek(QWidget* parent)
    : TxQuickSeek(parent, QStringLiteral("FormKVTaxSeek"), kFound,
                  {QStringLiteral("1.영수증번호+사업자번호+업체상호+/업체번호"), QStringLiteral("2.발행일자")},
                  QStringLiteral("선택[F12]"), QStringLiteral("취소[Esc]")) {}

void TFormKVTaxSeek::setRange(int count, const std::optional<xbase::Condition>& condition) {
  m_rangeCount = count;
  m_range = condition;
}

// The count outranks the condition: with a count of 0 a condition left in m_range is ignored, and
// a count of 5 without a condition also gives no range.
std::optional<xbase::Condition> TFormKVTaxSeek::baseCondition() const {
  return m_rangeCount > 0 ? m_range : std::nullopt;
}

void TFormKVTaxSeek::openTable(xDataSet& ds) {
  OpenKVTAX(xServerPath(), ds, false);
  ds.setOrderByName(QStringLiteral("KVTAX01"));
}

void TFormKVTaxSeek::showEvent(QShowEvent* e) {
  // A spontaneous show, such as restoring a minimised window, comes from the window system and
  // must not undo the choice made since opening.
  if (!e->spontaneous()) setChoice(xReadFound(kFound));
  TxQuickSeek::showEvent(e);
}

QString TFormKVTaxSeek::numberMissingText() const {
  return QStringLiteral("업체번호가 없습니다. 찾을 자료를 다시 입력하세요");
}

QString TFormKVTaxSeek::searchField(int choice) const {
  // Choices count from 0 here, so 1 is the second entry, the issue date.
  return choice == 1 ? QStringLiteral("KVTAX02") : QStringLiteral("KVTAX65");
}

QList<xGridColumn> TFormKVTaxSeek::gridColumns() const {
  const std::pair<const char*, const char*> cols[] = {
      {"KVTAX01", "문서번호"},     {"KVTAX02", "발행일자"},  {"KVTAX03", "업체번호"}, {"KVTAX04", "사업자번호"},
      {"KVTAX05", "업체상호"},     {"KVTAX06", "대표자명"},  {"KVTAX07", "주소1"},    {"KVTAX08", "주소2"},
      {"KVTAX09", "업태"},         {"KVTAX10", "종목"},      {"KVTAX13", "공급가"},   {"KVTAX14", "부가세"},
      {"KVTAX15", "합계금액"},     {"KVTAX16", "이전미수"},  {"KVTAX17", "입금금액"}, {"KVTAX18", "결제잔액"},
      {"KVTAX19", "기타사항1"},    {"KVTAX20", "기타사항2"}, {"KVTAX21", "발행"},     {"KVTAX23", "결제"},
      {"KVTAX24", "담당자명"},     {"KVTAX25", "휴대폰"},    {"KVTAX26", "이메일"},   {"KVTAX27", "전송결과"},
      {"KVTAX28", "연동문서번호"}, {"KVTAX29", "발행상태"},  {"KVTAX34", "종사업장"},
  };
  QList<xGridColumn> out;
  for (const auto& [field, title] : cols) {
    const QString f = QString::fromLatin1(field);
    // Comparing as text works because the names have equal length: KVTAX13 to KVTAX18 pass,
    // KVTAX19 does not.
    const bool amount = f >= QLatin1String("KVTAX13") && f <= QLatin1String("KVTAX18");
    out << xGuestColumn(field, QString::fromUtf8(title), amount);
  }
  return out;
}

void TFormKVTaxSeek::takeResult() { m_result = xTaxSeekResultOf(table()); }

void TFormKVTaxSeek::closing(int) {
  xWriteFound(kFound, choice());
  // Each table has its own try block, so an engine error here is reported and the caller's table
  // is still handled.
  if (table().active()) {
    try {
      applyFilter(baseCondition());
    } catch (const std::exception& error) {
      xEngineErrorMessage(error);
    }
  }
  if (m_caller && m_caller->active()) {
    try {
      if (const auto range = baseCondition())
        xbase::setQuery(m_caller->table(), *range);
      else
        xbase::clearQuery(m_caller->table());
    } catch (const std::exception& error) {
      xEngineErrorMessage(error);
    }
  }
}

#include "moc_uKVTaxSeek.cpp"
