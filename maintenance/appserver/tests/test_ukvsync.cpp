// The sync console and its detail window under the offscreen platform,
// driven by keys: the pages, the search, Space, F2, F3, F5, the pop-up
// items, the account and options pages. Pictures of pages 2, 3 and 4 and
// of the detail window go to <build>/maintenance/screenshots/.
#include <sys/stat.h>

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTableView>
#include <QTest>

#include "appserver/tests/SyncConsoleFixture.h"
#include "appserver/uKVSync.h"
#include "appserver/uKVSyncData.h"
#include "excel/uDBF2Excel.h"
#include "excel/xXlsReader.h"
#include "settings/xIniFile.h"
#include "text/xClock.h"
#include "widgets/xEdit.h"

using testsupport::HttpReply;

namespace {

// The folder comes from TEST_BINARY_DIR or, when that is not set, from beside the test program. It
// is made here because saving a picture does not create folders.
QString shotPath(const QString& name) {
  const QString dir = qEnvironmentVariable("TEST_BINARY_DIR", QCoreApplication::applicationDirPath()) + "/screenshots";
  QDir().mkpath(dir);
  return dir + "/" + name;
}

// Keeps the last hand-off to the order window and how often one came, so a test can tell a single
// call from a repeated one.
struct OrderCall {
  QObject* sender = nullptr;
  QString number;
  int calls = 0;
};

// The console as the main window prepares it: the detail window
// registered as the long-lived instance, the order hand-off recorded.
class ConsoleForm : public synctest::AppServerTest {
 protected:
  // The detail window has to exist and be registered under its name before F3 is pressed, because
  // the console opens the registered instance.
  void SetUp() override {
    AppServerTest::SetUp();
    detail = std::make_unique<TFormKVSyncData>();
    xSetScreenInstance(QStringLiteral("FormKVSyncData"), detail.get());
    form = std::make_unique<TFormKVSync>();
    // Puts a scripted progress in place of the real window. With 0 no step cancels, so the runs in
    // these tests go through to the last row.
    form->Console.MakeProgress = [] { return std::make_unique<synccon::ScriptedProgress>(0); };
    xMainHandOffs h;
    // Stands in for the main window: it notes the sender and the customer number, the third
    // argument, and answers true for a window that opened.
    h.openOrderWindow = [this](QObject* s, const QString&, const QString& n, const QString&, const QString&,
                               const QString&) {
      order.sender = s;
      order.number = n;
      ++order.calls;
      return true;
    };
    form->takeHandOffs(h);
  }
  // The order matters: the console goes first, then the registered pointer is cleared, and only
  // then is the detail window destroyed, so that the registry does not point at a dead window.
  void TearDown() override {
    form.reset();
    xSetScreenInstance(QStringLiteral("FormKVSyncData"), nullptr);
    detail.reset();
    AppServerTest::TearDown();
  }
  // Keys reach a widget through the focus, which needs an active window, so this waits for the
  // activation. A failed ASSERT leaves only this helper and not the test that called it.
  void show() {
    form->show();
    form->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
  }
  // Sends the key where a real one would go, to the widget with the focus, and to the form when
  // none has it. What a key does therefore depends on the setFocus call before it.
  void key(int k) {
    QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : form.get(), Qt::Key(k));
  }
  // The pages are numbered from 1, as their captions are, and the arrays from 0: grid(2) is
  // Grid[1], the waiting page.
  QTableView* grid(int page) const { return form->Grid[size_t(page - 1)]; }
  QString labelColour(int page) const { return form->LabelSeek[size_t(page - 1)]->styleSheet(); }

  std::unique_ptr<TFormKVSyncData> detail;
  std::unique_ptr<TFormKVSync> form;
  OrderCall order;
};

// Three rows wait, K3 through its blank state, and K4 is already sent. The captions therefore
// start with 1 sent and 3 waiting, and only K2 has the number 123.
void queueFixture() {
  synccon::addQueueRows({{"K1", QStringLiteral("%1").arg(1, 10), QStringLiteral("이영희"), "R", "N", "DQM-1"},
                         {"K2", QStringLiteral("%1").arg(123, 10), QStringLiteral("김철수"), "A", "N"},
                         {"K3", QStringLiteral("%1").arg(3, 10), QStringLiteral("박민수"), "D", ""},
                         {"K4", QStringLiteral("%1").arg(4, 10), QStringLiteral("최"), "R", "Y"}});
}

}  // namespace

