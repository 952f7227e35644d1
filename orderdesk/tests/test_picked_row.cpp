// Whatever row the clerk picks on a list screen, by a click or by the arrow
// keys, is the row its keys act on: every record grid of every registered
// screen follows its highlighted row, and on the list screens that change a
// record the change typed after a pick lands in that row's record only.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <tuple>
#include <QGroupBox>
#include <QLabel>
#include <QTableView>
#include <QRegularExpression>
#include <algorithm>
#include <iostream>
#include <QTest>
#include <functional>
#include <memory>

#include "OrderDeskApp.h"
#include "ShellTestSupport.h"
#include "oldstyle/uSGItem.h"
#include "oldstyle/uSGMain.h"
#include "cash/uKVECash.h"
#include "catalog/uDQBDMain.h"
#include "catalog/uDQGoogs.h"
#include "cash/uKVECashData.h"
#include "entry/uDQFamousMenu.h"
#include "quote/uKVGJItem.h"
#include "tax/uKVTaxDocument.h"
#include "tax/uKVTaxItem.h"
#include "tax/uKVTaxMain.h"
#include "grids/uSearchGrid.h"
#include "quote/uKVGJMain.h"
#include "yearplan/uYearData.h"
#include "yearplan/uYearMain.h"
#include "address/uPostMain.h"
#include "address/uZipMain.h"
#include "books/MoneyBook.h"
#include "books/uBookMain.h"
#include "cashbook/CoinBook.h"
#include "cashbook/uCoinMain.h"
#include "corporate/front/uKVFront.h"
#include "customers/anniversaries/uKVDays.h"
#include "corporate/serials/uKVModelMain.h"
#include "corporate/side/uKVCorpMember.h"
#include "corporate/side/uKVRelMain.h"
#include "corporate/transactions/LedgerBook.h"
#include "corporate/transactions/uKVLstMain.h"
#include "settings/xSettings.h"
#include "shell/xDM.h"
#include "shell/xHandOff.h"
#include "shell/xScreenList.h"
#include "tables/uLibDQ.h"
#include "tables/uLibKV.h"
#include "tables/uLibProcChange.h"
#include "tables/xFirstStart.h"
#include "tables/xTableModel.h"
#include "text/xClock.h"
#include "text/xText.h"
#include "widgets/xEdit.h"
#include "testsupport/TestPaths.h"

