// The delivery staff: adding, changing and deleting people, the name's
// byte limit, one person's delivery history (its key, order and count) and
// its month print against a golden text.
#include <gtest/gtest.h>

#include <QApplication>
#include <QInputMethodEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QTest>

#include "DeliveryTestSupport.h"
#include "testsupport/TestHome.h"
#include "print/xPageSetupSeam.h"
#include "tables/xTableModel.h"
#include "text/xCodePage.h"
#include "catalog/uDQBDMain.h"
#include "catalog/uDQGoogs.h"
#include "widgets/xEdit.h"
#include "history/xDQScope.h"
#include "testsupport/TestPaths.h"

using namespace dtest;

namespace {

// History rows stamped by a delivery: person, delivery date and time.
void addDeliveries(const std::vector<std::tuple<QString, QString, QString, QString>>& rows) {
  // The fourth value is the sale date in DQH01, kept apart from the delivery date in DQH13 so that
  // a test can put the two in different months.
  xDataSet dqh;
  OpenDQHTable(xServerPath(), dqh, true);
  int n = 0;
  for (const auto& [person, date, time, saleDate] : rows) {
    ++n;
    ftest::appendRow(dqh, {{"DQH01", saleDate},
                           {"DQH02", xPadLeft("1", 10)},
                           {"DQH03", "1"},
                           {"DQH05", "짜장면"},
                           {"DQH08", "11:00"},
                           {"DQH12", person},
                           {"DQH13", date},
                           {"DQH14", time},
                           {"DQH1Q", "R-" + QString::number(n)}});
    // The numbers are filled in afterwards on the row just added, under its record lock; the
    // commit comes before the unlock. Amounts grow with the row, so the third one gets 3000 and
    // rows can be told apart in a printout.
    xbase::Table& t = dqh.table();
    t.goBottom();
    t.lockRecord(t.recNo());
    t.replace("DQH06", 1);
    t.replace("DQH07", 1000 * n);
    t.replace("DQH10", 1000 * n);
    t.commit();
    t.unlockRecord(t.recNo());
  }
}

// Opens the table anew on each call, so the answer is what is stored and not what a screen still
// holds.
QStringList staffNames() {
  xDataSet dqb;
  OpenDQBTable(xServerPath(), dqb, false);
  return ftest::columnOf(dqb, "DQB01");
}

}  // namespace

TEST(Staff, AddStoresThePresetMobileAndTheNameKeepsTenBytes) {
  ftest::RecordingMessages msgs;
  ensureRoot();
  TFormDQBDMain f;
  f.show();
  QTest::keyClick(&f, Qt::Key_F2);
  ASSERT_EQ(f.mode(), TFormDQBDMain::Mode::Adding);
  EXPECT_EQ(f.LabelMode->text(), "신규입력");
  EXPECT_EQ(f.EditMobile->text(), "01");
  // Typed through the input method: 12 bytes.
  QInputMethodEvent typed;
  // Korean text reaches an edit as an input method commit, not as key presses, so the byte limit
  // must hold on this path too. Six syllables are 12 bytes in CP949, and the edit keeps five,
  // which are 10.
  typed.setCommitString("가나다라마바");
  QApplication::sendEvent(f.EditName, &typed);
  EXPECT_EQ(f.EditName->text(), "가나다라마");
  f.EditMemo->setPlainText("야간 배달 가능");
  QTest::keyClick(&f, Qt::Key_F12);
  EXPECT_EQ(f.mode(), TFormDQBDMain::Mode::Viewing);
  xDataSet dqb;
  OpenDQBTable(xServerPath(), dqb, false);
  // The reads below depend on the row found here, so a failed seek has to end the test.
  ASSERT_TRUE(dqb.seek("가나다라마"));
  EXPECT_EQ(dqb.fieldText("DQB02"), "01");
  // The memo is stored as CP949 bytes and must be decoded before it is compared.
  EXPECT_EQ(xFromCP949(QByteArray::fromStdString(dqb.table().memo("KVM88"))), "야간 배달 가능");
  f.close();
}

