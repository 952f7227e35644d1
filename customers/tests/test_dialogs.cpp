// The customer screen's dialogs driven by keys: the all-customers list,
// anniversaries, business registration and call history.
#include <QComboBox>
#include <QDir>
#include <QMap>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QStandardItemModel>
#include <QProcess>
#include <QTest>

#include "tables/xScope.h"
#include "CustomersTestSupport.h"
#include "testsupport/TestHome.h"
#include "text/xCodePage.h"
#include "excel/uDBF2Excel.h"
#include "excel/xXlsReader.h"
#include "orderlib/uDQPrtRegistry.h"
#include "settings/xIniFile.h"
#include "shell/xHandOff.h"
#include "shell/xSideDialogs.h"
#include "text/xClock.h"
#include "master/uDQGuest.h"
#include "master/uDQGuestAll.h"
#include "anniversaries/uKVDays.h"
#include "master/uKVSaup.h"
#include "master/uKVTel.h"
#include "grids/uListGrid.h"
#include "widgets/xEdit.h"
#include "testsupport/RowElsewhere.h"
#include "testsupport/TestPaths.h"

using ctest::addCustomer;
using ctest::no;

namespace {

// Answers the calendar question without a user. The fixture registers it under "TFormKVStatYang",
// and the anniversary dialog then reads calendarKind() from it as if a person had picked "양".
class AnsweringStatYang : public QDialog, public IxKVStatYang {
 public:
  explicit AnsweringStatYang(QWidget* owner) : QDialog(owner) {}
  QString calendarKind() const override { return QStringLiteral("양"); }
  void showEvent(QShowEvent* e) override {
    QDialog::showEvent(e);
    // The accept is queued rather than called here. Inside the show event a dialog run with exec()
    // has not yet started its event loop, so closing at this point would leave that loop with
    // nothing to end it.
    QTimer::singleShot(0, this, &QDialog::accept);
  }
};

// googletest builds a new fixture object per test, so the tables, the three customers and the
// recorded messages do not carry over in members. What lives outside the object, such as the clock
// and the registrations, has to be undone in TearDown.
class DialogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The year matters as much as the day: the anniversary test expects 1990.07.15 to come back as
    // 2024.07.15, which holds while the clock stands in 2024.
    xSetClock([] { return QDateTime(QDate(2024, 5, 10), QTime(9, 0)); });
    // Customer 1 carries the fields other dialogs copy. DQM11 becomes the trade name, KVM01 the
    // representative, KVM32 and KVM33 the two address lines, and KVM34 the phone number stored
    // with an anniversary.
    addCustomer(t.dqm, 1,
                {{"KVM01", "김영수"},
                 {"KVM34", "02-1234-5678"},
                 {"DQM03", "50000"},
                 {"DQM11", "단골"},
                 {"KVM32", "서울 중구 세종대로"},
                 {"KVM33", "2층"}});
    addCustomer(t.dqm, 2, {{"KVM01", "박민지"}, {"DQM03", "3000"}, {"DQM11", "꽃집"}});
    addCustomer(t.dqm, 3, {{"KVM01", "최은희"}, {"DQM03", "9000"}});
    // The fixture's own handle is closed once the rows are in; the screens and openGuests then
    // open the customer table through handles of their own.
    t.dqm.close();
  }
  void TearDown() override {
    xSetClock({});
    // An empty function removes the print handler. The one registered by the print-right test
    // captures a local counter by reference, which is gone once that test returns.
    xRegisterDQPrt("TDQPrtE0", {});
    xRegisterScreen("TFormKVStatYang", {});
  }
  void key(QWidget* w, int k) { QTest::keyClick(w, Qt::Key(k)); }
  // Sends one key press per character, with key code 0 and the character in the event's text.
  // Hangul therefore passes through the edit's key handling, which setText would bypass.
  void type(QWidget* w, const QString& text) {
    for (const QChar ch : text) {
      QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(ch));
      QApplication::sendEvent(w, &press);
    }
  }
  // Leaves the data set on the first row in customer-number order. A test that needs another order
  // sets it afterwards.
  void openGuests(xDataSet& ds) {
    OpenDQMTable(xServerPath(), ds, false);
    ds.setOrderByName("KVM05");
    ds.table().goTop();
  }
  static QString artefact(const QString& name) { return QString::fromStdString(odtest::artefactDir()) + "/" + name; }

  // Declared before the recorder, so the tables are built first and destroyed last.
  ctest::Tables t;
  ftest::RecordingMessages messages;
};

}  // namespace

