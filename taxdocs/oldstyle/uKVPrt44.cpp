/*
 * Selects the stored document lines for a day, a month or a period and prints them as two lists,
 * one running by document and one grouped by partner. SGListSelection filters and orders the line
 * table for as long as it lives and then puts it back. The printers take each row's amounts from
 * xSGLineAmounts, print a group's sums when the next group begins, and leave the last group to
 * PrintFooter, so the lines must arrive sorted by the group in question.
 */
#include "oldstyle/uKVPrt44.h"

#include <cmath>

#include "oldstyle/uSGList.h"
#include "tables/uLibKV.h"
#include "text/xCodePage.h"
#include "text/xText.h"
#include "text/xRound.h"
#include "text/xYesNo.h"

namespace {

const QString kKvPrt44Mask = QStringLiteral("99,999,999,999");
const QString kKvPrt44Wide = QStringLiteral("999,999,999,999");
const QString kQty = QStringLiteral("99,999,999");


// Amounts are handled as whole numbers; a stored fraction is rounded, with halves going away from
// zero.
qint64 kvPrt44Num(const xDataSet& ds, const char* field) {
  return static_cast<qint64>(std::llround(ds.table().number(field)));
}

QString kvPrt44Text(const xDataSet& ds, const char* field) { return ds.fieldText(QString::fromLatin1(field)); }

QString lineDate(const xDataSet& lines) {
  return kvPrt44Text(lines, "LST10") + "." + kvPrt44Text(lines, "LST11") + "." + kvPrt44Text(lines, "LST12");
}

}  // namespace

// When LST20 is on, the unit price in LST15 includes the tax and is split. A price of 1000 at rate
// 10 gives 100000 / 110 = 909; three pieces make a supply of 2727 and a tax of 273, together 3000
// again. Otherwise the stored amounts are taken as they are.
TSGLineAmounts xSGLineAmounts(const xDataSet& lines) {
  TSGLineAmounts a;
  a.Quantity = kvPrt44Num(lines, "LST16");
  const qint64 rate = kvPrt44Num(lines, "LST18");
  // A rate of -100 would make the divisor zero, so such a line falls back to its stored amounts.
  if (xYes(kvPrt44Text(lines, "LST20")) && rate + 100 != 0) {
    a.Price = xDivRoundHalfEven(kvPrt44Num(lines, "LST15") * 100, rate + 100);
    a.Supply = a.Price * a.Quantity;
    a.Vat = xDivRoundHalfEven(a.Supply * rate, 100);
  } else {
    a.Price = kvPrt44Num(lines, "LST15");
    a.Supply = kvPrt44Num(lines, "LST17");
    a.Vat = kvPrt44Num(lines, "LST19");
  }
  return a;
}

QString xSG44Title(const TSGListRange& r) {
  switch (r.Kind) {
    case 1:
      return QStringLiteral("일별 발행내역 ( ") + r.Date + " )";
    case 2:
      return QStringLiteral("월별 발행내역 ( ") + r.Date + " )";
    // Every Kind other than 1 and 2 counts as a period, just as in the filter of SGListSelection;
    // the two must agree or the title would name another range than the one listed.
    default:
      return QStringLiteral("기간별 발행내역 ( ") + r.Date + " ~ " + r.End + " )";
  }
}

QString xSG48Title(const TSGListRange& r) {
  switch (r.Kind) {
    case 1:
      return QStringLiteral("업체별 세금계산서 발행내역 ( 일별: ") + r.Date + " )";
    case 2:
      return QStringLiteral("업체별 세금계산서 발행내역 ( 월별: ") + r.Date + " )";
    default:
      return QStringLiteral("업체별 세금계산서 발행내역 ( 기간별: ") + r.Date + " ~ " + r.End + " )";
  }
}

