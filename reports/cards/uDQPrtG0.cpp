/*
 * Prints the statement of the order at which DayTable stands. Both reports fill m_st and m_guest
 * through ComputeStatement first and only then print: TDQPrtG0 sets the values at measured columns
 * of a pre-printed form, twice per order, while TDQPrtG1 replaces the tokens of a form text.
 * BeforeRun has to come first, since it puts the supplier into Settings and opens the tables the
 * lookups search; AfterRun closes them again.
 */
#include "cards/uDQPrtG0.h"

#include "orderlib/xShopSupplier.h"
#include "print/xPrtOn.h"
#include "tables/uLibDQ.h"
#include "settings/xSettings.h"
#include "text/xText.h"
#include "text/xYesNo.h"

namespace {

TDQPrtSpec g0Spec(const QString& form) {
  TDQPrtSpec s;
  s.FormName = form;
  s.FormRunner = true;
  s.CPI = QStringLiteral("12");
  s.LPI = 8;
  s.FontSize = 9;
  return s;
}

TDQPrtSpec g1Spec() {
  TDQPrtSpec s;
  s.File = QStringLiteral("DQPRT#G1.txt");
  s.Lines = 60;
  s.FormName = QStringLiteral("DQPRT#G1");
  s.FormRunner = true;
  s.CPI = QStringLiteral("12");
  s.LPI = 8;
  s.FontSize = 8;
  s.Landscape = true;
  return s;
}

// The positions of one pre-printed form.
struct TFormLayout {
  int date[3];     // year, month, day
  // Despite its name it also shifts the registration numbers and the names.
  double dateOff;  // added to X
  // The supplier's column comes first, then the partner's.
  int reg[2];
  int names[4];  // FRCOMP, FRNAME, EJDOC03, EJDOC04
  int addr[2];   // supplier, partner
  // addrTwo applies when the address block is printed on two lines, addrOne when a single line is
  // enough.
  double addrTwo, addrOne;
  int kindStep;
  int kinds[4];  // FRUP, FRJONG, EJDOC07, EJDOC09
  double kindOff;
  // Grows with the row number: on kG0 row 1 is shifted by 0.48 and row 10 by 4.8, on top of the
  // copy's own x and a fixed 0.3.
  double rowStep;
  int rowCols[6];  // name, code, quantity, price, amount, VAT
  // Masks for the last four of rowCols: quantity, price, amount and VAT.
  const char* rowMasks[4];
  int sumStep;
  int sums[3];
  double sumOff;
};

// The values are matched to the members by position alone, so a new member of TFormLayout needs
// its value at the same place in kG0 and kG4.
const TFormLayout kG0{{4, 12, 19},
                      0.0,
                      {18, 58},
                      {14, 32, 53, 71},
                      {14, 53},
                      0.5,
                      0.0,
                      2,
                      {14, 28, 53, 67},
                      0.0,
                      0.48,
                      {4, 26, 37, 44, 58, 70},
                      {"99,999", "99,999,999", "99,999,999,999", "9,999,999,999"},
                      9,
                      {10, 29, 50},
                      0.0};
// kindStep and sumStep add up to 11 here as on kG0 (3 + 8 against 2 + 9), so the sums stand
// equally many lines below the address block on both forms.
const TFormLayout kG4{{6, 14, 21},
                      -0.1,
                      {18, 58},
                      {16, 34, 55, 73},
                      {16, 55},
                      0.7,
                      0.1,
                      3,
                      {16, 30, 55, 69},
                      -0.4,
                      0.46,
                      {6, 28, 38, 46, 62, 72},
                      {"999,999", "99,999,999", "9,999,999,999", "9,999,999,999"},
                      8,
                      {12, 31, 52},
                      -0.4};

// One character per statement row, used as the end of its tokens: row 9 is '9', row 10 is 'A'. It
// has to hold at least TDQStatement::kLines characters.
const char kSlots[] = "123456789ABCDEF";

}  // namespace

// ---- both -------------------------------------------------------------------------