// History rows carry the person's name itself as their key. A rename changes the staff row alone,
// so the new name starts with no deliveries and the old name still finds its one.
TEST(Staff, RenamingLeavesTheStampedNamesAndDeleteAsks) {
  ftest::RecordingMessages msgs;
  ensureRoot();
  {
    xDataSet dqb;
    OpenDQBTable(xServerPath(), dqb, true);
    ftest::appendRow(dqb, {{"DQB01", "김배달"}, {"DQB02", "010-1111-1111"}});
  }
  addDeliveries({{"김배달", "2025.03.08", "12:00", "2025.03.08"}});
  TFormDQBDMain f;
  f.show();
  QTest::keyClick(&f, Qt::Key_F3);
  ASSERT_EQ(f.mode(), TFormDQBDMain::Mode::Changing);
  f.EditName->setText("김신속");
  f.ButtonSave->click();
  EXPECT_EQ(staffNames(), QStringList({"김신속"}));
  {
    TFormDQBDHistory renamed("김신속");
    renamed.show();
    EXPECT_EQ(renamed.count(), 0);
    renamed.close();
  }
  TFormDQBDHistory old("김배달");
  old.show();
  EXPECT_EQ(old.count(), 1);
  old.close();
  // The first answer refuses, so the row must survive the question; the second one agrees and the
  // row goes. The delete question is expected at index 0, which also shows that saving the new
  // name asked nothing.
  msgs.answer = false;
  QTest::keyClick(&f, Qt::Key_F4);
  EXPECT_EQ(msgs.questions.value(0), "배달자명 (김신속)\r\r확실히 삭제하겠습니까 ?");
  EXPECT_EQ(staffNames().size(), 1);
  msgs.answer = true;
  QTest::keyClick(&f, Qt::Key_F4);
  EXPECT_TRUE(staffNames().isEmpty());
  f.close();
}

TEST(Staff, WithoutTheChangeRightADoubleClickDoesNothing) {
  ftest::RecordingMessages msgs;
  ensureRoot();
  {
    xDataSet dqb;
    OpenDQBTable(xServerPath(), dqb, true);
    ftest::appendRow(dqb, {{"DQB01", "김배달"}});
  }
  // The rights are set before the form is created. The second flag is the right to change, and
  // without it the button is disabled.
  ftest::signIn({true, false, true, true});
  TFormDQBDMain f;
  f.show();
  EXPECT_FALSE(f.ButtonChange->isEnabled());
  const QModelIndex cell = f.Model->index(0, 0);
  // A double click on the grid does not pass through the disabled button, so the right has to hold
  // on this path as well.
  QTest::mouseDClick(f.Grid->viewport(), Qt::LeftButton, {}, f.Grid->visualRect(cell).center());
  EXPECT_EQ(f.mode(), TFormDQBDMain::Mode::Viewing);
  f.close();
}

TEST(StaffHistory, AThreeSyllableNameFindsItsRowsInDeliveryOrder) {
  ftest::RecordingMessages msgs;
  ensureRoot();
  // The key is trimmed and then filled with blanks to ten bytes: three syllables take six, so four
  // blanks follow. Without that fill "홍길동A" would match too, as it begins with the same six bytes.
  EXPECT_EQ(xToCP949(xDeliveryPersonKey(" 홍길동 ")), xToCP949("홍길동    "));
  addDeliveries({{"홍길동", "2025.03.09", "10:00", "2025.03.09"},
                 {"홍길동A", "2025.03.08", "10:00", "2025.03.08"},
                 {"홍길동", "2025.03.08", "18:00", "2025.03.08"},
                 {"이신속", "2025.03.08", "09:00", "2025.03.08"}});
  TFormDQBDHistory h("홍길동");
  h.show();
  EXPECT_EQ(h.count(), 2);
  EXPECT_EQ(h.LabelCount->text(), "2 건");
  EXPECT_EQ(h.windowTitle(), " 운행이력  ( 홍길동 )");
  QStringList dates;
  for (int r = 0; r < h.Model->rowCount(); ++r) dates << h.Model->index(r, 0).data().toString();
  // The later delivery was added first, so this order can come only from the sort by delivery
  // date.
  EXPECT_EQ(dates, QStringList({"2025.03.08", "2025.03.09"}));
  // The customer's name comes from the master.
  h.close();
  TFormDQBDHistory none("박없음");
  none.show();
  EXPECT_EQ(none.count(), 0);
  EXPECT_EQ(none.Model->rowCount(), 0);
  none.close();
}