SGListSelection::SGListSelection(xDataSet& partners, xDataSet& lines, const TSGListRange& range, const QString& lineTag)
    : m_lines(lines) {
  xbase::Table& t = lines.table();
  // Order, record and filter are noted before anything is changed, for the destructor and the
  // catch block to restore.
  m_order = lines.order();
  m_recno = t.recNo();
  m_filter = t.filter();
  // The partner, when a company was named.
  std::string partnerKey;
  if (!xIsBlank(range.Company) && partners.active()) {
    const int tag = partners.order();
    partners.setOrderByName(QStringLiteral("EJDOC03"));
    // A seek without an exact hit may still stop at the next name, so the test below accepts a
    // name that merely starts with the text given: "가나" can select "가나상사". If none fits,
    // partnerKey stays empty and the lines are not limited to a partner.
    if (partners.seek(range.Company) || !partners.table().eof()) {
      if (!partners.table().eof() && partners.fieldText(QStringLiteral("EJDOC03")).startsWith(range.Company)) {
        // The filter compares raw record bytes, so the key is padded to ten characters and put
        // into the table's code page first.
        const QByteArray k = xToCP949(xPadLeft(partners.fieldText(QStringLiteral("EJDOC01")), 10));
        partnerKey.assign(k.constData(), size_t(k.size()));
        m_all = false;
      }
    }
    partners.setOrder(tag);
  }
  // The date condition compares the joined text date, as stored (a month
  // kept with one digit does not match before re-padding).
  const int f10 = t.fieldIndex("LST10"), f11 = t.fieldIndex("LST11"), f12 = t.fieldIndex("LST12");
  const int f01 = t.fieldIndex("LST01");
  const std::string from = range.Date.toStdString(), to = range.End.toStdString();
  const int kind = range.Kind;
  auto trimmed = [](std::string_view v) {
    while (!v.empty() && v.back() == ' ') v.remove_suffix(1);
    return std::string(v);
  };
  // Captures by value, because the table keeps calling it after this constructor and its local
  // variables are gone.
  auto condition = [=](const xbase::RecordView& r) {
    const std::string year = trimmed(r.raw(size_t(f10))), month = trimmed(r.raw(size_t(f11)));
    const std::string day = trimmed(r.raw(size_t(f12)));
    bool in = false;
    if (kind == 1)
      in = year + "." + month + "." + day == from;
    else if (kind == 2)
      in = year + "." + month == from;
    else {
      // Text comparison follows the calendar only with two-digit months and days: "2024.3.07"
      // sorts after "2024.12.31".
      const std::string date = year + "." + month + "." + day;
      in = date >= from && date <= to;
    }
    if (in && !partnerKey.empty()) in = r.raw(size_t(f01)) == partnerKey;
    return in;
  };
  // An exception here leaves the object unfinished, so its destructor will not run and the table
  // has to be restored on the spot.
  try {
    lines.setOrderByName(lineTag);
    t.setFilter(condition);
    t.goTop();
  } catch (...) {
    t.setFilter(m_filter);
    lines.setOrder(m_order);
    throw;
  }
}

SGListSelection::~SGListSelection() {
  try {
    xbase::Table& t = m_lines.table();
    // The record comes last, as changing the filter or the order may move the cursor. Exceptions
    // end here because one leaving a destructor would stop the program.
    t.setFilter(m_filter);
    m_lines.setOrder(m_order);
    t.goTo(m_recno);
  } catch (...) {
  }
}

// ---- TKVPrt44 ----------------------------------------------------------------------

TKVPrt44::TKVPrt44()
    : TDQPrtFrame({.File = QStringLiteral("KVPRT#44.txt"),
                   .Lines = 15,
                   .FormName = QStringLiteral("KVPRT#44"),
                   .FooterLines = 8,
                   .HeaderLines = 6,
                   .TitleLine = 4,
                   .Landscape = true}) {
  FromStart = true;
}

void TKVPrt44::StartCopy() {
  m_sub17 = m_sub19 = m_tot17 = m_tot19 = 0;
  // A marker for "no document yet", which keeps PrintDetail from printing a subtotal ahead of the
  // first row.
  m_prev = QStringLiteral("xxxxxx");
  m_top = m_subPrinted = false;
}

void TKVPrt44::PrintHeader() {
  TDQPrtFrame::PrintHeader();
  // The first row under a page heading needs no separating line, whatever was printed last on the
  // page before.
  m_top = true;
  m_subPrinted = false;
}

