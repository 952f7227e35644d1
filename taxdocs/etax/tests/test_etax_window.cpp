// The e-tax window under the offscreen platform against the fake service:
// the sign-up instance of the menu, the send run's failures, the grid menu,
// closing with the service down, membership, pages and what never reaches
// a log.
#include <gtest/gtest.h>

#include <QApplication>
#include <algorithm>
#include <QCheckBox>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QStyle>
#include <QTest>
#include <sys/stat.h>

#include "forms/tests/FormsTestSupport.h"
#include "ETaxTestSupport.h"
#include "etax/ETaxAccount.h"
#include "etax/uKVTaxBaro.h"
#include "settings/xIniFile.h"
#include "shell/xHandOff.h"
#include "tables/xTableModel.h"
#include "text/xClock.h"
#include "text/xMaskWide.h"
#include "widgets/xEdit.h"

// Drives the e-tax window through its buttons, keys and click handlers, then checks what it shows,
// what it asks of the fake service and what it leaves in the KVTAX table and the ETAX section of
// the settings file. The fixture saves an account and canned service answers first. A test then
// adds documents, builds the window through the screen registry and shows it with the list's
// inputs. Stored states are read back through a freshly opened table, not through the window. The
// message recorder, the URL opener and the Qt log handler stand in for what a user or a log would
// see.
void RegisterETaxScreens();

namespace {

QString etaxWindowQ(const char* s) { return QString::fromUtf8(s); }

const QDateTime kEtaxWindowAt(QDate(2026, 3, 1), QTime(12, 30, 0, 123));

// Every line the program logs while the object lives.
class LogCapture {
 public:
  // Installing the handler replaces the current one, so while the object lives messages go to the
  // list and are not passed on. The old handler is kept for the destructor to put back.
  LogCapture() { m_before = qInstallMessageHandler(&LogCapture::handle); }
  ~LogCapture() { qInstallMessageHandler(m_before); }
  // The handler is a plain static function without an object, so the lines live in a static list.
  // That list outlasts each LogCapture, and a test has to clear it before it starts.
  static QStringList& lines() {
    static QStringList l;
    return l;
  }

 private:
  static void handle(QtMsgType, const QMessageLogContext&, const QString& text) { lines() << text; }
  QtMessageHandler m_before = nullptr;
};

// Common ground for the window tests. Changes to svc.settings after SetUp reach the window only
// once etaxtest::saveAll has written them, which is why tests with other options save again before
// they show it.
class ETaxWindow : public ::testing::Test {
 protected:
  etaxtest::Service svc;
  etaxtest::ShortTimeouts timeouts;
  taxtest::TaxTables t;
  ftest::RecordingMessages messages;
  xFixedClock clock{kEtaxWindowAt};
  std::vector<QUrl> opened;

  void SetUp() override {
    svc.settings.ID = "shop1";
    svc.settings.PW = "s3cret-pw";
    svc.settings.JUMIN = "800101-1234567";
    etaxtest::saveAll(svc.settings);
    // The default answers describe a service that accepts an invoice: "1" from RegistTaxInvoice
    // counts as sent. GetErrString supplies the text behind a negative code, so -7 is shown as "-7
    // : service says no".
    svc.soap.answerResult("CheckMgtNumIsExists", "2");
    svc.soap.answerResult("RegistTaxInvoice", "1");
    svc.soap.answerResult("GetErrString", "service says no");
    // Addresses are recorded instead of opened, and true tells the caller that opening worked.
    xSetUrlOpener([this](const QUrl& u) {
      opened.push_back(u);
      return true;
    });
  }
  // The opener captures this fixture, so it has to be taken out before the fixture is destroyed; a
  // later call would otherwise write into a dead object.
  void TearDown() override { xSetUrlOpener({}); }

  // Adds one document with one matching line: 10000 supply and 1000 VAT. The state goes to
  // KVTAX29, which decides whether the document is up for sending, and the service's document key
  // to KVTAX28, empty for one that was never sent.
  void add(const QString& number, const char* state, const QString& key = "") {
    taxtest::addDocument(
        t.head, number, "2026.02.27", "7", "123-45-67891", etaxWindowQ("한빛상사"), false,
        {{"KVTAX13", "10000"}, {"KVTAX14", "1000"}, {"KVTAX29", etaxWindowQ(state)}, {"KVTAX28", key}});
    formtest::addLine(t.lines, number, {"1", etaxWindowQ("도시락"), 10000, 1, 10000, 1000, false, ""});
  }

  // Opens the table anew for each read, so the value is what was stored and not what the window
  // holds in memory. KVTAX01 is the document number, and the seek needs that order set first.
  QString field(const QString& number, const char* name) {
    xDataSet ds;
    OpenKVTAX(xServerPath(), ds, false);
    ds.setOrderByName("KVTAX01");
    EXPECT_TRUE(ds.seek(number));
    return ds.fieldText(QString::fromLatin1(name));
  }

  QString ini(const char* key) {
    return xIniFile(ETaxSettings::Path()).value("ETAX", QString::fromLatin1(key), "<none>");
  }

