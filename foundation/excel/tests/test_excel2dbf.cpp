// The Excel import: the reader over fixture workbooks (LibreOffice's and
// our writer's), broken files, the import loop and its counts, the choice
// dialog, and "init" with a table in use or a failing row.
#include <gtest/gtest.h>

#include <QFileDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include "tests/FoundationTestSupport.h"
#include "testsupport/QtWait.h"
#include "testsupport/TestHome.h"
#include "excel/uDBF2Excel.h"
#include "excel/uExcel2DBF.h"
#include "excel/xXlsReader.h"
#include "settings/xSettings.h"
#include "tables/uLibKV.h"
#include "text/xCodePage.h"
#include "text/xText.h"
#include "tables/xActionJournal.h"
#include "tables/xTableSwap.h"
#include "tests/ActionKillSupport.h"
#include "testsupport/FaultyDisk.h"
#include "tables/xWriteJournal.h"

#include <QFile>
#include <QMap>
#include <QSet>
#include <sys/wait.h>
#include <unistd.h>
#include "testsupport/TestPaths.h"

namespace {

QString excel2dbfHome() { return QString::fromStdString(odtest::home()); }
QString excel2dbfFixture(const char* name) { return QString(EXCEL_FIXTURES) + "/" + name; }

// Answers the file dialog with `path`, or cancels it when empty.
class FileAnswer : public ftest::ModalPoller<QFileDialog> {
 public:
  explicit FileAnswer(const QString& path)
      : ModalPoller([path](QFileDialog& d) {
          if (path.isEmpty()) {
            d.reject();
            return;
          }
          d.selectFile(path);
          static_cast<QDialog&>(d).accept();
        }) {}
};

// Answers the duplicate choice: "skip", "over", "init" or "" for cancel.
class ChoiceAnswer : public ftest::ModalPoller<TFormExcel2Stat> {
 public:
  explicit ChoiceAnswer(const QString& mode)
      : ModalPoller([mode](TFormExcel2Stat& d) {
          if (mode.isEmpty()) {
            QTest::keyClick(&d, Qt::Key_Escape);
            return;
          }
          (mode == "over" ? d.RadioOver : mode == "init" ? d.RadioInit : d.RadioSkip)->setChecked(true);
          QTest::keyClick(&d, Qt::Key_F12);
        }) {}
};

struct Call {
  QString mode;
  QStringList cells;
};

}  // namespace

TEST(XlsReader, LibreOfficeWorkbookCells) {
  TxXlsReader r;
  TxXlsRows rows;
  ASSERT_TRUE(r.Read(excel2dbfFixture("reader.xls"), rows)) << r.Error().toStdString();
  const TxXlsRows want{{"코드", "품명", "단가", "비율", "등록일", "비고"},
                       {"A001", "똠양꿍 햏", "18000", "0.5", "2024.02.29", ""},
                       {"", "", "1234567", "-2.25", "", "빈 칸 뒤"},
                       {"B002", "후라이드 치킨", "0", "1.125", "1999.12.31", "a,b"}};
  for (int r = 0; r < std::max(rows.size(), want.size()); ++r)
    EXPECT_EQ(rows.value(r), want.value(r)) << rows.value(r).join("|").toStdString();
}

TEST(XlsReader, OurOwnWorkbookAndNumbers) {
  const TxXlsRows sheet{{"가", "", "똠"}, {"", "햏", ""}, {"x"}};
  TxXlsWriter w;
  ASSERT_TRUE(w.Write(excel2dbfHome() + "/OWN.XLS", sheet));
  TxXlsReader r;
  TxXlsRows rows;
  ASSERT_TRUE(r.Read(excel2dbfHome() + "/OWN.XLS", rows));
  EXPECT_EQ(rows, (TxXlsRows{{"가", "", "똠"}, {"", "햏", ""}, {"x", "", ""}}));
  struct Case {
    double v;
    const char* text;
  };
  for (const Case& c : {Case{18000, "18000"}, Case{0.5, "0.5"}, Case{-3, "-3"}, Case{0.1 + 0.2, "0.30000000000000004"},
                        Case{1e20, "1e+20"}})
    EXPECT_EQ(xXlsNumberText(c.v), c.text);
}

TEST(XlsReader, BrokenFilesFailCleanly) {
  const QByteArray good = ftest::readFile(excel2dbfFixture("reader.xls"));
  ASSERT_FALSE(good.isEmpty());
  ftest::writeFile(excel2dbfHome() + "/CUT.XLS", good.left(1500));
  ftest::writeFile(excel2dbfHome() + "/EMPTY.XLS", QByteArray());
  ftest::writeFile(excel2dbfHome() + "/TEXT.XLS", "번호,이름\r\n1,가\r\n");
  for (const QString& path :
       {excel2dbfFixture("renamed.xls"), excel2dbfHome() + "/CUT.XLS", excel2dbfHome() + "/EMPTY.XLS",
        excel2dbfHome() + "/TEXT.XLS", excel2dbfHome() + "/MISSING.XLS"}) {
    TxXlsReader r;
    TxXlsRows rows{{"old"}};
    EXPECT_FALSE(r.Read(path, rows)) << path.toStdString();
    EXPECT_TRUE(rows.isEmpty());
    EXPECT_FALSE(r.Error().isEmpty());
  }
}

