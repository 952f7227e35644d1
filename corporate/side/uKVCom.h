#pragma once
// The company's other details: TFormKVCom (" 기타내역 ( name )") with its
// twenty fields, TFormKVComSet (the twenty captions, shared by all PCs),
// TFormKVComMenu (" 테이블선택", a value of a preset list) and
// TFormKVComTable (" 테이블관리", one preset list edited). Logic:
// ComDetails.
#include <QDialog>
#include <QList>
#include <optional>

#include "tables/uLibKV.h"
#include "tables/xLoadedRecord.h"
#include "widgets/xEntryGroup.h"

class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class TxEdit;
class xSearchGrid;

class TFormKVCom : public QDialog {
  Q_OBJECT
 public:
  explicit TFormKVCom(QWidget* parent = nullptr);
  ~TFormKVCom() override;

  QString OwnerKey;  // company number (10) + "C"
  QString CompanyName;

  void ApplyCaptions();
  bool Save();
  // Opens the picker for field i (0..11 are fields 02..13).
  void Pick(int i);

  QList<QLabel*> Labels;
  QList<TxEdit*> Edits;
  QPushButton* BitBtnSave = nullptr;    // "저장[F12]"
  QPushButton* BitBtnCancel = nullptr;  // "취소[Esc]"
  QPushButton* BitBtnSet = nullptr;     // "환경설정[F9]"

 protected:
  void showEvent(QShowEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;
  bool eventFilter(QObject* watched, QEvent* e) override;

 public slots:
  void done(int r) override;

 private:
  void settings();
  // Shows the company's row and notes it as loaded.
  void loadDetails();
  xDataSet m_kvcom;
  xLoadedRecord m_loaded;
  QStringList m_captions;
  bool m_opened = false;
};

class TFormKVComSet : public QDialog {
  Q_OBJECT
 public:
  explicit TFormKVComSet(QWidget* parent = nullptr);
  QList<QLineEdit*> Edits;
  QPushButton* BitBtnSave = nullptr;
  QPushButton* BitBtnCancel = nullptr;
  void Save();

 protected:
  void showEvent(QShowEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;

 public slots:
  void done(int r) override;
};

// Opens KVCOMT.DBF of the data root on `ds` (shared, full commit).
void xOpenPresetTable(xDataSet& ds);

class TFormKVComMenu : public QDialog {
  Q_OBJECT
 public:
  TFormKVComMenu(const QString& column, const QString& caption, QWidget* parent = nullptr);
  ~TFormKVComMenu() override;
  QString Value;
  xSearchGrid* DBGrid1 = nullptr;
  QPushButton* BitBtnOK = nullptr;      // "선택[F12]"
  QPushButton* BitBtnCancel = nullptr;  // "취소[Esc]"
  QPushButton* BitBtnTable = nullptr;   // "테이블관리"
  xDataSet& table() { return m_t; }
  void Choose();

 protected:
  void showEvent(QShowEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;

 public slots:
  void done(int r) override;

 private:
  void openTable();
  QString m_column, m_caption;
  xDataSet m_t;
  bool m_opened = false;
};

class TFormKVComTable : public QDialog {
  Q_OBJECT
 public:
  TFormKVComTable(const QString& column, const QString& caption, QWidget* parent = nullptr);
  ~TFormKVComTable() override;

  xDataSet& table() { return m_t; }
  QString modeCaption() const;
  void NewValue();
  void ChangeValue();
  bool SaveValue();
  void DeletePresetValue();
  void InsertPresetBlank();
  void ShowValue();

  xSearchGrid* DBGrid1 = nullptr;
  QGroupBox* GroupBoxEntry = nullptr;
  QLabel* LabelPosition = nullptr;
  TxEdit* EditValue = nullptr;  // "내 용"
  QPushButton* BitBtnSave = nullptr;
  QPushButton* BitBtnCancel = nullptr;
  QPushButton* BitBtnNew = nullptr;
  QPushButton* BitBtnRep = nullptr;
  QPushButton* BitBtnDel = nullptr;
  QPushButton* BitBtnInsert = nullptr;
  QPushButton* BitBtnExit = nullptr;

 protected:
  void showEvent(QShowEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;

 public slots:
  void done(int r) override;

 private:
  void EnterBrowseMode();
  void EnterEditMode(const QString& caption);
  // Notes the current slot as a change starts from it.
  void LoadValue();
  bool browsing() const;
  QString m_column, m_caption;
  xDataSet m_t;
  // The slot a "자료수정" entry loaded (only its column counts).
  xLoadedRecord m_loaded;
  std::optional<xEntrySwitch> m_entry;
  bool m_opened = false;
};
