// The entry dialog and the quick search of cash receipts, driven by keys
// under the offscreen platform.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include "CashTestSupport.h"
#include "platform/xbase/Filter.h"
#include "cash/ECashRecord.h"
#include "cash/uKVECashData.h"
#include "cash/uKVECashSeek.h"
#include "grids/uSearchGrid.h"
#include "text/xClock.h"
#include "widgets/xEdit.h"
#include "widgets/xTabOrder.h"

namespace {

using cashtest::addReceipt;
using cashtest::CashTable;
using cashtest::recnoOf;
using cashtest::typeInto;

// Fixture for the entry dialog: a receipt table, a recorder in place of message boxes and a clock
// fixed at 2025-03-08. Tests build the dialog as a local, so it is destroyed before the table it
// was given; keep it that way, because the dialog works on `t.ds` directly.
class CashEntryScreen : public ::testing::Test {
 protected:
  CashTable t;
  ftest::RecordingMessages messages;
  xFixedClock clock{QDateTime(QDate(2025, 3, 8), QTime(9, 5, 3))};
  int live() { return int(xbase::visibleCount(t.ds.table())); }
};

TEST_F(CashEntryScreen, NewReceiptByKeys) {
  TFormKVECashData d(ECashMode::New, t.ds);
  d.show();
  QApplication::processEvents();
  EXPECT_EQ(d.xEditEC18->text(), "1000-00001");
  EXPECT_TRUE(d.xEditEC18->hasFocus());
  EXPECT_EQ(d.xEditEC02->text(), "2025.03");
  EXPECT_EQ(d.ComboBoxEC03->currentText(), "사업");
  for (TxEdit* e : {d.xEditEC06, d.xEditEC07, d.xEditEC09}) EXPECT_EQ(xTrim(e->text()), "0");

  typeInto(d.xEditEC06, "10000");
  QTest::keyClick(d.xEditEC06, Qt::Key_Return);  // leaves the field
  typeInto(d.xEditEC07, "1000");
  QTest::keyClick(d.xEditEC07, Qt::Key_Return);
  // The total is read after both amounts have been left: 10000 + 1000 gives 11000, shown with a
  // thousands separator. xTrim keeps padding in the field out of the comparison.
  EXPECT_EQ(xTrim(d.xEditEC09->text()), "11,000");

  struct Kind {
    const char* identity;
    const char* kind;
  } kinds[] = {{"123-45-67891", "사업"}, {"010-1234-5678", "개인"}, {"", "사업"}, {"010-1234-5678", "개인"}};
  // Leaving the identity field picks the kind. The default is already 사업, so the first case leaves
  // it as it is and the next three each flip it; the empty identity falls back to 사업. The phone
  // number comes last because the saved row is checked against it below.
  for (const Kind& k : kinds) {
    typeInto(d.xEditEC04, QString::fromUtf8(k.identity));
    QTest::keyClick(d.xEditEC04, Qt::Key_Return);
    EXPECT_EQ(d.ComboBoxEC03->currentText(), QString::fromUtf8(k.kind)) << k.identity;
  }
  // The blank and the hyphen are typed on purpose: the search text in KVEC65 drops both and holds
  // 홍길동, just as 1000-00001 becomes 100000001 there and the phone number 01012345678.
  typeInto(d.xEditEC15, "홍 길-동");
  QTest::keyClick(d.xEditEC15, Qt::Key_F12);
  EXPECT_EQ(d.result(), QDialog::Accepted);
  ASSERT_EQ(live(), 1);
  t.ds.table().goTop();
  EXPECT_EQ(t.ds.fieldText("KVEC01"), "");
  EXPECT_EQ(t.ds.fieldText("KVEC05"), "");
  EXPECT_EQ(t.ds.fieldText("KVEC10"), "");
  EXPECT_EQ(t.ds.fieldText("KVEC16"), "P");
  EXPECT_EQ(t.ds.fieldText("KVEC03"), "개인");
  EXPECT_EQ(t.ds.fieldText("KVEC65"), "100000001,01012345678,,홍길동");
  EXPECT_EQ(t.ds.table().number("KVEC09"), 11000);
}

// Typed in screen order with Tab between the fields (Tab passes the
// kind's choice and the total), every text lands where it was meant.
TEST_F(CashEntryScreen, TabGoesDownTheFormAndSkipsTheTotal) {
  TFormKVECashData d(ECashMode::New, t.ds);
  d.show();
  QApplication::processEvents();
  EXPECT_EQ(xTabOrderFaults(&d), QStringList());
  // Types into whatever has the focus instead of a named field. A wrong tab stop therefore sends
  // the text to the wrong column and shows up in the checks on the saved row.
  auto typeHere = [](const QString& text) { typeInto(QApplication::focusWidget(), text); };
  auto tab = [] { QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab); };
  ASSERT_TRUE(d.xEditEC18->hasFocus());
  tab();  // the proposed number
  tab();  // this month
  typeHere("홍길동");
  tab();
  typeHere("010-1234-5678");
  tab();
  EXPECT_EQ(QApplication::focusWidget(), d.ComboBoxEC03);
  EXPECT_EQ(d.ComboBoxEC03->currentText(), "개인");
  tab();
  typeHere("10000");
  tab();
  typeHere("1000");
  tab();
  EXPECT_EQ(QApplication::focusWidget(), d.xEditEC14);
  EXPECT_EQ(xTrim(d.xEditEC09->text()), "11,000");
  tab();
  typeHere("도시락");
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_F12);
  EXPECT_EQ(d.result(), QDialog::Accepted);
  ASSERT_EQ(live(), 1);
  t.ds.table().goTop();
  EXPECT_EQ(t.ds.fieldText("KVEC15"), "홍길동");
  EXPECT_EQ(t.ds.fieldText("KVEC03"), "개인");
  // The two amounts differ, so swapped fields would be noticed here even though their sum would
  // still be 11000.
  EXPECT_EQ(t.ds.table().number("KVEC06"), 10000);
  EXPECT_EQ(t.ds.table().number("KVEC07"), 1000);
  EXPECT_EQ(t.ds.table().number("KVEC09"), 11000);
  EXPECT_EQ(t.ds.fieldText("KVEC17"), "도시락");
}

