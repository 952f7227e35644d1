#pragma once
// Repairs the table engine makes by itself (a record count that did not
// match the records, a record cut short and kept in a side file, an index
// update cut short by a crash and rolled back, an index rebuilt) are shown
// as a message naming the table and written to the change log.
//
//   xInstallTableRepairReports();   // once, at program start
#include <QString>
#include <QStringList>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/xbase/Table.h"

// Hooks the engine's repair reports: each is shown and logged once the
// event loop runs again (the engine reports while it holds the table's
// locks, which a message box must not keep).
void xInstallTableRepairReports();

// The message of a report: the table's file name, what was done and, when
// bytes were cut, the side file that keeps them ("\r" breaks lines).
QString xTableRepairText(const xbase::Repair& repair);

// Shows the message and writes the change-log row (category: the table's
// name, cut to the field; action "복구"; key: the table's name; value: the
// kind of repair). A change log that cannot be written is left out: the
// message has been shown.
void xReportTableRepair(const xbase::Repair& repair);

// Writes the change-log row of a report only (no message).
void xLogTableRepair(const xbase::Repair& repair);

// While one lives, the engine's repair reports are collected instead of
// shown one box each (a long run over many tables lists them once at its
// end); at its end the hook of xInstallTableRepairReports, when it was
// installed, is put back. The owner writes the rows (logAll).
class xRepairCollector {
 public:
  xRepairCollector();
  ~xRepairCollector();
  xRepairCollector(const xRepairCollector&) = delete;
  xRepairCollector& operator=(const xRepairCollector&) = delete;
  // The texts of the reports so far, one each (xTableRepairText).
  QStringList texts() const;
  // Writes a change-log row for each report so far.
  void logAll() const;

 private:
  struct Shared;
  std::shared_ptr<Shared> m_shared;
};
