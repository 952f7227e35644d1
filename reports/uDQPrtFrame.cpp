/*
 * Runs one print job from a TDQPrtSpec and gives the print classes their field, text and output
 * helpers. Execute loads the template, then starts a list or form runner whose callbacks lead back
 * into the virtual steps. The pointer to the live runner is set only during the run, and the
 * printing helpers and Stop reach the runner through it. Text-printer output goes its own way:
 * TextHeader opens the port, TextLine writes, TextFooter closes, and a failure in any of them asks
 * the runner to cancel. The free functions work without a runner.
 */
#include "uDQPrtFrame.h"

#include <cmath>

#include "print/xDBReport.h"
#include "print/xPrtOn.h"
#include "orderlib/uLibDQPrt.h"
#include "settings/xPortSink.h"
#include "settings/xPorts.h"
#include "tables/uLibKV.h"
#include "text/xClock.h"
#include "text/xCodePage.h"
#include "text/xMaskWide.h"
#include "text/xText.h"
#include "orders/delivery/uDQDayPrint.h"
#include "widgets/xMessageSeam.h"

// ---- numbers -----------------------------------------------------------------------

QString xDQInt(qint64 value, int width) { return xNumberPadLeft(value, width); }

QString xDQCount(qint64 value) { return QStringLiteral("( ") + xDQInt(value, 4) + QStringLiteral(" )"); }

QString xDQMask(qint64 value, const QString& mask) {
  // A mask of nines alone copies digits from the left; a value with more
  // digits than it has nines keeps them all too.
  const QString digits = QString::number(value);
  // With mask "999", 12345 comes back whole while 42 goes on to the formatter. A minus sign counts
  // as a character, so -123 is also too long for "999".
  if (!mask.isEmpty() && mask.count(QLatin1Char('9')) == mask.size() && digits.size() > mask.size()) return digits;
  return xFormatIntMaskWide(value, mask);
}

// ---- fields ------------------------------------------------------------------------

namespace {

// Null means a closed table or a field it lacks; `index` is then left unwritten, so callers test
// the pointer first.
const xbase::Field* fieldOf(const xDataSet& ds, const char* field, int* index) {
  if (!ds.active()) return nullptr;
  const xbase::Table& t = ds.table();
  const int i = t.fieldIndex(field);
  if (i < 0) return nullptr;
  *index = i;
  return &t.fields().at(static_cast<size_t>(i));
}

}  // namespace

QString xDQAsRead(const xDataSet& ds, const char* field) {
  int i = 0;
  const xbase::Field* f = fieldOf(ds, field, &i);
  if (!f || ds.table().eof()) return QString();
  if (f->type == 'N') {
    const double v = ds.table().number(i);
    // Rounded, not cut: a double of 11999.9999 reads as "12000". xDQNum cuts towards zero instead,
    // so 12.7 gives 12 and -12.7 gives -12.
    if (f->decimals == 0) return QString::number(static_cast<qint64>(std::llround(v)));
    return xFloatToStr(v);
  }
  return xFromCP949(QByteArray::fromStdString(ds.table().rawField(i)));
}

qint64 xDQNum(const xDataSet& ds, const char* field) {
  int i = 0;
  const xbase::Field* f = fieldOf(ds, field, &i);
  if (!f || ds.table().eof()) return 0;
  return static_cast<qint64>(std::trunc(ds.table().number(i)));
}

QString xDQTrim(const xDataSet& ds, const char* field) { return xTrim(xDQAsRead(ds, field)); }

TDQGuestRow xDQGuestOf(xDataSet& guests, const QString& customerNo) {
  TDQGuestRow row;
  if (!guests.active() || xIsBlank(customerNo)) return row;
  if (!guests.seek(customerNo) || guests.table().eof() || guests.table().deleted()) return row;
  // Compares the whole number after the seek, so a record with another number is never taken for
  // this customer. The field is as read, trailing blanks included, so customerNo must carry the
  // same padding.
  if (xDQAsRead(guests, "KVM05") != customerNo) return row;
  row.Found = true;
  row.KVM01 = xDQAsRead(guests, "KVM01");
  row.KVM12 = xDQAsRead(guests, "KVM12");
  row.KVM34 = xDQAsRead(guests, "KVM34");
  row.DQM07 = xDQAsRead(guests, "DQM07");
  row.DQM10 = xDQAsRead(guests, "DQM10");
  row.DQM02 = xDQNum(guests, "DQM02");
  row.DQM03 = xDQNum(guests, "DQM03");
  row.DQM18 = xDQNum(guests, "DQM18");
  return row;
}

