#pragma once
// What the form-printer tests share: line rows of KVTAXB.DBF put in as
// fixtures, and settings records built from key/value lists.
#include <QString>

#include "../../tax/tests/TaxTestSupport.h"
#include "orderlib/uLibDQPrt.h"
#include "tax/uKVTaxRecords.h"

namespace formtest {

struct LineRow {
  QString key;
  QString item;
  qint64 price = 0;
  qint64 quantity = 1;
  qint64 amount = 0;
  qint64 vat = 0;
  bool inclusive = false;
  QString spec = QString();
  QString unit = QStringLiteral("EA");
  QString date = QStringLiteral("2024.03.05");
};

// One line row of `number` (padded to the field), deleted when asked.
inline void addLine(xDataSet& lines, const QString& number, const LineRow& r, bool deleted = false) {
  ftest::appendRow(lines,
                   {{"KVTAXB01", number},
                    {"KVTAXB02", r.key},
                    {"KVTAXB03", r.date},
                    {"KVTAXB04", r.item},
                    {"KVTAXB05", r.spec},
                    {"KVTAXB06", QString::number(r.price)},
                    {"KVTAXB07", QString::number(r.quantity)},
                    {"KVTAXB08", QString::number(r.amount)},
                    {"KVTAXB09", r.inclusive ? "Y" : "N"},
                    {"KVTAXB10", QString::number(r.vat)},
                    {"KVTAXB11", r.unit}},
                   deleted);
}

// n plain lines "품목1".."품목n" under keys "1".. of `number`: price
// 1000 × line, quantity 1, VAT a tenth.
inline void addLines(xDataSet& lines, const QString& number, int n) {
  for (int i = 1; i <= n; ++i)
    addLine(lines, number,
            {xTaxLineKey(i), QStringLiteral("품목%1").arg(i), 1000LL * i, 1, 1000LL * i, 100LL * i, false,
             QStringLiteral("규격%1").arg(i)});
}

// The printing settings: the loader's defaults, then the given keys.
inline TSGSet settings(std::initializer_list<std::pair<const char*, const char*>> keys = {}) {
  TSGSet s;
  for (const auto& k : xTaxSettingKeys()) s.setValue(QString::fromLatin1(k.key), QString::fromUtf8(k.def));
  for (const auto& k : keys) s.setValue(QString::fromLatin1(k.first), QString::fromUtf8(k.second));
  return s;
}

}  // namespace formtest
