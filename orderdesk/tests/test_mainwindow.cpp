// The main window: caption and start-up settings, the corporate word, the
// menu and toolbar, the rights gates and the hand-off routines.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>

#include "ShellTestSupport.h"
#include "testsupport/TestHome.h"
#include "shell/uKVServer.h"
#include "widgets/xMessage.h"
#include "uMainDQ.h"
#include "text/xClock.h"
#include "shell/xHandOff.h"
#include "shell/xScreenLater.h"
#include "settings/xIniFile.h"
#include "session/xRights.h"
#include "session/xSession.h"
#include "settings/xSettings.h"

namespace {

// A stand-in for a screen of another subsystem: records what the main
// window hands it.
class TestScreen : public QWidget, public IxTakesHandOffs, public IxGotoGuest, public IxCorpForCall {
 public:
  // The window flag matters: start() makes the screens before it shows the main window, and Qt
  // shows plain child widgets together with their parent. As a window of its own, the screen stays
  // hidden until it is asked for.
  explicit TestScreen(QWidget* owner) : QWidget(owner, Qt::Window) {}
  void takeHandOffs(const xMainHandOffs& h) override {
    ++handOffsTaken;
    handOffs = h;
  }
  void GotoGuest(QObject* caller, const QString& no) override {
    gotoCaller = caller;
    gotoNo = no;
  }
  bool OpenedByJump() const override { return !gotoNo.isEmpty(); }
  void ShowCorpForCall(QObject* sender, const QString& tel, const QString& no, const QString& key) override {
    corpCalls << QStringList{tel, no, key};
    corpSender = sender;
  }
  int handOffsTaken = 0;
  xMainHandOffs handOffs;
  QObject* gotoCaller = nullptr;
  QString gotoNo;
  QList<QStringList> corpCalls;
  QObject* corpSender = nullptr;
};

// A stand-in dialog that closes itself with the given result when shown.
class TestDialog : public QDialog, public IxPartnerSeek, public IxSystemCheck {
 public:
  TestDialog(QWidget* owner, int result) : QDialog(owner), m_result(result) { ++created; }
  ~TestDialog() override { ++freed; }
  // done() is put off to the next turn of the event loop, so the dialog is fully shown first and
  // the modal loop of the caller then ends by itself with the chosen result.
  void showEvent(QShowEvent* e) override {
    QDialog::showEvent(e);
    ++shown;
    QTimer::singleShot(0, this, [this] { done(m_result); });
  }
  // Numbered from 1, so index 0 holds "P1" and index 13 holds "P14"; a shifted or shortened copy
  // shows at either end.
  TPartnerTexts partnerTexts() const override {
    TPartnerTexts t;
    for (int i = 0; i < 14; ++i) t[static_cast<size_t>(i)] = QString("P%1").arg(i + 1);
    return t;
  }
  void setDataRoot(const QString& root) override { dataRoot = root; }
  xTableRegistry& tableRegistry() override { return registry; }
  void setRestoreDeletedRecord(TRestoreEvent r) override { restore = std::move(r); }
  void DeleteIndexFiles() override { ++indexFilesDeleted; }

  // Kept per class and not per object, because the main window frees these dialogs before a test
  // can look at them. The fixture's SetUp resets the counters and the data root.
  static inline int created = 0, freed = 0, shown = 0, indexFilesDeleted = 0;
  static inline QString dataRoot;
  static inline int registryCount = 0;
  xTableRegistry registry;
  TRestoreEvent restore;

