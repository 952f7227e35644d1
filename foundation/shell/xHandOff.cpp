/*
 * Lets subsystems find each other by name instead of by class. Factories, live instances, deferred
 * makers, actions and the order-window factory sit in function-local statics that the register
 * functions fill and the create, find and run functions read. A long-lived screen is either set
 * directly or deferred, in which case the first successful xScreenInstance call makes and keeps
 * it. Order windows are remembered by name in a separate table, which xBringWindowForward
 * searches. The rest builds support-site addresses, opens pages and starts CallDesk.
 */
#include "settings/xSettings.h"
#include "shell/xDBSong.h"
#include "shell/xHandOff.h"
#include "shell/xScreenLater.h"
#include "shell/xScreenList.h"
#include "shell/xMailSend.h"
#include "shell/xSMS.h"
#include "widgets/xActivation.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QProcess>

#include "tables/uLibDQ.h"
#include "tables/xIndexBuild.h"
#include "widgets/xMessage.h"

// ---- table registry ---------------------------------------------------------------

bool xTableRegistry::add(const QString& name, xFixedOpenerFn opener) {
  if (!opener || count() >= kMax) return false;
  m_entries.push_back({name, opener});
  return true;
}

void xAppendMainWindowTables(xTableRegistry& registry) {
  registry.add(QStringLiteral("DQG.DBF"), &OpenDQGTable);
  registry.add(QStringLiteral("DQH.DBF"), &OpenDQHTable);
  registry.add(QStringLiteral("DQM.DBF/SMT"), &OpenDQMTable);
  registry.add(QStringLiteral("DQS.DBF"), &OpenDQSTable);
  registry.add(QStringLiteral("DQP.DBF"), &OpenDQPTable);
  registry.add(QStringLiteral("DQA.DBF"), &OpenDQATable);
  registry.add(QStringLiteral("DQB.DBF"), &OpenDQBTable);
  registry.add(QStringLiteral("DQF.DBF/SMT"), &OpenDQFTable);
}

// ---- registry of screens --------------------------------------------------------------

namespace {

// Built on the first call, so a registration made during static initialisation still finds a ready
// table.
QHash<QString, xScreenFactory>& factories() {
  static QHash<QString, xScreenFactory> f;
  return f;
}

// A QPointer turns null when its widget is destroyed, so a lookup then gives nullptr rather than a
// dangling pointer; the entry itself stays.
QHash<QString, QPointer<QWidget>>& instances() {
  static QHash<QString, QPointer<QWidget>> i;
  return i;
}

QHash<QString, std::function<QWidget*()>>& deferredScreens() {
  static QHash<QString, std::function<QWidget*()>> d;
  return d;
}

xOrderWindowFactory& orderWindowFactory() {
  static xOrderWindowFactory f;
  return f;
}

QHash<QString, xAction>& actions() {
  static QHash<QString, xAction> a;
  return a;
}

std::function<bool(const QUrl&)>& urlOpener() {
  static std::function<bool(const QUrl&)> f;
  return f;
}

}  // namespace

void xRegisterScreen(const QString& className, xScreenFactory factory) {
  if (factory)
    factories().insert(className, std::move(factory));
  else
    factories().remove(className);
}

bool xScreenRegistered(const QString& className) { return factories().contains(className); }

QStringList xRegisteredScreens() {
  QStringList names = factories().keys();
  names.sort();
  return names;
}

QWidget* xCreateScreen(const QString& className, QWidget* owner) {
  const auto it = factories().constFind(className);
  if (it == factories().constEnd()) return nullptr;
  return (*it)(owner);
}

// Forgets the instance pointers but deletes no widget.
void xClearScreenRegistry() {
  factories().clear();
  instances().clear();
  deferredScreens().clear();
  actions().clear();
  orderWindowFactory() = nullptr;
  xRegisterSMSSender({});
  xRegisterDBSongExecutor({});
  xRegisterMailSender({});
}