  // Creates the window by its class name, as the shell would, so the registration has to come
  // first. The widget changes owner from the QWidget pointer to the typed one; the release before
  // the return keeps it from being deleted twice.
  std::unique_ptr<TFormKVTaxBaro> make() {
    RegisterETaxScreens();
    std::unique_ptr<QWidget> w(xCreateScreen("TFormKVTaxBaro", nullptr));
    auto* d = qobject_cast<TFormKVTaxBaro*>(w.get());
    EXPECT_NE(d, nullptr);
    w.release();
    return std::unique_ptr<TFormKVTaxBaro>(d);
  }

  // The long-lived instance as the list shows it.
  std::unique_ptr<TFormKVTaxBaro> showFromList(int* refreshed = nullptr) {
    // The inputs are handed over before show(), so the window opens with the list's instance
    // already set up. The callback keeps the raw pointer, so the caller's counter has to outlive
    // the window; tests declare it first.
    auto d = make();
    TTaxBaroInputs in;
    in.Settings = formtest::settings();
    in.RefreshList = [refreshed] {
      if (refreshed) ++*refreshed;
    };
    d->setBaroInputs(in);
    d->show();
    QApplication::processEvents();
    return d;
  }
};

// Writes a picture next to the test program for looking at by eye. Whether the save worked is not
// checked.
void saveShot(QWidget* w, const char* name) {
  const QString path = QCoreApplication::applicationDirPath() + "/" + QString::fromLatin1(name);
  w->grab().save(path);
}

}  // namespace

// InfoMode is set before exec() and no inputs are given, which is what sets the menu's instance
// apart from the list's. Although a sendable document exists, neither F5 nor a direct SendClick
// may reach the service or change its state.
TEST_F(ETaxWindow, TheMenusInstanceOpensOnTheMembershipPageAndF5DoesNothing) {
  add("1000-00001", "연동예정");
  auto d = make();
  d->setProperty("InfoMode", "1");
  int checked = 0;
  // This has to be armed before exec(), which blocks until the window closes. The callback runs
  // inside that modal loop and ends it with reject(); the counter shows afterwards that the checks
  // really ran.
  ftest::whenModal<TFormKVTaxBaro>([&](TFormKVTaxBaro* w) {
    ++checked;
    EXPECT_EQ(w->PageControl1->currentIndex(), 1);
    EXPECT_EQ(w->PageControl1->tabText(1), etaxWindowQ(" 2.전자세금계산서 로그인 및 회원가입 "));
    EXPECT_FALSE(w->SpeedButtonSend->isEnabled());
    EXPECT_FALSE(w->SpeedButtonState->isEnabled());
    QTest::keyClick(w, Qt::Key_F5);
    w->SendClick();
    saveShot(w, "etax_window_page2.png");
    w->PageControl1->setCurrentIndex(0);
    QApplication::processEvents();
    saveShot(w, "etax_window_page1.png");
    w->reject();
  });
  d->exec();
  EXPECT_EQ(checked, 1);
  EXPECT_TRUE(svc.soap.operations().empty());
  EXPECT_EQ(field("1000-00001", "KVTAX29"), etaxWindowQ("연동예정"));
}

// Of the three documents, 1000-00003 is already 연동완료 and is no target, so the count is 2. The rows
// come in number order: 1000-00001 is first although it was added second.
TEST_F(ETaxWindow, TheListsInstanceShowsTheTargetsAndRefreshesTheListOnClose) {
  add("1000-00002", "수정예정", "tvB");
  add("1000-00001", "연동예정");
  add("1000-00003", "연동완료", "tvC");
  int refreshed = 0;
  auto d = showFromList(&refreshed);
  EXPECT_EQ(d->PageControl1->currentIndex(), 0);
  EXPECT_EQ(d->LabelQuery->text(), etaxWindowQ("전송대상은 다음과 같습니다"));
  EXPECT_EQ(d->LabelCount->text(), "2");
  auto* model = qobject_cast<xTableModel*>(d->DBGrid1->model());
  ASSERT_EQ(model->rowCount(), 2);
  ASSERT_EQ(model->columnCount(), 26);
  EXPECT_EQ(model->headerData(0, Qt::Horizontal).toString(), etaxWindowQ("영수증번호"));
  EXPECT_EQ(model->headerData(25, Qt::Horizontal).toString(), etaxWindowQ("연동문서번호"));
  EXPECT_EQ(model->data(model->index(0, 0)).toString(), "1000-00001");
  // Handed a selection again while open: it shows at once.
  TTaxBaroInputs one;
  // Neither document carries the mark 0042, so a selection of one marked document shows none. With
  // MarkCount back at 0 the mark is ignored and both targets return.
  one.Mark = "0042";
  one.MarkCount = 1;
  one.RefreshList = [&refreshed] { ++refreshed; };
  d->setBaroInputs(one);
  EXPECT_EQ(d->LabelCount->text(), "0");
  TTaxBaroInputs all = one;
  all.MarkCount = 0;
  d->setBaroInputs(all);
  EXPECT_EQ(d->LabelCount->text(), "2");
  // 1000-00001 has no key and is sent as new. 1000-00002 is a change to tvB, which the service
  // does not hold, so it fails with its reason in KVTAX27; that gives one done and one failed.
  QTest::keyClick(d.get(), Qt::Key_F5);
  EXPECT_EQ(d->LabelQuery->text(), etaxWindowQ("전송결과: 완료(1), 실패(1)"));  // 수정예정 with a key the service lacks
  EXPECT_EQ(field("1000-00001", "KVTAX29"), etaxWindowQ("연동완료"));
  EXPECT_EQ(field("1000-00002", "KVTAX27"), etaxWindowQ("연동문서번호없음"));
  QTest::keyClick(d.get(), Qt::Key_Escape);
  EXPECT_FALSE(d->isVisible());
  // The list is refreshed once, on closing. Handing over inputs three times and a send run in
  // between did not trigger it.
  EXPECT_EQ(refreshed, 1);
}

