// The products: the code rules of the screen (upper case, unique among live
// rows when adding and when changing), what the kind box and the exclusion
// box store, the sort that survives closing, the rights, the Excel export
// read back with FreeXL, the import's row rules and its "init" mode, and
// the product list print against a golden text.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QGroupBox>
#include <QLabel>
#include <QRadioButton>
#include <QPushButton>
#include <QTableView>
#include <QTest>

#include "BoardTestSupport.h"
#include "foundation/tests/FoundationTestSupport.h"
#include "testsupport/TestHome.h"
#include "excel/tests/xls_readback.h"
#include "excel/uDBF2Excel.h"
#include "excel/uExcel2DBF.h"
#include "print/xPageSetupSeam.h"
#include "shell/xHandOff.h"
#include "tables/xTableModel.h"
#include "text/xCodePage.h"
#include "catalog/uDQGimport.h"
#include "catalog/uDQGoodsSort.h"
#include "catalog/uDQGoogs.h"
#include "catalog/uDQPrt10.h"
#include "widgets/xEdit.h"
#include "testsupport/TestPaths.h"

using btest::ensureRoot;

namespace {

// All four fields are text, as a test types them; the price becomes a number only when
// addProductRows stores it, and a row that names no price gets 1000. The order is a three-digit
// string such as "002".
struct ProductRow {
  QString code, name, order;
  QString price = QStringLiteral("1000");
};

// Seeds the table directly, without the screen. Each row is appended with its text fields first,
// then gets its price in a second step. DQG10 and DQG05 are not set, which is why seeded rows read
// back with both blank while rows saved on the screen carry a mark.
void addProductRows(const std::vector<ProductRow>& rows) {
  ensureRoot();
  xDataSet dqg;
  OpenDQGTable(xServerPath(), dqg, true);
  for (const ProductRow& p : rows) {
    ftest::appendRow(dqg, {{"DQG01", p.code}, {"DQG02", p.name}, {"DQG09", p.order}});
    xbase::Table& t = dqg.table();
    // The row to price must be the one just appended. The callers pass their codes in ascending
    // order, so that row is the last one both physically and by code; keep to this when adding a
    // test.
    t.goBottom();
    // The record stays locked from before the change until after the commit, so the price is
    // written out before another opener can take the row.
    t.lockRecord(t.recNo());
    t.replace("DQG03", xStrToInt(p.price));
    t.commit();
    t.unlockRecord(t.recNo());
  }
}

// Every live row (physical order) as "code|name|DQG03|DQG09|DQG10|DQG05".
QStringList productRows() {
  // Opens the table anew, so the result is what was really stored and not what a form still holds
  // in its fields.
  xDataSet dqg;
  OpenDQGTable(xServerPath(), dqg, false);
  // Must come before goTop: with an index active the rows would come in its order, and the tests
  // that compare the whole list rely on the order of appending.
  dqg.setOrder(0);
  QStringList out;
  xbase::Table& t = dqg.table();
  for (t.goTop(); !t.eof(); t.skip()) {
    QStringList f;
    for (const char* name : {"DQG01", "DQG02", "DQG03", "DQG09", "DQG10", "DQG05"})
      f << (QByteArray(name) == "DQG03" ? QString::number(t.number(name)) : dqg.fieldText(name));
    out << f.join('|');
  }
  return out;
}

// Reads the cells in the order the model presents them, so it proves the screen's sort, which
// productRows deliberately ignores. Column 0 holds the code, column 1 the name.
QStringList gridColumn(TFormDQGoods& f, int column) {
  QStringList out;
  for (int r = 0; r < f.Model->rowCount(); ++r) out << f.Model->index(r, column).data().toString();
  return out;
}

}  // namespace

