#include "OrderDeskApp.h"

#include <QApplication>
#include <QTimer>
#include <QUrl>

#include "address/xDemoAddress.h"
#include "excel/uDBF2Excel.h"
#include "users/uKVPass21.h"
#include "uMainDQ.h"
#include "users/uSignIn.h"
#include "tables/uKVEvent.h"
#include "tables/xBackupLeftovers.h"
#include "tables/xFirstStart.h"
#include "tables/xIndexBuild.h"
#include "tables/xRestoreJournal.h"
#include "tables/xSessionLock.h"
#include "tables/xTableSwap.h"
#include "tables/xWriteJournal.h"
#include "tables/xDemoSales.h"
#include "shell/xFoundationScreens.h"
#include "shell/xHandOff.h"
#include "widgets/xMessage.h"
#include "widgets/xQtOptions.h"
#include "settings/xClientPC.h"
#include "settings/xSettings.h"
#include "orders/uOrderScreens.h"
#include "customers/uCustomerScreens.h"
#include "waybills/uWaybillScreens.h"
#include "contact/uContactScreens.h"
#include "corporate/uCorporateScreens.h"
#include "customers/analysis/uCustomerLists.h"
#include "reports/uReportScreens.h"
#include "reports/menu/xReportDemo.h"
#include "maintenance/uMaintenanceScreens.h"
#include "planner/uPlannerScreens.h"
#include "taxdocs/uTaxDocScreens.h"

OrderDeskOptions ParseOrderDeskOptions(const QStringList& args, QStringList* unknown) {
  OrderDeskOptions o;
  for (int i = 1; i < args.size(); ++i) {
    const QString& a = args[i];
    if (a == "--demo") {
      o.demo = true;
    } else if (a == "--where") {
      o.where = true;
    } else if (a == "--help" || a == "-h") {
      o.help = true;
    } else if (a == "--version") {
      o.version = true;
    } else if (a == "--close-after" && i + 1 < args.size()) {
      bool ok = false;
      const int ms = args[++i].toInt(&ok);
      if (ok && ms >= 0)
        o.closeAfterMs = ms;
      else if (unknown)
        *unknown << a + " " + args[i];
    } else if (const int words = xQtOptionWords(args, i); words > 0) {
      i += words - 1;
    } else if (unknown) {
      *unknown << a;
    }
  }
  return o;
}

QString OrderDeskUsage() {
  return QStringLiteral(
      "사용법: orderdesk [옵션]\n"
      "전화 주문 배달 업소의 사무 프로그램 OrderDesk를 시작합니다.\n"
      "\n"
      "옵션:\n"
      "  --demo             새 데이터 폴더를 예제 자료로 채워 시작합니다\n"
      "  --where            프로그램 폴더, 데이터 폴더, 서식 폴더와 CallDesk의 위치를\n"
      "                     보여 주고 끝냅니다 (화면이 없어도 됩니다)\n"
      "  --close-after MS   MS 밀리초 뒤에 주 화면을 닫습니다 (스크립트, 시험용)\n"
      "  --version          판 번호를 보여 주고 끝냅니다\n"
      "  -h, --help         이 도움말을 보여 주고 끝냅니다\n"
      "\n"
      "Qt의 옵션(-platform 이름, -style 이름 등)도 받습니다.\n"
      "프로그램 폴더는 $ORDERDESK_HOME, 없으면 ~/.local/share/orderdesk 입니다.\n");
}

QString OrderDeskWhere() {
  auto shown = [](const QString& path) { return path.isEmpty() ? QStringLiteral("(none)") : path; };
  return QStringLiteral("program folder: ") + xProgramFolder() + QStringLiteral("\ndata root: ") + xServerPath() +
         QStringLiteral("\ntemplates: ") + shown(xShippedTemplatesFolder()) + QStringLiteral("\ncalldesk: ") +
         shown(xFindCallDesk()) + QStringLiteral("\n");
}

