/*
 * Copies the current tax-document row into a plain struct and loads a list screen's job into the
 * printer. The struct is a snapshot, so moving the dataset to another record calls for a new read.
 */
#include "forms/TaxFormPrinter.h"

#include "receivers/xTaxReceivers.h"
#include "tables/uLibKV.h"

TTaxPrintHead xReadTaxPrintHead(const xDataSet& head) {
  TTaxPrintHead h;
  h.Number = xDQAsRead(head, "KVTAX01");
  h.Date = xDQAsRead(head, "KVTAX02");
  h.BizNo = xDQAsRead(head, "KVTAX04");
  h.Company = xDQAsRead(head, "KVTAX05");
  h.Representative = xDQAsRead(head, "KVTAX06");
  h.Address1 = xDQAsRead(head, "KVTAX07");
  h.Address2 = xDQAsRead(head, "KVTAX08");
  h.BizType = xDQAsRead(head, "KVTAX09");
  h.BizItem = xDQAsRead(head, "KVTAX10");
  h.Issue = xDQAsRead(head, "KVTAX21");
  h.Supply = xDQNum(head, "KVTAX13");
  h.Vat = xDQNum(head, "KVTAX14");
  h.Previous = xDQNum(head, "KVTAX16");
  h.Balance = xDQNum(head, "KVTAX18");
  return h;
}

void TTaxFormPrinter::TakeJob(const TTaxPrintJob& job) {
  // Only the pointer is taken, so the dataset must outlive the print run.
  Head = job.Head;
  Lines = job.Lines;
  RangeChoice = job.KeepRange;
  FromStart = job.FromStart;
  Settings = job.Settings;
}
