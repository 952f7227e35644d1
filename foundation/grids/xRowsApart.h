#pragma once
// Rows at least as tall as the view's font's line spacing with a pixel of
// air above and below, so the glyphs of two rows never touch: a list's
// items, a grid's default row height.
class QListView;
class QTableView;

void xRowsApart(QListView* list);
void xRowsApart(QTableView* grid);
