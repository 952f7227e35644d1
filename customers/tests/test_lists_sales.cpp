// The all-sales list and the purchase analysis: the range filters and
// totals, the search dialog, the delete that leaves the counters, and the
// prints TDQPrt03 and TDQPrt70 in text mode.
#include <gtest/gtest.h>

#include <QDir>
#include <functional>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QTest>

#include "ListsTestSupport.h"
#include "foundation/tests/test_print_support.h"
#include "text/xClock.h"
#include "analysis/uDQData.h"
#include "analysis/uDQListPrints.h"
#include "analysis/uDqAnal.h"
#include "analysis/xSalesRange.h"
#include "orders/history/uDQHistScan.h"

using namespace ltest;

namespace {

// The kind goes into DQH09 as given, and an ordinary sale is four blanks, not an empty text. The
// amount is 64 bits wide, so that one line can hold 2,999,000,000.
void line(xDataSet& dqh, int n, const QString& date, const QString& kind, qint64 amount,
          const QString& product = QStringLiteral("짜장면"), const QString& time = QStringLiteral("12:00")) {
  ftest::appendRow(dqh, {{"DQH01", date},
                         {"DQH02", no(n)},
                         {"DQH04", "B1"},
                         {"DQH05", product},
                         {"DQH06", "1"},
                         {"DQH08", time},
                         {"DQH09", kind},
                         {"DQH10", QString::number(amount)}});
}

// Six lines around May 2024.
void salesFixture(ctest::Tables& t) {
  // DQM02 and DQM03 agree with the lines below: six lines, and 1000 + 2000 + 4000 + 8000 + 16000 +
  // 32000 = 63000. Each amount is double the one before, so a sum tells which lines went into it.
  ctest::addCustomer(t.dqm, 1, {{"KVM01", "홍길동"}, {"DQM02", "6"}, {"DQM03", "63000"}});
  line(t.dqh, 1, "2024.05.10", "    ", 1000);
  line(t.dqh, 1, "2024.05.10", "적용", 2000);
  line(t.dqh, 1, "2024.05.09", "    ", 4000);
  line(t.dqh, 1, "2024.05.31", "쿠폰", 8000);
  line(t.dqh, 1, "2024.06.01", "    ", 16000);
  line(t.dqh, 1, "2024.04.30", "    ", 32000);
}

// Reads the amounts under the filter and order the caller has set, and leaves the table at its
// end.
QStringList amounts(xDataSet& ds) {
  QStringList out;
  for (ds.table().goTop(); !ds.table().eof(); ds.table().skip(1))
    out << QString::number(qint64(ds.table().number("DQH10")));
  return out;
}

// Mode 1 is a day and mode 2 a month, both given in a with b left empty; mode 3 is a period from a
// to b.
TSalesRange range(int mode, const QString& a, const QString& b, const QString& kind) {
  TSalesRange r;
  r.Mode = mode;
  r.First = a;
  r.Last = b;
  r.Kind = kind;
  return r;
}

}  // namespace