TEST_F(CashEntryScreen, EscWritesNothing) {
  TFormKVECashData d(ECashMode::New, t.ds);
  d.show();
  QApplication::processEvents();
  typeInto(d.xEditEC15, "홍길동");
  QTest::keyClick(d.xEditEC15, Qt::Key_Escape);
  EXPECT_EQ(d.result(), QDialog::Rejected);
  EXPECT_EQ(live(), 0);
}

TEST_F(CashEntryScreen, AmountsTakeDigitsOnlyAndNumbersStopAtTenBytes) {
  TFormKVECashData d(ECashMode::New, t.ds);
  d.show();
  QApplication::processEvents();
  typeInto(d.xEditEC06, "12ab3");
  EXPECT_EQ(xStrToInt(d.xEditEC06->text()), 123);
  typeInto(d.xEditEC18, "1234567890123");
  EXPECT_EQ(d.xEditEC18->text(), "1234567890");
}

TEST_F(CashEntryScreen, ApprovedRowShowsWhatTheServerHoldsReadOnly) {
  addReceipt(t.ds, {{"KVEC18", "1000-00001"},
                    {"KVEC10", "승인완료"},
                    {"KVEC04", "010-1234-5678"},
                    {"KVEC03", "개인"},
                    {"KVEC06", "10000"},
                    {"KVEC07", "1000"},
                    {"KVEC09", "11000"},
                    {"KVEC16", "C"},
                    {"KVEC14", "         7"}});
  // A second receipt with no approval state, edited at the end as the counterpart: same dialog,
  // identity and kind not locked, and the other label because KVEC16 is P instead of C.
  addReceipt(t.ds, {{"KVEC18", "1000-00002"}, {"KVEC16", "P"}});
  t.ds.table().goTo(recnoOf(t.ds, "1000-00001"));
  {
    TFormKVECashData d(ECashMode::Change, t.ds);
    d.show();
    QApplication::processEvents();
    EXPECT_TRUE(d.xEditEC04->isReadOnly());
    EXPECT_TRUE(d.xEditEC06->isReadOnly());
    EXPECT_TRUE(d.xEditEC07->isReadOnly());
    EXPECT_FALSE(d.ComboBoxEC03->isEnabled());
    EXPECT_EQ(xTabOrderFaults(&d), QStringList());  // the locked amounts take no stop
    EXPECT_EQ(d.LabelEC14->text(), "업체번호");
    // KVEC14 is stored right-aligned in ten characters and shown trimmed. Saving has to pad it
    // again, or the stored number would no longer equal the one checked after the dialog closes.
    EXPECT_EQ(d.xEditEC14->text(), "7");
    typeInto(d.xEditEC17, "새 품목");
    QTest::keyClick(d.xEditEC17, Qt::Key_F12);
    EXPECT_EQ(d.result(), QDialog::Accepted);
  }
  t.ds.table().goTo(recnoOf(t.ds, "1000-00001"));
  EXPECT_EQ(t.ds.fieldText("KVEC17"), "새 품목");
  EXPECT_EQ(t.ds.fieldText("KVEC16"), "C");
  EXPECT_EQ(t.ds.fieldText("KVEC14"), "         7");
  t.ds.table().goTo(recnoOf(t.ds, "1000-00002"));
  TFormKVECashData d2(ECashMode::Change, t.ds);
  d2.show();
  QApplication::processEvents();
  EXPECT_FALSE(d2.xEditEC04->isReadOnly());
  EXPECT_TRUE(d2.ComboBoxEC03->isEnabled());
  EXPECT_EQ(d2.LabelEC14->text(), "고객번호");
}

