// Old-style documents: the amounts worked out as a line is typed, the
// partner's lines and the last-number hint, the document a print takes,
// and the six fixed-position printers read back from the recording
// canvas (lines, columns and offsets) and from a PDF.
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QStandardPaths>

#include "forms/tests/FormsTestSupport.h"
#include "forms/tests/PreviewPdfCheck.h"
#include "forms/tests/PrintedForm.h"
#include "testsupport/TestHome.h"
#include "testsupport/RequiredTools.h"
#include "oldstyle/SGItemStore.h"
#include "oldstyle/SGMainSettings.h"
#include "oldstyle/uKVPrt41.h"
#include "oldstyle/uKVPrt42.h"
#include "oldstyle/uKVPrt43.h"
#include "oldstyle/uKVPrt45.h"
#include "oldstyle/uKVPrt46.h"
#include "oldstyle/uKVPrt47.h"
#include "settings/xSettings.h"
#include "tables/xScope.h"
#include "tax/uKVTaxDocument.h"
#include "text/xClock.h"
#include "text/xMaskWide.h"
#include "text/xText.h"
#include "testsupport/TestPaths.h"

using formtest::countText;
using formtest::Drawn;
using formtest::Probe;
using formtest::textsAt;

namespace {

// The fixture's clock stands still at this moment, so what a test sees as now does not depend on
// the day it runs; the print date 2026.03.15 given below is the same day.
const QDateTime kOldstyleDocumentsNow(QDate(2026, 3, 15), QTime(10, 0));
// Pads on the left to the ten characters EJDOC01 and LST01 are stored in: "1" becomes nine blanks
// and "1". A seek or comparison with the bare "1" would not match the stored number.
QString key(const char* n) { return xPadLeft(QString::fromUtf8(n), 10); }

// ---- amounts as typed --------------------------------------------------------------------

TEST(SGLineAmounts, LimitsResetsAndVat) {
  // Inputs are the texts as typed, the out fields the texts afterwards: a supply worked out comes
  // back in plain digits ("22000"), one that was typed keeps its commas ("11,000"). Half a won of
  // VAT goes to the even neighbour: a supply of 25 at 10 % is 2.5 and gives "2", 35 is 3.5 and
  // gives "4". With VAT included the tax is taken out of the supply: 11,000 holds 1000.
  struct Case {
    const char *price, *qty, *supply;
    bool included;
    const char *outPrice, *outQty, *outSupply, *outVat;
    QString message;
  } cases[] = {
      {"2,140,000,001", "1", "0", false, "0", "1", "0", "0", kTaxPriceTooLarge()},
      {"2,140,000,000", "1", "0", false, "2,140,000,000", "1", "2140000000", "214000000", ""},
      {"-5,000", "2", "0", false, "-5,000", "2", "-10000", "-1000", ""},
      // The quantity is refused; the supply typed meanwhile stays.
      {"1,000", "10,000,000", "5,555", false, "1,000", "0", "5,555", "556", kTaxQuantityTooLarge()},
      {"100,000", "30,000", "0", false, "1", "1", "1", "0", kTaxAmountTooLarge()},
      // Beyond the range the other way: the supply field could not hold it.
      {"-2,000,000,000", "2", "0", false, "1", "1", "1", "0", kTaxAmountTooLarge()},
      {"0", "1", "25", false, "0", "1", "25", "2", ""},
      {"0", "1", "35", false, "0", "1", "35", "4", ""},
      {"0", "0", "11,000", true, "0", "0", "11,000", "1000", ""},
      {"11,000", "2", "0", true, "11,000", "2", "22000", "2000", ""},
      // A supply typed directly beyond the range becomes "0".
      {"0", "0", "2,140,000,001", false, "0", "0", "0", "0", kTaxAmountTooLarge()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.price) + " x " + c.qty + " / " + c.supply);
    // The rate is 10 % in each case. 100,000 x 30,000 is 3,000,000,000, above the largest amount
    // of 2,140,000,000, so price, quantity and supply fall back to "1" and the VAT to "0".
    const TSGLineAmountsOut out = SGLineAmounts({QString::fromLatin1(c.price), QString::fromLatin1(c.qty),
                                                 QString::fromLatin1(c.supply), QStringLiteral("10"), c.included});
    EXPECT_EQ(out.Price, c.outPrice);
    EXPECT_EQ(out.Quantity, c.outQty);
    EXPECT_EQ(out.Supply, c.outSupply);
    EXPECT_EQ(out.Vat, c.outVat);
    // An empty expected text stands for no message at all; otherwise exactly one message must
    // come, so a second one following from the first would fail here.
    EXPECT_EQ(out.Messages, c.message.isEmpty() ? QStringList() : QStringList{c.message});
  }
}

// ---- tables --------------------------------------------------------------------------------

class OldStyleDocs : public ::testing::Test {
 public:
  // Declared first, so it is constructed before the tables and destroyed after them.
  xFixedClock clock{kOldstyleDocumentsNow};
  ftest::RecordingMessages messages;
  // Stays empty: the code under test gets its address and finds no installed printer, whatever the
  // machine has.
  QStringList noPrinters;
  // The printers receive pointers to both tables and take the partner from the record `partners`
  // stands on, so a test positions that table before it prints.
  xDataSet partners, lines;
  // The geometry of the last printer that run() used. Tests turn dots into lines and columns with
  // it, so it has meaning only after a run and is replaced by the next one.
  formtest::Geometry geometry;

