// orders_peer: another PC on a data root, for tests. It appends, stamps and
// cancels orders of one day's table with the same code the board uses.
//
//   orders_peer <data root> <YYYY.MM.DD> append <customer no> <name> <place> <amount> [<item>=<qty> ...]
//   orders_peer <data root> <YYYY.MM.DD> stamp <record no> <HH:MM>
//   orders_peer <data root> <YYYY.MM.DD> cancel <record no>
//   orders_peer <data root> <YYYY.MM.DD> deliver <record no> <person> <unpaid>
//   orders_peer <data root> <YYYY.MM.DD> undeliver <record no>
//   orders_peer <data root> <YYYY.MM.DD> reaccept <record no>
//   orders_peer <data root> <YYYY.MM.DD> pay <DQS record no> <amount>
//   orders_peer <data root> <YYYY.MM.DD> misudel <DQS record no> <customer no>
//   orders_peer <data root> <YYYY.MM.DD> change <record no> <quantity>   (peer_day.cpp)
//   orders_peer <data root> <YYYY.MM.DD> random <seconds> <seed> <customer no> ...
//   orders_peer <data root> <YYYY.MM.DD> watch <interval ms> <ticks>   (peer_watch.cpp)
//   orders_peer <data root> <YYYY.MM.DD> row <TABLE.DBF> <record no> delete|<field> <text>
//       deletes that row of a table of the data root, or writes a text into
//       one of its fields, under the row's lock (another PC's master screen).
//   orders_peer <data root> <YYYY.MM.DD> repeat <customer no> <code> <name> <cycle> <last date>
//       saves the customer's repeat orders with that first slot, as another
//       PC's repeat-order window does (the customer's one row of DQA.DBF).
//
// Prints the record number it wrote (append) and exits 0; exits 2 on bad
// arguments and 1 when the table or the action refused (its message goes to
// the standard error stream). The data root is also the program folder
// (ORDERDESK_HOME) of the screens' logic this runs.
#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QStringList>
#include <algorithm>
#include <cstdio>
#include <optional>

#include "platform/xbase/ActionJournals.h"
#include "tables/uLibDQ.h"
#include "text/xText.h"
#include "board/uDQDayBoard.h"
#include "delivery/uDQDayBD.h"
#include "history/uDqMisuOne.h"
#include "history/uDQGuestAuto.h"
#include "delivery/uDQDayDelList.h"
#include "PeerMessages.h"
#include "testsupport/FlushKill.h"
#include "testsupport/PeerHelp.h"

// The order-entry verbs (peer_entry.cpp).
bool runEntryVerb(const QString& verb, const QString& root, const QDate& date, const QStringList& rest, int& rc);
// The order window's change and a random day (peer_day.cpp).
int runChange(const QString& root, const QDate& date, const QStringList& rest);
int runRandomDay(const QString& root, const QDate& date, const QStringList& rest);
// Another PC's board ticking on the data root (peer_watch.cpp).
int runWatch(const QString& root, const QDate& date, const QStringList& rest);

