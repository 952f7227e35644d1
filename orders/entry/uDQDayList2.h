#pragma once
// The 172-cell menu board: name and quantity per cell over six panels.
#include "entry/uMenuBoard.h"

class TFormDQDayList2 : public TMenuBoardView {
  Q_OBJECT
 public:
  static constexpr int kCells = 172;
  explicit TFormDQDayList2(QWidget* parent = nullptr);
};
