// The old-style partner screen and its issue history, driven by keys under
// the offscreen platform.
#include <QComboBox>
#include <QDialog>
#include <QFile>
#include <QFileInfo>
#include <QRadioButton>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QApplication>
#include <QKeyEvent>
#include <QTest>

#include "foundation/tests/FoundationTestSupport.h"
#include "platform/xbase/Filter.h"
#include "testsupport/QtWait.h"
#include "testsupport/TestHome.h"
#include "finder/tests/ScreenTestSupport.h"
#include "oldstyle/uKVScope02.h"
#include "oldstyle/uSGList.h"
#include "oldstyle/uSGMain.h"
#include "settings/xSettings.h"
#include "shell/xHandOff.h"
#include "text/xText.h"
#include "widgets/xEdit.h"
#include "widgets/xProgress.h"
#include <QCheckBox>
#include <QProgressBar>
#include <QTimer>
#include <QTableView>

namespace {

// The number as the tables store it, right-aligned in ten columns. Expected values go through here
// too, so a test fails when a screen saves or shows a number unpadded.
QString oldstyleScreensKey(const char* n) { return xPadLeft(QString::fromUtf8(n), 10); }

using tdtest::shoot;
using tdtest::typeText;

// Takes the place of the company search dialog. It is accepted at once with a fixed company, so
// the import key can be tested without a second window to drive.
class StandInCorpSeek : public QDialog, public IxCorpSeek {
 public:
  explicit StandInCorpSeek(QWidget* owner) : QDialog(owner) {}
  int exec() override { return Accepted; }
  void setCorpCondition(int count, const xbase::Condition* c) override {
    // Kept in statics because the screen asks for the dialog through the registered factory, and
    // the test holds no pointer to the object.
    condCount = count;
    condition = c;
  }
  TCorpPick corpPick() const override {
    TCorpPick p;
    // Eight blanks and 88: already at the stored width, as a picked row would give it.
    p.Number = "        88";
    p.Name = "가져온회사";
    p.Ceo = "홍대표";
    p.Addr1 = "서울 중구";
    p.Addr2 = "1번지";
    return p;
  }
  // Starts at values the screen is not expected to pass. Finding 0 and a null pointer afterwards
  // proves that the call was made, not just that nothing happened. The made-up address is only
  // compared, never followed.
  static inline int condCount = -1;
  static inline const xbase::Condition* condition = reinterpret_cast<const xbase::Condition*>(1);
};

class OldStyleScreens : public ::testing::Test {
 protected:
  xDataSet partners, lines;
  ftest::RecordingMessages messages;
  void SetUp() override {
    // Creates a table only when its file is missing. The test that deletes EJDOCLST relies on
    // this: the next SetUp makes it again.
    for (const char* name : {"EJDOC", "EJDOCLST"}) {
      const QString path = xServerPath() + "/" + QString::fromLatin1(name) + ".DBF";
      if (!QFileInfo::exists(path)) {
        xDataSet ds;
        xCreateTable(ds, path, name);
      }
    }
    OpenEJDOC(xServerPath(), partners, false);
    OpenEJDOCLST(xServerPath(), lines, false);
  }
  void TearDown() override { xRegisterScreen(QStringLiteral("TFormCorpSeek"), {}); }
};

// One pass through the states: browsing (자료조회), new entry (신규입력), saved by F12, then a second
// entry that is refused for its number and dropped by Esc.
TEST_F(OldStyleScreens, NewPartnerByKeysSavesAndEscCancels) {
  TFormSGMain screen;
  screen.show();
  // Focus moves between fields only in the active window, and leaving a field is what sets off the
  // padding and the check tested here.
  QApplication::setActiveWindow(&screen);
  EXPECT_EQ(screen.state(), "자료조회");
  QTest::keyClick(&screen, Qt::Key_F2);
  EXPECT_EQ(screen.state(), "신규입력");
  QTest::keyClicks(screen.edit("EJDOC01"), "123");
  screen.edit("EJDOC03")->setFocus();  // leaving the number pads it
  EXPECT_EQ(screen.edit("EJDOC01")->text(), oldstyleScreensKey("123"));
  typeText(screen.edit("EJDOC03"), QStringLiteral("새거래처"));
  screen.edit("EJDOC12")->setFocus();
  QTest::keyClicks(screen.edit("EJDOC12"), "123-45-67892");
  screen.edit("EJDOC03")->setFocus();
  // The check runs when the keys leave the registration number. It only sets the label beside the
  // field; F12 below still saves the number.
  EXPECT_EQ(screen.StaticTextEJDOC12->text(), "검증오류");
  shoot(&screen, "oldstyle_partner_edit");
  QTest::keyClick(&screen, Qt::Key_F12);
  EXPECT_EQ(screen.state(), "자료조회");
  EXPECT_EQ(screen.partners().fieldText("EJDOC01"), oldstyleScreensKey("123"));
  EXPECT_EQ(screen.partners().fieldText("EJDOC03"), "새거래처");
  EXPECT_EQ(screen.partners().fieldText("EJDOC12"), "123-45-67892");  // only marked
  // The same number again: the message, and the edit state stays.
  QTest::keyClick(&screen, Qt::Key_F2);
  QTest::keyClicks(screen.edit("EJDOC01"), "123");
  // F12 comes while the keys are still in the number, so this "123" has not been left and padded
  // like the first one. It is recognised as a duplicate all the same.
  QTest::keyClick(&screen, Qt::Key_F12);
  EXPECT_EQ(messages.messages.value(0), SGPartnerStore::DuplicateNumberMessage());
  EXPECT_EQ(screen.state(), "신규입력");
  QTest::keyClick(&screen, Qt::Key_Escape);
  EXPECT_EQ(screen.state(), "자료조회");
  // Still one partner: neither the refused save nor the cancelled entry left a row behind.
  EXPECT_EQ(xbase::visibleCount(screen.partners().table()), 1u);
  shoot(&screen, "oldstyle_partners");
  screen.close();
}

// The number takes digits typed into whichever field has the keys, also
// after the keys went elsewhere and came back (leaving pads the number to
// the table's width; an empty one must not fill the field with blanks).
TEST_F(OldStyleScreens, TheNumberTakesDigitsTypedAfterTheKeysCameBack) {
  TFormSGMain screen;
  screen.show();
  QApplication::setActiveWindow(&screen);
  // The cases run one after another on the same screen, so each new entry starts from the state
  // the last save left, and the numbers have to differ.
  const struct {
    const char* typed;
    bool away;  // the keys leave the number and come back before typing
    const char* stored;
  } cases[] = {{"1", false, "1"}, {"2", true, "2"}, {"34", true, "34"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed);
    messages.messages.clear();
    QTest::keyClick(&screen, Qt::Key_F2);
    ASSERT_EQ(screen.state(), "신규입력");
    // F2 itself has to put the keys into the number. Typing goes to whichever widget has the
    // focus, so a wrong focus shows up here instead of being hidden by addressing the field.
    ASSERT_EQ(QApplication::focusWidget(), screen.edit("EJDOC01"));
    if (c.away) {
      // The number is left while it is still empty, then entered again backwards. This is the path
      // on which padding could fill the field.
      QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
      EXPECT_EQ(QApplication::focusWidget(), screen.edit("EJDOC03"));
      QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
      ASSERT_EQ(QApplication::focusWidget(), screen.edit("EJDOC01"));
    }
    QTest::keyClicks(QApplication::focusWidget(), c.typed);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    typeText(QApplication::focusWidget(), QStringLiteral("상회%1").arg(QString::fromLatin1(c.typed)));
    QTest::keyClick(&screen, Qt::Key_F12);
    // A complaint about the number or a missing name would appear here; its text is added to the
    // failure.
    EXPECT_TRUE(messages.messages.isEmpty()) << messages.messages.value(0).toStdString();
    EXPECT_EQ(screen.state(), "자료조회");
    EXPECT_EQ(screen.partners().fieldText("EJDOC01"), oldstyleScreensKey(c.stored));
  }
  screen.close();
}

// A change keeps the number that a customer's (M) or company's (C) master
// gave its row; the shop's own rows and a new one take a number. While
// browsing nothing is typed into.
TEST_F(OldStyleScreens, AChangeKeepsTheNumberAMasterGaveItsRow) {
  // EJDOC35 holds the kind. The blank one is the shop's own row, whose number may be changed; M
  // and C make it fixed.
  const struct {
    const char* number;
    const char* kind;
    bool fixed;
  } cases[] = {{"1", "", false}, {"2", "M", true}, {"3", "C", true}};
  for (const auto& c : cases)
    ftest::appendRow(partners, {{"EJDOC01", oldstyleScreensKey(c.number)},
                                {"EJDOC03", QStringLiteral("업체") + c.number},
                                {"EJDOC35", c.kind}});
  TFormSGMain screen;
  screen.show();
  QApplication::setActiveWindow(&screen);
  // True when the field takes typing. It reads the read-only flag alone, which is separate from
  // the group box being enabled, so the test checks both.
  const auto typedInto = [&](const char* field) { return !screen.edit(QString::fromLatin1(field))->isReadOnly(); };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.number);
    screen.partners().setOrderByName("EJDOC01");
    ASSERT_TRUE(screen.partners().seek(oldstyleScreensKey(c.number)));
    // The seek moves the table behind the model's back. The model is read again and its current
    // row brought to the table's, so that F3 opens the row sought.
    screen.model()->refresh();
    screen.model()->syncCurrent();
    EXPECT_FALSE(screen.GroupBoxEdit->isEnabled());
    for (const char* f : {"EJDOC01", "EJDOC03", "EJDOC12"}) EXPECT_FALSE(typedInto(f)) << f;
    QTest::keyClick(&screen, Qt::Key_F3);
    ASSERT_EQ(screen.state(), "자료수정");
    EXPECT_TRUE(screen.GroupBoxEdit->isEnabled());
    // Only the number depends on the kind; name and registration number open for every row.
    EXPECT_EQ(typedInto("EJDOC01"), !c.fixed);
    for (const char* f : {"EJDOC03", "EJDOC12"}) EXPECT_TRUE(typedInto(f)) << f;
    QTest::keyClick(&screen, Qt::Key_Escape);
    EXPECT_EQ(screen.state(), "자료조회");
  }
  QTest::keyClick(&screen, Qt::Key_F2);
  // The row edited last had a fixed number. A new entry must not inherit that lock.
  EXPECT_TRUE(typedInto("EJDOC01"));
  QTest::keyClick(&screen, Qt::Key_Escape);
  screen.close();
}

