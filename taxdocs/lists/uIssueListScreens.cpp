/*
 * Puts the five issue lists into the receiver registry, each as a function that makes a list,
 * hands it the job and runs its print method through xRunIssueList.
 */
#include "lists/uIssueListScreens.h"

#include "lists/uKVPrt51.h"
#include "lists/uKVPrt52.h"
#include "lists/uKVPrt53.h"
#include "lists/uKVPrt54.h"
#include "lists/uKVPrt55.h"
#include "receivers/xTaxReceivers.h"

namespace {

template <typename List>
TTaxListReceiver receiver(void (List::*print)(const QString&)) {
  return [print](const TTaxListJob& job) {
    // A new list for each job, so no sums or open tables carry over; it must have the job before
    // printing starts.
    List list;
    list.TakeJob(job);
    xRunIssueList(job.Owner, [&] { (list.*print)(job.Title); });
  };
}

}  // namespace

void RegisterTaxIssueLists() {
  xRegisterTaxList(QStringLiteral("TKVPrt51"), receiver(&TKVPrt51::PrintTaxListByPeriod));
  xRegisterTaxList(QStringLiteral("TKVPrt52"), receiver(&TKVPrt52::PrintTaxListByCorp));
  xRegisterTaxList(QStringLiteral("TKVPrt53"), receiver(&TKVPrt53::PrintTaxListWithItems));
  xRegisterTaxList(QStringLiteral("TKVPrt54"), receiver(&TKVPrt54::PrintECashPeriodReport));
  xRegisterTaxList(QStringLiteral("TKVPrt55"), receiver(&TKVPrt55::PrintECashCustomerReport));
}