TEST_F(DialogTest, AllCustomersListMovesTheCustomerScreen) {
  TFormDQGuest screen;
  screen.show();
  // Number order makes the first row customer 1. Moving the table does not fill the edits by
  // itself here, so ShowGuest follows the move.
  screen.guests().setOrderByName("KVM05");
  screen.guests().table().goTop();
  screen.ShowGuest();
  ASSERT_EQ(screen.edit("KVM05")->text(), no(1));
  ASSERT_TRUE(screen.BitBtnAll->isEnabled());
  QString position;
  // The handler has to be armed before F7 is sent: the key press does not return until the modal
  // list closes, so the steps below run inside that call.
  ftest::whenModal<TFormDQGuestAll>([&](TFormDQGuestAll* list) {
    EXPECT_EQ(list->Grid->tableModel()->columnCount(), 24);
    EXPECT_EQ(list->Grid->currentIndex().row(), 0);
    // Two steps down from row 0 reach row 2, which is customer 3 in number order and gives the
    // position text "3 / 3".
    QTest::keyClick(list->Grid, Qt::Key_Down);
    QTest::keyClick(list->Grid, Qt::Key_Down);
    // Copied out while the list exists, because the check on it comes after the dialog has closed.
    position = list->LabelPosition->text();
    EXPECT_EQ(screen.guests().fieldText("KVM05"), no(3)) << "the screen's own table moved";
    QTest::keyClick(list->Grid, Qt::Key_Escape);
  });
  key(&screen, Qt::Key_F7);
  EXPECT_EQ(position, "3 / 3");
  // Escape closes the list but does not undo the move. The customer screen shows the row the list
  // was left on, not customer 1.
  EXPECT_EQ(screen.edit("KVM05")->text(), no(3));
  EXPECT_EQ(screen.edit("KVM01")->text(), "최은희");
}

TEST_F(DialogTest, AllCustomersListColoursTheSortColumnAndCountsTheFilter) {
  xDataSet ds;
  openGuests(ds);
  // Replaces the number order set by openGuests before the list is attached, so the first
  // colouring is already made for the name column.
  ds.setOrderByName("KVM01");
  TFormDQGuestAll list;
  list.setTable(&ds);
  list.show();
  // KVM01 is column 1; DQM11 has no tag and stays white.
  EXPECT_EQ(list.Grid->columnColour(1), kGridYellow);
  EXPECT_EQ(list.Grid->columnColour(0), kGridWhite);
  ds.setOrderByName("DQM19");  // tag 13: no column of the list
  // The order was changed on the data set directly, so the list is told to work out its column
  // colours again.
  list.CurrentSort();
  for (int c = 0; c < 24; ++c) ASSERT_EQ(list.Grid->columnColour(c), kGridWhite) << c;
  ds.setOrderByName("KVM05");
  // The table stores CP949 text, so the compared name is converted to the same bytes first. One of
  // the three customers matches, and the label then reads "1" instead of a "row / count" pair.
  xbase::setQuery(ds.table(), xbase::Condition::equals("KVM01", xToCP949("박민지").toStdString()));
  list.Grid->refresh();
  list.ShowPosition();
  EXPECT_EQ(list.LabelPosition->text(), "1") << "a filter shows its count";
  list.done(QDialog::Accepted);
}

TEST_F(DialogTest, WithoutThePrintRightNeitherButtonNorF9Prints) {
  // Counts over both passes without a reset. This works because the pass without the right comes
  // first and must add nothing; the second pass then adds one for F9 and one for the button,
  // giving 2.
  int printed = 0;
  xRegisterDQPrt("TDQPrtE0", [&](const TDQPrtInputs&, const QString&) { ++printed; });
  xDataSet ds;
  openGuests(ds);
  for (bool canPrint : {false, true}) {
    xSessionInfo s;
    s.signedIn = true;
    // The other rights are on in both passes, so a difference between the passes can come from
    // canPrt alone.
    s.canAdd = s.canRep = s.canDel = s.canSup = true;
    s.canPrt = canPrint;
    ftest::signIn({});
    // Set after signIn and before the list is built, so that the list opens under exactly these
    // rights.
    xSetSession(s);
    TFormDQGuestAll list;
    list.setTable(&ds);
    list.show();
    EXPECT_EQ(list.BitBtnCard->isEnabled(), canPrint);
    // F9 reaches the list through the grid and is not stopped by a disabled button, so this path
    // has to check the right itself. QPushButton::click() on a disabled button does nothing.
    QTest::keyClick(list.Grid, Qt::Key_F9);
    list.BitBtnCard->click();
    EXPECT_EQ(printed, canPrint ? 2 : 0) << "F9 and the button";
    list.done(QDialog::Accepted);
  }
  // The session and the PassNoUse setting in the shared INI file outlive the fixture and TearDown
  // does not touch them, so they are put back here.
  xClearSession();
  xIniFile ini(xSharedUserIniPath());
  ini.setValue("PASS", "PassNoUse", "Y");
  ini.save();
}