TDQTableSpot xDQSelectGuestKey(xDataSet* guests) {
  TDQTableSpot spot;
  if (!guests || !guests->active()) return spot;
  spot.Order = guests->order();
  // Record 0 stands for a table at its end; xDQRestoreSpot then goes to the top. The old tag has
  // to be noted before KVM05 replaces it.
  spot.RecNo = guests->table().eof() ? 0 : guests->table().recNo();
  guests->setOrderByName(QStringLiteral("KVM05"));
  return spot;
}

void xDQRestoreSpot(xDataSet* table, const TDQTableSpot& spot) {
  if (!table || !table->active()) return;
  // The tag is restored before the record, so that goTop, used for record 0, finds the first
  // record in the restored order.
  if (table->order() != spot.Order) table->setOrder(spot.Order);
  if (spot.RecNo)
    table->table().goTo(spot.RecNo);
  else
    table->table().goTop();
}

// ---- order-content lines -------------------------------------------------------------

QStringList xDQOrderPieces(const xDataSet& day) {
  QStringList pieces;
  for (int i = 1; i <= kMenuLines; ++i) {
    const QByteArray name = xMenuSlotField(i, 4).toLatin1();
    const QByteArray qty = xMenuSlotField(i, 3).toLatin1();
    const QString n = xDQTrim(day, name.constData());
    // A blank slot is passed over without ending the loop, so later slots still count. Only the
    // name is trimmed; the quantity goes in as read.
    if (n.isEmpty()) continue;
    pieces << n + QLatin1Char('(') + xDQAsRead(day, qty.constData()) + QLatin1Char(')');
  }
  return pieces;
}

std::array<QString, 4> xDQOrderLines(const QStringList& pieces) {
  constexpr int kWidth = 45;
  std::array<QString, 4> lines;
  for (const QString& piece : pieces) {
    const int len = xStrLength(piece);
    for (QString& l : lines) {
      const bool blank = xIsBlank(l);
      // On a line of 40 bytes a 5-byte piece needs 40 + 5 + 1 = 46 and moves on, while a 4-byte
      // piece makes 45 and stays. Each piece starts again at the first line, so a short late piece
      // can land ahead of earlier ones.
      if (xStrLength(l) + len + (blank ? 0 : 1) > kWidth) continue;
      l += (blank ? QString() : QStringLiteral(",")) + piece;
      break;
    }
  }
  return lines;
}

// ---- totals per delivery person ----------------------------------------------------

void TSumTable::Add(const QString& name, qint64 amount) {
  // Adding 5000 and then 3000 under one name leaves one entry with Amount 8000 and Count 2. Count
  // goes up whatever the amount, zero included.
  for (Entry& e : m_entries) {
    if (e.Name != name) continue;
    e.Amount += amount;
    ++e.Count;
    return;
  }
  m_entries.push_back({name, amount, 1});
}

qint64 TSumTable::TotalAmount() const {
  qint64 sum = 0;
  for (const Entry& e : m_entries) sum += e.Amount;
  return sum;
}

qint64 TSumTable::TotalCount() const {
  qint64 sum = 0;
  for (const Entry& e : m_entries) sum += e.Count;
  return sum;
}

// ---- text printers -------------------------------------------------------------------

QByteArray xDQTextLine(const QString& filledLine) {
  // Size codes are replaced after the conversion to bytes, so the printer's control bytes do not
  // pass through the code page.
  return xReplaceSizeTokens(xPrintBytes(filledLine)) + QByteArray("\r\n");
}

QByteArray xDQTextStart() { return xReceiptStartBytes(); }

QByteArray xDQTextEnd() { return xReceiptEndBytes(); }

TxDQTextPrinter::TxDQTextPrinter() = default;
TxDQTextPrinter::~TxDQTextPrinter() { Close(); }

