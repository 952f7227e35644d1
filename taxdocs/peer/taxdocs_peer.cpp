// Another PC on the same data root (the program folder of ORDERDESK_HOME),
// working on the tax-document tables without a window:
//   taxdocs_peer new <count> <item prefix>
//       saves <count> new tax documents of three lines each through the
//       document writer, each under the proposed number; a number another
//       PC took meanwhile is answered "yes, take a new one", as a user would.
//   taxdocs_peer cash-new <count>
//       saves <count> new cash receipts through the entry's writer, each
//       with the proposed number, answered the same way.
//   taxdocs_peer cash-send
//       sends every waiting cash receipt to the approval server of
//       LOG/KVECASH.INI through RcptAuth, as "QN로 전송[F5]" does, and prints
//       the result line.
//   taxdocs_peer cash-cancel <receipt number> <reason>
//       cancels that approved receipt on the approval server as the list's
//       "&1. 승인취소" does, and prints the outcome (0 refused, 2 cancelled,
//       3 declined).
//   taxdocs_peer quotes <count> <name prefix>
//       saves <count> new quotes of two lines each, each under the proposed
//       number, answered the same way.
//   taxdocs_peer partners <count> <name prefix>
//       tries to add old-style partners with the numbers 1 to <count>;
//       a number another PC holds is passed over. Prints how many it added.
//   taxdocs_peer lines <partner number> <count> <item prefix>
//       adds <count> old-style lines to that partner through the line
//       screen's store (document "P" + i, price 1000 x i, quantity 2).
//   taxdocs_peer etax-send
//       sends every waiting tax document to the e-tax service of
//       LOG/KVETAX.INI as "바로빌로 전송[F5]" does (nothing marked, no
//       range) and prints "<done> <passed over> <failed>".
//   taxdocs_peer edit tax|cash|quote|partner <number> delete
//   taxdocs_peer edit tax|cash|quote|partner <number> <field> <text>
//       deletes the live tax document (KVTAX01), cash receipt (KVEC18),
//       quote (KVGJ01) or old-style partner (EJDOC01) of that number, or
//       writes a text into one of its fields, under the
//       row's lock, as another PC's list or entry screen would. Exit code 3
//       when no live row has that number.
//   taxdocs_peer hold-tax <record number>
//       locks that row of KVTAX.DBF, prints "held" and keeps the lock until
//       a line (or the end) comes on its standard input.
// Exit code 0 on success; the error's text on stderr otherwise.
#include <QCoreApplication>
#include <cstdio>

#include "cash/CashReceiptAuthorizer.h"
#include "cash/ECashAuthorization.h"
#include "cash/ECashEntry.h"
#include "cash/ECashListOps.h"
#include "cash/ECashRecord.h"
#include "cash/ECashSender.h"
#include "oldstyle/SGItemStore.h"
#include "etax/ETaxSender.h"
#include "oldstyle/SGPartnerStore.h"
#include "quote/QuoteStore.h"
#include "settings/xSettings.h"
#include "tables/uLibKV.h"
#include "tax/uKVTaxDocument.h"
#include "widgets/xMessageSeam.h"
#include "testsupport/FlushKill.h"
#include "testsupport/PeerHelp.h"

