// The corporate ledger list: selection by conditions and by hand, the jobs
// over the marked rows, renumbering with every dependent row and file, the
// scope dialog's conditions, the roster prints and the Excel round trip.
#include <QCheckBox>
#include <QDir>
#include <QProcess>
#include <QRegularExpression>
#include <QPushButton>
#include <QStandardPaths>
#include <QTest>

#include "CorporateTestSupport.h"
#include "platform/xbase/Filter.h"
#include "testsupport/TestHome.h"
#include "excel/uDBF2Excel.h"
#include "excel/xXlsReader.h"
#include "excel/xXlsWriter.h"
#include "print/xDBReport.h"
#include "print/xPageSetupSeam.h"
#include "print/xPrintForm.h"
#include "print/xPrtOn.h"
#include "settings/xIniFile.h"
#include "shell/xDM.h"
#include "tables/uLibProcChange.h"
#include "tables/xMark.h"
#include "tables/xMemoFiles.h"
#include "text/xClock.h"
#include "text/xCodePage.h"
#include "roster/uCorpRep.h"
#include "uKVMemoScan.h"
#include "roster/uCorpScope.h"
#include "company/uKVCimport.h"
#include "roster/uLibKVPrt.h"
#include "grids/uListGrid.h"
#include "widgets/xEdit.h"
#include "testsupport/RequiredTools.h"
#include "testsupport/TestPaths.h"

using corptest::addCompany;
using corptest::no;