  void SetUp() override {
    xSetInstalledPrintersForTest(&noPrinters);
    for (const char* name : {"EJDOC", "EJDOCLST"}) {
      // A new data set for each table, destroyed at the end of the turn; the fixture's own two
      // open the files only after that.
      xDataSet ds;
      xCreateTable(ds, xServerPath() + "/" + QString::fromLatin1(name) + ".DBF", name);
    }
    OpenEJDOC(xServerPath(), partners, false);
    // onPartner() seeks by the padded number and needs this order to be the active one.
    partners.setOrderByName("EJDOC01");
    OpenEJDOCLST(xServerPath(), lines, false);
  }
  void TearDown() override {
    // Takes back the pointer to `noPrinters` before the fixture that owns the list is destroyed.
    xSetInstalledPrintersForTest(nullptr);
    // Page setup choices live outside the fixture, so one left over would answer the first print
    // of the next test.
    xClearPageSetupChoices();
  }
  // Appends a partner with usable defaults. An entry in `extra` replaces the default of the same
  // field or, like EJDOC06, which has none, is added to the row.
  void partner(const char* n, const char* company, ftest::FieldTexts extra = {}) {
    ftest::FieldTexts f{
        {"EJDOC01", key(n)},   {"EJDOC03", company}, {"EJDOC04", "김대표"},      {"EJDOC05", "서울시 중구 세종대로 1"},
        {"EJDOC07", "도소매"}, {"EJDOC09", "식품"},  {"EJDOC12", "123-45-67890"}};
    for (const auto& e : extra) {
      bool replaced = false;
      // The comma joins both assignments into the one statement under the `if`, so `replaced` is
      // set only when a field name matched.
      for (auto& x : f)
        if (x.first == e.first) x.second = e.second, replaced = true;
      if (!replaced) f.push_back(e);
    }
    ftest::appendRow(partners, f);
  }
  // The defaults give one line of 1,000 with 100 of VAT. Any negative supply or vat means "work it
  // out", so a return is written through a negative price: -5000 x 1 gives a supply of -5000.
  struct L {
    const char* item = "사과";
    qint64 price = 1000, qty = 1;
    qint64 supply = -1;  // -1: price x quantity
    qint64 vat = -1;     // -1: a tenth
    bool included = false;
    const char* size = "";  // LST14
    const char* month = "03";
  };
  // Writes the row straight into the table and not through SGItemStore, so a test can store what
  // it likes, such as a blank month or a quantity of 0, and the number stays exactly as given.
  void line(const char* p, const char* number, const L& l) {
    xbase::Table& t = lines.table();
    t.appendBlank();
    lines.setFieldText("LST01", key(p));
    lines.setFieldText("LST02", number);
    lines.setFieldText("LST10", "2026");
    lines.setFieldText("LST11", l.month);
    lines.setFieldText("LST12", "05");
    lines.setFieldText("LST13", QString::fromUtf8(l.item));
    lines.setFieldText("LST14", QString::fromUtf8(l.size));
    const qint64 supply = l.supply < 0 ? l.price * l.qty : l.supply;
    t.replace("LST15", double(l.price));
    t.replace("LST16", double(l.qty));
    t.replace("LST17", double(supply));
    t.replace("LST18", 10.0);
    // Integer division drops the fraction towards zero: 2345678 gives 234567, and -3000 gives
    // -300.
    t.replace("LST19", double(l.vat < 0 ? supply / 10 : l.vat));
    // Without the flag LST20 keeps the blank of the appended row, which is how an unticked box is
    // stored.
    if (l.included) lines.setFieldText("LST20", "Y");
    // The row is committed before its lock is released, so another data set that locks it next
    // finds it complete.
    t.commit();
    t.unlockRecord(t.recNo());
  }
  void lineCount(const char* p, const char* number, int n) {
    for (int i = 1; i <= n; ++i) {
      // The array has to be a named local: L keeps only a pointer to its bytes, which must live
      // until line() has stored them.
      const QByteArray item = QStringLiteral("품목%1").arg(i).toUtf8();
      // Line i costs 100 i with VAT of 10 i and no rounding, so the first n lines come to 110 n (n
      // + 1) / 2.
      line(p, number, {.item = item.constData(), .price = 100LL * i});
    }
  }
  // Besides testing that the partner exists, this moves the table onto it, and that record is the
  // one a following print takes.
  bool onPartner(const char* p) { return partners.seek(key(p)) && !partners.table().eof(); }

  static TSGSet settings(std::initializer_list<std::pair<const char*, const char*>> keys = {}) {
    TSGSet s;
    // The print defaults go in first, then the supplier, then the caller's pairs; a later setValue
    // replaces an earlier one, so a test can override either group.
    for (const QString& k : SGMainSettings::Keys()) s.setValue(k, SGMainSettings::PrintDefault(k));
    s.setValue("SGS_FRNO", "220-81-12345");
    s.setValue("SGS_FRCOMP", QStringLiteral("우리상회"));
    s.setValue("SGS_FRNAME", QStringLiteral("이사장"));
    s.setValue("SGS_FRADDR1", QStringLiteral("부산시 해운대구"));
    s.setValue("SGS_FRADDR2", "");
    for (const auto& k : keys) s.setValue(QString::fromLatin1(k.first), QString::fromUtf8(k.second));
    return s;
  }

  // Partner 1's document printed on P, its first copy read back.
  template <typename P>
  formtest::PrintedForm readBack(const char* number, const TSGSet& s) {
    // This has to be a statement of its own before readForm(): run() fills `geometry`, which the
    // reading needs. Used inside the same call, the two would have no fixed order.
    const QVector<Drawn> v = run<P>("1", number, s);
    return formtest::readForm(v, geometry, P::Form());
  }

  // Prints partner p's document on printer P to a recording canvas.
  template <typename P>
  QVector<Drawn> run(const char* p, const char* number, const TSGSet& s, TxRecordingCanvas* keep = nullptr,
                     bool* printed = nullptr, const QString& kind = QStringLiteral("청구")) {
    TxRecordingCanvas own;
    // A test passes `keep` when it needs the canvas afterwards, to count sheets or to see that
    // nothing was drawn; otherwise the local one serves and ends with the call.
    TxRecordingCanvas& canvas = keep ? *keep : own;
    formtest::toCanvas(canvas);
    EXPECT_TRUE(onPartner(p));
    // The selection decides which lines the printer finds in `lines`, so it is a named local that
    // lives until Print() is done. The printer's Number does not choose them: the zero-rule test
    // below leaves it unset and still gets the right rows.
    SGDocumentSelection selection(lines, key(p), QString::fromUtf8(number));
    EXPECT_TRUE(selection.Found());
    Probe<P> printer;
    printer.Partners = &partners;
    printer.Lines = &lines;
    printer.Kind = kind;
    printer.Date = QStringLiteral("2026.03.15");
    printer.Number = QString::fromUtf8(number);
    printer.Settings = s;
    const bool ok = printer.Print(QStringLiteral("세금계산서 인쇄"));
    // Handed out and not checked here, because some tests expect the form to refuse the document.
    if (printed) *printed = ok;
    // Copied before the printer goes out of scope, and before drawnOf(), which needs it to turn
    // positions on the canvas into lines and columns.
    geometry = printer.geometry;
    return formtest::drawnOf(canvas, geometry);
  }
};

TEST_F(OldStyleDocs, LastNumberHintFollowsTextOrderAndLinesStayThePartners) {
  partner("1", "가게");
  partner("2", "나게");
  line("1", "9", {});
  line("1", "10", {});
  line("2", "10", {.item = "남의것"});
  // Document numbers are compared as text: "9" sorts after "10" because its first character is
  // greater, so the hint is "9" although 10 is the larger number.
  EXPECT_EQ(SGItemStore::LastDocumentNumber(lines), "9");
  SGItemStore store(lines, key("1"));
  store.SelectPartner();
  // Two of the three rows: partner 2's "10" drops out although partner 1 has a document of the
  // same number.
  EXPECT_EQ(store.Count(), 2u);
  for (lines.table().goTop(); !lines.table().eof(); lines.table().skip(1))
    EXPECT_EQ(lines.fieldText("LST01"), key("1"));
}