QWidget* xScreenInstance(const QString& formName) {
  // A live instance wins over a deferred maker, which runs only when there is no instance or it
  // has been destroyed.
  if (QWidget* made = instances().value(formName).data()) return made;
  const auto it = deferredScreens().find(formName);
  if (it == deferredScreens().end()) return nullptr;
  // While a missing index is made behind its window only timers and posted
  // calls run: a screen one of them asks for is made after the making, at
  // the next ask, not in the middle of it.
  if (xIndexBuildWindowUp()) return nullptr;
  // Taken out before it runs: a screen that names itself in its
  // constructor, or asks for others, finds no second making under way.
  const std::function<QWidget*()> make = std::move(*it);
  // Must come before make(): that call may add or remove deferred screens and so invalidate the
  // iterator.
  deferredScreens().erase(it);
  QWidget* screen = make();
  // A null result is not kept, and since the maker is already gone the next ask returns nullptr
  // until a screen is set or deferred again.
  if (screen) instances().insert(formName, screen);
  return screen;
}

void xSetScreenInstance(const QString& formName, QWidget* screen) {
  // Drops a waiting maker, so a later xScreenInstance cannot build a second screen from it under
  // this name.
  deferredScreens().remove(formName);
  if (screen)
    instances().insert(formName, screen);
  else
    instances().remove(formName);
}

void xDeferScreenInstance(const QString& formName, std::function<QWidget*()> make) {
  if (make)
    deferredScreens().insert(formName, std::move(make));
  else
    deferredScreens().remove(formName);
}

// Looks without making: a deferred screen that has not been built yet gives nullptr.
QWidget* xMadeScreenInstance(const QString& formName) { return instances().value(formName).data(); }

bool xHasScreenInstance(const QString& formName) {
  return xMadeScreenInstance(formName) != nullptr || deferredScreens().contains(formName);
}

void xRegisterOrderWindow(xOrderWindowFactory factory) { orderWindowFactory() = std::move(factory); }
bool xOrderWindowRegistered() { return static_cast<bool>(orderWindowFactory()); }

namespace {
// The order windows by WindowName; a freed one leaves a null pointer.
QHash<QString, QPointer<QWidget>>& namedOrderWindows() {
  static QHash<QString, QPointer<QWidget>> windows;
  return windows;
}
}  // namespace

QWidget* xCreateOrderWindow(QWidget* owner, const TOrderWindowArgs& args) {
  if (!orderWindowFactory()) return nullptr;
  QWidget* w = orderWindowFactory()(owner, args);
  // An unnamed window is returned but cannot be brought forward later. A name used twice points to
  // the newer window, while the older one stays open untracked.
  if (w && !args.WindowName.isEmpty()) {
    w->setObjectName(args.WindowName);
    namedOrderWindows().insert(args.WindowName, w);
  }
  return w;
}

namespace {
QString& appTitle() {
  static QString t = QStringLiteral("주문배달");
  return t;
}
}  // namespace

void xRegisterAction(const QString& name, xAction action) {
  if (action)
    actions().insert(name, std::move(action));
  else
    actions().remove(name);
}
bool xActionRegistered(const QString& name) { return actions().contains(name); }
// False can also be the action's own result, so only xActionRegistered tells the two cases apart.
bool xRunAction(const QString& name, QWidget* owner) {
  const auto it = actions().constFind(name);
  if (it == actions().constEnd()) return false;
  return (*it)(owner);
}

QString xApplicationTitle() { return appTitle(); }
void xSetApplicationTitle(const QString& title) { appTitle() = title; }

// ---- shell routines --------------------------------------------------------------------

QString xSupportSiteBase() {
  QString site = xSupportSiteAddress();
  if (site.isEmpty()) return site;
  if (!site.contains(QStringLiteral("://"))) site.prepend(QStringLiteral("http://"));
  while (site.endsWith(QLatin1Char('/'))) site.chop(1);
  return site;
}

QString xSupportSiteHost() {
  const QString base = xSupportSiteBase();
  const QString host = QUrl(base).host();
  // Falls back to the whole base when QUrl finds no host in it, so a message still has something
  // to show.
  return host.isEmpty() ? base : host;
}

