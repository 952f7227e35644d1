// The customer master screen driven by keys, the jump protocol, the sort
// chooser and the settings dialog.
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QTabWidget>
#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include "master/CustomerChecks.h"
#include "CustomersTestSupport.h"
#include "tables/xMemoFiles.h"
#include "testsupport/TestHome.h"
#include "testsupport/TestPaths.h"
#include "settings/xIniFile.h"
#include "shell/xGuestJump.h"
#include "lists/xTable.h"
#include "shell/xHandOff.h"
#include "shell/xSMS.h"
#include "shell/xSideDialogs.h"
#include "text/xCodePage.h"
#include "master/uDQGuest.h"
#include "master/uDQGuestSet.h"
#include "master/uDQGuestSort.h"
#include "widgets/xEdit.h"

using ctest::addCustomer;
using ctest::no;

namespace {

// A duplicate list that records the text it was given and closes.
class RecordingDupe : public QDialog, public IxGuestDupe {
 public:
  explicit RecordingDupe(QWidget* owner) : QDialog(owner) {}
  // Each call adds one entry, so the size of the list tells how often the duplicate list was
  // opened.
  void setSearchText(const QString& text) override { texts << text; }
  // Zero means that no record was chosen, so the entry on screen carries on.
  int chosenRecNo() const override { return 0; }
  void showEvent(QShowEvent* e) override {
    QDialog::showEvent(e);
    // Closing is put off to the event loop, because the dialog is still being shown at this point.
    // The timer fires once the modal loop runs.
    QTimer::singleShot(0, this, &QDialog::reject);
  }
  // Static because the screen creates the dialog through the factory and the test never holds the
  // object. The contents last beyond a test, so they are cleared before use.
  static inline QStringList texts;
};

// A calendar-kind picker and a delivery-place list that answer at once.
class ScreenAnsweringStatYang : public QDialog, public IxKVStatYang {
 public:
  explicit ScreenAnsweringStatYang(QWidget* owner) : QDialog(owner) {}
  // Differs from the "양" that a new entry gets by default, so a test can see that the answer came
  // from this picker.
  QString calendarKind() const override { return QStringLiteral("음"); }
  void showEvent(QShowEvent* e) override {
    QDialog::showEvent(e);
    QTimer::singleShot(0, this, &QDialog::accept);
  }
};
class AnsweringPlaces : public QDialog, public IxDQFamousMenu {
 public:
  explicit AnsweringPlaces(QWidget* owner) : QDialog(owner) {}
  void setSearchText(const QString& text) override { searched = text; }
  // The first text is the name of the place. The address and the detail line after it are what the
  // test expects in DQM07 and DQM10.
  TDeliveryPlace chosenPlace() const override { return {"회사", "서울 중구 세종대로 1", "본관 101", ""}; }
  void showEvent(QShowEvent* e) override {
    QDialog::showEvent(e);
    QTimer::singleShot(0, this, &QDialog::accept);
  }
  // The starting value shows that setSearchText() has not been called yet.
  static inline QString searched = "unset";
};

// Each test starts with three customers and their sales on disk and opens its own screen on them.
// Message boxes are replaced by a recorder, so questions are answered from the test.
class ScreenTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Local on purpose: the tables are closed when SetUp() returns, and the screen then opens the
    // files itself.
    ctest::Tables t;
    addCustomer(t.dqm, 1,
                {{"KVM01", "김영수"},
                 {"KVM34", "02-1234-5678"},
                 {"KVM65", "김영수0212345678,,,,"},
                 {"DQM03", "50000"},
                 {"DQM12", "CARD01"},
                 {"DQM07", "서울 중구"},
                 {"DQM10", "2층"}});
    addCustomer(t.dqm, 2, {{"KVM01", "박민지"}, {"DQM03", "3000"}, {"KVM65", "박민지,,,,"}});
    addCustomer(t.dqm, 3, {{"KVM01", "최은희"}, {"DQM03", "9000"}, {"KVM65", "최은희,,,,"}});
    // Nine and seven sales lie on either side of the limit of seven lines; customer 3 has none.
    ctest::addSales(t.dqh, 1, 9);
    ctest::addSales(t.dqh, 2, 7);
  }
  void TearDown() override {
    // Tests register a screen that lives on their stack, so the pointer must not remain after
    // them. The SMS sender is not reset here; a test that registers one has to remove it itself.
    xSetScreenInstance("FormDQGuest", nullptr);
    xRegisterScreen("TFormDQGuestDupe", {});
    xRegisterScreen("TFormKVStatYang", {});
    xRegisterScreen("TFormDQFamousMenu", {});
  }
  TxEdit* edit(TFormDQGuest& f, const char* field) { return f.edit(QString::fromLatin1(field)); }
  void key(QWidget* w, int k, Qt::KeyboardModifiers m = Qt::NoModifier) { QTest::keyClick(w, Qt::Key(k), m); }
  // Types text into a control key by key (Korean too).
  void type(QWidget* w, const QString& text) {
    for (const QChar ch : text) {
      // The key code is 0 and the character travels in the event's text, which is how a Korean
      // syllable without a key of its own can be typed. There is no release event.
      QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(ch));
      // Sent straight to the widget, so the typing works whichever control has the focus.
      QApplication::sendEvent(w, &press);
    }
  }
  // Shows customer n in browse mode. The order is switched to KVM05 first because seek() searches
  // the current index, and it stays switched afterwards.
  void goTo(TFormDQGuest& f, int n) {
    f.guests().setOrderByName("KVM05");
    // A failed ASSERT leaves just this helper and not the calling test, which then continues with
    // the customer shown before.
    ASSERT_TRUE(f.guests().seek(no(n)));
    f.ShowGuest();
  }

  // Collects what the screen says and asks. The answers have to be set before the key that raises
  // the question, as the question is answered while the key is being handled.
  ftest::RecordingMessages messages;
};

