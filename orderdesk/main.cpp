#include <QApplication>
#include <cstdio>

#include "OrderDeskApp.h"
#include "settings/xHeap.h"
#include "tables/xTableRepairs.h"
#include "widgets/xMessage.h"

int main(int argc, char** argv) {
  // The options are read before any application object: "--help", an
  // unknown option, "--version" and "--where" start nothing, create no
  // folder and need no display.
  QStringList args;
  for (int i = 0; i < argc; ++i) args << QString::fromLocal8Bit(argv[i]);
  QStringList unknown;
  const OrderDeskOptions options = ParseOrderDeskOptions(args, &unknown);
  if (!unknown.isEmpty()) {
    for (const QString& u : unknown) std::fprintf(stderr, "orderdesk: 알 수 없는 옵션입니다: %s\n", qUtf8Printable(u));
    std::fputs(qUtf8Printable(OrderDeskUsage()), stderr);
    return 2;
  }
  if (options.help) {
    std::fputs(qUtf8Printable(OrderDeskUsage()), stdout);
    return 0;
  }
  if (options.version) {
    std::printf("OrderDesk %s\n", ORDERDESK_VERSION);
    return 0;
  }
  if (options.where) {
    QCoreApplication core(argc, argv);  // the program's own folder, without a display
    std::fputs(qUtf8Printable(OrderDeskWhere()), stdout);
    return 0;
  }
  xTuneHeapForLargeLoads();
  TxApplication app(argc, argv);
  xInstallTableRepairReports();
  OrderDeskApp orderDesk(options);
  if (!orderDesk.start()) {
    if (orderDesk.signInRefused()) return 0;  // the user did not sign in: nothing to report
    std::fprintf(stderr, "orderdesk: %s\n", qPrintable(orderDesk.errorText()));
    return 1;
  }
  return app.exec();
}
