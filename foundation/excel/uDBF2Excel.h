#pragma once
// The Excel export " 엑셀(Excel)로 저장하기": every list, grid and Excel-mode
// report is saved as an .XLS workbook through this one dialog.
//
//   TFormDBF2Excel f;
//   f.SourceKind = "DBF";                 // or "ADV" (an item model), "SDF" (the Excel spool)
//   f.ExportName = "KVEVENT";             // key of the remembered column choice
//   f.SourceTable = &events.table();
//   f.FieldList = {{"KVEVENT01", "작업일자"}, ...};
//   f.exec();
//
// The user picks up to 40 source columns for the sheet's columns A to AN
// (remembered per export in LOG/DBF2XLS.INI); "   엑셀(XLS)로 저장하기[F6] "
// converts the rows into the result grid and writes the grid with
// TxXlsWriter. The work itself is TxDBF2Excel, callable without a window.
#include <QAbstractTableModel>
#include <QDialog>
#include <QString>
#include <QStringList>
#include <QVector>
#include <functional>

#include "platform/xbase/Table.h"
#include "excel/xXlsWriter.h"

class QAbstractItemModel;
class QComboBox;
class QGroupBox;
class QLabel;
class QPushButton;
class QTableView;

inline constexpr int kExcelMaxFields = 90;  // source columns
inline constexpr int kExcelChoices = 40;    // lists A .. AN
inline constexpr int kExcelMaxDataRows = 65530;

// One (field name, column title) pair of a "DBF" source.
struct TxExcelField {
  QString field;
  QString title;
};

// Sheet column name of a 0-based column: "A" .. "Z", "AA" .. "IV".
QString xExcelColumnName(int column);

// Splits an Excel spool row on "||" into at most `maxCells` cells; stops when
// fewer than two characters remain.
QStringList xSplitSpoolRow(const QString& row, int maxCells = kExcelMaxFields);

// The result grid: rows of text cells, row 0 the titles; editable; the
// headers show the sheet's column letters and row numbers.
class TxExcelGridModel : public QAbstractTableModel {
  Q_OBJECT
 public:
  using QAbstractTableModel::QAbstractTableModel;
  void setRows(TxXlsRows rows);
  const TxXlsRows& rows() const { return m_rows; }
  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  int columnCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
  bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

 private:
  TxXlsRows m_rows;
  int m_columns = 0;
};

// The export without a window: the caller's fields, the source's titles and
// count, the column choice, the conversion.
class TxDBF2Excel {
 public:
  virtual ~TxDBF2Excel() = default;

  // ---- set by the caller
  QString SourceKind;                        // "DBF", "ADV", "SDF"
  QString ExportName;                        // cut before its first "."
  xbase::Table* SourceTable = nullptr;       // "DBF": walked in its order and filter (not owned)
  QVector<TxExcelField> FieldList;           // "DBF": ends at the first blank field name
  QAbstractItemModel* SourceGrid = nullptr;  // "ADV": horizontal header = titles (not owned)
  QString SourceFile;                        // "SDF": the Excel spool
  QString OutputFile;                        // optional: written there without a save dialog

  // ---- after Prepare()
  int ColumnCount = 0;
  QStringList SourceTitles;  // per source column, trimmed
  QString CountText;         // "해당자료가 n개 존재합니다" ("" for "SDF")
  bool CanSave = false;
  // The message Prepare() found ("SDF": empty spool, no cells); empty when fine.
  QString PrepareMessage;

  // Reads the source's titles and count. False (with PrepareMessage) when
  // nothing can be exported.
  bool Prepare();

  // The INI section: ExportName cut before its first ".".
  QString Section() const;
  // F01 .. F40 of DBF2XLS.INI (LOG folder) under Section(); "_" for a
  // missing key.
  QStringList ReadChoice() const;
  // Writes F01 .. F40 (the LOG folder is created when missing).
  bool WriteChoice(const QStringList& choice) const;
  // Source columns for the sheet: each list's text that is a source title
  // adds the first column of that title; nothing chosen gives every column.
  QVector<int> ChooseColumns(const QStringList& choice) const;

  // Data rows the conversion takes (visible records, spool rows, model
  // rows); `capped` is set when there are more than 65,530.
  int DataRows(bool* capped = nullptr);
  // The source's data rows before the cap (set by DataRows).
  int SourceRowCount = 0;
  // The 65,530-row message.
  static QString CapMessage();

  // Converts the source into `out` (row 0 the output titles, then one row
  // per data row, at most `rows`). `step(i)` is called before row i
  // (1-based) and returns false to cancel; the function then returns false.
  // "DBF" walks the visible records without moving the table's current
  // record and stops at the end of the table.
  bool Convert(const QVector<int>& columns, int rows, TxXlsRows& out, const std::function<bool(int)>& step = {});

  // "TOLVEN-" + table name / "ADV" / "SDF" + "-YY-MM-DD" + ".XLS" (clock).
  QString ProposedName() const;

 private:
  QStringList spoolCells(int record) const;
  QVector<QByteArray> m_spool;
  bool m_spoolRead = false;
};

// Hooks of the dialog to the shell: F1's help page and opening the saved
// file (default: the desktop's "open"). An empty function restores the default.
void xSetExcelHelpOpener(std::function<void(const QString& name, const QString& kind)> open);
void xSetExcelFileOpener(std::function<bool(const QString& path)> open);
// Opens the help page `name` (kind "u") through the help hook.
void xOpenExcelHelp(const QString& name);

class TFormDBF2Excel : public QDialog, public TxDBF2Excel {
  Q_OBJECT
 public:
  explicit TFormDBF2Excel(QWidget* parent = nullptr);

  QGroupBox* GroupBoxCells = nullptr;  // " 셀( Cell ) 선택작업 "
  QComboBox* ComboBoxF[kExcelChoices] = {};
  QLabel* LabelCount = nullptr;
  QTableView* Grid = nullptr;
  TxExcelGridModel* GridModel = nullptr;
  QPushButton* ButtonHelp = nullptr;   // "    도움말[F1]"
  QPushButton* ButtonSave = nullptr;   // "   엑셀(XLS)로 저장하기[F6] "
  QPushButton* ButtonClose = nullptr;  // "   작업완료[Esc]"

  // The texts of the 40 lists.
  QStringList Choice() const;
  // The save (F6): convert, choose the file, write, offer to open it.
  void Save();
  // The file the last save wrote (empty when it wrote none).
  QString SavedFile;

  void done(int r) override;

 protected:
  void showEvent(QShowEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;

 private:
  QString askOutputPath();
  bool m_shown = false;
  bool m_closed = false;
};

// Connects the export to what waits for it: the Excel-mode end of the
// report runner (kind "SDF", export name = print-form name) and the change
// log viewer's "&3. 범위설정 후 엑셀저장" (kind "DBF", name "KVEVENT").
void xRegisterExcelExport();
