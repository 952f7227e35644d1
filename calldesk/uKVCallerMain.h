#pragma once
// TFormKVCallerMain: the call-log window " CID 수신내역" and the caller-ID
// engine it hosts (recorder, serial ports, notices, the 3-second timer).
#include <QPointer>
#include <QWidget>
#include <functional>
#include <memory>

#include "CallGrid.h"
#include "CallRecorder.h"
#include "CallerSettings.h"
#include "SerialCallerSource.h"
#include "platform/telephony/Telephony.h"
#include "TelephonyRules.h"

class QAbstractButton;
class QLabel;
class QMenu;
class QPlainTextEdit;
class QPushButton;
class QStackedWidget;
class QTableView;
class QTimer;
class QFrame;
class xDataSet;
class TFormKVCallerBig;
class TFormKVCallerYN;

class TFormKVCallerMain : public QWidget, public CallSink, public NoticeLines {
  Q_OBJECT
 public:
  explicit TFormKVCallerMain(QWidget* parent = nullptr);
  ~TFormKVCallerMain() override;

  // ---- handed over by the tray form -------------------------------------------
  std::function<void(const QString& number, const QString& addrMode, TCallerData& data)> OnLookupCaller;
  std::function<int(const QString& date, const QString& number, const QString& custNo, const QString& kind,
                    const QString& line, const QString& key)>
      OnOpenOrder;
  std::function<int(const QString& number, const QString& line, const QString& key)> OnNewCaller;
  std::function<bool(const QString& number, const QString& line, const QString& key)> OnNewCorpCaller;
  std::function<bool(const QString& custNo, const QString& name, const QString& number)> OnFrontCaller;
  std::function<void(QPlainTextEdit* memo, const QString& custNo, const QString& kind)> OnLoadMemo;
  std::function<void(QPlainTextEdit* memo, const QString& custNo, const QString& kind)> OnSaveMemo;
  std::function<bool(const QString& custNo, const QString& kind)> OnCustomerExists;
  xDataSet* LogTable = nullptr;
  QPointer<QAbstractButton> CallerButton;

  // ---- the engine ------------------------------------------------------------------
  void LoadCallerSettings();
  void StartCallerSources(bool replay);
  void StopCallerSources();
  // The settings button: the settings window; after OK the ports close,
  // the settings are read again and the sources restart.
  void OpenSettings();
  void InitCallGrid();
  void LoadCallGrid();
  // The timer's work, callable by tests.
  void TimerNetworkTimer();
  CallRecorder* recorder() { return m_recorder.get(); }
  SerialCallerSource& serial() { return *m_serial; }
  const CallerSettings& settings() const { return m_settings; }
  CallerSettings& settings() { return m_settings; }

  // ShowCallNotice with the values of one row (Mode "C" or "D").
  void ShowCallNotice(const QString& mode, const CallRow& row);

  // The last caller of a notice (TOPON), for the tray form's button.
  struct LastCaller {
    QString number, custNo, kind, line, key;
  };
  const LastCaller& lastCaller() const { return m_last; }

  // ---- telephone services --------------------------------------------------------
  void LoginPhoneLines();
  void LogoutPhoneLines();
  void PostControlList();
  void ImportMissedCalls();
  void ImportMissedSms();
  void CheckMissed();   // menu item c
  void OutgoingCall();  // menu item 1
  bool qnLoggedIn() const { return m_qnLoggedIn; }
  bool lgLoggedIn() const { return m_lgLoggedIn; }
  TelecomControl* telecom() { return m_qn.get(); }
  PhoneLineControl* phoneLine(int nn) {
    return nn >= 1 && nn <= int(m_lines.size()) ? m_lines[size_t(nn - 1)].get() : nullptr;
  }
  int missedCount() const { return m_missedCount; }

