#pragma once
// Start-up of the OrderDesk program, callable without main() so tests can
// run it: the application title, the LOG folder, the first start of a new
// data root (with demo records for "--demo"), the sign-in when rights are
// on, the main window with the registered long-lived screens, and its show
// (which applies the start-up configuration).
#include <QString>
#include <QStringList>
#include <memory>

class TFormMainDQ;

struct OrderDeskOptions {
  bool demo = false;      // fill a new data root with demo records
  int closeAfterMs = -1;  // close the main window after this time (scripts, tests)
  bool where = false;     // print where the program finds its folders and CallDesk, then end
  bool help = false;      // "--help", "-h": print the usage, then end
  bool version = false;   // print the version, then end
};

// The usage that "--help" prints (and an unknown option, on stderr).
QString OrderDeskUsage();

// "--where": the program folder, the data root, the shipped templates and
// the CallDesk that the button would start, one "name: path" line each
// ("(none)" for what is not found).
QString OrderDeskWhere();

// Reads the command line ("--demo", "--where", "--close-after MS", "--help",
// "-h", "--version"); Qt's own options are let through for QApplication;
// other words are returned in `unknown`.
OrderDeskOptions ParseOrderDeskOptions(const QStringList& args, QStringList* unknown = nullptr);

class OrderDeskApp {
 public:
  explicit OrderDeskApp(const OrderDeskOptions& options);
  ~OrderDeskApp();
  // Everything up to and including showing the main window.
  bool start();
  TFormMainDQ* mainWindow() const { return m_main.get(); }
  const QString& errorText() const { return m_error; }
  // True when start() ended because the sign-in was cancelled or failed.
  bool signInRefused() const { return m_signInRefused; }

 private:
  // First start of the data root (with the demo records when asked).
  bool prepareDataRoot();

  OrderDeskOptions m_options;
  std::unique_ptr<TFormMainDQ> m_main;
  QString m_error;
  bool m_signInRefused = false;
};

// Registers the screens and dialogs this program links in (the long-lived
// screens of the other subsystems and the modal dialogs of the menu), so the
// main window creates them and enables their menu items.
void RegisterOrderDeskScreens();