TEST_F(ScreenTest, F2TypingAndF12SaveAndReturnToBrowse) {
  TFormDQGuest f;
  f.show();
  EXPECT_EQ(f.GroupBoxBasic->title(), "조회");
  key(&f, Qt::Key_F2);
  EXPECT_EQ(f.GroupBoxBasic->title(), "입력");
  // Customers 1 to 3 exist, so the new entry is offered number 4.
  EXPECT_EQ(edit(f, "KVM05")->text(), no(4));
  EXPECT_EQ(f.LabelSortCaption->text(), "LastNo");
  EXPECT_EQ(edit(f, "KVM12")->text().left(2), "01");
  type(edit(f, "KVM01"), "박보검");
  type(edit(f, "DQM11"), "단골");
  f.MemoGuest->setPlainText("매운맛");
  // The key goes to an entry field and not to the window, so this also covers F12 being passed on
  // to the screen.
  key(edit(f, "KVM01"), Qt::Key_F12);
  EXPECT_EQ(f.GroupBoxBasic->title(), "조회");
  // After the save the table stands on the new record, so the fields can be read without a search.
  EXPECT_EQ(f.guests().fieldText("KVM05"), no(4));
  EXPECT_EQ(f.guests().fieldText("KVM01"), "박보검");
  EXPECT_EQ(f.guests().fieldText("DQM11"), "단골");
  // This value was not typed; it comes from the defaults of a new entry.
  EXPECT_EQ(f.guests().fieldText("DQM06"), "양");
  EXPECT_EQ(f.LabelPosition->text(), "4 / 4");
  EXPECT_EQ(f.MemoGuest->toPlainText(), "매운맛");
  f.close();
}

TEST_F(ScreenTest, DuplicateListOpensOnlyForTelephonesOfSevenDigitsOrMore) {
  // The list is static and may still hold texts from an earlier test.
  RecordingDupe::texts.clear();
  xRegisterScreen("TFormDQGuestDupe", [](QWidget* o) { return new RecordingDupe(o); });
  TFormDQGuest f;
  f.show();
  key(&f, Qt::Key_F2);
  TxEdit* tel = edit(f, "KVM34");
  // Six digits, one fewer than the check asks for.
  tel->setText("123456");
  key(tel, Qt::Key_Return);
  EXPECT_TRUE(RecordingDupe::texts.isEmpty());
  tel->setText("021234567");  // in customer 1's search text
  key(tel, Qt::Key_Return);
  EXPECT_EQ(RecordingDupe::texts, QStringList{"021234567"});
  tel->setText("02-9999-9999");  // no customer holds it
  key(tel, Qt::Key_Return);
  // The count stays at 1: a number without a match opens no list.
  EXPECT_EQ(RecordingDupe::texts.size(), 1);
  // Without DupeOn nothing is tested.
  xIniWrite(xGuestSettingsPath(), "FORM", "DupeOn", "N");
  // The screen works with the settings it has loaded, so the changed file counts only after they
  // are read again.
  f.LoadSettings();
  tel->setText("021234567");
  key(tel, Qt::Key_Return);
  EXPECT_EQ(RecordingDupe::texts.size(), 1);
  // The duplicate list was closed without a choice, so the screen must still be in the new entry.
  EXPECT_EQ(f.GroupBoxBasic->title(), "입력");
}

TEST_F(ScreenTest, CardWarningMatchesTheTextByteForByte) {
  TFormDQGuest f;
  f.show();
  key(&f, Qt::Key_F2);
  TxEdit* card = edit(f, "DQM12");
  // Typed in lower case, yet the warning is expected to name the card as CARD01.
  QTest::keyClicks(card, "card01");
  key(card, Qt::Key_Return);
  // Stops here if there is no message, since first() below needs one.
  ASSERT_EQ(messages.messages.size(), 1);
  const QString expected = QStringLiteral("이미 존재하는 카드번호입니다. ( CARD01 )\r\r") + "관리번호: 1\r" +
                           "카드번호: CARD01\r" + "고객성명: 김영수\r" + "전화번호: 02-1234-5678\r" +
                           "배달장소: " + xPadRight("서울 중구", 38) + "\r" + QString(14, ' ') + xPadRight("2층", 38) +
                           "\r\r";
  // Compared in CP949, the code page in which the padding to 38 columns has to come out right. In
  // it a Korean syllable takes two bytes, so equal character counts are not enough.
  EXPECT_EQ(xToCP949(messages.messages.first()), xToCP949(expected));
  // A card nobody holds, and one that only begins like a held one, warn nothing.
  for (const char* other : {"CARD02", "CARD0"}) {
    card->setText(QString::fromLatin1(other));
    key(card, Qt::Key_Return);
  }
  EXPECT_EQ(messages.messages.size(), 1);
}