TEST_F(ConsoleForm, ShowOpensTheWaitingPageWithCountsAndTheCursorOnTheLastRow) {
  queueFixture();
  synccon::addMemoRows({{"K1", "2024.03.05", "10:00", "N", QStringLiteral("메모")}});
  show();
  EXPECT_EQ(form->windowTitle(), QStringLiteral(" 앱서버 연동작업"));
  EXPECT_TRUE(form->windowFlags() & Qt::WindowStaysOnTopHint);
  // The tab index counts from 0, so 1 is the waiting page. Showing the form fills this page and
  // sets the counts of the first three captions.
  EXPECT_EQ(form->PageControl1->currentIndex(), 1);
  EXPECT_EQ(form->PageControl1->tabText(0), QStringLiteral(" 1.전송완료(1) "));
  EXPECT_EQ(form->PageControl1->tabText(1), QStringLiteral(" 2.전송대기(3) "));
  EXPECT_EQ(form->PageControl1->tabText(2), QStringLiteral(" 3.메모수신(1) "));
  EXPECT_EQ(form->PageControl1->tabText(3), QStringLiteral(" 4.로그인 및 회원가입 "));
  EXPECT_EQ(form->PageControl1->tabText(5), QStringLiteral(" 6.닫기[Esc] "));
  ASSERT_EQ(grid(2)->model()->rowCount(), 3);
  EXPECT_EQ(grid(2)->model()->headerData(3, Qt::Horizontal).toString(), QStringLiteral("대기"));
  // The cursor starts on the last of the three rows, index 2, and in column 1, the first one after
  // the row number.
  EXPECT_EQ(grid(2)->currentIndex().row(), 2);
  EXPECT_EQ(grid(2)->currentIndex().column(), 1);
  EXPECT_EQ(form->ButtonSync[1]->toolTip(), QStringLiteral("대기중인 자료들을 앱서버에 재전송합니다"));
  EXPECT_EQ(form->LabelSeek[1]->text(), QStringLiteral("찾을 자료는[F10]"));
  EXPECT_TRUE(form->grab().save(shotPath("kvsync-page2-waiting.png")));

  // Page 1 fills the sent rows, page 6 closes the console.
  form->PageControl1->setCurrentIndex(0);
  EXPECT_EQ(grid(1)->model()->rowCount(), 1);
  // The sixth tab has no content to show: choosing it closes the console, as Esc does.
  form->PageControl1->setCurrentIndex(5);
  EXPECT_FALSE(form->isVisible());
}

TEST_F(ConsoleForm, SearchSpaceF2AndF3WorkOnTheCurrentRow) {
  queueFixture();
  show();
  key(Qt::Key_F10);
  ASSERT_EQ(QApplication::focusWidget(), form->EditSeek[1]);
  // The slash asks for the whole number 123, which only the second row has, so the cursor goes to
  // index 1 and the label stays black.
  QTest::keyClicks(form->EditSeek[1], QStringLiteral("/123"));
  key(Qt::Key_Return);
  EXPECT_EQ(grid(2)->currentIndex().row(), 1);
  EXPECT_EQ(labelColour(2), QStringLiteral("color: black;"));
  // An empty text finds nothing. The label turns red, and the cursor goes to the last row instead
  // of staying at the earlier hit.
  form->EditSeek[1]->setText(QString());
  key(Qt::Key_Return);
  EXPECT_EQ(labelColour(2), QStringLiteral("color: red;"));
  EXPECT_EQ(grid(2)->currentIndex().row(), 2);  // not found: the last row

  // Space unticks the first row and moves down.
  grid(2)->setFocus();
  grid(2)->setCurrentIndex(grid(2)->model()->index(0, 1));
  key(Qt::Key_Space);
  // Rows(2) is the data behind the grid, so this checks the tick that a send would use and not
  // just what is painted. The cursor has moved on, so pressing Space again would take the next
  // row.
  EXPECT_FALSE(form->Rows(2)[0].checked);
  EXPECT_TRUE(form->Rows(2)[1].checked);
  EXPECT_EQ(grid(2)->currentIndex().row(), 1);

  key(Qt::Key_F2);
  EXPECT_EQ(order.calls, 1);
  // F2 works on the row Space moved to, K2, and hands over its number as stored, padded to ten
  // characters, with the console itself as sender.
  EXPECT_EQ(order.number, QStringLiteral("       123"));
  EXPECT_EQ(order.sender, form.get());

  // The first row's memo field is "DQM-1", and the window reads the file of that name with .TXT
  // from MEMO. The file is written in CP949, so correct Korean text below also proves the
  // decoding.
  ftest::writeFile(xJoinPath(xServerPath(), "MEMO/DQM-1.TXT"), xToCP949(QStringLiteral("첫 줄\r\n둘째 줄\r\n")));
  grid(2)->setCurrentIndex(grid(2)->model()->index(0, 1));
  key(Qt::Key_F3);
  ASSERT_TRUE(detail->isVisible());
  EXPECT_EQ(detail->xEditSync[3]->text(), QStringLiteral("이영희"));
  // The detail window writes the letter before the word and has words of its own: R is "수정" here
  // but "변경" in the grid. The two lists have to be kept apart.
  EXPECT_EQ(detail->xEditSync11->text(), QStringLiteral("(R)수정"));
  EXPECT_EQ(detail->xEditSync12->text(), QStringLiteral("(N)대기"));
  EXPECT_EQ(detail->xEditSync14->text(), QStringLiteral("(N)메모제외"));
  // The line ends of the file become plain line feeds, and the one at its end leaves no empty last
  // line.
  EXPECT_EQ(detail->Memo1->toPlainText(), QStringLiteral("첫 줄\n둘째 줄"));
  EXPECT_TRUE(detail->grab().save(shotPath("kvsyncdata-detail.png")));
  detail->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(detail.get()));
  // The key goes straight to the detail window, which closes alone; the console is activated again
  // below so that its own Esc can be tried.
  QTest::keyClick(detail.get(), Qt::Key_Escape);
  EXPECT_FALSE(detail->isVisible());

  form->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
  key(Qt::Key_Escape);
  EXPECT_FALSE(form->isVisible());
}

