/*
 * Runs a small tray form that connects incoming calls to the windows that handle them. The first
 * show sets the data path and runs CheckCallerDatabase, which hangs this form's hand-offs on the
 * call-log window, tests the tables, opens them and starts the caller sources last. From then on
 * the log calls back into this form, which brings forward, opens or fills an order, company or
 * consultation screen. The form owns the tables and the log only borrows one, so closeTables
 * clears the borrowed pointer first. Closing normally means hiding in the notification area;
 * m_quitting lets a close really end the work.
 */
#include "uMainCallDesk.h"

#include <QApplication>
#include <QCloseEvent>
#include <QMenu>
#include <QPushButton>
#include <QScreen>
#include <QSystemTrayIcon>
#include <QVBoxLayout>

#include "CallerSettings.h"
#include "CallerText.h"
#include "settings/xSettings.h"
#include "shell/xHandOff.h"
#include "tables/uLibKV.h"
#include "text/xText.h"
#include "text/xYesNo.h"
#include "uKVCallerMain.h"
#include "widgets/xActivation.h"
#include "widgets/xMessage.h"

namespace {

// The type of a field ('C', 'N', ...), 0 when the table has no such field.
char fieldType(xDataSet& ds, const char* name) {
  // Zero for a missing field lets CheckCallerDatabase cover both a missing and a wrongly typed
  // field with one comparison against 'C'.
  const int i = ds.table().fieldIndex(name);
  return i < 0 ? 0 : ds.table().fields()[size_t(i)].type;
}

// Looks the screen up by name and gives null when there is none. The hand-offs below ignore the
// result because they have already found the same screen through its interface.
QWidget* showScreen(const QString& formName) {
  QWidget* w = xScreenInstance(formName);
  if (!w) return nullptr;
  xShowAboveOthersOnTop(w);
  return w;
}

}  // namespace

TFormMainCallDesk::TFormMainCallDesk(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("FormMainCallDesk"));
  setWindowTitle(QStringLiteral(" 주문배달(CID)"));
  // CustomizeWindowHint turns off the default title-bar set, so the hints listed here decide which
  // buttons appear. There is no maximise button, which fits the fixed size set next.
  setWindowFlags(Qt::Window | Qt::WindowStaysOnTopHint | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                 Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint |
                 Qt::WindowDoesNotAcceptFocus);
  setFixedSize(210, 46);
  // The small bar beside the work never takes the keys: not when it
  // appears (at start they go to the call log it opens), and not when a
  // window of a call closes, whose owner it is (the window manager would
  // hand them to the owner for a moment, and a key typed then would press
  // its button). Its button answers a click.
  setAttribute(Qt::WA_ShowWithoutActivating);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(2, 2, 2, 2);
  SpeedButtonCaller = new QPushButton(QStringLiteral("발신자표시"), this);
  SpeedButtonCaller->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
  layout->addWidget(SpeedButtonCaller);
  connect(SpeedButtonCaller, &QPushButton::clicked, this, [this] { SpeedButtonCallerClick(); });

  PopupMenu1 = new QMenu(this);
  QAction* show = PopupMenu1->addAction(QStringLiteral("화면 보이기"));
  QAction* hide = PopupMenu1->addAction(QStringLiteral("화면 감추기"));
  PopupMenu1->addSeparator();
  QAction* exit = PopupMenu1->addAction(QStringLiteral("종료"));
  // The default action is only highlighted in the menu; clicks on the icon itself reach
  // PopUpShowWindow through the activated handler below.
  PopupMenu1->setDefaultAction(show);
  connect(show, &QAction::triggered, this, [this] { PopUpShowWindow(); });
  connect(hide, &QAction::triggered, this, [this] { PopUpHideWindow(); });
  connect(exit, &QAction::triggered, this, [this] { Exit(); });
  CoolTrayIcon1 = new QSystemTrayIcon(QApplication::windowIcon(), this);
  CoolTrayIcon1->setToolTip(QStringLiteral("CID"));
  CoolTrayIcon1->setContextMenu(PopupMenu1);
  connect(CoolTrayIcon1, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason r) {
    if (r == QSystemTrayIcon::DoubleClick || r == QSystemTrayIcon::Trigger) PopUpShowWindow();
  });
  if (QSystemTrayIcon::isSystemTrayAvailable()) CoolTrayIcon1->show();

  // The log is a Qt child of this form and must exist before the first show, because showEvent and
  // the wiring use it without a null test.
  m_callLog = new TFormKVCallerMain(this);
  xSetScreenInstance(QStringLiteral("FormKVCallerMain"), m_callLog);

  // The top-right corner of the screen.
  if (QScreen* s = QGuiApplication::primaryScreen()) move(s->availableGeometry().right() - frameGeometry().width(), 30);
  // Covers an end of the program that did not come through Exit. The flag has to be set before
  // close(), or closeEvent would ignore the close and hide the form. After Exit this closes a
  // second time, which closeTables tolerates.
  connect(qApp, &QCoreApplication::aboutToQuit, this, [this] {
    m_quitting = true;
    close();
  });
}