TEST_F(OldStyleScreens, WithoutTheDeleteRightTheDeleteButtonIsOff) {
  // Every right but deleting is given, so a button that is off for lack of a right can only be the
  // delete button.
  ftest::signIn({.add = true, .rep = true, .del = false, .sup = false});
  TFormSGMain screen;
  screen.show();
  QApplication::setActiveWindow(&screen);
  EXPECT_FALSE(screen.SpeedButtonDel->isEnabled());
  EXPECT_FALSE(screen.SpeedButtonCorp->isEnabled());  // no import flag
  EXPECT_FALSE(screen.SpeedButtonPrt->isEnabled());   // no line screen registered
  screen.close();
  TFormSGList history;
  history.show();
  EXPECT_FALSE(history.SpeedButtonDel->isEnabled());
  // Losing the delete right takes away nothing else here: the document button of the history stays
  // on.
  EXPECT_TRUE(history.SpeedButtonDoc->isEnabled());
  history.reject();
}

TEST_F(OldStyleScreens, AMissingLineTableGivesTheEnginesMessageAndDeletesNothing) {
  ftest::appendRow(partners, {{"EJDOC01", oldstyleScreensKey("3")}, {"EJDOC03", "남는회사"}});
  // Closed before the files go, since an open file cannot be removed on every platform. The index
  // file goes with its table.
  lines.close();
  QFile::remove(xServerPath() + "/EJDOCLST.DBF");
  QFile::remove(xServerPath() + "/EJDOCLST.NSX");
  TFormSGMain screen;
  screen.show();
  // The question would be answered with yes, so it is the missing table and not a refusal that
  // keeps the partner.
  messages.answer = true;
  QTest::keyClick(&screen, Qt::Key_F4);
  ASSERT_EQ(messages.messages.size(), 1);
  // The message has to name the table, so the user can tell which file is missing.
  EXPECT_TRUE(messages.messages[0].contains("EJDOCLST", Qt::CaseInsensitive)) << messages.messages[0].toStdString();
  EXPECT_EQ(screen.state(), "자료조회");
  EXPECT_EQ(xbase::visibleCount(screen.partners().table()), 1u);
  // The history says the same and stays usable.
  messages.messages.clear();
  TFormSGList history;
  history.show();
  // Opening the history reports the missing table once, and there is no line left to delete.
  EXPECT_EQ(messages.messages.size(), 1);
  EXPECT_FALSE(history.SpeedButtonDel->isEnabled());
  history.reject();
  screen.close();
}

