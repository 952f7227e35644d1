/*
 * Reads a document's lines into printable values and answers what the printouts may show of them.
 * ReadDetail or ReadSummary must run first: each clears the earlier result and then fills the
 * lines, the count, the mode and the totals. The slot methods build new vectors from that state,
 * adding blank or marker slots without changing what was read. The visibility methods combine the
 * same state with the settings flags.
 */
#include "forms/TaxDocLines.h"

#include <cmath>

#include "reports/cards/uDQStatement.h"
#include "tables/uLibKV.h"
#include "tax/uKVTaxDocument.h"
#include "tax/uKVTaxRecords.h"
#include "text/xText.h"
#include "text/xYesNo.h"

namespace {

// The table gives a double; llround takes it to the nearest whole number, halves away from zero,
// where a plain cast would cut the fraction off.
qint64 amountOf(xDataSet& ds, const char* field) {
  return qint64(std::llround(ds.table().number(std::string_view(field))));
}

QString fieldOf(xDataSet& ds, const char* field) { return ds.fieldText(QString::fromLatin1(field)); }

}  // namespace

// A marker slot has text but no amounts, and is kept apart here so that it never counts as an
// empty line.
bool TTaxLine::Blank() const { return !Marker && xIsBlank(Item) && xIsBlank(Spec); }

QString TaxDocLines::MarkerText() { return QStringLiteral("       --- 이하여백 ---"); }

TaxDocLines::TaxDocLines(const TSGSet& settings) : m_settings(settings) {}

bool TaxDocLines::On(const char* key) const { return xYes(m_settings.value(QString::fromLatin1(key))); }

void TaxDocLines::clear() {
  m_lines.clear();
  m_count = 0;
  m_summary = false;
  m_supply = 0;
  m_vat = 0;
}

TTaxLine TaxDocLines::lineOfRow(xDataSet& lines) const {
  TTaxLine l;
  const QString date = fieldOf(lines, "KVTAXB03");
  l.Month = xCopyBytes(date, 6, 2);
  l.Day = xCopyBytes(date, 9, 2);
  l.Item = fieldOf(lines, "KVTAXB04");
  l.Spec = fieldOf(lines, "KVTAXB05");
  l.Unit = xCenterStr(xTrim(fieldOf(lines, "KVTAXB11")), 6);
  l.Quantity = amountOf(lines, "KVTAXB07");
  l.Price = amountOf(lines, "KVTAXB06");
  const qint64 amount = amountOf(lines, "KVTAXB08");
  l.Vat = amountOf(lines, "KVTAXB10");
  l.Supply = amount;
  // A quantity of 0 keeps the stored unit price: there is nothing to divide by.
  if (xYes(fieldOf(lines, "KVTAXB09"))) {
    // The stored amount includes VAT here. With amount 11000 and VAT 1000 the supply becomes
    // 10000, and a quantity of 4 then gives a unit price of 2500.
    l.Supply = xTaxLineSupply(QStringLiteral("Y"), amount, l.Vat);
    if (On("SGS_ORGDAN") && l.Quantity != 0) l.Price = xDivRoundEven(l.Supply, l.Quantity);
  }
  // This runs last and so replaces a price set above, and it also applies to lines whose amount
  // excludes VAT. The division drops the remainder: (10000 + 1000) / 3 gives 3666.
  if (On("SGS_NEWDAN") && l.Quantity != 0) l.Price = (l.Supply + l.Vat) / l.Quantity;
  return l;
}

void TaxDocLines::ReadDetail(xDataSet& lines, const QString& number) {
  clear();
  for (int k = 1; k <= kTaxLines; ++k) {
    // Missing keys are skipped, not kept as gaps: lines under keys 1 and 3 become the first and
    // second entries.
    if (!xSeekTaxLine(lines, number, xTaxLineKey(k))) continue;
    TTaxLine l = lineOfRow(lines);
    m_supply += l.Supply;
    m_vat += l.Vat;
    m_lines.push_back(std::move(l));
  }
  m_count = int(m_lines.size());
}