namespace {
class Answers : public TxMessageHandler {
 public:
  void message(const QString& text) override { std::fprintf(stderr, "message: %s\n", qPrintable(text)); }
  bool messageYN(const QString&) override { return true; }
};

int taxNew(int count, const QString& prefix) {
  xDataSet head, lines;
  OpenKVTAX(xServerPath(), head, false);
  OpenKVTAXB(xServerPath(), lines, false);
  TaxDocumentWriter writer(head, lines);
  TSGSet settings;
  for (int i = 0; i < count; ++i) {
    TaxDocument doc(settings);
    doc.ResetNew(writer.NewDocumentNumber());
    for (int n = 1; n <= 3; ++n) {
      // The item names the document by its prefix and sequence, so the
      // test can tell whose lines stand under which number.
      doc.row(n).Name = prefix + QString::number(i);
      doc.LeavePrice(n, QString::number(100 * n));
    }
    TaxDocumentWriter::Outcome r = writer.Save(doc, TaxDocumentWriter::Mode::New);
    // A number another PC took meanwhile: the user's yes, the next number.
    if (r == TaxDocumentWriter::Outcome::AskNewNumber)
      r = writer.Save(doc, TaxDocumentWriter::Mode::New, 0, QString(), true);
    if (r != TaxDocumentWriter::Outcome::Saved) return 2;
  }
  return 0;
}

int etaxSend() {
  xDataSet head, lines;
  OpenKVTAX(xServerPath(), head, false);
  OpenKVTAXB(xServerPath(), lines, false);
  lines.setOrderByName(QStringLiteral("KVTAXB01"));
  ETaxSender sender(head);
  sender.setInputs(TTaxBaroInputs{});
  sender.FilterBaroTargets();
  sender.SendBaroInvoices(lines);
  std::printf("%d %d %d\n", sender.done, sender.passedOver, sender.failed);
  return 0;
}

int cashNew(int count) {
  xDataSet kvecash;
  OpenKVECASH(xServerPath(), kvecash, false);
  ECashEntry entry(kvecash);
  for (int i = 0; i < count; ++i) {
    ECashInput in;
    in.number = entry.ProposeNumber();
    in.month = QStringLiteral("2025.03");
    in.kind = QStringLiteral("개인");
    in.identity = QStringLiteral("010-0000-%1").arg(i, 4, 10, QLatin1Char('0'));
    in.supply = 1000 + i;
    in.total = in.supply;
    ECashEntry::Result r = entry.Save(ECashMode::New, in);
    // A number the other PC took meanwhile: the user's yes, the next number.
    if (r == ECashEntry::Result::AskNewNumber) r = entry.Save(ECashMode::New, in, 0, true);
    if (r != ECashEntry::Result::Saved) return 2;
  }
  return 0;
}

int cashSend() {
  xDataSet kvecash;
  OpenKVECASH(xServerPath(), kvecash, false);
  auto library = xRcptAuthLibrary();
  ECashAuthorization auth(*library);
  ECashSender sender(kvecash, auth);
  sender.FilterECashTargets(QString(), 0, std::nullopt, false);
  sender.Send();
  std::printf("%s\n", sender.ResultText().toUtf8().constData());
  return 0;
}
int cashCancel(const QString& number, const QString& reason) {
  xDataSet kvecash;
  OpenKVECASH(xServerPath(), kvecash, false);
  kvecash.setOrderByName(QStringLiteral("KVEC18"));
  if (!kvecash.seek(ecash::NumberKey(number))) return 2;
  auto library = xRcptAuthLibrary();
  ECashAuthorization auth(*library);
  CancelECashApproval cancel(
      kvecash,
      [&](const TECashCancelArgs& a) {
        return auth.RequestCashReceiptCancel(a.approvalNo, a.issueDate, a.identity, a.kind, a.supply, a.vat, a.reason);
      },
      [&](QString& r) {
        r = reason;
        return true;
      });
  std::printf("%d\n", int(cancel.Run()));
  return 0;
}

int quotesNew(int count, const QString& prefix) {
  const QString root = xServerPath();
  xDataSet quotes, lines;
  OpenKVGJS(root, lines, false);
  OpenKVGJ(root, quotes, false);
  QuoteStore store(quotes, lines);
  for (int i = 0; i < count; ++i) {
    QuoteMode mode = QuoteMode::New;
    TQuoteHeader h;
    h.Number = store.NextQuoteNumber();
    h.Customer = prefix + QString::number(i);
    h.VatMode = QStringLiteral("별도");
    TQuoteSlots quoteSlots;
    for (int n = 0; n < 2; ++n) {
      quoteSlots[size_t(n)].Name = prefix + QString::number(n);
      quoteSlots[size_t(n)].Price = 100;
    }
    QuoteStore::SaveResult r = store.SaveQuote(mode, h, quoteSlots);
    // A number another PC took meanwhile: the user's yes, a new number.
    if (r == QuoteStore::SaveResult::AskNewNumber) r = store.SaveQuote(mode, h, quoteSlots, true);
    if (r != QuoteStore::SaveResult::Saved) return 2;
  }
  return 0;
}

int partnersNew(int count, const QString& prefix) {
  xDataSet partners;
  OpenEJDOC(xServerPath(), partners, false);
  SGPartnerStore store(partners);
  int added = 0;
  for (int i = 1; i <= count; ++i) {
    TSGPartner p;
    p.Number = QString::number(i);
    p.Company = prefix + QString::number(i);
    const SGPartnerStore::SaveResult r = store.Save(SGPartnerMode::New, p);
    if (r == SGPartnerStore::SaveResult::Saved)
      ++added;
    else if (r != SGPartnerStore::SaveResult::Duplicate)
      return 2;
  }
  std::printf("%d\n", added);
  return 0;
}
int linesNew(const QString& partner, int count, const QString& prefix) {
  xDataSet lines;
  OpenEJDOCLST(xServerPath(), lines, false);
  SGItemStore store(lines, partner);
  store.SelectPartner();
  for (int i = 1; i <= count; ++i) {
    TSGLine l;
    l.Number = QStringLiteral("P%1").arg(i);
    l.Year = QStringLiteral("2026");
    l.Month = QStringLiteral("03");
    l.Day = QStringLiteral("15");
    l.Item = prefix + QString::number(i);
    l.Price = 1000LL * i;
    l.Quantity = 2;
    l.Supply = l.Price * 2;
    l.Rate = 10;
    l.Vat = l.Supply / 10;
    if (store.Save(true, l) != SGItemStore::Result::Done) return 2;
  }
  std::printf("%d\n", count);
  return 0;
}
int editRow(const QString& which, const QString& number, const QString& field, const QString& text) {
  xDataSet ds;
  QString keyField, lineField;  // a line is named "<number>/<line key>"
  if (which == QLatin1String("quote-line")) {
    OpenKVGJS(xServerPath(), ds, false);
    keyField = QStringLiteral("KVGJS01");
    lineField = QStringLiteral("KVGJS07");
  } else if (which == QLatin1String("tax-line")) {
    OpenKVTAXB(xServerPath(), ds, false);
    keyField = QStringLiteral("KVTAXB01");
    lineField = QStringLiteral("KVTAXB02");
  } else if (which == QLatin1String("tax")) {
    OpenKVTAX(xServerPath(), ds, false);
    keyField = QStringLiteral("KVTAX01");
  } else if (which == QLatin1String("cash")) {
    OpenKVECASH(xServerPath(), ds, false);
    keyField = QStringLiteral("KVEC18");
  } else if (which == QLatin1String("quote")) {
    OpenKVGJ(xServerPath(), ds, false);
    keyField = QStringLiteral("KVGJ01");
  } else if (which == QLatin1String("partner")) {
    OpenEJDOC(xServerPath(), ds, false);
    keyField = QStringLiteral("EJDOC01");
  } else {
    return 1;
  }
  xbase::Table& t = ds.table();
  for (uint32_t r = 1; r <= t.recCount(); ++r) {
    t.goTo(r);
    QString key = ds.fieldText(keyField).trimmed();
    if (!lineField.isEmpty()) key += QLatin1Char('/') + ds.fieldText(lineField).trimmed();
    if (t.eof() || t.deleted() || key != number) continue;
    xLockedWrite(t, [&] {
      if (field == QLatin1String("delete"))
        t.deleteRecord();
      else
        ds.setFieldText(field, text);
    });
    return 0;
  }
  return 3;
}

int holdTax(uint32_t recNo) {
  xDataSet head;
  OpenKVTAX(xServerPath(), head, false);
  head.table().lockRecord(recNo);
  std::printf("held\n");
  std::fflush(stdout);
  char buf[16];
  (void)std::fgets(buf, sizeof buf, stdin);
  head.table().unlockRecord(recNo);
  return 0;
}
}  // namespace

