// The consultation log's screen driven by keys (caller hand-off, save,
// clock pause, the multi-condition dialog), its Excel round trip and its
// two prints: the list report against a golden file and as PDF, the
// receipt's bytes on a file port.
#include <QButtonGroup>
#include <QCheckBox>
#include <QDir>
#include <QGroupBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>
#include <QTest>
#include <sys/wait.h>
#include <unistd.h>

#include "CorporateTestSupport.h"
#include "testsupport/TestHome.h"
#include "excel/uDBF2Excel.h"
#include "excel/uExcel2DBF.h"
#include "excel/xXlsReader.h"
#include "print/xPageSetupSeam.h"
#include "print/xPrintForm.h"
#include "print/xPrtOn.h"
#include "tables/uLibDQ.h"
#include "settings/xIniFile.h"
#include "settings/xPorts.h"
#include "text/xClock.h"
#include "text/xCodePage.h"
#include "front/uKVFront.h"
#include "front/uKVFrontDialogs.h"
#include "front/uKVFrontImport.h"
#include "front/uKVPrt3F.h"
#include "front/uKVPrt3L.h"
#include "widgets/xEdit.h"
#include "testsupport/RequiredTools.h"
#include "testsupport/TestPaths.h"

namespace {

// Both fixtures here work on a KVFRONT.DBF in the server folder and with an empty printer list. A
// table that is already there is kept with its rows, so a case that needs an empty one has to
// delete the files and run SetUp again, as the last test does.
class FrontScreenTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const QString path = xServerPath() + "/KVFRONT.DBF";
    if (!QFileInfo::exists(path)) {
      xDataSet ds;
      xCreateTable(ds, path, "KVFRONT");
    }
    // The seam is handed the address of a fixture member, so TearDown has to set it back to
    // nullptr before the fixture is destroyed.
    xSetInstalledPrintersForTest(&none);
  }
  void TearDown() override {
    xSetInstalledPrintersForTest(nullptr);
    // A choice that was pushed but not used up by a print would otherwise be waiting for the next
    // test's print.
    xClearPageSetupChoices();
  }
  // Saves one new entry through xSaveFrontEntry with a handle of its own, so an open form meets
  // the row through the file and not through its own data set. The time is fixed at 10:00, which
  // the conflict messages further down quote. The extra fields are set last and can therefore
  // replace the date, time or consultant.
  void add(const QString& date, const QString& who, const QString& memo = QString(), ftest::FieldTexts more = {}) {
    xDataSet ds;
    OpenKVFRONT(xServerPath(), ds, false);
    FrontEntry e;
    e.set("KVFRONT01", date);
    e.set("KVFRONT02", "10:00");
    e.set("KVFRONT03", who);
    for (const auto& f : more) e.set(f.first, f.second);
    e.memo = memo;
    QString refusal;
    ASSERT_TRUE(xSaveFrontEntry(ds, e, true, refusal));
  }
  void useTemplate(const QString& name) {
    const QString target = xPrintFormPath(name);
    QDir().mkpath(QFileInfo(target).path());
    // QFile::copy refuses to overwrite, so a template left from an earlier run has to go first.
    QFile::remove(target);
    ASSERT_TRUE(QFile::copy(QString(CORPORATE_TEMPLATES) + "/" + name, target));
  }
  QString artefacts() {
    const QString dir = QString::fromStdString(odtest::artefactDir());
    QDir().mkpath(dir);
    return dir;
  }
  QStringList none;
  ftest::RecordingMessages messages;
};

