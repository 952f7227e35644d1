// The dialogs around the book screens: find, the master editor and the
// bank period list's scope dialog.
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <deque>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include "BookTestSupport.h"
#include "books/uBookMain.h"
#include "books/xKVScope91.h"
#include "lists/xKVList.h"
#include "lists/xTable.h"
#include "tables/xFirstStart.h"
#include "text/xClock.h"
#include "widgets/xEdit.h"

namespace {

// The clock stands at 2024.03.05, so the dates a dialog fills in by itself can be compared with
// fixed texts. `msgs` takes the place of the message boxes: it records what was said or asked and
// answers questions from a queue.
class BookDialogs : public ::testing::Test {
 protected:
  xFixedClock clock{QDateTime(QDate(2024, 3, 5), QTime(10, 0))};
  ftest::RecordingMessages msgs;
};

TEST_F(BookDialogs, FindLooksAtTheStoredTextsOfItsBook) {
  btest::addRows(TBookKind::Bank,
                 {btest::bank("2024.03.01", "이자", "국민은행", 1, 0), btest::bank("2024.03.02", "", "", 1, 0),
                  btest::bank("2024.03.03", "수수료", "국민은행", 1, 0)});
  btest::addRows(TBookKind::Lent, {{{"KVB01", "2024.03.01"}, {"KVB02", "2024.02"}, {"KVB03", "주택"}}});
  struct Case {
    TBookKind kind;
    QString text;
    bool partial;
    QStringList dates;  // the rows found one after the other
    QString result;     // the result line of the first
  };
  // Without the partial box the typed text must equal the row's joined texts: "2024.03.02" finds
  // the row whose other texts are blank, while "2024.03.01" finds nothing, since more text follows
  // the date there. For loans the joined text is KVB01 and KVB03, so "2024.03.01주택" matches and
  // the "2024.02" in KVB02 is not found.
  const Case cases[] = {
      {TBookKind::Bank, "국민", true, {"2024.03.01", "2024.03.03"}, "2024.03.01, 이자, 국민은행"},
      {TBookKind::Bank, "2024.03.02", false, {"2024.03.02"}, "2024.03.02, , "},
      {TBookKind::Bank, "2024.03.01", false, {}, ""},
      {TBookKind::Bank, "이자  ", true, {"2024.03.01"}, "2024.03.01, 이자, 국민은행"},
      {TBookKind::Lent, "2024.03.01주택", false, {"2024.03.01"}, "2024.03.01, 주택"},
      {TBookKind::Lent, "2024.02", true, {}, ""},
  };
  for (const Case& c : cases) {
    xDataSet ds;
    xOpenBook(c.kind, xServerPath(), ds, false);
    TFormMoneyFound f(c.kind);
    f.Table = &ds;
    f.EditFind->setText(c.text);
    f.CheckPartial->setChecked(c.partial);
    // Each call moves on to the next match, and the one that finds no more ends the loop with the
    // not-found message checked below.
    QStringList found;
    while (f.FindNext()) found << ds.fieldText("KVB01");
    EXPECT_EQ(found, c.dates) << c.text.toStdString();
    if (!c.dates.isEmpty()) {
      // The loop has run past the last match. With this choice the search begins again at the top,
      // so the result line is that of the first row found.
      f.ComboScope->setCurrentIndex(1);
      f.FindNext();
      EXPECT_EQ(f.LabelResult->text(), c.result) << c.text.toStdString();
    }
    EXPECT_EQ(msgs.messages.last(), xNotFoundMessage());
  }
}

TEST_F(BookDialogs, MasterEditorSavesAsTypedAndDeletesAfterTheQuestion) {
  // A book row that names the card, to show at the end that deleting the master leaves it alone.
  btest::addRows(TBookKind::Card, {{{"KVB01", "2024.03.01"}, {"KVB03", "삼성"}}});
  TFormCardData d;
  d.show();
  QApplication::processEvents();
  QTest::keyClick(&d, Qt::Key_F2);
  EXPECT_EQ(d.Mode(), "신규입력");
  d.Boxes["KVD01"]->setText("삼성");
  d.Boxes["KVD02"]->setText("1234-5678");
  d.Boxes["KVD06"]->setText("2024.01.01");
  QTest::keyClick(&d, Qt::Key_F12);
  EXPECT_EQ(d.Mode(), "자료조회");
  // Opens the master anew for each look, so the checks see the stored table and not the editor's
  // boxes.
  auto masters = [](const char* field) {
    xDataSet m;
    xOpenBookMaster(TBookKind::Card, xServerPath(), m, false);
    return ftest::columnOf(m, field);
  };
  EXPECT_EQ(masters("KVD02"), QStringList{"1234-5678"});
  EXPECT_EQ(d.Boxes["KVD01"]->text(), "삼성");

  // The queue holds a single "no". Once it is used up a question counts as agreed, which is why
  // the second F4 deletes.
  msgs.answers = {false};
  QTest::keyClick(&d, Qt::Key_F4);
  ASSERT_EQ(msgs.questions.size(), 1);
  // Both texts are padded by CP949 bytes: "삼성" takes 4, so ten blanks follow it.
  EXPECT_EQ(msgs.questions[0],
            xCP949PadRight("삼성", 14) + " " + xCP949PadRight("1234-5678", 20) + "\r\r 확실히 삭제하겠습니까 ?");
  EXPECT_EQ(masters("KVD01").size(), 1) << "no: nothing happens";
  QTest::keyClick(&d, Qt::Key_F4);
  EXPECT_TRUE(masters("KVD01").isEmpty());
  QTest::keyClick(&d, Qt::Key_F4);
  EXPECT_EQ(msgs.messages.last(), "삭제할 자료가 없습니다.\r\r확인 후 다시 작업바랍니다.");
  xDataSet book;
  xOpenBook(TBookKind::Card, xServerPath(), book, false);
  EXPECT_EQ(ftest::columnOf(book, "KVB03"), QStringList{"삼성"}) << "the book rows that name it stay";
}

TEST_F(BookDialogs, ScopeDialogMovesOnEnterAndPicksADescription) {
  xFirstStartOptions o;
  o.templatesFolder = QString::fromStdString(odtest::home()) + "/no-templates";
  xLayOutDataRoot(xServerPath(), o);  // the pick lists' table
  {
    // The day, the month and the first day of the month all come from the fixed clock.
    TFormKVScope91 d;
    d.show();
    QApplication::processEvents();
    EXPECT_EQ(d.EditDay->text(), "2024.03.05");
    EXPECT_EQ(d.EditMonth->text(), "2024.03");
    EXPECT_EQ(d.EditFirst->text(), "2024.03.01");
    d.EditDay->setFocus();
    QTest::keyClick(d.EditDay, Qt::Key_Return);
    EXPECT_TRUE(d.EditDescription->hasFocus()) << "Enter in the day field";
    // Set up before Enter is pressed, because the pick list opens as a modal dialog. It starts
    // without the wanted text, so the poller adds a row, fills it, and goes to the top so that
    // this row is current when Choose runs.
    ftest::ModalPoller<TFormKVTable> pick([](TFormKVTable& t) {
      t.List().Insert(1);
      t.List().Change(1, {QStringLiteral("이자")});
      t.Model->refresh();
      t.Table().table().goTop();
      t.Choose();
    });
    QTest::keyClick(d.EditDescription, Qt::Key_Return);
    QApplication::processEvents();
    EXPECT_EQ(pick.seen, 1);
    EXPECT_EQ(d.EditDescription->text().trimmed(), "이자");
    EXPECT_TRUE(d.ButtonOK->hasFocus());
    // With the month chosen, the scope takes its date from the month field, although the day field
    // is filled as well.
    d.RadioMonth->setChecked(true);
    QTest::keyClick(&d, Qt::Key_F12);
    EXPECT_EQ(d.ScopeKind, 2);
    EXPECT_EQ(d.DateFrom, "2024.03");
    EXPECT_EQ(d.Description.trimmed(), "이자");
  }
  TFormKVScope91 d;
  d.show();
  QApplication::processEvents();
  QTest::keyClick(&d, Qt::Key_Escape);
  // Zero is none of the three scopes, so a caller can tell a cancelled dialog from a chosen one.
  EXPECT_EQ(d.ScopeKind, 0) << "cancelled";
}

// A card being changed in the master editor is deleted or changed by
// another PC before F12: deleted, the typed card is saved as a new one when
// the clerk agrees; changed, the clerk may load it again (the other PC's
// text shows, nothing is written).
TEST_F(BookDialogs, AMasterRowDeletedOrChangedElsewhereIsNeverWrittenUnasked) {
  const struct {
    const char* name;
    QStringList peer;
    // Used up from the front. The first case needs one "yes" to save the card as new; the second
    // says no to the first question and yes to loading the row again.
    std::deque<bool> answers;
    const char* told;
    const char* mode;
    const char* shown;  // KVD02 afterwards
    // Rows that hold the typed number afterwards. Zero also means that F12 must leave the file as
    // it was, byte for byte.
    int typedRows;
  } cases[] = {
      {"deleted, saved as new", {"delete"}, {true}, "다른 컴퓨터에서 삭제된 카드자료 삼성", "자료조회", "9999-0000", 1},
      {"changed, loaded again",
       {"KVD02", "5555-6666"},
       {false, true},
       "다른 컴퓨터에서 바뀐 카드자료 삼성",
       "자료수정",
       "5555-6666",
       0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The table goes with its companion files, so the row appended next is record 1 in both cases,
    // the number that the editor and the peer both use.
    for (const QString& f : QDir(xServerPath()).entryList({"KVD.*"}, QDir::Files))
      QFile::remove(xServerPath() + "/" + f);
    xEnsureBookTables(TBookKind::Card);
    {
      xDataSet m;
      xOpenBookMaster(TBookKind::Card, xServerPath(), m, false);
      ftest::appendRow(m, {{"KVD01", "삼성"}, {"KVD02", "1234-5678"}});
    }
    TFormCardData d;
    d.show();
    QApplication::processEvents();
    d.Master.table().goTo(1);
    QTest::keyClick(&d, Qt::Key_F3);
    ASSERT_EQ(d.Mode(), "자료수정");
    d.Boxes["KVD02"]->setText("9999-0000");
    // The peer acts after the editor has loaded the row and before F12, the gap in which a save
    // could overwrite another PC's work.
    btest::rowElsewhere("KVD.DBF", 1, c.peer);
    // Taken after the peer's write, so a later difference can only come from F12.
    const QByteArray before = ftest::readFile(xServerPath() + "/KVD.DBF");
    // Messages from loading are dropped, so the first text left is the one F12 brings up.
    msgs.texts.clear();
    msgs.answers = c.answers;
    QTest::keyClick(&d, Qt::Key_F12);
    ASSERT_FALSE(msgs.texts.isEmpty());
    EXPECT_TRUE(msgs.texts.first().startsWith(QString::fromUtf8(c.told))) << msgs.texts.first().toStdString();
    EXPECT_EQ(d.Mode(), QString::fromUtf8(c.mode));
    EXPECT_EQ(d.Boxes["KVD02"]->text().trimmed(), QString::fromUtf8(c.shown));
    if (c.typedRows == 0) {
      EXPECT_EQ(ftest::readFile(xServerPath() + "/KVD.DBF"), before);
    }
    xDataSet m;
    xOpenBookMaster(TBookKind::Card, xServerPath(), m, false);
    EXPECT_EQ(ftest::columnOf(m, "KVD02").count("9999-0000"), c.typedRows);
    d.close();
  }
}

}  // namespace
