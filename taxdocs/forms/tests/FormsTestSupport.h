#pragma once
// What the form-printer tests share: line rows of KVTAXB.DBF put in as
// fixtures, and settings records built from key/value lists.
#include <QString>

#include "tax/tests/TaxTestSupport.h"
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

// ---- printing ---------------------------------------------------------------------------

#include <QVector>
#include <cmath>
#include <gtest/gtest.h>

#include "forms/uKVPrt3S.h"
#include "forms/uKVPrt3T.h"
#include "print/xPageSetupSeam.h"
#include "print/xPrtOn.h"

namespace formtest {

// A document header with its amounts (KVTAX13, KVTAX14) and buyer block.
inline void addHead(xDataSet& head, const QString& number, qint64 supply, qint64 vat,
                    const QString& issue = QStringLiteral("청구"), const QString& addr2 = QString()) {
  taxtest::addDocument(head, number, "2024.11.27", "1", "123-45-67890", "받는상사", false,
                       {{"KVTAX06", "김대표"},
                        {"KVTAX07", "서울시 중구 세종대로 1"},
                        {"KVTAX08", addr2},
                        {"KVTAX09", "도소매"},
                        {"KVTAX10", "식품"},
                        {"KVTAX13", QString::number(supply)},
                        {"KVTAX14", QString::number(vat)},
                        {"KVTAX15", QString::number(supply + vat)},
                        {"KVTAX16", "50000"},
                        {"KVTAX18", "70000"},
                        {"KVTAX21", issue}});
}

// The supplier and printing settings of the form tests.
inline TSGSet printSettings(std::initializer_list<std::pair<const char*, const char*>> keys = {}) {
  TSGSet s = settings({{"SGS_FRNO", "220-81-12345"},
                       {"SGS_FRCOMP", "우리상회"},
                       {"SGS_FRNAME", "이사장"},
                       {"SGS_FRADDR1", "부산시 해운대구"},
                       {"SGS_FRADDR2", ""},
                       {"SGS_FRUP", "서비스"},
                       {"SGS_FRJONG", "소프트웨어개발"}});
  for (const auto& k : keys) s.setValue(QString::fromLatin1(k.first), QString::fromUtf8(k.second));
  return s;
}

// What a printer drew, converted back to lines and columns of the job
// (fractions included), with the sheet.
struct Drawn {
  int sheet;
  double line, col;
  QString text;
};

struct Geometry {
  int heightDots = 0, widthDots = 0, linesPerPage = 0, charsPerLine = 0, top = 0, left = 0;
  void take(const TxPrtOn& p) {
    heightDots = p.PageHeightDots;
    widthDots = p.PageWidthDots;
    linesPerPage = p.LinesPerPage;
    charsPerLine = p.CharsPerLine;
    top = p.TopMargin + 0;
    left = p.LeftMargin;
  }
  // Dots right as columns.
  double cols(int dots) const { return double(dots) * charsPerLine / widthDots; }
  double lines(int dots) const { return double(dots) * linesPerPage / heightDots; }
};

template <typename Printer>
class Probe : public Printer {
 public:
  using Printer::Printer;
  Geometry geometry;

 protected:
  void PrintRecord() override {
    Printer::PrintRecord();
    geometry.take(this->Job());
  }
};

inline QVector<Drawn> drawnOf(const TxRecordingCanvas& canvas, const Geometry& g) {
  QVector<Drawn> out;
  if (g.linesPerPage == 0) return out;
  for (const TxRecordingCanvas::Item& i : canvas.items())
    out.push_back({i.sheet, g.lines(i.y) - g.top + 1, g.cols(i.x) - g.left + 1, i.text});
  return out;
}

// The texts drawn at a line and column (within a small tolerance).
inline QStringList textsAt(const QVector<Drawn>& v, double line, double col, int sheet = -1) {
  QStringList out;
  for (const Drawn& d : v)
    if ((sheet < 0 || d.sheet == sheet) && std::abs(d.line - line) < 0.03 && std::abs(d.col - col) < 0.03)
      out << d.text;
  return out;
}

inline int countText(const QVector<Drawn>& v, const QString& text, int sheet = -1) {
  int n = 0;
  for (const Drawn& d : v)
    if (xTrim(d.text) == xTrim(text) && (sheet < 0 || d.sheet == sheet)) ++n;
  return n;
}

// Queues a printer run onto a recording canvas, over the range chosen
// ("현재위치": the current record alone).
inline void toCanvas(TxRecordingCanvas& canvas, const QString& range = QStringLiteral("처음부터")) {
  TxPageSetupChoice c;
  c.mode = "PRT";
  c.canvas = &canvas;
  c.printerName = "TEST";
  c.range = range;
  xPushPageSetupChoice(c);
}

// The tables, no installed printer (the PDF printer only) and the
// recorded messages of a printing test.
class PrintFixture : public ::testing::Test {
 protected:
  taxtest::TaxTables t;
  QStringList noPrinters;
  ftest::RecordingMessages messages;
  Geometry geometry;

  void SetUp() override {
    xSetInstalledPrintersForTest(&noPrinters);
    t.head.setOrderByName("KVTAX01");
  }
  void TearDown() override {
    xSetInstalledPrintersForTest(nullptr);
    xClearPageSetupChoices();
  }
};

}  // namespace formtest