void TaxDocLines::ReadSummary(xDataSet& lines, const QString& number, const QString& issueDate, qint64 headSupply,
                              qint64 headVat) {
  clear();
  m_summary = true;
  QString firstItem, firstSpec;
  // The lines are read only for their number and the first one's texts; their amounts are not
  // added up, since the header's are used.
  for (int k = 1; k <= kTaxLines; ++k) {
    if (!xSeekTaxLine(lines, number, xTaxLineKey(k))) continue;
    if (m_count == 0) {
      firstItem = fieldOf(lines, "KVTAXB04");
      firstSpec = fieldOf(lines, "KVTAXB05");
    }
    ++m_count;
  }
  TTaxLine l;
  l.Month = xCopyBytes(issueDate, 6, 2);
  l.Day = xCopyBytes(issueDate, 9, 2);
  // Three lines give the first item followed by " 외2건". With no lines at all the item is empty,
  // but the line is still made with the header's amounts.
  l.Item = m_count < 2 ? xTrim(firstItem) : xTrim(firstItem) + QStringLiteral(" 외%1건").arg(m_count - 1);
  l.Spec = m_count < 2 ? firstSpec : QString();
  l.Quantity = 1;
  l.Price = headSupply;
  l.Supply = headSupply;
  l.Vat = headVat;
  m_lines.push_back(l);
  m_supply = headSupply;
  m_vat = headVat;
}

std::vector<TTaxLine> TaxDocLines::Slots(int n) const {
  // A negative n gives no slots, and lines beyond n are left out.
  std::vector<TTaxLine> out(size_t(std::max(n, 0)));
  for (size_t i = 0; i < out.size() && i < m_lines.size(); ++i) out[i] = m_lines[i];
  return out;
}

std::vector<TTaxLine> TaxDocLines::InvoiceRows(int rows) const {
  std::vector<TTaxLine> out = Slots(rows);
  if (!On("SGS_SSPCOK")) return out;
  // The index is zero-based. A summary fills only index 0 whatever m_count says, so its marker
  // goes to 1. In detail mode 3 lines in 4 rows put it at 3, while 0 or 4 lines give none.
  int at = -1;
  if (m_summary)
    at = 1;
  else if (m_count >= 1 && m_count < rows)
    at = m_count;
  // The upper bound matters for a summary on a one-row form, where index 1 does not exist.
  if (at >= 0 && at < rows) {
    out[size_t(at)] = TTaxLine();
    out[size_t(at)].Marker = true;
    out[size_t(at)].Item = MarkerText();
  }
  return out;
}

std::vector<TTaxLine> TaxDocLines::StatementSlots(int perPage) const {
  std::vector<TTaxLine> out = m_lines;
  // With 10 lines a page, 12 lines get a marker as the 13th entry, while 10 lines fill their page
  // and get none. No blank slots are added to complete the page.
  if (On("SGS_GSPCOK") && perPage > 0 && !out.empty() && int(out.size()) % perPage != 0) {
    TTaxLine m;
    m.Marker = true;
    m.Item = MarkerText();
    out.push_back(m);
  }
  return out;
}

bool TaxDocLines::ShowQuantityOrPrice(const TTaxLine& row, qint64 value) const {
  if (value == 0 && On("SGS_ZEROHIDE")) return false;
  // A summary line standing for several lines has no quantity or price of its own.
  if (m_summary && row.Item.contains(QStringLiteral(" 외"))) return false;
  return true;
}

bool TaxDocLines::NoUnitPrices() const { return On("SGS_NODANS"); }

bool TaxDocLines::ShowAmounts(const TTaxLine& row) const {
  // Only a row whose amounts are both 0 hides them: a tax-free line's
  // supply counts in the totals and is shown.
  return !(On("SGS_ZEROBUGA") && row.Supply == 0 && row.Vat == 0);
}

bool TaxDocLines::ShowVat(const TTaxLine& row) const { return ShowAmounts(row) && VatShown(); }

bool TaxDocLines::HideZeroTotals() const { return On("SGS_ZEROBUGA") && GrandTotal() == 0; }