// Three lists are opened one after another. The first saves a changed layout, the second proves it
// was loaded and asks for a reset, and the third must show the designed order. The scopes end one
// list before the next is created.
TEST_F(DialogTest, LayoutRoundTripsAndCellOrderResetGivesTheDesignedColumns) {
  xDataSet ds;
  openGuests(ds);
  {
    TFormDQGuestAll list;
    list.setTable(&ds);
    list.show();
    QHeaderView* h = list.Grid->horizontalHeader();
    // moveSection takes visual positions, so logical column 5 is translated first. resizeSection
    // takes a logical index: column 1 is the one widened, although the move has just pushed it
    // from visual position 1 to 2.
    h->moveSection(h->visualIndex(5), 0);  // DQM01 first
    h->resizeSection(1, 155);
    list.done(QDialog::Accepted);
  }
  {
    TFormDQGuestAll list;
    list.setTable(&ds);
    list.show();
    QHeaderView* h = list.Grid->horizontalHeader();
    EXPECT_EQ(h->logicalIndex(0), 5) << "the saved order comes back";
    EXPECT_EQ(h->sectionSize(1), 155);
    // "셀순서 초기화": the next show uses the designed columns.
    const QList<QAction*> items = list.Grid->PopupMenu->actions();
    ASSERT_EQ(items.size(), 2);
    EXPECT_EQ(items[1]->text(), "&2. 셀순서 초기화 - 이 버튼을 누르고 다시 실행하면 설정한 셀순서가 무시됩니다");
    EXPECT_EQ(items[0]->text(), "&1. 폰트지정 - 화면에 보이는  목록의 글씨체와 크기를 변경합니다");
    // The reset is chosen while the changed order is still on screen. Closing the list afterwards
    // must not save that order over the reset, which the INI check below and the third list
    // confirm.
    items[1]->trigger();
    list.done(QDialog::Accepted);
  }
  // The fallback is an empty text, so a missing key fails the check instead of passing as "NO".
  EXPECT_EQ(xIniRead(xLogFile("DQGuestAllX3.INI"), "VAR", "STA", ""), "NO");
  TFormDQGuestAll list;
  list.setTable(&ds);
  list.show();
  // With the designed order, visual position v holds logical column v across the 24 columns;
  // column 5 is no longer in front.
  for (int v = 0; v < 24; ++v) ASSERT_EQ(list.Grid->horizontalHeader()->logicalIndex(v), v);
  list.done(QDialog::Accepted);
}

TEST_F(DialogTest, AnniversariesThroughTheCustomerScreen) {
  // Another customer's row stays out of the dialog (key range on KVMS01).
  ftest::appendRow(t.kvms, {{"KVMS01", "M" + no(2)}, {"KVMS02", "1980.01.01"}, {"KVMS04", "생일"}});
  // Registered before the customer screen opens anything, so the blank calendar mark further down
  // is answered without a person.
  xRegisterScreen("TFormKVStatYang", [](QWidget* o) { return new AnsweringStatYang(o); });
  TFormDQGuest screen;
  screen.show();
  screen.guests().setOrderByName("KVM05");
  ASSERT_TRUE(screen.guests().seek(no(1)));
  screen.ShowGuest();
  ASSERT_TRUE(screen.SpeedButtonDAY->isEnabled());
  ftest::whenModal<TFormKVDays>([&](TFormKVDays* d) {
    // Zero rows although the table already holds customer 2's anniversary: the dialog counts the
    // rows under its own owner's key.
    EXPECT_EQ(xVisibleCountInOrder(d->rows()), 0u);
    EXPECT_EQ(d->GroupBoxItem->title(), "자료조회");
    QTest::keyClick(d->Grid, Qt::Key_F2);
    EXPECT_EQ(d->GroupBoxItem->title(), "신규입력");
    EXPECT_TRUE(d->RadioYearly->isChecked());
    // The date is set directly, but the mark is left blank on purpose, since Return on a blank
    // mark is what opens the picker.
    d->EditDate->setText("1990.07.15");
    QTest::keyClick(d->EditMark, Qt::Key_Return);  // blank mark: the picker answers "양"
    EXPECT_EQ(d->EditMark->text(), "양");
    type(d->EditContent, "생일기념");
    type(d->EditNote, "본인");
    // F12 saves the entry and ends editing; the dialog itself stays open with the new row as "1 /
    // 1" until Escape.
    QTest::keyClick(d->EditNote, Qt::Key_F12);
    EXPECT_FALSE(d->editing());
    EXPECT_EQ(d->LabelPosition->text(), "1 / 1");
    EXPECT_EQ(d->Grid->tableModel()->rowCount(), 1);
    EXPECT_EQ(d->Grid->columnColour(0), kGridTint);
    QTest::keyClick(d->Grid, Qt::Key_Escape);
  });
  screen.SpeedButtonDAY->click();
  xDataSet k;
  // The row is read back through a new data set, so the checks below see what was written to the
  // table and not what the dialog holds.
  OpenKVMS(xServerPath(), k, false);
  k.setOrderByName("KVMS01");
  // The owner key is the letter "M" followed by the customer number as no() formats it, the same
  // form the test rows are appended with.
  ASSERT_TRUE(k.seek("M" + no(1)));
  // Name and phone were not typed in the dialog; they were copied from customer 1's KVM01 and
  // KVM34 while saving.
  EXPECT_EQ(k.fieldText("KVMS06"), "김영수");
  // The solar date 1990.07.15 moves to this year's 2024.07.15 in KVDM05, and KVDM06 holds the same
  // day in the lunar calendar, 2024.06.10.
  EXPECT_EQ(k.fieldText("KVDM05"), "2024.07.15");
  EXPECT_EQ(k.fieldText("KVDM06"), "2024.06.10");
  EXPECT_EQ(k.fieldText("KVDM09"), "02-1234-5678");
}