namespace {

// Registers every screen of OrderDesk for one test and takes them away
// again afterwards.
struct AllScreens {
  // Clearing comes before registering, so the list of screens starts empty whatever an earlier
  // test in the same program left in it, and holds just what RegisterOrderDeskScreens puts there.
  AllScreens() {
    xClearScreenRegistry();
    RegisterOrderDeskScreens();
  }
  // Runs after a failed ASSERT too, since that merely returns from the test body. The tests
  // declare this object before their owner widget and screen, so those are destroyed first and no
  // window outlives the registration it was made from.
  ~AllScreens() {
    xClearScreenRegistry();
    xRegisterDMWindow({});
  }
};

// Gives null in two cases, when no view has that name and when the view's model is not an
// xTableModel, so one ASSERT by the caller covers both. A view without a model ends in the second
// case, as qobject_cast of null is null.
QTableView* recordGrid(QWidget* screen, const char* name) {
  auto* grid = screen->findChild<QTableView*>(QString::fromLatin1(name));
  return grid && qobject_cast<xTableModel*>(grid->model()) ? grid : nullptr;
}

// An opener of the catalogue (folder, data set, full commit, rebuild).
using Opener = void (*)(const QString&, xDataSet&, bool, bool);

// Opens `name` of the data root (made empty when missing) through `open`.
void openMade(xDataSet& ds, const char* name, Opener open) {
  // A file already there is left as it is, with its rows. A new one is made in a block of its own,
  // so that `made` is gone before `open` opens the same file.
  const QString path = xServerPath() + "/" + QString::fromLatin1(name) + ".DBF";
  if (!QFileInfo::exists(path)) {
    xDataSet made;
    xCreateTable(made, path, name);
  }
  open(xServerPath(), ds, false, false);
}

// The text of `field` of every live record of an open table, in record
// order.
QStringList fieldOfEveryRecord(xDataSet& ds, const QString& field) {
  // Walks by record number, not in an index's order, so a record keeps its place in the answer
  // even when its key changes: renumbering the second of 1, 2, 3 to 12 reads back as 1, 12, 3.
  // recCount takes in deleted records, hence the test for each. Texts are trimmed, so padded
  // fields compare with plain ones. The table is left standing on its last record.
  QStringList out;
  xbase::Table& t = ds.table();
  for (uint32_t r = 1; r <= t.recCount(); ++r) {
    t.goTo(r);
    if (!t.deleted()) out << ds.fieldText(field).trimmed();
  }
  return out;
}

// The same of a table of the data root opened by `open`.
QStringList fieldOfEveryRecord(const char* table, Opener open, const QString& field) {
  // Reads through a data set of its own. The test calls this after the screen is destroyed, so the
  // answer comes from the table's file and not from what the screen was holding.
  xDataSet ds;
  openMade(ds, table, open);
  return fieldOfEveryRecord(ds, field);
}

// The number filled up on the left to ten places: key10(7) is nine blanks and a 7. Owner and
// record keys must be written this way on both sides, in the seeded rows and in what a screen is
// given, or they would not match. Read back through fieldOfEveryRecord the blanks are trimmed off
// again.
QString key10(int n) { return xPadLeft(QString::number(n), 10); }

// Three different texts, so that the final comparison shows which record a change landed in and
// whether a neighbour was touched.
const QStringList kSeeded = {QStringLiteral("첫째"), QStringLiteral("둘째"), QStringLiteral("셋째")};

// One list screen that changes the record of its highlighted row.
struct PickedRowCase {
  // Also the first part of the test's name and what RefusedRowScreens looks a case up by. It
  // therefore has to be usable in a test name and may stand in the list of cases just once.
  const char* screen;  // registered class name
  // The object name and not the class member's: the money books press F3 on s->Grid, while the
  // test looks up "DBGrid1".
  const char* grid;    // object name of its record grid
  // Makes the screen's tables with three records, whose `field` reads
  // "첫째", "둘째", "셋째" in the grid's order.
  std::function<void()> seed;
  // Presses the screen's change key, types `typed` into the field and saves.
  std::function<void(QWidget* screen, const QString& typed)> change;
  // The field's text of every record, in record order.
  std::function<QStringList()> stored;
  // What the screen's opener sets before it is shown (its owner's row).
  std::function<void(QWidget* screen)> prepare = {};
  // The field's texts as seeded, and the text typed after a click and
  // after Down.
  QStringList seeded = kSeeded;
  // Entry 0 is typed after a click and entry 1 after Down. Neither may equal the seeded text of
  // the second record, or a change that was never saved would pass unseen.
  QStringList typed = {QStringLiteral("눌러고침"), QStringLiteral("아래로고침")};
};


// insert replaces what is selected, so without selectAll the typed text would be mixed into the
// seeded one. The focus is set first, so that the box is left properly by whatever key follows.
void typeOver(TxEdit* edit, const QString& typed) {
  edit->setFocus();
  edit->selectAll();
  edit->insert(typed);
}

// A money book (bank, loan, card), its rows in date order: F3, `field`
// typed over, F12.
PickedRowCase bookCase(const char* screen, TBookKind kind, const char* field) {
  // The lambdas outlive this function, so kind and field are captured by value. For field that
  // copies just the pointer: the caller has to pass a string literal, or other text that lives as
  // long as the case.
  return {screen, "DBGrid1",
          [kind, field] {
            // The books are not opened through openMade, so their tables have to be made here
            // before xOpenBook is called.
            xEnsureBookTables(kind);
            xDataSet book;
            xOpenBook(kind, xServerPath(), book, false);
            // The dates rise with the record numbers, 2024.03.01 to 2024.03.03, so a list in date
            // order shows record 2 on its second row.
            for (int i = 0; i < 3; ++i) {
              ftest::FieldTexts row = {{"KVB01", QStringLiteral("2024.03.0%1").arg(i + 1)}, {"KVB11", "1000"}};
              // KVB03 gets a fixed text unless it is the field under test, as for the loan book.
              // Otherwise the row would name KVB03 twice, and which of the two texts was stored
              // would be left to appendRow.
              if (QLatin1String(field) != QLatin1String("KVB03")) row.push_back({"KVB03", QStringLiteral("국민")});
              row.push_back({QString::fromLatin1(field), kSeeded[i]});
              ftest::appendRow(book, row);
            }
          },
          [field](QWidget* screen, const QString& typed) {
            auto* s = qobject_cast<TFormBookMain*>(screen);
            // A failed ASSERT leaves this lambda and not the test: the test goes on and compares
            // the stored records, which then fails as well. The same holds for the other change
            // functions.
            ASSERT_TRUE(s);
            QTest::keyClick(s->Grid, Qt::Key_F3);
            ASSERT_EQ(s->Mode(), "자료수정");
            // value gives null for a field without a box, which the next ASSERT catches before
            // anything is typed.
            TxEdit* box = s->Boxes.value(QString::fromLatin1(field));
            ASSERT_TRUE(box);
            typeOver(box, typed);
            QTest::keyClick(box, Qt::Key_F12);
            // The caption back at "자료조회" shows that F12 ended the change. Whether the right record
            // took the text is checked later, from the file.
            EXPECT_EQ(s->Mode(), "자료조회");
          },
          [kind, field] {
            xDataSet book;
            xOpenBook(kind, xServerPath(), book, false);
            return fieldOfEveryRecord(book, QString::fromLatin1(field));
          }};
}

// A ledger list of many customers or companies (`table`, numbered by
// KVM05, named in the order of their numbers): F2 renumbers the
// highlighted one through the number dialog.
PickedRowCase renumberCase(const char* screen, const char* table, Opener open) {
  PickedRowCase c{screen, "Grid",
                  [table, open] {
                    xFirstStart(xServerPath());
                    xDataSet ds;
                    openMade(ds, table, open);
                    // Names and numbers rise together, so the second row is record 2 whether the
                    // list is ordered by the one or the other.
                    const char* names[] = {"가나상사", "다라물산", "마바"};
                    for (int i = 0; i < 3; ++i)
                      ftest::appendRow(ds, {{"KVM05", key10(i + 1)}, {"KVM01", QString::fromUtf8(names[i])}});
                  },
                  [](QWidget* screen, const QString& typed) {
                    // Made before F2 is pressed, because the number dialog is modal: the key press
                    // does not return until the dialog is closed, so the new number and F12 have
                    // to come from this callback. Afterwards `seen` must be 1, so a key that
                    // opened no dialog fails here.
                    ftest::ModalPoller<TFormChangeNo> change([&](TFormChangeNo& d) {
                      d.EditNew->setText(typed);
                      QTest::keyClick(&d, Qt::Key_F12);
                    });
                    QTest::keyClick(screen->findChild<QTableView*>(QStringLiteral("Grid")), Qt::Key_F2);
                    EXPECT_EQ(change.seen, 1);
                  },
                  [table, open] { return fieldOfEveryRecord(table, open, "KVM05"); }};
  // The field under test is the number itself, so the default texts do not fit. These are the keys
  // as they read once trimmed. The new numbers, 12 and 13, are outside 1 to 3 and so clash with no
  // seeded record.
  c.seeded = {"1", "2", "3"};
  c.typed = {"12", "13"};
  return c;
}

// The list is built anew by each call, and the tests know a case by its place in it, so the order
// must come out the same every time. Building it touches no table: file work waits inside the
// lambdas until a test runs them. This matters because the list is also built when the tests are
// registered and named.
QList<PickedRowCase> pickedRowCases() {
  return {
      {"TFormSGMain", "DBGrid1",
       [] {
         xDataSet partners;
         openMade(partners, "EJDOC", OpenEJDOC);
         for (int i = 0; i < 3; ++i) ftest::appendRow(partners, {{"EJDOC01", key10(i + 1)}, {"EJDOC03", kSeeded[i]}});
       },
       [](QWidget* screen, const QString& typed) {
         auto* s = qobject_cast<TFormSGMain*>(screen);
         ASSERT_TRUE(s);
         QTest::keyClick(s->DBGrid1, Qt::Key_F3);
         ASSERT_EQ(s->state(), "자료수정");
         typeOver(s->edit("EJDOC03"), typed);
         QTest::keyClick(s->edit("EJDOC03"), Qt::Key_F12);
         EXPECT_EQ(s->state(), "자료조회");
       },
       [] { return fieldOfEveryRecord("EJDOC", OpenEJDOC, "EJDOC03"); }},
      {"TFormKVGJMain", "DBGrid1",
       [] {
         xDataSet quotes, lines;
         openMade(lines, "KVGJS", OpenKVGJS);
         openMade(quotes, "KVGJ", OpenKVGJ);
         for (int i = 0; i < 3; ++i) {
           ftest::appendRow(quotes, {{"KVGJ01", key10(i + 1)}, {"KVGJ02", "2026.12.01"}, {"KVGJ04", kSeeded[i]}});
           // Each quote gets one line, tied to it by the same key: KVGJS01 of the line equals
           // KVGJ01 of the quote.
           ftest::appendRow(lines, {{"KVGJS01", key10(i + 1)},
                                    {"KVGJS02", QStringLiteral("품목")},
                                    {"KVGJS04", "1000"},
                                    {"KVGJS05", "1"},
                                    {"KVGJS06", "1000"},
                                    {"KVGJS07", "A"}});
         }
       },
       [](QWidget* screen, const QString& typed) {
         auto* s = qobject_cast<TFormKVGJMain*>(screen);
         ASSERT_TRUE(s);
         ftest::ModalPoller<TFormKVGJItem> poller([&](TFormKVGJItem& d) {
           // A widget gets the keyboard focus only in the active window, so the dialog is made
           // active before typeOver sets the focus to its box.
           QApplication::setActiveWindow(&d);
           typeOver(d.xEditKVGJ04, typed);
           QTest::keyClick(d.xEditKVGJ04, Qt::Key_F12);
         });
         QTest::keyClick(s->DBGrid1, Qt::Key_F3);
         EXPECT_EQ(poller.seen, 1);
       },
       [] { return fieldOfEveryRecord("KVGJ", OpenKVGJ, "KVGJ04"); }},
      {"TFormYearData", "DBGrid1",
       [] {
         xDataSet events;
         openMade(events, "KVMS", OpenKVMS);
         // The days rise with the record numbers, so the order by day and the order of the records
         // agree.
         const char* days[] = {"01.01", "02.02", "03.03"};
         for (int i = 0; i < 3; ++i)
           ftest::appendRow(events, {{"KVMS02M", days[i]}, {"KVMS03", "양"}, {"KVMS04", kSeeded[i]}, {"KVMS05", "Y"}});
       },
       [](QWidget* screen, const QString& typed) {
         auto* s = qobject_cast<TFormYearData*>(screen);
         ASSERT_TRUE(s);
         QTest::keyClick(s->Grid, Qt::Key_F3);
         ASSERT_EQ(s->Mode(), "자료수정");
         typeOver(s->xEditKVMS04, typed);
         QTest::keyClick(s->xEditKVMS04, Qt::Key_F12);
         EXPECT_EQ(s->Mode(), "자료조회");
       },
       [] { return fieldOfEveryRecord("KVMS", OpenKVMS, "KVMS04"); }},
      renumberCase("TFormDQGuestRep", "DQM", OpenDQMTable),
      renumberCase("TFormCorpRep", "KVC", OpenKVC),
      bookCase("TFormBankMain", TBookKind::Bank, "KVB02"),
      bookCase("TFormLentMain", TBookKind::Lent, "KVB03"),
      bookCase("TFormCardMain", TBookKind::Card, "KVB04"),
      // The year plan writes a day's texts in place, as the clerk leaves a
      // box.
      {"TFormYearMain", "DBGrid1",
       [] {
         xDataSet days;
         // The table is chosen by year and the dates below are built from the same year. The
         // stored function has to open that year too, or it would read another table than the one
         // the screen changed.
         OpenTimeTable(xServerPath(), days, false, xToday().year());
         // The first arg fills %1 with the year and the second fills both %2 marks with the same
         // number, so in 2024 the rows would be 2024.01.01, 2024.02.02 and 2024.03.03.
         for (int i = 0; i < 3; ++i)
           ftest::appendRow(days, {{"DATE", QStringLiteral("%1.0%2.0%2").arg(xToday().year()).arg(i + 1)},
                                   {"H01", "09:00"},
                                   {"T01", kSeeded[i]}});
       },
       [](QWidget* screen, const QString& typed) {
         auto* s = qobject_cast<TFormYearMain*>(screen);
         ASSERT_TRUE(s);
         // There is no change key here, so this is the check that the pick reached the boxes
         // before anything is typed: the first one must already show the second day's text.
         EXPECT_EQ(s->xEditT[0]->text(), kSeeded[1]);
         typeOver(s->xEditT[0], typed);
         QTest::keyClick(s->xEditT[0], Qt::Key_Tab);
         // The text is written when its box loses the focus. Setting the focus to the next box
         // makes sure of that even where the Tab press moved it nowhere.
         s->xEditT[1]->setFocus();
       },
       [] {
         xDataSet days;
         OpenTimeTable(xServerPath(), days, false, xToday().year());
         return fieldOfEveryRecord(days, "T01");
       }},
      // The old-style line entry of one partner, opened by the partner
      // screen with the partner's key.
      {"TFormSGItem", "DBGrid1",
       [] {
         xDataSet partners, lines;
         openMade(partners, "EJDOC", OpenEJDOC);
         openMade(lines, "EJDOCLST", OpenEJDOCLST);
         ftest::appendRow(partners, {{"EJDOC01", key10(1)}, {"EJDOC03", QStringLiteral("가게상사")}});
         // All three lines carry the partner's key in LST01 and differ in LST02, 1 to 3. That key
         // has to equal the PartnerKey the screen is given before it is shown.
         for (int i = 0; i < 3; ++i)
           ftest::appendRow(lines, {{"LST01", key10(1)},
                                    {"LST02", QString::number(i + 1)},
                                    {"LST11", "03"},
                                    {"LST12", "01"},
                                    {"LST13", kSeeded[i]},
                                    {"LST15", "500"},
                                    {"LST16", "1"},
                                    {"LST17", "500"},
                                    {"LST19", "50"}});
       },
       [](QWidget* screen, const QString& typed) {
         auto* s = qobject_cast<TFormSGItem*>(screen);
         ASSERT_TRUE(s);
         QTest::keyClick(s->DBGrid1, Qt::Key_F3);
         ASSERT_EQ(s->state(), "자료수정");
         typeOver(s->edit("LST13"), typed);
         QTest::keyClick(s->edit("LST13"), Qt::Key_F12);
         EXPECT_EQ(s->state(), "자료조회");
       },
       [] { return fieldOfEveryRecord("EJDOCLST", OpenEJDOCLST, "LST13"); },
       [](QWidget* screen) {
         // These are set by name: a misspelt one raises no error, as setProperty then just adds a
         // new property to the widget. The test does this between creating and showing the screen.
         screen->setProperty("PartnerKey", key10(1));
         screen->setProperty("PartnerName", QStringLiteral("가게상사"));
       }},
      // The company ledger, opened by the company screen on one company.
      {"TFormKVLstMain", "DBGrid1",
       [] {
         xDataSet companies, ledger;
         openMade(companies, "KVC", OpenKVC);
         openMade(ledger, "KVLST", OpenKVLST);
         ftest::appendRow(companies, {{"KVM05", key10(7)}, {"KVM01", QStringLiteral("가나상사")}});
         ftest::appendRow(companies, {{"KVM05", key10(8)}, {"KVM01", QStringLiteral("다라물산")}});
         // The owner key is built by LedgerBook::OwnerKey from company 7 and "C". KVLST07 climbs
         // by the 1000 that stands in each row's KVLST05: 1000, 2000, 3000.
         for (int i = 0; i < 3; ++i)
           ftest::appendRow(ledger, {{"KVLST01", LedgerBook::OwnerKey(key10(7), "C")},
                                     {"KVLST02", QStringLiteral("2024.05.0%1").arg(i + 1)},
                                     {"KVLST03", kSeeded[i]},
                                     {"KVLST08", "99:99"},
                                     {"KVLST13", "C"},
                                     {"KVLST04", "1000"},
                                     {"KVLST05", "1000"},
                                     {"KVLST07", QString::number(1000 * (i + 1))}});
         // Another company's row, which the ledger does not show.
         ftest::appendRow(ledger, {{"KVLST01", LedgerBook::OwnerKey(key10(8), "C")},
                                   {"KVLST02", "2024.05.02"},
                                   {"KVLST03", QStringLiteral("남의것")},
                                   {"KVLST08", "99:99"},
                                   {"KVLST13", "C"}});
       },
       [](QWidget* screen, const QString& typed) {
         auto* s = qobject_cast<TFormKVLstMain*>(screen);
         ASSERT_TRUE(s);
         QTest::keyClick(s->DBGrid1, Qt::Key_F3);
         ASSERT_EQ(s->modeCaption(), "자료수정");
         typeOver(s->edit("KVLST03"), typed);
         QTest::keyClick(s->edit("KVLST03"), Qt::Key_F12);
         EXPECT_EQ(s->modeCaption(), "자료조회");
       },
       [] {
         // Four records come back here, the three of company 7 and the one of company 8, which was
         // appended last and so has index 3. It must be untouched, and is then cut off so that the
         // caller can compare three texts as in the other cases.
         QStringList texts = fieldOfEveryRecord("KVLST", OpenKVLST, "KVLST03");
         // value gives an empty text when there is no fourth record, so a lost row fails this
         // check instead of reading past the list. It is an EXPECT because an ASSERT cannot stand
         // in a function that returns a value.
         EXPECT_EQ(texts.value(3), QStringLiteral("남의것"));
         return texts.mid(0, 3);
       },
       [](QWidget* screen) {
         auto* s = qobject_cast<TFormKVLstMain*>(screen);
         // Must be the company the seeded rows belong to, number 7. With 8 the grid would show
         // that company's single row and the check for three rows would fail.
         s->CompanyNo = key10(7);
         s->CompanyName = QStringLiteral("가나상사");
       }},
      // A company's related persons, opened by the company screen.
      {"TFormKVRelMain", "DBGrid1",
       [] {
         xDataSet rel;
         openMade(rel, "KVREL", OpenKVREL);
         // Names and dates both rise with the record numbers, so the second row is record 2 under
         // either order.
         const char* names[] = {"가족", "나지인", "다친구"};
         for (int i = 0; i < 3; ++i)
           ftest::appendRow(rel, {{"KVREL01", key10(7) + "C"},
                                  {"KVREL02", QStringLiteral("2025.05.0%1").arg(i + 1)},
                                  {"KVREL03", QString::fromUtf8(names[i])},
                                  {"KVREL04", kSeeded[i]}});
       },
       [](QWidget* screen, const QString& typed) {
         auto* s = qobject_cast<TFormKVRelMain*>(screen);
         ASSERT_TRUE(s);
         QTest::keyClick(s->DBGrid1, Qt::Key_F3);
         ASSERT_EQ(s->modeCaption(), "자료수정");
         typeOver(s->edit("KVREL04"), typed);
         QTest::keyClick(s->edit("KVREL04"), Qt::Key_F12);
         EXPECT_EQ(s->modeCaption(), "자료조회");
       },
       [] { return fieldOfEveryRecord("KVREL", OpenKVREL, "KVREL04"); },
       [](QWidget* screen) { qobject_cast<TFormKVRelMain*>(screen)->RelOwnerKey = key10(7) + "C"; }},
      // A company's serial numbers, opened by the company screen.
      {"TFormKVModelMain", "DBGrid1",
       [] {
         xDataSet models;
         openMade(models, "KVMODEL", OpenKVMODEL);
         for (int i = 0; i < 3; ++i)
           ftest::appendRow(models, {{"KVMODEL01", QStringLiteral("S%1").arg(i + 1)},
                                     {"KVMODEL02", QStringLiteral("S%1-Z").arg(i + 1)},
                                     {"KVMODEL03", "2024.05.01"},
                                     {"KVMODEL04", kSeeded[i]},
                                     {"KVMODEL07", key10(7)},
                                     {"KVMODEL08", QStringLiteral("가나상사")}});
       },
       [](QWidget* screen, const QString& typed) {
         auto* s = qobject_cast<TFormKVModelMain*>(screen);
         ASSERT_TRUE(s);
         QTest::keyClick(s->DBGrid1, Qt::Key_F3);
         ASSERT_EQ(s->modeCaption(), "자료수정");
         // The box is taken by number, and the stored function reads KVMODEL04, so the test counts
         // on edit(3) being that field's box: the numbers here run one below the field's.
         typeOver(s->edit(3), typed);
         QTest::keyClick(s->edit(3), Qt::Key_F12);
         EXPECT_EQ(s->modeCaption(), "자료조회");
       },
       [] { return fieldOfEveryRecord("KVMODEL", OpenKVMODEL, "KVMODEL04"); },
       [](QWidget* screen) {
         auto* s = qobject_cast<TFormKVModelMain*>(screen);
         s->CompanyNo = key10(7);
         s->CompanyName = QStringLiteral("가나상사");
       }},
      // A company's employees, opened by the company screen.
      {"TFormKVCorpMember", "DBGrid1",
       [] {
         xDataSet members, individuals;
         // Opened just so that the KVM table exists, since openMade makes it when it is not there.
         // No row is put into it.
         openMade(individuals, "KVM", OpenKVM);
         openMade(members, "KVCMEM", OpenKVCMEM);
         const char* names[] = {"가철수", "나영희", "다민수"};
         for (int i = 0; i < 3; ++i)
           ftest::appendRow(members, {{"KVCMEM02", kSeeded[i]},
                                      {"KVCMEM04", QString::fromUtf8(names[i])},
                                      {"KVCMEM05", QStringLiteral("안함")},
                                      {"KVCMEM06", key10(7)}});
       },
       [](QWidget* screen, const QString& typed) {
         auto* s = qobject_cast<TFormKVCorpMember*>(screen);
         ASSERT_TRUE(s);
         QTest::keyClick(s->DBGrid1, Qt::Key_F3);
         ASSERT_EQ(s->modeCaption(), "자료수정");
         typeOver(s->EditDept, typed);
         QTest::keyClick(s->EditDept, Qt::Key_F12);
         EXPECT_EQ(s->modeCaption(), "자료조회");
       },
       [] { return fieldOfEveryRecord("KVCMEM", OpenKVCMEM, "KVCMEM02"); },
       [](QWidget* screen) {
         // Taken by reference, so that number and name reach the screen's own Company. A copy
         // would be filled and thrown away, leaving the screen without its company.
         CorpMemberCompany& c = qobject_cast<TFormKVCorpMember*>(screen)->Company;
         c.number = key10(7);
         c.name = QStringLiteral("가나상사");
       }},
      // The counsel log of the front desk.
      {"TFormKVFront", "Grid",
       [] {
         xDataSet front;
         openMade(front, "KVFRONT", OpenKVFRONT);
         const char* who[] = {"가손님", "나손님", "다손님"};
         for (int i = 0; i < 3; ++i)
           ftest::appendRow(front, {{"KVFRONT01", QStringLiteral("2025.03.0%1").arg(i + 1)},
                                    {"KVFRONT02", "10:00"},
                                    {"KVFRONT03", QString::fromUtf8(who[i])},
                                    {"KVFRONT06", kSeeded[i]}});
       },
       [](QWidget* screen, const QString& typed) {
         auto* s = qobject_cast<TFormKVFront*>(screen);
         ASSERT_TRUE(s);
         QTest::keyClick(screen->findChild<QTableView*>(QStringLiteral("Grid")), Qt::Key_F3);
         ASSERT_EQ(s->stateCaption(), "자료수정");
         // Unlike the serial-number screen, the box number here equals the field's: edit(6) goes
         // with KVFRONT06, which the stored function reads.
         typeOver(s->edit(6), typed);
         QTest::keyClick(s->edit(6), Qt::Key_F12);
         EXPECT_EQ(s->stateCaption(), "자료조회");
       },
       [] { return fieldOfEveryRecord("KVFRONT", OpenKVFRONT, "KVFRONT06"); }},
      // The cash-receipt list: F3 opens the picked receipt's entry window.
      {"TFormKVECash", "DBGrid1",
       [] {
         xDataSet cash;
         openMade(cash, "KVECASH", OpenKVECASH);
         // The amounts of each receipt add up, 10000 + 1000 = 11000 in KVEC09, and the change
         // touches none of them. Numbers and dates differ from row to row, so the records are told
         // apart by more than the text under test.
         for (int i = 0; i < 3; ++i)
           ftest::appendRow(cash, {{"KVEC18", QStringLiteral("1000-0000%1").arg(i + 1)},
                                   {"KVEC10", QStringLiteral("승인완료")},
                                   {"KVEC01", QStringLiteral("2025.03.0%1").arg(i + 1)},
                                   {"KVEC02", "2025.03"},
                                   {"KVEC03", QStringLiteral("개인")},
                                   {"KVEC04", "010-1234-5678"},
                                   {"KVEC05", QStringLiteral("12345678%1").arg(i + 1)},
                                   {"KVEC06", "10000"},
                                   {"KVEC07", "1000"},
                                   {"KVEC09", "11000"},
                                   {"KVEC15", QStringLiteral("홍길동")},
                                   {"KVEC17", kSeeded[i]}});
       },
       [](QWidget* screen, const QString& typed) {
         auto* s = qobject_cast<TFormKVECash*>(screen);
         ASSERT_TRUE(s);
         ftest::ModalPoller<TFormKVECashData> poller([&](TFormKVECashData& d) {
           QApplication::setActiveWindow(&d);
           typeOver(d.xEditEC17, typed);
           QTest::keyClick(d.xEditEC17, Qt::Key_F12);
         });
         QTest::keyClick(s->DBGrid1, Qt::Key_F3);
         EXPECT_EQ(poller.seen, 1);
       },
       [] { return fieldOfEveryRecord("KVECASH", OpenKVECASH, "KVEC17"); }},
      // The delivery staff, in the order of their names.
      {"TFormDQBDMain", "Grid",
       [] {
         xDataSet staff;
         openMade(staff, "DQB", OpenDQBTable);
         const char* names[] = {"가배달", "나배달", "다배달"};
         for (int i = 0; i < 3; ++i)
           ftest::appendRow(staff, {{"DQB01", QString::fromUtf8(names[i])}, {"DQB02", kSeeded[i]}});
       },
       [](QWidget* screen, const QString& typed) {
         auto* s = qobject_cast<TFormDQBDMain*>(screen);
         ASSERT_TRUE(s);
         QTest::keyClick(s->Grid, Qt::Key_F3);
         ASSERT_EQ(s->mode(), TFormDQBDMain::Mode::Changing);
         typeOver(s->EditMobile, typed);
         QTest::keyClick(s->EditMobile, Qt::Key_F12);
         EXPECT_EQ(s->mode(), TFormDQBDMain::Mode::Viewing);
       },
       [] { return fieldOfEveryRecord("DQB", OpenDQBTable, "DQB02"); }},
      // The goods, in the order of their codes.
      {"TFormDQGoods", "Grid",
       [] {
         xDataSet goods;
         openMade(goods, "DQG", OpenDQGTable);
         // All three goods have the same name on purpose of order: it is the code in DQG01, A1 to
         // A3, that puts them in the order of their records.
         for (int i = 0; i < 3; ++i)
           ftest::appendRow(goods, {{"DQG01", QStringLiteral("A%1").arg(i + 1)},
                                    {"DQG02", QStringLiteral("짜장면")},
                                    {"DQG04", kSeeded[i]},
                                    {"DQG09", QStringLiteral("00%1").arg(i + 1)}});
       },
       [](QWidget* screen, const QString& typed) {
         auto* s = qobject_cast<TFormDQGoods*>(screen);
         ASSERT_TRUE(s);
         QTest::keyClick(screen->findChild<QTableView*>(QStringLiteral("Grid")), Qt::Key_F3);
         ASSERT_EQ(s->mode(), TxCatalogScreen::Mode::Changing);
         typeOver(s->EditNotes, typed);
         QTest::keyClick(s->EditNotes, Qt::Key_F12);
         EXPECT_EQ(s->mode(), TxCatalogScreen::Mode::Viewing);
       },
       [] { return fieldOfEveryRecord("DQG", OpenDQGTable, "DQG04"); }},
      // A customer's anniversaries, opened by the customer screen.
      {"TFormKVDays", "Grid",
       [] {
         xDataSet customers, days;
         openMade(customers, "DQM", OpenDQMTable);
         openMade(days, "KVMS", OpenKVMS);
         ftest::appendRow(customers, {{"KVM05", key10(1)}, {"KVM01", QStringLiteral("김영수")}});
         // The owner is stored as "M" in front of the customer's key, while setCustomerOwner is
         // given the bare key. This is the KVMS table that TFormYearData also shows, seeded here
         // with other fields.
         for (int i = 0; i < 3; ++i)
           ftest::appendRow(days, {{"KVMS01", "M" + key10(1)},
                                   {"KVMS02", QStringLiteral("2024.0%1.01").arg(i + 1)},
                                   {"KVMS03", QStringLiteral("양")},
                                   {"KVMS04", QStringLiteral("개업")},
                                   {"KVMS08", kSeeded[i]}});
       },
       [](QWidget* screen, const QString& typed) {
         auto* s = qobject_cast<TFormKVDays*>(screen);
         ASSERT_TRUE(s);
         QTest::keyClick(screen->findChild<QTableView*>(QStringLiteral("Grid")), Qt::Key_F3);
         ASSERT_EQ(s->GroupBoxItem->title(), "자료수정");
         typeOver(s->EditNote, typed);
         QTest::keyClick(s->EditNote, Qt::Key_F12);
         // The start of the change is read from the group box's title, its end from editing(), so
         // this case does not depend on which title the screen goes back to.
         EXPECT_FALSE(s->editing());
       },
       [] { return fieldOfEveryRecord("KVMS", OpenKVMS, "KVMS08"); },
       [](QWidget* screen) {
         qobject_cast<TFormKVDays*>(screen)->setCustomerOwner(key10(1), QStringLiteral("김영수"));
       }},
      // The places the shop often delivers to, in the order of their titles.
      {"TFormDQFamousMenu", "Grid",
       [] {
         xDataSet places;
         openMade(places, "DQF", OpenDQFTable);
         const char* titles[] = {"가람병원", "나래호텔", "다솜학교"};
         for (int i = 0; i < 3; ++i)
           ftest::appendRow(
               places,
               {{"DQF01", QString::fromUtf8(titles[i])}, {"DQF02", QStringLiteral("본관")}, {"DQF03", kSeeded[i]}});
       },
       [](QWidget* screen, const QString& typed) {
         auto* s = qobject_cast<TFormDQFamousMenu*>(screen);
         ASSERT_TRUE(s);
         QTest::keyClick(s->Grid, Qt::Key_F3);
         ASSERT_EQ(s->modeCaption(), "자료수정");
         typeOver(s->EditPlace2, typed);
         QTest::keyClick(s->EditPlace2, Qt::Key_F12);
         EXPECT_EQ(s->modeCaption(), "자료조회");
       },
       [] { return fieldOfEveryRecord("DQF", OpenDQFTable, "DQF03"); }},
      // The parcel-number postal table, in the order of its postcodes.
      {"TFormPostMain", "DBGrid1",
       [] {
         xDataSet post;
         openMade(post, "POSTCODE", OpenPostCode);
         const char* dongs[] = {"논현동", "삼성동", "역삼동"};
         for (int i = 0; i < 3; ++i)
           ftest::appendRow(post, {{"ZIPCODE", QStringLiteral("135-0%10").arg(i + 1)},
                                   {"SIDO", QStringLiteral("서울")},
                                   {"GUGUN", QStringLiteral("강남구")},
                                   {"DONG", QString::fromUtf8(dongs[i])},
                                   {"BUNJI", kSeeded[i]},
                                   {"DDD", "02"},
                                   {"ETC", QStringLiteral("서울 강남구 ") + QString::fromUtf8(dongs[i])}});
       },
       [](QWidget* screen, const QString& typed) {
         auto* s = qobject_cast<TFormPostMain*>(screen);
         ASSERT_TRUE(s);
         QTest::keyClick(s->DBGrid1, Qt::Key_F3);
         ASSERT_EQ(s->Mode(), "자료수정");
         typeOver(s->xEditBUNJI, typed);
         QTest::keyClick(s->xEditBUNJI, Qt::Key_F12);
         EXPECT_EQ(s->Mode(), "자료조회");
       },
       [] { return fieldOfEveryRecord("POSTCODE", OpenPostCode, "BUNJI"); }},
      // The road-name postal table of the ZIPCODE folder, in the order of
      // its postcodes.
      {"TFormZipMain", "DBGrid1",
       [] {
         const QString folder = xServerPath() + "/ZIPCODE";
         // openMade looks in the data root itself, so it cannot serve a table in a folder below
         // it. The folder is made before the table, and `made` is gone before OpenZipCode, which
         // takes the data root and not this folder, opens the file.
         if (!QFileInfo::exists(folder + "/ZIPCODE.DBF")) {
           QDir().mkpath(folder);
           xDataSet made;
           xCreateTable(made, folder + "/ZIPCODE.DBF", "ZIPCODE");
         }
         xDataSet road;
         OpenZipCode(xServerPath(), road, false);
         const char* roads[] = {"논현로", "선릉로", "역삼로"};
         for (int i = 0; i < 3; ++i)
           ftest::appendRow(road, {{"ZIPCODE", QStringLiteral("135-0%10").arg(i + 1)},
                                   {"SIDO", QStringLiteral("서울특별시")},
                                   {"GUGUN", QStringLiteral("강남구")},
                                   {"DNAME", QString::fromUtf8(roads[i])},
                                   {"DR", kSeeded[i]},
                                   {"DDD", "02"}});
       },
       [](QWidget* screen, const QString& typed) {
         auto* s = qobject_cast<TFormZipMain*>(screen);
         ASSERT_TRUE(s);
         QTest::keyClick(s->DBGrid1, Qt::Key_F3);
         ASSERT_EQ(s->Mode(), "자료수정");
         typeOver(s->xEditDR, typed);
         QTest::keyClick(s->xEditDR, Qt::Key_F12);
         EXPECT_EQ(s->Mode(), "자료조회");
       },
       [] {
         xDataSet road;
         OpenZipCode(xServerPath(), road, false);
         return fieldOfEveryRecord(road, "DR");
       }},
      {"TFormKVTaxMain", "DBGrid1",
       [] {
         xDataSet partners, head, lines;
         openMade(partners, "EJDOC", OpenEJDOC);
         openMade(lines, "KVTAXB", OpenKVTAXB);
         openMade(head, "KVTAX", OpenKVTAX);
         // A tax document is spread over a head table and a lines table, so it is saved through
         // the writer instead of being appended by hand. The two data sets are declared before the
         // writer and so outlive it.
         TaxDocumentWriter writer(head, lines);
         for (int i = 0; i < 3; ++i) {
           TaxDocument d;
           d.ResetNew(QStringLiteral("1000-0000%1").arg(i + 1));
           // The stored function reads KVTAX05, so the test counts on Header.Company being saved
           // in that field.
           d.Header.Company = kSeeded[i];
           d.row(1).Name = QStringLiteral("품목");
           d.LeavePrice(1, "1000");
           ASSERT_EQ(writer.Save(d, TaxDocumentWriter::Mode::New), TaxDocumentWriter::Outcome::Saved);
         }
       },
       [](QWidget* screen, const QString& typed) {
         auto* s = qobject_cast<TFormKVTaxMain*>(screen);
         ASSERT_TRUE(s);
         ftest::ModalPoller<TFormKVTaxItem> poller([&](TFormKVTaxItem& d) {
           QApplication::setActiveWindow(&d);
           typeOver(d.edit("KVTAX05"), typed);
           QTest::keyClick(d.edit("KVTAX05"), Qt::Key_F12);
         });
         QTest::keyClick(s->DBGrid1, Qt::Key_F3);
         EXPECT_EQ(poller.seen, 1);
       },
       [] { return fieldOfEveryRecord("KVTAX", OpenKVTAX, "KVTAX05"); }},
      {"TFormCoinMain", "DBGrid1",
       [] {
         xDataSet coin;
         // The book is opened by the key of the current month, and the stored function uses the
         // same key. KVB01 takes just two digits here, 01 to 03, and not a whole date as in the
         // bank book.
         OpenCoinBook(xServerPath(), coin, false, TCoinMonth::today().key());
         for (int i = 0; i < 3; ++i)
           ftest::appendRow(coin,
                            {{"KVB01", QStringLiteral("0%1").arg(i + 1)}, {"KVB02", kSeeded[i]}, {"KVB11", "1000"}});
       },
       [](QWidget* screen, const QString& typed) {
         auto* s = qobject_cast<TFormCoinMain*>(screen);
         ASSERT_TRUE(s);
         QTest::keyClick(s->Grid, Qt::Key_F3);
         ASSERT_EQ(s->Mode(), "자료수정");
         typeOver(s->xEditKVB02, typed);
         QTest::keyClick(s->xEditKVB02, Qt::Key_F12);
         EXPECT_EQ(s->Mode(), "자료조회");
       },
       [] {
         xDataSet coin;
         OpenCoinBook(xServerPath(), coin, false, TCoinMonth::today().key());
         return fieldOfEveryRecord(coin, "KVB02");
       }},
  };
}

}  // namespace

