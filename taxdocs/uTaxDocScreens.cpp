/*
 * Gathers seven registration functions behind one call and runs them in a fixed order, so a
 * program need not know the separate screen folders.
 */
#include "uTaxDocScreens.h"

#include "cash/uCashScreens.h"
#include "etax/uETaxScreens.h"
#include "forms/uTaxFormScreens.h"
#include "oldstyle/uOldStyleScreens.h"
#include "quote/uQuoteScreens.h"
#include "tax/uTaxScreens.h"
#include "lists/uIssueListScreens.h"

void RegisterTaxDocScreens() {
  RegisterCashReceiptScreens();
  RegisterTaxDocumentScreens();
  RegisterOldStyleScreens();
  RegisterQuoteScreens();
  RegisterTaxFormPrinters();
  RegisterETaxScreens();
  RegisterTaxIssueLists();
}
