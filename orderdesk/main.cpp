#include <QApplication>
#include <cstdio>

#include "OrderDeskApp.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QStringList unknown;
  const OrderDeskOptions options = ParseOrderDeskOptions(app.arguments(), &unknown);
  for (const QString& u : unknown) std::fprintf(stderr, "orderdesk: unknown option %s\n", qPrintable(u));
  OrderDeskApp orderDesk(options);
  if (!orderDesk.start()) {
    std::fprintf(stderr, "orderdesk: %s\n", qPrintable(orderDesk.errorText()));
    return 1;
  }
  return app.exec();
}