TEST_F(ConsoleForm, F5SendsTheTickedRowsAndRefillsTheWaitingPage) {
  queueFixture();
  show();
  grid(2)->setFocus();
  key(Qt::Key_F5);
  // The rows arrive ticked, so F5 sends the three of them, K3 as a delete. The console object only
  // returns its words; it is the form that shows them, so here they do appear among the recorded
  // messages.
  EXPECT_EQ(messages.messages, QStringList{QStringLiteral("3건을 재전송하였습니다\r0건이 실패하였습니다")});
  EXPECT_EQ(grid(2)->model()->rowCount(), 0);
  // The refill also renews the captions: K4 and the three rows just sent make 4.
  EXPECT_EQ(form->PageControl1->tabText(0), QStringLiteral(" 1.전송완료(4) "));
}

TEST_F(ConsoleForm, WithoutTheRightsDeleteIsDisabledAndF5SendsNothing) {
  queueFixture();
  ftest::signIn({.add = true, .rep = false, .del = false, .sup = false});
  show();
  // The pop-up items and the save buttons follow the rights when the form is shown.
  EXPECT_FALSE(form->PopupAction[1]->isEnabled());
  EXPECT_FALSE(form->PopupAction[0]->isEnabled());
  EXPECT_FALSE(form->PopupAction[2]->isEnabled());
  EXPECT_FALSE(form->ButtonSync[1]->isEnabled());
  EXPECT_FALSE(form->SpeedButton4Save->isEnabled());
  grid(2)->setFocus();
  // The key does not pass through the disabled button, so the check has to hold on this path as
  // well: no request goes out and K1 keeps "N".
  key(Qt::Key_F5);
  form->PopupAction[1]->trigger();
  EXPECT_EQ(server->requestCount(), 0u);
  EXPECT_EQ(synccon::queueState("K1"), QStringLiteral("N"));
}

