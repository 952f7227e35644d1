#pragma once
// TKVPrt3S: tax invoices on the shop's pre-printed paper forms (SGS_SFORM
// "1" to "4"), one record of KVTAX.DBF with its lines a form, every value
// at its place of the form's table (forms/TaxInvoiceForms). Form "5" is
// the A4 layout's; it and any other value print no values here.
//
// Detail mode prints up to four lines; a document of five or more lines is
// passed over (its totals would leave lines out) and named in one message
// after the run. Summary mode prints every document as one row.
#include <QStringList>

#include "forms/TaxFormPlacer.h"
#include "forms/TaxFormPrinter.h"

class TKVPrt3S : public TTaxFormPrinter {
 public:
  // The print-form name, copies and presets follow SGS_SFORM of `settings`.
  explicit TKVPrt3S(const TSGSet& settings);

  // Prints every document of the header table in range ("세금계산서 인쇄").
  void PrintTaxInvoices(const QString& title);

  // The documents the last run passed over (numbers, trimmed).
  const QStringList& PassedOver() const { return m_passed; }

  // The message naming passed-over documents (at most ten numbers, then
  // "외 " + n + "건").
  static QString PassedOverMessage(const QStringList& numbers);

  // The print-form name of a SGS_SFORM value ("" for unknown values).
  static QString FormNameOf(const QString& sform);

  // The values of the current record and its rows for form `form` ("1"-"4"),
  // as PrintRecord places them (tests look at them without a job).
  void PrepareValues(TFormValues& head, std::vector<TFormValues>& rows);

 protected:
  void BeforeRun() override { m_passed.clear(); }
  void AfterRun() override;
  void BeforeRecord() override;
  bool AcceptRecord() override;
  void PrintRecord() override;

 private:
  QString m_form;
  TaxDocLines m_lines;
  TTaxPrintHead m_head;
  QStringList m_passed;
};

// The form tables of the tax invoice ("1"-"4"); nullptr for other values.
const TTaxFormLayout* xTaxInvoiceForm(const QString& sform);
