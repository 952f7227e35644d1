#pragma once
// TKVPrt3T: transaction statements of the tax documents (SGS_GFORM):
//   "1"  the shop's A4 form, 14 rows a page, two copies a page;
//   "2"  the shop's continuous form, 18 rows, one copy;
//   "3"  "KVPRT#T4.TXT" from the data root's sys folder on blank A4,
//        landscape (the template holds two copies), 15 rows a page;
//   "4"  "KVPRT#T5.TXT", one copy, 15 rows a page.
// The totals always cover every line of the document.
#include "forms/TaxFormPlacer.h"
#include "forms/TaxFormPrinter.h"
#include "print/xPrintForm.h"

class TKVPrt3T : public TTaxFormPrinter {
 public:
  explicit TKVPrt3T(const TSGSet& settings);

  // Prints every document of the header table in range ("거래명세서 인쇄").
  // Layouts "3" and "4" need their template: without it the loader's
  // message shows and nothing is printed.
  void PrintTaxStatements(const QString& title);

  // The print-form name of a SGS_GFORM value ("" for unknown values).
  static QString FormNameOf(const QString& gform);

  // The placeholders of page p of P of the current document (layouts "3"
  // and "4"), the supplier's first.
  TFillList PageFill(int p, int pages) const;

 protected:
  void BeforeRecord() override;
  // Reads the document; on layouts "1", "3" and "4" a document without
  // lines has no page and is passed over.
  bool AcceptRecord() override;
  void PrintRecord() override;

 private:
  void printLayout1();
  void printLayout2();
  void printTemplatePages();
  void readRecord();

  QString m_form;
  TaxDocLines m_lines;
  TTaxPrintHead m_head;
  std::vector<TTaxLine> m_slots;
};

// The place tables of the statement layouts "1" and "2"; nullptr for others.
const TTaxFormLayout* xTaxStatementForm(const QString& gform);