 private:
  int m_result;
};

// Screens are registered under the class name with its leading T, such as "TFormCorpMain", and
// looked up by the name without it, "FormCorpMain".
void registerTestScreen(const QString& cls) {
  xRegisterScreen(cls, [](QWidget* owner) { return new TestScreen(owner); });
}

// The result is captured by value because the maker is called later, possibly several times, and
// gives a new dialog each time.
void registerTestDialog(const QString& cls, int result) {
  xRegisterScreen(cls, [result](QWidget* owner) { return new TestDialog(owner, result); });
}

TestScreen* screen(const char* form) { return dynamic_cast<TestScreen*>(xScreenInstance(form)); }

QString userIni() { return xLogFile("KVUSER.INI"); }

class MainWindow : public ::testing::Test {
 protected:
  // The screen registry and the session belong to the whole process, so each test starts by
  // emptying them; otherwise screens or rights of an earlier test would show up here.
  void SetUp() override {
    xClearScreenRegistry();
    xClearSession();
    xEnsureLogFolder();
    TestDialog::created = TestDialog::freed = TestDialog::shown = TestDialog::indexFilesDeleted = 0;
    TestDialog::dataRoot.clear();
  }
  void TearDown() override {
    // The window goes first, together with the screens it owns, while the registry and the session
    // are still as the test left them.
    main.reset();
    xClearScreenRegistry();
    xClearSession();
  }
  // Creates and shows the main window (the show applies the settings).
  TFormMainDQ& start() {
    main = std::make_unique<TFormMainDQ>();
    FormMainDQ = main.get();
    main->CreateScreens();
    main->show();
    return *main;
  }
  void rightsOn(bool cos, bool sup) {
    QDir().mkpath(xServerPath() + "/LOG");
    // With PassNoUse at "N" the rights of the session below count. The first argument sets the
    // money right and the second the admin right; all the others are granted, so a refusal can
    // come only from these two.
    ASSERT_TRUE(xIniWrite(xSharedUserIniPath(), "PASS", "PassNoUse", "N"));
    xSessionInfo s;
    s.signedIn = true;
    s.userName = "김철수";
    s.userID = "KIM";
    s.canAdd = s.canRep = s.canDel = s.canPrt = s.canCms = true;
    s.canCos = cos;
    s.canSup = sup;
    xSetSession(s);
  }

  // 8 March 2025 is a Saturday, which the expected captions show as "토". The clock is fixed, so
  // captions and order dates do not depend on the day of the run.
  xFixedClock clock{QDateTime(QDate(2025, 3, 8), QTime(10, 0))};
  RecordingMessages boxes;
  std::unique_ptr<TFormMainDQ> main;
};

}  // namespace

TEST_F(MainWindow, CaptionOnASaturdayWithTheDefaults) {
  TFormMainDQ& m = start();
  EXPECT_EQ(m.windowTitle(), "【 2025.03.08/토 】 주문배달   사용자명: 사용자");
  EXPECT_EQ(xApplicationTitle(), "주문배달");
  EXPECT_EQ(m.ServerPath, xServerPath());
  EXPECT_EQ(m.pos(), QPoint(0, 0));
}

TEST_F(MainWindow, CaptionFollowsTheServerSection) {
  struct Case {
    const char* dateShow;
    const char* appMode;
    const char* appName;  // nullptr: key missing
    const char* caption;
    const char* title;
  };
  // The rows pin the edges. The date shows for "1" only, so "Y" leaves it out; the shop's own name
  // is used for AppMode "1" only, so "2" falls back to "주문배달". A missing AppName gives that
  // default too, while an empty one is taken as it is, and the caption then starts with the three
  // blanks before the user name.
  const Case cases[] = {
      {"0", "0", nullptr, "주문배달   사용자명: 사용자", "주문배달"},
      {"1", "1", "우리가게", "【 2025.03.08/토 】 우리가게   사용자명: 사용자", "우리가게"},
      {"1", "2", "우리가게", "【 2025.03.08/토 】 주문배달   사용자명: 사용자", "주문배달"},
      {"0", "1", "", "   사용자명: 사용자", ""},
      {"Y", "1", nullptr, "주문배달   사용자명: 사용자", "주문배달"},
  };
  TFormMainDQ& m = start();
  for (const Case& c : cases) {
    // The file goes before each case, or the AppName of the case before would still be there where
    // the key should be missing.
    QFile::remove(userIni());
    xIniWrite(userIni(), "SERVER", "DateShowMode", c.dateShow);
    xIniWrite(userIni(), "SERVER", "AppMode", c.appMode);
    if (c.appName) xIniWrite(userIni(), "SERVER", "AppName", QString::fromUtf8(c.appName));
    m.ApplyStartupSettings();
    EXPECT_EQ(m.windowTitle(), QString::fromUtf8(c.caption)) << c.dateShow << c.appMode;
    EXPECT_EQ(xApplicationTitle(), QString::fromUtf8(c.title));
  }
}

TEST_F(MainWindow, ASecondRunRebuildsTheCaptionFromNothing) {
  TFormMainDQ& m = start();
  // The date moves on by a day with no settings run in between, so the caption must still be the
  // old one.
  clock.set(QDateTime(QDate(2025, 3, 9), QTime(9, 0)));
  EXPECT_EQ(m.windowTitle(), "【 2025.03.08/토 】 주문배달   사용자명: 사용자");  // no timer refreshes it
  rightsOn(true, true);
  // The second run has to replace the whole caption: had it added to the old text, both dates or
  // both user names would show.
  m.ApplyStartupSettings();
  EXPECT_EQ(m.windowTitle(), "【 2025.03.09/일 】 주문배달   사용자명: 김철수");
}

