#pragma once
// What the staff and product screens share: the grid with its navigator on
// the left and the fields on the right over one row of buttons, buttons that
// never take the focus, the grid that follows the table while viewing, and
// the keys of the three modes (viewing, adding, changing). Each screen keeps
// its fields, captions, rules and saving.
#include <QString>
#include <QWidget>
#include <functional>
#include <initializer_list>
#include <utility>
#include <vector>

#include "tables/xLoadedRecord.h"

class QBoxLayout;
class QCloseEvent;
class QHBoxLayout;
class QKeyEvent;
class QLabel;
class xDataSet;
class QPushButton;
class QTableView;
class xTableModel;
class TxEdit;

// The frame of the staff and product screens: the grid, its model and the
// position, the buttons both have, the mode, and what the two do alike
// with the shown row (change, abandon, delete) and at close. Each screen
// fills its fields (showRow), sets its controls for a mode (setMode), asks
// its own question before a delete and keeps its own settings at close.
class TxCatalogScreen : public QWidget {
  Q_OBJECT
 public:
  enum class Mode { Viewing, Adding, Changing };
  Mode mode() const { return m_mode; }

  QTableView* Grid = nullptr;
  xTableModel* Model = nullptr;
  QLabel* LabelPosition = nullptr;
  QPushButton* ButtonAdd = nullptr;     // "신규입력[F2]"
  QPushButton* ButtonChange = nullptr;  // "자료수정[F3]"
  QPushButton* ButtonDelete = nullptr;  // "자료삭제[F4]"
  QPushButton* ButtonSave = nullptr;    // F12
  QPushButton* ButtonCancel = nullptr;  // Esc while adding or changing
  QPushButton* ButtonClose = nullptr;   // "작업완료[Esc]"

  // The shown row into its fields to be changed (while "자료수정" is on).
  void Change();
  // Back to viewing, the fields from the row again; nothing is written.
  void Abandon();
  // The shown row deleted once its question is answered yes; the next row
  // (or the last) is shown.
  void Delete();

 protected:
  // `rows` is the screen's table, a member of the screen opened at its show.
  TxCatalogScreen(QWidget* parent, xDataSet& rows);

  // The fields from the current row (empty at eof) and the position.
  virtual void showRow() = 0;
  // The mode and the controls that follow it.
  virtual void setMode(Mode m) = 0;
  // The question before the shown row is deleted.
  virtual QString deleteQuestion() const = 0;
  // What the screen keeps when it closes (grid layout, order, place).
  virtual void keepSettings() = 0;
  // What the messages call the shown row, and its fields with their
  // captions: a change another PC made to one of them is asked about.
  virtual QString shownName() const = 0;
  virtual xLoadedRecord::Titles shownTitles() const = 0;
  // The save of an entry, the one way (xSaveLoadedRecord): `write` stores
  // the fields, a new row when adding, else the row loaded at "자료수정"
  // (checked under its lock through `loaded`), and answers whether it
  // wrote; a refusal of its own it has shown. A row another PC deleted or
  // changed is answered as the loaded record's check says; the entry stays.
  // Written: the rows read again and back to viewing.
  bool saveEntry(const std::function<bool(xLoadedRecord* loaded)>& write);
  // The function keys that press their buttons while viewing (F12 and Esc
  // work in every mode), set once the buttons are made.
  void setViewKeys(std::initializer_list<std::pair<int, QPushButton*>> keys) { m_viewKeys = keys; }

  void keyPressEvent(QKeyEvent* e) override;

  // Refused while adding or changing; else the settings kept, the table
  // closed, and the next show opens it again.
  void closeEvent(QCloseEvent* e) override;

  Mode m_mode = Mode::Viewing;
  bool m_opened = false;
  xLoadedRecord m_loaded;  // the row "자료수정" loaded

 private:
  xDataSet& m_rows;
  std::vector<std::pair<int, QPushButton*>> m_viewKeys;
};

// A button of the row under the screen: where it is kept, its caption and
// what a click does. The buttons never take the focus.
struct xCatalogButtonSpec {
  QPushButton** button;
  const char* caption;
  std::function<void()> click;
};

// The screen's frame: the navigator over `ds` with the position label above
// `grid` on the left, `right` beside it (stretched left:right), the buttons
// made, wired and laid out in one row under both, in the order given. A
// double click on a row changes it when `change` is enabled; while
// `viewing`, the fields follow the grid's current row through `showRow`.
struct xCatalogFrame {
  QWidget* owner;
  xDataSet* ds;
  xTableModel* model;
  QTableView* grid;
  QLabel* position;
  std::function<bool()> viewing;
  std::function<void()> showRow;
};
void xCatalogLayout(const xCatalogFrame& frame, QBoxLayout* right, int leftStretch, int rightStretch,
                    std::initializer_list<xCatalogButtonSpec> buttons);
void xCatalogFollowGrid(const xCatalogFrame& frame, QPushButton* change, const std::function<void()>& changeRow);

// The keys: F12 saves and Esc closes (viewing) or cancels (adding,
// changing) in every mode; the `viewKeys` act only while viewing. A
// disabled button does nothing. False for a key that is not the screen's.
bool xCatalogKey(const QKeyEvent* e, bool viewing, QPushButton* save, QPushButton* close, QPushButton* cancel,
                 const std::vector<std::pair<int, QPushButton*>>& viewKeys);

// The buttons of the mode: close while viewing, save and cancel while adding
// or changing (with `hideIdle`, the idle one of close and cancel hidden);
// the focus to the grid while viewing, else into `firstEdit`, selected.
void xCatalogModeButtons(bool viewing, QPushButton* save, QPushButton* close, QPushButton* cancel, bool hideIdle,
                         QTableView* grid, TxEdit* firstEdit);

// The first show of the screen (false on any later one): the shop's colour
// on a filled background.
bool xCatalogFirstShow(QWidget* owner, bool& opened);

// The caption of the mode: "신규입력", "자료수정" or "자료조회".
QString xCatalogModeCaption(bool adding, bool changing);
