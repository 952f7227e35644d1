#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QDialog>
#include <QInputMethodEvent>
#include <QMenu>
#include <QMimeData>
#include <QTimer>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

#include "tests/FoundationTestSupport.h"
#include "widgets/xEdit.h"
#include "widgets/xMessageSeam.h"

namespace {

const QString kXeditEmptyDate = QStringLiteral("    .  .  ");
const QString kEmoji = QString::fromUtf8("\xF0\x9F\x98\x80");  // U+1F600

// A form with three fields in tab order: a plain field, a date field and an
// amount field, and an OK button.
class EditForm : public ::testing::Test {
 protected:
  void SetUp() override {
    auto* layout = new QVBoxLayout(&form);
    plain = new TxEdit(&form);
    date = new TxEdit(&form);
    date->setTextFormat(QStringLiteral("9999.99.99"));
    amount = new TxEdit(&form);
    amount->setTextFormat(QStringLiteral("99,999,999"));
    button = new QPushButton(QStringLiteral("확인"), &form);
    for (QWidget* w : {static_cast<QWidget*>(plain), static_cast<QWidget*>(date), static_cast<QWidget*>(amount),
                       static_cast<QWidget*>(button)})
      layout->addWidget(w);
    form.show();
    QApplication::setActiveWindow(&form);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
  }

  void focus(TxEdit* e, Qt::FocusReason reason = Qt::TabFocusReason) {
    if (e->hasFocus()) button->setFocus(Qt::TabFocusReason);
    e->setFocus(reason);
    ASSERT_TRUE(e->hasFocus());
  }

  QWidget form;
  TxEdit* plain = nullptr;
  TxEdit* date = nullptr;
  TxEdit* amount = nullptr;
  QPushButton* button = nullptr;
  ftest::RecordingMessages messages;
};

void commitText(QWidget* w, const QString& text) {
  QInputMethodEvent ev;
  ev.setCommitString(text);
  QApplication::sendEvent(w, &ev);
}

// Key presses that type text, also beyond ASCII (as a keyboard layout
// without an input method delivers Korean letters).
void typeKeys(QWidget* w, const QString& text) {
  for (QChar c : text) QTest::sendKeyEvent(QTest::Click, w, Qt::Key_unknown, QString(c), Qt::NoModifier);
}

}  // namespace

TEST_F(EditForm, EnterAndDownMoveToTheNextControlUpToThePrevious) {
  focus(plain);
  QTest::keyClick(plain, Qt::Key_Return);
  EXPECT_TRUE(date->hasFocus());
  QTest::keyClick(date, Qt::Key_Down);
  EXPECT_TRUE(amount->hasFocus());
  QTest::keyClick(amount, Qt::Key_Up);
  EXPECT_TRUE(date->hasFocus());
  QTest::keyClick(date, Qt::Key_Up, Qt::ShiftModifier);
  EXPECT_TRUE(plain->hasFocus());
  QTest::keyClick(plain, Qt::Key_Enter, Qt::KeypadModifier);
  EXPECT_TRUE(date->hasFocus());

  // Switched off, the keys stay in the field.
  date->setKeyEnter(false);
  date->setKeyArrow(false);
  QTest::keyClick(date, Qt::Key_Return);
  QTest::keyClick(date, Qt::Key_Down);
  EXPECT_TRUE(date->hasFocus());
}

TEST_F(EditForm, EnterWithKeyEnterOffReachesTheForm) {
  plain->setKeyEnter(false);
  int returns = 0;
  QObject::connect(plain, &QLineEdit::returnPressed, [&] { ++returns; });
  focus(plain);
  QTest::keyClicks(plain, QStringLiteral("abc"));
  QTest::keyClick(plain, Qt::Key_Return);
  EXPECT_TRUE(plain->hasFocus());
  EXPECT_EQ(plain->text(), QStringLiteral("abc"));
  EXPECT_EQ(returns, 1);
}

