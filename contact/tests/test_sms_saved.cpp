// Saved messages in KVSMS.DBF: the list window, the entry dialog and the
// gateway windows' "문장저장하기".
#include <gtest/gtest.h>

#include <QFile>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <deque>

#include "foundation/tests/FoundationTestSupport.h"
#include "SmsMemo.h"
#include "SavedTextKind.h"
#include "SmsSavedMessages.h"
#include "settings/xSettings.h"
#include "platform/xbase/Table.h"
#include "tables/uLibKV.h"
#include "tables/xTableModel.h"
#include "uKVSmsMessage.h"
#include "uKVSmsMsgGet.h"
#include "widgets/xEdit.h"
#include "text/xText.h"
#include "testsupport/RowElsewhere.h"
#include "testsupport/TestPaths.h"
#include "SavedTextEntry.h"
#include "SavedTextList.h"

namespace {

// Drives saved message texts through the windows with synthetic key presses, then reads the table
// back through a separate handle, so the checks cover what was stored and not just what is
// displayed. SetUp creates an empty KVSMS.DBF for each test, addRows fills it through the gateway
// save, and rows() returns it in index order. A dialog opened by a key is modal, so its
// ModalPoller has to be set up before that key press; questions are answered by a
// RecordingMessages object. The tests with another PC change the table while a question or the
// entry dialog is open.
class SmsSavedTest : public ::testing::Test {
 protected:
  void SetUp() override {
    xDataSet ds;
    ASSERT_TRUE(xCreateTable(ds, xServerPath() + "/KVSMS.DBF", "KVSMS"));
  }
  // (group, summary, memo) of every row in index order.
  std::vector<std::array<QString, 3>> rows() {
    // Opens its own handle on each call, so the result does not depend on what a window under test
    // has buffered or selected.
    xDataSet ds;
    OpenKVSMS(xServerPath(), ds, false);
    std::vector<std::array<QString, 3>> out;
    for (ds.table().goTop(); !ds.table().eof(); ds.table().skip(1))
      out.push_back({ds.fieldText("SMSGRP"), ds.fieldText("SMSMSG"), xSmsMemoOf(ds)});
    return out;
  }
  // Row i holds "text i\nline" with a blank group, which gives the summary "text i,line". A failed
  // ASSERT leaves only this helper, and the calling test goes on with fewer rows.
  void addRows(int n) {
    QString refusal;
    for (int i = 1; i <= n; ++i) ASSERT_TRUE(xSmsSaveMessage(QString("text %1\nline").arg(i), xServerPath(), refusal));
  }
};

}  // namespace

// Follows one text through its three forms: the summary column, the memo with CRLF line ends, and
// the chosen text, which has plain line feeds again.
TEST_F(SmsSavedTest, SummaryAndTextAsTypedThroughTheEntryDialog) {
  TFormKVSMSMessage list;
  list.show();
  // The key press that opens the dialog does not return until the dialog has closed, so the lambda
  // does its work from inside the dialog's event loop. The check of entry.seen afterwards proves
  // that it ran at all.
  ftest::ModalPoller<TFormKVSMSMsgGet> entry([](TFormKVSMSMsgGet& d) {
    EXPECT_EQ(d.Mode, "ADD");
    d.xEditGroup->setText(QStringLiteral("인사"));
    d.MemoMessage->setText(QStringLiteral("  첫줄\n\n둘째 줄 \n셋째"));
    QTest::keyClick(&d, Qt::Key_F12);
  });
  QTest::keyClick(&list, Qt::Key_F2);
  EXPECT_EQ(entry.seen, 1);
  const auto r = rows();
  ASSERT_EQ(r.size(), 1u);
  EXPECT_EQ(r[0][0], QStringLiteral("인사"));
  // Four lines go in: the empty one is dropped, the others lose their outer spaces, and commas
  // join what is left. The memo below keeps the spaces and the empty line.
  EXPECT_EQ(r[0][1], QStringLiteral("첫줄,둘째 줄,셋째"));
  EXPECT_EQ(r[0][2], QStringLiteral("  첫줄\r\n\r\n둘째 줄 \r\n셋째"));
  EXPECT_EQ(list.StaticTextRec->text(), "1 / 1");
  // F12 picks it, with the lines as typed.
  QTest::keyClick(&list, Qt::Key_F12);
  EXPECT_EQ(list.result(), QDialog::Accepted);
  EXPECT_EQ(list.ChosenText, QStringLiteral("  첫줄\n\n둘째 줄 \n셋째"));
}

