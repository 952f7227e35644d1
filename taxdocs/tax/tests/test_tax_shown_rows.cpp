// The tax-document list acts on the row it highlights, while another PC
// (taxdocs_peer) adds, deletes and changes documents on the same data root.
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QProcess>
#include <QTest>

#include "TaxTestSupport.h"
#include "finder/tests/ScreenTestSupport.h"
#include "grids/uSearchGrid.h"
#include "tax/uKVTaxDocument.h"
#include "tax/uKVTaxItem.h"
#include "tax/uKVTaxMain.h"
#include "tax/uKVTaxSeek.h"
#include "testsupport/TestHome.h"
#include "widgets/xEdit.h"

namespace {

// The document number of the highlighted row ("" when none is).
QString shownTaxNumber(TFormKVTaxMain& m) {
  const QModelIndex i = m.DBGrid1->currentIndex();
  if (!i.isValid()) return QString();
  return m.DBGrid1->model().index(i.row(), 1).data().toString().trimmed();
}

// "place / count" of the highlighted row as the table holds it: its place
// among the live rows in the list's order.
QString shownTaxPlace(TFormKVTaxMain& m) {
  const QString number = shownTaxNumber(m);
  taxtest::TaxTables t;
  t.head.setOrder(m.head().order());
  long place = 0, at = 0;
  for (t.head.table().goTop(); !t.head.table().eof(); t.head.table().skip(1)) {
    ++place;
    if (t.head.fieldText("KVTAX01").trimmed() == number) at = place;
  }
  return QString::number(at) + " / " + QString::number(t.head.table().recCount());
}

bool shownTaxLive(const QString& number) {
  taxtest::TaxTables t;
  for (uint32_t r = 1; r <= t.head.table().recCount(); ++r) {
    t.head.table().goTo(r);
    if (!t.head.table().deleted() && t.head.fieldText("KVTAX01").trimmed() == number) return true;
  }
  return false;
}

// The number of the document another PC saved last (the highest record).
QString shownTaxLastNumber() {
  taxtest::TaxTables t;
  t.head.table().goTo(t.head.table().recCount());
  return t.head.fieldText("KVTAX01").trimmed();
}

void shownTaxSeek(TFormKVTaxMain& m, const QString& number) {
  ftest::whenModal<TFormKVTaxSeek>([number](TFormKVTaxSeek* d) {
    d->setChoice(0);
    d->EditSeek->setFocus();
    d->EditSeek->selectAll();
    QTest::keyClicks(d->EditSeek, number);
    QTest::keyClick(d->EditSeek, Qt::Key_Return);
  });
  QTest::keyClick(m.DBGrid1, Qt::Key_F5);
}

}  // namespace

// Ten documents shown, the last highlighted; another PC adds three; F5 finds
// the newest. It is highlighted, the place agrees, F3 opens it and the
// delete removes it and nothing else.
TEST(TaxListShownRows, QuickSearchToADocumentAddedElsewhereThenF3AndDeleteActOnIt) {
  taxtest::saveDocuments(10);
  tdtest::AnswersAfterPeer messages;
  TFormKVTaxMain m;
  m.show();
  ASSERT_EQ(shownTaxNumber(m), "1000-00010");
  tdtest::runPeer({"new", "3", "P"});
  const QString added = shownTaxLastNumber();
  ASSERT_NE(added, "1000-00010");

  shownTaxSeek(m, added);
  EXPECT_EQ(shownTaxNumber(m), added);
  EXPECT_EQ(m.head().fieldText("KVTAX01").trimmed(), added);
  EXPECT_EQ(m.LabelPosition->text(), shownTaxPlace(m));
  EXPECT_EQ(m.LabelPosition->text(), "13 / 13");

  QString opened;
  ftest::whenModal<TFormKVTaxItem>([&opened](TFormKVTaxItem* d) {
    opened = d->edit("KVTAX01")->text().trimmed();
    d->reject();
  });
  QTest::keyClick(m.DBGrid1, Qt::Key_F3);
  EXPECT_EQ(opened, added);

  m.PopUpDele->trigger();
  ASSERT_EQ(messages.questions.size(), 1);
  EXPECT_TRUE(messages.messages.isEmpty()) << messages.messages.join('|').toStdString();
  EXPECT_FALSE(shownTaxLive(added));
  EXPECT_TRUE(shownTaxLive("1000-00010"));
  taxtest::TaxTables t;
  EXPECT_FALSE(xSeekTaxLine(t.lines, added, "1"));
  EXPECT_TRUE(xSeekTaxLine(t.lines, "1000-00010", "1"));
  // What stays highlighted is what the table holds, and the label says so.
  EXPECT_FALSE(shownTaxNumber(m).isEmpty());
  EXPECT_EQ(m.head().fieldText("KVTAX01").trimmed(), shownTaxNumber(m));
  EXPECT_EQ(m.LabelPosition->text(), shownTaxPlace(m));
  m.close();
}

