// Another PC on the same data root (the program folder of ORDERDESK_HOME):
//   taxdocs_peer new <count> <item prefix>
//       saves <count> new tax documents of three lines each through the
//       document writer, each under the proposed number; a number another
//       PC took meanwhile is answered "yes, take a new one", as a user would.
// Exit code 0 on success; the error's text on stderr otherwise.
#include <QCoreApplication>
#include <cstdio>

#include "settings/xSettings.h"
#include "tables/uLibKV.h"
#include "tax/uKVTaxDocument.h"
#include "widgets/xMessageSeam.h"

namespace {
class Answers : public TxMessageHandler {
 public:
  void message(const QString& text) override { std::fprintf(stderr, "message: %s\n", qPrintable(text)); }
  bool messageYN(const QString&) override { return true; }
};
}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  Answers answers;
  xSetMessageHandler(&answers);
  const QStringList args = app.arguments();
  if (args.value(1) != QLatin1String("new") || args.size() < 4) {
    std::fprintf(stderr, "usage: taxdocs_peer new <count> <prefix>\n");
    return 1;
  }
  try {
    xDataSet head, lines;
    OpenKVTAX(xServerPath(), head, false);
    OpenKVTAXB(xServerPath(), lines, false);
    TaxDocumentWriter writer(head, lines);
    writer.askNewNumber = [](const QString&) { return true; };
    TSGSet settings;
    const int count = args.at(2).toInt();
    for (int i = 0; i < count; ++i) {
      TaxDocument doc(settings);
      doc.ResetNew(writer.NewDocumentNumber());
      for (int n = 1; n <= 3; ++n) {
        // The item names the document by its prefix and sequence, so the
        // test can tell whose lines stand under which number.
        doc.row(n).Name = args.at(3) + QString::number(i);
        doc.LeavePrice(n, QString::number(100 * n));
      }
      if (writer.Save(doc, TaxDocumentWriter::Mode::New) != TaxDocumentWriter::Outcome::Saved) return 2;
    }
    return 0;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s\n", e.what());
    return 4;
  }
}
