#pragma once
// TFormKVDoc (" 문서관리"): up to nine document files of one company,
// copied into the shared document folder and listed in KVDOC.DBF; and
// TFormKVDocPath (" 환경설정"), the choice of that folder per PC.
#include <QDialog>
#include <functional>

#include "side/DocFiles.h"
#include "tables/uLibKV.h"
#include "tables/xLoadedRecord.h"

class QLabel;
class QLineEdit;
class QPushButton;
class TxEdit;

class TFormKVDoc : public QDialog {
  Q_OBJECT
 public:
  explicit TFormKVDoc(QWidget* parent = nullptr);
  ~TFormKVDoc() override;

  QString DocOwnerKey;   // "C" + company number as stored
  QString DocOwnerName;  // names the copied files

  // The file dialog of "첨부" (start folder; empty result: cancelled).
  // Tests replace it.
  std::function<QString(QWidget*, const QString&)> chooseFile;

  void CheckDocFiles();
  void AttachDoc(int slot);  // 0-based
  void DeleteDoc(int slot);
  void ViewDoc(int slot);
  bool SaveDocs();
  TDocSlots docSlots() const;
  const QString& folder() const { return m_folder; }

  QLabel* LabelFolder = nullptr;
  TxEdit* EditDesc[9] = {};
  QLineEdit* EditFile[9] = {};
  QPushButton* ButtonAttach[9] = {};
  QPushButton* ButtonDelete[9] = {};
  QPushButton* ButtonView[9] = {};
  QPushButton* BitBtnSet = nullptr;     // "환경설정"
  QPushButton* BitBtnCheck = nullptr;   // "상태검사"
  QPushButton* BitBtnSave = nullptr;    // "자료저장[F12]"
  QPushButton* BitBtnCancel = nullptr;  // "저장취소[Esc]"

 protected:
  void showEvent(QShowEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;

 public slots:
  void done(int r) override;

 private:
  void readFolder();
  void paintSlot(int slot, bool present);
  // Shows the company's row and notes it as loaded.
  void loadDocs();

  xDataSet m_kvdoc;
  xLoadedRecord m_loaded;
  QString m_folder;
  QString m_startFolder;
};

class TFormKVDocPath : public QDialog {
  Q_OBJECT
 public:
  explicit TFormKVDocPath(QWidget* parent = nullptr);

  // The file dialog of "위치변경"; tests replace it.
  std::function<QString(QWidget*, const QString&)> chooseFile;

  QLabel* LabelRoot = nullptr;
  TxEdit* EditPath = nullptr;
  QPushButton* BitBtnChange = nullptr;  // "위치변경"
  QPushButton* BitBtnOk = nullptr;      // "확인[F12]"
  QPushButton* BitBtnCancel = nullptr;  // "작업취소[Esc]"

 protected:
  void showEvent(QShowEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;

 public slots:
  void done(int r) override;
};
