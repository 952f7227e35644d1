#include "OrderDeskApp.h"

#include <QApplication>
#include <QTimer>

#include "uMainDQ.h"
#include "xSettings.h"

OrderDeskOptions ParseOrderDeskOptions(const QStringList& args, QStringList* unknown) {
  OrderDeskOptions o;
  for (int i = 1; i < args.size(); ++i) {
    const QString& a = args[i];
    if (a == "--demo") {
      o.demo = true;
    } else if (a == "--close-after" && i + 1 < args.size()) {
      bool ok = false;
      const int ms = args[++i].toInt(&ok);
      if (ok && ms >= 0) o.closeAfterMs = ms;
      else if (unknown) *unknown << a + " " + args[i];
    } else if (unknown) {
      *unknown << a;
    }
  }
  return o;
}

OrderDeskApp::OrderDeskApp(const OrderDeskOptions& options) : m_options(options) {}

OrderDeskApp::~OrderDeskApp() {
  if (FormMainDQ == m_main.get()) FormMainDQ = nullptr;
}

bool OrderDeskApp::start() {
  QApplication::setApplicationName(QStringLiteral("주문배달"));
  xEnsureLogFolder();
  m_main = std::make_unique<TFormMainDQ>();
  FormMainDQ = m_main.get();
  m_main->ServerPath = xServerPath();
  m_main->show();
  if (m_options.closeAfterMs >= 0) {
    QTimer::singleShot(m_options.closeAfterMs, m_main.get(), [this] { m_main->close(); });
  }
  return true;
}