TEST_F(OldStyleDocs, SaveWritesEveryFieldAndAnUncheckedBoxLeavesLst20Blank) {
  partner("1", "가게");
  SGItemStore store(lines, key("1"));
  store.SelectPartner();
  TSGLine l;
  l.Number = "a-7";
  l.Year = "2026";
  l.Month = "03";
  l.Day = "15";
  l.Item = QStringLiteral("배추");
  // The largest price the typed amounts accept, here also the supply, so the round trip shows that
  // the stored fields are wide enough for it.
  l.Price = 2140000000;
  l.Quantity = 1;
  l.Supply = 2140000000;
  l.Rate = 10;
  l.Vat = 214000000;
  // True appends a new line, false further down rewrites the one the table stands on.
  ASSERT_EQ(store.Save(true, l), SGItemStore::Result::Done);
  store.SelectPartner();
  EXPECT_EQ(lines.fieldText("LST01"), key("1"));
  // The number was given as "a-7": Save() stores it in capitals, so a later lookup has to use
  // "A-7".
  EXPECT_EQ(lines.fieldText("LST02"), "A-7");
  EXPECT_EQ(lines.fieldText("LST20"), "");
  const TSGLine back = store.Read();
  EXPECT_EQ(back.Price, 2140000000);
  EXPECT_EQ(back.Vat, 214000000);
  // Changed with the box ticked, then unticked: "Y", then blank again.
  l.Included = true;
  // Year, number and the amounts go along unchanged; only the flag differs from the row appended
  // before.
  ASSERT_EQ(store.Save(false, l), SGItemStore::Result::Done);
  EXPECT_EQ(lines.fieldText("LST20"), "Y");
  l.Included = false;
  ASSERT_EQ(store.Save(false, l), SGItemStore::Result::Done);
  EXPECT_EQ(lines.fieldText("LST20"), "");
  // Text the code page cannot hold: refused, nothing written.
  l.Item = QStringLiteral("배추🥬");
  EXPECT_EQ(store.Save(true, l), SGItemStore::Result::Refused);
  // RefusedText() holds just the character that could not be stored, not the whole item.
  EXPECT_EQ(store.RefusedText(), QStringLiteral("🥬"));
  // The refused call was an append, so a count of still 1 proves that no blank row was left
  // behind.
  EXPECT_EQ(store.Count(), 1u);
}

TEST_F(OldStyleDocs, AChangeOrDeleteOfALineAnotherPcDeletedWritesNothing) {
  partner("1", "가게");
  line("1", "5", {});
  SGItemStore store(lines, key("1"));
  store.SelectPartner();
  // Another PC deletes the line.
  {
    // A second data set on the same file plays the other PC. It is closed at the end of the block,
    // so the store meets a deleted row and not a locked one.
    xDataSet other;
    OpenEJDOCLST(xServerPath(), other, false);
    xbase::Table& t = other.table();
    t.goTop();
    xLockedWrite(t, [&] { t.deleteRecord(); });
  }
  // The store still stands on the deleted row and can read it; that the line is gone is found out
  // only when Save() or Delete() is about to write.
  TSGLine l = store.Read();
  l.Item = QStringLiteral("바뀜");
  EXPECT_EQ(store.Save(false, l), SGItemStore::Result::Gone);
  EXPECT_EQ(store.Delete(), SGItemStore::Result::Gone);
}

TEST_F(OldStyleDocs, LinesAddedByThreePcsAtOnceAreAllStoredWhole) {
  partner("1", "가게");
  QProcess a, b;
  // What a peer process writes to its error output appears in this test's output, where a failure
  // in it can be understood.
  for (QProcess* p : {&a, &b}) p->setProcessChannelMode(QProcess::ForwardedErrorChannel);
  // The two peers get the same partner and the number 40 but a letter each, which tells their
  // items apart from the "C" ones written here.
  a.start(TAXDOCS_PEER, {"lines", key("1"), "40", "A"});
  b.start(TAXDOCS_PEER, {"lines", key("1"), "40", "B"});
  SGItemStore store(lines, key("1"));
  store.SelectPartner();
  // Runs while both peers are working, so the appends of three processes meet at the end of one
  // table. Supply is kept at twice the price as a mark that a row is whole.
  for (int i = 1; i <= 40; ++i) {
    TSGLine l;
    l.Number = QStringLiteral("P%1").arg(i);
    l.Item = QStringLiteral("C%1").arg(i);
    l.Price = 1000LL * i;
    l.Quantity = 2;
    l.Supply = l.Price * 2;
    ASSERT_EQ(store.Save(true, l), SGItemStore::Result::Done);
  }
  ASSERT_TRUE(a.waitForFinished(120000));
  ASSERT_TRUE(b.waitForFinished(120000));
  EXPECT_EQ(a.exitCode(), 0);
  EXPECT_EQ(b.exitCode(), 0);
  // Rows appended by the other processes have to be made visible to this open table before the
  // partner's lines are selected and counted.
  lines.table().refresh();
  store.SelectPartner();
  // 40 lines from each of the three writers.
  EXPECT_EQ(store.Count(), 120u);
  QSet<QString> items;
  for (lines.table().goTop(); !lines.table().eof(); lines.table().skip(1)) {
    const TSGLine l = store.Read();
    items.insert(l.Item);
    // Item "C7" belongs to number "P7": without its first letter the item must name the same line
    // as the number, so a row put together from two different lines shows here.
    EXPECT_EQ(l.Number, QStringLiteral("P") + l.Item.mid(1));
    EXPECT_EQ(l.Supply, 2 * l.Price);
  }
  // The count alone would miss a line stored twice in place of another; 120 different items rule
  // that out.
  EXPECT_EQ(items.size(), 120);
}

// ---- the document a print takes ---------------------------------------------------------------

TEST_F(OldStyleDocs, APrintTakesThePartnersLinesOfTheWholeNumberOnly) {
  partner("1", "에이상사");
  partner("2", "비상사");
  // Document "5" has two lines that are not neighbours: "50" and two lines of partner 2 lie
  // between them, so a selection that stops at the first other row would lose the second.
  line("1", "5", {.item = "에이오", .price = 1000});
  line("1", "50", {.item = "에이오십", .price = 7000});
  line("2", "5", {.item = "비오", .price = 9000});
  line("2", "7", {.item = "비칠", .price = 3000});
  line("1", "5", {.item = "에이오둘", .price = 2000});
  // Puts the table in the state the screen has before a print, showing three of the five rows, so
  // the count afterwards can tell whether the print gave them back.
  SGItemStore(lines, key("1")).SelectPartner();
  ASSERT_TRUE(onPartner("1"));
  TxRecordingCanvas canvas;
  formtest::toCanvas(canvas);
  TSGPrintRequest r;
  r.Number = "5";
  r.Date = "2026.03.15";
  r.Kind = QStringLiteral("청구");
  r.PartnerKey = key("1");
  r.Settings = settings({{"SGS_SFORM", "0"}});
  ASSERT_TRUE(xSGPrintDocument(r, partners, lines));
  QStringList texts;
  // Texts are compared without the blanks that pad them on the form.
  for (const auto& i : canvas.items()) texts << xTrim(i.text);
  EXPECT_TRUE(texts.contains("에이오"));
  EXPECT_TRUE(texts.contains("에이오둘"));
  EXPECT_FALSE(texts.contains("에이오십"));
  EXPECT_FALSE(texts.contains("비오"));
  EXPECT_TRUE(texts.contains("3,300"));    // A's 3,000 + 300 of VAT
  EXPECT_FALSE(texts.contains("13,200"));  // with B's "5"
  EXPECT_FALSE(texts.contains("11,000"));  // with A's "50"
  EXPECT_TRUE(messages.messages.isEmpty());
  // The partner's lines come back.
  EXPECT_EQ(xVisibleCountInOrder(lines), 3u);
  // "7" is only B's; a blank number is refused.
  r.Number = "7";
  // Partner 1 stays the partner asked for, so the "7" of partner 2 must not be found.
  EXPECT_FALSE(xSGPrintDocument(r, partners, lines));
  r.Number = "  ";
  EXPECT_FALSE(xSGPrintDocument(r, partners, lines));
  // One message for each refusal, in the order of the calls, and none for the print that worked.
  EXPECT_EQ(messages.messages, (QStringList{xSGNoDocumentMessage(), xSGBlankNumberMessage()}));
  // A refused print has to give the partner's lines back just as a finished one does.
  EXPECT_EQ(xVisibleCountInOrder(lines), 3u);
  for (lines.table().goTop(); !lines.table().eof(); lines.table().skip(1))
    EXPECT_EQ(lines.fieldText("LST01"), key("1"));
}

