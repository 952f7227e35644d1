// The anniversary list: this year's pass, ranges, search, marks, the SMS
// hand-off and the export.
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include "CustomersTestSupport.h"
#include "anniversaries/DMMakeLogic.h"
#include "KVDaysLogic.h"
#include "widgets/xEdit.h"
#include "platform/xbase/Filter.h"
#include "testsupport/TestHome.h"
#include "excel/uDBF2Excel.h"
#include "excel/xXlsReader.h"
#include "shell/xSMS.h"
#include "tables/xMark.h"
#include "text/xClock.h"
#include "text/xCodePage.h"
#include "anniversaries/uDMMake.h"
#include "anniversaries/uDMSeek.h"
#include "anniversaries/uKVPrt04.h"
#include "print/xPageSetupSeam.h"
#include <QDir>
#include <QFile>
#include "grids/uListGrid.h"
#include "anniversaries/xKVScope94.h"
#include "testsupport/TestPaths.h"

using ctest::addCustomer;
using ctest::no;

namespace {

void setClock(int y, int m, int d) {
  // The numbers are captured by value because the clock function is called long after this helper
  // has returned.
  xSetClock([y, m, d] { return QDateTime(QDate(y, m, d), QTime(9, 0)); });
}

// One anniversary row of customer n.
void addDay(xDataSet& kvms, int n, const char* date, const char* mark, const char* content, const char* yearly,
            const char* note = "", const char* solar = "") {
  // The owner is stored twice: KVMS01 with the leading "M" and KVMS00 as the bare number, which
  // the search by number is checked against.
  ftest::appendRow(kvms, {{"KVMS01", "M" + no(n)},
                          {"KVMS00", no(n)},
                          {"KVMS02", date},
                          {"KVMS03", mark},
                          {"KVMS04", content},
                          {"KVMS05", yearly},
                          {"KVMS08", note},
                          {"KVDM05", solar}});
}

// The clock stands in 2024 while the stored KVDM05 dates lie in 2015. The range tests filter on
// those 2015 dates, so they rely on the list showing them as stored, without this year's pass
// having run.
class DMMakeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    setClock(2024, 3, 1);
    addCustomer(t.dqm, 7, {{"KVM01", "가나"}, {"KVM12", "010-1111-2222"}, {"KVM39", "1"}, {"KVM49", "1"}});
    addCustomer(t.dqm, 15, {{"KVM01", "다라"}, {"KVM12", "010-3333-4444"}});
    addDay(t.kvms, 7, "1970.12.20", "음", "생일", "Y", "본인", "2015.05.10");
    addDay(t.kvms, 7, "1990.07.15", "양", "결혼", "Y", "", "2015.05.20");
    addDay(t.kvms, 15, "2019.03.02", "양", "개업", "N", "가게", "2015.06.10");
    addDay(t.kvms, 99, "1985.01.01", "양", "생일", "Y", "가게", "2015.05.25");  // owner gone
  }
  void TearDown() override {
    xSetClock({});
    // The registered senders capture a test's local variables by reference, so they must be gone
    // before the next test.
    xRegisterSMSSender({});
  }
  QMap<QString, QStringList> rows(const QStringList& fields) {
    QMap<QString, QStringList> out;
    xDataSet k;
    OpenKVMS(xServerPath(), k, false);
    // Results are keyed by the KVMS02 date, which differs in the four fixture rows; rows sharing a
    // date would replace one another. The raw field keeps its blanks, which matters for ages such
    // as " 35".
    for (k.table().goTop(); !k.table().eof(); k.table().skip(1)) {
      QStringList v;
      for (const QString& f : fields)
        v << QString::fromStdString(k.table().rawField(k.table().fieldIndex(f.toStdString())));
      out.insert(k.fieldText("KVMS02"), v);
    }
    return out;
  }

  ctest::Tables t;
  ftest::RecordingMessages messages;
};

}  // namespace

