/*
 * Runs the main window, with one static table of rows deciding the menu, which items are on and
 * what a click opens. Clicks on menu items and toolbar buttons both arrive in runMenu, which
 * checks rights and then shows a long-lived screen, runs a short-lived dialog or calls a special
 * routine. The long-lived screens are made by CreateScreens or put off by CreateScreensLater, and
 * are found again by form name in the screen registry. ApplyStartupSettings runs at the first
 * showing and again after dialogs that touch the settings or data. Screens call back into the
 * window through the functions that handOffs() packs.
 */
#include "uMainDQ.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDialog>
#include <QFileInfo>
#include <QMenu>
#include <QMenuBar>
#include <QToolBar>
#include <QTimer>
#include <QToolButton>
#include <QVariant>

#include "shell/uKVServer.h"
#include "shell/xScreenLater.h"
#include "tables/uLibDQ.h"
#include "tables/uLibKV.h"
#include "uLogoVer.h"
#include "text/xClock.h"
#include "text/xCodePage.h"
#include "widgets/xMenuTips.h"
#include "widgets/xDialogSupport.h"
#include "settings/xIniFile.h"
#include "widgets/xMessage.h"
#include "session/xRights.h"
#include "settings/xSettings.h"
#include "text/xText.h"
#include "text/xYesNo.h"

TFormMainDQ* FormMainDQ = nullptr;

namespace {

// Show brings up the one shared instance kept in the screen registry. Modal makes a fresh dialog,
// runs it and deletes it. Special has no common path: runMenu picks the routine by handler name.
enum class Kind { Show, Modal, Special };
// Cos rows ask xCanCos() and Sup rows ask xCanSup() at the click. updateEnabled does not look at
// rights, so such an item stays on and answers with a message instead.
enum class Right { None, Cos, Sup };

constexpr int kClientWidth = 1010;
constexpr int kToolBarHeight = 36;

// MenuRow::heading indexes this list, and buildMenu walks it with a fixed count of seven, so
// headings, object names and row numbers have to move together.
const char* const kHeadings[] = {
    "자료관리(&T)   ",     "고객관리(&U)  ",   "보 고 서(&V)  ", "업체관리(&W)  ",
    "일정/금전관리(&X)  ", "부가서비스(&Y)  ", "환경정보(&Z)  ",
};

// Turns a class name into the key used for the screen registry and for object names: "TFormDQDay"
// gives "FormDQDay". A name without the leading T passes unchanged.
QString formNameOf(const QString& className) {
  return className.startsWith(QLatin1Char('T')) ? className.mid(1) : className;
}

// "MenuDQDayMainClick" gives "MenuDQDayMain", the key of m_items. A name without the suffix is
// returned as it is, so a lookup works with either form.
QString itemNameOf(const QString& handler) {
  return handler.endsWith(QLatin1String("Click")) ? handler.left(handler.size() - 5) : handler;
}

}  // namespace

// One menu item. A null target belongs to a Special row that opens no registered screen. When
// property is set, propertyValue has to be set too, since both go to the screen as a pair.
struct TFormMainDQ::MenuRow {
  int heading;
  const char* caption;
  const char* handler;
  Right right;
  Kind kind;
  const char* target;  // class name (Show: the screen's class; Modal: the dialog's class)
  bool separatorAfter;
  const char* property = nullptr;  // set on the screen before it is shown
  const char* propertyValue = nullptr;
};