TEST_F(OldStyleDocs, AnEngineErrorWhilePrintingEndsTheJobWithItsMessage) {
  partner("1", "에이상사");
  line("1", "6", {});
  ASSERT_TRUE(onPartner("1"));
  SGDocumentSelection selection(lines, key("1"), "6");
  ASSERT_TRUE(selection.Found());
  // The selection was made while the table was open, so the failure comes when the form reads its
  // lines and not earlier.
  lines.close();  // the line table is gone under the job
  const QString out = QString::fromStdString(odtest::home()) + "/broken.txt";
  TxPageSetupChoice c;
  c.mode = "TXT";
  c.textFile = out;
  // The pushed choice answers the page setup of the next print, here output to a text file.
  xPushPageSetupChoice(c);
  TKVPrt46 statement;
  statement.Partners = &partners;
  statement.Lines = &lines;
  statement.Number = "6";
  // The result is not looked at: this form handles the engine's error inside Print(), and the
  // message checked next is what shows it.
  statement.Print(QStringLiteral("거래명세서 인쇄"));
  // The engine's failure said in Korean (its own words in the log), and no output.
  ASSERT_EQ(messages.messages.size(), 1);
  EXPECT_TRUE(messages.messages[0].contains(QStringLiteral("프로그램 오류가 발생하여")))
      << messages.messages[0].toStdString();
  EXPECT_TRUE(ftest::readFile(xLogFile("ENGINE.LOG")).contains("closed"));
  // The four-row forms read the document first: the error reaches the
  // caller, which shows it.
  TKVPrt45 invoice;
  invoice.Partners = &partners;
  invoice.Lines = &lines;
  // No page setup choice is pushed for this one, since the lines are read, and the error raised,
  // before the job gets that far.
  EXPECT_THROW(invoice.Print(QStringLiteral("세금계산서 인쇄")), std::exception);
}

// ---- the printers ------------------------------------------------------------------------------

TEST_F(OldStyleDocs, Prt45DigitCellsBlankCountAndCopies) {
  partner("1", "받는상사");
  line("1", "A1", {.item = "사과상자", .price = 2345678, .vat = 234567});
  const auto v = run<TKVPrt45>("1", "A1", settings());
  ASSERT_FALSE(v.isEmpty());
  // Copy 1 at line 1 with half a line and half a column; copy 2 five lines
  // below its end (1 + 28 + 5) with 0.4 line.
  for (const auto& [s, shift] : {std::pair{1, 0.5}, std::pair{34, 0.4}}) {
    SCOPED_TRACE(s);
    QStringList cells;
    for (int i = 0; i < 10; ++i) cells << textsAt(v, s + 13 + shift, 25 + 2 * i + 0.5).value(0, "<none>");
    EXPECT_EQ(cells, (QStringList{" ", " ", " ", "2", "3", "4", "5", "6", "7", "8"}));
    // The number of blank cells before the first digit: 10 - 7.
    EXPECT_EQ(textsAt(v, s + 13 + shift, 22.5), QStringList{"3"});
    EXPECT_EQ(textsAt(v, s + 1 + shift + 0.2, 68.5), QStringList{"A1"});
    EXPECT_EQ(textsAt(v, s + 25 + shift - 0.3, 77.5), QStringList{"청구"});
    // 2,345,678 and the VAT of 234,567.
    EXPECT_EQ(xTrim(textsAt(v, s + 25 + shift + 0.2, 9.5).value(0)), "2,580,245");
  }
}

TEST_F(OldStyleDocs, VatIncludedLinesPrintTheirNetAmountsOnEveryForm) {
  partner("1", "받는상사");
  // VAT is inside these amounts: 22,000 with 2,000 of VAT is printed as a supply of 20,000, and
  // the unit price of 11,000 as 10,000.
  line("1", "1", {.item = "포함", .price = 11000, .qty = 2, .supply = 22000, .vat = 2000, .included = true});
  // Without a unit price and with a stored VAT of 0, the form still has to split 11,000 into
  // 10,000 and 1,000.
  line("1", "2", {.item = "영단가", .price = 0, .qty = 1, .supply = 11000, .vat = 0, .included = true});
  // The forms draw an amount in different places and numbers, so a wanted amount is counted with
  // "at least 1", while a wrong total must not appear at all.
  auto check = [&](const QVector<Drawn>& one, const QVector<Drawn>& two) {
    for (const char* t : {"10,000", "20,000", "2,000"}) EXPECT_GE(countText(one, t), 1) << t;
    // The grand total is what the buyer pays, VAT not added twice.
    EXPECT_GE(countText(one, "22,000"), 1);
    EXPECT_EQ(countText(one, "24,000"), 0);
    for (const char* t : {"10,000", "1,000", "11,000"}) EXPECT_GE(countText(two, t), 1) << t;
    // 12,100 would be 11,000 taken as a net supply with 1,100 of VAT put on top.
    EXPECT_EQ(countText(two, "12,100"), 0);
  };
  const TSGSet s = settings();
  {
    SCOPED_TRACE("TKVPrt41");
    const auto one = run<TKVPrt41>("1", "1", s);
    // The totals in plain digits: supply 20000, VAT 2000; the grand total 22,000.
    EXPECT_EQ(textsAt(one, 16, 16), QStringList{"20000"});
    EXPECT_EQ(textsAt(one, 16, 25), QStringList{"2000"});
    EXPECT_EQ(xTrim(textsAt(one, 34, 1).value(0)), "22,000");
    check(one, run<TKVPrt41>("1", "2", s));
  }
  {
    SCOPED_TRACE("TKVPrt42");
    check(run<TKVPrt42>("1", "1", s), run<TKVPrt42>("1", "2", s));
  }
  {
    SCOPED_TRACE("TKVPrt43");
    check(run<TKVPrt43>("1", "1", s), run<TKVPrt43>("1", "2", s));
  }
  {
    SCOPED_TRACE("TKVPrt45");
    check(run<TKVPrt45>("1", "1", s), run<TKVPrt45>("1", "2", s));
  }
  {
    SCOPED_TRACE("TKVPrt46");
    check(run<TKVPrt46>("1", "1", s), run<TKVPrt46>("1", "2", s));
  }
  {
    SCOPED_TRACE("TKVPrt47");
    check(run<TKVPrt47>("1", "1", s), run<TKVPrt47>("1", "2", s));
  }
}

