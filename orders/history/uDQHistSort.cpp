/*
 * Hands five captions to TxTagSortDialog, which does the choosing; their order must match the
 * table's tag positions 1 to 5.
 */
#include "history/uDQHistSort.h"

TFormDQHistSort::TFormDQHistSort(xDataSet& history, QWidget* parent)
    : TxTagSortDialog(history,
                      {QStringLiteral("1.판매일자순"), QStringLiteral("2.고객번호순"), QStringLiteral("3.제품약명순"),
                       QStringLiteral("4.제품명순"), QStringLiteral("5.배달자명순")},
                      QStringLiteral("DQHistSort"), 290, 360, parent) {
  setObjectName(QStringLiteral("FormDQHistSort"));
}

#include "moc_uDQHistSort.cpp"