TEST_F(OldStyleScreens, TheSubtotalChoiceIsKeptAndTheRangeDialogReturnsItsKind) {
  {
    // In a block of its own, so this dialog is gone before the next one opens. The second can then
    // know the choice only from the settings.
    TFormKVScope02 scope(true);
    scope.show();
    EXPECT_TRUE(scope.RadioNoSubtotal->isChecked());  // default "2"
    // Day and month share the dialog: only the field for the chosen kind is visible, and the day
    // comes first.
    EXPECT_TRUE(scope.EditDay->isVisible());
    EXPECT_FALSE(scope.EditMonth->isVisible());
    scope.RadioMonth->setChecked(true);
    EXPECT_TRUE(scope.EditMonth->isVisible());
    scope.EditMonth->setText("2024.03");
    scope.RadioSubtotal->setChecked(true);
    typeText(scope.EditCompany, QStringLiteral("가게"));
    // F12 accepts and fills Result; the kind 2 it gives for a month is what the list selection
    // works with.
    QTest::keyClick(&scope, Qt::Key_F12);
    EXPECT_EQ(scope.Result().Kind, 2);
    EXPECT_EQ(scope.Result().Date, "2024.03");
    EXPECT_EQ(scope.Result().Company, "가게");
    EXPECT_EQ(scope.Result().DocuMode, "1");
  }
  // The fallback is "2", so reading "1" proves that the choice was written.
  EXPECT_EQ(xReadString("KVScope02", "DocuMode", "2"), "1");
  TFormKVScope02 again(true);
  again.show();
  EXPECT_TRUE(again.RadioSubtotal->isChecked());
  QTest::keyClick(&again, Qt::Key_Escape);
  // Kind 0 means that nothing was chosen, so a caller can tell Esc from a range.
  EXPECT_EQ(again.Result().Kind, 0);
}

