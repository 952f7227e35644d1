// Another PC on the same data root (the program folder of ORDERDESK_HOME):
//   customers_peer new <count> <name prefix> [<seconds>]
//       saves <count> new customers through the customer writer, each with
//       the proposed number; a number another PC took meanwhile is answered
//       "yes, take a new one", as a user would. Prints each number saved,
//       one a line; with <seconds> it also stops once that time has passed.
//   customers_peer import <count> <name prefix> [<seconds>]
//       imports a customer sheet of <count> rows without numbers (names
//       <prefix>0, <prefix>1, ...) through the sheet import in mode "skip",
//       row by row as the import screen hands them over; prints the number
//       each row took; with <seconds> it also stops once that time has
//       passed.
//   customers_peer add <customer number> <amount>
//       adds the amount to DQM03 of the customer under the record's lock,
//       as order taking does when an order is saved.
//   customers_peer set <customer number> <field> <text>
//       writes the text into that field of the customer under the
//       record's lock, as another PC's customer screen would.
//   customers_peer memo <customer number> <text>
//       saves the customer's memo file under the record's lock, as another
//       PC's customer screen does with its memo.
//   customers_peer delete <customer number>
//       deletes the customer through the customer writer, as the master
//       screen's deletion does.
//   customers_peer renumber <customer number> <new number>
//       gives the customer a new number through the renumbering of the
//       ledger list (F2), dependent tables included.
//   customers_peer sync <customer number> <mode>
//       queues the customer for the app server as a customer save does
//       (SyncGuestToApp, action "R"); mode "R" also sends it at once.
//   customers_peer biz <owner number> <kind> <field> <text>
//       saves the owner's business registration with that field set, as
//       another PC's registration dialog does (making the row when none is).
// Exit code 0 on success; the error's text on stderr otherwise.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <cstdio>

#include "ledger/LedgerListKit.h"
#include "master/CustomerWriter.h"
#include "master/uDQMimport.h"
#include "master/uKVSaup.h"
#include "settings/xSettings.h"
#include "sync/uSyncGuest.h"
#include "tables/uLibDQ.h"
#include "tables/uLibKV.h"
#include "tables/xMemoFiles.h"
#include "tables/xUniqueKeys.h"
#include "text/xText.h"
#include "widgets/xMessageSeam.h"
#include "testsupport/FlushKill.h"
#include "testsupport/PeerHelp.h"

namespace {
class Answers : public TxMessageHandler {
 public:
  void message(const QString& text) override { std::fprintf(stderr, "message: %s\n", qPrintable(text)); }
  bool messageYN(const QString&) override { return true; }
};
}  // namespace

const char kCustomersPeerUsage[] =
    "usage: customers_peer new <count> <prefix> [<seconds>] | import <count> <prefix> [<seconds>] | add "
    "<number> <amount> | set <number> <field> <text> | delete <number> | renumber <number> <new> | sync <number> "
    "<mode> | biz <owner number> <kind> <field> <text> | memo <number> <text>\n";