TEST(Excel2DBF, FailedOpenEmptiesTheGridAndKeepsSavingDisabled) {
  ftest::RecordingMessages msgs;
  TFormExcel2DBF f;
  f.Title = "표준 엑셀포맷을 지원합니다.";
  {
    FileAnswer none{QString()};
    f.show();
    QTest::qWait(50);
  }
  EXPECT_FALSE(f.ButtonSave->isEnabled());
  ASSERT_TRUE(f.LoadFile(excel2dbfFixture("reader.xls")));
  EXPECT_TRUE(f.ButtonSave->isEnabled());
  EXPECT_EQ(f.GridModel->rowCount(), 4);
  ftest::writeFile(excel2dbfHome() + "/EMPTY.XLS", QByteArray());
  ftest::writeFile(excel2dbfHome() + "/CUT.XLS", ftest::readFile(excel2dbfFixture("wide120.xls")).left(3000));
  const QString xlsx = QStringLiteral("Excel 2007 이후 형식(.xlsx)의 파일입니다. .xls 파일만 가져올 수 있습니다.");
  const QString damaged = QStringLiteral("파일이 손상되었거나 중간에 잘렸습니다");
  const QString notXls = QStringLiteral("Excel 97-2003 통합 문서(.xls)가 아닙니다");
  for (const auto& [bad, why] :
       {std::pair{excel2dbfFixture("renamed.xls"), xlsx}, std::pair{excel2dbfHome() + "/CUT.XLS", damaged},
        std::pair{excel2dbfHome() + "/EMPTY.XLS", notXls}}) {
    ASSERT_TRUE(f.LoadFile(excel2dbfFixture("reader.xls")));
    msgs.texts.clear();
    EXPECT_FALSE(f.LoadFile(bad));
    // The file and why, in Korean; not a word about a program being installed.
    ASSERT_EQ(msgs.texts.size(), 1);
    EXPECT_TRUE(msgs.texts[0].startsWith(QStringLiteral("엑셀 파일을 읽을 수 없습니다.\r") + bad))
        << msgs.texts[0].toStdString();
    EXPECT_TRUE(msgs.texts[0].contains(why)) << msgs.texts[0].toStdString();
    EXPECT_FALSE(msgs.texts[0].contains(QStringLiteral("설치")));
    EXPECT_FALSE(f.ButtonSave->isEnabled());
    EXPECT_EQ(f.GridModel->rowCount(), 0);
  }
  f.close();
}

TEST(Excel2DBF, OpenStepAtShowAndTheFilterMatchesAnyCase) {
  ftest::RecordingMessages msgs;
  QFile::copy(excel2dbfFixture("reader.xls"), excel2dbfHome() + "/lower.xls");
  QStringList filters;
  ftest::ModalPoller<QFileDialog> dialog([&](QFileDialog& d) {
    filters = d.nameFilters();
    d.selectFile(excel2dbfHome() + "/lower.xls");
    static_cast<QDialog&>(d).accept();
  });
  TFormExcel2DBF f;
  f.show();
  OD_WAIT_TRUE(f.ButtonSave->isEnabled());
  EXPECT_EQ(filters, QStringList{"Excel Files (*.[Xx][Ll][Ss])"});
  EXPECT_TRUE(QDir::match(QStringLiteral("*.[Xx][Ll][Ss]"), "a.Xls"));
  EXPECT_EQ(f.GridModel->index(1, 1).data().toString(), "똠양꿍 햏");
  f.close();
}

TEST(Excel2DBF, RowsGoToTheCallbackAndTheAnswersAreCounted) {
  ftest::RecordingMessages msgs;
  // A heading and three rows, the second with blank key cells.
  TxXlsWriter w;
  ASSERT_TRUE(w.Write(excel2dbfHome() + "/ROWS.XLS", {{"코드", "이름"}, {"1", "가"}, {"", ""}, {"3", "다"}}));
  for (const QString& mode : {QStringLiteral("skip"), QStringLiteral("over")}) {
    msgs.texts.clear();
    QVector<Call> calls;
    TFormExcel2DBF f;
    int owner = 0;
    f.RowOwner = &owner;
    f.OnRow = [&](void* o, const QString& m, const QStringList& cells, QString& answer) {
      EXPECT_EQ(o, &owner);
      calls.append({m, cells});
      answer = cells[0].isEmpty() ? "E" : "N";
    };
    ASSERT_TRUE(f.LoadFile(excel2dbfHome() + "/ROWS.XLS"));
    ChoiceAnswer choice(mode);
    f.Save();
    ASSERT_EQ(calls.size(), 3);
    EXPECT_EQ(calls[0].mode, mode);
    EXPECT_EQ(calls[0].cells.size(), 101);
    EXPECT_EQ(calls[0].cells.mid(0, 2), (QStringList{"1", "가"}));
    EXPECT_EQ(calls[2].cells[1], "다");
    EXPECT_EQ(msgs.texts, QStringList{"전체 자료갯수 3중에 \r자료가 공백이라서 제외된 자료가 1개 이고\r"
                                      "기존에 존재하는 자료라서 제외된 자료가 0개 입니다.\r\r"
                                      "정상적으로 2개의 자료가 처리되었습니다."});
    EXPECT_EQ(f.result(), QDialog::Accepted);
  }
  EXPECT_TRUE(xExcelImportSummary(4, 0, 4).endsWith("정상적으로 0개의 자료가 처리되었습니다."));
}

TEST(Excel2DBF, WideSheetPassesColumnsAToCVAndAnEmptyCell100) {
  ftest::RecordingMessages msgs;
  TFormExcel2DBF f;
  QVector<QStringList> got;
  f.OnRow = [&](void*, const QString&, const QStringList& cells, QString& answer) {
    got << cells;
    answer = "D";
  };
  ASSERT_TRUE(f.LoadFile(excel2dbfFixture("wide120.xls")));
  EXPECT_EQ(f.GridModel->columnCount(), 120);
  ChoiceAnswer choice("skip");
  f.Save();
  ASSERT_EQ(got.size(), 2);
  EXPECT_EQ(got[0].size(), 101);
  EXPECT_EQ(got[0][0], "R1-C1");
  EXPECT_EQ(got[0][99], "R1-C100");
  EXPECT_EQ(got[0][100], "");
  EXPECT_TRUE(msgs.texts.last().endsWith("정상적으로 0개의 자료가 처리되었습니다."));
}