TEST_F(OldStyleScreens, AnImportKeepsTheRegistrationTypeAndItemShown) {
  // This row is on the screen when the import starts. Its registration number, type and item are
  // what the new entry is expected to keep.
  ftest::appendRow(partners, {{"EJDOC01", oldstyleScreensKey("5")},
                              {"EJDOC03", "기존"},
                              {"EJDOC12", "111-11-11111"},
                              {"EJDOC07", "도소매"},
                              {"EJDOC09", "꽃"}});
  xRegisterScreen(QStringLiteral("TFormCorpSeek"), [](QWidget* o) { return new StandInCorpSeek(o); });
  TFormSGMain screen;
  // The flag is set before the screen is shown; without it the import button is off, as the test
  // of the delete right sees.
  screen.setProperty("CorpImport", "1");
  screen.show();
  QApplication::setActiveWindow(&screen);
  ASSERT_TRUE(screen.SpeedButtonCorp->isEnabled());
  QTest::keyClick(&screen, Qt::Key_F9);
  EXPECT_EQ(StandInCorpSeek::condCount, 0);
  EXPECT_EQ(StandInCorpSeek::condition, nullptr);
  // An import opens a new entry and does not change the row shown. The picked number, name,
  // representative and address replace the fields; the rest stays.
  EXPECT_EQ(screen.state(), "신규입력");
  EXPECT_EQ(screen.edit("EJDOC01")->text(), oldstyleScreensKey("88"));
  EXPECT_EQ(screen.edit("EJDOC03")->text(), "가져온회사");
  EXPECT_EQ(screen.edit("EJDOC04")->text(), "홍대표");
  EXPECT_EQ(screen.edit("EJDOC05")->text(), "서울 중구");
  EXPECT_EQ(screen.edit("EJDOC06")->text(), "1번지");
  EXPECT_EQ(screen.edit("EJDOC12")->text(), "111-11-11111");
  EXPECT_EQ(screen.edit("EJDOC07")->text(), "도소매");
  EXPECT_EQ(screen.edit("EJDOC09")->text(), "꽃");
  QTest::keyClick(&screen, Qt::Key_F12);
  // The old partner and the imported one: saving added a row and did not write over number 5.
  EXPECT_EQ(xbase::visibleCount(screen.partners().table()), 2u);
  screen.close();
}