// The highlighted document is deleted or changed by another PC after the
// list read it: the action is refused with what changed, not carried out on
// a neighbour, and nothing is written.
TEST(TaxListShownRows, ADocumentDeletedOrChangedElsewhereIsRefused) {
  struct Case {
    const char* name;
    QStringList peer;  // after "edit tax 1000-00005"
    bool duringQuestion;
    int key;  // 0: the delete of the pop-up
    const char* message;
  };
  const Case cases[] = {
      {"deleted during the delete question", {"delete"}, true, 0, "다른 컴퓨터에서 삭제된 자료입니다."},
      {"company changed during the delete question",
       {"KVTAX05", "딴상사"},
       true,
       0,
       "다른 컴퓨터에서 바뀐 자료입니다 (업체상호)."},
      {"deleted before F3", {"delete"}, false, Qt::Key_F3, "다른 컴퓨터에서 삭제된 자료입니다."},
      {"state changed before F3",
       {"KVTAX29", "연동완료"},
       false,
       Qt::Key_F3,
       "다른 컴퓨터에서 바뀐 자료입니다 (발행상태)."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const QDir root(xServerPath());
    for (const QString& f : root.entryList({"KVTAX*"}, QDir::Files)) QFile::remove(root.filePath(f));
    taxtest::saveDocuments(10);
    tdtest::AnswersAfterPeer messages;
    TFormKVTaxMain m;
    m.show();
    for (int i = 0; i < 5; ++i) QTest::keyClick(m.DBGrid1, Qt::Key_Up);
    ASSERT_EQ(shownTaxNumber(m), "1000-00005");
    // The clerk sees the rows as they are now.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&m));
    m.DBGrid1->viewport()->repaint();
    const QStringList peer = QStringList{"edit", "tax", "1000-00005"} + c.peer;
    int dialogs = 0;
    ftest::ModalPoller<TFormKVTaxItem> poller([&dialogs](TFormKVTaxItem& d) {
      ++dialogs;
      d.reject();
    });
    if (c.duringQuestion)
      messages.between = [peer] { tdtest::runPeer(peer); };
    else
      tdtest::runPeer(peer);
    const QByteArray lines = ftest::readFile(xServerPath() + "/KVTAXB.DBF");
    if (c.key)
      QTest::keyClick(m.DBGrid1, static_cast<Qt::Key>(c.key));
    else
      m.PopUpDele->trigger();
    QTest::qWait(20);
    EXPECT_EQ(dialogs, 0);
    ASSERT_FALSE(messages.messages.isEmpty());
    EXPECT_TRUE(messages.messages.last().startsWith(QString::fromUtf8(c.message)))
        << messages.messages.last().toStdString();
    for (const char* n : {"1000-00004", "1000-00006"}) EXPECT_TRUE(shownTaxLive(n)) << n;
    EXPECT_EQ(ftest::readFile(xServerPath() + "/KVTAXB.DBF"), lines);
    // The list was read again: the highlighted row is what the table holds.
    EXPECT_EQ(m.LabelPosition->text(), shownTaxPlace(m));
    m.close();
  }
}

// The label names the highlighted row's place after every way it moves: a
// click, a search, a refused action on a row another PC deleted, and a save
// that found its document gone. Never "0 / n" while rows are shown.
TEST(TaxListShownRows, PositionLabelFollowsTheHighlightedRow) {
  struct Move {
    const char* name;
    std::function<void(TFormKVTaxMain&)> move;
    const char* number;  // highlighted afterwards
  };
  const Move moves[] = {
      {"click on the fifth row",
       [](TFormKVTaxMain& m) {
         const QRect cell = m.DBGrid1->visualRect(m.DBGrid1->model().index(4, 1));
         QTest::mouseClick(m.DBGrid1->viewport(), Qt::LeftButton, {}, cell.center());
       },
       "1000-00005"},
      {"quick search", [](TFormKVTaxMain& m) { shownTaxSeek(m, "1000-00003"); }, "1000-00003"},
      {"F3 on a row deleted elsewhere",
       [](TFormKVTaxMain& m) {
         for (int i = 0; i < 4; ++i) QTest::keyClick(m.DBGrid1, Qt::Key_Down);
         tdtest::runPeer({"edit", "tax", "1000-00005", "delete"});
         QTest::keyClick(m.DBGrid1, Qt::Key_F3);
       },
       "1000-00006"},
      {"save that found its document gone",
       [](TFormKVTaxMain& m) {
         for (int i = 0; i < 4; ++i) QTest::keyClick(m.DBGrid1, Qt::Key_Down);
         ftest::whenModal<TFormKVTaxItem>([](TFormKVTaxItem* d) {
           tdtest::runPeer({"edit", "tax", "1000-00005", "delete"});
           QTest::keyClick(d, Qt::Key_F12);
           d->reject();
         });
         QTest::keyClick(m.DBGrid1, Qt::Key_F3);
       },
       "1000-00006"},
  };
  for (const Move& mv : moves) {
    SCOPED_TRACE(mv.name);
    const QDir root(xServerPath());
    for (const QString& f : root.entryList({"KVTAX*"}, QDir::Files)) QFile::remove(root.filePath(f));
    taxtest::saveDocuments(10);
    ftest::RecordingMessages messages(false);
    TFormKVTaxMain m;
    m.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&m));
    QTest::keyClick(m.DBGrid1, Qt::Key_Home, Qt::ControlModifier);
    ASSERT_EQ(shownTaxNumber(m), "1000-00001");
    ASSERT_EQ(m.LabelPosition->text(), "1 / 10");
    mv.move(m);
    QTest::qWait(20);
    EXPECT_EQ(shownTaxNumber(m), mv.number);
    EXPECT_EQ(m.head().fieldText("KVTAX01").trimmed(), mv.number);
    EXPECT_EQ(m.LabelPosition->text(), shownTaxPlace(m));
    EXPECT_FALSE(m.LabelPosition->text().startsWith("0 ")) << m.LabelPosition->text().toStdString();
    m.close();
  }
}