// A grid over a table model that does not follow its view highlights one
// row while the screen's label, detail and keys stay on another record.
TEST(PickedRow, EveryRecordGridOfEveryScreenFollowsTheRowItHighlights) {
  RecordingMessages boxes;
  AllScreens all;
  QWidget owner;
  QStringList faults;
  int grids = 0;
  for (const QString& cls : xRegisteredScreens()) {
    // The owner is the parent, but each screen is destroyed at the end of its turn. A deleted
    // child leaves its parent's list, so the owner does not delete it a second time. The screens
    // are not shown here, so the property read below must be set by creating them.
    std::unique_ptr<QWidget> w(xCreateScreen(cls, &owner));
    if (!w) continue;
    for (QTableView* grid : w->findChildren<QTableView*>()) {
      if (!qobject_cast<xTableModel*>(grid->model())) continue;
      ++grids;
      // A grid that was never given the property reads as false, because an unset property is an
      // invalid value, and so it is reported like one set to false.
      if (!grid->property("xTableModelFollows").toBool()) faults << cls + ": " + grid->objectName();
    }
  }
  // Without this an empty registry, or screens that could not be created, would leave no faults
  // and pass.
  EXPECT_GT(grids, 30);
  EXPECT_TRUE(faults.isEmpty()) << faults.join(QLatin1Char('\n')).toStdString();
}

