// Another PC on the same data root (the program folder of ORDERDESK_HOME):
//   planner_peer coin <yyyymm> <count> <seed>
//       saves <count> cash-book entries with random days (1-28) and
//       amounts into the month, each followed by its balance run, as the
//       cash-book screen saves them.
//   planner_peer coin-edit <yyyymm> <record number> delete|<field> <text>
//       deletes that cash-book row of the month (with its balance run) or
//       writes a text into one of its fields, as another PC's cash-book
//       screen would. Exit code 3 when the row is not live.
//   planner_peer bank <account> <count> <seed>
//       saves <count> bank-book rows of the account with random dates in
//       2024 and amounts, each followed by the account's balance run, as
//       the bank-book screen saves them with BANKSTAT "1" and BANKAUTO "Y".
//   planner_peer schedule <yyyy.mm.dd> <days> <name> <content>
//       adds the planner line "(content)name" to each of <days> dates from
//       the first one on, through the shared planner-line routine, as a
//       customer's yearly anniversary does.
// Exit code 0 on success; the error's text on stderr otherwise.
#include <QCoreApplication>
#include <QDate>
#include <cstdio>
#include <random>

#include "platform/xbase/Table.h"
#include "books/MoneyBook.h"
#include "cashbook/CoinBook.h"
#include "settings/xSettings.h"
#include "tables/uLibKV.h"
#include "tables/xScheduleLines.h"
#include "widgets/xMessageSeam.h"
#include "testsupport/FlushKill.h"
#include "testsupport/PeerHelp.h"

namespace {
class Answers : public TxMessageHandler {
 public:
  void message(const QString& text) override { std::fprintf(stderr, "message: %s\n", qPrintable(text)); }
  bool messageYN(const QString&) override { return true; }
};

int saveCoinEntries(const QString& yyyymm, int count, unsigned seed) {
  CoinBook book(xServerPath());
  book.Shown = {yyyymm.left(4).toInt(), yyyymm.mid(4, 2).toInt()};
  book.OpenCoinMonth();
  std::mt19937 random(seed);
  for (int i = 0; i < count; ++i) {
    TCoinEntry e;
    e.day = QString::number(1 + static_cast<int>(random() % 28));
    e.description = QStringLiteral("peer%1").arg(i);
    const int amount = 1 + static_cast<int>(random() % 1000);
    (random() % 2 ? e.income : e.expense) = QString::number(amount);
    if (!book.StoreEntry(e, true)) return 2;
  }
  return 0;
}
int editCoinRow(const QString& yyyymm, uint32_t recNo, const QString& field, const QString& text) {
  CoinBook book(xServerPath());
  book.Shown = {yyyymm.left(4).toInt(), yyyymm.mid(4, 2).toInt()};
  book.OpenCoinMonth();
  xbase::Table& t = book.table().table();
  t.goTo(recNo);
  if (t.eof() || t.deleted()) return 3;
  if (field == QLatin1String("delete")) return book.DeleteCurrent() ? 0 : 2;
  xLockedWrite(t, [&] { book.table().setFieldText(field, text); });
  return 0;
}
int saveBankRows(const QString& account, int count, unsigned seed) {
  xDataSet ds;
  xOpenBook(TBookKind::Bank, xServerPath(), ds, true);
  BankBook book(ds);
  std::mt19937 random(seed);
  for (int i = 0; i < count; ++i) {
    TBookEntry e;
    e["KVB01"] = QDate(2024, 1, 1).addDays(static_cast<int>(random() % 365)).toString(QStringLiteral("yyyy.MM.dd"));
    e["KVB02"] = QStringLiteral("peer%1").arg(i);
    e["KVB03"] = account;
    const int amount = 1 + static_cast<int>(random() % 100000);
    e[random() % 2 ? QStringLiteral("KVB11") : QStringLiteral("KVB12")] = QString::number(amount);
    if (!book.StoreEntry(e, true)) return 2;
  }
  return 0;
}
int addScheduleLines(const QString& first, int days, const QString& name, const QString& content) {
  const QDate start = QDate::fromString(first, QStringLiteral("yyyy.MM.dd"));
  for (int i = 0; i < days; ++i) {
    const QString date = start.addDays(i).toString(QStringLiteral("yyyy.MM.dd"));
    if (!xUpdateScheduleLine(xServerPath(), true, date, QStringLiteral("양"), name, QString(), content)) return 2;
  }
  return 0;
}
// Another PC's "일자삭제[F4]" on the planner's day `date`.
int deleteDay(const QString& date) {
  xDataSet ds;
  OpenTimeTable(xServerPath(), ds, true, date.left(4).toInt());
  ds.setOrderByName(QStringLiteral("DATE"));
  if (!ds.seek(date) || ds.table().deleted()) return 3;
  xLockedWrite(ds.table(), [&] { ds.table().deleteRecord(); });
  return 0;
}
}  // namespace

const char kPlannerPeerUsage[] =
    "usage: planner_peer coin <yyyymm> <count> <seed> | coin-edit <yyyymm> <record> delete|<field> <text> | bank "
    "<account> <count> <seed> | schedule <date> "
    "<days> <name> <content> | day-delete <date>\n";

int main(int argc, char** argv) {
  if (odtest::peerHelp(argc, argv, kPlannerPeerUsage)) return 0;
  odtest::killAtFlushFromEnvironment();
  QCoreApplication app(argc, argv);
  Answers answers;
  xSetMessageHandler(&answers);
  const QStringList args = app.arguments();
  try {
    if (args.value(1) == QLatin1String("coin") && args.size() >= 5)
      return saveCoinEntries(args.at(2), args.at(3).toInt(), args.at(4).toUInt());
    if (args.value(1) == QLatin1String("coin-edit") && args.size() >= 5)
      return editCoinRow(args.at(2), args.at(3).toUInt(), args.at(4), args.value(5));
    if (args.value(1) == QLatin1String("bank") && args.size() >= 5)
      return saveBankRows(args.at(2), args.at(3).toInt(), args.at(4).toUInt());
    if (args.value(1) == QLatin1String("schedule") && args.size() >= 6)
      return addScheduleLines(args.at(2), args.at(3).toInt(), args.at(4), args.at(5));
    if (args.value(1) == QLatin1String("day-delete") && args.size() >= 3) return deleteDay(args.at(2));
    std::fputs(kPlannerPeerUsage, stderr);
    return 1;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s\n", e.what());
    return 4;
  }
}