// Runs two entries through one form: the first takes the caller's data handed over before F2, the
// second shows that this data was used up while the consultant's name stays.
TEST_F(FrontScreenTest, CallerEntrySaveAndTheNextEntry) {
  xFixedClock clock(QDateTime(QDate(2025, 4, 1), QTime(10, 30)));
  add("2025.03.01", "이전");
  TFormKVFront f;
  f.show();
  ASSERT_TRUE(f.front().active());
  EXPECT_EQ(f.stateCaption(), "자료조회");
  EXPECT_EQ(f.LabelGuest->text(), " 고객정보") << "no search routine installed";
  // The caller data must be set before F2, because the new entry picks it up when it opens.
  f.SetFrontCallerData(corptest::no(7), "가나상사", "0101234567");
  QTest::keyClick(&f, Qt::Key_F2);
  EXPECT_EQ(f.stateCaption(), "신규입력");
  EXPECT_FALSE(f.TimerFront->isActive()) << "the timer is off while editing";
  EXPECT_EQ(f.edit(12)->text(), "0101234567");
  EXPECT_EQ(f.edit(10)->text(), corptest::no(7));
  // The row added above has the consultant 이전, yet the field shows the placeholder: the proposed
  // name does not come from the table.
  EXPECT_EQ(f.edit(3)->text(), "_") << "no consultant saved yet";
  f.edit(3)->setText("김상담");
  f.edit(6)->setText("배송 문의");
  f.Memo88->setPlainText("오후 배송 요청\n재확인 필요");
  f.CheckBox77->setChecked(true);
  f.grab().save(artefacts() + "/front-new-entry.png");
  QTest::keyClick(&f, Qt::Key_F12);
  EXPECT_EQ(f.stateCaption(), "자료조회");
  EXPECT_TRUE(f.TimerFront->isActive());
  EXPECT_EQ(f.front().table().recCount(), 2u);
  // Record 1 is the row from add(), so the entry just saved is physical record 2 whatever the sort
  // order.
  f.front().table().goTo(2);
  EXPECT_EQ(f.front().fieldText("KVFRONT06"), "배송 문의");
  EXPECT_EQ(f.front().fieldText("KVFRONT77"), "완료");
  // This field is built at save time from customer name, subject and mobile number: the blank
  // inside 배송 문의 is dropped and a comma precedes the number.
  EXPECT_EQ(f.front().fieldText("KVFRONT65"), "가나상사배송문의,0101234567");
  // The editor's bare line feed comes back from the memo as CR LF.
  EXPECT_EQ(xFrontMemo(f.front()), "오후 배송 요청\r\n재확인 필요");
  // The next entry is a walk-in's: no caller data, the last consultant.
  QTest::keyClick(&f, Qt::Key_F2);
  EXPECT_EQ(f.edit(5)->text(), "");
  // Without a caller the mobile field starts with the prefix 01 rather than empty, while name and
  // customer number are blank.
  EXPECT_EQ(f.edit(12)->text(), "01");
  EXPECT_EQ(f.edit(10)->text(), "");
  EXPECT_EQ(f.edit(3)->text(), "김상담");
  QTest::keyClick(&f, Qt::Key_Escape);
  EXPECT_EQ(f.stateCaption(), "자료조회");
  EXPECT_EQ(f.front().table().recCount(), 2u) << "cancel writes nothing";
  f.close();
  // The settings are read back after the form has closed; a check placed before close() could miss
  // what is written on closing.
  EXPECT_EQ(xReadString("KVFrontx2", "Name", ""), "김상담");
  EXPECT_EQ(xReadString("KVFrontx2", "FRONT77", ""), "ALL");
  EXPECT_EQ(xIniRead(xLogFile("KVFRONT.INI"), "KVFRONT", "WIDTH", ""), QString::number(f.width()));
}

// The timer handler is called directly, so the test does not depend on real time passing. With the
// clock paused the tick leaves the cursor on A; after the second click the same tick finds the
// third row and moves to it.
TEST_F(FrontScreenTest, ThePausedClockHoldsTheListUntilItResumes) {
  add("2024.01.01", "A");
  add("2024.01.02", "B");
  TFormKVFront f;
  f.show();
  f.front().table().goTop();
  f.ClockClick();
  ASSERT_TRUE(f.clockPaused());
  {
    // The block ends this second handle's life before the tick, as if the other PC had saved and
    // gone.
    xDataSet other;  // another PC's handle
    OpenKVFRONT(xServerPath(), other, false);
    FrontEntry e;
    e.set("KVFRONT01", "2024.01.03");
    e.set("KVFRONT03", "C");
    QString refusal;
    ASSERT_TRUE(xSaveFrontEntry(other, e, true, refusal));
  }
  f.TimerFrontTimer();
  EXPECT_EQ(f.front().fieldText("KVFRONT03"), "A");
  f.ClockClick();
  f.TimerFrontTimer();
  EXPECT_EQ(f.front().fieldText("KVFRONT03"), "C");
  EXPECT_EQ(f.log().knownCount(), 3u);
  f.close();
}

