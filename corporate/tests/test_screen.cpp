// The corporate master screen driven by keys: empty table, delete, rights,
// call hand-offs, the duplicate check with its list, the sort dialog and
// the settings.
#include <QCheckBox>
#include <QDir>
#include <QGroupBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>

#include "CorporateTestSupport.h"
#include "testsupport/TestHome.h"
#include "testsupport/TestPaths.h"
#include "settings/xIniFile.h"
#include "shell/xMailSend.h"
#include "shell/xSMS.h"
#include "tables/xMemoFiles.h"
#include "text/xClock.h"
#include "text/xCodePage.h"
#include "company/uCorpDupe.h"
#include "company/uCorpMain.h"
#include "company/uCorpMainSet.h"
#include "company/uCorpSort.h"
#include "grids/uSearchGrid.h"
#include "widgets/xEdit.h"
#include "customers/master/uKVSaup.h"
#include "customers/master/uKVTel.h"
#include <QStandardItemModel>

using corptest::addCompany;
using corptest::no;

namespace {

class CorpScreenTest : public ::testing::Test {
 protected:
  void SetUp() override { corptest::createTables(); }
  TxEdit* edit(TFormCorpMain& f, const char* field) { return f.edit(QString::fromLatin1(field)); }
  void key(QWidget* w, int k, Qt::KeyboardModifiers m = Qt::NoModifier) { QTest::keyClick(w, Qt::Key(k), m); }
  // Sends each character as the text of a key press without a key code, so Korean text passes
  // through the field's key handling, which setText would bypass.
  void type(QWidget* w, const QString& text) {
    for (const QChar ch : text) {
      QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(ch));
      QApplication::sendEvent(w, &press);
    }
  }
  // Looks the company up by number and then puts the earlier order back, so a test's chosen order
  // survives. Moving the table does not refresh the fields; ShowCorpRecord does that.
  void goTo(TFormCorpMain& f, int n) {
    const int tag = f.companies().order();
    f.companies().setOrderByName("KVM05");
    ASSERT_TRUE(f.companies().seek(no(n)));
    f.companies().setOrder(tag);
    f.ShowCorpRecord();
  }
  // Three companies; company 2 has a business fax and a mobile equal to
  // its business telephone.
  void addThree() {
    // The tables close when this helper returns, before a form opens them. KVM65 is written by
    // hand because the duplicate check searches it.
    corptest::Tables t;
    addCompany(t.kvc, 1, {{"KVM01", "가나상사"}, {"KVM13", "010-1234-5678"}, {"KVM65", "가나상사01012345678,,,,,,,"}});
    addCompany(t.kvc, 2,
               {{"KVM01", "다라물산"},
                {"KVM12", "010-555-6666"},
                {"KVM27", "010-555-6666"},
                {"KVM28", "02-555-7777"},
                {"KVM65", "다라물산,0105556666,0105556666,025557777,,,,"}});
    // This number is one digit longer than company 1's mobile and contains it: 01012345678 is
    // found inside 010123456789.
    addCompany(t.kvc, 3, {{"KVM01", "마바"}, {"KVM65", "마바010123456789,,,,,,,"}});
  }
  QString callerIdSeri(const QString& key) {
    xDataSet cid;
    OpenKVCIDT(xServerPath(), cid, false);
    cid.setOrderByName("CIDSNUM");
    // A missing row and a row with an empty CIDSERI give different results, so a test can tell
    // "not stamped" from "no such call".
    return cid.seek(key) ? cid.fieldText("CIDSERI") : QStringLiteral("<missing>");
  }
  static QColor background(TxEdit* e) { return e->color(); }

  ftest::RecordingMessages messages;
};

TEST_F(CorpScreenTest, EmptyTableCountsZeroRefusesDeleteAndProposesOne) {
  TFormCorpMain f;
  f.show();
  EXPECT_EQ(f.GroupBoxBase->title(), "조회");
  EXPECT_EQ(f.LabelPosition->text(), "0 / 0");
  key(&f, Qt::Key_F4);
  ASSERT_EQ(messages.messages.size(), 1);
  EXPECT_EQ(messages.messages.first(), "삭제할 자료가 없습니다.\r\r확인 후 다시 작업바랍니다.");
  // The empty table is noticed before the question whether to delete is asked.
  EXPECT_TRUE(messages.questions.isEmpty());
  key(&f, Qt::Key_F2);
  EXPECT_EQ(f.GroupBoxBase->title(), "입력");
  EXPECT_EQ(edit(f, "KVM05")->text(), "         1");
  EXPECT_EQ(f.LabelSortCaption->text(), "LastNo");
  // Both mobile fields of a new entry start with a proposed 01.
  EXPECT_EQ(edit(f, "KVM12")->text().left(2), "01");
  EXPECT_EQ(edit(f, "KVM13")->text().left(2), "01");
  EXPECT_TRUE(f.CheckBoxKVM49->isChecked());
  type(edit(f, "KVM01"), "새상사");
  f.MemoCorp->setPlainText("첫 거래");
  key(edit(f, "KVM01"), Qt::Key_F12);
  EXPECT_EQ(f.GroupBoxBase->title(), "조회");
  EXPECT_EQ(f.LabelPosition->text(), "1 / 1");
  EXPECT_EQ(f.companies().fieldText("KVM01"), "새상사");
  EXPECT_EQ(f.companies().fieldText("KVM12"), "01");  // the proposed mobile, without the mask's "-"
  // The search text begins with the company's date, which for a new entry is today.
  EXPECT_EQ(f.companies().fieldText("KVM65").left(10), xDateToStr(xToday()));
  // The memo was typed without a line end; the file gets one and is written in code page 949.
  EXPECT_EQ(ftest::readFile(xCorpMemoPath(no(1))), xToCP949("첫 거래\r\n"));
  f.close();
}