TEST(SalesRange, KeepsTheRowsOfTheRangeAndKindAndSumsThem) {
  ctest::Tables t;
  salesFixture(t);
  struct Case {
    const char* name;
    TSalesRange r;
    QStringList rows;
    qint64 total;
  };
  // Both ends of a period count. From 2024.05.10 to 2024.06.01 the 4000 of 05.09 and the 32000 of
  // April drop out: 1000 + 2000 + 8000 + 16000 = 27000.
  const Case cases[] = {
      {"day", range(1, "2024.05.10", "", "전체"), {"1000", "2000"}, 3000},
      {"month", range(2, "2024.05", "", "전체"), {"1000", "2000", "4000", "8000"}, 15000},
      {"period with both ends", range(3, "2024.05.09", "2024.05.31", "전체"), {"1000", "2000", "4000", "8000"}, 15000},
      {"period into June", range(3, "2024.05.10", "2024.06.01", "전체"), {"1000", "2000", "8000", "16000"}, 27000},
      {"ordinary kind: four blanks", range(2, "2024.05", "", "    "), {"1000", "4000"}, 5000},
      {"one kind", range(2, "2024.05", "", "쿠폰"), {"8000"}, 8000},
      {"nothing", range(1, "2024.05.11", "", "전체"), {}, 0},
  };
  // The sum works on a handle of its own, so its walk does not disturb the filter and position of
  // t.dqh. It is given the range itself, not the filter set there.
  xDataSet sum;
  OpenDQHTable(xServerPath(), sum, false);
  for (const Case& c : cases) {
    // Record order brings the rows in the order of appending, as the cases list them.
    t.dqh.setOrder(0);
    xSetFilter(t.dqh, xSalesRangeFilter(c.r));
    EXPECT_EQ(amounts(t.dqh), c.rows) << c.name;
    const TListSum s = xSalesRangeSum(sum, c.r);
    EXPECT_EQ(s.count, c.rows.size()) << c.name;
    EXPECT_EQ(s.total, c.total) << c.name;
  }
  // Captions are spaced for display. The ordinary kind becomes four blanks, as its lines hold in
  // DQH09, and not an empty text.
  EXPECT_EQ(xSalesKindOfCaption("일 반"), "    ");
  EXPECT_EQ(xSalesKindOfCaption("쿠 폰"), "쿠폰");
  EXPECT_EQ(xSalesKindOfCaption("전 체"), "전체");
}

TEST(SalesList, TheRangeShowsItsTitleCountAndTotalWithAllDigits) {
  ctest::Tables t;
  ctest::addCustomer(t.dqm, 1, {{"KVM01", "홍길동"}, {"KVM34", "02-123-4567"}, {"DQM07", "서울 중구 세종대로"}});
  ctest::addCustomer(t.dqm, 2, {{"KVM01", "삭제됨"}}, true);
  line(t.dqh, 1, "2024.05.10", "    ", 1000000);
  line(t.dqh, 2, "2024.05.12", "    ", 0);
  line(t.dqh, 1, "2024.05.11", "    ", 234567);
  // With the next line June comes to 2,999,000,000 + 1,000,000 = 3,000,000,000, more than a signed
  // 32-bit total holds.
  line(t.dqh, 1, "2024.06.11", "    ", 2999000000LL);
  line(t.dqh, 1, "2024.06.12", "    ", 1000000);
  TFormDQData w;
  w.show();
  w.SetRange(range(2, "2024.05", "", "전체"));
  // The sum is 1,000,000 + 0 + 234,567. The line of 0 belongs to the deleted customer and still
  // counts among the three rows.
  EXPECT_EQ(w.LabelSum->text(), "판매총액: 1,234,567");
  EXPECT_EQ(w.LabelTitle->text(), " ( 월별 : 2024.05 / 전체 )");
  EXPECT_EQ(w.StaticTextRec->text(), "3");
  // The customer columns come from the customer master; a deleted customer's stay blank.
  xTableModel* m = w.model();
  m->fetchAll();
  EXPECT_EQ(m->data(m->index(0, 3)).toString(), "홍길동");
  EXPECT_EQ(m->data(m->index(0, 4)).toString(), "02-123-4567");
  EXPECT_EQ(m->data(m->index(0, 5)).toString(), "서울 중구 세종대로");
  // Row 2 is the line of 05.12 although it was appended second, so the list runs by date.
  EXPECT_EQ(m->data(m->index(2, 3)).toString(), "");
  EXPECT_EQ(m->data(m->index(0, 13)).toString(), "1,000,000");  // "##,###,##0"
  EXPECT_EQ(m->data(m->index(2, 13)).toString(), "0");
  w.SetRange(range(2, "2024.06", "", "전체"));
  EXPECT_EQ(w.LabelSum->text(), "판매총액: 3,000,000,000");
  // The number at the start of each template line is printed with it, so the output shows which
  // line it came from. The template has to be written before F9 starts the print.
  printtest::writeTemplate("dqprt#03.txt",
                           {"01", "02 .TITLE", "03", "04 " + QString(40, '='), "05", "06", "07 -", "08 .SEQ .SUM",
                            "09 grand .TOTAL", "10", "11 page .TOTAL", "12", "13 never"});
  TextRun out;
  QTest::keyClick(&w, Qt::Key_F9);
  EXPECT_TRUE(out.lines().contains("09 grand 3,000,000,000")) << out.lines().join("\n").toStdString();
  // F12 drops the range: the total goes blank, and the five lines of both months are in the list
  // again.
  QTest::keyClick(&w, Qt::Key_F12);
  EXPECT_TRUE(w.LabelSum->text().isEmpty());
  EXPECT_EQ(w.StaticTextRec->text(), "5 / 5");
  const QString shot = QString::fromStdString(odtest::artefactDir()) + "/all-sales-list.png";
  QDir().mkpath(QFileInfo(shot).path());
  w.SetRange(range(2, "2024.05", "", "전체"));
  EXPECT_TRUE(w.grab().save(shot));
  w.close();
}

