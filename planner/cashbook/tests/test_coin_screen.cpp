// " 금전관리" on the offscreen platform, driven by keys.
#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QPushButton>
#include <QTableView>
#include <QTest>

#include "CashTestSupport.h"
#include "cashbook/uCoinMain.h"
#include "cashbook/xKVScope93.h"
#include "search/uBookSearch.h"
#include <QRadioButton>
#include "lists/xKVList.h"
#include "lists/xTable.h"
#include "tables/xFirstStart.h"
#include "text/xClock.h"
#include "testsupport/TestPaths.h"
#include "widgets/xEdit.h"

namespace {

// Gives each test a shown form over a laid-out data root. The clock and the message recorder are
// built with the fixture, before SetUp shows the form, so the month opened is 2024-01.
class CoinScreen : public ::testing::Test {
 protected:
  // The data root has to be laid out before show(), because the form's showEvent opens the month's
  // table below xServerPath().
  void SetUp() override {
    xFirstStartOptions o;
    o.templatesFolder = QString::fromStdString(odtest::home()) + "/no-templates";
    xLayOutDataRoot(xServerPath(), o);
    form = std::make_unique<TFormCoinMain>();
    form->show();
    QApplication::processEvents();
  }
  // close() comes first so that closeEvent can save the grid layout and detach the model while the
  // widgets still exist; reset() then destroys the form.
  void TearDown() override {
    form->close();
    form.reset();
  }
  // Sends the key where a real keyboard would: to the focused widget, or to the form when nothing
  // has the focus. A function key the widget ignores travels up to the form's keyPressEvent, which
  // presses the matching button.
  void key(Qt::Key k) {
    QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : form.get(), k);
    QApplication::processEvents();
  }
  // Selecting all first makes the keys replace the old text; without it a "5" would be added to
  // the "20" already in the day box.
  void type(TxEdit* e, const QString& text) {
    e->setFocus();
    e->selectAll();
    QTest::keyClicks(e, text);
  }
  void shot(const QString& name) {
    form->resize(1000, 680);
    form->grab().save(QString::fromStdString(odtest::artefactDir()) + "/" + name);
  }
  // Counts through a data set of its own, so the result is what the month's table holds and not
  // what the form's model has loaded. Opening by key also leaves the form's cursor alone.
  int rows(const QString& yyyymm) {
    xDataSet ds;
    OpenCoinBook(xServerPath(), ds, false, yyyymm);
    int n = 0;
    for (ds.table().goTop(); !ds.table().eof(); ds.table().skip(1)) ++n;
    return n;
  }
  // Pins today to 20 January 2024: the form opens 202401 and a new entry starts with day "20".
  xFixedClock clock{QDateTime(QDate(2024, 1, 20), QTime(10, 0))};
  ftest::RecordingMessages msgs;
  std::unique_ptr<TFormCoinMain> form;
};

