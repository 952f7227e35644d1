#pragma once
// The frame every print class of the order board's lists, the customer
// cards, the statements and the report menu stands on.
//
// A class states its row (template file and line count, print-form name,
// lines kept free at the page foot, title line, presets, which runner) in a
// TDQPrtSpec and overrides the steps it has; the frame does the rest:
//   - Execute: the template from the data root's sys folder (template line
//     k is slot k - 1 of the loader; a missing file gives the loader's
//     message and prints nothing), the runner set up from the row and the
//     caller's flags, run and freed;
//   - the start of every copy: page number 1, sequence 0, then StartCopy;
//   - the page header (default): header lines 1..HeaderLines at page lines
//     1..HeaderLines with the title (".TITLE" or the row's placeholder,
//     centred in the title line's width less TitleTrim, 4 by default),
//     ".DATE" (today) and ".PG" (right-aligned in 3), then the page number
//     goes up;
//   - helpers for the steps: a template line filled and printed on the line
//     after the current one, the Excel row, the numbers ("%4d", "( %4d )",
//     masks that never drop a digit), the fields of the current record as
//     read, the customer of an order;
//   - the text printers: LPT1 through the port map, opened in the page
//     header and closed with the cut in the page footer.
// The plain rules the classes share (order-content lines, the totals per
// delivery person, the text-printer bytes) are free functions and small
// classes here, so tests call them without a runner.
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QVector>
#include <array>
#include <memory>

#include "print/xPrintForm.h"

class TxDBReport;
class TxDBReport2;
class TxPrtOn;
class xDataSet;
class xPortSink;
namespace xbase {
class Table;
}

// ---- numbers -----------------------------------------------------------------------

// "%4d"-style: the integer right-aligned with blanks in `width` (wider values whole).
QString xDQInt(qint64 value, int width);
// "( %4d )".
QString xDQCount(qint64 value);
// The value through a mask; a mask too short for it keeps every digit: a
// ",999" mask gets the missing groups (xFormatIntMaskWide), a mask of nines
// alone ("999") gives the whole number.
QString xDQMask(qint64 value, const QString& mask);

// ---- fields of a record ----------------------------------------------------------

// A field of the current record as the table gives it: a text field with
// its trailing blanks (padded to its width), a number as its plain digits
// ("12000", "-5", "0"). "" for a field the table does not have.
QString xDQAsRead(const xDataSet& ds, const char* field);
// The whole part of a number field (0 for blank or missing).
qint64 xDQNum(const xDataSet& ds, const char* field);
// A text field, trimmed.
QString xDQTrim(const xDataSet& ds, const char* field);

// The customer of an order, found by tag KVM05 with the order's DQD01
// (exact number); every value blank when there is none or it is deleted.
struct TDQGuestRow {
  bool Found = false;
  QString KVM01, KVM12, KVM34, DQM07, DQM10;  // as read
  qint64 DQM02 = 0, DQM03 = 0, DQM18 = 0;
};
// `guests` must have tag KVM05 selected; its record pointer moves.
TDQGuestRow xDQGuestOf(xDataSet& guests, const QString& customerNo);

// Where a caller's table stood: its selected tag and record.
struct TDQTableSpot {
  int Order = 0;
  uint32_t RecNo = 0;
};
// Remembers the spot of the customer table and selects tag KVM05 (nothing
// for a closed or missing table).
TDQTableSpot xDQSelectGuestKey(xDataSet* guests);
// Puts a table back on its remembered tag and record.
void xDQRestoreSpot(xDataSet* table, const TDQTableSpot& spot);

// ---- order-content lines -------------------------------------------------------------

// The pieces of an order: for each product slot 1..9, A..E whose name is
// not blank, the trimmed name + "(" + the quantity + ")".
QStringList xDQOrderPieces(const xDataSet& day);
// First fit into four lines of at most 45 bytes: a piece goes to the first
// line that still has room for it (after a "," when the line is not
// blank); a piece that fits nowhere is left out.
std::array<QString, 4> xDQOrderLines(const QStringList& pieces);

// ---- totals per delivery person ----------------------------------------------------

// One entry per distinct name (exact text, trailing blanks included), in
// the order of first appearance; no fixed capacity.
class TSumTable {
 public:
  struct Entry {
    QString Name;
    qint64 Amount = 0;
    qint64 Count = 0;
  };
  void Clear() { m_entries.clear(); }
  void Add(const QString& name, qint64 amount);
  const QVector<Entry>& Entries() const { return m_entries; }
  int Size() const { return static_cast<int>(m_entries.size()); }
  qint64 TotalAmount() const;
  qint64 TotalCount() const;

 private:
  QVector<Entry> m_entries;
};

// ---- text printers (LPT1) ------------------------------------------------------------

// One filled template line as the text printer takes it: CP949, the size
// codes ".R2C2", ".R2C1", ".R1C2", ".R1C1" turned into GS "!" n, then CR LF.
QByteArray xDQTextLine(const QString& filledLine);
// What a text list starts with (ESC "G" 1, ESC "M" "0") and ends with (five
// CR LF and GS "V" 1).
QByteArray xDQTextStart();
QByteArray xDQTextEnd();

// The port "LPT1" of one copy: opened by the page header, closed with the
// cut by the page footer. A port that cannot be opened or written gives a
// message naming the port and its device and closes it; Failed() then
// tells the class to stop.
class TxDQTextPrinter {
 public:
  TxDQTextPrinter();
  ~TxDQTextPrinter();
  TxDQTextPrinter(const TxDQTextPrinter&) = delete;
  TxDQTextPrinter& operator=(const TxDQTextPrinter&) = delete;

