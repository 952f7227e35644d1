// The day's delivery and order lists through the order library's
// dispatchers with the shipped templates: golden text output, one delivery
// person through the scope dialog, the product summary and the totals, the
// text printers on LPT1.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>

#include "ListsFixture.h"
#include "orderlib/uDQPrtRegistry.h"
#include "print/xPrtOn.h"
#include "settings/xPorts.h"
#include "text/xClock.h"
#include "uDQPrtClasses.h"
#include "daylists/uDQPrtD0.h"
#include "daylists/uDQPrtD1.h"
#include "daylists/uDQPrtWide.h"
#include "daylists/uDQScope31.h"
#include "testsupport/PrintedAmount.h"
#include "widgets/xEdit.h"

using namespace rtest;

namespace {

// Ties the registration to the test's scope. A failed ASSERT returns from the test early, and the
// destructor still clears the registry for the next one.
struct Registered {
  Registered() { RegisterDQPrtClasses(); }
  ~Registered() { xClearOrderLibRegistry(); }
};

// Answers the scope dialog with a name (blank: everybody).
void answerScope(const QString& name, bool sumOK = false, bool spcOK = false) {
  // Has to be called before the print call, which does not return while the modal dialog is open.
  // The lambda copies its values because it runs after this function has returned.
  ftest::whenModal<TFormDQScope31>([=](TFormDQScope31* d) {
    d->xEditMan->setText(name);
    d->CheckBoxSumOK->setChecked(sumOK);
    d->CheckBoxSpcOK->setChecked(spcOK);
    d->BitBtnOK->click();
  });
}


const QDateTime kListsNow(kDay, QTime(13, 0));

}  // namespace

TEST(DeliveryList, LayoutZeroPrintsEveryLiveOrderWithTheTotalsPerDeliveryPerson) {
  xFixedClock clock(kListsNow);
  ftest::RecordingMessages msgs;
  dayFixture();
  setLayout("DQS_CFORM", "0");
  installTemplate("dqprt#C1.txt");
  Registered reg;
  Board b;
  // The records as the board walks them before printing. The list filters the same table, so the
  // walk is compared again afterwards to show that the board has its view back.
  const QVector<uint32_t> before = walk(b.day);
  const QString out = printToText("c1.txt");
  answerScope("");
  PrintDeliveryList(b.guests, b.day, false, kDay, false);
  const QByteArray bytes = ftest::readFile(out);
  expectGolden(bytes, "c1_day.txt");
  const QStringList lines = rtrimmed(textLines(out));
  // Matches an amount followed by a bracketed count, which picks the line of each delivery person
  // and the grand total: three persons and one total make four.
  const QStringList men = lines.filter(QRegularExpression("원  \\("));
  ASSERT_EQ(men.size(), 4) << lines.join("\n").toStdString();
  EXPECT_TRUE(men[0].contains(QRegularExpression("김 +     17,500 원  \\(    2 \\)"))) << men[0].toStdString();
  EXPECT_TRUE(men[1].contains(QRegularExpression("이 +      8,000 원  \\(    1 \\)"))) << men[1].toStdString();
  EXPECT_TRUE(men[2].startsWith("                 " + QString(10, ' ') + "        3,000 원  (    1 )"))
      << men[2].toStdString();  // the blank delivery person
  // The grand total is the sum of the lines above it: 17,500 + 8,000 + 3,000 = 28,500 for 2 + 1 +
  // 1 = 4 orders. Orders with a blank delivery person count in it too.
  EXPECT_TRUE(men[3].startsWith("  총   합   계")) << men[3].toStdString();
  EXPECT_TRUE(men[3].contains("     28,500 원  (    4 )")) << men[3].toStdString();
  EXPECT_EQ(walk(b.day), before);
  EXPECT_TRUE(msgs.texts.filter("출력양식").isEmpty());
}

