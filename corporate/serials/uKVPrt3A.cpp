/*
 * Prints one company's shipped serial numbers for a day, a month or a period. xModelPrintRequest
 * puts a row filter on the caller's open data set, and PrintModelList then runs a report over it
 * whose callbacks fill the template lines. The callbacks share the page number, row number and
 * heading flag kept in TKVPrt3A, and OnStart resets them for a run. The caller's `restore` has to
 * follow the report, because the filter sits on the caller's own data set.
 */
#include "serials/uKVPrt3A.h"

#include "platform/xbase/Filter.h"
#include "serials/ModelRows.h"
#include "print/xDBReport.h"
#include "print/xPrtOn.h"
#include "tables/uLibKV.h"
#include "text/xClock.h"
#include "text/xCodePage.h"
#include "text/xText.h"
#include "widgets/xMessage.h"
#include "text/xMaskWide.h"

QString xModelPrintTitle(const QString& companyName, int kind, const QString& first, const QString& second) {
  const QString t = QStringLiteral("모델출고현황 ( ") + xTrim(companyName);
  switch (kind) {
    case 1:
      return t + QStringLiteral(", 일별:") + first + QStringLiteral(" )");
    case 2:
      return t + QStringLiteral(", 월별:") + first + QStringLiteral(" )");
    default:
      return t + QStringLiteral(", 기간별:") + first + QStringLiteral(" ~ ") + second + QStringLiteral(" )");
  }
}

std::function<bool(const xbase::RecordView&)> xModelPrintPredicate(const QString& companyNo, int kind,
                                                                   const QString& first, const QString& second) {
  auto company = xModelCompanyPredicate(companyNo);
  // A month is matched by its first seven characters: 2024-05-17 is cut to 2024-05, which then
  // fits each date that begins so. An empty `first` fits every date for kinds 1 and 2.
  const QByteArray a = xToCP949(kind == 2 ? first.left(7) : first), b = xToCP949(second);
  const std::string from(a.constData(), size_t(a.size())), to(b.constData(), size_t(b.size()));
  // Captures copies, so the function does not depend on the caller's strings when it is run later,
  // row by row.
  return [company, kind, from, to](const xbase::RecordView& r) {
    if (!company(r)) return false;
    // In a table without this field the index is negative; the row is refused before that index
    // can reach raw().
    const int i = r.find("KVMODEL03");
    if (i < 0) return false;
    const std::string_view d = r.raw(size_t(i));
    if (kind == 1 || kind == 2) return d.substr(0, from.size()) == from;
    // Both ends count. This is a byte comparison, so it follows the calendar only for dates
    // written year first with fixed widths.
    return d >= std::string_view(from) && d <= std::string_view(to);
  };
}

TFillList TKVPrt3A::DetailFill(int seq) const {
  const xDataSet& ds = *ModelTable;
  auto f = [&](int i) { return ds.fieldText(xModelField(i)); };
  return {{QStringLiteral(".SEQ"), xNumberPadLeft(seq, 3), QStringLiteral("순번")},
          {QStringLiteral(".MODEL01"), f(0), QStringLiteral("일련번호(부터)")},
          {QStringLiteral(".MODEL02"), f(1), QStringLiteral("일련번호(까지)")},
          {QStringLiteral(".MODEL03"), f(2), QStringLiteral("출고일자")},
          {QStringLiteral(".MODEL04"), f(3), QStringLiteral("모 델 명")},
          {QStringLiteral(".MODEL05"), f(4), QStringLiteral("제품사양")},
          {QStringLiteral(".MODEL06"), f(5), QStringLiteral("수 입 원")},
          {QStringLiteral(".MODEL07"), f(6), QStringLiteral("판매점코드")},
          {QStringLiteral(".MODEL08"), f(7), QStringLiteral("판매점상호")}};
}

bool TKVPrt3A::PrintModelList(const QString& title) {
  if (!ModelTable || !ModelTable->active()) return false;
  if (!xLoadPrintForm(xPrintFormPath(QStringLiteral("kvprt#A0.txt")), Lines, 12)) return false;
  m_title = title;
  TxDBReport r;
  r.Title = title;
  r.FormName = QStringLiteral("KVPRT#A0");
  r.FooterLines = 6;
  r.Table = &ModelTable->table();
  r.RangeFree = RangeOpen;
  r.Landscape = true;
  r.OnStart = [this] {
    m_page = 1;
    m_seq = 0;
    m_headed = false;
  };
  r.OnPageHeader = [this, &r] {
    const TFillList fill = {
        {QStringLiteral(".DATE"), xDateToStr(xToday()), QString()},
        {QStringLiteral(".TITLE"), xCP949PadCenter(m_title, xCP949Length(Lines.value(3))), QString()},
        {QStringLiteral(".PG"), xNumberPadLeft(m_page, 3), QString()}};
    for (int i = 1; i <= 6; ++i) r.PrtOn->PrintLine(i, 1, xFillTemplate(Lines.value(i - 1), fill));
    ++m_page;
    m_headed = true;
  };
  r.OnDetail = [this, &r] {
    ++m_seq;
    const TFillList fill = DetailFill(m_seq);
    // m_headed is still true for the first row below a heading, which therefore gets no separator;
    // the row clears it, so the next one does.
    if (!m_headed) r.PrtOn->PrintLine(r.PrtOn->GetLine() + 1, 1, Lines.value(6));
    r.PrtOn->PrintLine(r.PrtOn->GetLine() + 1, 1, xFillTemplate(Lines.value(7), fill));
    r.PrtOn->ExcelRow(fill);
    m_headed = false;
  };
  r.OnPageFooter = [this, &r] {
    for (int i = 9; i <= 10; ++i) r.PrtOn->PrintLine(r.PrtOn->GetLine() + 1, 1, Lines.value(i - 1));
  };
  r.Execute();
  return true;
}

bool PrintModelList(TKVPrt3A& print, const QString& title) { return print.PrintModelList(title); }

bool xModelPrintRequest(xDataSet& models, const QString& companyNo, const QString& companyName, int kind,
                        const QString& first, const QString& second, const std::function<void()>& restore) {
  // Nothing has been filtered yet at this point, so leaving without `restore` is right.
  if (kind == 0 || !models.active()) return false;
  bool printed = false;
  try {
    xbase::setQuery(models.table(), xModelPrintPredicate(companyNo, kind, first, second));
    models.table().goTop();
    TKVPrt3A print;
    print.ModelTable = &models;
    printed = PrintModelList(print, xModelPrintTitle(companyName, kind, first, second));
  } catch (const std::exception& error) {
    restore();
    xEngineErrorMessage(error);
    return false;
  }
  // Also reached when PrintModelList returned false, for example because the template did not
  // load.
  restore();
  return printed;
}