// A new company typed with a number another row holds: the screen asks;
// a no leaves the entry as typed, a yes saves it under the next number.
TEST_F(CorpScreenTest, ATakenNumberIsAskedAboutAndAYesSavesUnderTheNextNumber) {
  addThree();
  TFormCorpMain f;
  f.show();
  key(&f, Qt::Key_F2);
  ASSERT_EQ(edit(f, "KVM05")->text(), no(4));
  edit(f, "KVM05")->setText(no(2));
  type(edit(f, "KVM01"), "겹친상사");
  // Answers are used up in order: the first F12 gets a no, the second a yes.
  messages.answers = {false, true};
  key(edit(f, "KVM01"), Qt::Key_F12);
  ASSERT_EQ(messages.questions, QStringList{xCorpNumberTakenQuestion()});
  EXPECT_EQ(f.GroupBoxBase->title(), "입력");
  EXPECT_EQ(edit(f, "KVM05")->text(), no(2));
  {
    xDataSet kvc;
    // Reads the table through a handle of its own, so it sees what was stored and not what the
    // form is holding.
    OpenKVC(xServerPath(), kvc, false);
    EXPECT_EQ(corptest::countRows(kvc, "KVM01", "겹친상사"), 0);
  }
  key(edit(f, "KVM01"), Qt::Key_F12);
  EXPECT_EQ(messages.questions.size(), 2);
  EXPECT_TRUE(messages.messages.isEmpty()) << messages.messages.join("|").toStdString();
  EXPECT_EQ(f.GroupBoxBase->title(), "조회");
  EXPECT_EQ(f.companies().fieldText("KVM01"), "겹친상사");
  // The next number follows the highest one in use: companies 1 to 3 exist, so the entry typed as
  // 2 becomes 4, not 3.
  EXPECT_EQ(f.companies().fieldText("KVM05"), no(4));
  EXPECT_EQ(f.LabelPosition->text().right(1), "4");
  f.close();
}

TEST_F(CorpScreenTest, DeleteLogsMovesBackAndKeepsLedgerRowsAndMemo) {
  addThree();
  ftest::writeFile(xCorpMemoPath(no(3)), "memo\r\n");
  {
    xDataSet lst;
    const QString path = xServerPath() + "/KVLST.DBF";
    xCreateTable(lst, path, "KVLST");
    OpenKVLST(xServerPath(), lst, false);
    // Rows of this table refer to a company by its padded number followed by "C".
    ftest::appendRow(lst, {{"KVLST01", no(3) + "C"}, {"KVLST03", "납품"}});
  }
  TFormCorpMain f;
  f.show();
  f.companies().setOrderByName("KVM05");
  // In number order the last row is company 3, so the delete has no following row to move to.
  f.companies().table().goBottom();
  f.ShowCorpRecord();
  ASSERT_EQ(edit(f, "KVM05")->text(), no(3));
  key(&f, Qt::Key_F4);
  ASSERT_EQ(messages.questions.size(), 1);
  EXPECT_TRUE(messages.questions.first().startsWith("확실히 삭제하겠습니까 ?"));
  // With the last company gone the screen steps back to number 2, and both the place and the count
  // drop to 2.
  EXPECT_EQ(edit(f, "KVM05")->text(), no(2));
  EXPECT_EQ(f.LabelPosition->text(), "2 / 2");
  f.close();
  xDataSet events;
  OpenKVEVENT(xServerPath(), events, false);
  // The deletion was logged last, so its entry is the bottom row: the table's short name, the
  // action and the company's number.
  events.table().goBottom();
  EXPECT_EQ(events.fieldText("KVEVENT03"), "KVC");
  EXPECT_EQ(events.fieldText("KVEVENT04"), "삭제");
  EXPECT_EQ(events.fieldText("KVEVENT05"), no(3));
  // Deleting removes only the company's row. The memo file stays, and so does the ledger row
  // checked below.
  EXPECT_TRUE(QFileInfo::exists(xCorpMemoPath(no(3))));
  xDataSet lst;
  OpenKVLST(xServerPath(), lst, false);
  EXPECT_EQ(corptest::countRows(lst, "KVLST01", no(3) + "C"), 1);
}

TEST_F(CorpScreenTest, WithoutTheAddRightPageKeysDoNothing) {
  addThree();
  // The first of the four rights is the one to add, and it alone is taken away.
  ftest::signIn({false, true, true, true});
  TFormCorpMain f;
  f.show();
  EXPECT_FALSE(f.SpeedButtonNew->isEnabled());
  const QString before = f.LabelPosition->text();
  // PageUp and PageDown depend on the right to add; the navigator buttons do not, which the click
  // further down shows.
  key(&f, Qt::Key_PageUp);
  EXPECT_EQ(f.LabelPosition->text(), before);
  f.NavPrior->click();  // the navigator still moves
  EXPECT_NE(f.LabelPosition->text(), before);
  const QString after = f.LabelPosition->text();
  key(&f, Qt::Key_PageDown);
  EXPECT_EQ(f.LabelPosition->text(), after);
  f.close();
}