// Amounts show every digit at their fields' full width, negative too.
TEST_F(ETaxWindow, TheGridShowsFullWidthAmounts) {
  taxtest::addDocument(t.head, "1000-00001", "2026.02.27", "7", "123-45-67891", etaxWindowQ("한빛상사"), false,
                       {{"KVTAX13", "-99999999999"}, {"KVTAX15", "99999999999"}, {"KVTAX29", etaxWindowQ("연동예정")}});
  auto d = showFromList();
  auto* model = d->DBGrid1->model();
  ASSERT_EQ(model->rowCount(), 1);
  EXPECT_EQ(model->data(model->index(0, 8)).toString(), "99,999,999,999");    // 합계
  EXPECT_EQ(model->data(model->index(0, 10)).toString(), "-99,999,999,999");  // 공급가
}

TEST_F(ETaxWindow, AClosedConnectionShowsOneMessageAndTheWindowStaysOpen) {
  add("1000-00001", "연동예정");
  add("1000-00002", "연동예정");
  add("1000-00003", "연동예정");
  // The connection drops at the second RegistTaxInvoice call. The first document is done, the
  // second fails and the run stops there, so the counts add up to 2 of 3 and the third document
  // keeps an empty KVTAX27.
  etaxtest::closeAtCall(svc.soap, "RegistTaxInvoice", 2, "1");
  auto d = showFromList();
  d->SpeedButtonSend->click();
  EXPECT_EQ(messages.messages, QStringList{etaxWindowQ("바로빌 접속오류")});
  EXPECT_TRUE(d->isVisible());
  EXPECT_EQ(d->LabelQuery->text(), etaxWindowQ("전송결과: 완료(1), 실패(1)"));
  EXPECT_EQ(field("1000-00003", "KVTAX27"), "");
}

TEST_F(ETaxWindow, NotIssuedFromTheGridMenuWritesTheStateAndTheRowLeaves) {
  add("1000-00001", "연동예정");
  add("1000-00002", "연동예정");
  auto d = showFromList();
  ASSERT_EQ(d->LabelCount->text(), "2");
  // The menu item acts on the grid's current row, so the row is chosen first. Index 1 is
  // 1000-00002 in number order, and 1000-00001 has to stay untouched.
  d->DBGrid1->setCurrentIndex(d->DBGrid1->model()->index(1, 0));
  QAction* item = d->PopupMenu1->actions().at(0);
  EXPECT_EQ(item->text(), etaxWindowQ("&1. 발행안함 - 현재위치의 자료를 '발행안함'으로  변경합니다"));
  item->trigger();
  EXPECT_EQ(field("1000-00002", "KVTAX29"), etaxWindowQ("발행안함"));
  EXPECT_EQ(field("1000-00001", "KVTAX29"), etaxWindowQ("연동예정"));
  EXPECT_EQ(d->LabelCount->text(), "1");
  EXPECT_EQ(d->DBGrid1->model()->rowCount(), 1);

  // Another PC sent the shown row meanwhile: nothing is written.
  {
    // A second data set plays the other PC: it locks the record, changes the state, commits and
    // only then unlocks. The window is not told, so its grid still shows 1000-00001 as waiting.
    xDataSet other;
    OpenKVTAX(xServerPath(), other, false);
    other.setOrderByName("KVTAX01");
    ASSERT_TRUE(other.seek("1000-00001"));
    other.table().lockRecord(other.table().recNo());
    other.setFieldText("KVTAX29", etaxWindowQ("연동완료"));
    other.table().commit();
    other.table().unlockRecord(other.table().recNo());
  }
  d->DBGrid1->setCurrentIndex(d->DBGrid1->model()->index(0, 0));
  // The item has to look at the stored state rather than the displayed one. The record now says
  // 연동완료, so it is left alone and the user gets one message.
  item->trigger();
  EXPECT_EQ(field("1000-00001", "KVTAX29"), etaxWindowQ("연동완료"));
  EXPECT_EQ(messages.messages.size(), 1);
}