TEST_F(DMMakeTest, ThisYearPassDatesAgesAndCopies) {
  // The pass looks each owner up in this table by number, so the number order is chosen first.
  t.dqm.setOrderByName("KVM05");
  // The count is 4, so the row whose owner is gone is passed over like the rest and not skipped.
  EXPECT_EQ(xThisYearPass(t.kvms, 2024, [&](const QString& n) { return FillDMRecord(t.dqm, n); }), 4);
  // The checks below go by position in this list: 0 and 1 are the solar and lunar dates, 2 the
  // age, 3 the name, 5 and 6 the two flags copied from the customer.
  const QMap<QString, QStringList> r = rows({"KVDM05", "KVDM06", "KVDM04", "KVMS06", "KVDM11", "KVDM39", "KVDM49"});
  auto cut = [](QStringList v) {
    for (QString& s : v) s = xFromCP949(s.toLatin1()).trimmed();
    return v;
  };
  // This year's lunar 12.20 falls on 2025.01.19, so last year's is used.
  EXPECT_EQ(r["1970.12.20"].mid(0, 2), (QStringList{"2024.01.30", "2023.12.20"}));
  // The age counts the birth year as one: 2024 - 1990 + 1 = 35, padded to three characters.
  EXPECT_EQ(r["1990.07.15"].mid(0, 3), (QStringList{"2024.07.15", "2024.06.10", " 35"}));
  EXPECT_EQ(r["2019.03.02"].mid(0, 2), (QStringList{"2019.03.02", "2019.01.26"})) << "a one-time date keeps its year";
  EXPECT_EQ(r["1985.01.01"].mid(5, 2), (QStringList{"0", "0"})) << "an owner that is gone";
  EXPECT_EQ(r["1985.01.01"][3].trimmed(), "");
  EXPECT_EQ(r["1970.12.20"][5], "1");
  // A birth year of 1980 gives " 36" in 2015.
  EXPECT_EQ(xAnniversaryAge("1980.01.01", 2015), " 36");
  (void)cut;
}

TEST_F(DMMakeTest, RangesNarrowAndF11BringsEveryRowBack) {
  TFormDMMake f;
  f.show();
  EXPECT_EQ(f.LabelCount->text(), "4");
  TDMRange may{"2015.05.01", "2015.05.31", "", ""};
  f.ApplyRange(may);
  // The May dates are 05.10, 05.20 and 05.25; the fourth row lies on 06.10.
  EXPECT_EQ(f.LabelCount->text(), "3");
  EXPECT_EQ(f.LabelTitle->text(), "2015.05.01~2015.05.31");
  TDMRange june{"2015.06.01", "2015.06.30", "", ""};
  f.ApplyRange(june);
  // One row does lie in June, but the May range is still in force, and no row satisfies both.
  EXPECT_EQ(f.LabelCount->text(), "0") << "a second range narrows the first";
  const QString before = f.mark();
  QTest::keyClick(f.Grid, Qt::Key_F11);
  EXPECT_EQ(f.LabelCount->text(), "4");
  // A row counts as marked when its KVDM99 equals the list's current mark. Taking a fresh mark
  // thus clears the old marks without rewriting a row.
  EXPECT_NE(f.mark(), before);
  int carrying = 0;
  for (f.rows().table().goTop(); !f.rows().table().eof(); f.rows().table().skip(1))
    if (f.rows().fieldText("KVDM99") == f.mark()) ++carrying;
  EXPECT_EQ(carrying, 0) << "a new mark that no row carries";
  // The description contains quotes and filter operators. It has to be matched as plain text;
  // pasted into a filter expression it would make the condition true for the whole table.
  TDMRange injected{"2015.01.01", "2015.12.31", "생일\" .or. .T. .or. \"", ""};
  f.ApplyRange(injected);
  EXPECT_EQ(f.LabelCount->text(), "0") << "the description narrows to nothing";
  QTest::keyClick(f.Grid, Qt::Key_F11);
  f.ApplyRange({"2015.01.01", "2015.12.31", "생일", ""});
  // "생일" belongs to the rows of 05.10 and 05.25. F11 had to come first, since ranges narrow one
  // another.
  EXPECT_EQ(f.LabelCount->text(), "2");
  EXPECT_EQ(f.LabelTitle->text(), "2015.01.01~2015.12.31 / 생일");
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&f));
  EXPECT_TRUE(f.grab().save(QString::fromStdString(odtest::artefactDir()) + "/anniversary-list-range.png"));
  f.close();
}