TEST_F(EditForm, EscRestoresTheValueTheFieldHadOnEntry) {
  date->setText(QStringLiteral("2025.03.08"));
  focus(date);
  QTest::keyClick(date, Qt::Key_End);
  QTest::keyClick(date, Qt::Key_Backspace);
  QTest::keyClick(date, Qt::Key_Backspace);
  QTest::keyClicks(date, QStringLiteral("1"));
  EXPECT_EQ(date->text(), QStringLiteral("2025.03.1 "));
  EXPECT_TRUE(date->isModified());

  QTest::keyClick(date, Qt::Key_Escape);
  EXPECT_EQ(date->text(), QStringLiteral("2025.03.08"));
  EXPECT_FALSE(date->isModified());
  EXPECT_TRUE(date->hasFocus());
}

TEST(EditEsc, ClaimedOnlyWhileTheTextIsModified) {
  QDialog dialog;
  auto* layout = new QVBoxLayout(&dialog);
  auto* date = new TxEdit(&dialog);
  date->setTextFormat(QStringLiteral("9999.99.99"));
  date->setText(QStringLiteral("2025.03.08"));
  layout->addWidget(date);
  dialog.show();
  QApplication::setActiveWindow(&dialog);
  ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
  date->setFocus(Qt::MouseFocusReason);

  QTest::keyClicks(date, QStringLiteral("1"));
  QTest::keyClick(date, Qt::Key_Escape);
  EXPECT_TRUE(dialog.isVisible());  // the field took Esc
  EXPECT_EQ(date->text(), QStringLiteral("2025.03.08"));

  QTest::keyClick(date, Qt::Key_Escape);
  EXPECT_FALSE(dialog.isVisible());  // unmodified: the dialog's cancel
  EXPECT_EQ(dialog.result(), QDialog::Rejected);
}

TEST_F(EditForm, PastingAnEmojiIsRefusedWithAMessage) {
  plain->setText(QStringLiteral("가나"));
  focus(plain);
  QTest::keyClick(plain, Qt::Key_End);
  QGuiApplication::clipboard()->setText(QStringLiteral("x") + kEmoji);
  QTest::keyClick(plain, Qt::Key_V, Qt::ControlModifier);
  EXPECT_EQ(plain->text(), QStringLiteral("가나"));
  ASSERT_EQ(messages.texts.size(), 1);
  EXPECT_EQ(messages.texts.at(0), TxEdit::refusedTextMessage(kEmoji));
  EXPECT_TRUE(messages.texts.at(0).contains(kEmoji));

  // The same through Shift+Insert, in a mask field, and from the input method.
  QTest::keyClick(plain, Qt::Key_Insert, Qt::ShiftModifier);
  EXPECT_EQ(plain->text(), QStringLiteral("가나"));
  commitText(plain, kEmoji);
  EXPECT_EQ(plain->text(), QStringLiteral("가나"));
  date->setText(QStringLiteral("2025.03.08"));
  focus(date);
  QTest::keyClick(date, Qt::Key_V, Qt::ControlModifier);
  EXPECT_EQ(date->text(), QStringLiteral("2025.03.08"));
  EXPECT_EQ(messages.texts.size(), 4);

  // Text CP949 holds goes in; a pasted line stops at its line break.
  QGuiApplication::clipboard()->setText(QStringLiteral("똠햏\r\nnext"));
  focus(plain);
  QTest::keyClick(plain, Qt::Key_End);
  QTest::keyClick(plain, Qt::Key_V, Qt::ControlModifier);
  EXPECT_EQ(plain->text(), QStringLiteral("가나똠햏"));
  EXPECT_EQ(messages.texts.size(), 4);
}