// The rows live in a function-local static, built at the first call and constant afterwards.
// buildMenu relies on that: its connections keep pointers to single rows.
static const std::vector<TFormMainDQ::MenuRow>& menuRows() {
  using K = Kind;
  using R = Right;
  // Rows appear under their heading in the order written here. In a caption a single & marks the
  // access key and && prints one ampersand. A new handler name must be unique, because m_items is
  // keyed by it.
  static const std::vector<TFormMainDQ::MenuRow> rows = {
      {0, "&1. 일별 주문 접수", "MenuDQDayMainClick", R::None, K::Show, "TFormDQDay", true},
      {0, "&2. 제품 정보 등록", "MenuDQGoodsMainClick", R::None, K::Show, "TFormDQGoods", false},
      {0, "&3. 배달자 등록", "MenuDQBDMainClick", R::None, K::Show, "TFormDQBDMain", true},
      {0, "&4. 전체 판매내역  ", "MenuDQDataClick", R::None, K::Show, "TFormDQData", false},
      {0, "&5. 판매자료 분석", "MenuDQAnalClick", R::None, K::Modal, "TFormDqAnal", false},

      {1, "&1. 고객 자료관리", "MenuDQGuestMainClick", R::None, K::Show, "TFormDQGuest", false},
      {1, "&2. 고객 관리대장-우편라벨(D.M)인쇄/문자메시지(SMS)전송", "MenuDQGuestRepClick", R::None, K::Show,
       "TFormDQGuestRep", false},
      {1, "&3. 고객 기념일현황", "MenuDQGuestDayClick", R::None, K::Show, "TFormDMMake", true, "KeyField", "KVM05"},
      {1, "&4. 우  수  고  객  명  단", "MenuDQGuestWoosuClick", R::None, K::Modal, "TFormDqWooSu", false},
      {1, "&5. 휴  면  고  객  명  단", "MenuDQGuestHumanClick", R::None, K::Modal, "TFormDqHuMan", false},
      {1, "&6. 미  수  고  객  명  단 ", "MenuDQGuestMisuLstClick", R::None, K::Modal, "TFormDqMisuLst", true},
      {1, "&7. 주  문  예  정  명  단", "MenuDQGuestAutoListClick", R::None, K::Modal, "TFormDQAuto", false},
      {1, "&8. 앱서버 연동작업 - 스마트폰에서 고객자료를 조회할 수 있습니다", "MenuKVSyncClick", R::None, K::Show,
       "TFormKVSync", false},

      {2, "&1. 기간별  고객등록현황 (신규가입 고객등)", "MenuRep31Click", R::None, K::Modal, "TFormDQRep31", false},
      {2, "&2. 지역별  고객등록현황 (시도,구군별 소계)", "MenuRep32Click", R::None, K::Modal, "TFormDQRep32", true},
      {2, "&3. 고객별  판매현황 (특정고객의 기간별 세부거래내역)", "MenuRep33Click", R::None, K::Modal, "TFormDQRep33",
       false},
      {2, "&4. 제품별  판매통계 (전체제품의 기간별 판매총액&&수량)", "MenuRep34Click", R::None, K::Modal,
       "TFormDQRep34", false},
      {2, "&5. 기간별  판매현황 (특정기간의 세부거래내역)", "MenuRep35Click", R::None, K::Modal, "TFormDQRep35", false},
      {2, "&6. 요일별  판매현황 (일자별내역 && 요일별 집계)", "MenuRep36Click", R::None, K::Modal, "TFormDQRep36",
       false},
      {2, "&7. 일자별  판매통계 (일자별소계 && 요일별 집계)", "MenuRep37Click", R::None, K::Modal, "TFormDQRep37",
       false},
      {2, "&8. 지역별  판매통계 (지역별 판매건수&&금액 소계) ", "Menuep39Click", R::None, K::Modal, "TFormDQRep39",
       false},
      {2, "&9. 년   간  판매통계 (전년대비 월별 매출집계)", "MenuRep41Click", R::None, K::Modal, "TFormDQRep41", true},
      {2, "&a. 배달자별  배달집계 (배달자별 합계금액&&건수)", "MenuRep43Click", R::None, K::Modal, "TFormDQRep43",
       false},

      {3, "&1. 업체자료  고 객 관 리", "MenuCorpMainClick", R::None, K::Show, "TFormCorpMain", false},
      {3, "&2. 업체자료  관 리 대 장-우편라벨(D.M)인쇄/문자메시지(SMS)전송", "MenuCorpRepClick", R::None, K::Show,
       "TFormCorpRep", true},
      {3, "&3. 견적서(見積書)  문서관리 ", "MenuKVGJMainClick", R::None, K::Show, "TFormKVGJMain", true},
      {3, "&4. 구버전 세금계산서/거래명세서 (전자세금계산서 지원안됨)", "MenuSGMainClick", R::None, K::Show,
       "TFormSGMain", true, "CorpImport", "1"},
      {3, "&5. 새로운 세금계산서/거래명세서 (전자세금계산서 지원)", "MenuKVTaxClick", R::None, K::Show,
       "TFormKVTaxMain", true},
      {3, "&6. 현금영수증 관리", "MenuKVECashClick", R::None, K::Show, "TFormKVECash", false},

      {4, "&1. 일정계획관리 (Schedule)", "MenuYearMainClick", R::None, K::Show, "TFormYearMain", false},
      {4, "&2. 연중행사 (국경일,기념일)", "MenuYearDataClick", R::None, K::Show, "TFormYearData", true},
      {4, "&3. 금 전 관 리(Coin)", "MenuCoinMainClick", R::Cos, K::Show, "TFormCoinMain", false},
      {4, "&4. 예 금 관 리(Bank)", "MenuBankMainClick", R::Cos, K::Show, "TFormBankMain", false},
      {4, "&5. 대 출 관 리(Lent)", "MenuLentMainClick", R::Cos, K::Show, "TFormLentMain", false},
      {4, "&6. 카 드 관 리(Card)", "MenuCardMainClick", R::Cos, K::Show, "TFormCardMain", false},

      {5, "&1. 전국우편번호관리(PostCode)", "MenuPostMainClick", R::None, K::Modal, "TFormPostMain", false},
      {5, "&2. 전국도로명주소관리 (ZipCode)", "MenuZipMainClick", R::None, K::Special, "TFormZipMain", true},
      {5, "&3. 발신자정보표시 (Caller ID)", "MenuKVCallerClick", R::None, K::Special, nullptr, true},
      {5, "&4. 휴대폰 문자메세지(SMS) 발송", "MenuKVArreoClick", R::None, K::Special, nullptr, false},
      {5, "&5. 문자메시지 회원가입 및 이용안내", "MenuDQSureHelpClick", R::None, K::Modal, "TFormKVSmsHelp", true},
      {5, "&6. 전자세금계산서 회원가입 및 이용안내", "MenuKVeTaxClick", R::None, K::Modal, "TFormKVTaxBaro", false,
       "InfoMode", "1"},
      {5, "&7. 현금영수증 가맹점등록 및 이용안내", "MenuECashHelpClick", R::None, K::Modal, "TFormKVECashQN", true,
       "InfoMode", "1"},
      {5, "&8. 고객지원실 원격접속 상담 A/S 요청", "MenuRemoteClick", R::None, K::Special, nullptr, true},
      {5, "&9. 이메일(e-Mail) 보내기", "MenuMailSendClick", R::None, K::Show, "TFormKVMailSend", true, "Mode", "N"},
      {5, "&a. 상담관리 (Sales Information)", "MenuKVFrontClick", R::None, K::Show, "TFormKVFront", true},
      {5, "&b. 내 컴퓨터 IP  알림이 서비스", "MenuMyIPClick", R::None, K::Show, "TFormKVMyIP", false},

      {6, "제작자 정보 (&About)", "MenuLogoClick", R::None, K::Special, nullptr, false},
      {6, "달력보기 (&Calendar)", "MenuCalendarClick", R::None, K::Modal, "TFormKVCalendar", false},
      {6, "사용자 등록 (ID/&Password)", "MenuPassWordClick", R::None, K::Modal, "TFormKVPass21", false},
      {6, "서버지정 (&Server)", "MenuServerClick", R::None, K::Special, nullptr, false},
      {6, "시스템점검/모든자료삭제 (Sys&Tem)", "MenuSysTemClick", R::Sup, K::Special, "TFormKVSystem", true},
      {6, "자료를 외부로 압축보관(백업)하기", "MenuBackDisketteClick", R::Sup, K::Modal, "TFormKVBackDisk", false},
      {6, "압축보관자료를 가져와서 복구하기", "MenuBackHardClick", R::Sup, K::Special, "TFormKVBackHard", true},
      {6, "작 업 종 료    ", "MenuExitClick", R::None, K::Special, nullptr, false},
  };
  return rows;
}

// Pairs the handler of each Show row with its form name, for example "MenuDQDayMainClick" with
// "FormDQDay". Modal and Special rows are left out, having no lasting screen.
QList<QPair<QString, QString>> TFormMainDQ::menuScreens() {
  QList<QPair<QString, QString>> screens;
  for (const MenuRow& row : menuRows())
    if (row.kind == Kind::Show && row.target)
      screens.append({QString::fromLatin1(row.handler), QString::fromLatin1(row.target).mid(1)});
  return screens;
}

