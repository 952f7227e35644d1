// Serial numbers: the search text and search, the company screen (search,
// sort, settings), the import of a LibreOffice workbook in its three modes,
// the export read back and imported again, and the shipment print.
#include <QDir>
#include <deque>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>
#include <QTest>

#include "excel/tests/xls_readback.h"
#include "platform/xbase/Filter.h"
#include "LedgerTestSupport.h"
#include "serials/ModelRows.h"
#include "testsupport/TestHome.h"
#include "excel/uDBF2Excel.h"
#include "excel/xXlsReader.h"
#include "print/xPageSetupSeam.h"
#include "print/xPrintForm.h"
#include "print/xPrtOn.h"
#include "tables/xSchema.h"
#include "settings/xIniFile.h"
#include "text/xClock.h"
#include "text/xCodePage.h"
#include "serials/uKVModelMain.h"
#include "serials/uKVPrt3A.h"
#include "grids/uSearchGrid.h"
#include "widgets/xEdit.h"
#include "testsupport/RequiredTools.h"
#include "testsupport/RowElsewhere.h"
#include "testsupport/TestPaths.h"

using corptest::no;

namespace {

// Builds a row in ModelRow's order: serial from, serial to, date, model, specification, import
// source, company number, company name, map serial. The second serial is derived, so "A1" gives
// "A1-Z". Tests vary what they pass in and can rely on the fixed values, such as 사양 and 수입, in the
// search text.
ModelRow row(const QString& serial, const QString& date, const QString& model, int company,
             const QString& name = "가나상사") {
  ModelRow r;
  r[0] = serial;
  r[1] = serial + "-Z";
  r[2] = date;
  r[3] = model;
  r[4] = "사양";
  r[5] = "수입";
  r[6] = no(company);
  r[7] = name;
  r[8] = "MAP";
  return r;
}

// Lists the serials in the table's current order and under its current query, so one comparison
// covers both. It leaves the table at the end of the file; a caller that needs a certain record
// has to go there again.
QStringList serialsOf(xDataSet& ds) {
  QStringList out;
  for (ds.table().goTop(); !ds.table().eof(); ds.table().skip(1)) out << ds.fieldText("KVMODEL01");
  return out;
}

// Provides an open KVMODEL table, an empty printer list, recorded messages and a clock fixed at
// 2024-05-10. Tests that show a form close `models` first, since the form opens the table itself
// and is then read through its own models().
class SerialTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The address of a member is handed over, so TearDown has to take it back before the fixture
    // is destroyed.
    xSetInstalledPrintersForTest(&none);
    ledgertest::createLedgerTables();
    const QString path = xServerPath() + "/KVMODEL.DBF";
    // Created just when absent, so a table that is already there keeps its rows.
    if (!QFileInfo::exists(path)) {
      xDataSet ds;
      xCreateTable(ds, path, "KVMODEL");
    }
    OpenKVMODEL(xServerPath(), models, true);
  }
  void TearDown() override {
    xSetInstalledPrintersForTest(nullptr);
    // Drops page setup choices a test queued but did not use; otherwise the next print would take
    // them.
    xClearPageSetupChoices();
  }
  // Rows go in through SaveModelRow and not by plain field writes, because saving also fills
  // KVMODEL66, the text that the searches read.
  void add(const ModelRow& r) { ASSERT_TRUE(SaveModelRow(models, r, true)); }
  xDataSet models;
  QStringList none;
  ftest::RecordingMessages messages;
  xFixedClock clock{QDateTime(QDate(2024, 5, 10), QTime(9, 0))};
};

