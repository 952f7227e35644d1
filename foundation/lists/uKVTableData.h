#pragma once
// The list editor " 테이블 등록" (TFormKVTableData) and its Excel import
// " 엑셀(EXCEL)에서 불러오기" (TFormKVTableImport). The editor opens
// KVWITH.DBF on its own dataset for its lifetime; the work on the list is
// TxKVList (xKVList.h).
#include <QDialog>
#include <QString>
#include <QStringList>
#include <memory>

#include "tables/uLibKV.h"
#include "tables/xLoadedRecord.h"

class QGroupBox;
class QProgressBar;
class QPushButton;
class QTableView;
class TxEdit;
class TxExcelGridModel;
class TxKVList;
class xTableModel;

class TFormKVTableData : public QDialog {
  Q_OBJECT
 public:
  // `column`: the list column ("KVB0211" for the two-column list).
  // Opens KVWITH.DBF; raises the engine's error when it cannot be opened.
  TFormKVTableData(const QString& column, bool twoColumns, QWidget* parent = nullptr);
  ~TFormKVTableData() override;

  QTableView* Grid = nullptr;
  xTableModel* Model = nullptr;
  QGroupBox* GroupData = nullptr;  // "자료조회" / "신규입력" / "자료수정"
  TxEdit* EditValue = nullptr;
  TxEdit* EditValue2 = nullptr;         // two-column list only
  QPushButton* ButtonInsert = nullptr;  // "빈칸추가[F2]"
  QPushButton* ButtonChange = nullptr;  // "내용변경[F3]"
  QPushButton* ButtonDelete = nullptr;  // "자료삭제[F4]"
  QPushButton* ButtonSave = nullptr;    // "자료저장[F12]"
  QPushButton* ButtonCancel = nullptr;  // "저장취소[Esc]"
  QPushButton* ButtonExport = nullptr;  // "엑셀저장하기"
  QPushButton* ButtonPaste = nullptr;   // "엑셀붙여넣기"
  QPushButton* ButtonClose = nullptr;   // "작업완료[Esc]"

  xDataSet& Table() { return m_table; }
  TxKVList& List() { return *m_list; }
  bool Editing() const { return m_editing; }

  void Insert();
  void Change();
  void Save();
  void Cancel();
  void Delete();
  void ExportExcel();
  // A file dialog, then the import dialog for the chosen file.
  void PasteExcel();

 protected:
  void showEvent(QShowEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;
  void done(int r) override;

 private:
  void viewMode();
  void editMode(const QString& caption);
  void showCurrent();
  uint32_t current();
  xDataSet m_table;
  std::unique_ptr<TxKVList> m_list;
  // The entry being edited as it was loaded, and the list's name for the
  // messages ("분류").
  xLoadedRecord m_loaded;
  QString m_listName;
  bool m_editing = false;
  bool m_shown = false;
};

class TFormKVTableImport : public QDialog {
  Q_OBJECT
 public:
  // Loads `fileName` when shown; `table` is the open KVWITH dataset (not
  // owned), `columns` the one or two list columns.
  TFormKVTableImport(const QString& fileName, xDataSet& table, const QStringList& columns, QWidget* parent = nullptr);


  QTableView* Grid = nullptr;
  TxExcelGridModel* GridModel = nullptr;
  QProgressBar* ProgressBar = nullptr;
  QPushButton* ButtonOpen = nullptr;   // "엑셀열기[F2]"
  QPushButton* ButtonSave = nullptr;   // "자료저장[F12]"
  QPushButton* ButtonClose = nullptr;  // "닫기[Esc]"

  // Loads a workbook into the grid; false (with the message) when it
  // cannot be read.
  bool LoadFile(const QString& path);
  // Another file chosen in a file dialog replaces the grid.
  void OpenFile();
  // Writes the grid's rows (at most 3,000) into the list and closes.
  void Save();

 protected:
  void showEvent(QShowEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;
  void done(int r) override;

 private:
  QString m_fileName;
  xDataSet& m_table;
  QStringList m_columns;
  bool m_shown = false;
};