void TDQPrtStatementBase::ComputeStatement() {
  // Emptied first, as m_st is a member and would carry the rows of the order before.
  m_st.Clear();
  const QString customer = xDQAsRead(*DayTable, "DQD01");
  m_guest = xDQGuestOf(m_guests, customer);
  m_st.FillFromOrder(*DayTable, StatementDate, Setting("SGS_PERMODE"));
  // Without a customer record there is no balance to start from, so the receivable counts as 0.
  const qint64 owed = m_guest.Found ? xReceivableBeforeSale(m_bills, *DayTable, StatementDate, m_guest.DQM18) : 0;
  m_st.Finish(Setting("SGS_GMISMODE"), owed);
}

void TDQPrtStatementBase::OpenBooks() {
  OpenDQMTable(xServerPath(), m_guests, false);
  m_guests.setOrderByName(QStringLiteral("KVM05"));
  OpenDQSTable(xServerPath(), m_bills, false);
  // xReceivableBeforeSale seeks with a key that begins with the customer number, and needs this
  // order for it.
  m_bills.setOrderByName(QStringLiteral("DQS01"));
}

void TDQPrtStatementBase::CloseBooks() {
  m_bills.close();
  m_guests.close();
}

// Gives the balance as it was without this order, by taking off DQS05 of the order's own bill.
// With a balance of 50,000 and a bill of 20,000 the result is 30,000; when no matching bill is
// found the balance comes back unchanged.
qint64 xReceivableBeforeSale(xDataSet& bills, const xDataSet& day, const QString& date, qint64 balance) {
  const QString customer = xDQAsRead(day, "DQD01");
  if (!bills.active() || xIsBlank(customer)) return balance;
  // The key has fixed widths: customer 12 becomes eight blanks and "12", then the date follows,
  // then DQD04 filled with blanks on the right to 5.
  const QString key = xPadLeft(xTrim(customer), 10) + date + xPadRight(day.fieldText(QStringLiteral("DQD04")), 5);
  if (!bills.seek(key) || bills.table().eof() || bills.table().deleted()) return balance;
  // A successful seek is not taken as proof of an exact hit: the three key fields are compared
  // again, so that another order's bill is not subtracted.
  if (xTrim(xDQAsRead(bills, "DQS01")) != xTrim(customer) || xDQAsRead(bills, "DQS02") != date ||
      xTrim(xDQAsRead(bills, "DQS03")) != xTrim(day.fieldText(QStringLiteral("DQD04"))))
    return balance;
  return balance - xDQNum(bills, "DQS05");
}

// Looks up the partner's details by customer number. On a miss each text stays as TDQPartner
// starts it, and the caller prints that without asking whether a record was found.
TDQPartner xDQPartnerOf(xDataSet& ejdoc, const QString& customerNo) {
  TDQPartner p;
  if (!ejdoc.active() || xIsBlank(customerNo)) return p;
  const QString key = xPadLeft(xTrim(customerNo), 10) + QLatin1Char('M');
  if (!ejdoc.seek(key) || ejdoc.table().eof() || ejdoc.table().deleted()) return p;
  // Compared untrimmed, so EJDOC01 has to read back with its leading blanks, 10 wide, for the
  // record to be accepted.
  if (xDQAsRead(ejdoc, "EJDOC01") + xDQAsRead(ejdoc, "EJDOC35") != key) return p;
  p.Company = xDQAsRead(ejdoc, "EJDOC03");
  p.Owner = xDQAsRead(ejdoc, "EJDOC04");
  p.Addr1 = xDQAsRead(ejdoc, "EJDOC05");
  p.Addr2 = xDQAsRead(ejdoc, "EJDOC06");
  p.Kind = xDQAsRead(ejdoc, "EJDOC07");
  p.Item = xDQAsRead(ejdoc, "EJDOC09");
  p.RegNo = xDQAsRead(ejdoc, "EJDOC12");
  return p;
}

// ---- TDQPrtG0 -----------------------------------------------------------------------

TDQPrtG0::TDQPrtG0(const QString& formName)
    : TDQPrtStatementBase(g0Spec(formName)),
      m_g4(formName.compare(QLatin1String("DQPRT#G4.TXT"), Qt::CaseInsensitive) == 0) {}

// Replaces Settings as a whole, so it has to run before anything reads the supplier's SGS_ values
// from there.
void TDQPrtStatementBase::TakeShopSupplier() { Settings = xShopSupplier(Settings); }

