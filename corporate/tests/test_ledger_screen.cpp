// The company ledger screen: opening on the company's rows, the entry keys
// and automatic values, delete with its question, the list tabs and their
// export, and screenshots of the entry and receivables tabs.
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <deque>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QTest>

#include "LedgerTestSupport.h"
#include "testsupport/TestHome.h"
#include "settings/xIniFile.h"
#include "tables/xScope.h"
#include "text/xClock.h"
#include "transactions/uKVLstMain.h"
#include "grids/uSearchGrid.h"
#include "widgets/xEdit.h"
#include "widgets/xTabOrder.h"

using ledgertest::addRow;

namespace {

// Fixture for driving the ledger form with real key presses on tables written to disk. SetUp
// closes its own data set before a test creates the form; open() then gives the form its company
// and shows it. Messages are recorded and questions answered from a queue, so no test waits for a
// person, and the fixed clock settles the dates and file names the form derives from the time.
class LedgerScreenTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ledgertest::createLedgerTables();
    corptest::Tables t;
    corptest::addCompany(t.kvc, 7, {{"KVM01", "가나상사"}, {"KVM04", "VIP"}, {"KVC08", "홍길동"}});
    corptest::addCompany(t.kvc, 8, {{"KVM01", "다라물산"}});
    xDataSet lst;
    OpenKVLST(xServerPath(), lst, false);
    addRow(lst, 7, {"2024.05.01", 50000, 30000, 20000, 30000, "부품", "첫 거래", "C", 50000, 1, 0});
    addRow(lst, 7, {"2024.05.03", 0, 0, 10000, 20000, "입금"});
    // The balance is stored as given, although it does not follow from the amounts beside it. The
    // receivables tab has to show this negative figure as it stands.
    addRow(lst, 8, {"2024.05.02", 5000, 5000, 0, -5000, "선수"});
    lst.close();
  }
  void open(TFormKVLstMain& f) {
    // Number and name must be set before show(), as the form opens on the rows of the company it
    // has been given.
    f.CompanyNo = corptest::no(7);
    f.CompanyName = "가나상사";
    f.show();
    QApplication::processEvents();
  }
  // Keeps a picture for looking at; nothing is compared with it.
  void shot(QWidget& w, const char* name) {
    const QString dir = QString::fromStdString(odtest::artefactDir());
    QDir().mkpath(dir);
    w.grab().save(dir + "/" + name);
  }
  ftest::RecordingMessages messages;
  xFixedClock clock{QDateTime(QDate(2024, 5, 10), QTime(14, 0))};
};

TEST_F(LedgerScreenTest, OpensOnTheLastRowOfTheCompanyInBrowseMode) {
  TFormKVLstMain f;
  open(f);
  EXPECT_EQ(f.modeCaption(), "자료조회");
  // Company 8 has a row dated between these two, so a count of 2 shows that the form is limited to
  // its own company.
  EXPECT_EQ(f.LabelCount->text(), "2");
  EXPECT_EQ(f.edit("KVLST02")->text(), "2024.05.03");
  EXPECT_EQ(f.edit("KVLST03")->text(), "입금");
  EXPECT_TRUE(xScoped(f.ledger()));
  EXPECT_FALSE(f.BitBtnSave->isEnabled());
  EXPECT_TRUE(f.BitBtnNew->isEnabled());
  EXPECT_EQ(f.EditFrom->text(), "2024.05.01");
  // The end of the period is the day of the fixed clock, not the date of the last row, 2024.05.03.
  EXPECT_EQ(f.EditTo->text(), "2024.05.10");
  // Browsing, the fields only show the row: Tab stops at none of them.
  EXPECT_EQ(xTabOrderFaults(&f), QStringList());
  f.close();
}