const char kTaxdocsPeerUsage[] =
    "usage: taxdocs_peer new|quotes|partners <count> <prefix> | cash-new <count> | cash-send | cash-cancel "
    "<number> <reason> | etax-send | edit tax|cash|quote|partner <number> delete|<field> <text> | edit "
    "quote-line|tax-line <number>/<line key> delete|<field> <text> | hold-tax <record number>\n";

int main(int argc, char** argv) {
  if (odtest::peerHelp(argc, argv, kTaxdocsPeerUsage)) return 0;
  odtest::killAtFlushFromEnvironment();
  QCoreApplication app(argc, argv);
  Answers answers;
  xSetMessageHandler(&answers);
  const QStringList args = app.arguments();
  try {
    const QString verb = args.value(1);
    if (verb == QLatin1String("new") && args.size() >= 4) return taxNew(args.at(2).toInt(), args.at(3));
    if (verb == QLatin1String("cash-new") && args.size() >= 3) return cashNew(args.at(2).toInt());
    if (verb == QLatin1String("cash-send")) return cashSend();
    if (verb == QLatin1String("cash-cancel") && args.size() >= 4) return cashCancel(args.at(2), args.at(3));
    if (verb == QLatin1String("quotes") && args.size() >= 4) return quotesNew(args.at(2).toInt(), args.at(3));
    if (verb == QLatin1String("etax-send")) return etaxSend();
    if (verb == QLatin1String("edit") && args.size() >= 5)
      return editRow(args.at(2), args.at(3), args.at(4), args.value(5));
    if (verb == QLatin1String("hold-tax") && args.size() >= 3) return holdTax(args.at(2).toUInt());
    if (verb == QLatin1String("partners") && args.size() >= 4) return partnersNew(args.at(2).toInt(), args.at(3));
    if (verb == QLatin1String("lines") && args.size() >= 5) return linesNew(args.at(2), args.at(3).toInt(), args.at(4));
  } catch (const std::exception& error) {
    std::fprintf(stderr, "%s\n", error.what());
    return 4;
  }
  std::fputs(kTaxdocsPeerUsage, stderr);
  return 1;
}