void TDQPrtG0::BeforeRun() {
  TakeShopSupplier();
  OpenEJDOC(xServerPath(), m_ejdoc, false);
  // xDQPartnerOf seeks by number plus 'M' and depends on this order.
  m_ejdoc.setOrderByName(QStringLiteral("EJDOC01"));
  OpenBooks();
}

void TDQPrtG0::AfterRun() {
  m_ejdoc.close();
  CloseBooks();
}

void TDQPrtG0::PrintOrderStatement() {
  if (!DayTable || !DayTable->active() || DayTable->table().eof()) return;
  ComputeStatement();
  // Looked up once per order, before the copies, which both read m_partner and m_st.
  m_partner = xDQPartnerOf(m_ejdoc, xDQAsRead(*DayTable, "DQD01"));
  if (m_g4) {
    printCopy(2, -0.4);
    printCopy(5, 0.1);
  } else {
    printCopy(2, -0.2);
    printCopy(7, 0.0);
  }
}

// Prints one copy, starting baseStep lines below the line where the job stands at that moment; x
// is an offset added to nearly all positions to fit the paper.
void TDQPrtG0::printCopy(int baseStep, double x) {
  const TFormLayout& f = m_g4 ? kG4 : kG0;
  TxPrtOn& job = Job();
  int line = job.GetLine();
  // Holds line by reference, so each call prints at the value line has by then; the steps between
  // the calls must stay in their order.
  const auto at = [&](int col, const QString& text, double off, double colOff = 0) {
    job.PrintScaled(line, col, text, off, colOff);
  };
  line += baseStep;
  at(74, QString(), x);
  line += 2;
  // Cut by position, with one separator between the parts: 2024-03-05 gives 2024, 03 and 05.
  const QString d = StatementDate;
  at(f.date[0], d.left(4), x + f.dateOff);
  at(f.date[1], d.mid(5, 2), x + f.dateOff);
  at(f.date[2], d.mid(8, 2), x + f.dateOff);
  line += 2;
  at(f.reg[0], TDQStatement::SpacedRegNo(Setting("SGS_FRNO")), x + f.dateOff);
  at(f.reg[1], TDQStatement::SpacedRegNo(m_partner.RegNo), x + f.dateOff);
  line += 2;
  at(f.names[0], Setting("SGS_FRCOMP"), x + f.dateOff);
  at(f.names[1], Setting("SGS_FRNAME"), x + f.dateOff);
  at(f.names[2], m_partner.Company, x + f.dateOff);
  at(f.names[3], m_partner.Owner, x + f.dateOff);
  // The address block: two lines when either side has a second line.
  const QString a1 = Setting("SGS_FRADDR1"), a2 = Setting("SGS_FRADDR2");
  // Both branches below move down two lines, so the blocks that follow land in the same place
  // whichever is taken.
  const bool hasA2 = !xIsBlank(a2), hasB2 = !xIsBlank(m_partner.Addr2);
  const double two = x + f.addrTwo;
  if (hasA2 || hasB2) {
    line += 1;
    at(f.addr[0], a1, two);
    // Inside this branch the test comes down to hasB2: when only the supplier has a second line,
    // the partner's side stays empty here.
    if (hasB2 || !hasA2) at(f.addr[1], m_partner.Addr1, two);
    line += 1;
    if (hasA2) at(f.addr[0], a2, two);
    // A2 only: B1 moves to the second line.
    at(f.addr[1], hasB2 ? m_partner.Addr2 : m_partner.Addr1, two);
  } else {
    line += 2;
    at(f.addr[0], a1, x + f.addrOne);
    at(f.addr[1], m_partner.Addr1, x + f.addrOne);
  }
  line += f.kindStep;
  at(f.kinds[0], Setting("SGS_FRUP"), x + f.kindOff);
  at(f.kinds[1], Setting("SGS_FRJONG"), x + f.kindOff);
  at(f.kinds[2], m_partner.Kind, x + f.kindOff);
  at(f.kinds[3], m_partner.Item, x + f.kindOff);
  line += 2;
  at(0, QString(), 0);
  const bool dated = xYes(Setting("SGS_GDATE"));
  for (int k = 1; k <= TDQStatement::kLines; ++k) {
    line += 1;
    at(0, QString(), x);
    const TLSTRec& r = m_st.Lines[static_cast<size_t>(k - 1)];
    // The line has already been advanced, so an empty row still takes up its space and later rows
    // keep their places on the form.
    if (r.Empty()) continue;
    const double off = k * f.rowStep + x + 0.3;
    // With dates on, the date, name and code go into the name column as one text and the code
    // column is not used.
    if (dated) {
      at(f.rowCols[0],
         r.Month + QLatin1Char('.') + r.Day + QLatin1Char(' ') + xTrim(r.Name) + QLatin1Char(' ') + xTrim(r.Code), off);
    } else {
      at(f.rowCols[0], r.Name, off);
      at(f.rowCols[1], r.Code, off);
    }
    // A difference row has no quantity or price of its own to show, only amount and VAT.
    if (!r.Difference) {
      at(f.rowCols[2], xDQMask(r.Quantity, QLatin1String(f.rowMasks[0])), off);
      at(f.rowCols[3], xDQMask(r.Price, QLatin1String(f.rowMasks[1])), off);
    }
    at(f.rowCols[4], xDQMask(r.Amount, QLatin1String(f.rowMasks[2])), off);
    at(f.rowCols[5], xDQMask(r.Vat, QLatin1String(f.rowMasks[3])), off);
  }
  const QString sumMask = QStringLiteral("99,999,999,999");
  line += f.sumStep;
  at(f.sums[0], xDQMask(m_st.SupplySum, sumMask), x + f.sumOff);
  at(f.sums[1], xDQMask(m_st.VatSum, sumMask), x + f.sumOff);
  // The statement's total is what its rows add up to; a receivable counted
  // in the balance stands on a line of its own below, on both forms.
  at(f.sums[2], xDQMask(m_st.SupplySum + m_st.VatSum, sumMask), x + f.sumOff);
  line += 2;
  at(0, QString(), x);
  const QString mis = Setting("SGS_GMISMODE");
  const double misOff = x + f.sumOff;
  // Mode 1 prints the earlier receivable and the balance, mode 2 the receivable alone; with other
  // values neither is printed, though the line still counts.
  if (mis == QLatin1String("1") || mis == QLatin1String("2")) {
    at(5, QStringLiteral("이전미수"), misOff, 0.4);
    at(12, xDQMask(m_st.Receivable, sumMask), misOff);
    if (mis == QLatin1String("1")) {
      at(24, QStringLiteral("결제잔액"), misOff, 0.2);
      at(31, xDQMask(m_st.GrandTotal, sumMask), misOff);
    }
  }
  line += 1;
  at(4, xYes(Setting("SGS_GLINEOK")) ? Setting("SGS_GLINE") : QString(), x);
}