TEST_F(ScreenTest, RecentSalesShowSevenLinesAndTheNoteOnlyBeyondSeven) {
  TFormDQGuest f;
  f.show();
  goTo(f, 1);
  // Nine sales give seven lines and the note as the eighth.
  ASSERT_EQ(f.ListRecent->count(), 8);
  // The newest sale comes first. With one sale a day from 1 to 9 March, the seven lines run from
  // the 9th down to the 3rd.
  EXPECT_EQ(f.ListRecent->item(0)->text(), " 2025.03.09 A8 / 짜장면       2      9,000");
  EXPECT_EQ(f.ListRecent->item(6)->text().left(11), " 2025.03.03");
  EXPECT_EQ(f.ListRecent->item(7)->text(), xGuestRecentSalesNote());
  goTo(f, 2);
  // Exactly seven sales all fit, so the last line is the sale of 1 March and no note follows.
  ASSERT_EQ(f.ListRecent->count(), 7);
  EXPECT_EQ(f.ListRecent->item(6)->text().left(11), " 2025.03.01");
  goTo(f, 3);
  EXPECT_EQ(f.ListRecent->count(), 0);
}

TEST_F(ScreenTest, SettingsRelabelTheInformationField) {
  {
    // This screen is closed before the settings change, so the one below is built after the file
    // was written and reads the new values.
    TFormDQGuest f;
    f.show();
    EXPECT_EQ(f.label("DQM11")->text(), "고객정보");
    // The name's label is red while the duplicate check is on, which is the case without a stored
    // setting; with DupeOn set to "N" it turns black.
    EXPECT_TRUE(f.label("KVM01")->styleSheet().contains("red"));
  }
  xIniWrite(xGuestSettingsPath(), "FORM", "CHKM11", "Y");
  xIniWrite(xGuestSettingsPath(), "FORM", "DupeOn", "N");
  TFormDQGuest f;
  f.show();
  EXPECT_EQ(f.label("DQM11")->text(), "기타사항");
  EXPECT_TRUE(f.label("KVM01")->styleSheet().contains("black"));
}

TEST_F(ScreenTest, StoredSortOrderOpensOnItsLastCustomer) {
  // Order 9 ends on customer 2, whose DQM03 of 3,000 is the smallest beside 9,000 and 50,000. An
  // order that is out of range ("77") or no number ("x") falls back to order 1, which ends on
  // customer 3.
  struct Case {
    const char* sort;
    const char* name;
    int number;
  } cases[] = {{"9", "누적금액순", 2}, {"1", "관리번호순", 3}, {"77", "관리번호순", 3}, {"x", "관리번호순", 3}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.sort);
    // Written before the screen is built. Closing the screen stores an order again, so each case
    // sets its own first.
    xWriteString("DQGuest", "SORT", c.sort);
    TFormDQGuest f;
    f.show();
    EXPECT_EQ(f.LabelSortName->text(), QString::fromUtf8(c.name));
    EXPECT_EQ(edit(f, "KVM05")->text(), no(c.number));
    f.close();
  }
  // Closing stores the order in use.
  TFormDQGuest f;
  f.show();
  // Changes the order directly on the table, bypassing the chooser: the value stored on closing
  // comes from the table.
  f.guests().setOrder(12);
  f.close();
  EXPECT_EQ(xReadString("DQGuest", "SORT", "1"), "12");
}

TEST_F(ScreenTest, JumpIsRefusedWhileTheScreenIsOpenFromTheMenu) {
  TFormDQGuest f;
  // Jumps find the screen through this registration and not through the null owner passed below.
  xSetScreenInstance("FormDQGuest", &f);
  f.show();  // from the menu
  goTo(f, 3);
  EXPECT_FALSE(xJumpToGuest(nullptr, no(2)));
  ASSERT_EQ(messages.messages.size(), 1);
  EXPECT_EQ(messages.messages.first(), xGuestJumpRefusedText());
  // The refused jump must not move the screen, which stays on customer 3.
  EXPECT_EQ(edit(f, "KVM05")->text(), no(3));
  // The same object is reused: closing hides it but doesn't destroy it, so the next jump can open
  // it again.
  f.close();
  // Closed, the jump opens it on the customer, and a further jump is taken.
  EXPECT_TRUE(xJumpToGuest(nullptr, no(2)));
  EXPECT_TRUE(f.isVisible());
  EXPECT_TRUE(f.OpenedByJump());
  EXPECT_EQ(edit(f, "KVM05")->text(), no(2));
  EXPECT_EQ(edit(f, "KVM01")->text(), "박민지");
  // The screen is visible this time as well, but it was opened by a jump, so it accepts another
  // one.
  EXPECT_TRUE(xJumpToGuest(nullptr, no(1)));
  EXPECT_EQ(edit(f, "KVM01")->text(), "김영수");
  // A number nobody holds leaves the customer shown.
  EXPECT_TRUE(xJumpToGuest(nullptr, no(99)));
  // The return value says that the jump was accepted, not that the customer was found.
  EXPECT_EQ(edit(f, "KVM01")->text(), "김영수");
  EXPECT_EQ(messages.messages.size(), 1);
  f.close();
}

