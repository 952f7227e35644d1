// The memo window " 메 모 장" and the calendar-kind picker, driven by keys,
// checked by the files they leave.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTextBlock>

#include "foundation/tests/FoundationTestSupport.h"
#include "OrdersTestSupport.h"
#include "settings/xIniFile.h"
#include "settings/xSettings.h"
#include "shell/xHandOff.h"
#include "shell/xSideDialogs.h"
#include "tables/xMemoFiles.h"
#include "text/xCodePage.h"
#include "entry/uKVMemo.h"
#include "entry/uKVStatYang.h"
#include "entry/uMenuScreens.h"

namespace {

QString memoPath() { return xCustomerMemoPath(QStringLiteral("12")); }

// Tells a missing entry from a stored Y or N, since a missing one also means on.
QString syncValue() {
  bool found = false;
  const QString v = xIniFile(KVMemoRules::IniPath()).value(QStringLiteral("SET"), QStringLiteral("SYNC"), &found);
  return found ? v : QStringLiteral("<absent>");
}

QByteArray cp949(const char* utf8) { return xToCP949(QString::fromUtf8(utf8)); }

}  // namespace

// ---- rules ------------------------------------------------------------------------------

TEST(KVMemoRules, EmptyLineForNewTextGoesWhereTheRuleSays) {
  struct Case {
    QStringList in;
    bool top;
    QStringList out;
    int caret;
  };
  // An empty memo stays empty in both modes. Otherwise a blank line is added at the chosen end
  // unless one is there already, and the caret goes to it: one line without top becomes two, with
  // the caret on line index 1.
  const QList<Case> cases = {
      {{}, false, {}, 0},
      {{}, true, {}, 0},
      {{"가나"}, false, {"가나", ""}, 1},
      {{"가나", ""}, false, {"가나", ""}, 1},        // ends with a blank line: nothing added
      {{"가나", "   "}, false, {"가나", "   "}, 1},  // blank after trimming
      {{"가나", "다라"}, true, {"", "가나", "다라"}, 0},
      {{"  ", "다라"}, true, {"  ", "다라"}, 0},
  };
  for (const Case& c : cases) {
    const KVMemoRules::Prepared p = KVMemoRules::Prepare(c.in, c.top);
    EXPECT_EQ(p.lines, c.out) << c.in.join('|').toStdString() << " top " << c.top;
    EXPECT_EQ(p.caretLine, c.caret) << c.in.join('|').toStdString();
  }
}

TEST(KVMemoRules, ViewSwitch) {
  // With the switch on, the width is 723 whatever was passed in, and the given font size is not
  // used.
  const auto on = KVMemoRules::ViewOf(true, 400, 11);
  EXPECT_FALSE(on.wrap);
  EXPECT_EQ(on.width, 723);
  EXPECT_EQ(on.fontSize, 0);
  // Switched off, the given width is widened by 25, so 400 becomes 425, and the font size is
  // passed through.
  const auto off = KVMemoRules::ViewOf(false, 400, 11);
  EXPECT_TRUE(off.wrap);
  EXPECT_EQ(off.width, 425);
  EXPECT_EQ(off.fontSize, 11);
  // A width of 0 means that none was given. It stays 0 and does not become 25.
  const auto bare = KVMemoRules::ViewOf(false, 0, 0);
  EXPECT_TRUE(bare.wrap);
  EXPECT_EQ(bare.width, 0);
  EXPECT_EQ(bare.fontSize, 0);
}

// ---- window -----------------------------------------------------------------------------

TEST(KVMemo, MissingFileOpensEmptyAtTheStartAndCancelLeavesNoFile) {
  ftest::RecordingMessages messages;
  // A refused key would give an empty path, and the test would then check the wrong case.
  ASSERT_FALSE(memoPath().isEmpty());
  TFormKVMemo f;
  f.setMemoInputs(memoPath(), 0, 0, false);
  f.show();
  EXPECT_EQ(f.windowTitle(), QStringLiteral(" 메 모 장"));
  EXPECT_TRUE(f.Memo->toPlainText().isEmpty());
  EXPECT_EQ(f.Memo->textCursor().position(), 0);
  // The key goes to the text field, so this also shows that the window gets Escape while the memo
  // is being edited.
  QTest::keyClick(f.Memo, Qt::Key_Escape);
  EXPECT_EQ(f.result(), QDialog::Rejected);
  EXPECT_FALSE(QFile::exists(memoPath()));
  EXPECT_TRUE(messages.texts.isEmpty());
}

