#pragma once
// The base of the report menu's print classes, on the print frame: one row
// per class (template, lines, print-form name, lines kept free, the title
// placeholder and the width it is centred in, presets) and the steps every
// report shares:
//   - the table the runner walks is the window's filtered table;
//   - the page header fills template lines 1-6 with the title placeholder
//     (".TITLE" or ".HEAD", centred in the width of its line less the
//     row's margin), ".DATE" and ".PG" at page lines 1-6, then raises the
//     page number and sets the first-record flag;
//   - the separator rule: the separator line before every detail line but
//     the first one after a page header;
//   - text and number fields of the current record, 64-bit totals through
//     masks that keep every digit.
#include <QString>
#include <functional>

#include "platform/xbase/Record.h"

#include "reports/uDQPrtFrame.h"

class xDataSet;

struct TDQRepPrtRow {
  QString File;
  int Lines = 0;
  QString FormName;
  int FooterLines = 0;
  QString TitleToken = QStringLiteral(".TITLE");
  int TitleLine = 4;    // the line whose length centres the title
  int TitleMargin = 0;  // bytes taken off that length
  bool Landscape = false;
  int FontSize = 0;
  bool NextPass = false;  // the runner's next-pass step (NextTable)
};

// Visits every record of the table that its restriction lets through
// (deleted ones hidden), in file order, in large reads: the per-key sums
// of reports 4 and 9 come from one such pass instead of a walk in index
// order. `visit` gets the record's raw view.
void xScanVisible(xDataSet& ds, const std::function<void(const xbase::RecordView&)>& visit);
// The whole part of a number field of a raw record (blank: 0).
qint64 xRawNumber(const xbase::RecordView& r, int field);

class TDQRepPrint : public TDQPrtFrame {
 public:
  // The report's table, filtered and in its order (not owned).
  xDataSet* Table = nullptr;

 protected:
  explicit TDQRepPrint(const TDQRepPrtRow& row);
  xDataSet* ReportTable() const override { return Table; }
  void PrintHeader() override;

  // The separator line `sep` unless this is the first detail of the page,
  // then line `k` filled; the first-record flag is cleared.
  void PrintSeparated(int sep, int k, const TFillList& fill);
  // A text field of the walked table's record, right-trimmed.
  QString Text(const char* field) const;
  // The whole part of a number field of the walked table's record.
  qint64 Num(const char* field) const;

  bool First = true;
};