// The long-lived screens, in the order they are made. A Show target has to stand here for this
// window to make its instance; some entries have no menu row. TFormKVTaxBaro is also the target of
// a Modal row, which opens a fresh dialog apart from the shared instance.
const QStringList& TFormMainDQ::screenClasses() {
  static const QStringList classes = {
      "TFormDQDay",      "TFormDQGoods",        "TFormDQGuest",        "TFormDQBDMain",       "TFormDQData",
      "TFormDQGuestRep", "TFormBankMain",       "TFormCoinMain",       "TFormCardMain",       "TFormLentMain",
      "TFormYearData",   "TFormYearMain",       "TFormKVFront",        "TFormSGMain",         "TFormCorpMain",
      "TFormCorpRep",    "TFormKVTaxMain",      "TFormDMMake",         "TFormKVMailSend",     "TFormKVMyIP",
      "TFormKVImage",    "TFormKVGJMain",       "TFormKVSmsNamooCall", "TFormKVSmsSuremCall", "TFormKVTaxPri",
      "TFormDQHistScan", "TFormKVSmsMSoftCall", "TFormKVECash",        "TFormKVECashPri",     "TFormKVSmsMesora",
      "TFormKVMemoScan", "TFormKVTaxBaro",      "TFormKVSync",         "TFormKVSyncData",
  };
  return classes;
}

// ---- construction ------------------------------------------------------------------

TFormMainDQ::TFormMainDQ(QWidget* parent) : QMainWindow(parent) {
  setObjectName("FormMainDQ");
  setWindowTitle(QStringLiteral(" 주문배달관리"));
  setStatusTip(QStringLiteral("원하시는 작업을 선택하세요."));
  setFont(xFormFont(16));
  MainMenu1 = menuBar();
  MainMenu1->setObjectName("MainMenu1");
  MainMenu1->setNativeMenuBar(false);  // the menu stays in the strip on every desktop
  // The order matters: the toolbar buttons are connected to actions that buildMenu has put in
  // m_items, and updateEnabled below reads both the items and the buttons.
  buildMenu();
  buildToolBar();
  // Only the menu bar and the toolbar are shown, so the height is 36 pixels plus what the menu bar
  // asks for. ApplyStartupSettings may lift this fixed size later.
  setFixedSize(kClientWidth, kToolBarHeight + MainMenu1->sizeHint().height());
  move(0, 0);
  updateEnabled();
}

TFormMainDQ::~TFormMainDQ() {
  // Empties the registry entries this window answers for while its child screens still live; the
  // base destructor deletes them afterwards, and a later lookup would otherwise return a dead
  // pointer. An instance that is neither a descendant of this window nor in m_screens belongs to
  // someone else and stays.
  for (const QString& cls : screenClasses()) {
    const QString form = formNameOf(cls);
    QWidget* w = xMadeScreenInstance(form);
    // A screen still deferred would be made by this window, which is going.
    if (w ? (w == this || isAncestorOf(w) || m_screens.contains(w)) : m_taken.contains(cls))
      xSetScreenInstance(form, nullptr);
  }
  // The global is cleared only if it still points here, so destroying one window does not unset
  // another.
  if (FormMainDQ == this) FormMainDQ = nullptr;
}

void TFormMainDQ::buildMenu() {
  QMenu* menus[7] = {};
  for (int i = 0; i < 7; ++i) {
    menus[i] = MainMenu1->addMenu(QString::fromUtf8(kHeadings[i]));
    xMenuTipsBeside(menus[i]);  // a disabled item says why in its tip, beside the menu
    // A drop-down is a window of its own and would take the application's
    // font; the items read in the headings' font.
    menus[i]->setFont(MainMenu1->font());
  }
  // Kept as a member because applyCorpWord gives this menu a new title later.
  CorpMenu = menus[3];
  CorpMenu->setObjectName("CorpMenu");
  const char* menuNames[7] = {"DataMenu", "GuestMenu",   "ReportMenu", "CorpMenu",
                              "YearMenu", "ServiceMenu", "SetupMenu"};
  for (int i = 0; i < 7; ++i) menus[i]->setObjectName(menuNames[i]);
  for (const MenuRow& row : menuRows()) {
    QAction* a = menus[row.heading]->addAction(QString::fromUtf8(row.caption));
    const QString name = itemNameOf(QString::fromLatin1(row.handler));
    a->setObjectName(name);
    m_items.insert(name, a);
    // The lambda holds the row's address rather than a copy, which works because the table is
    // static and never changes. With this window as the context object, the connection ends when
    // the window does.
    const MenuRow* r = &row;
    connect(a, &QAction::triggered, this, [this, r] { runMenu(*r); });
    if (row.separatorAfter) menus[row.heading]->addSeparator();
  }
}