TEST(Excel2DBF, CancelledChoiceImportsNothingAndStaysOpen) {
  ftest::RecordingMessages msgs;
  TFormExcel2DBF f;
  int calls = 0;
  f.OnRow = [&](void*, const QString&, const QStringList&, QString&) { ++calls; };
  ASSERT_TRUE(f.LoadFile(excel2dbfFixture("reader.xls")));
  {
    FileAnswer none{QString()};
    f.show();
    QTest::qWait(50);
  }
  ChoiceAnswer cancel{QString()};
  QTest::keyClick(&f, Qt::Key_F12);
  EXPECT_EQ(cancel.seen, 1);
  EXPECT_EQ(calls, 0);
  EXPECT_TRUE(msgs.texts.isEmpty());
  EXPECT_TRUE(f.isVisible());
  f.close();
}

namespace {

// A table KVTEST (CODE C 6, NAME C 20) with `n` rows "OLDi".
void makeTarget(xDataSet& ds, int n) {
  const QString path = xServerPath() + "/KVTEST.DBF";
  QDir().mkpath(xServerPath());
  xbase::Table::create(path.toStdString(), {{"CODE", 'C', 6, 0, 0}, {"NAME", 'C', 20, 0, 0}});
  ds.setDatabaseName(xServerPath());
  ds.setTableName("KVTEST.DBF");
  ds.open();
  for (int i = 1; i <= n; ++i)
    ftest::appendRow(ds, {{"CODE", QString::number(i)}, {"NAME", QStringLiteral("OLD%1").arg(i)}});
}

QStringList codes(xDataSet& ds) {
  QStringList out;
  for (ds.table().goTop(); !ds.table().eof(); ds.table().skip(1)) out << ds.fieldText("CODE");
  return out;
}

// A callback that appends each row to the table, raising at row `failAt`.
TxExcelRowProc appender(xDataSet& ds, int failAt) {
  return [&ds, failAt, n = 0](void*, const QString&, const QStringList& cells, QString& answer) mutable {
    if (++n == failAt) throw xbase::Error("Record is locked by another user");
    ftest::appendRow(ds, {{"CODE", cells[0]}, {"NAME", cells[1]}});
    answer = "N";
  };
}

}  // namespace

TEST(Excel2DBF, InitEmptiesTheTableAndKeepsItWhenARowFails) {
  ftest::RecordingMessages msgs;
  xDataSet ds;
  makeTarget(ds, 4);
  TxXlsWriter w;
  ASSERT_TRUE(w.Write(excel2dbfHome() + "/NEW.XLS", {{"코드", "이름"}, {"a", "새1"}, {"b", "새2"}, {"c", "새3"}}));

  // A callback that raises at row 3: exactly the old rows are back.
  {
    TFormExcel2DBF f;
    f.TargetTable = &ds;
    f.OnRow = appender(ds, 3);
    ASSERT_TRUE(f.LoadFile(excel2dbfHome() + "/NEW.XLS"));
    msgs.answers = {true};
    ChoiceAnswer init("init");
    f.Save();
    ASSERT_EQ(msgs.texts.size(), 3);
    EXPECT_EQ(msgs.texts[0], "기존 자료를 모두 삭제하고 초기화합니다.\r\r확실히 진행하겠습니까 ?");
    EXPECT_EQ(msgs.texts[1], "관련 자료를 삭제하였습니다");
    EXPECT_TRUE(
        msgs.texts[2].startsWith("엑셀 자료를 저장하지 못하였습니다. 기존 자료는 그대로 있습니다.\r\r"
                                 "자료를 처리하는 중에 프로그램 오류가 발생하여"))
        << msgs.texts[2].toStdString();
    EXPECT_TRUE(ds.active());
    EXPECT_FALSE(ds.exclusive());
    EXPECT_EQ(codes(ds), (QStringList{"1", "2", "3", "4"}));
    EXPECT_TRUE(QDir(xServerPath()).entryList({"*.IMPORTCOPY"}).isEmpty());
  }
  // Without a failure the table holds the sheet's rows.
  {
    msgs.texts.clear();
    TFormExcel2DBF f;
    f.TargetTable = &ds;
    f.OnRow = appender(ds, 0);
    ASSERT_TRUE(f.LoadFile(excel2dbfHome() + "/NEW.XLS"));
    msgs.answers = {true};
    ChoiceAnswer init("init");
    f.Save();
    EXPECT_EQ(codes(ds), (QStringList{"a", "b", "c"}));
    EXPECT_FALSE(ds.exclusive());
    EXPECT_TRUE(QDir(xServerPath()).entryList({"*.IMPORTCOPY"}).isEmpty());
  }
  ds.close();
}

// ---- every row checked before any is written ---------------------------------------