// Walks one new entry from F2 to F12: the day, a description picked from the list, the amount, and
// the row as stored.
TEST_F(CoinScreen, NewEntryWithAPickedIncomeDescription) {
  EXPECT_EQ(form->LabelYear->text(), "2024");
  EXPECT_EQ(form->LabelMonth->text(), "01");
  // The poller must exist before Return is sent. The pick list is modal and runs inside that key
  // press, so keyClick comes back only after the poller has chosen a row.
  ftest::ModalPoller<TFormKVTable> pick([](TFormKVTable& d) {
    d.List().Insert(1);
    d.List().Change(1, {QStringLiteral("매출"), QStringLiteral("수입")});
    d.Model->refresh();
    d.Table().table().goTop();
    d.Choose();
  });
  key(Qt::Key_F2);
  EXPECT_EQ(form->Mode(), "신규입력");
  EXPECT_EQ(form->xEditKVB01->text(), "20") << "today's day";
  type(form->xEditKVB01, "5");
  form->xEditKVB02->setFocus();
  form->xEditKVB02->selectAll();
  // The event filter opens the pick list only while the description is blank, so the box is
  // emptied before Return.
  QTest::keyClick(form->xEditKVB02, Qt::Key_Delete);
  QTest::keyClick(form->xEditKVB02, Qt::Key_Return);
  QApplication::processEvents();
  EXPECT_EQ(pick.seen, 1) << msgs.texts.join("|").toStdString();
  EXPECT_EQ(form->xEditKVB02->text().trimmed(), "매출");
  EXPECT_EQ(form->xEditGubun->text(), "수입");
  EXPECT_EQ(form->focusWidget(), form->xEditKVB11) << "a 수입 description lands on the income box";
  type(form->xEditKVB11, "3000");
  shot("coin_entry.png");
  key(Qt::Key_F12);
  EXPECT_EQ(form->Mode(), "자료조회");
  xbase::Table& t = form->Book.table().table();
  t.goTop();
  // Typed as "5": leaving the day box pads it to two digits, which day order needs, as "10" would
  // sort before "5" as text.
  EXPECT_EQ(form->Book.table().fieldText("KVB01"), "05");
  EXPECT_EQ(t.number("KVB11"), 3000);
  // The balance of a single row is its income less its expense, 3000 - 0 = 3000.
  EXPECT_EQ(t.number("KVB13"), 3000);
  shot("coin_browse.png");
}

// Stepping back from January wraps to December of the year before, creates that month's missing
// table and carries sort order 2 over to it.
TEST_F(CoinScreen, PriorMonthCreatesItsTableAndTheSortOrderStays) {
  EXPECT_FALSE(QFileInfo::exists(xServerPath() + "/COIN/DB202312.DBF"));
  form->Book.table().setOrder(2);
  form->MarkSortColumn();
  QTest::mouseClick(form->ButtonPrior, Qt::LeftButton);
  EXPECT_EQ(form->LabelYear->text(), "2023");
  EXPECT_EQ(form->LabelMonth->text(), "12");
  EXPECT_TRUE(QFileInfo::exists(xServerPath() + "/COIN/DB202312.DBF"));
  EXPECT_EQ(form->Book.table().order(), 2);
  // The days and descriptions run against each other: by day "다" (01) would be first, by
  // description "나" is. Row 0 therefore shows which order is in force. The rows bypass the form,
  // hence the refresh before counting.
  ptest::addRows("202312", {{{"KVB01", "02"}, {"KVB02", "나"}}, {{"KVB01", "01"}, {"KVB02", "다"}}});
  form->Model->refresh();
  form->Model->fetchAll();
  ASSERT_EQ(form->Model->rowCount(), 2);
  EXPECT_EQ(form->Model->data(form->Model->index(0, 1)).toString(), "나") << "description order";
  // Column 1 is KVB02, the sorted one, and turns yellow. Column 5 is the balance, which keeps its
  // own colour under any sort order.
  EXPECT_EQ(form->Model->data(form->Model->index(0, 1), Qt::BackgroundRole).value<QColor>(), QColor(Qt::yellow));
  EXPECT_EQ(form->Model->data(form->Model->index(0, 5), Qt::BackgroundRole).value<QColor>(), QColor(0xDA, 0xED, 0xFA));
}

