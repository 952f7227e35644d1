#pragma once
// Each time the view is shown (and when its size changes while shown), its
// current row is scrolled into view: a log window opens on the row it
// selected (the newest call), not on its first rows. Set it once per view.
class QAbstractItemView;

void xKeepCurrentRowInView(QAbstractItemView* view);