TEST_F(MainWindow, WindowStateFollowsDispFullMode) {
  TFormMainDQ& m = start();
  EXPECT_TRUE(m.windowState() & Qt::WindowMaximized);  // default "1"
  // Only the next settings run reads the new value, after which the window has its fixed strip
  // width instead of filling the screen.
  xIniWrite(userIni(), "SERVER", "DispFullMode", "0");
  m.ApplyStartupSettings();
  EXPECT_FALSE(m.windowState() & Qt::WindowMaximized);
  EXPECT_EQ(m.width(), 1010);
}

TEST_F(MainWindow, CorporateWordRenamesTheSixCaptions) {
  registerTestScreen("TFormCorpMain");
  registerTestScreen("TFormCorpRep");
  const QString corp = xLogFile("CORPMAIN.INI");
  xIniWrite(corp, "SET", "CCorpMode", "y");  // lower case does not count
  // The blanks around the word must be dropped, as the captions below hold "학원" directly before
  // "자료".
  xIniWrite(corp, "SET", "FCorpMode", "  학원 ");
  TFormMainDQ& m = start();
  EXPECT_EQ(m.SpeedButtonCorp->text(), "업체자료");
  // The blanks at the end are part of the heading: two in the plain caption and three in the
  // renamed one below.
  EXPECT_EQ(m.CorpMenu->title(), "업체관리(&W)  ");

  xIniWrite(corp, "SET", "CCorpMode", "Y");
  m.ApplyStartupSettings();
  EXPECT_EQ(m.SpeedButtonCorp->text(), "학원자료");
  EXPECT_EQ(m.CorpMenu->title(), "학원관리(&W)   ");
  EXPECT_EQ(m.menuItem("MenuCorpMainClick")->text(), "&1. 학원자료  고 객 관 리");
  EXPECT_EQ(m.menuItem("MenuCorpRepClick")->text(), "&2. 학원자료  관 리 대 장-우편라벨(D.M)인쇄/문자메시지(SMS)전송");
  EXPECT_EQ(xScreenInstance("FormCorpMain")->windowTitle(), " 학원 자료관리");
  EXPECT_EQ(xScreenInstance("FormCorpRep")->windowTitle(), " 학원자료 관리대장");

  // Writing a key leaves the others in the file, so the file has to go for FCorpMode to be really
  // missing.
  QFile::remove(corp);
  xIniWrite(corp, "SET", "CCorpMode", "Y");  // FCorpMode missing: "병원"
  m.ApplyStartupSettings();
  EXPECT_EQ(m.SpeedButtonCorp->text(), "병원자료");
}

// A screen made at its first use, after the start-up settings ran, still
// carries the corporate word; a screen still waiting when the main window
// goes is never made.
TEST_F(MainWindow, AScreenMadeAtItsFirstUseTakesTheCorporateWord) {
  registerTestScreen("TFormCorpMain");
  registerTestScreen("TFormCorpRep");
  const QString corp = xLogFile("CORPMAIN.INI");
  xIniWrite(corp, "SET", "CCorpMode", "Y");
  xIniWrite(corp, "SET", "FCorpMode", "학원");
  // Built by hand and not through start(), which would make the screens at once. Here the show
  // applies the settings while no screen exists, and only then are the screens put down for later.
  main = std::make_unique<TFormMainDQ>();
  FormMainDQ = main.get();
  main->show();
  main->CreateScreensLater();
  // xMadeScreenInstance looks without making anything, whereas xScreenInstance below makes the
  // waiting screen. The menu item has to be on already while the screen is still waiting.
  EXPECT_EQ(xMadeScreenInstance("FormCorpMain"), nullptr);
  EXPECT_TRUE(main->menuItem("MenuCorpMainClick")->isEnabled());
  QWidget* made = xScreenInstance("FormCorpMain");
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(made->windowTitle(), " 학원 자료관리");
  EXPECT_EQ(made->parentWidget(), main.get());
  // A waiting screen counts as present although nobody has asked for it yet. Once the window has
  // gone, neither the waiting screen nor the made one may be left.
  EXPECT_TRUE(xHasScreenInstance("FormCorpRep"));
  main.reset();
  EXPECT_FALSE(xHasScreenInstance("FormCorpRep"));
  EXPECT_FALSE(xHasScreenInstance("FormCorpMain"));
  // The corporate word would otherwise still be set for a later test that uses the same log
  // folder.
  QFile::remove(corp);
}

