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
