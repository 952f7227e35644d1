/*
 * Marks the customers whose re-order dates fall in the scope saved in an INI file. SelectDue::Run
 * walks the customer table, finds each customer's slot row by number and puts it through
 * xPassesRegion and TestDue. The outcome is stored in the customer record itself: KVM98 holds "S"
 * or a blank, DQM19 the days left. xDueFilter and xMarkedFilter read those stored marks, so they
 * show the last run and not the current scope.
 */
#include "xDQAutoSelect.h"

#include "Expression.h"
#include "Filter.h"
#include "Index.h"
#include "settings/xIniFile.h"
#include "settings/xSettings.h"
#include "tables/uLibKV.h"
#include "text/xCodePage.h"
#include "text/xText.h"
#include "xCountSales.h"

using xbase::Condition;

namespace {

const QString kSet = QStringLiteral("SET");

TDQAutoScope readScope(const QString& ran98Default) {
  const QString p = xScope01Path();
  auto r = [&](const char* key, const QString& def) { return xIniRead(p, kSet, QLatin1String(key), def); };
  TDQAutoScope s;
  s.Repo = r("Src_Repo", QStringLiteral("0"));
  s.FDate = r("Src_FDate", QStringLiteral("_"));
  s.TDate = r("Src_TDate", QStringLiteral("_"));
  s.PostMode = r("Src_PostMode", QStringLiteral("0"));
  s.PostCode = r("Src_PostCode", QStringLiteral("000"));
  s.GoodsOK = r("Src_GoodsOK", QStringLiteral("Y"));
  s.GoodsCode = r("Src_GoodsCode", QStringLiteral("_"));
  s.GoodsName = r("Src_GoodsName", QStringLiteral("_"));
  s.Ran98 = r("Src_Ran98", ran98Default);
  return s;
}

}  // namespace

QString xScope01Path() { return xLogFile(QStringLiteral("DQSCOPE01.INI")); }

TDQAutoScope ReadScope() {
  // The trimming matters because TestDue and xPassesRegion compare exactly; the dialog's variant
  // gets the values untrimmed.
  TDQAutoScope s = readScope(QStringLiteral("_"));
  s.GoodsName = xTrim(s.GoodsName);
  s.Ran98 = xTrim(s.Ran98);
  s.PostCode = xTrim(s.PostCode);
  return s;
}

TDQAutoScope xReadScope01ForDialog() { return readScope(QStringLiteral("CLEAR")); }

bool xPassesRegion(const QString& postCode, const TDQAutoScope& s) {
  // Positions count characters of the stored postcode ("123-456").
  if (s.PostMode == QLatin1String("1")) return postCode.left(3) == s.PostCode;
  if (s.PostMode == QLatin1String("2")) return postCode.left(1) == s.PostCode;
  // The prefix may have any length: "123-4" accepts "123-456", and an empty code accepts every
  // customer. The other two modes need a code of exactly three characters or one.
  if (s.PostMode == QLatin1String("3")) return postCode.left(s.PostCode.size()) == s.PostCode;
  return true;
}

// Dates are compared as text, which follows the calendar only when they are written year first at
// a fixed width.
TDueResult TestDue(const TLibAutoData& a, const TDQAutoScope& s) {
  TDueResult r;
  bool flag[6] = {};
  for (int i = 1; i <= 5; ++i) {
    if (!a.Active[i]) continue;
    const QString& due = a.DueDates[i];
    if (s.Repo == QLatin1String("1"))
      flag[i] = due == s.FDate;
    else if (s.Repo == QLatin1String("2") || s.Repo == QLatin1String("3"))
      flag[i] = due >= s.FDate && due <= s.TDate;
    else if (s.Repo == QLatin1String("4"))
      flag[i] = !(due > s.TDate);
    if (flag[i]) r.selected = true;
    // Taken over all active slots, due or not: a due slot with 3 days left beside another with 1
    // gives 1.
    r.least = std::min(r.least, a.DaysLeft[i]);
  }
  // The named goods must sit in a slot that is itself due. If slot 1 is due with A and slot 3 is
  // not due with B, asking for B deselects the customer.
  if (r.selected && s.GoodsOK == QLatin1String("Y")) {
    r.selected = false;
    for (int i = 1; i <= 5; ++i)
      if (flag[i] && a.Names[i] == s.GoodsName) r.selected = true;
  }
  return r;
}

SelectDue::SelectDue(xDataSet& guests, xDataSet& slotTable) : m_guests(guests), m_slots(slotTable) {}