TEST_F(MainWindow, MenuHeadingsItemsAndSeparators) {
  TFormMainDQ& m = start();
  const QStringList headings = {"자료관리(&T)   ",     "고객관리(&U)  ",   "보 고 서(&V)  ", "업체관리(&W)  ",
                                "일정/금전관리(&X)  ", "부가서비스(&Y)  ", "환경정보(&Z)  "};
  const QList<QAction*> top = m.MainMenu1->actions();
  ASSERT_EQ(top.size(), headings.size());
  // item count and the places of the separators ("-") per heading
  const QStringList shapes = {"x-xx-xx", "xxx-xxx-xx",         "xx-xxxxxxx-x", "xx-x-x-x-x",
                              "xx-xxxx", "xx-x-xx-xx-x-x-x-x", "xxxxx-xx-x"};
  // Each drop-down is turned into a string and compared with its shape: "x-xx-xx" is one item, a
  // separator, two items, a separator and two items. An item added, lost or moved across a
  // separator changes the string.
  for (int i = 0; i < top.size(); ++i) {
    EXPECT_EQ(top[i]->text(), headings[i]);
    QString shape;
    for (QAction* a : top[i]->menu()->actions()) shape += a->isSeparator() ? "-" : "x";
    // a trailing separator after the last item is never drawn; trim it
    while (shape.endsWith('-')) shape.chop(1);
    EXPECT_EQ(shape, shapes[i]) << headings[i].toStdString();
    // The drop-down's items read in the heading's font.
    EXPECT_EQ(top[i]->menu()->font(), m.MainMenu1->font()) << headings[i].toStdString();
  }
  // In Qt menu texts a single ampersand marks the access key and a doubled one is drawn as one
  // ampersand, so the texts are compared with both forms in place.
  EXPECT_EQ(m.menuItem("MenuRep34Click")->text(), "&4. 제품별  판매통계 (전체제품의 기간별 판매총액&&수량)");
  EXPECT_EQ(m.menuItem("MenuExitClick")->text(), "작 업 종 료    ");
  EXPECT_EQ(m.menuItem("Menuep39Click")->text(), "&8. 지역별  판매통계 (지역별 판매건수&&금액 소계) ");
  // toolbar, left to right
  QStringList captions;
  // Only direct children with the SpeedButton prefix are taken, which leaves out buttons that Qt
  // itself puts on a tool bar.
  for (QToolButton* b : m.ToolBarMain->findChildren<QToolButton*>(QString(), Qt::FindDirectChildrenOnly))
    if (b->objectName().startsWith("SpeedButton")) captions << b->text();
  EXPECT_EQ(captions, (QStringList{"주문접수", "고객자료", "업체자료", "일정계획", "상담관리", "발신자표시",
                                   "문자메시지", "", "기술지원", "작업종료"}));
  EXPECT_FALSE(m.toolButton("SpeedButton2")->isEnabled());
  EXPECT_EQ(m.toolButton("SpeedButtonDQDay")->width(), 110);
}

TEST_F(MainWindow, RemoteSupportOpensTheSetPage) {
  // Set before start(), because the show reads the settings that turn the item on.
  ASSERT_TRUE(xIniWrite(xLogFile("KVUSER.INI"), "SUPPORT", "RemotePage", "https://remote.example.com/user.htm"));
  TFormMainDQ& m = start();
  QAction* remote = m.menuItem("MenuRemoteClick");
  EXPECT_TRUE(remote->isEnabled());
  EXPECT_FALSE(remote->toolTip().contains("[SUPPORT]"));
  QUrl opened;
  // The comma expression stores the address first and then returns true. The opener is taken out
  // again below because it refers to a local variable.
  xSetUrlOpener([&](const QUrl& u) { return opened = u, true; });
  remote->trigger();
  xSetUrlOpener(nullptr);
  EXPECT_EQ(opened, QUrl("https://remote.example.com/user.htm"));
}

TEST_F(MainWindow, ItemsOfScreensNotBuiltAreDisabled) {
  TFormMainDQ& m = start();
  // No screen is registered in this test, so what remains enabled are the items that need none.
  // Names are gathered in menu order, so the comparison checks the order as well.
  QStringList enabled;
  for (QAction* heading : m.MainMenu1->actions())
    for (QAction* a : heading->menu()->actions())
      if (!a->isSeparator() && a->isEnabled()) enabled << a->objectName();
  EXPECT_EQ(enabled, (QStringList{"MenuKVCaller", "MenuLogo", "MenuServer", "MenuExit"}));
  // Remote support is off until its page is set, and its tip says where.
  EXPECT_TRUE(m.menuItem("MenuRemoteClick")->toolTip().contains("[SUPPORT] RemotePage"));
  EXPECT_FALSE(m.toolButton("SpeedButtonDQDay")->isEnabled());
  EXPECT_TRUE(m.toolButton("SpeedButtonExit")->isEnabled());
}