bool TxDQTextPrinter::Open(const QString& port) {
  Close();
  m_failed = false;
  auto sink = std::make_unique<xPortSink>();
  if (!sink->openDevice(port)) {
    m_failed = true;
    const QString device = xPortDevice(port);
    xShowMessage(port + QStringLiteral(" (") + device + QStringLiteral(") 프린터를 열 수 없습니다.\r") +
                 sink->errorText());
    return false;
  }
  // The sink becomes the member only once the device is open. After a failed open m_sink stays
  // null, and later writes return false without another message.
  m_sink = std::move(sink);
  return Write(xDQTextStart());
}

bool TxDQTextPrinter::Write(const QByteArray& bytes) {
  if (!m_sink || m_failed) return false;
  if (m_sink->write(bytes)) return true;
  m_failed = true;
  // The failure text must be read before Close destroys the sink. m_failed stays set until the
  // next Open.
  xShowMessage(m_sink->writeFailureText());
  Close();
  return false;
}

bool TxDQTextPrinter::Finish() {
  const bool ok = Write(xDQTextEnd());
  Close();
  return ok;
}

// Writes no end bytes, so the cut comes only from Finish. A repeated call does nothing, which lets
// Open, Write, Finish and the destructor all call it.
void TxDQTextPrinter::Close() {
  if (m_sink) m_sink->close();
  m_sink.reset();
}

bool TxDQTextPrinter::IsOpen() const { return m_sink && m_sink->isOpen(); }

// ---- the frame --------------------------------------------------------------------------

TDQPrtFrame::TDQPrtFrame(TDQPrtSpec spec) : m_spec(std::move(spec)) {}

TDQPrtFrame::~TDQPrtFrame() = default;

void TDQPrtFrame::Execute(const QString& title) {
  m_title = title;
  m_form.clear();
  // An empty File is a valid spec without a template. A failed load returns before BeforeRun, so
  // AfterRun is not called either.
  if (!m_spec.File.isEmpty() && !xLoadPrintForm(xPrintFormPath(m_spec.File), m_form, m_spec.Lines)) return;
  BeforeRun();
  // A destructor does the clean-up, so the port is closed and AfterRun called even when the runner
  // throws. AfterRun must not let an exception out, as that would end the program.
  struct After {
    TDQPrtFrame* f;
    ~After() {
      f->m_text.Close();
      f->AfterRun();
    }
  } after{this};
  if (m_spec.FormRunner)
    runForm();
  else
    runList();
}

namespace {

// What both runners take from the row and the caller's flags.
template <typename Runner>
void setUpRunner(Runner& run, const TDQPrtSpec& spec, const QString& title, xDataSet* table, bool rangeChoice,
                 bool fromStart) {
  run.Title = title;
  run.FormName = spec.FormName;
  run.Table = table && table->active() ? &table->table() : nullptr;
  run.Landscape = spec.Landscape;
  run.FontSize = spec.FontSize;
  run.LPI = spec.LPI;
  run.CPI = spec.CPI;
  run.NoPreview = spec.NoPreview;
  run.OwnOutput = spec.CallbacksOnly;
  // RangeFixed overrides the caller's RangeChoice.
  run.RangeFree = spec.RangeFixed ? false : rangeChoice;
  run.FromStart = fromStart;
}

// Points `slot` at the runner while it runs.
template <typename Runner>
void runWith(Runner& run, Runner*& slot) {
  // The runner is a local of the caller. Reset clears the slot on every way out, exceptions
  // included, so m_list and m_formRun never point at a dead runner.
  slot = &run;
  struct Reset {
    Runner*& p;
    ~Reset() { p = nullptr; }
  } reset{slot};
  run.Execute();
}

}  // namespace

void TDQPrtFrame::runList() {
  TxDBReport run;
  setUpRunner(run, m_spec, m_title, ReportTable(), RangeChoice, FromStart);
  run.FooterLines = m_spec.FooterLines;
  run.OnStart = [this] {
    Page = 1;
    Seq = 0;
    StartCopy();
  };
  run.OnPageHeader = [this] { PrintHeader(); };
  run.OnDetail = [this] { PrintDetail(); };
  run.OnPageFooter = [this] { PrintFooter(); };
  // Overriding CheckRoom or NextTable has no effect unless the spec sets EndTest or NextPass,
  // since the callback otherwise stays empty.
  if (m_spec.EndTest) run.OnLastPageBreak = [this] { return CheckRoom(); };
  if (m_spec.NextPass) run.OnNextTable = [this] { return NextTable(); };
  runWith(run, m_list);
}

