#pragma once
// The grid columns of the corporate dialogs: the quick search and the
// duplicate list share one column list, the full list has its own; both
// take their titles from one table.
#include <QList>
#include <QString>

#include "tables/xTableModel.h"

// The 27 columns of the quick search and the duplicate list.
QList<xGridColumn> xCorpSeekColumns();
// The 24 columns of the full list.
QList<xGridColumn> xCorpAllColumns();
// The title of a field in these grids (`fullList`: the full list's words
// for KVM22 and KVM32).
QString xCorpColumnTitle(const QString& field, bool fullList = false);
