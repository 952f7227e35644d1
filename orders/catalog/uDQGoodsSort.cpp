/*
 * Passes the base dialog three captions whose order must match the tag positions of the product
 * data set.
 */
#include "catalog/uDQGoodsSort.h"

TFormDQGoodsSort::TFormDQGoodsSort(xDataSet& products, QWidget* parent)
    : TxTagSortDialog(products,
                      {QStringLiteral("1.제품약명순"), QStringLiteral("2.제품명순"), QStringLiteral("3.표시순서순")},
                      QStringLiteral("DQGoodsSort"), 350, 420, parent) {
  setObjectName(QStringLiteral("FormDQGoodsSort"));
}

#include "moc_uDQGoodsSort.cpp"
