#pragma once
// What the report tests share: the report tables on the test's data root,
// customers and sales rows put in as fixtures, a text-mode run of the next
// print and the golden-file check.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <QStringList>
#include <gtest/gtest.h>

#include <ostream>

#include <QDialog>
#include <QPushButton>
#include <QTest>
#include <memory>

#include "platform/xbase/Filter.h"
#include "orderlib/uDQPrtRegistry.h"
#include "foundation/tests/FoundationTestSupport.h"
#include "testsupport/TestHome.h"
#include "print/uPrtPageSetUp.h"
#include "print/xPageSetupSeam.h"
#include "print/xPrtOn.h"
#include "settings/xSettings.h"
#include "tables/uLibDQ.h"
#include "tables/uLibKV.h"
#include "text/xClock.h"
#include "text/xCodePage.h"
#include "text/xText.h"
#include "menu/xReportWindow.h"
#include "testsupport/TestPaths.h"

// Readable texts in the failure messages.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }
inline void PrintTo(const QStringList& l, std::ostream* os) {
  *os << "{";
  for (const QString& s : l) *os << "\n  \"" << s.toStdString() << '"';
  *os << " }";
}

namespace mtest {

// The product picker's stand-in: OK with "A002" 짬뽕 6,000.
class ItemStandIn : public QDialog, public IxDQDayItem {
 public:
  using QDialog::QDialog;
  int exec() override { return Accepted; }
  void setFilterText(const QString&) override {}
  void setPriceHighlight(bool) override {}
  QString chosenCode() const override { return "A002"; }
  QString chosenName() const override { return "짬뽕"; }
  int chosenPrice() const override { return 6000; }
};

inline QString no(int n) { return xPadLeft(QString::number(n), 10); }

// Lays out empty tables of the data root that the first start would make.
inline void ensureTables(std::initializer_list<const char*> names) {
  QDir().mkpath(xServerPath());
  for (const char* name : names) {
    const QString path = xServerPath() + "/" + QString::fromLatin1(name) + ".DBF";
    if (QFileInfo::exists(path)) continue;
    xDataSet ds;
    xCreateTable(ds, path, name);
  }
}

// The customer master, the sales history and the products, open on the
// test's data root.
struct Tables {
  xDataSet dqm, dqh, dqg;
  Tables() {
    ensureTables({"DQM", "DQH", "DQG", "DQS", "KVMS", "KVEVENT", "KVWITH"});
    const QString root = xServerPath();
    OpenDQMTable(root, dqm, false);
    OpenDQHTable(root, dqh, false);
    OpenDQGTable(root, dqg, false);
  }
};

inline void addCustomer(xDataSet& dqm, int n, ftest::FieldTexts fields = {}) {
  fields.insert(fields.begin(), {QStringLiteral("KVM05"), no(n)});
  fields.push_back({QStringLiteral("KVM00"), QStringLiteral("240101-00000%1").arg(n, 4, 10, QLatin1Char('0'))});
  ftest::appendRow(dqm, fields);
}

// One sales row.
struct Sale {
  QString date, time;
  int customer = 0;
  QString code, name;
  int qty = 1;
  qint64 amount = 0;
  QString kind = QStringLiteral("    ");
};
inline void addSale(xDataSet& dqh, const Sale& s) {
  ftest::appendRow(dqh, {{"DQH01", s.date},
                         {"DQH02", s.customer ? no(s.customer) : QString()},
                         {"DQH04", s.code},
                         {"DQH05", s.name},
                         {"DQH06", QString::number(s.qty)},
                         {"DQH07", QString::number(s.qty ? s.amount / s.qty : 0)},
                         {"DQH08", s.time},
                         {"DQH09", s.kind},
                         {"DQH10", QString::number(s.amount)}});
}

inline void addProduct(xDataSet& dqg, const QString& code, const QString& name, int price) {
  ftest::appendRow(dqg, {{"DQG01", code}, {"DQG02", name}, {"DQG03", QString::number(price)}});
}

// Trimmed texts of a field over the rows the data set shows.
inline QStringList kept(xDataSet& ds, const QString& field) {
  QStringList out;
  for (const QString& s : ftest::columnOf(ds, field)) out << s.trimmed();
  return out;
}

struct FixedClock {
  explicit FixedClock(QDateTime at = QDateTime(QDate(2024, 3, 5), QTime(10, 0))) {
    xSetClock([at] { return at; });
  }
  ~FixedClock() { xSetClock({}); }
};

// A text-mode run of the next print: the lines of the file it writes.
struct TextRun {
  ftest::RecordingMessages messages;
  QString path;
  explicit TextRun(const QString& name = QStringLiteral("out.txt"), int copies = 0) {
    path = QString::fromStdString(odtest::home()) + "/" + name;
    TxPageSetupChoice c;
    c.mode = "TXT";
    c.range = QStringLiteral("처음부터");
    c.textFile = path;
    c.copies = copies;
    xPushPageSetupChoice(c);
  }
  QByteArray bytes() const { return ftest::readFile(path); }
  QStringList lines() const {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return {};
    return xFromCP949(f.readAll()).split(QStringLiteral("\r\n"));
  }
};

// An Excel-mode run of the next print: the spool's records afterwards.
struct ExcelRun {
  ftest::RecordingMessages messages;
  ExcelRun() {
    TxPageSetupChoice c;
    c.mode = "EXC";
    xPushPageSetupChoice(c);
  }
  QVector<TxSpoolRecord> rows() const { return xReadSpool(xSpoolFilePath()); }
};

// F12 on a window with a text-mode choice queued: the lines written.
inline QStringList f12(QWidget& w, const QString& file = QStringLiteral("out.txt")) {
  TextRun run(file);
  QTest::keyClick(&w, Qt::Key_F12);
  return run.lines();
}

// Shown without the print right: the print button is disabled and F12
// neither opens the page set-up nor writes anything.
inline void expectNoPrint(TFormDQRepBase* w) {
  std::unique_ptr<TFormDQRepBase> hold(w);
  w->show();
  EXPECT_FALSE(w->BitBtnOK->isEnabled()) << w->windowTitle().toStdString();
  TextRun run(QStringLiteral("none.txt"));
  QTest::keyClick(w, Qt::Key_F12);
  EXPECT_FALSE(QFileInfo::exists(run.path));
  EXPECT_EQ(xPageSetupChoicesLeft(), 1);
  xClearPageSetupChoices();
}

// The lines equal the golden text fixtures/<name> (CP949, CR LF); on a
// difference the lines are written to the build tree's artefacts/<name>.
inline void expectGolden(const QStringList& lines, const QString& name) {
  const QString text = lines.join("\r\n");
  const QByteArray golden = ftest::readFile(QString(REPORTS_FIXTURES) + "/" + name);
  EXPECT_EQ(text, xFromCP949(golden)) << name.toStdString();
  if (text != xFromCP949(golden)) {
    const QString out = QString::fromStdString(odtest::artefactDir()) + "/" + name;
    QDir().mkpath(QFileInfo(out).path());
    ftest::writeFile(out, xToCP949(text));
  }
}

}  // namespace mtest