// Qt deletes child widgets after this class's members are gone, so the call log outlives m_log.
// Clearing its pointer here keeps it from holding a destroyed table.
TFormMainCallDesk::~TFormMainCallDesk() { closeTables(); }

// The log's borrowed pointer goes first, then the table it pointed to. Repeated calls do no harm,
// and the callbacks that use m_lookup test it for null.
void TFormMainCallDesk::closeTables() {
  if (m_callLog) m_callLog->LogTable = nullptr;
  m_log.reset();
  m_lookup.reset();
}

void TFormMainCallDesk::showEvent(QShowEvent* e) {
  QWidget::showEvent(e);
  // A show event comes again when the form returns from the notification area. Without this guard
  // each return would repeat the database check and start the caller sources again.
  if (m_shownOnce) return;
  m_shownOnce = true;
  m_dataRoot = xServerPath();
  // The call log comes up once: CheckCallerDatabase shows it before the
  // caller-ID ports open, and without a usable log it comes up here. Asked
  // for again after the ports opened (a second or more on a busy machine,
  // with the clerk back at the order being typed), it took the keys back
  // from the order, and the first call recorded the call log as the window
  // to go back to.
  CheckCallerDatabase();
  if (!m_running) ShowCallLog();
}

// The outcome is in m_running, not in the return value. The order matters: callbacks first, then
// the table test, then the look-up and log table, and the caller sources last, so that a call
// finds everything in place.
bool TFormMainCallDesk::CheckCallerDatabase() {
  xEnsureLogFolder();
  const CallerSettings tray = CallerSettings::load(CallerReader::Tray);
  m_cidNo = tray.text(QStringLiteral("CIDNO"));
  m_dddNo = tray.text(QStringLiteral("DDDNO"));
  m_curGo = tray.text(QStringLiteral("CURGO"));

  TFormKVCallerMain* w = m_callLog;
  // These callbacks are set even if the table test below fails. The look-up then gives blank
  // caller data, the memo calls do nothing and CustomerExists answers false.
  w->OnLookupCaller = [this](const QString& n, const QString& mode, TCallerData& d) {
    LookupCallerCustomer(n, mode, d);
  };
  w->OnOpenOrder = [this](const QString& date, const QString& n, const QString& c, const QString& k, const QString& l,
                          const QString& key) { return OpenOrderForCaller(date, n, c, k, l, key); };
  w->OnNewCaller = [this](const QString& n, const QString& l, const QString& key) {
    return OpenOrderForNewCaller(n, l, key);
  };
  // This hook and the next are set only if the screen exists now and offers the interface, so such
  // screens must be registered before this form is first shown. The hand-offs look the screen up
  // again when a call uses them.
  if (dynamic_cast<IxNewCorpForCaller*>(xScreenInstance(QStringLiteral("FormCorpMain"))))
    w->OnNewCorpCaller = [this](const QString& n, const QString& l, const QString& key) {
      return OpenCorpForNewCaller(n, l, key);
    };
  if (dynamic_cast<IxFrontCaller*>(xScreenInstance(QStringLiteral("FormKVFront"))))
    w->OnFrontCaller = [this](const QString& c, const QString& name, const QString& n) {
      return OpenFrontForCaller(c, name, n);
    };
  w->OnLoadMemo = [this](QPlainTextEdit* m, const QString& c, const QString& k) {
    if (m_lookup) m_lookup->LoadCustomerMemo(m, c, k);
  };
  w->OnSaveMemo = [this](QPlainTextEdit* m, const QString& c, const QString& k) {
    if (m_lookup) m_lookup->SaveCustomerMemo(m, c, k);
  };
  w->OnCustomerExists = [this](const QString& c, const QString& k) {
    return m_lookup && m_lookup->CustomerExists(c, k);
  };
  // The log receives the button itself, and SpeedButtonCallerClick decides by the button's text
  // what a click does.
  w->CallerButton = SpeedButtonCaller;

  bool ok = false;
  // Probes both tables through local data sets that are gone before the lasting ones are opened.
  // The service needs CIDSNUM and KVM64 to be character fields, and a standard exception from
  // opening a table or choosing the order counts as a mismatch too.
  try {
    xDataSet cid;
    OpenKVCIDT(m_dataRoot, cid, false);
    if (fieldType(cid, "CIDSNUM") == 'C') {
      xDataSet kvc;
      OpenKVC(m_dataRoot, kvc, false);
      kvc.setOrderByName(QStringLiteral("KVM65"));
      ok = fieldType(kvc, "KVM64") == 'C';
    }
  } catch (const std::exception&) {
    ok = false;
  }
  if (!ok) {
    xMessage(
        QStringLiteral("프로그램 버전과 데이타베이스 버전이 일치하지 않아 발신자표시 서비스는\r"
                       "지원되지 않습니다. 프로그램내에서 열려있는 모든 창을 닫고 { 환경정보-시스템점검 }에서\r"
                       "정밀검사를 하면 문제가 해결됩니다."));
    // Leaves the form usable without caller ID: no tables, a disabled button and m_running false,
    // which makes showEvent bring up the log itself.
    closeTables();
    SpeedButtonCaller->setEnabled(false);
    m_running = false;
    return true;
  }
  SpeedButtonCaller->setEnabled(true);
  m_lookup = std::make_unique<CallerLookup>(m_dataRoot);
  m_lookup->setOptions(xYes(m_dddNo), xYes(m_curGo));
  m_log = std::make_unique<xDataSet>();
  OpenKVCIDT(m_dataRoot, *m_log, false);
  // The log gets a plain pointer while m_log keeps ownership, so any release of m_log has to clear
  // this pointer first.
  w->LogTable = m_log.get();
  m_running = true;
  ShowCallLog();
  // Comes after the look-up, the log table and the log window are ready, because a call may arrive
  // as soon as the sources run.
  w->StartCallerSources(true);
  return true;
}