TEST(DeliveryList, OneDeliveryPersonPrintsOnlyHisLiveOrdersAndTheBoardWalksAsBefore) {
  xFixedClock clock(kListsNow);
  ftest::RecordingMessages msgs;
  dayFixture();
  setLayout("DQS_CFORM", "0");
  installTemplate("dqprt#C1.txt");
  Registered reg;
  Board b;
  b.day.table().goTo(2);
  const QVector<uint32_t> before = walk(b.day);
  // Set a second time because walk() moves the record pointer; without this the check for record 2
  // below would not start from record 2.
  b.day.table().goTo(2);
  const QString out = printToText("c1-kim.txt");
  answerScope("김");
  PrintDeliveryList(b.guests, b.day, false, kDay, false);
  const QStringList lines = rtrimmed(textLines(out));
  // An order's first line begins with blanks, its number and a time, so the matches count the
  // orders printed.
  EXPECT_EQ(lines.filter(QRegularExpression("^ +[0-9]+ \\d\\d:\\d\\d")).size(), 2) << lines.join("\n").toStdString();
  EXPECT_TRUE(lines.filter("성춘향").isEmpty());
  EXPECT_TRUE(lines.filter("12:40").isEmpty());  // his cancelled order
  const QStringList totals = lines.filter(QRegularExpression("원  \\("));
  // With one person chosen the lines per person are left out and only the grand total remains.
  ASSERT_EQ(totals.size(), 1) << lines.join("\n").toStdString();
  EXPECT_TRUE(totals[0].startsWith("  총   합   계")) << totals[0].toStdString();
  EXPECT_TRUE(totals[0].contains("     17,500 원  (    2 )")) << totals[0].toStdString();
  // Must come before the next walk(), which moves the pointer again.
  EXPECT_EQ(b.day.table().recNo(), 2u);
  EXPECT_EQ(walk(b.day), before);
}

TEST(DeliveryList, AMissingTemplateShowsTheLoadersMessageAndTheBoardKeepsItsFilter) {
  xFixedClock clock(kListsNow);
  ftest::RecordingMessages msgs;
  dayFixture();
  // Layout 1 leads to dqprt#C2.txt, which this test does not install, so the message has to name
  // that file.
  setLayout("DQS_CFORM", "1");
  Registered reg;
  Board b;
  const QVector<uint32_t> before = walk(b.day);
  const QString out = printToText("none.txt");
  answerScope("김");
  PrintDeliveryList(b.guests, b.day, false, kDay, false);
  ASSERT_EQ(msgs.messages.size(), 1);
  EXPECT_TRUE(msgs.messages[0].startsWith("출력양식이 존재하지않습니다: ")) << msgs.messages[0].toStdString();
  EXPECT_TRUE(msgs.messages[0].contains("dqprt#C2.txt", Qt::CaseInsensitive));
  EXPECT_FALSE(QFile::exists(out));
  // The person was already chosen when the template failed, so the way out through the error must
  // also give the board its full view back.
  EXPECT_EQ(walk(b.day), before);
  // The queued page set-up was never asked for and would otherwise reach a later test.
  xClearPageSetupChoices();
}

TEST(DeliveryList, ACancelledScopePrintsAndWritesNothing) {
  ftest::RecordingMessages msgs;
  dayFixture();
  setLayout("DQS_CFORM", "0");
  installTemplate("dqprt#C1.txt");
  Registered reg;
  Board b;
  const QString out = printToText("cancel.txt");
  // Cancels in place of answering. The choice still waiting below shows that the list ended before
  // the page set-up.
  ftest::whenModal<TFormDQScope31>([](TFormDQScope31* d) { d->BitBtnCancel->click(); });
  PrintDeliveryList(b.guests, b.day, false, kDay, false);
  EXPECT_FALSE(QFile::exists(out));
  EXPECT_EQ(xPageSetupChoicesLeft(), 1);
  xClearPageSetupChoices();
}

