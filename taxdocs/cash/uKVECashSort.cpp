/*
 * Hands the shared tag-sort dialog the table, two order captions and a settings name; the sorting
 * is left to it.
 */
#include "cash/uKVECashSort.h"

TFormKVECashSort::TFormKVECashSort(xDataSet& table, QWidget* parent)
    : TxTagSortDialog(table, {QStringLiteral("1.문서번호순"), QStringLiteral("2.발행일자순")},
                      QStringLiteral("KVECashSort"), 220, 330, parent) {
  setObjectName(QStringLiteral("FormKVECashSort"));
  setWindowTitle(QStringLiteral(" 정렬순서"));
}

#include "moc_uKVECashSort.cpp"