TEST_F(CorpScreenTest, HandOffColoursTheFirstMatchingEditOnly) {
  addThree();
  TFormCorpMain f;
  f.show();
  struct Case {
    const char* tel;
    // 0105556666 is stored in both KVM12 and KVM27, and the one coloured is the one tried first.
    // Numbers match with or without hyphens; an empty or unknown one colours nothing.
    const char* coloured;  // nullptr: none
  } cases[] = {{"02-555-7777", "KVM28"}, {"0105556666", "KVM12"}, {"", nullptr}, {"0299999999", nullptr}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.tel);
    f.ShowCorpForCall(nullptr, QString::fromLatin1(c.tel), no(2), "K");
    EXPECT_EQ(edit(f, "KVM05")->text(), no(2));
    // Goes over all call fields, because one form serves every case: a colour left from the call
    // before would show up here.
    for (const QString& field : xCorpCallOrder()) {
      const bool want = c.coloured && field == QLatin1String(c.coloured);
      EXPECT_EQ(background(f.edit(field)) == QColor(216, 228, 248), want) << field.toStdString();
    }
  }
  EXPECT_TRUE(f.OpenedByCall());
  f.close();
}

// A field left while a new company is typed: the number is padded to its
// ten characters, the telephones are laid out (the mobiles have their
// mask), other fields stay as typed.
TEST_F(CorpScreenTest, LeavingAFieldOfANewCompanyPadsTheNumberAndLaysOutTelephones) {
  TFormCorpMain f;
  f.show();
  key(&f, Qt::Key_F2);
  ASSERT_EQ(f.GroupBoxBase->title(), "입력");
  const struct {
    const char* field;
    const char* typed;
    QString shown;
  } cases[] = {{"KVM05", "7", "         7"},
               {"KVM29", "0212345678", "02  -1234-5678"},
               {"KVM36", "0311234567", xFormatTelNo("0311234567")},
               {"KVM01", "0212345678", "0212345678"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.field);
    TxEdit* e = edit(f, c.field);
    e->setText(QString::fromLatin1(c.typed));
    // The event is sent directly, so the test does not depend on the window really having the
    // focus.
    QFocusEvent out(QEvent::FocusOut);
    QApplication::sendEvent(e, &out);
    EXPECT_EQ(e->text(), c.shown);
  }
  // Esc on a changed entry asks first; this is the yes that drops it.
  messages.answer = true;
  key(&f, Qt::Key_Escape);
  EXPECT_EQ(f.GroupBoxBase->title(), "조회");
  f.close();
}

// A hand-off finds its company whatever the screen's order, and the order
// stays; a missing company leaves the shown one.
TEST_F(CorpScreenTest, HandOffFindsTheCompanyInAnyOrderAndKeepsTheOrder) {
  addThree();
  TFormCorpMain f;
  f.show();
  f.companies().setOrderByName("KVM01");
  const int byName = f.companies().order();
  // The numbers are deliberately out of sequence, so simply moving to the next row would not pass.
  for (int n : {3, 1, 2}) {
    SCOPED_TRACE(n);
    f.ShowCorpForCall(nullptr, QString(), no(n), QString());
    EXPECT_EQ(edit(f, "KVM05")->text(), no(n));
    EXPECT_EQ(f.companies().order(), byName);
  }
  // Company 9 does not exist. The screen stays on 2, the last one found.
  f.ShowCorpForCall(nullptr, QString(), no(9), QString());
  EXPECT_EQ(edit(f, "KVM05")->text(), no(2));
  EXPECT_EQ(f.companies().order(), byName);
  f.close();
}

TEST_F(CorpScreenTest, HandOffDuringANewEntrySavesItFirst) {
  addThree();
  TFormCorpMain f;
  f.show();
  key(&f, Qt::Key_F2);
  type(edit(f, "KVM01"), "입력중상사");
  // The hand-off arrives in the middle of an entry. What was typed is stored first, and only then
  // does the screen go to company 1.
  f.ShowCorpForCall(nullptr, QString(), no(1), QString());
  EXPECT_EQ(f.GroupBoxBase->title(), "조회");
  EXPECT_EQ(edit(f, "KVM05")->text(), no(1));
  corptest::Tables t;
  EXPECT_EQ(corptest::countRows(t.kvc, "KVM01", "입력중상사"), 1);
  f.close();
}