TEST(StaffHistory, MonthPrintKeepsTheDeliveryMonthAndTotalsOnTheLastPage) {
  xFixedClock clock(QDateTime(QDate(2025, 3, 20), QTime(9, 0)));
  ftest::RecordingMessages msgs;
  addGuests({{"1", "홍길동", "02-123-4567"}});
  // QFile::copy refuses to overwrite, so a template left by an earlier run must go first.
  QFile::remove(xServerPath() + "/sys/DQPRT#13.txt");
  ASSERT_TRUE(QFile::copy(QString(ORDERS_TEMPLATES) + "/DQPRT#13.txt", xServerPath() + "/sys/DQPRT#13.txt"));
  std::vector<std::tuple<QString, QString, QString, QString>> rows;
  // Delivered in March (one sold in February), and one delivered in April.
  rows.push_back({"김배달", "2025.03.01", "09:10", "2025.02.28"});
  // These 69 rows spread over days 01 to 28: d = 2 gives day 03, d = 27 gives day 28 and d = 28
  // starts again at 01. With the row sold in February, 70 deliveries fall in March.
  for (int d = 2; d <= 70; ++d)
    rows.push_back(
        {"김배달", "2025.03." + xIntPadLeft(d % 28 + 1, 2, '0'), "10:" + xIntPadLeft(d % 60, 2, '0'), "2025.03.01"});
  // Sold in March but delivered in April: a print that went by the sale date would wrongly take it
  // in and drop the February sale.
  rows.push_back({"김배달", "2025.04.01", "10:00", "2025.03.31"});
  addDeliveries(rows);
  TFormDQBDHistory h("김배달");
  h.show();
  const QString out = printToText("staff.txt");
  // Print stops in its modal scope dialog, so the answers are arranged before the call.
  ftest::whenModal<TFormDQScope>([](TFormDQScope* d) {
    d->Kind[1]->setChecked(true);
    d->EditMonth->setText("2025.03");
    d->ButtonOK->click();
  });
  h.Print();
  // All 71 rows are back after printing; the month limits the print, not the history on the
  // screen.
  EXPECT_EQ(h.Model->rowCount(), 71);
  h.close();
  const QByteArray got = ftest::readFile(out);
  const QByteArray want = ftest::readFile(QString(ORDERS_FIXTURES) + "/dqprt13-month.txt");
  // On a mismatch the actual print is saved under the golden file's name so that the two can be
  // compared.
  if (got != want) ftest::writeFile(QString::fromStdString(odtest::artefactDir()) + "/dqprt13-month.txt", got);
  EXPECT_EQ(xFromCP949(got).toStdString(), xFromCP949(want).toStdString());
}

