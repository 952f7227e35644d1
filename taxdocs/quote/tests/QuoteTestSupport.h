#pragma once
// The quote tables of a fresh data root, and a few rows for them.
#include <QFileInfo>
#include <QString>
#include <utility>
#include <vector>

#include "foundation/tests/FoundationTestSupport.h"
#include "platform/xbase/Filter.h"
#include "quote/QuoteStore.h"
#include "settings/xSettings.h"
#include "tables/uLibKV.h"
#include "text/xText.h"

namespace qtest {

inline QString no(int n) { return xPadLeft(QString::number(n), 10); }

// A quote's lines as the item window fills them: one of each named item
// at its price.
inline TQuoteSlots quoteLines(const std::vector<std::pair<QString, qint64>>& items) {
  TQuoteSlots s;
  for (size_t i = 0; i < items.size(); ++i) {
    s[i].Name = items[i].first;
    s[i].Price = items[i].second;
    s[i].Quantity = 1;
    s[i].Amount = items[i].second;
  }
  return s;
}

struct QuoteTables {
  xDataSet quotes, lines;
  QuoteTables() {
    const QString root = xServerPath();
    for (const char* name : {"KVGJ", "KVGJS"}) {
      const QString path = root + "/" + QString::fromLatin1(name) + ".DBF";
      if (!QFileInfo::exists(path)) {
        xDataSet ds;
        xCreateTable(ds, path, name);
      }
    }
    OpenKVGJS(root, lines, false);
    lines.setOrderByName(QStringLiteral("KVGJS01"));
    OpenKVGJ(root, quotes, false);
  }
};

// A quote row with number n (and lines named "<prefix>1".. with price 1000 x i).
inline void addQuote(QuoteTables& t, int n, int lineCount = 0, bool deleted = false,
                     const ftest::FieldTexts& fields = {}) {
  ftest::FieldTexts f = {{"KVGJ01", no(n)}};
  f.insert(f.end(), fields.begin(), fields.end());
  ftest::appendRow(t.quotes, f, deleted);
  for (int i = 1; i <= lineCount; ++i)
    ftest::appendRow(t.lines, {{"KVGJS01", no(n)},
                               {"KVGJS02", QStringLiteral("품목%1").arg(i)},
                               {"KVGJS04", QString::number(1000 * i)},
                               {"KVGJS05", QStringLiteral("1")},
                               {"KVGJS06", QString::number(1000 * i)},
                               {"KVGJS07", QString(xQuoteLineChar(i))}});
}

// The live lines of quote n as "char:name" in key order.
inline QStringList linesOf(QuoteTables& t, int n) {
  QStringList out;
  xbase::Table& l = t.lines.table();
  for (l.goTop(); !l.eof(); l.skip(1))
    if (t.lines.fieldText("KVGJS01") == no(n)) out << t.lines.fieldText("KVGJS07") + ":" + t.lines.fieldText("KVGJS02");
  out.sort();
  return out;
}

}  // namespace qtest
