/*
 * These helpers give a side screen its buttons, its return to browsing and its grid's close, all
 * over a table the screen itself opens and owns.
 */
#include "side/CorpSideKit.h"

#include <QPushButton>

#include "session/xRights.h"
#include "settings/xSettings.h"
#include "tables/uLibKV.h"
#include "grids/uSearchGrid.h"
#include "widgets/xEntryGroup.h"

QPushButton* xSideButton(QWidget* parent, const QString& caption, const char* name, const QString& hint) {
  auto* b = new QPushButton(caption, parent);
  b->setObjectName(QString::fromLatin1(name));
  if (!hint.isEmpty()) b->setToolTip(hint);
  b->setAutoDefault(false);
  b->setFocusPolicy(Qt::NoFocus);
  return b;
}

void xSideCloseGrid(xSearchGrid* grid, xDataSet& table, const QString& layoutKey) {
  if (!table.active()) return;
  xSaveGridLayout(layoutKey, grid);
  // The grid lets go of the table before the close, so its model holds no pointer to a closed one.
  grid->model().setTable(nullptr);
  table.close();
}

void xSideBrowse(xEntrySwitch& entry, xSearchGrid* grid, xDataSet& table, QPushButton* add, QPushButton* rep,
                 QPushButton* del, const std::function<void()>& show) {
  entry.browse();
  const bool open = table.active();
  // An empty table stands at eof, so there is no row to change.
  const bool onRow = open && !table.table().eof();
  add->setEnabled(open && xCanAdd());
  rep->setEnabled(onRow && xCanRep());
  del->setEnabled(open && xCanDel());
  if (open) {
    grid->model().refresh();
    grid->model().syncCurrent();
  }
  // Runs after syncCurrent(), so it reads the row the grid marks.
  show();
  grid->setFocus();
}