OrderDeskApp::OrderDeskApp(const OrderDeskOptions& options) : m_options(options) {}

OrderDeskApp::~OrderDeskApp() {
  if (FormMainDQ == m_main.get()) FormMainDQ = nullptr;
}

bool OrderDeskApp::prepareDataRoot() {
  const QString root = xServerPath();
  // A restore cut short is undone before any table is opened: laid out
  // anew, a half-moved root without DQM.DBF would pass for a first start.
  if (!xRecoverRestoreAtStart(root)) {
    m_error = QStringLiteral("restore in progress");
    return false;
  }
  // The program is in the data root while it runs: a restore waits for it
  // to end, and it for a restore.
  if (!xJoinDataRoot(root)) {
    m_error = QStringLiteral("restore in progress");
    xMessage(QStringLiteral("다른 컴퓨터에서 자료복구를 하고 있습니다.\r복구가 끝난 뒤에 다시 실행하십시오."));
    return false;
  }
  // So is a table an import was replacing.
  xRecoverTableSwapsAtStart(root);
  // What a killed backup left (an unfinished archive, an older version's
  // work folder) goes now.
  xSweepBackupLeftovers(root);
  try {
    if (m_options.demo) {
      xFillDemoData(root);
      xFillDemoAddresses(root);
      xFillDemoSales(root);
      xFillReportDemo(root);
    } else {
      xFirstStart(root);
    }
    // A delete-all killed part-way gets its change-log row now.
    xFinishAllClear(root);
  } catch (const std::exception& e) {
    m_error = QString::fromUtf8(e.what());
    xEngineErrorMessage(e);
    return false;
  }
  // So are the rows of an import killed half-way.
  xUndoDeadWritesAtStart(root);
  return true;
}

void RegisterOrderDeskScreens() {
  RegisterFoundationScreens();
  // Dialogs of the common unit that the menu opens modally.
  if (!xScreenRegistered(QStringLiteral("TFormKVPass21")))
    xRegisterScreen(QStringLiteral("TFormKVPass21"), [](QWidget* owner) { return new TFormKVPass21(owner); });
  // The Excel export behind the report runner's Excel mode and the change-log viewer.
  xRegisterExcelExport();
  xSetExcelHelpOpener([](const QString& name, const QString& kind) { xOpenWebPage(name, kind); });
  xSetExcelFileOpener([](const QString& path) { return xOpenUrl(QUrl::fromLocalFile(path)); });
  RegisterOrderScreens();
  RegisterCustomerScreens();
  RegisterWaybillScreens();
  RegisterContactScreens();
  RegisterCorporateScreens();
  RegisterCustomerListScreens();
  RegisterReportScreens();
  RegisterTaxDocScreens();
  RegisterPlannerScreens();
  RegisterMaintenanceScreens();
}

bool OrderDeskApp::start() {
  QApplication::setApplicationName(QStringLiteral("주문배달"));
  xSetApplicationTitle(QStringLiteral("주문배달"));
  xEnsureLogFolder();
  // A missing index made at an open says so in a window instead of freezing.
  xInstallIndexBuildWindow();
  if (!prepareDataRoot()) return false;
  // A data root on a file server is noted once, with the advice to prove
  // that its mount carries the locks (xbtool locktest) on two PCs.
  const QString note = xNoteNetworkDataRoot(xServerPath());
  if (!note.isEmpty()) qInfo("%s", qUtf8Printable(note));
  // With rights on, nobody works without signing in first.
  if (!xSignInAtStart()) {
    m_error.clear();
    m_signInRefused = true;
    return false;
  }
  RegisterOrderDeskScreens();
  m_main = std::make_unique<TFormMainDQ>();
  FormMainDQ = m_main.get();
  m_main->show();
  // The long-lived screens come after the window is up.
  m_main->CreateScreensLater();
  if (m_options.closeAfterMs >= 0) {
    QTimer::singleShot(m_options.closeAfterMs, m_main.get(), [this] { m_main->close(); });
  }
  return true;
}