namespace {

const char kOrdersPeerUsage[] =
    "orders_peer <data root> <YYYY.MM.DD> append <customer no> <name> <place> <amount> [item=qty ...]\n"
    "orders_peer <data root> <YYYY.MM.DD> stamp <record no> <HH:MM>\n"
    "orders_peer <data root> <YYYY.MM.DD> cancel <record no>\n"
    "orders_peer <data root> <YYYY.MM.DD> deliver <record no> <person> <unpaid>\n"
    "orders_peer <data root> <YYYY.MM.DD> undeliver <record no>\n"
    "orders_peer <data root> <YYYY.MM.DD> reaccept <record no>\n"
    "orders_peer <data root> <YYYY.MM.DD> pay <DQS record no> <amount>\n"
    "orders_peer <data root> <YYYY.MM.DD> row <TABLE.DBF> <record no> delete|<field> <text>\n"
    "orders_peer <data root> <YYYY.MM.DD> repeat <customer no> <code> <name> <cycle> <last date>\n"
    "orders_peer <data root> <YYYY.MM.DD> misudel <DQS record no> <customer no>\n"
    "orders_peer <data root> <YYYY.MM.DD> change <record no> <quantity>\n"
    "orders_peer <data root> <YYYY.MM.DD> random <seconds> <seed> <customer no> ...\n"
    "orders_peer <data root> <YYYY.MM.DD> watch <interval ms> <ticks>\n";

int usage() {
  std::fputs(kOrdersPeerUsage, stderr);
  return 2;
}

uint32_t append(xDataSet& day, const QDate& date, const QStringList& a) {
  xbase::Table& t = day.table();
  t.lockAppend();
  uint32_t recno = 0;
  try {
    // The next order number and SEQ of the day, under the append lock.
    int lastNo = 0, lastSeq = 0;
    for (uint32_t r = 1; r <= t.recCount(); ++r) {
      t.goTo(r);
      lastNo = std::max(lastNo, day.fieldText(QStringLiteral("DQD1Q")).section(QLatin1Char('-'), 1).toInt());
      lastSeq = std::max(lastSeq, static_cast<int>(t.number("DQD00")));
    }
    const QString prefix = date.toString(QStringLiteral("yyMMdd"));
    t.appendBlank();
    t.replace("DQD00", std::min(lastSeq + 1, xDaySeqCeiling(t)));
    day.setFieldText(QStringLiteral("DQD01"), xPadLeft(a.at(0), 10));
    day.setFieldText(QStringLiteral("DQD1G"), a.at(1));
    day.setFieldText(QStringLiteral("DQD02"), a.at(2));
    t.replace("DQD10", a.at(3).toDouble());
    day.setFieldText(QStringLiteral("DQD04"), QStringLiteral("12:00"));
    day.setFieldText(QStringLiteral("DQD1Q"), prefix + QLatin1Char('-') + xIntPadLeft(lastNo + 1, 4, QLatin1Char('0')));
    const char* slotChars = "123456789ABCDE";
    QStringList names;
    for (int i = 4; i < a.size() && i - 4 < 14; ++i) {
      const QString item = a.at(i).section(QLatin1Char('='), 0, 0);
      const int qty = a.at(i).section(QLatin1Char('='), 1, 1).toInt();
      const QString s = QStringLiteral("DQD") + QLatin1Char(slotChars[i - 4]);
      day.setFieldText(s + QLatin1Char('1'), QString::number(i - 3));
      day.setFieldText(s + QLatin1Char('4'), item);
      t.replace((s + QLatin1Char('3')).toStdString(), qty);
      names << item;
    }
    day.setFieldText(QStringLiteral("DQD03"), names.join(QLatin1Char(',')));
    t.commit();
    recno = t.recNo();
  } catch (...) {
    t.unlockAppend();
    throw;
  }
  t.unlockAppend();
  return recno;
}

}  // namespace