TEST(OrderList, ProductSummaryAddsUpProductsAndDayTotalsAndKeepsTheRecord) {
  xFixedClock clock(kListsNow);
  ftest::RecordingMessages msgs;
  // The two orders share one product: 2 + 1 pieces at 5,000 give 3 and 15,000 on one row. The rows
  // add up to 31,000, which is also 20,000 + 11,000 from DQD08. The discount is that sum less
  // DQD10: 31,000 - 29,000 = 2,000.
  addOrders({{{"DQD05", "11:00"},
              {"DQD08", "20000"},
              {"DQD10", "18000"},
              {"DQD14", "짜장면"},
              {"DQD12", "5000"},
              {"DQD13", "2"},
              {"DQD24", "짬뽕"},
              {"DQD22", "10000"},
              {"DQD23", "1"}},
             {{"DQD08", "11000"},
              {"DQD10", "11000"},
              {"DQD14", "짜장면"},
              {"DQD12", "5000"},
              {"DQD13", "1"},
              {"DQD24", "탕수육"},
              {"DQD22", "6000"},
              {"DQD23", "1"}}});
  setLayout("DQS_DFORM", "0");
  installTemplate("DQPRT#D0.TXT");
  Registered reg;
  Board b;
  b.day.table().goTo(2);
  const QString out = printToText("d0.txt");
  PrintOrderList(b.guests, b.day, false, kDay, false);
  // The summary reads through the whole table, yet the board must stand on the same record
  // afterwards.
  EXPECT_EQ(b.day.table().recNo(), 2u);
  const QStringList lines = rtrimmed(textLines(out));
  const QStringList expected = {"   금일 제품별 주문집계 ( 2025.03.08 )",
                                "제품명             수량      금액",
                                "짜장면                3    15,000",
                                "짬뽕                  1    10,000",
                                "탕수육                1     6,000",
                                "---------------------------------",
                                "총  수  량 :                5",
                                "주문  금액 :           31,000",
                                "할인  금액 :            2,000",
                                "결제  금액 :           29,000",
                                "=================================",
                                "",
                                "",
                                "",
                                "",
                                "",
                                ""};
  EXPECT_EQ(lines, expected) << lines.join("\n").toStdString();
  EXPECT_FALSE(ftest::readFile(out).contains("FCUT"));
}

// The product summary read back: its rows add up to the order amount and
// the total quantity printed under them, also when the orders hold a
// coupon, a free line, a discount and a slot without a name.
TEST(OrderList, ProductSummaryRowsAddUpToTheTotalsUnderThem) {
  xFixedClock clock(kListsNow);
  ftest::RecordingMessages msgs;
  // 10,000 + 5,000 - 3,000 (coupon) + 0 (free) = 12,000 before the discount of 1,000.
  addOrders({{{"DQD08", "12000"},      {"DQD1A", "1000"}, {"DQD10", "11000"},  {"DQD14", "짜장면"}, {"DQD12", "5000"},
              {"DQD13", "2"},          {"DQD15", "    "}, {"DQD24", "탕수육"}, {"DQD22", "5000"},   {"DQD23", "1"},
              {"DQD25", "    "},       {"DQD34", "쿠폰"}, {"DQD32", "3000"},   {"DQD33", "1"},      {"DQD35", "쿠폰"},
              {"DQD44", "서비스만두"}, {"DQD42", "2000"}, {"DQD43", "1"},      {"DQD45", "무료"},   {"DQD54", ""},
              {"DQD52", "0"},          {"DQD53", "1"}}});
  setLayout("DQS_DFORM", "0");
  installTemplate("DQPRT#D0.TXT");
  Registered reg;
  Board b;
  const QString out = printToText("d0-sums.txt");
  PrintOrderList(b.guests, b.day, false, kDay, false);
  const QStringList lines = rtrimmed(textLines(out));
  SCOPED_TRACE(lines.join("\n").toStdString());
  // A row: the name, the quantity (blank on the difference's row), the amount.
  static const QRegularExpression row(QStringLiteral("^(.*?\\S) +(?:(-?[0-9][0-9,]*) +)?(-?[0-9][0-9,]*)$")),
      total(QStringLiteral("^(총  수  량|주문  금액|할인  금액|결제  금액) : +(-?[0-9][0-9,]*)$"));
  qint64 quantity = 0, amount = 0;
  QMap<QString, qint64> totals;
  for (const QString& l : lines) {
    // The totals are tried first because a total line also fits the row pattern, with its caption
    // read as a product name, and would then be added to the amounts twice.
    if (const auto m = total.match(l); m.hasMatch()) {
      totals[m.captured(1)] = odtest::printedAmount(m.captured(2));
    } else if (const auto r = row.match(l); r.hasMatch() && !l.startsWith(QStringLiteral("제품명"))) {
      // The row that makes up the difference has no quantity, so a blank counts as zero here,
      // while the amount must be there on each row.
      quantity += odtest::printedAmount(r.captured(2), odtest::BlankAmount::IsZero);
      amount += odtest::printedAmount(r.captured(3));
    }
  }
  // The default of -1 makes a missing total line fail, where a plain 0 could agree with an empty
  // sum.
  EXPECT_EQ(totals.value("총  수  량", -1), quantity);
  EXPECT_EQ(totals.value("주문  금액", -1), amount);
  EXPECT_EQ(totals.value("주문  금액", -1), 12000);
  // The order amount less the discount must give the amount paid: 12,000 - 1,000 = 11,000.
  EXPECT_EQ(totals.value("주문  금액") - totals.value("할인  금액"), totals.value("결제  금액", -1));
  EXPECT_EQ(totals.value("결제  금액"), 11000);
}