TEST_F(DMMakeTest, SearchKindsAndTheBlankText) {
  xDataSet k;
  OpenKVMS(xServerPath(), k, false);
  int count = 0;
  uint32_t rec = 0;
  // The typed "15" finds the number in its stored form. An empty result text means success;
  // otherwise the text is the message for the user.
  EXPECT_EQ(xDMSeek(k, 0, "15", count, rec), "");
  ASSERT_NE(rec, 0u);
  k.table().goTo(rec);
  EXPECT_EQ(k.fieldText("KVMS00"), no(15));
  EXPECT_EQ(xDMSeek(k, 2, "본인", count, rec), "");
  EXPECT_EQ(count, 1);
  k.table().goTo(rec);
  EXPECT_EQ(k.fieldText("KVMS02"), "1970.12.20");
  EXPECT_EQ(xDMSeek(k, 2, "가게", count, rec), "");
  EXPECT_EQ(count, 2);
  // The record number is given when exactly one row matches. With two hits it is 0, so a caller
  // must test it before going to a record.
  EXPECT_EQ(rec, 0u) << "several rows: the user picks";
  EXPECT_EQ(xDMSeek(k, 1, "  ", count, rec), "찾을 자료가 공백입니다. 찾을 자료를 다시 입력하세요");
  EXPECT_EQ(rec, 0u);
  // Kind 3 searches the KVDM05 date, which one row holds.
  EXPECT_EQ(xDMSeek(k, 3, "2015.06.10", count, rec), "");
  EXPECT_EQ(count, 1);
  EXPECT_EQ(xDMSeek(k, 0, "16", count, rec), "해당자료가 없습니다. 찾을 자료를 다시 입력하세요");

  // The dialog: a blank text shows its message and nothing else happens.
  TFormDMSeek d;
  d.show();
  d.Items[2]->click();
  d.EditSeek->setText("가게");
  QTest::keyClick(d.EditSeek, Qt::Key_Return);
  EXPECT_EQ(d.LabelResult->text(), "해당자료가 2개 존재합니다.");
  d.EditSeek->setText(" ");
  QTest::keyClick(d.EditSeek, Qt::Key_Return);
  EXPECT_EQ(messages.messages.last(), "찾을 자료가 공백입니다. 찾을 자료를 다시 입력하세요");
  EXPECT_TRUE(d.isVisible());
  d.done(QDialog::Rejected);
  // The chosen kind is remembered although the dialog was rejected.
  EXPECT_EQ(xReadFound("DMMakeSeek"), 2);
}

TEST_F(DMMakeTest, BlankNumberDisablesTheCustomerButton) {
  // KVMS00 is not given and stays blank, which makes this a row without a usable customer number.
  ftest::appendRow(t.kvms, {{"KVMS01", "M" + no(0)}, {"KVMS02", "2000.01.01"}, {"KVMS04", "빈번호"}});
  TFormDMMake f;
  // A handler is present for both checks, so the row's number alone decides whether the button is
  // enabled.
  f.ShowGuest = [](QObject*, const QString&, const QString&, const QString&, const QString&, const QString&) {
    return true;
  };
  f.show();
  // Order 0 is the physical order, where the row just appended is the last one. The ASSERT below
  // confirms the position before the button is judged.
  f.rows().setOrder(0);
  f.rows().table().goBottom();
  f.Grid->refresh();
  ASSERT_EQ(f.rows().fieldText("KVMS04"), "빈번호");
  EXPECT_FALSE(f.BitBtnInfo->isEnabled());
  f.rows().table().goTop();
  f.Grid->refresh();
  EXPECT_TRUE(f.BitBtnInfo->isEnabled());
  f.close();
}