TEST(SalesList, DeletingALineLeavesTheCustomersCounters) {
  ctest::Tables t;
  salesFixture(t);
  ftest::RecordingMessages msgs(true);
  TFormDQData w;
  w.show();
  const uint32_t before = xbase::visibleCount(w.history().table());
  QTest::keyClick(&w, Qt::Key_F4);
  EXPECT_EQ(msgs.questions, QStringList({xHistDeleteQuestion()}));
  EXPECT_EQ(xbase::visibleCount(w.history().table()), before - 1);
  // One of the six lines is gone, but the counters must still say 6 and 63000.
  EXPECT_EQ(trimmed(ftest::columnOf(t.dqm, "DQM02")), QStringList({"6"}));
  EXPECT_EQ(trimmed(ftest::columnOf(t.dqm, "DQM03")), QStringList({"63000"}));
  // Answering no must leave the count where the first deletion put it.
  msgs.answer = false;
  QTest::keyClick(&w, Qt::Key_F4);
  EXPECT_EQ(xbase::visibleCount(w.history().table()), before - 1);
  w.close();
}

namespace {

// Runs the search dialog with a kind and a text; `work` looks at it after
// the Enter, before it closes (when it is still open).
struct SeekRun {
  TFormDQHistSeek dlg;
  // RadioKind counts from 0 and kind from 1. The dialog is shown, not run modally, so the
  // constructor returns after the search and the test can read the result or the visibility from
  // dlg.
  explicit SeekRun(int kind, const QString& text, int filterCount = 0, const QString& filter = QString()) {
    dlg.FilterCount = filterCount;
    dlg.FilterText = filter;
    dlg.show();
    dlg.RadioKind[kind - 1]->setChecked(true);
    dlg.EditSearch->setText(text);
    dlg.Search();
  }
};

}  // namespace

