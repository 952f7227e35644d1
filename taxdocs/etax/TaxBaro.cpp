/*
 * Turns one stored tax document into the invoice that the web service receives and into the CP949
 * text statement attached to it. Control runs through a shared TTaxBaro: ReadTaxBaro fills its
 * head, then LoadBaroLines uses that document number, date and head amounts to fill the line slots
 * and the sums. Only after both steps can the two invoice builders or WriteBaroStatement give a
 * full result, as they read nothing but this record, the account and the print settings. Detail
 * lines sit in slots 1 to LineCount, and a one-line summary of the same document sits in
 * kBaroSummarySlot. Nothing here calls the service.
 */
#include "etax/TaxBaro.h"

#include <QDir>
#include <algorithm>
#include <QSaveFile>
#include <cmath>

#include "forms/TaxDocLines.h"
#include "print/xPrintForm.h"
#include "settings/xSettings.h"
#include "tables/uLibKV.h"
#include "tax/uKVTaxRecords.h"
#include "text/xCodePage.h"
#include "text/xMaskWide.h"
#include "text/xText.h"

namespace {

QString field(xDataSet& ds, const char* name) { return ds.fieldText(QString::fromLatin1(name)); }

// Rounds to whole won, halves away from zero: 10.5 becomes 11 and -10.5 becomes -11.
qint64 amount(xDataSet& ds, const char* name) {
  return qint64(std::llround(ds.table().number(std::string_view(name))));
}

// The match is exact, case included. Testing a key for "N" is therefore not the opposite of
// testing it for "Y": a blank or any other value fails both.
bool flag(const TSGSet& s, const char* key, const char* value) {
  return s.value(QString::fromLatin1(key)) == QLatin1String(value);
}

// "YYYY.MM.DD" as "YYYYMMDD".
QString compactDate(const QString& date) { return QString(date).remove(QLatin1Char('.')).trimmed(); }

// Keeps the digits in their order and drops everything else: "123-45-67890" gives "1234567890",
// and a text without digits gives an empty one.
QString digitsOf(const QString& text) {
  QString out;
  for (const QChar c : text)
    if (c.isDigit()) out += c;
  return out;
}

QString num(qint64 v) { return QString::number(v); }

// Slot n of the seven line columns from a line read, dated `date`.
void putSlot(TTaxBaro& d, int n, const TTaxLine& l, const QString& date) {
  // The slot number is not checked here, so the caller keeps it within the arrays. The date has to
  // arrive compacted, because the statement later cuts month and day out of it by position.
  d.LineDate[n] = date;
  d.LineItem[n] = l.Item.trimmed();
  d.LineSpec[n] = l.Spec.trimmed();
  d.LineQty[n] = l.Quantity;
  d.LinePrice[n] = l.Price;
  d.LineSupply[n] = l.Supply;
  d.LineTax[n] = l.Vat;
}

// Builds one invoice item from a filled slot. A member that is not assigned stays unset and is
// left out of the request, which differs from sending it as zero or as empty text.
TaxInvoiceTradeLineItem itemOf(const TTaxBaro& d, int slot, const TSGSet& s, bool update) {
  TaxInvoiceTradeLineItem item;
  const QString& name = d.LineItem[slot];
  const QString& spec = d.LineSpec[slot];
  item.PurchaseExpiry = d.LineDate[slot];
  // With SGS_DANOK at "Y", item "A" and spec "B" go out as the single name "A,B" and Information
  // stays unset. Otherwise Information is set even when the spec is empty.
  if (flag(s, "SGS_DANOK", "Y")) {
    item.Name = spec.isEmpty() ? name : name + QLatin1Char(',') + spec;
  } else {
    item.Name = name;
    item.Information = spec;
  }
  const qint64 qty = d.LineQty[slot], price = d.LinePrice[slot];
  const qint64 supply = d.LineSupply[slot], tax = d.LineTax[slot];
  // An update sends what the form shows: a hidden quantity, price or
  // amount is left out rather than sent as a value.
  auto shown = [&](qint64 value) {
    // Three settings can each hide a value: SGS_ZEROHIDE "Y" hides a zero, SGS_DETOK "N" hides it
    // for a name containing " 외", and SGS_NODANS "Y" hides it in every case. Quantity and price
    // are tested separately, so one can be sent without the other.
    return (!flag(s, "SGS_ZEROHIDE", "Y") || value != 0) &&
           (!flag(s, "SGS_DETOK", "N") || !name.contains(QStringLiteral(" 외"))) && !flag(s, "SGS_NODANS", "Y");
  };
  if (!update || shown(qty)) item.ChargeableUnit = num(qty);
  if (!update || shown(price)) item.UnitPrice = num(price);
  // Supply and tax are sent or left out as a pair. They are dropped only in an update with
  // SGS_ZEROBUGA at "Y" and both at zero; supply 0 with tax 10 still sends both.
  if (!update || !flag(s, "SGS_ZEROBUGA", "Y") || supply != 0 || tax != 0) {
    item.Amount = num(supply);
    item.Tax = num(tax);
  }
  return item;
}

// Shared by registration and update. The update flag matters only inside itemOf, so the head, both
// parties and the totals are built the same way for either call.
TaxInvoice buildInvoice(const TTaxBaro& d, const ETaxSettings& e, const TSGSet& s, const QString& key, bool update) {
  TaxInvoice inv;
  inv.IssueDirection = 1;
  inv.TaxInvoiceType = 1;
  inv.TaxType = 1;
  inv.TaxCalcType = 1;
  // Anything other than "영수", a blank kind included, ends up as 2.
  inv.PurposeType = d.IssueKind.trimmed() == QStringLiteral("영수") ? 1 : 2;

  QString remark;
  if (e.remarkEtc1()) remark = d.Etc1.trimmed();
  // With the first remark switched off or empty, the text begins with the joining blank; the trim
  // below removes it.
  if (e.remarkEtc2()) remark = remark + QLatin1Char(' ') + d.Etc2.trimmed();
  inv.Remark1 = remark.trimmed();

  // These hold an empty text rather than nullopt, so they count as set and travel as empty
  // elements.
  inv.Kwon = QString();
  inv.Ho = QString();
  inv.SerialNum = d.DocNo;
  inv.AmountTotal = num(d.SumSupply);
  inv.TaxTotal = num(d.SumTax);
  inv.TotalAmount = num(d.SumTotal);

  // All four start as empty texts and at most one then receives the grand total. A payment kind
  // that matches none of the names leaves all four empty.
  inv.Cash = QString();
  inv.ChkBill = QString();
  inv.Note = QString();
  inv.Credit = QString();
  const QString pay = d.PayKind.trimmed();
  if (pay == QStringLiteral("현금"))
    inv.Cash = num(d.SumTotal);
  else if (pay == QStringLiteral("수표"))
    inv.ChkBill = num(d.SumTotal);
  else if (pay == QStringLiteral("어음"))
    inv.Note = num(d.SumTotal);
  else if (pay == QStringLiteral("외상"))
    inv.Credit = num(d.SumTotal);

  inv.WriteDate = compactDate(d.IssueDate);

  InvoiceParty supplier;
  supplier.ContactID = e.ID;
  supplier.CorpNum = digitsOf(e.NO);
  // The management key travels only in the supplier party; the buyer's MgtNum stays unset.
  supplier.MgtNum = key.trimmed();
  supplier.CorpName = e.COMP;
  supplier.CEOName = e.NAME;
  supplier.Addr = e.ADDR1 + QLatin1Char(' ') + e.ADDR2;
  supplier.BizClass = e.JONG;
  supplier.BizType = e.UP;
  supplier.ContactName = e.CONTACT;
  supplier.TEL = e.TEL1;
  supplier.HP = e.MOBILE;
  supplier.Email = e.EMAIL;
  inv.InvoicerParty = supplier;

  InvoiceParty buyer;
  // Only hyphens and outer blanks are removed here, unlike the supplier's number, which is reduced
  // to its digits. Letters in a buyer number are therefore kept.
  buyer.CorpNum = QString(d.BuyerNo).remove(QLatin1Char('-')).trimmed();
  buyer.CorpName = d.BuyerComp.trimmed();
  buyer.CEOName = d.BuyerCeo.trimmed();
  buyer.Addr = (d.BuyerAddr1.trimmed() + QLatin1Char(' ') + d.BuyerAddr2.trimmed()).trimmed();
  buyer.BizClass = d.BuyerJong.trimmed();
  buyer.BizType = d.BuyerUp.trimmed();
  buyer.ContactName = d.BuyerContact.trimmed();
  buyer.HP = d.BuyerMobile.trimmed();
  buyer.Email = d.BuyerEmail.trimmed();
  inv.InvoiceeParty = buyer;

  ArrayOfTaxInvoiceTradeLineItem items;
  // Only an exact "Y" sends the detail lines, and a document with LineCount 0 then gets an empty
  // list. Any other value sends the summary slot as the single item, while the totals above still
  // come from the detail lines.
  if (flag(s, "SGS_DETOK", "Y")) {
    for (int slot = 1; slot <= d.LineCount; ++slot) items.push_back(itemOf(d, slot, s, update));
  } else {
    items.push_back(itemOf(d, kBaroSummarySlot, s, update));
  }
  inv.TaxInvoiceTradeLineItems = items;
  return inv;
}

}  // namespace