TEST_F(DMMakeTest, GroupSmsSeesTheShownOrTheMarkedRowsAndExportTitles) {
  QStringList seen;
  int gateway = 0;
  xRegisterSMSSender(
      [&](TxSMS& r, QWidget*) {
        seen.clear();
        EXPECT_EQ(r.Mode, "A");
        // Walks the table exactly as a sender would receive it, so seen holds the rows the filter
        // lets through at that moment.
        for (r.Table->table().goTop(); !r.Table->table().eof(); r.Table->table().skip(1))
          seen << r.Table->fieldText("KVMS02");
        return true;
      },
      [&](QWidget*) { ++gateway; });
  TFormDMMake f;
  f.show();
  f.ApplyRange({"2015.05.01", "2015.05.31", "", ""});
  f.BitBtnSMSAll->click();
  EXPECT_EQ(seen.size(), 3) << "no marks: every row shown";
  EXPECT_EQ(gateway, 1);
  f.rows().setOrderByName("KVMS02");
  f.rows().table().goTop();
  f.Grid->refresh();
  // Space marks the current row, the first by date. With one mark set, the hand-off shrinks from
  // three rows to that one.
  QTest::keyClick(f.Grid, Qt::Key_Space);
  f.BitBtnSMSAll->click();
  EXPECT_EQ(seen.size(), 1);
  // The narrowing to marked rows lasts for the hand-off; afterwards the May range with its three
  // rows is in force again.
  EXPECT_EQ(f.LabelCount->text(), "3") << "the range is back afterwards";

  const QString out = xServerPath() + "/dm.xls";
  ftest::ModalPoller<TFormDBF2Excel> excel([&](TFormDBF2Excel& d) {
    // The file name is set before Save, so the export lands in the test's own folder.
    d.OutputFile = out;
    d.Save();
    d.done(QDialog::Accepted);
  });
  // Refuses the offer to open the exported file.
  messages.answer = false;
  f.ExportExcel();
  TxXlsReader reader;
  TxXlsRows rows;
  ASSERT_TRUE(reader.Read(out, rows)) << reader.Error().toStdString();
  ASSERT_GE(rows.size(), 1);
  EXPECT_EQ(rows[0].size(), 21);
  EXPECT_EQ(rows[0].value(0), "고객번호");
  EXPECT_EQ(rows[0].value(2), "性");
  EXPECT_EQ(rows[0].value(20), "자택주소(2)");
  f.close();
}

namespace {

void copyDayTemplates() {
  QDir().mkpath(xServerPath() + "/sys");
  for (const char* name : {"kvprt#04.txt", "kvprt#05.txt"}) {
    // QFile::copy does not overwrite an existing file, so an old copy is removed first.
    QFile::remove(xServerPath() + "/sys/" + name);
    ASSERT_TRUE(QFile::copy(QString(CUSTOMERS_TEMPLATES) + "/" + name, xServerPath() + "/sys/" + name));
  }
}

// Runs one layout over the rows with an address, text mode; the output.
QByteArray printDays(bool layout1, bool noLine) {
  xDataSet k;
  OpenKVMS(xServerPath(), k, false);
  k.setOrderByName("KVMS02");
  // The three rows differ in KVDM39, which selects the address to print: "1" here, then "2" and
  // "3". This one also has blanks at the joint of its two address parts.
  ftest::appendRow(k, {{"KVMS01", "M" + no(31)},
                       {"KVMS02", "1981.02.03"},
                       {"KVMS03", "양"},
                       {"KVMS04", "생일"},
                       {"KVMS06", "일터"},
                       {"KVDM02", "남"},
                       {"KVDM04", " 44"},
                       {"KVDM05", "2024.02.03"},
                       {"KVDM06", "2023.12.24"},
                       {"KVDM39", "1"},
                       {"KVDM22", "서울 중구 "},
                       {"KVDM23", " 세종대로 1"},
                       {"KVDM32", "집주소"},
                       {"KVDM11", "010-1234-5678"},
                       {"KVDM12", "VIP"}});
  ftest::appendRow(k, {{"KVMS01", "M" + no(32)},
                       {"KVMS02", "1982.02.03"},
                       {"KVMS03", "음"},
                       {"KVMS04", "회갑"},
                       {"KVMS06", "집둘"},
                       {"KVDM39", "2"},
                       {"KVDM22", "직장"},
                       {"KVDM32", "부산 해운대구"},
                       {"KVDM33", "우동 1"},
                       {"KVDM08", "051-111-2222"}});
  ftest::appendRow(k, {{"KVMS01", "M" + no(33)},
                       {"KVMS02", "1983.02.03"},
                       {"KVMS03", "양"},
                       {"KVMS04", "결혼"},
                       {"KVMS06", "모두셋"},
                       {"KVDM39", "3"},
                       {"KVDM22", "직장"},
                       {"KVDM32", "대구 중구"}});
  // Keeps the fixture rows out of the report. The dates compare as text: "1981.02.03" is not below
  // "1981", "1983.02.03" is below "1984", and "1985.01.01" falls outside.
  xSetFilter(k, "KVMS02 >= \"1981\" .and. KVMS02 < \"1984\"");
  k.table().goTop();
  const QString out = xServerPath() + (layout1 ? "/d04.txt" : "/d05.txt");
  // Removes the output of an earlier run, so an old file cannot pass for this report.
  QFile::remove(out);
  TxPageSetupChoice c;
  c.mode = "TXT";
  c.textFile = out;
  // Queues the answer for the page setup, which sends the report to the text file without opening
  // a dialog.
  xPushPageSetupChoice(c);
  TDMMakePSet s;
  s.RFORM = layout1 ? "1" : "0";
  bool ran = false;
  if (layout1) {
    TKVPrt04 p;
    p.Table = &k;
    p.NoLine = noLine;
    ran = p.Execute(s.ReportTitle("2024.02.01~2024.02.29"));
  } else {
    TKVPrt05 p;
    p.Table = &k;
    p.NoLine = noLine;
    ran = p.Execute(s.ReportTitle("2024.02.01~2024.02.29"));
  }
  EXPECT_TRUE(ran);
  return ftest::readFile(out);
}

void compareGolden(const QByteArray& got, const char* name) {
  const QByteArray want = ftest::readFile(QString(CUSTOMERS_FIXTURES) + "/" + name);
  // On a mismatch the actual bytes are kept under the golden file's name for a side-by-side look.
  // The comparison itself uses decoded text so that a failure prints readable Korean.
  if (got != want) ftest::writeFile(QString::fromStdString(odtest::artefactDir()) + "/" + name, got);
  EXPECT_EQ(xFromCP949(got), xFromCP949(want)) << name;
}

}  // namespace

