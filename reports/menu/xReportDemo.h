#pragma once
// `orderdesk --demo` for the report menu: two years of sales history behind
// the demo month, member classes and registration dates spread over the
// customers, parcel-number postcodes the postcode table knows, and the
// day tables of the last month with several delivery persons and one
// cancelled order, so that every report prints something.
#include <QString>

// Adds what is missing only (history older than the demo month, day tables
// that do not exist yet); never replaces a row. Returns the rows written.
int xFillReportDemo(const QString& dataRoot);