TEST_F(ScreenTest, JumpMeetingAnAbandonedSaveLeavesTheEntryOnScreen) {
  TFormDQGuest f;
  xSetScreenInstance("FormDQGuest", &f);
  // Opened by a jump, because a screen opened from the menu would refuse the later ones before the
  // save is even tried.
  ASSERT_TRUE(xJumpToGuest(nullptr, no(1)));
  key(&f, Qt::Key_F2);
  edit(f, "KVM05")->setText(no(2));  // a number a customer holds
  type(edit(f, "KVM01"), "입력중");
  // The jump first tries to save the open entry. Number 2 is taken, so the screen asks whether to
  // use a new one, and the answer is no.
  messages.answers = {false};  // no new number: the save is abandoned
  EXPECT_TRUE(xJumpToGuest(nullptr, no(3)));
  EXPECT_EQ(f.GroupBoxBasic->title(), "입력");
  EXPECT_EQ(edit(f, "KVM01")->text(), "입력중");
  EXPECT_EQ(edit(f, "KVM05")->text(), no(2));
  // Still the three customers of the fixture: the abandoned save has added no record.
  EXPECT_EQ(xbase::visibleCount(f.guests().table()), 3u);
  // Saved with a new number, the jump goes on.
  messages.answers = {true};
  EXPECT_TRUE(xJumpToGuest(nullptr, no(3)));
  EXPECT_EQ(f.GroupBoxBasic->title(), "조회");
  EXPECT_EQ(edit(f, "KVM01")->text(), "최은희");
  // The entry is now stored under a new number as the fourth customer, and customer 2 keeps its
  // own.
  EXPECT_EQ(xbase::visibleCount(f.guests().table()), 4u);
  f.close();
}

TEST_F(ScreenTest, MemoTheCodePageCannotHoldRefusesTheSaveAndKeepsTheEntry) {
  TFormDQGuest f;
  f.show();
  key(&f, Qt::Key_F2);
  type(edit(f, "KVM01"), "이모지");
  // The emoji has no place in CP949, the code page the memo is saved in.
  f.MemoGuest->setPlainText(QStringLiteral("웃음 😀"));
  key(edit(f, "KVM01"), Qt::Key_F12);
  ASSERT_EQ(messages.messages.size(), 1);
  EXPECT_TRUE(messages.messages.first().contains(QStringLiteral("😀")));
  EXPECT_EQ(f.GroupBoxBasic->title(), "입력");
  EXPECT_EQ(edit(f, "KVM01")->text(), "이모지");
  EXPECT_EQ(f.MemoGuest->toPlainText(), QStringLiteral("웃음 😀"));
  // The refusal has to come before a record is added; otherwise a customer without the memo would
  // remain.
  EXPECT_EQ(xbase::visibleCount(f.guests().table()), 3u);
  // The entry keeps its number, so the user can correct the memo and save again.
  EXPECT_EQ(edit(f, "KVM05")->text(), no(4));
}

TEST_F(ScreenTest, ChangeAndCancelAndDelete) {
  TFormDQGuest f;
  f.show();
  goTo(f, 2);
  key(&f, Qt::Key_F3);
  EXPECT_EQ(f.GroupBoxBasic->title(), "수정");
  // A new entry cannot be started in the middle of a change.
  EXPECT_FALSE(f.BitBtnNew->isEnabled());
  edit(f, "KVM01")->setText("박민수");
  // Answers the question whether to cancel. With no, the change stays open and the typed name is
  // kept for the F12 below.
  messages.answers = {false};
  key(edit(f, "KVM01"), Qt::Key_Escape);  // cancel? no
  EXPECT_EQ(f.GroupBoxBasic->title(), "수정");
  key(edit(f, "KVM01"), Qt::Key_F12);
  EXPECT_EQ(f.GroupBoxBasic->title(), "조회");
  EXPECT_EQ(f.guests().fieldText("KVM01"), "박민수");
  messages.answers = {true};
  key(&f, Qt::Key_F4);
  // Counts the records that are still visible, two of the three after the deletion.
  EXPECT_EQ(xbase::visibleCount(f.guests().table()), 2u);
  EXPECT_TRUE(messages.questions.last().startsWith(QStringLiteral("확실히 삭제하겠습니까 ?")));
}