TEST_F(DMMakeTest, ReportTitlesAndLayoutChoice) {
  TDMMakePSet s = TDMMakePSet::Load("기념일현황");
  EXPECT_EQ(s.FormName(), "KVPRT#05") << "RFORM \"0\" selects layout 2";
  EXPECT_EQ(s.ReportTitle("마우스 우측버튼을 클릭하면 숨어있는 기능이 보입니다"),
            "기념일현황 ( 마우스 우측버튼을 클릭하면 숨어있는 기능이 보입니다 )");
  s.RNOSCOPE = true;
  // Without the scope the parentheses go, but the blank after the name stays in the title.
  EXPECT_EQ(s.ReportTitle("2024.01.01~2024.01.31"), "기념일현황 ");
  s.RTITLEOK = true;
  s.RTITLE = "생일명단";
  // The user's own title replaces the report name. The scope is still switched off from above, so
  // "x" does not appear.
  EXPECT_EQ(s.ReportTitle("x"), "생일명단 ");
  s.RFORM = "1";
  EXPECT_EQ(s.FormName(), "KVPRT#04");
}

// KVDM39 "1" prints the work address, "2" and "3" the home address; no
// boundary line before the first entry of a page.
TEST_F(DMMakeTest, LayoutOneMatchesItsGoldenFile) {
  copyDayTemplates();
  compareGolden(printDays(true, false), "kvprt04-golden.txt");
}

TEST_F(DMMakeTest, LayoutTwoWithoutBoundaryLinesMatchesItsGoldenFile) {
  copyDayTemplates();
  compareGolden(printDays(false, true), "kvprt05-noline-golden.txt");
}

TEST_F(DMMakeTest, CancelledReportSettingsWriteAndPrintNothing) {
  copyDayTemplates();
  TFormDMMake f;
  f.show();
  TxPageSetupChoice c;
  c.mode = "TXT";
  c.textFile = xServerPath() + "/never.txt";
  // This choice would be used up if printing got as far as the page setup. One choice left at the
  // end shows that it did not.
  xPushPageSetupChoice(c);
  ftest::whenModal<TFormDMMakePSet>([](TFormDMMakePSet* d) { QTest::keyClick(d, Qt::Key_Escape); });
  QTest::keyClick(f.Grid, Qt::Key_F9);
  EXPECT_FALSE(QFile::exists(TDMMakePSet::iniPath()));
  EXPECT_FALSE(QFile::exists(c.textFile));
  EXPECT_EQ(xPageSetupChoicesLeft(), 1);
  // The unused choice is dropped so that it cannot answer a later test's page setup.
  xClearPageSetupChoices();
  f.close();
}