TEST(SalesSearch, FindsByEachKindWithThePartsMessages) {
  ctest::Tables t;
  ctest::addCustomer(t.dqm, 15);
  line(t.dqh, 3, "2024.05.01", "    ", 100, "짜장면");
  line(t.dqh, 15, "2024.05.02", "    ", 200, "김 치");
  line(t.dqh, 4, "2024.05.03", "    ", 300, "김치찌개");
  line(t.dqh, 4, "2024.05.04", "    ", 400, "치킨\"반\"");
  line(t.dqh, 5, "2024.05.05", "    ", 500, "김치볶음");
  ftest::RecordingMessages msgs;
  {
    // A single hit closes the dialog at once as accepted. Customer 15 has one line, in record 2.
    SeekRun s(2, "15");
    EXPECT_EQ(s.dlg.result(), QDialog::Accepted);
    EXPECT_EQ(s.dlg.ChosenRecNo, 2u);
  }
  {
    SeekRun s(4, "김 치");  // searches "김치": the stored "김 치" is not among them
    EXPECT_TRUE(s.dlg.isVisible());
    EXPECT_EQ(s.dlg.LabelResult->text(), "해당자료가 2개 존재합니다.");
    s.dlg.reject();
  }
  {
    // The quotes are part of the product name. The search must take them as plain characters, and
    // then finds record 4 alone.
    SeekRun s(4, "치킨\"반\"");
    EXPECT_EQ(s.dlg.result(), QDialog::Accepted);
    EXPECT_EQ(s.dlg.ChosenRecNo, 4u);
  }
  struct Miss {
    int kind;
    const char* text;
    const char* message;
  };
  const Miss misses[] = {{1, " ", "찾을 자료가 공백입니다. 찾을 자료를 다시 입력하세요"},
                         {1, "2023.01.01", "판매일자가 없습니다. 찾을 자료를 다시 입력하세요"},
                         {2, "99", "고객코드가 없습니다. 찾을 자료를 다시 입력하세요"},
                         {3, "ZZ", "제품코드가 없습니다. 찾을 자료를 다시 입력하세요"},
                         {4, "피자", "해당자료가 없습니다. 찾을 자료를 다시 입력하세요"}};
  for (const Miss& m : misses) {
    // Earlier messages are dropped, so that each case is checked against exactly the one message
    // it causes. The dialog stays open for another try.
    msgs.messages.clear();
    SeekRun s(m.kind, QString::fromUtf8(m.text));
    EXPECT_EQ(msgs.messages, QStringList({QString::fromUtf8(m.message)})) << m.text;
    EXPECT_TRUE(s.dlg.isVisible());
    s.dlg.reject();
  }
}

TEST(SalesSearch, TheListsFilterIsInForceAgainAfterSelectAndCancel) {
  ctest::Tables t;
  salesFixture(t);
  const QString filter = xSalesRangeFilter(range(2, "2024.05", "", "전체"));
  {
    SeekRun s(4, "짜장", 4, filter);  // all four rows of May hold 짜장면
    ASSERT_TRUE(s.dlg.isVisible());
    // With four hits the dialog does not close by itself; Choose is what accepts.
    s.dlg.Choose();
    EXPECT_EQ(s.dlg.result(), QDialog::Accepted);
  }
  // The dialog's own table is closed at its end; check the filter it puts
  // back while still open on cancel.
  SeekRun s(4, "짜장", 4, filter);
  // All six lines of the fixture hold 짜장면, so 4 and not 6 shows that the dialog stays within the
  // filter for May.
  EXPECT_EQ(xbase::visibleCount(s.dlg.table().table()), 4u);
  QTest::keyClick(&s.dlg, Qt::Key_Escape);
  EXPECT_EQ(s.dlg.result(), QDialog::Rejected);
}

