/*
 * Turns a stored document into the values of a tax invoice and places them on the pre-printed form
 * chosen by SGS_SFORM. For each record the line set is emptied, the head and lines are read and
 * the record is accepted or refused, and only then are the values built and placed. m_head and
 * m_lines carry the record between these steps, so the order must hold. Numbers of refused
 * documents collect in m_passed and are shown in one message after the run.
 */
#include "forms/uKVPrt3S.h"

#include "forms/TaxFormCells.h"
#include "print/xPrtOn.h"
#include "reports/cards/uDQStatement.h"
#include "tables/uLibKV.h"
#include "text/xText.h"
#include "widgets/xMessage.h"

namespace {

// A free function because its result goes to the base class constructor, before any member of the
// printer exists. Forms other than "1" to "3" keep the default pitch of TDQPrtSpec.
TDQPrtSpec specOf(const QString& sform) {
  TDQPrtSpec s;
  s.FormName = TKVPrt3S::FormNameOf(sform);
  s.FormRunner = true;
  if (sform == QLatin1String("1") || sform == QLatin1String("2") || sform == QLatin1String("3")) {
    s.CPI = QStringLiteral("12");
    s.LPI = 6;
  }
  return s;
}

}  // namespace

// The form is fixed here: a later change of SGS_SFORM in Settings does not reach m_form.
TKVPrt3S::TKVPrt3S(const TSGSet& settings)
    : TTaxFormPrinter(specOf(settings.value(QStringLiteral("SGS_SFORM")))),
      m_form(settings.value(QStringLiteral("SGS_SFORM"))),
      m_lines(settings) {
  Settings = settings;
}

QString TKVPrt3S::FormNameOf(const QString& sform) {
  static const char* names[] = {"KVPRT#S2.TXT", "KVPRT#S3.TXT", "KVPRT#S4.TXT", "KVPRT#S5.TXT", "KVPRT#S6.TXT"};
  // The length is tested first, so an empty setting is never indexed. "1" gives the first name,
  // "KVPRT#S2.TXT", and "5" the last; anything else gives an empty name.
  if (sform.size() == 1 && sform[0] >= QLatin1Char('1') && sform[0] <= QLatin1Char('5'))
    return QString::fromLatin1(names[sform[0].unicode() - '1']);
  return QString();
}

// At most ten numbers are listed and the rest are counted: for 12 documents the list ends in " 외
// 2건".
QString TKVPrt3S::PassedOverMessage(const QStringList& numbers) {
  QStringList shown = numbers.mid(0, 10);
  QString list = shown.join(QStringLiteral(", "));
  if (numbers.size() > 10) list += QStringLiteral(" 외 %1건").arg(numbers.size() - 10);
  return QStringLiteral("세금계산서 양식에는 품목을 4줄까지만 인쇄할 수 있어 다음 문서는 인쇄하지 않았습니다:\r") +
         list + QStringLiteral("\r환경설정에서 '..외 몇건으로 인쇄'를 선택하면 인쇄할 수 있습니다.");
}

void TKVPrt3S::PrintTaxInvoices(const QString& title) {
  // Settings may have been changed since construction, so the line set is built again from their
  // present values.
  m_lines = TaxDocLines(Settings);
  Execute(title);
}

void TKVPrt3S::AfterRun() {
  if (!m_passed.isEmpty()) xMessage(PassedOverMessage(m_passed));
}

void TKVPrt3S::BeforeRecord() {
  // The four slots and the totals start empty for every record.
  m_lines = TaxDocLines(Settings);
}

bool TKVPrt3S::AcceptRecord() {
  // The head comes first, because its number selects the lines to read.
  m_head = xReadTaxPrintHead(*Head);
  if (On("SGS_DETOK")) {
    m_lines.ReadDetail(*Lines, m_head.Number);
    // Four rows, no more: a longer document is not printed on these forms,
    // whose totals would then leave lines out.
    if (m_lines.Count() > 4 && xTaxInvoiceForm(m_form)) {
      // Named once, also when the job prints several copies of it.
      if (!m_passed.contains(xTrim(m_head.Number))) m_passed << xTrim(m_head.Number);
      return false;
    }
  } else {
    // With SGS_DETOK off, the head's own date and sums go into the summary, and the limit of four
    // lines does not apply.
    m_lines.ReadSummary(*Lines, m_head.Number, m_head.Date, m_head.Supply, m_head.Vat);
  }
  return true;
}