// F3 must rewrite the current record: a row count of one shows that nothing was appended. Esc
// afterwards keeps the stored change but leaves no chosen text for the caller.
TEST_F(SmsSavedTest, ChangeKeepsTheRowAndEscChoosesNothing) {
  addRows(1);
  TFormKVSMSMessage list;
  list.show();
  ftest::ModalPoller<TFormKVSMSMsgGet> entry([](TFormKVSMSMsgGet& d) {
    // The memo is stored with CRLF and has to arrive in the editor with a plain line feed.
    EXPECT_EQ(d.MemoMessage->text(), "text 1\nline");
    d.MemoMessage->setText("changed");
    d.ButtonSave->click();
  });
  QTest::keyClick(&list, Qt::Key_F3);
  ASSERT_EQ(rows().size(), 1u);
  EXPECT_EQ(rows()[0][2], "changed");
  EXPECT_EQ(list.Previews[0]->toPlainText(), "changed");
  QTest::keyClick(&list, Qt::Key_Escape);
  EXPECT_EQ(list.result(), QDialog::Rejected);
  EXPECT_TRUE(list.ChosenText.isEmpty());
}

// With eight records, row index 1 fills the six previews with texts 2 to 7. Row index 6 leaves
// only texts 7 and 8, and the other four previews must be emptied rather than keep their earlier
// text.
TEST_F(SmsSavedTest, PreviewsShowTheCurrentRecordAndTheNextFive) {
  addRows(8);
  TFormKVSMSMessage list;
  list.show();
  list.Grid->setCurrentIndex(list.Model->index(1, 0));
  QStringList shown;
  for (auto* p : list.Previews) shown << p->toPlainText();
  EXPECT_EQ(shown, QStringList({"text 2\nline", "text 3\nline", "text 4\nline", "text 5\nline", "text 6\nline",
                                "text 7\nline"}));
  EXPECT_EQ(list.StaticTextRec->text(), "2 / 8");
  list.Grid->setCurrentIndex(list.Model->index(6, 0));
  shown.clear();
  for (auto* p : list.Previews) shown << p->toPlainText();
  EXPECT_EQ(shown, QStringList({"text 7\nline", "text 8\nline", "", "", "", ""}));
  // A double click chooses.
  emit list.Grid->doubleClicked(list.Model->index(6, 1));
  EXPECT_EQ(list.ChosenText, "text 7\nline");
}

TEST_F(SmsSavedTest, DeleteAsksAndEmptyTableRefuses) {
  // The argument is the answer given to yes/no questions, here no; it is switched to yes further
  // down.
  ftest::RecordingMessages messages(false);
  {
    // The window on the empty table is gone before rows are added, so the second window starts
    // with both records.
    TFormKVSMSMessage list;
    list.show();
    QTest::keyClick(&list, Qt::Key_F4);
    EXPECT_EQ(messages.messages,
              QStringList({QStringLiteral("삭제할 자료가 없습니다.\r\r확인 후 다시 작업바랍니다.")}));
  }
  addRows(2);
  TFormKVSMSMessage list;
  list.show();
  QTest::keyClick(&list, Qt::Key_F4);  // answered no
  EXPECT_EQ(rows().size(), 2u);
  ASSERT_EQ(messages.questions.size(), 1);
  // The group is blank because addRows sets none, and the text is quoted in its summary form, with
  // a comma for the line break.
  EXPECT_EQ(messages.questions[0],
            QStringLiteral("메시지 그룹 : \r\r메시지 내용 : text 1,line\r\r\r 확실히 삭제하겠습니까 ?"));
  messages.answer = true;
  QTest::keyClick(&list, Qt::Key_F4);
  ASSERT_EQ(rows().size(), 1u);
  EXPECT_EQ(rows()[0][1], "text 2,line");
  // The counter goes by records and not by live rows: the first record is only marked as deleted,
  // so the remaining one is shown as 2 of 2 although rows() finds a single row.
  EXPECT_EQ(list.StaticTextRec->text(), "2 / 2");
}