// The six forms read back from the page: whatever the lines of a document
// hold (no item, no month, quantity 0, a tax-free return, the widest
// amounts a line takes under an item of the field's full width), the rows
// a buyer sees add up to the totals printed beside them and to the lines
// stored, under either zero rule.
TEST_F(OldStyleDocs, EveryFormPrintsEachLineItsTotalsCount) {
  partner("1", "받는상사");
  line("1", "A", {.item = "AAA", .price = 10000});
  line("1", "A", {.item = "", .price = 20000, .month = ""});
  // Quantity 0 makes the supply and the VAT 0 while the unit price of 3,000 stays in the row, so
  // the line must add nothing to the totals.
  line("1", "A", {.item = "CCC", .price = 3000, .qty = 0});
  line("1", "A", {.item = "DDD", .price = -5000, .vat = 0});
  // Ten Korean letters take 20 bytes in the code page, as many as the 20 Latin letters of the next
  // line. The two supplies come to 4,280,000,000, more than a signed 32-bit number holds.
  line("1", "W", {.item = "가나다라마바사아자차", .price = 2140000000});
  line("1", "W", {.item = "ABCDEFGHIJKLMNOPQRST", .price = 2140000000, .month = "12"});
  const struct {
    const char* number;
    // What the rows above add up to. For "A" that is 10,000 + 20,000 + 0 - 5,000 = 25,000 with VAT
    // of 1,000 + 2,000 + 0 + 0 = 3,000.
    qint64 supply, vat;
  } documents[] = {{"A", 25000, 3000}, {"W", 4280000000, 428000000}};
  using Read = formtest::PrintedForm (*)(OldStyleDocs&, const char*, const TSGSet&);
  // Each printer is a type of its own, so the table holds a small function for each. These capture
  // nothing, which lets them be plain function pointers, and get the fixture as an argument.
  const struct {
    const char* name;
    Read print;
  } forms[] = {
      {"41", [](OldStyleDocs& f, const char* n, const TSGSet& s) { return f.readBack<TKVPrt41>(n, s); }},
      {"42", [](OldStyleDocs& f, const char* n, const TSGSet& s) { return f.readBack<TKVPrt42>(n, s); }},
      {"43", [](OldStyleDocs& f, const char* n, const TSGSet& s) { return f.readBack<TKVPrt43>(n, s); }},
      {"45", [](OldStyleDocs& f, const char* n, const TSGSet& s) { return f.readBack<TKVPrt45>(n, s); }},
      {"46", [](OldStyleDocs& f, const char* n, const TSGSet& s) { return f.readBack<TKVPrt46>(n, s); }},
      {"47", [](OldStyleDocs& f, const char* n, const TSGSet& s) { return f.readBack<TKVPrt47>(n, s); }},
  };
  for (const auto& form : forms)
    for (const auto& d : documents)
      for (const char* zero : {"N", "Y"}) {
        SCOPED_TRACE(std::string("KVPRT#") + form.name + " document " + d.number + " zero rules " + zero);
        xClearPageSetupChoices();
        const formtest::PrintedForm p =
            form.print(*this, d.number, settings({{"SGS_ZEROHIDE", zero}, {"SGS_ZEROBUGA", zero}}));
        formtest::expectSumsHold(p, d.supply, d.vat);
        // Guards against a form from which no total could be read, where a comparison of sums
        // would say little.
        EXPECT_TRUE(p.grand || p.supply) << "no total read back";
      }
  EXPECT_TRUE(messages.messages.isEmpty()) << messages.messages.join('\n').toStdString();
}

TEST_F(OldStyleDocs, FormsWithFixedRowsPrintOnlyDocumentsThatFit) {
  partner("1", "받는상사");
  lineCount("1", "4", 4);
  lineCount("1", "5", 5);
  lineCount("1", "18", 18);
  lineCount("1", "19", 19);
  // `statement` picks the form: TKVPrt42 with its 18 rows, or TKVPrt45 with 4. Each is tried with
  // exactly its limit and with one line more.
  struct Case {
    const char* number;
    bool statement;
    bool prints;
  } cases[] = {{"4", false, true}, {"5", false, false}, {"18", true, true}, {"19", true, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.number);
    // Both have to be emptied for each case, or the message of a refusal would be counted against
    // the next document.
    messages.messages.clear();
    xClearPageSetupChoices();
    TxRecordingCanvas canvas;
    bool printed = false;
    if (c.statement)
      run<TKVPrt42>("1", c.number, settings(), &canvas, &printed);
    else
      run<TKVPrt45>("1", c.number, settings(), &canvas, &printed);
    EXPECT_EQ(printed, c.prints);
    // A document that does not fit leaves the canvas untouched; it is not printed in part up to
    // the last row.
    EXPECT_EQ(canvas.items().isEmpty(), !c.prints);
    if (c.prints) {
      EXPECT_TRUE(messages.messages.isEmpty());
    } else {
      const int rows = c.statement ? 18 : 4;
      // The message names the limit and the number of lines found, here 5 for 4 rows or 19 for 18.
      EXPECT_EQ(messages.messages, QStringList{xSGTooManyLinesMessage(rows, c.number, rows + 1)});
      EXPECT_TRUE(messages.messages.value(0).startsWith(QStringLiteral("이 양식에는 품목을 %1줄까지만").arg(rows)));
    }
  }
  // Every four-row class refuses the five.
  for (int form = 0; form < 3; ++form) {
    messages.messages.clear();
    xClearPageSetupChoices();
    TxRecordingCanvas canvas;
    // Starts as true, so only the result handed back by Print() can turn it to false.
    bool printed = true;
    if (form == 0) run<TKVPrt41>("1", "5", settings(), &canvas, &printed);
    if (form == 1) run<TKVPrt43>("1", "5", settings(), &canvas, &printed);
    if (form == 2) run<TKVPrt47>("1", "5", settings(), &canvas, &printed);
    EXPECT_FALSE(printed);
    EXPECT_EQ(messages.messages.size(), 1);
  }
}

