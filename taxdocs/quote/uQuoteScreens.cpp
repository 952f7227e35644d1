/*
 * Puts two quote screens and the quote printer behind registries, so callers need a name or a job,
 * not the classes.
 */
#include "quote/uQuoteScreens.h"

#include "quote/uKVGJMain.h"
#include "quote/uKVGJSet.h"
#include "quote/uKVPrtE0.h"
#include "receivers/xTaxReceivers.h"
#include "shell/xHandOff.h"

void RegisterQuoteScreens() {
  xRegisterScreen(QStringLiteral("TFormKVGJMain"), [](QWidget* owner) { return new TFormKVGJMain(owner); });
  xRegisterScreen(QStringLiteral("TFormKVGJSet"), [](QWidget* owner) { return new TFormKVGJSet(owner); });
  xRegisterQuotePrinter([](const TQuotePrintJob& job) {
    // Both tables are dereferenced below, so a job lacking either prints nothing.
    if (!job.Quotes || !job.Lines) return;
    TKVPrtE0 printer(*job.Quotes, *job.Lines);
    printer.Owner = job.Owner;
    printer.RangeChoice = job.RangeChoice;
    printer.PrintQuote(job.Title);
  });
}