// The staff and product screens change the shown row (F3) while another PC
// (orders_peer) deletes it or changes a field the screen shows. F12 tells
// what happened; refused, the typed text stays and the table is as the other
// PC left it.
TEST(CatalogElsewhere, ARowDeletedOrChangedElsewhereIsNeverWrittenUnasked) {
  struct Screen {
    const char* name;
    const char* table;
    const char* field;  // the field the peer changes
    const char* told;   // what the message names
  };
  const Screen screens[] = {{"staff", "DQB.DBF", "DQB02", "배달자 김배달"},
                            {"products", "DQG.DBF", "DQG02", "제품 A1 짜장면"}};
  struct Case {
    const char* name;
    bool deleted;
    std::deque<bool> answers;
  };
  // All the queued answers are refusals, so any write to the table would be one the user did not
  // agree to.
  const Case cases[] = {{"deleted", true, {false}}, {"changed", false, {false, false}}};
  for (const Screen& s : screens) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(s.name) + ": " + c.name);
      ensureRoot();
      // The table and its index go together, since an old index would point at rows that no longer
      // exist. The row added below is then record 1, the one the peer is told to alter.
      QFile::remove(xServerPath() + "/" + s.table);
      QFile::remove(xServerPath() + "/" + QString(s.table).replace(".DBF", ".NSX"));
      {
        xDataSet make;
        xCreateTable(make, xServerPath() + "/" + s.table, QString(s.table).remove(".DBF").toStdString());
      }
      std::unique_ptr<TxCatalogScreen> f;
      // Points into the form that f owns, so it is valid only as long as f is. Through it and the
      // common base class the steps below serve both screens.
      TxEdit* typed = nullptr;
      if (QLatin1String(s.name) == QLatin1String("staff")) {
        xDataSet dqb;
        OpenDQBTable(xServerPath(), dqb, true);
        ftest::appendRow(dqb, {{"DQB01", "김배달"}, {"DQB02", "010-1111-1111"}});
        auto* w = new TFormDQBDMain;
        // The user types in the name while the peer changes DQB02, so a change in another field of
        // the row has to be noticed too.
        typed = w->EditName;
        f.reset(w);
      } else {
        xDataSet dqg;
        OpenDQGTable(xServerPath(), dqg, true);
        ftest::appendRow(dqg, {{"DQG01", "A1"}, {"DQG02", "짜장면"}, {"DQG09", "001"}});
        auto* w = new TFormDQGoods;
        typed = w->EditNotes;
        f.reset(w);
      }
      ftest::RecordingMessages msgs;
      f->show();
      QTest::keyClick(f.get(), Qt::Key_F3);
      ASSERT_EQ(f->mode(), TxCatalogScreen::Mode::Changing);
      typed->setText("바뀐글");
      // The peer is a separate process and meets the screen only through the files, as another
      // station would. It must have finished successfully before F12, or there would be no
      // conflict to report.
      QProcess peer;
      peer.start(ORDERS_PEER, c.deleted
                                  ? QStringList{xServerPath(), "2025.03.08", "row", s.table, "1", "delete"}
                                  : QStringList{xServerPath(), "2025.03.08", "row", s.table, "1", s.field, "딴값"});
      ASSERT_TRUE(peer.waitForFinished(60000));
      ASSERT_EQ(peer.exitCode(), 0);
      // Taken after the peer's write and before F12, so the byte comparison below shows whether
      // the refused save touched the table.
      const QByteArray before = ftest::readFile(xServerPath() + "/" + s.table);
      msgs.answers = c.answers;
      QTest::keyClick(f.get(), Qt::Key_F12);
      ASSERT_FALSE(msgs.texts.isEmpty());
      const QString told = QStringLiteral("다른 컴퓨터에서 ") + (c.deleted ? "삭제된 " : "바뀐 ") + s.told;
      EXPECT_TRUE(msgs.texts.first().startsWith(told)) << msgs.texts.first().toStdString();
      EXPECT_EQ(f->mode(), TxCatalogScreen::Mode::Changing);
      EXPECT_EQ(typed->text(), "바뀐글");
      EXPECT_EQ(ftest::readFile(xServerPath() + "/" + s.table), before);
      QTest::keyClick(f.get(), Qt::Key_Escape);
      f->close();
    }
  }
}
