// The Excel export dialog: column choice, the three sources, the row cap,
// cancel, failures, the save dialog, and its connections to the report
// runner's Excel mode and the change-log viewer.
#include <gtest/gtest.h>
#include <unistd.h>

#include <QComboBox>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTableView>
#include <QTest>
#include <QTimer>

#include "tests/FoundationTestSupport.h"
#include "testsupport/TestHome.h"
#include "excel/uDBF2Excel.h"
#include "print/xDBReport.h"
#include "print/xPageSetupSeam.h"
#include "print/xPrtOn.h"
#include "text/xClock.h"
#include "settings/xIniFile.h"
#include "settings/xSettings.h"
#include "tables/uKVEvent.h"
#include "tables/xMark.h"
#include "text/xCodePage.h"
#include "widgets/xProgress.h"
#include "excel/tests/xls_readback.h"

namespace {

// Builds DBF tables, an item model and spool files, feeds them to the export dialog or to the
// converter used without a window, and checks the resulting rows, messages and files. The dialog
// gets its source through public fields, then show() fills its labels and column boxes, and Save()
// does the export. Without a window, Prepare() comes first, then the column choice, then
// Convert(). Modal windows block the call that opens them, so helpers that act on a timer are
// created before that call and work from inside it. Message boxes go to a recorder whose answers
// are queued beforehand.
QString dbf2excelHome() { return QString::fromStdString(odtest::home()); }

// A table NO (C 8), NAME (C 20), ADDR (C 254): row i holds "i", "이름i"
// and "주소 i 똠햏"; every `deleteEvery`-th row is deleted (0: none).
std::string dbf2excelMakeTable(const QString& name, int rows, int deleteEvery = 0) {
  // Deleted rows stay in the file with their mark and keep their record number, as nothing packs
  // the table. With deleteEvery = 700, record 701 is therefore the 700th visible one. The return
  // value is the full path, ready for Table::open. The table is closed before returning, so a test
  // can open it again itself.
  const std::string path = (dbf2excelHome() + "/" + name).toStdString();
  xbase::Table::create(path, {{"NO", 'C', 8, 0, 0}, {"NAME", 'C', 20, 0, 0}, {"ADDR", 'C', 254, 0, 0}});
  xbase::Table t;
  xbase::OpenOptions o;
  o.exclusive = true;
  t.open(path, o);
  t.setCommitLevel(xbase::CommitLevel::Normal);
  for (int i = 1; i <= rows; ++i) {
    t.appendBlank();
    t.replace("NO", std::to_string(i));
    t.replace("NAME", xToCP949(QStringLiteral("이름%1").arg(i)).toStdString());
    // The last two syllables exist in CP949 but not in the smaller KS X 1001 set. A conversion
    // that handled only the smaller set would lose them, and the read-back comparisons of this
    // column would fail.
    t.replace("ADDR", xToCP949(QStringLiteral("주소 %1 똠햏").arg(i)).toStdString());
    if (deleteEvery && i % deleteEvery == 0) t.deleteRecord();
    t.commit();
  }
  t.close();
  return path;
}

// The blanks around the second title are deliberate test data: the tests expect the titles to come
// out trimmed, in the list, in the sheet and in the INI file.
const QVector<TxExcelField> kFields{{"NO", "번호"}, {"NAME", " 이름 "}, {"ADDR", "주소"}};

// Shows the dialog on the table's three fields under `name`, writing to
// `out` (empty: the save dialog asks).
void showOn(TFormDBF2Excel& f, xbase::Table& t, const QString& out = QString(), const QString& name = QString()) {
  // The source fields have to be set before show(), because the count label and the column boxes
  // are already filled when it returns. The dialog only points to the table, so `t` must stay open
  // until the export is over.
  f.SourceKind = "DBF";
  f.ExportName = name;
  f.SourceTable = &t;
  f.FieldList = kFields;
  f.OutputFile = out;
  f.show();
}

// Runs `work` on the export dialog once it is up modally, then closes it.
class DialogDriver : public ftest::ModalPoller<TFormDBF2Excel> {
 public:
  // The work runs inside the modal loop of the dialog. Closing the dialog afterwards ends that
  // loop and lets the blocked call, such as a report's Execute(), return to the test. Anything the
  // test needs from the dialog must be copied out within `work`.
  explicit DialogDriver(std::function<void(TFormDBF2Excel&)> work)
      : ModalPoller([work = std::move(work)](TFormDBF2Excel& f) {
          work(f);
          f.close();
        }) {}
};

// Presses F12 on the conversion progress window once it reaches `row`.
class CancelAt {
 public:
  // An interval of 0 fires whenever the event loop is idle, so the check gets its turn each time
  // the conversion lets events run. The Cancelled test stops a second key press while the window
  // is still closing. The lambda holds `this`, which is sound because the timer is a member and
  // its connection ends with it.
  explicit CancelAt(int row) {
    QObject::connect(&m_timer, &QTimer::timeout, [this, row] {
      for (QWidget* w : QApplication::topLevelWidgets()) {
        auto* p = qobject_cast<TFormProgressTerm*>(w);
        if (p && p->isVisible() && p->ProgressBar->value() >= row && !p->Cancelled) {
          pressedAt = p->ProgressBar->value();
          QTest::keyClick(p, Qt::Key_F12);
        }
      }
    });
    m_timer.start(0);
  }
  // The bar's value just before the key was sent; -1 means that no progress window reached the
  // row.
  int pressedAt = -1;

