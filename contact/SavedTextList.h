#pragma once
// The list window of saved texts (SMS messages, mail templates): the grid in
// index order (group, then title), the record counter, the previews of the
// current record's text and those after it, F2/F3/F4 by rights, the delete
// question, F12 or a double click to choose, Esc to close, the grid's
// pop-up menu, layout and position.
#include <QDialog>
#include <vector>

#include "SavedTextKind.h"
#include "tables/uLibKV.h"

class QLabel;
class QPlainTextEdit;
class QPushButton;
class QTableView;
class xTableModel;

class TxSavedTextList : public QDialog {
  Q_OBJECT
 public:
  TxSavedTextList(const xSavedTextKind& kind, QWidget* parent = nullptr);
  ~TxSavedTextList() override;

  // The data root holding the table (the PC's data root by default).
  QString DataRoot;
  // The current record's text and trimmed title when the window closed with OK.
  QString ChosenText;
  QString ChosenTitle;

  QTableView* Grid = nullptr;
  xTableModel* Model = nullptr;
  QLabel* StaticTextRec = nullptr;
  std::vector<QPlainTextEdit*> Previews;
  QPushButton* ButtonAdd = nullptr;
  QPushButton* ButtonRep = nullptr;
  QPushButton* ButtonDel = nullptr;
  QPushButton* ButtonSelect = nullptr;
  QPushButton* ButtonClose = nullptr;

  xDataSet& table() { return m_grid; }
  const xSavedTextKind& kind() const { return m_kind; }

  // The record position and the previews.
  void Refresh();
  void AddMessage();
  void ChangeMessage();
  void DeleteMessage();

 protected:
  void showEvent(QShowEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;
  void done(int r) override;

 private:
  bool openTables();
  void closeTables();
  void runEntry(const QString& mode);
  const xSavedTextKind& m_kind;
  xDataSet m_grid;
  xDataSet m_preview;
  bool m_open = false;
};