void TDQPrtFrame::runForm() {
  TxDBReport2 run;
  setUpRunner(run, m_spec, m_title, ReportTable(), RangeChoice, FromStart);
  // No start, header or footer step is hooked up here, so StartCopy is not called and Page and Seq
  // are not reset per copy.
  run.OnBeforeRecord = [this] { BeforeRecord(); };
  run.OnRecord = [this] { PrintRecord(); };
  run.OnFilter = [this] { return AcceptRecord(); };
  runWith(run, m_formRun);
}

// Needs a live runner: BeforeRun comes before the pointer is set and AfterRun after it is cleared,
// so neither may use the helpers built on this.
TxPrtOn& TDQPrtFrame::Job() const {
  if (m_list) return *m_list->PrtOn;
  return *m_formRun->PrtOn;
}

QString TDQPrtFrame::Line(int k) const { return k >= 1 && k - 1 < m_form.size() ? m_form[k - 1] : QString(); }

QString TDQPrtFrame::Filled(int k, const TFillList& fill) const { return xFillTemplate(Line(k), fill); }

void TDQPrtFrame::PrintText(const QString& text) {
  TxPrtOn& p = Job();
  p.PrintLine(p.GetLine() + 1, 1, text);
}

void TDQPrtFrame::PrintNext(int k, const TFillList& fill) { PrintText(Filled(k, fill)); }

void TDQPrtFrame::PrintAt(int pageLine, int k, const TFillList& fill) { Job().PrintLine(pageLine, 1, Filled(k, fill)); }

TFillList TDQPrtFrame::HeaderFill() const {
  const int width = m_spec.TitleLine > 0 ? xStrLength(Line(m_spec.TitleLine)) - m_spec.TitleTrim : 0;
  return {{m_spec.TitleToken, xCenterStr(m_title, width), QString()},
          {QStringLiteral(".DATE"), xDateToStr(xToday()), QString()},
          {QStringLiteral(".PG"), xNumberPadLeft(Page, 3), QString()}};
}

void TDQPrtFrame::PrintHeaderLines(int first, int last) {
  // The fill is made once, before Page goes up, so the first page shows "  1". A second call on
  // the same page would count it twice.
  const TFillList fill = HeaderFill();
  for (int k = first; k <= last; ++k) PrintAt(k, k, fill);
  ++Page;
}

void TDQPrtFrame::PrintHeader() {
  if (m_spec.HeaderLines > 0) PrintHeaderLines(1, m_spec.HeaderLines);
}

void TDQPrtFrame::ExcelRow(const TFillList& fill) { Job().ExcelRow(fill); }

int TDQPrtFrame::CurrentLine() const { return Job().GetLine(); }

int TDQPrtFrame::LastLine() const { return Job().LastLine; }

bool TDQPrtFrame::AtEnd() const {
  xDataSet* t = ReportTable();
  // A missing or closed table counts as ended.
  return !t || !t->active() || t->table().eof();
}

void TDQPrtFrame::Stop() {
  if (m_list && m_list->StatusForm) m_list->StatusForm->Cancelled = true;
  if (m_formRun && m_formRun->StatusForm) m_formRun->StatusForm->Cancelled = true;
}

void TDQPrtFrame::TextHeader(int first, int last) {
  // Open also writes the start bytes. When it fails, no line is written and Page stays as it was.
  if (!m_text.Open()) {
    Stop();
    return;
  }
  const TFillList fill{{QStringLiteral(".DATE"), xDateToStr(xToday()), QString()}};
  for (int k = first; k <= last; ++k) TextLine(k, fill);
  ++Page;
}

void TDQPrtFrame::TextLine(int k, const TFillList& fill) {
  // A failed write closes the port, so the remaining lines are skipped here and the user sees one
  // message only.
  if (!m_text.IsOpen()) return;
  if (!m_text.Write(xDQTextLine(Filled(k, fill)))) Stop();
}

void TDQPrtFrame::TextFooter(const QVector<int>& lines, const TFillList& fill) {
  if (!m_text.IsOpen()) return;
  for (int k : lines) TextLine(k, fill);
  // Checked again because a TextLine above may have closed the port and already called Stop.
  if (m_text.IsOpen() && !m_text.Finish()) Stop();
}