TFillList TKVPrt44::sums() const {
  return {{".SUM17", xDQMask(m_sub17, kKvPrt44Mask), QString()},
          {".SUM19", xDQMask(m_sub19, kKvPrt44Mask), QString()},
          {".SUMALL", xDQMask(m_sub17 + m_sub19, kKvPrt44Mask), QString()},
          {".Tot17", xDQMask(m_tot17, kKvPrt44Mask), QString()},
          {".Tot19", xDQMask(m_tot19, kKvPrt44Mask), QString()},
          {".TotAll", xDQMask(m_tot17 + m_tot19, kKvPrt44Mask), QString()}};
}

void TKVPrt44::PrintDetail() {
  xDataSet& l = *Lines;
  ++Seq;
  const TSGLineAmounts a = xSGLineAmounts(l);
  const QString number = kvPrt44Text(l, "LST02");
  const bool subtotals = DocuMode == QLatin1String("1");
  // The sums still hold only the previous document here, since the current row is added further
  // down. They are printed first and then cleared.
  if (subtotals && m_prev != QLatin1String("xxxxxx") && m_prev != number) {
    const TFillList fill = sums();
    PrintNext(9, fill);
    PrintNext(10, fill);
    m_sub17 = m_sub19 = 0;
    m_subPrinted = true;
  }
  const QString key = kvPrt44Text(l, "LST01");
  TFillList row = {
      {".SEQ", xDQInt(Seq, 4), QStringLiteral("순번")},
      {".LST02", number, QStringLiteral("문서번호")},
      {".LST10", lineDate(l), QStringLiteral("년월일")},
      {".LST13", kvPrt44Text(l, "LST13"), QStringLiteral("품목")},
      {".LST14", kvPrt44Text(l, "LST14"), QStringLiteral("규격")},
      {".LST15", xDQMask(a.Price, kKvPrt44Mask), QStringLiteral("단가")},
      {".LST16", xDQMask(a.Quantity, kQty), QStringLiteral("수량")},
      {".LST17", xDQMask(a.Supply, kKvPrt44Mask), QStringLiteral("공급가액")},
      {".LST19", xDQMask(a.Vat, kKvPrt44Mask), QStringLiteral("부가세액")},
      {".LSTALL", xDQMask(a.Supply + a.Vat, kKvPrt44Mask), QStringLiteral("합계금액")},
      {".DOC03", Partners ? xSGPartnerText(*Partners, key, "EJDOC03") : QString(), QStringLiteral("상호")},
      {".DOC04", Partners ? xSGPartnerText(*Partners, key, "EJDOC04") : QString(), QStringLiteral("성명")}};
  m_sub17 += a.Supply;
  m_sub19 += a.Vat;
  m_prev = number;
  if (!m_top) PrintNext(m_subPrinted && subtotals ? 11 : 7);
  m_subPrinted = false;
  PrintNext(8, row);
  ExcelRow(row);
  m_tot17 += a.Supply;
  m_tot19 += a.Vat;
  m_top = false;
}

void TKVPrt44::PrintFooter() {
  // No further number follows the last document, so its subtotal is printed here, ahead of the
  // grand totals. The last two form lines close every page.
  const TFillList fill = sums();
  if (AtEnd()) {
    if (DocuMode == QLatin1String("1")) {
      PrintNext(9, fill);
      PrintNext(10, fill);
    }
    PrintNext(11, fill);
    PrintNext(12, fill);
  }
  PrintNext(13, fill);
  PrintNext(14, fill);
}

// ---- TKVPrt48 ----------------------------------------------------------------------

TKVPrt48::TKVPrt48()
    : TDQPrtFrame({.File = QStringLiteral("KVPRT#48.txt"),
                   .Lines = 22,
                   .FormName = QStringLiteral("KVPRT#48"),
                   .FooterLines = 8,
                   .HeaderLines = 5,
                   .TitleLine = 4,
                   .TitleTrim = 0,
                   .Landscape = true}) {
  FromStart = true;
}

void TKVPrt48::StartCopy() {
  m_tDocs = m_pDocs = 0;
  // Two different markers, so that the first row begins both a new partner and a new document.
  m_prevPartner = QStringLiteral("xxxxxx");
  m_prevNumber = QStringLiteral("zzzzzz");
  m_p17 = m_p19 = m_t17 = m_t19 = 0;
  m_top = false;
}

void TKVPrt48::PrintHeader() {
  TDQPrtFrame::PrintHeader();
  m_top = true;
}

