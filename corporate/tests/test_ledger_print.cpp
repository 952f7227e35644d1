// The company ledger print: the rows a request selects, the template's line
// rules and totals, the shipped layout against a golden file, PDF and Excel
// output, and the ledger data set given back afterwards.
#include <QCheckBox>
#include <QDir>
#include <QLineEdit>
#include <QListWidget>
#include <QProcess>
#include <QStandardPaths>

#include "excel/tests/xls_readback.h"
#include "platform/xbase/Filter.h"
#include "LedgerTestSupport.h"
#include "testsupport/TestHome.h"
#include "excel/uDBF2Excel.h"
#include "print/xDBReport.h"
#include "print/xPageSetupSeam.h"
#include "print/xPrintForm.h"
#include "print/xPrtOn.h"
#include "settings/xIniFile.h"
#include "tables/xScope.h"
#include "text/xClock.h"
#include "text/xCodePage.h"
#include "transactions/uKVLstSet.h"
#include "transactions/uKVPrtR0.h"
#include "testsupport/RequiredTools.h"

using ledgertest::addRow;

namespace {

class LedgerPrintTest : public ::testing::Test {
 protected:
  void SetUp() override {
    xSetInstalledPrintersForTest(&none);
    ledgertest::createLedgerTables();
    LedgerBook::Open(lst, key);
    addRow(lst, 7, {"2024.02.28", 1000, 1000, 0, 1000, "부품"});
    addRow(lst, 7, {"2024.03.01", 50000, 30000, 20000, 31000, "부품", "부품 교체", "C", 50000, 1, 0});
    addRow(lst, 7, {"2024.03.15", 0, 0, 10000, 21000, "입금", "현금"});
    addRow(lst, 7, {"2024.03.31", 12000, 12000, 0, 33000, "부품A", "부품", "C", 1000, 12, 100});
    addRow(lst, 7, {"2024.04.01", 500, 500, 0, 33500, "부품"});
    addRow(lst, 8, {"2024.03.10", 777, 777, 0, 777, "부품"});
    LedgerBook::Scope(lst, key);
    lst.table().goBottom();
  }
  void TearDown() override {
    xSetInstalledPrintersForTest(nullptr);
    xClearPageSetupChoices();
  }
  QStringList selectedDates(const TLedgerScope& s) {
    xbase::Condition c = xbase::Condition::all();
    EXPECT_TRUE(xLedgerPrintCondition(key, s, c));
    xbase::setQuery(lst.table(), c);
    QStringList out = ftest::columnOf(lst, "KVLST02");
    xbase::clearQuery(lst.table());
    return out;
  }
  void useTemplate(int form) {
    const QString name = QString("KVPRT#R%1.txt").arg(form);
    QDir().mkpath(xServerPath() + "/sys");
    QFile::remove(xServerPath() + "/sys/" + name);
    ASSERT_TRUE(QFile::copy(QStringLiteral(CORPORATE_TEMPLATES) + "/" + name, xServerPath() + "/sys/" + name));
  }
  void writeTemplate(const QStringList& lines) {
    ftest::writeFile(xServerPath() + "/sys/KVPRT#R0.txt", xToCP949(lines.join("\r\n") + "\r\n"));
  }
  void settings(int form, bool glineOK, const QString& gline) {
    TLedgerPrintSettings s;
    s.form = form;
    s.glineOK = glineOK;
    s.gline = gline;
    ASSERT_TRUE(s.Save());
  }
  // A print request in text output; the file's text.
  QString printText(const TLedgerScope& s) {
    TxPageSetupChoice c;
    c.mode = "TXT";
    c.range = "처음부터";
    c.textFile = QString::fromStdString(odtest::home()) + "/ledger.txt";
    QFile::remove(c.textFile);
    xPushPageSetupChoice(c);
    xLedgerPrintRequest(lst, key, "가나상사 ", s);
    return xFromCP949(ftest::readFile(c.textFile));
  }
  static TLedgerScope month(const QString& m) {
    TLedgerScope s;
    s.kind = 2;
    s.first = m;
    return s;
  }

