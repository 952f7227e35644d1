/*
 * Works out what each customer bought in a period and builds the filter texts that pick customers
 * by the result. Run() nests two walks: customers in record order outside, and for each a seek
 * into the history index followed by a walk over that customer's rows. Filters on amount or visits
 * read the stored figures, so the matching pass has to finish first. Run() changes position, order
 * and filter of both tables, while the summing at the end leaves the position as found.
 */
#include "analysis/xCountSales.h"

#include <cmath>
#include <string>

#include "platform/xbase/Expression.h"
#include "platform/xbase/Filter.h"
#include "platform/xbase/Index.h"
#include "tables/uLibKV.h"
#include "tables/xUniqueKeys.h"
#include "text/xCodePage.h"
#include "text/xMaskWide.h"
#include "text/xText.h"

using xbase::Condition;

namespace {

// Keys and raw fields are compared byte by byte, so text has to be in the code page of the tables
// first.
std::string countSalesBytesOf(const QString& text) {
  const QByteArray b = xToCP949(text);
  return std::string(b.constData(), size_t(b.size()));
}

// The field's bytes of the current record, padded as stored.
std::string_view rawOf(const xbase::RecordView& r, int field) { return r.raw(field); }

}  // namespace

CountSales::CountSales(xDataSet& guests, xDataSet& history) : m_guests(guests), m_history(history) {}

void CountSales::Run(const QString& from, const QString& to, Pass pass) {
  xbase::Table& h = m_history.table();
  xbase::Table& g = m_guests.table();
  const std::string start = countSalesBytesOf(from);
  const std::string end = countSalesBytesOf(to);

  m_history.setOrderByName(QStringLiteral("DQH02"));
  if (pass == Pass::Dormant)
    xbase::setQuery(h, Condition::between("DQH01", start, end));
  else
    xbase::clearQuery(h);

  const int hNo = h.fieldIndex("DQH02");
  const int hDate = h.fieldIndex("DQH01");
  const int hTime = h.fieldIndex("DQH08");
  const int hAmount = h.fieldIndex("DQH10");
  const int gNo = g.fieldIndex("KVM05");
  const int gVisits = g.fieldIndex("DQM13");
  const int gAmount = g.fieldIndex("DQM14");

  const xbase::CommitLevel level = g.commitLevel();
  g.setCommitLevel(xbase::CommitLevel::Normal);
  // Without an index order, writing a figure can't move the record within the walk, so no customer
  // is skipped or met twice.
  m_guests.setOrder(0);
  xbase::clearQuery(g);
  const uint32_t count = g.recCount();
  Written = 0;
  uint32_t lastWritten = 0;
  TPeriodFigures lastFigures;
  try {
    for (g.goTop(); !g.eof(); g.skip(1)) {
      const uint32_t rec = g.recNo();
      if (Progress) Progress(rec, count);
      const std::string number(g.rawField(gNo));
      // Starts at zero for each customer, so one without rows in the period gets its old figures
      // replaced by 0 and 0.
      TPeriodFigures f;
      std::string lastTime;
      // The raw number keeps its padding, so the date lands at its place in the key and the soft
      // seek stops at the first row on or after the start.
      const std::string key = pass == Pass::Best ? number + start : number;
      if (auto* index = m_history.index()) index->seek(key, true);
      for (; !h.eof(); h.skip(1)) {
        const xbase::RecordView r = h.current();
        if (rawOf(r, hNo) != number) break;
        if (pass == Pass::Best) {
          const std::string_view date = rawOf(r, hDate);
          if (date < std::string_view(start) || date > std::string_view(end)) break;
        }
        // Each row loses its fraction before adding: 1.9 and 1.9 give 2, not 3.
        f.amount += static_cast<qint64>(std::trunc(h.number(hAmount)));
        const std::string_view time = rawOf(r, hTime);
        // Times 10:00, 10:00, 11:30, 10:00 count as three visits, as just the previous row is
        // compared.
        if (time != lastTime) {
          ++f.visits;
          lastTime.assign(time);
        }
      }
      // Figures the record holds already are not written again (no lock,
      // no write, no index update); otherwise the record is read again
      // under its lock and written when it still differs.
      const auto holds = [&] {
        return xWholeNumber(g.rawField(gVisits)) == f.visits && xWholeNumber(g.rawField(gAmount)) == f.amount;
      };
      if (holds()) {
        // Counted although nothing is written, so Written ends as the number of customers walked.
        ++Written;
        continue;
      }
      xRecordLock lock(g, rec);
      if (!holds()) {
        xCommitLocked(g, [&] {
          g.replace(gVisits, f.visits);
          g.replace(gAmount, static_cast<double>(f.amount));
        });
        lastWritten = rec;
        lastFigures = f;
      }
      ++Written;
    }
    // One full commit closes the pass: the last record written once more
    // at the full level makes everything before it durable.
    if (lastWritten) {
      g.setCommitLevel(xbase::CommitLevel::Full);
      // The walk has ended past the last record, so the position has to be set again before
      // writing.
      g.goTo(lastWritten);
      xLockedWrite(g, [&] {
        g.replace(gVisits, lastFigures.visits);
        g.replace(gAmount, static_cast<double>(lastFigures.amount));
      });
    }
  } catch (...) {
    // Figures written so far are not undone; just the commit level and the history filter are
    // reset.
    g.setCommitLevel(level);
    xbase::clearQuery(h);
    throw;
  }
  g.setCommitLevel(level);
  xbase::clearQuery(h);
}