// Page 1 holds 15 lines, each later page the row carried from the pages
// before and 14 more; every page is numbered when there are two or more.
// The grand total under each page is the sum of its rows: the running sum
// of the lines up to its last one, the document's on the last page.
TEST_F(OldStyleDocs, Prt46PagesWithTheirNumbersAndTheSumsOfTheirRows) {
  partner("1", "받는상사");
  lineCount("1", "15", 15);
  lineCount("1", "16", 16);
  lineCount("1", "95", 95);
  // 95 lines need seven sheets: 15 on the first and 14 on each of the next five make 85, and the
  // last ten go on the seventh.
  struct Case {
    const char* number;
    int lines, sheets;
  } cases[] = {{"15", 15, 1}, {"16", 16, 2}, {"95", 95, 7}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.number);
    xClearPageSetupChoices();
    TxRecordingCanvas canvas;
    const auto v = run<TKVPrt46>("1", c.number, settings(), &canvas);
    EXPECT_EQ(canvas.sheets(), c.sheets);
    for (int p = 0; p < c.sheets; ++p) {
      // Copy 1 at line 2, 0.3 line up; the page number only with two or more pages.
      const QStringList number = textsAt(v, 2 - 0.3, 74, p);
      if (c.sheets == 1)
        EXPECT_TRUE(number.isEmpty());
      else
        EXPECT_EQ(number, QStringList{QStringLiteral("%1 / %2").arg(p + 1).arg(c.sheets)});
      // Lines 1..n at 100 k each with 10 % VAT: 110 n (n + 1) / 2.
      const qint64 n = std::min<qint64>(c.lines, 15 + 14LL * p);
      // With 16 lines the first sheet shows 110 x 15 x 16 / 2 = 13,200 and the second 14,960. The
      // largest sum, 501,600 for 95 lines, still fits the mask.
      EXPECT_EQ(xTrim(textsAt(v, 2 + 36 - 0.3 + 0.2, 52, p).value(0)),
                xTrim(xFormatIntMaskWide(110 * n * (n + 1) / 2, "999,999")));
    }
  }
  // The 16th line on the second page, under the row carried from the first.
  xClearPageSetupChoices();
  TxRecordingCanvas canvas;
  const auto v = run<TKVPrt46>("1", "16", settings(), &canvas);
  EXPECT_EQ(textsAt(v, 2 + 13 - 0.3 + 0.46 + 0.3, 6, 1), QStringList{TKVPrt46::CarriedWords()});
  // One row below the carried one. Rows lie 1.46 lines apart, which is why the offset grows from
  // 0.46 to 0.92 along with the line number.
  EXPECT_EQ(textsAt(v, 2 + 14 - 0.3 + 0.92 + 0.3, 6, 1), QStringList{"품목16"});
  EXPECT_EQ(countText(v, "품목16"), 2);  // two copies
  // The last line of page 1 is contained in the carried sum and must not be listed again.
  EXPECT_EQ(countText(v, "품목15", 1), 0);
}

// A statement of 16 lines read back page by page: the rows of each page add
// up to the figures under them; page 1 says it goes on, page 2 carries page
// 1's sums in its first row and ends with the document's totals.
TEST_F(OldStyleDocs, Prt46EveryPagesFiguresAreTheSumsOfItsRows) {
  partner("1", "받는상사");
  for (int i = 1; i <= 16; ++i) {
    const QByteArray item = QStringLiteral("품목%1").arg(i).toUtf8();
    // A return among the lines, and one without VAT.
    line("1", "S", {.item = item.constData(), .price = i == 7 ? -3000 : 1000LL * i, .vat = i == 9 ? 0 : -1});
  }
  xClearPageSetupChoices();
  TxRecordingCanvas canvas;
  const QVector<Drawn> v = run<TKVPrt46>("1", "S", settings(), &canvas);
  // Stops the test here if the document did not break into two pages, since everything below reads
  // both sheets.
  ASSERT_EQ(canvas.sheets(), 2);
  qint64 supply = 0, vat = 0;
  for (lines.table().goTop(); !lines.table().eof(); lines.table().skip(1)) {
    // The expected totals come from the stored lines and not from the canvas: a supply of 126,000
    // and VAT of 11,700.
    const TTaxLine l = xSGPrintLine(lines);
    supply += l.Supply;
    vat += l.Vat;
  }
  const formtest::PrintedForm one = formtest::readForm(v, geometry, TKVPrt46::Form(), 0);
  const formtest::PrintedForm two = formtest::readForm(v, geometry, TKVPrt46::Form(), 1);
  EXPECT_EQ(one.rows, 15);
  EXPECT_EQ(two.rows, 2);
  formtest::expectSumsHold(two, supply, vat);
  EXPECT_EQ(one.supply, one.rowSupply);
  EXPECT_EQ(one.vat, one.rowVat);
  // Page 1 ends with its own sum, 110,000 + 10,100 = 120,100, although the document goes on.
  EXPECT_EQ(one.grand, one.rowSupply + one.rowVat);
  // Makes sure that page 1 really shows less than the whole document, which its own sums alone
  // would not tell.
  EXPECT_LT(one.rowSupply, supply);
  // Page 1 goes on; page 2's first row is what page 1 came to.
  EXPECT_EQ(countText(v, TKVPrt46::GoesOnWords(), 0), 2);
  EXPECT_EQ(countText(v, TKVPrt46::GoesOnWords(), 1), 0);
  EXPECT_EQ(textsAt(v, 2 + 13 - 0.3 + 0.46 + 0.3, 6, 1), QStringList{TKVPrt46::CarriedWords()});
  // The carried row holds supply and VAT in separate columns; both are turned back into numbers
  // and compared with the sums of the rows read from page 1.
  EXPECT_EQ(odtest::printedAmount(textsAt(v, 2 + 13 - 0.3 + 0.46 + 0.3, 62, 1).value(0)), one.rowSupply);
  EXPECT_EQ(odtest::printedAmount(textsAt(v, 2 + 13 - 0.3 + 0.46 + 0.3, 72, 1).value(0)), one.rowVat);
  EXPECT_TRUE(messages.messages.isEmpty()) << messages.messages.join('\n').toStdString();
}

TEST_F(OldStyleDocs, Prt46AddressCases) {
  struct Case {
    const char* name;
    const char* frAddr2;
    const char* toAddr2;
    // A second address line moves the first up from 9.7 to 9.2 and takes 10.2 itself. The two
    // sides are not alike when only one has it: a partner's single line then goes to 10.2, a
    // supplier's single line to 9.2.
    double fr1, fr2, to1, to2;  // lines of copy 1 (-1: not printed)
  } cases[] = {
      {"neither", "", "", 9.7, -1, 9.7, -1},
      {"both", "2층", "3층", 9.2, 10.2, 9.2, 10.2},
      {"supplier", "2층", "", 9.2, 10.2, 10.2, -1},
      {"partner", "", "3층", 9.2, -1, 9.2, 10.2},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case gets a partner of its own, numbered 1 to 4, because the rows of the earlier cases
    // stay in the tables.
    const QByteArray p = QByteArray::number(++n);
    partner(p.constData(), "받는상사", {{"EJDOC05", "받는주소"}, {"EJDOC06", QString::fromUtf8(c.toAddr2)}});
    line(p.constData(), "1", {});
    xClearPageSetupChoices();
    const auto v =
        run<TKVPrt46>(p.constData(), "1", settings({{"SGS_FRADDR1", "주는주소"}, {"SGS_FRADDR2", c.frAddr2}}));
    auto at = [&](const char* text) {
      for (const Drawn& d : v)
        if (d.sheet == 0 && xTrim(d.text) == QString::fromUtf8(text) && d.line < 20) return d;
      return Drawn{-1, -1, -1, QString()};
    };
    // The tolerance takes up the rounding of positions to whole dots, far below the half line that
    // separates the cases.
    EXPECT_NEAR(at("주는주소").line, c.fr1, 0.03);
    EXPECT_NEAR(at("주는주소").col, 16, 0.03);
    EXPECT_NEAR(at("받는주소").line, c.to1, 0.03);
    EXPECT_NEAR(at("받는주소").col, 55, 0.03);
    if (c.fr2 > 0) {
      EXPECT_NEAR(at("2층").line, c.fr2, 0.03);
    }
    if (c.to2 > 0) {
      EXPECT_NEAR(at("3층").line, c.to2, 0.03);
    }
  }
}

