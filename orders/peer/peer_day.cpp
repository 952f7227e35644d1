// The day verbs of orders_peer: one PC's order taking through the logic of
// the order window, the board, the delivery dialog, the cancelled-order list
// and the receivables screen, for the two- and three-process tests.
//
//   orders_peer <root> <date> change <record no> <quantity>
//       the order window's change of the order at the record: its first
//       line's quantity becomes <quantity>
//   orders_peer <root> <date> random <seconds> <seed> <customer no> ...
//       a random day for the given seconds: new orders of the customers,
//       changes, cancels, re-accepts, deliveries (1,000 unpaid each) and
//       payments, each on an order or ledger row picked from what the
//       tables held a moment before (another PC may act on it meanwhile)
//
// "random" prints one line "<action> <done> <refused> <failed>" per action,
// then "longest <ms> <action> <gate ms>": its longest single action (opening
// the tables included) and its longest wait at the backup's moment. A
// SIGTERM ends it early, after the action under way.
#include <QDate>
#include <QDateTime>
#include <QElapsedTimer>
#include <QStringList>
#include <atomic>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "orders/OrderSaver.h"
#include "board/uDQDayBoard.h"
#include "delivery/uDQDayBD.h"
#include "delivery/uDQDayDelList.h"
#include "entry/OrderDraft.h"
#include "history/uDqMisuOne.h"
#include "tables/uLibDQ.h"
#include "tables/xActionJournal.h"
#include "text/xClock.h"
#include "text/xText.h"
#include "widgets/xMessageSeam.h"

namespace {

// The order window changing the order at `recno`: the first line's
// quantity. Saved, refused (a message) or failed (an engine error).
OrderSaver::Result changeOrder(const QString& root, const QDate& date, xDataSet& day, uint32_t recno, int quantity) {
  day.table().goTo(recno);
  TOrderWindowArgs a;
  a.OrderDate = QDateTime(date, xNow().time());
  a.NewOrder = false;
  a.NewCustomer = false;
  a.CustomerNo = day.fieldText(QStringLiteral("DQD01"));
  a.OrderNo = day.fieldText(QStringLiteral("DQD1Q")).trimmed();
  OrderDraft d;
  d.DataRoot = root;
  d.SetArgs(a);
  d.Set = LoadDQSet();
  d.Open();
  d.LoadOrder(false);
  d.Lines.Quantities[1] = quantity;
  OrderSaver saver(d);
  const OrderSaver::Result r = saver.Save();
  if (!saver.message().isEmpty()) xShowMessage(saver.message());
  return r;
}

OrderSaver::Result newOrder(const QString& root, const QDate& date, const QString& customerNo, int quantity) {
  OrderDraft d;
  d.DataRoot = root;
  d.Set = LoadDQSet();
  d.OrderDate = QDateTime(date, xNow().time());
  d.NewOrder = true;
  d.NewCustomer = false;
  d.CustomerNo = customerNo;
  d.Open();
  d.LoadOrder(false);
  for (int l = 1; l <= 14; ++l) d.Lines.Quantities[l] = 0;
  d.Lines.Codes[1] = QStringLiteral("A1");
  d.Lines.Names[1] = QStringLiteral("짜장면");
  d.Lines.Kinds[1] = QStringLiteral("    ");
  d.Lines.Prices[1] = 6000;
  d.Lines.Quantities[1] = quantity;
  OrderSaver saver(d);
  const OrderSaver::Result r = saver.Save();
  if (!saver.message().isEmpty()) xShowMessage(saver.message());
  return r;
}

// The rows of the day table by state, read from the file as it is now.
struct DayRows {
  std::vector<uint32_t> waiting;    // live, not delivered
  std::vector<uint32_t> cancelled;  // DQDK3 "D"
};

DayRows dayRows(xDataSet& day) {
  DayRows out;
  xbase::Table& t = day.table();
  int fk3 = -1, f05 = -1;
  t.scanRecords(1, t.recCount(), [&](const xbase::RecordView& r) {
    if (fk3 < 0) {
      fk3 = r.find("DQDK3");
      f05 = r.find("DQD05");
    }
    if (r.deleted()) return true;
    const bool blankK3 = r.raw(static_cast<size_t>(fk3)).find_first_not_of(' ') == std::string_view::npos;
    const bool blank05 = r.raw(static_cast<size_t>(f05)).find_first_not_of(' ') == std::string_view::npos;
    if (!blankK3)
      out.cancelled.push_back(r.recno);
    else if (blank05)
      out.waiting.push_back(r.recno);
    return true;
  });
  return out;
}

}  // namespace

