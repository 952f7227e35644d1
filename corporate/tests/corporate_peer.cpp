// Another PC on the same data root (the program folder of ORDERDESK_HOME):
//   corporate_peer doc <count> <file name>
//       saves the first document of the companies 1 to <count> (owner keys
//       "C" + number) through the routine of the document screen.
//   corporate_peer new <count> <name prefix>
//       saves <count> new companies through the writer, each with the
//       proposed number; a number another PC took meanwhile is answered
//       "yes, take a new one", as a user would.
//   corporate_peer delete <company number>
//       deletes the company through the writer, as the master screen does.
//   corporate_peer set <company number> <field> <text>
//       writes the text into that field of the company under the row's
//       lock, as another PC's company screen would.
//   corporate_peer memo <company number> <text>
//       saves the company's memo file under the row's lock, as another PC's
//       company screen does with its memo.
//   corporate_peer renumber <company number> <new number>
//       gives the company a new number through the renumbering of the
//       roster (F2), dependent tables included.
// Exit code 0 on success; the error's text on stderr otherwise.
#include <QCoreApplication>
#include <cstdio>

#include "company/CorpWriter.h"
#include "side/DocFiles.h"
#include "settings/xSettings.h"
#include "tables/uKVEvent.h"
#include "tables/xMemoFiles.h"
#include "tables/xUniqueKeys.h"
#include "tables/uLibKV.h"
#include "customers/ledger/LedgerListKit.h"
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

const char kCorporatePeerUsage[] =
    "usage: corporate_peer new <count> <prefix> | doc <count> <file> | delete <number> | "
    "set <number> <field> <text> | memo <number> <text> | renumber <number> <new>\n";

int main(int argc, char** argv) {
  if (odtest::peerHelp(argc, argv, kCorporatePeerUsage)) return 0;
  odtest::killAtFlushFromEnvironment();
  QCoreApplication app(argc, argv);
  Answers answers;
  xSetMessageHandler(&answers);
  const QStringList args = app.arguments();
  const QString verb = args.value(1);
  if (!((verb == QLatin1String("new") || verb == QLatin1String("doc") || verb == QLatin1String("renumber")) &&
        args.size() >= 4) &&
      !(verb == QLatin1String("delete") && args.size() >= 3) && !(verb == QLatin1String("set") && args.size() >= 5) &&
      !(verb == QLatin1String("memo") && args.size() >= 4)) {
    std::fputs(kCorporatePeerUsage, stderr);
    return 1;
  }
  try {
    const QString root = xServerPath();
    if (args.value(1) == QLatin1String("doc")) {
      xDataSet kvdoc;
      OpenKVDOC(root, kvdoc, false);
      TDocSlots docs;
      docs[0] = {QStringLiteral("doc"), args.at(3)};
      for (int i = 1; i <= args.at(2).toInt(); ++i)
        if (xSaveDocSlots(kvdoc, "C" + QString::number(i).rightJustified(10, QLatin1Char(' ')), docs) != 1) return 2;
      return 0;
    }
    xDataSet kvc, events;
    OpenKVC(root, kvc, false);
    OpenKVEVENT(root, events, false);
    CorpWriter writer(kvc, events);
    if (verb == QLatin1String("delete") || verb == QLatin1String("renumber") || verb == QLatin1String("set") ||
        verb == QLatin1String("memo")) {
      const QString number = args.at(2).rightJustified(10, QLatin1Char(' '));
      kvc.setOrderByName(QStringLiteral("KVM05"));
      if (!kvc.seek(number)) return 3;
      if (verb == QLatin1String("set")) {
        xLockedWrite(kvc.table(), [&] { kvc.setFieldText(args.at(3), args.at(4)); });
        return 0;
      }
      if (verb == QLatin1String("memo")) {
        const xRecordLock lock(kvc.table(), kvc.table().recNo());
        xSaveMemoText(args.at(3), xCorpMemoPath(number));
        return 0;
      }
      if (verb == QLatin1String("delete")) {
        return writer.DeleteCorp() ? 0 : 2;
      }
      const bool changed = xWithLedgerRenumbering<xCorpRenumbering>(kvc, events, root, [&](TLibProcChange& p) {
        return p.ChangeOneTo(kvc.table().recNo(), number, args.at(3).rightJustified(10, QLatin1Char(' ')));
      });
      return changed ? 0 : 2;
    }
    const int count = args.at(2).toInt();
    for (int i = 0; i < count; ++i) {
      CorpEntry e;
      e.set("KVM05", writer.NextCorpNumber());
      e.set("KVM01", args.at(3) + QString::number(i));
      CorpWriter::Result r = writer.SaveCorp(xEntryMode::New, e);
      // A number another PC took meanwhile: the user's yes, a new number.
      if (r == CorpWriter::Result::AskNewNumber) r = writer.SaveCorp(xEntryMode::New, e, QString(), true);
      if (r != CorpWriter::Result::Saved) return 2;
    }
    return 0;
  } catch (const std::exception& error) {
    std::fprintf(stderr, "%s\n", error.what());
    return 4;
  }
}
