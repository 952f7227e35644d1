#include "analysis/xDQAutoSelect.h"

#include "platform/xbase/Expression.h"
#include "platform/xbase/Filter.h"
#include "platform/xbase/Index.h"
#include "platform/xbase/RecordBatch.h"
#include "orderlib/xAutoDays.h"
#include "settings/xIniFile.h"
#include "settings/xSettings.h"
#include "tables/uLibKV.h"
#include "text/xClock.h"
#include "text/xCodePage.h"
#include "text/xText.h"
#include "text/xYesNo.h"
#include "analysis/xCountSales.h"

#include <QHash>
#include <algorithm>
#include <cstring>

using xbase::Condition;

namespace {

const QString kDqAutoSelectSet = QStringLiteral("SET");

TDQAutoScope readScope(const QString& ran98Default) {
  const QString p = xScope01Path();
  auto r = [&](const char* key, const QString& def) { return xIniRead(p, kDqAutoSelectSet, QLatin1String(key), def); };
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
  if (s.PostMode == QLatin1String("3")) return postCode.left(s.PostCode.size()) == s.PostCode;
  return true;
}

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
    r.least = std::min(r.least, a.DaysLeft[i]);
  }
  if (r.selected && xYes(s.GoodsOK)) {
    r.selected = false;
    for (int i = 1; i <= 5; ++i)
      if (flag[i] && a.Names[i] == s.GoodsName) r.selected = true;
  }
  return r;
}

SelectDue::SelectDue(xDataSet& guests, xDataSet& slotTable) : m_guests(guests), m_slots(slotTable) {}

namespace {

// Stored bytes as the dataset's field text gives them (trailing blanks and
// NULs dropped; ASCII taken as it is, the rest through CP949).
QString textOf(std::string_view raw) {
  while (!raw.empty() && (raw.back() == ' ' || raw.back() == '\0')) raw.remove_suffix(1);
  for (char c : raw)
    if (static_cast<unsigned char>(c) >= 0x80) return xFromCP949(QByteArray(raw.data(), qsizetype(raw.size())));
  return QString::fromLatin1(raw.data(), qsizetype(raw.size()));
}

std::string_view trimmedKey(std::string_view raw) {
  while (!raw.empty() && (raw.back() == ' ' || raw.back() == '\0')) raw.remove_suffix(1);
  return raw;
}

bool blankBytes(std::string_view raw) {
  for (char c : raw)
    if (c != ' ' && c != '\0') return false;
  return true;
}

// Customer numbers (padded with blanks to one width) to the test of their
// re-order row, kept flat so that a look-up touches one place in memory.
class NumberTable {
 public:
  void reset(size_t width, size_t rows) {
    m_width = width;
    size_t capacity = 16;
    while (capacity < rows * 2) capacity *= 2;
    m_mask = capacity - 1;
    m_keys.assign(capacity * width, ' ');
    m_slot.assign(capacity, -1);
    m_results.clear();
  }
  // False when the number is there already (the first row counts).
  bool insert(std::string_view key, const TDueResult& r) {
    const size_t at = place(key);
    if (m_slot[at] >= 0) return false;
    std::memcpy(&m_keys[at * m_width], key.data(), key.size());
    m_slot[at] = int32_t(m_results.size());
    m_results.push_back(r);
    return true;
  }
  bool contains(std::string_view key) const { return key.size() <= m_width && m_slot[place(key)] >= 0; }
  const TDueResult* find(std::string_view key) const {
    if (m_width == 0 || key.size() > m_width) return nullptr;
    const int32_t i = m_slot[place(key)];
    return i < 0 ? nullptr : &m_results[size_t(i)];
  }

 private:
  // The slot that holds the key, or the empty slot where it would go. The
  // key (trimmed) is compared as if padded with blanks to the width.
  size_t place(std::string_view key) const {
    uint64_t h = 1469598103934665603ull;
    for (char c : key) h = (h ^ static_cast<unsigned char>(c)) * 1099511628211ull;
    for (size_t i = key.size(); i < m_width; ++i) h = (h ^ ' ') * 1099511628211ull;
    for (size_t at = (h ^ (h >> 29)) & m_mask;; at = (at + 1) & m_mask) {
      if (m_slot[at] < 0) return at;
      const char* k = &m_keys[at * m_width];
      if (std::memcmp(k, key.data(), key.size()) == 0 &&
          std::all_of(k + key.size(), k + m_width, [](char c) { return c == ' '; }))
        return at;
    }
  }

