#pragma once
// The waybill printer: one courier form per waybill, through the print
// engine (printer or PDF, preview, text file). Template layouts fill the
// form's template with the token table; coded layouts are drawn step by
// step (WaybillSteps.h).
//
//   TRWPrt04 p;
//   p.RecordProc = FillSongRecord;  p.SourceTable = &day;  p.SongTable = &song;
//   p.RangeAll = false;  p.FilterOn = false;
//   p.Print("택배운송장");
#include <QDate>
#include <QString>
#include <QStringList>
#include <functional>

#include "WaybillLayouts.h"
#include "WaybillSettings.h"
#include "orderlib/uLibDQPrt.h"
#include "print/xPrintForm.h"

class TxDBReport2;
class TxPrtOn;
class xDataSet;

using TSongRecordProc = std::function<aSongRecord(xDataSet& table)>;

// The settings the printer reads at every job.
struct TWaybillPrintSettings {
  bool Corp = false, Bigo = false, Addr = false, NoSu = false, God1 = false, Goda = false, Date = false, Cost = false,
       Pays = false, Code = false, CBig = false, Bold = false, JCodeOK = false;
  QString Mark, Big1, Big2, Form, FrComp, FrAddr1, FrAddr2, FrPost, FrTel1, FrTel2, JCode, JName, JGisa, JTele;
  static TWaybillPrintSettings From(const WaybillSettings& s);
};

// The token table of one waybill: (token, value) in the order the template
// filler replaces them, 137 entries. `code` is the layout's code, which
// decides the telephone tokens.
TFillList WaybillTokens(const aSongRecord& r, const TWaybillPrintSettings& s, const QString& code, const QDate& today);

// A fee through a ",999" mask that keeps every digit of a wider value
// (the missing leading groups are added and the text grows).
QString xWaybillFeeMask(const QString& fee, const QString& mask);

class TRWPrt04 {
 public:
  TRWPrt04();
  ~TRWPrt04();
  TRWPrt04(const TRWPrt04&) = delete;
  TRWPrt04& operator=(const TRWPrt04&) = delete;

  // ---- set by the caller
  TSongRecordProc RecordProc;
  xDataSet* SourceTable = nullptr;  // not owned
  xDataSet* SongTable = nullptr;    // not owned; KVSONG.DBF
  bool RangeAll = false;
  bool FilterOn = false;
  QString PrintMode;  // "P1", "P2", "P3" (read only with FilterOn)

  // Runs the job: settings, layout, template, page set-up and the walk.
  void Print(const QString& title);

  // ---- the steps, callable on their own
  void LoadSettings();
  // Fills the record from the source's current row and the stored row;
  // true when the row is to be printed.
  bool LoadRecord();
  // Prints the form of the loaded record through `prt`.
  void FillPage(TxPrtOn& prt);

  QString Title;
  TWaybillPrintSettings Settings;
  TWaybillLayout Layout;
  QString FormName;      // the page set-up's key: code + ".TXT" / "H.TXT"
  QStringList Template;  // 56 lines (index 0 unused)
  aSongRecord Record;
  // The day the date tokens print (today unless a test sets it).
  QDate Today;

 private:
  void printTemplate(TxPrtOn& prt, bool raiseDjLines);
};
