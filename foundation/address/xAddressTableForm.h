#pragma once
// What the two postal-table screens (TFormPostMain, TFormZipMain) share:
// the grid over the table with its navigator, the record group of edit
// fields, browse and edit modes told by the group caption, new, change,
// save, cancel, delete and find, the rights on the buttons and their keys.
// Each screen gives its table, fields, search text and extra buttons.
#include <QDialog>
#include <QList>
#include <QString>

#include "tables/uLibKV.h"
#include "tables/xLoadedRecord.h"
#include "tables/xTableModel.h"

class QGroupBox;
class QLabel;
class QMenu;
class QPushButton;
class QTableView;
class QHBoxLayout;
class QVBoxLayout;
class TxEdit;

class TxAddressTableForm : public QDialog {
  Q_OBJECT
 public:
  explicit TxAddressTableForm(QWidget* parent = nullptr);
  ~TxAddressTableForm() override;

  xDataSet Table;
  QTableView* DBGrid1 = nullptr;
  xTableModel* Model = nullptr;
  QPushButton* NavFirst = nullptr;
  QPushButton* NavPrior = nullptr;
  QPushButton* NavNext = nullptr;
  QPushButton* NavLast = nullptr;
  QPushButton* NavRefresh = nullptr;
  QPushButton* SpeedButtonADD = nullptr;    // "신규[F2]"
  QPushButton* SpeedButtonREP = nullptr;    // "수정[F3]"
  QPushButton* SpeedButtonDEL = nullptr;    // "삭제[F4]"
  QPushButton* SpeedButtonFnd = nullptr;    // "검색[F5]"
  QPushButton* BitBtnSaveOK = nullptr;      // "자료저장[F12]"
  QPushButton* BitBtnSaveCancel = nullptr;  // "저장취소[Esc]"
  QPushButton* BitBtnExt = nullptr;         // "완료[Esc]"
  QGroupBox* GroupBoxItem = nullptr;
  QLabel* StaticTextRec = nullptr;
  QMenu* PopupMenu = nullptr;

  // The mode: "자료조회", "신규입력", "자료수정", "자료삭제", "자료찾기", "자료정리".
  QString Mode() const;
  void BrowseMode();
  void EditMode();
  // Shows the current row in the edit fields and the record position.
  void ShowRecord();

  void New();
  void Change();
  void Save();
  void Cancel();
  void Delete();
  void Find();
  // The active tag's column yellow, the others white (then the screen's own colours).
  void MarkSortColumn();

 protected:
  // One edit field of the record group bound to a table field.
  struct Bound {
    QString field;
    TxEdit* edit;
    bool trimmed;  // shown trimmed
    QString label;
  };
  // Set up by the screen's constructor: columns, fields, its own buttons.
  void setColumns(const QList<xGridColumn>& columns);
  TxEdit* addField(const QString& field, const QString& label, int maxBytes, bool trimmed = true);
  // Buttons of the browse row the screen adds (disabled while editing).
  void addBrowseButton(QPushButton* b);
  // The column beside the grid (record group, record position, ...).
  QVBoxLayout* sideColumn() { return m_side; }

  // The screen's rules.
  virtual bool roadName() const = 0;
  virtual QString searchText() const = 0;
  // Extra enabling in browse mode (the screen's own buttons).
  virtual void browseExtras() {}
  // Colours after the active tag's column.
  virtual void extraColumnColors() {}
  // Called after "신규" entered edit mode.
  virtual void prefillNew() {}
  // The record to go to after a save (0: stay).
  virtual uint32_t afterSave(uint32_t /*saved*/) { return 0; }

  void keyPressEvent(QKeyEvent* e) override;
  void setTableControlsEnabled(bool on);
  QList<Bound> m_bound;

 private:
  void writeFields();
  // Notes the current record as the one "자료수정" changes.
  void loadRecord();
  xLoadedRecord m_loaded;
  QHBoxLayout* m_browseRow = nullptr;
  QList<QPushButton*> m_extras;
  QVBoxLayout* m_fieldsBox = nullptr;
  QVBoxLayout* m_side = nullptr;
};