TEST_F(DialogTest, AnniversaryDeleteAsksAndCancelReturnsWithoutWriting) {
  ftest::appendRow(t.kvms, {{"KVMS01", "M" + no(1)}, {"KVMS02", "2024.07.01"}, {"KVMS03", "양"}, {"KVMS04", "개업"}});
  TFormKVDays d;
  // No customer screen opens the dialog here, so the owner is handed over before show, which loads
  // the rows.
  d.setCustomerOwner(no(1), "김영수");
  d.show();
  QTest::keyClick(d.Grid, Qt::Key_F3);
  EXPECT_EQ(d.GroupBoxItem->title(), "자료수정");
  d.EditContent->setText("바뀐내용");
  // While an entry is being edited, Escape ends the editing and brings the stored text back. It
  // does not close the dialog, as it does when the grid has the focus.
  QTest::keyClick(d.EditContent, Qt::Key_Escape);
  EXPECT_FALSE(d.editing());
  EXPECT_EQ(d.EditContent->text(), "개업");
  // Two answers for two F4 presses, used in order: the refusal leaves the row, the consent removes
  // it. Both presses must ask, hence two recorded questions.
  messages.answers = {false, true};
  QTest::keyClick(d.Grid, Qt::Key_F4);
  EXPECT_EQ(xVisibleCountInOrder(d.rows()), 1u);
  QTest::keyClick(d.Grid, Qt::Key_F4);
  EXPECT_EQ(xVisibleCountInOrder(d.rows()), 0u);
  ASSERT_EQ(messages.questions.size(), 2);
  EXPECT_EQ(messages.questions[0], "2024.07.01 / 개업\r\r확실히 삭제하겠습니까?");
  // With the last row gone there is nothing to delete, so the button is switched off.
  EXPECT_FALSE(d.BitBtnDel->isEnabled());
  d.done(QDialog::Accepted);
  EXPECT_EQ(xReadString("KVDays", "DataA", "Y"), "Y");
}

TEST_F(DialogTest, BusinessRegistrationStartsFromTheCustomerAndSavesAFailingNumber) {
  TFormDQGuest screen;
  screen.show();
  screen.guests().setOrderByName("KVM05");
  ASSERT_TRUE(screen.guests().seek(no(1)));
  screen.ShowGuest();
  // Customer 1 has no business row yet, so the dialog opens as "신규" with its first fields filled
  // from the customer record.
  ftest::whenModal<TFormKVSaup>([&](TFormKVSaup* d) {
    EXPECT_EQ(d->GroupBoxBiz->title(), " 사업자정보 ( 신규 ) ");
    EXPECT_EQ(d->edit("EJDOC03")->text(), "단골");
    EXPECT_EQ(d->edit("EJDOC04")->text(), "김영수");
    EXPECT_EQ(d->edit("EJDOC05")->text(), "서울 중구 세종대로");
    EXPECT_EQ(d->edit("EJDOC06")->text(), "2층");
    EXPECT_FALSE(d->LabelRegError->isVisible());
    // The check digit does not fit. With weights 1,3,7,1,3,7,1,3,5 the first nine digits sum to
    // 165, the tens digit of 9x5=45 adds 4, and 169 calls for a final 1 where 0 is given.
    d->edit("EJDOC12")->setText("123-45-67890");
    d->CheckNumbers();
    EXPECT_TRUE(d->LabelRegError->isVisible());
    // The sub-number was left empty, and an empty number counts as no error.
    EXPECT_FALSE(d->LabelSubError->isVisible());
    d->ComboBoxPurpose->setCurrentIndex(1);
    // The visible error label warns but does not block: F12 saves the number as typed, which the
    // stored row below confirms.
    QTest::keyClick(d->edit("EJDOC03"), Qt::Key_F12);
  });
  screen.SpeedButtonSAUP->click();
  xDataSet ej;
  OpenEJDOC(xServerPath(), ej, false);
  TKVSaupTexts row;
  // Besides filling the texts, the read leaves ej on the found row, and the direct fieldText
  // checks below depend on that position.
  ASSERT_TRUE(xReadBizRecord(ej, no(1), "M", row));
  EXPECT_EQ(row.value("EJDOC12"), "123-45-67890");
  EXPECT_EQ(row.value("EJDOC31"), "사업");
  // EJDOC65 gathers the number without its dashes, the representative and the trade name, with a
  // comma after each. EJDOC12 keeps the dashes.
  EXPECT_EQ(ej.fieldText("EJDOC65"), "1234567890,김영수,단골,");
  EXPECT_EQ(ej.fieldText("EJDOC35"), "M");
  ej.close();

  // The corporate screen's company 7 and this customer 1 never meet; a
  // second opening reads the stored row.
  TFormKVSaup again;
  // Owner number and kind together select the row, so both are set before show. The title now says
  // "수정" because a row exists.
  again.OwnerNo = no(1);
  again.OwnerKind = "M";
  again.show();
  EXPECT_EQ(again.GroupBoxBiz->title(), " 사업자정보 ( 수정 ) ");
  EXPECT_EQ(again.ComboBoxPurpose->currentText(), "사업");
  QTest::keyClick(again.edit("EJDOC03"), Qt::Key_Escape);
  EXPECT_EQ(again.result(), QDialog::Rejected);
}

