#pragma once
// Picking a value from one of the shop's lists (KVWITH.DBF):
//
//   TxTable t;
//   if (t.SelectValue("KVM04")) EditCategory->setText(t.Value);
//
// SelectValue shows the pick dialog TFormKVTable for the list; "KVB021"
// (the cash-book summaries) gives the text in Value and its 4-character
// code in Value2. The dialog searches the list, chooses a row and opens the
// list editor (TFormKVTableData, "자료관리[F5]").
#include <QDialog>
#include <QList>
#include <QString>
#include <memory>

#include "tables/uLibKV.h"
#include "tables/xTableModel.h"

class QCheckBox;
class QLabel;
class QPushButton;
class QTableView;
class TxEdit;
class TxKVList;

class TxTable {
 public:
  QString Value;
  QString Value2;
  // Shows the pick dialog for the list; true when the user confirmed a row.
  bool SelectValue(const QString& column, QWidget* parent = nullptr);
};

// The grid columns of a list: SEQ (the record number, 4 wide) and the
// list's column(s).
QList<xGridColumn> xKVGridColumns(const QStringList& columns);
// A read-only, row-selecting grid over the list's columns with the SEQ
// column (column 0) in yellow, following the table's current record.
void xKVSetUpGrid(QTableView* grid, xTableModel* model, xbase::Table& table, const QStringList& columns);

class TFormKVTable : public QDialog {
  Q_OBJECT
 public:
  // `name`: the list asked for ("KVM04", "KVB021"). Opens KVWITH.DBF;
  // raises the engine's error when it cannot be opened.
  explicit TFormKVTable(const QString& name, QWidget* parent = nullptr);
  ~TFormKVTable() override;

  static QString HelpText();  // "[자료관리]를 사용하여 ..."

  QLabel* LabelHelp = nullptr;        // the help line; the chosen value after a choice
  TxEdit* EditSeek = nullptr;         // "자료찾기[F8]"
  QPushButton* ButtonNext = nullptr;  // "▷"
  QCheckBox* CheckNoSeek = nullptr;   // "중간문자검색을 하지 않습니다"
  QPushButton* ButtonFirst = nullptr;
  QPushButton* ButtonPrior = nullptr;
  QPushButton* ButtonNextRec = nullptr;
  QPushButton* ButtonLast = nullptr;
  QPushButton* ButtonRefresh = nullptr;
  QTableView* Grid = nullptr;
  xTableModel* Model = nullptr;
  QPushButton* ButtonData = nullptr;    // "자료관리[F5]"
  QPushButton* ButtonOK = nullptr;      // "자료선택[Ent]"
  QPushButton* ButtonCancel = nullptr;  // "선택취소[Esc]"

  xDataSet& Table() { return m_table; }
  TxKVList& List() { return *m_list; }
  bool TwoColumns() const;

  // Enter in the search field: a blank text confirms the current row,
  // anything else searches from the first record.
  void SeekEnter();
  // Searches with the field's text, from the first record or from the one
  // after the current ("▷"). "/n" goes to record n; "/" alone only focuses
  // the grid; no match leaves the table past its last record.
  void Search(bool fromStart);
  // Puts the current row's value into the help line and confirms.
  void Choose();
  // The list editor for this list, then the table re-read.
  void OpenEditor();

 protected:
  void showEvent(QShowEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;
  bool eventFilter(QObject* o, QEvent* e) override;
  void done(int r) override;

 private:
  void moveTo(uint32_t recno);
  xDataSet m_table;
  std::unique_ptr<TxKVList> m_list;
  bool m_shown = false;
};
