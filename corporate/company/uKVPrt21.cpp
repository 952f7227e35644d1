/*
 * Prints company cards by filling the lines of a text template with field values. PrintCorpCard
 * loads the template into Lines and starts the report, whose record callback runs FillCorpCard for
 * the current company; that takes its values from CorpCardFill and adds the memo from a separate
 * file. Lines has to be loaded before FillCorpCard runs, as a missing line is taken as blank.
 */
#include "company/uKVPrt21.h"

#include "print/xDBReport.h"
#include "print/xPrtOn.h"
#include "tables/uLibKV.h"
#include "tables/xMemoFiles.h"
#include "text/xText.h"

namespace {
constexpr int kTemplateLines = 38;
}

TFillList TKVPrt21::CorpCardFill() const {
  TFillList fill;
  if (!CardTable) return fill;
  auto add = [&](const char* field, const QString& value) {
    fill.push_back({"." + QString::fromLatin1(field), value, QString::fromLatin1(field)});
  };
  auto stored = [&](const char* field) { return CardTable->fieldText(QString::fromLatin1(field)); };
  add("KVM05", xTrim(stored("KVM05")));
  for (const char* f :
       {"KVM01", "KVM04", "KVM07", "KVC06", "KVC08", "KVC09", "KVC12", "KVC13", "KVC16", "KVC17", "KVC18",
        "KVC19", "KVC41", "KVC42", "KVC43", "KVC44", "KVM12", "KVM13", "KVM18", "KVM40", "KVM21", "KVM22",
        "KVM23", "KVM27", "KVM28", "KVM29", "KVM31", "KVM32", "KVM34", "KVM35", "KVM36"})
    add(f, stored(f));
  // Just the first part, at most 40 wide, is printed; a longer rest is left off the card.
  add("KVM33", xSplitWidth(stored("KVM33"), 1, 40).part);
  return fill;
}

void TKVPrt21::FillCorpCard(TxPrtOn& prt) {
  // Template line k is slot k - 1 of the loaded lines.
  auto line = [this](int k) { return Lines.value(k - 1); };
  const TFillList fill = CorpCardFill();
  for (int i = 1; i <= 33; ++i) prt.PrintLine(i, 1, xFillTemplate(line(i), fill));
  QStringList memo;
  const QString path = xCorpMemoPath(CardTable->fieldText(QStringLiteral("KVM05")));
  if (!path.isEmpty() && xLoadList(memo, path)) {
    prt.PrintLine(prt.GetLine() + 1, 1, line(35));
    for (const QString& memoLine : memo)
      prt.PrintLine(prt.GetLine() + 1, 1,
                    xFillTemplate(line(36), {{QStringLiteral(".MEMO"), xCopyBytes(memoLine, 1, 76), QString()}}));
  }
  prt.PrintLine(prt.GetLine() + 1, 1, line(37));
  prt.PrintLine(prt.GetLine() + 1, 1, line(38));
}

void TKVPrt21::PrintCorpCard(const QString& title) {
  if (!CardTable || !CardTable->active()) return;
  if (!xLoadPrintForm(xPrintFormPath(QStringLiteral("KVPRT#21")), Lines, kTemplateLines)) return;
  TxDBReport2 report;
  report.Title = title;
  report.FormName = QStringLiteral("KVPRT#21");
  report.Table = &CardTable->table();
  report.RangeFree = RangeOpen != 0;
  report.FromStart = RangeAll == 1;
  // Capturing report by reference works because Execute runs before this function returns.
  report.OnRecord = [this, &report] { FillCorpCard(*report.PrtOn); };
  report.Execute();
}