TEST_F(ConsoleForm, TheMemoPageFetchesWithF5AndAppliesThroughItsPopupItem) {
  synccon::addCustomer("K1", 11, QStringLiteral("홍길동"));
  // One memo is one line with fields parted by "|": the customer key, a field "a", the time and
  // the text. Key K1 has to match the customer added above, whose number 11 the tests below
  // expect.
  server->queue("/memo", HttpReply::ok(xToCP949(QStringLiteral("K1|a|2019-05-20 09:00|한줄메모")).toStdString()));
  show();
  form->PageControl1->setCurrentIndex(2);
  grid(3)->setFocus();
  // The same key means something else on each page: here F5 fetches memos, while on the waiting
  // page it sends the queue.
  key(Qt::Key_F5);
  EXPECT_EQ(messages.messages, QStringList{QStringLiteral("1건을 수신하였습니다")});
  ASSERT_EQ(grid(3)->model()->rowCount(), 1);
  // The memo counts as done right after the fetch, because receiving it has already written its
  // line to the customer's memo file.
  EXPECT_EQ(form->Rows(3)[0].cells[2], QStringLiteral("완료"));
  EXPECT_EQ(form->Rows(3)[0].cells[7], QStringLiteral("한줄메모"));
  EXPECT_TRUE(form->grab().save(shotPath("kvsync-page3-memo.png")));
  // F2 on the memo page takes the number from column 3.
  key(Qt::Key_F2);
  // This page has other columns than the queue pages, so F2 must read the number from its own
  // column; reading the queue's column would hand over a different cell.
  EXPECT_EQ(order.number, QStringLiteral("        11"));
  // Ticking the applied memo and "반영하기" writes its line once more.
  key(Qt::Key_Space);
  form->PopupAction[2]->trigger();
  EXPECT_EQ(messages.messages.last(), QStringLiteral("1건을 반영하였습니다"));
  // One line comes from the fetch and one from applying it by hand. Applying adds a line without
  // looking for an equal one, so ticking a finished memo repeats it.
  EXPECT_EQ(synccon::memoFileLines(11).size(), 2);
}

TEST_F(ConsoleForm, TheExportWritesTheShownRowsIntoTheProgramsDocFolder) {
  queueFixture();
  show();
  messages.answer = false;  // do not open the file afterwards
  // The handler has to be set up before the menu item is triggered, since the modal dialog holds
  // up the trigger call until it is closed.
  ftest::whenModal<TFormDBF2Excel>([](TFormDBF2Excel* d) {
    d->Save();
    d->close();
  });
  form->PopupExcel[1]->trigger();
  const QString file = xJoinPath(xProgramFolder(), QStringLiteral("DOC/TOLVEN-연동작업") +
                                                       xToday().toString(QStringLiteral("-yy-MM-dd")) + ".XLS");
  ASSERT_TRUE(QFileInfo::exists(file)) << file.toStdString();
  TxXlsRows rows;
  TxXlsReader reader;
  ASSERT_TRUE(reader.Read(file, rows)) << reader.Error().toStdString();
  // A heading row and the three waiting rows; the sent K4 is not on this page. With the heading at
  // index 0, index 2 is the second record, K2.
  ASSERT_EQ(rows.size(), 4u);
  EXPECT_EQ(rows[0][5], QStringLiteral("고객명/고객정보"));
  EXPECT_EQ(rows[2][5], QStringLiteral("김철수 단골"));
}