TEST_F(CashEntryScreen, PartnerAndEarlierReceiptFillTheBuyer) {
  addReceipt(t.ds, {{"KVEC18", "1000-00001"},
                    {"KVEC14", "        42"},
                    {"KVEC15", "김회사"},
                    {"KVEC03", "사업"},
                    {"KVEC04", "123-45-67891"},
                    {"KVEC16", "C"},
                    {"KVEC65", "100000001,1234567891,,김회사"}});
  TPartnerTexts partner;
  // The four slots the dialog is seen to use here: 0 the customer number, 4 the name, 12 the kind
  // and 13 the identity.
  partner[0] = "P-17";
  partner[4] = "거래처명";
  partner[12] = "개인";
  partner[13] = "010-9999-8888";
  // Takes the place of the partner chooser: it fills the texts and returns true for a choice made.
  // It captures `partner` by reference, which is declared earlier and so outlives the dialog.
  TFormKVECashData d(ECashMode::New, t.ds, [&](TPartnerTexts& out) {
    out = partner;
    return true;
  });
  d.show();
  QApplication::processEvents();
  d.SpeedButtonGet2Pri->click();
  EXPECT_EQ(d.LabelEC14->text(), "고객번호");
  EXPECT_EQ(d.xEditEC14->text(), "P-17");
  EXPECT_EQ(d.xEditEC15->text(), "거래처명");
  EXPECT_EQ(d.ComboBoxEC03->currentText(), "개인");
  EXPECT_EQ(d.xEditEC04->text(), "010-9999-8888");

  // Replaces the run of the quick search, so the test can type into the window and hand back its
  // result without a modal loop. The digits match because the stored search text holds the
  // identity without its hyphens.
  d.runSeek = [](TFormKVECashSeek& s) {
    s.show();
    QApplication::processEvents();
    typeInto(s.xEditData, "1234567891");
    QTest::keyClick(s.xEditData, Qt::Key_Return);  // one row: chosen at once
    return s.result();
  };
  d.SpeedButtonGet2Tax->click();
  EXPECT_EQ(d.LabelEC14->text(), "업체번호");
  EXPECT_EQ(d.xEditEC14->text(), "42");
  EXPECT_EQ(d.xEditEC15->text(), "김회사");
  EXPECT_EQ(d.ComboBoxEC03->currentText(), "사업");
  EXPECT_EQ(d.xEditEC04->text(), "123-45-67891");
}

// Ten receipts: customers 1..10 right-aligned, three issued in March 2025.
class CashSeekScreen : public ::testing::Test {
 protected:
  CashTable t;
  ftest::RecordingMessages messages;
  void SetUp() override {
    const char* dates[10] = {"2025.02.27", "2025.03.01", "",           "2025.03.15", "2025.04.01",
                             "2025.03.31", "",           "2025.02.01", "2024.03.05", ""};
    for (int i = 1; i <= 10; ++i) {
      const QString number = QStringLiteral("1000-%1").arg(i, 5, 10, QLatin1Char('0'));
      const QString identity =
          i == 4 ? QStringLiteral("010-1234-5678") : QStringLiteral("010-5555-%1").arg(i, 4, 10, QLatin1Char('0'));
      // Receipt 6 has quotes and operators in its name, so a search for it shows whether the text
      // is matched as plain characters. It also leaves nine receipts named 손님.
      const QString name = i == 6 ? QStringLiteral("김\" .or. .T. .or. \"") : QStringLiteral("손님%1").arg(i);
      // Receipt 10 carries customer 15, not 10, so a hit on that number cannot come from the
      // receipt's own number.
      const QString customer = i == 10 ? QStringLiteral("        15") : xPadLeft(QString::number(i), 10);
      addReceipt(t.ds, {{"KVEC18", number},
                        {"KVEC04", identity},
                        {"KVEC15", name},
                        {"KVEC14", customer},
                        {"KVEC01", dates[i - 1]},
                        {"KVEC03", "개인"},
                        {"KVEC16", "P"},
                        {"KVEC65", ecash::SearchText(number, identity, "", name)}});
    }
  }
  void search(TFormKVECashSeek& s, const QString& text) {
    typeInto(s.xEditData, text);
    QTest::keyClick(s.xEditData, Qt::Key_Return);
  }
};