void TFormMainDQ::buildToolBar() {
  ToolBarMain = addToolBar(QStringLiteral("ToolBarMain"));
  ToolBarMain->setObjectName("ToolBarMain");
  ToolBarMain->setMovable(false);
  ToolBarMain->setFloatable(false);
  ToolBarMain->setFixedHeight(kToolBarHeight);
  ToolBarMain->setContextMenuPolicy(Qt::PreventContextMenu);
  ToolBarMain->setAutoFillBackground(true);
  auto* gap = new QWidget(ToolBarMain);
  gap->setFixedWidth(4);
  ToolBarMain->addWidget(gap);
  struct B {
    const char* name;
    const char* caption;
    int width;
    const char* handler;
  };
  // The handler column names the menu item a button stands for, not a slot of its own. It has to
  // match a row of the menu table, or the lookup below yields no action to connect.
  const B buttons[] = {
      {"SpeedButtonDQDay", "주문접수", 110, "MenuDQDayMainClick"},
      {"SpeedButtonDQGuest", "고객자료", 110, "MenuDQGuestMainClick"},
      {"SpeedButtonCorp", "업체자료", 110, "MenuCorpMainClick"},
      {"SpeedButtonYearMain", "일정계획", 94, "MenuYearMainClick"},
      {"SpeedButtonFront", "상담관리", 94, "MenuKVFrontClick"},
      {"SpeedButtonKVCaller", "발신자표시", 100, "MenuKVCallerClick"},
      {"SpeedButtonKVArreo", "문자메시지", 100, "MenuKVArreoClick"},
      {"SpeedButton2", "", 78, "MenuExitClick"},
      {"SpeedButton6", "기술지원", 96, "MenuLogoClick"},
      {"SpeedButtonExit", "작업종료", 96, "MenuExitClick"},
  };
  const QFont f = xFormFont();
  for (const B& b : buttons) {
    auto* tb = new QToolButton(ToolBarMain);
    tb->setObjectName(QString::fromLatin1(b.name));
    tb->setText(QString::fromUtf8(b.caption));
    tb->setFixedSize(b.width, 30);
    tb->setAutoRaise(true);
    tb->setFont(f);
    ToolBarMain->addWidget(tb);
    m_buttons.insert(tb->objectName(), tb);
    // Going through the action gives the button the same rights checks and the same route as the
    // menu. QAction::trigger does nothing on a disabled action, so a button cannot get round an
    // item that is off.
    QAction* item = m_items.value(itemNameOf(QString::fromLatin1(b.handler)));
    connect(tb, &QToolButton::clicked, item, &QAction::trigger);
  }
  SpeedButtonCorp = m_buttons.value("SpeedButtonCorp");
  // SpeedButton2 has no caption and is wired to the exit item like SpeedButtonExit. Disabled, it
  // gives no click and only fills its 78 pixels. The mirror list in updateEnabled omits it, so it
  // is not switched on again.
  m_buttons.value("SpeedButton2")->setEnabled(false);
}

// Takes the handler name with or without "Click" and returns null for a name that no row has.
QAction* TFormMainDQ::menuItem(const QString& handler) const { return m_items.value(itemNameOf(handler)); }

QToolButton* TFormMainDQ::toolButton(const QString& name) const { return m_buttons.value(name); }

namespace {

// The one long-lived screen that acts when it is made, not when it is shown:
// the IP notifier arms its timer from its own settings. It is made once the
// main window is up; the others wait until they are first asked for.
bool actsWhenMade(const QString& cls) { return cls == QLatin1String("TFormKVMyIP"); }

}  // namespace

QWidget* TFormMainDQ::makeScreen(const QString& cls) {
  // Marked before the attempt, so a class whose creation returns null is passed over when
  // makeScreensLeft comes by.
  m_taken.insert(cls);
  QWidget* w = xCreateScreen(cls, this);
  if (!w) return nullptr;
  const QString form = formNameOf(cls);
  if (w->objectName().isEmpty()) w->setObjectName(form);
  // Setting a parent without flags would turn the screen into a plain child drawn inside this
  // window. Adding Qt::Window keeps it a window of its own that is still owned and deleted by this
  // one.
  if (!w->parentWidget()) w->setParent(this, w->windowFlags() | Qt::Window);
  w->hide();
  // From here other code finds the screen by form name. It stays hidden until showScreen brings it
  // up.
  xSetScreenInstance(form, w);
  m_screens << w;
  applyCorpTitle(form, w);
  return w;
}

// Makes the whole set at once. Unregistered classes are skipped, and classes already taken are
// asked for by name instead of being made a second time.
void TFormMainDQ::CreateScreens() {
  for (const QString& cls : screenClasses()) {
    if (!xScreenRegistered(cls)) continue;
    if (!m_taken.contains(cls))
      makeScreen(cls);
    else
      xScreenInstance(formNameOf(cls));  // a deferred one is made now
  }
  m_screensCreated = true;
  m_screensPending = false;
  updateEnabled();
}

// The quicker start: each screen is entered in the registry as a function that makes it on first
// request. A second call, or one after CreateScreens, does nothing.
void TFormMainDQ::CreateScreensLater() {
  if (m_screensCreated || m_screensPending) return;
  for (const QString& cls : screenClasses()) {
    if (!xScreenRegistered(cls) || m_taken.contains(cls) || actsWhenMade(cls)) continue;
    // Counted as taken already now, so makeScreensLeft does not build it; makeScreen adds the same
    // name again later, which changes nothing in a set.
    m_taken.insert(cls);
    xDeferScreenInstance(formNameOf(cls), [this, cls] { return makeScreen(cls); });
  }
  m_screensPending = true;
  // The items of the screens to come are on meanwhile: using one makes them.
  updateEnabled();
  // A zero timer fires once control is back in the event loop, so the main window can come up
  // first. If the window is destroyed before that, Qt drops the call.
  QTimer::singleShot(0, this, &TFormMainDQ::makeScreensLeft);
}

void TFormMainDQ::makeScreensLeft() {
  // The timer is not the only caller: a menu click or a hand-off may come first and do the work.
  // The flag then makes the timer's own call an empty one.
  if (!m_screensPending) return;
  for (const QString& cls : screenClasses())
    if (xScreenRegistered(cls) && !m_taken.contains(cls)) makeScreen(cls);
  m_screensCreated = true;
  m_screensPending = false;
  updateEnabled();
}

