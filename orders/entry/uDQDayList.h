#pragma once
// The 107-cell menu board: code, name and quantity per cell over four panels.
#include "entry/uMenuBoard.h"

class TFormDQDayList : public TMenuBoardView {
  Q_OBJECT
 public:
  static constexpr int kCells = 107;
  explicit TFormDQDayList(QWidget* parent = nullptr);
};
