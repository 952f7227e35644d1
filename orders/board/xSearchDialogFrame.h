#pragma once
// What the two customer searches of order taking share (the search of a new
// order and the quick search): the typed text over the customer grid and a
// row of buttons, opening the customer table at its first show, the arrow
// keys of the text that step the grid, and the close that keeps the grid's
// layout and the window's place. Each dialog keeps its kinds, sorts,
// captions, columns and what a choice returns.
#include <QDialog>
#include <QList>
#include <QString>
#include <functional>
#include <initializer_list>
#include <memory>

#include "board/uCustomerSearch.h"
#include "tables/uLibKV.h"

class QHBoxLayout;
class QRadioButton;
class QKeyEvent;
struct xGridColumn;
class QEvent;
class QLineEdit;
class QMenu;
class QObject;
class QPushButton;
class QShowEvent;
class QVBoxLayout;
class xSearchGrid;

// The frame of the two dialogs: the search text over the grid with its
// pop-up menu, the cancel button, the customer table with its search (made
// at the first show), and the arrow and page keys of the text that step
// the grid. The dialog closes once (m_closed) whatever closes it.
class TxSearchDialog : public QDialog {
  Q_OBJECT
 public:
  QLineEdit* EditSearch = nullptr;
  xSearchGrid* DBGrid1 = nullptr;
  QPushButton* ButtonCancel = nullptr;  // the Esc button
  QMenu* PopupMenu1 = nullptr;
  CustomerSearch* search() { return m_search.get(); }

 protected:
  explicit TxSearchDialog(QWidget* parent);
  ~TxSearchDialog() override;
  bool eventFilter(QObject* watched, QEvent* e) override;

  xDataSet m_guests;
  std::unique_ptr<CustomerSearch> m_search;
  bool m_closed = false;
};

// The dialog's object name, caption, font and size; its column layout with
// the row of `label` and the search text at the top.
QVBoxLayout* xSearchDialogHead(QDialog* owner, const char* name, const char* caption, int width, int height,
                               const char* label, QLineEdit*& edit);

// The dialog's three choices (sorts or kinds) in `row`, named `name` 1..3.
void xSearchDialogChoices(QHBoxLayout* row, QRadioButton* (&radios)[3], const char* const (&captions)[3],
                          const char* name);

// A button of the row under the grid: where it is kept, its caption and its
// object name. The buttons are never the default.
struct xSearchDialogButton {
  QPushButton** button;
  const char* caption;
  const char* name;
};
// The grid "DBGrid1" (stretched) and the row of buttons under it.
xSearchGrid* xSearchDialogGrid(QVBoxLayout* v, std::initializer_list<xSearchDialogButton> buttons);

// At the first show only (false otherwise): the shop's colour and the
// customer table DQM.DBF, in tag KVM05; an engine error is shown.
bool xSearchDialogOpen(QDialog* owner, const QShowEvent* e, bool opened, xDataSet& guests, bool fullCommit);

// The grid over the customer table again (after the search changed what it
// shows), on the table's current row.
void xSearchDialogReload(xSearchGrid* grid, xDataSet& guests);

// The customer columns both searches show first (number, name, information,
// telephone, mobile, the two delivery places), then `more`.
QList<xGridColumn> xSearchDialogColumns(std::initializer_list<xGridColumn> more);

// The dialog's keys: `chooseKey` chooses, Esc and F8 (back to the search
// text) do what the dialog says; Enter is left to the text and the grid.
// False for any other key.
bool xSearchDialogKey(const QKeyEvent* e, int chooseKey, const std::function<void()>& choose,
                      const std::function<void()>& escape, const std::function<void()>& searchAgain);

// The arrow and page keys of the search text step the grid.
bool xSearchDialogStep(QObject* watched, QLineEdit* edit, QEvent* e, xDataSet& guests, xSearchGrid* grid);

// On the close: the grid's layout kept and the table closed (while it is
// open), the window's place kept under `section`.
void xSearchDialogClose(QDialog* owner, const QString& section, xDataSet& guests, xSearchGrid* grid);
