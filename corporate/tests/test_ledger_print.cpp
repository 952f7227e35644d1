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
#include "testsupport/PrintedAmount.h"
#include "testsupport/RequiredTools.h"
#include "testsupport/TestPaths.h"

using ledgertest::addRow;

namespace {

// Fixture for printing one company's ledger. SetUp stores five rows for company 7 and one for
// company 8, then scopes the data set to company 7. A test puts a template in the server's sys
// folder, saves the print settings, queues a page setup choice and calls the print request, which
// is handed neither template nor settings. The tests then compare the output and check that the
// scope, filter and record number of the shared data set are as before.
class LedgerPrintTest : public ::testing::Test {
 protected:
  void SetUp() override {
    xSetInstalledPrintersForTest(&none);
    ledgertest::createLedgerTables();
    LedgerBook::Open(lst, key);
    // The numbers after the date are amount, receivable, payment and balance, followed by the
    // content, and in the longer rows by the remark, a code, price, quantity and VAT. The balances
    // are written in ready made: 1000 + 30000 = 31000, less the payment of 10000 = 21000, plus
    // 12000 = 33000, plus 500 = 33500.
    addRow(lst, 7, {"2024.02.28", 1000, 1000, 0, 1000, "부품"});
    addRow(lst, 7, {"2024.03.01", 50000, 30000, 20000, 31000, "부품", "부품 교체", "C", 50000, 1, 0});
    addRow(lst, 7, {"2024.03.15", 0, 0, 10000, 21000, "입금", "현금"});
    addRow(lst, 7, {"2024.03.31", 12000, 12000, 0, 33000, "부품A", "부품", "C", 1000, 12, 100});
    addRow(lst, 7, {"2024.04.01", 500, 500, 0, 33500, "부품"});
    // A row of another company inside the same month. If a request let it through, March would
    // show four rows and the total amount would be 62,777 instead of 62,000.
    addRow(lst, 8, {"2024.03.10", 777, 777, 0, 777, "부품"});
    LedgerBook::Scope(lst, key);
    // Leaves the data set on the row of 2024.04.01. A March print does not select that row, so the
    // tests can tell whether the record was really restored or just left where the print ended.
    lst.table().goBottom();
  }
  // The printer list and the queued page setup choices outlive a test. The printer list must be
  // released here, while the member it points to still exists, and a choice left unused would
  // otherwise answer the next test's print.
  void TearDown() override {
    xSetInstalledPrintersForTest(nullptr);
    xClearPageSetupChoices();
  }
  // Runs the request's condition as a query on the table itself, without printing, and reads the
  // date column of what remains. The query is cleared again so that the next scope starts from the
  // company's whole ledger.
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
    // QFile::copy does not overwrite an existing file, so a template left by an earlier call has
    // to go first.
    QFile::remove(xServerPath() + "/sys/" + name);
    ASSERT_TRUE(QFile::copy(QString(CORPORATE_TEMPLATES) + "/" + name, xServerPath() + "/sys/" + name));
  }
  // Writes form 0 as CP949 text with CR LF line ends. The position of a line in the list decides
  // its role in the print, so blank lines must be kept. The sys folder has to exist before the
  // call.
  void writeTemplate(const QStringList& lines) {
    ftest::writeFile(xServerPath() + "/sys/KVPRT#R0.txt", xToCP949(lines.join("\r\n") + "\r\n"));
  }
  // Saves the settings where the print request will find them, so this must run before the
  // request. A failed ASSERT in a helper like this ends the helper, not the test that called it.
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
    // Removes the text of an earlier print, so that a request that writes nothing cannot be taken
    // for a success by reading the old file.
    QFile::remove(c.textFile);
    // The choice has to be queued before the request, which takes it in place of a person filling
    // in the page setup. One choice is pushed for one print.
    xPushPageSetupChoice(c);
    // The name ends in a blank on purpose of the title check: the expected titles have the comma
    // directly after the name.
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
  // The empty printer list. SetUp hands out its address, so it must live as long as the hook is
  // set.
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
  // The scope's members are kind, first, last, content and remark; kind 1 is a day, 2 a month, 3 a
  // period with both ends included and 4 has no dates. Content must match as a whole: "부품" leaves
  // out "부품A". The remark matches anywhere: "교체" finds "부품 교체". A blank content sets no limit, and
  // neither text appears in the title. The last case holds quotes and operators, which must be
  // compared as plain text and so find no row.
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
  // The separator L7 stands between rows, while T9 takes its place after the last one. The amounts
  // add up as 50,000 + 0 + 12,000 = 62,000, but .SUM07 is the last balance, 33,000, and not the
  // sum 85,000. A value fills the width of its token: .LINE has five columns, so "끝", two columns
  // wide in CP949, is followed by three blanks. The empty last entry comes from the line end that
  // closes the text.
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
  // With the three March rows of SetUp this makes 153 rows, enough for more than one page, which
  // the first check on HEAD confirms.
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
  // The foot line itself prints on each page, with its .LINE field left without the closing text
  // until the last page. Counting "F [" against HEAD tells the two apart.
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
  // ASSERT stops at the first wrong number; EXPECT could report up to 1811 failures for one shift
  // in the numbering.
  for (int n = 1; n <= 1811; ++n) ASSERT_EQ(numbers[n - 1], QString::number(n));
}

