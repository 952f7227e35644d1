#pragma once
// One CallDesk per program folder and user: a lock file and a local server,
// both named "CallDesk-" + a short hash of the program folder, in the
// user's runtime folder. A second start sends "0001" and a NUL byte to the
// running copy and ends; a lock left by a crashed copy is taken over.
#include <QLockFile>
#include <QObject>
#include <memory>

class QLocalServer;

class CallDeskInstance : public QObject {
  Q_OBJECT
 public:
  explicit CallDeskInstance(QObject* parent = nullptr);
  ~CallDeskInstance() override;

  // "CallDesk-" + the short hash of the program folder.
  static QString instanceName();
  // The path of the lock file and of the local socket.
  static QString lockPath();
  static QString serverPath();

  // True when this process is the one copy (it then listens for later starts).
  bool acquire();
  // The second start's message; false when no copy answered within 1 s.
  static bool notifyRunning(int timeoutMs = 1000);

 signals:
  // A second start asked for the call-log window.
  void secondStart();

 private:
  std::unique_ptr<QLockFile> m_lock;
  QLocalServer* m_server = nullptr;
};
