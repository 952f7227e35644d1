/*
 * Sums the orders of a range of days per delivery name, where each day has a table of its own.
 * TDayWalk finds the days whose table exists; Execute() opens the first, and NextTable() moves to
 * the next each time one is used up. PrintDetail() only collects counts and amounts, so no detail
 * line is printed while the tables are read. When the walk ends, printSummary() sorts the names
 * and prints them three to a line with the grand totals.
 */
#include "menuprints/uDQPrt43.h"

#include <QDir>
#include <algorithm>

#include "settings/xSettings.h"
#include "tables/uLibDQ.h"
#include "tables/uLibKV.h"
#include "text/xCodePage.h"
#include "text/xText.h"
#include "widgets/xMessage.h"

TDayWalk::TDayWalk(const QString& dataRoot, const QString& from, const QString& to) {
  const QString data = xResolvePath(QStringLiteral("DATA"), dataRoot);
  // The folder is listed once and the names are kept in upper case, so testing a day needs no disk
  // access and ignores the case of the file name.
  for (const QString& f : QDir(data).entryList(QDir::Files)) m_files.insert(f.toUpper());
  m_y0 = xStrToInt(from.mid(0, 4));
  m_m0 = xStrToInt(from.mid(5, 2));
  m_d0 = xStrToInt(from.mid(8, 2));
  // A missing or too early start is raised to usable values, which also keeps First() from
  // stepping through centuries of days without tables.
  if (m_y0 < 1998) m_y0 = 1998;
  if (m_m0 <= 0) m_m0 = 1;
  if (m_d0 <= 0) m_d0 = 1;
  // The end becomes one number that sorts like the date: 2003-07-15 gives 2003 * 10000 + 7 * 100 +
  // 15 = 20030715.
  m_last = xStrToInt(to.mid(0, 4)) * 10000 + xStrToInt(to.mid(5, 2)) * 100 + xStrToInt(to.mid(8, 2));
}

QString TDayWalk::DayName() const { return xDayTableName(m_y, m_m, m_d); }

bool TDayWalk::exists() const { return m_files.contains(DayName().toUpper() + QStringLiteral(".DBF")); }

// Every month is given 31 days. A day that is not in the calendar, such as April 31, is passed
// over by exists() as long as no table bears its name.
void TDayWalk::step() {
  if (++m_d >= 32) {
    m_d = 1;
    if (++m_m > 12) {
      m_m = 1;
      ++m_y;
    }
  }
}

// The start day itself is tested before any step, whereas Next() steps first so as not to return
// the same day again. First() must therefore come before Next().
bool TDayWalk::First() {
  m_y = m_y0;
  m_m = m_m0;
  m_d = m_d0;
  for (;;) {
    if (m_last < Current()) return false;
    if (exists()) return true;
    step();
  }
}

bool TDayWalk::Next() {
  for (;;) {
    step();
    if (m_last < Current()) return false;
    if (exists()) return true;
  }
}

TDQPrt43::TDQPrt43()
    : TDQRepPrint({QStringLiteral("DQPRT#43.txt"), 14, QStringLiteral("DQPRT#43"), 6, QStringLiteral(".TITLE"), 4, 0,
                   false, 0, true}) {}

QString TDQPrt43::NoDataMessage() {
  return QStringLiteral("해당자료가 하나도 없으므로 보고서인쇄가\r불가능합니다. 범위설정을 다시하세요.!");
}

void TDQPrt43::Execute(const QString& title) {
  m_walk = std::make_unique<TDayWalk>(xServerPath(), FromDate, ToDate);
  if (!m_walk->First()) {
    xMessage(NoDataMessage());
    return;
  }
  try {
    // The first day is opened ahead of the base run, so an error in opening it is shown as a
    // message and no printing starts.
    if (!openDay()) return;
  } catch (const std::exception& e) {
    xEngineErrorMessage(e);
    return;
  }
  TDQRepPrint::Execute(title);
}

bool TDQPrt43::openDay() {
  if (!Table) return false;
  Table->close();
  OpenDayTable(xServerPath(), *Table, false, m_walk->DayName());
  Table->setOrder(0);
  Table->table().goTop();
  const xbase::Table& t = Table->table();
  // Looked up again for each table, as the same field may stand at another place in another day's
  // file. For a missing DQDK3 or DQD07, PrintDetail() skips the test or leaves the name empty.
  m_k3 = t.fieldIndex("DQDK3");
  m_d07 = t.fieldIndex("DQD07");
  m_d10 = t.fieldIndex("DQD10");
  return true;
}

