#include <QApplication>
#include <cstdio>

#include "OrderDeskApp.h"
#include "settings/xHeap.h"
#include "tables/xTableRepairs.h"
#include "widgets/xMessage.h"

int main(int argc, char** argv) {
  xTuneHeapForLargeLoads();
  TxApplication app(argc, argv);
  xInstallTableRepairReports();
  QStringList unknown;
  const OrderDeskOptions options = ParseOrderDeskOptions(app.arguments(), &unknown);
  for (const QString& u : unknown) std::fprintf(stderr, "orderdesk: unknown option %s\n", qPrintable(u));
  if (options.where) {
    std::fputs(qUtf8Printable(OrderDeskWhere()), stdout);
    return 0;
  }
  OrderDeskApp orderDesk(options);
  if (!orderDesk.start()) {
    if (orderDesk.signInRefused()) return 0;  // the user did not sign in: nothing to report
    std::fprintf(stderr, "orderdesk: %s\n", qPrintable(orderDesk.errorText()));
    return 1;
  }
  return app.exec();
}