namespace {

// A record grid of a screen: its place among the screen's grids and its
// table's file.
struct GridOfScreen {
  // The place in the list recordGrids returns. The screen is created twice, so a pointer from the
  // first look would be dead in the second, and the grid is found again by this number.
  int index = 0;
  QString name;
  QString path;
};

// A grid counts once its table is open, so this is called on a shown screen. Places in the result
// stay comparable between two instances of a screen as long as the same tables are open in both.
QList<QTableView*> recordGrids(QWidget* screen) {
  QList<QTableView*> out;
  for (QTableView* grid : screen->findChildren<QTableView*>()) {
    auto* model = qobject_cast<xTableModel*>(grid->model());
    if (model && model->table() && model->table()->isOpen()) out << grid;
  }
  return out;
}

// A screen with a record grid, shown (its tables open); none for a screen
// without one.
std::unique_ptr<QWidget> shownScreen(const QString& cls, QWidget* owner) {
  std::unique_ptr<QWidget> w(xCreateScreen(cls, owner));
  if (!w) return w;
  const QList<QTableView*> views = w->findChildren<QTableView*>();
  // Looked at before showing, so a screen without a record grid is not put on the display at all.
  // The caller gets null for it, just as for a screen that could not be created.
  if (std::none_of(views.begin(), views.end(),
                   [](QTableView* v) { return qobject_cast<xTableModel*>(v->model()) != nullptr; }))
    return nullptr;
  w->show();
  QApplication::setActiveWindow(w.get());
  // Lets the events that showing has queued run, so that the views have their layout before a test
  // reads cell positions and clicks on them.
  QApplication::processEvents();
  return w;
}

// A table's file opened as the screens open it, its index kept up to date.
void openFile(xDataSet& ds, const QString& path) {
  const QFileInfo file(path);
  ds.setDatabaseName(file.absolutePath());
  ds.setTableName(file.fileName());
  ds.open();
}

// The live records of a table.
uint32_t liveRecords(xbase::Table& t) {
  // Counts by visiting each record, as recCount takes in the deleted ones too. The table is left
  // on its last record, so a caller that needs its position has to go there again.
  uint32_t n = 0;
  for (uint32_t r = 1; r <= t.recCount(); ++r) {
    t.goTo(r);
    if (!t.deleted()) ++n;
  }
  return n;
}

// The place each label of a screen names that reads "place / count" with
// the count `count`.
QHash<QLabel*, int> placeLabels(QWidget* screen, int count) {
  // The whole text must have this form: "2 / 3" gives place 2 and count 3, while a label with
  // further words around it does not match.
  static const QRegularExpression place(QStringLiteral("^\\s*(\\d+)\\s*/\\s*(\\d+)\\s*$"));
  QHash<QLabel*, int> out;
  for (QLabel* label : screen->findChildren<QLabel*>()) {
    const QRegularExpressionMatch m = place.match(label->text());
    // The count tells a grid's own label from others: with three rows "2 / 3" is taken and "1 /
    // 12" is passed over as belonging to something else.
    if (m.hasMatch() && m.captured(2).toInt() == count) out.insert(label, m.captured(1).toInt());
  }
  return out;
}

}  // namespace