// Closing runs the state check of a member, whose failure does not keep
// the options from being saved.
TEST_F(ETaxWindow, ClosingWithTheServiceDownStillSavesTheOptions) {
  // MODE "OK" marks the shop as a member, the condition for the state check on closing. The
  // document needs the sent state and a key, so that there is something to ask the service about.
  svc.settings.MODE = "OK";
  etaxtest::saveAll(svc.settings);
  add("1000-00001", "연동완료", "tvA");
  svc.soap.answer("GetTaxInvoiceState", [](const testsupport::SoapCall&) { return testsupport::HttpReply::close(); });
  auto d = showFromList();
  d->CheckBoxFile->setChecked(true);
  d->CheckBoxEtc1->setChecked(true);
  d->CheckBoxEtc2->setChecked(false);
  d->reject();
  EXPECT_FALSE(d->isVisible());
  EXPECT_EQ(ini("FILE"), "Y");
  EXPECT_EQ(ini("ETC1"), "Y");
  EXPECT_EQ(ini("ETC2"), "N");
  EXPECT_EQ(messages.messages, QStringList{etaxWindowQ("바로빌 접속오류")});
  // The failed check leaves its reason in KVTAX27 but must not touch the state in KVTAX29: a
  // service that cannot be reached says nothing about whether the invoice was sent.
  EXPECT_EQ(field("1000-00001", "KVTAX27"), etaxWindowQ("바로빌 접속오류"));
  EXPECT_EQ(field("1000-00001", "KVTAX29"), etaxWindowQ("연동완료"));
  EXPECT_FALSE(d->table().active());
}

TEST_F(ETaxWindow, AMissingStatementTemplateIsReportedAndTheWindowOpens) {
  svc.settings.FILE = "Y";
  etaxtest::saveAll(svc.settings);
  auto d = showFromList();
  EXPECT_TRUE(d->isVisible());
  // Two messages come in a fixed order: first the general one for a print form that is not there,
  // then the statement's own with the full path. The option stays checked, so a missing template
  // does not switch the attachment off.
  ASSERT_EQ(messages.messages.size(), 2);
  EXPECT_TRUE(messages.messages[0].startsWith(etaxWindowQ("출력양식이 존재하지않습니다: ")));
  EXPECT_EQ(messages.messages[1],
            etaxWindowQ("거래명세서 양식이 누락되었습니다:  ") + xServerPath() + "/sys/KVPRT#T5.TXT");
  EXPECT_TRUE(d->CheckBoxFile->isChecked());
}

// A stored option other than "Y" counts as "N".
TEST_F(ETaxWindow, OptionsOtherThanYAreOff) {
  svc.settings.FILE = "y";
  svc.settings.ETC1 = "1";
  svc.settings.ETC2 = "Y";
  etaxtest::saveAll(svc.settings);
  auto d = showFromList();
  EXPECT_FALSE(d->CheckBoxFile->isChecked());
  EXPECT_FALSE(d->CheckBoxEtc1->isChecked());
  EXPECT_TRUE(d->CheckBoxEtc2->isChecked());
  EXPECT_TRUE(messages.messages.isEmpty());  // no template asked for
}

// With rights on, sending and "발행안함" need the right to change, the
// membership operations the administrator's right.
TEST_F(ETaxWindow, RightsGateSendingAndTheMembership) {
  add("1000-00001", "연동예정");
  // The order of the cases matters because they share one document. Without the change right it
  // stays 연동예정; the second case sends it and marks it 발행안함; the third then finds it in that state
  // already and expects the same.
  const struct { bool rep, sup; } cases[] = {{false, true}, {true, false}, {true, true}};
  for (const auto& c : cases) {
    ftest::signIn({true, c.rep, true, c.sup});
    // The calls of the previous case are dropped here, so the counts of RegistCorp and
    // UpdateCorpInfo below belong to this case alone.
    svc.soap.clear();
    auto d = showFromList();
    EXPECT_EQ(d->SpeedButtonSend->isEnabled(), c.rep);
    EXPECT_EQ(d->PopupMenu1->actions().at(0)->isEnabled(), c.rep);
    EXPECT_EQ(d->SpeedButtonSignUp->isEnabled(), c.sup);
    EXPECT_EQ(d->SpeedButtonChange->isEnabled(), c.sup);
    QTest::keyClick(d.get(), Qt::Key_F5);
    // The handlers are called directly, past the disabled buttons and menu item, so each has to
    // check the right itself.
    d->NotIssuedClick();
    d->SignUpClick();
    d->MemberChangeClick();
    // With the right the run sends it, and "발행안함" then marks the sent row.
    EXPECT_EQ(field("1000-00001", "KVTAX29"), etaxWindowQ(c.rep ? "발행안함" : "연동예정"));
    const auto ops = svc.soap.operations();
    EXPECT_EQ(std::count(ops.begin(), ops.end(), "RegistCorp") == 1, c.sup);
    EXPECT_EQ(std::count(ops.begin(), ops.end(), "UpdateCorpInfo") == 1, c.sup);
    d->reject();
  }
  // The session set by signIn belongs to no object of this test, so it is cleared by hand to keep
  // its rights out of the tests that follow.
  xClearSession();
}

// ---- membership ------------------------------------------------------------------------