int main(int argc, char** argv) {
  if (odtest::peerHelp(argc, argv, kCustomersPeerUsage)) return 0;
  odtest::killAtFlushFromEnvironment();
  QCoreApplication app(argc, argv);
  Answers answers;
  xSetMessageHandler(&answers);
  const QStringList args = app.arguments();
  try {
    const QString root = xServerPath();
    xDataSet dqm, dqs, kvms, events;
    OpenDQMTable(root, dqm, false);
    const int count = args.value(2).toInt();
    const qint64 seconds = args.size() > 4 ? args.at(4).toLongLong() : -1;
    QElapsedTimer running;
    running.start();
    auto goOn = [&](int i) { return i < count && (seconds < 0 || i == 0 || running.elapsed() < seconds * 1000); };
    if (args.value(1) == QLatin1String("new") && args.size() >= 4) {
      OpenDQSTable(root, dqs, false);
      OpenKVMS(root, kvms, false);
      OpenKVEVENT(root, events, false);
      CustomerWriter writer(dqm, dqs, kvms, events);
      for (int i = 0; goOn(i); ++i) {
        CustomerEntry e;
        e.set("KVM05", writer.NewGuestNumber());
        e.set("KVM01", args.at(3) + QString::number(i));
        CustomerWriter::Result r = writer.Save(xEntryMode::New, e);
        // A number another PC took meanwhile: the user's yes, a new number.
        if (r == CustomerWriter::Result::AskNewNumber) r = writer.Save(xEntryMode::New, e, true);
        if (r != CustomerWriter::Result::Saved) return 2;
        std::printf("%s\n", qPrintable(xTrim(e.value("KVM05"))));
        std::fflush(stdout);
      }
      return 0;
    }
    if (args.value(1) == QLatin1String("import") && args.size() >= 4) {
      QList<QStringList> rows;
      for (int i = 0; i < count; ++i) {
        QStringList cells(21);
        cells[1] = args.at(3) + QString::number(i);
        cells[10] = QStringLiteral("02-555-%1").arg(i % 10000, 4, 10, QLatin1Char('0'));
        rows << cells;
      }
      TDQMimport import;
      import.Table = &dqm;
      import.BeginSheet(rows);
      for (int i = 0; goOn(i); ++i) {
        const QString answer = import.ImportRow(QStringLiteral("skip"), rows.at(i));
        if (answer != QLatin1String("N")) {
          std::fprintf(stderr, "row %d: %s %s\n", i, qPrintable(answer), qPrintable(import.RefusedMessage()));
          return 2;
        }
        std::printf("%s\n", qPrintable(xTrim(dqm.fieldText(QStringLiteral("KVM05")))));
        std::fflush(stdout);
      }
      return 0;
    }
    if (args.value(1) == QLatin1String("add") && args.size() >= 4) {
      dqm.setOrderByName(QStringLiteral("KVM05"));
      if (!dqm.seek(xPadLeft(args.at(2), 10))) return 3;
      xbase::Table& t = dqm.table();
      xLockedWrite(t, [&] { t.replace("DQM03", t.number("DQM03") + args.at(3).toDouble()); });
      return 0;
    }
    if (args.value(1) == QLatin1String("set") && args.size() >= 5) {
      dqm.setOrderByName(QStringLiteral("KVM05"));
      if (!dqm.seek(xPadLeft(args.at(2), 10))) return 3;
      xLockedWrite(dqm.table(), [&] { dqm.setFieldText(args.at(3), args.at(4)); });
      return 0;
    }
    if (args.value(1) == QLatin1String("memo") && args.size() >= 4) {
      dqm.setOrderByName(QStringLiteral("KVM05"));
      const QString number = xPadLeft(args.at(2), 10);
      if (!dqm.seek(number)) return 3;
      const xRecordLock lock(dqm.table(), dqm.table().recNo());
      xSaveMemoText(args.at(3), xCustomerMemoPath(number));
      return 0;
    }
    if (args.value(1) == QLatin1String("delete") && args.size() >= 3) {
      OpenDQSTable(root, dqs, false);
      OpenKVMS(root, kvms, false);
      OpenKVEVENT(root, events, false);
      CustomerWriter writer(dqm, dqs, kvms, events);
      dqm.setOrderByName(QStringLiteral("KVM05"));
      if (!dqm.seek(xPadLeft(args.at(2), 10))) return 3;
      return writer.Delete() ? 0 : 2;
    }
    if (args.value(1) == QLatin1String("renumber") && args.size() >= 4) {
      OpenKVEVENT(root, events, false);
      dqm.setOrderByName(QStringLiteral("KVM05"));
      if (!dqm.seek(xPadLeft(args.at(2), 10))) return 3;
      const bool changed = xWithLedgerRenumbering<xCustomerRenumbering>(dqm, events, root, [&](TLibProcChange& p) {
        return p.ChangeOneTo(dqm.table().recNo(), xPadLeft(args.at(2), 10), xPadLeft(args.at(3), 10));
      });
      return changed ? 0 : 2;
    }
    if (args.value(1) == QLatin1String("biz") && args.size() >= 6) {
      // Another PC's business registration dialog of an owner, saved.
      xDataSet ejdoc;
      OpenEJDOC(root, ejdoc, false);
      TKVSaupTexts row;
      xReadBizRecord(ejdoc, args.at(2), args.at(3), row);
      row.insert(args.at(4), args.at(5));
      return xSaveBizRecord(ejdoc, args.at(2), args.at(3), row) ? 0 : 2;
    }
    if (args.value(1) == QLatin1String("sync") && args.size() >= 4) {
      dqm.close();
      SyncGuestToApp(args.at(3), QStringLiteral("R"), xPadLeft(args.at(2), 10), true);
      return 0;
    }
    std::fputs(kCustomersPeerUsage, stderr);
    return 1;
  } catch (const std::exception& error) {
    std::fprintf(stderr, "%s\n", error.what());
    return 4;
  }
}