  const QString key = LedgerBook::OwnerKey("7");
  xDataSet lst;
  QStringList none;
  ftest::RecordingMessages messages;
  xFixedClock clock{QDateTime(QDate(2024, 5, 10), QTime(9, 0))};
};

TEST_F(LedgerPrintTest, RequestsSelectTheirRowsAndTitles) {
  struct Case {
    TLedgerScope scope;
    QStringList dates;
    QString title;
  };
  const std::vector<Case> cases = {
      {{2, "2024.03"}, {"2024.03.01", "2024.03.15", "2024.03.31"}, "거래내역서 ( 가나상사, 월별:2024.03 )"},
      {{1, "2024.03.15"}, {"2024.03.15"}, "거래내역서 ( 가나상사, 일별:2024.03.15 )"},
      {{3, "2024.02.28", "2024.03.15"},
       {"2024.02.28", "2024.03.01", "2024.03.15"},
       "거래내역서 ( 가나상사, 기간별:2024.02.28 ~ 2024.03.15 )"},
      {{4, "", "", "부품"}, {"2024.02.28", "2024.03.01", "2024.04.01"}, "거래내역서 ( 가나상사 )"},
      {{4, "", "", " ", "부품"}, {"2024.03.01", "2024.03.31"}, "거래내역서 ( 가나상사 )"},
      {{2, "2024.03", "", "부품", "교체"}, {"2024.03.01"}, "거래내역서 ( 가나상사, 월별:2024.03 )"},
      {{4, "", "", "", "\" .or. .T. .or. \""}, {}, "거래내역서 ( 가나상사 )"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(selectedDates(c.scope), c.dates) << c.title.toStdString();
    EXPECT_EQ(xLedgerPrintTitle("가나상사 ", c.scope), c.title);
  }
}

TEST_F(LedgerPrintTest, OnePagePrintsHeadingRowsWithSeparatorsAndTheTotals) {
  QStringList lines;
  for (int i = 1; i <= 6; ++i) lines << QString("H%1").arg(i);
  lines[1] = "[.TITLE] .PG";
  lines[3] = QString(40, '=');  // the title is centred in the width of line 4
  lines << "L7"
        << "D .LST02 .LST07"
        << "T9"
        << "S .SUM04 .SUM05 .SUM06 .SUM07 .SUM10 .SUM11 .SUM12"
        << "F11 [.LINE]"
        << "F12";
  QDir().mkpath(xServerPath() + "/sys");
  writeTemplate(lines);
  settings(0, true, "끝");
  const QStringList printed = printText(month("2024.03")).split("\r\n");
  const QStringList want = {
      "H1",
      "[" + xCP949PadCenter("거래내역서 ( 가나상사, 월별:2024.03 )", 40) + "]   1",
      "H3",
      QString(40, '='),
      "H5",
      "H6",
      "D 2024.03.01            31,000",
      "L7",
      "D 2024.03.15            21,000",
      "L7",
      "D 2024.03.31            33,000",
      "T9",
      "S            62,000            42,000            30,000            33,000      51,000 13       100",
      "F11 [끝   ]",
      "F12",
      ""};
  EXPECT_EQ(printed, want) << printed.join("\n").toStdString();
}

TEST_F(LedgerPrintTest, TheClosingLinePrintsOnceOnTheLastPageOnlyWhenAsked) {
  for (int i = 0; i < 150; ++i) addRow(lst, 7, {"2024.03.20", 1, 1, 0, 1});
  LedgerBook::Scope(lst, key);
  QStringList lines = {"HEAD", "", "", "", "", ""};
  lines << "----"
        << "D .LST02"
        << "===="
        << "SUM .SUM04"
        << "F [.LINE]"
        << "END";
  QDir().mkpath(xServerPath() + "/sys");
  writeTemplate(lines);
  settings(0, true, "마지막줄");
  QString text = printText(month("2024.03"));
  EXPECT_GT(text.count("HEAD"), 1);
  EXPECT_EQ(text.count("마지막줄"), 1);
  EXPECT_EQ(text.count("SUM "), 1);
  EXPECT_EQ(text.count("F ["), text.count("HEAD"));
  EXPECT_GT(text.lastIndexOf("마지막줄"), text.lastIndexOf("D 2024"));
  settings(0, false, "마지막줄");
  text = printText(month("2024.03"));
  EXPECT_EQ(text.count("마지막줄"), 0);
}

TEST_F(LedgerPrintTest, RowNumbersAboveNineHundredNinetyNineKeepEveryDigit) {
  // 1,811 rows of one month: the running number is never cut to the width
  // of its token.
  for (int i = 0; i < 1811 - 3; ++i) addRow(lst, 7, {"2024.03.20", 1, 1, 0, 1});
  LedgerBook::Scope(lst, key);
  QDir().mkpath(xServerPath() + "/sys");
  writeTemplate({"HEAD", "", "", "", "", "", "----", "D .SEQ|.LST02", "====", "SUM .SUM04", "F", "END"});
  settings(0, false, "_");
  const QString text = printText(month("2024.03"));
  QStringList numbers;
  for (const QString& line : text.split('\n'))
    if (line.startsWith("D ")) numbers << line.mid(2).section('|', 0, 0).trimmed();
  ASSERT_EQ(numbers.size(), 1811);
  for (int n = 1; n <= 1811; ++n) ASSERT_EQ(numbers[n - 1], QString::number(n));
}

TEST_F(LedgerPrintTest, ShippedLayoutMatchesTheGoldenFileAndTheLedgerComesBack) {
  useTemplate(0);
  settings(0, true, "위 금액을 확인합니다.");
  const uint32_t before = lst.table().recNo();
  const QString text = printText(month("2024.03"));
  const QString dir = QString::fromStdString(odtest::artefactDir());
  QDir().mkpath(dir);
  ftest::writeFile(dir + "/corporate-ledger.txt", xToCP949(text));
  const QByteArray golden = ftest::readFile(QStringLiteral(CORPORATE_GOLDEN "/corporate-ledger.txt"));
  ASSERT_FALSE(golden.isEmpty());
  EXPECT_EQ(xToCP949(text), golden);
  // Afterwards: the company's rows and the same record.
  EXPECT_EQ(lst.table().recNo(), before);
  EXPECT_TRUE(xScoped(lst));
  EXPECT_FALSE(lst.table().hasFilter());
  EXPECT_EQ(xVisibleCountInOrder(lst), 5u);
}

TEST_F(LedgerPrintTest, EveryShippedLayoutLoadsAndFillsItsRows) {
  for (int form = 0; form <= 4; ++form) {
    useTemplate(form);
    settings(form, false, "_");
    const QString text = printText(month("2024.03"));
    EXPECT_TRUE(text.contains("거래내역서 ( 가나상사, 월별:2024.03 )")) << form;
    EXPECT_TRUE(text.contains("2024.03.31")) << form;
    EXPECT_TRUE(text.contains("62,000")) << form;
    EXPECT_FALSE(text.contains(".LST")) << form;
    EXPECT_FALSE(text.contains(".SUM")) << form;
  }
  EXPECT_EQ(TFormKVLstSet::FormNames().size(), 5);
}

TEST_F(LedgerPrintTest, AFormOutsideTheListNamesTheMissingTemplate) {
  useTemplate(0);
  settings(7, false, "_");
  const uint32_t before = lst.table().recNo();
  EXPECT_FALSE(xLedgerPrintRequest(lst, key, "가나상사", month("2024.03")));
  ASSERT_EQ(messages.messages.size(), 1);
  EXPECT_TRUE(messages.messages.first().contains("KVPRT#R7")) << messages.messages.first().toStdString();
  EXPECT_EQ(lst.table().recNo(), before);
  EXPECT_FALSE(lst.table().hasFilter());
}

TEST_F(LedgerPrintTest, PdfReadBackShowsTheLedger) {
  const QString pdftotext = QStandardPaths::findExecutable("pdftotext");
  if (pdftotext.isEmpty()) OD_SKIP_WITHOUT_TOOL("pdftotext (poppler-utils) is not installed");
  useTemplate(0);
  settings(0, false, "_");
  TxPageSetupChoice c;
  c.mode = "PRT";
  c.range = "처음부터";
  c.pdfFile = QString::fromStdString(odtest::home()) + "/ledger.pdf";
  xPushPageSetupChoice(c);
  ASSERT_TRUE(xLedgerPrintRequest(lst, key, "가나상사", month("2024.03")));
  QProcess p;
  p.start(pdftotext, {"-layout", c.pdfFile, "-"});
  ASSERT_TRUE(p.waitForFinished(30000));
  const QString read = QString::fromUtf8(p.readAllStandardOutput());
  for (const char* want : {"거래내역서 ( 가나상사, 월별:2024.03 )", "2024.03.15", "부품A", "62,000", "33,000"})
    EXPECT_TRUE(read.contains(QString::fromUtf8(want))) << want << "\n" << read.toStdString();
}

TEST_F(LedgerPrintTest, ExcelModeWritesTheTenColumnsInOrder) {
  useTemplate(0);
  settings(0, false, "_");
  xRegisterExcelExport();
  const QString out = QString::fromStdString(odtest::home()) + "/ledger.xls";
  ftest::ModalPoller<TFormDBF2Excel> driver([&](TFormDBF2Excel& f) {
    f.OutputFile = out;
    messages.answers = {false};
    f.Save();
    f.close();
  });
  TxPageSetupChoice c;
  c.mode = "EXC";
  c.range = "처음부터";
  c.showResult = true;
  xPushPageSetupChoice(c);
  ASSERT_TRUE(xLedgerPrintRequest(lst, key, "가나상사", month("2024.03")));
  xSetExcelExportHandler(nullptr);
  EXPECT_EQ(driver.seen, 1);
  QString error;
  const TxXlsRows back = xlstest::readFreeXL(out, &error);
  ASSERT_TRUE(error.isEmpty()) << error.toStdString();
  ASSERT_EQ(back.size(), 4);
  EXPECT_EQ(back[0], (QStringList{"적요일자", "거래내용", "거래금액", "외상금액", "입금금액", "미수잔액", "비고4",
                                  "거래단가", "거래수량", "부 가 세"}));
  EXPECT_EQ(back[3][0], "2024.03.31");
  EXPECT_EQ(back[3][1], "부품A");
}

TEST_F(LedgerPrintTest, SettingsDialogWritesTheKeysAndOpensOnlyAnExistingTemplate) {
  useTemplate(2);
  TFormKVLstSet set;
  QStringList started;
  set.StartEditor = [&](const QString& program, const QStringList& args) { started << program << args; };
  set.ListForm->setCurrentRow(3);
  EXPECT_FALSE(set.EditTemplate());
  set.ListForm->setCurrentRow(2);
  EXPECT_TRUE(set.EditTemplate());
  ASSERT_EQ(started.size(), 2);
  EXPECT_EQ(QFileInfo(started[1]).fileName(), "KVPRT#R2.txt");
  set.CheckGLine->setChecked(true);
  set.EditGLine->setText("끝");
  set.SaveSettings();
  const xIniFile ini(TLedgerPrintSettings::iniPath());
  EXPECT_EQ(ini.value("KVLST", "FORM"), "2");
  EXPECT_EQ(ini.value("KVLST", "GLINEOK"), "Y");
  EXPECT_EQ(ini.value("KVLST", "GLINE"), "끝");
  const TLedgerPrintSettings s = TLedgerPrintSettings::Load();
  EXPECT_TRUE(s.glineOK);
  EXPECT_EQ(s.templateName(), "KVPRT#R2");
}

}  // namespace