// Another PC deletes or changes the saved text while this PC's deletion
// question (F4) is open: nothing is deleted, and the message says why.
TEST_F(SmsSavedTest, ADeletionOfATextAnotherPcChangedMeanwhileIsRefused) {
  struct OtherPc : ftest::RecordingMessages {
    // Called before the base class records the question and returns its answer, so the change
    // lands after the window has read the row and before it acts on the reply.
    std::function<void()> act;  // runs while the question is open
    bool messageYN(const QString& text) override {
      if (act) act();
      return RecordingMessages::messageYN(text);
    }
  };
  // Alters the first row under a lock and through its own handle, so the list window gets no
  // direct notice of the change.
  const auto otherPc = [](bool remove) {
    xDataSet ds;  // the other PC's handle
    OpenKVSMS(xServerPath(), ds, false);
    xbase::Table& t = ds.table();
    t.goTop();
    xLockedWrite(t, [&] {
      if (remove)
        t.deleteRecord();
      else
        xSmsWriteRecord(ds, QStringLiteral("다른PC"), QStringLiteral("다른 글"));
    });
  };
  for (const bool remove : {true, false}) {
    SCOPED_TRACE(remove ? "deleted" : "changed");
    // Each pass needs a new table, because the one before leaves a deleted or altered record. The
    // index and memo files go too, so nothing of the old table is carried over.
    for (const char* ext : {".DBF", ".NSX", ".SMT"}) QFile::remove(xServerPath() + "/KVSMS" + ext);
    {
      xDataSet ds;
      ASSERT_TRUE(xCreateTable(ds, xServerPath() + "/KVSMS.DBF", "KVSMS"));
    }
    addRows(1);
    OtherPc messages;
    TFormKVSMSMessage list;
    list.show();
    // Set only once the window is shown and the row loaded, so the change hits the question that
    // F4 raises.
    messages.act = [&] { otherPc(remove); };
    QTest::keyClick(&list, Qt::Key_F4);
    ASSERT_EQ(messages.messages.size(), 1);
    EXPECT_EQ(messages.messages[0], xSavedChangedElsewhereMessage(true));
    // The refusal must leave the other PC's work as it is: no live row after its deletion, or its
    // group and text after its change.
    const auto r = rows();
    if (remove) {
      EXPECT_TRUE(r.empty());
    } else {
      ASSERT_EQ(r.size(), 1u);
      EXPECT_EQ(r[0][0], QStringLiteral("다른PC"));
      EXPECT_EQ(r[0][2], QStringLiteral("다른 글"));
    }
  }
}