TEST_F(SerialTest, SearchTextIsTheSixFieldsWithoutBlanksAndCaseCounts) {
  // KVMODEL66 joins serial, model, specification, source, company name and map serial with their
  // blanks removed. The second serial, the date and the company number stay out: "AB 12-3" and "X
  // 100" give AB12-3X100.
  ModelRow r = row("AB 12-3", "2024.03.01", "X 100", 7);
  add(r);
  EXPECT_TRUE(models.fieldText("KVMODEL66").startsWith("AB12-3X100"));
  EXPECT_EQ(models.fieldText("KVMODEL66"), "AB12-3X100사양수입가나상사MAP");
  // Counts by testing record after record with the predicate, as a reference for the faster
  // search. It clears the query again, so the next search starts on the whole table.
  auto count = [&](const QString& text) {
    xbase::setQuery(models.table(), xModelSearchPredicate(text));
    const uint32_t n = xbase::visibleCount(models.table());
    xbase::clearQuery(models.table());
    return n;
  };
  for (const char* text : {"x 100", "X 100", "2-3X", "\" .or. .T. .or. \""}) {
    // xModelSearch returns a filter and a count obtained together; both must agree with the
    // predicate. The visible rows are compared first, because count() replaces the filter.
    const ModelSearch found = xModelSearch(models, text);
    xbase::setQuery(models.table(), found.filter);
    EXPECT_EQ(found.count, xbase::visibleCount(models.table())) << text;
    EXPECT_EQ(found.count, count(text)) << text;
  }
  EXPECT_EQ(count("x 100"), 0u);
  EXPECT_EQ(count("X 100"), 1u);
  // The match runs across the joint of two fields: "2-3" ends the serial and "X" begins the model.
  EXPECT_EQ(count("2-3X"), 1u);
  EXPECT_EQ(count("\" .or. .T. .or. \""), 0u);
  // 170 bytes at most, never half a character.
  ModelRow wide = row(QString(22, 'S'), "2024.03.01", QString(22, QChar(0xAC00)), 7, QString(20, QChar(0xB098)));
  wide[4] = QString(11, QChar(0xB2E4));
  wide[5] = QString(11, QChar(0xB77C));
  wide[8] = QString(22, 'M');
  // In CP949 the six parts take 22 + 44 + 22 + 22 + 40 + 22 = 172 bytes, two more than the field
  // holds. The lower bound of 169 leaves room for a cut that drops half of a two-byte character.
  const QString s = ModelSearchText(wide);
  EXPECT_LE(xCP949Length(s), 170);
  EXPECT_GE(xCP949Length(s), 169);
}