TEST_F(LedgerScreenTest, NewEntryWithVatAndPaymentKeepsTheBalance) {
  TFormKVLstMain f;
  open(f);
  QTest::keyClick(&f, Qt::Key_F2);
  EXPECT_EQ(f.modeCaption(), "신규입력");
  EXPECT_EQ(xTabOrderFaults(&f), QStringList());
  // The last date shown is kept while its box is ticked.
  EXPECT_EQ(f.edit("KVLST02")->text(), "2024.05.03");
  EXPECT_TRUE(f.edit("KVLST03")->text().isEmpty());
  f.CheckLst12->setChecked(true);
  f.CheckLst06->setChecked(false);
  f.edit("KVLST03")->setText("부품");
  f.edit("KVLST10")->setText("1005");
  f.edit("KVLST11")->setText("3");
  // Setting the text from code does not stand for leaving a box, so the rules are called directly.
  // The VAT comes first because the amount includes it: 1005 gives 100, and 3 x (1005 + 100) =
  // 3315.
  f.ApplyVatRule();
  f.ComputeLedgerAmount();
  EXPECT_EQ(xStrToInt(f.edit("KVLST12")->text()), 100);
  EXPECT_EQ(LedgerEntryRules::ParseAmount(f.edit("KVLST04")->text()), 3315);
  f.edit("KVLST06")->setText("1315");
  // The receivable is the amount less the payment: 3315 - 1315 = 2000. On saving it is added to
  // the last balance, 20000 + 2000 = 22000; the payment is already taken off and must not be
  // subtracted again.
  f.ApplyReceivableRule();
  EXPECT_EQ(LedgerEntryRules::ParseAmount(f.edit("KVLST05")->text()), 2000);
  shot(f, "corporate-ledger-entry.png");
  QTest::keyClick(&f, Qt::Key_F12);
  EXPECT_EQ(f.modeCaption(), "자료조회");
  EXPECT_EQ(f.LabelCount->text(), "3");
  EXPECT_EQ(xLedgerNumber(f.ledger(), "KVLST07"), 22000);
  EXPECT_EQ(f.ledger().fieldText("KVLST08"), "99:99");
  EXPECT_EQ(xLedgerNumber(f.ledger(), "KVLST12"), 100);
  // Closing comes before the checks below, which read the stored settings. Their defaults are the
  // opposite of what is expected, so a key that was not written fails the test.
  f.close();
  // The three boxes are written back.
  EXPECT_EQ(xReadString("LSTMAIN", "LST06", "Y"), "N");
  EXPECT_EQ(xReadString("LSTMAIN", "LST12", "N"), "Y");
}

TEST_F(LedgerScreenTest, AnAmountWiderThanItsBoxIsNeverCutButRefusedWithItsMessage) {
  // 999,999 x (999,999,999 + 99,999,999) has 16 digits; the box holds 13.
  TFormKVLstMain f;
  open(f);
  QTest::keyClick(&f, Qt::Key_F2);
  f.CheckLst12->setChecked(true);
  // With this box ticked too, the test can also check that the payment stays blank when the amount
  // is refused.
  f.CheckLst06->setChecked(true);
  f.edit("KVLST03")->setText("부품");
  f.edit("KVLST10")->setText("999999999");
  f.edit("KVLST11")->setText("999999");
  f.ApplyVatRule();
  f.ComputeLedgerAmount();
  ASSERT_EQ(messages.messages.size(), 1);
  EXPECT_EQ(messages.messages.first(),
            "거래금액 1,099,998,898,000,002 은(는) 입력할 수 있는 자릿수를 넘습니다.\r\r거래단가와 수량을 확인 후 "
            "다시 작업바랍니다.");
  EXPECT_TRUE(f.edit("KVLST04")->text().trimmed().isEmpty()) << f.edit("KVLST04")->text().toStdString();
  EXPECT_TRUE(f.edit("KVLST06")->text().trimmed().isEmpty());
  // What was typed stays.
  EXPECT_EQ(xStrToInt(f.edit("KVLST10")->text()), 999999999);
  EXPECT_EQ(xStrToInt(f.edit("KVLST11")->text()), 999999);
  EXPECT_EQ(f.modeCaption(), "신규입력");
  f.close();
}

