// The bank book's Excel import, row by row.
#include "BookTestSupport.h"
#include "books/uKVBankimport.h"

namespace {

// The fixture stores one row, opens the book on it and hands the importer a pointer to that data
// set. Importer and test therefore work on the same open table, and the tests read the results
// straight from `book`. `book` is declared before `imp`, so it outlives the importer that points
// to it.
class BankImport : public ::testing::Test {
 protected:
  void SetUp() override {
    btest::addRows(TBookKind::Bank, {btest::bank("2024.03.05", "이자", "국민", 10, 0, 10)});
    xOpenBook(TBookKind::Bank, xServerPath(), book, false);
    // The expected account lists and the seeks below both rely on this tag, whose key is the
    // description followed by the date.
    book.setOrderByName("KVB02");
    imp.Table = &book;
  }
  // The sheet puts the withdrawal before the deposit, the reverse of btest::bank.
  QStringList cells(const QString& date, const QString& d, const QString& account, const QString& out = "0",
                    const QString& in = "0", const QString& balance = "0") {
    return {date, d, account, out, in, balance, "비고", "기타", "메모\n둘째줄"};
  }
  QStringList accounts() { return ftest::columnOf(book, "KVB03"); }
  xDataSet book;
  TKVBankimport imp;
};

TEST_F(BankImport, AnswersPerRow) {
  struct Case {
    const char* what;
    QString mode;
    QStringList cells;
    const char* answer;
    QStringList accounts;  // every row's account in tag KVB02 order
  };
  // The cases run in turn on one book, each on the rows the last one left. The first adds 신한; the
  // second finds that key although its date is typed "2024.3.6", and skips; the third overwrites
  // the same row, so the count stays at two while the account becomes 우리. Changing the order would
  // change the answers.
  const Case cases[] = {
      {"a new key", "over", cells("2024.03.06", "입금", "신한", "0", "500", "-12345"), "N", {"국민", "신한"}},
      {"same description and date, another account, under skip",
       "skip",
       cells("2024.3.6", "입금", "우리"),
       "D",
       {"국민", "신한"}},
      {"the same under over overwrites the row",
       "over",
       cells("2024.03.06", "입금", "우리", "7", "8", "999"),
       "N",
       {"국민", "우리"}},
      {"under init a key already there counts as existing",
       "init",
       cells("2024.03.05", "이자", "x"),
       "D",
       {"국민", "우리"}},
      {"a blank date", "over", cells("  ", "입금", "신한"), "E", {"국민", "우리"}},
      {"text CP949 cannot hold", "over", cells("2024.03.07", "입금😀", "신한"), "E", {"국민", "우리"}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(imp.ImportRow(c.mode, c.cells), c.answer) << c.what;
    EXPECT_EQ(accounts(), c.accounts) << c.what;
  }
  // The key is the description padded to 12 bytes, then the ten characters of the date.
  ASSERT_TRUE(book.seek(xCP949PadRight("입금", 12) + "2024.03.06"));
  EXPECT_EQ(book.table().number("KVB12"), 7);
  EXPECT_EQ(book.table().number("KVB11"), 8);
  // A balance run would have given 8 - 7 = 1 for the account or 10 + 1 = 11 over all rows, so 999
  // can only be the sheet's own figure.
  EXPECT_EQ(book.table().number("KVB13"), 999) << "the sheet's balance, no run";
  EXPECT_EQ(book.fieldText("KVB04"), "비고");
  EXPECT_EQ(book.fieldText("KVB05"), "기타");
  EXPECT_EQ(xFromCP949(QByteArray::fromStdString(book.table().memo("KVB09"))), "메모\r\n둘째줄");
  // Two cases answered "E", but only the text that does not fit CP949 is kept for the note; the
  // blank date is not listed.
  ASSERT_EQ(imp.Refused.size(), 1);
  EXPECT_TRUE(imp.RefusedNote().contains("😀"));
  ASSERT_TRUE(book.seek(xCP949PadRight("이자", 12) + "2024.03.05"));
  EXPECT_EQ(book.table().number("KVB13"), 10) << "the row already there keeps its balance";
}

}  // namespace

#include <QFileDialog>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include "excel/uExcel2DBF.h"
#include "excel/xXlsWriter.h"

namespace {

// Through the import screen: the sheet's first row is never imported, even
// when it holds data, and a row CP949 cannot hold is named at the end.
TEST_F(BankImport, TheSheetsFirstRowIsNeverImported) {
  ftest::RecordingMessages msgs;
  const QString path = QString::fromStdString(odtest::home()) + "/BANK.XLS";
  TxXlsWriter w;
  // The first row is a valid entry, so it can be missing from the book only because of its
  // position. The third is refused for its account name, which leaves one row to import.
  ASSERT_TRUE(w.Write(path, {{"2024.03.09", "첫줄", "국민", "0", "1", "1"},
                             {"2024.03.10", "둘째줄", "국민", "0", "2", "2"},
                             {"2024.03.11", "셋째줄", "국민😀", "0", "3", "3"}}));
  // The pollers are set up before Execute, which does not return until its modal dialogs have been
  // answered.
  ftest::ModalPoller<QFileDialog> file([&](QFileDialog& d) {
    d.selectFile(path);
    static_cast<QDialog&>(d).accept();
  });
  ftest::ModalPoller<TFormExcel2DBF> screen([&](TFormExcel2DBF& d) {
    EXPECT_EQ(d.Title, "표준 엑셀포맷을 지원합니다.");
    if (!d.ButtonSave->isEnabled()) {
      ASSERT_TRUE(d.LoadFile(path));
    }
    // Save opens the question about existing rows as a further modal dialog, so the poller that
    // answers it has to be in place first.
    ftest::ModalPoller<TFormExcel2Stat> choice([](TFormExcel2Stat& s) {
      s.RadioSkip->setChecked(true);
      QTest::keyClick(&s, Qt::Key_F12);
    });
    d.Save();
  });
  // SetUp left the book in KVB02 order. Another order is chosen here so that the check after
  // Execute can tell whether it was restored.
  book.setOrder(1);
  imp.Execute();
  EXPECT_EQ(screen.seen, 1);
  EXPECT_EQ(book.order(), 1) << "the screen's order comes back";
  EXPECT_EQ(ftest::columnOf(book, "KVB02"), (QStringList{"이자", "둘째줄"}));
  ASSERT_FALSE(msgs.texts.isEmpty());
  // The total is the three rows less the first, so the refused row still counts in it.
  EXPECT_TRUE(msgs.texts.last().contains("전체 자료갯수 2중에")) << msgs.texts.last().toStdString();
  EXPECT_TRUE(msgs.texts.last().contains("셋째줄")) << "the refused row is named";
}

}  // namespace