// The search reads KVMODEL66 in large blocks of the file (on several
// threads once the table is large); the rows it finds, their order in the
// tag and their count are what the predicate gives record by record. The
// cases are those where a block read could part from it; the searches run
// one after the other, each over the restriction the last one left.
TEST_F(SerialTest, BlockSearchFindsWhatTheRecordPredicateFinds) {
  // A folder of its own keeps these 20000 rows away from the table the fixture has open.
  const QString root = xServerPath() + "/large";
  ASSERT_TRUE(QDir().mkpath(root));
  std::vector<xbase::Field> fields;
  for (const xFieldDef& f : xSchema("KVMODEL").fields) fields.push_back({f.name, f.type, f.width, 0, 0});
  xbase::Table::create((root + "/KVMODEL.DBF").toStdString(), fields);
  // `at` is the record number. The list must be in ascending order, because the fill loop looks at
  // just the next entry and would pass over one that comes too late.
  struct Placed {
    uint32_t at;
    const char* serial;
    int company;
    std::string text;
    bool deleted;
  };
  // Q1 fills all 170 bytes, 168 of P and a two-byte character, so a match can end on the field's
  // last byte. Q3 ends in a lone first byte, which must not pair with whatever follows the field.
  // Q4 ends in the byte of "A" as the second half of a character, which is no match for "A". Q6 is
  // the last record of the file.
  const std::vector<Placed> placed = {
      {3, "Q5", 7, "Q5X100", false},
      {5000, "Q2", 7, "Q2X100", false},
      {9000, "Q9", 8, "Q9X100", false},                             // another company
      {12000, "Q7", 7, "Q7X100", true},                             // deleted
      {15000, "Q1", 7, std::string(168, 'P') + "\xB0\xA1", false},  // 가 ends the field
      {19000, "Q3", 7, std::string(169, 'P') + "\xB0", false},      // a first byte cut at the edge
      {19999, "Q4", 7, "\x81\x41", false},                          // 갂: its second byte is "A"
      {20000, "Q6", 7, "ZA", false},
  };
  {
    xbase::Table t;
    xbase::OpenOptions o;
    o.exclusive = true;
    t.open((root + "/KVMODEL.DBF").toStdString(), o);
    t.setCommitLevel(xbase::CommitLevel::Normal);
    const int f66 = t.fieldIndex("KVMODEL66");
    size_t next = 0;
    for (uint32_t r = 1; r <= 20000; ++r) {
      t.appendBlank();
      if (next < placed.size() && placed[next].at == r) {
        const Placed& p = placed[next++];
        t.replace("KVMODEL01", p.serial);
        t.replace("KVMODEL07", no(p.company).toStdString());
        std::string text = p.text;
        text.resize(170, ' ');
        // Written as raw bytes because Q3 ends in half a character; the padding to 170 fills the
        // whole field.
        t.replaceRaw(f66, text);
        if (p.deleted) t.deleteRecord();
      } else {
        // Filler such as "F1FILL" under company 9 contains none of the texts searched for, so each
        // hit comes from a placed row.
        const std::string filler = "F" + std::to_string(r);
        t.replace("KVMODEL01", filler);
        t.replace("KVMODEL07", no(9).toStdString());
        t.replace("KVMODEL66", filler + "FILL");
      }
      t.commit();
    }
  }
  xDataSet ds;
  OpenKVMODEL(root, ds, false);
  // The expected lists follow the serial, not the record number: Q2 at record 5000 comes before Q5
  // at record 3.
  ds.setOrderByName("KVMODEL01");
  const auto company7 = xModelCompanyPredicate(no(7));
  struct Case {
    const char* text;
    bool ownRows;
    QStringList want;
  };
  // "X100" finds three companies' rows less the deleted Q7; with the caller's condition Q9 drops
  // out, as it belongs to company 8. "P가" fits Q1 alone, while "PP" also fits Q3, whose cut last
  // byte does not matter there.
  const Case cases[] = {
      {"X100", false, {"Q2", "Q5", "Q9"}},
      {"X 100", true, {"Q2", "Q5"}},
      {"Q9", true, {}},
      {"Q7", false, {}},
      {"P가", false, {"Q1"}},
      {"PP", false, {"Q1", "Q3"}},
      {"A", false, {"Q6"}},
      {"NOWHERE", false, {}},
  };
  // The query is not cleared between cases. "Q7" leaves no visible row, yet "P가" after it must
  // still find Q1, so a search may not be confined to the rows the last one left.
  for (const Case& c : cases) {
    // An empty function means that the caller adds no condition.
    const auto caller = c.ownRows ? company7 : std::function<bool(const xbase::RecordView&)>();
    const ModelSearch found = xModelSearch(ds, QString::fromUtf8(c.text), caller);
    xbase::setQuery(ds.table(), found.filter);
    EXPECT_EQ(serialsOf(ds), c.want) << c.text;
    EXPECT_EQ(found.count, uint32_t(c.want.size())) << c.text;
    xbase::setQuery(ds.table(), xModelSearchPredicate(QString::fromUtf8(c.text), caller));
    EXPECT_EQ(serialsOf(ds), c.want) << c.text;
  }
}

TEST_F(SerialTest, SettingsGiveLabelsAndTitlesAndOtherValuesCountAsNo) {
  ModelSettings s = ModelSettings::Load();
  EXPECT_EQ(s.label(0), "*모 델 명");
  s.chk[0] = true;
  s.fld[0] = "기 기 명";
  ASSERT_TRUE(s.Save());
  // Loaded again so that the checks see what Save wrote to the file, not the values still in
  // memory.
  s = ModelSettings::Load();
  EXPECT_EQ(s.label(0), "*기 기 명");
  EXPECT_EQ(s.title(0), "기 기 명");
  xIniFile ini(ModelSettings::iniPath());
  // The key numbers run four ahead of the index: CHK05 is checked as chk[1] and ENG06 as eng[2].
  // Neither "y" nor "yes" switches a setting on, so label(1) keeps its default text.
  ini.setValue("FORM", "CHK05", "y");
  ini.setValue("FORM", "ENG06", "yes");
  ini.save();
  s = ModelSettings::Load();
  EXPECT_FALSE(s.chk[1]);
  EXPECT_FALSE(s.eng[2]);
  EXPECT_EQ(s.label(1), "*제품사양");
}

