#pragma once
// The report runners: every printed report walks a table through one of
// them.
//   TxDBReport   list reports: header, one detail block per record, page
//                footers, closing totals; copies, ranges, a sub-table loop.
//   TxDBReport2  one form per record: statements, cards, waybills.
// A report creates a runner, sets its fields and callbacks, calls Execute
// and frees it. Callbacks print through PrtOn (PrintLine at GetLine() + 1,
// ExcelRow with the same fill list). The page set-up result comes from the
// dialog or from the seam of xPageSetupSeam.h.
#include <QString>
#include <functional>
#include <memory>

#include "platform/xbase/Table.h"
#include "print/uPrtStat.h"
#include "print/xPrtOn.h"

using TxReportProc = std::function<void()>;
using TxReportFunc = std::function<bool()>;

// The Excel export of a finished Excel-mode job (source kind "SDF", export
// name = print-form name, source file = the spool). The Excel screen installs
// it; without one, the job ends with a message naming the spool file.
using TxExcelExportHandler =
    std::function<void(const QString& sourceKind, const QString& exportName, const QString& sourceFile)>;
void xSetExcelExportHandler(TxExcelExportHandler handler);

// The message of a finished text-mode job.
QString xTextFileDoneMessage(const QString& path);

class TxDBReport : public TxPageSetUp {
 public:
  TxDBReport();
  ~TxDBReport();
  TxDBReport(const TxDBReport&) = delete;
  TxDBReport& operator=(const TxDBReport&) = delete;

  QString Title;
  QString FormName;
  int FooterLines = 0;
  xbase::Table* Table = nullptr;     // not owned; walked in its current order
  xbase::Table* SubTable = nullptr;  // not owned
  bool OwnOutput = false;
  std::unique_ptr<TxPrtOn> PrtOn;
  QString SpoolFile;
  TFormPrtStat* StatusForm = nullptr;
  TxReportProc OnPageHeader;
  TxReportProc OnDetail;
  TxReportProc OnPageFooter;
  TxReportProc OnStart;
  TxReportFunc OnLastPageBreak;
  TxReportFunc OnNextTable;
  TxReportProc OnSubDetail;
  TxReportProc OnSubFooter;

  // Runs the whole job; returns when the user leaves the page set-up.
  void Execute();

 private:
  void run(uint32_t startRecord);
  void subLoop();
  void pageStatus();
};

class TxDBReport2 : public TxPageSetUp {
 public:
  TxDBReport2();
  ~TxDBReport2();
  TxDBReport2(const TxDBReport2&) = delete;
  TxDBReport2& operator=(const TxDBReport2&) = delete;

  QString Title;
  QString FormName;
  xbase::Table* Table = nullptr;  // not owned
  bool OwnOutput = false;
  std::unique_ptr<TxPrtOn> PrtOn;
  bool AutoPrint = false;
  bool NoPaging = false;
  QString SpoolFile;
  TFormPrtStat* StatusForm = nullptr;
  TxReportProc OnRecord;
  TxReportProc OnBeforeRecord;
  TxReportFunc OnFilter;

  void Execute();

 private:
  void run(bool allFromHere, uint32_t record);
};