// Fills the head only; the line slots, LineCount and the three sums wait for LoadBaroLines. Texts
// other than the stored key keep their blanks, so code that uses them trims where it matters.
TTaxBaro ReadTaxBaro(xDataSet& h) {
  TTaxBaro d;
  d.DocNo = field(h, "KVTAX01");
  d.BuyerComp = field(h, "KVTAX05");
  d.BuyerCeo = field(h, "KVTAX06");
  d.BuyerAddr1 = field(h, "KVTAX07");
  d.BuyerAddr2 = field(h, "KVTAX08");
  d.BuyerUp = field(h, "KVTAX09");
  d.BuyerJong = field(h, "KVTAX10");
  d.BuyerNo = field(h, "KVTAX04");
  d.BuyerContact = field(h, "KVTAX24");
  d.BuyerMobile = field(h, "KVTAX25");
  d.BuyerEmail = field(h, "KVTAX26");
  d.IssueKind = field(h, "KVTAX21");
  d.IssueDate = field(h, "KVTAX02");
  d.PayKind = field(h, "KVTAX23");
  d.SendState = field(h, "KVTAX29");
  d.Etc1 = field(h, "KVTAX19");
  d.Etc2 = field(h, "KVTAX20");
  d.StoredKey = field(h, "KVTAX28").trimmed();
  d.HeadSupply = amount(h, "KVTAX13");
  d.HeadTax = amount(h, "KVTAX14");
  return d;
}