 private:
  QTimer m_timer;
};

// Connects the export for one test and disconnects it in the destructor, so the handlers are also
// cleared when an ASSERT leaves the test early. It clears the fixture's file opener too, so a test
// using it records no opened files after that point.
struct ExportHandlers {
  ExportHandlers() { xRegisterExcelExport(); }
  ~ExportHandlers() {
    xSetExcelExportHandler(nullptr);
    xSetKVEventExportHandler({});
    xSetExcelFileOpener({});
    xSetExcelHelpOpener({});
  }
};

// Replaces the opening of a finished workbook with a note of its path in `opened`. The opener
// captures the fixture, hence TearDown removes it before the fixture is destroyed.
class DBF2Excel : public ::testing::Test {
 protected:
  void SetUp() override {
    xSetExcelFileOpener([this](const QString& p) {
      opened << p;
      return true;
    });
  }
  void TearDown() override { xSetExcelFileOpener({}); }
  ftest::RecordingMessages msgs;
  QStringList opened;
};

}  // namespace

// Column numbers are 0-based with no zero digit in the letters: 39 is 26 + 13, giving "A" and then
// "N". In a spool row an empty cell between two separators is kept, while a tail of fewer than two
// characters is dropped. The optional last argument limits the number of cells.
TEST(DBF2ExcelNames, ColumnLettersAndSpoolCells) {
  EXPECT_EQ(xExcelColumnName(0), "A");
  EXPECT_EQ(xExcelColumnName(25), "Z");
  EXPECT_EQ(xExcelColumnName(26), "AA");
  EXPECT_EQ(xExcelColumnName(39), "AN");
  EXPECT_EQ(xExcelColumnName(255), "IV");
  EXPECT_EQ(xSplitSpoolRow("가||나||||다||"), (QStringList{"가", "나", "", "다"}));
  EXPECT_EQ(xSplitSpoolRow("a||bc"), (QStringList{"a", "bc"}));
  EXPECT_EQ(xSplitSpoolRow("a||b"), QStringList{"a"});  // fewer than two characters left
  EXPECT_EQ(xSplitSpoolRow("a||b||c||", 2), (QStringList{"a", "b"}));
  EXPECT_EQ(xSplitSpoolRow("x"), QStringList());
}