TEST(KVMemo, AppendsOneEmptyLineAndSavesTypedTextAsCp949) {
  ftest::RecordingMessages messages;
  ftest::writeFile(memoPath(), cp949("현관 비밀번호 1234\r\n"));
  TFormKVMemo f;
  f.setMemoInputs(memoPath(), 0, 0, false);
  f.show();
  // The closing line break of the file does not count as a line. The \n seen here comes from the
  // empty line added for new text.
  EXPECT_EQ(f.Memo->toPlainText(), QStringLiteral("현관 비밀번호 1234\n"));
  EXPECT_EQ(f.Memo->textCursor().blockNumber(), 1);
  EXPECT_EQ(f.Memo->textCursor().positionInBlock(), 0);
  QTest::keyClicks(f.Memo, QStringLiteral("abc"));
  QTest::keyClick(f.Memo, Qt::Key_F12);
  EXPECT_EQ(f.result(), QDialog::Accepted);
  // The typed text fills the added line, and on saving each line ends with CR LF.
  EXPECT_EQ(ftest::readFile(memoPath()), cp949("현관 비밀번호 1234\r\nabc\r\n"));
}

TEST(KVMemo, MemoEndingWithABlankLineGetsNoFurtherOne) {
  ftest::RecordingMessages messages;
  ftest::writeFile(memoPath(), cp949("첫줄\r\n\r\n"));
  TFormKVMemo f;
  f.setMemoInputs(memoPath(), 0, 0, false);
  f.show();
  // The file holds one text line and one blank line, so two blocks mean that nothing was added.
  EXPECT_EQ(f.Memo->document()->blockCount(), 2);
  EXPECT_EQ(f.Memo->textCursor().blockNumber(), 1);
}

TEST(KVMemo, TopInsertPutsAnEmptyLineFirstAndTheCaretAtTheStart) {
  ftest::RecordingMessages messages;
  ftest::writeFile(memoPath(), cp949("옛날 메모\r\n"));
  TFormKVMemo f;
  f.setMemoInputs(memoPath(), 0, 0, true);
  f.show();
  EXPECT_EQ(f.Memo->textCursor().position(), 0);
  // The caret stands on the new empty first line, so the typed text comes before the old memo
  // without joining it.
  QTest::keyClicks(f.Memo, QStringLiteral("new"));
  QTest::keyClick(&f, Qt::Key_F12);
  EXPECT_EQ(ftest::readFile(memoPath()), cp949("new\r\n옛날 메모\r\n"));
}

TEST(KVMemo, SyncAbsentMeansOnAndClosingWithTheSwitchOffWritesN) {
  ftest::RecordingMessages messages;
  EXPECT_EQ(syncValue(), QStringLiteral("<absent>"));
  {
    TFormKVMemo f;
    f.setMemoInputs(memoPath(), 500, 17, false);
    f.show();
    EXPECT_TRUE(f.CheckSync->isChecked());
    EXPECT_EQ(f.Memo->lineWrapMode(), QPlainTextEdit::NoWrap);
    // The passed width of 500 is ignored while the switch is on; switched off below, it gives 500
    // + 25 = 525.
    EXPECT_EQ(f.width(), 723);
    f.CheckSync->click();  // off
    EXPECT_EQ(f.Memo->lineWrapMode(), QPlainTextEdit::WidgetWidth);
    EXPECT_EQ(f.width(), 525);
    EXPECT_EQ(f.Memo->font().pixelSize(), 17);
    QTest::keyClick(&f, Qt::Key_Escape);
  }
  // The switch is stored on closing even though the memo itself was cancelled with Escape.
  EXPECT_EQ(syncValue(), QStringLiteral("N"));
  TFormKVMemo g;
  g.setMemoInputs(memoPath(), 0, 0, false);
  g.show();
  EXPECT_FALSE(g.CheckSync->isChecked());
  EXPECT_EQ(g.Memo->lineWrapMode(), QPlainTextEdit::WidgetWidth);
  // Starting from the stored N, one click turns the switch on again, and closing must write Y
  // instead of removing the entry.
  g.CheckSync->click();
  QTest::keyClick(&g, Qt::Key_Escape);
  EXPECT_EQ(syncValue(), QStringLiteral("Y"));
}

TEST(KVMemo, AnEmptiedMemoLeavesTheOldFile) {
  ftest::RecordingMessages messages;
  const QByteArray old = cp949("지우면 안되는 메모\r\n");
  ftest::writeFile(memoPath(), old);
  TFormKVMemo f;
  f.setMemoInputs(memoPath(), 0, 0, false);
  f.show();
  f.Memo->selectAll();
  QTest::keyClick(f.Memo, Qt::Key_Delete);
  ASSERT_TRUE(f.Memo->toPlainText().isEmpty());
  QTest::keyClick(f.Memo, Qt::Key_F12);
  // The window closes as if saved, but an empty text does not overwrite the file, so a memo cannot
  // be lost by clearing the field.
  EXPECT_EQ(f.result(), QDialog::Accepted);
  EXPECT_EQ(ftest::readFile(memoPath()), old);
}

