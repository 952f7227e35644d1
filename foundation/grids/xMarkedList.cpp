#include "grids/xMarkedList.h"

#include <QKeyEvent>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

#include "grids/uSearchGrid.h"
#include "settings/xSettings.h"
#include "tables/uLibKV.h"
#include "tables/xMark.h"
#include "tables/xShownRow.h"
#include "text/xText.h"
#include "widgets/xMessage.h"

namespace {

// The keys of a marked list's grid, watched on the grid itself.
class MarkedListGridKeys : public QObject {
 public:
  MarkedListGridKeys(QObject* grid, xMarkedListKeys keys) : QObject(grid), m_keys(std::move(keys)) {}

 protected:
  bool eventFilter(QObject* watched, QEvent* e) override {
    if (e->type() == QEvent::KeyPress) {
      auto* k = static_cast<QKeyEvent*>(e);
      if (k->key() == Qt::Key_Space && k->modifiers() == Qt::NoModifier) {
        m_keys.toggleMark();
        return true;
      }
      if ((k->key() >= Qt::Key_F1 && k->key() <= Qt::Key_F12) || k->key() == Qt::Key_Escape) {
        m_keys.screenKeys(k);
        return true;
      }
    }
    if (e->type() == QEvent::KeyRelease || e->type() == QEvent::MouseButtonRelease) m_keys.showPosition();
    return QObject::eventFilter(watched, e);
  }

 private:
  xMarkedListKeys m_keys;
};

}  // namespace

xSearchGrid* xAddMarkedListGrid(QWidget* owner, QVBoxLayout* top,
                                const std::function<QStyledItemDelegate*(xSearchGrid*)>& delegate,
                                xMarkedListKeys keys) {
  auto* grid = new xSearchGrid(owner);
  grid->setObjectName(QStringLiteral("DBGrid1"));
  grid->installEventFilter(new MarkedListGridKeys(grid, std::move(keys)));
  grid->setTabKeyNavigation(false);
  grid->setItemDelegate(delegate(grid));
  top->addWidget(grid, 1);
  return grid;
}

void xMarkedListBegin(xDataSet& ds, const QString& section, int tags, const QString& markField, QString& mark,
                      int& count, QString& savedFilter) {
  int sort = xStrToInt(xReadString(section, QStringLiteral("SORT"), QStringLiteral("1")));
  if (sort < 1 || sort > tags) sort = 1;
  ds.setOrder(sort);
  xMarkBegin(ds, markField, mark, count, savedFilter);
}

void xMarkedListReread(xDataSet& ds, xSearchGrid* grid) {
  ds.table().refresh();
  grid->model().refresh();
  grid->model().syncCurrent();
}

bool xMarkedListRow(xDataSet& ds, xSearchGrid* grid, xShownRow& row, bool check, const std::function<void()>& reread) {
  if (!ds.active() || !xShownRowOf(grid, row)) return false;
  if (!check || xTakeShownRow(grid, row, true)) return true;
  reread();
  return false;
}

void xMarkedListClose(xDataSet& ds, const QString& section, const QString& layoutKey, xSearchGrid* grid,
                      std::initializer_list<xDataSet*> sets) {
  if (!ds.active()) return;
  xWriteString(section, QStringLiteral("SORT"), QString::number(ds.order()));
  xSaveGridLayout(layoutKey, grid);
  grid->model().setTable(nullptr);
  for (xDataSet* s : sets) {
    try {
      s->close();
    } catch (const std::exception& error) {
      xEngineErrorMessage(error);
    }
  }
}
