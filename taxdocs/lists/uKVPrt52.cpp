/*
 * Prints tax documents ordered by KVTAX04, the field that also separates the groups.
 */
#include "lists/uKVPrt52.h"

TKVPrt52::TKVPrt52() : TGroupedIssueList(QStringLiteral("KVPRT#52.txt"), "KVTAX04", xTaxAmounts()) {}

void TKVPrt52::PrintTaxListByCorp(const QString& title) { Print(&OpenKVTAX, QStringLiteral("KVTAX04"), title); }