TEST_F(SerialTest, TheCompanyScreenSearchesSortsAndKeepsItsOrder) {
  add(row("M2", "2024.03.02", "B모델", 7));
  add(row("M1", "2024.03.01", "A모델", 7));
  add(row("M3", "2024.03.03", "A모델", 7));
  // The same model and date as M3 but another company, so that only the company number can keep
  // this row off the screen and out of the search.
  add(row("M9", "2024.03.03", "A모델", 8));
  ModelSettings s;
  s.chk[0] = true;
  s.fld[0] = "기 기 명";
  ASSERT_TRUE(s.Save());
  // Closed so that the form works on the table through its own data set.
  models.close();
  {
    TFormKVModelMain f;
    f.CompanyNo = no(7);
    f.CompanyName = "가나상사";
    f.show();
    QApplication::processEvents();
    EXPECT_EQ(f.windowTitle(), " 일련번호 출고현황 - 가나상사");
    EXPECT_EQ(f.LabelCount->text(), "3");
    EXPECT_EQ(f.label(3)->text(), "*기 기 명");
    EXPECT_EQ(f.DBGrid1->model().headerData(3, Qt::Horizontal).toString(), "기 기 명");
    // A search matching one row of the company chooses it at once; other
    // companies' rows are never found.
    ftest::ModalPoller<TFormKVModelSeek> seek([](TFormKVModelSeek& d) {
      // M9 exists in the table, but under company 8; the search has to fail and leave the dialog
      // open for the second attempt.
      d.EditSearch->setText("M9");
      EXPECT_FALSE(d.SearchModelRows());
      d.EditSearch->setText("M3");
      EXPECT_TRUE(d.SearchModelRows());
    });
    // The poller must exist before the key is sent, because F5 opens a modal dialog and the call
    // returns after that has closed.
    QTest::keyClick(&f, Qt::Key_F5);
    EXPECT_EQ(seek.seen, 1);
    EXPECT_EQ(f.edit(0)->text(), "M3");
    // "3.모델명순": model, then serial; the model column turns yellow.
    ftest::ModalPoller<TFormKVModelSort> sort([](TFormKVModelSort& d) { QTest::keyClick(&d, Qt::Key_3); });
    QTest::keyClick(&f, Qt::Key_F6);
    EXPECT_EQ(f.models().order(), 3);
    // M1 and M3 share A모델 and are ordered by serial; M2 with B모델 follows, although its serial lies
    // between them.
    EXPECT_EQ(serialsOf(f.models()), (QStringList{"M1", "M3", "M2"}));
    EXPECT_EQ(f.DBGrid1->columnColor(3), QColor(Qt::yellow));
    const QString dir = QString::fromStdString(odtest::artefactDir());
    QDir().mkpath(dir);
    f.grab().save(dir + "/corporate-serials.png");
    f.close();
  }
  // A second form that is given no order has to take the third one from what the first form
  // stored.
  TFormKVModelMain again;
  again.CompanyNo = no(7);
  again.CompanyName = "가나상사";
  again.show();
  QApplication::processEvents();
  EXPECT_EQ(again.models().order(), 3);
  again.close();
}

TEST_F(SerialTest, NewRowsTakeTheCompanyAndTheSearchText) {
  models.close();
  TFormKVModelMain f;
  f.CompanyNo = no(7);
  f.CompanyName = "가나상사";
  f.show();
  QApplication::processEvents();
  QTest::keyClick(&f, Qt::Key_F2);
  EXPECT_EQ(f.modeCaption(), "신규입력");
  // Today's date according to the fixture's fixed clock.
  EXPECT_EQ(f.edit(2)->text(), "2024.05.10");
  EXPECT_EQ(f.edit(6)->text(), no(7));
  f.edit(0)->setText("AB 12-3");
  f.edit(3)->setText("X 100");
  QTest::keyClick(&f, Qt::Key_F12);
  EXPECT_EQ(f.modeCaption(), "자료조회");
  EXPECT_EQ(f.LabelCount->text(), "1");
  EXPECT_TRUE(f.models().fieldText("KVMODEL66").startsWith("AB12-3X100"));
  // The deletion is answered with no; the answer must be queued before F4, which asks at once.
  messages.answers = {false};
  QTest::keyClick(&f, Qt::Key_F4);
  ASSERT_EQ(messages.questions.size(), 1);
  // Nothing follows the "~" because the second serial was left empty.
  EXPECT_EQ(messages.questions[0], "AB 12-3~\r2024.05.10\r\r 확실히 삭제하겠습니까 ?");
  f.close();
}