// Fills the boxes of a shop that passes every check.
void fillBoxes(TFormKVTaxBaro& d) {
  // These values form the baseline that passes the check. A test that wants a refusal fills the
  // boxes and then spoils one of them.
  d.xEditETaxNo->setText("1234567890");
  d.xEditETaxComp->setText(etaxWindowQ("똠양상회"));
  d.xEditETaxName->setText(etaxWindowQ("김대표"));
  d.xEditETaxPost->setText("123456");
  d.xEditETaxAddr1->setText(etaxWindowQ("서울시 중구"));
  d.xEditETaxUp->setText(etaxWindowQ("음식점"));
  d.xEditETaxJong->setText(etaxWindowQ("배달업"));
  d.xEditETaxTel1->setText("02-123-4567");
  d.xEditETaxContact->setText(etaxWindowQ("이담당"));
  d.xEditETaxJumin->setText("8001011234567");
  d.xEditETaxMobile->setText("010-1234-5678");
  d.xEditETaxEMail->setText("a@b.kr");
  d.xEditETaxID->setText("shop1");
  d.xEditETaxPW->setText("pass1");
}

TEST_F(ETaxWindow, SignUpSuccessMakesAMemberAndClosesTheAccountBoxes) {
  svc.soap.answerResult("RegistCorp", "1");
  auto d = showFromList();
  d->PageControl1->setCurrentIndex(1);
  EXPECT_TRUE(d->SpeedButtonSignUp->isEnabled());
  EXPECT_EQ(d->xEditETaxPW->echoMode(), QLineEdit::Password);
  EXPECT_EQ(d->xEditETaxPW->style()->styleHint(QStyle::SH_LineEdit_PasswordCharacter, nullptr, d->xEditETaxPW), '*');
  fillBoxes(*d);
  d->SignUpClick();
  EXPECT_EQ(messages.messages, QStringList{etaxWindowQ("정상적으로 회원가입이 되었습니다")});
  EXPECT_EQ(ini("MODE"), "OK");
  EXPECT_EQ(ini("COMP"), etaxWindowQ("똠양상회"));
  // Once the shop is a member, signing up again is closed, and the ID and password boxes are
  // read-only, grey and skipped by Tab. Ticking CheckBoxPW opens the password box again for a
  // change.
  EXPECT_FALSE(d->SpeedButtonSignUp->isEnabled());
  EXPECT_TRUE(d->xEditETaxID->isReadOnly());
  EXPECT_TRUE(d->xEditETaxPW->isReadOnly());
  EXPECT_EQ(d->xEditETaxPW->color(), QColor(235, 235, 235));
  EXPECT_EQ(d->xEditETaxID->focusPolicy() & Qt::TabFocus, 0);
  EXPECT_TRUE(d->CheckBoxPW->isEnabled());
  d->CheckBoxPW->setChecked(true);
  EXPECT_FALSE(d->xEditETaxPW->isReadOnly());
  // The last recorded call has to be RegistCorp itself, so a successful sign-up asks the service
  // nothing afterwards.
  const auto call = svc.soap.calls().back();
  EXPECT_EQ(call.operation, "RegistCorp");
  EXPECT_EQ(call.param("CorpNum"), "1234567890");
  EXPECT_EQ(call.param("JuminNum"), "8001011234567");
  EXPECT_EQ(call.param("Grade"), "담당자");
  struct stat st {};
  ASSERT_EQ(::stat(QFile::encodeName(ETaxSettings::Path()).constData(), &st), 0);
  // The file holds the password and the resident number, so only its owner may read or write it.
  // The mask 0777 cuts off the file type bits that stat also reports.
  EXPECT_EQ(st.st_mode & 0777, 0600u);
}

TEST_F(ETaxWindow, ARefusedSignUpShowsTheAnswerAndSavesWithoutMode) {
  svc.soap.answerResult("RegistCorp", "-32000");
  auto d = showFromList();
  fillBoxes(*d);
  d->SignUpClick();
  EXPECT_EQ(messages.messages, QStringList{etaxWindowQ("-32000 : service says no")});
  // A refusal still saves what was typed, so the user need not enter it again, but MODE must not
  // turn to "OK": that would treat the shop as a member.
  EXPECT_EQ(ini("MODE"), "NO");  // as it was
  EXPECT_EQ(ini("COMP"), etaxWindowQ("똠양상회"));
  EXPECT_TRUE(d->SpeedButtonSignUp->isEnabled());
}

// A sign-up the service took whose boxes cannot be written says so.
TEST_F(ETaxWindow, ASignUpThatCannotBeSavedSaysSo) {
  svc.soap.answerResult("RegistCorp", "1");
  auto d = showFromList();
  fillBoxes(*d);
  const QString path = ETaxSettings::Path();
  ASSERT_TRUE(QFile::remove(path));
  // A folder in the file's place makes writing fail even for root, whom file permissions would not
  // stop.
  ASSERT_TRUE(QDir().mkpath(path));  // a folder where the file should be
  d->SignUpClick();
  ASSERT_EQ(messages.messages.size(), 1);
  // The service has already taken the sign-up at this point, so the message reports the success
  // and the failed save together, joined by a carriage return.
  EXPECT_EQ(messages.messages[0],
            etaxWindowQ("정상적으로 회원가입이 되었습니다\r가입자정보를 저장할 수 없습니다: ") + path);
  QDir(path).removeRecursively();
}