// ---- filters ---------------------------------------------------------------------------

QString xWoosuFilter(int mode, qint64 amount, qint64 visits, qint64 lower, qint64 upper, const QString& memberClass) {
  // The thresholds move by one so that ">" keeps the bounds themselves.
  std::string text;
  // Mode 2 with amount 10000 and 3 visits gives DQM14 > 9999 and DQM13 > 2; mode 3 with 2 to 5
  // gives DQM13 > 1 and DQM13 < 6.
  if (mode == 2)
    text = (Condition::compare("DQM14", Condition::Op::Gt, double(amount - 1)) &&
            Condition::compare("DQM13", Condition::Op::Gt, double(visits - 1)))
               .text();
  else if (mode == 3)
    text = (Condition::compare("DQM13", Condition::Op::Gt, double(lower - 1)) &&
            Condition::compare("DQM13", Condition::Op::Lt, double(upper + 1)))
               .text();
  if (memberClass != QLatin1String("A")) {
    const Condition cls = Condition::equals("DQM16", countSalesBytesOf(memberClass));
    text = text.empty() ? cls.text() : "(" + text + " .AND. " + cls.text() + ")";
  }
  return xFromCP949(QByteArray::fromStdString(text));
}

QString xHumanFilter(const QString& end) {
  const Condition c = Condition::compare("DQM14", Condition::Op::Eq, 0.0) &&
                      Condition::compare("DQM01", Condition::Op::Le, countSalesBytesOf(end));
  return xFromCP949(QByteArray::fromStdString(c.text()));
}

// ---- totals ------------------------------------------------------------------------------

QString xFormatTotal(qint64 value, const QString& mask) { return xFormatIntMaskWide(value, mask); }

qint64 xWholeNumber(std::string_view stored) {
  qint64 v = 0;
  bool negative = false;
  bool digits = false;
  for (char c : stored) {
    // Blanks are skipped until the first digit, even after the sign: "- 7" gives -7, while "12 3"
    // ends at the blank with 12.
    if (c == ' ' && !digits) continue;
    if (c == '-' && !digits && !negative) {
      negative = true;
      continue;
    }
    if (c < '0' || c > '9') break;
    v = v * 10 + (c - '0');
    digits = true;
  }
  return negative ? -v : v;
}

TListSum xSumWholeNumbers(xbase::Table& table, const char* field) {
  TListSum s;
  const int f = table.fieldIndex(field);
  const uint32_t rec = table.recNo();
  for (table.goTop(); !table.eof(); table.skip(1)) {
    ++s.count;
    s.total += static_cast<qint64>(std::trunc(table.number(f)));
  }
  table.goTo(rec);
  return s;
}
