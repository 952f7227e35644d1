/*
 * Runs the issue lists from opening the table to the last total. Range and order must be set, as
 * TakeJob does, before Print checks the template, opens the table and starts Execute. The header,
 * detail and footer overrides write the template lines; each record is added to the sums before it
 * is printed, so its number and the running totals include it. m_top tells a record line whether
 * to leave out the separator.
 */
#include "lists/TaxIssueList.h"

#include <QApplication>

#include "platform/xbase/Filter.h"
#include "receivers/xTaxReceivers.h"
#include "settings/xSettings.h"
#include "widgets/xMessage.h"

TIssueListFrame::TIssueListFrame(const QString& file, int lines)
    : TDQPrtFrame({.File = file,
                   .Lines = lines,
                   .FormName = QString(file).section(QLatin1Char('.'), 0, 0),
                   .FooterLines = 8,
                   .HeaderLines = 6,
                   .TitleLine = 4,
                   .TitleTrim = 0,
                   // The lists are 112 to 129 columns wide.
                   .Landscape = true}) {
  // The page set-up offers "처음부터": the range is the caller's.
  FromStart = true;
}

TIssueListFrame::~TIssueListFrame() { m_main.close(); }

void TIssueListFrame::TakeJob(const TTaxListJob& job) {
  Filter = job.Filter;
  IndexOrder = job.IndexOrder;
  CompanyMode = job.CompanyMode;
}

void TIssueListFrame::OpenMain(Opener open, const QString& tag) {
  open(xServerPath(), m_main, false, false);
  if (tag.isEmpty())
    m_main.setOrder(IndexOrder);
  else
    m_main.setOrderByName(tag);
  // The range is applied and goTop called last, so that the start record is sought with the order
  // and the range already in force.
  xbase::setQuery(m_main.table(), Filter);
  m_main.table().goTop();
}

void TIssueListFrame::Print(Opener open, const QString& tag, const QString& title) {
  QStringList form;
  if (!xLoadPrintForm(xPrintFormPath(Spec().File), form, Spec().Lines)) return;
  // Declared before the tables are opened, so it also runs when opening throws. CloseMore can
  // therefore be called without OpenMore having run, and an override has to cope with that.
  struct Close {
    TIssueListFrame* list;
    ~Close() {
      list->CloseMore();
      list->m_main.close();
    }
  } close{this};
  OpenMain(open, tag);
  OpenMore();
  Execute(title);
}

void TIssueListFrame::PrintHeader() {
  TDQPrtFrame::PrintHeader();
  m_top = true;
}

void TIssueListFrame::PrintRecordLine(int separator, int line, const TFillList& fill) {
  if (!m_top) PrintNext(separator);
  PrintNext(line, fill);
  ExcelRow(fill);
  m_top = false;
}

QString TIssueListFrame::Text(const char* field) const { return m_main.fieldText(QString::fromLatin1(field)); }

qint64 TIssueListFrame::Num(const char* field) const { return xDQNum(m_main, field); }

void xRunIssueList(QWidget* owner, const std::function<void()>& print) {
  if (owner && !QApplication::activeWindow() && !QApplication::activeModalWidget())
    QApplication::setActiveWindow(owner->window());
  try {
    print();
  } catch (const std::exception& error) {
    xEngineErrorMessage(error);
  }
}

// ---- one line per record ----------------------------------------------------------

TPlainIssueList::TPlainIssueList(const QString& file, const TIssueAmounts& amounts)
    : TIssueListFrame(file, 15), m_amounts(amounts) {}

void TPlainIssueList::PrintDetail() {
  m_total.Add(Num(m_amounts.Fields[0]), Num(m_amounts.Fields[1]), Num(m_amounts.Fields[2]));
  PrintRecordLine(7, 8, RecordFill(xDQInt(m_total.Count, 3)));
}

void TPlainIssueList::PrintFooter() {
  const TFillList fill = TotalFill(m_total);
  if (AtEnd()) {
    PrintNext(9, fill);
    PrintNext(10, fill);
  }
  PrintNext(11, fill);
  PrintNext(12, fill);
}

// ---- grouped ------------------------------------------------------------------------

TGroupedIssueList::TGroupedIssueList(const QString& file, const char* groupField, const TIssueAmounts& amounts)
    : TIssueListFrame(file, 22), m_groupField(groupField), m_amounts(amounts) {}

// The key goes back to its marker, so the first record of a further copy does not print a subtotal
// for the previous copy's last group.
void TGroupedIssueList::StartCopy() {
  m_total = TIssueSums();
  m_group = TIssueGroup();
}

TFillList TGroupedIssueList::SumFill() const {
  const TIssueSums& s = m_group.Sums;
  TFillList fill;
  for (size_t i = 0; i < 3; ++i)
    fill.push_back({QString::fromLatin1(m_amounts.SumTokens[i]), xDQMask(s.Amount[i], m_amounts.Masks[i]), QString()});
  fill.push_back({QStringLiteral(".SumSeq"), xDQInt(s.Count, 4), QString()});
  return fill;
}

// Grouping compares neighbours only, so records must come ordered by the group field: keys A, B, A
// make three groups. With amounts A 10, A 20, B 5 the arrival of B prints subtotal 30 and count 2,
// then B is numbered 1 and the list total becomes 35.
void TGroupedIssueList::PrintDetail() {
  const QString key = Text(m_groupField);
  const bool first = key != m_group.Key;
  if (first && m_group.Started()) {
    // The group before ends with its subtotal; the next one starts without a separator.
    const TFillList fill = SumFill();
    PrintNext(9, fill);
    PrintNext(10, fill);
    PrintNext(11, fill);
    m_top = true;
  }
  if (first) m_group = TIssueGroup{key, TIssueSums()};
  const qint64 a = Num(m_amounts.Fields[0]), b = Num(m_amounts.Fields[1]), c = Num(m_amounts.Fields[2]);
  m_group.Sums.Add(a, b, c);
  m_total.Add(a, b, c);
  PrintRecordLine(7, 8, RecordFill(xDQInt(m_group.Sums.Count, 4), first));
}

void TGroupedIssueList::PrintFooter() {
  const TFillList fill = SumFill() + TotalFill(m_total);
  if (AtEnd()) {
    // The last group gets its subtotal like every other, whatever the range.
    if (m_group.Started()) {
      PrintNext(9, fill);
      PrintNext(10, fill);
    }
    PrintNext(11, fill);
    PrintNext(12, fill);
  }
  PrintNext(13, fill);
  PrintNext(14, fill);
}
