// The three book screens on the offscreen platform, driven by keys.
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <deque>
#include <functional>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QTest>

#include "BookTestSupport.h"
#include "books/uBookMain.h"
#include "session/xSession.h"
#include "settings/xIniFile.h"
#include "text/xClock.h"
#include "widgets/xEdit.h"

namespace {

// Shared ground for the tests below: the screens are built in the test process and driven through
// their own keys and boxes. The clock and the message recorder are members, so they stand before a
// screen is made and last until the test body has ended.
class BookScreens : public ::testing::Test {
 protected:
  // The caller owns the form, and it goes when the pointer leaves scope. Events are run once after
  // show(), so that work queued by showing is done before a test sends its first key.
  template <typename Form>
  std::unique_ptr<Form> show() {
    auto f = std::make_unique<Form>();
    f->show();
    QApplication::processEvents();
    return f;
  }
  // A key that opens a modal dialog comes back when that dialog has closed. The poller that
  // answers the dialog must therefore be made before this call.
  void key(QWidget* w, Qt::Key k) {
    QTest::keyClick(w, k);
    QApplication::processEvents();
  }
  // Typed by keys; Korean text (no key of its own) is put in as an input
  // method would.
  void type(TxEdit* e, const QString& text) {
    e->setFocus();
    // The first key then replaces the old text; without the selection a typed "0" would join what
    // the box already holds.
    e->selectAll();
    bool ascii = true;
    // One character of 128 or above sends the whole text through setText. An empty text counts as
    // ASCII and sends no key, so it leaves the box as it was.
    for (QChar c : text) ascii = ascii && c.unicode() < 128;
    if (ascii)
      QTest::keyClicks(e, text);
    else
      e->setText(text);
  }
  void shot(QWidget* w, const QString& name) {
    // The widget keeps this size afterwards. A picture that cannot be saved does not fail the
    // test.
    w->resize(1000, 680);
    w->grab().save(QString::fromStdString(odtest::artefactDir()) + "/" + name);
  }
  int visibleRows(TFormBookMain& f) {
    // Counting after a refresh and a full fetch takes in rows stored or filtered since the last
    // call, not just those the grid had loaded so far.
    f.Model->refresh();
    f.Model->fetchAll();
    return f.Model->rowCount();
  }
  // A new entry takes its date from here, which is why the card test expects "2024.03.05" in
  // KVB01.
  xFixedClock clock{QDateTime(QDate(2024, 3, 5), QTime(10, 0))};
  // Tests lay the replies ready in answers before the step that asks, and read afterwards in texts
  // what was said.
  ftest::RecordingMessages msgs;
};

TEST_F(BookScreens, AFirstShowLaysOutMissingTablesAndOpensOnTheLastRow) {
  // Checked before the form exists, so the files found below must come from showing it.
  EXPECT_FALSE(QFileInfo::exists(xServerPath() + "/KVCARD.DBF"));
  auto f = show<TFormCardMain>();
  for (const char* t : {"KVCARD.DBF", "KVCARD.NSX", "KVD.DBF"})
    EXPECT_TRUE(QFileInfo::exists(xServerPath() + "/" + t)) << t;
  EXPECT_EQ(f->windowTitle(), " 카드관리");
  EXPECT_EQ(f->Mode(), "자료조회");
  EXPECT_EQ(f->Book.tagNames(), (QStringList{"KVB01", "KVB03"}));
}

TEST_F(BookScreens, RightsEnableTheKeysOfEveryBook) {
  struct Case {
    bool add, rep, del, prt;
  };
  // The second and third rows are opposites: rep and prt are on while add and del are off, then
  // the other way round. With all on and all off around them, each right is seen in both states.
  const Case cases[] = {
      {true, true, true, true}, {false, true, false, true}, {true, false, true, false}, {false, false, false, false}};
  // The folder has to be there before the settings file can be written into it.
  QDir().mkpath(xServerPath() + "/LOG");
  xIniWrite(xServerPath() + "/LOG/KVUSER.INI", "PASS", "PassNoUse", "N");
  for (const Case& c : cases) {
    xSessionInfo s;
    s.signedIn = true;
    s.canAdd = c.add;
    s.canRep = c.rep;
    s.canDel = c.del;
    s.canPrt = c.prt;
    s.canCos = true;
    // The session comes before the screens, which are expected to show its rights as soon as they
    // open.
    xSetSession(s);
    for (TBookKind kind : {TBookKind::Bank, TBookKind::Lent, TBookKind::Card}) {
      std::unique_ptr<TFormBookMain> f;
      if (kind == TBookKind::Bank) f = show<TFormBankMain>();
      if (kind == TBookKind::Lent) f = show<TFormLentMain>();
      if (kind == TBookKind::Card) f = show<TFormCardMain>();
      const std::string what = f->Config.className.toStdString() + " add/rep/del/prt " + std::to_string(c.add) +
                               std::to_string(c.rep) + std::to_string(c.del) + std::to_string(c.prt);
      EXPECT_EQ(f->SpeedButtonAdd->isEnabled(), c.add) << what;
      EXPECT_EQ(f->SpeedButtonRep->isEnabled(), c.rep) << what;
      EXPECT_EQ(f->SpeedButtonDel->isEnabled(), c.del) << what;
      EXPECT_EQ(f->SpeedButtonP94->isEnabled(), c.prt) << what << " (F9; the loan report too)";
      // The button pointer can be null, so F8 is checked where the screen has that button.
      if (f->SpeedButtonP93) {
        EXPECT_EQ(f->SpeedButtonP93->isEnabled(), c.prt) << what << " (F8)";
      }
      key(f.get(), Qt::Key_F2);
      EXPECT_EQ(f->Mode(), c.add ? "신규입력" : "자료조회") << what;
      // Escape is sent only when F2 was allowed to begin an entry; the browse check that follows
      // then holds for both outcomes.
      if (c.add) key(f.get(), Qt::Key_Escape);
      EXPECT_EQ(f->Mode(), "자료조회") << what;
      f->close();
    }
  }
  // The session outlives the test, so the last case's rights would otherwise reach whatever runs
  // next.
  xClearSession();
}

TEST_F(BookScreens, CardPaymentKeepsTheTypedTotalAndF12SavesOnlyInEntryMode) {
  btest::addRows(TBookKind::Card,
                 {{{"KVB01", "2024.03.01"}, {"KVB03", "국민카드"}}, {{"KVB01", "2024.03.02"}, {"KVB03", "신한카드"}}});
  {
    // The inner block ends the data set before the form opens the same master table.
    xDataSet d;
    xOpenBookMaster(TBookKind::Card, xServerPath(), d, false);
    ftest::appendRow(d, {{"KVD01", "국민카드"}, {"KVD02", "1234"}});
  }
  auto f = show<TFormCardMain>();
  ASSERT_EQ(visibleRows(*f), 2);
  // The picker opens on its first row, and the master holds one card, so accepting at once chooses
  // 국민카드.
  ftest::ModalPoller<TFormBookSeek> pick([](TFormBookSeek& d) { d.accept(); });
  key(f.get(), Qt::Key_F11);  // "특정 카드 자료만[F11]"
  EXPECT_EQ(pick.seen, 1);
  // Four Korean letters take 8 bytes in CP949, so the expected filter is the name followed by 6
  // spaces.
  EXPECT_EQ(f->AccountFilter, xCP949PadRight("국민카드", 14)) << "the card name at its full width";
  EXPECT_EQ(visibleRows(*f), 1);
  // F12 has two meanings: here it lifts the card filter and must leave the mode alone, while
  // further down, after F2, it stores the entry.
  key(f.get(), Qt::Key_F12);  // browsing: "전체 카드 자료를[F12]"
  EXPECT_EQ(visibleRows(*f), 2);
  EXPECT_EQ(f->Mode(), "자료조회");

  key(f.get(), Qt::Key_F2);
  EXPECT_EQ(f->Boxes["KVB01"]->text(), "2024.03.05") << "today";
  type(f->Boxes["KVB02"], "202403");
  type(f->Boxes["KVB03"], "국민카드");
  type(f->Boxes["KVB11"], "100000");
  type(f->Boxes["KVB12"], "50000");
  type(f->Boxes["KVB13"], "0");
  // The parts add up to 100000 + 50000 + 0 = 150000. Typing 120000 instead makes a total computed
  // by the program show up as a failure.
  type(f->Boxes["KVB14"], "120000");
  shot(f.get(), "card_entry.png");
  key(f.get(), Qt::Key_F12);  // entry: save
  EXPECT_EQ(f->Mode(), "자료조회");
  xDataSet check;
  xOpenBook(TBookKind::Card, xServerPath(), check, false);
  // In date order the new row of 2024.03.05 comes after the two seeded ones, so goBottom lands on
  // it.
  check.setOrder(1);
  check.table().goBottom();
  EXPECT_EQ(check.fieldText("KVB03"), "국민카드");
  EXPECT_EQ(check.fieldText("KVB02"), "2024.03");
  EXPECT_EQ(check.table().number("KVB11"), 100000);
  EXPECT_EQ(check.table().number("KVB12"), 50000);
  EXPECT_EQ(check.table().number("KVB14"), 120000) << "the typed total, nothing computed";
  EXPECT_EQ(visibleRows(*f), 3);
  shot(f.get(), "card_browse.png");
}

TEST_F(BookScreens, LoanFilterOnATwelveByteLoanNameShowsItsRows) {
  // The name fills the 12 bytes of KVL01 but leaves 6 bytes of padding in KVB03, so the filter
  // must match across the two widths. The second loan is there to be filtered out.
  btest::addRows(TBookKind::Lent, {{{"KVB01", "2024.03.01"}, {"KVB03", "주택담보대출"}, {"KVB11", "1"}},
                                   {{"KVB01", "2024.03.02"}, {"KVB03", "신용"}, {"KVB11", "2"}}});
  {
    xDataSet d;
    xOpenBookMaster(TBookKind::Lent, xServerPath(), d, false);
    ftest::appendRow(d, {{"KVL01", "주택담보대출"}, {"KVL02", "2020.01.01"}});
  }
  auto f = show<TFormLentMain>();
  ftest::ModalPoller<TFormBookSeek> pick([](TFormBookSeek& d) { d.accept(); });
  key(f.get(), Qt::Key_F10);
  EXPECT_EQ(visibleRows(*f), 1) << "KVL01 (12 bytes) against KVB03 (18 bytes)";
  EXPECT_EQ(f->Model->columns().size(), 6);
  EXPECT_EQ(f->Model->columns().first().field, f->Model->columns().last().field) << "KVB01 twice";
  // F11 brings back both rows, yet the chosen loan name stays in AccountFilter.
  key(f.get(), Qt::Key_F11);
  EXPECT_EQ(visibleRows(*f), 2);
  EXPECT_FALSE(f->AccountFilter.trimmed().isEmpty()) << "kept for the report";
  shot(f.get(), "lent_browse.png");
}

TEST_F(BookScreens, BankSaveRunsTheBalanceAndTheSettingsDialogWritesOnlyOnConfirm) {
  btest::addRows(TBookKind::Bank, {btest::bank("2024.03.01", "입금", "국민", 100000, 0, 100000)});
  auto f = show<TFormBankMain>();
  key(f.get(), Qt::Key_F2);
  type(f->Boxes["KVB02"], "출금");
  type(f->Boxes["KVB03"], "국민");
  // 30000 goes out of a balance of 100000, so the stored balances must read 100000 and then 70000
  // although no balance is typed.
  type(f->Boxes["KVB12"], "30000");
  shot(f.get(), "bank_entry.png");
  key(f.get(), Qt::Key_F12);
  EXPECT_EQ(btest::balancesOf("국민"), (std::vector<qint64>{100000, 70000}));
  shot(f.get(), "bank_browse.png");

  const QString ini = xBankIniPath();
  {
    TFormBankStat d;
    // Both choices are changed before closing, so an empty BANKSTAT proves that the close box
    // drops them.
    d.show();
    d.RadioAll->setChecked(true);
    d.CheckAuto->setChecked(false);
    d.close();  // the window's close box
  }
  EXPECT_TRUE(xIniFile(ini).value("SET", "BANKSTAT").isEmpty()) << "nothing written";
  // The same two choices are now left with Escape, which in this dialog confirms. They must reach
  // the settings file as "2" and "N" and the open bank screen as two false flags.
  ftest::ModalPoller<TFormBankStat> stat([](TFormBankStat& d) {
    d.RadioAll->setChecked(true);
    d.CheckAuto->setChecked(false);
    QTest::keyClick(&d, Qt::Key_Escape);
  });
  QTest::mouseClick(f->SpeedButtonSet, Qt::LeftButton);
  EXPECT_EQ(stat.seen, 1);
  EXPECT_EQ(xIniFile(ini).value("SET", "BANKSTAT"), "2");
  EXPECT_EQ(xIniFile(ini).value("SET", "BANKAUTO"), "N");
  EXPECT_FALSE(f->PerAccount);
  EXPECT_FALSE(f->AutoBalance);
}

}  // namespace

