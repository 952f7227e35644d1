#pragma once
// TFormCorpSort (" 정렬순서"): chooses one of the nine display orders of a
// caller's KVC.DBF component. The order changes at once on every click;
// the keys "1" to "9" choose and close; Return and Esc close.
#include <QStringList>

#include "grids/xTagSortDialog.h"

// "1.업체명순" .. "9.기타사항순".
const QStringList& xCorpSortItems();
// The display name of tag n ("업체명순"); empty outside 1-9.
QString xCorpSortName(int tag);

class TFormCorpSort : public TxTagSortDialog {
  Q_OBJECT
 public:
  explicit TFormCorpSort(QWidget* parent = nullptr);
};