namespace {

// Creates the named tables that are not there yet; one that exists is left with its rows.
void ensureTables(std::initializer_list<const char*> names) {
  for (const char* name : names) {
    const QString path = xServerPath() + "/" + QString::fromLatin1(name) + ".DBF";
    if (!QFileInfo::exists(path)) {
      xDataSet ds;
      xCreateTable(ds, path, name);
    }
  }
}

// Fixture for the list window and the roster. Dialogs, printers and the DM window are reached
// through process-wide seams, so TearDown resets them: a handler left behind could point into a
// test that has ended.
class CorpRepTest : public ::testing::Test {
 protected:
  void SetUp() override {
    corptest::createTables();
    xSetInstalledPrintersForTest(&none);
  }
  void TearDown() override {
    xSetInstalledPrintersForTest(nullptr);
    xClearPageSetupChoices();
    xSetMarkRandom({});
    xRegisterDMWindow({});
  }
  void useTemplate(const QString& name) {
    const QString target = xPrintFormPath(name);
    QDir().mkpath(QFileInfo(target).path());
    QFile::remove(target);
    ASSERT_TRUE(QFile::copy(QString(CORPORATE_TEMPLATES) + "/" + name, target));
  }
  QString artefacts() {
    const QString dir = QString::fromStdString(odtest::artefactDir());
    QDir().mkpath(dir);
    return dir;
  }
  // The numbers of the companies whose KVM99 equals the mark, in number order. The table is left
  // at its end and ordered by KVM05, so a caller that needs a certain row must seek again.
  QStringList marked(xDataSet& kvc, const QString& mark) {
    QStringList out;
    xbase::Table& t = kvc.table();
    // The list may be showing a selection only. The filter comes off so that marks on hidden rows
    // are found too, and is put back afterwards.
    const auto filter = t.filter();
    xbase::clearQuery(t);
    kvc.setOrderByName("KVM05");
    for (t.goTop(); !t.eof(); t.skip(1))
      if (kvc.fieldText("KVM99") == mark) out << kvc.fieldText("KVM05").trimmed();
    if (filter) t.setFilter(filter);
    return out;
  }
  QStringList none;
  ftest::RecordingMessages messages;
};

// One session in the order a clerk would work: select by range, unmark by hand, print cards, start
// a new mark, then print with nothing marked. Each step relies on the marks and the filter the
// step before it left.
TEST_F(CorpRepTest, SelectionByRangeByHandAndTheJobsOverIt) {
  {
    corptest::Tables t;
    for (int n = 1; n <= 25; ++n)
      addCompany(t.kvc, n, {{"KVM01", QStringLiteral("업체%1").arg(n)}, {"KVM39", n == 5 ? "5" : "1"}});
    // Company 100 checks that the range goes by number. Unaligned, the text "100" would sort
    // between "1" and "20"; right-aligned to ten characters it comes after 20.
    addCompany(t.kvc, 100, {{"KVM01", "업체100"}});
  }
  TCorpScope s;
  s.ticked[0] = true;
  s.from[0] = "1";
  s.to[0] = "20";
  // The saved scope is what the dialog opened by F11 starts with, so confirming it with F12 is
  // enough to select 1 to 20.
  s.Save();
  TFormCorpRep f;
  f.show();
  ASSERT_TRUE(f.companies().active());
  // Set up before the key is sent, because the key click does not return until the modal dialog is
  // closed.
  ftest::ModalPoller<TFormCorpScope> ok([](TFormCorpScope& d) { QTest::keyClick(&d, Qt::Key_F12); });
  QTest::keyClick(&f, Qt::Key_F11);
  ASSERT_EQ(ok.seen, 1);
  EXPECT_EQ(f.markedCount(), 20);
  ASSERT_FALSE(messages.messages.isEmpty());
  // The total is 25 companies plus number 100; the range takes 20 of them.
  EXPECT_EQ(messages.messages.last(), "전체 26개중에\r\r20개의 자료가 선택되었습니다.\r");
  QStringList want;
  for (int n = 1; n <= 20; ++n) want << QString::number(n);
  EXPECT_EQ(marked(f.companies(), f.mark()), want);
  f.grab().save(artefacts() + "/corprep-marked.png");
  // The DM column of company 5 reads "오류"; the first rows are selected.
  f.companies().table().goTop();
  f.Grid->refresh();
  EXPECT_EQ(f.Grid->model()->index(0, 0).data().toString(), "선택");
  // Space on company 3 unmarks it.
  f.companies().setOrderByName("KVM05");
  ASSERT_TRUE(f.companies().seek(no(3)));
  // The seek moves only the table. The grid has to follow, or Space would act on the row it showed
  // before.
  f.Grid->syncToTable();
  QTest::keyClick(f.Grid, Qt::Key_Space);
  EXPECT_EQ(f.markedCount(), 19);
  // F8: the cards of exactly the 19 marked companies.
  useTemplate("KVPRT#21.txt");
  TxPageSetupChoice c;
  c.mode = "TXT";
  c.range = "현재위치";  // marked rows print from the first whatever is chosen
  c.textFile = QString::fromStdString(odtest::home()) + "/cards.txt";
  xPushPageSetupChoice(c);
  QTest::keyClick(&f, Qt::Key_F8);
  const QString cards = xFromCP949(ftest::readFile(c.textFile));
  int printed = 0;
  // The name must be followed by a blank or a line end; a bare search for 업체1 would also be met by
  // 업체10 to 업체19.
  for (int n = 1; n <= 25; ++n)
    if (cards.contains(QStringLiteral("업체%1 ").arg(n)) || cards.contains(QStringLiteral("업체%1\r").arg(n)))
      ++printed;
  EXPECT_EQ(printed, 19) << cards.left(400).toStdString();
  EXPECT_FALSE(cards.contains("업체3 "));
  // The filter holds the 20 rows of the range, not the 19 still marked: unmarking by hand does not
  // narrow what is shown.
  EXPECT_EQ(xbase::visibleCount(f.companies().table()), 20u) << "the selection's filter is back";
  // F12: a new mark no row carries; DM labels then find no row.
  const QString before = f.mark();
  QTest::keyClick(&f, Qt::Key_F12);
  EXPECT_NE(f.mark(), before);
  EXPECT_TRUE(marked(f.companies(), f.mark()).isEmpty());
  EXPECT_EQ(f.markedCount(), 0);
  // Starts at -1, so the 0 expected below also proves that the handler was called.
  int dmRows = -1;
  // Takes the place of the DM window: applies the filter it is handed, counts the rows that pass
  // and removes the filter again. It holds a reference to dmRows, so it must not outlive this
  // test; TearDown unregisters it.
  xRegisterDMWindow([&dmRows](TxDM& r, QWidget*) {
    xbase::Table& t = r.Table->table();
    xSetFilter(*r.Table, r.Filter);
    dmRows = int(xbase::visibleCount(t));
    xSetFilter(*r.Table, QString());
    return true;
  });
  f.ApplyCorpRepRights();
  f.PrintDM();
  EXPECT_EQ(dmRows, 0);
  // With nothing marked the roster takes the rows shown, from the range chosen.
  useTemplate("KVprt#C0.txt");
  WriteCorpRepForm("0");
  // The choice is used again, still in TXT mode, with another range and file.
  c.range = "처음부터";
  c.textFile = QString::fromStdString(odtest::home()) + "/roster-all.txt";
  xPushPageSetupChoice(c);
  QTest::keyClick(&f, Qt::Key_F9);
  const QString roster = xFromCP949(ftest::readFile(c.textFile));
  int listed = 0;
  for (auto it = QRegularExpression("업체\\d+").globalMatch(roster); it.hasNext(); it.next()) ++listed;
  // All 26 companies are listed, number 100 among them, so the filter of the range no longer
  // applies here.
  EXPECT_EQ(listed, 26);
  f.close();
}

TEST_F(CorpRepTest, ScopeConditionsSelectByRowsAndMatchTextLiterally) {
  corptest::Tables t;
  addCompany(t.kvc, 1, {{"KVM01", "가나상사"}, {"KVM04", "협력"}});
  addCompany(t.kvc, 2, {{"KVM01", "X\" .or. .T. .or. \"Y"}, {"KVM04", "일반협"}});
  addCompany(t.kvc, 3, {{"KVM01", "다라"}, {"KVM04", "협회"}});
  addCompany(t.kvc, 100, {{"KVM01", "마바"}});
  // i is the index of the condition to tick, or -1 for none, and rows are the numbers expected in
  // order. Company 2 has a name made of quotes and ".or. .T.": if the typed text reached the
  // condition as code, .T. would select every row, where one row or none is right. Its class 일반협
  // holds 협 but does not begin with it, so the class case leaves it out.
  struct Case {
    const char* what;
    int i;
    const char* from;
    const char* to;
    QStringList rows;
  } cases[] = {{"nothing ticked", -1, "", "", {"1", "2", "3", "100"}},
               {"class begins with", 2, "협", "", {"1", "3"}},
               {"number range 1-20", 0, "1", "20", {"1", "2", "3"}},
               {"name holds the quote text", 1, "\" .or. .T. .or. \"", "", {"2"}},
               {"an injection selects nothing", 1, "가\" .or. .T. .or. \"", "", {}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TCorpScope s;
    if (c.i >= 0) {
      s.ticked[c.i] = true;
      s.from[c.i] = QString::fromUtf8(c.from);
      s.to[c.i] = QString::fromUtf8(c.to);
    }
    const QString cond = s.Condition();
    if (c.i < 0) {
      EXPECT_EQ(cond, ".T.");
    }
    xSetFilter(t.kvc, cond);
    t.kvc.setOrderByName("KVM05");
    QStringList rows;
    for (t.kvc.table().goTop(); !t.kvc.table().eof(); t.kvc.table().skip(1)) rows << t.kvc.fieldText("KVM05").trimmed();
    // The next case starts from the unfiltered table.
    xSetFilter(t.kvc, QString());
    EXPECT_EQ(rows, c.rows);
  }
  // Cancel still writes KVSCOPE.INI; the numbers right-aligned.
  TFormCorpScope d;
  // Registered before exec, which blocks until the dialog is closed by the click on Cancel.
  ftest::whenModal<TFormCorpScope>([this](TFormCorpScope* dlg) {
    dlg->Checks[1]->setChecked(true);
    dlg->From[1]->setText("  가나  ");
    dlg->From[0]->setText("5");
    dlg->grab().save(artefacts() + "/corp-scope.png");
    dlg->BitBtnCancel->click();
  });
  EXPECT_EQ(d.exec(), QDialog::Rejected);
  EXPECT_EQ(xIniRead(TCorpScope::iniPath(), "CORPSCOPE", "CKVM01", ""), "Y");
  // The blanks typed around the text are gone in the file.
  EXPECT_EQ(xIniRead(TCorpScope::iniPath(), "CORPSCOPE", "FKVM01", ""), "가나");
  EXPECT_EQ(TCorpScope::Load().from[0], no(5));
}

// The company goes from 7 to 12 through the window itself. The tables are then opened afresh, so
// the checks see what was stored and not what the window still held.
TEST_F(CorpRepTest, RenumberingCarriesEveryRowAndFileOfTheCompany) {
  ensureTables({"KVLST", "KVCOM", "KVCMEM", "KVMODEL", "EJDOC", "KVCID"});
  const QString root = xServerPath();
  const QString o = no(7), n = no(12);
  {
    corptest::Tables t;
    addCompany(t.kvc, 7, {{"KVM01", "가나상사"}});
    xDataSet lst;
    OpenKVLST(root, lst, false);
    // The number is held in several forms: followed by the kind "C" in KVLST, KVCOM and KVREL,
    // preceded by "C" in KVDOC, and bare in the others. Each form has to be carried over.
    ftest::appendRow(lst, {{"KVLST01", o + "C"}});
    corptest::addRowsCarrying(o);
  }
  QDir().mkpath(root + "/IMAGE");
  QDir().mkpath(root + "/MEMO");
  ftest::writeFile(root + "/IMAGE/MC7.OLE", "picture");
  ftest::writeFile(xCorpMemoPath(o), xToCP949("회사 메모"));
  // A memo already stands at the new number. The renumbering must neither overwrite it nor let
  // company 7 take it over, so it is expected under a name with ".replaced-" at the end.
  ftest::writeFile(xCorpMemoPath(n), xToCP949("남은 메모"));
  TFormCorpRep f;
  f.show();
  f.companies().setOrderByName("KVM05");
  ASSERT_TRUE(f.companies().seek(o));
  f.Grid->syncToTable();
  ftest::whenModal<TFormChangeNo>([](TFormChangeNo* d) {
    d->EditNew->setText("12");
    QTest::keyClick(d, Qt::Key_F12);
  });
  QTest::keyClick(&f, Qt::Key_F2);
  f.close();
  // Reads one field of all rows through a fresh data set. Order 0 is the order of the records,
  // which the two-row expectations below depend on.
  auto col = [&](void (*opener)(const QString&, xDataSet&, bool, bool), const char* field) {
    xDataSet ds;
    opener(root, ds, false, false);
    ds.setOrder(0);
    return ftest::columnOf(ds, QString::fromLatin1(field));
  };
  EXPECT_EQ(col(&OpenKVC, "KVM05"), QStringList{n});
  EXPECT_EQ(col(&OpenKVLST, "KVLST01"), QStringList{n + "C"});
  EXPECT_EQ(col(&OpenKVCOM, "KVCOM01"), QStringList{n + "C"});
  EXPECT_EQ(col(&OpenKVREL, "KVREL01"), QStringList{n + "C"});
  EXPECT_EQ(col(&OpenKVCMEM, "KVCMEM06"), QStringList{n});
  EXPECT_EQ(col(&OpenKVMODEL, "KVMODEL07"), QStringList{n});
  EXPECT_EQ(col(&OpenKVDOC, "KVDOC01"), QStringList{"C" + n});
  // EJDOC and KVCIDT also hold rows of a customer with the same number 7. Matching the number
  // alone would move those too; only the company's own row may change.
  EXPECT_EQ(col(&OpenEJDOC, "EJDOC01"), (QStringList{o, n})) << "customer 7's M row stays";
  EXPECT_EQ(col(&OpenKVCIDT, "CIDSERI"), (QStringList{o, n})) << "customer 7's call stays";
  EXPECT_EQ(col(&OpenKVCID, "CIDSERI"), QStringList{n});
  EXPECT_FALSE(QFile::exists(root + "/IMAGE/MC7.OLE"));
  EXPECT_EQ(ftest::readFile(root + "/IMAGE/MC12.OLE"), "picture");
  EXPECT_EQ(xFromCP949(ftest::readFile(xCorpMemoPath(n))), "회사 메모");
  const QStringList aside = QDir(root + "/MEMO").entryList({"KVC-12.replaced-*.TXT"});
  ASSERT_EQ(aside.size(), 1);
  EXPECT_EQ(xFromCP949(ftest::readFile(root + "/MEMO/" + aside[0])), "남은 메모");
}

// Another PC deleted or renumbered the company the list shows: the list's
// deletion (F4) and renumbering (F2) write nothing and say what happened.
TEST_F(CorpRepTest, DeletionAndRenumberingRefuseACompanyAnotherPcChanged) {
  // The case with renumbered set has to stay last: it leaves a company 50, and the check that 50
  // exists only after a renumbering would fail in any case behind it.
  struct Case {
    const char* name;
    int company;
    bool renumbered;  // else deleted by the other PC
    Qt::Key key;
    QString message;
  } cases[] = {
      {"F4 after a deletion", 3, false, Qt::Key_F4, QStringLiteral("다른 컴퓨터에서 이미 삭제된 자료입니다.")},
      {"F2 after a deletion", 4, false, Qt::Key_F2, xRenumberChangedMessage()},
      {"F2 after a renumbering", 5, true, Qt::Key_F2, xRenumberChangedMessage()},
  };
  {
    corptest::Tables t;
    for (const Case& c : cases) addCompany(t.kvc, c.company, {{"KVM01", "상사"}});
  }
  TFormCorpRep f;
  f.show();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    f.companies().setOrderByName("KVM05");
    ASSERT_TRUE(f.companies().seek(no(c.company)));
    f.Grid->syncToTable();
    // The window already stands on the company when the other process changes it, so the window
    // acts on a row that is out of date.
    const QStringList peer = c.renumbered ? QStringList{"renumber", QString::number(c.company), "50"}
                                          : QStringList{"delete", QString::number(c.company)};
    ASSERT_EQ(QProcess::execute(CORPORATE_PEER, peer), 0);
    // Counted after the other process has logged its own change, so a difference at the end can
    // only come from the window.
    int events = 0;
    {
      xDataSet ev;
      OpenKVEVENT(xServerPath(), ev, false);
      events = static_cast<int>(ev.table().recCount());
    }
    // Emptied so that the single message expected below is the one this key caused.
    messages.messages.clear();
    {
      // F2 still asks for the new number and refuses after the confirmation; F4 never opens this
      // dialog. The poller is scoped to the one key press.
      ftest::ModalPoller<TFormChangeNo> change([](TFormChangeNo& d) {
        d.EditNew->setText("70");
        d.confirm();
      });
      QTest::keyClick(&f, c.key);
      EXPECT_EQ(change.seen, c.key == Qt::Key_F2 ? 1 : 0);
    }
    ASSERT_EQ(messages.messages.size(), 1);
    EXPECT_EQ(messages.messages[0], c.message);
    xDataSet kvc, ev;
    OpenKVC(xServerPath(), kvc, false);
    kvc.setOrderByName("KVM05");
    EXPECT_FALSE(kvc.seek(no(70)));
    // The old number is gone because of the other process, and 70, typed here, was never taken.
    EXPECT_FALSE(kvc.seek(no(c.company)));
    EXPECT_EQ(kvc.seek(no(50)), c.renumbered);
    OpenKVEVENT(xServerPath(), ev, false);
    EXPECT_EQ(static_cast<int>(ev.table().recCount()), events) << "nothing logged";
  }
  f.close();
}

// ---- roster --------------------------------------------------------------------------

class RosterTest : public CorpRepTest {
 protected:
  // Company 3 gives each field a text of its own, so a swapped column shows; 기타이 stands in KVC43
  // and 기타삼 in KVC42. Its KVM33 is 20 syllables, exactly 40 bytes in CP949, and then 끝, which a
  // cut at 40 bytes removes. Company 4 leaves most fields empty.
  void addTwo() {
    corptest::Tables t;
    addCompany(t.kvc, 3,
               {{"KVM01", "가나상사"},
                {"KVM07", "2024.03.01"},
                {"KVC08", "홍길동"},
                {"KVC18", "김담당"},
                {"KVC19", "과장"},
                {"KVM04", "협력"},
                {"KVC06", "A1"},
                {"KVM21", "100-100"},
                {"KVM22", "서울 중구"},
                {"KVM23", "세종대로 1"},
                {"KVM27", "02-123-4567"},
                {"KVC41", "기타일"},
                {"KVC43", "기타이"},
                {"KVC42", "기타삼"},
                {"KVC44", "기타사"},
                {"KVM33", QString(20, QChar(0xAC00)) + "끝"}});
    addCompany(t.kvc, 4, {{"KVM01", "다라물산"}, {"KVC08", "이대표"}});
  }
  // Prints the whole roster in the given layout and mode. The text is returned in TXT mode only;
  // PRT leaves a PDF at file, and EXC ignores file, since its output goes to the export handler.
  QString print(const QString& form, const QString& mode, const QString& file) {
    WriteCorpRepForm(form);
    xDataSet kvc;
    OpenKVC(xServerPath(), kvc, false);
    kvc.setOrderByName("KVM05");
    // The table is placed on its first row in number order, which fixes the order of the printed
    // rows for the comparison.
    kvc.table().goTop();
    TxPageSetupChoice c;
    c.mode = mode;
    c.range = "처음부터";
    if (mode == "TXT") c.textFile = file;
    if (mode == "PRT") c.pdfFile = file;
    if (mode == "EXC") c.showResult = true;
    xPushPageSetupChoice(c);
    EXPECT_TRUE(PrintCorpRoster(true, false, &kvc));
    return mode == "TXT" ? xFromCP949(ftest::readFile(file)) : QString();
  }
};

TEST_F(RosterTest, LayoutTwoInTextOutputMatchesTheGoldenFile) {
  // The output is compared byte for byte, so nothing in it may depend on the day of the run.
  xFixedClock clock(QDateTime(QDate(2025, 4, 1), QTime(9, 0)));
  useTemplate("KVprt#C1.txt");
  addTwo();
  const QString text = print("1", "TXT", QString::fromStdString(odtest::home()) + "/roster.txt");
  ftest::writeFile(artefacts() + "/corp-roster.txt", xToCP949(text));
  const QByteArray golden = ftest::readFile(QString(CORPORATE_GOLDEN) + "/corp-roster.txt");
  ASSERT_FALSE(golden.isEmpty());
  EXPECT_EQ(xToCP949(text), golden);
  EXPECT_TRUE(text.contains(QString(20, QChar(0xAC00)))) << ".KVM33 cut at 40 bytes";
  EXPECT_FALSE(text.contains("끝"));
}

TEST_F(RosterTest, ExcelModeLeavesTheUnderscoreColumnsOut) {
  useTemplate("KVprt#C1.txt");
  addTwo();
  const QString xls = QString::fromStdString(odtest::home()) + "/roster.xls";
  // Stands in for the export window and converts the spool straight into an .xls file. An ASSERT
  // in here leaves only the handler; the test goes on and fails when it reads the file.
  xSetExcelExportHandler([&](const QString& kind, const QString& name, const QString& spool) {
    TxDBF2Excel e;
    e.SourceKind = kind;
    e.ExportName = name;
    e.SourceFile = spool;
    e.OutputFile = xls;
    ASSERT_TRUE(e.Prepare());
    TxXlsRows rows;
    ASSERT_TRUE(e.Convert(e.ChooseColumns({}), e.DataRows(), rows));
    TxXlsWriter w;
    ASSERT_TRUE(w.Write(xls, rows));
  });
  print("1", "EXC", QString::fromStdString(odtest::home()) + "/roster.spool");
  // The handler holds references to local variables, so it is removed as soon as the print is
  // done.
  xSetExcelExportHandler({});
  TxXlsReader reader;
  TxXlsRows rows;
  ASSERT_TRUE(reader.Read(xls, rows)) << reader.Error().toStdString();
  // The title row and the two companies.
  ASSERT_EQ(rows.size(), 3);
  EXPECT_FALSE(rows[0].contains("사업부주소"));
  EXPECT_FALSE(rows[0].contains("본사주소"));
  // The column is looked up by its title, because leaving columns out shifts the ones behind them.
  // A missing title gives -1, which the next check catches.
  const int other2 = int(rows[0].indexOf("기타(2)"));
  ASSERT_GE(other2, 0);
  EXPECT_EQ(rows[1].value(other2), "기타이") << "기타(2) holds KVC43";
}

TEST_F(RosterTest, PdfReadBack) {
  const QString pdftotext = QStandardPaths::findExecutable("pdftotext");
  if (pdftotext.isEmpty()) OD_SKIP_WITHOUT_TOOL("pdftotext (poppler-utils) is not installed");
  useTemplate("KVprt#C0.txt");
  addTwo();
  const QString pdf = QString::fromStdString(odtest::home()) + "/roster.pdf";
  print("0", "PRT", pdf);
  QProcess p;
  p.start(pdftotext, {"-layout", pdf, "-"});
  ASSERT_TRUE(p.waitForFinished(30000));
  const QString read = QString::fromUtf8(p.readAllStandardOutput());
  // The last text is KVM22 and KVM23 joined without a blank between them.
  for (const char* want : {"업체명부", "가나상사", "홍길동", "다라물산", "서울 중구세종대로 1"})
    EXPECT_TRUE(read.contains(QString::fromUtf8(want))) << want << "\n" << read.toStdString();
}

TEST_F(RosterTest, AnUnknownLayoutPrintsNothing) {
  addTwo();
  WriteCorpRepForm("7");
  xDataSet kvc;
  OpenKVC(xServerPath(), kvc, false);
  // An unknown layout is not reported as a failure: the result is still true and no message
  // appears.
  EXPECT_TRUE(PrintCorpRoster(true, false, &kvc));
  EXPECT_TRUE(messages.messages.isEmpty());
}

// ---- Excel ---------------------------------------------------------------------------

TEST_F(CorpRepTest, ExportHasThirtyThreeTitlesAndOnlyTheMarkedCompanies) {
  {
    // The scope ends before the window opens, so these data sets are closed by then.
    corptest::Tables t;
    for (int n = 1; n <= 4; ++n) addCompany(t.kvc, n, {{"KVM01", QStringLiteral("업체%1").arg(n)}});
  }
  TFormCorpRep f;
  f.show();
  f.companies().setOrderByName("KVM05");
  for (int n : {2, 4}) {
    ASSERT_TRUE(f.companies().seek(no(n)));
    // Acts on the row the table stands on, so no grid update is needed here.
    f.ToggleMark();
  }
  EXPECT_EQ(f.markedCount(), 2);
  const QString path = QString::fromStdString(odtest::home()) + "/corp.xls";
  // Answers the export dialog: sets the target, writes the file and closes it as accepted.
  ftest::ModalPoller<TFormDBF2Excel> excel([&](TFormDBF2Excel& x) {
    x.OutputFile = path;
    x.Save();
    x.done(QDialog::Accepted);
  });
  // Pretends that opening the finished file worked, so no spreadsheet program is started.
  xSetExcelFileOpener([](const QString&) { return true; });
  f.ExportExcel();
  xSetExcelFileOpener({});
  ASSERT_EQ(excel.seen, 1);
  TxXlsReader reader;
  TxXlsRows rows;
  ASSERT_TRUE(reader.Read(path, rows)) << reader.Error().toStdString();
  ASSERT_EQ(rows.size(), 3);
  EXPECT_EQ(rows[0].size(), 33);
  EXPECT_EQ(rows[0].first(), "업체번호");
  EXPECT_EQ(rows[0].last(), "문자(1.발송 0.제외)");
  // Row 0 holds the titles and index 3 is the company name. Companies 1 and 3, which were not
  // marked, are missing.
  EXPECT_EQ(rows[1].value(3), "업체2");
  EXPECT_EQ(rows[2].value(3), "업체4");
  f.close();
}

TEST_F(CorpRepTest, ImportOfALibreOfficeSheet) {
  const QString fixture = QString(CORPORATE_GOLDEN) + "/corp-import.xls";
  TxXlsReader reader;
  TxXlsRows rows;
  ASSERT_TRUE(reader.Read(fixture, rows)) << reader.Error().toStdString();
  ASSERT_GE(rows.size(), 7);
  corptest::Tables t;
  addCompany(t.kvc, 30, {{"KVM01", "지운업체"}}, true);  // deleted numbers count for the next number
  TKVCimport imp;
  imp.Table = &t.kvc;
  QStringList answers;
  // Row 0 is the title row. The rows go in one after another, so a number given to one row counts
  // when the next is handled.
  for (int r = 1; r < rows.size(); ++r) answers << imp.ImportCorpRow("init", rows[r]);
  EXPECT_EQ(answers, (QStringList{"N", "N", "N", "D", "E", "E"}));
  // The deleted company 30 still counts as a record, and the three rows answered "N" were added: 1
  // + 3 = 4. The rows answered "D" and "E" add none.
  EXPECT_EQ(t.kvc.table().recCount(), 4u);
  ASSERT_EQ(imp.Refused.size(), 2);
  // Both refused rows are kept with the text that caused it: one like a path, the other with a
  // character CP949 cannot hold.
  EXPECT_TRUE(imp.Refused[0].contains("../x"));
  EXPECT_TRUE(imp.Refused[1].contains("😀"));
  t.kvc.setOrderByName("KVM05");
  ASSERT_TRUE(t.kvc.seek(no(7)));
  EXPECT_EQ(t.kvc.fieldText("KVM05"), "         7");
  EXPECT_EQ(t.kvc.fieldText("KVC12").trimmed(), "1200");
  EXPECT_FALSE(t.kvc.fieldText("KVM22").isEmpty());
  // The address is spread over two fields; blanks are removed so that the place of the split does
  // not matter.
  EXPECT_EQ(QString(t.kvc.fieldText("KVM22") + t.kvc.fieldText("KVM23")).remove(' '), "서울시중구세종대로1");
  EXPECT_EQ(t.kvc.fieldText("KVM64"), "부품납품");
  EXPECT_EQ(t.kvc.fieldText("KVM13"), xFormatTelNo("01012345678"));
  // Two dated rows without a number: 31 and 32.
  EXPECT_TRUE(t.kvc.seek(no(31)));
  EXPECT_TRUE(t.kvc.seek(no(32)));
}

}  // namespace