int main(int argc, char** argv) {
  if (odtest::peerHelp(argc, argv, kOrdersPeerUsage)) return 0;
  odtest::killAtFlushFromEnvironment();
  QCoreApplication app(argc, argv);
  const QStringList args = app.arguments().mid(1);
  if (args.size() < 3) return usage();
  const QString root = args.at(0);
  const QDate date = QDate::fromString(args.at(1), QStringLiteral("yyyy.MM.dd"));
  const QString verb = args.at(2);
  const QStringList rest = args.mid(3);
  if (!date.isValid()) return usage();
  // Messages of the logic go to the standard error stream; questions are
  // answered yes.
  StderrMessages messages(true);
  xSetMessageHandler(&messages);
  if (verb == QLatin1String("watch")) {
    const int rc = runWatch(root, date, rest);
    return rc == 2 ? usage() : rc;
  }
  if (verb == QLatin1String("row")) {
    // Another PC's master screen on one row of a table of the data root.
    if (rest.size() < 3) return usage();
    try {
      xDataSet ds;
      ds.setDatabaseName(root);
      ds.setTableName(rest.at(0));
      ds.open();
      xbase::Table& t = ds.table();
      t.goTo(rest.at(1).toUInt());
      if (t.eof() || t.deleted()) return 1;
      xLockedWrite(t, [&] {
        if (rest.at(2) == QLatin1String("delete"))
          t.deleteRecord();
        else
          ds.setFieldText(rest.at(2), rest.value(3));
      });
      return 0;
    } catch (const std::exception& error) {
      std::fprintf(stderr, "%s\n", error.what());
      return 1;
    }
  }
  if (verb == QLatin1String("repeat")) {
    if (rest.size() < 5) return usage();
    try {
      xDataSet dqa;
      OpenDQATable(root, dqa, false);
      TLibAutoData firstSlot;
      firstSlot.Codes[1] = rest.at(1);
      firstSlot.Names[1] = rest.at(2);
      firstSlot.Cycles[1] = rest.at(3).toInt();
      firstSlot.LastDates[1] = rest.at(4);
      return GuestAutoSlots::SaveSlots(dqa, xPadLeft(rest.at(0), 10), firstSlot) ? 0 : 1;
    } catch (const std::exception& error) {
      std::fprintf(stderr, "%s\n", error.what());
      return 1;
    }
  }
  // "hold guestquiet": a program that does not finish what killed programs
  // left (an older one, another maker's) takes the customer past a dead
  // journal; nothing it opens or locks settles it.
  std::optional<xbase::JournalQuiet> quiet;
  if (verb == QLatin1String("hold") && rest.value(0) == QLatin1String("guestquiet")) quiet.emplace();
  try {
    QDir().mkpath(root + QStringLiteral("/DATA"));
    xDataSet day, guests, history;
    OpenDayTable(root, day, true, xDayTableName(date.year(), date.month(), date.day()));
    if (verb == QLatin1String("append")) {
      if (rest.size() < 4) return usage();
      std::printf("%u\n", append(day, date, rest));
      return 0;
    }
    if (int rc = 0; runEntryVerb(verb, root, date, rest, rc)) return rc;
    if (verb == QLatin1String("change") || verb == QLatin1String("random")) {
      const int rc = verb == QLatin1String("change") ? runChange(root, date, rest) : runRandomDay(root, date, rest);
      return rc == 2 ? usage() : rc;
    }
    if (rest.isEmpty()) return usage();
    const uint32_t recno = rest.at(0).toUInt();
    if (verb == QLatin1String("stamp")) {
      if (rest.size() < 2) return usage();
      OpenDQHTable(root, history, true);
      history.setOrderByName(QStringLiteral("DQH1Q"));
      const TStampOutcome o = xStampDayDelivery(day, recno, history, xDateToStr(date), rest.at(1));
      return o == TStampOutcome::Done ? 0 : 1;
    }
    if (verb == QLatin1String("undeliver")) {
      OpenDQHTable(root, history, true);
      history.setOrderByName(QStringLiteral("DQH1Q"));
      const TStampOutcome o = xStampDayDelivery(day, recno, history, xDateToStr(date), QString());
      if (o != TStampOutcome::Done) xShowMessage(xStampRefusalMessage(o));
      return o == TStampOutcome::Done ? 0 : 1;
    }
    if (verb == QLatin1String("reaccept")) {
      const TReacceptResult r = xReacceptOrder(root, date, day, recno);
      std::printf("%s\n", r.OrderNo.toUtf8().constData());
      return r.Outcome == TReacceptOutcome::Reaccepted ? 0 : 1;
    }
    if (verb == QLatin1String("misudel")) {
      // The ledger screen's deletion of one row of a customer.
      if (rest.size() < 2) return usage();
      OpenDQMTable(root, guests, true);
      Receivables r(guests, rest.at(1));
      if (!r.open()) return 1;
      r.ledger().table().goTo(recno);
      if (r.ledger().table().eof()) return 1;
      if (!r.DeleteCurrent()) return 1;
      r.Recompute();
      return 0;
    }
    if (verb == QLatin1String("pay")) {
      // The payment dialog's booking on one ledger row (first payment).
      if (rest.size() < 2) return usage();
      OpenDQMTable(root, guests, true);
      xDataSet ledger;
      OpenDQSTable(root, ledger, true);
      ledger.table().goTo(recno);
      const auto change = xBookMisuPayment(ledger, guests, {xDateToStr(date), rest.at(1), QString(), QString(), {}});
      if (!change) return 1;
      std::printf("%lld\n", static_cast<long long>(*change));
      std::fflush(stdout);  // said before the tables close
      return 0;
    }
    if (verb == QLatin1String("deliver")) {
      // The delivery dialog's work on the order at the record number.
      if (rest.size() < 3) return usage();
      OpenDQMTable(root, guests, true);
      guests.setOrderByName(QStringLiteral("KVM05"));
      OpenDQHTable(root, history, true);
      history.setOrderByName(QStringLiteral("DQH1Q"));
      xDataSet ledger;
      OpenDQSTable(root, ledger, true);
      day.table().goTo(recno);
      Delivery delivery(date, guests, day, history);
      const TDeliveryResult r = delivery.Deliver({rest.at(1), QString(), QString(), rest.at(2)}, ledger);
      if (!r.Message.isEmpty()) xShowMessage(r.Message);
      std::printf("%lld\n", static_cast<long long>(r.NewBalance));
      std::fflush(stdout);  // said before the tables close
      return r.Outcome == TDeliveryOutcome::Delivered ? 0 : 1;
    }
    if (verb == QLatin1String("cancel")) {
      OpenDQMTable(root, guests, true);
      guests.setOrderByName(QStringLiteral("KVM05"));
      OpenDQHTable(root, history, true);
      history.setOrderByName(QStringLiteral("DQH1Q"));
      const TCancelOutcome o = xCancelDayOrder(day, recno, guests, history);
      std::printf("%d\n", static_cast<int>(o));
      if (o == TCancelOutcome::AlreadyCancelled)
        xShowMessage(QStringLiteral("다른 컴퓨터에서 이미 취소된 주문입니다."));
      if (o == TCancelOutcome::Delivered) xShowMessage(QStringLiteral("이미 배달처리된 내용은 주문취소가 안됩니다."));
      return o == TCancelOutcome::Cancelled ? 0 : 1;
    }
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s\n", e.what());
    return 1;
  }
  return usage();
}