TEST_F(ScreenTest, EntryHelpersTelephoneMemoJumpArrowAndRoadNameSwitch) {
  {
    // Adds a fourth customer before the screen opens, in a block of its own so that the tables are
    // closed by then. KVM31 to KVM33 hold the road-name address and KVM81 to KVM83 the lot-number
    // one.
    ctest::Tables t;
    addCustomer(t.dqm, 4,
                {{"KVM01", "도로명손님"},
                 {"KVM80", "Y"},
                 {"KVM31", "04538"},
                 {"KVM32", "서울 중구 명동길"},
                 {"KVM33", "14"},
                 {"KVM81", "100-021"},
                 {"KVM82", "서울 중구 명동1가"},
                 {"KVM83", "1-2"}});
  }
  TFormDQGuest f;
  f.show();
  key(&f, Qt::Key_F2);
  // A telephone is laid out when it is left.
  TxEdit* tel = edit(f, "KVM34");
  tel->setText("0212345678");
  // The event is sent by hand, so the test doesn't depend on the window really having the focus.
  QFocusEvent out(QEvent::FocusOut);
  QApplication::sendEvent(tel, &out);
  EXPECT_EQ(tel->text(), xFormatTelNo("0212345678"));
  // The area code is padded to four places: "02" becomes "02" and two blanks before the first
  // hyphen.
  EXPECT_EQ(tel->text(), "02  -1234-5678");
  // Alt+keypad minus appends the arrow to a delivery place.
  TxEdit* place = edit(f, "DQM07");
  place->setText("서울 중구  ");
  key(place, Qt::Key_Minus, Qt::AltModifier | Qt::KeypadModifier);
  // The blanks at the end of the place are dropped before the arrow is added.
  EXPECT_EQ(place->text(), "서울 중구→");
  // Alt+M: a new last line after a memo whose last line holds text.
  f.MemoGuest->setPlainText("첫줄");
  key(place, Qt::Key_M, Qt::AltModifier);
  EXPECT_EQ(f.MemoGuest->toPlainText(), "첫줄\n");
  // Two syllables and the line break put the cursor at position 3, the start of the new line.
  EXPECT_EQ(f.MemoGuest->textCursor().position(), 3);
  messages.answer = true;
  key(place, Qt::Key_Escape);  // cancel, yes
  EXPECT_EQ(f.GroupBoxBasic->title(), "조회");
  // In a change of a road-name customer the box shows the stored forms.
  goTo(f, 4);
  key(&f, Qt::Key_F3);
  // click() also triggers the box's handler as a user would, which is what exchanges the address
  // fields.
  f.CheckBoxKVM80->click();  // unticked: the lot-number form
  EXPECT_EQ(edit(f, "KVM32")->text(), "서울 중구 명동1가");
  EXPECT_EQ(edit(f, "KVM33")->text(), "1-2");
  f.CheckBoxKVM80->click();  // ticked: the road-name form
  EXPECT_EQ(edit(f, "KVM32")->text(), "서울 중구 명동길");
  EXPECT_EQ(edit(f, "KVM33")->text(), "14");
}

TEST_F(ScreenTest, CalendarKindAndDeliveryPlacesComeFromTheirDialogs) {
  TFormDQGuest f;
  f.show();
  key(&f, Qt::Key_F2);
  EXPECT_FALSE(f.SpeedButtonFam->isEnabled());  // nothing registered
  // The button was found disabled above, before this registration; it is checked again only after
  // a second F2.
  xRegisterScreen("TFormKVStatYang", [](QWidget* o) { return new ScreenAnsweringStatYang(o); });
  xRegisterScreen("TFormDQFamousMenu", [](QWidget* o) { return new AnsweringPlaces(o); });
  TxEdit* mark = edit(f, "DQM73");
  key(mark, Qt::Key_Return);  // blank: the picker answers
  EXPECT_EQ(mark->text(), "음");
  TxEdit* own = edit(f, "DQM06");  // "양" already: Enter only moves on
  key(own, Qt::Key_Return);
  EXPECT_EQ(own->text(), "양");
  // Ends the first entry so that the next F2 sets up the buttons with the registered dialogs in
  // place.
  key(&f, Qt::Key_Escape);  // cancel asked: yes
  key(&f, Qt::Key_F2);
  ASSERT_TRUE(f.SpeedButtonFam->isEnabled());
  // F9 is pressed in the name field and still fills the two delivery fields, so the key works from
  // elsewhere in the entry.
  key(edit(f, "KVM01"), Qt::Key_F9);
  EXPECT_EQ(AnsweringPlaces::searched, "");
  EXPECT_EQ(edit(f, "DQM07")->text(), "서울 중구 세종대로 1");
  EXPECT_EQ(edit(f, "DQM10")->text(), "본관 101");
}

TEST_F(ScreenTest, BlankFamilyRelationOpensTheRelationList) {
  TFormDQGuest f;
  f.show();
  key(&f, Qt::Key_F2);
  int shown = 0;
  // The poller has to exist before Enter is pressed, because the relation list is modal and holds
  // up the key click until it is rejected here.
  ftest::ModalPoller<TFormKVTable> cancel([&](TFormKVTable& d) {
    ++shown;
    d.reject();
  });
  TxEdit* relation = edit(f, "DQM81");
  key(relation, Qt::Key_Return);
  EXPECT_EQ(cancel.seen, 1);
  EXPECT_EQ(shown, 1);
  // A cancelled list must leave the field blank.
  EXPECT_TRUE(xIsBlank(relation->text()));
  relation->setText("딸");  // filled: Enter only moves on
  key(relation, Qt::Key_Return);
  EXPECT_EQ(shown, 1);
}

