#include "tables/xNavigator.h"

void xNavigate(xbase::Table& t, xNavStep step) {
  switch (step) {
    case xNavStep::First:
      t.goTop();
      break;
    case xNavStep::Prior:
      t.skip(-1);
      if (t.bof()) t.goTop();
      break;
    case xNavStep::Next:
      t.skip(1);
      if (t.eof()) t.goBottom();
      break;
    case xNavStep::Last:
      t.goBottom();
      break;
  }
}

uint32_t xOrderPosition(xbase::Table& t) {
  if (t.eof()) return 0;
  const uint32_t recno = t.recNo();
  uint32_t position = 1;
  for (t.skip(-1); !t.bof(); t.skip(-1)) ++position;
  t.goTo(recno);
  return position;
}