TEST_F(ConsoleForm, TheAccountPageSavesShowsAndMasksThePasswordAndRestoresWhenLeftUnsaved) {
  show();
  form->PageControl1->setCurrentIndex(3);
  // Whatever is stored, one of the three server choices must be set when the page opens, so that a
  // save has a letter to write.
  EXPECT_TRUE(form->RadioButtonVelotaS3->isChecked() || form->RadioButtonVelotaS1->isChecked() ||
              form->RadioButtonVelotaS2->isChecked());
  EXPECT_EQ(form->xEditVelotaID->text(), QStringLiteral("SHOP1"));
  EXPECT_EQ(form->xEditVelotaPW->echoMode(), QLineEdit::Password);
  EXPECT_FALSE(form->SpeedButton4Member->isEnabled());  // no sign-up page set
  EXPECT_TRUE(form->grab().save(shotPath("kvsync-page4-account.png")));

  // The focus is put on this page first, because the function keys below go to the focused widget.
  // Here F3 shows the password, F4 hides it again and F12 saves.
  form->xEditVelotaID->setFocus();
  form->xEditVelotaID->setText(QStringLiteral("NEWSHOP"));
  form->xEditVelotaPW->setText(QStringLiteral("s3cret-pw"));
  form->xEditVelotaBZ->setText(QStringLiteral("222-33-44444"));
  form->RadioButtonVelotaS2->setChecked(true);
  key(Qt::Key_F3);
  EXPECT_EQ(form->xEditVelotaPW->echoMode(), QLineEdit::Normal);
  key(Qt::Key_F4);
  EXPECT_EQ(form->xEditVelotaPW->echoMode(), QLineEdit::Password);
  key(Qt::Key_F12);
  EXPECT_EQ(form->Label4Velota->text(), QStringLiteral("로그인 계정이 정상적으로 저장되었습니다"));
  const QString ini = xVelotaIniPath();
  // The chosen button is stored as a letter: the second one as "B". "R", read further down, sets
  // the first one.
  EXPECT_EQ(xIniRead(ini, "SET", "ST", ""), QStringLiteral("B"));
  EXPECT_EQ(xIniRead(ini, "SET", "ID", ""), QStringLiteral("NEWSHOP"));
  EXPECT_EQ(xIniRead(ini, "SET", "PW", ""), QStringLiteral("s3cret-pw"));
  EXPECT_EQ(xIniRead(ini, "SET", "BZ", ""), QStringLiteral("222-33-44444"));
  struct stat st {};
  ASSERT_EQ(::stat(QFile::encodeName(ini).constData(), &st), 0);
  // The password is stored readable in this file, so the mode must leave it to its owner: 0600
  // gives no rights to the group or others. The mask 0777 takes off the bits for the file type.
  EXPECT_EQ(st.st_mode & 0777, 0600u);

  // "가입확인": saved first, then a silent login (the server's number differs).
  form->SpeedButton4Login->click();
  EXPECT_EQ(form->Label4Member->text(), QStringLiteral("가입이 되어있지 않습니다"));
  // The number in the login reply decides the answer: 2223344444 is the typed 222-33-44444 without
  // its dashes. The earlier reply had another number, so a login that worked was still reported as
  // not joined.
  server->answer("/CSlogin", HttpReply::ok(synctest::loginOk("2223344444")));
  form->SpeedButton4Login->click();
  EXPECT_EQ(form->Label4Member->text(), QStringLiteral("가입이 되어있습니다"));

  // "서버에서 가져오기": the data root is the program folder here, so its
  // copy is this file; a data root elsewhere without a copy says so.
  form->xEditVelotaID->setText(QStringLiteral("TYPED"));
  // Points the console at a folder that has no account file yet. The fetch then fails with a
  // message and leaves the typed values in the fields.
  form->Console.SetDataRoot(xJoinPath(xProgramFolder(), "elsewhere"));
  form->SpeedButton4Server->click();
  EXPECT_EQ(form->Label4Velota->text(), QStringLiteral("정보를 가져올 수 없습니다"));
  EXPECT_EQ(form->xEditVelotaID->text(), QStringLiteral("TYPED"));
  ftest::writeFile(xJoinPath(xProgramFolder(), "elsewhere/LOG/KVVELOTA.INI"), "[SET]\r\nID=FROMSERVER\r\nST=R\r\n");
  form->SpeedButton4Server->click();
  EXPECT_EQ(form->Label4Velota->text(), QStringLiteral("서버에서 계정 정보를 가져왔습니다"));
  EXPECT_EQ(form->xEditVelotaID->text(), QStringLiteral("FROMSERVER"));
  // The letter "R" from the fetched file moves the choice from the second button to the first, so
  // the radio buttons follow the fetch as well as the text fields.
  EXPECT_TRUE(form->RadioButtonVelotaS1->isChecked());

  // Leaving the page unsaved brings the stored values back and empties the labels.
  form->PageControl1->setCurrentIndex(4);
  // A fetch fills only the fields and saves nothing. Leaving the page therefore goes back to the
  // last save, NEWSHOP and the second button, and not to the fetched FROMSERVER.
  EXPECT_EQ(form->xEditVelotaID->text(), QStringLiteral("NEWSHOP"));
  EXPECT_TRUE(form->RadioButtonVelotaS2->isChecked());
  EXPECT_TRUE(form->Label4Velota->text().isEmpty());
  EXPECT_TRUE(form->Label4Member->text().isEmpty());
  EXPECT_EQ(xIniRead(ini, "SET", "ID", ""), QStringLiteral("NEWSHOP"));

  // Looks through the texts recorded during the test, so that the password does not turn up in a
  // message or similar output.
  for (const QString& t : messages.texts) EXPECT_FALSE(t.contains(QStringLiteral("s3cret-pw"))) << t.toStdString();
}

