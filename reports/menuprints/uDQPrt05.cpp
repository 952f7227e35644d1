/*
 * Prints a line for each product with its summed sales, then the sales whose code no product line
 * claimed. BeforeRun() sums the filtered history into m_sums once and opens the product table that
 * is walked. PrintDetail() looks up each product there and notes the code in m_taken; at the end
 * PrintFooter() has the remaining codes printed before the totals. StartCopy() clears the totals
 * and m_taken but keeps the sums, which serve every copy.
 */
#include "menuprints/uDQPrt05.h"

#include <algorithm>
#include <vector>

#include "print/xPrtOn.h"
#include "settings/xSettings.h"
#include "text/xCodePage.h"
#include "tables/uLibDQ.h"
#include "text/xText.h"
#include "widgets/xMessage.h"

namespace {
// Used by the base class setup and by the page break in PrintLeftoverCodes(), so both leave the
// same room for the foot.
constexpr int kPrt05FooterLines = 10;
}  // namespace

TDQPrt05::TDQPrt05()
    : TDQRepPrint({QStringLiteral("DQPrt#05.txt"), 14, QStringLiteral("DQPrt#05"), kPrt05FooterLines}) {}

xDataSet* TDQPrt05::ReportTable() const { return &m_dqg; }

void TDQPrt05::BeforeRun() {
  m_sums.clear();
  m_names.clear();
  if (Table && Table->active()) {
    xbase::Table& h = Table->table();
    const int f04 = h.fieldIndex("DQH04"), f05 = h.fieldIndex("DQH05"), f06 = h.fieldIndex("DQH06"),
              f10 = h.fieldIndex("DQH10");
    xScanVisible(*Table, [&](const xbase::RecordView& r) {
      // The key is the stored bytes with their padding, the same form rawField() gives in
      // PrintDetail(); trimming one side alone would break the match.
      const std::string code(r.raw(size_t(f04)));
      auto& s = m_sums[code];
      s.first += xRawNumber(r, f06);
      s.second += xRawNumber(r, f10);
      // try_emplace() keeps the name already there, so the first row of a code decides.
      if (f05 >= 0) m_names.try_emplace(code, r.raw(size_t(f05)));
    });
  }
  try {
    OpenDQGTable(xServerPath(), m_dqg, false);
    m_dqg.setOrderByName(QStringLiteral("DQG01"));
    // The order has to be set before goTop(), so that the walk starts at the lowest code.
    m_dqg.table().goTop();
  } catch (const std::exception& e) {
    m_dqg.close();
    xEngineErrorMessage(e);
  }
}

void TDQPrt05::AfterRun() { m_dqg.close(); }

void TDQPrt05::StartCopy() {
  m_qty = m_amount = 0;
  m_taken.clear();
  m_leftoverPrinted = false;
}

void TDQPrt05::PrintDetail() {
  ++Seq;
  const QString code = xDQAsRead(m_dqg, "DQG01");
  qint64 qty = 0, amount = 0;
  if (!xIsBlank(code)) {
    const auto it = m_sums.find(m_dqg.table().rawField(m_dqg.table().fieldIndex("DQG01")));
    // insert() reports false for a code already taken. If two products share a code with 3 pieces
    // for 9,000, the first line shows 3 and 9,000, the second 0 and 0. A blank code is not taken,
    // so its sums are left for the end.
    if (it != m_sums.end() && m_taken.insert(it->first).second) {
      qty = it->second.first;
      amount = it->second.second;
    }
  }
  m_qty += qty;
  m_amount += amount;
  const TFillList fill{
      {QStringLiteral(".SEQ"), xDQInt(Seq, 3), QStringLiteral("순번")},
      {QStringLiteral(".H02"), xTrimRight(code), QStringLiteral("약명")},
      {QStringLiteral(".H05"), xTrimRight(xDQAsRead(m_dqg, "DQG02")), QStringLiteral("제품명")},
      {QStringLiteral(".H07"), xDQMask(xDQNum(m_dqg, "DQG03"), QStringLiteral("99,999")), QStringLiteral("판매단가")},
      {QStringLiteral(".H09"), xTrimRight(xDQAsRead(m_dqg, "DQG05")), QStringLiteral("구분")},
      {QStringLiteral(".H06"), xDQMask(qty, QStringLiteral("999,999")), QStringLiteral("갯수")},
      {QStringLiteral(".H10"), xDQMask(amount, QStringLiteral("999,999,999")), QStringLiteral("판매금액")},
  };
  PrintNext(7, fill);
  PrintNext(8, fill);
  ExcelRow(fill);
}

void TDQPrt05::PrintLeftoverCodes() {
  // Set before the loop, because a page break below calls PrintFooter() while AtEnd() still holds;
  // otherwise that call would start the leftovers again.
  m_leftoverPrinted = true;
  std::vector<std::string> codes;
  for (const auto& [code, sums] : m_sums)
    if (!m_taken.count(code)) codes.push_back(code);
  // The hash map has no fixed order; sorting by bytes gives every copy the same sequence.
  std::sort(codes.begin(), codes.end());
  for (const std::string& code : codes) {
    // A full page ends with its foot and the next one starts with its
    // header, as the runner breaks before a product.
    if (CurrentLine() > LastLine() - kPrt05FooterLines) {
      PrintFooter();
      Job().NewPage();
      PrintHeader();
    }
    ++Seq;
    const auto& [qty, amount] = m_sums[code];
    m_qty += qty;
    m_amount += amount;
    const auto name = m_names.find(code);
    const TFillList fill{
        {QStringLiteral(".SEQ"), xDQInt(Seq, 3), QStringLiteral("순번")},
        {QStringLiteral(".H02"), xTrimRight(xFromCP949(QByteArray::fromStdString(code))), QStringLiteral("약명")},
        {QStringLiteral(".H05"),
         name == m_names.end() ? QString() : xTrimRight(xFromCP949(QByteArray::fromStdString(name->second))),
         QStringLiteral("제품명")},
        {QStringLiteral(".H07"), QString(), QStringLiteral("판매단가")},
        {QStringLiteral(".H09"), QString(), QStringLiteral("구분")},
        {QStringLiteral(".H06"), xDQMask(qty, QStringLiteral("999,999")), QStringLiteral("갯수")},
        {QStringLiteral(".H10"), xDQMask(amount, QStringLiteral("999,999,999")), QStringLiteral("판매금액")},
    };
    PrintNext(7, fill);
    PrintNext(8, fill);
    ExcelRow(fill);
  }
}

void TDQPrt05::PrintFooter() {
  // After the last product, the rows of codes no product line took.
  if (AtEnd() && !m_leftoverPrinted) PrintLeftoverCodes();
  const TFillList fill{{QStringLiteral(".SUMEA"), xDQMask(m_qty, QStringLiteral("999,999")), QString()},
                       {QStringLiteral(".SUMCOST"), xDQMask(m_amount, QStringLiteral("999,999,999")), QString()}};
  for (int k = 9; k <= 12; ++k) PrintNext(k, fill);
}