TEST_F(MainWindow, RegisteredScreensAreCreatedOnceAndShownWithTheHandOffs) {
  registerTestScreen("TFormDQGuestRep");
  registerTestScreen("TFormKVMailSend");
  TFormMainDQ& m = start();
  TestScreen* ledger = screen("FormDQGuestRep");
  ASSERT_NE(ledger, nullptr);
  // The screen names itself nowhere; the object name comes from the registration, without the
  // leading T.
  EXPECT_EQ(ledger->objectName(), "FormDQGuestRep");
  EXPECT_FALSE(ledger->isVisible());
  EXPECT_TRUE(m.menuItem("MenuDQGuestRepClick")->isEnabled());
  m.menuItem("MenuDQGuestRepClick")->trigger();
  EXPECT_TRUE(ledger->isVisible());
  // One opening must hand over exactly once, along with the main window and a usable way to open
  // an order window.
  EXPECT_EQ(ledger->handOffsTaken, 1);
  EXPECT_EQ(ledger->handOffs.mainWindow, &m);
  EXPECT_TRUE(static_cast<bool>(ledger->handOffs.openOrderWindow));
  m.menuItem("MenuMailSendClick")->trigger();
  // The mail screen is told its mode through a dynamic property, so the main window needs no
  // knowledge of its class.
  EXPECT_EQ(screen("FormKVMailSend")->property("Mode").toString(), "N");
}

TEST_F(MainWindow, WithoutTheMoneyRightNoMoneyBookOpens) {
  for (const char* cls :
       {"TFormCoinMain", "TFormBankMain", "TFormLentMain", "TFormCardMain", "TFormYearMain", "TFormYearData"})
    registerTestScreen(cls);
  // Everything but the money right is granted, so the four refusals below can have no other cause.
  rightsOn(false, true);
  TFormMainDQ& m = start();
  for (const char* h : {"MenuCoinMainClick", "MenuBankMainClick", "MenuLentMainClick", "MenuCardMainClick"})
    m.menuItem(h)->trigger();
  for (const char* f : {"FormCoinMain", "FormBankMain", "FormLentMain", "FormCardMain"})
    EXPECT_FALSE(screen(f)->isVisible()) << f;
  // One message for each of the four books and none yet for the year screens, which open without
  // the money right.
  ASSERT_EQ(boxes.messages.size(), 4);
  for (const QString& text : boxes.messages) EXPECT_EQ(text, xNoMoneyMessageText());
  m.menuItem("MenuYearMainClick")->trigger();
  m.menuItem("MenuYearDataClick")->trigger();
  EXPECT_TRUE(screen("FormYearMain")->isVisible());
  EXPECT_TRUE(screen("FormYearData")->isVisible());

  // The rights are looked up at the click and not kept from the start: the same window opens the
  // book once the session has the right.
  rightsOn(true, true);
  m.menuItem("MenuCoinMainClick")->trigger();
  EXPECT_TRUE(screen("FormCoinMain")->isVisible());
}

TEST_F(MainWindow, WithoutTheAdminRightMaintenanceRefuses) {
  registerTestDialog("TFormKVSystem", QDialog::Rejected);
  registerTestDialog("TFormKVBackDisk", QDialog::Rejected);
  registerTestDialog("TFormKVBackHard", QDialog::Accepted);
  rightsOn(true, false);
  TFormMainDQ& m = start();
  for (const char* h : {"MenuSysTemClick", "MenuBackDisketteClick", "MenuBackHardClick"}) {
    // The items stay enabled without the right; the refusal comes as a message at the click.
    // Asserted because a disabled action would ignore the trigger and the test would show nothing
    // about the right.
    ASSERT_TRUE(m.menuItem(h)->isEnabled()) << h;
    m.menuItem(h)->trigger();
  }
  // The right is asked before the dialog is made, so not even a hidden one may have come into
  // being.
  EXPECT_EQ(TestDialog::created, 0);
  ASSERT_EQ(boxes.messages.size(), 3);
  for (const QString& text : boxes.messages) EXPECT_EQ(text, xNoAdminMessageText());
}

