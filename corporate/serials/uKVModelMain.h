#pragma once
// Serial numbers of products shipped to companies (KVMODEL.DBF):
//   TFormKVModelMain  (" 일련번호 출고현황 - " + name) one company's rows;
//   TFormKVModelSeek  (" 업체자료-일련번호검색") search by any part of the
//                     serial, model, product details ("제품사양"), importer, company or
//                     second serial;
//   TFormKVModelSort  (" 정렬순서") seven orders;
//   TFormKVModelSet   (" 환경설정") the captions of three fields;
//   TFormKVModelAll   (" 전체 일련번호 출고현황 ") every row, with the Excel
//                     export and import.
// Logic: ModelRows, uKVPrt3A.
#include <QDialog>
#include <QHash>
#include <functional>

#include "serials/ModelRows.h"
#include "tables/uLibKV.h"
#include "tables/xLoadedRecord.h"
#include "tables/xTableModel.h"

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class TxEdit;
class xSearchGrid;

// The grid columns of the serial-number screens under the settings' titles.
QList<xGridColumn> xModelColumns(const ModelSettings& s);
// Paints the column of the data set's current tag yellow and the model
// column light blue.
void xColourModelColumns(xSearchGrid* grid, xDataSet& ds);

class TFormKVModelMain : public QDialog {
  Q_OBJECT
 public:
  explicit TFormKVModelMain(QWidget* parent = nullptr);
  ~TFormKVModelMain() override;

  QString CompanyNo;
  QString CompanyName;

  xDataSet& models() { return m_model; }
  QString modeCaption() const;
  TxEdit* edit(int i) const { return m_edits.value(i); }
  QLabel* label(int i) const { return m_labels.value(i); }

  void ApplyModelSettings();
  void ShowModelRow();
  void NewModelRow();
  void ChangeModelRow();
  bool SaveModelRow();
  void DeleteModelRow();
  void SearchRows();
  void SortRows();
  void ShowAll();
  void PrintRows();
  void OpenSettings();
  // Lifts any print or search restriction: the company's rows again.
  void RestoreCompanyRows(uint32_t recno = 0);
  // Closes and reopens the data set (around an import of the list of all).
  void CloseTable();
  void ReopenTable();

  xSearchGrid* DBGrid1 = nullptr;
  QLabel* LabelCount = nullptr;
  QGroupBox* GroupBoxEntry = nullptr;
  QPushButton* ButtonCorpSeek = nullptr;  // "업체관리에서 검색"
  QPushButton* BitBtnNew = nullptr;       // "신규[F2]"
  QPushButton* BitBtnRep = nullptr;       // "수정[F3]"
  QPushButton* BitBtnDel = nullptr;       // "삭제[F4]"
  QPushButton* BitBtnSeek = nullptr;      // "검색[F5]"
  QPushButton* BitBtnSort = nullptr;      // "정렬[F6]"
  QPushButton* BitBtnAll = nullptr;       // "전체자료[F7]"
  QPushButton* BitBtnPrint = nullptr;     // "보고서[F9]"
  QPushButton* BitBtnSet = nullptr;       // "환경설정"
  QPushButton* BitBtnSave = nullptr;      // "저장[F12]"
  QPushButton* BitBtnCancel = nullptr;    // "취소/종료[Esc]"

 protected:
  void showEvent(QShowEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;
  bool eventFilter(QObject* watched, QEvent* e) override;

 public slots:
  void done(int r) override;

 private:
  void openTable(int tag);
  void EnterBrowseMode();
  void EnterEditMode(const QString& caption);
  bool browsing() const;
  void pick(int i);
  void corpSeek();
  // Notes the current row as the one "자료수정" changes.
  void LoadModelRow();

  xDataSet m_model;
  xLoadedRecord m_loaded;
  QHash<int, TxEdit*> m_edits;
  QHash<int, QLabel*> m_labels;
  ModelSettings m_settings;
  bool m_opened = false;
};

class TFormKVModelSeek : public QDialog {
  Q_OBJECT
 public:
  // `caller`: the caller's rows; used when `callerCount` is above 0.
  TFormKVModelSeek(const std::function<bool(const xbase::RecordView&)>& caller, int callerCount,
                   QWidget* parent = nullptr);
  ~TFormKVModelSeek() override;
  uint32_t ChosenRecNo = 0;
  xDataSet& table() { return m_t; }
  // Enter in the search field; false when nothing was found.
  bool SearchModelRows();
  void Choose();
  QLineEdit* EditSearch = nullptr;
  QLabel* LabelResult = nullptr;
  xSearchGrid* DBGrid1 = nullptr;

 protected:
  void showEvent(QShowEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;
  bool eventFilter(QObject* watched, QEvent* e) override;

 public slots:
  void done(int r) override;

 private:
  void open();
  std::function<bool(const xbase::RecordView&)> m_caller;
  int m_callerCount = 0;
  xDataSet m_t;
  bool m_opened = false;
};

class TFormKVModelSort : public QDialog {
  Q_OBJECT
 public:
  explicit TFormKVModelSort(xDataSet& ds, QWidget* parent = nullptr);
  static QStringList Orders();
  QList<QRadioButton*> Radios;
  void Choose(int tag);

 protected:
  void showEvent(QShowEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;

 public slots:
  void done(int r) override;

 private:
  xDataSet& m_ds;
};

class TFormKVModelSet : public QDialog {
  Q_OBJECT
 public:
  explicit TFormKVModelSet(QWidget* parent = nullptr);
  QCheckBox* CheckChk[3] = {};
  QLineEdit* EditFld[3] = {};
  QCheckBox* CheckEng[3] = {};
  void Save();

 protected:
  void showEvent(QShowEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;

 public slots:
  void done(int r) override;
};

class TFormKVModelAll : public QDialog {
  Q_OBJECT
 public:
  explicit TFormKVModelAll(QWidget* parent = nullptr);
  ~TFormKVModelAll() override;

  // The company screen's data set is closed and reopened around an import.
  std::function<void()> BeforeImport;
  std::function<void()> AfterImport;

  xDataSet& table() { return m_t; }
  void DeleteRow();
  void SearchRows();
  void SortRows();
  // The Excel export under the form name "KVModelAll"; `output` set: no
  // save dialog (tests).
  void ExportExcel(const QString& output = QString());
  void ImportExcel();
  void ShowPosition();

  xSearchGrid* DBGrid1 = nullptr;
  QLabel* LabelPosition = nullptr;
  QPushButton* BitBtnDel = nullptr;
  QPushButton* BitBtnSeek = nullptr;
  QPushButton* BitBtnSort = nullptr;
  QPushButton* BitBtnExport = nullptr;
  QPushButton* BitBtnImport = nullptr;
  QPushButton* BitBtnExit = nullptr;

 protected:
  void showEvent(QShowEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;

 public slots:
  void done(int r) override;

 private:
  xDataSet m_t;
  bool m_opened = false;
};

// ImportModelExcel: the Excel import screen over the data set (tag
// KVMODEL01 for the run, its tag back afterwards while it is open).
void ImportModelExcel(xDataSet& models, QWidget* parent = nullptr);
// The nine (field, title) pairs of the Excel export.
QVector<QPair<QString, QString>> xModelExportFields();
