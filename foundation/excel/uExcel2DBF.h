#pragma once
// The Excel import " XLS 관리": master data loaded from the first sheet of an
// .XLS workbook. The dialog reads the sheet into its grid, asks how
// duplicates are treated (TFormExcel2Stat) and hands every data row to the
// caller's row callback, which decides about the row and stores it; the
// dialog counts the answers and reports them.
//
//   TFormExcel2DBF f;
//   f.RowOwner = this;
//   f.OnRow = [](void* owner, const QString& mode, const QStringList& cells, QString& answer) {...};
//   f.Title = "표준 엑셀포맷을 지원합니다.";
//   f.TargetTable = &products;          // emptied by mode "init"
//   f.exec();
#include <QDialog>
#include <QString>
#include <QStringList>
#include <functional>

#include "excel/xSheetCheck.h"
#include "excel/xXlsWriter.h"

class QLabel;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QTableView;
class TxExcelGridModel;
class xDataSet;

inline constexpr int kExcelImportCells = 101;  // cells 0..99 and an empty cell 100

// The row callback: (owner, mode "skip"/"over"/"init", 101 cells, answer):
// "E" left out for blank key cells, "D" left out as existing in "skip",
// "R" refused (a row the writer cannot store, named by its own note), "U"
// stored over an existing row, anything else stored as a new row.
using TxExcelRowProc = std::function<void(void* owner, const QString& mode, const QStringList& cells, QString& answer)>;

// " 엑셀자료저장": how duplicates are treated. Mode stays "stop" unless
// "선택[F12]" confirms a choice.
class TFormExcel2Stat : public QDialog {
  Q_OBJECT
 public:
  explicit TFormExcel2Stat(QWidget* parent = nullptr);
  QString Mode = QStringLiteral("stop");
  QRadioButton* RadioSkip = nullptr;    // "1. 중복된 자료가 있으면 건너 뜁니다"
  QRadioButton* RadioOver = nullptr;    // "2. 중복된 자료가 있으면 덮어씁니다"
  QRadioButton* RadioInit = nullptr;    // "3. 기존 자료를 모두 삭제하고 새로 저장합니다"
  QPushButton* ButtonOK = nullptr;      // "선택[F12]"
  QPushButton* ButtonCancel = nullptr;  // "취소[Esc]"
  void done(int r) override;

 protected:
  void showEvent(QShowEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;
};

// The messages of the import.
// A workbook that cannot be read: the file and the reader's reason
// ("엑셀 파일을 읽을 수 없습니다.\r<path>\r\r<reason>").
QString xExcelOpenFailedMessage(const QString& path, const QString& reason);
// `refused` and `replaced` add a line each when not zero; `replaced` is
// part of what was processed.
QString xExcelImportSummary(int rows, int blank, int existing, int refused = 0, int replaced = 0);

// The run of one sheet once its mode is chosen, without a window: every
// data row is checked (Check, then CheckRow) before any is written, and a
// row that cannot be stored refuses the whole sheet with a message naming
// the rows; "init" asks, then builds the new table beside the old one;
// the rows go to OnRow; an error while writing takes back what was written
// (the new table of "init" is dropped; in the other modes the target
// table's rows written so far are undone) and says so in Korean; at the
// end the summary.
class TxExcelImportRun {
 public:
  void* RowOwner = nullptr;
  TxExcelRowProc OnRow;
  xDataSet* TargetTable = nullptr;  // not owned; emptied by "init", watched in the other modes
  std::function<QString()> SummaryNote;
  std::function<void(const QString& mode, const QList<QStringList>& rows)> BeforeRows;
  // The columns every row must satisfy; their captions name the fields in
  // the engine's messages while the rows are written.
  TxSheetCheck Check;
  // A further check of a row (the first problem; empty when it can be stored).
  std::function<QString(const QStringList& cells)> CheckRow;
  // Told before each row is written: (row, rows).
  std::function<void(int row, int rows)> Progress;
  // The sheet's heading row (row 1), whose captions name the columns.
  QStringList Heading;
  // Fields of free text that may be cut to their width (the Text columns
  // of Check may always be). A longer value for any other field refuses
  // the sheet naming its row and column, and what was written is taken back;
  // a value cut is named in the closing summary.
  std::function<bool(const QString& field)> MayCut;

  // The data rows of a sheet (its second row on; any number of cells each)
  // in mode "skip", "over" or "init". True when the rows were written and
  // the summary shown; false when nothing was written (a refusal, a "no"
  // to the "init" question, a table in use, an error taken back).
  bool Run(const QString& mode, const QList<QStringList>& rows);
};

class TFormExcel2DBF : public QDialog {
  Q_OBJECT
 public:
  explicit TFormExcel2DBF(QWidget* parent = nullptr);

  void* RowOwner = nullptr;
  TxExcelRowProc OnRow;
  QString Title;
  xDataSet* TargetTable = nullptr;  // not owned; emptied by "init"
  // Optional: a text added below the closing summary (rows the writer
  // refused for a reason of its own, named); empty adds nothing.
  std::function<QString()> SummaryNote;
  // Optional: every data row (101 cells each) once the mode is chosen and
  // before the first row goes to OnRow, for writers that must know the
  // whole sheet first (the numbers it claims).
  std::function<void(const QString& mode, const QList<QStringList>& rows)> BeforeRows;
  // What every row must hold before any is written (TxExcelImportRun).
  TxSheetCheck Check;
  std::function<QString(const QStringList& cells)> CheckRow;
  // Free-text fields the import may cut (TxExcelImportRun::MayCut).
  std::function<bool(const QString& field)> MayCut;

  QLabel* LabelTitle = nullptr;
  QTableView* Grid = nullptr;
  TxExcelGridModel* GridModel = nullptr;
  QProgressBar* ProgressBar = nullptr;
  QPushButton* ButtonOpen = nullptr;   // "XLS열기[F2]"
  QPushButton* ButtonSave = nullptr;   // "자료저장[F12]"
  QPushButton* ButtonClose = nullptr;  // "닫기[Esc]"
  QPushButton* ButtonHelp = nullptr;   // "도움말[F1]"

  // The open step: a file dialog, then LoadFile.
  void OpenFile();
  // Loads the sheet into the grid; a failure shows the message, empties
  // the grid and leaves saving disabled.
  bool LoadFile(const QString& path);
  // The save step: the duplicate choice, then the rows through
  // TxExcelImportRun; the dialog closes when they were written.
  void Save();

 protected:
  void showEvent(QShowEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;

 private:
  bool m_shown = false;
};

// The filter of the .XLS file dialogs: matches ".XLS" in any letter case.
QString xExcelFileFilter();
// The .XLS open dialog (object name "OpenDialog", default extension "XLS")
// starting in `folder`; the chosen file, or empty when cancelled.
QString xChooseWorkbook(QWidget* parent, const QString& folder = QString());
// Reads a workbook into `model` (emptied when it cannot be read) with the
// hourglass; `save` is enabled only when it loaded; a failure shows
// xExcelOpenFailedMessage with the reader's reason. The grid's columns are
// sized to the cells. `headed`: the sheet's first row is a heading
// (TxXlsReader::Headed).
bool xLoadWorkbookInto(const QString& path, TxExcelGridModel* model, QTableView* grid, QPushButton* save,
                       bool headed = true);