TEST_F(MainWindow, SystemCheckAndRestoreAreWiredAndReapplyTheSettings) {
  rightsOn(true, true);
  TestDialog* check = nullptr;
  xRegisterScreen("TFormKVSystem", [&](QWidget* owner) {
    check = new TestDialog(owner, QDialog::Rejected);
    // The values are read when the dialog finishes, while it still exists, since the main window
    // frees its dialogs after use.
    QObject::connect(check, &QDialog::finished, [&] {
      TestDialog::registryCount = check->registry.count();
      TestDialog::dataRoot = check->dataRoot;
      EXPECT_TRUE(static_cast<bool>(check->restore));
    });
    return check;
  });
  registerTestDialog("TFormKVBackHard", QDialog::Accepted);
  TFormMainDQ& m = start();
  // Written after the window has started, so the new name can reach the caption only if the
  // settings are applied again after the system check, which here ends as rejected.
  xIniWrite(userIni(), "SERVER", "AppMode", "1");
  xIniWrite(userIni(), "SERVER", "AppName", "점검후");
  m.menuItem("MenuSysTemClick")->trigger();
  EXPECT_EQ(TestDialog::registryCount, 8);
  EXPECT_EQ(TestDialog::dataRoot, m.ServerPath);
  EXPECT_TRUE(m.windowTitle().contains("점검후"));
  // restore: OK -> the index files are deleted by a system-check instance
  const int freedBefore = TestDialog::freed;
  m.menuItem("MenuBackHardClick")->trigger();
  EXPECT_EQ(TestDialog::indexFilesDeleted, 1);
  EXPECT_EQ(TestDialog::freed - freedBefore, 2);  // the restore dialog and the check are freed
}

TEST_F(MainWindow, OpenOrderWindowForCallersAndCompanies) {
  registerTestScreen("TFormCorpMain");
  QList<TOrderWindowArgs> opened;
  // The maker notes what it was given and returns a window without a name, so the name found
  // further down must have been set by the main window.
  xRegisterOrderWindow([&](QWidget* owner, const TOrderWindowArgs& a) {
    opened << a;
    return new QWidget(owner, Qt::Window);  // named by the hand-off, not by itself
  });
  TFormMainDQ& m = start();
  QObject sender;
  // a company never opens an order window
  EXPECT_TRUE(m.OpenOrderWindow(&sender, "02-123-4567", "        12", "C", "L1", "c250308-101010123-12345"));
  EXPECT_TRUE(opened.isEmpty());
  ASSERT_EQ(screen("FormCorpMain")->corpCalls.size(), 1);
  // The company screen gets the number dialled from, the customer number and the call key; the
  // kind "C" and the line "L1" are not passed on.
  EXPECT_EQ(screen("FormCorpMain")->corpCalls[0],
            (QStringList{"02-123-4567", "        12", "c250308-101010123-12345"}));
  EXPECT_EQ(screen("FormCorpMain")->corpSender, &sender);
  EXPECT_TRUE(screen("FormCorpMain")->isVisible());

  // a shop customer: a new order window with the hand-off fields
  EXPECT_TRUE(m.OpenOrderWindow(&sender, "010-1111-2222", "         7", "M", "L2", "c250308-101010123-12345"));
  ASSERT_EQ(opened.size(), 1);
  EXPECT_EQ(opened[0].CustomerNo, "         7");
  EXPECT_EQ(opened[0].CallerTel, "010-1111-2222");
  EXPECT_EQ(opened[0].CallerLine, "L2");
  EXPECT_TRUE(opened[0].NewOrder);
  EXPECT_FALSE(opened[0].NewCustomer);
  EXPECT_TRUE(opened[0].OrderNo.isEmpty());
  EXPECT_EQ(opened[0].OrderDate, xNow());
  // The window name is "Form" plus the call key without its hyphens: "c250308-101010123-12345"
  // becomes "Formc25030810101012312345". The name is how a later call finds the window again.
  EXPECT_EQ(opened[0].WindowName, "Formc25030810101012312345");
  // The two adjacent literals join into that same name. The search also proves that the main
  // window owns the order window.
  QWidget* window = m.findChild<QWidget*>(
      "Formc250308101010123"
      "12345");
  ASSERT_NE(window, nullptr);
  // the same caller again: that window comes to the front, no new one
  window->hide();
  // The blanks around the key must be trimmed, or the name would differ and a second window would
  // open. Hidden just before, the window also has to be shown again.
  EXPECT_TRUE(m.OpenOrderWindow(&sender, "010-1111-2222", "         7", "M", "", " c250308-101010123-12345 "));
  EXPECT_EQ(opened.size(), 1);
  EXPECT_TRUE(window->isVisible());
  // an empty key finds no window named "Form": a new order window every time
  m.OpenOrderWindow(&sender, "", "         7", "", "", "");
  m.OpenOrderWindow(&sender, "", "         7", "", "", "");
  // One window from the first call and two from the calls with an empty key. The empty customer
  // kind in those calls leads to an order window as well.
  EXPECT_EQ(opened.size(), 3);
}