TEST(Products, ADuplicateCodeIsRefusedWhenAddingAndWhenChanging) {
  ftest::RecordingMessages msgs;
  addProductRows({{"A1", "후라이드치킨", "002"}, {"B1", "짜장면", "001"}});
  TFormDQGoods f;
  f.show();
  EXPECT_EQ(f.GroupEdit->title(), "자료조회");
  EXPECT_EQ(f.EditCode->text(), "B1");  // the last row of the code order
  QTest::keyClick(&f, Qt::Key_F2);
  ASSERT_EQ(f.mode(), TFormDQGoods::Mode::Adding);
  EXPECT_EQ(f.GroupEdit->title(), "신규입력");
  // The proposed display order is 001 although B1 already has it. Unlike the code, this number may
  // repeat: the new row is stored with 001 below.
  EXPECT_EQ(f.EditOrder->text(), "001");
  EXPECT_EQ(f.ComboKind->currentText(), "일반");
  // Typed in lower case, this still has to collide with the stored A1, so the comparison must work
  // on the upper-cased code.
  QTest::keyClicks(f.EditCode, "a1");
  f.EditName->setText("양념치킨");
  QTest::keyClick(&f, Qt::Key_F12);
  const QString dup = "이미 존재하는 제품약명입니다.\r제품약명은 중복해서 입력이 불가능합니다.";
  EXPECT_EQ(msgs.messages, QStringList{dup});
  EXPECT_EQ(f.mode(), TFormDQGoods::Mode::Adding);
  EXPECT_EQ(productRows().size(), 2);
  // Another code goes in, upper-cased.
  f.EditCode->setText("a2");
  QTest::keyClick(&f, Qt::Key_F12);
  EXPECT_EQ(f.mode(), TFormDQGoods::Mode::Viewing);
  // The price was never entered and is stored as 0. The unticked exclusion box is stored as "_"
  // and the kind 일반 as a blank.
  EXPECT_TRUE(productRows().contains("A2|양념치킨|0|001|_|"));
  // Changing B1's code to A1 is refused the same way; to C1 it is stored.
  ASSERT_TRUE(f.products().seek("B1  "));
  // The seek moved the table underneath the grid. The model must take over that row before F3,
  // which loads the current one into the fields.
  f.Model->syncCurrent();
  QTest::keyClick(&f, Qt::Key_F3);
  ASSERT_EQ(f.mode(), TFormDQGoods::Mode::Changing);
  EXPECT_EQ(f.EditName->text(), "짜장면");
  f.EditCode->setText("A1");
  QTest::keyClick(&f, Qt::Key_F12);
  EXPECT_EQ(msgs.messages, (QStringList{dup, dup}));
  EXPECT_EQ(f.mode(), TFormDQGoods::Mode::Changing);
  f.EditCode->setText("C1");
  QTest::keyClick(&f, Qt::Key_F12);
  EXPECT_EQ(f.mode(), TFormDQGoods::Mode::Viewing);
  // C1 stands where B1 stood, because a change rewrites the row in place. It has also gained the
  // "_" that a save on the screen writes, while A1, never saved there, keeps its blank DQG10.
  EXPECT_EQ(productRows().join("\n").toStdString(),
            "A1|후라이드치킨|1000|002||\nC1|짜장면|1000|001|_|\nA2|양념치킨|0|001|_|");
  // Keeping its own code is no duplicate.
  QTest::keyClick(&f, Qt::Key_F3);
  QTest::keyClick(&f, Qt::Key_F12);
  EXPECT_EQ(f.mode(), TFormDQGoods::Mode::Viewing);
  EXPECT_EQ(msgs.messages.size(), 2);
  f.close();
}