TEST_F(DialogTest, CallHistoryListsAndExportsToExcel) {
  // The two call tables must exist before they are opened below.
  ctest::ensureTables({"KVCID", "KVCIDT"});
  xDataSet cid, cidt;
  OpenKVCID(xServerPath(), cid, false);
  OpenKVCIDT(xServerPath(), cidt, false);
  // The January and February calls go to KVCID and the March call to KVCIDT, so the list must join
  // both tables to reach three rows. The February call alone gets "B" in CIDBUFF.
  for (int i = 0; i < 3; ++i)
    ftest::appendRow(i < 2 ? cid : cidt, {{"CIDDATE", QStringLiteral("2024.0%1.01").arg(i + 1)},
                                          {"CIDTIME", "12:00"},
                                          {"CIDTELE", "010-1234-5678"},
                                          {"CIDSERI", no(1)},
                                          {"CIDMODE", "P"},
                                          {"CIDLINE", "1번회선"},
                                          {"CIDNAME", "김영수"},
                                          {"CIDADDR", "서울 중구"},
                                          {"CIDBUFF", i == 1 ? "B" : ""}});
  // Same number but CIDMODE "C" instead of "P". It must stay out, which is why three rows are
  // expected and not four.
  ftest::appendRow(cidt, {{"CIDDATE", "2024.05.01"}, {"CIDSERI", no(1)}, {"CIDMODE", "C"}, {"CIDNAME", "회사"}});
  cid.close();
  cidt.close();
  // Replaces the real opener so that an export cannot start a spreadsheet program during the test.
  // It is put back at the end, as TearDown does not cover it.
  xSetExcelFileOpener([](const QString&) { return true; });
  messages.answer = false;  // do not open the file
  TFormKVTel d;
  d.CustomerKind = "P";
  d.CustomerNo = no(1);
  d.show();
  ASSERT_EQ(d.Model->rowCount(), 3);
  EXPECT_EQ(d.Model->item(0, 0)->text(), "   1");
  // Row 1 is the February call with "B", and its number cell is yellow. Row 0 has an empty CIDBUFF
  // and must not be.
  EXPECT_EQ(d.Model->item(1, 2)->background().color(), QColor(Qt::yellow));
  EXPECT_NE(d.Model->item(0, 2)->background().color(), QColor(Qt::yellow));
  EXPECT_EQ(d.Grid->currentIndex().row(), 2) << "the selection ends on the newest";
  const QString dir = QString::fromStdString(odtest::artefactDir());
  EXPECT_TRUE(d.grab().save(dir + "/call-history.png"));
  // Created before F5, because the key press stays inside the modal export dialog until the
  // handler closes it.
  ftest::ModalPoller<TFormDBF2Excel> excel([](TFormDBF2Excel& x) {
    EXPECT_EQ(x.SourceKind, "ADV");
    EXPECT_EQ(x.ExportName, "KVTEL");
    x.Save();
    x.done(QDialog::Accepted);
  });
  QTest::keyClick(d.Grid, Qt::Key_F5);
  // Proves the handler really met the export dialog; otherwise the checks inside it could have
  // been skipped unnoticed.
  ASSERT_EQ(excel.seen, 1);
  const QString path = xProgramFolder() + "DOC/TOLVEN-수신내역-1.XLS";
  TxXlsReader reader;
  TxXlsRows rows;
  ASSERT_TRUE(reader.Read(path, rows)) << reader.Error().toStdString();
  // One heading row plus three calls. Row 3 is the March call from KVCIDT, with date and time
  // joined into one column.
  ASSERT_EQ(rows.size(), 4);
  EXPECT_EQ(rows[0], (QStringList{"순번", "수신일시", "전화번호", "회선구분", "고객명", "고객주소"}));
  EXPECT_EQ(rows[3].value(1), "2024.03.01 12:00");
  EXPECT_EQ(rows[3].value(4), "김영수");
  d.done(QDialog::Accepted);
  xSetExcelFileOpener({});
}

