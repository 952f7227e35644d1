#include "CallDeskApp.h"

#include <QApplication>
#include <QTimer>
#include <csignal>

#include "CallDeskInstance.h"
#include "shell/xFoundationScreens.h"
#include "shell/xHandOff.h"
#include "settings/xSettings.h"
#include "tables/uKVEvent.h"
#include "tables/xBackupLeftovers.h"
#include "tables/xFirstStart.h"
#include "tables/xIndexBuild.h"
#include "tables/xRestoreJournal.h"
#include "tables/xSessionLock.h"
#include "tables/xTableSwap.h"
#include "tables/xWriteJournal.h"
#include "contact/uContactScreens.h"
#include "uKVCallerMain.h"
#include "uMainCallDesk.h"
#include "customers/uCustomerScreens.h"
#include "waybills/uWaybillScreens.h"
#include "reports/uReportScreens.h"
#include "corporate/uCorporateScreens.h"
#include "orders/uOrderScreens.h"
#include "users/uSignIn.h"
#include "widgets/xActivation.h"
#include "widgets/xMessage.h"
#include "widgets/xQtOptions.h"

CallDeskOptions ParseCallDeskOptions(const QStringList& args, QStringList* unknown) {
  CallDeskOptions o;
  for (int i = 1; i < args.size(); ++i) {
    const QString& a = args[i];
    if (a == QLatin1String("1")) continue;  // what OrderDesk passes; not read
    if (a == QLatin1String("--help") || a == QLatin1String("-h")) {
      o.help = true;
    } else if (a == QLatin1String("--version")) {
      o.version = true;
    } else if (a == QLatin1String("--close-after") && i + 1 < args.size()) {
      bool ok = false;
      const int ms = args[++i].toInt(&ok);
      if (ok && ms >= 0)
        o.closeAfterMs = ms;
      else if (unknown)
        *unknown << a + QLatin1Char(' ') + args[i];
    } else if (const int words = xQtOptionWords(args, i); words > 0) {
      i += words - 1;
    } else if (unknown) {
      *unknown << a;
    }
  }
  return o;
}

QString CallDeskUsage() {
  return QStringLiteral(
      "사용법: calldesk [옵션]\n"
      "발신자 번호 프로그램 CallDesk를 시작합니다 (한 PC에 하나만 실행됩니다).\n"
      "\n"
      "옵션:\n"
      "  --close-after MS   MS 밀리초 뒤에 프로그램을 끝냅니다 (스크립트, 시험용)\n"
      "  --version          판 번호를 보여 주고 끝냅니다\n"
      "  -h, --help         이 도움말을 보여 주고 끝냅니다\n"
      "\n"
      "Qt의 옵션(-platform 이름, -style 이름 등)도 받습니다.\n"
      "프로그램 폴더는 $ORDERDESK_HOME, 없으면 ~/.local/share/orderdesk 입니다.\n");
}

const QStringList& xCallDeskScreenClasses() {
  static const QStringList k = {
      QStringLiteral("TFormKVFront"),        QStringLiteral("TFormKVCallerBig"), QStringLiteral("TFormKVCallerAll"),
      QStringLiteral("TFormKVCallerYN"),     QStringLiteral("TFormCorpMain"),    QStringLiteral("TFormKVImage"),
      QStringLiteral("TFormKVMailSend"),     QStringLiteral("TFormDMMake"),      QStringLiteral("TFormDQDay"),
      QStringLiteral("TFormDQGuest"),        QStringLiteral("TFormKVQuickPrt"),  QStringLiteral("TFormKVSmsNamooCall"),
      QStringLiteral("TFormKVSmsSuremCall"), QStringLiteral("TFormDQHistScan"),  QStringLiteral("TFormKVSmsMSoftCall"),
      QStringLiteral("TFormKVSmsMesora"),
  };
  return k;
}

QString xCallDeskFormName(const QString& className) {
  return className.startsWith(QLatin1Char('T')) ? className.mid(1) : className;
}

void RegisterCallDeskScreens() {
  RegisterFoundationScreens();
  // Order entry and the board: the same code as in OrderDesk.
  RegisterOrderScreens();
  RegisterCustomerScreens();
  RegisterWaybillScreens();
  RegisterReportScreens();
  RegisterContactScreens();
  RegisterCorporateScreens();
}

CallDeskApp::CallDeskApp(const CallDeskOptions& options) : m_options(options) {}

CallDeskApp::~CallDeskApp() = default;

CallDeskApp::Start CallDeskApp::start() {
  m_instance = std::make_unique<CallDeskInstance>();
  if (!m_instance->acquire()) {
    CallDeskInstance::notifyRunning();
    return Start::SecondCopy;
  }
  QApplication::setApplicationName(QStringLiteral("발신자표시(CID)"));
  QApplication::setApplicationDisplayName(QStringLiteral("발신자표시(CID)"));
  QApplication::setQuitOnLastWindowClosed(false);
  xSetApplicationTitle(QStringLiteral("발신자표시(CID)"));
  xEnsureLogFolder();
  // A missing index made at an open says so in a window instead of freezing.
  xInstallIndexBuildWindow();
  // A restore cut short is undone before any table is opened.
  if (!xRecoverRestoreAtStart(xServerPath())) {
    m_error = QStringLiteral("restore in progress");
    return Start::Failed;
  }
  // The program is in the data root while it runs: a restore waits for it
  // to end, and it for a restore.
  if (!xJoinDataRoot(xServerPath())) {
    m_error = QStringLiteral("restore in progress");
    xMessage(QStringLiteral("다른 컴퓨터에서 자료복구를 하고 있습니다.\r복구가 끝난 뒤에 다시 실행하십시오."));
    return Start::Failed;
  }
  // So is a table an import was replacing.
  xRecoverTableSwapsAtStart(xServerPath());
  // What a killed backup left (an unfinished archive, an older version's
  // work folder with plain copies of the tables) goes now.
  xSweepBackupLeftovers(xServerPath());
  try {
    xFirstStart(xServerPath());
    // A delete-all killed part-way gets its change-log row now.
    xFinishAllClear(xServerPath());
  } catch (const std::exception& e) {
    m_error = QString::fromUtf8(e.what());
    xEngineErrorMessage(e);
    return Start::Failed;
  }
  // So are the rows of an import killed half-way.
  xUndoDeadWritesAtStart(xServerPath());
  if (!xSignInAtStart()) return Start::SignInRefused;
  RegisterCallDeskScreens();
  // CallDesk's windows come up over OrderDesk's board, which stays on top,
  // while the worker types in them.
  xSetWindowsAboveOthersOnTop(true);
  m_tray = std::make_unique<TFormMainCallDesk>();
  for (const QString& cls : xCallDeskScreenClasses()) {
    QWidget* w = xCreateScreen(cls, m_tray.get());
    if (!w) continue;
    // The form's name is its class name without the "T" ("FormCorpMain"),
    // which the hand-offs look the screen up by.
    const QString form = xCallDeskFormName(cls);
    if (w->objectName().isEmpty()) w->setObjectName(form);
    xSetScreenInstance(form, w);
    w->hide();
  }
  QObject::connect(m_instance.get(), &CallDeskInstance::secondStart, m_tray.get(), [this] { m_tray->ShowCallLog(); });
  m_tray->show();
  if (m_options.closeAfterMs >= 0) QTimer::singleShot(m_options.closeAfterMs, m_tray.get(), [this] { m_tray->Exit(); });
  return Start::Running;
}