TEST_F(LedgerPrintTest, ShippedLayoutMatchesTheGoldenFileAndTheLedgerComesBack) {
  useTemplate(0);
  settings(0, true, "위 금액을 확인합니다.");
  const uint32_t before = lst.table().recNo();
  const QString text = printText(month("2024.03"));
  const QString dir = QString::fromStdString(odtest::artefactDir());
  QDir().mkpath(dir);
  // The print is saved before it is compared, so that the actual text is there to look at when it
  // differs from the golden file.
  ftest::writeFile(dir + "/corporate-ledger.txt", xToCP949(text));
  const QByteArray golden = ftest::readFile(QString(CORPORATE_GOLDEN) + "/corporate-ledger.txt");
  // Without this check a golden file that is gone or empty would agree with a print that produced
  // nothing.
  ASSERT_FALSE(golden.isEmpty());
  EXPECT_EQ(xToCP949(text), golden);
  // Afterwards: the company's rows and the same record.
  EXPECT_EQ(lst.table().recNo(), before);
  EXPECT_TRUE(xScoped(lst));
  EXPECT_FALSE(lst.table().hasFilter());
  // All five rows of company 7 are visible again, including those of February and April that the
  // print had left out, and the row of company 8 is still hidden.
  EXPECT_EQ(xVisibleCountInOrder(lst), 5u);
}

TEST_F(LedgerPrintTest, EveryShippedLayoutLoadsAndFillsItsRows) {
  for (int form = 0; form <= 4; ++form) {
    useTemplate(form);
    settings(form, false, "_");
    const QString text = printText(month("2024.03"));
    // Title, last date and total amount are checked in place of a golden file, because the layouts
    // differ. A leftover .LST or .SUM means a token of the template was not replaced by its value.
    EXPECT_TRUE(text.contains("거래내역서 ( 가나상사, 월별:2024.03 )")) << form;
    EXPECT_TRUE(text.contains("2024.03.31")) << form;
    EXPECT_TRUE(text.contains("62,000")) << form;
    EXPECT_FALSE(text.contains(".LST")) << form;
    EXPECT_FALSE(text.contains(".SUM")) << form;
  }
  // Ties the loop above to the list of the settings dialog: a form added there fails here until
  // the loop covers it as well.
  EXPECT_EQ(TFormKVLstSet::FormNames().size(), 5);
}