TEST(KVMemo, TextCp949CannotHoldIsRefusedAndTheWindowStays) {
  ftest::RecordingMessages messages;
  const QByteArray old = cp949("메모\r\n");
  ftest::writeFile(memoPath(), old);
  TFormKVMemo f;
  f.setMemoInputs(memoPath(), 0, 0, false);
  f.show();
  // This character has no CP949 code. Saving must refuse the text as a whole, because a
  // replacement character would change the memo unnoticed.
  f.Memo->insertPlainText(QStringLiteral("😀"));
  QTest::keyClick(f.Memo, Qt::Key_F12);
  EXPECT_TRUE(f.isVisible());
  EXPECT_EQ(messages.messages.size(), 1);
  EXPECT_EQ(ftest::readFile(memoPath()), old);
}

TEST(KVMemo, APathRefusedAsAFileNameKeyReadsAndWritesNothing) {
  ftest::RecordingMessages messages;
  const QString root = xServerPath();
  ftest::writeFile(root + "/secret.TXT", "secret");
  // Three kinds of refused path: an empty one, the one made from a key that climbs out of the
  // folder, and one whose file name is just two dots.
  for (const QString& path : {QString(), xCustomerMemoPath(QStringLiteral("../secret")), root + "/MEMO/.."}) {
    messages.texts.clear();
    messages.messages.clear();
    TFormKVMemo f;
    f.setMemoInputs(path, 0, 0, false);
    f.show();
    EXPECT_EQ(messages.messages.size(), 1) << path.toStdString();
    EXPECT_TRUE(f.Memo->toPlainText().isEmpty());
    EXPECT_FALSE(f.ButtonSave->isEnabled());
    // Typing and F12 try to save in spite of the disabled button, and the window must stay open.
    QTest::keyClicks(f.Memo, QStringLiteral("x"));
    QTest::keyClick(&f, Qt::Key_F12);
    EXPECT_TRUE(f.isVisible());
    // F12 does not close the window here, so it is closed directly before the next path is tried.
    f.reject();
  }
  EXPECT_EQ(ftest::readFile(root + "/secret.TXT"), QByteArray("secret"));
  // The MEMO folder may be missing or empty, but it must not contain a file.
  EXPECT_FALSE(QDir(root + "/MEMO").exists() && !QDir(root + "/MEMO").isEmpty());
}

TEST(KVMemo, OtherSubsystemsOpenItByClassName) {
  ftest::RecordingMessages messages;
  // The screens are registered first, so that the call below can open the memo window without
  // naming its type.
  RegisterMenuScreens();
  ftest::whenModal<TFormKVMemo>([](TFormKVMemo* d) {
    QTest::keyClicks(d->Memo, QStringLiteral("hello"));
    QTest::keyClick(d->Memo, Qt::Key_F12);
  });
  EXPECT_TRUE(xEditMemoFile(nullptr, memoPath()));
  // There was no file before, so the added line is the only one; plain ASCII has the same bytes in
  // CP949.
  EXPECT_EQ(ftest::readFile(memoPath()), QByteArray("hello\r\n"));
}

// ---- calendar-kind picker -----------------------------------------------------------------

TEST(KVStatYang, ResultOfEachChoice) {
  ftest::RecordingMessages messages;
  RegisterMenuScreens();
  struct Case {
    int press;  // -1: nothing, else the button
    int key;
    const char* kind;
  };
  for (const Case c : {Case{-1, Qt::Key_F12, "양"}, Case{-1, Qt::Key_Return, "양"}, Case{1, Qt::Key_F12, "음"},
                       Case{2, Qt::Key_F12, "  "}}) {
    // Solar is preset, so accepting without a click gives 양. The case is captured by value because
    // the function runs later, inside xPickCalendarKind.
    ftest::whenModal<TFormKVStatYang>([c](TFormKVStatYang* d) {
      EXPECT_EQ(d->windowTitle(), QStringLiteral(" 양력/음력구분"));
      EXPECT_TRUE(d->RadioSolar->isChecked());
      if (c.press == 1) d->RadioLunar->click();
      if (c.press == 2) d->RadioUnknown->click();
      QTest::keyClick(d, static_cast<Qt::Key>(c.key));
    });
    // A start value that no choice can give shows that the picker has really written its result.
    QString kind = QStringLiteral("unchanged");
    EXPECT_TRUE(xPickCalendarKind(nullptr, kind));
    EXPECT_EQ(kind, QString::fromUtf8(c.kind));
  }
}

TEST(KVStatYang, CancelGivesNoResult) {
  ftest::RecordingMessages messages;
  RegisterMenuScreens();
  ftest::whenModal<TFormKVStatYang>([](TFormKVStatYang* d) {
    d->RadioLunar->click();
    QTest::keyClick(d, Qt::Key_Escape);
  });
  // Starts with a value other than the clicked lunar choice, so a result taken over in spite of
  // Escape would be noticed.
  QString kind = QStringLiteral("양");
  EXPECT_FALSE(xPickCalendarKind(nullptr, kind));
  EXPECT_EQ(kind, QStringLiteral("양"));
}