  size_t m_width = 0, m_mask = 0;
  std::vector<char> m_keys;
  std::vector<int32_t> m_slot;
  std::vector<TDueResult> m_results;
};

// The re-order rows of DQA.DBF, read once per run in large pieces: for each
// customer number the test of the row that a seek on tag DQA01 finds (the
// first live row of that number in record order). The slots are read as
// ReadGuestAuto reads them, but only the members the test looks at, and
// the clock is read once for the run.
class DueRows {
 public:
  DueRows(xbase::Table& dqa, const TDQAutoScope& scope) : m_now(xNow()) {
    const int fNo = dqa.fieldIndex("DQA01");
    if (fNo < 0) return;
    int fields[6][4] = {};
    for (int s = 1; s <= 5; ++s) {
      const std::string p = "DQA" + std::to_string(s);
      fields[s][0] = dqa.fieldIndex(p + "2");
      fields[s][1] = dqa.fieldIndex(p + "3");
      fields[s][2] = dqa.fieldIndex(p + "6");
      fields[s][3] = dqa.fieldIndex(p + "7");
      for (int k = 0; k < 4; ++k)
        if (fields[s][k] < 0) return;
    }
    const uint32_t count = dqa.recCount();
    if (count == 0) return;
    m_rows.reset(size_t(dqa.fields()[size_t(fNo)].width), count);
    const QString noDate = QStringLiteral("0000.00.00");
    dqa.scanRecords(1, count, [&](const xbase::RecordView& rec) {
      if (!dqa.isVisible(rec)) return true;
      const std::string_view key = trimmedKey(rec.raw(size_t(fNo)));
      if (key.empty() || m_rows.contains(key)) return true;
      TLibAutoData a;
      for (int s = 1; s <= 5; ++s) {
        const std::string_view name = rec.raw(size_t(fields[s][0]));
        if (blankBytes(name)) continue;  // not in use, whatever its dates
        a.Names[s] = xTrim(textOf(name));
        a.Cycles[s] = xStrToInt(textOf(rec.raw(size_t(fields[s][1]))));
        a.LastDates[s] = textOf(rec.raw(size_t(fields[s][2])));
        a.DueDates[s] = textOf(rec.raw(size_t(fields[s][3])));
        a.Active[s] = !xIsBlank(a.Names[s]) && !(a.DueDates[s] < noDate);
        if (a.Active[s] && a.LastDates[s] > noDate && a.Cycles[s] > 0) a.DaysLeft[s] = daysLeft(a.DueDates[s]);
      }
      m_rows.insert(key, TestDue(a, scope));
      return true;
    });
  }

  // Nullptr when the customer has no live row.
  const TDueResult* find(std::string_view number) const {
    const std::string_view key = trimmedKey(number);
    return key.empty() ? nullptr : m_rows.find(key);
  }

 private:
  int daysLeft(const QString& due) {
    const auto it = m_days.constFind(due);
    if (it != m_days.constEnd()) return *it;
    const int d = xAutoDaysLeft(due, m_now);
    m_days.insert(due, d);
    return d;
  }

  const QDateTime m_now;
  QHash<QString, int> m_days;
  NumberTable m_rows;
};

}  // namespace

uint32_t SelectDue::Run(const TDQAutoScope& scope) {
  xbase::Table& g = m_guests.table();
  const int tag = m_guests.order();
  const xbase::CommitLevel level = g.commitLevel();
  m_guests.setOrder(0);
  xbase::clearQuery(g);
  m_slots.setOrderByName(QStringLiteral("DQA01"));
  g.setCommitLevel(xbase::CommitLevel::Normal);
  const uint32_t count = g.recCount();
  const int fMark = g.fieldIndex("KVM98");
  const int fLeast = g.fieldIndex("DQM19");
  const int fNo = g.fieldIndex("KVM05");
  const int fZip = g.fieldIndex("KVM31");
  const bool allRegions = scope.PostMode != QLatin1String("1") && scope.PostMode != QLatin1String("2") &&
                          scope.PostMode != QLatin1String("3");
  const DueRows due(m_slots.table(), scope);
  // What each shown customer's record should hold, worked out from the
  // bytes of one read of the table in large pieces; only the records that
  // differ are written, in batches of the engine (each batch one commit at
  // the normal level under one range lock, the last at the full level).
  struct Want {
    uint32_t rec;
    char mark;
    int least;
  };
  std::vector<Want> wants;
  std::vector<uint32_t> differ;
  auto holds = [&](std::string_view markBytes, std::string_view leastBytes, char mark, int least) {
    return markBytes.size() == 1 && markBytes[0] == mark && xWholeNumber(leastBytes) == least;
  };
  uint32_t written = 0;
  size_t stepped = 0;  // customers the step was called for
  bool stopped = false;
  // Calls the step for every shown customer up to record `rec`, in record
  // order; false when it stops the run.
  auto stepTo = [&](uint32_t rec) {
    while (stepped < wants.size() && wants[stepped].rec <= rec) {
      if (Step && !Step(wants[stepped].rec, count)) {
        stopped = true;
        return false;
      }
      ++stepped;
      ++written;
    }
    return true;
  };
  try {
    if (count > 0)
      g.scanRecords(1, count, [&](const xbase::RecordView& rec) {
        if (!g.isVisible(rec)) return true;
        Want w{rec.recno, ' ', 0};
        // A customer without a re-order row has five empty slots.
        if (const TDueResult* r = due.find(rec.raw(size_t(fNo))))
          if (r->selected && (allRegions || xPassesRegion(textOf(rec.raw(size_t(fZip))), scope))) {
            w.mark = 'S';
            w.least = r->least;
          }
        if (!holds(rec.raw(size_t(fMark)), rec.raw(size_t(fLeast)), w.mark, w.least)) differ.push_back(rec.recno);
        wants.push_back(w);
        return true;
      });
    // Each record is looked at again under its lock: one that holds the
    // result by now is not written.
    // Large batches (8 MiB of records): an index page that several of a
    // batch's keys move through is logged once for all of them.
    xbase::BatchLimits limits;
    limits.records = 16384;
    limits.bytes = 8u << 20;
    xbase::RecordBatch batch(g, limits);
    batch.run(differ, [&](xbase::RecordEdit& r) {
      if (!stepTo(r.recno())) return false;
      if (r.view().deleted()) return true;  // deleted by another PC since the read
      const Want& w = wants[stepped - 1];
      if (!holds(r.raw(fMark), r.raw(fLeast), w.mark, w.least)) {
        r.replace(fLeast, w.least);
        r.replaceRaw(fMark, std::string_view(&w.mark, 1));
      }
      return true;
    });
    if (!stopped) stepTo(UINT32_MAX);
  } catch (...) {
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

QString xMarkedFilter(const QString& mark, bool inSelection) {
  const Condition m = Condition::equals("KVM99", mark.toLatin1().toStdString());
  return QString::fromLatin1((inSelection ? Condition::equals("KVM98", "S") && m : m).text());
}