TEST_F(ETaxWindow, EachFailingBoxStopsTheSignUpWithItsMessage) {
  auto d = showFromList();
  const struct {
    // A pointer to member lets one table name the box to spoil, and the loop applies it to the
    // window at hand.
    TxEdit* TFormKVTaxBaro::*box;
    const char* bad;
    const char* message;
  } cases[] = {
      {&TFormKVTaxBaro::xEditETaxNo, "", "오류: 사업자등록번호"},
      {&TFormKVTaxBaro::xEditETaxComp, "가", "오류: 업체명"},
      {&TFormKVTaxBaro::xEditETaxName, "abc", "오류: 대표자명"},
      {&TFormKVTaxBaro::xEditETaxPost, "12345", "오류: 우편번호"},
      {&TFormKVTaxBaro::xEditETaxAddr1, " 가 ", "오류: 사업장주소1"},
      {&TFormKVTaxBaro::xEditETaxUp, "", "오류: 업태"},
      {&TFormKVTaxBaro::xEditETaxJong, "", "오류: 종목"},
      {&TFormKVTaxBaro::xEditETaxTel1, "02", "오류: 전화번호1"},
      {&TFormKVTaxBaro::xEditETaxContact, "", "오류: 담당자명"},
      {&TFormKVTaxBaro::xEditETaxJumin, "", "오류: 담당자주민번호"},
      {&TFormKVTaxBaro::xEditETaxMobile, "010", "오류: 담당자휴대폰"},
      {&TFormKVTaxBaro::xEditETaxEMail, "a@b", "오류: 담당자이메일"},
      {&TFormKVTaxBaro::xEditETaxID, "abc", "오류: 아이다"},
      {&TFormKVTaxBaro::xEditETaxPW, "abc", "오류: 패스워드"},
  };
  for (const auto& c : cases) {
    // All boxes are refilled for each case, so exactly one is wrong and the message can only come
    // from that one.
    fillBoxes(*d);
    ((*d).*(c.box))->setText(etaxWindowQ(c.bad));
    messages.messages.clear();
    d->SignUpClick();
    EXPECT_EQ(messages.messages, QStringList{etaxWindowQ(c.message)}) << c.message;
  }
  // Two Korean characters are four bytes: enough for a company name.
  fillBoxes(*d);
  d->xEditETaxComp->setText(etaxWindowQ("가나"));
  // Called directly with values just long enough: "0212", "0101", "a@bc", "shop" and "pass" have
  // four characters and pass, while "010", "a@b" and "abc" with three were refused above.
  EXPECT_EQ(CheckETaxMemberFields([&] {
              ETaxSettings b = svc.settings;
              b.NO = "1234567890", b.COMP = etaxWindowQ("가나"), b.NAME = etaxWindowQ("김대표"), b.POST = "123-456",
              b.ADDR1 = etaxWindowQ("서울시"), b.UP = etaxWindowQ("음식점"), b.JONG = etaxWindowQ("배달업"),
              b.TEL1 = "0212", b.CONTACT = etaxWindowQ("이담당"), b.JUMIN = "1234", b.MOBILE = "0101", b.EMAIL = "a@bc",
              b.ID = "shop", b.PW = "pass";
              return b;
            }()),
            "");
  // The check runs before any request, so none of the refused sign-ups reached the service.
  EXPECT_TRUE(svc.soap.operations().empty());
}

TEST_F(ETaxWindow, AMembershipChangeStopsAtTheFirstRefusal) {
  svc.soap.answerResult("UpdateCorpInfo", "1");
  svc.soap.answerResult("UpdateUserInfo", "-7");
  auto d = showFromList();
  fillBoxes(*d);
  d->CheckBoxPW->setChecked(true);
  d->MemberChangeClick();
  EXPECT_EQ(messages.messages, QStringList{etaxWindowQ("-7 : service says no")});
  // A change runs in steps: company, then user, then password. The refusal of the second step
  // leads straight to GetErrString, UpdateUserPWD is never asked, and MODE stays "NO".
  EXPECT_EQ(svc.soap.operations(), (std::vector<std::string>{"UpdateCorpInfo", "UpdateUserInfo", "GetErrString"}));
  EXPECT_EQ(ini("MODE"), "NO");
  svc.soap.answerResult("UpdateUserInfo", "1");
  svc.soap.answerResult("UpdateUserPWD", "1");
  messages.messages.clear();
  // The second attempt starts over from the company step. With CheckBoxPW still ticked it ends
  // with the password step, and only after that does MODE become "OK".
  d->MemberChangeClick();
  EXPECT_EQ(messages.messages, QStringList{etaxWindowQ("정상적으로 회원정보가 변경되었습니다")});
  EXPECT_EQ(svc.soap.operations().back(), "UpdateUserPWD");
  EXPECT_EQ(ini("MODE"), "OK");
  EXPECT_TRUE(d->xEditETaxID->isReadOnly());
}