TEST(Products, KindExclusionPricesAndBlankCodesAsStored) {
  ftest::RecordingMessages msgs;
  ensureRoot();
  struct Case {
    const char* code;
    const char* kind;
    bool excluded;
    const char* price;
    const char* stored;
  };
  // The kind 일반 is stored as a blank and the others by name; the box gives "X" or "_"; the price
  // loses its thousands separator. The last two cases share a blank code, and both must be
  // accepted: the duplicate rule does not apply to blanks.
  const Case cases[] = {{"G1", "일반", true, "12,500", "G1|일반상품|12500|001|X|"},
                        {"K1", "쿠폰", false, "3,000", "K1|쿠폰상품|3000|001|_|쿠폰"},
                        {"", "적용", false, "0", "|적용상품|0|001|_|적용"},
                        {"", "무료", false, "0", "|무료상품|0|001|_|무료"}};
  TFormDQGoods f;
  f.show();
  QStringList want;
  for (const Case& c : cases) {
    QTest::keyClick(&f, Qt::Key_F2);
    f.EditCode->setText(c.code);
    f.EditName->setText(QString::fromUtf8(c.kind) + "상품");
    f.EditPrice->setText(c.price);
    f.ComboKind->setCurrentText(QString::fromUtf8(c.kind));
    f.CheckExclude->setChecked(c.excluded);
    QTest::keyClick(&f, Qt::Key_F12);
    EXPECT_EQ(f.mode(), TFormDQGoods::Mode::Viewing) << c.kind;
    want << QString::fromUtf8(c.stored);
  }
  EXPECT_TRUE(msgs.messages.isEmpty());
  // The rows were appended in the order of the cases, so the joined texts check content and order
  // at once.
  EXPECT_EQ(productRows().join("\n").toStdString(), want.join("\n").toStdString());
  // Shown back: the empty kind as "일반", the ticked box.
  ASSERT_TRUE(f.products().seek("G1  "));
  f.Model->syncCurrent();
  EXPECT_EQ(f.ComboKind->currentText(), "일반");
  EXPECT_TRUE(f.CheckExclude->isChecked());
  EXPECT_EQ(f.EditPrice->text().trimmed(), "12,500");
  f.close();
}

TEST(Products, TheDisplayOrderSortSurvivesClosingAndDeleteAsks) {
  ftest::RecordingMessages msgs;
  addProductRows({{"A1", "후라이드치킨", "003"}, {"B1", "짜장면", "001"}, {"C1", "콜라", "002"}});
  {
    // The inner block destroys the first screen before the second is built, so the sort can reach
    // the second one only through the stored setting.
    TFormDQGoods f;
    f.show();
    EXPECT_EQ(gridColumn(f, 0), (QStringList{"A1", "B1", "C1"}));
    // Arranged before F6, because the key click does not return while the modal dialog is open.
    // Choice 3 sorts by display order: B1 has 001, C1 002 and A1 003.
    ftest::whenModal<TFormDQGoodsSort>([](TFormDQGoodsSort* d) { QTest::keyClicks(d, "3"); });
    QTest::keyClick(&f, Qt::Key_F6);
    EXPECT_EQ(gridColumn(f, 0), (QStringList{"B1", "C1", "A1"}));
    f.close();
  }
  EXPECT_EQ(xReadString("DQGoodsx2", "SORT", "1"), "3");
  TFormDQGoods g;
  g.show();
  EXPECT_EQ(gridColumn(g, 0), (QStringList{"B1", "C1", "A1"}));
  EXPECT_EQ(g.EditCode->text(), "A1");  // the last row
  EXPECT_EQ(g.LabelPosition->text(), "3 / 3");
  msgs.answer = false;
  QTest::keyClick(&g, Qt::Key_F4);
  // The answer is no at first, so the question is recorded and the three rows stay; the second F4
  // is answered yes.
  EXPECT_EQ(msgs.questions.value(0), "A1 / 후라이드치킨\r\r확실히 삭제하겠습니까?");
  EXPECT_EQ(productRows().size(), 3);
  msgs.answer = true;
  QTest::keyClick(&g, Qt::Key_F4);
  EXPECT_EQ(gridColumn(g, 0), (QStringList{"B1", "C1"}));
  // A deleted product's code is free again.
  QTest::keyClick(&g, Qt::Key_F2);
  g.EditCode->setText("A1");
  g.EditName->setText("간장치킨");
  QTest::keyClick(&g, Qt::Key_F12);
  EXPECT_EQ(g.mode(), TFormDQGoods::Mode::Viewing);
  EXPECT_TRUE(msgs.messages.isEmpty());
  g.close();
}