TEST_F(EditForm, AmountIsFormattedOnLeavingAndEmptiedToBlanks) {
  struct Case {
    const char* typed;
    const char* shown;
  } cases[] = {
      {"1234567", " 1,234,567"},
      {"-500", "      -500"},
      {"", "          "},
  };
  for (const Case& c : cases) {
    focus(amount);
    QTest::keyClick(amount, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(amount, Qt::Key_Delete);
    QTest::keyClicks(amount, QString::fromUtf8(c.typed));
    EXPECT_EQ(amount->text(), QString::fromUtf8(c.typed));  // typed freely while focused
    QTest::keyClick(amount, Qt::Key_Tab);
    EXPECT_FALSE(amount->hasFocus());
    EXPECT_EQ(amount->text(), QString::fromUtf8(c.shown)) << c.typed;
    EXPECT_EQ(amount->displayText(), QString::fromUtf8(c.shown)) << c.typed;
  }
  amount->setText(QStringLiteral("1234567"));
  EXPECT_EQ(amount->text(), QStringLiteral(" 1,234,567"));
  EXPECT_EQ(amount->alignment() & Qt::AlignHorizontal_Mask, Qt::AlignRight);
}

// A value padded to the field's width by the program (a number set
// right-aligned, an amount formatted on leaving) takes typed digits on any
// later visit, by keys or by the mouse: its leading blanks make the room.
TEST_F(EditForm, APaddedNumberTakesDigitsTypedOnALaterVisit) {
  enum Visit { TabThenEnd, TabThenHome, MouseAtTheEnd };
  const struct {
    const char* field;
    const char* value;
    Visit visit;
    const char* typed;
    const char* whileFocused;
    const char* afterLeaving;
  } cases[] = {
      {"plain", "         3", TabThenEnd, "4", "        34", "        34"},
      {"plain", "         3", MouseAtTheEnd, "45", "       345", "       345"},
      {"plain", "         3", TabThenHome, "4", "        43", "        43"},
      {"plain", "1234567890", TabThenEnd, "1", "1234567890", "1234567890"},  // full: nothing more
      {"amount", "123456", TabThenEnd, "7", "  123,4567", " 1,234,567"},
      {"amount", "", MouseAtTheEnd, "5", "         5", "         5"},
      {"amount", "12345678", TabThenEnd, "9", "12,345,678", "12,345,678"},  // full: nothing more
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.field) + " '" + c.value + "' typed " + c.typed);
    TxEdit* e = QByteArray(c.field) == "plain" ? plain : amount;
    e->setMaxLength(10);
    e->setText(QString::fromLatin1(c.value));
    if (QByteArray(c.field) == "plain") e->setText(e->text().rightJustified(10, QLatin1Char(' ')));
    button->setFocus(Qt::TabFocusReason);
    if (c.visit == MouseAtTheEnd) {
      QTest::mouseClick(e, Qt::LeftButton, Qt::NoModifier, QPoint(e->width() - 4, e->height() / 2));
      ASSERT_TRUE(e->hasFocus());
    } else {
      focus(e);
      QTest::keyClick(e, c.visit == TabThenEnd ? Qt::Key_End : Qt::Key_Home);
    }
    QTest::keyClicks(e, QString::fromLatin1(c.typed));
    EXPECT_EQ(e->text(), QString::fromLatin1(c.whileFocused));
    QTest::keyClick(e, Qt::Key_Tab);
    EXPECT_FALSE(e->hasFocus());
    EXPECT_EQ(e->text(), QString::fromLatin1(c.afterLeaving));
    e->setMaxLength(0);
  }
}