TEST(OrderList, TheA4ListTotalsDeliveredAndUndeliveredOrders) {
  xFixedClock clock(kListsNow);
  ftest::RecordingMessages msgs;
  addOrders({{{"DQD05", "11:00"}, {"DQD08", "20000"}, {"DQD10", "18000"}, {"DQD14", "짜장면"}, {"DQD13", "2"}},
             {{"DQD08", "11000"}, {"DQD10", "11000"}, {"DQD14", "짜장면"}, {"DQD13", "1"}}});
  setLayout("DQS_DFORM", "1");
  installTemplate("dqprt#D1.txt");
  Registered reg;
  Board b;
  const QString out = printToText("d1.txt");
  PrintOrderList(b.guests, b.day, false, kDay, false);
  const QStringList totals = rtrimmed(textLines(out)).filter("전체 주문");
  ASSERT_EQ(totals.size(), 1);
  // The totals use DQD10, the amount after discount: the first order counts 18,000 and not 20,000.
  // A time in DQD05 makes it delivered, and the two parts add up to the 29,000 of all orders.
  EXPECT_EQ(totals[0], "  전체 주문 : 29,000 ( 2 )          배달완료 : 18,000 ( 1 )          미배달 : 11,000 ( 1 )");
}

TEST(OrderList, ProductAmountsAreSixtyFourBit) {
  addOrders({{{"DQD14", "큰주문"}, {"DQD12", "9999999"}, {"DQD13", "999"}}});
  xDataSet day;
  OpenDayTable(xServerPath(), day, false, dayName());
  // AddOrder is given the data set and no record number, so the table must stand on the order to
  // be added.
  day.table().goTop();
  TDQDaySummary s;
  s.AddOrder(day);
  ASSERT_EQ(s.Products.size(), 1);
  // 999 x 9,999,999 = 9,989,999,001: all of it, also through the 7-digit mask.
  EXPECT_EQ(s.Products[0].Amount, Q_INT64_C(9989999001));
  EXPECT_EQ(xDQMask(s.Products[0].Amount, "9,999,999"), "9,989,999,001");
  EXPECT_EQ(s.Products[0].Name, "큰주문          ");  // as stored, 16 bytes
}