TEST_F(SerialTest, ImportOfTheLibreOfficeWorkbookInItsModes) {
  TxXlsRows sheet;
  TxXlsReader reader;
  ASSERT_TRUE(reader.Read(QString(CORPORATE_FIXTURES) + "/serials.xls", sheet)) << reader.Error().toStdString();
  // One heading and three data rows; the import loop starts at 1 to pass over the heading.
  ASSERT_EQ(sheet.size(), 4);
  // Returns one letter for each data row: N for a row written, D for one left alone because its
  // serial exists, E for one refused.
  auto import = [&](const QString& mode) {
    TKVModelimport im(models);
    QString answers;
    for (int r = 1; r < sheet.size(); ++r) answers += im.ImportRow(mode, sheet[r]);
    return answers;
  };
  // "AB12" is there already; "AB1" is new beside it.
  add(row("AB12", "2020.01.01", "OLD", 99, "옛업체"));
  EXPECT_EQ(import("over"), "NNE");
  models.setOrderByName("KVMODEL01");
  EXPECT_EQ(serialsOf(models), (QStringList{"AB1", "AB12", "CD20"}));
  // The key is padded to its full 22 bytes. An unpadded "AB1" is also the beginning of "AB12" and
  // would not tell the two apart.
  ASSERT_TRUE(models.seek(xCP949PadRight("AB1", 22)));
  EXPECT_EQ(models.fieldText("KVMODEL03"), "2024.03.05");
  // A number of seven digits is set to the right in ten places, hence three blanks in front.
  EXPECT_EQ(models.fieldText("KVMODEL07"), "   1234567");
  EXPECT_EQ(models.fieldText("KVMODEL04"), "X 100");
  EXPECT_EQ(models.fieldText("KVMODEL09"), "MAP-1");
  EXPECT_EQ(models.fieldText("KVMODEL66"), "AB1X100사양A수입A가나상사MAP-1");
  ASSERT_TRUE(models.seek(xCP949PadRight("AB12", 22)));
  // The older row keeps its values, so importing AB1 did not write over the longer serial.
  EXPECT_EQ(models.fieldText("KVMODEL04"), "OLD");
  ASSERT_TRUE(models.seek(xCP949PadRight("CD20", 22)));
  EXPECT_EQ(models.fieldText("KVMODEL03"), "2024.02.10");
  // Kept to show later that "over" rewrites this very record and does not add another one.
  const uint32_t cd20 = models.table().recNo();
  // "skip" over existing serials writes nothing.
  const uint32_t count = models.table().recCount();
  EXPECT_EQ(import("skip"), "DDE");
  EXPECT_EQ(models.table().recCount(), count);
  // "over" rewrites the same record.
  {
    models.table().goTo(cd20);
    xLockedWrite(models.table(), [&] { models.setFieldText("KVMODEL04", "CHANGED"); });
  }
  // The answer is N again although both serials exist, so N covers rewriting as well as adding.
  // The unchanged record count tells the two apart.
  EXPECT_EQ(import("over"), "NNE");
  EXPECT_EQ(models.table().recCount(), count);
  models.table().goTo(cd20);
  EXPECT_EQ(models.fieldText("KVMODEL04"), "Y 200");
  // The row of the 7-digit company shows on that company's screen.
  models.close();
  TFormKVModelMain f;
  // Given without the leading blanks the table holds, so the form has to pad the number before it
  // compares.
  f.CompanyNo = "1234567";
  f.CompanyName = "가나상사";
  f.show();
  QApplication::processEvents();
  EXPECT_EQ(f.LabelCount->text(), "1");
  EXPECT_EQ(f.edit(0)->text(), "AB1");
  f.close();
}

