#pragma once
// TFormKVFront (" 상담관리"): the consultation log over KVFRONT.DBF. Who
// called, about what, who handled it and whether it is done; new entries
// start with the caller CallDesk handed over (IxFrontCaller), and every
// 3 seconds the log moves to its last row when another PC added one.
//
// A long-lived tool window that stays on top. The input group's caption is
// the state: "자료조회" (browse, the timer runs), "신규입력" (new entry)
// or "자료수정" (change). The filters and the table work are FrontLog's,
// the entries FrontEntry's.
#include <QHash>
#include <QWidget>
#include <memory>

#include "front/FrontEntry.h"
#include "front/FrontLog.h"
#include "shell/xHandOff.h"
#include "tables/uLibKV.h"
#include "tables/xLoadedRecord.h"
#include "tables/xTableModel.h"

class QCheckBox;
class QGroupBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QTimer;
class TListGrid;
class TxEdit;

class TFormKVFront : public QWidget, public IxFrontCaller, public IxTakesHandOffs {
  Q_OBJECT
 public:
  explicit TFormKVFront(QWidget* owner = nullptr);
  ~TFormKVFront() override;

  // IxFrontCaller: the caller the next new entry takes (then cleared).
  void SetFrontCallerData(const QString& customerNo, const QString& name, const QString& tel) override;
  // IxTakesHandOffs: the main window installs the customer search and its
  // order-window routine; CallDesk installs neither.
  void takeHandOffs(const xMainHandOffs& handOffs) override;

  // The states and their work, as the buttons run them.
  void NewFrontEntry();
  void EnterFrontEditMode();
  // Notes the current entry as a change starts from it.
  void LoadFrontEntry();
  void EnterFrontBrowseMode();
  bool SaveFrontEntry();
  void ShowFrontRecord();
  void ShowFrontPosition();
  void ColourFrontColumns();
  void ReadFrontSettings();
  void DeleteCurrent();
  void StatusAll();
  void StatusOpen();
  void StatusDone();
  void SameCustomer();
  void SameTelephone();
  void QuickSearch();
  void MultiSelect();
  void BulkDelete();
  void Sort();
  void Settings();
  void ExportExcel();
  void ImportExcel();
  void PrintReport();
  void PrintReceipt();
  void GotoCustomer();
  void SendOneSMS();
  void SendAllSMS();
  void GuestSearch();
  void TimerFrontTimer();
  void ClockClick();

  QString stateCaption() const;
  bool clockPaused() const { return m_timerTag == 99; }
  xDataSet& front() { return m_front; }
  FrontLog& log() { return *m_log; }
  FrontCaller& caller() { return m_caller; }
  TxEdit* edit(int n) const { return m_edits.value(n); }
  const QString& consultant() const { return m_consultant; }
  const QString& reportForm() const { return m_rform; }

  TListGrid* Grid = nullptr;
  QGroupBox* GroupBoxInput = nullptr;
  QPlainTextEdit* Memo88 = nullptr;
  QCheckBox* CheckBox77 = nullptr;
  QLabel* LabelGuest = nullptr;
  QLabel* LabelPosition = nullptr;
  QTimer* TimerFront = nullptr;
  QPushButton* SpeedButtonClock = nullptr;
  QPushButton* SpeedButtonAdd = nullptr;
  QPushButton* SpeedButtonRep = nullptr;
  QPushButton* SpeedButtonDel = nullptr;
  QPushButton* SpeedButtonFnd = nullptr;
  QPushButton* SpeedButtonSrt = nullptr;
  QPushButton* SpeedButtonPrt = nullptr;
  QPushButton* SpeedButtonSco = nullptr;
  QPushButton* SpeedButtonSet = nullptr;
  QPushButton* BitBtnSaveOK = nullptr;
  QPushButton* BitBtnSaveCancel = nullptr;
  QPushButton* SpeedButton77ALL = nullptr;
  QPushButton* SpeedButton77NOT = nullptr;
  QPushButton* SpeedButton77YES = nullptr;
  QPushButton* SpeedButton10Sam = nullptr;
  QPushButton* SpeedButton05Sam = nullptr;
  QPushButton* NavButtons[5] = {};

 protected:
  void showEvent(QShowEvent* e) override;
  void closeEvent(QCloseEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;
  bool eventFilter(QObject* watched, QEvent* e) override;

 private:
  void buildUi();
  QList<xGridColumn> columns() const;
  void pressStatus(QPushButton* b);
  void refreshGrid();
  void pickFor(int field);
  void move(int how);
  FrontEntry readEdits() const;
  void showEntry(const FrontEntry& e);
  void setEditsColour(bool white);

  xDataSet m_front;
  // The entry a "자료수정" loaded, and the captions its fields are told by.
  xLoadedRecord m_loaded;
  xLoadedRecord::Titles m_titles;
  std::unique_ptr<FrontLog> m_log;
  FrontCaller m_caller;
  xMainHandOffs m_handOffs;
  QHash<int, TxEdit*> m_edits;
  QString m_consultant = QStringLiteral("_");
  QString m_rform = QStringLiteral("1");
  QString m_clockPrefix;
  int m_timerTag = 0;
  bool m_browse = true;
  QList<QAction*> m_editLocked;  // menu items off while editing
};