TEST_F(OldStyleDocs, SplitTextsOfPrt43AndPrt41) {
  // One byte more than a line takes on each form: 15 in the company for the 14 of TKVPrt43, 17 in
  // the type for the 16 of TKVPrt41.
  partner("1", "ABCDEFGHIJKLMNO", {{"EJDOC07", "ABCDEFGHIJKLMNOPQ"}, {"EJDOC09", "짧은종목"}});
  line("1", "1000-01", {});
  {
    const auto v = run<TKVPrt43>("1", "1000-01", settings());
    // Copy 1 at line 2: bytes 1-14 at S+3 50 dots down, the 15th at S+4 40 down.
    EXPECT_EQ(textsAt(v, 5 + geometry.lines(50), 62), QStringList{"ABCDEFGHIJKLMN"});
    EXPECT_EQ(textsAt(v, 6 + geometry.lines(40), 62), QStringList{"O"});
    // A short name at S+4 without offset.
    EXPECT_EQ(textsAt(v, 6, 18), QStringList{"우리상회"});
    // The number's cells: characters 1, 2, 4-7.
    QStringList cells;
    // Column and shift to the right in dots for each cell. Of "1000-01" the third character has no
    // cell, so the six cells show 1, 0, 0, -, 0, 1.
    for (const auto& [col, right] : {std::pair{72, 0}, {75, 0}, {82, 20}, {86, 0}, {90, 0}, {93, 20}})
      cells << textsAt(v, 2 + geometry.lines(30), col + geometry.cols(right)).value(0, "<none>");
    EXPECT_EQ(cells, (QStringList{"1", "0", "0", "-", "0", "1"}));
  }
  {
    xClearPageSetupChoices();
    const auto v = run<TKVPrt41>("1", "1000-01", settings());
    EXPECT_EQ(textsAt(v, 11, 46), QStringList{"ABCDEFGHIJKLMNOP"});
    // The 17th byte goes to the next line at the same column, without the offsets in dots that
    // TKVPrt43 uses.
    EXPECT_EQ(textsAt(v, 12, 46), QStringList{"Q"});
    EXPECT_EQ(textsAt(v, 11, 63), QStringList{"짧은종목"});
    EXPECT_EQ(textsAt(v, 35, 54), QStringList{"==="});
  }
}

TEST_F(OldStyleDocs, ShortNumbersLeaveTheirCellsBlankAndPrt47PadsToSeven) {
  partner("1", "받는상사");
  line("1", "12", {});
  {
    const auto v = run<TKVPrt43>("1", "12", settings());
    QStringList cells;
    for (const auto& [col, right] : {std::pair{72, 0}, {75, 0}, {82, 20}, {86, 0}, {90, 0}, {93, 20}})
      cells << textsAt(v, 2 + geometry.lines(30), col + geometry.cols(right)).value(0, "<none>");
    // The characters are taken from the left, so "12" fills the first two cells, and the other
    // four are drawn as blanks, not left out.
    EXPECT_EQ(cells, (QStringList{"1", "2", " ", " ", " ", " "}));
  }
  xClearPageSetupChoices();
  const auto v = run<TKVPrt47>("1", "12", settings(), nullptr, nullptr, QStringLiteral("영수"));
  QStringList cells;
  for (int col : {60, 63, 69, 72, 75, 78}) cells << textsAt(v, 0.5, col).value(0, "<none>");
  // Here the number is first padded on the left to seven characters, so the two digits end in the
  // last cells and not in the first.
  EXPECT_EQ(cells, (QStringList{" ", " ", " ", " ", "1", "2"}));  // "     12"
  // "○" on the 영수 line, two blanks on the 청구 line.
  EXPECT_EQ(textsAt(v, 23 + 0.3 - 0.4, 73), QStringList{"○"});
  EXPECT_EQ(textsAt(v, 24 + 0.3, 73), QStringList{"  "});
}

TEST_F(OldStyleDocs, ZeroBugaHidesRowAmountsAndHeaderCellsOfAZeroDocument) {
  partner("1", "받는상사");
  line("1", "F", {.item = "면세품", .price = 5000, .qty = 1, .vat = 0});
  // A line whose amounts are all 0 but which has an item, so the form has something to print
  // beside the hidden figures.
  line("1", "Z", {.item = "무상품", .price = 0, .qty = 0, .supply = 0, .vat = 0});
  const TSGSet s = settings({{"SGS_ZEROBUGA", "Y"}});
  for (int form = 0; form < 2; ++form) {
    SCOPED_TRACE(form == 0 ? "TKVPrt45" : "TKVPrt47");
    xClearPageSetupChoices();
    // Copy 1's blank count and grand total.
    const double blanksLine = form == 0 ? 1 + 13 + 0.5 : 12 + 0.3, blanksCol = form == 0 ? 22.5 : 17.2;
    const double grandLine = form == 0 ? 1 + 25 + 0.5 + 0.2 : 24 + 0.3 - 0.4, grandCol = form == 0 ? 9.5 : 7;
    const auto free = form == 0 ? run<TKVPrt45>("1", "F", s) : run<TKVPrt47>("1", "F", s);
    // A tax-free line's supply counts in the totals, so the row shows it:
    // unit price, supply and grand total, two copies each.
    EXPECT_EQ(countText(free, "5,000"), 6);
    // The supply 5,000 has four digits, so TKVPrt45 with its ten cells counts 6 blanks before it;
    // TKVPrt47 counts 7.
    EXPECT_EQ(textsAt(free, blanksLine, blanksCol), QStringList{form == 0 ? "6" : "7"});
    EXPECT_EQ(xTrim(textsAt(free, grandLine, grandCol).value(0)), "5,000");
    xClearPageSetupChoices();
    const auto zero = form == 0 ? run<TKVPrt45>("1", "Z", s) : run<TKVPrt47>("1", "Z", s);
    // The item still appears once in each of the two copies: the rule hides amounts, not the line.
    EXPECT_EQ(countText(zero, "무상품"), 2);
    // Nothing at all is drawn here, not even a blank, unlike the cells of a short number.
    EXPECT_TRUE(textsAt(zero, blanksLine, blanksCol).isEmpty());
    EXPECT_TRUE(textsAt(zero, grandLine, grandCol).isEmpty());
  }
}

