#pragma once
// TFormDQGuest (" 고객자료관리"): the shop's customer master. It shows one
// customer of DQM.DBF at a time, browses in thirteen orders, enters a new
// customer, changes or deletes the shown one, and opens the side screens of
// a customer. Other screens jump to it through IxGotoGuest (xGuestJump.h).
//
// A long-lived tool window that stays on top. The mode is the caption of
// the "기본사항" group: "조회" (browse), "입력" (new) or "수정" (change).
// Writing is CustomerWriter's; the checks while typing are CustomerChecks'.
#include <memory>

#include "tables/xLoadedRecord.h"
#include "master/CustomerWriter.h"
#include "shell/xHandOff.h"
#include "tables/uLibKV.h"
#include "master/uDQGuestSet.h"
#include "tables/xTableRecordScreen.h"

class QCheckBox;
class QGroupBox;
class QListWidget;
class QPlainTextEdit;
class QRadioButton;

class TFormDQGuest : public TxTableRecordScreen, public IxGotoGuest {
  Q_OBJECT
 public:
  explicit TFormDQGuest(QWidget* owner = nullptr);
  ~TFormDQGuest() override;

  // IxGotoGuest
  void GotoGuest(QObject* caller, const QString& customerNo) override;
  bool OpenedByJump() const override { return m_openedByJump; }

  void ShowGuest();
  void LoadSettings();
  const TGuestSettings& settings() const { return m_settings; }

  // Saves in an edit mode (F12); true when the screen is back in browse.
  bool SaveEntry();

  // For tests and the side screens: the tables and controls.
  xDataSet& guests() { return m_dqm; }
  xDataSet& history() { return m_dqh; }
  CustomerWriter* writer() const { return m_writer.get(); }

  QGroupBox* GroupBoxBasic = nullptr;
  QGroupBox* GroupBoxDays = nullptr;
  QGroupBox* GroupBoxFamily = nullptr;
  QGroupBox* GroupBoxMember = nullptr;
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

 protected:
  void openTables() override;
  void shown() override;
  void showRecord() override { ShowGuest(); }
  void indexMade() override;
  bool handleKey(QObject* watched, QKeyEvent* e) override;
  void fieldEntered(const QString& field) override;
  void labelClicked(const QString& field) override;

 private:
  void buildUi();

  void SetBrowseMode();
  void SetEditMode(xEntryMode mode);
  void MarkReadOnly();
  void MarkEditable();
  void ClearFields();
  void ShowPosition();
  void ShowRecentSales();
  void updateButtons();
  void fillFields(const CustomerEntry& e);
  // The fields, check boxes and choice the save writes, by their captions.
  xLoadedRecord::Titles loadedTitles() const;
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

  bool fieldEnter(const QString& field);
  void CheckDuplicate(const QString& field);
  void CheckCard();
  void addressEnter();
  void postCodeEnter();
  void roadNameClicked();
  void memoJump();
  void appendArrow(const QString& field);

  xDataSet m_events;
  xDataSet m_dqm;
  xDataSet m_dqs;
  xDataSet m_kvms;
  xDataSet m_dqh;
  std::unique_ptr<CustomerWriter> m_writer;
  bool m_openedByJump = false;
  bool m_memoChanged = false;
  bool m_filling = false;
  TGuestSettings m_settings;
  CustomerEntry m_shown;
  // The customer shown, as a change starting from it was loaded.
  xLoadedRecord m_loaded;
  QString m_dataRoot;
};
