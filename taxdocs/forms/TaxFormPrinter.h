#pragma once
// What the two form printers of tax documents share: the header fields of
// the current KVTAX.DBF row, the job they are handed by the list screen
// and the frame they stand on (one form per record).
#include <QString>

#include "forms/TaxDocLines.h"
#include "orderlib/uLibDQPrt.h"
#include "reports/uDQPrtFrame.h"
#include "text/xYesNo.h"

class xDataSet;
struct TTaxPrintJob;

// The header fields of one document as read (texts untrimmed).
struct TTaxPrintHead {
  QString Number;                                                         // KVTAX01
  QString Date;                                                           // KVTAX02 "YYYY.MM.DD"
  QString BizNo;                                                          // KVTAX04
  QString Company, Representative, Address1, Address2, BizType, BizItem;  // KVTAX05-10
  QString Issue;                                                          // KVTAX21
  qint64 Supply = 0, Vat = 0;                                             // KVTAX13, KVTAX14
  qint64 Previous = 0, Balance = 0;                                       // KVTAX16, KVTAX18
};
TTaxPrintHead xReadTaxPrintHead(const xDataSet& head);

class TTaxFormPrinter : public TDQPrtFrame {
 public:
  // Set by the caller before printing.
  xDataSet* Head = nullptr;   // the documents to print (the job's dataset)
  xDataSet* Lines = nullptr;  // KVTAXB.DBF open with its tag
  TSGSet Settings;

  // Takes the inputs of a list screen's job (tables, range flags, settings).
  void TakeJob(const TTaxPrintJob& job);

 protected:
  using TDQPrtFrame::TDQPrtFrame;
  xDataSet* ReportTable() const override { return Head; }
  QString Setting(const char* key) const { return Settings.value(QString::fromLatin1(key)); }
  bool On(const char* key) const { return xYes(Setting(key)); }
};