TEST_F(DBF2Excel, ColumnChoiceAndItsMemory) {
  xbase::Table t;
  t.open(dbf2excelMakeTable("CHOICE.DBF", 3));
  TxDBF2Excel e;
  e.SourceKind = "DBF";
  e.ExportName = "LIST.PRT";
  e.SourceTable = &t;
  e.FieldList = kFields;
  e.FieldList << TxExcelField{"", "끝"} << TxExcelField{"NO", "뒤"};  // the list ends at the blank name
  ASSERT_TRUE(e.Prepare());
  EXPECT_EQ(e.SourceTitles, (QStringList{"번호", "이름", "주소"}));
  EXPECT_EQ(e.CountText, "해당자료가 3개 존재합니다");
  EXPECT_EQ(e.Section(), "LIST");

  // `choice` is the text of the column slots in order, `columns` the source indexes they should
  // give. Slot order decides the column order, so the address title in slot 1 and the number title
  // in slot 3 give {2, 0}. Empty slots are skipped and blanks around a title are ignored. When no
  // slot matches a title, all columns are exported.
  struct Case {
    QStringList choice;
    QVector<int> columns;
  };
  const QStringList none(kExcelChoices, QString());
  QStringList f1f3 = none;
  f1f3[0] = "주소";
  f1f3[2] = " 번호";
  QStringList gone = none;
  gone[0] = "옛제목";
  for (const Case& c : {Case{none, {0, 1, 2}}, Case{f1f3, {2, 0}}, Case{gone, {0, 1, 2}},
                        Case{QStringList(kExcelChoices, "_"), {0, 1, 2}}})
    EXPECT_EQ(e.ChooseColumns(c.choice), c.columns) << c.choice.join(",").toStdString();

  TxXlsRows rows;
  // The titles take row 0 of the result, so three data rows end at index 3.
  ASSERT_TRUE(e.Convert(e.ChooseColumns(f1f3), 3, rows));
  EXPECT_EQ(rows[0], (QStringList{"주소", "번호"}));
  EXPECT_EQ(rows[3], (QStringList{"주소 3 똠햏", "3"}));

  // Nothing stored yet: every key reads "_".
  EXPECT_EQ(e.ReadChoice(), QStringList(kExcelChoices, "_"));

  // The dialog: a stored title that no longer exists selects nothing;
  // closing writes F01..F40 under the export name.
  ASSERT_TRUE(xEnsureLogFolder());
  // These keys must be written after the ReadChoice() check above, which expects an empty store,
  // and before the dialog is shown, which reads them.
  ASSERT_TRUE(xIniWrite(xLogFile("DBF2XLS.INI"), "LIST", "F01", "옛제목"));
  ASSERT_TRUE(xIniWrite(xLogFile("DBF2XLS.INI"), "LIST", "F02", " 이름 "));
  {
    TFormDBF2Excel f;
    showOn(f, t, QString(), "LIST.PRT");
    EXPECT_EQ(f.ComboBoxF[0]->currentIndex(), 0);
    EXPECT_EQ(f.ComboBoxF[1]->currentText(), "이름");
    EXPECT_EQ(f.ComboBoxF[2]->currentText(), "");  // missing key
    // A blank entry at index 0 plus the three titles; index 0 therefore means that no column is
    // chosen.
    EXPECT_EQ(f.ComboBoxF[0]->count(), 4);
    EXPECT_EQ(f.LabelCount->text(), "해당자료가 3개 존재합니다");
    f.ComboBoxF[3]->setCurrentText("번호");
    QTest::keyClick(&f, Qt::Key_Escape);
    EXPECT_FALSE(f.isVisible());
  }
  const xIniFile ini(xLogFile("DBF2XLS.INI"));
  EXPECT_EQ(ini.keys("LIST").size(), kExcelChoices);
  // The default "?" tells a key stored with an empty value from a key that is missing. The unknown
  // old title is thus shown to be overwritten, not just ignored.
  EXPECT_EQ(ini.value("LIST", "F01", "?"), "");
  EXPECT_EQ(ini.value("LIST", "F02", "?"), "이름");
  EXPECT_EQ(ini.value("LIST", "F04", "?"), "번호");
  EXPECT_EQ(ini.value("LIST", "F40", "?"), "");
}