// Every record grid of every registered screen, over three rows of its
// table: the row picked by a click and the row reached by Down is the
// table's record, which the screen's keys act on, and a "place / count"
// label of the screen names it. Grids whose table shows no three blank
// rows (a filter by date or owner) are told apart, not passed over
// silently: the test fails when too few were tried.
TEST(PickedRow, EveryRecordGridOfEveryScreenMovesItsScreenToTheRowPicked) {
  RecordingMessages boxes;
  // Every table of the catalogue, as a shop's first start lays them out.
  xFirstStart(xServerPath());
  AllScreens all;
  QWidget owner;
  QStringList faults, tried, unseeded;
  for (const QString& cls : xRegisteredScreens()) {
    // First look: the tables the grids show, given three rows each.
    QList<GridOfScreen> grids;
    {
      // The first instance serves to learn which files the grids show. It is closed and destroyed
      // at the end of this block, before those files are opened for the blank records.
      std::unique_ptr<QWidget> w = shownScreen(cls, &owner);
      if (!w) continue;
      const QList<QTableView*> found = recordGrids(w.get());
      for (int i = 0; i < found.size(); ++i) {
        xbase::Table* t = qobject_cast<xTableModel*>(found[i]->model())->table();
        // Blank rows cannot be appended to a read-only table, so its grid is left out. The index
        // of the grids after it still counts it, since i runs over all that were found.
        if (t->isReadOnly()) continue;
        grids.push_back({i, found[i]->objectName(), QString::fromStdString(t->path())});
      }
      w->close();
    }
    if (grids.isEmpty()) continue;
    // Blank records appended to the files with fewer than three, taken
    // away again once the screen was tried.
    std::vector<std::pair<QString, std::vector<uint32_t>>> seeded;
    for (const GridOfScreen& g : grids) {
      // Two grids may show the same file. It gets one entry, so its blank records are added and
      // later deleted once.
      if (std::any_of(seeded.begin(), seeded.end(), [&](const auto& s) { return s.first == g.path; })) continue;
      xDataSet ds;
      openFile(ds, g.path);
      std::vector<uint32_t> added;
      // The count starts at the live records: a file with one gets two blanks, a file with three
      // or more gets none. Their record numbers are kept, because a blank row has nothing else to
      // be found by when it is taken away.
      for (uint32_t n = liveRecords(ds.table()); n < 3; ++n) {
        ftest::appendRow(ds, {});
        added.push_back(ds.table().recNo());
      }
      seeded.emplace_back(g.path, added);
    }
    {
      std::unique_ptr<QWidget> w = shownScreen(cls, &owner);
      ASSERT_TRUE(w);
      const QList<QTableView*> found = recordGrids(w.get());
      for (const GridOfScreen& g : grids) {
        const QString at = cls + ": " + g.name;
        // A grid may be gone or hidden in the second instance. An index past the end gives null,
        // and the grid is then listed as not tried.
        QTableView* grid = g.index < found.size() ? found[g.index] : nullptr;
        auto* model = grid ? qobject_cast<xTableModel*>(grid->model()) : nullptr;
        if (!model || !grid->isVisible() || !grid->isEnabled()) {
          unseeded << at + " (not shown)";
          continue;
        }
        // The rows are fetched in full first, because rowCount is used below both as the check for
        // three rows and as the count that a label must show.
        model->fetchAll();
        if (model->rowCount() < 3) {
          unseeded << at + QStringLiteral(" (%1 rows)").arg(model->rowCount());
          continue;
        }
        tried << at;
        auto clickRow = [&](int row) {
          // A cell outside the visible part has a rectangle outside the viewport, and a click on
          // its centre would miss, so the row is brought into view first.
          grid->scrollTo(model->index(row, 0));
          const QRect cell = grid->visualRect(model->index(row, 0));
          QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
        };
        auto expectLabels = [&](int place, const char* how) {
          // The labels are read anew at every step, since their texts change with the row. A
          // screen without such a label reports nothing here and is judged by its record alone.
          const QHash<QLabel*, int> labels = placeLabels(w.get(), model->rowCount());
          for (auto it = labels.cbegin(); it != labels.cend(); ++it)
            if (it.value() != place)
              faults << at + " " + how + ": label " + it.key()->objectName() + " reads " + it.key()->text();
        };
        // Rows count from 0 and places from 1, so row 2 must read as place 3. Starting here makes
        // the click on row 1 a real move, which a screen already standing on that row would not
        // show.
        clickRow(2);
        expectLabels(3, "row 3 clicked");
        clickRow(1);
        // Two things must agree: the row the view highlights, and the record the table stands on,
        // compared with the record number the model keeps for that row. The highlight alone could
        // move while the table stayed behind.
        if (grid->currentIndex().row() != 1 || model->table()->recNo() != model->recNoAt(1))
          faults << at + " by a click";
        expectLabels(2, "row 2 clicked");
        clickRow(0);
        QTest::keyClick(grid, Qt::Key_Down);
        if (grid->currentIndex().row() != 1 || model->table()->recNo() != model->recNoAt(1)) faults << at + " by Down";
        expectLabels(2, "row 2 by Down");
      }
      w->close();
    }
    // Runs after the screen is closed. A deleted record is just marked and keeps its number, so
    // deleting one blank does not shift the numbers of those still to come.
    for (const auto& [path, added] : seeded) {
      xDataSet ds;
      openFile(ds, path);
      xbase::Table& t = ds.table();
      for (uint32_t r : added) {
        t.goTo(r);
        // The lock comes before the change and is given back after the commit, so that the mark is
        // written while the record is still held.
        t.lockRecord(r);
        t.deleteRecord();
        t.commit();
        t.unlockRecord(r);
      }
    }
  }
  // Printed on a passing run as well, so that a grid which has slipped from the tried ones to the
  // others can be noticed.
  std::cout << "tried " << tried.size() << " grids: " << tried.join(QStringLiteral(", ")).toStdString()
            << "\nnot tried: " << unseeded.join(QStringLiteral(", ")).toStdString() << "\n";
  EXPECT_GT(tried.size(), 30);
  EXPECT_TRUE(faults.isEmpty()) << faults.join(QLatin1Char('\n')).toStdString();
}

