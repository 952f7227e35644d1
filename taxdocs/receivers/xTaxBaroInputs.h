#pragma once
// What the tax-document list hands the e-tax window before it shows it.
// The window is the main window's long-lived instance
// xScreenInstance("FormKVTaxBaro"); the list never names its class, it
// casts the instance to this interface and keeps its "전자세금계산서"
// button disabled while there is no such instance.
#include <QString>
#include <functional>
#include <optional>

#include "platform/xbase/Expression.h"
#include "orderlib/uLibDQPrt.h"

struct TTaxBaroInputs {
  TSGSet Settings;  // a copy
  // The list's mark and the number of rows marked with it.
  QString Mark;
  int MarkCount = 0;
  // The list's range and the number of rows it matched (0: no range).
  std::optional<xbase::Condition> Range;
  int RangeCount = 0;
  // Run when the window closes, so that the list shows what it wrote.
  std::function<void()> RefreshList;
};

class IxTaxBaroInputs {
 public:
  virtual ~IxTaxBaroInputs() = default;
  // Takes the list's inputs and clears the sign-up flag (the window opens
  // for sending, not on the membership page); the list then shows it
  // without waiting.
  virtual void setBaroInputs(const TTaxBaroInputs& inputs) = 0;
};
