#pragma once
// The days left of a re-order slot, as ReadGuestAuto counts them, for
// callers that read DQA.DBF's bytes themselves.
#include <QDateTime>
#include <QString>

// Days from `now` to the due date's midnight ("YYYY.MM.DD"), to the nearest
// whole day with halves to the even neighbour.
int xAutoDaysLeft(const QString& dueDate, const QDateTime& now);