void TDQPrt43::StartCopy() {
  m_sums.clear();
  m_index.clear();
  // Every copy walks the whole range from its first day.
  if (m_walk->First()) openDay();
}

void TDQPrt43::PrintDetail() {
  // The record's fields by their places (a year holds a hundred thousand orders).
  const xbase::RecordView r = Table->table().current();
  if (m_k3 >= 0 && r.raw(size_t(m_k3)) == "D") return;  // cancelled
  QString name;
  if (m_d07 >= 0) {
    const std::string_view raw = r.raw(size_t(m_d07));
    name = xTrim(xFromCP949(QByteArray(raw.data(), qsizetype(raw.size()))));
  }
  // A blank Name selects everyone; otherwise only orders with exactly that name count. Orders
  // without a name form a group of their own.
  if (!xIsBlank(Name) && name != Name) return;
  auto it = m_index.find(name);
  if (it == m_index.end()) {
    // The map holds a position and not a pointer, because m_sums may move its elements when it
    // grows.
    it = m_index.insert(name, int(m_sums.size()));
    m_sums.push_back({name, 0, 0});
  }
  TDeliverySum& s = m_sums[*it];
  ++s.Count;
  s.Amount += xRawNumber(r, m_d10);
}

// True means that another day's table is open and ready to be read. The summary is printed just
// before the false that ends the run, when all days have been summed.
bool TDQPrt43::NextTable() {
  if (m_walk->Next()) return openDay();
  printSummary();
  return false;
}

void TDQPrt43::printSummary() {
  m_sorted = m_sums;
  // Names are ordered by their CP949 bytes and not by Unicode values. The sort works on a copy, so
  // the positions in m_index stay valid for m_sums.
  std::stable_sort(m_sorted.begin(), m_sorted.end(),
                   [](const TDeliverySum& a, const TDeliverySum& b) { return xToCP949(a.Name) < xToCP949(b.Name); });
  TFillList line;
  const QStringList tokens{QStringLiteral(".NAME"), QStringLiteral(".CNT"), QStringLiteral(".MON")};
  auto clear = [&] {
    line.clear();
    for (const QString& t : tokens)
      for (int c = 1; c <= 3; ++c) line.push_back({t + QString::number(c), QString(), QString()});
    line.push_back({QStringLiteral(".CNTALL"), QString(), QString()});
    line.push_back({QStringLiteral(".MONALL"), QString(), QString()});
  };
  auto set = [&](const QString& token, const QString& value) {
    for (TFillItem& f : line)
      if (f.token == token) f.value = value;
  };
  clear();
  qint64 count = 0, amount = 0;
  int column = 0;
  for (const TDeliverySum& s : m_sorted) {
    ExcelRow({{QStringLiteral("NAME"), s.Name, QStringLiteral("배달자명")},
              {QStringLiteral("MON"), QString::number(s.Amount), QStringLiteral("합계금액")},
              {QStringLiteral("CNT"), QString::number(s.Count), QStringLiteral("건수")}});
    // Runs 1, 2, 3, 1 and so on from a start of 0.
    column = column % 3 + 1;
    count += s.Count;
    amount += s.Amount;
    const QString n = QString::number(column);
    set(QStringLiteral(".NAME") + n, s.Name);
    set(QStringLiteral(".CNT") + n, xDQMask(s.Count, QStringLiteral("99,999")));
    set(QStringLiteral(".MON") + n, xDQMask(s.Amount, QStringLiteral("999,999,999")));
    if (column == 3) {
      PrintNext(7, line);
      clear();
    }
  }
  set(QStringLiteral(".CNTALL"), xDQMask(count, QStringLiteral("99,999")));
  set(QStringLiteral(".MONALL"), xDQMask(amount, QStringLiteral("999,999,999")));
  // Column 3 means that the last line has already gone out: six names print two lines, seven print
  // a third with two empty places. Without any names, column is 0 and one line without names is
  // printed.
  if (column < 3) PrintNext(7, line);
  for (int k = 8; k <= 11; ++k) PrintNext(k, line);
}