TEST_F(MainWindow, ShowGuestRecordPositionsTheCustomerScreen) {
  registerTestScreen("TFormDQGuest");
  TFormMainDQ& m = start();
  QObject caller;
  EXPECT_TRUE(m.ShowGuestRecord(&caller, "", "        42", "", "", ""));
  EXPECT_TRUE(screen("FormDQGuest")->isVisible());
  EXPECT_EQ(screen("FormDQGuest")->gotoCaller, &caller);
  // The customer number arrives with its leading blanks, exactly as it was given.
  EXPECT_EQ(screen("FormDQGuest")->gotoNo, "        42");
}

TEST_F(MainWindow, SeekPartnerCopiesTheFourteenTextsOnlyOnOk) {
  TFormMainDQ& m = start();
  TPartnerTexts out;
  // Filled with a marker, so any write by a search that was not confirmed would show.
  out.fill("old");
  EXPECT_FALSE(m.SeekPartner(out));  // no partner search yet
  registerTestDialog("TFormKVSaupSeek", QDialog::Rejected);
  EXPECT_FALSE(m.SeekPartner(out));
  EXPECT_EQ(out[0], "old");
  // Registering the class again replaces its maker. It takes effect in the running window because
  // the search dialog is made anew at every call.
  registerTestDialog("TFormKVSaupSeek", QDialog::Accepted);
  EXPECT_TRUE(m.SeekPartner(out));
  EXPECT_EQ(out[0], "P1");
  EXPECT_EQ(out[13], "P14");
  // The rejected search must be freed like the accepted one, so neither path leaves a dialog
  // behind.
  EXPECT_EQ(TestDialog::created, TestDialog::freed);
}

TEST_F(MainWindow, CallDeskMissingBesideTheProgram) {
  TFormMainDQ& m = start();
  // Relies on there being no call desk program in the folder the tests run from; the click must
  // then end in a message.
  m.menuItem("MenuKVCallerClick")->trigger();
  ASSERT_EQ(boxes.messages.size(), 1);
  EXPECT_EQ(boxes.messages[0], xCallDeskMissingText());
}

TEST_F(MainWindow, AboutBoxShowsTitleAndVersion) {
  TFormMainDQ& m = start();
  QString text;
  // Set up before the click, because the click does not return until the about box is closed, and
  // accept() here is what closes it.
  ftest::whenModal<QWidget>([&](QWidget* w) {
    // Each label text gets a bar at its end, so a search for "Version 2.84|" fails if anything
    // follows the number.
    for (QLabel* l : w->findChildren<QLabel*>()) text += l->text() + "|";
    static_cast<QDialog*>(w)->accept();
  });
  m.toolButton("SpeedButton6")->click();
  EXPECT_TRUE(text.contains("주문배달관리|"));
  EXPECT_TRUE(text.contains("Version 2.84|"));
  EXPECT_TRUE(text.contains("회원관리+고객취향분석+신속배달을 위한 |"));
}

TEST_F(MainWindow, SettingsDialogSavedOnAFreshPcChangesTheCaptionAtOnce) {
  TFormMainDQ& m = start();
  EXPECT_EQ(m.windowTitle(), "【 2025.03.08/토 】 주문배달   사용자명: 사용자");
  // Has to be waiting before the menu item is triggered, as the trigger blocks while the dialog is
  // open. F12 saves and closes it.
  ftest::whenModal<TFormKVServer>([](TFormKVServer* d) {
    d->CheckBoxAppMode->setChecked(true);
    d->xEditAppName->setText("행복치킨");
    d->CheckBoxDateShow->setChecked(false);
    QTest::keyClick(d, Qt::Key_F12);
  });
  m.menuItem("MenuServerClick")->trigger();
  EXPECT_EQ(m.windowTitle(), "행복치킨   사용자명: 사용자");
  // These two were not touched in the dialog: saving on a PC without settings writes the defaults
  // to both files as well.
  EXPECT_EQ(xIniRead(userIni(), "SERVER", "AutoSaveMode", ""), "1");
  EXPECT_EQ(xIniRead(xLogFile("KVCOLOR.INI"), "COLOR", "ColorMode", ""), "1");
  // cancelled: nothing changes
  QTimer::singleShot(0, [] { QTest::keyClick(QApplication::activeModalWidget(), Qt::Key_Escape); });
  m.menuItem("MenuServerClick")->trigger();
  EXPECT_EQ(m.windowTitle(), "행복치킨   사용자명: 사용자");
}