// Opens the same dialog twice. The first run ticks a condition and cancels, which still stores the
// input in the ini file; the second finds the tick restored and only has to confirm with F12.
TEST_F(FrontScreenTest, MultiConditionDialogWritesItsKeysOnCancelAndSelectsOnOk) {
  add("2024.01.01", "김철수");
  add("2024.01.02", "이영희");
  add("2024.01.03", "김나라");
  TFormKVFront f;
  f.show();
  // The poller must exist before F11 is sent: the dialog is modal, so keyClick does not return
  // until the callback has closed it.
  ftest::ModalPoller<TFormKVFrontScope> cancel([this](TFormKVFrontScope& d) {
    // Index 1 of Checks and From belongs to KVFRONT03, the consultant, as the keys CF03 and FF03
    // below show.
    d.Checks[1]->setChecked(true);
    d.From[1]->setText("김");
    d.grab().save(artefacts() + "/front-scope.png");
    d.BitBtnCancel->click();
  });
  QTest::keyClick(&f, Qt::Key_F11);
  ASSERT_EQ(cancel.seen, 1);
  EXPECT_EQ(xIniRead(TFrontScope::iniPath(), "KVFront", "CF03", ""), "Y");
  EXPECT_EQ(xIniRead(TFrontScope::iniPath(), "KVFront", "FF03", ""), "김");
  EXPECT_EQ(xbase::visibleCount(f.front().table()), 3u) << "cancel selects nothing";
  ftest::ModalPoller<TFormKVFrontScope> ok([](TFormKVFrontScope& d) {
    EXPECT_TRUE(d.Checks[1]->isChecked());
    QTest::keyClick(&d, Qt::Key_F12);
  });
  QTest::keyClick(&f, Qt::Key_F11);
  ASSERT_EQ(ok.seen, 1);
  // The value 김 selects by the start of the name: 김철수 and 김나라 stay, 이영희 drops out, hence 2 of 3 in
  // the message.
  EXPECT_EQ(ftest::columnOf(f.front(), "KVFRONT03"), (QStringList{"김철수", "김나라"}));
  ASSERT_FALSE(messages.messages.isEmpty());
  EXPECT_EQ(messages.messages.last(), "전체 3개중에\r\r2개의 자료가 선택되었습니다.\r");
  EXPECT_EQ(f.LabelPosition->text(), "2");
  f.close();
}

TEST_F(FrontScreenTest, SortDialogChoosesByTheDigitsOfItsFiveItemsOnly) {
  add("2024.01.02", "나");
  add("2024.01.01", "다");
  add("2024.01.03", "가");
  TFormKVFront f;
  f.show();
  ASSERT_EQ(f.front().order(), 1);
  // The openings run in sequence on one form, and each starts with the order the one before left
  // behind, so the rows cannot be rearranged freely. The checked item counts from 0 and the order
  // from 1: item 1 checked means order 2.
  struct Opening {
    const char* what;
    int checked;        // the item checked at show
    const char* stays;  // keys that leave the dialog open and the order alone
    Qt::Key key;        // then the key that closes it
    int order;
    QStringList consultants;
  } openings[] = {
      {"2 chooses", 0, "", Qt::Key_2, 2, {"가", "나", "다"}},
      {"past the last and letters stay", 1, "69A:e", Qt::Key_Return, 2, {"가", "나", "다"}},
      {"Esc keeps the order", 1, "", Qt::Key_Escape, 2, {"가", "나", "다"}},
      {"1 chooses", 1, "0", Qt::Key_1, 1, {"다", "나", "가"}},
  };
  for (const Opening& o : openings) {
    SCOPED_TRACE(o.what);
    ftest::ModalPoller<TFormKVFrontSort> sort([&](TFormKVFrontSort& d) {
      EXPECT_EQ(d.windowTitle(), " 정렬순서");
      EXPECT_EQ(d.Items->checkedId(), o.checked);
      // Characters without an item are sent one at a time: 0, 6 and 9 lie outside the five items,
      // and the colon is the character right after 9. After each, the dialog must still be open
      // with the order unchanged.
      for (const char* k = o.stays; *k; ++k) {
        QTest::keyClick(&d, *k);
        EXPECT_TRUE(d.isVisible()) << *k;
        EXPECT_EQ(f.front().order(), o.checked + 1) << *k;
      }
      QTest::keyClick(&d, o.key);
      EXPECT_FALSE(d.isVisible());
    });
    QTest::keyClick(&f, Qt::Key_F6);
    ASSERT_EQ(sort.seen, 1);
    EXPECT_EQ(f.front().order(), o.order);
    // Order 1 sorts by date (다, 나, 가) and order 2 by consultant (가, 나, 다), so the column shows
    // which one is really in force.
    EXPECT_EQ(ftest::columnOf(f.front(), "KVFRONT03"), o.consultants);
  }
  f.close();
}

