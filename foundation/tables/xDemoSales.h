#pragma once
// `orderdesk --demo`: a month of sales history for the demo customers and a
// few receivables, so that the customer lists (best, dormant, receivables,
// all sales) show something on a new demo data root.
#include <QString>

// Adds the month when the sales history is empty and the customer master
// holds customers; the customers' registration dates move 60 days back and
// their counters (DQM02, DQM03, DQM15) follow the added lines. Returns the
// number of history rows written (0 when nothing was added).
int xFillDemoSales(const QString& dataRoot);