namespace mtest {

// A shipped template copied into the data root's sys folder.
inline void copyTemplate(const QString& name) {
  QDir().mkpath(xServerPath() + "/sys");
  QFile::remove(xServerPath() + "/sys/" + name);
  ASSERT_TRUE(QFile::copy(QString(REPORTS_TEMPLATES) + "/" + name, xServerPath() + "/sys/" + name))
      << name.toStdString();
}

// A template of `n` lines in the sys folder whose line k starts with its
// number ("07") followed by `tail` (its placeholders).
inline void numberedTemplate(const QString& name, int n, const QString& tail) {
  QByteArray bytes;
  for (int k = 1; k <= n; ++k) bytes += xToCP949(QStringLiteral("%1 ").arg(k, 2, 10, QLatin1Char('0')) + tail) + "\r\n";
  QDir().mkpath(xServerPath() + "/sys");
  ftest::writeFile(xServerPath() + "/sys/" + name, bytes);
}

// The numbers that start the printed lines of a numbered template.
inline QList<int> lineNumbers(const QStringList& lines) {
  QList<int> out;
  for (const QString& l : lines) {
    bool ok = false;
    const int k = l.left(2).toInt(&ok);
    if (ok) out << k;
  }
  return out;
}

// The page of a print form shortened to `lastLine` lines (the default page
// of 90 lines less a bottom margin).
inline void shortPage(const QString& formName, int lastLine) {
  xEnsureLogFolder();
  TxPrintSettings s = TxPrintSettings::read(formName);
  s.BOTTOMMARGIN = 90 - lastLine;
  ASSERT_TRUE(s.write(formName));
}

}  // namespace mtest