// Exports two entries, reads the workbook back and feeds its rows to the importer on the same
// table, where both must be recognised as present.
TEST_F(FrontScreenTest, ExportReadsBackWithTheEighteenTitlesAndReimportsAsDuplicates) {
  add("2024.01.01", "김", "첫줄\r\n둘째줄", {{"KVFRONT04", "가나상사"}, {"KVFRONT12", "010-1234-5678"}});
  add("2024.01.02", "이", "", {{"KVFRONT04", "다라"}});
  TFormKVFront f;
  f.show();
  const QString path = QString::fromStdString(odtest::home()) + "/front.xls";
  ftest::ModalPoller<TFormDBF2Excel> excel([&](TFormDBF2Excel& x) {
    x.OutputFile = path;
    x.Save();
    x.done(QDialog::Accepted);
  });
  // Stands in for opening the finished workbook, so that no spreadsheet program starts; the empty
  // function afterwards takes the replacement away.
  xSetExcelFileOpener([](const QString&) { return true; });
  f.ExportExcel();
  xSetExcelFileOpener({});
  ASSERT_EQ(excel.seen, 1);
  TxXlsReader reader;
  TxXlsRows rows;
  ASSERT_TRUE(reader.Read(path, rows)) << reader.Error().toStdString();
  ASSERT_EQ(rows.size(), 3);
  EXPECT_EQ(rows[0], (QStringList{"상담일자", "상담시간", "상 담 자", "고객번호", "고객정보", "전화번호", "휴 대 폰",
                                  "상담제목", "기타사항1", "기타사항2", "기타사항3", "기타사항4", "기타사항5",
                                  "처리일자", "처리시간", "처 리 자", "구분", "상담내용"}));
  EXPECT_EQ(rows[1].value(4), "가나상사");
  TKVFrontImport imp;
  imp.Table = &f.front();
  // Row 0 holds the titles, so the import starts at 1. The table still contains the exported
  // entries, and the answer for each row is D.
  for (int r = 1; r < rows.size(); ++r) EXPECT_EQ(imp.ImportFrontRow("skip", rows[r]), "D") << r;
  f.close();
}

// ---- prints ------------------------------------------------------------------------------

class FrontPrintTest : public FrontScreenTest {
 protected:
  // Prints the table to a text file and returns it decoded from CP949. The page setup choice is
  // queued before Execute, which takes it in place of a dialog. Order 1 with goTop makes the
  // report start at the earliest date.
  QString printText(const QString& rform) {
    xDataSet ds;
    OpenKVFRONT(xServerPath(), ds, false);
    ds.setOrder(1);
    ds.table().goTop();
    TxPageSetupChoice c;
    c.mode = "TXT";
    c.range = "처음부터";
    c.textFile = QString::fromStdString(odtest::home()) + "/front.txt";
    xPushPageSetupChoice(c);
    TKVPrt3F p;
    p.Table = &ds;
    p.RForm = rform;
    // Knows customer 7 alone. For other numbers it returns false and leaves both address strings
    // untouched.
    p.AddressLookup = [](const QString& no, QString& a1, QString& a2) {
      if (no.trimmed() != "7") return false;
      a1 = "서울 중구";
      a2 = "세종대로 1";
      return true;
    };
    EXPECT_TRUE(p.Execute("상담관리대장"));
    return xFromCP949(ftest::readFile(c.textFile));
  }
};