TEST_F(ETaxWindow, TheMembershipCheckOpensSignUpForANonMember) {
  auto d = showFromList();
  const struct {
    const char* answer;
    const char* message;
    bool opens;
  } cases[] = {
      {"-2", "가입하셨다가 탈퇴하셨습니다", false},
      {"-1", "휴/폐업 상태입니다", false},
      {"1", "이미 가입하셨습니다. 가입자정보를 모두 기입하고나 나서 [ 회원정보수정 ]을 하시면 됩니다", false},
      {"0", "가입하지 않으셨습니다. 가입자정보를 모두 기입하고 나서 [ 신규회원가입 ]을 하시면 됩니다(0)", true},
  };
  for (const auto& c : cases) {
    svc.soap.answerResult("CheckCorpIsMember", c.answer);
    messages.messages.clear();
    d->xEditETaxNo->setText("1234567890");
    d->MemberCheckClick();
    EXPECT_EQ(messages.messages, QStringList{etaxWindowQ(c.message)});
    // The last call is still the membership question, even for -1 and -2. Here negative answers
    // are states of the shop with texts of their own, not errors to look up with GetErrString.
    EXPECT_EQ(svc.soap.calls().back().param("CheckCorpNum"), "1234567890");
  }
  EXPECT_FALSE(d->xEditETaxID->isReadOnly());
}

// ---- balance -----------------------------------------------------------------------------

TEST(ETaxBalance, PossibleCountsNeverDivideByNothing) {
  const auto mask = [](qint64 v) { return xFormatIntMaskWide(v, "9,999,999"); };
  const struct {
    qint64 balance, invoice, sms;
    std::optional<QString> c1, c2, c3;
  } cases[] = {
      {10000, 100, 20, mask(100) + etaxWindowQ(" ( 세금계산서만 전송시 )"),
       mask(500) + etaxWindowQ(" ( 문자메시지만 전송시 )"),
       mask(83) + etaxWindowQ(" ( 세금계산서+문자메시지 동시전송시 )")},
      {10000, 0, -5, std::nullopt, std::nullopt, std::nullopt},
      {10000, 100, 0, mask(100) + etaxWindowQ(" ( 세금계산서만 전송시 )"), std::nullopt, std::nullopt},
      {10000, -5, 20, std::nullopt, mask(500) + etaxWindowQ(" ( 문자메시지만 전송시 )"), std::nullopt},
      {0, 100, 20, std::nullopt, std::nullopt, std::nullopt},
      {-10, 100, 20, std::nullopt, std::nullopt, std::nullopt},
      {99999999999LL, 1, 1, mask(99999999999LL) + etaxWindowQ(" ( 세금계산서만 전송시 )"),
       mask(99999999999LL) + etaxWindowQ(" ( 문자메시지만 전송시 )"),
       mask(49999999999LL) + etaxWindowQ(" ( 세금계산서+문자메시지 동시전송시 )")},
  };
  // A count is the balance divided by the unit cost, rounded down: 10000 / 100 = 100, 10000 / 20 =
  // 500 and 10000 / (100 + 20) = 83. A cost of zero or below gives no text for its count or for
  // the combined one, and a balance of zero or below gives none at all.
  for (const auto& c : cases) {
    TBaroBalanceTexts t;
    BaroBalanceCounts(c.balance, c.invoice, c.sms, t);
    EXPECT_EQ(t.count1, c.c1) << c.balance << " " << c.invoice << " " << c.sms;
    EXPECT_EQ(t.count2, c.c2) << c.balance << " " << c.invoice << " " << c.sms;
    EXPECT_EQ(t.count3, c.c3) << c.balance << " " << c.invoice << " " << c.sms;
  }
  // The mask pads on the left to its own nine characters, so figures of different size line up in
  // the labels.
  EXPECT_EQ(mask(83), "       83");
}

TEST_F(ETaxWindow, TheBalancePageShowsTheAnswersOrTheirErrors) {
  svc.soap.answerResult("GetBalanceCostAmount", "10000");
  // The two unit costs come from the same operation and differ only by ChargeCode: "1" asks for
  // the invoice, the other for the text message.
  svc.soap.answer("GetChargeUnitCost", [&](const testsupport::SoapCall& c) {
    return svc.soap.result("GetChargeUnitCost", c.param("ChargeCode") == "1" ? "100" : "20");
  });
  auto d = showFromList();
  d->BalanceClick();
  EXPECT_EQ(d->LabelBalance->text(), xFormatIntMaskWide(10000, "9,999,999") + etaxWindowQ(" ( 원 )"));
  EXPECT_EQ(d->LabelCost1->text(), xFormatIntMaskWide(100, "9,999,999") + etaxWindowQ(" ( 세금계산서 )"));
  EXPECT_EQ(d->LabelCost2->text(), xFormatIntMaskWide(20, "9,999,999") + etaxWindowQ(" ( 문자메시지 )"));
  EXPECT_TRUE(d->LabelCount3->text().endsWith(etaxWindowQ("83 ( 세금계산서+문자메시지 동시전송시 )")));
  svc.soap.answerResult("GetBalanceCostAmount", "-10");
  d->BalanceClick();
  // A negative balance is an error code, not an amount. Its text takes the place of the balance,
  // the counts keep their last values, and no message box appears.
  EXPECT_EQ(d->LabelBalance->text(), etaxWindowQ("-10 : service says no"));
  EXPECT_TRUE(d->LabelCount3->text().endsWith(etaxWindowQ("83 ( 세금계산서+문자메시지 동시전송시 )")));  // kept
  EXPECT_TRUE(messages.messages.isEmpty());
}