// Needs DocNo, IssueDate, HeadSupply and HeadTax already set by ReadTaxBaro. Clearing every column
// first keeps a reused record from showing lines of an earlier, longer document.
void LoadBaroLines(TTaxBaro& d, xDataSet& kvtaxb, const TSGSet& settings) {
  d.LineDate = {};
  d.LineItem = {};
  d.LineSpec = {};
  d.LineQty = {};
  d.LinePrice = {};
  d.LineSupply = {};
  d.LineTax = {};
  const QString date = compactDate(d.IssueDate);

  TaxDocLines detail(settings);
  detail.ReadDetail(kvtaxb, d.DocNo);
  int slot = 0;
  // The pre-increment puts the first line read in slot 1, matching the loops that run from 1 to
  // LineCount.
  for (const TTaxLine& l : detail.Lines()) putSlot(d, ++slot, l, date);
  d.LineCount = detail.Count();
  d.SumSupply = detail.SupplyTotal();
  d.SumTax = detail.VatTotal();
  d.SumTotal = detail.GrandTotal();

  // The summary goes through its own reader, so it changes neither LineCount nor the sums taken
  // from the detail. Taking front() relies on ReadSummary leaving at least one line.
  TaxDocLines summary(settings);
  summary.ReadSummary(kvtaxb, d.DocNo, d.IssueDate, d.HeadSupply, d.HeadTax);
  putSlot(d, kBaroSummarySlot, summary.Lines().front(), date);
}