TEST_F(OldStyleDocs, ZeroHideOnTheSheetRowsAndTheItemWithItsSpec) {
  partner("1", "받는상사");
  line("1", "H", {.item = "반품", .price = -500, .qty = 1, .size = "박스"});  // row 1: a negative price
  line("1", "H", {.item = "무료", .price = 700, .qty = 0, .supply = 0});      // row 2: quantity 0
  line("1", "H", {.item = "정상", .price = 300, .qty = 2});
  line("1", "Q", {.item = "수량영", .price = 900, .qty = 0, .supply = 0});  // row 1: quantity 0
  ASSERT_TRUE(onPartner("1"));
  // The rows differ in what hides the price. Row 0 of "Q" keeps 900 although its quantity is 0,
  // while row 1 of "H" loses 700 together with its quantity.
  struct Case {
    const char* number;
    int row;
    bool qty, price;
  } cases[] = {{"H", 0, true, true}, {"H", 1, false, false}, {"H", 2, true, true}, {"Q", 0, false, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.number) + std::to_string(c.row));
    // Made anew for each case. The printer below gets no Number, so this selection alone decides
    // whose rows PrepareValues() returns.
    SGDocumentSelection selection(lines, key("1"), c.number);
    TKVPrt45 p;
    p.Partners = &partners;
    p.Lines = &lines;
    p.Settings = settings({{"SGS_ZEROHIDE", "Y"}, {"SGS_DANOK", "N"}});
    TFormValues head;
    std::vector<TFormValues> rows;
    // Fills the values of the head and the rows without printing, so no canvas or page setup
    // choice is needed.
    p.PrepareValues(head, rows);
    // The row is used as an index below, so a missing one has to end the test here.
    ASSERT_GT(rows.size(), size_t(c.row));
    // A negative price is no zero: the first row shows it.
    EXPECT_EQ(rows[size_t(c.row)].Holds("QTY"), c.qty);
    EXPECT_EQ(rows[size_t(c.row)].Holds("PRICE"), c.price);
    if (c.row == 0 && QString::fromLatin1(c.number) == "H") {
      // The item and LST14 are joined with a slash into one text.
      EXPECT_EQ(rows[0].Text("ITEM45"), "반품/박스");
    }
  }
}

// The preview of the own A4 invoice shows its sheet with every text where
// the PDF puts it.
TEST_F(OldStyleDocs, Prt45PreviewPlacesEveryTextWhereThePdfDoes) {
  if (QStandardPaths::findExecutable("pdftotext").isEmpty()) OD_SKIP_WITHOUT_TOOL("pdftotext is not installed");
  partner("1", "받는상사");
  line("1", "A-77", {.item = "사과상자", .price = 1234567, .vat = 123456});
  line("1", "A-77", {.item = "배상자", .price = 1000});
  ASSERT_TRUE(onPartner("1"));
  // Kept alive for both prints, so the PDF and the preview are made from the same two lines.
  SGDocumentSelection selection(lines, key("1"), "A-77");
  const QString pdf = QString::fromStdString(odtest::home()) + "/prt45_places.pdf";
  auto print = [&](const char* mode, bool showResult) {
    TxPageSetupChoice c;
    c.mode = QString::fromLatin1(mode);
    c.pdfFile = pdf;
    c.showResult = showResult;
    // Each call pushes one choice and prints once, with a new printer, so nothing set by the first
    // print reaches the second.
    xPushPageSetupChoice(c);
    TKVPrt45 p;
    p.Partners = &partners;
    p.Lines = &lines;
    p.Kind = QStringLiteral("영수");
    p.Date = "2026.03.15";
    p.Number = "A-77";
    p.Settings = settings();
    EXPECT_TRUE(p.Print(QStringLiteral("세금계산서 인쇄")));
  };
  // The file has to be written first, because the places in the preview are compared with it.
  print("PRT", false);
  ASSERT_TRUE(QFileInfo::exists(pdf));
  // Has to exist before the preview is shown, since it takes the pages from it.
  formtest::PreviewCatch caught;
  print("SCR", true);
  ASSERT_EQ(caught.seen(), 1);
  EXPECT_TRUE(caught.sheet);
  // The number returned is that of the texts compared; the lower bound keeps an almost empty page
  // from passing.
  EXPECT_GT(formtest::expectSamePlaces(caught.pages, pdf), 10);
  // A picture to look at after the run; whether it could be saved does not decide the test.
  caught.pages.Render(1).save(QString::fromStdString(odtest::artefactDir()) + "/oldstyle_prt45_preview.png");
}

TEST_F(OldStyleDocs, Prt45ToPdfShowsPartnerItemsAndCells) {
  if (QStandardPaths::findExecutable("pdftotext").isEmpty()) OD_SKIP_WITHOUT_TOOL("pdftotext is not installed");
  partner("1", "받는상사");
  // With the second line the supply is 1,234,567 + 1,000 = 1,235,567 and the VAT 123,456 + 100 =
  // 123,556, which gives the 1,359,123 looked for below.
  line("1", "A-77", {.item = "사과상자", .price = 1234567, .vat = 123456});
  line("1", "A-77", {.item = "배상자", .price = 1000});
  ASSERT_TRUE(onPartner("1"));
  SGDocumentSelection selection(lines, key("1"), "A-77");
  const QString pdf = QString::fromStdString(odtest::home()) + "/prt45.pdf";
  TxPageSetupChoice c;
  c.mode = "PRT";
  c.pdfFile = pdf;
  xPushPageSetupChoice(c);
  TKVPrt45 p;
  p.Partners = &partners;
  p.Lines = &lines;
  p.Kind = QStringLiteral("영수");
  p.Date = "2026.03.15";
  p.Number = "A-77";
  p.Settings = settings();
  ASSERT_TRUE(p.Print(QStringLiteral("세금계산서 인쇄")));
  ASSERT_TRUE(QFileInfo::exists(pdf));
  QProcess run;
  // The layout option keeps texts of one line side by side, which the search for the digit cells
  // needs; "-" sends the text to standard output.
  run.start("pdftotext", {"-layout", pdf, "-"});
  run.waitForFinished(30000);
  const QString text = QString::fromUtf8(run.readAllStandardOutput());
  QProcess png;
  // Renders page 1 as a picture among the test's artefacts; its result is not checked, so the test
  // does not fail without this tool.
  png.start("pdftoppm", {"-png", "-r", "80", "-f", "1", "-l", "1", pdf,
                         QString::fromStdString(odtest::artefactDir()) + "/oldstyle_prt45"});
  png.waitForFinished(30000);
  for (const char* want : {"A-77", "우리상회", "받는상사", "김대표", "사과상자", "배상자", "1,359,123", "영수"})
    EXPECT_TRUE(text.contains(QString::fromUtf8(want))) << want << "\n" << text.toStdString();
  // The supply cells one digit apart after the blank count 3: 1,235,567.
  EXPECT_TRUE(text.contains(QRegularExpression("3\\s+1\\s+2\\s+3\\s+5\\s+5\\s+6\\s+7\\s"))) << text.toStdString();
  // The text runs from the top of the page down, so these two checks put the partner above the
  // items and the items in the order they were stored.
  EXPECT_LT(text.indexOf(QStringLiteral("받는상사")), text.indexOf(QStringLiteral("사과상자")));
  EXPECT_LT(text.indexOf(QStringLiteral("사과상자")), text.indexOf(QStringLiteral("배상자")));
}

}  // namespace