#include <QComboBox>

#include "excel/uDBF2Excel.h"
#include "foundation/excel/tests/xls_readback.h"

namespace {

// The bank book's export writes the rows the screen shows (its account
// filter, in its order) under the nine titles.
TEST_F(BookScreens, BankExportWritesTheShownRowsInTheScreensOrder) {
  // The descriptions run against the dates: 가 is the latest row and 나 the earlier one. Date order
  // or the order of entry would thus give another sheet than description order, and the 신한 row
  // shows whether the filter holds.
  btest::addRows(TBookKind::Bank,
                 {btest::bank("2024.03.02", "나", "국민", 1, 0, 11), btest::bank("2024.03.01", "다", "신한", 2, 0, 22),
                  btest::bank("2024.03.03", "가", "국민", 0, 3, -33)});
  {
    xDataSet d;
    xOpenBookMaster(TBookKind::Bank, xServerPath(), d, false);
    ftest::appendRow(d, {{"KVG01", "국민"}});
  }
  auto f = show<TFormBankMain>();
  // The order is chosen before the account filter goes on, so the export also shows that filtering
  // keeps it.
  f->Book.setOrder(2);  // description order
  ftest::ModalPoller<TFormBookSeek> pick([](TFormBookSeek& d) { d.accept(); });
  key(f.get(), Qt::Key_F10);
  const QStringList titles{"적요일", "적요", "거래은행", "출금액", "입금액", "잔액", "비고", "기타사항", "참고사항"};
  const QString out = QString::fromStdString(odtest::home()) + "/bank.xls";
  QString name, count;
  int pairs = 0;
  ftest::ModalPoller<TFormDBF2Excel> excel([&](TFormDBF2Excel& d) {
    name = d.ExportName;
    pairs = d.FieldList.size();
    count = d.LabelCount->text();
    // Each box in turn gets the title at the same place in the list, which is why the first row
    // read back must equal titles.
    for (int i = 0; i < titles.size(); ++i) d.ComboBoxF[i]->setCurrentText(titles[i]);
    d.OutputFile = out;
    d.Save();
    d.close();
  });
  // The reply has to be ready beforehand, since ExportExcel runs through the dialog and its
  // question before it returns.
  msgs.answers = {false};  // do not open the file
  f->ExportExcel();
  EXPECT_EQ(excel.seen, 1);
  EXPECT_EQ(name, "BankMain");
  EXPECT_EQ(pairs, 9);
  EXPECT_EQ(count, "해당자료가 2개 존재합니다");
  QString error;
  const TxXlsRows back = xlstest::trimmed(xlstest::readFreeXL(out, &error));
  // One title row and two data rows. An ASSERT stops here because the lines below index all three.
  ASSERT_EQ(back.size(), 3) << error.toStdString();
  EXPECT_EQ(back[0], titles);
  // The sheet has the withdrawal before the deposit, the reverse of bank()'s arguments: 0, 3, -33
  // comes back as "3", "0", "-33".
  EXPECT_EQ(back[1].mid(0, 6), (QStringList{"2024.03.03", "가", "국민", "3", "0", "-33"}));
  EXPECT_EQ(back[2].mid(0, 6), (QStringList{"2024.03.02", "나", "국민", "0", "1", "11"}));
}

}  // namespace