TEST_F(CoinScreen, CopyFromTheMonthBeforeFillsTheBoxesAndWritesNothingUntilF12) {
  // The one row of December. Its VAT is an eleventh of 500000 with the fraction dropped, 45454.
  // January is empty, so the copy dialog looks for the day in the entry box, "20", and finds this
  // row.
  ptest::addRows("202312", {{{"KVB01", "20"},
                             {"KVB02", "임대료"},
                             {"KVB03", "건물주"},
                             {"KVB12", "500000"},
                             {"KVB11", "0"},
                             {"KVB05", "VAT"},
                             {"KVB14", "45454"}}});
  ftest::ModalPoller<TFormCoinBefore> before([](TFormCoinBefore& d) { d.Choose(); });
  key(Qt::Key_F2);
  key(Qt::Key_F11);
  EXPECT_EQ(before.seen, 1);
  EXPECT_EQ(form->xEditKVB02->text(), "임대료");
  // The amount box shows group commas, so they are taken out before the digits are compared.
  EXPECT_EQ(form->xEditKVB12->text().remove(',').trimmed(), "500000");
  EXPECT_TRUE(form->CheckBoxKVB05->isChecked());
  // The kind is worked out from the copied amounts: income 0 against expense 500000 gives 지출.
  EXPECT_EQ(form->xEditGubun->text(), "지출");
  EXPECT_EQ(rows("202401"), 0) << "nothing written before F12";
  EXPECT_EQ(form->Mode(), "신규입력");
  EXPECT_TRUE(form->ButtonSave->isEnabled());
  key(Qt::Key_F12);
  EXPECT_EQ(form->Mode(), "자료조회") << msgs.texts.join("|").toStdString();
  EXPECT_EQ(rows("202401"), 1) << msgs.texts.join("|").toStdString() << form->Book.table().table().recCount()
                               << " day=" << form->xEditKVB01->text().toStdString()
                               << " d=" << form->xEditKVB02->text().toStdString()
                               << " r=" << form->xEditKVB03->text().toStdString()
                               << " memo=" << form->Memo09->toPlainText().toStdString();
  // Copying reads the month before and leaves its row where it was.
  EXPECT_EQ(rows("202312"), 1);
}

// The month's table is open here, just without rows, so the message comes from the row deletion
// itself and not from the check for a closed table.
TEST_F(CoinScreen, DeleteOfAnEmptyMonthSaysSo) {
  key(Qt::Key_F4);
  ASSERT_EQ(msgs.messages.size(), 1);
  EXPECT_TRUE(msgs.messages[0].startsWith("삭제할 자료가 없습니다."));
}

}  // namespace

namespace {

// A month that cannot be opened gives one message naming its table, and the form can still step on
// and take entries in another month.
TEST_F(CoinScreen, ADamagedMonthTableIsNamedAndOtherMonthsStayUsable) {
  // Three bytes are shorter than the header of a DBF file, so opening this table must fail.
  ftest::writeFile(xServerPath() + "/COIN/DB202312.DBF", QByteArray("\x03\x7c\x01", 3));
  QTest::mouseClick(form->ButtonPrior, Qt::LeftButton);
  ASSERT_EQ(msgs.messages.size(), 1);
  EXPECT_TRUE(msgs.messages[0].contains("DB202312")) << msgs.messages[0].toStdString();
  // The shown month had moved to 12 before the open failed, so this click goes on to 11 instead of
  // trying December again.
  QTest::mouseClick(form->ButtonPrior, Qt::LeftButton);
  EXPECT_EQ(msgs.messages.size(), 1);
  EXPECT_EQ(form->LabelMonth->text(), "11");
  EXPECT_TRUE(form->Book.table().active());
  key(Qt::Key_F2);
  type(form->xEditKVB01, "3");
  type(form->xEditKVB12, "700");
  key(Qt::Key_F12);
  EXPECT_EQ(rows("202311"), 1);
}

// Covers the stored VAT choice, where "1" and "2" tick the first two buttons and the other values
// tried tick the third, and the write-back of settings on both buttons.
TEST(CoinScope, StoredChoicesAndTheirWriteBackOnEitherButton) {
  ftest::RecordingMessages msgs;
  struct Case {
    const char* buga;
    int checked;
  } cases[] = {{"1", 0}, {"2", 1}, {"3", 2}, {"x", 2}, {"", 2}};
  for (const Case& c : cases) {
    xWriteString("KVScope93", "BUGA", c.buga);
    TFormKVScope93 d;
    EXPECT_TRUE(d.RadioVat[c.checked]->isChecked()) << c.buga;
  }
  // Stored before the dialog is built, because its constructor reads the settings: the loop above
  // sees the right button ticked without showing the dialog.
  xWriteString("KVScope93", "SCOPE02", "_");
  TFormKVScope93 d;
  d.DateFrom = "2024.01.01";
  d.DateTo = "2024.01.31";
  d.show();
  d.CheckNoKVB02->setChecked(false);
  d.EditScope03->setText("시장");
  d.ButtonCancel->click();
  EXPECT_FALSE(d.OK);
  EXPECT_EQ(xReadString("KVScope93", "NOKVB02", "Y"), "N") << "cancel still writes the settings";
  EXPECT_EQ(xReadString("KVScope93", "SCOPE03", ""), "시장");
  // Built after the cancelled dialog, so it starts from what that one wrote: "시장" and the unticked
  // box come back although OK was never pressed there.
  TFormKVScope93 d2;
  d2.DateFrom = "2024.01.01";
  d2.DateTo = "2024.01.31";
  d2.show();
  d2.ButtonOK->click();
  EXPECT_TRUE(d2.OK);
  EXPECT_TRUE(d2.Scope02.isEmpty()) << "\"_\" means no filter";
  EXPECT_EQ(d2.Scope03, "시장");
  EXPECT_EQ(d2.DateTo, "2024.01.31");
  EXPECT_EQ(d2.NoKVB02, "N");
}

}  // namespace

