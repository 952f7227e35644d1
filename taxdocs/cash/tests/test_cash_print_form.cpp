// The cash-receipt print form as the list reaches it: the template from the
// sys folder, the settings of KVTYPE.INI, the receipt printer on a
// pseudo-terminal and on a printer device file, and the driver path to PDF.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>

#include "CashTestSupport.h"
#include "testsupport/PtyDevice.h"
#include "testsupport/TestHome.h"
#include "testsupport/RequiredTools.h"
#include "cash/ECashPrint.h"
#include "cash/uKVECashPrint.h"
#include "print/xPageSetupSeam.h"
#include "print/xPrintForm.h"
#include "print/xPrtOn.h"
#include "receivers/xTaxReceivers.h"
#include "settings/xIniFile.h"
#include "settings/xPorts.h"
#include "tables/xMark.h"
#include "text/xCodePage.h"
#include "testsupport/TestPaths.h"

// Prints cash receipts end to end, from template file, settings and table rows to the bytes or
// pages that come out. Most tests write a template and settings, pick rows by a filter or the
// cursor, and call the receiver that xCashPrinter returns; others drive TFormKVECashPrint directly
// to see its result or its line position. With a receipt printer set, the output is a byte stream
// on a port; without a settings file it goes through the page setup to a PDF. The template, the
// settings and the queued page setup choice must be in place before the print starts.
void RegisterCashReceiptScreens();

namespace {

using cashtest::addReceipt;
using cashtest::CashTable;

// Mixes the kinds of line a template can hold: commands, placeholders, a lower-case .r2c2 that
// stays text, and .EC09 directly followed by a character. The last line stands behind .EOF and
// carries a placeholder, so a leak would show up in the output.
const QStringList kFixtureTemplate = {
    ".LOGO1",
    ".R2C2.현금영수증.R1C1",
    "영수증번호 .EC18   발행일자 .EC01",
    "승인번호   .EC05",
    "식별번호   .EC04",
    ".r2c2 공급가액 .EC06",
    "부 가 세   .EC07",
    "합    계   .R2C1.EC09원.R1C1",
    ".BARCO",
    ".CUT",
    ".EOF",
    "이 줄은 나가지 않습니다 .EC18",
};

// Holds three receipts that differ where printing branches: KVEC03 is 개인 or 사업, which selects the
// title, and KVEC04 is a phone number, a business number or a 13-digit number, each masked
// differently. Tests narrow these rows with mark() or move the cursor.
class CashPrintForm : public ::testing::Test {
 protected:
  CashTable t;
  ftest::RecordingMessages messages;
  // Passed by address in SetUp and withdrawn in TearDown, so it has to be a member that outlives
  // the test body.
  QStringList none;