  // Opens the port and writes the start bytes; false (message shown) on failure.
  bool Open(const QString& port = QStringLiteral("LPT1"));
  bool Write(const QByteArray& bytes);
  // Writes the end bytes and closes; false when the write failed.
  bool Finish();
  void Close();
  bool IsOpen() const;
  bool Failed() const { return m_failed; }

 private:
  std::unique_ptr<xPortSink> m_sink;
  bool m_failed = false;
};

// ---- the frame --------------------------------------------------------------------------

struct TDQPrtSpec {
  QString File;                                   // template file in the data root's sys folder; empty: none
  int Lines = 0;                                  // template lines 1..Lines are loaded
  QString FormName;                               // the page set-up keeps its choices under it
  int FooterLines = 0;                            // lines kept free at the page foot
  int HeaderLines = 0;                            // lines printed by the default page header
  int TitleLine = 0;                              // the line whose width centres the title (0: none)
  QString TitleToken = QStringLiteral(".TITLE");  // the title's placeholder
  int TitleTrim = 4;                              // bytes the title width is short of the title line's length
  bool Landscape = false;
  int FontSize = 0;
  int LPI = 0;
  QString CPI{};
  bool NoPreview = false;
  bool CallbacksOnly = false;  // the class writes its own output (text printers)
  bool RangeFixed = false;     // the range choice is off whatever the caller set
  bool FormRunner = false;     // TxDBReport2 (one form per record), else TxDBReport
  bool EndTest = false;        // the list runner asks CheckRoom at the end of the table
  bool NextPass = false;       // the list runner asks NextTable at the end of the table
};

class TDQPrtFrame {
 public:
  virtual ~TDQPrtFrame();
  TDQPrtFrame(const TDQPrtFrame&) = delete;
  TDQPrtFrame& operator=(const TDQPrtFrame&) = delete;

  // Set by the caller before Execute.
  xDataSet* DayTable = nullptr;    // the day table, positioned and filtered
  xDataSet* GuestTable = nullptr;  // the customer master
  bool AllMen = false;             // no delivery person chosen
  bool RangeChoice = false;        // the user chooses the range in the page set-up
  bool FromStart = false;          // the range is fixed to "처음부터"
  bool SumOK = false;
  bool SpcOK = false;

  // Prints with the title; nothing when the template is missing.
  void Execute(const QString& title);

  const TDQPrtSpec& Spec() const { return m_spec; }

 protected:
  explicit TDQPrtFrame(TDQPrtSpec spec);

  // ---- steps a class overrides ----
  // The table the runner walks (default: the day table).
  virtual xDataSet* ReportTable() const { return DayTable; }
  // Once before the runner starts and once after it ended (also when it
  // printed nothing).
  virtual void BeforeRun() {}
  virtual void AfterRun() {}
  // Every copy, after page number and sequence were reset.
  virtual void StartCopy() {}
  // Default: the header lines with the header triples (F4).
  virtual void PrintHeader();
  virtual void PrintDetail() {}
  virtual void PrintFooter() {}
  // The end test (Spec().EndTest): true starts a new page with its header.
  virtual bool CheckRoom() { return false; }
  // The next-pass step (Spec().NextPass): true walks the table again from
  // its first record (the step may have moved it on), false ends the copy.
  virtual bool NextTable() { return false; }
  // The steps of the form runner.
  virtual void BeforeRecord() {}
  virtual void PrintRecord() {}
  // The form runner's filter, after BeforeRecord: false passes the record
  // over (no page, no record step).
  virtual bool AcceptRecord() { return true; }

  // ---- helpers for the steps ----
  TxPrtOn& Job() const;
  const QString& Title() const { return m_title; }
  // Template line k (1-based); "" past the template.
  QString Line(int k) const;
  // Template line k filled with the triples.
  QString Filled(int k, const TFillList& fill) const;
  // F5: line k filled and printed on the line after the current one.
  void PrintNext(int k, const TFillList& fill = {});
  // Prints a text on the line after the current one.
  void PrintText(const QString& text);
  // Line k filled and printed at page line `pageLine`, column 1.
  void PrintAt(int pageLine, int k, const TFillList& fill = {});
  // The title placeholder (centred in the title line's length less
  // TitleTrim), ".DATE", ".PG" of the current page.
  TFillList HeaderFill() const;
  // F4 over lines first..last (each at its own page line); the page number goes up.
  void PrintHeaderLines(int first, int last);
  // F8: the triples as an Excel record (Excel mode only).
  void ExcelRow(const TFillList& fill);
  int CurrentLine() const;
  int LastLine() const;
  // The walked table is at its end (the footer's "at the end of the table").
  bool AtEnd() const;
  // Stops the run after the current step (no further step is called).
  void Stop();

  // Text printers: F12's page header (open LPT1, the start bytes, header
  // lines first..last with ".DATE") and page footer (the closing lines, the
  // end bytes, close); a line filled and written (F11).
  void TextHeader(int first, int last);
  void TextLine(int k, const TFillList& fill);
  void TextFooter(const QVector<int>& lines, const TFillList& fill);

  int Page = 1;
  int Seq = 0;

 private:
  void runList();
  void runForm();

  TDQPrtSpec m_spec;
  QString m_title;
  QStringList m_form;
  TxDBReport* m_list = nullptr;
  TxDBReport2* m_formRun = nullptr;
  TxDQTextPrinter m_text;
};
