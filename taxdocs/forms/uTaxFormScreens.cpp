/*
 * Registers form printers by name; each function given here builds a fresh printer for one job,
 * hands it the job, then prints under the job's title, or under a default one when that is empty.
 */
#include "forms/uTaxFormScreens.h"

#include "forms/uKVPrt3S.h"
#include "forms/uKVPrt3SQuick.h"
#include "forms/uKVPrt3T.h"
#include "receivers/xTaxReceivers.h"

void RegisterTaxFormPrinters() {
  xRegisterTaxPrinter(QStringLiteral("TKVPrt3S"), [](const TTaxPrintJob& job) {
    TKVPrt3S printer(job.Settings);
    printer.TakeJob(job);
    printer.PrintTaxInvoices(job.Title.isEmpty() ? QStringLiteral("세금계산서 인쇄") : job.Title);
  });
  xRegisterTaxPrinter(QStringLiteral("TKVPrt3T"), [](const TTaxPrintJob& job) {
    TKVPrt3T printer(job.Settings);
    printer.TakeJob(job);
    printer.PrintTaxStatements(job.Title.isEmpty() ? QStringLiteral("거래명세서 인쇄") : job.Title);
  });
  RegisterTaxQuickLayout();
}