TEST_F(LedgerScreenTest, DeleteAsksWithDateAndContentAndRecomputes) {
  TFormKVLstMain f;
  open(f);
  // One No is queued for the first F4. The presses after it find the queue empty and are answered
  // with Yes: the second and third delete the two rows, and the fourth finds nothing left to
  // delete.
  messages.answers = {false};
  QTest::keyClick(&f, Qt::Key_F4);
  ASSERT_EQ(messages.questions.size(), 1);
  EXPECT_EQ(messages.questions[0], "2024.05.03 입금\r\r 확실히 삭제하겠습니까 ?");
  EXPECT_EQ(f.LabelCount->text(), "2");
  QTest::keyClick(&f, Qt::Key_F4);
  EXPECT_EQ(f.LabelCount->text(), "1");
  EXPECT_EQ(f.edit("KVLST02")->text(), "2024.05.01");
  // With the payment row gone, the remaining row keeps its own balance of 30000.
  EXPECT_EQ(xLedgerNumber(f.ledger(), "KVLST07"), 30000);
  QTest::keyClick(&f, Qt::Key_F4);
  QTest::keyClick(&f, Qt::Key_F4);
  EXPECT_EQ(messages.messages.last(), "삭제할 자료가 없습니다.\r\r확인 후 다시 작업바랍니다.");
  f.close();
}

TEST_F(LedgerScreenTest, RightsAndEscapeFollowTheMode) {
  // Of the four rights just the second is given, the one for changing rows. F2 must be held back
  // like the disabled button, so a key is no way round a missing right.
  ftest::signIn({false, true, false, false});
  TFormKVLstMain f;
  open(f);
  EXPECT_FALSE(f.BitBtnNew->isEnabled());
  EXPECT_TRUE(f.BitBtnRep->isEnabled());
  EXPECT_FALSE(f.BitBtnDel->isEnabled());
  EXPECT_FALSE(f.BitBtnSet->isEnabled());
  EXPECT_TRUE(f.BitBtnCalc->isEnabled());
  QTest::keyClick(&f, Qt::Key_F2);
  EXPECT_EQ(f.modeCaption(), "자료조회");
  QTest::keyClick(&f, Qt::Key_F3);
  EXPECT_EQ(f.modeCaption(), "자료수정");
  // The grid is locked while a row is being changed, so that the selection cannot move away from
  // it.
  EXPECT_FALSE(f.DBGrid1->isEnabled());
  QTest::keyClick(&f, Qt::Key_Escape);
  EXPECT_EQ(f.modeCaption(), "자료조회");
  EXPECT_TRUE(f.isVisible());
  // Escape works in two steps: the first leaves the change and returns to browsing, the second
  // closes the form.
  QTest::keyClick(&f, Qt::Key_Escape);
  EXPECT_FALSE(f.isVisible());
  // The session is global and would limit the rights of the tests that follow.
  xSetSession({});
}

TEST_F(LedgerScreenTest, ListTabsFillExportAndClose) {
  TFormKVLstMain f;
  open(f);
  f.resize(1200, 640);
  f.PageControl->setCurrentIndex(1);
  // One line for each company, against three in the period tab, which lists the rows of both
  // companies: two of company 7 and one of company 8.
  ASSERT_EQ(f.MisuModel->rowCount(), 2);
  EXPECT_EQ(f.MisuModel->data(f.MisuModel->index(0, 2)).toString(), "가나상사");
  EXPECT_EQ(f.MisuModel->data(f.MisuModel->index(1, 4)).toString(), "        -5,000");
  shot(f, "corporate-ledger-receivables.png");
  QString asked;
  // Accepts the proposed path unchanged and keeps it, so the test sees the name the form suggests.
  // It ends in the date and hour of the fixed clock, 24-05-10-14.
  f.AskSaveFile = [&](const QString& p) {
    asked = p;
    return p;
  };
  messages.answers = {false};
  QTest::keyClick(&f, Qt::Key_F5);
  EXPECT_EQ(asked, xProgramFolder() + "DOC/TOLVEN-업체미수-24-05-10-14.XLS");
  EXPECT_TRUE(QFile::exists(asked));
  f.PageControl->setCurrentIndex(2);
  EXPECT_EQ(f.PeriodModel->rowCount(), 3);
  QTest::keyClick(&f, Qt::Key_F5);
  EXPECT_EQ(asked, xProgramFolder() + "DOC/TOLVEN-기간거래-24-05-10-14.XLS");
  QTest::keyClick(&f, Qt::Key_Escape);
  EXPECT_FALSE(f.isVisible());
}