TEST_F(OldStyleScreens, F7OpensTheHistoryWithThePartnerOfEachLine) {
  ftest::appendRow(partners, {{"EJDOC01", oldstyleScreensKey("7")}, {"EJDOC03", "칠번상사"}, {"EJDOC04", "김칠"}});
  ftest::appendRow(lines, {{"LST01", oldstyleScreensKey("7")},
                           {"LST02", "0001"},
                           {"LST10", "2026"},
                           {"LST11", "03"},
                           {"LST12", "01"},
                           {"LST13", "품목"},
                           {"LST17", "22000"}});
  // Its partner columns have to come out empty, while the line itself stays in the list.
  ftest::appendRow(lines, {{"LST01", oldstyleScreensKey("9")}, {"LST02", "0002"}});  // no such partner
  TFormSGMain screen;
  screen.show();
  QApplication::setActiveWindow(&screen);
  int seen = 0;
  // F7 opens the history modally and the key press below returns only when it closes. The checks
  // therefore run from this poller, which has to exist before the key is sent, and the Esc at its
  // end lets the test go on.
  ftest::ModalPoller<TFormSGList> poller([&](TFormSGList& list) {
    ++seen;
    ASSERT_EQ(list.model()->rowCount(), 2);
    EXPECT_EQ(list.model()->data(list.model()->index(0, 1)).toString(), "칠번상사");
    EXPECT_EQ(list.model()->data(list.model()->index(1, 1)).toString(), "");
    // Stored as 22000 and shown with a thousands separator.
    EXPECT_EQ(list.model()->data(list.model()->index(0, 10)).toString(), "22,000");
    // Doc01 and Doc04 are there for the lists and the question, not shown.
    EXPECT_EQ(list.model()->data(list.model()->index(0, 14)).toString(), oldstyleScreensKey("7"));
    EXPECT_EQ(list.model()->data(list.model()->index(0, 15)).toString(), "김칠");
    EXPECT_EQ(list.model()->data(list.model()->index(1, 15)).toString(), "");
    EXPECT_TRUE(list.DBGrid1->isColumnHidden(14));
    EXPECT_TRUE(list.DBGrid1->isColumnHidden(15));
    EXPECT_FALSE(list.DBGrid1->isColumnHidden(13));
    shoot(&list, "oldstyle_history");
    // F4 asks with the values at their stored widths and deletes the line.
    list.model()->setCurrentRow(0);
    QTest::keyClick(&list, Qt::Key_F4);
    // The values appear at their full widths: the partner number right-aligned in ten columns, the
    // company filled to 26 and the document number to ten. Trimming any of them changes this text.
    EXPECT_EQ(messages.questions.value(0),
              "확실히 삭제하겠습니까 ?\r\r관리번호:          7\r업체상호: " + xPadRight("칠번상사", 26) +
                  "\r문서번호: 0001      \r년도월일: 2026.03.01\r");
    EXPECT_EQ(list.model()->rowCount(), 1);
    QTest::keyClick(&list, Qt::Key_Escape);
  });
  QTest::keyClick(&screen, Qt::Key_F7);
  // Had the history not opened, none of the checks inside the poller would have run; this count
  // makes that a failure.
  EXPECT_EQ(seen, 1);
  screen.close();
}