// Fills the named values and flags that the layouts refer to. Values are mostly set even when they
// are not to be printed; the flags beside them say whether they show.
void TKVPrt3S::PrepareValues(TFormValues& v, std::vector<TFormValues>& rows) {
  const TTaxPrintHead& h = m_head;
  const bool own = m_form == QLatin1String("1") || m_form == QLatin1String("2");
  const bool form3 = m_form == QLatin1String("3");
  const bool vatOn = m_lines.VatShown();
  // The head.
  v.Set("NO", own && On("SGS_SEQOK") ? QString() : h.Number);
  v.SetCells("NOC", xDocNumberCells(h.Number));
  v.Set("FRNO", TDQStatement::SpacedRegNo(Setting("SGS_FRNO")));
  v.Set("TONO", TDQStatement::SpacedRegNo(h.BizNo));
  v.SetCells("TOC", xRegNoCells(h.BizNo));
  v.Set("FRCOMP", Setting("SGS_FRCOMP"));
  v.Set("FRNAME", Setting("SGS_FRNAME"));
  v.Set("TOCOMP", h.Company);
  v.Set("TONAME", h.Representative);
  for (const auto& [key, name] : {std::pair<const char*, QString>{"FR", xTrim(Setting("SGS_FRCOMP"))},
                                  std::pair<const char*, QString>{"TO", xTrim(h.Company)}}) {
    // A company name wider than 14 columns raises the LONG flag and is also given in two parts,
    // FRCOMPA and FRCOMPB for the supplier. The whole name stays under FRCOMP.
    const xSplitResult split = xSplitWidth(name, 1, 14);
    const QString k = QString::fromLatin1(key);
    v.SetFlag(k + "LONG", xStrLength(name) > 14);
    v.Set(k + "COMPA", split.part);
    v.Set(k + "COMPB", split.rest);
  }
  v.Set("FRADDR1", Setting("SGS_FRADDR1"));
  v.Set("FRADDR2", Setting("SGS_FRADDR2"));
  v.SetFlag("FR2", !xIsBlank(Setting("SGS_FRADDR2")));
  v.Set("TOADDR1", h.Address1);
  v.Set("TOADDR2", h.Address2);
  v.SetFlag("TO2", !xIsBlank(h.Address2));
  const QString texts[4] = {Setting("SGS_FRUP"), Setting("SGS_FRJONG"), h.BizType, h.BizItem};
  const char* keys[4] = {"FRUP", "FRJONG", "TOUP", "TOJONG"};
  for (int i = 0; i < 4; ++i) {
    const QString k = QString::fromLatin1(keys[i]);
    // Form "1" breaks these texts after 16 columns and puts the rest under the same key with a
    // "+", such as "FRUP+".
    if (m_form == QLatin1String("1")) {
      const xSplitResult split = xSplitWidth(texts[i], 1, 16);
      v.Set(k, xFormSize9(split.part));
      v.Set(k + "+", xFormSize9(split.rest));
    } else {
      v.Set(k, texts[i]);
    }
  }
  v.Set("DATE", h.Date);
  // The parts are cut by position, so the date must have the shape 2026-03-05: this gives "2026",
  // "26", "03" and "05".
  v.Set("YEAR", h.Date.left(4));
  v.Set("YY", h.Date.mid(2, 2));
  v.Set("MONTH", h.Date.mid(5, 2));
  v.Set("DAY", h.Date.mid(8, 2));
  // The supply has 10 digit cells on forms "1" and "2" and 11 on the others, while the VAT has 10
  // on all of them.
  const int width = own ? 10 : 11;
  const TDigitCells supply = xDigitCells(m_lines.SupplyTotal(), width);
  const TDigitCells vat = own ? xDigitCells(m_lines.VatTotal(), 10, 2) : xDigitCells(m_lines.VatTotal(), 10);
  v.Set("BLANKS", supply.BlankCount);
  v.SetCells("SUP", supply.Cells);
  v.SetCells("VAT", vat.Cells);
  // Form "3" shows its total cells even when they are zero; the other forms follow the zero rule.
  // The VAT cells also need VAT to be shown.
  const bool cells = form3 || !m_lines.HideZeroTotals();
  v.SetFlag("CELLS", cells);
  v.SetFlag("CELLSVAT", cells && vatOn);
  v.SetFlag("BOTTOM", cells);
  v.SetAmount("GRAND", m_lines.GrandTotal());
  v.Set("ISSUE", h.Issue);
  // An issue text that is neither "영수" nor "청구" leaves both marks blank.
  v.Set("PAID", xTrim(h.Issue) == QStringLiteral("영수") ? QStringLiteral("○") : QStringLiteral("  "));
  v.Set("CLAIM", xTrim(h.Issue) == QStringLiteral("청구") ? QStringLiteral("○") : QStringLiteral("  "));
  v.Set("SLINE", On("SGS_SLINEOK") ? Setting("SGS_SLINE") : QString());

  // The rows.
  rows.clear();
  for (const TTaxLine& l : m_lines.InvoiceRows(4)) {
    TFormValues r;
    // A marker row carries only its text, so none of the line values or flags are set for it.
    if (l.Marker) {
      r.SetFlag("MARK", true);
      r.Set("MTEXT", l.Item);
      rows.push_back(r);
      continue;
    }
    r.SetFlag("ROW", true);
    r.Set("M", l.Month);
    r.Set("D", l.Day);
    r.Set("DOT", QStringLiteral("."));
    QString item = xTrim(l.Item);
    // With SGS_DANOK on, forms "1" and "2" print the size behind the item, so "A" with size "B"
    // becomes "A B".
    if (own && On("SGS_DANOK") && !xIsBlank(l.Spec)) item += QLatin1Char(' ') + xTrim(l.Spec);
    r.Set("ITEM", own ? item : xTrim(l.Item));
    r.Set("SPEC", l.Spec);
    r.SetFlag("SPEC26", !On("SGS_DANOK"));
    r.SetFlag("SPEC31", On("SGS_DANOK"));
    r.Set("UNIT", l.Unit);
    r.SetAmount("QTY", l.Quantity);
    r.SetAmount("PRICE", l.Price);
    r.SetAmount("SUPPLY", l.Supply);
    r.SetAmount("VAT", l.Vat);
    // Forms "1" and "2" print a row's cells only for an item or size, and
    // quantity and price only without SGS_NODANS; forms "3" and "4" print
    // every row and ignore SGS_NODANS.
    const bool show = !own || !l.Blank();
    const bool unitPrices = own ? !m_lines.NoUnitPrices() : true;
    r.SetFlag("SHOW", show);
    // Three conditions must hold together: the row shows, unit prices are wanted, and the zero
    // rule lets this value through. Price is tested separately, so one can print without the
    // other.
    r.SetFlag("QTY", show && unitPrices && m_lines.ShowQuantityOrPrice(l, l.Quantity));
    r.SetFlag("PRICE", show && unitPrices && m_lines.ShowQuantityOrPrice(l, l.Price));
    r.SetFlag("AMT", show && m_lines.ShowAmounts(l));
    r.SetFlag("RVAT", show && m_lines.ShowVat(l));
    rows.push_back(r);
  }
}

void TKVPrt3S::PrintRecord() {
  // The preview shows the sheet, each value where it prints.
  Job().Preview.DrawPages = true;
  const TTaxFormLayout* form = xTaxInvoiceForm(m_form);
  // Form "5" is printed by the A4 layout; other values print no values.
  if (!form) return;
  TFormValues head;
  std::vector<TFormValues> rows;
  PrepareValues(head, rows);
  xPlaceForm(Job(), *form, head, rows);
}