TEST_F(ETaxWindow, TheCertificateExpiry) {
  auto d = showFromList();
  // The blanks around the code check that the answer is trimmed before it is compared. This code
  // has its own text instead of the GetErrString one; a date is shown as it came.
  svc.soap.answerResult("GetCertificateExpireDate", " -31100 ");
  d->CertificateClick();
  EXPECT_EQ(d->LabelExpire->text(), etaxWindowQ("등록된 인증서가 없습니다"));
  svc.soap.answerResult("GetCertificateExpireDate", "2027-05-31");
  d->CertificateClick();
  EXPECT_EQ(d->LabelExpire->text(), "2027-05-31");
}

// ---- pages and secrets -------------------------------------------------------------------

TEST_F(ETaxWindow, OnlyHttpAddressesAreOpenedAndNoneIsShownOrLogged) {
  LogCapture log;
  LogCapture::lines().clear();
  const std::string page = "https://www.etax.test/box?id=shop1&pw=s3cret-pw";
  auto d = showFromList();
  const struct {
    std::string answer;
    bool opens;
    const char* message;
  } cases[] = {
      {page, true, nullptr},
      {"http://www.etax.test/login?pw=s3cret-pw", true, nullptr},
      {"file:///etc/passwd", false, "바로빌 접속오류"},
      {"javascript:alert(1)", false, "바로빌 접속오류"},
      {"-10", false, "-10 : service says no"},
  };
  // Only http and https answers reach the opener. Other schemes give the general connection
  // message without the address, and a negative code gives the service's text.
  for (const auto& c : cases) {
    svc.soap.answerResult("GetBaroBillURL", c.answer);
    opened.clear();
    messages.messages.clear();
    QTest::keyClick(d.get(), Qt::Key_F6);
    EXPECT_EQ(opened.size(), c.opens ? 1u : 0u) << c.answer;
    if (c.opens) {
      EXPECT_EQ(opened[0].toString().toStdString(), c.answer);
    }
    if (c.message)
      EXPECT_EQ(messages.messages, QStringList{etaxWindowQ(c.message)}) << c.answer;
    else
      EXPECT_TRUE(messages.messages.isEmpty()) << c.answer;
  }
  // Looks for the last page request by name, because a refused one is followed by GetErrString and
  // the last call overall would be the wrong one.
  auto lastPageCall = [&] {
    testsupport::SoapCall last;
    for (const auto& c : svc.soap.calls())
      if (c.operation == "GetBaroBillURL") last = c;
    return last;
  };
  EXPECT_EQ(lastPageCall().param("TOGO"), "INTEROPBOX");
  EXPECT_EQ(lastPageCall().param("ID"), "shop1");
  EXPECT_EQ(lastPageCall().param("PWD"), "s3cret-pw");
  // The answer is still "-10", so no page opens, but the request is recorded and shows which box
  // the button asks for.
  d->SpeedButtonSales->click();
  EXPECT_EQ(lastPageCall().param("TOGO"), "SALESBOX");

  // A failing upload, a sign-up and a failing call log their reasons, never a secret.
  svc.soap.answerResult("RegistCorp", "-1");
  fillBoxes(*d);
  d->xEditETaxJumin->setText("8001011234567");
  d->SignUpClick();
  // The window is closed before the new settings are saved, since closing writes its own options
  // and would overwrite FILE. The next show() then reads them together with the new document.
  d->reject();
  svc.settings.FILE = "Y";
  // An address on this machine where nothing is expected to listen makes the upload fail at once,
  // without leaving the host.
  svc.settings.FTPHOST = "127.0.0.1:1";
  etaxtest::saveAll(svc.settings);
  add("1000-00001", "연동예정");
  d->show();
  QApplication::processEvents();
  d->SendClick();
  EXPECT_EQ(field("1000-00001", "KVTAX27"), etaxWindowQ("첨부파일 전송오류"));
  const QString all = LogCapture::lines().join('\n');
  // An empty log would pass all the checks below without showing anything, so there has to be some
  // output first.
  EXPECT_FALSE(all.isEmpty());
  for (const QString& secret : {QString("s3cret-pw"), QString("pass1"), QString("8001011234567"),
                                QString("800101-1234567"), svc.settings.CERTKEY, QString("www.etax.test")})
    EXPECT_FALSE(all.contains(secret)) << secret.toStdString();
}