TEST_F(CashSeekScreen, SearchSteps) {
  {
    TFormKVECashSeek s;
    s.show();
    QApplication::processEvents();
    search(s, "/15");
    EXPECT_EQ(s.result(), QDialog::Accepted);
    EXPECT_EQ(s.Pick.CustomerNo, "        15");
    EXPECT_EQ(s.Pick.Name, "손님10");
  }
  {
    TFormKVECashSeek s;
    s.show();
    QApplication::processEvents();
    // Leading zeros are not ignored, so 0015 finds nothing and the window stays open for another
    // try. The next search drops the blank: 0101234 is found in 01012345678, receipt 4 alone.
    search(s, "/0015");
    EXPECT_TRUE(s.isVisible());
    EXPECT_EQ(s.LabelResult->text(), "고객번호가 없습니다. 찾을 자료를 다시 입력하세요");
    search(s, "010 1234");
    EXPECT_EQ(s.result(), QDialog::Accepted);
    EXPECT_EQ(s.Pick.Identity, "010-1234-5678");
  }
  {
    TFormKVECashSeek s;
    s.show();
    QApplication::processEvents();
    search(s, "손님");
    const uint32_t before = s.table().table().recNo();
    const uint32_t count = xbase::visibleCount(s.table().table());
    EXPECT_EQ(count, 9u);
    search(s, "   ");
    EXPECT_EQ(s.LabelResult->text(), "찾을 자료가 공백입니다. 찾을 자료를 다시 입력하세요");
    EXPECT_EQ(xbase::visibleCount(s.table().table()), count);
    EXPECT_EQ(s.table().table().recNo(), before);
    QTest::keyClick(s.xEditData, Qt::Key_2, Qt::AltModifier);
    EXPECT_EQ(s.choice(), ECashSeekChoice::IssueDate);
    // A shorter text matches the start of the date, giving receipts 2, 4 and 6. With more than one
    // hit the window stays open and the focus goes to the grid.
    search(s, "2025.03");
    EXPECT_EQ(s.LabelResult->text(), "해당자료가 3개 존재합니다.");
    EXPECT_TRUE(s.DBGrid1->hasFocus());
    EXPECT_EQ(s.DBGrid1->columnColor(1), QColor(Qt::yellow));  // the KVEC01 column of the index
    QTest::keyClick(s.xEditData, Qt::Key_1, Qt::AltModifier);
    // Read as an expression, the .T. would let through every receipt and several hits would keep
    // the window open. Being accepted at once shows that one row matched.
    search(s, "김\" .or. .T. .or. \"");
    EXPECT_EQ(s.result(), QDialog::Accepted);  // only the row holding that text
    EXPECT_EQ(s.Pick.CustomerNo, xPadLeft("6", 10));
  }
  {
    TFormKVECashSeek s;
    s.show();
    QApplication::processEvents();
    search(s, "김'.or.'");
    EXPECT_EQ(s.LabelResult->text(), "해당자료가 없습니다. 찾을 자료를 다시 입력하세요");
  }
}

TEST_F(CashSeekScreen, CallersFilterComesBackOnCancelAndOnChoice) {
  for (bool choose : {false, true}) {
    TFormKVECashSeek s;
    s.setCallerCondition(true, xbase::Condition::equals("KVEC01", "2025.03"));
    s.show();
    QApplication::processEvents();
    EXPECT_EQ(xbase::visibleCount(s.table().table()), 3u);
    // The search covers the whole table, not the caller's three rows: within those only receipts 2
    // and 4 are named 손님, but nine are found. Closing puts the caller's filter back either way.
    search(s, "손님");
    EXPECT_EQ(xbase::visibleCount(s.table().table()), 9u);
    QTest::keyClick(s.xEditData, choose ? Qt::Key_F12 : Qt::Key_Escape);
    EXPECT_EQ(s.result(), choose ? QDialog::Accepted : QDialog::Rejected);
    EXPECT_EQ(xbase::visibleCount(s.table().table()), 3u) << choose;
  }
}

}  // namespace
