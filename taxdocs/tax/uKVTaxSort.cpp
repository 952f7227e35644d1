/*
 * Sets up the sort dialog by passing the table and five order captions to TxTagSortDialog, which
 * does the work; only the name, title and width are set here.
 */
#include "tax/uKVTaxSort.h"

TFormKVTaxSort::TFormKVTaxSort(xDataSet& head, QWidget* parent)
    : TxTagSortDialog(head,
                      {QStringLiteral("1.문서번호순"), QStringLiteral("2.발행일자순"), QStringLiteral("3.업체번호순"),
                       QStringLiteral("4.사업자번호"), QStringLiteral("5.업체상호순")},
                      QStringLiteral("KVTaxSort"), 220, 330, parent) {
  setObjectName(QStringLiteral("FormKVTaxSort"));
  setWindowTitle(QStringLiteral(" 정렬순서"));
  setMinimumWidth(240);  // wide enough for its caption
}

#include "moc_uKVTaxSort.cpp"
