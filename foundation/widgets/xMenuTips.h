#pragma once
// The tips of a drop-down menu's items (a disabled item says why) stand
// beside the menu, at the height of their item, instead of under the mouse
// where they would cover the items below it: on the right of the menu, or
// on its left where the screen ends first.
class QMenu;
class QPoint;
class QRect;
class QSize;

void xMenuTipsBeside(QMenu* menu);

// Where a tip of `tipSize` stands for an item at `item` (screen
// coordinates) of a menu whose frame is `menu`, on a screen of `screen`.
QPoint xMenuTipPlace(const QRect& menu, const QRect& item, const QSize& tipSize, const QRect& screen);
