#include "lists/TaxIssueList.h"

#include "Filter.h"
#include "receivers/xTaxReceivers.h"
#include "settings/xSettings.h"
#include "widgets/xMessage.h"

TTaxIssueList::TTaxIssueList(const QString& file, int lines)
    : TDQPrtFrame({.File = file,
                   .Lines = lines,
                   .FormName = QString(file).section(QLatin1Char('.'), 0, 0),
                   .FooterLines = 8,
                   .HeaderLines = 6,
                   .TitleLine = 4,
                   .TitleTrim = 0}) {
  // The page set-up offers "처음부터": the range is the caller's.
  FromStart = true;
}

TTaxIssueList::~TTaxIssueList() { m_main.close(); }

void TTaxIssueList::TakeJob(const TTaxListJob& job) {
  Filter = job.Filter;
  IndexOrder = job.IndexOrder;
  CompanyMode = job.CompanyMode;
}

void TTaxIssueList::OpenMain(Opener open, const QString& tag) {
  open(xServerPath(), m_main, false, false);
  if (tag.isEmpty())
    m_main.setOrder(IndexOrder);
  else
    m_main.setOrderByName(tag);
  xbase::setQuery(m_main.table(), Filter);
  m_main.table().goTop();
}

void TTaxIssueList::Print(Opener open, const QString& tag, const QString& title) {
  QStringList form;
  if (!xLoadPrintForm(xPrintFormPath(Spec().File), form, Spec().Lines)) return;
  struct Close {
    TTaxIssueList* list;
    ~Close() {
      list->CloseMore();
      list->m_main.close();
    }
  } close{this};
  OpenMain(open, tag);
  OpenMore();
  Execute(title);
}

void TTaxIssueList::PrintHeader() {
  TDQPrtFrame::PrintHeader();
  m_top = true;
}

void TTaxIssueList::PrintRecordLine(int separator, int line, const TFillList& fill) {
  if (!m_top) PrintNext(separator);
  PrintNext(line, fill);
  ExcelRow(fill);
  m_top = false;
}

QString TTaxIssueList::Text(const char* field) const { return m_main.fieldText(QString::fromLatin1(field)); }

qint64 TTaxIssueList::Num(const char* field) const { return xDQNum(m_main, field); }

void xRunIssueList(const std::function<void()>& print) {
  try {
    print();
  } catch (const std::exception& error) {
    xEngineErrorMessage(error);
  }
}