TEST(Products, RightsDecideTheButtons) {
  ftest::RecordingMessages msgs;
  addProductRows({{"A1", "후라이드치킨", "001"}});
  ftest::signIn({false, true, false, true});
  TFormDQGoods f;
  f.show();
  EXPECT_FALSE(f.ButtonAdd->isEnabled());
  EXPECT_TRUE(f.ButtonChange->isEnabled());
  EXPECT_FALSE(f.ButtonDelete->isEnabled());
  // The disabled button is not enough: the shortcut has to respect the missing right as well.
  QTest::keyClick(&f, Qt::Key_F2);
  EXPECT_EQ(f.mode(), TFormDQGoods::Mode::Viewing);
  QTest::keyClick(&f, Qt::Key_F3);
  EXPECT_EQ(f.mode(), TFormDQGoods::Mode::Changing);
  // While changing only F12 and Esc act.
  EXPECT_FALSE(f.ButtonSort->isEnabled());
  QTest::keyClick(&f, Qt::Key_F6);
  EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
  QTest::keyClick(&f, Qt::Key_Escape);
  EXPECT_EQ(f.mode(), TFormDQGoods::Mode::Viewing);
  f.close();
}

TEST(Products, ExportGivesTheElevenColumnsAndTitles) {
  ftest::RecordingMessages msgs;
  addProductRows({{"A1", "후라이드치킨", "001", "18000"}, {"B1", "짜장면", "002", "7000"}});
  const QString out = QString::fromStdString(odtest::home()) + "/DQG-OUT.XLS";
  TFormDQGoods f;
  f.show();
  // The poller has to exist before ExportExcel, which shows the dialog modally; it operates the
  // dialog from inside that call and closes it so the call can return.
  ftest::ModalPoller<TFormDBF2Excel> driver([&](TFormDBF2Excel& d) {
    d.OutputFile = out;
    d.Save();
    d.close();
  });
  f.ExportExcel();
  QString error;
  const TxXlsRows back = xlstest::readFreeXL(out, &error);
  // One title row and two products. This is an assertion because the rows are indexed right after
  // it.
  ASSERT_EQ(back.size(), 3) << error.toStdString();
  EXPECT_EQ(back[0], (QStringList{"약명", "제품명", "제품단가", "이벤트가", "회원가1", "회원가2", "회원가3", "참고사항",
                                  "표시순서", "메뉴판", "제품구분"}));
  EXPECT_EQ(back[1].mid(0, 3), (QStringList{"A1", "후라이드치킨", "18000"}));
  // The leading zeros survive, so the display order is exported as text, not as a number.
  EXPECT_EQ(back[2][8], "002");
  f.close();
}