TEST_F(SerialTest, TextTheCodePageCannotHoldIsAnsweredEAndNamed) {
  TKVModelimport im(models);
  // The model is a four-byte UTF-8 character that CP949 cannot hold. The row is refused before a
  // record is appended, which the record count of 0 shows, and its serial goes into Refused.
  EXPECT_EQ(im.ImportRow("over", {"Q1", "", "2024.01.01", QString::fromUtf8("\xF0\x9F\x98\x80")}), "E");
  EXPECT_EQ(im.Refused, QStringList{"Q1"});
  EXPECT_EQ(models.table().recCount(), 0u);
}

TEST_F(SerialTest, ExportOfAllReadsBackAndReimportsWithoutChange) {
  add(row("AB1", "2024.03.05", "X 100", 7));
  add(row("CD20", "2024.02.10", "Y 200", 12, "다라물산"));
  models.close();
  const QString out = QString::fromStdString(odtest::home()) + "/all.xls";
  {
    TFormKVModelAll all;
    all.show();
    QApplication::processEvents();
    ftest::ModalPoller<TFormDBF2Excel> driver([&](TFormDBF2Excel& d) {
      messages.answers = {false};
      d.Save();
      d.close();
    });
    all.ExportExcel(out);
    EXPECT_EQ(driver.seen, 1);
    all.close();
  }
  QString error;
  // Read with readFreeXL and not with TxXlsReader, so the program's own reader does not vouch for
  // its own export.
  const TxXlsRows back = xlstest::readFreeXL(out, &error);
  ASSERT_TRUE(error.isEmpty()) << error.toStdString();
  ASSERT_EQ(back.size(), 3);
  // The map serial is seventh here, ahead of company code and name, whereas ModelRow has it last.
  // The rows go to ImportRow in this sheet order.
  EXPECT_EQ(back[0], (QStringList{"일련번호(부터)", "일련번호(까지)", "출고일자", "모델명", "제품사양", "수입원",
                                  "맵시리얼", "판매처코드", "판매처명"}));
  OpenKVMODEL(xServerPath(), models, true);
  const QString before = serialsOf(models).join(",");
  TKVModelimport im(models);
  QString answers;
  // Both serials are in the table already, so "skip" has to answer D twice and write nothing.
  for (int r = 1; r < back.size(); ++r) answers += im.ImportRow("skip", back[r]);
  EXPECT_EQ(answers, "DD");
  EXPECT_EQ(serialsOf(models).join(","), before);
}

TEST_F(SerialTest, ShipmentListOfAMonthAgainstTheGoldenFile) {
  // The dates lie on both sides of the month's limits: 01.31 and 03.01 must stay out, 02.01 and
  // the leap day 02.29 belong in. B1 falls within the month but belongs to another company.
  add(row("A1", "2024.01.31", "X 100", 7));
  add(row("A2", "2024.02.01", "X 100", 7));
  add(row("A3", "2024.02.15", "Y 200", 7));
  add(row("A4", "2024.02.29", "Z 300", 7));
  add(row("A5", "2024.03.01", "X 100", 7));
  add(row("B1", "2024.02.10", "X 100", 8, "다라물산"));
  QDir().mkpath(xServerPath() + "/sys");
  ASSERT_TRUE(QFile::copy(QString(CORPORATE_TEMPLATES) + "/kvprt#A0.txt", xServerPath() + "/sys/kvprt#A0.txt"));
  models.setOrderByName("KVMODEL07");
  xbase::setQuery(models.table(), xModelCompanyPredicate(no(7)));
  // The last row is chosen as the place to return to, since a table left at its top would then be
  // noticed.
  models.table().goBottom();
  const uint32_t before = models.table().recNo();
  TxPageSetupChoice c;
  c.mode = "TXT";
  c.range = "처음부터";
  c.textFile = QString::fromStdString(odtest::home()) + "/models.txt";
  // Queued before the request, because the print takes its page setup from here and not from a
  // user.
  xPushPageSetupChoice(c);
  // Printing moves the table and narrows its query, so the caller passes a callback that sets both
  // back. Afterwards the table must stand on the same record with the company's five rows visible,
  // not just the three of the month.
  ASSERT_TRUE(xModelPrintRequest(models, no(7), "가나상사", 2, "2024.02", "", [&] {
    xbase::setQuery(models.table(), xModelCompanyPredicate(no(7)));
    models.table().goTo(before);
  }));
  const QString text = xFromCP949(ftest::readFile(c.textFile));
  const QString dir = QString::fromStdString(odtest::artefactDir());
  QDir().mkpath(dir);
  // Saved before the comparison, so a failed run leaves its output for comparing with the golden
  // file.
  ftest::writeFile(dir + "/corporate-models.txt", xToCP949(text));
  EXPECT_TRUE(text.contains("모델출고현황 ( 가나상사, 월별:2024.02 )"));
  const QByteArray golden = ftest::readFile(QString(CORPORATE_GOLDEN) + "/corporate-models.txt");
  ASSERT_FALSE(golden.isEmpty());
  EXPECT_EQ(xToCP949(text), golden);
  EXPECT_EQ(models.table().recNo(), before);
  EXPECT_EQ(xbase::visibleCount(models.table()), 5u);
  // Kind 3 names a period with both dates; kind 2, used in the request above, names a month.
  EXPECT_EQ(xModelPrintTitle("가나상사", 3, "2024.02.01", "2024.02.15"),
            "모델출고현황 ( 가나상사, 기간별:2024.02.01 ~ 2024.02.15 )");
}