// Works out the state of each item from what is registered and made at this moment, then copies it
// to the buttons. It has to run again whenever screens are made or settings change, and needs
// buildMenu to have filled m_items.
void TFormMainDQ::updateEnabled() {
  for (const MenuRow& row : menuRows()) {
    const QString handler = QString::fromLatin1(row.handler);
    const QString target = row.target ? QString::fromLatin1(row.target) : QString();
    bool on = true;
    switch (row.kind) {
      case Kind::Show:
        // The second half covers the time before the timer fires. TFormKVMyIP, for example, is
        // neither made nor deferred then, yet its item is on, because runMenu makes it before
        // looking it up.
        on = xHasScreenInstance(formNameOf(target)) || (m_screensPending && xScreenRegistered(target));
        break;
      case Kind::Modal:
        on = xScreenRegistered(target);
        break;
      case Kind::Special:
        // Specials differ in what they depend on. Restoring needs TFormKVSystem besides its own
        // dialog, as runRestore uses both. A row with no target and no test here, such as
        // MenuExitClick, stays on.
        if (handler == "MenuKVArreoClick")
          on = xActionRegistered(QStringLiteral("TxSMS.SendFree"));
        else if (handler == "MenuRemoteClick")
          on = !xRemoteSupportAddress().isEmpty();
        else if (handler == "MenuBackHardClick")
          on = xScreenRegistered(target) && xScreenRegistered(QStringLiteral("TFormKVSystem"));
        else if (!target.isEmpty())
          on = xScreenRegistered(target);
        break;
    }
    m_items.value(itemNameOf(handler))->setEnabled(on);
  }
  // Without a remote-support page the item is off and says where to set it.
  QAction* remote = m_items.value(itemNameOf(QStringLiteral("MenuRemoteClick")));
  // An empty tip clears the hint once an address has been set, so the text does not outlast its
  // cause.
  const QString remoteTip = remote->isEnabled() ? QString() : xSupportSettingTip(QStringLiteral("RemotePage"));
  remote->setToolTip(remoteTip);
  remote->setStatusTip(remoteTip);
  const struct {
    const char* button;
    const char* handler;
  } mirror[] = {{"SpeedButtonDQDay", "MenuDQDayMainClick"}, {"SpeedButtonDQGuest", "MenuDQGuestMainClick"},
                {"SpeedButtonCorp", "MenuCorpMainClick"},   {"SpeedButtonYearMain", "MenuYearMainClick"},
                {"SpeedButtonFront", "MenuKVFrontClick"},   {"SpeedButtonKVCaller", "MenuKVCallerClick"},
                {"SpeedButtonKVArreo", "MenuKVArreoClick"}, {"SpeedButton6", "MenuLogoClick"},
                {"SpeedButtonExit", "MenuExitClick"}};
  // The buttons take the state just given to their items, so this loop has to follow the one over
  // the rows.
  for (const auto& m : mirror) {
    if (QToolButton* b = m_buttons.value(QString::fromLatin1(m.button)))
      b->setEnabled(menuItem(QString::fromLatin1(m.handler))->isEnabled());
  }
}

// ---- start-up configuration ------------------------------------------------------------

void TFormMainDQ::showEvent(QShowEvent* e) {
  QMainWindow::showEvent(e);
  // A window gets a show event each time it is shown again after being hidden; the settings are
  // applied only for the first one.
  if (!m_shownOnce) {
    m_shownOnce = true;
    ApplyStartupSettings();
  }
}

void TFormMainDQ::closeEvent(QCloseEvent* e) {
  QMainWindow::closeEvent(e);
  // Closing this window ends the program even when other windows are open. A refused close leaves
  // the event unaccepted and the program running.
  if (e->isAccepted()) QCoreApplication::quit();
}

void TFormMainDQ::ApplyStartupSettings() {
  // 1. colour of the menu bar and the toolbar
  const QColor colour = xQColor(xFormColor());
  // The palette colour shows only when the widget fills its own background, hence the flag set
  // along with it.
  for (QWidget* w : {static_cast<QWidget*>(MainMenu1), static_cast<QWidget*>(ToolBarMain)}) {
    QPalette p = w->palette();
    p.setColor(QPalette::Window, colour);
    p.setColor(QPalette::Button, colour);
    w->setPalette(p);
    w->setAutoFillBackground(true);
  }
  // 2. LOG folder
  xEnsureLogFolder();
  // 3./4. KVUSER.INI [SERVER]; the data root is the one xServerPath gives
  // every other screen, so the main window and the screens never disagree.
  const QString ini = xLogFile(QStringLiteral("KVUSER.INI"));
  // Only the default for ServerName uses this form, without the closing slash: a folder "D:/desk/"
  // becomes "D:/desk".
  QString programFolder = xProgramFolder();
  if (programFolder.endsWith(QLatin1Char('/'))) programFolder.chop(1);
  // The last argument is the value for a missing entry. With no file at all the window is
  // maximised, the date is in the caption and the built-in title is used.
  m_settings.DispFullMode = xIniRead(ini, "SERVER", "DispFullMode", "1");
  m_settings.AppMode = xIniRead(ini, "SERVER", "AppMode", "0");
  m_settings.AppName = xIniRead(ini, "SERVER", "AppName", QStringLiteral("주문배달"));
  m_settings.DateShowMode = xIniRead(ini, "SERVER", "DateShowMode", "1");
  m_settings.ServerName = xIniRead(ini, "SERVER", "ServerName", programFolder);
  ServerPath = xServerPath();
  // 5. caption
  QString caption;
  if (m_settings.DateShowMode == QLatin1String("1")) {
    const QDate today = xToday();
    // Qt counts Monday as 1 and Sunday as 7, while this string starts with Sunday. The remainder
    // by 7 fits the two together: Sunday 7 gives 0 and 일, Monday 1 gives 월, Saturday 6 gives 토.
    const QString weekdays = QStringLiteral("일월화수목금토");
    caption = QStringLiteral("【 ") + today.toString(QStringLiteral("yyyy.MM.dd")) + QLatin1Char('/') +
              weekdays.at(today.dayOfWeek() % 7) + QStringLiteral(" 】 ");
  }
  // AppName counts only while AppMode is "1"; otherwise the entry is read but the title keeps the
  // built-in word.
  TitleWord = m_settings.AppMode == QLatin1String("1") ? m_settings.AppName : QStringLiteral("주문배달");
  caption += TitleWord;
  xSetApplicationTitle(TitleWord);
  caption += QStringLiteral("   사용자명: ") + xUserName();
  setWindowTitle(caption);
  // 6. window state
  const bool full = m_settings.DispFullMode == QLatin1String("1");
  // Drops the three size states and keeps the other bits, so both branches start from a normal
  // window whatever the last run had set.
  Qt::WindowStates state = windowState() & ~(Qt::WindowMaximized | Qt::WindowMinimized | Qt::WindowFullScreen);
  if (full) {
    // The constructor fixed the size, which would hold a maximised window at 1010 pixels. Both
    // limits have to be opened before the state is set; the other branch fixes the size again.
    setMinimumSize(0, 0);
    setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    setWindowState(state | Qt::WindowMaximized);
  } else {
    setWindowState(state);
    setFixedSize(kClientWidth, kToolBarHeight + MainMenu1->sizeHint().height());
  }
  // 7. corporate word
  applyCorpWord();
  // Asked again because a changed setting can alter the answer, for instance the remote-support
  // address behind MenuRemoteClick.
  updateEnabled();
}

