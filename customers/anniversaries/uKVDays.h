#pragma once
// TFormKVDays (" 기념일관리"): the anniversaries of one owner in KVMS.DBF,
// each with its lines in the planner's year tables. Written for any owner
// table: the caller passes the owner key, name, opener, number tag and the
// filler of the addressee record, shows the dialog modally and frees it.
#include <QDialog>
#include <functional>
#include <memory>

#include "customers/KVDaysLogic.h"
#include "shell/xHandOff.h"
#include "tables/uLibKV.h"
#include "tables/xLoadedRecord.h"

class QCheckBox;
class QGroupBox;
class QLabel;
class QPushButton;
class QRadioButton;
class TListGrid;
class TxEdit;

class TFormKVDays : public QDialog {
  Q_OBJECT
 public:
  explicit TFormKVDays(QWidget* parent = nullptr);
  ~TFormKVDays() override;

  // ---- set by the caller before the show
  QString OwnerKey;  // "M" + number
  QString OwnerName;
  xFixedOpenerFn OpenMaster = nullptr;
  QString MasterKeyField;  // the owner table's number tag
  std::function<aDMRecord(xDataSet& master, const QString& ownerNo)> FillOwnerRecord;

  // The customer screen's settings of the five fields.
  void setCustomerOwner(const QString& customerNo, const QString& name);

  bool editing() const { return m_editing; }
  xDataSet& rows() { return m_kvms; }

  void SetBrowseMode();
  void SetEditMode();
  void ShowItem();
  bool SaveItem();

  TListGrid* Grid = nullptr;
  QLabel* LabelPosition = nullptr;
  QGroupBox* GroupBoxItem = nullptr;
  TxEdit* EditDate = nullptr;
  TxEdit* EditMark = nullptr;
  TxEdit* EditContent = nullptr;
  TxEdit* EditNote = nullptr;
  QLabel* LabelMark = nullptr;
  QLabel* LabelContent = nullptr;
  QRadioButton* RadioYearly = nullptr;
  QRadioButton* RadioOnce = nullptr;
  QCheckBox* CheckBoxOnce = nullptr;
  QPushButton* BitBtnNew = nullptr;
  QPushButton* BitBtnRep = nullptr;
  QPushButton* BitBtnDel = nullptr;
  QPushButton* BitBtnExit = nullptr;
  QPushButton* BitBtnSave = nullptr;
  QPushButton* BitBtnCancel = nullptr;

  void done(int r) override;

 protected:
  void showEvent(QShowEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;
  bool eventFilter(QObject* watched, QEvent* e) override;

 private:
  void newClick();
  void repClick();
  void delClick();
  void cancelClick();
  void pickMark(bool moveOn);
  void pickContent();
  void closeTables();
  void refreshGrid();
  QString typedDate() const;
  // Notes the current row as the one "자료수정" changes.
  void loadItem();

  xDataSet m_master;
  xDataSet m_kvms;
  std::unique_ptr<TKVDaysWriter> m_writer;
  xLoadedRecord m_loaded;
  bool m_editing = false;
  bool m_new = false;
  bool m_closed = false;
};
