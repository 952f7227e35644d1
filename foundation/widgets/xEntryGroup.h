#pragma once
// TxEntryGroup: the group of a record's field edits under the grid of a list
// screen (the old-style documents' partners and lines). Its title is the
// state word: "자료조회" while the screen browses, the word of the entry
// being typed ("신규입력", "자료수정") otherwise. While browsing the group is
// off and its edits read-only and grey; during an entry it is on and its
// edits white, but for those the screen keeps fixed. The screen's grid and
// buttons change with it: during an entry the grid and the buttons of
// browsing are off and save and cancel on; back to browsing, the grid and
// the exit are on, save and cancel off, and the screen turns its other
// buttons on by its rights.
#include <QGroupBox>
#include <QHash>
#include <QList>
#include <QString>
#include <initializer_list>

class QGridLayout;
class QLabel;
class QPushButton;
class TxEdit;

// One field of the group: its label at (row, col) and its edit at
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

class TxEntryGroup : public QGroupBox {
 public:
  // The word of the title while browsing.
  static QString browseWord();

  // The edits of `fields`, each with `keys` (the screen) as an event filter.
  TxEntryGroup(QWidget* owner, std::initializer_list<xEntryField> fields, QObject* keys);

  TxEdit* edit(const QString& field) const { return m_edits.value(field); }
  QLabel* label(const QString& field) const { return m_labels.value(field); }
  const QHash<QString, TxEdit*>& edits() const { return m_edits; }
  QGridLayout* cells() const { return m_cells; }

  // The screen's controls that change with the state (see above).
  void setControls(QWidget* grid, std::initializer_list<QPushButton*> browseButtons, QPushButton* exit,
                   QPushButton* save, QPushButton* cancel);

  QString state() const { return title(); }
  bool browsing() const { return title() == browseWord(); }
  // Browsing: the title "자료조회", the group off, every edit read-only and grey.
  void browse();
  // An entry: `state` as the title, the group on, every edit white and
  // typed into but those of `fixed`, read-only and grey.
  void enter(const QString& state, std::initializer_list<TxEdit*> fixed = {});

 private:
  QGridLayout* m_cells;
  QWidget* m_grid = nullptr;
  QList<QPushButton*> m_browseButtons;
  QPushButton* m_exit = nullptr;
  QPushButton* m_save = nullptr;
  QPushButton* m_cancel = nullptr;
  QHash<QString, TxEdit*> m_edits;
  QHash<QString, QLabel*> m_labels;
};