// A saved text loaded with F3 is deleted or changed by another PC (a second
// process) before F12: told in Korean, naming the text; a refusal keeps the
// typing in the dialog and leaves the table and its memo file byte for byte
// as the other PC left them; a text gone can be saved as a new one, a
// change written over or loaded again. The mail templates answer the same,
// also for a change of the text alone.
TEST_F(SmsSavedTest, AnEntryDeletedOrChangedElsewhereIsNeverWrittenUnasked) {
  // Kept: the dialog stays open with the typed text and the files are unchanged. Reloaded: it
  // stays open with the other PC's values, files again unchanged. Written: it closes and the typed
  // text is in the table.
  enum class End { Kept, Reloaded, Written };
  const struct {
    const char* name;
    bool mail;
    // Either "delete" or a field name followed by its new value.
    QStringList peer;
    // Replies in the order the questions come. For a changed text the first is about writing over
    // it and the second about loading it again, so {true} writes, {false, true} reloads and
    // {false, false} keeps. A deleted text needs one reply: save as new or not.
    std::deque<bool> answers;
    const char* asked;
    End end;
    QStringList after;  // Reloaded: group and text in the dialog; Written: group and text of the live rows
  } cases[] = {
      {"deleted, kept", false, {"delete"}, {false}, "다른 컴퓨터에서 삭제된 메시지 text 1,line입니다.", End::Kept, {}},
      {"deleted, saved as new",
       false,
       {"delete"},
       {true},
       "다른 컴퓨터에서 삭제된 메시지 text 1,line입니다.",
       End::Written,
       {"인사", "mine"}},
      {"group changed, kept",
       false,
       {"SMSGRP", "다른PC"},
       {false, false},
       "다른 컴퓨터에서 바뀐 메시지 text 1,line입니다 (메시지 그룹).",
       End::Kept,
       {}},
      {"group changed, loaded again",
       false,
       {"SMSGRP", "다른PC"},
       {false, true},
       "다른 컴퓨터에서 바뀐 메시지 text 1,line입니다 (메시지 그룹).",
       End::Reloaded,
       {"다른PC", "text 1\nline"}},
      {"group changed, written over",
       false,
       {"SMSGRP", "다른PC"},
       {true},
       "다른 컴퓨터에서 바뀐 메시지 text 1,line입니다 (메시지 그룹).",
       End::Written,
       {"인사", "mine"}},
      {"mail deleted, kept",
       true,
       {"delete"},
       {false},
       "다른 컴퓨터에서 삭제된 메일 양식 봄 행사입니다.",
       End::Kept,
       {}},
      {"mail text changed, kept",
       true,
       {"MAILMEM", "<p>other</p>"},
       {false, false},
       "다른 컴퓨터에서 바뀐 메일 양식 봄 행사입니다 (메시지 내용).",
       End::Kept,
       {}},
      {"mail text changed, written over",
       true,
       {"MAILMEM", "<p>other</p>"},
       {true},
       "다른 컴퓨터에서 바뀐 메일 양식 봄 행사입니다 (메시지 내용).",
       End::Written,
       {"행사", "mine"}},
  };
  ftest::RecordingMessages messages;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The same list and entry classes serve both tables; the kind supplies the fields and how the
    // table is opened.
    const xSavedTextKind& kind = c.mail ? xMailTextKind() : xSmsTextKind();
    const QString name = c.mail ? QStringLiteral("KVMAIL") : QStringLiteral("KVSMS");
    const QString base = xServerPath() + QLatin1Char('/') + name;
    for (const char* ext : {".DBF", ".NSX", ".SMT"}) QFile::remove(base + ext);
    {
      xDataSet ds;
      ASSERT_TRUE(xCreateTable(ds, base + ".DBF", name.toStdString()));
      kind.open(xServerPath(), ds);
      // The mail questions name this summary, "봄 행사", while the message questions name "text
      // 1,line", which comes from the text itself.
      ASSERT_TRUE(xSavedWriteRecord(ds, kind, c.mail ? QStringLiteral("행사") : QStringLiteral("인사"),
                                    QStringLiteral("봄 행사"), c.mail ? "<p>spring</p>" : "text 1\nline",
                                    xWriteTo::NewRecord));
    }
    // Table and memo bytes together, so a rewritten memo block counts as a change even when the
    // fields read the same.
    const auto files = [&] { return ftest::readFile(base + ".DBF") + ftest::readFile(base + ".SMT"); };
    TxSavedTextList list(kind);
    list.show();
    // Filled inside the poller, because the dialog can no longer be asked once F3 returns.
    QByteArray before, answered;
    bool open = false, savedAgain = false;
    QString group, text;
    ftest::ModalPoller<TxSavedTextEntry> entry([&](TxSavedTextEntry& d) {
      // Typed before the other process acts, so a reload that replaces it can be told from a
      // refusal that keeps it.
      d.MemoMessage->setText("mine");
      odtest::rowElsewhere(ORDERS_PEER, xServerPath(), name + ".DBF", 1, c.peer);
      // Taken after the other process has written, so any later difference comes from this
      // dialog's F12.
      before = files();
      messages.restart(c.answers);
      QTest::keyClick(&d, Qt::Key_F12);
      EXPECT_TRUE(messages.firstShown(QString::fromUtf8(c.asked)));
      answered = files();
      open = d.isVisible();
      group = d.xEditGroup->text();
      text = d.MemoMessage->text();
      if (open && c.end == End::Reloaded) {
        // The text loaded again is the one the next F12 writes into.
        messages.restart();
        QTest::keyClick(&d, Qt::Key_F12);
        EXPECT_TRUE(messages.firstShown(QString()));
        savedAgain = !d.isVisible();
      }
      // A dialog still open here would keep the F3 key press below from returning.
      if (d.isVisible()) d.reject();
    });
    QTest::keyClick(&list, Qt::Key_F3);
    // Fatal, because without a dialog the captured values are just their initial ones.
    ASSERT_EQ(entry.seen, 1);
    switch (c.end) {
      case End::Kept:
        EXPECT_TRUE(open);
        EXPECT_EQ(text, "mine");
        EXPECT_EQ(answered, before);
        break;
      case End::Reloaded:
        EXPECT_TRUE(open);
        EXPECT_EQ(QStringList({group, text}), c.after);
        EXPECT_EQ(answered, before);
        EXPECT_TRUE(savedAgain);
        break;
      case End::Written: {
        EXPECT_FALSE(open);
        xDataSet ds;
        kind.open(xServerPath(), ds);
        QStringList live;
        for (ds.table().goTop(); !ds.table().eof(); ds.table().skip(1))
          live << xTrim(ds.fieldText(kind.groupField)) << xSavedMemoOf(ds, kind.memoField);
        // Two entries per live row, so a write that appended a second row beside the first would
        // give four and fail.
        EXPECT_EQ(live, c.after);
        break;
      }
    }
  }
}

