// The company card: the shipped template in text output against a golden
// file, the line rules on a small template, and a PDF read back.
#include <QDir>
#include <QProcess>
#include <QStandardPaths>

#include "CorporateTestSupport.h"
#include "testsupport/TestHome.h"
#include "print/xPageSetupSeam.h"
#include "print/xPrintForm.h"
#include "print/xPrtOn.h"
#include "tables/xMemoFiles.h"
#include "text/xCodePage.h"
#include "company/uKVPrt21.h"
#include "testsupport/RequiredTools.h"
#include "testsupport/TestPaths.h"

using corptest::addCompany;
using corptest::no;

namespace {

// Runs the card without a real printer: the installed list is empty and the page setup dialog is
// answered by choices pushed beforehand. The printer seam is given the address of none, so
// TearDown has to take it back before the fixture is destroyed.
class CardTest : public ::testing::Test {
 protected:
  void SetUp() override { xSetInstalledPrintersForTest(&none); }
  void TearDown() override {
    xSetInstalledPrintersForTest(nullptr);
    // A choice that a failed test pushed but never used would otherwise answer the next test's
    // print.
    xClearPageSetupChoices();
  }
  void useShippedTemplate() {
    const QString target = xPrintFormPath("KVPRT#21");
    QDir().mkpath(QFileInfo(target).path());
    // QFile::copy does not overwrite, so a template left by an earlier test has to go first.
    QFile::remove(target);
    ASSERT_TRUE(QFile::copy(QString(CORPORATE_TEMPLATES) + "/KVPRT#21.txt", target));
  }
  void writeTemplate(const QStringList& lines) {
    const QString target = xPrintFormPath("KVPRT#21");
    QDir().mkpath(QFileInfo(target).path());
    // Templates are CP949 text with CRLF line ends, hence the conversion; the line rules count
    // bytes in that code page, where a Hangul syllable takes two.
    ftest::writeFile(target, xToCP949(lines.join("\r\n") + "\r\n"));
  }
  // Prints company n in text output; the file's text.
  QString printText(corptest::Tables& t, int n) {
    // The card shows the row its table stands on, so the company is sought before the table is
    // handed over.
    t.kvc.setOrderByName("KVM05");
    EXPECT_TRUE(t.kvc.seek(no(n)));
    TxPageSetupChoice c;
    c.mode = "TXT";
    c.textFile = QString::fromStdString(odtest::home()) + "/card.txt";
    xPushPageSetupChoice(c);
    TKVPrt21 card;
    card.CardTable = &t.kvc;
    card.PrintCorpCard("업체카드 인쇄");
    return xFromCP949(ftest::readFile(c.textFile));
  }
  QStringList none;
  ftest::RecordingMessages messages;
};

TEST_F(CardTest, ShippedTemplateWithoutMemoMatchesTheGoldenFile) {
  useShippedTemplate();
  corptest::Tables t;
  addCompany(t.kvc, 12,
             {{"KVM01", "가나상사"},
              {"KVM07", "2024.03.01"},
              {"KVM04", "VIP"},
              {"KVC08", "홍길동"},
              {"KVM13", "010-1234-5678"},
              {"KVC18", "김담당"},
              {"KVM12", "010-9876-5432"},
              {"KVC19", "과장"},
              {"KVM18", "ganada@example.com"},
              {"KVM21", "100-100"},
              {"KVM22", "서울 중구"},
              {"KVM23", "세종대로 1"},
              {"KVM27", "02-123-4567"},
              {"KVM31", "600-600"},
              {"KVM32", "부산 진구"},
              {"KVM33", "중앙대로 7"},
              {"KVC41", "부품"},
              {"KVC16", "추가1"},
              {"KVC17", "추가2"}});
  const QString text = printText(t, 12);
  const QString dir = QString::fromStdString(odtest::artefactDir());
  QDir().mkpath(dir);
  // Written before the comparison, so a mismatch leaves the actual output at hand to compare with
  // the golden file.
  ftest::writeFile(dir + "/corporate-card.txt", xToCP949(text));
  const QByteArray golden = ftest::readFile(QString(CORPORATE_GOLDEN) + "/corporate-card.txt");
  ASSERT_FALSE(golden.isEmpty());
  EXPECT_EQ(xToCP949(text), golden);
  // Lines 1-33, then 37 and 38.
  EXPECT_EQ(text.count("\r\n"), 35);
}

TEST_F(CardTest, LineRulesMemoCutsAndLowerCasePlaceholders) {
  QStringList lines;
  // A value fills the width of its placeholder together with the blanks behind it. ".kvm05" is 6
  // bytes, giving "7" and 5 blanks; ".kvm01" with 10 blanks is 16 bytes, giving 다라물산 (8 bytes) and
  // 8 blanks.
  lines << "[.kvm05] [.kvm01          ]";
  lines << "[.KVM33]";
  for (int i = 3; i <= 33; ++i) lines << QStringLiteral("L%1").arg(i);
  lines << "L34 not printed"
        << "MEMO HEAD"
        << "> .MEMO"
        << "L37"
        << "L38";
  writeTemplate(lines);
  corptest::Tables t;
  const QString address2 = QString(39, 'A') + "가나다라마" + "B";  // 50 bytes, byte 40 starts 가
  ASSERT_EQ(xStrLength(address2), 50);
  addCompany(t.kvc, 7, {{"KVM01", "다라물산"}, {"KVM33", address2}});
  addCompany(t.kvc, 8, {{"KVM01", "메모없음"}});
  // The three lines cover a line that is too long, an empty one and an ordinary one; the template
  // line holding .MEMO is repeated for each.
  xSaveMemoLines({QString(80, 'X'), QString(), "짧은 줄"}, xCorpMemoPath(no(7)));

  QStringList printed = printText(t, 7).split("\r\n");
  ASSERT_EQ(printed.size(), 33 + 1 + 3 + 2 + 1);  // the last split is empty
  EXPECT_EQ(printed[0], "[7     ] [다라물산        ]");
  // The cut at 40 bytes would split 가, which takes bytes 40 and 41, so the whole syllable goes and
  // 39 bytes remain, with no blank to fill the gap.
  EXPECT_EQ(printed[1], "[" + QString(39, 'A') + "]");
  EXPECT_EQ(printed[32], "L33");
  EXPECT_EQ(printed[33], "MEMO HEAD");
  EXPECT_EQ(printed[34], "> " + QString(76, 'X'));
  EXPECT_EQ(printed[35], ">      ");  // an empty memo line: blanks for ".MEMO"
  EXPECT_EQ(printed[36], "> 짧은 줄");
  EXPECT_EQ(printed[37], "L37");
  EXPECT_EQ(printed[38], "L38");

  printed = printText(t, 8).split("\r\n");
  ASSERT_EQ(printed.size(), 33 + 2 + 1);
  EXPECT_EQ(printed[32], "L33");
  EXPECT_EQ(printed[33], "L37");
}

TEST_F(CardTest, MissingTemplatePrintsNothingAndSaysSo) {
  corptest::Tables t;
  addCompany(t.kvc, 1, {{"KVM01", "가"}});
  t.kvc.table().goTop();
  TKVPrt21 card;
  card.CardTable = &t.kvc;
  card.PrintCorpCard("업체카드 인쇄");
  ASSERT_EQ(messages.messages.size(), 1);
  EXPECT_TRUE(messages.messages.first().startsWith("출력양식이 존재하지않습니다"));
  EXPECT_EQ(xPageSetupChoicesLeft(), 0);
}

TEST_F(CardTest, PdfReadBackShowsTheCardLines) {
  const QString pdftotext = QStandardPaths::findExecutable("pdftotext");
  if (pdftotext.isEmpty()) OD_SKIP_WITHOUT_TOOL("pdftotext (poppler-utils) is not installed");
  useShippedTemplate();
  corptest::Tables t;
  addCompany(t.kvc, 12, {{"KVM01", "가나상사"}, {"KVC08", "홍길동"}, {"KVM22", "서울 중구"}});
  xSaveMemoLines({"첫 거래 2024년"}, xCorpMemoPath(no(12)));
  t.kvc.setOrderByName("KVM05");
  ASSERT_TRUE(t.kvc.seek(no(12)));
  TxPageSetupChoice c;
  c.mode = "PRT";
  c.pdfFile = QString::fromStdString(odtest::home()) + "/card.pdf";
  xPushPageSetupChoice(c);
  TKVPrt21 card;
  card.CardTable = &t.kvc;
  card.PrintCorpCard("업체카드 인쇄");
  ASSERT_TRUE(QFile::exists(c.pdfFile));
  // The final "-" sends the text to standard output. Only pieces of text are looked for, because
  // the spacing pdftotext gives a layout is not fixed.
  QProcess p;
  p.start(pdftotext, {"-layout", c.pdfFile, "-"});
  ASSERT_TRUE(p.waitForFinished(30000));
  const QString read = QString::fromUtf8(p.readAllStandardOutput());
  for (const char* want : {"업 체 카 드", "가나상사", "홍길동", "서울 중구", "[메 모]", "첫 거래 2024년"})
    EXPECT_TRUE(read.contains(QString::fromUtf8(want))) << want << "\n" << read.toStdString();
}

}  // namespace
