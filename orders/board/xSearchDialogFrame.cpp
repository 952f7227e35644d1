/*
 * Supplies what the customer search dialogs have in common, from building their widgets to opening
 * and closing the table and sorting out keys. A dialog builds its head first, since that creates
 * the layout the other parts are added to, then opens the table on its first show and closes it
 * when done. The grid model works on a pointer to the dialog's table, so it is attached after
 * opening and detached before closing. The base class adds stepping through the grid from the
 * search edit.
 */
#include "board/xSearchDialogFrame.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QShowEvent>
#include <QVBoxLayout>

#include "grids/uSearchGrid.h"
#include "settings/xSettings.h"
#include "tables/uLibDQ.h"
#include "widgets/xDialogSupport.h"
#include "widgets/xMessage.h"

// Returns the outer layout for the caller to go on filling. The edit is handed back through the
// reference, so the caller's own pointer is set; the widgets become children of owner through its
// layout, and owner deletes them.
QVBoxLayout* xSearchDialogHead(QDialog* owner, const char* name, const char* caption, int width, int height,
                               const char* label, QLineEdit*& edit) {
  owner->setObjectName(QLatin1String(name));
  owner->setWindowTitle(QString::fromUtf8(caption));
  owner->setFont(xFormFont(12));
  owner->resize(width, height);
  auto* v = new QVBoxLayout(owner);
  auto* top = new QHBoxLayout;
  top->addWidget(new QLabel(QString::fromUtf8(label)));
  edit = new QLineEdit;
  edit->setObjectName(QStringLiteral("EditSearch"));
  top->addWidget(edit, 1);
  v->addLayout(top);
  return v;
}

void xSearchDialogChoices(QHBoxLayout* row, QRadioButton* (&radios)[3], const char* const (&captions)[3],
                          const char* name) {
  // Object names count from 1, so "RadioSort" gives RadioSort1 to RadioSort3. Radio buttons with
  // the same parent exclude one another in Qt, so a second row in the same dialog would form one
  // group with the first.
  for (int i = 0; i < 3; ++i) {
    radios[i] = new QRadioButton(QString::fromUtf8(captions[i]));
    radios[i]->setObjectName(QLatin1String(name) + QString::number(i + 1));
    row->addWidget(radios[i]);
  }
}

// Each entry carries the address of the caller's button pointer, which is filled in here; the
// caller can connect the buttons only after this returns. The stretch of 1 gives the grid the
// spare height.
xSearchGrid* xSearchDialogGrid(QVBoxLayout* v, std::initializer_list<xSearchDialogButton> buttons) {
  auto* grid = new xSearchGrid;
  grid->setObjectName(QStringLiteral("DBGrid1"));
  v->addWidget(grid, 1);
  auto* row = new QHBoxLayout;
  for (const xSearchDialogButton& b : buttons) {
    *b.button = new QPushButton(QString::fromUtf8(b.caption));
    (*b.button)->setObjectName(QLatin1String(b.name));
    (*b.button)->setAutoDefault(false);
    row->addWidget(*b.button);
  }
  v->addLayout(row);
  return grid;
}

// False means there is nothing to set up: a show by the window system or a repeated one. A failed
// open is reported to the user and still returns true, so callers must test guests.active() before
// using the table.
bool xSearchDialogOpen(QDialog* owner, const QShowEvent* e, bool opened, xDataSet& guests, bool fullCommit) {
  if (e->spontaneous() || opened) return false;
  xApplyFormColor(owner);
  try {
    OpenDQMTable(xServerPath(), guests, fullCommit);
    guests.setOrderByName(QStringLiteral("KVM05"));
  } catch (const std::exception& ex) {
    xEngineErrorMessage(ex);
  }
  return true;
}

// Setting the same table and columns again makes the model start afresh after a new order or
// search; syncCurrent then brings the grid to the row the table cursor is on.
void xSearchDialogReload(xSearchGrid* grid, xDataSet& guests) {
  grid->model().setTable(&guests.table(), grid->model().columns());
  grid->model().syncCurrent();
}

bool xSearchDialogStep(QObject* watched, QLineEdit* edit, QEvent* e, xDataSet& guests, xSearchGrid* grid) {
  // The tests run from left to right, so the event is cast only once it is known to be a key press
  // in the edit.
  return watched == edit && e->type() == QEvent::KeyPress && xSearchGridStep(static_cast<QKeyEvent*>(e), guests, grid);
}

void xSearchDialogClose(QDialog* owner, const QString& section, xDataSet& guests, xSearchGrid* grid) {
  if (guests.active()) {
    // The layout is saved while the grid still has its columns, and the model lets go of the table
    // before the table is closed.
    xSaveGridLayout(section, grid);
    grid->model().setTable(nullptr);
    guests.close();
  }
  // Written even when the table never opened, since the window could still have been moved.
  xWritePosition(owner, section, owner->y(), owner->x());
}

QList<xGridColumn> xSearchDialogColumns(std::initializer_list<xGridColumn> more) {
  QList<xGridColumn> cols = {
      xGuestColumn("KVM05", QStringLiteral("관리번호")), xGuestColumn("KVM01", QStringLiteral("고객성명")),
      xGuestColumn("DQM11", QStringLiteral("고객정보")), xGuestColumn("KVM34", QStringLiteral("전화번호")),
      xGuestColumn("KVM12", QStringLiteral("휴대폰")),   xGuestColumn("DQM07", QStringLiteral("배달장소1")),
      xGuestColumn("DQM10", QStringLiteral("배달장소2"))};
  // The caller's columns follow the seven common ones: two extra make nine, seven extra make
  // fourteen.
  cols += QList<xGridColumn>(more);
  return cols;
}

// The return value says whether the key was used up; on false the caller passes it to QDialog.
// Enter yields true without any action, which keeps QDialog from pressing a default button while
// the edit's own signal does the work.
bool xSearchDialogKey(const QKeyEvent* e, int chooseKey, const std::function<void()>& choose,
                      const std::function<void()>& escape, const std::function<void()>& searchAgain) {
  const int key = e->key();
  if (key == chooseKey)
    choose();
  else if (key == Qt::Key_Escape)
    escape();
  else if (key == Qt::Key_F8)
    searchAgain();
  else if (key != Qt::Key_Return && key != Qt::Key_Enter)
    return false;
  return true;
}

// ---- the frame ------------------------------------------------------------------------------

TxSearchDialog::TxSearchDialog(QWidget* parent) : QDialog(parent) {}

TxSearchDialog::~TxSearchDialog() = default;

// Runs before the edit gets the event. A key used for stepping returns true and never reaches the
// edit; the rest go on to the base class as usual.
bool TxSearchDialog::eventFilter(QObject* watched, QEvent* e) {
  return xSearchDialogStep(watched, EditSearch, e, m_guests, DBGrid1) || QDialog::eventFilter(watched, e);
}

#include "moc_xSearchDialogFrame.cpp"