// The number is the place of the case in pickedRowCases(). The flag is true for picking by Down
// and false for a click.
class PickedRowScreens : public ::testing::TestWithParam<std::tuple<int, bool>> {};

TEST_P(PickedRowScreens, EveryListScreenActsOnThePickedRow) {
  // A copy and not a reference: the list is a temporary that is gone at the end of this line, and
  // a reference into it would dangle.
  const PickedRowCase c = pickedRowCases().at(std::get<0>(GetParam()));
  const bool byKey = std::get<1>(GetParam());
  SCOPED_TRACE(std::string(c.screen) + (byKey ? " by Down" : " by a click"));
  RecordingMessages boxes;
  AllScreens all;
  // The rows have to be in the tables before the screen opens them, and the owner's key has to be
  // set between creating and showing it, hence the order seed, create, prepare, show.
  c.seed();
  QWidget owner;
  std::unique_ptr<QWidget> screen(xCreateScreen(QString::fromLatin1(c.screen), &owner));
  ASSERT_TRUE(screen);
  if (c.prepare) c.prepare(screen.get());
  screen->show();
  QApplication::setActiveWindow(screen.get());
  QTableView* grid = recordGrid(screen.get(), c.grid);
  ASSERT_TRUE(grid);
  auto* model = qobject_cast<xTableModel*>(grid->model());
  // Exactly three, so a row of another owner that slipped into the list fails here, before any row
  // is clicked.
  ASSERT_EQ(model->rowCount(), 3);
  auto clickRow = [&](int row) {
    const QRect cell = grid->visualRect(model->index(row, 0));
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
  };
  // From another row first, so that the picked one is a move.
  if (byKey) {
    // Row 0 and Down, or row 2 and a click on row 1: both ways end on the middle row, which has a
    // neighbour on each side to show a change that went astray.
    clickRow(0);
    QTest::keyClick(grid, Qt::Key_Down);
  } else {
    clickRow(2);
    clickRow(1);
  }
  ASSERT_EQ(grid->currentIndex().row(), 1);
  EXPECT_EQ(model->table()->recNo(), model->recNoAt(1));
  // Not every screen has this label, so it is checked where it is found: row 1 of three must read
  // "2 / 3".
  if (auto* label = screen->findChild<QLabel*>(QStringLiteral("LabelPos"))) {
    EXPECT_EQ(label->text(), "2 / 3");
  }
  const QString typed = c.typed.at(byKey ? 1 : 0);
  c.change(screen.get(), typed);
  // A message box during the change would mean that the screen objected to something, even if the
  // text was stored in the end.
  EXPECT_TRUE(boxes.texts.isEmpty()) << boxes.texts.join(QLatin1Char('\n')).toStdString();
  screen->close();
  // The screen is destroyed before the table is read, so the comparison sees what was written and
  // not what was still being held.
  screen.reset();
  // After a click the texts must be 첫째, 눌러고침, 셋째, and for a renumbered ledger 1, 12, 3. A change
  // to the wrong record shows up twice: in that record and in the second one, which kept its old
  // text.
  EXPECT_EQ(c.stored(), (QStringList{c.seeded[0], typed, c.seeded[2]}));
}