// A ledger row being changed is deleted or changed by another PC before
// F12: told in Korean, naming the row; refused, the entry keeps what was
// typed and KVLST.DBF is byte for byte as the other PC left it. A balance
// another PC's save moved asks nothing.
TEST_F(LedgerScreenTest, ARowDeletedOrChangedElsewhereIsNeverWrittenUnasked) {
  const struct {
    const char* name;
    // What the other PC does: "delete", or a field name followed by its new value.
    QStringList peer;
    std::deque<bool> answers;
    const char* told;  // "" when nothing is said
    bool refused;
  } cases[] = {
      {"deleted", {"delete"}, {false}, "다른 컴퓨터에서 삭제된 거래내역 2024.05.03 입금", true},
      {"content changed",
       {"KVLST03", "환불"},
       {false, false},
       "다른 컴퓨터에서 바뀐 거래내역 2024.05.03 입금입니다 (거래내용)",
       true},
      {"balance moved", {"KVLST07", "12345"}, {}, "", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The cases share one test, so the ledger files of the case before are removed and SetUp is
    // run again. Otherwise its deleted or changed row would still be there. The form must be
    // closed by then.
    for (const QString& f : QDir(xServerPath()).entryList({"KVLST.*"}, QDir::Files))
      QFile::remove(xServerPath() + "/" + f);
    SetUp();
    TFormKVLstMain f;
    open(f);
    ASSERT_EQ(f.edit("KVLST03")->text(), "입금");
    const uint32_t recNo = f.ledger().table().recNo();
    QTest::keyClick(&f, Qt::Key_F3);
    ASSERT_EQ(f.modeCaption(), "자료수정");
    f.edit("KVLST09")->setText("바뀐비고");
    // The change comes after F3, while the form already holds the row as it was; the file is read
    // after it, so "before" includes the other PC's write.
    corptest::rowElsewhere("KVLST.DBF", recNo, c.peer);
    const QByteArray before = ftest::readFile(xServerPath() + "/KVLST.DBF");
    messages.texts.clear();
    messages.answers = c.answers;
    QTest::keyClick(&f, Qt::Key_F12);
    // Tests the first character: an empty text means that no message is expected.
    if (*c.told) {
      ASSERT_FALSE(messages.texts.isEmpty());
      EXPECT_TRUE(messages.texts.first().startsWith(QString::fromUtf8(c.told))) << messages.texts.first().toStdString();
    } else {
      EXPECT_TRUE(messages.texts.isEmpty()) << messages.texts.join('|').toStdString();
    }
    if (c.refused) {
      EXPECT_EQ(f.modeCaption(), "자료수정");
      EXPECT_EQ(f.edit("KVLST09")->text().trimmed(), "바뀐비고");
      EXPECT_EQ(ftest::readFile(xServerPath() + "/KVLST.DBF"), before);
    } else {
      EXPECT_EQ(f.modeCaption(), "자료조회");
      f.ledger().table().goTo(recNo);
      EXPECT_EQ(f.ledger().fieldText("KVLST09").trimmed(), "바뀐비고");
      // Saving works the balance out again as 30000 - 10000 = 20000, which replaces the 12345
      // written by the other PC.
      EXPECT_EQ(xLedgerNumber(f.ledger(), "KVLST07"), 20000) << "the balances run again";
    }
    f.close();
  }
}

}  // namespace