// For a registration each item carries quantity, price, supply and tax, zeros included, whatever
// the hiding settings say.
TaxInvoice BuildRegistInvoice(const TTaxBaro& doc, const ETaxSettings& etax, const TSGSet& settings,
                              const QString& mgtKey) {
  return buildInvoice(doc, etax, settings, mgtKey, false);
}

// For an update the hiding settings apply, so some item values may be unset. The stored key
// becomes the supplier's MgtNum.
TaxInvoice BuildUpdateInvoice(const TTaxBaro& doc, const ETaxSettings& etax, const TSGSet& settings,
                              const QString& storedKey) {
  return buildInvoice(doc, etax, settings, storedKey, true);
}

// ---- the statement attachment ------------------------------------------------------

namespace {

// The same limit governs counting rows, widening columns and writing the file, so the three steps
// look at the same template lines.
constexpr int kStatementTemplateLines = 60;
// Row capacity assumed when the template carries no supply token at all.
constexpr int kStatementListedLines = 17;

void add(TFillList& fill, const char* token, const QString& value) {
  fill.append({QString::fromLatin1(token), value, QString()});
}

// The line rows a template holds: the highest row n whose supply token
// (".F" and the row's key) it carries.
int statementRowsOf(const QStringList& templateLines) {
  // The result is the highest row found, not a count: tokens for rows 1, 2 and 5 give 5. A line
  // with ".EOF" ends the search for that row, so tokens below it do not count.
  int rows = 0;
  for (int n = 1; n <= kTaxLines; ++n) {
    const QString token = QStringLiteral(".F") + xTaxLineKey(n);
    for (int i = 0; i < kStatementTemplateLines && i < templateLines.size(); ++i) {
      const QString& line = templateLines.at(i);
      if (line.contains(QLatin1String(".EOF"))) break;
      if (line.contains(token)) {
        rows = n;
        break;
      }
    }
  }
  return rows;
}

// Pairs each template token with its printed text. The rows argument decides how many lines are
// listed singly before the rest is folded into one row.
TFillList statementTokens(const TTaxBaro& d, const TBaroSupplier& supplier, const TSGSet& s, int rows) {
  TFillList fill;
  // The supplier first, so that ".FRNAME" is filled before ".NAME" is looked for.
  const std::pair<const char*, QString> from[] = {{".FRNO", supplier.No},       {".FRCOMP", supplier.Comp},
                                                  {".FRNAME", supplier.Name},   {".FRADDR1", supplier.Addr1},
                                                  {".FRADDR2", supplier.Addr2}, {".FRUP", supplier.Up},
                                                  {".FRJONG", supplier.Jong}};
  for (const auto& [token, value] : from) fill.append({QString::fromLatin1(token), value, QString()});

  const QString date = d.IssueDate;
  // Year, month and day are cut by position from the dotted date: "2024.03.05" gives "2024", "03"
  // and "05". The compacted line dates would not fit these offsets.
  add(fill, ".PYYYY", QLatin1Char(' ') + date.mid(0, 4));
  add(fill, ".PMM", QStringLiteral("  ") + date.mid(5, 2));
  add(fill, ".PDD", QStringLiteral("  ") + date.mid(8, 2));
  add(fill, ".NAME", xSplitWidth(d.BuyerComp, 1, 23).part);
  add(fill, ".INFO", xSplitWidth(d.BuyerCeo, 1, 23).part);
  for (const char* empty : {".BURU", ".GHOME", ".GMAIL", ".SUMMISU", ".PAGE"}) add(fill, empty, QString());
  add(fill, ".GLINE", flag(s, "SGS_GLINEOK", "Y") ? s.value(QStringLiteral("SGS_GLINE")) : QString());
  add(fill, ".SUMMONEY", xFormatIntMaskWide(d.SumTotal, QStringLiteral("999,999,999")));
  add(fill, ".HANMONEY", xNumberToKorean(d.SumTotal) + QStringLiteral(" 원정"));
  add(fill, ".FS", xFormatIntMaskWide(d.SumSupply, QStringLiteral("9999,999,999")));
  add(fill, ".HS", xFormatIntMaskWide(d.SumTax, QStringLiteral("9,999,999")));

  // Every line counted in the totals above is on the paper: with more
  // lines than the template has rows, its last row holds the rest as one
  // ("... 외 n건" with their supply and tax). Rows past the lines print
  // blank, however many the template has.
  const int capacity = rows > 0 ? rows : kStatementListedLines;
  const bool folded = d.LineCount > capacity;
  const int listed = folded ? capacity - 1 : d.LineCount;
  // Runs over every possible row key, not just the listed ones, so unused row tokens receive an
  // empty text instead of staying visible on the paper.
  for (int n = 1; n <= kTaxLines; ++n) {
    const QString code = xTaxLineKey(n);
    auto line = [&](char kind, const QString& value) {
      fill.append({QStringLiteral(".") + QLatin1Char(kind) + code, value, QString()});
    };
    if (n <= listed) {
      // The compacted date "20240305" gives "0305", month and day.
      line('B', d.LineDate[n].mid(4, 4));
      line('C', d.LineItem[n]);
      line('D', d.LineSpec[n]);
      line('E', xFormatIntMaskWide(d.LineQty[n], QStringLiteral("9,999")));
      line('F', xFormatIntMaskWide(d.LineSupply[n], QStringLiteral("999,999,999")));
      line('G', xFormatIntMaskWide(d.LinePrice[n], QStringLiteral("99,999,999")));
      line('H', xFormatIntMaskWide(d.LineTax[n], QStringLiteral("9,999,999")));
    } else if (folded && n == capacity) {
      // Summing from this row's own line through the last one keeps the printed rows adding up to
      // .FS and .HS. The count in the text excludes the named line, hence LineCount - n.
      qint64 supply = 0, tax = 0;
      for (int k = n; k <= d.LineCount; ++k) {
        supply += d.LineSupply[k];
        tax += d.LineTax[k];
      }
      line('B', d.LineDate[n].mid(4, 4));
      line('C', xTrim(d.LineItem[n]) + QStringLiteral(" 외 %1건").arg(d.LineCount - n));
      for (char kind : {'D', 'E', 'G'}) line(kind, QString());
      line('F', xFormatIntMaskWide(supply, QStringLiteral("999,999,999")));
      line('H', xFormatIntMaskWide(tax, QStringLiteral("9,999,999")));
    } else {
      for (char kind : {'B', 'C', 'D', 'E', 'F', 'G', 'H'}) line(kind, QString());
    }
  }
  return fill;
}

// The byte column (CP949 width) at which character index `at` of `line` starts.
int columnOf(const QString& line, int at) { return xCP949Length(line.left(at)); }

// The character index of `line` that starts at byte column `column`; -1
// when no character starts there.
int indexAtColumn(const QString& line, int column) {
  // Walks the line adding character widths. If a two-byte character opens the line, column 1 falls
  // inside it and gives -1, while column 2 gives index 1. The column just past the last character
  // gives the line's length, so callers must check before reading there.
  int c = 0;
  for (int i = 0; i < line.size(); ++i) {
    if (c == column) return i;
    if (c > column) return -1;
    c += xCP949CharWidth(line.at(i).unicode());
  }
  return c == column ? int(line.size()) : -1;
}

// The attachment's table made as wide as its widest values: a row value
// wider than its cell (a full-width negative amount, a long rest row)
// widens that column on every line of the table (the rows, the head, the
// rules), and every value of the column fills the widened cell (amounts
// right-aligned, texts left-aligned), so the columns stay in line. A column
// whose values fit is left as the template has it.
QStringList widenedStatementTable(QStringList lines, TFillList& fill) {
  // One table column as measured on the template before anything is widened.
  struct Column {
    char kind;
    int edge, room, token;  // byte columns: the cell's right end, its width, the token's width
    bool amount;
  };
  QVector<Column> columns;
  // Row 1's token stands for its whole column: the first line that has it sets the cell's size. A
  // kind without such a token gets no entry and is never widened.
  for (const char kind : {'B', 'C', 'D', 'E', 'F', 'G', 'H'}) {
    const QString token = QStringLiteral(".") + QLatin1Char(kind) + xTaxLineKey(1);
    for (int i = 0; i < lines.size() && i < kStatementTemplateLines; ++i) {
      const QString& line = lines.at(i);
      if (line.contains(QLatin1String(".EOF"))) break;
      const int at = int(line.indexOf(token));
      if (at < 0) continue;
      // The cell is the token plus the blanks after it, up to the next other character or the
      // line's end. ".C1" followed by four blanks and "|" has room 7. Token and blanks are
      // single-byte, so counting characters also counts bytes.
      int end = at + int(token.size());
      while (end < line.size() && line.at(end) == QLatin1Char(' ')) ++end;
      columns.push_back({kind, columnOf(line, end), end - at, int(token.size()),
                         kind == 'E' || kind == 'F' || kind == 'G' || kind == 'H'});
      break;
    }
  }
  // ".F1".."FK" are rows; ".FS" and ".HS" are the totals under them.
  auto isRowToken = [](const QString& token, char kind) {
    // The length test keeps out longer tokens such as ".FRNO", and the key test keeps the totals
    // from being padded like row values.
    if (token.size() != 3 || token.at(0) != QLatin1Char('.') || token.at(1) != QLatin1Char(kind)) return false;
    for (int n = 1; n <= kTaxLines; ++n)
      if (token.mid(2) == xTaxLineKey(n)) return true;
    return false;
  };
  // Right to left, so that a widened column leaves the places of those
  // before it where they were.
  std::sort(columns.begin(), columns.end(), [](const Column& a, const Column& b) { return a.edge > b.edge; });
  for (const Column& c : columns) {
    // Starting from the template's room means a column can grow but not shrink. A 12-byte value in
    // an 11-byte cell gives extra 1.
    int widest = c.room;
    for (const TFillItem& f : fill)
      if (isRowToken(f.token, c.kind)) widest = std::max(widest, xCP949Length(f.value));
    const int extra = widest - c.room;
    if (extra <= 0) continue;
    // Every row value of the column is padded to the new width, blank rows included; otherwise
    // rows with short values would fall out of line with the widened one.
    for (TFillItem& f : fill) {
      if (!isRowToken(f.token, c.kind)) continue;
      const QString pad(widest - xCP949Length(f.value), QLatin1Char(' '));
      f.value = c.amount ? pad + f.value : f.value + pad;
    }
    for (int i = 0; i < lines.size() && i < kStatementTemplateLines; ++i) {
      QString& line = lines[i];
      if (line.contains(QLatin1String(".EOF"))) break;
      // The edge is a byte column, so the matching character index differs between lines with and
      // without Korean text. Lines that end before or at the edge, or have a wide character across
      // it, stay as they are.
      const int at = indexAtColumn(line, c.edge);
      if (at < 0 || at >= line.size()) continue;
      const QChar here = line.at(at);
      // A rule is a non-blank line made up solely of "+", "-" and blanks. It grows by dashes to
      // stay unbroken, while other lines grow by blanks and only where "|" stands at the edge, so
      // free text and headings without a border there are not split.
      const bool rule = !line.trimmed().isEmpty() && std::all_of(line.cbegin(), line.cend(), [](QChar ch) {
        return ch == QLatin1Char('+') || ch == QLatin1Char('-') || ch == QLatin1Char(' ');
      });
      if (rule && (here == QLatin1Char('-') || here == QLatin1Char('+')))
        line.insert(at, QString(extra, QLatin1Char('-')));
      else if (here == QLatin1Char('|'))
        line.insert(at, QString(extra, QLatin1Char(' ')));
    }
  }
  return lines;
}

}  // namespace

