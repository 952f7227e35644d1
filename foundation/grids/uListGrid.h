#pragma once
// TListGrid: the data grid of the customer lists and dialogs. A read-only
// QTableView over an xTableModel of one data set, rows selected whole, with
//  - calculated columns (xGridColumn::calc);
//  - the column of the current sort tag in yellow and the others in white,
//    plus one fixed highlight column per list (CurrentSort);
//  - the pop-up items "&1. 폰트지정 ..." and "&2. 셀순서 초기화 ...";
//  - its layout saved and restored under the list's key (the window's
//    position goes under the same key through xReadPosition/xWritePosition);
//  - the position text: the filter's count while a filter is in force,
//    else the position in the current order " / " the count.
//
// The grid follows the data set's current record both ways, so a list over
// another screen's data set moves that screen too.
#include <QList>
#include <QPair>
#include <functional>
#include <QString>
#include <QTableView>

#include "tables/xTableModel.h"

class QMenu;
class TColumnColorDelegate;
class xDataSet;

// Colours as Windows colour values (0x00BBGGRR), as the lists store them.
inline constexpr unsigned int kGridYellow = 0x0000FFFF;
inline constexpr unsigned int kGridWhite = 0x00FFFFFF;
inline constexpr unsigned int kGridTint = 16444890;  // the pale highlight column

class TListGrid : public QTableView {
  Q_OBJECT
 public:
  TListGrid(const QString& layoutKey, QWidget* parent = nullptr);

  const QString& layoutKey() const { return m_key; }
  // Shows the data set (not owned) with the columns; nullptr shows nothing.
  void setDataSet(xDataSet* ds, const QList<xGridColumn>& columns);
  xDataSet* dataSet() const { return m_ds; }
  xTableModel* tableModel() const { return m_model; }

  // The one fixed highlight column (by field name, or by column index when
  // the field is empty) and its colour.
  void setHighlightColumn(const QString& field, unsigned int winColor = kGridTint);
  void setHighlightIndex(int column, unsigned int winColor = kGridTint);
  // Whether the current sort column is painted (some grids only tint).
  void setSortColouring(bool on) { m_sortColours = on; }
  // The highlight column keeps its colour even when it is the sort column.
  void setHighlightWins(bool on) { m_highlightWins = on; }

  // The pop-up menu with the list's own items first (captions as they
  // stand, "&1. ..."), a separator, then "폰트지정" and "셀순서 초기화"
  // numbered after them.
  void setMenuItems(const QList<QPair<QString, std::function<void()>>>& items);

  // Paints every column: yellow where its field is the name of the data
  // set's current tag, white otherwise; the highlight column keeps its
  // colour unless it is the sort column.
  void CurrentSort();
  // The colour a column is painted with now (Windows colour value).
  unsigned int columnColour(int column) const;

  // "n / count" in the current order, or the count alone while a filter is
  // in force. `filterCount`: the caller's rule for "a filter is in force"
  // (default: the table has a restriction).
  QString positionText() const;

  // Re-reads the table and selects the current record's row.
  void refresh();
  // Selects the row of the table's current record.
  void syncToTable();

  // The layout under the key (xLoadGridLayout, then CurrentSort) and back.
  void loadLayout();
  void saveLayout();

  QMenu* PopupMenu = nullptr;

 signals:
  // The current record changed (by the grid or by refresh/syncToTable).
  void recordChanged();

 private:
  QString m_key;
  xDataSet* m_ds = nullptr;
  xTableModel* m_model = nullptr;
  TColumnColorDelegate* m_colours = nullptr;
  QString m_highlightField;
  int m_highlightIndex = -1;
  unsigned int m_highlightColour = kGridTint;
  bool m_sortColours = true;
  bool m_highlightWins = false;
};