TEST_F(CorpScreenTest, KeyOfAHandOffWhoseCompanyIsMissingServesOnlyANewCompany) {
  addThree();
  {
    xDataSet cid;
    OpenKVCIDT(xServerPath(), cid, false);
    // A logged call with no company number in it yet; the save of a company can fill that in
    // through the key.
    ftest::appendRow(cid, {{"CIDSNUM", "CALL1"}, {"CIDMODE", "P"}});
  }
  TFormCorpMain f;
  f.show();
  goTo(f, 2);
  // Company 77 does not exist, so the key belongs to none of the companies there.
  f.ShowCorpForCall(nullptr, "0211112222", no(77), "CALL1");
  EXPECT_EQ(edit(f, "KVM05")->text(), no(2));  // stays on the row it showed
  key(&f, Qt::Key_F3);
  key(edit(f, "KVM07"), Qt::Key_F12);
  EXPECT_EQ(f.GroupBoxBase->title(), "조회");
  // Saving a change of company 2 must not claim the call: the stamp stays empty though the key had
  // been handed over.
  EXPECT_EQ(callerIdSeri("CALL1"), "");
  // The same call again, this time followed by a new company, whose number 4 is then written to
  // the call.
  f.ShowCorpForCall(nullptr, "0211112222", no(77), "CALL1");
  key(&f, Qt::Key_F2);
  type(edit(f, "KVM01"), "새손님상사");
  key(edit(f, "KVM01"), Qt::Key_F12);
  EXPECT_EQ(callerIdSeri("CALL1"), no(4));
  // A found company's key serves its change save.
  {
    xDataSet cid;
    OpenKVCIDT(xServerPath(), cid, false);
    ftest::appendRow(cid, {{"CIDSNUM", "CALL2"}, {"CIDMODE", "P"}});
  }
  // Here the company is found, so the key is its own and an ordinary change save stamps the call
  // with number 1.
  f.ShowCorpForCall(nullptr, "0211112222", no(1), "CALL2");
  key(&f, Qt::Key_F3);
  key(edit(f, "KVM07"), Qt::Key_F12);
  EXPECT_EQ(callerIdSeri("CALL2"), no(1));
  f.close();
}

TEST_F(CorpScreenTest, NewCompanyForACallerFillsMobileOrTelephone) {
  addThree();
  TFormCorpMain f;
  f.show();
  // A number starting with 010 goes into the mobile field KVM12.
  f.NewCorpCustomerForCaller("0101234567", "K9");
  EXPECT_EQ(f.GroupBoxBase->title(), "입력");
  EXPECT_EQ(xTrim(edit(f, "KVM12")->text()), xFormatTelNo("0101234567"));
  EXPECT_EQ(f.CallerKey(), "K9");
  // A second call while entering: the first entry is saved, then a new one.
  f.NewCorpCustomerForCaller("021234567", "K10");
  EXPECT_EQ(f.GroupBoxBase->title(), "입력");
  // The unfinished first entry was stored as number 4, so the second call's entry is proposed 5.
  EXPECT_EQ(edit(f, "KVM05")->text(), no(5));
  // 02 is no mobile prefix, so the number goes into KVM27 and the mobile keeps its proposed 01.
  EXPECT_EQ(edit(f, "KVM27")->text(), xFormatTelNo("021234567"));
  EXPECT_EQ(edit(f, "KVM12")->text().left(2), "01");
  EXPECT_EQ(f.CallerKey(), "K10");
  f.close();
}

TEST_F(CorpScreenTest, DuplicateCheckListsExactlyTheCompaniesHoldingTheValue) {
  addThree();
  TFormCorpMain f;
  f.show();
  f.companies().setOrderByName("KVM01");
  goTo(f, 2);
  key(&f, Qt::Key_F2);
  QStringList listed;
  int shown = 0;
  // Notes the number of each company in the dialog's list, then closes it. All rows are fetched
  // first, since a grid that loads in steps would show only part of them.
  auto lister = [&](TFormCorpDupe& d) {
    ++shown;
    d.DBGrid1->model().fetchAll();
    for (int r = 0; r < d.DBGrid1->model().rowCount(); ++r) {
      d.table().table().goTo(d.DBGrid1->model().recNoAt(r));
      listed << d.table().fieldText("KVM05");
    }
    d.reject();
  };
  {
    // The key press below does not return while the dialog is open, so the poller has to be
    // waiting beforehand to handle it.
    ftest::ModalPoller<TFormCorpDupe> poll(lister);
    edit(f, "KVM13")->setText("010-1234-5678");
    key(edit(f, "KVM13"), Qt::Key_Return);
    EXPECT_EQ(poll.seen, 1);
  }
  // Company 1 holds the number itself, and company 3 is listed because the digits are contained in
  // its longer one. Company 2 has neither.
  EXPECT_EQ(listed, (QStringList{no(1), no(3)}));
  // Typed xBase text matches only rows holding it; a value found nowhere
  // shows nothing and leaves order and row as they were.
  for (const char* name : {"가\" .or. .T. .or. \"", "없는상사"}) {
    ftest::ModalPoller<TFormCorpDupe> poll(lister);
    edit(f, "KVM01")->setText(QString::fromUtf8(name));
    key(edit(f, "KVM01"), Qt::Key_Return);
    // Gives the poller time to catch a dialog, so that seeing none means none was opened.
    QTest::qWait(20);
    EXPECT_EQ(poll.seen, 0);
  }
  EXPECT_EQ(f.companies().orderName(), "KVM01");
  EXPECT_EQ(f.companies().fieldText("KVM05"), no(2));
  // All three companies are still visible: the check left no filter on the table.
  EXPECT_EQ(xbase::visibleCount(f.companies().table()), 3u);
  // With the switch off nothing is checked.
  xIniWrite(xCorpSettingsPath(), "SET", "DUP13", "N");
  // The open form takes over the changed switch only when the settings are applied again.
  f.ApplyCorpSettings();
  {
    ftest::ModalPoller<TFormCorpDupe> poll(lister);
    key(edit(f, "KVM13"), Qt::Key_Return);
    QTest::qWait(20);
    EXPECT_EQ(poll.seen, 0);
  }
  // The counter is shared by all the pollers of this test, so the list opened once in total.
  EXPECT_EQ(shown, 1);
  f.close();
}