namespace {

// The shop's own word for its companies ("병원") when CORPMAIN.INI turns it
// on; empty otherwise.
QString corpWord() {
  // Read from disk at each call, so a changed word is picked up the next time. A missing file or a
  // CCorpMode that is not yes gives an empty string; switched on without an FCorpMode entry, the
  // word is 병원.
  const QString corpIni = xResolvePath(xLogFile(QStringLiteral("CORPMAIN.INI")), QStringLiteral("/"));
  if (!QFileInfo::exists(corpIni)) return QString();
  if (!xYes(xIniRead(corpIni, "SET", "CCorpMode", "N"))) return QString();
  return xTrim(xIniRead(corpIni, "SET", "FCorpMode", QStringLiteral("병원")));
}

}  // namespace

// Touches just the two company screens and ignores other form names, so makeScreen can call it for
// whatever it has made. An empty word leaves the title the screen gave itself.
void TFormMainDQ::applyCorpTitle(const QString& form, QWidget* screen) {
  if (form != QLatin1String("FormCorpMain") && form != QLatin1String("FormCorpRep")) return;
  const QString w = corpWord();
  if (w.isEmpty()) return;
  if (form == QLatin1String("FormCorpMain"))
    screen->setWindowTitle(QStringLiteral(" ") + w + QStringLiteral(" 자료관리"));
  else
    screen->setWindowTitle(QStringLiteral(" ") + w + QStringLiteral("자료 관리대장"));
}

void TFormMainDQ::applyCorpWord() {
  const QString w = corpWord();
  if (w.isEmpty()) return;
  // With the word 병원 the button reads 병원자료 and the menu 병원관리. The captions are rebuilt with their
  // & marks, so the access keys W, 1 and 2 go on working.
  SpeedButtonCorp->setText(w + QStringLiteral("자료"));
  CorpMenu->setTitle(w + QStringLiteral("관리(&W)   "));
  menuItem("MenuCorpMainClick")->setText(QStringLiteral("&1. ") + w + QStringLiteral("자료  고 객 관 리"));
  menuItem("MenuCorpRepClick")
      ->setText(QStringLiteral("&2. ") + w + QStringLiteral("자료  관 리 대 장-우편라벨(D.M)인쇄/문자메시지(SMS)전송"));
  // A screen not made yet takes the word when it is made.
  for (const QString& form : {QStringLiteral("FormCorpMain"), QStringLiteral("FormCorpRep")})
    if (QWidget* s = xMadeScreenInstance(form)) applyCorpTitle(form, s);
}

// ---- menu handlers -----------------------------------------------------------------------

void TFormMainDQ::runMenu(const MenuRow& row) {
  if (m_screensPending) makeScreensLeft();  // the screens still to come
  // Rights are checked before a screen is looked up or a dialog made. The toolbar triggers the
  // same actions and so passes through here too.
  if (row.right == Right::Cos && !xCanCos()) {
    xNoMoneyMessage();
    return;
  }
  if (row.right == Right::Sup && !xCanSup()) {
    xNoAdminMessage();
    return;
  }
  const QString handler = QString::fromLatin1(row.handler);
  const QString target = row.target ? QString::fromLatin1(row.target) : QString();
  if (row.kind == Kind::Show) {
    if (QWidget* w = xScreenInstance(formNameOf(target))) {
      // The instance lives on between clicks, so the property is set at each one and before
      // showing: MenuDQGuestDayClick, for example, puts "KVM05" into KeyField every time.
      if (row.property) w->setProperty(row.property, QString::fromLatin1(row.propertyValue));
      showScreen(formNameOf(target));
    }
    return;
  }
  if (row.kind == Kind::Modal) {
    // Backup leaves by its own branch because the settings are applied again afterwards, whatever
    // way the dialog was closed.
    if (handler == "MenuBackDisketteClick") {
      runModal(target);
      ApplyStartupSettings();
      return;
    }
    // The calendar is made without an owner, the other dialogs with this window as theirs. Either
    // way the widget is deleted below, so nothing piles up from one click to the next.
    QWidget* w = xCreateScreen(target, handler == "MenuCalendarClick" ? nullptr : this);
    if (!w) return;
    if (row.property) w->setProperty(row.property, QString::fromLatin1(row.propertyValue));
    // The hand-offs have to be given before exec(), which does not return until the dialog closes.
    // The interface is optional: a dialog without it simply gets none.
    if (auto* t = dynamic_cast<IxTakesHandOffs*>(w)) t->takeHandOffs(handOffs());
    if (auto* d = qobject_cast<QDialog*>(w)) d->exec();
    delete w;
    return;
  }
  if (handler == "MenuZipMainClick")
    runZipMain();
  else if (handler == "MenuKVCallerClick")
    xStartCallDesk();
  else if (handler == "MenuKVArreoClick")
    xRunAction(QStringLiteral("TxSMS.SendFree"), this);
  else if (handler == "MenuRemoteClick") {
    // The address is read at the click, not remembered from updateEnabled. fromUserInput accepts a
    // bare host name and adds the scheme, so the setting need not spell it out.
    const QString page = xRemoteSupportAddress();
    if (page.isEmpty())
      xMessage(xSupportSettingTip(QStringLiteral("RemotePage")));
    else if (!xOpenUrl(QUrl::fromUserInput(page)))
      xMessage(xHelpSiteFailedText());
  } else if (handler == "MenuLogoClick")
    runAbout();
  else if (handler == "MenuServerClick")
    runServerDialog();
  else if (handler == "MenuSysTemClick")
    runSystemCheck();
  else if (handler == "MenuBackHardClick")
    runRestore();
  else if (handler == "MenuExitClick")
    close();
}

// Gives the screen fresh hand-offs and then shows it. show() alone does nothing for a window that
// is already visible, possibly behind others; raise() and activateWindow() bring that one to the
// front.
void TFormMainDQ::showScreen(const QString& formName) {
  QWidget* w = xScreenInstance(formName);
  if (!w) return;
  if (auto* t = dynamic_cast<IxTakesHandOffs*>(w)) t->takeHandOffs(handOffs());
  w->show();
  w->raise();
  w->activateWindow();
}