TEST_F(LedgerPrintTest, AFormOutsideTheListNamesTheMissingTemplate) {
  // Form 0 is present, so the test also shows that the print does not fall back to another layout
  // when the chosen one cannot be found.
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
  // The option -layout keeps the columns of the page in place, and the final "-" sends the text to
  // standard output, where the test reads it.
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
  // The request opens the export dialog modally and does not return until it is closed, so the
  // driver has to be in place beforehand. It sets the output file, saves and closes the dialog
  // from within.
  ftest::ModalPoller<TFormDBF2Excel> driver([&](TFormDBF2Excel& f) {
    f.OutputFile = out;
    // Queued before Save, so that a question asked while saving is answered with No instead of
    // waiting for a person.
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
  // The export handler is global; it is taken out again so that later tests do not find it
  // registered.
  xSetExcelExportHandler(nullptr);
  EXPECT_EQ(driver.seen, 1);
  QString error;
  const TxXlsRows back = xlstest::readFreeXL(out, &error);
  ASSERT_TRUE(error.isEmpty()) << error.toStdString();
  // One heading row and the three rows of March, so back[3] is the row of 2024.03.31.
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
  // Takes the place of starting a real editor. Program and arguments go into one flat list, so one
  // start with one argument gives two entries, and started[1] is the template's path.
  set.StartEditor = [&](const QString& program, const QStringList& args) { started << program << args; };
  set.ListForm->setCurrentRow(3);
  // Only the template of form 2 was copied. Row 3 has no file, so the call must return false and
  // start nothing; the size of two checked below covers both calls.
  EXPECT_FALSE(set.EditTemplate());
  set.ListForm->setCurrentRow(2);
  EXPECT_TRUE(set.EditTemplate());
  ASSERT_EQ(started.size(), 2);
  EXPECT_EQ(QFileInfo(started[1]).fileName(), "KVPRT#R2.txt");
  set.CheckGLine->setChecked(true);
  set.EditGLine->setText("끝");
  // Row 2 is still selected from the editing step, which is why FORM is expected to be 2. The keys
  // are read first as raw text and then through Load, so both the stored form and the reading of
  // it are checked.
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

// The running balance of a ledger and the totals of its print are the sums
// of its stored rows, whatever the rows hold: sales with and without VAT,
// payment rows, rows changed to blank or to quantity 0, deleted rows,
// negative amounts and amounts at the whole width of the fields. A row
// whose amount or balance the table cannot hold is refused and changes
// nothing.
class LedgerSumsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    xSetInstalledPrintersForTest(&none);
    ledgertest::createLedgerTables();
    LedgerBook::Open(lst, key);
    QDir().mkpath(xServerPath() + "/sys");
    ftest::writeFile(
        xServerPath() + "/sys/KVPRT#R0.txt",
        xToCP949(QStringList({"H", "", "", "", "", "", "", "D|.LST04|.LST05|.LST06|.LST07|.LST10|.LST11|.LST12", "",
                              "S|.SUM04|.SUM05|.SUM06|.SUM07|.SUM10|.SUM11|.SUM12", "", ""})
                     .join("\r\n") +
                 "\r\n"));
    TLedgerPrintSettings s;
    ASSERT_TRUE(s.Save());
  }
  void TearDown() override {
    xSetInstalledPrintersForTest(nullptr);
    xClearPageSetupChoices();
  }

  // None gives a VAT of 0; Auto takes it from the price by the ledger's own rule.
  enum class Vat { None, Auto };
  // What the entry panel hands over: the amount from quantity, price and
  // VAT (or typed), the receivable proposed from amount and payment (or typed).
  struct Op {
    enum Kind { New, Change, Delete } kind = New;
    int row = -1;  // Change, Delete: the row's place in the ledger
    qint64 price = 0, quantity = 0;
    Vat vat = Vat::None;
    qint64 payment = 0;
    // A null string means "not typed" and lets entryOf compute the value. An empty but non-null
    // string is a box typed blank and is stored as such, so {} and "" are different cases in the
    // table below.
    QString amountTyped{};  // instead of quantity x (price + VAT)
    QString receivableTyped{};
    // Whether the ledger is expected to take the operation. False means that it must refuse and
    // leave the stored rows as they were.
    bool saved = true;
  };
  // Builds the entry from the same rules the program uses. Price 1005, quantity 3 and Auto give a
  // VAT of 100 and an amount of 3 x 1105 = 3315; a payment of 1000 leaves a receivable of 2315.
  // The date follows the step number, n = 0 being 2024.03.01, so a changed row also takes the date
  // of the step that changes it. With n + 1 as the day, a case may have at most 31 steps.
  static LedgerEntry entryOf(const Op& op, int n) {
    LedgerEntry e;
    e.date = QStringLiteral("2024.03.%1").arg(n + 1, 2, 10, QLatin1Char('0'));
    e.content = QStringLiteral("품목%1").arg(n);
    const qint64 vat = op.vat == Vat::None ? 0 : LedgerEntryRules::Vat(op.price);
    e.unitPrice = QString::number(op.price);
    e.quantity = QString::number(op.quantity);
    e.vat = QString::number(vat);
    if (!op.amountTyped.isNull()) {
      e.amount = op.amountTyped;
    } else {
      e.amount = QString::number(LedgerEntryRules::Amount(op.quantity, op.price, vat));
    }
    e.payment = QString::number(op.payment);
    if (!op.receivableTyped.isNull()) {
      e.receivable = op.receivableTyped;
    } else {
      const auto r = LedgerEntryRules::Receivable(LedgerEntryRules::ParseAmount(e.amount), op.payment);
      // The rule may give no value; the receivable is then handed over blank, not as 0.
      e.receivable = r ? QString::number(*r) : QString();
    }
    return e;
  }
  struct Stored {
    qint64 amount, receivable, payment, balance, price, quantity, vat;
    bool operator==(const Stored&) const = default;
  };
  // Reads the rows in the current scope and leaves the table at its end. Whoever needs a certain
  // record must move to it afterwards.
  std::vector<Stored> stored() {
    std::vector<Stored> out;
    xbase::Table& t = lst.table();
    for (t.goTop(); !t.eof(); t.skip(1))
      out.push_back({xLedgerNumber(lst, "KVLST04"), xLedgerNumber(lst, "KVLST05"), xLedgerNumber(lst, "KVLST06"),
                     xLedgerNumber(lst, "KVLST07"), xLedgerNumber(lst, "KVLST10"), xLedgerNumber(lst, "KVLST11"),
                     xLedgerNumber(lst, "KVLST12")});
    return out;
  }
  // Counts from 0 in the order the scope shows at that moment, so a row number in a case refers to
  // the ledger as the steps before have left it.
  void goToRow(int row) {
    xbase::Table& t = lst.table();
    t.goTop();
    for (int i = 0; i < row; ++i) t.skip(1);
  }
  // The print's fields of each "D" row and of the total line, as numbers.
  std::pair<std::vector<std::vector<qint64>>, std::vector<qint64>> printed() {
    TxPageSetupChoice c;
    c.mode = "TXT";
    c.range = "처음부터";
    c.textFile = QString::fromStdString(odtest::home()) + "/sums.txt";
    QFile::remove(c.textFile);
    xPushPageSetupChoice(c);
    TLedgerScope all;
    all.kind = 4;
    xLedgerPrintRequest(lst, key, "가나상사", all);
    std::vector<std::vector<qint64>> rows;
    std::vector<qint64> sums;
    for (const QString& line : xFromCP949(ftest::readFile(c.textFile)).split("\r\n")) {
      const QStringList parts = line.split('|');
      // A row or total line has seven bars and thus eight parts; headings and blank lines have
      // fewer and are passed over.
      if (parts.size() != 8) continue;
      std::vector<qint64> values;
      for (int i = 1; i < 8; ++i) values.push_back(odtest::printedAmount(parts[i]));
      if (parts[0] == "D") rows.push_back(values);
      if (parts[0] == "S") sums = values;
    }
    return {rows, sums};
  }

  QString key = LedgerBook::OwnerKey("9");
  xDataSet lst;
  QStringList none;
  ftest::RecordingMessages messages;
  xFixedClock clock{QDateTime(QDate(2024, 5, 10), QTime(9, 0))};
};

TEST_F(LedgerSumsTest, TheBalanceAndThePrintedTotalsAreTheSumsOfTheStoredRows) {
  using O = Op;
  const QString full = "999999999999999";  // the whole width of an amount field
  struct Case {
    const char* name;
    std::vector<Op> ops;
  };
  // In the refusal case the balance stands at fifteen nines. Adding 1 would need sixteen digits
  // and is refused; -1 and then 1 are taken and bring it back to the limit. Deleting row 1, the
  // -1, would raise it past the limit, and so would a payment of -1, so both are refused. In the
  // last case a sign before fifteen digits is one character too many, and the twenty-digit amount
  // does not even fit in a qint64.
  const std::vector<Case> cases = {
      {"sales without VAT, with VAT and a payment row",
       {{O::New, -1, 10000, 3}, {O::New, -1, 1005, 3, Vat::Auto, 1000}, {O::New, -1, 0, 0, Vat::None, 20000}}},
      {"a row changed to quantity 0 and a new row of quantity 0",
       {{O::New, -1, 5000, 2}, {O::New, -1, 7000, 1, Vat::Auto}, {O::Change, 0, 5000, 0}, {O::New, -1, 5000, 0}}},
      {"a row blanked, a row deleted",
       {{O::New, -1, 3000, 1},
        {O::New, -1, 4000, 2, Vat::Auto, 500},
        {O::New, -1, 100, 9},
        {O::Change, 1, 0, 0, Vat::None, 0, "", ""},
        {O::Delete, 0}}},
      {"negative amounts and a payment given back",
       {{O::New, -1, 20000, 2, Vat::Auto}, {O::New, -1, -50000, 1}, {O::New, -1, 0, 0, Vat::None, -10000}}},
      {"amounts at the whole width of the fields",
       {{O::New, -1, 0, 0, Vat::None, 0, full},
        {O::New, -1, 0, 0, Vat::None, 0, "-99999999999999"},
        {O::New, -1, 0, 0, Vat::None, 0, "-99999999999999"},
        {O::New, -1, 0, 0, Vat::None, 0, "-999999999999"},
        {O::New, -1, 999999999, 1, Vat::Auto},
        {O::New, -1, 1, 999999}}},
      {"a balance wider than its field is refused",
       {{O::New, -1, 0, 0, Vat::None, 0, full},
        {O::New, -1, 0, 0, Vat::None, 0, "1", {}, false},
        {O::New, -1, 0, 0, Vat::None, 0, "-1"},
        {O::New, -1, 0, 0, Vat::None, 0, "1"},
        {O::Delete, 1, 0, 0, Vat::None, 0, {}, {}, false},
        {O::New, -1, 0, 0, Vat::None, -1, {}, {}, false},
        {O::Change, 0, 0, 0, Vat::None, 0, "-9999999999999"}}},
      {"an amount wider than its field is refused",
       {{O::New, -1, 10, 1},
        {O::New, -1, 999999999, 999999, Vat::Auto, 0, {}, {}, false},
        {O::New, -1, 0, 0, Vat::None, 0, "-" + full, {}, false},
        {O::New, -1, 0, 0, Vat::None, 0, "99999999999999999999", {}, false},
        {O::Change, 0, 0, 0, Vat::None, 0, "1", "1" + full, false}}},
  };
  int company = 10;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case keeps a company of its own.
    key = LedgerBook::OwnerKey(QString::number(company++));
    LedgerBook::Scope(lst, key);
    int n = 0;
    for (const Op& op : c.ops) {
      SCOPED_TRACE(n);
      // Must come before goToRow, since reading the rows moves the table to its end.
      const std::vector<Stored> before = stored();
      bool done = false;
      QString refused, why;
      if (op.kind == O::Delete) {
        goToRow(op.row);
        done = LedgerBook::DeleteLedgerEntry(lst, &why);
      } else {
        if (op.kind == O::Change) goToRow(op.row);
        done = LedgerBook::SaveLedgerEntry(lst, entryOf(op, n), op.kind == O::New, key, "C", &refused, &why);
      }
      EXPECT_EQ(done, op.saved);
      if (!op.saved) {
        // This kind of refusal is reported through why alone; refused stays empty.
        EXPECT_TRUE(refused.isEmpty());
        EXPECT_FALSE(why.isEmpty());
        EXPECT_TRUE(stored() == before) << "a refused row changed the ledger";
      }
      // Refused steps count too, so the dates of later entries leave a gap.
      ++n;
    }
    // The balance of every row follows from the stored rows (the first row
    // starts from its own receivable).
    const std::vector<Stored> rows = stored();
    ASSERT_FALSE(rows.empty());
    qint64 balance = rows[0].receivable;
    qint64 sum04 = 0, sum05 = 0, sum06 = 0, sum10 = 0, sum11 = 0, sum12 = 0;
    for (size_t i = 0; i < rows.size(); ++i) {
      // Worked out again from the stored amounts rather than from the operations, so a balance
      // left stale by a change or deletion further up shows at the first row it affects.
      if (i > 0) balance = LedgerEntryRules::NextBalance(balance, rows[i].amount, rows[i].receivable, rows[i].payment);
      EXPECT_EQ(rows[i].balance, balance) << "row " << i;
      sum04 += rows[i].amount;
      sum05 += rows[i].receivable;
      sum06 += rows[i].payment;
      sum10 += rows[i].price;
      sum11 += rows[i].quantity;
      sum12 += rows[i].vat;
    }
    // The print: each row as stored, each total the sum of the printed rows.
    const auto [printedRows, sums] = printed();
    ASSERT_EQ(printedRows.size(), rows.size());
    ASSERT_EQ(sums.size(), 7u);
    std::vector<qint64> added(7, 0);
    for (size_t i = 0; i < rows.size(); ++i) {
      const Stored& r = rows[i];
      EXPECT_EQ(printedRows[i],
                (std::vector<qint64>{r.amount, r.receivable, r.payment, r.balance, r.price, r.quantity, r.vat}))
          << "row " << i;
      for (size_t k = 0; k < 7; ++k) added[k] += printedRows[i][k];
    }
    // Checked twice: here against the figures on the paper, below against the stored fields. Place
    // 3 is the balance, which is not added up but taken from the last row.
    EXPECT_EQ(sums,
              (std::vector<qint64>{added[0], added[1], added[2], printedRows.back()[3], added[4], added[5], added[6]}));
    EXPECT_EQ(sums, (std::vector<qint64>{sum04, sum05, sum06, balance, sum10, sum11, sum12}));
  }
}