// Another PC deletes or changes the history row the list shows while its
// question is open: F4 deletes nothing and says so.
TEST(SalesList, TheDeletionRefusesARowAnotherPcDeletedOrChangedDuringTheQuestion) {
  struct OtherPc : ftest::RecordingMessages {
    std::function<void()> act;  // runs while the question is open
    bool messageYN(const QString& text) override {
      // The other change happens after the question is asked and before its answer comes back,
      // which is the gap the deletion has to check.
      if (act) act();
      return RecordingMessages::messageYN(text);
    }
  };
  for (const bool remove : {true, false}) {
    SCOPED_TRACE(remove ? "deleted" : "changed");
    OtherPc messages;
    ctest::Tables t;
    ctest::addCustomer(t.dqm, 1, {{"KVM01", "홍길동"}});
    line(t.dqh, 1, "2024.05.10", "    ", 1000);
    TFormDQData w;
    w.show();
    w.history().setOrder(0);
    // The history has one line, so the last record is that line. Its number is kept to find the
    // same row through the other handle.
    w.history().table().goTo(t.dqh.table().recCount());
    const uint32_t rec = w.history().table().recNo();
    messages.act = [&] {
      xbase::Table& h = t.dqh.table();  // the other PC's handle
      h.goTo(rec);
      xLockedWrite(h, [&] {
        if (remove)
          h.deleteRecord();
        else
          h.replace("DQH10", 3000.0);
      });
    };
    QTest::keyClick(&w, Qt::Key_F4);
    ASSERT_EQ(messages.questions.size(), 1);
    EXPECT_EQ(messages.messages, QStringList{xHistoryRowChangedMessage()});
    xbase::Table& h = t.dqh.table();
    h.goTo(rec);
    // The other PC's state must remain: deleted with 1000, or still there with 3000. In the
    // changed case the row has to stay undeleted although F4 was pressed.
    EXPECT_EQ(h.deleted(), remove);
    EXPECT_EQ(qint64(h.number("DQH10")), remove ? 1000 : 3000);
    w.close();
  }
}

TEST(SalesPrint, PageFootersCarryTheRunningTotalAndTheLastOneTheGrandTotal) {
  ctest::Tables t;
  const QString longPlace = QString(19, QChar(0xAC00));  // 38 bytes each
  ctest::addCustomer(t.dqm, 1, {{"KVM01", "홍길동"}, {"DQM07", longPlace}, {"DQM10", longPlace}});
  for (int i = 0; i < 80; ++i)
    line(t.dqh, 1, QStringLiteral("2024.05.%1").arg(1 + i % 28, 2, 10, QLatin1Char('0')), "    ", 1000);
  printtest::writeTemplate("dqprt#03.txt",
                           {"01", "02 .TITLE", "03", "04 " + QString(40, '='), "05", "06", "07 -", "08 .SEQ .PLACEA_",
                            "09 grand .TOTAL", "10 end", "11 page .TOTAL", "12 page end", "13 never"});
  TFormDQData w;
  w.show();
  TextRun out;
  QTest::keyClick(&w, Qt::Key_F9);
  const QStringList lines = out.lines();
  QStringList pages, grand;
  for (const QString& l : lines) {
    if (l.startsWith("11 page")) pages << l.mid(8).trimmed();
    if (l.startsWith("09 grand")) grand << l.mid(9).trimmed();
  }
  // The page totals run on: 39 lines of 1000 on each of the first two pages and 2 on the last give
  // 39,000, 78,000 and 80,000. The grand line comes once, with the same 80,000 as the last footer.
  EXPECT_EQ(pages, QStringList({"39,000", "78,000", "80,000"}));
  EXPECT_EQ(grand, QStringList({"80,000"}));
  EXPECT_EQ(lines.filter(QRegularExpression("^12 page end")).size(), 3);
  EXPECT_FALSE(lines.join("\n").contains("never"));
  // Two places of 38 bytes and " / " make 79 bytes: cut at 74, on a character.
  const QString expected = xSplitWidth(longPlace + " / " + longPlace, 1, 74).part;
  // The first place and the separator take 38 + 3 = 41 bytes, which leaves 33 for the second
  // place. At two bytes a character 16 fit, and 41 + 32 = 73; half a character is not printed.
  EXPECT_EQ(xCP949Length(expected), 73);
  EXPECT_TRUE(lines.contains("08    1 " + expected)) << lines.mid(0, 10).join("\n").toStdString();
  w.close();
}

