#include <QApplication>
#include <QSocketNotifier>
#include <csignal>
#include <cstdio>
#include <sys/socket.h>
#include <unistd.h>

#include "CallDeskApp.h"
#include "tables/xTableRepairs.h"
#include "uMainCallDesk.h"
#include "widgets/xMessage.h"

namespace {

int signalPipe[2] = {-1, -1};

void onSignal(int) {
  const char c = 1;
  [[maybe_unused]] const ssize_t n = ::write(signalPipe[1], &c, 1);
}

}  // namespace

int main(int argc, char** argv) {
  // The options are read before the application object: "--help", an
  // unknown option and "--version" start nothing and need no display.
  QStringList args;
  for (int i = 0; i < argc; ++i) args << QString::fromLocal8Bit(argv[i]);
  QStringList unknown;
  const CallDeskOptions options = ParseCallDeskOptions(args, &unknown);
  if (!unknown.isEmpty()) {
    for (const QString& u : unknown) std::fprintf(stderr, "calldesk: 알 수 없는 옵션입니다: %s\n", qUtf8Printable(u));
    std::fputs(qUtf8Printable(CallDeskUsage()), stderr);
    return 2;
  }
  if (options.help) {
    std::fputs(qUtf8Printable(CallDeskUsage()), stdout);
    return 0;
  }
  if (options.version) {
    std::printf("CallDesk %s\n", ORDERDESK_VERSION);
    return 0;
  }
  TxApplication app(argc, argv);
  xInstallTableRepairReports();
  CallDeskApp callDesk(options);
  // Log-off and shutdown: SIGTERM and SIGHUP run the tray form's close path.
  // The handler is in place before the start, so a signal that comes while
  // the program is still starting waits in the pipe and is handled once the
  // tray form runs.
  QSocketNotifier* notifier = nullptr;
  if (::socketpair(AF_UNIX, SOCK_STREAM, 0, signalPipe) == 0) {
    notifier = new QSocketNotifier(signalPipe[0], QSocketNotifier::Read, &app);
    notifier->setEnabled(false);
    QObject::connect(notifier, &QSocketNotifier::activated, &app, [&callDesk] {
      char c;
      [[maybe_unused]] const ssize_t n = ::read(signalPipe[0], &c, 1);
      if (callDesk.trayForm()) callDesk.trayForm()->Exit();
    });
    std::signal(SIGTERM, onSignal);
    std::signal(SIGHUP, onSignal);
  }
  switch (callDesk.start()) {
    case CallDeskApp::Start::SecondCopy:
    case CallDeskApp::Start::SignInRefused:
      return 0;
    case CallDeskApp::Start::Failed:
      std::fprintf(stderr, "calldesk: %s\n", qPrintable(callDesk.errorText()));
      return 1;
    case CallDeskApp::Start::Running:
      break;
  }
  if (notifier) notifier->setEnabled(true);
  return app.exec();
}