TEST_F(FrontPrintTest, ListReportLayoutOneMatchesTheGoldenFile) {
  // The report is compared byte for byte, so whatever it prints from the clock has to be the same
  // on each run.
  xFixedClock clock(QDateTime(QDate(2025, 4, 1), QTime(9, 0)));
  useTemplate("KVPRT#F1.txt");
  QStringList nine;
  for (int i = 1; i <= 9; ++i) nine << QStringLiteral("메모 %1번째 줄").arg(i);
  // In CP949 a Hangul syllable takes two bytes: 66 + 2 + 2 = 70. A cut at 67 would keep half of 가,
  // so the line has to end after the 66 x.
  const QString long70 = QString(66, 'x') + "가나";  // 70 bytes; byte 67 starts 가
  add("2025.03.01", "김상담", nine.join("\r\n"),
      {{"KVFRONT04", "가나상사"},
       {"KVFRONT10", corptest::no(7)},
       {"KVFRONT05", "02-123-4567"},
       {"KVFRONT06", "배송 문의"},
       {"KVFRONT07", "2025.03.02"},
       {"KVFRONT09", "처리자"}});
  add("2025.03.05", "이상담", long70 + "\r\n짧은 줄", {{"KVFRONT04", "다라물산"}});
  const QString text = printText("1");
  // Written before the comparison, so the actual output is at hand when the golden check fails.
  ftest::writeFile(artefacts() + "/front-report.txt", xToCP949(text));
  const QByteArray golden = ftest::readFile(QString(CORPORATE_GOLDEN) + "/front-report.txt");
  ASSERT_FALSE(golden.isEmpty());
  EXPECT_EQ(xToCP949(text), golden);
  const QStringList lines = text.split("\r\n");
  // Line 17 four more times for memo lines 6-9.
  for (int i = 6; i <= 9; ++i) EXPECT_TRUE(text.contains(QStringLiteral("메모 %1번째 줄").arg(i))) << i;
  EXPECT_EQ(text.count("메모 6번째 줄"), 2) << "the block's line 17, then once more";
  EXPECT_TRUE(text.contains(QString(66, 'x') + "\r\n")) << "cut at 67 bytes without the split 가";
  // The first row belongs to customer 7, whom the look-up does know, so the missing address is due
  // to the layout and not to a failed search.
  EXPECT_TRUE(text.contains("서울 중구") == false) << "layout 1 has no address";
}

// The two rows differ in whether the look-up succeeds: customer 7 gets both address lines,
// customer 9 prints without them, and the count of 1 shows that the first address is not carried
// over to the second.
TEST_F(FrontPrintTest, ListReportLayoutTwoTakesTheAddressLookUp) {
  xFixedClock clock(QDateTime(QDate(2025, 4, 1), QTime(9, 0)));
  useTemplate("KVPRT#F2.txt");
  add("2025.03.01", "김상담", "", {{"KVFRONT04", "가나상사"}, {"KVFRONT10", corptest::no(7)}});
  add("2025.03.02", "이상담", "", {{"KVFRONT04", "모르는 고객"}, {"KVFRONT10", corptest::no(9)}});
  const QString text = printText("2");
  EXPECT_TRUE(text.contains("서울 중구"));
  EXPECT_TRUE(text.contains("세종대로 1"));
  EXPECT_EQ(text.count("서울 중구"), 1) << "customer 9 has no address";
}

// Exercises the look-up object itself in place of the stub in printText. The plain number 7 has to
// find the stored, formatted one, KVM32 and KVM33 come back without outer blanks, and a miss
// empties what the earlier hit had filled in.
TEST_F(FrontPrintTest, DefaultAddressLookUpReadsTheCustomerMaster) {
  const QString path = xServerPath() + "/DQM.DBF";
  {
    xDataSet ds;
    xCreateTable(ds, path, "DQM");
  }
  xDataSet dqm;
  OpenDQMTable(xServerPath(), dqm, false);
  ftest::appendRow(dqm, {{"KVM05", corptest::no(7)}, {"KVM32", " 부산 진구 "}, {"KVM33", "중앙대로 7 "}});
  TFrontGuestAddress look;
  QString a1, a2;
  EXPECT_TRUE(look("7", a1, a2));
  EXPECT_EQ(a1, "부산 진구");
  EXPECT_EQ(a2, "중앙대로 7");
  EXPECT_FALSE(look("8", a1, a2));
  EXPECT_EQ(a1, "");
  EXPECT_FALSE(look("   ", a1, a2));
}

