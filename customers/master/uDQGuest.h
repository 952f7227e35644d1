#pragma once
// TFormDQGuest (" 고객자료관리"): the shop's customer master. It shows one
// customer of DQM.DBF at a time, browses in thirteen orders, enters a new
// customer, changes or deletes the shown one, and opens the side screens of
// a customer. Other screens jump to it through IxGotoGuest (xGuestJump.h).
//
// A long-lived tool window that stays on top. The mode is the caption of
// the "기본사항" group: "조회" (browse), "입력" (new) or "수정" (change).
// Writing is CustomerWriter's; the checks while typing are CustomerChecks'.
#include <QHash>
#include <QPointer>
#include <QWidget>
#include <memory>

#include "master/CustomerWriter.h"
#include "shell/xHandOff.h"
#include "tables/uLibKV.h"
#include "master/uDQGuestSet.h"

class QCheckBox;
class QGroupBox;
class QLabel;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class TxEdit;

class TFormDQGuest : public QWidget, public IxGotoGuest {
  Q_OBJECT
 public:
  explicit TFormDQGuest(QWidget* owner = nullptr);
  ~TFormDQGuest() override;

  // IxGotoGuest
  void GotoGuest(QObject* caller, const QString& customerNo) override;
  bool OpenedByJump() const override { return m_openedByJump; }

  void ShowGuest();
  void LoadSettings();
  CustomerMode mode() const { return m_mode; }
  QString modeCaption() const;
  const TGuestSettings& settings() const { return m_settings; }

  // Saves in an edit mode (F12); true when the screen is back in browse.
  bool SaveEntry();

  // For tests and the side screens: the tables and controls.
  xDataSet& guests() { return m_dqm; }
  xDataSet& history() { return m_dqh; }
  TxEdit* edit(const QString& field) const { return m_edits.value(field); }
  QLabel* label(const QString& field) const { return m_labels.value(field); }
  CustomerWriter* writer() const { return m_writer.get(); }

  QGroupBox* GroupBoxBasic = nullptr;
  QGroupBox* GroupBoxDays = nullptr;
  QGroupBox* GroupBoxFamily = nullptr;
  QGroupBox* GroupBoxMember = nullptr;
  QLabel* LabelSortCaption = nullptr;
  QLabel* LabelSortName = nullptr;
  QLabel* LabelPosition = nullptr;
  QCheckBox* CheckBoxKVM80 = nullptr;
  QCheckBox* CheckBoxKVM39 = nullptr;
  QCheckBox* CheckBoxKVM49 = nullptr;
  QRadioButton* RadioPrice[4] = {};
  QPlainTextEdit* MemoGuest = nullptr;
  QListWidget* ListRecent = nullptr;

  QPushButton* BitBtnNew = nullptr;
  QPushButton* BitBtnRep = nullptr;
  QPushButton* BitBtnDel = nullptr;
  QPushButton* BitBtnSeek = nullptr;
  QPushButton* BitBtnSort = nullptr;
  QPushButton* BitBtnAll = nullptr;
  QPushButton* BitBtnPrtOn = nullptr;
  QPushButton* BitBtnSaveOk = nullptr;
  QPushButton* BitBtnSaveCancel = nullptr;
  QPushButton* BitBtnExit = nullptr;
  QPushButton* SpeedButtonFam = nullptr;
  QPushButton* SpeedButtonMEM = nullptr;
  QPushButton* SpeedButtonIMG = nullptr;
  QPushButton* SpeedButtonAUT = nullptr;
  QPushButton* SpeedButtonHIS = nullptr;
  QPushButton* SpeedButtonMIS = nullptr;
  QPushButton* SpeedButtonSMS = nullptr;
  QPushButton* SpeedButtonDAY = nullptr;
  QPushButton* SpeedButtonSAUP = nullptr;
  QPushButton* SpeedButtonTEL = nullptr;
  QPushButton* SpeedButtonSET = nullptr;
  QPushButton* NavFirst = nullptr;
  QPushButton* NavPrior = nullptr;
  QPushButton* NavNext = nullptr;
  QPushButton* NavLast = nullptr;
  QPushButton* NavRefresh = nullptr;

 protected:
  void showEvent(QShowEvent* e) override;
  void closeEvent(QCloseEvent* e) override;
  bool eventFilter(QObject* watched, QEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;

 private:
  void buildUi();
  TxEdit* makeEdit(const QString& field, int maxBytes, const QString& format = QString());
  QLabel* makeLabel(const QString& field, const QString& text, bool clickable = false);
  void openTables();
  void closeTables();
  bool tablesOpen() const;

  void SetBrowseMode();
  void SetEditMode(CustomerMode mode);
  void MarkReadOnly();
  void MarkEditable();
  void ClearFields();
  void ShowPosition();
  void ShowRecentSales();
  void updateButtons();
  void fillFields(const CustomerEntry& e);
  CustomerEntry readEntry() const;

  void newClick();
  void repClick();
  void delClick();
  void seekClick();
  void sortClick();
  void printClick();
  void cancelClick();
  void settingsClick();
  void smsClick();
  void PickDeliveryPlaces();
  void memoClick();
  void pictureClick();
  void move(int how);  // 0 first, 1 prior, 2 next, 3 last, 4 refresh

  bool handleKey(QObject* watched, QKeyEvent* e);
  bool fieldEnter(const QString& field);
  void fieldLeft(const QString& field);
  void fieldEntered(const QString& field);
  void labelClicked(const QString& field);
  void CheckDuplicate(const QString& field);
  void CheckCard();
  void addressEnter();
  void postCodeEnter();
  void roadNameClicked();
  void memoJump();
  void appendArrow(const QString& field);
  QString fieldOf(QObject* o) const;

  xDataSet m_events;
  xDataSet m_dqm;
  xDataSet m_dqs;
  xDataSet m_kvms;
  xDataSet m_dqh;
  std::unique_ptr<CustomerWriter> m_writer;
  QHash<QString, TxEdit*> m_edits;
  QHash<QString, QLabel*> m_labels;
  CustomerMode m_mode = CustomerMode::Browse;
  bool m_openedByJump = false;
  QPointer<QWidget> m_callerForm;
  bool m_memoChanged = false;
  bool m_filling = false;
  TGuestSettings m_settings;
  CustomerEntry m_shown;
  QString m_dataRoot;
};