bool LoadBaroStatementTemplate(QStringList& lines) {
  return xLoadPrintForm(xPrintFormPath(QStringLiteral("KVPRT#T5")), lines, 80);
}

// The key is used as given. WriteBaroStatement passes it trimmed, so finding its file again takes
// the trimmed key as well.
QString BaroStatementPath(const QString& key) { return xProgramFolder() + QStringLiteral("DOC/") + key + ".TXT"; }

// The number is masked only when it holds exactly ten digits: "1234567890" becomes "123-45-67890".
// Any other length keeps the account's own text, trimmed.
TBaroSupplier BaroSupplierOf(const ETaxSettings& e) {
  TBaroSupplier s;
  const QString digits = digitsOf(e.NO);
  s.No = digits.size() == 10 ? xFormatMask(digits, QStringLiteral("999-99-99999")) : e.NO.trimmed();
  s.Comp = e.COMP.trimmed();
  s.Name = e.NAME.trimmed();
  s.Addr1 = e.ADDR1.trimmed();
  s.Addr2 = e.ADDR2.trimmed();
  s.Up = e.UP.trimmed();
  s.Jong = e.JONG.trimmed();
  return s;
}

// Converting the account selects the overload that takes a TBaroSupplier, so this does not call
// itself.
TSGSet xShopSupplier(const TSGSet& print, const ETaxSettings& account) {
  return xShopSupplier(print, BaroSupplierOf(account));
}

