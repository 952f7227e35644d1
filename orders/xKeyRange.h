#pragma once
// A key range on the selected tag of a dataset: the table walks (goTop,
// skip, the grid model's fetch, a report) only the records whose field
// `field` holds `value`, on a tag whose key begins with that field. A
// customer's history on tag DQH02 (DQH02+DQH01+DQH08) is read from its
// first key to its last, so its cost follows the customer's rows, not the
// table's size.
#include <QString>

#include "tables/uLibKV.h"

// Installs the range on the dataset's selected tag (which must begin with
// `field`); false when no tag is selected or the value cannot be stored.
// Selecting another order (xDataSet::setOrder) ends the range.
bool xSetKeyRange(xDataSet& ds, const QString& field, const QString& value);
// The selected tag's plain order again.
void xClearKeyRange(xDataSet& ds);