TEST_F(MainWindow, ExitClosesTheWindow) {
  TFormMainDQ& m = start();
  m.toolButton("SpeedButtonExit")->click();
  EXPECT_FALSE(m.isVisible());
}

TEST_F(MainWindow, Screenshot) {
  // Turned off before the start so that the picture has the strip's own size and not that of the
  // screen.
  xIniWrite(userIni(), "SERVER", "DispFullMode", "0");
  TFormMainDQ& m = start();
  QMenu* first = m.MainMenu1->actions().at(0)->menu();
  const QPixmap strip = m.grab();
  ASSERT_FALSE(strip.isNull());
  const QString dir = QString::fromStdString(odtest::artefactDir());
  QDir().mkpath(dir);
  EXPECT_TRUE(strip.save(dir + "/mainwindow.png"));
  // the first menu opened under the strip
  first->popup(m.mapToGlobal(QPoint(0, m.MainMenu1->height())));
  // Gives the pop-up a turn to lay itself out before it is grabbed; the dialogs below need the
  // same.
  QApplication::processEvents();
  EXPECT_TRUE(first->grab().save(dir + "/mainwindow-menu.png"));
  first->hide();
  // the settings dialog and an information box, for a look at their layout
  TFormKVServer settings(&m);
  settings.show();
  QApplication::processEvents();
  EXPECT_TRUE(settings.grab().save(dir + "/kvserver.png"));
  settings.PageControl->setCurrentIndex(2);
  EXPECT_TRUE(settings.grab().save(dir + "/kvserver-colour.png"));
  settings.reject();
  TFormKVMessageYN box;
  // The carriage return is the line break within the message, so the picture shows a box with two
  // lines.
  box.MessageText = "C:\\DATA\\DQM.DBF\r자료를 삭제하시겠습니까 ?";
  box.show();
  QApplication::processEvents();
  EXPECT_TRUE(box.grab().save(dir + "/message-yn.png"));
  box.reject();
}

TEST_F(MainWindow, ANewDataRootFromTheSettingsDialogTakesEffectAtOnce) {
  TFormMainDQ& m = start();
  const QString other = QString::fromStdString(odtest::home()) + "/shop2";
  QDir().mkpath(other);
  ftest::whenModal<TFormKVServer>([other](TFormKVServer* d) {
    // Typed with a slash at the end, which must be dropped: both checks below expect the folder
    // without it, and paths are built by adding "/" to the root.
    d->xEditServerName->setText(other + "/");
    QTest::keyClick(d, Qt::Key_F12);
  });
  m.menuItem("MenuServerClick")->trigger();
  EXPECT_EQ(m.ServerPath, other);
  EXPECT_EQ(xServerPath(), other);
}

TEST_F(MainWindow, MenuKeysReachTheItems) {
  registerTestScreen("TFormCoinMain");
  // Without the money right the item answers with a message, which proves that the key reached it
  // without a money book opening.
  rightsOn(false, true);
  TFormMainDQ& m = start();
  m.activateWindow();
  // Qt delivers menu access keys only to the active window, so the window is made active before
  // Alt+X is sent.
  QApplication::setActiveWindow(&m);
  QTest::keyClick(&m, Qt::Key_X, Qt::AltModifier);  // 일정/금전관리(&X)
  QMenu* menu = m.findChild<QMenu*>("YearMenu");
  ASSERT_NE(menu, nullptr);
  // The menu opens through the event loop, so its item key is sent only once it shows. The wait
  // gives up after two seconds.
  ASSERT_TRUE(QTest::qWaitFor([&] { return menu->isVisible(); }, 2000));
  QTest::keyClick(menu, Qt::Key_3);  // &3. 금 전 관 리(Coin)
  ASSERT_TRUE(QTest::qWaitFor([&] { return boxes.messages.size() == 1; }, 2000));
  EXPECT_EQ(boxes.messages[0], xNoMoneyMessageText());
  EXPECT_FALSE(screen("FormCoinMain")->isVisible());
}
