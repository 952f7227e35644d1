#pragma once
// TFormDQGuestSort (" 정렬순서"): chooses the order of a customer table
// among the thirteen sort tags of DQM.DBF. Every screen that shows
// customers shares it: the caller sets the table (an open customer data
// set), shows the dialog modally and refreshes its own display afterwards.
// The keys "1" to "9" and "A" to "E" choose and close; ":" to "@", Return
// and Esc only close.
#include <QStringList>

#include "grids/xTagSortDialog.h"

// The thirteen items, "1.관리번호순" ... "d.주문잔여순" (item n is tag n + 1).
const QStringList& xGuestSortItems();
// The sort name of a tag ("관리번호순" for 1, ...); empty for tags 14 and 15.
QString xGuestSortName(int tag);

class TFormDQGuestSort : public TxTagSortDialog {
  Q_OBJECT
 public:
  explicit TFormDQGuestSort(QWidget* parent = nullptr);
};