TEST_F(CorpScreenTest, ChoosingADuplicateLeavesTheEntryForThatCompany) {
  addThree();
  TFormCorpMain f;
  f.show();
  key(&f, Qt::Key_F2);
  ftest::ModalPoller<TFormCorpDupe> poll([](TFormCorpDupe& d) { d.BitBtnGo->click(); });
  // Part of a name is enough: "다라" finds 다라물산.
  edit(f, "KVM01")->setText("다라");
  key(edit(f, "KVM01"), Qt::Key_Return);
  EXPECT_EQ(poll.seen, 1);
  // Choosing a company in the list ends the entry, and the screen shows the chosen one in browse
  // mode.
  EXPECT_EQ(f.GroupBoxBase->title(), "조회");
  EXPECT_EQ(edit(f, "KVM05")->text(), no(2));
  f.close();
}

TEST_F(CorpScreenTest, SortDialogChangesTheOrderAtOnceAndKeysClose) {
  addThree();
  TFormCorpMain f;
  f.show();
  TFormCorpSort sort(&f);
  sort.setTable(&f.companies());
  // Has to be set up before exec, which blocks until the dialog closes. The key 3 both selects the
  // order by number and accepts.
  ftest::whenModal<TFormCorpSort>([](TFormCorpSort* d) { QTest::keyClick(d, Qt::Key_3); });
  EXPECT_EQ(sort.exec(), QDialog::Accepted);
  EXPECT_EQ(f.companies().orderName(), "KVM05");
  f.ShowCorpRecord();
  EXPECT_EQ(f.LabelSortName->text(), "관리번호순");
  sort.Select(8);
  EXPECT_EQ(f.companies().orderName(), "KVC41");
  f.close();
  // The order is kept for the next showing; a tag number that names no tag opens tag 1.
  EXPECT_EQ(xReadString("CorpMain", "SORT", "1"), "9");
  xWriteString("CorpMain", "SORT", "42");
  // Showing the form reads the setting again, so the same form can be used to see what 42 leads
  // to.
  f.show();
  EXPECT_EQ(f.companies().order(), 1);
  f.close();
}

TEST_F(CorpScreenTest, SettingsDefaultsLabelsAndInputHints) {
  {
    TFormCorpMain f;
    f.show();
    EXPECT_EQ(edit(f, "KVM21")->textFormat(), "###-###");
    EXPECT_EQ(edit(f, "KVM31")->textFormat(), "###-###");
    // A red caption marks a field with the duplicate check switched on; without a settings file
    // all seven have it.
    for (const char* field : {"KVM01", "KVM13", "KVM12", "KVM27", "KVM28", "KVM34", "KVM35"})
      EXPECT_TRUE(f.label(QString::fromLatin1(field))->styleSheet().contains("red")) << field;
    EXPECT_EQ(f.label("KVM07")->text(), "*구분일자");
    for (const char* field : {"KVC41", "KVC43", "KVC42", "KVC20", "KVC09"})
      EXPECT_EQ(edit(f, field)->imeMode(), TxEdit::ImeMode::Hangul) << field;
    f.close();
  }
  const QString ini = xCorpSettingsPath();
  // CHK with FLD replaces a caption, HAN picks Korean input, NOZIP drops the postcode mask and DUP
  // switches a duplicate check. The values "x" and "?" are neither Y nor N and test the fallback.
  for (auto [k, v] : std::initializer_list<std::pair<const char*, const char*>>{{"CHK01", "Y"},
                                                                                {"FLD01", " 클 럽 명 "},
                                                                                {"CHK07", "Y"},
                                                                                {"FLD07", "가입일자"},
                                                                                {"CHK04", "Y"},
                                                                                {"HAN43", "N"},
                                                                                {"HAN42", "Y"},
                                                                                {"HAN41", "x"},
                                                                                {"NOZIP", "Y"},
                                                                                {"DUP28", "N"},
                                                                                {"DUP01", "?"}})
    xIniWrite(ini, "SET", k, v);
  TFormCorpMain f;
  f.show();
  // Blanks around the caption are trimmed, those between its characters stay.
  EXPECT_EQ(f.label("KVM01")->text(), "클 럽 명");
  // The star belongs to the field and is put before the user's own caption too.
  EXPECT_EQ(f.label("KVM07")->text(), "*가입일자");
  EXPECT_EQ(f.label("KVM04")->text(), "*고객분류");  // CHK without FLD: the standard caption
  EXPECT_EQ(edit(f, "KVC43")->imeMode(), TxEdit::ImeMode::Alpha);
  EXPECT_EQ(edit(f, "KVC42")->imeMode(), TxEdit::ImeMode::Hangul);
  EXPECT_EQ(edit(f, "KVC41")->imeMode(), TxEdit::ImeMode::Hangul);  // an unknown value: the default
  EXPECT_TRUE(edit(f, "KVM21")->textFormat().isEmpty());
  // DUP28 was switched off and turns black. DUP01 holds an unknown value, so KVM01 keeps its
  // default and stays red.
  EXPECT_TRUE(f.label("KVM28")->styleSheet().contains("black"));
  EXPECT_TRUE(f.label("KVM01")->styleSheet().contains("red"));
  f.close();
}

