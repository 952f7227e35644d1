// The memo search: the word list, the files and their owners, unreadable
// memos, cancelling between files, the customer ledger's action and the
// Excel file of the grid.
#include <QDir>
#include <QLineEdit>
#include <QTableView>
#include <QTest>
#include <QTextDocument>

#include "CorporateTestSupport.h"
#include "testsupport/TestHome.h"
#include "excel/xXlsReader.h"
#include "shell/xHandOff.h"
#include "tables/uLibDQ.h"
#include "text/xCodePage.h"
#include "uKVMemoScan.h"

using corptest::addCompany;
using corptest::no;

namespace {

// Blanks around the whole text are trimmed, but those after a comma belong to the word: " 가, 나 "
// gives "가" and " 나". Two commas in a row leave an empty word, while a comma at the end adds none.
TEST(MemoScanWords, CutAtCommasAsTyped) {
  struct Case {
    const char* text;
    QStringList words;
  } cases[] = {{"가,나", {"가", "나"}},
               {" 가, 나 ", {"가", " 나"}},
               {"가,,나", {"가", "", "나"}},
               {"가,", {"가"}},
               {"", {}},
               {"   ", {}}};
  for (const Case& c : cases) EXPECT_EQ(xMemoScanWords(QString::fromUtf8(c.text)), c.words) << c.text;
  QStringList many;
  for (int i = 0; i < 120; ++i) many << QString::number(i);
  // At most 100 words are kept, here out of 120.
  EXPECT_EQ(xMemoScanWords(many.join(",")).size(), 100);
  EXPECT_TRUE(xMemoWordHits("가나다", {"가", ""}).isEmpty()) << "an empty word is never found";
  EXPECT_TRUE(xMemoWordHits("abc", {"B"}).isEmpty()) << "letter case counts";
  // A hit is a position and a length in the lines joined by a one-character break: 가 is 0, 나 is 1,
  // the break 2 and 다 3.
  EXPECT_EQ(xMemoWordHits("가나\n다라", {"다"}).value(0), qMakePair(3, 1));
  EXPECT_TRUE(xMemoWordHits("가나\n다라", {"나다"}).isEmpty()) << "not across lines";
  // Hit positions count the plain text, before "<" grows into its escaped form: in "a<b" the b is
  // at 2.
  EXPECT_EQ(xMemoRichText({"a<b", "가"}, {qMakePair(2, 1)}), "a&lt;<font color=\"red\">b</font><br>가");
}

class MemoScanTest : public ::testing::Test {
 protected:
  // Five memo files cover the cases: 7 holds both words, 8 only one under a lower-case file name,
  // 9 belongs to a deleted company, 10 cannot be decoded and 11 is empty.
  void SetUp() override {
    corptest::createTables();
    QDir().mkpath(xServerPath() + "/MEMO");
    corptest::Tables t;
    addCompany(t.kvc, 7,
               {{"KVM01", "가나상사"}, {"KVC08", "홍길동"}, {"KVM27", "02-111-2222"}, {"KVM22", "서울 중구"}});
    addCompany(t.kvc, 8, {{"KVM01", "다라물산"}});
    addCompany(t.kvc, 9, {{"KVM01", "지운업체"}}, true);
    addCompany(t.kvc, 10, {{"KVM01", "깨진메모"}});
    memo("KVC-7.TXT", "첫 줄에 가가 있고\r\n\r\n둘째 줄에 나\r\n셋째 줄\r\n넷째 줄");
    memo("kvc-8.txt", "가 만 있음");
    memo("KVC-9.TXT", "가 나 모두 있지만 지운 업체");
    ftest::writeFile(xServerPath() + "/MEMO/KVC-10.TXT", QByteArray("\x81\x20\xfe\x21", 4));
    ftest::writeFile(xServerPath() + "/MEMO/KVC-11.TXT", QByteArray());
  }
  void memo(const QString& name, const QString& text) {
    ftest::writeFile(xServerPath() + "/MEMO/" + name, xToCP949(text));
  }
  TMemoScan scan() {
    TMemoScan s;
    // The scan knows its table only through this opener and the field names below, which lets the
    // same code serve another ledger.
    s.Spec.opener = [](const QString& f, xDataSet& ds, bool full, bool r) { OpenKVC(f, ds, full, r); };
    s.Spec.nameField = "KVM01";
    s.Spec.infoField = "KVC08";
    s.Spec.telField = "KVM27";
    s.Spec.addrField1 = "KVM22";
    return s;
  }
  QStringList numbers(const QList<TMemoHit>& hits) {
    QStringList out;
    for (const TMemoHit& h : hits) out << h.number;
    return out;
  }
  ftest::RecordingMessages messages;
};

TEST_F(MemoScanTest, AllWordsOwnersAndUnreadableFiles) {
  TMemoScan s = scan();
  EXPECT_EQ(s.Files().size(), 4) << "the empty file is left out, letter case ignored";
  const QList<TMemoHit> both = s.Scan("가,나");
  // Every word must occur, so company 8 drops out. An unreadable memo is listed whatever was asked
  // for, and "10" comes before "7" because numbers sort as text.
  EXPECT_EQ(numbers(both), (QStringList{"10", "7"})) << "company 9 is deleted; 10's file is unreadable";
  const TMemoHit& err = both[0];
  EXPECT_TRUE(err.error);
  EXPECT_EQ(err.lines, QStringList{"메모파일오류"});
  const TMemoHit& h = both[1];
  EXPECT_EQ(h.name, "가나상사");
  EXPECT_EQ(h.info, "홍길동");
  EXPECT_EQ(h.addr1, "서울 중구");
  EXPECT_EQ(h.lines.size(), 4) << "blank lines left out";
  // Only the first place of each word is marked. The first line has ten characters, so the second
  // starts at 11 and its 나 stands at 17.
  EXPECT_EQ(h.red, (QList<QPair<int, int>>{{5, 1}, {17, 1}}));
  // The empty middle word is never found, so no readable memo can match and the unreadable one
  // remains.
  EXPECT_EQ(numbers(s.Scan("가,,나")), QStringList{"10"});
  EXPECT_EQ(numbers(s.Scan("가")), (QStringList{"10", "7", "8"}));
}

TEST_F(MemoScanTest, WindowEscBetweenFilesExcelAndTheCustomerAction) {
  TFormKVMemoScan f;
  f.UseCompanies();
  QStringList opened;
  // Stands in for the customer screen and notes which number it was asked to open.
  f.MemoShowCustomer = [&opened](QObject*, const QString&, const QString& no, const QString&, const QString&,
                                 const QString&) {
    opened << no;
    return true;
  };
  f.show();
  f.EditSeek->setText("가,나");
  QTest::keyClick(f.EditSeek, Qt::Key_Return);
  ASSERT_EQ(f.Model->rowCount(), 2);
  EXPECT_EQ(f.Model->plainText(1, 2), "7");
  // The first column counts rows from one, right-aligned in six characters.
  EXPECT_EQ(f.Model->plainText(1, 0), "     2");
  // The row holds its four found lines of rich text whole.
  QTextDocument lines;
  lines.setDefaultFont(f.Grid->font());
  lines.setHtml(f.Model->data(f.Model->index(1, 1)).toString());
  lines.setTextWidth(f.Grid->columnWidth(1));
  EXPECT_GE(f.Grid->rowHeight(1), lines.size().height());
  EXPECT_GT(f.Grid->rowHeight(1), f.Grid->rowHeight(0));
  EXPECT_TRUE(f.Model->data(f.Model->index(1, 1)).toString().contains("<font color=\"red\">가</font>"));
  f.resize(1300, 500);
  f.grab().save(QString::fromStdString(odtest::artefactDir()) + "/memo-scan.png");
  f.Grid->setCurrentIndex(f.Model->index(1, 1));
  QTest::keyClick(&f, Qt::Key_F3);
  // The grid shows "7", but the action receives the number in its padded form.
  EXPECT_EQ(opened, QStringList{no(7)});
  EXPECT_EQ(f.lastOpenedRow(), 2);
  // The Excel file of the grid.
  const QString xls = QString::fromStdString(odtest::home()) + "/memo.xls";
  ASSERT_TRUE(f.ExportTo(xls));
  TxXlsReader reader;
  TxXlsRows rows;
  ASSERT_TRUE(reader.Read(xls, rows)) << reader.Error().toStdString();
  // A heading row and the two hits.
  ASSERT_EQ(rows.size(), 3);
  EXPECT_EQ(rows[0].value(1), "메모장");
  EXPECT_TRUE(rows[2].value(1).startsWith("첫 줄에 가가 있고"));
  // Esc after the first file keeps its hit and stops.
  f.AfterFile = [&f](int file) {
    if (file == 0) QTest::keyClick(&f, Qt::Key_Escape);
  };
  f.ScanMemoFiles("가");
  // The full scan for this word has three hits; stopping after the first file leaves one.
  EXPECT_EQ(f.Model->rowCount(), 1);
  EXPECT_EQ(f.Model->plainText(0, 2), "10");
  EXPECT_TRUE(f.isVisible()) << "the first Esc only cancels";
  f.AfterFile = {};
  QTest::keyClick(&f, Qt::Key_Escape);
  EXPECT_FALSE(f.isVisible());

  // The customer ledger's item: DQM- memos with the customer fields.
  {
    const QString path = xServerPath() + "/DQM.DBF";
    xDataSet ds;
    xCreateTable(ds, path, "DQM");
  }
  xDataSet dqm;
  OpenDQMTable(xServerPath(), dqm, false);
  ftest::appendRow(dqm, {{"KVM05", no(3)}, {"KVM01", "김고객"}, {"DQM11", "단골"}, {"KVM34", "02-333-4444"}});
  memo("DQM-3.TXT", "가 나 고객 메모");
  xRegisterMemoScan();
  ASSERT_TRUE(xActionRegistered("KVMemoScan.DQM"));
  QWidget owner;
  ASSERT_TRUE(xRunAction("KVMemoScan.DQM", &owner));
  auto* scanWindow = owner.findChild<TFormKVMemoScan*>();
  ASSERT_NE(scanWindow, nullptr);
  // With this prefix only customer memos are read, so company 7's memo, which holds both words
  // too, does not appear below.
  EXPECT_EQ(scanWindow->Spec.prefix, "DQM");
  scanWindow->ScanMemoFiles("가,나");
  ASSERT_EQ(scanWindow->Model->rowCount(), 1);
  // Name and information share one cell, divided by a line break.
  EXPECT_EQ(scanWindow->Model->plainText(0, 3), "김고객\n단골");
  EXPECT_EQ(scanWindow->Model->plainText(0, 4), "02-333-4444\n");
  scanWindow->close();
}

}  // namespace
