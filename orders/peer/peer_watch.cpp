// The watch verb of orders_peer: another PC's board on the same data root.
//
//   orders_peer <root> <date> watch <interval ms> <ticks>
//
// The peer gets a program folder of its own whose KVUSER.INI names <root>
// as the data root, opens a board on <date> and ticks it every <interval>
// milliseconds, <ticks> times (0: until it is stopped). It prints
// "open ..." once and then one line a tick:
//   tick=<n> count=<physical record count> order=<DQD1Q> time=<DQD05>
// where order and time are those of the board's current row ("-" when the
// board has none or the field is blank).
#include <QCoreApplication>
#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QStringList>
#include <QTemporaryDir>
#include <QTimer>
#include <cstdio>
#include <cstdlib>

#include "PeerMessages.h"
#include "settings/xIniFile.h"
#include "text/xClock.h"
#include "board/uDQDayBoard.h"

namespace {

QString orDash(const QString& s) { return s.trimmed().isEmpty() ? QStringLiteral("-") : s.trimmed(); }

void report(BoardModel& board, const QString& head) {
  QString order = QStringLiteral("-"), time = QStringLiteral("-");
  uint32_t count = 0;
  if (board.dayOpen()) {
    xDataSet& day = board.day();
    count = day.table().recCount();
    if (!day.table().eof()) {
      order = orDash(day.fieldText(QStringLiteral("DQD1Q")));
      time = orDash(day.fieldText(QStringLiteral("DQD05")));
    }
  }
  std::printf("%s count=%u order=%s time=%s\n", head.toUtf8().constData(), count, order.toUtf8().constData(),
              time.toUtf8().constData());
  std::fflush(stdout);
}

}  // namespace

int runWatch(const QString& root, const QDate& date, const QStringList& rest) {
  if (rest.size() < 2) return 2;
  const int interval = rest.at(0).toInt();
  const int ticks = rest.at(1).toInt();
  if (interval <= 0 || ticks < 0) return 2;
  QTemporaryDir home;
  if (!home.isValid()) return 1;
  setenv("ORDERDESK_HOME", QFile::encodeName(home.path()).constData(), 1);
  QDir().mkpath(home.path() + QStringLiteral("/LOG"));
  {
    xIniFile ini(home.path() + QStringLiteral("/LOG/KVUSER.INI"));
    ini.setValue(QStringLiteral("SERVER"), QStringLiteral("ServerName"), root);
    if (!ini.save()) return 1;
  }
  // The board's day is the watched day, at this PC's time of day.
  xSetClock([date] { return QDateTime(date, QTime::currentTime()); });
  StderrMessages messages(false);
  xSetMessageHandler(&messages);
  BoardModel board;
  board.open();
  if (!board.dayOpen()) return 1;
  report(board, QStringLiteral("open"));
  int n = 0;
  QTimer timer;
  QObject::connect(&timer, &QTimer::timeout, [&] {
    board.tick();
    report(board, QStringLiteral("tick=") + QString::number(++n));
    if (ticks && n >= ticks) QCoreApplication::quit();
  });
  timer.start(interval);
  QCoreApplication::exec();
  board.close();
  xSetMessageHandler(nullptr);
  return 0;
}