// 70100 records less 100 deleted leave 70000 visible, more than the cap of 65530. The old XLS
// format ends at 65536 rows, so the capped data and the title row still fit.
TEST_F(DBF2Excel, VisibleRecordsCountedAndCappedAt65530) {
  xbase::Table t;
  t.open(dbf2excelMakeTable("BIG.DBF", 70100, 700));  // 100 of them deleted
  // Neither the first nor the last record, so a cursor left at either end by counting or
  // converting would show up in the check after Save().
  t.goTo(5);
  TFormDBF2Excel f;
  showOn(f, t, dbf2excelHome() + "/OUT/BIG.XLS", "BIG");
  EXPECT_EQ(f.LabelCount->text(), "해당자료가 70000개 존재합니다");
  msgs.answers = {false};  // do not open the file
  f.Save();
  EXPECT_EQ(t.recNo(), 5u);  // the screen's record stays current
  ASSERT_FALSE(msgs.messages.isEmpty());
  EXPECT_EQ(msgs.messages[0],
            "엑셀로 저장가능한 자료갯수는 65,530개 입니다.\r\n나머지 자료는 엑셀로 저장되지 않으니 주의 바랍니다.");
  EXPECT_EQ(f.GridModel->rowCount(), 65531);
  QString error;
  const TxXlsRows back = xlstest::readFreeXL(f.OutputFile, &error);
  ASSERT_EQ(back.size(), 65531) << error.toStdString();
  EXPECT_EQ(back[0], (QStringList{"번호", "이름", "주소"}));
  EXPECT_EQ(back[700], (QStringList{"701", "이름701", "주소 701 똠햏"}));  // 700 was deleted
  EXPECT_EQ(back.back()[0], "65623");                                      // 93 deleted rows lie before it
  EXPECT_TRUE(opened.isEmpty());
  f.close();
}

// The same cap without a table or a window. DataRows() works out the capped number and reports the
// cut through its flag, and the caller hands that number to Convert(). With no ExportName, the
// proposed name is built from the source kind.
TEST_F(DBF2Excel, ModelSourceIsCappedToo) {
  QStandardItemModel model(70000, 2);
  model.setHorizontalHeaderLabels({"코드", " 품명 "});
  for (int r = 0; r < 70000; ++r) {
    model.setItem(r, 0, new QStandardItem(QString::number(r + 1)));
    model.setItem(r, 1, new QStandardItem(QStringLiteral(" 상품%1 ").arg(r + 1)));
  }
  TxDBF2Excel e;
  e.SourceKind = "ADV";
  e.SourceGrid = &model;
  ASSERT_TRUE(e.Prepare());
  EXPECT_EQ(e.SourceTitles, (QStringList{"코드", "품명"}));
  EXPECT_EQ(e.CountText, "해당자료가 70000개 존재합니다");
  bool capped = false;
  const int n = e.DataRows(&capped);
  EXPECT_TRUE(capped);
  EXPECT_EQ(n, 65530);
  TxXlsRows rows;
  ASSERT_TRUE(e.Convert(e.ChooseColumns({}), n, rows));
  ASSERT_EQ(rows.size(), 65531);
  EXPECT_EQ(rows[65530], (QStringList{"65530", "상품65530"}));
  EXPECT_EQ(e.ProposedName().left(11), "TOLVEN-ADV-");
}

TEST_F(DBF2Excel, CancelWritesNothingAndKeepsAnOlderFile) {
  xbase::Table t;
  t.open(dbf2excelMakeTable("CANCEL.DBF", 500));
  // The recorder is shared by both rounds, so its lists are emptied each time. The row check wants
  // exactly 100 of the 500 rows: the progress window has to let events run while its bar stands at
  // 100, or the key would arrive at a later value.
  for (const bool older : {false, true}) {
    const QString out = dbf2excelHome() + (older ? "/OLD.XLS" : "/NEW.XLS");
    if (older) ftest::writeFile(out, "older workbook");
    msgs.texts.clear();
    msgs.messages.clear();
    TFormDBF2Excel f;
    showOn(f, t, out);
    CancelAt cancel(100);
    f.Save();
    EXPECT_EQ(cancel.pressedAt, 100);
    EXPECT_EQ(msgs.texts, QStringList{"엑셀 저장을 취소하였습니다."});
    if (older)
      EXPECT_EQ(ftest::readFile(out), QByteArray("older workbook"));
    else
      EXPECT_FALSE(QFileInfo::exists(out));
    EXPECT_TRUE(f.SavedFile.isEmpty());
    f.close();
  }
  EXPECT_TRUE(opened.isEmpty());
}