namespace {

// Key 1 or 2 sets that tag; 9 and E both set tag 3. Each key also closes the dialog without a
// further press.
TEST(CoinSortKeys, ANumberKeyPicksItsChoiceAndCloses) {
  ftest::RecordingMessages msgs;
  CoinBook book;
  book.Shown = {2024, 3};
  book.OpenCoinMonth();
  struct Case {
    Qt::Key key;
    int tag;
  } cases[] = {{Qt::Key_2, 2}, {Qt::Key_1, 1}, {Qt::Key_9, 3}, {Qt::Key_E, 3}};
  for (const Case& c : cases) {
    TFormCoinSort f;
    f.Table = &book.table();
    f.show();
    QTest::keyClick(&f, c.key);
    EXPECT_EQ(book.table().order(), c.tag);
    EXPECT_FALSE(f.isVisible());
  }
}

}  // namespace

namespace {

// The arrows move the previous month's grid from any other control of the
// dialog; they stop at the first row.
TEST_F(CoinScreen, TheCopyDialogsArrowsMoveItsGridFromAnyControl) {
  ptest::addRows(
      "202312",
      {{{"KVB01", "05"}, {"KVB02", "가"}}, {{"KVB01", "10"}, {"KVB02", "나"}}, {{"KVB01", "20"}, {"KVB02", "다"}}});
  TFormCoinBefore d;
  // The dialog steps one month back from Shown, so January 2024 opens the December rows added
  // above.
  d.Shown = {2024, 1};
  d.Day = "10";
  d.show();
  QApplication::processEvents();
  // Reads the table's current record, not the grid's selection, so the steps below show that both
  // move together.
  auto current = [&] { return d.Book.table().fieldText("KVB02"); };
  EXPECT_EQ(current(), "나") << "opens on the day of the book's row";
  struct Step {
    QWidget* from;
    Qt::Key key;
    const char* row;
  };
  // Traced from "나": down to "다", up to "나", up to "가", and up again stays on "가" because the row
  // is held at 0.
  const Step steps[] = {{d.ButtonChoose, Qt::Key_Down, "다"},
                        {d.ButtonCancel, Qt::Key_Up, "나"},
                        {d.ButtonChoose, Qt::Key_Up, "가"},
                        {d.ButtonCancel, Qt::Key_Up, "가"}};
  for (const Step& s : steps) {
    // The focus goes back to a button before each key, since the dialog moves the grid itself only
    // while the grid lacks the focus.
    s.from->setFocus();
    QApplication::processEvents();
    QTest::keyClick(&d, s.key);
    QApplication::processEvents();
    EXPECT_TRUE(d.Grid->hasFocus());
    EXPECT_EQ(current(), s.row);
  }
  QTest::keyClick(&d, Qt::Key_F12);
  EXPECT_EQ(d.result(), QDialog::Accepted);
  EXPECT_EQ(d.Chosen.description, "가");
}

}  // namespace

