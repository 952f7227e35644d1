#include "side/CorpSideKit.h"

#include <QPushButton>

#include "settings/xSettings.h"
#include "tables/uLibKV.h"
#include "grids/uSearchGrid.h"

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
  grid->model().setTable(nullptr);
  table.close();
}