// The joined totals use the mask with twelve digits, because two amounts of eleven digits can add
// up to one more.
TFillList TKVPrt48::sums() const {
  return {
      {".Sum17", xDQMask(m_p17, kKvPrt44Mask), QString()},          {".Sum19", xDQMask(m_p19, kKvPrt44Mask), QString()},
      {".SumAll", xDQMask(m_p17 + m_p19, kKvPrt44Wide), QString()}, {".SumSeq", xDQInt(m_pDocs, 4), QString()},
      {".Tot17", xDQMask(m_t17, kKvPrt44Mask), QString()},          {".Tot19", xDQMask(m_t19, kKvPrt44Mask), QString()},
      {".TotAll", xDQMask(m_t17 + m_t19, kKvPrt44Wide), QString()}, {".TotSeq", xDQInt(m_tDocs, 4), QString()}};
}

void TKVPrt48::PrintDetail() {
  xDataSet& l = *Lines;
  const QString partner = kvPrt44Text(l, "LST01");
  const QString number = kvPrt44Text(l, "LST02");
  // These stay empty unless the partner changes, so number, company and registration print only on
  // the first row of a group.
  QString key, company, bizNo;
  if (partner != m_prevPartner) {
    key = partner;
    if (Partners) {
      company = xSGPartnerText(*Partners, partner, "EJDOC03");
      bizNo = xSGPartnerText(*Partners, partner, "EJDOC12");
    }
    if (m_prevPartner != QLatin1String("xxxxxx")) {
      // Taken before the reset below, while the sums and the count still belong to the partner
      // just finished.
      const TFillList fill = sums();
      if (m_top) PrintNext(6);
      PrintNext(9, fill);
      PrintNext(10, fill);
      m_p17 = m_p19 = 0;
      m_pDocs = 0;
      m_top = true;
    }
  }
  // Rows of one document show its number and count once: numbers A, A, B print 1, blank, 2. The
  // partner's count starts over with a new partner, while the overall count runs on.
  const bool newDocument = number != m_prevNumber;
  QString seq, shownNumber;
  if (newDocument) {
    ++m_pDocs;
    ++m_tDocs;
    seq = xDQInt(m_pDocs, 4);
    shownNumber = number;
  }
  const TSGLineAmounts a = xSGLineAmounts(l);
  TFillList row = {{".SEQ", seq, QStringLiteral("순번")},
                   {".LST02", shownNumber, QStringLiteral("적요일자")},
                   {".LST01", key, QStringLiteral("고객번호")},
                   {".LST10", lineDate(l), QStringLiteral("년월일")},
                   {".LST13", kvPrt44Text(l, "LST13"), QStringLiteral("품목")},
                   {".LST14", kvPrt44Text(l, "LST14"), QStringLiteral("규격")},
                   {".LST15", xDQMask(a.Price, kKvPrt44Mask), QStringLiteral("단가")},
                   {".LST16", xDQMask(a.Quantity, kQty), QStringLiteral("수량")},
                   {".LST17", xDQMask(a.Supply, kKvPrt44Mask), QStringLiteral("공급가액")},
                   {".LST19", xDQMask(a.Vat, kKvPrt44Mask), QStringLiteral("부가세액")},
                   {".LSTALL", xDQMask(a.Supply + a.Vat, kKvPrt44Wide), QStringLiteral("합계금액")},
                   {".EJDOC03", company, QStringLiteral("상호")},
                   {".EJDOC12", bizNo, QStringLiteral("등록번호")}};
  if (m_top)
    PrintNext(6);
  else if (newDocument)
    PrintNext(7);
  PrintNext(8, row);
  ExcelRow(row);
  m_p17 += a.Supply;
  m_p19 += a.Vat;
  m_t17 += a.Supply;
  m_t19 += a.Vat;
  m_prevPartner = partner;
  m_prevNumber = number;
  m_top = false;
}

void TKVPrt48::PrintFooter() {
  const TFillList fill = sums();
  if (AtEnd()) {
    // With a single partner the subtotal would only repeat the grand total, so it is printed just
    // for a list over all partners.
    if (AllPartners) {
      PrintNext(9, fill);
      PrintNext(10, fill);
    }
    PrintNext(11, fill);
    PrintNext(12, fill);
  }
  PrintNext(13, fill);
  PrintNext(14, fill);
}