TEST_F(OldStyleScreens, RepaddingFromTheHistoryReportsTheEnd) {
  // The year is left out on purpose: repadding has to fill it in as well as widen the number and
  // the month.
  ftest::appendRow(lines, {{"LST01", oldstyleScreensKey("1")}, {"LST02", "9"}, {"LST11", "3"}});
  TFormSGList list;
  list.show();
  QApplication::setActiveWindow(&list);
  // F7 in the history opens the repadding dialog modally, so its answers are prepared before the
  // key is pressed. Inside that dialog F12 starts the work.
  ftest::ModalPoller<TFormSGListChange> poller([](TFormSGListChange& d) {
    d.ComboBoxDigit->setCurrentText("4");
    QTest::keyClick(&d, Qt::Key_F12);
  });
  QTest::keyClick(&list, Qt::Key_F7);
  EXPECT_EQ(poller.seen, 1);
  EXPECT_EQ(messages.messages.value(0), "작업을 완료하였습니다.");
  list.lines().table().goTop();
  // Four digits turn "9" into "0009". The empty year becomes 2008 and the month "3" becomes "03".
  EXPECT_EQ(list.lines().fieldText("LST02"), "0009");
  EXPECT_EQ(list.lines().fieldText("LST10"), "2008");
  EXPECT_EQ(list.lines().fieldText("LST11"), "03");
  list.reject();
}

// The search dialog by keys: each Enter goes on after the row found; a
// changed text starts from the first row again.
TEST_F(OldStyleScreens, TheFindDialogGoesOnAfterTheRowFound) {
  // Row 1 begins with the text searched for, row 3 has it in the middle and row 2 not at all.
  // Reaching row 3 thus needs the middle option.
  ftest::appendRow(partners, {{"EJDOC01", oldstyleScreensKey("1")}, {"EJDOC03", "가나상사"}});
  ftest::appendRow(partners, {{"EJDOC01", oldstyleScreensKey("2")}, {"EJDOC03", "다라마바"}});
  ftest::appendRow(partners, {{"EJDOC01", oldstyleScreensKey("3")}, {"EJDOC03", "마바가나"}});
  partners.setOrderByName("EJDOC01");
  partners.table().goTop();
  TFormSGFound d(partners);
  d.show();
  QApplication::setActiveWindow(&d);
  EXPECT_TRUE(d.RadioFirst->isChecked());
  EXPECT_TRUE(d.CheckMiddle->isChecked());
  d.EditData->setFocus();
  typeText(d.EditData, "가나");
  QTest::keyClick(d.EditData, Qt::Key_Return);
  // The label shows the number without its padding; the part between the commas is empty because
  // these rows fill in only number and name.
  EXPECT_EQ(d.LabelResult->text(), "1, , 가나상사");
  // A hit switches the starting point from the first row to the current one, which is how the next
  // Enter goes on from there.
  EXPECT_TRUE(d.RadioCurrent->isChecked());
  QTest::keyClick(d.EditData, Qt::Key_Return);
  EXPECT_EQ(d.LabelResult->text(), "3, , 마바가나");
  // The dialog moves the table it was given, so the caller stands on the row found.
  EXPECT_EQ(partners.fieldText("EJDOC01"), oldstyleScreensKey("3"));
  // Nothing follows row 3. The search stops with the message and does not start over from row 1.
  QTest::keyClick(d.EditData, Qt::Key_Return);
  EXPECT_EQ(messages.messages.value(0), "해당 자료를 찾을수가 없습니다.\r확인후 다시 작업바랍니다.");
  typeText(d.EditData, "상");  // "가나상": any change searches from the top again
  EXPECT_TRUE(d.RadioFirst->isChecked());
  QTest::keyClick(d.EditData, Qt::Key_Return);
  // Row 1 lies before the last hit, so it can be found again only by starting at the top.
  EXPECT_EQ(d.LabelResult->text(), "1, , 가나상사");
  d.reject();
}