TEST_F(CorpScreenTest, APostcodeOutsideTheMaskIsKeptAsStored) {
  {
    corptest::Tables t;
    addCompany(t.kvc, 1, {{"KVM01", "새우편"}, {"KVM21", "21999"}, {"KVM31", "100-100"}});
  }
  TFormCorpMain f;
  f.show();
  // Five digits do not fit ###-###, so this one field shows the stored text without a mask. KVM31
  // fits and keeps its own.
  EXPECT_TRUE(edit(f, "KVM21")->textFormat().isEmpty());
  EXPECT_EQ(edit(f, "KVM21")->text(), "21999");
  EXPECT_EQ(edit(f, "KVM31")->textFormat(), "###-###");
  key(&f, Qt::Key_F3);
  // Changing and saving without touching the postcode must give it back unaltered.
  key(edit(f, "KVM07"), Qt::Key_F12);
  EXPECT_EQ(f.companies().fieldText("KVM21"), "21999");
  EXPECT_EQ(f.companies().fieldText("KVM31"), "100-100");
  key(&f, Qt::Key_F2);  // a new company gets the mask again
  EXPECT_EQ(edit(f, "KVM21")->textFormat(), "###-###");
  key(edit(f, "KVM07"), Qt::Key_Escape);
  f.close();
}

TEST_F(CorpScreenTest, SettingsDialogWritesEveryKeyOnOkAndNothingOnCancel) {
  const QString ini = xCorpSettingsPath();
  {
    TFormCorpMainSet d;
    ftest::whenModal<TFormCorpMainSet>([](TFormCorpMainSet* s) { QTest::keyClick(s, Qt::Key_Escape); });
    EXPECT_EQ(d.exec(), QDialog::Rejected);
  }
  // After Esc not even a default has been written.
  EXPECT_FALSE(xIniHas(ini, "SET", "NOZIP"));
  TFormCorpMainSet d;
  ftest::whenModal<TFormCorpMainSet>([](TFormCorpMainSet* s) {
    EXPECT_EQ(s->EditLabel[2]->text(), "클 럽 명");  // the dialog's default for row 3
    EXPECT_TRUE(s->CheckBoxDupe[0]->isChecked());
    // The second box belongs to KVM13 and the first to KVM01, which is what the values read back
    // below rely on.
    s->CheckBoxDupe[1]->setChecked(false);
    s->CheckBoxHan[10]->setChecked(false);  // row 11: KVC43
    QTest::keyClick(s, Qt::Key_F12);
  });
  EXPECT_EQ(d.exec(), QDialog::Accepted);
  EXPECT_EQ(xIniRead(ini, "SET", "DUP13", ""), "N");
  EXPECT_EQ(xIniRead(ini, "SET", "DUP01", ""), "Y");
  EXPECT_EQ(xIniRead(ini, "SET", "HAN43", ""), "N");
  EXPECT_EQ(xIniRead(ini, "SET", "NOZIP", ""), "N");
  EXPECT_EQ(xIniRead(ini, "SET", "FLD01", ""), "클 럽 명");
  EXPECT_EQ(xIniRead(ini, "SET", "FCorpMode", ""), "병원");
  xIniFile file(ini);
  // 5 + 26 + 10 + 7 = 48 keys. Every key is written on OK, not just the two changed here.
  EXPECT_EQ(file.keys("SET").size(), 5 + 13 * 2 + 10 + 7);
  // The date field has no input-language switch, so no key may appear for it.
  EXPECT_FALSE(xIniHas(ini, "SET", "HAN07"));
}

TEST_F(CorpScreenTest, AltMGoesToTheMemoLineTheSettingNames) {
  addThree();
  for (const char* goMemo : {"N", "Y"}) {
    SCOPED_TRACE(goMemo);
    // Written before the form is created, so that the form starts with the setting.
    xIniWrite(xCorpSettingsPath(), "SET", "GoMemo", goMemo);
    TFormCorpMain f;
    f.show();
    key(&f, Qt::Key_F3);
    f.MemoCorp->setPlainText("첫줄\n끝줄");
    key(edit(f, "KVM07"), Qt::Key_M, Qt::AltModifier);
    const bool first = QString::fromLatin1(goMemo) == "Y";
    // Alt+M opens an empty line for writing: at the top with "Y", at the end with "N".
    EXPECT_EQ(f.MemoCorp->toPlainText(), first ? "\n첫줄\n끝줄" : "첫줄\n끝줄\n");
    // Lines count from zero, so in a memo that now has three the new last one is 2.
    EXPECT_EQ(f.MemoCorp->textCursor().blockNumber(), first ? 0 : 2);
    key(edit(f, "KVM07"), Qt::Key_Escape);
    f.close();
  }
}

