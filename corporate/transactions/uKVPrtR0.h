#pragma once
// TKVPrtR0: the transaction ledger of one company printed from one of the
// five templates KVPRT#R0..KVPRT#R4 (KVLST.INI [KVLST] FORM) of the data
// root's sys folder, 12 lines each:
//   lines 1-6   page heading (".DATE", ".TITLE", ".PG")
//   line 7      separator before every row but the first after a heading
//   line 8      one ledger row (17 placeholders)
//   lines 9-10  grand total, once at the end
//   lines 11-12 page foot, at the end of every page and after the total
// The totals ".SUM04"-".SUM06", ".SUM10"-".SUM12" add the rows printed so
// far; ".SUM07" is the balance of the last row printed; ".LINE" is GLINE at
// the end of the data when GLineOK is "Y".
//
// The print request of the ledger screen (title, filter, range dialog) is
// xLedgerPrintRequest: the ledger data set takes the print filter for the
// run and gets the company's rows and its record back afterwards.
#include <QString>
#include <QStringList>

#include "platform/xbase/Expression.h"
#include "print/xPrintForm.h"

class xDataSet;
class TxDBReport;

// What TFormKVScope01 chose.
struct TLedgerScope {
  int kind = 0;      // 0 cancelled, 1 day, 2 month, 3 period, 4 all
  QString first;     // day "YYYY.MM.DD", month "YYYY.MM" or period start
  QString second{};  // period end
  QString content{};
  QString remark{};
};

// "거래내역서 ( " + name + the range part.
QString xLedgerPrintTitle(const QString& companyName, const TLedgerScope& s);
// The rows of the print: the company's ledger, the date range, the content
// (exact, padded to 52 bytes) and the remark (contained). False when a text
// cannot be held in CP949.
bool xLedgerPrintCondition(const QString& ownerKey, const TLedgerScope& s, xbase::Condition& out);

// KVLST.INI [KVLST] of the PC's LOG folder.
struct TLedgerPrintSettings {
  int form = 0;
  QString gline = QStringLiteral("_");
  bool glineOK = false;
  static QString iniPath();
  static TLedgerPrintSettings Load();
  bool Save() const;
  // "KVPRT#R0".."KVPRT#R4" (a number outside names no shipped template).
  QString templateName() const;
};

class TKVPrtR0 {
 public:
  xDataSet* LedgerTable = nullptr;  // not owned; walked in its order and filter
  bool RangeOpen = true;            // the page set-up offers the range choice

  // Loads the settings and the template and runs the report. False when
  // nothing could print (no table, the template missing: the loader's
  // message was shown).
  bool PrintCorpLedger(const QString& title);

  // The 17 (placeholder, value, title) triples of the current row.
  TFillList DetailFill(int seq) const;

  QStringList Lines;
  TLedgerPrintSettings Settings;

 private:
  void heading(TxDBReport& r);
  void detail(TxDBReport& r);
  void footer(TxDBReport& r, bool atEnd);

  QString m_title;
  int m_page = 1;
  int m_seq = 0;
  bool m_headed = false;
  qint64 m_sum04 = 0, m_sum05 = 0, m_sum06 = 0, m_sum10 = 0, m_sum11 = 0, m_sum12 = 0;
  QString m_last07;
};

// Free form of the entry point.
bool PrintCorpLedger(TKVPrtR0& print, const QString& title);

// The print request on the screen's ledger data set (scoped to the company):
// the print filter for the run, then the company's rows and the record
// back, also after an error. False when nothing was printed.
bool xLedgerPrintRequest(xDataSet& ledger, const QString& ownerKey, const QString& companyName,
                         const TLedgerScope& scope);