TEST_F(SerialTest, ShipmentListLineRulesAndPdf) {
  add(row("A2", "2024.02.01", "X 100", 7));
  add(row("A3", "2024.02.15", "Y 200", 7));
  QDir().mkpath(xServerPath() + "/sys");
  // A small template whose lines name their part, so the output shows what is printed and how
  // often.
  QStringList lines = {"H1",  "[.TITLE]", "H3", QString(44, '='), "H5", "H6", "L7", "D .MODEL01 .MODEL03", "F9",
                       "F10", "U11",      "U12"};
  ftest::writeFile(xServerPath() + "/sys/kvprt#A0.txt", xToCP949(lines.join("\r\n") + "\r\n"));
  models.setOrderByName("KVMODEL07");
  TxPageSetupChoice c;
  c.mode = "TXT";
  c.range = "처음부터";
  c.textFile = QString::fromStdString(odtest::home()) + "/rules.txt";
  xPushPageSetupChoice(c);
  ASSERT_TRUE(xModelPrintRequest(models, no(7), "가나상사", 2, "2024.02", "", [] {}));
  const QStringList printed = xFromCP949(ftest::readFile(c.textFile)).split("\r\n");
  // L7 appears between the two detail lines, but not before the first or after the last, and U11
  // and U12 do not appear. A serial is padded to the eight places of ".MODEL01", while the date at
  // the line's end runs past its eight without being cut. The title is centred in 44 places, as
  // long as the "=" line. The empty last item comes from the final line end.
  EXPECT_EQ(printed, (QStringList{"H1", "[" + xCP949PadCenter("모델출고현황 ( 가나상사, 월별:2024.02 )", 44) + "]",
                                  "H3", QString(44, '='), "H5", "H6", "D A2       2024.02.01", "L7",
                                  "D A3       2024.02.15", "F9", "F10", ""}));
  const QString pdftotext = QStandardPaths::findExecutable("pdftotext");
  if (pdftotext.isEmpty()) OD_SKIP_WITHOUT_TOOL("pdftotext (poppler-utils) is not installed");
  // QFile::copy does not overwrite an existing file, so the small template has to go first.
  QFile::remove(xServerPath() + "/sys/kvprt#A0.txt");
  ASSERT_TRUE(QFile::copy(QString(CORPORATE_TEMPLATES) + "/kvprt#A0.txt", xServerPath() + "/sys/kvprt#A0.txt"));
  TxPageSetupChoice p;
  p.mode = "PRT";
  p.range = "처음부터";
  p.pdfFile = QString::fromStdString(odtest::home()) + "/models.pdf";
  xPushPageSetupChoice(p);
  ASSERT_TRUE(xModelPrintRequest(models, no(7), "가나상사", 2, "2024.02", "", [] {}));
  QProcess proc;
  // The "-" sends the text to standard output, and -layout keeps the columns in place.
  proc.start(pdftotext, {"-layout", p.pdfFile, "-"});
  ASSERT_TRUE(proc.waitForFinished(30000));
  const QString read = QString::fromUtf8(proc.readAllStandardOutput());
  for (const char* want : {"모델출고현황 ( 가나상사, 월별:2024.02 )", "A2", "Y 200", "2024.02.15"})
    EXPECT_TRUE(read.contains(QString::fromUtf8(want))) << want << "\n" << read.toStdString();
}

}  // namespace

