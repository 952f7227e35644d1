#pragma once
// Start-up of the CallDesk program, callable without main() so tests can
// run it: the single instance, the title, the LOG folder, the first start
// of the data root, the sign-in when rights are on, the registered screens
// and the tray form.
#include <QString>
#include <QStringList>
#include <memory>

class CallDeskInstance;
class TFormMainCallDesk;

struct CallDeskOptions {
  int closeAfterMs = -1;  // end the program after this time (scripts, tests)
  bool help = false;      // "--help", "-h": print the usage, then end
  bool version = false;   // print the version, then end
};

// The usage that "--help" prints (and an unknown option, on stderr).
QString CallDeskUsage();

// Reads the command line: OrderDesk's "1" is ignored, "--close-after MS",
// "--help", "-h" and "--version" are read, Qt's own options are let through
// for QApplication; other words are returned in `unknown`.
CallDeskOptions ParseCallDeskOptions(const QStringList& args, QStringList* unknown = nullptr);

// The screens CallDesk creates at start, in order (after its tray form and
// call-log window), by class name; those not registered are skipped.
const QStringList& xCallDeskScreenClasses();
// The name a screen of that class is kept under, which the hand-offs look
// it up by: the class name without its "T" ("TFormCorpMain": "FormCorpMain").
QString xCallDeskFormName(const QString& className);

class CallDeskApp {
 public:
  explicit CallDeskApp(const CallDeskOptions& options);
  ~CallDeskApp();
  enum class Start { Running, SecondCopy, SignInRefused, Failed };
  Start start();
  TFormMainCallDesk* trayForm() const { return m_tray.get(); }
  const QString& errorText() const { return m_error; }

 private:
  CallDeskOptions m_options;
  std::unique_ptr<CallDeskInstance> m_instance;
  std::unique_ptr<TFormMainCallDesk> m_tray;
  QString m_error;
};

// Registers the screens and dialogs CallDesk links in.
void RegisterCallDeskScreens();