// The end of Range is not included, so the numbers run from 0 to the last case and a case added to
// the list is tried without a change here. Each one is run twice, with names such as
// TFormSGMain_ByClick and TFormSGMain_ByDown.
INSTANTIATE_TEST_SUITE_P(ListScreens, PickedRowScreens,
                         ::testing::Combine(::testing::Range(0, static_cast<int>(pickedRowCases().size())),
                                            ::testing::Bool()),
                         [](const ::testing::TestParamInfo<std::tuple<int, bool>>& info) {
                           return std::string(pickedRowCases().at(std::get<0>(info.param)).screen) +
                                  (std::get<1>(info.param) ? "_ByDown" : "_ByClick");
                         });

// The list screens that change the picked row in place: the last of three
// rows is picked and opened for a change (F3) while another PC deletes it
// (orders_peer). F12 is refused and Esc drops the entry; the screen then
// stands on a row that is there, highlighted, and its place label names
// that row's place, never one past the count ("3 / 2").
class RefusedRowScreens : public ::testing::TestWithParam<const char*> {};

TEST_P(RefusedRowScreens, AfterARowDeletedElsewhereIsRefusedThePlaceAgreesWithTheTable) {
  const QList<PickedRowCase> cases = pickedRowCases();
  // The names are compared as text, not as pointers. The iterator points into `cases`, which
  // therefore is kept for the whole test.
  const auto c = std::find_if(cases.begin(), cases.end(),
                              [](const PickedRowCase& p) { return QLatin1String(p.screen) == GetParam(); });
  ASSERT_NE(c, cases.end());
  RecordingMessages boxes;
  AllScreens all;
  c->seed();
  QWidget owner;
  std::unique_ptr<QWidget> screen(xCreateScreen(QString::fromLatin1(c->screen), &owner));
  ASSERT_TRUE(screen);
  // Shown without calling prepare, which the screens tried here do not have. A case that needs its
  // owner set first could not be added to the values below as it stands.
  screen->show();
  QApplication::setActiveWindow(screen.get());
  QTableView* grid = recordGrid(screen.get(), c->grid);
  ASSERT_TRUE(grid);
  auto* model = qobject_cast<xTableModel*>(grid->model());
  ASSERT_EQ(model->rowCount(), 3);
  QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(model->index(2, 0)).center());
  ASSERT_EQ(model->table()->recNo(), model->recNoAt(2));
  // The change is opened before the other process deletes the row, so that the entry is already
  // under way when its record goes.
  QTest::keyClick(grid, Qt::Key_F3);
  // The other process is given the data root as its first argument, so the table is named relative
  // to it.
  const QString table = QDir(xServerPath()).relativeFilePath(QString::fromStdString(model->table()->path()));
  // A process of its own opens the table separately, as another PC would, instead of sharing
  // anything with the screen's data set.
  QProcess peer;
  peer.setProcessChannelMode(QProcess::ForwardedErrorChannel);
  peer.start(ORDERS_PEER, {xServerPath(), "2026.01.01", "row", table, QString::number(model->recNoAt(2)), "delete"});
  // False also when the program could not be started. The wait blocks this thread without running
  // its event loop, so the screen gets no timer or paint in between and meets the deletion at the
  // next key.
  ASSERT_TRUE(peer.waitForFinished(60000));
  ASSERT_EQ(peer.exitCode(), 0);
  // The key goes to the box that has the focus, as when the clerk types, and to the screen itself
  // when nothing has it.
  QWidget* typing = QApplication::focusWidget() ? QApplication::focusWidget() : screen.get();
  QTest::keyClick(typing, Qt::Key_F12);
  // An ASSERT, because first() on an empty list is not allowed. Just the opening words of the
  // message are compared, so what follows them may differ between the screens.
  ASSERT_FALSE(boxes.texts.isEmpty());
  EXPECT_TRUE(boxes.texts.first().startsWith("다른 컴퓨터에서 삭제된 ")) << boxes.texts.first().toStdString();
  // Asked again, because the refused F12 and its message may have moved the focus since the last
  // key.
  typing = QApplication::focusWidget() ? QApplication::focusWidget() : screen.get();
  QTest::keyClick(typing, Qt::Key_Escape);
  xbase::Table& t = *model->table();
  // There must be a record to stand on before its deleted mark and its number can mean anything.
  ASSERT_FALSE(t.eof());
  t.goTo(t.recNo());
  EXPECT_FALSE(t.deleted()) << "the screen stands on the row deleted elsewhere";
  // Without a highlighted row the left side is 0. Record numbers start at 1, so a screen that
  // highlights nothing fails too.
  EXPECT_EQ(grid->currentIndex().isValid() ? model->recNoAt(grid->currentIndex().row()) : 0u, t.recNo());
  // Every label of this form is looked at, whatever its count, unlike in placeLabels: picking them
  // by the right count would pass over just those that still show a stale one. With two rows left
  // "2 / 2" can pass, while "3 / 2" fails the first check.
  for (QLabel* label : screen->findChildren<QLabel*>()) {
    static const QRegularExpression place(QStringLiteral("^\\s*(\\d+)\\s*/\\s*(\\d+)\\s*$"));
    const QRegularExpressionMatch m = place.match(label->text());
    if (m.hasMatch()) {
      EXPECT_LE(m.captured(1).toInt(), m.captured(2).toInt()) << label->objectName().toStdString();
      // The place must also belong to the highlighted row, since a number within the count could
      // still name another row.
      EXPECT_EQ(m.captured(1).toLong(), model->positionOfRow(grid->currentIndex().row()))
          << label->objectName().toStdString();
    }
  }
  screen->close();
}

// Each value must be the class name of a case in pickedRowCases(), or the search at the start of
// the test fails. The name serves as the test's name as it is.
INSTANTIATE_TEST_SUITE_P(ListScreens, RefusedRowScreens,
                         ::testing::Values("TFormSGMain", "TFormYearData", "TFormBankMain", "TFormCoinMain"),
                         [](const ::testing::TestParamInfo<const char*>& info) { return std::string(info.param); });
