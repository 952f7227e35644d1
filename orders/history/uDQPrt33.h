#pragma once
// The printed sales history (TDQPrt33) from the template "dqprt#33.txt" of
// the data root's sys folder: header lines 0-6, detail line 7, and at the
// end of the last page template line 8 repeated down to LastLine - 8, then
// lines 9 and 10; lines 11 and 12 close every page.
#include <QString>
#include <QStringList>

#include "platform/xbase/Table.h"

class TxDBReport;

class TDQPrt33 {
 public:
  xbase::Table* Table = nullptr;  // the history rows, as the caller filtered them
  bool RangeFree = false;
  int BottomMargin = 0;  // of the report runner (LastLine = lines per page - margin)
  // False (nothing printed) when the template is missing.
  bool Execute(const QString& title);

 private:
  void header();
  void detail();
  void footer();
  TxDBReport* m_runner = nullptr;
  QStringList m_form;
  QString m_title;
  int m_page = 1;
  int m_row = 0;
  qint64 m_total = 0;
};
