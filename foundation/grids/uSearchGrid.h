#pragma once
// The grid the customer searches share: a read-only, whole-row list of the
// customer master whose columns can be painted one colour each.
#include <QColor>
#include <QHash>
#include <QTableView>

#include "tables/xTableModel.h"

class xSearchGrid : public QTableView {
  Q_OBJECT
 public:
  explicit xSearchGrid(QWidget* parent = nullptr);
  xTableModel& model() { return m_model; }
  // Background of a column by its field (white when not set).
  void setColumnColor(const QString& field, const QColor& color);
  QColor columnColor(int column) const;
  void clearColumnColors() {
    m_colors.clear();
    viewport()->update();
  }

 signals:
  // Enter or a double click on a row.
  void chosen();

 protected:
  void keyPressEvent(QKeyEvent* e) override;

 private:
  xTableModel m_model;
  QHash<QString, QColor> m_colors;
};

class QKeyEvent;
class QMenu;
class xDataSet;

// Up or Down typed in a search edit: one customer back or forward and the
// grid takes the focus. False for other keys.
bool xSearchGridStep(QKeyEvent* key, xDataSet& guests, xSearchGrid* grid);

// The grid's pop-up: "&1. 폰트지정" and "&2. 셀순서 초기화" of the layout key.
QMenu* xSearchGridPopup(QWidget* owner, xSearchGrid* grid, const QString& layoutKey);

// A grid column of a customer field with a title; `amount` shows the
// number grouped "##,###,##0".
xGridColumn xGuestColumn(const char* field, const QString& title, bool amount = false);

// The computed "선택" column of a list with record marks: "선택" in the rows
// whose `markField` holds the screen's current mark `*mark` (read when the
// row is drawn, so a new mark unmarks every row at once).
xGridColumn xMarkColumn(const char* markField, const QString* mark);
