#pragma once
// What the list prints of order taking share (TDQPrt11, 13, 14, 33, 62):
// the template loaded from the data root's sys folder, a list-report runner
// set up over the table, and the fill of the page header's ".TITLE"
// (centred), ".DATE" (today) and ".PG" (right-aligned in 3).
#include <QString>
#include <QStringList>
#include <functional>

#include "platform/xbase/Table.h"
#include "print/xDBReport.h"
#include "print/xPrintForm.h"

struct TxListPrintSpec {
  QString File;      // "DQPRT#14.txt"
  int LastSlot = 0;  // the template is loaded into slots 0..LastSlot
  QString FormName;  // "DQPRT#14"
  int FooterLines = 0;
  int FontSize = 0;
  int LPI = 0;
  int BottomMargin = 0;
};

// Loads the template into `form` (a missing one gives the loader's message:
// false, nothing printed), sets up the runner over `table` with the title
// and range flag, lets `hooks` set its callbacks and runs it.
bool xRunListPrint(const TxListPrintSpec& spec, xbase::Table* table, bool rangeFree, const QString& title,
                   QStringList& form, const std::function<void(TxDBReport&)>& hooks);

// ".TITLE" centred in `width`, ".DATE" today, ".PG" the page number.
TFillList xPageHeaderFill(const QString& titleToken, const QString& title, int width, int page);