TEST_F(ScreenTest, SmsButtonHandsOnePersonToTheRegisteredSender) {
  {
    // Built and closed without a sender. The screen used below is created after the registration,
    // which is when its button is expected to be enabled.
    TFormDQGuest f;
    f.show();
    EXPECT_FALSE(f.SpeedButtonSMS->isEnabled());  // no sender yet
  }
  // Keeps copies of what was handed over, since the request is examined only after the call has
  // ended.
  struct Seen {
    QString mode, name, phone, message;
    QStringList visibleNames;
  };
  QList<Seen> seen;
  xRegisterSMSSender([&seen](TxSMS& r, QWidget*) {
    Seen s{r.Mode, r.Name, r.Phone, r.Message, {}};
    // The table as the sender finds it during the call.
    xbase::Table& t = r.Table->table();
    // The walk through the table moves its position, so the record number is saved and restored to
    // leave the screen's customer as it was.
    const uint32_t at = t.recNo();
    for (t.goTop(); !t.eof(); t.skip(1)) s.visibleNames << r.Table->fieldText("KVM01");
    t.goTo(at);
    seen << s;
    return true;
  });
  {
    ctest::Tables t;
    // Customer 2 gets a mobile number before the screen opens, as the fixture gives none. The
    // order is set first because seek() uses the current index, and the field is written under a
    // record lock.
    t.dqm.setOrderByName("KVM05");
    ASSERT_TRUE(t.dqm.seek(no(2)));
    xLockedWrite(t.dqm.table(), [&] { t.dqm.setFieldText("KVM12", "010-2222-3333"); });
  }
  TFormDQGuest f;
  f.show();
  goTo(f, 2);
  ASSERT_TRUE(f.SpeedButtonSMS->isEnabled());
  f.SpeedButtonSMS->click();
  // The sender refers to the local list of calls and must be gone before the test ends; TearDown()
  // does not remove it.
  xRegisterSMSSender({});
  ASSERT_EQ(seen.size(), 1);
  EXPECT_EQ(seen[0].mode, "P");
  EXPECT_EQ(seen[0].name, "박민지");
  EXPECT_EQ(seen[0].phone, "010-2222-3333");
  EXPECT_TRUE(seen[0].message.isEmpty());
  // In mode "P" the table is not narrowed to the one person: the sender still sees all three
  // customers and takes name and telephone from the request.
  EXPECT_EQ(seen[0].visibleNames, (QStringList{"김영수", "박민지", "최은희"}));
  EXPECT_EQ(edit(f, "KVM05")->text(), no(2));
}

TEST_F(ScreenTest, ScreenshotsOfBrowseAndEntry) {
  TFormDQGuest f;
  f.show();
  goTo(f, 1);
  // The window must have been shown before its picture is taken.
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&f));
  const QString dir = QString::fromStdString(odtest::artefactDir());
  EXPECT_TRUE(f.grab().save(dir + "/customer-screen-browse.png"));
  key(&f, Qt::Key_F2);
  type(edit(f, "KVM01"), "홍길동");
  // Set directly in the laid-out form, because setText() does not go through the formatting that
  // takes place on leaving the field.
  edit(f, "KVM34")->setText("02  -555-1234");
  edit(f, "DQM07")->setText("서울 종로구 세종대로 1");
  EXPECT_TRUE(f.grab().save(dir + "/customer-screen-entry.png"));
}

TEST(GuestChecks, DuplicateCheckMatchesTypedTextLiterally) {
  ctest::Tables t;
  // Pasted into an xbase filter expression, this text would close the quotation and add a
  // condition that is true for every record. Customer 2 shares only the first syllable and
  // customer 3 only the rest, so a literal search finds customer 1 alone.
  const QString tricky = QStringLiteral("김\" .or. .T. .or. \"");
  addCustomer(t.dqm, 1, {{"KVM65", "김\".or..T..or.\"0212345678"}});
  addCustomer(t.dqm, 2, {{"KVM65", "김철수0299998888"}});
  addCustomer(t.dqm, 3, {{"KVM65", "박\".or..T..or.\""}});
  const QString text = xGuestDupeText(xDupeKind::Name, tricky);
  EXPECT_EQ(text, "김\".or..T..or.\"");
  // The matches are record numbers and not customer numbers, which is why goTo() is used to reach
  // them.
  const QList<uint32_t> rows = xGuestDupeMatches(t.dqm, text);
  ASSERT_EQ(rows.size(), 1);
  t.dqm.table().goTo(rows.first());
  EXPECT_EQ(t.dqm.fieldText("KVM05"), no(1));
}

