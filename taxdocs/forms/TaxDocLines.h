#pragma once
// The lines of one tax document as every printout of it needs them: read
// from KVTAXB.DBF by the 20 line keys, each turned into a printed line
// (month and day, centred unit, the VAT taken off a VAT-inclusive amount,
// the unit-price formulas of the settings), the 64-bit totals, the
// one-line summary ("<first item> 외<n-1>건"), the blank-below marker and
// the rules that hide a row's values. The form printers, the A4 layout and
// the e-tax mapping all read lines through this class.
#include <QString>
#include <vector>

#include "orderlib/uLibDQPrt.h"

class xDataSet;

// One printed line of a tax document.
struct TTaxLine {
  QString Month;  // characters 6-7 of the line date
  QString Day;    // characters 9-10
  QString Item;   // KVTAXB04 as read
  QString Spec;   // KVTAXB05 as read
  QString Unit;   // KVTAXB11 trimmed and centred in 6 bytes
  qint64 Quantity = 0;
  qint64 Price = 0;
  qint64 Supply = 0;  // the amount without VAT
  qint64 Vat = 0;
  bool Marker = false;  // this slot holds only the blank-below marker

  // Neither item nor size (규격) holds anything (and no marker).
  bool Blank() const;
};

class TaxDocLines {
 public:
  // The text of a marker slot.
  static QString MarkerText();  // "       --- 이하여백 ---"

  explicit TaxDocLines(const TSGSet& settings = TSGSet());

  // Detail: every live line of the document (the whole 10-byte number plus
  // each key "1".."9", "A".."K"; a number is never matched by a longer
  // one), in key order, with the totals over all of them. The lines table
  // is open with its tag KVTAXB01. Engine errors are raised.
  void ReadDetail(xDataSet& lines, const QString& number);

  // Summary: one line. Month and day from the issue date ("YYYY.MM.DD");
  // the first line's item, followed by " 외" + (n - 1) + "건" when the
  // document has n >= 2 lines (the size then blank); quantity 1; price
  // and supply the header's supply amount, VAT the header's VAT. Count()
  // gives n, the totals are the header's.
  void ReadSummary(xDataSet& lines, const QString& number, const QString& issueDate, qint64 headSupply, qint64 headVat);

  // The lines read (one in summary mode) and how many the document has.
  const std::vector<TTaxLine>& Lines() const { return m_lines; }
  int Count() const { return m_count; }
  bool Summary() const { return m_summary; }

  qint64 SupplyTotal() const { return m_supply; }
  qint64 VatTotal() const { return m_vat; }
  qint64 GrandTotal() const { return m_supply + m_vat; }

  // The first n lines in n slots, blank slots after the last line.
  std::vector<TTaxLine> Slots(int n) const;

  // The tax-invoice rows: `rows` slots; with SGS_SSPCOK "Y" the slot after
  // the last line holds the marker when one to rows-1 lines were read (in
  // summary mode always slot 2).
  std::vector<TTaxLine> InvoiceRows(int rows) const;

  // The statement slots, `perPage` lines a page: every line, and with
  // SGS_GSPCOK "Y" the marker after the last one unless the count is a
  // multiple of perPage (the marker then counts as a line).
  std::vector<TTaxLine> StatementSlots(int perPage) const;

  // ---- what a row shows -------------------------------------------------------
  // Quantity or unit price `value` of the row: not when it is 0 and
  // SGS_ZEROHIDE is "Y", nor on a summary line standing for several lines.
  bool ShowQuantityOrPrice(const TTaxLine& row, qint64 value) const;
  // SGS_NODANS "Y": quantity and unit price are never printed.
  bool NoUnitPrices() const;
  // Supply and VAT of the row: not when SGS_ZEROBUGA is "Y" and both are 0.
  bool ShowAmounts(const TTaxLine& row) const;
  // The VAT cell: ShowAmounts and VatShown.
  bool ShowVat(const TTaxLine& row) const;
  // Whether the document's VAT figures are printed: with SGS_BUGAOK "Y",
  // and whenever its lines hold VAT, since the grand total holds it then.
  bool VatShown() const { return On("SGS_BUGAOK") || m_vat != 0; }
  // SGS_ZEROBUGA "Y" and a grand total of 0: digit cells and grand total left out.
  bool HideZeroTotals() const;

  // The flag `key` of the settings is exactly "Y".
  bool On(const char* key) const;
  const TSGSet& Settings() const { return m_settings; }

 private:
  TTaxLine lineOfRow(xDataSet& lines) const;
  void clear();

  TSGSet m_settings;
  std::vector<TTaxLine> m_lines;
  int m_count = 0;
  bool m_summary = false;
  qint64 m_supply = 0;
  qint64 m_vat = 0;
};