TEST_F(DBF2Excel, UnwritableFolderFailsAndOpensNothing) {
  xbase::Table t;
  t.open(dbf2excelMakeTable("FAIL.DBF", 5));
  // Nobody can create folders under /proc, root included, so this target fails under any account.
  // The read-only folder stops ordinary users only, hence the check of the user id below.
  QStringList targets{"/proc/orderdesk-no-such-folder/OUT.XLS"};
  const QString locked = dbf2excelHome() + "/LOCKED";
  QDir().mkpath(locked);
  QFile::setPermissions(locked, QFile::ReadOwner | QFile::ExeOwner);
  if (geteuid() != 0) targets << locked + "/OUT.XLS";  // root writes anywhere
  for (const QString& out : targets) {
    msgs.texts.clear();
    TFormDBF2Excel f;
    showOn(f, t, out);
    f.Save();
    EXPECT_EQ(msgs.texts, QStringList{"문제가 발생하여 자료를 저장할 수 없습니다."}) << out.toStdString();
    EXPECT_FALSE(QFileInfo::exists(out));
    f.close();
  }
  QFile::setPermissions(locked, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  // Looks for any file at all, not just OUT.XLS, so a partly written file under another name would
  // be noticed as well.
  EXPECT_TRUE(QDir(locked).entryList(QDir::Files).isEmpty());
  EXPECT_TRUE(opened.isEmpty());
}

TEST_F(DBF2Excel, OutputFileSkipsTheSaveDialogAndAsksBeforeReplacing) {
  xbase::Table t;
  t.open(dbf2excelMakeTable("OUTFILE.DBF", 4));
  const QString out = dbf2excelHome() + "/GIVEN/LIST.XLS";
  ftest::writeFile(out, "older workbook");
  // No file dialog should appear. If one does, rejecting it keeps the test from hanging in its
  // modal loop, and `seen` then makes the last check fail.
  ftest::ModalPoller<QFileDialog> noDialog([](QFileDialog& d) { d.reject(); });
  TFormDBF2Excel f;
  showOn(f, t, out);
  const QString question = "파일 " + out + " 이미 존재합니다. 덮어쓰시겠습니까  ?";
  msgs.answers = {false};
  f.Save();
  EXPECT_EQ(msgs.questions, QStringList{question});
  EXPECT_EQ(ftest::readFile(out), QByteArray("older workbook"));
  msgs.questions.clear();
  // Two answers for two questions in order: yes to replacing the file, yes to opening it. The
  // refusal before needed only one, since Save() ended there with the old bytes untouched.
  msgs.answers = {true, true};
  f.Save();
  ASSERT_EQ(msgs.questions.size(), 2);
  EXPECT_EQ(msgs.questions[0], question);
  EXPECT_EQ(msgs.questions[1], "작업을 정상적으로 완료하였습니다.\r\r" + out + " 엑셀파일을 지금 열어보겠습니끼 ?");
  EXPECT_EQ(opened, QStringList{out});
  EXPECT_EQ(xlstest::readFreeXL(out).size(), 5);
  EXPECT_EQ(noDialog.seen, 0);
  f.close();
}

TEST_F(DBF2Excel, SaveDialogProposesANameInDoc) {
  // The proposed name ends in the current date with a two-digit year, so the clock is fixed: 2
  // March 2024 gives 24-03-02. The middle part comes from the table's file name because no export
  // name is set.
  xFixedClock clock(QDateTime(QDate(2024, 3, 2), QTime(9, 5)));
  xbase::Table t;
  t.open(dbf2excelMakeTable("KVTEST.DBF", 2));
  QString shownDir, shownName;
  ftest::ModalPoller<QFileDialog> dialog([&](QFileDialog& d) {
    shownDir = d.directory().absolutePath();
    shownName = d.findChild<QLineEdit*>()->text();
    // QFileDialog declares accept() protected; the call goes through the public one of QDialog and
    // still reaches the override.
    static_cast<QDialog&>(d).accept();
  });
  TFormDBF2Excel f;
  showOn(f, t);
  msgs.answers = {false};
  f.Save();
  EXPECT_EQ(dialog.seen, 1);
  EXPECT_EQ(shownDir, QDir(xProgramFolder() + "DOC").absolutePath());
  EXPECT_EQ(shownName, "TOLVEN-KVTEST-24-03-02.XLS");
  EXPECT_EQ(f.SavedFile, QDir(xProgramFolder() + "DOC").absolutePath() + "/TOLVEN-KVTEST-24-03-02.XLS");
  EXPECT_EQ(xlstest::readFreeXL(f.SavedFile).size(), 3);
  f.close();
}

TEST_F(DBF2Excel, SpoolWithoutRowsOrCellsCannotBeSaved) {
  struct Case {
    QByteArray spool;
    QString message;
  };
  // A record whose only content is a single character gives a row without cells, as a piece
  // shorter than two characters is dropped. The empty file of the first case has no row at all,
  // and so gets a different message.
  TxSpoolRecord oneChar;
  oneChar.slot[0] = "x";
  for (const Case& c : {Case{QByteArray(), "엑셀로 전환할 자료가 존재하지 않아서 더 이상의 진행이 불가능합니다."},
                        Case{oneChar.toBytes(), "셀이 존재하지 않아서 엑셀로의 전환이 불가능합니다."}}) {
    const QString spool = dbf2excelHome() + "/SPOOL.TXT";
    ftest::writeFile(spool, c.spool);
    msgs.texts.clear();
    TFormDBF2Excel f;
    f.SourceKind = "SDF";
    f.SourceFile = spool;
    f.show();
    EXPECT_EQ(msgs.texts, QStringList{c.message});
    EXPECT_FALSE(f.ButtonSave->isEnabled());
    EXPECT_EQ(f.LabelCount->text(), "");
    f.close();
  }
}

TEST_F(DBF2Excel, HelpKeyOpensTheHelpPageOnceASiteIsSet) {
  // The list is not cleared between the rounds, so the round without a site must come first: it
  // expects an empty list, the second one exactly one pair.
  QStringList asked;
  xSetExcelHelpOpener([&](const QString& name, const QString& kind) { asked << name << kind; });
  for (const bool withSite : {false, true}) {
    SCOPED_TRACE(withSite ? "site set" : "no site");
    xEnsureLogFolder();
    xIniWrite(xLogFile("KVUSER.INI"), "SUPPORT", "SiteAddress", withSite ? "help.example.com" : "");
    TFormDBF2Excel f;
    f.SourceKind = "ADV";
    f.show();
    // Without a site the button is off (its tip says where to set one).
    EXPECT_EQ(f.ButtonHelp->isEnabled(), withSite);
    QTest::keyClick(&f, Qt::Key_F1);
    EXPECT_EQ(asked, withSite ? (QStringList{"u_cow134", "u"}) : QStringList{});
    f.close();
  }
  // The opener refers to the local list, so it has to go before that list does.
  xSetExcelHelpOpener({});
}

TEST_F(DBF2Excel, ExcelModeReportEndsInASheetOnceWithNumberCells) {
  ExportHandlers handlers;
  xbase::Table t;
  t.open(dbf2excelMakeTable("REPORT.DBF", 3));
  t.goTop();
  TxDBReport r;
  r.Title = "목록";
  r.FormName = "DQPRT#XL.TXT";
  r.Table = &t;
  r.FooterLines = 8;
  int n = 0;
  r.OnDetail = [&] {
    ++n;
    // Only the second row has seconds. The sheet is expected to hold hour and minute alone in
    // quotation marks, "12:30", but 12:30:45 without them.
    const QString time = n == 2 ? "12:30:45" : "12:30";
    r.PrtOn->ExcelRow({{".NO", QString::fromStdString(t.text("NO")), "번호"},
                       {".NAME", xFromCP949(QByteArray::fromStdString(t.text("NAME"))), "이름"},
                       {".TIME", time, "시각"}});
  };
  TxPageSetupChoice c;
  c.mode = "EXC";
  c.range = "처음부터";
  c.showResult = true;
  c.copies = 2;  // kept from a paper print: the sheet still holds each row once
  xClearPageSetupChoices();
  // Queues the answer to the page setup question before Execute() asks for it; older choices are
  // cleared first so that this one is taken.
  xPushPageSetupChoice(c);
  const QString out = dbf2excelHome() + "/REPORT.XLS";
  QString label;
  DialogDriver driver([&](TFormDBF2Excel& f) {
    EXPECT_EQ(f.SourceKind, "SDF");
    EXPECT_EQ(f.Section(), "DQPRT#XL");
    f.OutputFile = out;
    msgs.answers = {false};
    f.Save();
    // The dialog is gone once Execute() returns, so the label's text is saved here and checked
    // later.
    label = f.LabelCount->text();
  });
  r.Execute();
  EXPECT_EQ(driver.seen, 1);
  EXPECT_EQ(label, "해당자료가 3개 존재합니다");
  QString error;
  TxXlsRows kinds;
  const TxXlsRows back = xlstest::readFreeXL(out, &error, &kinds);
  ASSERT_TRUE(error.isEmpty()) << error.toStdString();
  // The numbers are number cells (Excel can sum them), the rest text.
  ASSERT_EQ(kinds.size(), 4);
  EXPECT_EQ(kinds[1], (QStringList{"number", "text", "text"}));
  EXPECT_EQ(back, (TxXlsRows{{"번호", "이름", "시각"},
                             {"1", "이름1", "\"12:30\""},
                             {"2", "이름2", "12:30:45"},
                             {"3", "이름3", "\"12:30\""}}));
}

TEST_F(DBF2Excel, ChangeLogExportOfAMonthHoldsItsLastDay) {
  ExportHandlers handlers;
  const QString root = xServerPath();
  QDir().mkpath(root);
  {
    xDataSet ev;
    ASSERT_TRUE(xCreateTable(ev, root + "/KVEVENT.DBF", "KVEVENT"));
    OpenKVEVENT(root, ev, true);
    // Days on both sides of each month boundary. February 2024 has 29 days, so a range ending at
    // the 28th would lose a row, and one that is too wide would take in 31 January or 1 March. The
    // event's date and time come from the fixed clock, not from an argument.
    for (const char* d : {"2024.01.31", "2024.02.01", "2024.02.15", "2024.02.29", "2024.03.01"}) {
      xFixedClock clock(QDateTime(QDate::fromString(d, "yyyy.MM.dd"), QTime(9, 5)));
      WriteEvent("DQM", "삭제", QString(d).mid(5), QString(), ev);
    }
    ev.close();
  }
  const QString out = dbf2excelHome() + "/KVEVENT.XLS";
  TFormKVEvent viewer;
  viewer.show();
  ASSERT_TRUE(bool(viewer.OnExport));
  // Has to exist before exportRange(), which does not return until the export dialog is closed.
  DialogDriver driver([&](TFormDBF2Excel& f) {
    EXPECT_EQ(f.ExportName, "KVEVENT");
    EXPECT_EQ(f.LabelCount->text(), "해당자료가 3개 존재합니다");
    f.OutputFile = out;
    msgs.answers = {false};
    f.Save();
  });
  viewer.exportRange(kScopeMonth, "2024.02");
  EXPECT_EQ(driver.seen, 1);
  const TxXlsRows back = xlstest::readFreeXL(out);
  ASSERT_EQ(back.size(), 4);
  EXPECT_EQ(back[0], (QStringList{"작업일자", "시간", "구분", "작업", "변경전번호", "변경후번호", "작업자ID"}));
  QStringList dates;
  for (int r = 1; r < back.size(); ++r) dates << back[r][0];
  EXPECT_EQ(dates, (QStringList{"2024.02.01", "2024.02.15", "2024.02.29"}));
  EXPECT_EQ(back[3][1], "09:05");
  EXPECT_EQ(back[3][3], "삭제");
  viewer.close();
}

TEST_F(DBF2Excel, ScreenshotOfTheDialogWithAKoreanGrid) {
  xbase::Table t;
  t.open(dbf2excelMakeTable("SHOT.DBF", 12));
  TFormDBF2Excel f;
  showOn(f, t, dbf2excelHome() + "/SHOT.XLS", "SHOT");
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&f));
  // The boxes are changed after show(), so Save() must use what they hold now: the name moves to
  // column 0. Row 0 of the grid is the title row, which puts the first record at row 1 and makes
  // 13 rows out of 12.
  f.ComboBoxF[0]->setCurrentText("이름");
  f.ComboBoxF[1]->setCurrentText("주소");
  f.ComboBoxF[2]->setCurrentText("번호");
  msgs.answers = {false};
  f.Save();
  EXPECT_EQ(f.GridModel->rowCount(), 13);
  EXPECT_EQ(f.GridModel->index(1, 0).data().toString(), "이름1");
  // The result grid's cells are editable.
  EXPECT_TRUE(f.GridModel->flags(f.GridModel->index(1, 0)) & Qt::ItemIsEditable);
  QApplication::processEvents();
  const QString shot = QString::fromStdString(odtest::artefactDir()) + "/dbf2excel.png";
  ASSERT_TRUE(f.grab().save(shot));
  f.close();
}