// Runs a dialog once and deletes it, with no property and no result reported. A widget that is not
// a QDialog is made and deleted without being shown.
void TFormMainDQ::runModal(const QString& className, bool withOwner) {
  QWidget* w = xCreateScreen(className, withOwner ? this : nullptr);
  if (!w) return;
  if (auto* t = dynamic_cast<IxTakesHandOffs*>(w)) t->takeHandOffs(handOffs());
  if (auto* d = qobject_cast<QDialog*>(w)) d->exec();
  delete w;
}

void TFormMainDQ::runZipMain() {
  // The item is on as soon as the screen is registered; whether the address table is installed is
  // found out only here, and the user is told to fetch it.
  const QString zip = xResolvePath(xProgramFolder() + QStringLiteral("ZIPCODE/ZIPCODE.DBF"), QStringLiteral("/"));
  if (!QFileInfo::exists(zip)) {
    xMessage(QStringLiteral("자료실에서 전국도로명주소 우편번호를 다운받아 설치하셔야 합니다"));
    return;
  }
  runModal(QStringLiteral("TFormZipMain"));
}

void TFormMainDQ::runAbout() {
  TFormLogoVer about(this);
  about.setTagline(QStringLiteral("회원관리+고객취향분석+신속배달을 위한 "));
  about.setProgramTitle(QStringLiteral("주문배달관리"));
  about.setVersionText(QStringLiteral("Version 2.84"));
  about.exec();
}

void TFormMainDQ::runServerDialog() {
  TFormKVServer dialog(this);
  // A cancelled dialog changes nothing here, so the settings are read again only after it was
  // accepted.
  if (dialog.exec() == QDialog::Accepted) ApplyStartupSettings();
}

void TFormMainDQ::runSystemCheck() {
  QWidget* w = xCreateScreen(QStringLiteral("TFormKVSystem"), this);
  if (w) {
    if (auto* check = dynamic_cast<IxSystemCheck*>(w)) {
      // The dialog gets the data folder, the way to restore a record and this window's tables
      // before it runs. The callback goes through this window and is used only while exec() keeps
      // the dialog open.
      check->setDataRoot(ServerPath);
      check->setRestoreDeletedRecord(
          [this](const QString& n, const QString& code) { return RestoreDeletedRecord(n, code); });
      xAppendMainWindowTables(check->tableRegistry());
    }
    if (auto* d = qobject_cast<QDialog*>(w)) d->exec();
    delete w;
  }
  // Stands outside the block, so the settings are applied however the check ended, even when no
  // screen could be made.
  ApplyStartupSettings();
}

void TFormMainDQ::runRestore() {
  QWidget* w = xCreateScreen(QStringLiteral("TFormKVBackHard"), this);
  if (w) {
    auto* d = qobject_cast<QDialog*>(w);
    if (d && d->exec() == QDialog::Accepted) {
      // This second screen is never shown; it is made only for its DeleteIndexFiles. It runs after
      // an accepted restore and before the settings are read again, so it works on the data folder
      // in use when the restore began.
      QWidget* s = xCreateScreen(QStringLiteral("TFormKVSystem"), nullptr);
      if (auto* check = dynamic_cast<IxSystemCheck*>(s)) {
        check->setDataRoot(ServerPath);
        check->DeleteIndexFiles();
      }
      delete s;
    }
    delete w;
  }
  ApplyStartupSettings();
}

// ---- hand-off routines -----------------------------------------------------------------------

xMainHandOffs TFormMainDQ::handOffs() {
  // Built anew for each screen. The functions hold a plain pointer to this window and so must not
  // be called once it is gone.
  xMainHandOffs h;
  h.mainWindow = this;
  h.openOrderWindow = [this](QObject* s, const QString& t, const QString& n, const QString& k, const QString& l,
                             const QString& c) { return OpenOrderWindow(s, t, n, k, l, c); };
  h.showGuestRecord = [this](QObject* s, const QString& t, const QString& n, const QString& k, const QString& l,
                             const QString& c) { return ShowGuestRecord(s, t, n, k, l, c); };
  h.seekPartner = [this](TPartnerTexts& out) { return SeekPartner(out); };
  h.restoreDeletedRecord = [this](const QString& n, const QString& code) { return RestoreDeletedRecord(n, code); };
  return h;
}

// Opens a window for a call or brings its earlier one forward. kind "C" leads to the shared
// company screen, other kinds to an order window. Each path returns true, so the result does not
// tell whether a window really opened.
bool TFormMainDQ::OpenOrderWindow(QObject* sender, const QString& tel, const QString& customerNo, const QString& kind,
                                  const QString& line, const QString& callerKey) {
  if (m_screensPending) makeScreensLeft();  // the screens still to come
  // A caller's window is named by the call's key; without a key there is none to find again.
  const QString key = xReplaceAll(xTrim(callerKey), QStringLiteral("-"), QString());
  const QString name = key.isEmpty() ? QString() : QStringLiteral("Form") + key;
  if (xBringWindowForward(name)) return true;
  if (kind == QLatin1String("C")) {
    if (QWidget* corp = xScreenInstance(QStringLiteral("FormCorpMain"))) {
      // The company screen is brought up first and then told about the call, so it handles the
      // call while visible.
      showScreen(QStringLiteral("FormCorpMain"));
      if (auto* c = dynamic_cast<IxCorpForCall*>(corp)) c->ShowCorpForCall(sender, tel, customerNo, callerKey);
    }
    return true;
  }
  TOrderWindowArgs args;
  args.OrderDate = xNow();
  args.NewOrder = true;
  args.NewCustomer = false;
  args.CustomerNo = customerNo;
  args.CallerTel = tel;
  args.CallerLine = line;
  args.CallerKey = callerKey;
  args.WindowName = name;
  if (QWidget* w = xCreateOrderWindow(this, args)) {
    // As in makeScreen, an ownerless window gets this one as its parent but stays a separate
    // window through the flag.
    if (!w->parentWidget()) w->setParent(this, w->windowFlags() | Qt::Window);
    w->show();
    w->raise();
    w->activateWindow();
  }
  return true;
}