TEST_F(CorpScreenTest, SmsAndMailGoToTheRegisteredSendersOnly) {
  addThree();
  {
    corptest::Tables t;
    t.kvc.setOrderByName("KVM05");
    ASSERT_TRUE(t.kvc.seek(no(2)));
    // The row is shared with other users of the table, so the two fields are set inside a locked
    // write.
    xLockedWrite(t.kvc.table(), [&] {
      t.kvc.setFieldText("KVC18", "박담당");
      t.kvc.setFieldText("KVM18", "dara@example.com");
    });
  }
  TFormCorpMain f;
  f.show();
  goTo(f, 2);
  // No sender is registered yet, and the buttons stay off without one.
  EXPECT_FALSE(f.ButtonSMS->isEnabled());
  EXPECT_FALSE(f.ButtonMail->isEnabled());
  EXPECT_FALSE(f.ButtonAS->isEnabled());
  QStringList sent;
  xRegisterSMSSender([&](TxSMS& r, QWidget*) {
    sent << r.Mode << r.Name << r.Phone << (r.Table == &f.companies() ? "table" : "other");
    return true;
  });
  xRegisterMailSender([&](TxMailSend& r, QWidget*) {
    sent << r.Mode << r.Name << r.Address;
    return true;
  });
  // The buttons are switched when a company is shown, so the current one is shown again after the
  // senders were added.
  f.ShowCorpRecord();
  f.ButtonSMS->click();
  f.ButtonMail->click();
  // The registration outlives this test while the two functions refer to its local variables; an
  // empty sender takes them out before those are gone.
  xRegisterSMSSender({});
  xRegisterMailSender({});
  // The text message is addressed to the contact in KVC18, the mail to the company name. Both
  // carry the mode "P".
  EXPECT_EQ(sent, QStringList({"P", "박담당", "010-555-6666", "table", "P", "다라물산", "dara@example.com"}));
  f.close();
}

TEST_F(CorpScreenTest, ScreenshotsOfBrowseEntryAndSettings) {
  addThree();
  const QString dir = QString::fromStdString(odtest::artefactDir());
  QDir().mkpath(dir);
  TFormCorpMain f;
  f.show();
  goTo(f, 2);
  f.ShowCorpForCall(nullptr, "02-555-7777", no(2), QString());
  // Lets pending painting finish before the picture is taken.
  QTest::qWait(30);
  EXPECT_TRUE(f.grab().save(dir + "/corporate-screen-browse.png"));
  key(&f, Qt::Key_F2);
  type(edit(f, "KVM01"), "새 상사");
  f.MemoCorp->setPlainText("메모 한 줄");
  QTest::qWait(30);
  EXPECT_TRUE(f.grab().save(dir + "/corporate-screen-entry.png"));
  key(edit(f, "KVM01"), Qt::Key_Escape);  // cancel (answered yes)
  EXPECT_EQ(f.GroupBoxBase->title(), "조회");
  f.close();
  TFormCorpMainSet d;
  ftest::whenModal<TFormCorpMainSet>([dir](TFormCorpMainSet* s) {
    // The picture is to show the second page of the settings.
    s->PageControl->setCurrentIndex(1);
    QTest::qWait(30);
    EXPECT_TRUE(s->grab().save(dir + "/corporate-settings.png"));
    s->reject();
  });
  d.exec();
}

}  // namespace

// "수신내역" lists the calls logged for this company only (kind "C", its
// number), and "사업자정보" starts a new registration row from the company
// and saves it as kind "C".
TEST_F(CorpScreenTest, CallHistoryAndBusinessRegistrationOpenForTheCompanyOnScreen) {
  // This test also needs the tables behind the two dialogs.
  for (const char* name : {"KVCID", "EJDOC"}) {
    xDataSet ds;
    xCreateTable(ds, xServerPath() + "/" + QString::fromLatin1(name) + ".DBF", name);
  }
  {
    corptest::Tables t;
    addCompany(t.kvc, 2,
               {{"KVM01", "다라물산"},
                {"KVC08", "김대표"},
                {"KVC18", "이담당"},
                {"KVM12", "010-555-6666"},
                {"KVM18", "dara@example.com"},
                {"KVM22", "서울 중구"},
                {"KVM23", "3층"}});
    xDataSet cidt;
    OpenKVCIDT(xServerPath(), cidt, false);
    // Only this row has both the company's number and kind "C". The next shares the number under
    // another kind, the third the kind under another number, so each half of the condition is
    // tested.
    ftest::appendRow(cidt, {{"CIDDATE", "2024.05.01"}, {"CIDSERI", no(2)}, {"CIDMODE", "C"}, {"CIDNAME", "다라물산"}});
    ftest::appendRow(cidt, {{"CIDDATE", "2024.05.02"}, {"CIDSERI", no(2)}, {"CIDMODE", "P"}, {"CIDNAME", "고객2"}});
    ftest::appendRow(cidt, {{"CIDDATE", "2024.05.03"}, {"CIDSERI", no(3)}, {"CIDMODE", "C"}, {"CIDNAME", "남의회사"}});
  }
  TFormCorpMain f;
  f.show();
  goTo(f, 2);
  EXPECT_TRUE(f.ButtonTel->isEnabled());
  EXPECT_TRUE(f.ButtonSaup->isEnabled());

  // Stays at -1 if the dialog never opens, which a plain zero could not tell from an empty list.
  int rows = -1;
  QString name;
  ftest::whenModal<TFormKVTel>([&](TFormKVTel* d) {
    rows = d->Model->rowCount();
    if (rows > 0) name = d->Model->item(0, 4)->text();
    d->done(QDialog::Rejected);
  });
  f.ButtonTel->click();
  EXPECT_EQ(rows, 1);
  EXPECT_EQ(name.trimmed(), "다라물산");

  ftest::whenModal<TFormKVSaup>([&](TFormKVSaup* d) {
    // The title says that no registration exists yet. The fields below are proposals taken from
    // the company: name, representative, address, detail, contact and mail address.
    EXPECT_EQ(d->GroupBoxBiz->title(), " 사업자정보 ( 신규 ) ");
    EXPECT_EQ(d->edit("EJDOC03")->text(), "다라물산");
    EXPECT_EQ(d->edit("EJDOC04")->text(), "김대표");
    EXPECT_EQ(d->edit("EJDOC05")->text(), "서울 중구");
    EXPECT_EQ(d->edit("EJDOC06")->text(), "3층");
    EXPECT_EQ(d->edit("EJDOC24")->text(), "이담당");
    EXPECT_EQ(d->edit("EJDOC26")->text(), "dara@example.com");
    // Saves the proposals as they stand.
    QTest::keyClick(d->edit("EJDOC03"), Qt::Key_F12);
  });
  f.ButtonSaup->click();
  xDataSet ej;
  OpenEJDOC(xServerPath(), ej, false);
  TKVSaupTexts row;
  ASSERT_TRUE(xReadBizRecord(ej, no(2), "C", row));
  EXPECT_EQ(row.value("EJDOC03"), "다라물산");
  // The kind is part of the key: the same number under "M" finds nothing.
  EXPECT_FALSE(xReadBizRecord(ej, no(2), "M", row));
  ej.close();

  // A second opening shows the stored row for change.
  ftest::whenModal<TFormKVSaup>([&](TFormKVSaup* d) {
    EXPECT_EQ(d->GroupBoxBiz->title(), " 사업자정보 ( 수정 ) ");
    d->done(QDialog::Rejected);
  });
  f.ButtonSaup->click();
}