TEST_F(EditForm, DateFieldTypingAndEmptyDate) {
  date->setText(QString());
  EXPECT_EQ(date->text(), kXeditEmptyDate);
  date->setText(QStringLiteral("2025.03.08"));
  EXPECT_EQ(date->text(), QStringLiteral("2025.03.08"));

  // Tab selects the whole field; typing blanks it and fills it anew.
  date->setText(QString());
  focus(date);
  QTest::keyClicks(date, QStringLiteral("20240305"));
  EXPECT_EQ(date->text(), QStringLiteral("2024.03.05"));
  EXPECT_EQ(date->displayText(), QStringLiteral("2024.03.05"));

  // A letter is refused with a beep and changes nothing; no message.
  QTest::keyClick(date, Qt::Key_Home);
  QTest::keyClicks(date, QStringLiteral("x"));
  EXPECT_EQ(date->text(), QStringLiteral("2024.03.05"));
  EXPECT_TRUE(messages.texts.isEmpty());

  // Delete blanks in place; paste fills from the caret.
  QTest::keyClick(date, Qt::Key_Delete);
  EXPECT_EQ(date->text(), QStringLiteral(" 024.03.05"));
  QGuiApplication::clipboard()->setText(QStringLiteral("1999-12-31"));
  QTest::keyClick(date, Qt::Key_V, Qt::ControlModifier);
  EXPECT_EQ(date->text(), QStringLiteral("1999.12.31"));

  // Copy gives the shown characters of the selection.
  QTest::keyClick(date, Qt::Key_Home);
  for (int i = 0; i < 4; ++i) QTest::keyClick(date, Qt::Key_Right, Qt::ShiftModifier);
  QTest::keyClick(date, Qt::Key_C, Qt::ControlModifier);
  EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("1999."));  // the caret skips the literal
}

TEST_F(EditForm, MaxLengthOfAMaskFieldStaysTheMaskLength) {
  EXPECT_EQ(date->maxLength(), 10);
  date->setMaxLength(5);
  EXPECT_EQ(date->maxLength(), 10);
  date->setTextFormat(QStringLiteral("9999.99"));
  EXPECT_EQ(date->maxLength(), 7);
  date->setTextFormat(QString());
  EXPECT_EQ(date->maxLength(), 0);
  date->setMaxLength(5);
  EXPECT_EQ(date->maxLength(), 5);
}

TEST_F(EditForm, KoreanSyllablesTakeTwoBytesAndAreNeverSplit) {
  // A plain field limited to 5 bytes.
  plain->setMaxLength(5);
  focus(plain);
  typeKeys(plain, QStringLiteral("a가나다"));
  EXPECT_EQ(plain->text(), QStringLiteral("a가나"));
  commitText(plain, QStringLiteral("라"));
  EXPECT_EQ(plain->text(), QStringLiteral("a가나"));
  // A paste is cut to what fits, never inside a syllable.
  plain->clear();
  QGuiApplication::clipboard()->setText(QStringLiteral("ab가나"));
  QTest::keyClick(plain, Qt::Key_V, Qt::ControlModifier);
  EXPECT_EQ(plain->text(), QStringLiteral("ab가"));

  // A mask of five character positions.
  date->setTextFormat(QStringLiteral("ccccc"));
  date->setText(QString());
  focus(date, Qt::MouseFocusReason);
  QTest::keyClicks(date, QStringLiteral("a"));
  commitText(date, QStringLiteral("가나다"));
  EXPECT_EQ(date->text(), QStringLiteral("a가나"));
  EXPECT_EQ(date->displayText(), QStringLiteral("a가나"));
}

TEST_F(EditForm, YellowWhileFocusedSelectedOrNot) {
  const QColor white(Qt::white), yellow(Qt::yellow);
  EXPECT_EQ(date->color(), white);
  EXPECT_EQ(plain->color(), yellow);  // the form's first field has the focus

  // Entering an empty field: yellow; leaving: white.
  focus(plain);
  EXPECT_EQ(plain->color(), yellow);
  EXPECT_EQ(plain->palette().color(QPalette::Base), yellow);
  QTest::keyClick(plain, Qt::Key_Tab);
  EXPECT_EQ(plain->color(), white);

  // Tabbing into a field whose text gets fully selected makes it yellow
  // too: the cursor is there although the whole amount is marked ...
  amount->setText(QStringLiteral("1000"));
  focus(amount);
  EXPECT_TRUE(amount->hasSelectedText());
  EXPECT_EQ(amount->color(), yellow);
  QTest::keyClick(amount, Qt::Key_Tab);
  EXPECT_EQ(amount->color(), white);

  // ... and so does clicking into it.
  QTest::mouseClick(amount, Qt::LeftButton, {}, amount->rect().center());
  ASSERT_TRUE(amount->hasFocus());
  EXPECT_EQ(amount->color(), yellow);
  button->setFocus(Qt::TabFocusReason);
  EXPECT_EQ(amount->color(), white);

  // A field that holds only the blank a table field left in it counts as
  // empty: its selected blank marks nothing, so it turns yellow too.
  amount->setText(QString());
  plain->setText(QStringLiteral(" "));
  focus(plain);
  EXPECT_TRUE(plain->hasSelectedText());
  EXPECT_EQ(plain->color(), yellow);
  QTest::keyClick(plain, Qt::Key_Tab);
  EXPECT_EQ(plain->color(), white);

  // A field of another colour keeps it.
  plain->setColor(QColor(0xC0, 0xC0, 0xC0));
  plain->clear();
  focus(plain);
  EXPECT_EQ(plain->color(), QColor(0xC0, 0xC0, 0xC0));
}