void TFormMainCallDesk::ShowCallLog() {
  // Above OrderDesk's board, which stays on top, while it has the keys.
  xShowAboveOthersOnTop(m_callLog);
}

void TFormMainCallDesk::SpeedButtonCallerClick() {
  // The button's text serves as its state. With the caption given in the constructor it opens the
  // log; with any other text it opens an order for the last caller.
  if (SpeedButtonCaller->text().trimmed() == QStringLiteral("발신자표시")) {
    ShowCallLog();
    return;
  }
  const TFormKVCallerMain::LastCaller& c = m_callLog->lastCaller();
  // A blank customer number means an unknown caller. A known one such as "123" is trimmed and
  // padded on the left to ten characters before it is handed on.
  if (!c.custNo.trimmed().isEmpty())
    OpenOrderForCaller(QString(), c.number, xPadLeft(c.custNo.trimmed(), 10), c.kind, c.line, c.key);
  else
    OpenOrderForNewCaller(c.number, c.line, c.key);
}

void TFormMainCallDesk::Exit() {
  // Must be set before close(), since closeEvent would otherwise hide the form and keep the tables
  // open.
  m_quitting = true;
  close();
  qApp->quit();
}

void TFormMainCallDesk::PopUpShowWindow() {
  // Brings the form back from both states PopUpHideWindow can leave it in, hidden or minimised.
  showNormal();
  raise();
  activateWindow();
}

void TFormMainCallDesk::PopUpHideWindow() {
  // Without a notification area the form is minimised, so it can always
  // be reached again.
  if (QSystemTrayIcon::isSystemTrayAvailable()) {
    hide();
    showBalloon();
  } else {
    showMinimized();
  }
}

void TFormMainCallDesk::showBalloon() {
  // The last argument is in milliseconds, so the balloon is requested for ten seconds.
  CoolTrayIcon1->showMessage(QStringLiteral("도움말"),
                             QStringLiteral("창을 닫거나 최소화시켜도 이곳에서 실행되고있으므로\n"
                                            "완전히 종료하려면 이곳에서 종료해야합니다.\n"),
                             QSystemTrayIcon::Information, 10000);
}

void TFormMainCallDesk::changeEvent(QEvent* e) {
  QWidget::changeEvent(e);
  // Turns the minimise button into hiding. The tray test also keeps the showMinimized() fallback
  // of PopUpHideWindow from hiding a form that has no icon to bring it back.
  if (e->type() == QEvent::WindowStateChange && isMinimized() && QSystemTrayIcon::isSystemTrayAvailable()) {
    hide();
    showBalloon();
  }
}

void TFormMainCallDesk::closeEvent(QCloseEvent* e) {
  if (!m_quitting && QSystemTrayIcon::isSystemTrayAvailable()) {
    // Closing the window keeps CallDesk in the notification area; only
    // "종료" ends it.
    e->ignore();
    PopUpHideWindow();
    return;
  }
  if (xNo(m_cidNo) && m_callLog) m_callLog->StopCallerSources();
  closeTables();
  e->accept();
}

// ---- hand-offs ---------------------------------------------------------------------

void TFormMainCallDesk::LookupCallerCustomer(const QString& number, const QString& addrMode, TCallerData& data) {
  // Clearing first means the data of an earlier call cannot remain when there is no look-up.
  data = TCallerData();
  if (m_lookup) m_lookup->LookupCallerCustomer(number, addrMode, data);
}