TEST(DeliveryList, TheLandscapeListLosesNoWordOnThePdfPage) {
  xFixedClock clock(kListsNow);
  ftest::RecordingMessages msgs;
  dayFixture();
  installTemplate("dqprt#C3.txt");
  Board b;
  const QString txt = home() + "/c3.txt";
  const QString pdf = home() + "/c3.pdf";
  TxPageSetupChoice t;
  t.mode = "TXT";
  t.textFile = txt;
  // The two choices are answered in the order they are pushed. This one brings the page set-up
  // back after the text output, and the second, with loopMenu false, ends the run after the PDF,
  // so a single Execute() writes both.
  t.loopMenu = true;  // the page set-up comes back for the second output
  xPushPageSetupChoice(t);
  TxPageSetupChoice p;
  p.mode = "PRT";
  p.pdfFile = pdf;
  p.loopMenu = false;
  xPushPageSetupChoice(p);
  // Built directly, so no registration and no scope dialog are needed; the values the list works
  // with are set by hand.
  TDQPrtC3 c3;
  c3.DayTable = &b.day;
  c3.GuestTable = &b.guests;
  c3.AllMen = true;
  c3.RangeChoice = true;
  c3.Execute(xDeliveryListTitle(kDay));
  QProcess run;
  // Needs the pdftotext program on the machine. The dash sends the text to standard output, from
  // where it is read as UTF-8.
  run.start("pdftotext", {"-layout", pdf, "-"});
  ASSERT_TRUE(run.waitForFinished(20000));
  const QString pdfText = QString::fromUtf8(run.readAllStandardOutput());
  const QStringList words = xFromCP949(ftest::readFile(txt)).split(QRegularExpression("\\s+"), Qt::SkipEmptyParts);
  // Without a least number of words, an empty text file would pass the comparison with nothing
  // missing.
  ASSERT_GT(words.size(), 50);
  QStringList missing;
  // Looks for each word anywhere in the PDF text, so a word that was cut off or lost is found, but
  // not one that has moved.
  for (const QString& w : words)
    if (!pdfText.contains(w)) missing << w;
  EXPECT_TRUE(missing.isEmpty()) << missing.join(" ").toStdString();
}

TEST(OrderList, TheA4ListInExcelModeWritesCaptionsThenOneRecordPerOrder) {
  xFixedClock clock(kListsNow);
  ftest::RecordingMessages msgs;
  dayFixture();
  installTemplate("dqprt#D1.txt");
  Board b;
  TxPageSetupChoice c;
  // This mode sends the list to the spool file as records, so the result is read back from there
  // and not from a text output.
  c.mode = "EXC";
  xPushPageSetupChoice(c);
  TDQPrtD1 d1;
  d1.DayTable = &b.day;
  d1.GuestTable = &b.guests;
  d1.RangeChoice = true;
  d1.Execute(xOrderListTitle(kDay));
  const QVector<TxSpoolRecord> records = xReadSpool(xSpoolFilePath());
  // One record of captions and one for each of the day's four live orders.
  ASSERT_EQ(records.size(), 5);
  // Every cell is followed by "||".
  const auto cells = [](const TxSpoolRecord& r) {
    QStringList c = xFromCP949(r.joined()).split("||");
    // The closing "||" leaves one empty string after the split. Just that one is removed, so a
    // last cell that is empty still counts: "a||||" gives "a" and an empty cell.
    if (!c.isEmpty() && c.last().isEmpty()) c.removeLast();
    return c;
  };
  const QStringList captions = cells(records[0]);
  EXPECT_EQ(captions,
            QStringList({"고객성명", "고객전화", "고객휴대폰", "배달장소1", "배달장소2", "할인후금액", "주문시간",
                         "배달시간", "배달자명)", "주문내역1", "주문내역2", "주문내역3", "주문내역4", "누적금액"}))
      << captions.join("#").toStdString();
  const QStringList first = cells(records[1]);
  // Stops the test when cells are missing, since the fixed indexes below would then read past the
  // end of the list.
  ASSERT_EQ(first.size(), captions.size());
  EXPECT_EQ(xTrim(first[0]), "홍길동");
  EXPECT_EQ(xTrim(first[5]), "12,000");
  // The order content comes as one cell per content line, its pieces joined by commas as on the
  // printed list.
  EXPECT_EQ(first[9], "짜장면(2),군만두(1)");
  EXPECT_EQ(xTrim(first[13]), "250,000");
  // The last record belongs to the fourth order; value(0) gives an empty string and not an index
  // error if the record has no cells.
  EXPECT_EQ(xTrim(cells(records[4]).value(0)), "손님");
}