// The cancel key of the progress window, pressed while the third line is
// about to be padded: the two lines done stay padded, the rest stay as they
// were.
TEST_F(OldStyleScreens, CancellingTheRepaddingProgressKeepsTheLinesDone) {
  for (const char* n : {"1", "2", "3", "4"})
    ftest::appendRow(lines, {{"LST01", oldstyleScreensKey("1")}, {"LST02", n}});
  TFormSGListChange d(lines);
  d.show();
  d.ComboBoxDigit->setCurrentText("3");
  // Counts the key presses, so that a run which finished before the cancel could be sent fails.
  int cancelled = 0;
  // The work runs inside the key press further down, so the cancel has to come from a timer. It
  // fires whenever the progress window lets events through.
  QTimer poll;
  QObject::connect(&poll, &QTimer::timeout, [&] {
    for (QWidget* w : QApplication::topLevelWidgets()) {
      auto* p = qobject_cast<TFormProgressTerm*>(w);
      // The value 3 is reached before the third line is written. Checking Cancelled keeps a later
      // tick from pressing the key again.
      if (p && p->isVisible() && p->ProgressBar->value() >= 3 && !p->Cancelled) {
        QTest::keyClick(p, Qt::Key_F12);
        ++cancelled;
      }
    }
  });
  poll.start(0);
  QTest::keyClick(&d, Qt::Key_F12);
  poll.stop();
  EXPECT_EQ(cancelled, 1);
  QStringList numbers;
  // Back to the order of the records. By a number tag the padded and unpadded lines could change
  // places and the list below would not show which were done.
  lines.setOrder(0);
  lines.table().refresh();
  for (lines.table().goTop(); !lines.table().eof(); lines.table().skip(1)) numbers << lines.fieldText("LST02");
  EXPECT_EQ(numbers, QStringList({"001", "002", "3", "4"}));
}

// The line screen of issue 105 is reached by its registered name; it gets the
// partner's number as stored and its company.
TEST_F(OldStyleScreens, F8HandsThePartnerToTheLineScreen) {
  ftest::appendRow(partners, {{"EJDOC01", oldstyleScreensKey("7")}, {"EJDOC03", "칠번상사"}});
  QString handedKey, handedName;
  // Registered before the screen is built, because the button for the lines is on only when this
  // name has a screen.
  xRegisterScreen(QStringLiteral("TFormSGItem"), [&](QWidget* owner) {
    auto* d = new QDialog(owner);
    // The partner is not yet on the dialog while the factory runs. The zero timer reads the
    // properties once the dialog's event loop is running and then closes it, so that F8 returns.
    QTimer::singleShot(0, d, [d, &handedKey, &handedName] {
      handedKey = d->property("PartnerKey").toString();
      handedName = d->property("PartnerName").toString();
      d->accept();
    });
    return d;
  });
  TFormSGMain screen;
  screen.show();
  QApplication::setActiveWindow(&screen);
  ASSERT_TRUE(screen.SpeedButtonPrt->isEnabled());
  QTest::keyClick(&screen, Qt::Key_F8);
  EXPECT_EQ(handedKey, oldstyleScreensKey("7"));
  EXPECT_EQ(handedName, "칠번상사");
  screen.close();
  // The factory refers to local variables of this test and TearDown clears only the company
  // search, so it is taken out here before they go.
  xRegisterScreen(QStringLiteral("TFormSGItem"), {});
}

}  // namespace