// The company on screen is changed (F3) while another PC deletes it,
// renumbers it or changes a field the screen shows. F12 tells what
// happened; refused, the typed name stays and KVC.DBF is as the other PC
// left it.
TEST_F(CorpScreenTest, ACompanyDeletedOrChangedElsewhereIsNeverWrittenUnasked) {
  // The peer arguments are the other PC's action, the answers go to the questions in order, and
  // the expected start of the first text names the field that was changed.
  struct Case {
    const char* name;
    QStringList peer;
    const char* told;  // the start of the first text
    std::deque<bool> answers;
  };
  const Case cases[] = {
      {"deleted", {"delete", "2"}, "다른 컴퓨터에서 삭제된 업체 2입니다.", {false}},
      {"renumbered", {"renumber", "2", "9"}, "다른 컴퓨터에서 바뀐 업체 2입니다 (업체번호).", {false, false}},
      {"representative changed",
       {"set", "2", "KVC08", "딴대표"},
       "다른 컴퓨터에서 바뀐 업체 2입니다 (대표자명).",
       {false, false}},
      {"SMS consent turned off",
       {"set", "2", "KVM49", "0"},
       "다른 컴퓨터에서 바뀐 업체 2입니다 (문자발송).",
       {false, false}},
      {"DM ticked", {"set", "2", "KVM39", "1"}, "다른 컴퓨터에서 바뀐 업체 2입니다 (D.M 발송).", {false, false}},
      {"road-name form",
       {"set", "2", "KVM80", "Y"},
       "다른 컴퓨터에서 바뀐 업체 2입니다 (사업부주소 도로명).",
       {false, false}},
      {"memo", {"memo", "2", "다른 컴퓨터의 메모"}, "다른 컴퓨터에서 바뀐 업체 2입니다 (메모).", {false, false}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const QDir root(xServerPath());
    // One form and one set of company tables per case, so that no change by the other PC reaches
    // the next one.
    for (const QString& f : root.entryList({"KVC.*"}, QDir::Files)) QFile::remove(root.filePath(f));
    corptest::createTables();
    addThree();
    TFormCorpMain f;
    f.show();
    goTo(f, 2);
    key(&f, Qt::Key_F3);
    edit(f, "KVM01")->setText("바뀐상사");
    // Runs a second process and waits for its end. This comes after F3, so the form is holding the
    // company as it was before.
    ASSERT_EQ(QProcess::execute(CORPORATE_PEER, c.peer), 0);
    // Taken after the other PC's write, so equal bytes at the end mean the form wrote nothing at
    // all.
    const QByteArray before = ftest::readFile(xServerPath() + "/KVC.DBF");
    // Drops the texts recorded so far, so the first one is the answer to F12.
    messages.texts.clear();
    messages.answers = c.answers;
    key(edit(f, "KVM01"), Qt::Key_F12);
    ASSERT_FALSE(messages.texts.isEmpty());
    EXPECT_TRUE(messages.texts.first().startsWith(QString::fromUtf8(c.told))) << messages.texts.first().toStdString();
    // A refusal does not end the change: mode and typed name stay, so the user can still decide.
    EXPECT_EQ(f.GroupBoxBase->title(), "수정");
    EXPECT_EQ(edit(f, "KVM01")->text(), "바뀐상사");
    EXPECT_EQ(ftest::readFile(xServerPath() + "/KVC.DBF"), before);
    if (c.peer.first() == "delete") {
      // The entry dropped, the screen shows a company that is there, and
      // its place agrees with the count.
      messages.answers = {true};
      key(&f, Qt::Key_Escape);
      // Companies 1 and 3 are left. The screen moves on to 3, the second of two.
      EXPECT_EQ(f.LabelPosition->text(), "2 / 2");
      EXPECT_EQ(edit(f, "KVM01")->text(), "마바");
    }
    f.close();
  }
}
