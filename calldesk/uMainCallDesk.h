#pragma once
// TFormMainCallDesk: CallDesk's small always-on-top tray form " 주문배달(CID)"
// with the caller button and the notification-area icon. It owns the tables
// of the caller look-up and the hand-offs of a call, and wires them into the
// call-log window.
#include <QWidget>
#include <memory>

#include "CallerLookup.h"

class QMenu;
class QPushButton;
class QSystemTrayIcon;
class TFormKVCallerMain;
struct TOrderWindowArgs;

class TFormMainCallDesk : public QWidget {
  Q_OBJECT
 public:
  explicit TFormMainCallDesk(QWidget* parent = nullptr);
  ~TFormMainCallDesk() override;

  // The call-log window (created with the form).
  TFormKVCallerMain* callLog() const { return m_callLog; }

  // The start-up check and wiring; always true.
  bool CheckCallerDatabase();
  bool callerIdRunning() const { return m_running; }

  // ---- hand-offs of a call -------------------------------------------------------
  void LookupCallerCustomer(const QString& number, const QString& addrMode, TCallerData& data);
  int OpenOrderForCaller(const QString& date, const QString& number, const QString& custNo, const QString& kind,
                         const QString& line, const QString& key);
  int OpenOrderForNewCaller(const QString& number, const QString& line, const QString& key);
  bool OpenCorpForNewCaller(const QString& number, const QString& line, const QString& key);
  bool OpenFrontForCaller(const QString& custNo, const QString& name, const QString& number);

  // "화면 보이기" and the second-start message.
  void ShowCallLog();
  void PopUpShowWindow();
  void PopUpHideWindow();
  // "종료": the end of the program.
  void Exit();

  QPushButton* SpeedButtonCaller = nullptr;
  QSystemTrayIcon* CoolTrayIcon1 = nullptr;
  QMenu* PopupMenu1 = nullptr;

 protected:
  void showEvent(QShowEvent* e) override;
  void closeEvent(QCloseEvent* e) override;
  void changeEvent(QEvent* e) override;

 private:
  void SpeedButtonCallerClick();
  void showBalloon();
  void closeTables();
  void openOrderWindow(const QString& name, const TOrderWindowArgs& args);
  // A hand-off whose screen is not there says so.
  void unavailable(const QString& screen, const QString& what);

  TFormKVCallerMain* m_callLog = nullptr;
  std::unique_ptr<CallerLookup> m_lookup;
  std::unique_ptr<xDataSet> m_log;
  QString m_dataRoot;
  QString m_cidNo, m_dddNo, m_curGo;
  bool m_shownOnce = false;
  bool m_running = false;
  bool m_quitting = false;
};