// Uses just the sender and the customer number; the unnamed parameters keep the signature equal to
// OpenOrderWindow's, so the two hand-offs are called alike. It returns true even when the guest
// screen does not exist.
bool TFormMainDQ::ShowGuestRecord(QObject* sender, const QString&, const QString& customerNo, const QString&,
                                  const QString&, const QString&) {
  if (m_screensPending) makeScreensLeft();  // the screens still to come
  QWidget* guest = xScreenInstance(QStringLiteral("FormDQGuest"));
  if (!guest) return true;
  showScreen(QStringLiteral("FormDQGuest"));
  if (auto* g = dynamic_cast<IxGotoGuest*>(guest)) g->GotoGuest(sender, customerNo);
  return true;
}

// out is written only when the dialog was accepted and offers its texts through IxPartnerSeek. In
// all other cases it keeps what the caller had in it, and the result is false.
bool TFormMainDQ::SeekPartner(TPartnerTexts& out) {
  if (m_screensPending) makeScreensLeft();  // the screens still to come
  QWidget* w = xCreateScreen(QStringLiteral("TFormKVSaupSeek"), this);
  if (!w) return false;
  bool chosen = false;
  if (auto* d = qobject_cast<QDialog*>(w)) {
    if (d->exec() == QDialog::Accepted) {
      if (auto* p = dynamic_cast<IxPartnerSeek*>(w)) {
        // The texts have to be taken here, before the dialog that supplies them is deleted below.
        out = p->partnerTexts();
        chosen = true;
      }
    }
  }
  delete w;
  return chosen;
}

namespace {

// Recalls every deleted row of the selected tag whose key (the tag's
// fields joined) begins with `key`. The dataset shows deleted rows.
void recallDependents(xDataSet& ds, const QString& tag, const QString& key) {
  if (!ds.hasTag(tag)) return;
  ds.setOrderByName(tag);
  xbase::Table& t = ds.table();
  std::vector<int> fields;
  // A tag's key expression lists its fields with plus signs: "A+B" gives the column numbers of A
  // and B in that order, so the joined raw fields follow the order of the index.
  for (const QString& f : ds.tagKey(ds.order()).split(QLatin1Char('+'))) {
    const int i = t.fieldIndex(xTrim(f).toStdString());
    if (i < 0) return;  // not a plain field list: nothing to match on
    fields.push_back(i);
  }
  // The stored fields are raw bytes, so the key is turned into the same code page and compared by
  // byte count. A Hangul syllable is two bytes in CP949, and counting characters would cut the
  // comparison short.
  const QByteArray k = xToCP949(key);
  ds.seek(key);
  // The tag keeps rows with the same beginning together, so the loop starts at the first match and
  // stops at the first row that differs. A seek that lands on another key ends at the first
  // comparison, with nothing recalled.
  while (!t.eof()) {
    std::string row;
    for (int i : fields) row += t.rawField(i);
    if (row.compare(0, static_cast<size_t>(k.size()), k.constData(), static_cast<size_t>(k.size())) != 0) break;
    // Only deleted rows are locked and written. Recalling clears the deletion mark and leaves the
    // key fields alone, so the next skip still moves on in index order.
    if (t.deleted()) xLockedWrite(t, [&] { t.recall(); });
    t.skip(1);
  }
}

}  // namespace

// Brings back one customer or company record and then the rows that hang on it in four other
// tables. Returns true once the master record itself has been recalled.
bool TFormMainDQ::RestoreDeletedRecord(const QString& number, const QString& tableCode) {
  if (m_screensPending) makeScreensLeft();  // the screens still to come
  // "KVC" alone selects the company table; any other code is taken as the customer table. The
  // letter is also part of the keys of the dependent tables.
  const QString kind = tableCode == QLatin1String("KVC") ? QStringLiteral("C") : QStringLiteral("M");
  // The number is brought to ten characters to match the stored key, so together with the kind
  // letter the dependent keys are eleven long.
  const QString no = xPadLeft(xTrim(number), 10);
  bool restored = false;
  try {
    {
      xDataSet master;
      if (kind == QLatin1String("C"))
        OpenKVC(ServerPath, master, false);
      else
        OpenDQMTable(ServerPath, master, false);
      master.table().setShowDeleted(true);  // this dataset only: other screens never see deleted rows
      master.setOrderByName(QStringLiteral("KVM05"));
      // Three outcomes follow: no such number, a live record that already uses it, or a deleted
      // one. Only the last is recalled; with a live one, recalling would leave two records under
      // the same number.
      const bool found = master.seek(no);
      if (!found) {
        xMessage(
            QStringLiteral("해당 관리번호의 삭제된 자료가 존재하지 않습니다\r삭제자료가 존재하지 않는 이유는 { "
                           "환경정보-시스템점검 }을 한 상태이거나 다른 원인이 있습니다"));
      } else if (!master.table().deleted()) {
        xMessage(
            QStringLiteral("동일한 관리번호가 이미 존재하므로 복구가 안됩니다\r{ 관리대장 }에서 관리번호를 "
                           "변경하고 나서 복구하셔야 합니다"));
      } else {
        xbase::Table& t = master.table();
        xLockedWrite(t, [&] { t.recall(); });
        restored = true;
      }
      master.close();
    }
    // The dependents are touched only after the master came back, and its table is closed by then.
    // Otherwise rows could return without the record they belong to.
    if (restored) {
      struct Dep {
        void (*opener)(const QString&, xDataSet&, bool, bool);
        const char* tag;
        QString key;
      };
      // EJDOC01 has the number before the kind, the other three tags the kind before the number.
      // Each key must follow its own tag, since recallDependents compares from the first byte.
      const Dep deps[] = {
          {&OpenKVMS, "KVMS01", kind + no},
          {&OpenEJDOC, "EJDOC01", no + kind},
          {&OpenKVFAM, "KVFAM01", kind + no},
          {&OpenKVDOC, "KVDOC01", kind + no},
      };
      for (const Dep& d : deps) {
        xDataSet ds;
        // A call through a function pointer has no default arguments, so both flags are written
        // out.
        d.opener(ServerPath, ds, false, false);
        ds.table().setShowDeleted(true);
        recallDependents(ds, QString::fromLatin1(d.tag), d.key);
        ds.close();
      }
    }
  } catch (const std::exception& e) {
    // An engine error ends here as a message and is not passed on. If it comes while dependents
    // are being recalled, restored is already true and is returned so, because the master record
    // is back.
    xEngineErrorMessage(e);
  }
  return restored;
}

#include "moc_uMainDQ.cpp"