QUrl xWebPageUrl(const QString& name, const QString& kind) {
  if (xSupportSiteBase().isEmpty()) return QUrl();
  // The name follows "/manualRoom" directly, so a slash between them has to come with the name:
  // "/a" gives "/manualRoom/a".
  if (kind == QLatin1String("h")) return QUrl(xSupportSiteBase() + QStringLiteral("/manualRoom") + name);
  return QUrl(xSupportSiteBase() + QStringLiteral("/rozaVedu/upgrade/co/") + name + QStringLiteral(".htm"));
}

bool xOpenUrl(const QUrl& url) {
  if (urlOpener()) return urlOpener()(url);
  return QDesktopServices::openUrl(url);
}

void xSetUrlOpener(std::function<bool(const QUrl&)> opener) { urlOpener() = std::move(opener); }

QString xHelpSiteFailedText() {
  QString text = QStringLiteral("인터넷을 통한 도움말자료실에 연결이 안됩니다.");
  if (!xSupportSiteHost().isEmpty())
    text += QStringLiteral("\r\r홈페이지(") + xSupportSiteHost() + QStringLiteral(")의 컴퓨터활용팁을 참조하십시오.");
  return text;
}

bool xOpenWebPage(const QString& name, const QString& kind) {
  if (xSupportSiteBase().isEmpty()) {
    // True is returned after this message and after a failed open too, so the result does not say
    // that a page appeared.
    xMessage(xSupportSettingTip(QStringLiteral("SiteAddress")));
    return true;
  }
  if (!xOpenUrl(xWebPageUrl(name, kind))) xMessage(xHelpSiteFailedText());
  return true;
}

bool xRegisterServer(const QString& path) {
  if (!QFileInfo::exists(path)) {
    xMessage(path +
             QStringLiteral("을 찾을수가 없습니다\r프로그램이 설치된 폴더안에 반드시 이 파일이 있어야만 합니다"));
    return false;
  }
  // There is no component registry on this system: the file cannot be
  // registered, and saying so is the honest answer.
  xMessage(path + QStringLiteral("를 레지스터에 등록할 수 없습니다."));
  return false;
}

QString xCallDeskMissingText() {
  const QString tel = xSupportTelephone();
  return QStringLiteral("발신자표시 프로그램 CallDesk.EXE\"를 별도로 설치하셔야 합니다") +
         (tel.isEmpty() ? QString() : QStringLiteral("\r고객지원실 문의 ☏") + tel);
}

QString xFindCallDesk(const QString& folder) {
  const QString dir = folder.isEmpty() ? QCoreApplication::applicationDirPath() : folder;
  const QFileInfoList entries = QDir(dir).entryInfoList(QDir::Files);
  for (const QFileInfo& fi : entries) {
    // Lowered before the comparison, so "CallDesk.EXE" matches "calldesk.exe" even where file
    // names are case-sensitive.
    const QString n = fi.fileName().toLower();
    if (n == QLatin1String("calldesk") || n == QLatin1String("calldesk.exe")) return fi.absoluteFilePath();
  }
  return QString();
}

bool xStartCallDesk(const QString& folder) {
  const QString dir = folder.isEmpty() ? QCoreApplication::applicationDirPath() : folder;
  const QString program = xFindCallDesk(dir);
  if (program.isEmpty()) {
    xMessage(xCallDeskMissingText());
    return false;
  }
  // The process is detached and can outlive this program, with dir as its working directory; true
  // means it was started, not that it kept running.
  if (!QProcess::startDetached(program, {QStringLiteral("1")}, dir)) {
    xMessage(program + QStringLiteral("를 실행할 수 없습니다.\r") + xCallDeskMissingText());
    return false;
  }
  return true;
}

QWidget* xBringWindowForward(const QString& name) {
  if (name.isEmpty()) return nullptr;
  const auto it = namedOrderWindows().constFind(name);
  if (it == namedOrderWindows().cend()) return nullptr;
  QWidget* w = it->data();
  if (!w) {
    // The window was freed after it was stored, so its stale entry goes now.
    namedOrderWindows().remove(name);
    return nullptr;
  }
  // An embedded or modal window is left alone and its entry kept, so the call gives nullptr though
  // the window lives.
  if (!w->isWindow() || w->isModal() || w->windowModality() != Qt::NonModal) return nullptr;
  w->show();
  xActivate(w);
  return w;
}