// Prints to PDF and extracts the text with an outside tool, so the test is skipped where that tool
// is not installed. The words are searched one by one because the spacing of extracted text is no
// fixed quantity.
TEST_F(FrontPrintTest, PdfReadBackShowsTheLines) {
  const QString pdftotext = QStandardPaths::findExecutable("pdftotext");
  if (pdftotext.isEmpty()) OD_SKIP_WITHOUT_TOOL("pdftotext (poppler-utils) is not installed");
  useTemplate("KVPRT#F1.txt");
  add("2025.03.01", "김상담", "배송 시간 확인", {{"KVFRONT04", "가나상사"}});
  xDataSet ds;
  OpenKVFRONT(xServerPath(), ds, false);
  ds.setOrder(1);
  ds.table().goTop();
  TxPageSetupChoice c;
  c.mode = "PRT";
  c.range = "처음부터";
  c.pdfFile = QString::fromStdString(odtest::home()) + "/front.pdf";
  xPushPageSetupChoice(c);
  TKVPrt3F p;
  p.Table = &ds;
  ASSERT_TRUE(p.Execute("상담관리대장"));
  QProcess proc;
  // The final dash sends the extracted text to standard output, from where the process object
  // reads it.
  proc.start(pdftotext, {"-layout", c.pdfFile, "-"});
  ASSERT_TRUE(proc.waitForFinished(30000));
  const QString read = QString::fromUtf8(proc.readAllStandardOutput());
  for (const char* want : {"상담관리대장", "가나상사", "김상담", "배송 시간 확인", "2025.03.01"})
    EXPECT_TRUE(read.contains(QString::fromUtf8(want))) << want << "\n" << read.toStdString();
}

// An ordinary file takes the place of the printer port, so the bytes sent can be read back. With
// two copies the file must hold the single receipt twice, start and end sequences included.
TEST_F(FrontPrintTest, ReceiptBytesGoToTheMappedPortOncePerCopy) {
  useTemplate("KVPRT#L1.TXT");
  add("2025.03.01", "김상담", "첫줄\r\n둘째줄", {{"KVFRONT04", "가나상사"}, {"KVFRONT06", "문의"}});
  const QString port = QString::fromStdString(odtest::home()) + "/lpt1.bin";
  ftest::writeFile(port, QByteArray());
  ASSERT_TRUE(xSetPortDevice("LPT1", port));
  xDataSet ds;
  OpenKVFRONT(xServerPath(), ds, false);
  ds.table().goTop();
  TxPageSetupChoice c;
  c.mode = "PRT";
  c.range = "현재위치";
  c.copies = 2;
  c.pdfFile = QString::fromStdString(odtest::home()) + "/unused.pdf";
  xPushPageSetupChoice(c);
  TKVPrt3L p;
  p.Table = &ds;
  ASSERT_TRUE(p.Execute("라벨출력"));
  // Builds one receipt from the lines and values the print left in the object, which gives the
  // expected content without a golden file.
  const QByteArray one = xFrontReceiptBytes(p.Lines, p.ReceiptFill());
  EXPECT_TRUE(one.startsWith(QByteArray("\x1B\x47\x01\x1B\x4D\x30", 6)));
  EXPECT_TRUE(one.endsWith(QByteArray("\r\n\r\n\r\n\r\n\r\n\x1D\x56\x01", 13)));
  EXPECT_TRUE(one.contains(QByteArray("\x1D\x21\x12", 3))) << "line 1's .R2C2";
  EXPECT_TRUE(one.contains(xToCP949("상담제목 : 문의")));
  // Thirteen line ends belong to the receipt's lines and five to the feed before the closing three
  // bytes, 18 in total.
  EXPECT_EQ(one.count("\r\n"), 13 + 5);
  EXPECT_EQ(ftest::readFile(port), one + one);
}

TEST_F(FrontPrintTest, ReceiptSizeCodesAndAPortThatCannotBeOpened) {
  // Upper-case size tags become a three-byte code whose last byte holds the width in its high half
  // and the height in its low half: .R2C2 gives 12, .R2C1 gives 02, .R1C2 gives 10 and .R1C1 gives
  // 00, in hex. The lower-case .r2c2 is no tag and prints as text.
  QStringList lines = {".R2C2A.R2C1B.R1C2C.R1C1D .r2c2 .F03"};
  const QByteArray b = xFrontReceiptBytes(lines, {{".F03", "김", QString()}});
  // Skips the six opening bytes and stops at the first line end. The literal is split before A, B,
  // C and D because a hex escape would swallow such a letter as another digit, and its length of
  // 23 is given because the .R1C1 code contains a zero byte. 김 takes two bytes and is padded to
  // the four columns of .F03.
  EXPECT_EQ(b.mid(6, b.indexOf("\r\n") - 6), QByteArray("\x1D\x21\x12"
                                                        "A\x1D\x21\x02"
                                                        "B\x1D\x21\x10"
                                                        "C\x1D\x21\x00"
                                                        "D .r2c2 ",
                                                        23) +
                                                 xToCP949("김  "));
  useTemplate("KVPRT#L1.TXT");
  add("2025.03.01", "김상담");
  // Mapping the port succeeds although the folder does not exist; the failure comes when Execute
  // opens the device, and the message then names both port and path.
  ASSERT_TRUE(xSetPortDevice("LPT1", QString::fromStdString(odtest::home()) + "/missing/lp0"));
  xDataSet ds;
  OpenKVFRONT(xServerPath(), ds, false);
  ds.table().goTop();
  TxPageSetupChoice c;
  c.mode = "PRT";
  c.range = "현재위치";
  c.pdfFile = QString::fromStdString(odtest::home()) + "/unused.pdf";
  xPushPageSetupChoice(c);
  TKVPrt3L p;
  p.Table = &ds;
  EXPECT_FALSE(p.Execute("라벨출력"));
  ASSERT_FALSE(messages.messages.isEmpty());
  EXPECT_TRUE(messages.messages.last().contains("LPT1 (")) << messages.messages.last().toStdString();
  EXPECT_TRUE(messages.messages.last().contains("missing/lp0"));
}


