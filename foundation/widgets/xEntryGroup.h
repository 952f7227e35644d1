#pragma once
// The record entry of a list screen, the grid over a group of the record's
// field edits. The group's title is the state word: "자료조회" while the
// screen browses, the word of the entry being typed ("신규입력", "자료수정")
// otherwise. While browsing the edits are read-only and grey; during an
// entry they are white and typed into, but for those the screen keeps
// fixed. The screen's grid and buttons change with it: during an entry the
// grid and the buttons of browsing are off and save and cancel on; back to
// browsing, the grid and the exit are on, save and cancel off, and the
// screen turns its other buttons on by its rights.
//
// xEntrySwitch does the switching over a screen's own group and edits;
// TxEntryGroup is such a group that also makes the edits from a table of
// fields (the old-style documents' partners and lines).
#include <QGroupBox>
#include <QHash>
#include <QList>
#include <QString>
#include <initializer_list>

class QGridLayout;
class QLabel;
class QPushButton;
class TxEdit;

class xEntrySwitch {
 public:
  // The word of the title while browsing.
  static QString browseWord();

  // `group` takes the state word; with `offWhileBrowsing` it is also off
  // while the screen browses.
  xEntrySwitch(QGroupBox* group, bool offWhileBrowsing);

  void setEdits(const QList<TxEdit*>& edits) { m_edits = edits; }
  // The screen's controls that change with the state (see above).
  void setControls(QWidget* grid, std::initializer_list<QPushButton*> browseButtons, QPushButton* exit,
                   QPushButton* save, QPushButton* cancel);

  QString state() const;
  bool browsing() const { return state() == browseWord(); }
  void browse();
  // An entry: `state` as the title, every edit white and typed into but
  // those of `fixed`, read-only and grey.
  void enter(const QString& state, std::initializer_list<TxEdit*> fixed = {});

 private:
  QGroupBox* m_group;
  bool m_offWhileBrowsing;
  QList<TxEdit*> m_edits;
  QWidget* m_grid = nullptr;
  QList<QPushButton*> m_browseButtons;
  QPushButton* m_exit = nullptr;
  QPushButton* m_save = nullptr;
  QPushButton* m_cancel = nullptr;
};

// One field of a TxEntryGroup: its label at (row, col) and its edit at
// (row, col + 1), the edit named "xEdit" + field. An edit with a `format`
// takes that mask, one without it takes up to `bytes` characters.
struct xEntryField {
  const char* field;
  const char* label;
  int bytes;
  int row;
  int col;
  const char* format = "";
};

// The group, off while browsing, with the edits of its fields.
class TxEntryGroup : public QGroupBox {
 public:
  static QString browseWord() { return xEntrySwitch::browseWord(); }

  // The edits of `fields`, each with `keys` (the screen) as an event filter.
  TxEntryGroup(QWidget* owner, std::initializer_list<xEntryField> fields, QObject* keys);

  TxEdit* edit(const QString& field) const { return m_edits.value(field); }
  QLabel* label(const QString& field) const { return m_labels.value(field); }
  const QHash<QString, TxEdit*>& edits() const { return m_edits; }
  QGridLayout* cells() const { return m_cells; }

  void setControls(QWidget* grid, std::initializer_list<QPushButton*> browseButtons, QPushButton* exit,
                   QPushButton* save, QPushButton* cancel) {
    m_switch.setControls(grid, browseButtons, exit, save, cancel);
  }
  QString state() const { return m_switch.state(); }
  bool browsing() const { return m_switch.browsing(); }
  void browse() { m_switch.browse(); }
  void enter(const QString& state, std::initializer_list<TxEdit*> fixed = {}) { m_switch.enter(state, fixed); }

 private:
  QGridLayout* m_cells;
  QHash<QString, TxEdit*> m_edits;
  QHash<QString, QLabel*> m_labels;
  xEntrySwitch m_switch;
};
