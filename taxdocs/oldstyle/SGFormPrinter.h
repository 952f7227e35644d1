#pragma once
// What the six fixed-position printers of old-style documents share: the
// inputs the line screen hands them (the partner, the lines of one
// document, receipt kind, issue date, number, settings), the lines read
// with their VAT-included conversion and 64-bit totals, the head values
// every form takes from them, the zero rules of the sheet forms and the
// refusal of a document with more lines than the form has rows. Each
// printer is a form runner over the partner table (one form for the
// partner the table stands on) whose forms are place tables of the
// placement interpreter (forms/TaxFormPlacer).
#include <QString>
#include <vector>

#include "forms/TaxDocLines.h"
#include "forms/TaxFormPlacer.h"
#include "orderlib/uLibDQPrt.h"
#include "reports/uDQPrtFrame.h"
#include "text/xYesNo.h"

class xDataSet;

// The lines of one document as the printers hold them, in the order of the
// line table's view, with their totals.
struct TSGDocument {
  std::vector<TTaxLine> Lines;
  qint64 Supply = 0;
  qint64 Vat = 0;
  qint64 Grand() const { return Supply + Vat; }
  int Count() const { return int(Lines.size()); }
};

// The current line of EJDOCLST.DBF as printed. A line whose LST20 is "Y"
// holds VAT-inclusive amounts and is converted: unit VAT = xVatOfGross of
// the price, price less it, supply = that price x quantity, VAT = unit VAT x
// quantity; with a stored price of 0, VAT = xVatOfGross(LST17) and supply
// = LST17 less it.
TTaxLine xSGPrintLine(const xDataSet& lines);
// Every line of the table's view from its first record, with the totals.
TSGDocument xSGReadDocument(xDataSet& lines);

// The print-form name and presets of a printer (empty / 0: the set-up's own).
TDQPrtSpec xSGPrintSpec(const char* formName, const char* cpi = "", int lpi = 0, int fontSize = 0);

// Columns first, first + 2, ... (n of them): the digit cells of a form.
QVector<int> xSGEvery2(int first, int n);

// The refusal of a document with more lines than a form's rows.
QString xSGTooManyLinesMessage(int rows, const QString& number, int count);

class TSGFormPrinter : public TDQPrtFrame {
 public:
  // Set by the caller before Print.
  xDataSet* Partners = nullptr;  // EJDOC.DBF on the partner (the runner's table)
  xDataSet* Lines = nullptr;     // EJDOCLST.DBF restricted to the document's lines
  QString Kind;                  // "영수" or "청구"
  QString Date;                  // issue date "YYYY.MM.DD"
  QString Number;                // document number
  TSGSet Settings;

  // Prints the document. A document with more lines than the form has rows
  // prints nothing: the message says why and the result is false.
  bool Print(const QString& title);

  // Rows of the form (0: any number of lines).
  int Rows() const { return m_rows; }

  // The values of the partner and document as PrintRecord places them
  // (tests look at them without a job). Reads the document.
  void PrepareValues(TFormValues& head, std::vector<TFormValues>& rows);

 protected:
  TSGFormPrinter(TDQPrtSpec spec, int rows, int supplyCells, int vatCells);
  xDataSet* ReportTable() const override { return Partners; }
  void BeforeRecord() override;
  void PrintRecord() override;

  // The form's place table.
  virtual const TTaxFormLayout& Layout() const = 0;
  // Values of the head every form may take (keys in SGFormPrinter.cpp).
  virtual void HeadValues(TFormValues& v) const;
  // Values of row `k` (0-based) holding line `l`.
  virtual void RowValues(int k, const TTaxLine& l, TFormValues& r) const;
  // The zero rules of the sheet tax invoices on row `k`: with SGS_ZEROHIDE
  // "Y" the first row hides a quantity or unit price of 0 each by itself,
  // later rows hide both when either is 0; with SGS_ZEROBUGA "Y" a row
  // hides supply and VAT when both are 0 (a tax-free line's supply counts
  // in the totals, so it is shown).
  void SheetZeroRules(int k, const TTaxLine& l, TFormValues& r) const;

  QString Setting(const char* key) const { return Settings.value(QString::fromLatin1(key)); }
  bool On(const char* key) const { return xYes(Setting(key)); }
  // A partner field as stored, padded to its width.
  QString Partner(const char* field) const;

  TSGDocument m_doc;

 private:
  int m_rows;
  int m_supplyCells, m_vatCells;
};