#include <QMenu>

namespace {

// The grid's pop-up items per book: the loan book shows its two Excel
// items without their work; the card book has only the font and layout.
TEST_F(BookScreens, PopupItemsPerBook) {
  struct Case {
    TBookKind kind;
    QStringList items;  // the leading words, "-" before an item shown disabled
  };
  const Case cases[] = {
      {TBookKind::Bank, {"&1. 엑셀로 저장하기", "&2. 엑셀을 붙여넣기", "&3. 폰트지정", "&4. 셀순서 초기화"}},
      {TBookKind::Lent, {"-&1. 엑셀로 저장하기", "-&2. 엑셀을 붙여넣기", "&3. 폰트지정", "&4. 셀순서 초기화"}},
      {TBookKind::Card, {"&1. 폰트지정", "&2. 셀순서 초기화"}},
  };
  for (const Case& c : cases) {
    TFormBookMain f(c.kind);
    QMenu menu;
    // The menu is filled without showing the form. Item texts are then cut at the first " - ", so
    // "&1. A - B" would be compared as "&1. A".
    f.FillPopup(menu);
    QStringList items;
    for (QAction* a : menu.actions())
      items << (a->isEnabled() ? QString() : QStringLiteral("-")) + a->text().section(QStringLiteral(" - "), 0, 0);
    EXPECT_EQ(items, c.items) << f.Config.className.toStdString();
  }
}

}  // namespace

