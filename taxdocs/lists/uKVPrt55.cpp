#include "lists/uKVPrt55.h"

// A blank identity number is a customer of its own (its key is blank, not "xxxxxx").
TKVPrt55::TKVPrt55() : TGroupedIssueList(QStringLiteral("KVPRT#55.txt"), "KVEC04", xECashAmounts()) {}

void TKVPrt55::PrintECashCustomerReport(const QString& title) { Print(&OpenKVECASH, QStringLiteral("KVEC04"), title); }