// Applies the same test that WriteBaroStatement makes, so a caller can learn of a blank supplier
// before trying to write.
bool BaroSupplierBlank(const ETaxSettings& e) { return xShopRegistrationBlank(BaroSupplierOf(e)); }

QString BaroSupplierBlankText() { return QStringLiteral("공급자 사업자번호/상호 없음"); }

// Returns false with the reason in error, which may be null. The key and supplier checks come
// before the folder is created or any text is built.
bool WriteBaroStatement(const QString& key, const TTaxBaro& doc, const TBaroSupplier& supplier, const TSGSet& settings,
                        const QStringList& templateLines, QString* error) {
  auto fail = [&](const QString& why) {
    if (error) *error = why;
    return false;
  };
  // The key names the file: nothing that could reach another folder.
  const QString k = key.trimmed();
  if (k.isEmpty() || k.contains(QLatin1Char('/')) || k.contains(QLatin1Char('\\')) || k.contains(QStringLiteral("..")))
    return fail(QStringLiteral("첨부파일 이름이 올바르지 않습니다: ") + k);
  if (xShopRegistrationBlank(supplier)) return fail(BaroSupplierBlankText());
  QDir().mkpath(xProgramFolder() + QStringLiteral("DOC"));

  // The order matters: the row count shapes the tokens, and widening then changes both the token
  // values and the template lines. Filling has to use that pair together, or padded values would
  // meet cells of the old width.
  TFillList fill = statementTokens(doc, supplier, settings, statementRowsOf(templateLines));
  const QStringList table = widenedStatementTable(templateLines, fill);
  QString text;
  // A template shorter than the limit and without ".EOF" is continued with empty lines up to 60.
  // The ".EOF" line itself is not written.
  for (int i = 0; i < kStatementTemplateLines; ++i) {
    const QString line = i < table.size() ? table.at(i) : QString();
    if (line.contains(QLatin1String(".EOF"))) break;
    text += xFillTemplate(line, fill) + QStringLiteral("\r\n");
  }
  // Converting before the file is opened means a character CP949 cannot hold leaves an earlier
  // statement of the same key in place.
  bool cp949 = false;
  const QByteArray bytes = xToCP949(text, &cp949);
  if (!cp949) return fail(QStringLiteral("첨부파일에 쓸 수 없는 글자가 있습니다: ") + k);

  // QSaveFile replaces the target only at commit, so a failed open or a short write also leaves an
  // existing file as it was.
  QSaveFile file(BaroStatementPath(k));
  if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
    return fail(QStringLiteral("첨부파일을 만들 수 없습니다: ") + BaroStatementPath(k) + QStringLiteral(" (") +
                file.errorString() + QLatin1Char(')'));
  return true;
}