TEST_F(EditForm, InvalidMaskValueKeepsTheFocusAndShowsTheMessage) {
  date->setTextFormat(QStringLiteral("0000"));
  date->setText(QStringLiteral("1234"));
  focus(date, Qt::MouseFocusReason);
  QTest::keyClick(date, Qt::Key_End);
  QTest::keyClick(date, Qt::Key_Backspace);
  QTest::keyClick(date, Qt::Key_Tab);
  QCoreApplication::processEvents();
  ASSERT_EQ(messages.texts.size(), 1);
  EXPECT_EQ(messages.texts.at(0), QStringLiteral("Invalid input value.  Use escape key to abandon changes"));
  EXPECT_TRUE(date->hasFocus());
  EXPECT_EQ(date->cursorPosition(), 3);

  // The value saved on the first entry survives the way back; Esc restores it.
  QTest::keyClick(date, Qt::Key_Escape);
  EXPECT_EQ(date->text(), QStringLiteral("1234"));
  QTest::keyClick(date, Qt::Key_Tab);
  QCoreApplication::processEvents();
  EXPECT_FALSE(date->hasFocus());
  EXPECT_EQ(messages.texts.size(), 1);

  // With KeyEnter off, Enter validates at once.
  date->setKeyEnter(false);
  focus(date, Qt::MouseFocusReason);
  QTest::keyClick(date, Qt::Key_Home);
  QTest::keyClick(date, Qt::Key_Delete);
  QTest::keyClick(date, Qt::Key_Return);
  EXPECT_EQ(messages.texts.size(), 2);
  EXPECT_EQ(date->cursorPosition(), 0);
}

TEST_F(EditForm, CaseAndInputMethodHints) {
  plain->setCharCase(TxEdit::CharCase::Upper);
  focus(plain);
  typeKeys(plain, QStringLiteral("ab1가"));
  EXPECT_EQ(plain->text(), QStringLiteral("AB1가"));

  EXPECT_EQ(plain->imeMode(), TxEdit::ImeMode::Hangul);
  EXPECT_EQ(plain->inputMethodQuery(Qt::ImPreferredLanguage).toString(), QStringLiteral("ko_KR"));
  plain->setImeMode(TxEdit::ImeMode::Alpha);
  EXPECT_TRUE(plain->inputMethodHints() & Qt::ImhPreferLatin);
  EXPECT_EQ(plain->inputMethodQuery(Qt::ImPreferredLanguage).toString(), QStringLiteral("en_US"));
  EXPECT_TRUE(date->inputMethodHints() & Qt::ImhDigitsOnly);
  EXPECT_TRUE(amount->inputMethodHints() & Qt::ImhFormattedNumbersOnly);
}