int runRandomDay(const QString& root, const QDate& date, const QStringList& a) {
  if (a.size() < 3) return 2;
  const int seconds = a.at(0).toInt();
  std::mt19937 rng(static_cast<unsigned>(a.at(1).toUInt()));
  const QStringList customers = a.mid(2);
  xbase::Table::setDefaultLockTimeoutMs(20000);
  struct Tally {
    int done = 0, refused = 0, failed = 0;
  };
  std::map<std::string, Tally> tally;
  auto pick = [&](const std::vector<uint32_t>& v) {
    return v[std::uniform_int_distribution<size_t>(0, v.size() - 1)(rng)];
  };
  const QDateTime end = QDateTime::currentDateTime().addSecs(seconds);
  static std::atomic<bool> stopped{false};
  std::signal(SIGTERM, [](int) { stopped = true; });
  double longest = 0;
  std::string longestAction;
  while (!stopped && QDateTime::currentDateTime() < end) {
    const int roll = std::uniform_int_distribution<int>(0, 10)(rng);
    std::string action;
    bool done = false;
    QElapsedTimer took;
    took.start();
    struct Longest {
      QElapsedTimer& took;
      double& longest;
      std::string& longestAction;
      const std::string& action;
      ~Longest() {
        const double ms = took.nsecsElapsed() / 1e6;
        if (ms <= longest) return;
        longest = ms;
        longestAction = action;
      }
    } keep{took, longest, longestAction, action};
    try {
      xDataSet day, guests, history, ledger;
      OpenDayTable(root, day, true, xDayTableName(date.year(), date.month(), date.day()));
      const DayRows rows = dayRows(day);
      if (roll <= 2 || rows.waiting.empty()) {
        action = "new";
        const QString c =
            customers.at(std::uniform_int_distribution<int>(0, static_cast<int>(customers.size()) - 1)(rng));
        done = newOrder(root, date, c, 1 + std::uniform_int_distribution<int>(0, 2)(rng)) == OrderSaver::Result::Saved;
      } else if (roll <= 4) {
        action = "change";
        done = changeOrder(root, date, day, pick(rows.waiting), 1 + std::uniform_int_distribution<int>(0, 3)(rng)) ==
               OrderSaver::Result::Saved;
      } else if (roll <= 6) {
        action = "cancel";
        OpenDQMTable(root, guests, true);
        guests.setOrderByName(QStringLiteral("KVM05"));
        OpenDQHTable(root, history, true);
        history.setOrderByName(QStringLiteral("DQH1Q"));
        done = xCancelDayOrder(day, pick(rows.waiting), guests, history) == TCancelOutcome::Cancelled;
      } else if (roll == 7) {
        action = "reaccept";
        if (rows.cancelled.empty()) continue;
        done = xReacceptOrder(root, date, day, pick(rows.cancelled)).Outcome == TReacceptOutcome::Reaccepted;
      } else if (roll <= 9) {
        action = "deliver";
        OpenDQMTable(root, guests, true);
        guests.setOrderByName(QStringLiteral("KVM05"));
        OpenDQHTable(root, history, true);
        history.setOrderByName(QStringLiteral("DQH1Q"));
        OpenDQSTable(root, ledger, true);
        day.table().goTo(pick(rows.waiting));
        Delivery delivery(date, guests, day, history);
        done =
            delivery.Deliver({QStringLiteral("배달"), QString(), QString(), QStringLiteral("1000")}, ledger).Outcome ==
            TDeliveryOutcome::Delivered;
      } else {
        action = "pay";
        OpenDQMTable(root, guests, true);
        OpenDQSTable(root, ledger, true);
        xbase::Table& s = ledger.table();
        if (s.recCount() == 0) continue;
        s.goTo(std::uniform_int_distribution<uint32_t>(1, s.recCount())(rng));
        if (s.eof() || s.deleted()) continue;
        const auto shown = std::make_pair(std::llround(s.number("DQS12")), std::llround(s.number("DQS22")));
        const QString amount = QString::number(std::uniform_int_distribution<int>(0, 1000)(rng));
        done = xBookMisuPayment(ledger, guests, {xDateToStr(date), amount, QString(), QString(), shown}).has_value();
      }
      (done ? tally[action].done : tally[action].refused)++;
    } catch (const std::exception& e) {
      std::fprintf(stderr, "%s: %s\n", action.c_str(), e.what());
      tally[action].failed++;
    }
  }
  for (const auto& [action, t] : tally) std::printf("%s %d %d %d\n", action.c_str(), t.done, t.refused, t.failed);
  std::printf("longest %.1f %s %.1f\n", longest, longestAction.c_str(), xActionGateLongestWaitMs());
  return 0;
}

int runChange(const QString& root, const QDate& date, const QStringList& a) {
  if (a.size() < 2) return 2;
  xDataSet day;
  OpenDayTable(root, day, true, xDayTableName(date.year(), date.month(), date.day()));
  const OrderSaver::Result r = changeOrder(root, date, day, a.at(0).toUInt(), a.at(1).toInt());
  return r == OrderSaver::Result::Saved ? 0 : 1;
}
