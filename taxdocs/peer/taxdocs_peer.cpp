// Another PC on the same data root (the program folder of ORDERDESK_HOME):
//   taxdocs_peer quotes <count> <name prefix>
//       saves <count> new quotes of two lines each, each under the proposed
//       number; a number another PC took meanwhile is answered "yes, take
//       a new one", as a user would.
//   taxdocs_peer partners <count> <name prefix>
//       tries to add old-style partners with the numbers 1 to <count>;
//       a number another PC holds is passed over. Prints how many it added.
// Exit code 0 on success; the error's text on stderr otherwise.
#include <QCoreApplication>
#include <cstdio>

#include "oldstyle/SGPartnerStore.h"
#include "quote/QuoteStore.h"
#include "settings/xSettings.h"
#include "tables/uLibKV.h"

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  const QStringList args = app.arguments();
  try {
    const QString root = xServerPath();
    if (args.value(1) == QLatin1String("quotes") && args.size() >= 4) {
      xDataSet quotes, lines;
      OpenKVGJS(root, lines, false);
      OpenKVGJ(root, quotes, false);
      QuoteStore store(quotes, lines);
      const int count = args.at(2).toInt();
      for (int i = 0; i < count; ++i) {
        QuoteMode mode = QuoteMode::New;
        TQuoteHeader h;
        h.Number = store.NextQuoteNumber();
        h.Customer = args.at(3) + QString::number(i);
        h.VatMode = QStringLiteral("별도");
        TQuoteSlots quoteSlots;
        for (int n = 0; n < 2; ++n) {
          quoteSlots[size_t(n)].Name = args.at(3) + QString::number(n);
          quoteSlots[size_t(n)].Price = 100;
        }
        if (store.SaveQuote(mode, h, quoteSlots, [] { return true; }) != QuoteStore::SaveResult::Saved) return 2;
      }
      return 0;
    }
    if (args.value(1) == QLatin1String("partners") && args.size() >= 4) {
      xDataSet partners;
      OpenEJDOC(root, partners, false);
      SGPartnerStore store(partners);
      int added = 0;
      for (int i = 1; i <= args.at(2).toInt(); ++i) {
        TSGPartner p;
        p.Number = QString::number(i);
        p.Company = args.at(3) + QString::number(i);
        const SGPartnerStore::SaveResult r = store.Save(SGPartnerMode::New, p);
        if (r == SGPartnerStore::SaveResult::Saved) ++added;
        else if (r != SGPartnerStore::SaveResult::Duplicate) return 2;
      }
      std::printf("%d\n", added);
      return 0;
    }
    std::fprintf(stderr, "usage: taxdocs_peer quotes|partners <count> <prefix>\n");
    return 1;
  } catch (const std::exception& error) {
    std::fprintf(stderr, "%s\n", error.what());
    return 4;
  }
}