// An entry being changed is deleted or changed by another PC before F12:
// told in Korean, naming the entry; refused, the entry keeps what was
// typed and KVFRONT.DBF is byte for byte as the other PC left it; agreed,
// the typed entry is saved as a new one or written over the change.
TEST_F(FrontScreenTest, AnEntryDeletedOrChangedElsewhereIsNeverWrittenUnasked) {
  // The peer list is either the single word delete or a field with its new value. The answers are
  // replies to the questions F12 raises, told is the start of the first one, and typedRows counts
  // the rows that carry the typed subject afterwards.
  const struct {
    const char* name;
    QStringList peer;
    std::deque<bool> answers;
    const char* told;
    const char* state;
    int typedRows;
  } cases[] = {
      {"deleted, kept", {"delete"}, {false}, "다른 컴퓨터에서 삭제된 상담내역 2025.03.01 10:00", "자료수정", 0},
      {"deleted, saved as new", {"delete"}, {true}, "다른 컴퓨터에서 삭제된 상담내역 2025.03.01 10:00", "자료조회", 1},
      {"changed, kept",
       {"KVFRONT09", "박처리"},
       {false, false},
       "다른 컴퓨터에서 바뀐 상담내역 2025.03.01 10:00입니다 (처리자)",
       "자료수정",
       0},
      {"changed, written over",
       {"KVFRONT09", "박처리"},
       {true},
       "다른 컴퓨터에서 바뀐 상담내역 2025.03.01 10:00입니다 (처리자)",
       "자료조회",
       1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Removes the table with its companion files, so that SetUp creates an empty one and the entry
    // is record 1 again in each case.
    for (const QString& f : QDir(xServerPath()).entryList({"KVFRONT.*"}, QDir::Files))
      QFile::remove(xServerPath() + "/" + f);
    SetUp();
    add("2025.03.01", "이전");
    TFormKVFront f;
    f.show();
    f.front().table().goTo(1);
    QTest::keyClick(&f, Qt::Key_F3);
    ASSERT_EQ(f.stateCaption(), "자료수정");
    f.edit(6)->setText("바뀐 제목");
    // The other PC's change has to come after F3: the form then holds the old state of the row and
    // must notice the difference at F12.
    corptest::rowElsewhere("KVFRONT.DBF", 1, c.peer);
    // Taken after the other PC's write, so an equal file later proves that the refused save
    // changed nothing.
    const QByteArray before = ftest::readFile(xServerPath() + "/KVFRONT.DBF");
    messages.texts.clear();
    messages.answers = c.answers;
    QTest::keyClick(&f, Qt::Key_F12);
    ASSERT_FALSE(messages.texts.isEmpty());
    EXPECT_TRUE(messages.texts.first().startsWith(QString::fromUtf8(c.told))) << messages.texts.first().toStdString();
    EXPECT_EQ(f.stateCaption(), QString::fromUtf8(c.state));
    if (c.typedRows == 0) {
      EXPECT_EQ(f.edit(6)->text().trimmed(), "바뀐 제목");
      EXPECT_EQ(ftest::readFile(xServerPath() + "/KVFRONT.DBF"), before);
    }
    // A fresh handle counts what is really stored, independent of the form's own view.
    xDataSet ds;
    OpenKVFRONT(xServerPath(), ds, false);
    EXPECT_EQ(corptest::countRows(ds, "KVFRONT06", "바뀐 제목"), c.typedRows);
    f.close();
  }
}

}  // namespace