TEST_F(DialogTest, ScreenshotsOfTheDialogsWithKoreanData) {
  ftest::appendRow(t.kvms, {{"KVMS01", "M" + no(1)},
                            {"KVMS02", "1990.07.15"},
                            {"KVMS03", "양"},
                            {"KVMS04", "생일기념"},
                            {"KVMS08", "본인"},
                            {"KVMS05", "Y"},
                            {"KVDM05", "2024.07.15"},
                            {"KVDM06", "2024.06.10"}});
  // A lunar anniversary beside the solar one above: lunar 10.03 falls on 2024.11.03, so KVDM05
  // holds the solar day and KVDM06 the lunar one.
  ftest::appendRow(t.kvms, {{"KVMS01", "M" + no(1)},
                            {"KVMS02", "2015.10.03"},
                            {"KVMS03", "음"},
                            {"KVMS04", "결혼기념"},
                            {"KVMS05", "Y"},
                            {"KVDM05", "2024.11.03"},
                            {"KVDM06", "2024.10.03"}});
  TFormKVDays days;
  days.setCustomerOwner(no(1), "김영수");
  days.show();
  // The picture is taken after the window is really exposed; a timeout stops the test here instead
  // of saving a picture of an unready window.
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&days));
  EXPECT_TRUE(days.grab().save(artefact("anniversaries.png")));
  days.done(QDialog::Accepted);

  xDataSet ds;
  openGuests(ds);
  TFormDQGuestAll all;
  all.setTable(&ds);
  all.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&all));
  EXPECT_TRUE(all.grab().save(artefact("all-customers.png")));
  all.done(QDialog::Accepted);

  TFormKVSaup saup;
  saup.OwnerNo = no(1);
  saup.OwnerKind = "M";
  // No customer screen opens the dialog in this test, so the starting texts it would show for a
  // new entry are given by hand.
  saup.StartTradeName = "단골식당";
  saup.StartRepresentative = "김영수";
  saup.StartAddress = "서울 중구 세종대로 1";
  saup.show();
  // The number with the wrong check digit is used so that the error label appears in the picture.
  saup.edit("EJDOC12")->setText("123-45-67890");
  saup.CheckNumbers();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&saup));
  EXPECT_TRUE(saup.grab().save(artefact("business-registration.png")));
  saup.done(QDialog::Rejected);
}

namespace {

// Every file of the planner's year tables, for "nothing moved".
QMap<QString, QByteArray> plannerFiles() {
  QMap<QString, QByteArray> files;
  const QDir dir(xServerPath() + "/TIME");
  // A missing folder gives an empty list and so an empty map, which still compares correctly.
  // Since the map is keyed by file name, an added or removed file shows up as well as changed
  // content.
  for (const QString& f : dir.entryList(QDir::Files)) files.insert(f, ftest::readFile(dir.filePath(f)));
  return files;
}

}  // namespace

// The business data of a customer is held on screen while another PC
// deletes or changes its row before F12: a row gone is refused (it goes
// only with its owner) with the typing kept; a change of the dialog's own
// fields is asked about, kept, loaded again or written over; a change of a
// field the dialog does not show asks nothing. After a refusal EJDOC.DBF is
// byte for byte as the other PC left it.
TEST_F(DialogTest, BusinessDataDeletedOrChangedElsewhereIsNeverWrittenUnasked) {
  // The answers steer the outcome. A first yes writes over the other PC's change; a no leads to a
  // second question, where yes loads the row again and no keeps the typing. A deleted row is
  // refused without a question, so its list is empty.
  const struct {
    const char* name;
    QStringList elsewhere;
    std::deque<bool> answers;
    const char* shown;  // the first text's start; "" when nothing is shown
    bool closed;
    const char* screen[2];  // 상호 and 대표자명 on the screen afterwards
    const char* stored[2];  // and in the row; nullptr: no live row
  } cases[] = {
      {"deleted",
       {"delete"},
       {},
       "다른 컴퓨터에서 삭제된 사업자정보 ( 단골 )입니다.",
       false,
       {"새상호", "김영수"},
       {nullptr, nullptr}},
      {"changed, kept",
       {"EJDOC04", "이영희"},
       {false, false},
       "다른 컴퓨터에서 바뀐 사업자정보 ( 단골 )입니다 (대표자명).",
       false,
       {"새상호", "김영수"},
       {"단골", "이영희"}},
      {"changed, loaded again",
       {"EJDOC04", "이영희"},
       {false, true},
       "다른 컴퓨터에서 바뀐 사업자정보 ( 단골 )입니다 (대표자명).",
       false,
       {"단골", "이영희"},
       {"단골", "이영희"}},
      {"changed, written over",
       {"EJDOC04", "이영희"},
       {true},
       "다른 컴퓨터에서 바뀐 사업자정보 ( 단골 )입니다 (대표자명).",
       true,
       {"새상호", "김영수"},
       {"새상호", "김영수"}},
      {"a field it does not show", {"EJDOC02", "1234"}, {}, "", true, {"새상호", "김영수"}, {"새상호", "김영수"}},
  };
  // The counter is raised before use, so the five cases run on owners 21 to 25 and no case meets a
  // row left by another.
  int owner = 20;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const QString ownerNo = no(++owner);
    uint32_t recNo = 0;
    {
      xDataSet ej;
      OpenEJDOC(xServerPath(), ej, false);
      ASSERT_TRUE(xSaveBizRecord(ej, ownerNo, "M", {{"EJDOC03", "단골"}, {"EJDOC04", "김영수"}}));
      TKVSaupTexts row;
      ASSERT_TRUE(xReadBizRecord(ej, ownerNo, "M", row));
      // The physical record number is what the other process needs to reach this very row.
      recNo = ej.table().recNo();
    }
    TFormKVSaup d;
    d.OwnerNo = ownerNo;
    d.OwnerKind = "M";
    d.show();
    ASSERT_EQ(d.GroupBoxBiz->title(), " 사업자정보 ( 수정 ) ");
    // The typing touches the trade name while the other PC changes the representative. Writing
    // over therefore has to bring back "김영수" too, since the screen is saved as a whole.
    d.edit("EJDOC03")->setText("새상호");
    odtest::rowElsewhere(ORDERS_PEER, xServerPath(), "EJDOC.DBF", recNo, c.elsewhere);
    // Taken after the other PC's change and before F12, so it is the state a refused save has to
    // leave untouched.
    const QByteArray before = ftest::readFile(xServerPath() + "/EJDOC.DBF");
    messages.restart(c.answers);
    QTest::keyClick(d.edit("EJDOC03"), Qt::Key_F12);
    EXPECT_TRUE(messages.firstShown(QString::fromUtf8(c.shown)));
    EXPECT_EQ(d.isVisible(), !c.closed);
    EXPECT_EQ(d.edit("EJDOC03")->text(), c.screen[0]);
    EXPECT_EQ(d.edit("EJDOC04")->text(), c.screen[1]);
    // A dialog that closed has saved, and then the file is expected to differ, so the bytes are
    // compared for the refused cases alone.
    if (!c.closed) {
      EXPECT_EQ(ftest::readFile(xServerPath() + "/EJDOC.DBF"), before);
    }
    d.done(QDialog::Rejected);
    xDataSet ej;
    OpenEJDOC(xServerPath(), ej, false);
    TKVSaupTexts row;
    // For the deleted case the expected text is nullptr and the read itself must fail: F12 may not
    // bring the row back.
    ASSERT_EQ(xReadBizRecord(ej, ownerNo, "M", row), c.stored[0] != nullptr);
    if (c.stored[0]) {
      EXPECT_EQ(row.value("EJDOC03"), c.stored[0]);
      EXPECT_EQ(row.value("EJDOC04"), c.stored[1]);
    }
  }
}

