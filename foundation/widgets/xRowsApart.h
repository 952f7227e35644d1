#pragma once
// Rows at least as tall as the view's font's line spacing with a pixel of
// air above and below, so the glyphs of two rows never touch: a list's
// items, a grid's rows. The rule holds at whatever font the view gets
// later (the grid font the clerk picks, a saved layout's font).
#include <QStringList>

class QListView;
class QTableView;
class QWidget;

// The list's items at least a line of their font apart.
void xRowsApart(QListView* list);
// The grid's rows `height` tall (0: as the style has them), and never less
// than a line of its font apart, also after its font changes.
void xRowsApart(QTableView* grid, int height = 0);

// The grids and lists of `window` whose rows stand closer than a line of
// their font with a pixel above and below, one line each naming the view,
// the row height and the least it needs (empty: none).
QStringList xRowsApartFaults(QWidget* window);