TEST(ProductImport, RowRules) {
  ftest::RecordingMessages msgs;
  // Gives P01 to P12 the names 제품01 to 제품12 and the orders 001 to 012, so the next automatic
  // number is 13.
  std::vector<ProductRow> twelve;
  for (int i = 1; i <= 12; ++i) {
    const QString n = QString::number(i).rightJustified(2, '0');
    twelve.push_back({"P" + n, "제품" + n, "0" + n});
  }
  addProductRows(twelve);
  xDataSet dqg;
  OpenDQGTable(xServerPath(), dqg, true);
  TDQGimport import;
  import.Table = &dqg;
  // Pads a short row with null strings up to the full cell count, so a case lists only the cells
  // it needs.
  auto row = [](std::initializer_list<const char*> cells) {
    QStringList out;
    for (const char* c : cells) out << QString::fromUtf8(c);
    while (out.size() < kExcelImportCells) out << QString();
    return out;
  };
  struct Case {
    const char* mode;
    QStringList cells;
    const char* answer;
  };
  // Rows are matched by trimmed name, not by code: Z9 is a new code, yet 제품01 exists, so "skip"
  // answers "D" and leaves the row alone. "N" stands for a row written, new or overwritten, and
  // "E" for a blank name or a character the table cannot hold.
  const Case cases[] = {
      // Blank code and display order: the physical row count + 1.
      {"skip", row({"", "새제품", "1,000"}), "N"},
      {"skip", row({"Z9", " 제품01 "}), "D"},
      // "over" takes the sheet's values, an automatic code for a blank cell.
      {"over", row({"", "제품02", "2500", "", "", "", "", "메모", "", "X", "쿠폰"}), "N"},
      // Another product's code is not taken.
      {"over", row({"p03", "제품04"}), "D"},
      {"skip", row({"n1", "일반상품", "abc", "1.9", "12ab3", "", "", "", "", "", "일반"}), "N"},
      {"skip", row({"Q1", "  "}), "E"},
      {"skip", row({"Q2", "피자🍕"}), "E"},
  };
  // The cases run in this order on one table, and the automatic numbers depend on the rows written
  // before them.
  for (const Case& c : cases)
    EXPECT_EQ(import.ImportRow(c.mode, c.cells), c.answer) << c.cells.mid(0, 2).join('|').toStdString();
  // A code past 4 and a name past 16 bytes refuse the sheet before any row
  // is written: cut, they would name another product.
  EXPECT_EQ(import.Check().Problem(row({"abcde", "가나다"})), "'제품약명' 칸: 4바이트를 넘습니다 (abcde)");
  // Ten Hangul syllables take 20 bytes in CP949, two each, which is over the limit of 16. The
  // blank code beside it is no problem.
  EXPECT_EQ(import.Check().Problem(row({"", "가나다라마바사아자차"})),
            "'제품명' 칸: 16바이트를 넘습니다 (가나다라마바사아자차)");
  dqg.close();
  const QStringList rows = productRows();
  ASSERT_EQ(rows.size(), 14);
  EXPECT_EQ(rows[0], "P01|제품01|1000|001||");
  // After 새제품 there are 13 physical rows, so the blank code of the overwritten 제품02 becomes 0014
  // and its order 014. The row keeps its place.
  EXPECT_EQ(rows[1], "0014|제품02|2500|014|X|쿠폰");
  EXPECT_EQ(rows[3], "P04|제품04|1000|004||");
  EXPECT_EQ(rows[12], "0013|새제품|1000|013||");
  // Overwriting added no row, so the count is still 13 and this row also gets order 014. Its price
  // "abc" is stored as 0.
  EXPECT_EQ(rows[13], "N1|일반상품|0|014||");
  {
    xDataSet check;
    OpenDQGTable(xServerPath(), check, false);
    ASSERT_TRUE(check.seek("N1  "));
    // The price cells are read leniently: "1.9" is cut to 1, and "12ab3" keeps its digits as 123.
    EXPECT_EQ(check.table().number("DQG11"), 1);
    EXPECT_EQ(check.table().number("DQG06"), 123);
  }
  // The list names the taken code and the unstorable name; the row with the blank name is answered
  // "E" but not listed.
  ASSERT_EQ(import.Refused.size(), 2);
  EXPECT_TRUE(import.Refused[0].contains("P03")) << import.Refused[0].toStdString();
  EXPECT_TRUE(import.Refused[1].contains("🍕")) << import.Refused[1].toStdString();
}

TEST(ProductImport, InitCountsTheSecondRowOfANameAsADuplicate) {
  ftest::RecordingMessages msgs;
  addProductRows({{"A1", "후라이드치킨", "001"}, {"B1", "짜장면", "002"}});
  const QString sheet = QString::fromStdString(odtest::home()) + "/DQG-IN.XLS";
  TxXlsWriter w;
  ASSERT_TRUE(w.Write(sheet, {{"약명", "제품명", "제품단가", "이벤트가", "회원가1", "회원가2", "회원가3", "참고사항",
                               "표시순서", "메뉴판", "제품구분"},
                              {"", "피자", "15000", "", "", "", "", "", "", "", "일반"},
                              {"X1", "피자", "16000"},
                              {"", "콜라", "2000", "", "", "", "", "", "", "X", "적용"}}));
  TFormDQGoods f;
  f.show();
  ftest::ModalPoller<TFormExcel2Stat> choice([](TFormExcel2Stat& d) {
    d.RadioInit->setChecked(true);
    QTest::keyClick(&d, Qt::Key_F12);
  });
  // The open step's file dialog comes up with the import screen.
  ftest::ModalPoller<QFileDialog> file([&](QFileDialog& d) {
    d.selectFile(sheet);
    // accept is protected in QFileDialog but public in QDialog. The call through the base is
    // virtual and still runs the file dialog's own version.
    static_cast<QDialog&>(d).accept();
  });
  ftest::ModalPoller<TFormExcel2DBF> driver([&](TFormExcel2DBF& d) {
    EXPECT_EQ(d.LabelTitle->text(), "표준 엑셀포맷을 지원합니다.");
    // If the file step has not loaded the sheet by now, it is loaded directly, so the test does
    // not hang on the timing of the two dialogs.
    if (!d.ButtonSave->isEnabled()) {
      ASSERT_TRUE(d.LoadFile(sheet));
    }
    d.Save();
    d.close();
  });
  f.ImportExcel();
  // Three data rows were read and one was a duplicate: X1 repeats the name 피자.
  EXPECT_TRUE(msgs.messages.contains(xExcelImportSummary(3, 0, 1))) << msgs.messages.join("\n").toStdString();
  // The old products are gone and numbering starts again at 1. The first 피자 keeps its 15000, and
  // the skipped duplicate uses up no number, so 콜라 gets 0002.
  EXPECT_EQ(productRows().join("\n").toStdString(), "0001|피자|15000|001||\n0002|콜라|2000|002|X|적용");
  // The grid shows the new rows in the screen's order.
  EXPECT_EQ(gridColumn(f, 1), (QStringList{"피자", "콜라"}));
  f.close();
}