// Only the right to add is granted. The table is empty, so an F4 that got past the disabled button
// would show the message that there is nothing to delete; no text at all proves the key is blocked
// too.
TEST_F(SmsSavedTest, RightsEnableTheButtons) {
  ftest::signIn({.add = true, .rep = false, .del = false, .sup = false});
  TFormKVSMSMessage list;
  list.show();
  EXPECT_TRUE(list.ButtonAdd->isEnabled());
  EXPECT_FALSE(list.ButtonRep->isEnabled());
  EXPECT_FALSE(list.ButtonDel->isEnabled());
  ftest::RecordingMessages messages;
  QTest::keyClick(&list, Qt::Key_F4);
  EXPECT_TRUE(messages.texts.isEmpty());
  // The session outlives the fixture, so these narrow rights would otherwise carry over into later
  // tests.
  xClearSession();
}

// The gateway save returns false and hands the reason back in refusal, leaving it to the caller to
// show it. Spaces and line breaks alone count as blank, and an unsupported character is named in
// the reason.
TEST_F(SmsSavedTest, GatewaySaveRefusesABlankMessage) {
  ftest::RecordingMessages messages;
  QString refusal;
  EXPECT_FALSE(xSmsSaveMessage(" \n  ", xServerPath(), refusal));
  EXPECT_EQ(refusal, QStringLiteral("메시지창에 내용이 비워있으므로 저장이 안됩니다."));
  EXPECT_FALSE(xSmsSaveMessage(QStringLiteral("좋은 날 😀"), xServerPath(), refusal));
  EXPECT_EQ(refusal, QStringLiteral("저장할 수 없는 문자가 있습니다 : 😀"));
  EXPECT_TRUE(messages.texts.isEmpty()) << "the save shows nothing";
  EXPECT_TRUE(rows().empty());
  EXPECT_TRUE(xSmsSaveMessage(QStringLiteral("오늘 휴무\n내일 뵙겠습니다"), xServerPath(), refusal));
  ASSERT_EQ(rows().size(), 1u);
  EXPECT_EQ(rows()[0][0], "");
  EXPECT_EQ(rows()[0][1], QStringLiteral("오늘 휴무,내일 뵙겠습니다"));
  EXPECT_EQ(rows()[0][2], QStringLiteral("오늘 휴무\r\n내일 뵙겠습니다"));
}

