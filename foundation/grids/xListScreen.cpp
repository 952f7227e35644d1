/*
 * Writes a closing list screen's order, grid layout and place, and reads its rows again after a
 * sort.
 */
#include "grids/xListScreen.h"

#include <QDialog>
#include <QTableView>
#include <QWidget>

#include "settings/xSettings.h"
#include "tables/uLibKV.h"
#include "tables/xNavigator.h"
#include "tables/xTableModel.h"

void xCloseListScreen(QWidget* screen, xDataSet& ds, QTableView* grid, const QString& section,
                      const std::function<void()>& closeTables) {
  // A closed data set leaves the kept order and layout untouched; the place is written either way.
  if (ds.active()) {
    xKeepOrder(ds, section);
    xSaveGridLayout(section, grid);
  }
  closeTables();
  xWritePosition(screen, section, screen->y(), screen->x());
}

void xRunListSort(QDialog& sortDialog, xTableModel* model, const std::function<void()>& shown) {
  sortDialog.exec();
  model->refresh();
  model->syncCurrent();
  shown();
}
