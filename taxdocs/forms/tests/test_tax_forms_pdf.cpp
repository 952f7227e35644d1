// The form printers reached through the receiver registry, printed to PDF
// and read back; an engine error on the lines table ends the job with the
// engine's message.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>

#include "FormsTestSupport.h"
#include "PreviewPdfCheck.h"
#include "testsupport/TestHome.h"
#include "testsupport/RequiredTools.h"
#include "forms/uTaxFormScreens.h"
#include "receivers/xTaxReceivers.h"
#include "testsupport/TestPaths.h"

using namespace formtest;

namespace {

// Runs the printers as a program would, by class name through the registry. printPdf and preview
// build the same job from the fixture's tables and differ in the page setup they push, so their
// results can be compared.
class FormsPdf : public PrintFixture {
 protected:
  void SetUp() override {
    PrintFixture::SetUp();
    xClearTaxReceivers();
    RegisterTaxFormPrinters();
  }
  void TearDown() override {
    // The registry outlives the test, so it is emptied here in reverse order of SetUp, before the
    // base fixture is taken down.
    xClearTaxReceivers();
    PrintFixture::TearDown();
  }
  // Prints through the registered receiver to a PDF; its text (pdftotext
  // -layout), and a PNG of page 1 in the build tree.
  QString printPdf(const char* className, const TSGSet& s, const QString& name) {
    // The file is named after the argument alone, so a caller can build the same path again and
    // open the PDF afterwards.
    const QString pdf = QString::fromStdString(odtest::home()) + "/" + name + ".pdf";
    TxPageSetupChoice c;
    c.mode = "PRT";
    c.pdfFile = pdf;
    c.range = QStringLiteral("처음부터");
    // Has to come before the receiver is called, as the job takes its page setup from the pushed
    // choice.
    xPushPageSetupChoice(c);
    TTaxPrintJob job;
    job.Head = &t.head;
    job.Lines = &t.lines;
    job.FromStart = true;
    job.Settings = s;
    const TTaxPrintReceiver receiver = xTaxPrinter(QString::fromLatin1(className));
    EXPECT_TRUE(bool(receiver));
    // The expectation above only reports the failure and goes on; without this return an empty
    // receiver would be called.
    if (!receiver) return QString();
    receiver(job);
    EXPECT_TRUE(QFile::exists(pdf));
    QProcess p;
    // With -layout the columns of a row stay on one line of text, which the tests need for their
    // patterns over neighbouring cells. The final "-" sends the text to standard output.
    p.start("pdftotext", {"-layout", pdf, "-"});
    p.waitForFinished(30000);
    const QString text = QString::fromUtf8(p.readAllStandardOutput());
    QProcess png;
    png.start("pdftoppm", {"-png", "-r", "80", "-f", "1", "-l", "1", pdf,
                           QString::fromStdString(odtest::artefactDir()) + "/" + name});
    png.waitForFinished(30000);
    return text;
  }
  // The same job shown in the preview, on the PDF printer's sheet.
  TxPreviewPages preview(const char* className, const TSGSet& s, const QString& pdf, bool* sheet) {
    TxPageSetupChoice c;
    c.mode = "SCR";
    c.pdfFile = pdf;  // the PDF printer's sheet
    c.range = QStringLiteral("처음부터");
    c.showResult = true;
    xPushPageSetupChoice(c);
    TTaxPrintJob job;
    job.Head = &t.head;
    job.Lines = &t.lines;
    job.FromStart = true;
    job.Settings = s;
    // Must exist before the job starts, since it picks up the pages and the sheet flag while the
    // preview is shown. Exactly one preview is expected.
    formtest::PreviewCatch caught;
    xTaxPrinter(QString::fromLatin1(className))(job);
    EXPECT_EQ(caught.seen(), 1);
    *sheet = caught.sheet;
    return caught.pages;
  }
};

}  // namespace

// Invoice form 1 and statement layout 4: the preview shows the sheet, and
// every text stands where the PDF puts it.
TEST_F(FormsPdf, ThePreviewPlacesEveryTextWhereThePdfDoes) {
  if (QStandardPaths::findExecutable("pdftotext").isEmpty()) OD_SKIP_WITHOUT_TOOL("pdftotext is not installed");
  // QFile::copy creates no directories and does not overwrite, so the directory is made first and
  // the template must not be there yet.
  QDir().mkpath(xServerPath() + "/sys");
  ASSERT_TRUE(QFile::copy(QString(TAXDOCS_TEMPLATES) + "/KVPRT#T5.TXT", xServerPath() + "/sys/KVPRT#T5.TXT"));
  addHead(t.head, "1000-00077", 1234567, 123456);
  addLine(t.lines, "1000-00077", {"1", "사과상자", 1234567, 1, 1234567, 123456});
  const struct {
    const char* printer;
    const char* key;
    const char* form;
  } cases[] = {{"TKVPrt3S", "SGS_SFORM", "1"}, {"TKVPrt3T", "SGS_GFORM", "4"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.printer);
    const TSGSet s = printSettings({{c.key, c.form}});
    const QString name = QStringLiteral("%1_%2").arg(QString::fromLatin1(c.printer), QString::fromLatin1(c.form));
    // Printed first, because the preview is then compared with this file; the returned text is not
    // needed here.
    printPdf(c.printer, s, name);
    const QString pdf = QString::fromStdString(odtest::home()) + "/" + name + ".pdf";
    bool sheet = false;
    const TxPreviewPages pages = preview(c.printer, s, pdf, &sheet);
    EXPECT_TRUE(sheet);
    // The lower bound keeps the comparison from passing on a preview with hardly any text in it.
    EXPECT_GT(formtest::expectSamePlaces(pages, pdf), 10);
    pages.Render(1).save(QString::fromStdString(odtest::artefactDir()) + "/" + name + "_preview.png");
  }
}