TEST(ProductPrint, ThreeRowsPrintTheDetailLineWithSeparators) {
  xFixedClock clock(QDateTime(QDate(2026, 3, 2), QTime(9, 0)));
  ftest::RecordingMessages msgs;
  addProductRows(
      {{"A1", "후라이드치킨", "001", "18000"}, {"B1", "짜장면", "002", "7000"}, {"C1", "콜라 1.25L", "003", "2500"}});
  // QFile::copy does not overwrite, so a template already in place would make the copy fail.
  QFile::remove(xServerPath() + "/sys/DQPrt#10.txt");
  ASSERT_TRUE(QFile::copy(QString(ORDERS_TEMPLATES) + "/DQPrt#10.txt", xServerPath() + "/sys/DQPrt#10.txt"));
  const QString out = QString::fromStdString(odtest::home()) + "/products.txt";
  TxPageSetupChoice c;
  c.mode = "TXT";
  c.textFile = out;
  // Queued before Execute, so the print takes this choice and writes to the text file.
  xPushPageSetupChoice(c);
  xDataSet dqg;
  OpenDQGTable(xServerPath(), dqg, false);
  TDQPrt10 prt;
  prt.Table = &dqg.table();
  prt.RangeFree = true;
  ASSERT_TRUE(prt.Execute("제 품 목 록"));
  const QByteArray got = ftest::readFile(out);
  const QByteArray want = ftest::readFile(QString(ORDERS_FIXTURES) + "/dqprt10-list.txt");
  // Keeps the differing output for comparison with the golden file; the check after it decodes
  // both so that a failure is readable.
  if (got != want) ftest::writeFile(QString::fromStdString(odtest::artefactDir()) + "/dqprt10-list.txt", got);
  EXPECT_EQ(xFromCP949(got).toStdString(), xFromCP949(want).toStdString());
  // A missing template ends the print with the loader's message.
  QFile::remove(xServerPath() + "/sys/DQPrt#10.txt");
  EXPECT_FALSE(prt.Execute("제 품 목 록"));
  // last() on an empty list is undefined, so the test has to stop here if no message came.
  ASSERT_FALSE(msgs.messages.isEmpty());
  EXPECT_TRUE(msgs.messages.last().startsWith("출력양식이 존재하지않습니다: "));
}

TEST(Products, RegisteredAndScreenshot) {
  ftest::RecordingMessages msgs;
  addProductRows(
      {{"A1", "후라이드치킨", "001", "18000"}, {"B1", "짜장면", "002", "7000"}, {"C1", "콜라 1.25L", "003", "2500"}});
  RegisterProductScreens();
  std::unique_ptr<QWidget> w(xCreateScreen("TFormDQGoods", nullptr));
  auto* f = qobject_cast<TFormDQGoods*>(w.get());
  ASSERT_NE(f, nullptr);
  f->show();
  QTest::qWait(50);
  EXPECT_TRUE(f->grab().save(QString::fromStdString(odtest::artefactDir()) + "/products.png"));
  f->close();
  // Replaces the creator with an empty one, so the registration does not carry over into later
  // tests of the same process.
  xRegisterScreen(QStringLiteral("TFormDQGoods"), {});
}
