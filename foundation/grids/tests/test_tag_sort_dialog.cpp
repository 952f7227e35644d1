// The shared sort dialog: which keys choose a tag and close in each style
// of the screens that use it, Return, and a table given after the dialog
// was made (as the screen registry makes it).
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QButtonGroup>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QKeyEvent>

#include "grids/xTagSortDialog.h"
#include "platform/xbase/Table.h"
#include "testsupport/TestHome.h"

namespace {

// SORTTAGS.DBF with fourteen tags; open exclusively in `ds`.
void openFourteenTags(xDataSet& ds) {
  const QString folder = QString::fromStdString(odtest::home()) + "/tagsort";
  QDir().mkpath(folder);
  // Leftovers of an earlier run go first, so the table is created afresh and the tags below are
  // the ones it ends up with.
  QFile::remove(folder + "/SORTTAGS.DBF");
  QFile::remove(folder + "/SORTTAGS.NSX");
  xbase::Table::create((folder + "/SORTTAGS.DBF").toStdString(), {{"NAME", 'C', 8, 0, 0}});
  ds.setDatabaseName(folder);
  ds.setTableName(QStringLiteral("SORTTAGS.DBF"));
  ds.setExclusive(true);
  ds.open();
  std::vector<xTagDef> tags;
  // Fourteen is one more than the longest caption list used below (13). Key E stands for 14, so a
  // dialog that failed to stop at its last item would really move the table to tag 14 and the test
  // would see it.
  for (int i = 1; i <= 14; ++i) tags.push_back({"T" + std::to_string(i), "NAME", false});
  ds.indexTags(tags);
}

QStringList captions(int n) {
  QStringList out;
  // arg() replaces both %1 markers at once: for 3 the caption is "3.순서3".
  for (int i = 1; i <= n; ++i) out << QStringLiteral("%1.순서%1").arg(i);
  return out;
}

}  // namespace

TEST(TagSortDialog, KeysChooseAndCloseByTheScreensStyle) {
  xDataSet ds;
  openFourteenTags(ds);
  // Fields a style leaves out keep the defaults of Style. The cases hold references to these five
  // objects, so they have to stay declared ahead of the table and outlive it.
  const TxTagSortDialog::Style plain;
  const TxTagSortDialog::Style digitsOnly{.rows = 5, .letters = false, .marksClose = false, .returnCloses = true};
  const TxTagSortDialog::Style marks{.rows = 5, .letters = true, .marksClose = true, .returnCloses = true};
  const TxTagSortDialog::Style upToLast{.rows = 5, .letters = false, .returnCloses = true, .pastLastPicksLast = false};
  const TxTagSortDialog::Style lettersUpToLast{.letters = true, .pastLastPicksLast = false};
  // Digits stand for tags 1 to 9 and capitals carry on from there: A is 10, B is 11, E is 14. With
  // 12 items E therefore ends at 12 where the last item is picked for keys past it, while with
  // pastLastPicksLast off and 11 items, C (12) changes nothing.
  struct Case {
    const char* what;
    const TxTagSortDialog::Style& style;
    int items;
    int key;
    const char* text;  // what the key types
    int order;         // the table's tag afterwards (it starts at 4)
    bool closes;
    int result;
  } cases[] = {
      {"plain 3", plain, 12, Qt::Key_3, "3", 3, true, QDialog::Accepted},
      {"plain B", plain, 12, Qt::Key_B, "B", 11, true, QDialog::Accepted},
      {"plain E past the last", plain, 12, Qt::Key_E, "E", 12, true, QDialog::Accepted},
      {"plain 9 past the last", plain, 6, Qt::Key_9, "9", 6, true, QDialog::Accepted},
      {"plain colon", plain, 12, Qt::Key_Colon, ":", 4, false, 0},
      {"plain small b", plain, 12, Qt::Key_B, "b", 4, false, 0},
      {"plain Return stays", plain, 12, Qt::Key_Return, "\r", 4, false, 0},
      {"plain Esc", plain, 12, Qt::Key_Escape, "\x1b", 4, true, QDialog::Rejected},
      {"digits 9", digitsOnly, 9, Qt::Key_9, "9", 9, true, QDialog::Accepted},
      {"digits A does nothing", digitsOnly, 9, Qt::Key_A, "A", 4, false, 0},
      {"digits Return", digitsOnly, 9, Qt::Key_Return, "\r", 4, true, QDialog::Accepted},
      {"digits Enter", digitsOnly, 9, Qt::Key_Enter, "\r", 4, true, QDialog::Accepted},
      {"digits Esc", digitsOnly, 9, Qt::Key_Escape, "\x1b", 4, true, QDialog::Accepted},
      {"marks colon closes", marks, 13, Qt::Key_Colon, ":", 4, true, QDialog::Accepted},
      {"marks at closes", marks, 13, Qt::Key_At, "@", 4, true, QDialog::Accepted},
      {"marks E", marks, 13, Qt::Key_E, "E", 13, true, QDialog::Accepted},
      {"marks small e", marks, 13, Qt::Key_E, "e", 4, false, 0},
      {"up to last 5", upToLast, 5, Qt::Key_5, "5", 5, true, QDialog::Accepted},
      {"up to last 6 does nothing", upToLast, 5, Qt::Key_6, "6", 4, false, 0},
      {"letters up to last B", lettersUpToLast, 11, Qt::Key_B, "B", 11, true, QDialog::Accepted},
      {"letters up to last C does nothing", lettersUpToLast, 11, Qt::Key_C, "C", 4, false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // No case picks tag 4, so finding 4 afterwards proves that the key left the order alone.
    ds.setOrder(4);
    TxTagSortDialog sort(captions(c.items), c.style, QStringLiteral("TagSortTest"), 100, 100);
    sort.setTable(&ds);
    sort.show();
    // Button ids count from 0 and tags from 1, so tag 4 is button 3. This also shows that a table
    // given after construction still sets the checked button.
    ASSERT_TRUE(sort.Items->button(3)->isChecked());
    // Key and text are both needed: "B" and "b" share Qt::Key_B and differ in the text alone.
    // Sending the event straight to the dialog makes the outcome independent of which child has
    // the focus.
    QKeyEvent press(QEvent::KeyPress, c.key, Qt::NoModifier, QString::fromLatin1(c.text));
    QApplication::sendEvent(&sort, &press);
    EXPECT_EQ(ds.order(), c.order);
    EXPECT_EQ(sort.isVisible(), !c.closes);
    // A dialog that stays open has no result yet, so the 0 in those cases is not compared.
    if (c.closes) {
      EXPECT_EQ(sort.result(), c.result);
    }
  }
}