// Two PCs open the business registration of an owner that has none; the
// other PC saves first. This PC's F12 never wipes what it saved: it is
// asked about, naming what the other PC filled in, and kept (EJDOC.DBF
// byte for byte as the other PC left it), loaded again, or written over.
TEST_F(DialogTest, BusinessDataMadeElsewhereForAnOwnerFoundEmptyIsAskedAbout) {
  // The other PC fills in the registration number and nothing else. After writing over, the stored
  // number is empty again, because this screen had none, and the typed trade name is in.
  const struct {
    const char* name;
    std::deque<bool> answers;
    bool closed;
    const char* screen[2];  // 상호 and 등록번호 on the screen afterwards
    const char* stored[2];  // and in the owner's one row
  } cases[] = {
      {"kept", {false, false}, false, {"새상호", ""}, {"", "123-45-67890"}},
      {"loaded again", {false, true}, false, {"", "123-45-67890"}, {"", "123-45-67890"}},
      {"written over", {true}, true, {"새상호", ""}, {"새상호", ""}},
  };
  int owner = 40;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const QString ownerNo = no(++owner);
    TFormKVSaup d;
    d.OwnerNo = ownerNo;
    d.OwnerKind = "M";
    d.show();
    ASSERT_EQ(d.GroupBoxBiz->title(), " 사업자정보 ( 신규 ) ");
    d.edit("EJDOC03")->setText("새상호");
    // The helper lets the other process save between this dialog's opening and its F12. The
    // expected message names the trimmed owner number and the one field the other PC filled in.
    odtest::f12AfterRowMadeElsewhere(
        d, d.edit("EJDOC03"), messages, CUSTOMERS_PEER, {"biz", xTrim(ownerNo), "M", "EJDOC12", "123-45-67890"},
        xServerPath() + "/EJDOC.DBF", c.answers,
        QStringLiteral("다른 컴퓨터에서 만든 사업자정보 ( %1 )입니다 (등록번호).").arg(xTrim(ownerNo)), c.closed);
    EXPECT_EQ(d.edit("EJDOC03")->text(), c.screen[0]);
    // An empty number field may still hold its dashes and blanks, so these are stripped before
    // deciding it is empty. A real number is compared with its dashes.
    EXPECT_EQ(d.edit("EJDOC12")->text().remove('-').trimmed().isEmpty() ? QString() : d.edit("EJDOC12")->text(),
              c.screen[1]);
    d.done(QDialog::Rejected);
    xDataSet ej;
    OpenEJDOC(xServerPath(), ej, false);
    int rows = 0;
    // Walks the physical records, numbered from 1, and skips deleted ones. A second live row for
    // the owner would go unnoticed by xReadBizRecord, which reports one row.
    for (uint32_t r = 1; r <= ej.table().recCount(); ++r) {
      ej.table().goTo(r);
      if (!ej.table().deleted() && ej.fieldText("EJDOC01") == ownerNo) ++rows;
    }
    EXPECT_EQ(rows, 1);
    TKVSaupTexts row;
    ASSERT_TRUE(xReadBizRecord(ej, ownerNo, "M", row));
    EXPECT_EQ(row.value("EJDOC03"), c.stored[0]);
    EXPECT_EQ(row.value("EJDOC12").remove('-').trimmed().isEmpty() ? QString() : row.value("EJDOC12"), c.stored[1]);
  }
}