// A serial row being changed is deleted or changed by another PC before
// F12: told in Korean, naming the row; a refusal keeps the typed entry and
// leaves KVMODEL.DBF byte for byte as the other PC left it; a row gone can
// be saved as a new one, a change written over.
TEST_F(SerialTest, ARowDeletedOrChangedElsewhereIsNeverWrittenUnasked) {
  // `peer` is what the other process does to the row: delete it, or set a field to a value.
  // Keeping a changed row takes two refusals, as a second question follows the first; a deleted
  // row takes one.
  const struct {
    const char* name;
    QStringList peer;
    std::deque<bool> answers;
    const char* asked;  // the first question's start
    bool refused;
  } cases[] = {
      {"deleted, kept", {"delete"}, {false}, "다른 컴퓨터에서 삭제된 일련번호 S1입니다.", true},
      {"deleted, saved as new", {"delete"}, {true}, "다른 컴퓨터에서 삭제된 일련번호 S2입니다.", false},
      {"changed, kept", {"KVMODEL04", "딴모델"}, {false, false}, "다른 컴퓨터에서 바뀐 일련번호 S3입니다 (", true},
      {"changed, written over", {"KVMODEL04", "딴모델"}, {true}, "다른 컴퓨터에서 바뀐 일련번호 S4입니다 (", false},
  };
  // One row for each case, S1 to S4 under companies 11 to 14, so a form shows a single row and a
  // case cannot disturb the next. The counter below must start at 10 to match.
  for (int i = 1; i <= int(std::size(cases)); ++i) add(row(QStringLiteral("S%1").arg(i), "2024.05.01", "M1", 10 + i));
  models.close();
  int company = 10;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TFormKVModelMain f;
    f.CompanyNo = no(++company);
    f.CompanyName = "가나상사";
    f.show();
    QApplication::processEvents();
    // The other process addresses the row by its record number, so it is read while the form
    // stands on it.
    const uint32_t recNo = f.models().table().recNo();
    // Editing starts before the other process writes; the form must already hold the old values
    // for F12 to find a difference.
    QTest::keyClick(&f, Qt::Key_F3);
    ASSERT_EQ(f.modeCaption(), "자료수정");
    f.edit(3)->setText("새모델");
    odtest::rowElsewhere(ORDERS_PEER, xServerPath(), "KVMODEL.DBF", recNo, c.peer);
    // Read after the other process has written, so the comparison below catches any byte the form
    // itself changes.
    const QByteArray before = ftest::readFile(xServerPath() + "/KVMODEL.DBF");
    // Starts the recording afresh with this case's answers, so the first message seen belongs to
    // this F12.
    messages.restart(c.answers);
    QTest::keyClick(&f, Qt::Key_F12);
    EXPECT_TRUE(messages.firstShown(QString::fromUtf8(c.asked)));
    if (c.refused) {
      EXPECT_EQ(f.modeCaption(), "자료수정");
      EXPECT_EQ(f.edit(3)->text(), "새모델");
      // Comparing the whole file also covers a search text, a lock mark or an added record that a
      // check of single fields would miss.
      EXPECT_EQ(ftest::readFile(xServerPath() + "/KVMODEL.DBF"), before);
    } else {
      EXPECT_EQ(f.modeCaption(), "자료조회");
      // Read through a second data set, so the check sees what reached the table and not what the
      // form holds.
      xDataSet ds;
      OpenKVMODEL(xServerPath(), ds, false);
      QStringList models;
      for (ds.table().goTop(); !ds.table().eof(); ds.table().skip(1))
        if (ds.fieldText("KVMODEL07").trimmed() == no(company).trimmed()) models << xTrim(ds.fieldText("KVMODEL04"));
      // Exactly one row must be left in both cases: the new one beside the deleted row, which the
      // walk passes over, or the changed one written over in place.
      EXPECT_EQ(models, QStringList{"새모델"});
    }
    f.close();
  }
}