namespace {

// KVCHECK.DBF (CODE C 6, NAME C 20, AMT N 9, WHEN C 10) with three rows.
void makeChecked(xDataSet& ds) {
  const QString path = xServerPath() + "/KVCHECK.DBF";
  QDir().mkpath(xServerPath());
  QFile::remove(path);
  xbase::Table::create(
      path.toStdString(),
      {{"CODE", 'C', 6, 0, 0}, {"NAME", 'C', 20, 0, 0}, {"AMT", 'N', 9, 0, 0}, {"WHEN", 'C', 10, 0, 0}});
  ds.setDatabaseName(xServerPath());
  ds.setTableName("KVCHECK.DBF");
  ds.open();
  for (int i = 1; i <= 3; ++i)
    ftest::appendRow(ds, {{"CODE", QString::number(i)}, {"NAME", QStringLiteral("OLD%1").arg(i)}, {"AMT", "100"}});
}

// Every record as CODE/NAME/AMT, deleted ones marked "*".
QStringList checkedRows(xDataSet& ds) {
  QStringList out;
  xbase::Table& t = ds.table();
  t.setShowDeleted(true);
  for (t.goTop(); !t.eof(); t.skip())
    out << (t.deleted() ? "*" : "") + ds.fieldText("CODE") + "/" + ds.fieldText("NAME") + "/" +
               QString::number(qint64(t.number("AMT")));
  t.setShowDeleted(false);
  return out;
}

// The columns of the sheet: code (a key, required), name, amount, date.
TxSheetCheck checkedColumns(xDataSet& ds) {
  return TxSheetCheck({{0, "코 드", "CODE", TxCell::Code, true},
                       {1, "이 름", "NAME", TxCell::Text, true},
                       {2, "금 액", "AMT", TxCell::Number},
                       {3, "일 자", "WHEN", TxCell::Date}},
                      &ds.table(), {0, 1});
}

// Writes a row over the record of its code or as a new one.
TxExcelRowProc checkedWriter(xDataSet& ds) {
  return [&ds](void*, const QString&, const QStringList& cells, QString& answer) {
    xbase::Table& t = ds.table();
    uint32_t found = 0;
    for (t.goTop(); !t.eof(); t.skip())
      if (ds.fieldText("CODE") == cells[0]) found = t.recNo();
    if (found) t.goTo(found);
    xLockedWrite(t, found ? xWriteTo::Current : xWriteTo::NewRecord, [&] {
      ds.setFieldText("CODE", cells[0]);
      ds.setFieldText("NAME", cells[1]);
      t.replace("AMT", static_cast<double>(xStrToInt(cells[2])));
    });
    answer = found ? "U" : "N";
  };
}

}  // namespace