// An anniversary being changed is deleted or changed by another PC before
// F12: told in Korean, naming it; a refusal keeps the typed entry and
// leaves KVMS.DBF and the planner's year tables as the other PC left them.
// A row gone can be saved as a new one; a change can be written over; the
// this-year dates another PC's list pass rewrites ask nothing.
TEST_F(DialogTest, AnAnniversaryDeletedOrChangedElsewhereIsNeverWrittenUnasked) {
  // For a deleted row, yes saves the entry as a new row and no leaves the owner with none. For a
  // changed row, yes writes over, while two refusals keep both the typing and the other PC's row.
  const struct {
    const char* name;
    QStringList peer;
    std::deque<bool> answers;
    const char* asked;  // the first question's start; "" when nothing is asked
    bool refused;
    int liveRows;  // of the owner afterwards
  } cases[] = {
      {"deleted, kept", {"delete"}, {false}, "다른 컴퓨터에서 삭제된 기념일 2024.07.01 개업입니다.", true, 0},
      {"deleted, saved as new", {"delete"}, {true}, "다른 컴퓨터에서 삭제된 기념일 2024.07.01 개업입니다.", false, 1},
      {"changed, kept",
       {"KVMS04", "창립"},
       {false, false},
       "다른 컴퓨터에서 바뀐 기념일 2024.07.01 개업입니다 (기념내용).",
       true,
       1},
      {"changed, written over",
       {"KVMS04", "창립"},
       {true},
       "다른 컴퓨터에서 바뀐 기념일 2024.07.01 개업입니다 (기념내용).",
       false,
       1},
      {"this year's date rewritten elsewhere", {"KVDM05", "2024.07.02"}, {}, "", false, 1},
  };
  int owner = 10;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const QString ownerNo = ctest::no(++owner);
    ftest::appendRow(t.kvms,
                     {{"KVMS01", "M" + ownerNo}, {"KVMS02", "2024.07.01"}, {"KVMS03", "양"}, {"KVMS04", "개업"}});
    TFormKVDays d;
    d.setCustomerOwner(ownerNo, "김영수");
    d.show();
    // The owner has a single row and the dialog stands on it after show, so its own position gives
    // the record the other PC must touch.
    const uint32_t recNo = d.rows().table().recNo();
    QTest::keyClick(d.Grid, Qt::Key_F3);
    ASSERT_EQ(d.GroupBoxItem->title(), "자료수정");
    d.EditContent->setText("바뀐내용");
    odtest::rowElsewhere(ORDERS_PEER, xServerPath(), "KVMS.DBF", recNo, c.peer);
    const QByteArray before = ftest::readFile(xServerPath() + "/KVMS.DBF");
    // Both snapshots follow the other PC's write, so a later difference can come from this
    // dialog's F12 alone.
    const QMap<QString, QByteArray> plannerBefore = plannerFiles();
    messages.restart(c.answers);
    QTest::keyClick(d.EditContent, Qt::Key_F12);
    EXPECT_TRUE(messages.firstShown(QString::fromUtf8(c.asked)));
    xDataSet k;
    OpenKVMS(xServerPath(), k, false);
    int live = 0;
    for (k.table().goTop(); !k.table().eof(); k.table().skip(1))
      if (k.fieldText("KVMS01") == "M" + ownerNo) {
        ++live;
        // After an accepted save the live row must carry the typed text. In the refused change it
        // keeps the other PC's "창립", which the byte comparison below covers.
        if (!c.refused) {
          EXPECT_EQ(k.fieldText("KVMS04").trimmed(), "바뀐내용");
        }
      }
    EXPECT_EQ(live, c.liveRows);
    if (c.refused) {
      EXPECT_TRUE(d.editing());
      EXPECT_EQ(d.EditContent->text(), "바뀐내용");
      EXPECT_EQ(ftest::readFile(xServerPath() + "/KVMS.DBF"), before);
      EXPECT_EQ(plannerFiles(), plannerBefore);
    } else {
      EXPECT_FALSE(d.editing());
      // A save must also reach the planner, so unchanged year files would mean that step was lost.
      EXPECT_NE(plannerFiles(), plannerBefore) << "the new text's planner line";
    }
    d.done(QDialog::Accepted);
  }
}