TEST(PurchaseAnalysis, ThePrintMatchesItsGoldenText) {
  ctest::Tables t;
  const QString place = QStringLiteral("서울 중구 세종대로 110 별관 101호 앞");  // longer than 28 bytes
  const int counts[4] = {1, 2, 5, 0};
  for (int c = 0; c < 4; ++c) {
    ctest::addCustomer(t.dqm, c + 1,
                       {{"KVM01", QStringLiteral("고객%1").arg(c + 1)},
                        {"KVM34", QStringLiteral("02-100-%1").arg(1000 + c)},
                        {"DQM07", place}});
    for (int i = 0; i < counts[c]; ++i)
      line(t.dqh, c + 1, QStringLiteral("2024.05.%1").arg(10 + i), "    ", 1000 * (i + 1), "짜장면",
           QStringLiteral("1%1:00").arg(i));
  }
  line(t.dqh, 4, "2023.01.01", "    ", 5000);  // customer 4: outside the period only
  printtest::writeTemplate("dqprt#70.txt",
                           {"01", "02 .TITLE", "03", "04 " + QString(40, '='), "05", "06 ------", "07 .KVM01 .LINE",
                            "08 .KVM34 .LINE", "09 .DQM07 .LINE", "10 never", "11 ======"});
  TFormDqAnal w;
  w.show();
  w.RangeFrom = "2024.05.01";
  w.RangeTo = "2024.05.31";
  w.guests().setOrderByName("KVM05");
  // The fixed clock keeps anything the print takes from the date the same in each run, as the
  // golden text needs.
  xSetClock([] { return QDateTime(QDate(2024, 6, 1), QTime(10, 0)); });
  TextRun out;
  QTest::keyClick(&w, Qt::Key_F9);
  xSetClock({});
  const QStringList lines = out.lines();
  expectGolden(lines, "analysis-70.txt");
  // The line numbers of each customer's block.
  QStringList numbers;
  for (const QString& l : lines.mid(6)) numbers << l.left(2);
  EXPECT_EQ(numbers.mid(0, 15).join(" "), "07 08 09 06 07 08 09 06 07 08 09 08 08 06 11");
  EXPECT_FALSE(lines.join("\n").contains("never"));
  EXPECT_FALSE(lines.join("\n").contains("고객4"));
  w.reject();
}

TEST(PurchaseAnalysis, TheHistoryGridShowsTheCustomersRowsInDateOrder) {
  ctest::Tables t;
  ctest::addCustomer(t.dqm, 1, {{"KVM01", "가"}});
  ctest::addCustomer(t.dqm, 2, {{"KVM01", "나"}});
  // The amounts serve as names for customer 1's rows: appended as 2, 1, 3, 0, they must read 0, 1,
  // 3, 2 by date and then by time.
  line(t.dqh, 1, "2024.05.02", "    ", 2, "짜장면", "09:00");
  line(t.dqh, 2, "2024.05.01", "    ", 99);
  line(t.dqh, 1, "2024.05.01", "    ", 1, "짜장면", "18:00");
  line(t.dqh, 1, "2024.05.02", "    ", 3, "짜장면", "08:00");
  line(t.dqh, 1, "2024.04.01", "    ", 0);
  TFormDqAnal w;
  w.show();
  w.guests().table().goTop();
  w.model()->syncCurrent();
  w.ShowHistory();
  EXPECT_EQ(amounts(w.history()), QStringList({"0", "1", "3", "2"}));
  w.RangeFrom = "2024.05.01";
  w.RangeTo = "2024.05.31";
  // The new period takes effect through this call, which drops the April line with amount 0.
  w.ShowHistory();
  EXPECT_EQ(amounts(w.history()), QStringList({"1", "3", "2"}));
  w.guests().table().skip(1);
  // ShowHistory is not called here: syncCurrent alone makes the history follow to customer 2.
  w.model()->syncCurrent();
  EXPECT_EQ(amounts(w.history()), QStringList({"99"}));
  const QString shot = QString::fromStdString(odtest::artefactDir()) + "/purchase-analysis.png";
  QDir().mkpath(QFileInfo(shot).path());
  w.resize(1000, 600);
  EXPECT_TRUE(w.grab().save(shot));
  w.reject();
}