// A row being changed ("자료수정") is deleted or changed by another PC
// (planner_peer) before F12: told, the entry stays with what was typed and
// the month's table is as the other PC left it. A row added elsewhere,
// which only moves this row's balance, asks nothing.
TEST_F(CoinScreen, ARowDeletedOrChangedElsewhereIsNeverWrittenUnasked) {
  // One outside change per case, with the start of the expected message and the answers queued for
  // the questions that follow.
  struct Case {
    const char* name;
    QStringList peer;  // after "<yyyymm>"; "%1" is the row's record number
    const char* told;  // "" when nothing is said
    std::deque<bool> answers;
  };
  const Case cases[] = {
      {"deleted", {"coin-edit", "202401", "%1", "delete"}, "다른 컴퓨터에서 삭제된 금전출납 ", {false}},
      {"description changed",
       {"coin-edit", "202401", "%1", "KVB02", "딴내역"},
       "다른 컴퓨터에서 바뀐 금전출납 ",
       {false, false}},
      {"a row added before it", {"coin", "202401", "1", "3"}, "", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The form lets go of its table before the month's files are removed; each case then starts
    // from three freshly seeded rows.
    form->close();
    form.reset();
    for (const QString& f : QDir(xServerPath()).entryList({"*202401*"}, QDir::Files))
      QFile::remove(xServerPath() + "/" + f);
    QProcess seed;
    seed.start(PLANNER_PEER, {"coin", "202401", "3", "5"});
    ASSERT_TRUE(seed.waitForFinished(60000));
    ASSERT_EQ(seed.exitCode(), 0);
    form = std::make_unique<TFormCoinMain>();
    form->show();
    QApplication::processEvents();
    xbase::Table& t = form->Book.table().table();
    t.goBottom();
    // The peer addresses the row by record number, so it is taken here while the cursor stands on
    // the row about to be edited.
    const uint32_t recNo = t.recNo();
    form->ButtonEdit->click();
    ASSERT_EQ(form->Mode(), "자료수정");
    form->xEditKVB02->setText("바뀐내역");
    QStringList peer = c.peer;
    peer.replaceInStrings("%1", QString::number(recNo));
    ASSERT_EQ(QProcess::execute(PLANNER_PEER, peer), 0);
    const QString path = QString::fromStdString(t.path());
    // Read after the peer has written and before the save, so equal bytes later mean that the form
    // wrote nothing.
    const QByteArray before = ftest::readFile(path);
    msgs.texts.clear();
    msgs.answers = c.answers;
    form->ButtonSave->click();
    if (*c.told) {
      ASSERT_FALSE(msgs.texts.isEmpty());
      EXPECT_TRUE(msgs.texts.first().startsWith(QString::fromUtf8(c.told))) << msgs.texts.first().toStdString();
      EXPECT_EQ(form->Mode(), "자료수정");
      EXPECT_EQ(form->xEditKVB02->text(), "바뀐내역");
      EXPECT_EQ(ftest::readFile(path), before);
    } else {
      EXPECT_TRUE(msgs.texts.isEmpty()) << msgs.texts.join('|').toStdString();
      EXPECT_EQ(form->Mode(), "자료조회");
      // The added row may have moved the display, so the edited row is looked up again by its
      // record number.
      t.goTo(recNo);
      EXPECT_EQ(form->Book.table().fieldText("KVB02").trimmed(), "바뀐내역");
    }
  }
}