TEST_F(FormsPdf, InvoiceFormOneShowsNumberNamesAndCells) {
  if (QStandardPaths::findExecutable("pdftotext").isEmpty()) OD_SKIP_WITHOUT_TOOL("pdftotext is not installed");
  addHead(t.head, "1000-00077", 1234567, 123456);
  addLine(t.lines, "1000-00077", {"1", "사과상자", 1234567, 1, 1234567, 123456});
  // The expected total is 1,234,567 + 123,456 = 1,358,023. The supply has seven digits, so three
  // of its ten cells stay blank.
  const QString text = printPdf("TKVPrt3S", printSettings({{"SGS_SFORM", "1"}}), "invoice_form1");
  for (const char* want : {"1000-00077", "우리상회", "이사장", "받는상사", "김대표", "사과상자", "1,358,023"})
    EXPECT_TRUE(text.contains(QString::fromUtf8(want))) << want << "\n" << text.toStdString();
  // The supply cells one digit apart, after the blank count 3.
  EXPECT_TRUE(text.contains(QRegularExpression("3\\s+1\\s+2\\s+3\\s+4\\s+5\\s+6\\s+7\\s"))) << text.toStdString();
}

TEST_F(FormsPdf, StatementLayoutFourShowsTheTemplate) {
  if (QStandardPaths::findExecutable("pdftotext").isEmpty()) OD_SKIP_WITHOUT_TOOL("pdftotext is not installed");
  QDir().mkpath(xServerPath() + "/sys");
  ASSERT_TRUE(QFile::copy(QString(TAXDOCS_TEMPLATES) + "/KVPRT#T5.TXT", xServerPath() + "/sys/KVPRT#T5.TXT"));
  addHead(t.head, "1000-00078", 3000, 300);
  addLines(t.lines, "1000-00078", 2);
  // The amount in words stands for 3,300, the header's 3,000 plus 300 VAT, so it checks the grand
  // total and not the supply.
  const QString text = printPdf("TKVPrt3T", printSettings({{"SGS_GFORM", "4"}}), "statement_layout4");
  for (const char* want : {"거 래 명 세 서", "받는상사", "우리상회", "품목1", "품목2", "2,000", "삼천삼백 원정"})
    EXPECT_TRUE(text.contains(QString::fromUtf8(want))) << want << "\n" << text.toStdString();
  // Row 1 before row 2, each line in the template's column order.
  EXPECT_TRUE(text.contains(QRegularExpression("0305\\s*\\|\\s*품목1\\s*\\|\\s*규격1"))) << text.toStdString();
  // indexOf gives -1 for a text that is missing, which would also be less; the loop above has
  // already made sure that both items are there.
  EXPECT_LT(text.indexOf("품목1"), text.indexOf("품목2"));
}

TEST_F(FormsPdf, EngineErrorOnTheLinesTableEndsTheJobWithItsMessage) {
  addHead(t.head, "1000-00001", 1000, 100);
  addLines(t.lines, "1000-00001", 3);
  // The lines table was closed under the job.
  t.lines.close();
  const QString out = QString::fromStdString(odtest::home()) + "/broken.txt";
  TxPageSetupChoice c;
  // Text output needs no PDF tool, so this test is never skipped.
  c.mode = "TXT";
  c.textFile = out;
  c.range = QStringLiteral("처음부터");
  xPushPageSetupChoice(c);
  TTaxPrintJob job;
  job.Head = &t.head;
  job.Lines = &t.lines;
  job.Settings = printSettings({{"SGS_SFORM", "1"}});
  xTaxPrinter("TKVPrt3S")(job);
  // The job has to come back by itself and leave a single message. The check is fatal because the
  // first message is read next, and that one must name the table that failed.
  ASSERT_EQ(messages.messages.size(), 1);
  EXPECT_TRUE(messages.messages[0].contains("KVTAXB.DBF")) << messages.messages[0].toStdString();
}
