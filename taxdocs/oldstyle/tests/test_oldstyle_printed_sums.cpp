// The six old-style forms read back from the page: whatever the lines of a
// document hold (no item, no month, quantity 0, a negative amount, the
// widest amounts a line takes), the rows a buyer sees add up to the totals
// printed beside them and to the lines stored, under every zero rule.
#include <functional>

#include "forms/tests/FormsTestSupport.h"
#include "forms/tests/PrintedForm.h"
#include "oldstyle/SGItemStore.h"
#include "oldstyle/SGMainSettings.h"
#include "oldstyle/uKVPrt41.h"
#include "oldstyle/uKVPrt42.h"
#include "oldstyle/uKVPrt43.h"
#include "oldstyle/uKVPrt45.h"
#include "oldstyle/uKVPrt46.h"
#include "oldstyle/uKVPrt47.h"
#include "tables/xScope.h"
#include "text/xClock.h"
#include "text/xText.h"

namespace {

QString sumsKey(const char* n) { return xPadLeft(QString::fromUtf8(n), 10); }

struct SumsLine {
  const char* month;
  const char* item;
  qint64 price, qty, supply, vat;
};

class OldStylePrintedSums : public ::testing::Test {
 public:
  xFixedClock clock{QDateTime(QDate(2026, 3, 15), QTime(10, 0))};
  ftest::RecordingMessages messages;
  QStringList noPrinters;
  xDataSet partners, lines;

  void SetUp() override {
    xSetInstalledPrintersForTest(&noPrinters);
    for (const char* name : {"EJDOC", "EJDOCLST"}) {
      xDataSet ds;
      xCreateTable(ds, xServerPath() + "/" + QString::fromLatin1(name) + ".DBF", name);
    }
    OpenEJDOC(xServerPath(), partners, false);
    partners.setOrderByName("EJDOC01");
    OpenEJDOCLST(xServerPath(), lines, false);
    ftest::appendRow(
        partners,
        {{"EJDOC01", sumsKey("1")}, {"EJDOC03", "받는상사"}, {"EJDOC04", "김대표"}, {"EJDOC12", "123-45-67890"}});
  }
  void TearDown() override {
    xSetInstalledPrintersForTest(nullptr);
    xClearPageSetupChoices();
  }
  void add(const char* number, const SumsLine& l) {
    xbase::Table& t = lines.table();
    t.appendBlank();
    lines.setFieldText("LST01", sumsKey("1"));
    lines.setFieldText("LST02", number);
    lines.setFieldText("LST10", "2026");
    lines.setFieldText("LST11", l.month);
    lines.setFieldText("LST12", *l.month ? "05" : "");
    lines.setFieldText("LST13", QString::fromUtf8(l.item));
    t.replace("LST15", double(l.price));
    t.replace("LST16", double(l.qty));
    t.replace("LST17", double(l.supply));
    t.replace("LST18", 10.0);
    t.replace("LST19", double(l.vat));
    t.commit();
    t.unlockRecord(t.recNo());
  }

  // Prints the document on printer P to a recording canvas and reads its first copy back.
  template <typename P>
  formtest::PrintedForm print(const char* number, const TSGSet& s) {
    xClearPageSetupChoices();
    TxRecordingCanvas canvas;
    formtest::toCanvas(canvas);
    EXPECT_TRUE(partners.seek(sumsKey("1")));
    SGDocumentSelection selection(lines, sumsKey("1"), QString::fromUtf8(number));
    formtest::Probe<P> printer;
    printer.Partners = &partners;
    printer.Lines = &lines;
    printer.Kind = QStringLiteral("청구");
    printer.Date = QStringLiteral("2026.03.15");
    printer.Number = QString::fromUtf8(number);
    printer.Settings = s;
    EXPECT_TRUE(printer.Print(QStringLiteral("세금계산서 인쇄")));
    return formtest::readForm(formtest::drawnOf(canvas, printer.geometry), printer.geometry, P::Form());
  }
};

TSGSet sumsSettings(const char* zeroHide, const char* zeroBuga) {
  TSGSet s;
  for (const QString& k : SGMainSettings::Keys()) s.setValue(k, SGMainSettings::PrintDefault(k));
  s.setValue("SGS_FRNO", "220-81-12345");
  s.setValue("SGS_FRCOMP", QStringLiteral("우리상회"));
  s.setValue("SGS_ZEROHIDE", QString::fromLatin1(zeroHide));
  s.setValue("SGS_ZEROBUGA", QString::fromLatin1(zeroBuga));
  return s;
}

TEST_F(OldStylePrintedSums, EveryFormPrintsEachLineItsTotalsCount) {
  // "A": a line without an item (and without a date), one of quantity 0,
  // a tax-free return (negative, no VAT). "W": the widest amounts a line
  // takes, under an item of the field's full width.
  const SumsLine a[] = {{"03", "AAA", 10000, 1, 10000, 1000},
                        {"", "", 20000, 1, 20000, 2000},
                        {"03", "CCC", 3000, 0, 0, 0},
                        {"03", "DDD", -5000, 1, -5000, 0}};
  const SumsLine w[] = {{"03", "가나다라마바사아자차", 2140000000, 1, 2140000000, 214000000},
                        {"12", "ABCDEFGHIJKLMNOPQRST", 2140000000, 1, 2140000000, 214000000}};
  for (const SumsLine& l : a) add("A", l);
  for (const SumsLine& l : w) add("W", l);
  const struct {
    const char* number;
    qint64 supply, vat;
  } documents[] = {{"A", 25000, 3000}, {"W", 4280000000, 428000000}};
  const struct {
    const char* name;
    std::function<formtest::PrintedForm(OldStylePrintedSums&, const char*, const TSGSet&)> print;
  } forms[] = {
      {"41", [](auto& f, auto n, auto& s) { return f.template print<TKVPrt41>(n, s); }},
      {"42", [](auto& f, auto n, auto& s) { return f.template print<TKVPrt42>(n, s); }},
      {"43", [](auto& f, auto n, auto& s) { return f.template print<TKVPrt43>(n, s); }},
      {"45", [](auto& f, auto n, auto& s) { return f.template print<TKVPrt45>(n, s); }},
      {"46", [](auto& f, auto n, auto& s) { return f.template print<TKVPrt46>(n, s); }},
      {"47", [](auto& f, auto n, auto& s) { return f.template print<TKVPrt47>(n, s); }},
  };
  for (const auto& form : forms)
    for (const auto& d : documents)
      for (const char* zero : {"N", "Y"}) {
        SCOPED_TRACE(std::string("KVPRT#") + form.name + " document " + d.number + " zero rules " + zero);
        const formtest::PrintedForm p = form.print(*this, d.number, sumsSettings(zero, zero));
        formtest::expectSumsHold(p, d.supply, d.vat);
        EXPECT_TRUE(p.grand || p.supply) << "no total read back";
      }
  EXPECT_TRUE(messages.messages.isEmpty()) << messages.messages.join('\n').toStdString();
}

}  // namespace