void TFormMainCallDesk::unavailable(const QString& screen, const QString& what) {
  // Both texts are fragments of one sentence, and `what` must end in a verb form that " 수 없습니다."
  // completes. "주문접수" and "주문을 받을" give "주문접수 화면을 사용할 수 없어 주문을 받을 수 없습니다."
  xMessage(screen + QStringLiteral(" 화면을 사용할 수 없어 ") + what + QStringLiteral(" 수 없습니다."));
}

void TFormMainCallDesk::openOrderWindow(const QString& name, const TOrderWindowArgs& args) {
  TOrderWindowArgs named = args;
  // The name made from the call key travels with the window, so that xBringWindowForward can find
  // it when the same call is opened again.
  named.WindowName = name;
  QWidget* w = xCreateOrderWindow(this, named);
  if (!w) {
    unavailable(QStringLiteral("주문접수"), QStringLiteral("주문을 받을"));
    return;
  }
  // A window without an owner is given this form. Passing Qt::Window again is essential, because
  // without it the order would become a child drawn inside the small bar. setParent also hides the
  // widget, so showing it must come afterwards.
  if (!w->parentWidget()) w->setParent(this, w->windowFlags() | Qt::Window);
  xShowAboveOthersOnTop(w);
}

int TFormMainCallDesk::OpenOrderForCaller(const QString& date, const QString& number, const QString& custNo,
                                          const QString& kind, const QString& line, const QString& key) {
  const QString name = xCallWindowName(key);
  // One window per call: a second request with the same key raises the open window and creates
  // nothing.
  if (xBringWindowForward(name)) return 1;
  // Kind "C" goes to the company screen instead of an order window. The interface is checked
  // before the screen is shown, so a missing one leads to a message and still returns 1.
  if (kind == QLatin1String("C")) {
    auto* c = dynamic_cast<IxCorpForCall*>(xScreenInstance(QStringLiteral("FormCorpMain")));
    if (!c) {
      unavailable(QStringLiteral("업체자료 고객관리"),
                  QStringLiteral("업체( ") + custNo.trimmed() + QStringLiteral(" )를 열"));
      return 1;
    }
    showScreen(QStringLiteral("FormCorpMain"));
    c->ShowCorpForCall(this, number, custNo, key);
    return 1;
  }
  TOrderWindowArgs args;
  args.OrderDate = xCallOrderDate(date);
  args.ForCaller = true;
  args.NewCustomer = false;
  args.CustomerNo = custNo;
  args.CallerTel = number;
  args.CallerLine = line;
  args.CallerKey = key;
  openOrderWindow(name, args);
  return 1;
}

int TFormMainCallDesk::OpenOrderForNewCaller(const QString& number, const QString& line, const QString& key) {
  const QString name = xCallWindowName(key);
  // Uses the same key-based name as OpenOrderForCaller, so an order already open for this call is
  // raised whichever way it was opened.
  if (xBringWindowForward(name)) return 1;
  TOrderWindowArgs args;
  args.OrderDate = xCallOrderDate(QString());
  args.ForCaller = true;
  args.NewCustomer = true;
  // A new caller's number goes into NewCallerTel, while OpenOrderForCaller fills CallerTel and
  // CustomerNo for a known customer.
  args.NewCallerTel = number;
  args.CallerLine = line;
  args.CallerKey = key;
  openOrderWindow(name, args);
  return 1;
}

// The line is accepted to match the callback but not used, as the company screen takes only the
// number and the key. The result is true even when the screen is missing and a message was shown.
bool TFormMainCallDesk::OpenCorpForNewCaller(const QString& number, const QString&, const QString& key) {
  auto* c = dynamic_cast<IxNewCorpForCaller*>(xScreenInstance(QStringLiteral("FormCorpMain")));
  if (!c) {
    unavailable(QStringLiteral("업체자료 고객관리"), QStringLiteral("신규업체로 입력할"));
    return true;
  }
  showScreen(QStringLiteral("FormCorpMain"));
  c->NewCorpCustomerForCaller(number, key);
  return true;
}

bool TFormMainCallDesk::OpenFrontForCaller(const QString& custNo, const QString& name, const QString& number) {
  auto* f = dynamic_cast<IxFrontCaller*>(xScreenInstance(QStringLiteral("FormKVFront")));
  if (!f) {
    unavailable(QStringLiteral("상담일지"), QStringLiteral("상담내역을 입력할"));
    return true;
  }
  // The screen is brought up before it receives the caller, the same order as in the company
  // hand-offs.
  showScreen(QStringLiteral("FormKVFront"));
  f->SetFrontCallerData(custNo, name, number);
  return true;
}

#include "moc_uMainCallDesk.cpp"
