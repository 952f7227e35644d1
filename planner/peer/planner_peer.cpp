// Another PC on the same data root (the program folder of ORDERDESK_HOME):
//   planner_peer coin <yyyymm> <count> <seed>
//       saves <count> cash-book entries with random days (1-28) and
//       amounts into the month, each followed by its balance run, as the
//       cash-book screen saves them.
// Exit code 0 on success; the error's text on stderr otherwise.
#include <QCoreApplication>
#include <cstdio>
#include <random>

#include "Table.h"
#include "cashbook/CoinBook.h"
#include "settings/xSettings.h"
#include "widgets/xMessageSeam.h"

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
}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  Answers answers;
  xSetMessageHandler(&answers);
  const QStringList args = app.arguments();
  try {
    if (args.value(1) == QLatin1String("coin") && args.size() >= 5)
      return saveCoinEntries(args.at(2), args.at(3).toInt(), args.at(4).toUInt());
    std::fprintf(stderr, "usage: planner_peer coin <yyyymm> <count> <seed>\n");
    return 1;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s\n", e.what());
    return 4;
  }
}