uint32_t SelectDue::Run(const TDQAutoScope& scope) {
  xbase::Table& g = m_guests.table();
  const int tag = m_guests.order();
  const xbase::CommitLevel level = g.commitLevel();
  m_guests.setOrder(0);
  // The query is not put back afterwards, unlike order and commit level, so the caller has to set
  // its filter again.
  xbase::clearQuery(g);
  m_slots.setOrderByName(QStringLiteral("DQA01"));
  g.setCommitLevel(xbase::CommitLevel::Normal);
  const uint32_t count = g.recCount();
  const int fMark = g.fieldIndex("KVM98");
  const int fLeast = g.fieldIndex("DQM19");
  const int fNo = g.fieldIndex("KVM05");
  xbase::Index* slotIndex = m_slots.index();
  const bool allRegions = scope.PostMode != QLatin1String("1") && scope.PostMode != QLatin1String("2") &&
                          scope.PostMode != QLatin1String("3");
  uint32_t written = 0;
  uint32_t last = 0;
  QString lastMark;
  int lastLeast = 0;
  // Read again under the lock; a record that holds the result already is
  // not written again. False when nothing was written.
  auto write = [&](uint32_t rec, const QString& mark, int least, bool force) {
    const std::string m = mark.toLatin1().toStdString();
    const auto holds = [&] { return xWholeNumber(g.rawField(fLeast)) == least && g.rawField(fMark) == m; };
    if (!force && holds()) return false;
    g.lockRecord(rec);
    if (!force && holds()) {
      g.unlockRecord(rec);
      return false;
    }
    xCommitLocked(g, [&] {
      g.replace(fLeast, least);
      g.replace(fMark, m);
    });
    return true;
  };
  try {
    for (g.goTop(); !g.eof(); g.skip(1)) {
      const uint32_t rec = g.recNo();
      // A false from Step ends the walk early: records already passed keep their new marks, later
      // ones their old.
      if (Step && !Step(rec, count)) break;
      QString mark = QStringLiteral(" ");
      int least = 0;
      // A customer without a re-order row has five empty slots: no slot is
      // read for it.
      const std::string number(g.rawField(fNo));
      const bool hasSlots = slotIndex && slotIndex->seek(number, false);
      if (hasSlots && (allRegions || xPassesRegion(m_guests.fieldText(QStringLiteral("KVM31")), scope))) {
        const TDueResult r = TestDue(ReadGuestAuto(m_slots, m_guests.fieldText(QStringLiteral("KVM05"))), scope);
        if (r.selected) {
          mark = QStringLiteral("S");
          least = r.least;
        }
      }
      // Unselected customers are written too, with a blank and 0, which clears the marks of an
      // earlier run.
      if (write(rec, mark, least, false)) {
        last = rec;
        lastMark = mark;
        lastLeast = least;
      }
      // Counts the records visited, not those changed or selected.
      ++written;
    }
    // Repeats the last changed record at level Full, after the loop ran at Normal. It already
    // holds these values, so force is needed to get past the comparison.
    if (last) {
      g.setCommitLevel(xbase::CommitLevel::Full);
      g.goTo(last);
      write(last, lastMark, lastLeast, true);
    }
  } catch (...) {
    // Marks written before the exception stay; only the table's settings are restored.
    g.setCommitLevel(level);
    m_guests.setOrder(tag);
    throw;
  }
  g.setCommitLevel(level);
  m_guests.setOrder(tag);
  return written;
}

QString xDueTitle(const TDQAutoScope& s) {
  QString period;
  if (s.Repo == QLatin1String("1"))
    period = QStringLiteral("일별: ") + s.FDate;
  else if (s.Repo == QLatin1String("2"))
    period = QStringLiteral("월별: ") + s.FDate;
  else if (s.Repo == QLatin1String("3"))
    period = QStringLiteral("기간별: ") + s.FDate + QStringLiteral(" ~ ") + s.TDate;
  else if (s.Repo == QLatin1String("4"))
    period = QStringLiteral("까지: ") + s.TDate;
  if (s.PostMode == QLatin1String("1") || s.PostMode == QLatin1String("2") || s.PostMode == QLatin1String("3"))
    return QStringLiteral(" ( ") + period + QStringLiteral(" / 지역코드: ") + s.PostCode + QStringLiteral(" )");
  return QStringLiteral(" ( ") + period + QStringLiteral(" / 전체지역 )");
}

QString xDueFilter() { return QString::fromLatin1(Condition::equals("KVM98", "S").text()); }

// With inSelection a customer needs both the given KVM99 mark and the "S" of the last run.
QString xMarkedFilter(const QString& mark, bool inSelection) {
  const Condition m = Condition::equals("KVM99", mark.toLatin1().toStdString());
  return QString::fromLatin1((inSelection ? Condition::equals("KVM98", "S") && m : m).text());
}
