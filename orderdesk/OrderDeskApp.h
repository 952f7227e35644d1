#pragma once
// Start-up of the OrderDesk program, callable without main() so tests can
// run it: finds the program folder and data root, creates the LOG folder,
// lays out a new data root when needed and shows the main window.
#include <QString>
#include <QStringList>
#include <memory>

class TFormMainDQ;

struct OrderDeskOptions {
  bool demo = false;          // fill a new data root with demo records
  int closeAfterMs = -1;      // close the main window after this time (scripts, tests)
};

// Reads the command line ("--demo", "--close-after MS"); unknown words are
// returned in `unknown`.
OrderDeskOptions ParseOrderDeskOptions(const QStringList& args, QStringList* unknown = nullptr);

class OrderDeskApp {
 public:
  explicit OrderDeskApp(const OrderDeskOptions& options);
  ~OrderDeskApp();
  // Everything up to and including showing the main window.
  bool start();
  TFormMainDQ* mainWindow() const { return m_main.get(); }
  const QString& errorText() const { return m_error; }

 private:
  OrderDeskOptions m_options;
  std::unique_ptr<TFormMainDQ> m_main;
  QString m_error;
};