// A partner being changed is deleted or changed by another PC (taxdocs_peer)
// before F12: told in Korean, naming the partner; refused, the entry stays
// with what was typed and EJDOC.DBF is byte for byte as the other PC left
// it; agreed, the typed partner is saved as a new one or written over the
// change; or the changed partner is loaded again.
TEST_F(OldStyleScreens, APartnerDeletedOrChangedElsewhereIsNeverWrittenUnasked) {
  const struct {
    const char* name;
    QStringList peer;          // after "edit partner 2"
    // When the partner was changed elsewhere, the first question is whether to write over the
    // change and the second whether to load it again. That is why a refusal needs two answers
    // there but one for a deleted partner.
    std::deque<bool> answers;  // to the questions, in order
    const char* told;
    const char* state;      // afterwards
    const char* shownName;  // 업 체 명 afterwards
    // Counted over the whole table: 1 also rules out that the entry was saved twice.
    int typedRows;          // live rows holding the typed name
  } cases[] = {
      {"deleted, kept", {"delete"}, {false}, "다른 컴퓨터에서 삭제된 업체 2", "자료수정", "변경상호", 0},
      {"deleted, saved as new", {"delete"}, {true}, "다른 컴퓨터에서 삭제된 업체 2", "자료조회", "변경상호", 1},
      {"changed, kept",
       {"EJDOC04", "딴대표"},
       {false, false},
       "다른 컴퓨터에서 바뀐 업체 2",
       "자료수정",
       "변경상호",
       0},
      {"changed, written over",
       {"EJDOC04", "딴대표"},
       {true},
       "다른 컴퓨터에서 바뀐 업체 2",
       "자료조회",
       "변경상호",
       1},
      {"changed, loaded again",
       {"EJDOC03", "딴상호"},
       {false, true},
       "다른 컴퓨터에서 바뀐 업체 2",
       "자료수정",
       "딴상호",
       0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    {
      xbase::Table& t = partners.table();
      // Each case starts without the partners of the one before. Deleted records stay in the file,
      // so the loop goes by record number and skips those already marked.
      for (uint32_t r = 1; r <= t.recCount(); ++r) {
        t.goTo(r);
        if (!t.deleted()) xLockedWrite(t, [&] { t.deleteRecord(); });
      }
    }
    for (const char* n : {"1", "2", "3"})
      ftest::appendRow(
          partners, {{"EJDOC01", oldstyleScreensKey(n)}, {"EJDOC03", QStringLiteral("업체") + n}, {"EJDOC04", "대표"}});
    TFormSGMain screen;
    screen.show();
    QApplication::setActiveWindow(&screen);
    screen.partners().setOrderByName("EJDOC01");
    ASSERT_TRUE(screen.partners().seek(oldstyleScreensKey("2")));
    screen.model()->refresh();
    // As the table was moved directly, the model has to follow before F3, or another partner might
    // be opened for editing.
    screen.model()->syncCurrent();
    QTest::keyClick(&screen, Qt::Key_F3);
    ASSERT_EQ(screen.state(), "자료수정");
    screen.edit("EJDOC03")->setFocus();
    // Selected first, so that the typing replaces the old name and is not added to it.
    screen.edit("EJDOC03")->selectAll();
    typeText(screen.edit("EJDOC03"), QStringLiteral("변경상호"));
    // Comes after F3 and the typing, so the screen still holds the partner as it was before the
    // other PC's change.
    tdtest::runPeer(QStringList{"edit", "partner", "2"} + c.peer);
    const QString path = xServerPath() + "/EJDOC.DBF";
    // Taken after the other PC has written and before F12, so any difference found later was made
    // by this screen.
    const QByteArray before = ftest::readFile(path);
    messages.texts.clear();
    messages.answers = c.answers;
    QTest::keyClick(&screen, Qt::Key_F12);
    const QStringList& told = messages.texts;
    ASSERT_FALSE(told.isEmpty());
    // Only the beginning is compared: what happened and which partner it was. The rest of the
    // question may vary.
    EXPECT_TRUE(told.first().startsWith(QString::fromUtf8(c.told))) << told.first().toStdString();
    EXPECT_EQ(screen.state(), QString::fromUtf8(c.state));
    EXPECT_EQ(screen.edit("EJDOC03")->text().trimmed(), QString::fromUtf8(c.shownName));
    // Nothing agreed means not one byte written, and loading the partner again counts as that too.
    if (c.typedRows == 0) {
      EXPECT_EQ(ftest::readFile(path), before);
    }
    int typed = 0;
    xbase::Table& t = partners.table();
    for (uint32_t r = 1; r <= t.recCount(); ++r) {
      t.goTo(r);
      // Read through the fixture's own table and not the screen's, so it counts what reached the
      // file.
      if (!t.deleted() && xTrim(partners.fieldText("EJDOC03")) == "변경상호") ++typed;
    }
    EXPECT_EQ(typed, c.typedRows);
    screen.close();
  }
}