  void SetUp() override {
    xSetInstalledPrintersForTest(&none);
    RegisterCashReceiptScreens();
    addReceipt(t.ds, {{"KVEC18", "1000-00001"},
                      {"KVEC01", "2025.03.08"},
                      {"KVEC03", "개인"},
                      {"KVEC04", "010-1234-5678"},
                      {"KVEC05", "123456789"},
                      {"KVEC06", "10000"},
                      {"KVEC07", "1000"},
                      {"KVEC09", "11000"},
                      {"KVEC10", "승인완료"}});
    addReceipt(t.ds, {{"KVEC18", "1000-00002"},
                      {"KVEC01", "2025.03.09"},
                      {"KVEC03", "사업"},
                      {"KVEC04", "123-45-67891"},
                      {"KVEC05", "223456789"},
                      {"KVEC06", "20000"},
                      {"KVEC07", "2000"},
                      {"KVEC09", "22000"},
                      {"KVEC10", "승인완료"}});
    addReceipt(t.ds, {{"KVEC18", "1000-00003"},
                      {"KVEC01", "2025.03.10"},
                      {"KVEC03", "개인"},
                      {"KVEC04", "9001011234568"},
                      {"KVEC09", "33000"}});
    // Adding rows moves the cursor; tests that set no filter print the current row and count on it
    // being 1000-00001.
    t.ds.table().goTop();
  }
  // Drops page setup choices a failed test may have left queued, which would otherwise answer the
  // next test's print.
  void TearDown() override {
    xSetInstalledPrintersForTest(nullptr);
    xClearPageSetupChoices();
  }
  // Templates are stored in CP949 with CRLF line ends, the last line included, so the Korean text
  // has to be converted before writing.
  static void writeTemplate(const QStringList& lines) {
    ftest::writeFile(xServerPath() + "/sys/KVPRT#56.TXT", xToCP949(lines.join("\r\n") + "\r\n"));
  }
  static void useShippedTemplate() {
    QDir().mkpath(xServerPath() + "/sys");
    // QFile::copy refuses to overwrite, so a template left in place would make the copy fail.
    QFile::remove(xServerPath() + "/sys/KVPRT#56.TXT");
    ASSERT_TRUE(QFile::copy(QString(TAXDOCS_TEMPLATES) + "/KVPRT#56.TXT", xServerPath() + "/sys/KVPRT#56.TXT"));
  }
  // Saves the three values the print reads back from the file. An ASSERT that fails in here
  // returns from this helper only, and the calling test goes on.
  static void settings(const QString& printerOn, const QString& port, const QString& baud = "9600") {
    xEnsureLogFolder();
    xIniFile ini(TECashSet::Path());
    ini.setValue("ECASH", "PR1ON", printerOn);
    ini.setValue("ECASH", "P1Port", port);
    ini.setValue("ECASH", "P1Baud", baud);
    ASSERT_TRUE(ini.save());
  }
  // Narrows the view to the rows of the given receipt numbers, as the list
  // does with its marks.
  void mark(const QStringList& numbers) {
    for (const QString& n : numbers) {
      xbase::Table& tb = t.ds.table();
      tb.goTo(cashtest::recnoOf(t.ds, n));
      // The row stays locked from before the field is changed until the change is committed.
      tb.lockRecord(tb.recNo());
      ASSERT_NO_THROW(t.ds.setFieldText("KVEC99", "4321"));
      tb.commit();
      tb.unlockRecord(tb.recNo());
    }
    // The filter, not the stored value alone, is what narrows the print. goTop comes after it so
    // that the cursor starts on a row the filter lets through.
    xSetFilter(t.ds, "KVEC99 = '4321'");
    t.ds.table().goTop();
  }
  // Hands back no result, so callers judge a print by the recorded messages, the bytes received or
  // the files written.
  void print() {
    TCashPrintReceiver receiver = xCashPrinter();
    ASSERT_TRUE(receiver);
    receiver(nullptr, t.ds);
  }
  static QByteArray fromHexFile(const QString& path) {
    QByteArray hex = ftest::readFile(path);
    hex.replace(' ', "").replace('\n', "").replace('\r', "");
    return QByteArray::fromHex(hex);
  }
  // Compares with the committed golden file; a missing or different file
  // leaves the actual bytes in the artefact folder for review.
  static void expectGolden(const QByteArray& actual, const char* name) {
    const QByteArray want = fromHexFile(QString(TAXDOCS_CASH_GOLDEN) + "/" + name);
    if (want != actual) {
      QFile out(QString::fromStdString(odtest::artefactDir()) + "/" + name);
      if (out.open(QIODevice::WriteOnly)) {
        const QByteArray hex = actual.toHex(' ');
        // Each byte takes three characters, two digits and a space, so a step of 48 covers 16
        // bytes; writing 47 leaves out the space at the line's end. fromHexFile reads this layout
        // back.
        for (qsizetype i = 0; i < hex.size(); i += 48) out.write(hex.mid(i, 47) + "\n");
      }
    }
    // Compared as hex text so that a mismatch shows readable bytes.
    EXPECT_EQ(want.toHex(' ').toStdString(), actual.toHex(' ').toStdString()) << name;
  }
};

TEST_F(CashPrintForm, ReceiptPrinterOnAPtyGivesTheCommittedBytes) {
  writeTemplate(kFixtureTemplate);
  odtest::PtyDevice pty;
  ASSERT_TRUE(pty.ok());
  settings("Y", QString::fromStdString(pty.slavePath()));
  const QByteArray dbfBefore = ftest::readFile(cashtest::cashPath());
  const std::string got = pty.readWhile([&] { print(); });
  EXPECT_TRUE(messages.texts.isEmpty()) << messages.texts.join("|").toStdString();
  const QByteArray bytes = QByteArray::fromStdString(got);
  expectGolden(bytes, "ecash_receipt_serial.hex");
  // The serial path prints the barcode line as text; nothing past ".EOF".
  EXPECT_TRUE(bytes.contains(".BARCO\r\n"));
  // No filter is set, so only the current receipt may print although the table holds three.
  EXPECT_FALSE(bytes.contains("1000-00002"));
  EXPECT_FALSE(bytes.contains(xToCP949("나가지")));
  EXPECT_TRUE(bytes.contains(xToCP949("010-****-5678")));
  EXPECT_EQ(ftest::readFile(cashtest::cashPath()), dbfBefore);  // printing changes no row

  // LPT1 through [PORTS] to a device file the test made: the same stream,
  // with the receipt number as a CODABAR barcode.
  const QString device = QString::fromStdString(odtest::home()) + "/lp0";
  ftest::writeFile(device, QByteArray());
  ASSERT_TRUE(xSetPortDevice("LPT1", device));
  settings("Y", "LPT1");
  t.ds.table().goTop();
  print();
  EXPECT_TRUE(messages.texts.isEmpty()) << messages.texts.join("|").toStdString();
  // Derived from the serial stream by exchanging the barcode line alone, which proves that the two
  // paths agree everywhere else. The barcode command has no line end of its own, so the CRLF goes
  // too.
  QByteArray expected = bytes;
  expected.replace(".BARCO\r\n", QByteArray::fromHex("1d683c1d6b470c") + "A1000-00001A");
  EXPECT_EQ(ftest::readFile(device).toHex(' ').toStdString(), expected.toHex(' ').toStdString());
}

TEST_F(CashPrintForm, MarkedRowsPrintOneReceiptEachOnTheReceiptPrinter) {
  writeTemplate({"번호 .EC18 .EC03", ".EOF"});
  odtest::PtyDevice pty;
  ASSERT_TRUE(pty.ok());
  settings("Y", QString::fromStdString(pty.slavePath()));
  mark({"1000-00001", "1000-00003"});
  const QByteArray got = QByteArray::fromStdString(pty.readWhile([&] { print(); }));
  const QByteArray start = xReceiptStartBytes(), end = xReceiptEndBytes();
  // Every receipt is a complete stream with its own start and end. The blank before the line end
  // comes from the value of .EC03, since the template has none there.
  EXPECT_EQ(got,
            start + xToCP949("번호 1000-00001 개인 \r\n") + end + start + xToCP949("번호 1000-00003 개인 \r\n") + end);

  // Nothing marked: the current row alone.
  xSetFilter(t.ds, "");
  t.ds.table().goTo(cashtest::recnoOf(t.ds, "1000-00002"));
  const QByteArray one = QByteArray::fromStdString(pty.readWhile([&] { print(); }));
  EXPECT_EQ(one, start + xToCP949("번호 1000-00002 사업 \r\n") + end);
  // Printing must leave the cursor on the receipt it started from.
  EXPECT_EQ(t.ds.fieldText("KVEC18"), "1000-00002");
}

TEST_F(CashPrintForm, FailuresStopThePrintWithTheirMessage) {
  // No template: the loader's message and nothing else.
  odtest::PtyDevice pty;
  ASSERT_TRUE(pty.ok());
  settings("Y", QString::fromStdString(pty.slavePath()));
  // Relies on no template having been written yet in this test; the port itself is good, so the
  // empty output is due to the template.
  const std::string nothing = pty.readWhile([&] { print(); });
  EXPECT_TRUE(nothing.empty());
  ASSERT_EQ(messages.messages.size(), 1);
  EXPECT_TRUE(messages.messages[0].startsWith("출력양식이 존재하지않습니다")) << messages.messages[0].toStdString();

  // A device that takes the open but refuses the bytes: the port, its
  // device and the reason, once, and the second receipt is not tried.
  writeTemplate({".EC18", ".EOF"});
  ASSERT_TRUE(xSetPortDevice("LPT1", "/dev/full"));
  settings("Y", "LPT1");
  mark({"1000-00001", "1000-00002"});
  messages.messages.clear();
  // The form is driven directly because print() would hide the false result.
  TFormKVECashPrint form;
  form.Table = &t.ds;
  form.FromStart = true;
  EXPECT_FALSE(form.PrintECashReceipt());
  // Two receipts are marked, so a second message would mean that the print went on after the first
  // failure.
  ASSERT_EQ(messages.messages.size(), 1);
  EXPECT_TRUE(messages.messages[0].startsWith("LPT1 (/dev/full) 프린터에 인쇄하지 못했습니다.\r"))
      << messages.messages[0].toStdString();
  // The reason after the fixed text comes from the system, so only its presence is checked, not
  // its wording.
  EXPECT_GT(messages.messages[0].size(), QString("LPT1 (/dev/full) 프린터에 인쇄하지 못했습니다.\r").size());

  // A serial port that is not there: its message, nothing sent.
  messages.messages.clear();
  // The same form object is used again; the new port takes effect only if the settings are read at
  // each call.
  settings("Y", QString::fromStdString(odtest::home()) + "/no-such-tty");
  EXPECT_FALSE(form.PrintECashReceipt());
  EXPECT_EQ(messages.messages, QStringList{"프린터가 연결되지 않습니다"});
}

TEST_F(CashPrintForm, WithoutSettingsTwoMarkedReceiptsPrintAsTwoPdfPages) {
  const QString pdftotext = QStandardPaths::findExecutable("pdftotext");
  if (pdftotext.isEmpty()) OD_SKIP_WITHOUT_TOOL("pdftotext (poppler-utils) is not installed");
  useShippedTemplate();
  ASSERT_FALSE(QFile::exists(TECashSet::Path()));
  mark({"1000-00001", "1000-00002"});
  // Read after mark(), which itself writes KVEC99 to the table file; an earlier copy would differ
  // without any print.
  const QByteArray dbfBefore = ftest::readFile(cashtest::cashPath());
  TxPageSetupChoice c;
  c.mode = "PRT";
  c.pdfFile = QString::fromStdString(odtest::home()) + "/ecash.pdf";
  // Queued before the print so that the page setup finds its answer waiting. The count of 0
  // afterwards shows that the choice was used, one for both receipts.
  xPushPageSetupChoice(c);
  print();
  EXPECT_EQ(xPageSetupChoicesLeft(), 0);
  EXPECT_TRUE(messages.texts.isEmpty()) << messages.texts.join("|").toStdString();
  ASSERT_TRUE(QFile::exists(c.pdfFile));
  QProcess p;
  p.start(pdftotext, {"-layout", c.pdfFile, "-"});
  ASSERT_TRUE(p.waitForFinished(30000));
  QStringList pages = QString::fromUtf8(p.readAllStandardOutput()).split('\f');
  // pdftotext ends each page with a form feed, so two pages split into three parts, the last one
  // empty.
  if (!pages.isEmpty() && pages.last().trimmed().isEmpty()) pages.removeLast();
  ASSERT_EQ(pages.size(), 2) << pages.join("\n----\n").toStdString();
  for (const char* want : {"현금영수증(소득공제)", "1000-00001", "010-****-5678", "10,000", "1,000", "11,000"})
    EXPECT_TRUE(pages[0].contains(QString::fromUtf8(want))) << want << "\n" << pages[0].toStdString();
  for (const char* want : {"현금영수증(지출증빙)", "1000-00002", "12*-**-*7891", "22,000"})
    EXPECT_TRUE(pages[1].contains(QString::fromUtf8(want))) << want << "\n" << pages[1].toStdString();
  // A placeholder left in the page would mean that a template token was not filled.
  EXPECT_FALSE(pages[0].contains(".EC")) << pages[0].toStdString();
  EXPECT_FALSE(pages[0].contains("현금영수증(지출증빙)"));
  EXPECT_FALSE(pages.join("").contains("1000-00003"));
  EXPECT_EQ(ftest::readFile(cashtest::cashPath()), dbfBefore);
}

TEST_F(CashPrintForm, DriverRecordStepPlacesTheTitleAndStopsAtEof) {
  // The title line prints on the current line and moves two lines down;
  // every other line goes on the next line; nothing from ".EOF" on.
  writeTemplate({".현금영수증", "번호 .EC18", "금액 .EC09", ".EOF", "안나옴"});
  TFormKVECashPrint form;
  form.Table = &t.ds;
  // PrintRecord works from form.Lines, so the template is loaded by hand here, where no full print
  // does it.
  ASSERT_TRUE(xLoadPrintForm(xPrintFormPath(TFormKVECashPrint::FormName()), form.Lines, 98));
  TxPrtOn prt;
  prt.Mode = "TXT";
  prt.NoPaging = true;
  prt.TextFile = QString::fromStdString(odtest::home()) + "/step.txt";
  ASSERT_TRUE(prt.BeginOutput("t", QString()));
  // Row 1000-00002 is 사업, so the plain title in the template must come out as 현금영수증(지출증빙).
  t.ds.table().goTo(cashtest::recnoOf(t.ds, "1000-00002"));
  form.PrintRecord(prt);
  EXPECT_EQ(prt.GetLine(), 4);  // title on 0, then 2 down, the two lines on 3 and 4
  // Output is ended before the text file is read back.
  prt.EndOutput();
  const QString text = xFromCP949(ftest::readFile(prt.TextFile));
  EXPECT_TRUE(text.contains("현금영수증(지출증빙)")) << text.toStdString();
  EXPECT_TRUE(text.contains("번호 1000-00002")) << text.toStdString();
  // The six blanks are one from the template and five from the amount, padded to 11 characters:
  // 22,000 takes six.
  EXPECT_TRUE(text.contains("금액      22,000")) << text.toStdString();
  EXPECT_FALSE(text.contains("안나옴"));
}

TEST(CashPrintAmounts, EveryDigitOfAFullWidthAmountPrints) {
  CashTable t;
  // Amounts are right-aligned in 11 characters with the separators counted: 11,000 gets five
  // blanks. 99999999999 needs 14 and must come out whole, not cut to the width.
  const std::pair<const char*, const char*> cases[] = {
      {"11000", "     11,000"},          {"-11000", "    -11,000"}, {"99999999999", "99,999,999,999"},
      {"-9999999999", "-9,999,999,999"}, {"0", "          0"},
  };
  for (const auto& [stored, shown] : cases) {
    // The new row has to be current after this call, since ECashFillList reads the row under the
    // cursor.
    addReceipt(t.ds, {{"KVEC09", stored}});
    const TFillList fill = ECashFillList(t.ds);
    const auto it = std::find_if(fill.begin(), fill.end(), [](const TFillItem& f) { return f.token == ".EC09"; });
    // Stops the test before the end iterator would be dereferenced.
    ASSERT_NE(it, fill.end());
    EXPECT_EQ(it->value, QString::fromUtf8(shown)) << stored;
  }
}

}  // namespace