  // ---- actions (buttons and keys) -------------------------------------------------
  void NewCallerA();    // F2
  void NewCallerB();    // F3
  void Consultation();  // F4
  void Information();   // F5
  void CopyCall();      // F6
  void SendSms();       // F10
  void AwaySmsTest();   // menu item 2
  // Menu items 3-7, a and b: the call-log views and upkeep.
  void ShowFullLog();          // 3
  void RematchCalls();         // 4
  void ShowYearStatistics();   // 5
  void DeleteCall();           // 6
  void DeleteCallRange();      // 7
  void ExportGrid();           // a
  void RepairKeys();           // b
  void ShowBigForRow();        // 8
  void ShowAutoCloseForRow();  // 9
  // The large display and the auto-close confirmation (one each, for the
  // program's life).
  QPointer<TFormKVCallerBig> Big;
  QPointer<TFormKVCallerYN> YN;
  // Items 6 and 7 need the delete right, a the print right, b SUP.
  void ApplyLogRights();
  // The file of item a: DOC/TOLVEN-발신자-YY-MM-DD.XLS of the program folder.
  static QString ExportFileName();
  void PrintLabel();  // F11
  void TestDevice();
  bool hasCurrentRow() const;
  int currentRow() const;

  // ---- widgets -------------------------------------------------------------------------
  QPlainTextEdit* MemoCID_L = nullptr;
  QPlainTextEdit* MemoCID_R = nullptr;
  QStackedWidget* PageControl = nullptr;
  QLabel* LabelMemoName = nullptr;
  QPlainTextEdit* MemoCall = nullptr;
  QPushButton* ButtonMemoSave = nullptr;
  QPushButton* ButtonMemoCancel = nullptr;
  QTableView* AdvStringGrid1 = nullptr;
  CallGridModel* Grid = nullptr;
  QFrame* PanelButtonsOne = nullptr;  // one row of ten
  QFrame* PanelButtonsTwo = nullptr;  // two rows of five
  QFrame* PanelMemo = nullptr;
  QFrame* PanelGrid = nullptr;
  QTimer* TimerNetwork = nullptr;
  QMenu* PopupMenuGrid = nullptr;
  // Every button of both bars by its action ("NewA", "NewB", "Front", "Info",
  // "Copy", "Sms", "Label", "Set", "Test", "Close").
  QList<QPushButton*> buttons(const QString& action) const;

  // ---- CallSink, NoticeLines (the left pane) ------------------------------------
  void rowAppended(uint32_t recno, const CallRow& row) override;
  void rowUpdated(uint32_t recno, const QString& buff) override;
  void notice(const CallNotice& notice) override;
  void clear() override;
  void add(const QString& line) override;

 protected:
  void showEvent(QShowEvent* e) override;
  void closeEvent(QCloseEvent* e) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void buildButtons(QFrame* bar, int perRow);
  void applyLayout();
  void enableSms();
  void showBig(const CallRow& row, bool takeKeys = true);
  void fillAutoClose(const QString& text, const CallRow& row);
  void rowChanged(int row);
  void doubleClicked(int row);
  void saveMemo();
  void cancelMemo();
  void runAction(const std::function<void()>& action);
  void appendGridRow(const CallGridRow& row);
  bool memoPending() const { return m_memoPending; }

  void startTelephony();
  void ringEvent(int nn, const QString& text);
  void importMissed(bool sms);
  CallerSettings m_settings;
  TPhoneAccounts m_accounts;
  std::unique_ptr<TelecomControl> m_qn;
  QString m_qnLinkUsed, m_lgLinkUsed;
  std::vector<std::unique_ptr<PhoneLineControl>> m_lines;
  bool m_qnLoggedIn = false, m_lgLoggedIn = false;
  bool m_lineLoggedIn[9] = {};
  int m_missedCount = 0;
  CallerKeyMaker m_keys;
  std::unique_ptr<CallRecorder> m_recorder;
  std::unique_ptr<SerialCallerSource> m_serial;
  CallLogFollower m_follower;
  LastCaller m_last;
  bool m_busy = false;
  bool m_memoPending = false;
  QString m_memoCustNo, m_memoKind;
  QColor m_noticeColour;
  QMap<QString, QList<QPushButton*>> m_buttons;
  QStringList m_leftLines;
};