TEST(Excel2DBF, ARowThatCannotBeStoredRefusesTheWholeSheetNamingRowAndCaption) {
  const QStringList before{"1/OLD1/100", "2/OLD2/100", "3/OLD3/100"};
  struct Case {
    const char* what;
    QStringList bad;  // the third data row (sheet row 4)
    QString named;    // what the refusal says of it
  } cases[] = {
      {"amount too wide", {"7", "새", "99999999999", ""}, "4행 '금 액' 칸: 9자리를 넘는 숫자입니다 (99999999999)"},
      {"amount one digit too many",
       {"7", "새", "1234567890", ""},
       "4행 '금 액' 칸: 9자리를 넘는 숫자입니다 (1234567890)"},
      {"amount of 10 digits in 9",
       {"7", "새", "1,000,000,000", ""},
       "4행 '금 액' 칸: 9자리를 넘는 숫자입니다 (1,000,000,000)"},
      {"negative past the width",
       {"7", "새", "-123456789", ""},
       "4행 '금 액' 칸: 부호를 포함하여 9자리를 넘는 숫자입니다 (-123456789)"},
      {"words for a number", {"7", "새", "삼천원", ""}, "4행 '금 액' 칸: 숫자가 아닙니다 (삼천원)"},
      {"no such day", {"7", "새", "3000", "2026.02.30"}, "4행 '일 자' 칸: 날짜가 올바르지 않습니다 (2026.02.30)"},
      {"no date at all", {"7", "새", "3000", "내일"}, "4행 '일 자' 칸: 날짜가 올바르지 않습니다 (내일)"},
      {"blank required cell", {"7", "", "3000", ""}, "4행 '이 름' 칸: 비어 있습니다"},
      {"code wider than its field", {"1234567", "새", "3000", ""}, "4행 '코 드' 칸: 6바이트를 넘습니다 (1234567)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ftest::RecordingMessages msgs;
    xDataSet ds;
    makeChecked(ds);
    int calls = 0;
    TxExcelImportRun run;
    run.Check = checkedColumns(ds);
    run.TargetTable = &ds;
    const TxExcelRowProc write = checkedWriter(ds);
    run.OnRow = [&](void* o, const QString& m, const QStringList& cells, QString& a) {
      ++calls;
      write(o, m, cells, a);
    };
    const QList<QStringList> rows{
        {"1", "가", "1000", "2026.12.01"}, {"5", "나", "2000", ""}, c.bad, {"6", "라", "3000", ""}};
    for (const char* mode : {"skip", "over", "init"}) {
      msgs.texts.clear();
      msgs.answers = {true};
      EXPECT_FALSE(run.Run(mode, rows)) << mode;
      EXPECT_EQ(calls, 0) << mode;
      ASSERT_EQ(msgs.texts.size(), 1) << mode;  // not even the "init" question
      EXPECT_TRUE(msgs.texts[0].startsWith("저장할 수 없는 자료가 있어 아무 자료도 저장하지 않았습니다."));
      EXPECT_TRUE(msgs.texts[0].endsWith("\r\r" + c.named)) << msgs.texts[0].toStdString();
      EXPECT_EQ(checkedRows(ds), before) << mode;
    }
    ds.close();
  }
}

TEST(Excel2DBF, FullWidthAndNegativeNumbersAndBlankRowsPass) {
  ftest::RecordingMessages msgs;
  xDataSet ds;
  makeChecked(ds);
  TxExcelImportRun run;
  run.Check = checkedColumns(ds);
  run.TargetTable = &ds;
  run.OnRow = [&](void* o, const QString& m, const QStringList& cells, QString& a) {
    if (cells[0].isEmpty() && cells[1].isEmpty()) {
      a = "E";
      return;
    }
    checkedWriter(ds)(o, m, cells, a);
  };
  EXPECT_TRUE(run.Run("over", {{"1", "가", "999,999,999", "2024-02-29"},
                               {"", "", "", "아무거나"},  // left out as blank: not checked
                               {"8", "음수", "-12345678", "2024.1.5"}}));
  EXPECT_EQ(checkedRows(ds), (QStringList{"1/가/999999999", "2/OLD2/100", "3/OLD3/100", "8/음수/-12345678"}));
  ds.close();
}

TEST(Excel2DBF, TheRefusalNamesTenRowsThenCountsTheRest) {
  ftest::RecordingMessages msgs;
  TxExcelImportRun run;
  run.Check = TxSheetCheck({{0, "일", "", TxCell::Day, true}});
  QList<QStringList> rows;
  for (int i = 0; i < 13; ++i) rows << QStringList{"32"};
  rows[5] = QStringList{"5"};
  EXPECT_FALSE(run.Run("skip", rows));
  ASSERT_EQ(msgs.texts.size(), 1);
  const QStringList lines = msgs.texts[0].split("\r");
  EXPECT_EQ(lines[3], "2행 '일' 칸: 1부터 31까지의 날이 아닙니다 (32)");
  EXPECT_EQ(lines[8], "8행 '일' 칸: 1부터 31까지의 날이 아닙니다 (32)") << "row 7 of the sheet is good";
  EXPECT_EQ(lines.size(), 3 + 10 + 1);
  EXPECT_EQ(lines.last(), "외 2건");
}

TEST(Excel2DBF, AnErrorWhileWritingTakesBackEveryRowWritten) {
  // The engine refuses the third row (its amount is checked by nobody): the
  // new row and the row written over before it are taken back.
  for (const char* mode : {"skip", "over"}) {
    SCOPED_TRACE(mode);
    ftest::RecordingMessages msgs;
    xDataSet ds;
    makeChecked(ds);
    TxExcelImportRun run;
    run.Check =
        TxSheetCheck({{0, "코 드", "CODE", TxCell::Code, true}, {2, "금 액", "AMT", TxCell::Text}}, &ds.table());
    run.TargetTable = &ds;
    run.OnRow = checkedWriter(ds);
    EXPECT_FALSE(
        run.Run(mode, {{"9", "새", "500"}, {"2", "바뀜", "700"}, {"3", "넘침", "2000000000"}, {"4", "못감", "1"}}));
    EXPECT_EQ(checkedRows(ds), (QStringList{"1/OLD1/100", "2/OLD2/100", "3/OLD3/100", "*9/새/500"}));
    ASSERT_EQ(msgs.texts.size(), 1);
    EXPECT_EQ(msgs.texts[0],
              "엑셀 자료를 저장하지 못하였습니다. 저장하던 자료는 모두 되돌렸습니다.\r\r"
              "KVCHECK.DBF 자료의 '금 액' 칸에 넣기에는 숫자가 너무 커서 저장하지 못하였습니다.");
    ds.close();
  }
}

TEST(Excel2DBF, InitWithTheTableInUseChangesNothing) {
  ftest::RecordingMessages msgs;
  xDataSet ds;
  makeTarget(ds, 3);
  // Another process holds the table shared.
  auto other = std::make_unique<ftest::TableHolder>(ds.filePath());
  TxXlsWriter w;
  ASSERT_TRUE(w.Write(excel2dbfHome() + "/NEW.XLS", {{"코드"}, {"a"}}));
  TFormExcel2DBF f;
  f.TargetTable = &ds;
  int calls = 0;
  f.OnRow = [&](void*, const QString&, const QStringList&, QString&) { ++calls; };
  ASSERT_TRUE(f.LoadFile(excel2dbfHome() + "/NEW.XLS"));
  msgs.answers = {true};
  ChoiceAnswer init("init");
  f.Save();
  ASSERT_EQ(msgs.texts.size(), 2);
  EXPECT_EQ(msgs.texts[1],
            "데이타베이스를 다른곳에서 사용중이라 실패하였습니다.\r모든 프로그램을 종료하고 네트웍상에서 다른 "
            "사용자가 있는지 확인하시고\r컴퓨터를 껏다 키신후에 다시 실행하십시오.");
  EXPECT_EQ(calls, 0);
  EXPECT_TRUE(ds.active());
  EXPECT_EQ(codes(ds), (QStringList{"1", "2", "3"}));
  // "No" to the question changes nothing either.
  other.reset();
  msgs.texts.clear();
  msgs.answers = {false};
  ChoiceAnswer init2("init");
  f.Save();
  EXPECT_EQ(msgs.texts.size(), 1);
  EXPECT_EQ(codes(ds), (QStringList{"1", "2", "3"}));
  ds.close();
}

// An "init" of a table a dead action names, while the action must wait
// (the disk cannot read its other table for a moment): swapped in, the new
// table would leave the action nothing to finish but to set it aside half
// made. The import is refused before a row is read, the old table and the
// action as they were; once the disk reads again the action is finished on
// the old table first, and the sheet takes its place.
TEST(Excel2DBF, InitUnderAHalfDoneActionThatMustWaitIsRefusedBeforeARowIsRead) {
  ftest::RecordingMessages msgs;
  xDataSet ds;
  makeTarget(ds, 3);
  xPrepareActionFolder(xServerPath());
  const std::string target = QFile::encodeName(ds.filePath()).toStdString();
  const std::string other = QFile::encodeName(xServerPath() + "/KVOTHER.DBF").toStdString();
  xbase::Table::create(other, {{"AMT", 'N', 10, 0, 0}});
  {
    xbase::Table o;
    o.open(other);
    o.appendBlank();
    o.replace("AMT", 5);
    o.commit();
  }
  // Row 1 renamed, then the other table's amount: killed between them.
  ASSERT_TRUE(ftest::killedAtStep("payment", 1, [&] {
    xbase::Table t, o;
    t.open(target);
    o.open(other);
    t.goTo(1);
    t.lockRecord(1);
    o.goTo(1);
    o.lockRecord(1);
    xJournalAction a(xServerPath(), QStringLiteral("payment"));
    t.replace("NAME", "FIXED1");
    a.takeChange(t);
    o.replace("AMT", 6);
    a.takeChange(o);
    a.run(xActionTablesOf(xServerPath(), {&t, &o}));
  }));
  auto otherAmount = [&] {
    xbase::Table o;
    o.open(other, {.readOnly = true});
    o.goTo(1);
    return o.number("AMT");
  };
  auto journals = [](const char* pattern) {
    return QDir(xActionFolder(xServerPath())).entryList({QString::fromLatin1(pattern)}, QDir::Files).size();
  };
  TxXlsWriter w;
  ASSERT_TRUE(w.Write(excel2dbfHome() + "/NEW.XLS", {{"코드", "이름"}, {"a", "새1"}}));
  TFormExcel2DBF f;
  f.TargetTable = &ds;
  int calls = 0;
  const TxExcelRowProc append = appender(ds, 0);
  f.OnRow = [&](void* p, const QString& c, const QStringList& cells, QString& answer) {
    ++calls;
    append(p, c, cells, answer);
  };
  ASSERT_TRUE(f.LoadFile(excel2dbfHome() + "/NEW.XLS"));
  {
    odtest::ReadErrors errors("/KVOTHER.DBF");
    msgs.answers = {true};
    ChoiceAnswer init("init");
    f.Save();
  }
  ASSERT_EQ(msgs.texts.size(), 2);
  EXPECT_TRUE(msgs.texts[1].startsWith(
      "새 자료를 만들 곳을 준비하지 못하여 실패하였습니다.\r기존 자료는 그대로 있습니다.\r\rKVOTHER.DBF 파일을 읽거나 "
      "쓰지 못하였습니다."))
      << msgs.texts[1].toStdString();
  EXPECT_EQ(calls, 0);
  EXPECT_TRUE(ds.active());
  EXPECT_FALSE(ds.exclusive());
  EXPECT_EQ(codes(ds), (QStringList{"1", "2", "3"}));
  EXPECT_EQ(journals("*.ACT"), 1);
  EXPECT_EQ(otherAmount(), 5);

  msgs.texts.clear();
  msgs.answers = {true};
  ChoiceAnswer init("init");
  f.Save();
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(codes(ds), (QStringList{"a"}));
  EXPECT_EQ(otherAmount(), 6);
  EXPECT_EQ(journals("*.ACT"), 0);
  EXPECT_EQ(journals("*.ASIDE"), 0);
  EXPECT_FALSE(msgs.texts.join("\n").contains(QStringLiteral("마무리하지 못했습니다")))
      << msgs.texts.join("\n").toStdString();
  ds.close();
}

// ---- "init" killed at any point ------------------------------------------------------

namespace {

// KVTEST.DBF with its CODE index in `folder`: `n` rows "O<i>" named "OLD".
void makeIndexed(const QString& folder, int n) {
  QDir(folder).removeRecursively();
  QDir().mkpath(folder);
  xbase::Table::create((folder + "/KVTEST.DBF").toStdString(), {{"CODE", 'C', 6, 0, 0}, {"NAME", 'C', 20, 0, 0}});
  xDataSet ds;
  ds.setDatabaseName(folder);
  ds.setTableName("KVTEST.DBF");
  ds.setExclusive(true);
  ds.open();
  ds.indexTag("CODE", "CODE");
  for (int i = 1; i <= n; ++i) ftest::appendRow(ds, {{"CODE", QStringLiteral("O%1").arg(i)}, {"NAME", "OLD"}});
}

// Runs the peer; true when it was killed by SIGKILL.
bool peerKilled(const QStringList& args) {
  const QByteArray peer(EXCEL_IMPORT_PEER);
  const pid_t pid = ::fork();
  if (pid == 0) {
    std::vector<QByteArray> bytes{peer};
    for (const QString& a : args) bytes.push_back(a.toLocal8Bit());
    std::vector<char*> argv;
    for (QByteArray& b : bytes) argv.push_back(b.data());
    argv.push_back(nullptr);
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    ::execv(argv[0], argv.data());
    ::_exit(127);
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  EXPECT_TRUE(WIFSIGNALED(status) || (WIFEXITED(status) && WEXITSTATUS(status) == 0)) << status;
  return WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
}

// The table as the next start finds it: recovered first, then every row
// read in record order and each one found again through the index.
struct Seen {
  int rows = 0;
  QSet<QString> names;
  bool indexAgrees = true;
};
Seen afterStart(const QString& folder) {
  xRecoverTableSwap(folder);
  Seen s;
  xDataSet ds;
  ds.setDatabaseName(folder);
  ds.setTableName("KVTEST.DBF");
  ds.open();
  EXPECT_NO_THROW(ds.setOrderByName("CODE"));
  QStringList codes;
  ds.setOrder(0);
  for (ds.table().goTop(); !ds.table().eof(); ds.table().skip(1)) {
    codes << ds.fieldText("CODE");
    s.names << ds.fieldText("NAME");
  }
  s.rows = codes.size();
  ds.setOrderByName("CODE");
  for (const QString& c : codes) s.indexAgrees = s.indexAgrees && ds.seek(c);
  EXPECT_FALSE(QFileInfo::exists(folder + "/" + xTableSwapWorkName())) << "the work folder is gone";
  return s;
}

}  // namespace

TEST(Excel2DBFKill, InitKilledAtAnyRowLeavesTheOldTableWhole) {
  const QString folder = excel2dbfHome() + "/kill";
  TxXlsRows sheet{{"코드", "이름"}};
  for (int i = 1; i <= 150; ++i) sheet.push_back({QStringLiteral("N%1").arg(i), "NEW"});
  TxXlsWriter w;
  ASSERT_TRUE(w.Write(excel2dbfHome() + "/KILL.XLS", sheet));
  struct Case {
    int row;   // killed as this row arrives; 0: never
    int rows;  // what the next start finds
    QString name;
  };
  for (const Case& c : {Case{1, 50, "OLD"}, Case{100, 50, "OLD"}, Case{150, 50, "OLD"}, Case{0, 150, "NEW"}}) {
    SCOPED_TRACE(c.row);
    makeIndexed(folder, 50);
    EXPECT_EQ(peerKilled({"form", folder, excel2dbfHome() + "/KILL.XLS", QString::number(c.row)}), c.row != 0);
    const Seen s = afterStart(folder);
    EXPECT_EQ(s.rows, c.rows);
    EXPECT_EQ(s.names, QSet<QString>{c.name});
    EXPECT_TRUE(s.indexAgrees);
  }
}

TEST(Excel2DBFKill, SwapKilledAtAnyMoveIsPutBackAtTheNextStart) {
  const QString folder = excel2dbfHome() + "/swap";
  // Two files (table and index) replaced: the journal's moves are 0 and 1.
  for (int step : {0, 1}) {
    SCOPED_TRACE(step);
    makeIndexed(folder, 30);
    EXPECT_TRUE(peerKilled({"swap", folder, QString::number(step)}));
    EXPECT_TRUE(QFileInfo::exists(folder + "/" + xTableSwapWorkName())) << "the journal waits for the start";
    const Seen s = afterStart(folder);
    EXPECT_EQ(s.rows, 30);
    EXPECT_EQ(s.names, QSet<QString>{"OLD"});
    EXPECT_TRUE(s.indexAgrees);
  }
  makeIndexed(folder, 30);
  EXPECT_FALSE(peerKilled({"swap", folder, "-1"}));
  const Seen s = afterStart(folder);
  EXPECT_EQ(s.rows, 30);
  EXPECT_EQ(s.names, QSet<QString>{"NEW"});
  EXPECT_TRUE(s.indexAgrees);
}

// ---- "skip" and "over" killed at any point ------------------------------------------

namespace {

// The live rows of KVTEST.DBF in `folder` as "code/name" in code order,
// each found again through the index; `indexAgrees` false when one is not.
QStringList liveRows(const QString& folder, bool* indexAgrees) {
  xDataSet ds;
  ds.setDatabaseName(folder);
  ds.setTableName("KVTEST.DBF");
  ds.open();
  QStringList rows;
  for (ds.table().goTop(); !ds.table().eof(); ds.table().skip(1))
    rows << ds.fieldText("CODE") + "/" + ds.fieldText("NAME");
  ds.setOrderByName("CODE");
  *indexAgrees = true;
  for (const QString& r : rows) *indexAgrees = *indexAgrees && ds.seek(r.section('/', 0, 0));
  rows.sort();
  return rows;
}

// The 50 rows makeIndexed writes, with `changes` ("code/name") put in.
QStringList oldRowsWith(const QStringList& changes) {
  QMap<QString, QString> byCode;
  for (int i = 1; i <= 50; ++i) byCode[QStringLiteral("O%1").arg(i)] = "OLD";
  for (const QString& c : changes) byCode[c.section('/', 0, 0)] = c.section('/', 1);
  QStringList rows;
  for (auto it = byCode.begin(); it != byCode.end(); ++it) rows << it.key() + "/" + it.value();
  rows.sort();
  return rows;
}

// Ten rows: the odd ones new codes N1, N3, ..., the even ones codes the
// table holds (O2, O4, ...), all named "NEW".
QString writeUndoSheet() {
  TxXlsRows sheet{{"코드", "이름"}};
  for (int i = 1; i <= 10; ++i)
    sheet.push_back({(i % 2 ? QStringLiteral("N%1") : QStringLiteral("O%1")).arg(i), QStringLiteral("NEW")});
  const QString path = excel2dbfHome() + "/UNDO.XLS";
  TxXlsWriter w;
  EXPECT_TRUE(w.Write(path, sheet));
  return path;
}

}  // namespace

TEST(Excel2DBFKill, SkipOrOverKilledAtAnyStepIsTakenBackAtTheNextStart) {
  const QString folder = excel2dbfHome() + "/undo";
  const QString sheet = writeUndoSheet();
  struct Case {
    const char* mode;
    const char* step;
    QStringList leftByTheKill;  // what the table holds before the next start
  };
  const QStringList overAll{"N1/NEW", "O2/NEW", "N3/NEW", "O4/NEW", "N5/NEW",
                            "O6/NEW", "N7/NEW", "O8/NEW", "N9/NEW", "O10/NEW"};
  const Case cases[] = {
      {"skip", "row:1", {}},
      {"skip", "row:6", {"N1/NEW", "N3/NEW", "N5/NEW"}},
      {"over", "row:6", overAll.mid(0, 5)},
      {"over", "row:10", overAll.mid(0, 9)},
      // Row 5's write is in the journal, not yet in the table.
      {"over", "line:5", overAll.mid(0, 4)},
      {"skip", "line:2", {"N1/NEW"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.mode) + " " + c.step);
    makeIndexed(folder, 50);
    EXPECT_TRUE(peerKilled({"rows", folder, sheet, c.mode, c.step}));
    bool agrees = false;
    EXPECT_EQ(liveRows(folder, &agrees), oldRowsWith(c.leftByTheKill)) << "what the kill left half-done";
    EXPECT_EQ(xWriteJournals(folder).size(), 1);
    xUndoDeadWritesAtStart(folder);
    EXPECT_EQ(liveRows(folder, &agrees), oldRowsWith({}));
    EXPECT_TRUE(agrees);
    EXPECT_TRUE(xWriteJournals(folder).isEmpty());
    // A second start finds nothing more to do.
    EXPECT_EQ(xUndoDeadWrites(folder), 0);
  }
  // Not killed: every row stands and the journal is gone.
  makeIndexed(folder, 50);
  EXPECT_FALSE(peerKilled({"rows", folder, sheet, "over", "none"}));
  bool agrees = false;
  EXPECT_EQ(liveRows(folder, &agrees), oldRowsWith(overAll));
  EXPECT_TRUE(agrees);
  EXPECT_TRUE(xWriteJournals(folder).isEmpty());
}

TEST(Excel2DBFKill, ARowChangedByAnotherPCAfterTheKillKeepsItsChange) {
  const QString folder = excel2dbfHome() + "/undo";
  makeIndexed(folder, 50);
  EXPECT_TRUE(peerKilled({"rows", folder, writeUndoSheet(), "over", "row:6"}));
  {
    // Another PC renames O4 (which the import had written over) before the start.
    xDataSet other;
    other.setDatabaseName(folder);
    other.setTableName("KVTEST.DBF");
    other.open();
    other.setOrderByName("CODE");
    ASSERT_TRUE(other.seek("O4"));
    xbase::Table::RecordLock lock(other.table(), other.table().recNo());
    other.setFieldText("NAME", "THEIRS");
    other.table().commit();
  }
  int left = 0;
  EXPECT_EQ(xUndoDeadWrites(folder, {}, &left), 1);
  EXPECT_EQ(left, 1);
  bool agrees = false;
  EXPECT_EQ(liveRows(folder, &agrees), oldRowsWith({"O4/THEIRS"}));
  EXPECT_TRUE(agrees);
}

// The undo file is a file of the shared folder, taken back by every
// program that starts: one that names a table outside the data root (one
// of the PC's own that holds what the import wrote) is not acted on, and
// the table elsewhere keeps its rows.
TEST(Excel2DBFKill, AnUndoFileNamingATableOutsideTheDataRootTakesNothingBack) {
  const QString folder = excel2dbfHome() + "/undo";
  makeIndexed(folder, 50);
  EXPECT_TRUE(peerKilled({"rows", folder, writeUndoSheet(), "over", "row:6"}));
  const QStringList undo = xWriteJournals(folder);
  ASSERT_EQ(undo.size(), 1);
  const QString elsewhere = excel2dbfHome() + "/undo-elsewhere";
  QDir(elsewhere).removeRecursively();
  ASSERT_TRUE(QDir().mkpath(elsewhere));
  for (const QString& f : QDir(folder).entryList({"KVTEST.*"}, QDir::Files))
    ASSERT_TRUE(QFile::copy(folder + "/" + f, elsewhere + "/" + f));
  bool agrees = false;
  const QStringList written = liveRows(elsewhere, &agrees);
  const QString path = xActionFolder(folder) + undo[0];
  QByteArray text = ftest::readFile(path);
  text.replace(0, text.indexOf('\n'), "ODUND1 " + QByteArray("../undo-elsewhere/KVTEST.DBF").toBase64());
  ftest::writeFile(path, text);
  EXPECT_EQ(xUndoDeadWrites(folder), 1);
  EXPECT_EQ(liveRows(elsewhere, &agrees), written);
  EXPECT_TRUE(xWriteJournals(folder).isEmpty());
  QDir(elsewhere).removeRecursively();
}

TEST(Excel2DBFKill, TheNextImportTakesBackAKilledOneFirst) {
  const QString folder = excel2dbfHome() + "/undo";
  makeIndexed(folder, 50);
  EXPECT_TRUE(peerKilled({"rows", folder, writeUndoSheet(), "over", "row:6"}));
  // This program's data root is the folder; its import opens the table as
  // the screens do and writes one row of its own.
  qputenv("ORDERDESK_HOME", QFile::encodeName(folder));
  ASSERT_EQ(xServerPath(), folder);
  ftest::RecordingMessages msgs;
  xDataSet ds;
  ds.setDatabaseName(folder);
  ds.setTableName("KVTEST.DBF");
  ds.open();
  ds.setOrderByName("CODE");
  TxExcelImportRun run;
  run.TargetTable = &ds;
  run.OnRow = appender(ds, 0);
  EXPECT_TRUE(run.Run("skip", {{"Z1", "MINE"}}));
  ds.close();
  bool agrees = false;
  EXPECT_EQ(liveRows(folder, &agrees), oldRowsWith({"Z1/MINE"}));
  EXPECT_TRUE(agrees);
  EXPECT_TRUE(xWriteJournals(folder).isEmpty());
}

TEST(Excel2DBFKill, ALiveImportsJournalIsLeftAlone) {
  xDataSet ds;
  makeTarget(ds, 3);
  {
    xWriteJournal journal(ds.table(), xServerPath());
    ftest::appendRow(ds, {{"CODE", "9"}, {"NAME", "NEW"}});
    EXPECT_EQ(xWriteJournals(xServerPath()).size(), 1);
    // Another start meanwhile: the writer holds its journal.
    EXPECT_EQ(xUndoDeadWrites(xServerPath()), 0);
    EXPECT_EQ(codes(ds), (QStringList{"1", "2", "3", "9"}));
  }
  EXPECT_TRUE(xWriteJournals(xServerPath()).isEmpty()) << "the writes stand once the journal ends";
  // One a writer was killed while making (never named, nothing written under it) goes.
  const QString making = xActionFolder(xServerPath()) + "1-0.UNDNEW";
  ftest::writeFile(making, "ODUND1 ");
  EXPECT_EQ(xUndoDeadWrites(xServerPath()), 0);
  EXPECT_FALSE(QFileInfo::exists(making));
  EXPECT_EQ(codes(ds), (QStringList{"1", "2", "3", "9"}));
  ds.close();
}
