// cidsim: a stand-in serial caller-ID device for trying CallDesk by hand.
// It opens a pseudo-terminal, prints the slave's path, turns commands read
// on stdin into the chosen model's frames and answers the model's test
// query. See CidSim::help() and the README.
#include <QCoreApplication>
#include <QStringList>
#include <chrono>
#include <cstdio>
#include <iostream>
#include <poll.h>
#include <string>
#include <thread>
#include <unistd.h>

#include "calldesk/CallerSettings.h"
#include "CidSim.h"
#include "ServiceSim.h"

#include <QJsonDocument>
#include <QLocalServer>
#include <QLocalSocket>
#include <QSocketNotifier>
#include "platform/pty/PtyDevice.h"
#include "settings/xIniFile.h"
#include "settings/xPorts.h"

namespace {

void printUsage(FILE* to) {
  std::fprintf(to,
               "usage: cidsim [--model 4|5|7|8|9] [--mask HEX10] [--map COMn]\n"
               "       cidsim --service SOCKET [--code N]\n"
               "       cidsim --help\n"
               "A stand-in serial caller-ID box on a pseudo-terminal (its path is printed on\n"
               "stdout); commands typed on stdin become the model's frames.\n"
               "  --model     the box's model (default 7)\n"
               "  --mask      the model's check mask, ten hex digits (default 0000000000)\n"
               "  --map COMn  also writes COMn=<pty> into KVUSER.INI [PORTS] and CIDIS, CIDPn=Y into\n"
               "              KVCALLER.INI [SET] of the program folder ($ORDERDESK_HOME)\n"
               "  --service   plays the telephone services on a local socket; set KVUSER.INI [QN] Link\n"
               "              and [LGCEN] Link to SOCKET\n"
               "  --code N    the services' answer to a log-in (default 200)\n");
}

// A wrong command line: the usage on stderr, exit status 2.
int usage() {
  printUsage(stderr);
  return 2;
}

// Bytes as spaced hex pairs, such as 50 70 71 5f. The raw command reads the same form, so a
// printed frame can be typed back in.
QString hex(const QByteArray& b) { return QString::fromLatin1(b.toHex(' ')); }

// The telephone services on a local socket: requests answered, typed
// commands sent as events to every connected program.
int runService(QCoreApplication& app, const QString& name, int code) {
  ServiceSim sim;
  sim.loginCode = code;
  QLocalServer::removeServer(name);
  QLocalServer server;
  if (!server.listen(name)) {
    std::fprintf(stderr, "cidsim: cannot listen on %s: %s\n", qPrintable(name), qPrintable(server.errorString()));
    return 1;
  }
  std::fprintf(stderr, "cidsim: telephone services on %s (log-in answer %d)\n%s\n", qPrintable(server.fullServerName()),
               code, qPrintable(ServiceSim::help()));
  QList<QLocalSocket*> clients;
  QObject::connect(&server, &QLocalServer::newConnection, [&] {
    QLocalSocket* c = server.nextPendingConnection();
    clients << c;
    // Each connection has its own buffer, since half lines of two programs must not mix. The
    // readyRead handler holds the shared pointer and so keeps the buffer alive after this handler
    // returns.
    auto buffer = std::make_shared<QByteArray>();
    // Off the list first, so no event is written to a closed connection; deleteLater() because the
    // socket is still emitting this signal.
    QObject::connect(c, &QLocalSocket::disconnected, [&clients, c] {
      clients.removeAll(c);
      c->deleteLater();
    });
    QObject::connect(c, &QLocalSocket::readyRead, [&sim, c, buffer] {
      *buffer += c->readAll();
      // One read can bring several lines or part of one; an unfinished line stays in the buffer. A
      // line that is not a JSON object becomes an empty request, which gets no answer.
      for (qsizetype nl; (nl = buffer->indexOf('\n')) >= 0;) {
        const QJsonObject r = QJsonDocument::fromJson(buffer->left(nl)).object();
        buffer->remove(0, nl + 1);
        QString note;
        const QJsonValue v = sim.answer(r, &note);
        // Takes an acknowledged entry off, so that it is gone from the next list the program asks
        // for.
        sim.apply(r);
        std::fprintf(stderr, "program asked: %s\n", qPrintable(note));
        if (v.isUndefined()) continue;
        c->write(QJsonDocument(QJsonObject{{"re", r.value("id")}, {"result", v}}).toJson(QJsonDocument::Compact) +
                 '\n');
      }
    });
  });
  // Puts stdin into the same event loop as the sockets, so typed commands and requests are handled
  // in turn on one thread.
  QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
  std::string pending;
  QObject::connect(&input, &QSocketNotifier::activated, [&] {
    char buf[512];
    const ssize_t n = ::read(STDIN_FILENO, buf, sizeof buf);
    if (n <= 0) {
      app.quit();
      return;
    }
    pending.append(buf, size_t(n));
    size_t eol;
    while ((eol = pending.find('\n')) != std::string::npos) {
      const ServiceSim::Reply r = sim.command(QString::fromStdString(pending.substr(0, eol)));
      pending.erase(0, eol + 1);
      if (r.quit) {
        app.quit();
        return;
      }
      if (!r.message.isEmpty()) std::fprintf(stderr, "%s\n", qPrintable(r.message));
      // Commands that only change the simulator's state have no event and stop here.
      if (r.event.isEmpty()) continue;
      const QByteArray line = QJsonDocument(r.event).toJson(QJsonDocument::Compact) + '\n';
      // Goes to the programs connected now; one that connects later does not get it.
      for (QLocalSocket* c : clients) c->write(line);
      std::fprintf(stderr, "sent to %lld program(s): %s", static_cast<long long>(clients.size()), line.constData());
    }
  });
  return app.exec();
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  QString model = QStringLiteral("7"), mask = QStringLiteral("0000000000"), map;
  const QStringList args = app.arguments();
  // Looked for before anything else, so help wins wherever it stands on the line.
  if (args.contains(QLatin1String("--help")) || args.contains(QLatin1String("-h"))) {
    printUsage(stdout);
    return 0;
  }
  if (args.size() >= 2 && args[1] == QLatin1String("--service")) {
    bool ok = true;
    int code = 200;
    // args[0] is the program, so --service SOCKET makes 3 arguments and --code N brings them to 5.
    // Any other shape, or a code that is not a number, is refused.
    if (args.size() == 5 && args[3] == QLatin1String("--code"))
      code = args[4].toInt(&ok);
    else if (args.size() != 3)
      ok = false;
    if (!ok) return usage();
    return runService(app, args[2], code);
  }
  for (qsizetype i = 1; i < args.size(); ++i) {
    // Every option takes a value, so one standing last is an error; each ++i below steps over the
    // value.
    if (i + 1 >= args.size()) return usage();
    if (args[i] == QLatin1String("--model"))
      model = args[++i];
    else if (args[i] == QLatin1String("--mask"))
      mask = args[++i];
    else if (args[i] == QLatin1String("--map"))
      map = args[++i].toUpper();
    else
      return usage();
  }
  if (!xCallerModel(model).decodes) return usage();
  // COM3 gives 3; text without a number after COM gives 0 and fails the range 1 to 5.
  const int mapped = map.mid(3).toInt();
  if (!map.isEmpty() && (!map.startsWith(QLatin1String("COM")) || mapped < 1 || mapped > 5)) return usage();
  pty::PtyDevice dev;
  if (!dev.ok()) {
    std::perror("cidsim: openpty");
    return 1;
  }
  const QString path = QString::fromStdString(dev.slavePath());
  // The path is the only thing this mode writes to stdout, the rest going to stderr, so a script
  // can read it.
  std::printf("%s\n", dev.slavePath().c_str());
  std::fprintf(stderr, "cidsim: model %s device on %s\n", qPrintable(model), qPrintable(path));
  // With --map COM2 and model 7 this points COM2 at the pseudo-terminal and writes CIDIS=7,
  // CIDP2=Y and the mask, so that the settings name the same model and mask as the simulator
  // below.
  if (!map.isEmpty()) {
    xSetPortDevice(map, path);
    xIniWrite(xCallerIniPath(), QStringLiteral("SET"), QStringLiteral("CIDIS"), model);
    xIniWrite(xCallerIniPath(), QStringLiteral("SET"), QStringLiteral("CIDP%1").arg(mapped), QStringLiteral("Y"));
    xIniWrite(xCallerIniPath(), QStringLiteral("SET"), QStringLiteral("CKMASK"), mask);
    std::fprintf(stderr, "cidsim: %s now maps to %s (restart CallDesk's sources to use it)\n", qPrintable(map),
                 qPrintable(path));
  }
  std::fprintf(stderr, "%s\n", qPrintable(CidSim::help()));
  // Into a pipe stdout is buffered; without the flush the path would stay unseen while the loop
  // below waits.
  std::fflush(stdout);

  CidSim sim(model, CallKeeperDecoder::maskFromSetting(mask));
  dev.pause = [](int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); };
  pollfd fds[2] = {{STDIN_FILENO, POLLIN, 0}, {dev.masterFd(), POLLIN, 0}};
  std::string pending;
  for (;;) {
    // There is no timeout. A signal can interrupt the wait with an error, and the loop then waits
    // again.
    if (::poll(fds, 2, -1) < 0) continue;
    if (fds[1].revents & POLLIN) {
      const QByteArray got = QByteArray::fromStdString(dev.read());
      if (!got.isEmpty()) {
        std::fprintf(stderr, "host sent: %s\n", qPrintable(hex(got)));
        const QByteArray answer = sim.answer(got);
        if (!answer.isEmpty()) {
          dev.write(std::string_view(answer.constData(), size_t(answer.size())));
          std::fprintf(stderr, "answered the test query: %s\n", qPrintable(hex(answer)));
        }
      }
    }
    // A closed pipe may report only POLLHUP. read() then returns 0 and the program ends; without
    // this test the loop would spin.
    if (fds[0].revents & (POLLIN | POLLHUP)) {
      char buf[512];
      const ssize_t n = ::read(STDIN_FILENO, buf, sizeof buf);
      if (n <= 0) return 0;
      pending.append(buf, size_t(n));
      size_t eol;
      while ((eol = pending.find('\n')) != std::string::npos) {
        const CidSim::Reply r = sim.command(QString::fromStdString(pending.substr(0, eol)));
        pending.erase(0, eol + 1);
        if (r.quit) return 0;
        if (!r.message.isEmpty()) std::fprintf(stderr, "%s\n", qPrintable(r.message));
        if (r.bytes.isEmpty()) continue;
        std::vector<size_t> cuts;
        // Cut positions by whole-number division: 10 bytes in 3 pieces are cut at 3 and 6, giving
        // 3, 3 and 4 bytes. One piece has no cuts.
        for (int k = 1; k < r.pieces; ++k) cuts.push_back(size_t(r.bytes.size()) * size_t(k) / size_t(r.pieces));
        dev.writeCut(std::string_view(r.bytes.constData(), size_t(r.bytes.size())), cuts, 30);
        std::fprintf(stderr, "sent: %s\n", qPrintable(hex(r.bytes)));
      }
    }
  }
}