// ---- TDQPrtG1 -----------------------------------------------------------------------

TDQPrtG1::TDQPrtG1() : TDQPrtStatementBase(g1Spec()) {}

// No partner table is opened for this report: the customer's name comes from m_guest, which
// ComputeStatement fills.
void TDQPrtG1::BeforeRun() {
  TakeShopSupplier();
  OpenBooks();
}

void TDQPrtG1::AfterRun() { CloseBooks(); }

void TDQPrtG1::PrintOrderStatement() {
  if (!DayTable || !DayTable->active() || DayTable->table().eof()) return;
  ComputeStatement();
  PrintPage();
}

// Builds the token list for the whole page. The order of the entries matters where one token
// begins another, so new ones have to be checked against the row tokens, which are a letter and a
// slot character.
TFillList xStatementFill(const TDQStatement& st, const TSGSet& s, const QString& date, const QString& name) {
  TFillList f;
  auto add = [&f](const QString& token, const QString& value) { f.push_back({token, value, QString()}); };
  auto setting = [&s](const char* key) { return s.value(QString::fromLatin1(key)); };
  // The head's total is the statement's own, what its rows add up to; the
  // receivable and the balance it makes stand at the foot (".ST1" ...).
  const qint64 own = st.SupplySum + st.VatSum;
  // The mask pads on the left, so the text is trimmed to bring the sign next to the first digit;
  // only mode 1 uses this value.
  const QString balance = QStringLiteral("￦") + xTrim(xDQMask(st.GrandTotal, QStringLiteral("999,999,999")));
  add(QStringLiteral(".PYYYY"), QLatin1Char(' ') + date.left(4));
  add(QStringLiteral(".PMM"), QStringLiteral("  ") + date.mid(5, 2));
  add(QStringLiteral(".PDD"), QStringLiteral("  ") + date.mid(8, 2));
  add(QStringLiteral(".NAME"), name);
  add(QStringLiteral(".SUMMONEY"), QStringLiteral("￦") + xTrim(xDQMask(own, QStringLiteral("999,999,999"))));
  add(QStringLiteral(".xxxx"), QString());
  // Before the lines' ".H" + c placeholders (".HA" begins ".HANMONEY").
  add(QStringLiteral(".HANMONEY"), xNumberToKorean(own) + QStringLiteral(" 원정"));
  for (const char* k : {"FRNO", "FRCOMP", "FRNAME", "FRADDR1", "FRADDR2", "FRUP", "FRJONG"})
    add(QStringLiteral(".") + QLatin1String(k), setting((QByteArray("SGS_") + k).constData()));
  add(QStringLiteral(".FS"), xDQMask(st.SupplySum, QStringLiteral("9999,999,999")));
  add(QStringLiteral(".HS"), xDQMask(st.VatSum, QStringLiteral("9,999,999")));
  const QString misu = xDQMask(st.Receivable, QStringLiteral("9,999,999,999"));
  add(QStringLiteral(".SUMMISU"), misu);
  add(QStringLiteral(".PAGE"), QString());
  const QString mode = setting("SGS_GMISMODE");
  // These stay empty in modes other than 1 and 2, yet the tokens are still added below, so that
  // they are replaced by nothing instead of being printed.
  QString st1, st2, c1, c2;
  if (mode == QLatin1String("1")) {
    st1 = QStringLiteral("이전미수");
    st2 = QStringLiteral("결제금액");
    c1 = misu;
    c2 = balance;
  } else if (mode == QLatin1String("2")) {
    // The receivable moves to the second place here, and the first keeps its label with no amount.
    st1 = QStringLiteral("  입금  ");
    st2 = QStringLiteral("  잔금  ");
    c2 = misu;
  }
  add(QStringLiteral(".STCOST1"), c1);
  add(QStringLiteral(".STCOST2"), c2);
  add(QStringLiteral(".ST1"), st1);
  add(QStringLiteral(".ST2"), st2);
  // Blank rows add their tokens too, with empty values, which clears the placeholders of unused
  // rows from the form.
  for (int r = 1; r <= TDQStatement::kLines; ++r) {
    const TLSTRec& l = st.Lines[static_cast<size_t>(r - 1)];
    const QString c(QLatin1Char(kSlots[r - 1]));
    const bool blank = xIsBlank(l.Name) && xIsBlank(l.Code);
    add(QStringLiteral(".B") + c, blank ? QString() : l.Month + l.Day);
    add(QStringLiteral(".C") + c, xCopyBytes(l.Name, 1, 19));
    add(QStringLiteral(".D") + c, xCopyBytes(l.Code, 1, 16));
    // True where quantity and price are to be left out; a difference row still gets its amount and
    // VAT.
    const bool figuresOnly = blank || l.Difference;
    add(QStringLiteral(".E") + c, figuresOnly ? QString() : xDQMask(l.Quantity, QStringLiteral("99,999")));
    // The letters do not follow the order of the columns on the pre-printed form: .F takes the
    // amount and .G the price.
    add(QStringLiteral(".F") + c, blank ? QString() : xDQMask(l.Amount, QStringLiteral("9999,999,999")));
    add(QStringLiteral(".G") + c, figuresOnly ? QString() : xDQMask(l.Price, QStringLiteral("99,999,999")));
    add(QStringLiteral(".H") + c, blank ? QString() : xDQMask(l.Vat, QStringLiteral("9,999,999")));
  }
  return f;
}

void TDQPrtG1::PrintPage() {
  const TFillList fill = xStatementFill(m_st, Settings, StatementDate, m_guest.Found ? m_guest.KVM01 : QString());
  // 60 is the line count set in g1Spec. A form may be shorter: the line holding .EOF ends it and
  // is not printed itself.
  for (int r = 1; r <= 60; ++r) {
    if (Line(r).contains(QLatin1String(".EOF"), Qt::CaseInsensitive)) break;
    PrintAt(r, r, fill);
  }
}
