#pragma once
// TKVPrt3A: the shipment list of one company's serial numbers from the
// landscape template kvprt#A0.txt of the data root's sys folder (12 lines):
//   lines 1-6   page heading (".DATE", ".TITLE", ".PG")
//   line 7      separator before every row but the first after a heading
//   line 8      one row (".SEQ", ".MODEL01".."MODEL08")
//   lines 9-10  page foot, at the end of every page and of the data
//   lines 11-12 not used
// xModelPrintRequest runs it on the company screen's data set with the
// range of TFormKVScope44 and gives the company's rows and record back.
#include <QString>
#include <QStringList>
#include <functional>

#include "platform/xbase/Record.h"
#include "print/xPrintForm.h"

class xDataSet;
class TxDBReport;

QString xModelPrintTitle(const QString& companyName, int kind, const QString& first, const QString& second);
// The print rows: the company's rows and the ship-date range.
std::function<bool(const xbase::RecordView&)> xModelPrintPredicate(const QString& companyNo, int kind,
                                                                   const QString& first, const QString& second);

class TKVPrt3A {
 public:
  xDataSet* ModelTable = nullptr;  // not owned
  bool RangeOpen = true;
  bool PrintModelList(const QString& title);
  TFillList DetailFill(int seq) const;
  QStringList Lines;

 private:
  QString m_title;
  int m_page = 1;
  int m_seq = 0;
  bool m_headed = false;
};

bool PrintModelList(TKVPrt3A& print, const QString& title);

// The request: the print rows for the run, then `restore` (the company's
// rows and record), also after an error. False when nothing printed.
bool xModelPrintRequest(xDataSet& models, const QString& companyNo, const QString& companyName, int kind,
                        const QString& first, const QString& second, const std::function<void()>& restore);