namespace {

// The names a book's screen and dialogs keep their places and order under
// in the settings file: a shop's saved settings are found again only under
// these.
TEST(BookNames, EachBookKeepsItsSettingsUnderItsOwnNames) {
  const struct {
    TBookKind kind;
    const char* names[6];  // class, screen, find, sort, master, picker
  } cases[] = {
      {TBookKind::Bank, {"TFormBankMain", "BankMain", "BankFound", "BankSort", "BankData", "BankSeek"}},
      {TBookKind::Lent, {"TFormLentMain", "LentMain", "LentFound", "LentSort", "LentData", "LentSeek"}},
      {TBookKind::Card, {"TFormCardMain", "CardMain", "CardFound", "CardSort", "CardData", "CardSeek"}},
  };
  for (const auto& c : cases) {
    const TBookConfig& b = xBookConfig(c.kind);
    // The order here must follow the names column of the table above, as the two lists are
    // compared place by place.
    const QStringList names{b.className, b.key, b.findKey, b.sortKey, b.master.editorKey, b.master.pickerKey};
    QStringList expected;
    for (const char* n : c.names) expected << QString::fromLatin1(n);
    EXPECT_EQ(names, expected) << c.names[0];
  }
}

}  // namespace

namespace {

// A bank row being changed is deleted or changed by another PC before F12:
// told in Korean, naming the row; refused, the entry keeps what was typed
// and the book is byte for byte as the other PC left it; agreed, the typed
// row is written over the change. Rows another PC adds, which only move
// this row's balance, ask nothing.
TEST_F(BookScreens, ABankRowDeletedOrChangedElsewhereIsNeverWrittenUnasked) {
  // Each case supplies what happens between loading the row and saving it, the replies laid ready,
  // the start of the first message and whether the save must be refused. Only the start is
  // compared, so the text after the opening bracket may vary.
  const struct {
    const char* name;
    std::function<void()> elsewhere;
    std::deque<bool> answers;
    const char* told;  // "" when nothing is said
    bool refused;
  } cases[] = {
      {"deleted",
       [] { btest::rowElsewhere("KVBANK.DBF", 2, {"delete"}); },
       {false},
       "다른 컴퓨터에서 삭제된 예금관리 2024.03.02 출금",
       true},
      {"description changed, kept",
       [] {
         btest::rowElsewhere("KVBANK.DBF", 2, {"KVB02", "이체"});
       },
       {false, false},
       "다른 컴퓨터에서 바뀐 예금관리 2024.03.02 출금입니다 (",
       true},
      {"description changed, written over",
       [] {
         btest::rowElsewhere("KVBANK.DBF", 2, {"KVB02", "이체"});
       },
       {true},
       "다른 컴퓨터에서 바뀐 예금관리 2024.03.02 출금입니다 (",
       false},
      {"rows added to the account",
       [] {
         // The rows come from a separate process, as from another PC. ASSERT_EQ can stand here
         // because the lambda returns nothing.
         ASSERT_EQ(QProcess::execute(PLANNER_PEER, {"bank", "국민", "3", "7"}), 0);
       },
       {},
       "",
       false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Table and index files go together, so every case begins with the same two rows and record 2
    // is the 출금 row. The form closed at the end of the previous round must have let go of them.
    for (const QString& f : QDir(xServerPath()).entryList({"KVBANK.*"}, QDir::Files))
      QFile::remove(xServerPath() + "/" + f);
    btest::addRows(TBookKind::Bank, {btest::bank("2024.03.01", "입금", "국민", 100000, 0, 100000),
                                     btest::bank("2024.03.02", "출금", "국민", 0, 30000, 70000)});
    auto f = show<TFormBankMain>();
    // The table is moved first and the grid brought after it; F3 then loads record 2 rather than
    // the row the screen opened on.
    f->Book.table().goTo(2);
    f->Model->syncCurrent();
    key(f.get(), Qt::Key_F3);
    ASSERT_EQ(f->Mode(), "자료수정");
    type(f->Boxes["KVB02"], "바뀐내역");
    // The change must fall after F3 has loaded the row and before F12 saves it, or there would be
    // no conflict to detect.
    c.elsewhere();
    const QString path = xServerPath() + "/KVBANK.DBF";
    // Taken after the other PC's change, so an equal file later proves that the refused save wrote
    // nothing.
    const QByteArray before = ftest::readFile(path);
    // Earlier messages are dropped so that first() is the one F12 brought up.
    msgs.texts.clear();
    msgs.answers = c.answers;
    key(f.get(), Qt::Key_F12);
    if (*c.told) {
      ASSERT_FALSE(msgs.texts.isEmpty());
      EXPECT_TRUE(msgs.texts.first().startsWith(QString::fromUtf8(c.told))) << msgs.texts.first().toStdString();
    } else {
      EXPECT_TRUE(msgs.texts.isEmpty()) << msgs.texts.join('|').toStdString();
    }
    if (c.refused) {
      EXPECT_EQ(f->Mode(), "자료수정");
      EXPECT_EQ(f->Boxes["KVB02"]->text().trimmed(), "바뀐내역");
      EXPECT_EQ(ftest::readFile(path), before);
    } else {
      EXPECT_EQ(f->Mode(), "자료조회");
      // Reading record 2 again shows that the save went into the same record.
      f->Book.table().goTo(2);
      EXPECT_EQ(f->Book.fieldText("KVB02").trimmed(), "바뀐내역");
    }
    f->close();
  }
}

}  // namespace
