#pragma once
// What an order window tells the daily order board after it saved an
// order: the board implements this and registers itself as the screen
// instance "FormDQDay" (shell/xHandOff.h), where the window finds it.
#include <cstdint>

class IxOrderBoard {
 public:
  virtual ~IxOrderBoard() = default;
  // An order was saved into the board's day table: after a new order the
  // board goes to its last row and refreshes; either way it remembers
  // `dayRecordCount` (the saving window's count) so that its next tick
  // does not jump again.
  virtual void OrderSaved(bool newOrder, uint32_t dayRecordCount) = 0;
};