TEST(GuestChecks, DuplicateTextRules) {
  // Names lose blanks and hyphens, places only their blanks. Telephones are reduced to digits and
  // give an empty text below seven: "02-123-4" has six and is dropped, "02-123-45" has seven and
  // becomes "0212345".
  struct Case {
    xDupeKind kind;
    const char* typed;
    const char* text;
  } cases[] = {
      {xDupeKind::Name, " 김 영-수 ", "김영수"},      {xDupeKind::Name, "   ", ""},
      {xDupeKind::Telephone, "02-123-4", ""},         {xDupeKind::Telephone, "123 4567", "1234567"},
      {xDupeKind::Telephone, "02-123-45", "0212345"}, {xDupeKind::Place, "서울 중구 1-2", "서울중구1-2"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(xGuestDupeText(c.kind, QString::fromUtf8(c.typed)), QString::fromUtf8(c.text)) << c.typed;
}

TEST(GuestSort, KeysChooseTheOrder) {
  ctest::Tables t;
  // Digits choose orders 1 to 9, and the capitals go on from there: B is 11 and E is 13. The colon
  // closes the dialog but leaves order 9 in place, while a small b does nothing at all.
  struct Case {
    const char* key;
    int tag;  // order afterwards
    bool closes;
  } cases[] = {{"B", 11, true}, {"E", 13, true}, {"1", 1, true}, {"9", 9, true}, {":", 9, true}, {"b", 9, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    // Set anew for each case, so that an order left by the case before cannot pass for a result.
    t.dqm.setOrder(9);
    TFormDQGuestSort sort;
    sort.setTable(&t.dqm);
    sort.show();
    // Button ids count from 0 and orders from 1, so order 9 belongs to button 8.
    EXPECT_TRUE(sort.Items->button(8)->isChecked());
    QTest::keyClicks(&sort, QString::fromLatin1(c.key));
    EXPECT_EQ(t.dqm.order(), c.tag);
    EXPECT_EQ(sort.isVisible(), !c.closes);
    if (c.closes) {
      EXPECT_EQ(sort.result(), QDialog::Accepted);
    }
  }
  EXPECT_EQ(xGuestSortName(9), "누적금액순");
  EXPECT_EQ(xGuestSortName(13), "주문잔여순");
}

TEST(GuestSet, DefaultsF12WritesTheSevenKeysAndEscNothing) {
  const QString path = xGuestSettingsPath();
  // The file starts with a key from another section, which the save has to leave alone; this is
  // checked at the end.
  ftest::writeFile(path, xToCP949("[SET]\r\nDQS_CFORM=1\r\n"));
  {
    TFormDQGuestSet set;
    set.show();
    EXPECT_FALSE(set.CheckBoxGoMemo->isChecked());
    EXPECT_FALSE(set.CheckBoxAddPic->isChecked());
    EXPECT_FALSE(set.CheckBoxM11->isChecked());
    // Both duplicate checks are on when nothing is stored, unlike the other boxes.
    EXPECT_TRUE(set.CheckBoxDupeOn->isChecked());
    EXPECT_TRUE(set.CheckBoxDupeOn2->isChecked());
    EXPECT_EQ(set.ComboBoxGForm->currentIndex(), 0);
    EXPECT_EQ(set.ComboBoxGForm->itemText(1), "확장양식         ( DQPRT#E1 )");
    EXPECT_EQ(set.EditFLDM11->text(), "기타사항");
    EXPECT_EQ(set.PageControl->tabText(2), " 3.화면표시변경 ");
    set.CheckBoxGoMemo->setChecked(true);
    QTest::keyClick(&set, Qt::Key_Escape);
    EXPECT_EQ(set.result(), QDialog::Rejected);
  }
  // The box was ticked before Escape, so a missing key shows that nothing was written.
  EXPECT_FALSE(xIniHas(path, "FORM", "GoMemo"));
  {
    TFormDQGuestSet set;
    set.show();
    set.CheckBoxGoMemo->setChecked(true);
    set.CheckBoxDupeOn2->setChecked(false);
    set.ComboBoxGForm->setCurrentIndex(1);
    QTest::keyClick(&set, Qt::Key_F12);
    EXPECT_EQ(set.result(), QDialog::Accepted);
  }
  xIniFile ini(path);
  // All seven keys are written, including those left at their defaults, and their order in the
  // file is checked too.
  EXPECT_EQ(ini.keys("FORM"), (QStringList{"GFORM", "FLDM11", "CHKM11", "GoMemo", "AddPic", "DupeOn", "DupeOn2"}));
  EXPECT_EQ(ini.value("FORM", "GFORM", ""), "1");
  EXPECT_EQ(ini.value("FORM", "GoMemo", ""), "Y");
  EXPECT_EQ(ini.value("FORM", "DupeOn2", ""), "N");
  EXPECT_EQ(ini.value("FORM", "FLDM11", ""), "기타사항");
  EXPECT_EQ(ini.value("SET", "DQS_CFORM", ""), "1");
  // Reads the file back through the function that supplies the settings, to show that both sides
  // agree on keys and values.
  const TGuestSettings s = xLoadGuestSettings();
  EXPECT_TRUE(s.GoMemo);
  EXPECT_FALSE(s.DupeOn2);
  EXPECT_EQ(s.GForm, 1);
}

}  // namespace

// The customer on screen is changed (F3) while another PC deletes it,
// renumbers it, changes a field the screen shows, a check box, the price
// choice or the memo, or adds to a counter an order moves. F12: all but the
// counter are told by their captions and, refused, leave the typed name on
// screen and DQM.DBF and the memo file as the other PC left them; the
// counter alone asks nothing and stays as the other PC made it.
TEST_F(ScreenTest, ACustomerDeletedOrChangedElsewhereIsNeverWrittenUnasked) {
  // One change made by the other PC: the arguments for the peer program, with the command first
  // and customer 2 second, then the expected message and the answers. A deletion raises one
  // question, a change two, and each is refused.
  struct Case {
    const char* name;
    QStringList peer;
    const char* told;  // the start of the first text; "" when nothing is said
    std::deque<bool> answers;
  };
  const Case cases[] = {
      {"deleted", {"delete", "2"}, "다른 컴퓨터에서 삭제된 고객 2입니다.", {false}},
      {"renumbered", {"renumber", "2", "9"}, "다른 컴퓨터에서 바뀐 고객 2입니다 (고객번호).", {false, false}},
      {"name changed",
       {"set", "2", "KVM01", "딴이름"},
       "다른 컴퓨터에서 바뀐 고객 2입니다 (고객성명).",
       {false, false}},
      {"second delivery line",
       {"set", "2", "DQM10", "뒷문"},
       "다른 컴퓨터에서 바뀐 고객 2입니다 (배달장소).",
       {false, false}},
      {"card number", {"set", "2", "DQM12", "C777"}, "다른 컴퓨터에서 바뀐 고객 2입니다 (카드번호).", {false, false}},
      {"family row", {"set", "2", "DQM71", "처"}, "다른 컴퓨터에서 바뀐 고객 2입니다 (가족사항).", {false, false}},
      {"SMS consent turned off",
       {"set", "2", "KVM49", "0"},
       "다른 컴퓨터에서 바뀐 고객 2입니다 (문자발송).",
       {false, false}},
      {"DM ticked", {"set", "2", "KVM39", "2"}, "다른 컴퓨터에서 바뀐 고객 2입니다 (D.M 발송).", {false, false}},
      {"road-name form",
       {"set", "2", "KVM80", "Y"},
       "다른 컴퓨터에서 바뀐 고객 2입니다 (주소 도로명).",
       {false, false}},
      {"price choice", {"set", "2", "DQM16", "2"}, "다른 컴퓨터에서 바뀐 고객 2입니다 (회원구분).", {false, false}},
      {"memo", {"memo", "2", "다른 컴퓨터의 메모"}, "다른 컴퓨터에서 바뀐 고객 2입니다 (메모).", {false, false}},
      {"counter moved", {"add", "2", "500"}, "", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Table and index are removed so that SetUp() can build them afresh. The first call was made
    // by the test framework, and later ones would otherwise meet the records changed by the case
    // before.
    QFile::remove(xServerPath() + "/DQM.DBF");
    QFile::remove(xServerPath() + "/DQM.NSX");
    SetUp();
    TFormDQGuest f;
    f.show();
    goTo(f, 2);
    // The change starts before the other PC writes, so the screen holds the older values when F12
    // compares them.
    key(&f, Qt::Key_F3);
    edit(f, "KVM01")->setText("박민수");
    // Runs as a separate process and waits for it to end, so its change is on disk before F12 is
    // pressed. A non-zero exit code stops the test.
    ASSERT_EQ(QProcess::execute(CUSTOMERS_PEER, c.peer), 0);
    // Taken after the peer's change: a refused save must leave exactly these bytes, not those of
    // the fixture.
    const QByteArray before = ftest::readFile(xServerPath() + "/DQM.DBF");
    const QString memo = xCustomerMemoPath(QStringLiteral("2"));
    // A customer without a memo has no file, so a missing file counts as empty both before and
    // after the save.
    const QByteArray memoBefore = QFile::exists(memo) ? ftest::readFile(memo) : QByteArray();
    // Drops earlier texts so that first() below is the first thing F12 says.
    messages.texts.clear();
    messages.answers = c.answers;
    key(edit(f, "KVM01"), Qt::Key_F12);
    if (*c.told) {
      ASSERT_FALSE(messages.texts.isEmpty());
      EXPECT_TRUE(messages.texts.first().startsWith(QString::fromUtf8(c.told))) << messages.texts.first().toStdString();
      EXPECT_EQ(f.GroupBoxBasic->title(), "수정");
      EXPECT_EQ(edit(f, "KVM01")->text(), "박민수");
      EXPECT_EQ(ftest::readFile(xServerPath() + "/DQM.DBF"), before);
      EXPECT_EQ(QFile::exists(memo) ? ftest::readFile(memo) : QByteArray(), memoBefore);
      if (c.peer.first() == "delete") {
        // The entry dropped, the screen shows a customer that is there, and
        // its place agrees with the count.
        messages.answers = {true};
        key(edit(f, "KVM01"), Qt::Key_Escape);
        // Customers 1 and 3 are left, and the screen moves from the deleted customer 2 to customer
        // 3, the second of two.
        EXPECT_EQ(f.LabelPosition->text(), "2 / 2");
        EXPECT_EQ(edit(f, "KVM01")->text(), "최은희");
      }
    } else {
      EXPECT_TRUE(messages.texts.isEmpty()) << messages.texts.join('|').toStdString();
      EXPECT_EQ(f.GroupBoxBasic->title(), "조회");
      EXPECT_EQ(xTrim(f.guests().fieldText("KVM01")), "박민수");
      // 3,000 from the fixture plus the 500 added by the other PC. Writing back the value read at
      // F3 would lose the addition.
      EXPECT_EQ(f.guests().table().number("DQM03"), 3500);
    }
    f.close();
    // SetUp() does not touch memo files, so the one written for customer 2 is removed before the
    // next case.
    QFile::remove(memo);
  }
}