TEST_F(ConsoleForm, TheOptionsPageSavesOnClickOnlyAndSignUpOpensTheSetPage) {
  // The address has to be stored before the form is shown: the sign-up button is enabled only when
  // there is a page to open.
  xWriteVelota(QStringLiteral("JOIN"), QStringLiteral("https://app.example.kr/join"));
  QUrl opened;
  // Records the address instead of starting a browser. The function holds a reference to the local
  // variable "opened", so it must be taken out again before the test ends.
  xSetUrlOpener([&](const QUrl& u) {
    opened = u;
    return true;
  });
  show();
  form->PageControl1->setCurrentIndex(4);
  EXPECT_TRUE(form->CheckBoxMemoA1->isChecked());
  EXPECT_TRUE(form->CheckBoxMemoA2->isChecked());
  form->CheckBoxMemoA2->setChecked(false);
  form->CheckBoxMemoA1->setFocus();
  // F12 saves on the account page but not here: after it the file still has no A2 entry. The click
  // below is what writes it.
  key(Qt::Key_F12);
  EXPECT_FALSE(xIniHas(xVelotaIniPath(), "SET", "A2"));
  form->SpeedButton5Save->click();
  EXPECT_EQ(xIniRead(xVelotaIniPath(), "SET", "A2", ""), QStringLiteral("N"));
  // The save also updates the settings the console holds in memory, so the new value counts at
  // once without opening the form again.
  EXPECT_EQ(form->Console.Settings.A2, QStringLiteral("N"));
  EXPECT_EQ(form->Label5SetUp->text(), QStringLiteral("정상적으로 저장되었습니다"));

  form->PageControl1->setCurrentIndex(3);
  EXPECT_TRUE(form->Label5SetUp->text().isEmpty());
  ASSERT_TRUE(form->SpeedButton4Member->isEnabled());
  form->SpeedButton4Member->click();
  EXPECT_EQ(opened, QUrl(QStringLiteral("https://app.example.kr/join")));
  // The opener is shared by the whole program. Left in place, it would keep a reference to a
  // variable that ends with this test.
  xSetUrlOpener({});
}

// Uses the detail window alone, without the console, so the test has to make its own tables first.
TEST(KVSyncDataWindow, AKeyThatLeftTheQueueShowsTheEmptyWindowAndAnUnsafeMemoNameReadsNoFile) {
  synctest::makeSyncTables();
  synccon::addQueueRows({{"K1", QStringLiteral("%1").arg(1, 10), QStringLiteral("이"), "X", "Z", "../secret"},
                         {"K2", QStringLiteral("%1").arg(2, 10), QStringLiteral("김"), "A", "Y", "DQM-2"}});
  // MEMO/../secret.TXT is a file of the data root.
  QDir().mkpath(xJoinPath(xServerPath(), "MEMO"));
  // From MEMO, the name "../secret" would lead to exactly this file. It really exists, so the
  // empty memo below shows that the name was refused and not merely that no file was found.
  ftest::writeFile(xJoinPath(xServerPath(), "secret.TXT"), "do not show");
  TFormKVSyncData d;
  d.show();
  d.LoadRecord(QStringLiteral("K1"));
  EXPECT_EQ(d.xEditSync11->text(), QStringLiteral("(X)기타"));
  // An unknown state shows a fixed "(X)" and not its own letter: the record holds "Z". In the
  // action field "X" happens to be the stored letter too.
  EXPECT_EQ(d.xEditSync12->text(), QStringLiteral("(X)기타"));
  EXPECT_TRUE(d.Memo1->toPlainText().isEmpty());
  d.LoadRecord(QStringLiteral("K2"));
  EXPECT_EQ(d.xEditSync11->text(), QStringLiteral("(A)신규"));
  EXPECT_EQ(d.xEditSync12->text(), QStringLiteral("(Y)완료"));
  EXPECT_EQ(d.xEditSync09->text(), QStringLiteral("2024.03.05 14:30"));
  // The window still shows K2 at this point. A key without a row has to clear the fields, or the
  // old customer would stand there as if it were the one asked for.
  d.LoadRecord(QStringLiteral("GONE"));
  EXPECT_TRUE(d.xEditSync[2]->text().isEmpty());
  EXPECT_TRUE(d.xEditSync09->text().isEmpty());
  EXPECT_EQ(d.LabelHead[0]->text(), QStringLiteral("기본사항01"));
  // The headings do not depend on a record, so they stay when the fields are emptied. Their
  // numbers run one ahead of the index: LabelHead[19] is 20.
  EXPECT_EQ(d.LabelHead[19]->text(), QStringLiteral("기본사항20"));
  EXPECT_EQ(TFormKVSyncData::MemoText(QStringLiteral("Y")), QStringLiteral("(Y)메모전송"));
}