TEST_F(EditForm, MaskFieldFollowsQLineEditSetText) {
  // Generic code holding a QLineEdit* still gets a fitted mask value.
  static_cast<QLineEdit*>(date)->setText(QStringLiteral("20250308"));
  EXPECT_EQ(date->text(), QStringLiteral("2025.03.08"));
  EXPECT_EQ(date->displayText(), QStringLiteral("2025.03.08"));
  // Calls and properties by name reach the field's own rules.
  QMetaObject::invokeMethod(amount, "setText", Q_ARG(QString, QStringLiteral("1234567")));
  EXPECT_EQ(amount->text(), QStringLiteral(" 1,234,567"));
  date->setProperty("text", QString());
  EXPECT_EQ(date->property("text").toString(), kXeditEmptyDate);
  date->setProperty("maxLength", 3);
  EXPECT_EQ(date->property("maxLength").toInt(), 10);
}

TEST_F(EditForm, TextFormatRefitsTheCurrentText) {
  plain->setText(QStringLiteral("1234567"));
  plain->setTextFormat(QStringLiteral("999,999,999"));
  EXPECT_EQ(plain->text(), QStringLiteral("  1,234,567"));
  date->setTextFormat(QStringLiteral("9999.99.99;0;_"));
  date->setText(QStringLiteral("20250308"));
  EXPECT_EQ(date->text(), QStringLiteral("20250308"));
  EXPECT_EQ(date->displayText(), QStringLiteral("2025.03.08"));
  date->setText(QString());
  EXPECT_EQ(date->displayText(), QStringLiteral("____.__.__"));
  EXPECT_EQ(date->text(), QStringLiteral("        "));
}

TEST_F(EditForm, ContextMenuAndDropsFollowTheSameChecks) {
  plain->setText(QStringLiteral("abc"));
  focus(plain);
  QGuiApplication::clipboard()->setText(kEmoji);
  // Choose "붙여넣기" in the field's own context menu as soon as it is open.
  QStringList captions;
  QTimer::singleShot(0, [&] {
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    ASSERT_NE(menu, nullptr);
    for (QAction* a : menu->actions())
      if (!a->isSeparator()) captions.append(a->text());
    for (QAction* a : menu->actions())
      if (a->text() == QStringLiteral("붙여넣기(&P)")) {
        menu->close();
        a->trigger();
      }
  });
  QContextMenuEvent menuEvent(QContextMenuEvent::Mouse, plain->rect().center(),
                              plain->mapToGlobal(plain->rect().center()));
  QApplication::sendEvent(plain, &menuEvent);
  EXPECT_EQ(captions,
            (QStringList{QStringLiteral("실행 취소(&U)"), QStringLiteral("잘라내기(&T)"), QStringLiteral("복사(&C)"),
                         QStringLiteral("붙여넣기(&P)"), QStringLiteral("삭제(&D)"), QStringLiteral("모두 선택(&A)")}));
  EXPECT_EQ(plain->text(), QStringLiteral("abc"));
  ASSERT_EQ(messages.texts.size(), 1);

  // A dropped text CP949 cannot hold is refused the same way.
  QMimeData mime;
  mime.setText(QStringLiteral("x") + kEmoji);
  QDropEvent drop(QPointF(plain->rect().center()), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
  // (straight to the field: without a drag in progress the application
  // would not deliver a drop)
  static_cast<QObject*>(plain)->event(&drop);
  EXPECT_FALSE(drop.isAccepted());
  EXPECT_EQ(plain->text(), QStringLiteral("abc"));
  EXPECT_EQ(messages.texts.size(), 2);
  EXPECT_FALSE(date->acceptDrops());
}

// A password field shows the character it was given for every typed one,
// whatever the desktop's style would draw; a null character shows the text.
TEST(EditPassword, ShowsTheGivenCharacter) {
  TxEdit edit;
  edit.setPasswordChar(QLatin1Char('*'));
  QTest::keyClicks(&edit, QStringLiteral("s3cret"));
  EXPECT_EQ(edit.text(), QStringLiteral("s3cret"));
  EXPECT_EQ(edit.displayText(), QStringLiteral("******"));
  edit.setPasswordChar(QLatin1Char('#'));
  EXPECT_EQ(edit.displayText(), QStringLiteral("######"));
  edit.setPasswordChar(QChar());
  EXPECT_EQ(edit.displayText(), QStringLiteral("s3cret"));
}