TEST_F(SmsSavedTest, ANewTextCp949CannotHoldLeavesNoRecord) {
  {
    xDataSet ds;
    OpenKVSMS(xServerPath(), ds, false);
    // One pair fails on the group and the other on the text, so a bad character in either field
    // must stop the record.
    const std::pair<QString, QString> refused[] = {{QStringLiteral("😀"), QStringLiteral("글")},
                                                   {QStringLiteral("인사"), QStringLiteral("글😀")}};
    for (const auto& [group, text] : refused)
      EXPECT_FALSE(xSavedWriteRecord(ds, xSmsTextKind(), group, QString(), text, xWriteTo::NewRecord));
    EXPECT_TRUE(xSavedWriteRecord(ds, xSmsTextKind(), QStringLiteral("인사"), QString(), QStringLiteral("안녕"),
                                  xWriteTo::NewRecord));
  }  // closed: a refused text must not come back as a blank record
  const auto r = rows();
  ASSERT_EQ(r.size(), 1u);
  EXPECT_EQ(r[0][0], QStringLiteral("인사"));
  EXPECT_EQ(r[0][2], QStringLiteral("안녕"));
}

TEST_F(SmsSavedTest, BrokenTableGivesTheEngineMessageAndCloses) {
  // Replaces the valid table from SetUp, so opening it fails in the engine.
  ftest::writeFile(xServerPath() + "/KVSMS.DBF", QByteArray("not a table"));
  ftest::RecordingMessages messages;
  TFormKVSMSMessage list;
  list.show();
  // The window may close only after show() has returned, so events are processed for up to three
  // seconds.
  EXPECT_TRUE(QTest::qWaitFor([&] { return !list.isVisible(); }, 3000));
  ASSERT_EQ(messages.messages.size(), 1);
  EXPECT_TRUE(messages.messages[0].contains("KVSMS.DBF", Qt::CaseInsensitive)) << messages.messages[0].toStdString();
  QString refusal;
  EXPECT_FALSE(xSmsSaveMessage("x", xServerPath(), refusal));
  EXPECT_TRUE(refusal.contains("KVSMS.DBF", Qt::CaseInsensitive)) << refusal.toStdString();
  // Still one: the failed save reported through refusal and opened no second message.
  EXPECT_EQ(messages.messages.size(), 1);
}

TEST_F(SmsSavedTest, MessageBoxRefusesTextCp949CannotHold) {
  ftest::RecordingMessages messages;
  TxSmsMemo memo;
  memo.show();
  memo.setText(QStringLiteral("안녕"));
  // The typed character has to land behind the existing text, as the last check expects.
  memo.moveCursor(QTextCursor::End);
  // Built by hand because the character has no key code of its own; the editor gets it as the
  // event's text.
  QKeyEvent emoji(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QStringLiteral("😀"));
  QApplication::sendEvent(&memo, &emoji);
  EXPECT_EQ(memo.text(), QStringLiteral("안녕"));
  ASSERT_EQ(messages.messages.size(), 1);
  // 똠 is missing from the older KS X 1001 set but present in CP949, so this shows that the limit
  // is CP949 and not the narrower set.
  QKeyEvent ttom(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QStringLiteral("똠"));
  QApplication::sendEvent(&memo, &ttom);
  EXPECT_EQ(memo.text(), QStringLiteral("안녕똠"));
}
