/*
 * Gathers one customer's record for the app server and offers two smaller services on the customer
 * table, a look-up by key and a new memo line. The steps of xBuildGuestSyncData feed each other:
 * the customer number finds the master row and then the last sale, and that sale's date and order
 * number pick the day table and the row in it. A step that finds nothing leaves its slots as they
 * were, so the record comes back partly filled instead of failing. The blocks use data sets of
 * their own and select an order by name before they seek.
 */
#include "sync/uSyncGuest.h"

#include <cmath>

#include "platform/xbase/Filter.h"
#include "text/xClock.h"
#include "settings/xSettings.h"
#include "tables/uLibDQ.h"
#include "tables/uLibKV.h"
#include "tables/xMemoFiles.h"
#include "text/xCodePage.h"
#include "text/xText.h"
#include "text/xYesNo.h"

namespace {

// Line i goes to index 5 + i of HEAD and DATA, so 14 lines take the slots 6 to 19 behind the six
// fixed ones. A larger count needs room up to 5 + kLines in both arrays.
constexpr int kLines = 14;  // order lines the app shows

// Rounds to the nearest whole number before masking, halves away from zero: 1234.5 is masked as
// 1235.
QString number(const xDataSet& ds, const char* field, const QString& mask) {
  return xFormatIntMask(qint64(std::llround(ds.table().number(field))), mask);
}

// Positions the data set on the row whose field (under the selected tag)
// is `key` exactly, padded as the field stores it: true when there is one.
bool seekExact(xDataSet& ds, const QString& field, const QString& key) {
  if (!ds.seek(key)) return false;
  // A successful seek is not enough: the row's own field is compared again, both sides trimmed, so
  // a match on just the beginning of a key does not count.
  return xTrim(ds.fieldText(field)) == xTrim(key);
}

// One line of an order: product, unit price, quantity in brackets and the
// line's kind as stored (its blanks too).
QString lineText(const xDataSet& ds) {
  const xbase::Table& t = ds.table();
  // With a negative index the kind is left off and the rest of the line still stands. A product at
  // 8000 taken twice reads as its name, then "8,000 (2)", then the kind.
  const int kind = t.fieldIndex("DQH09");
  return xTrim(ds.fieldText(QStringLiteral("DQH05"))) + QLatin1Char(' ') +
         xTrim(number(ds, "DQH07", QStringLiteral("9,999,999"))) + QStringLiteral(" (") +
         xTrim(number(ds, "DQH06", QStringLiteral("999,999"))) + QLatin1Char(')') +
         (kind >= 0 ? xFromCP949(QByteArray::fromStdString(t.rawField(kind))) : QString());
}

}  // namespace

TSyncData xBuildGuestSyncData(const QString& mode, const QString& action, const QString& customerNo, bool withMemo) {
  TSyncData d;
  d.SYNC09 = xDateToStr(xToday());
  d.SYNC10 = xNowHHMM();
  d.SYNC11 = action;
  d.SYNC12 = QStringLiteral("N");
  d.SYNC13 = QStringLiteral("DQM-") + xTrim(customerNo);
  d.SYNC14 = xYN(withMemo);
  d.SendMode = mode;
  d.HEAD[0] = QStringLiteral("최근방문일");
  d.HEAD[1] = QStringLiteral("누적금액");
  d.HEAD[2] = QStringLiteral("이용횟수");
  d.HEAD[3] = QStringLiteral("미수금");
  // Labels 4 and 5 are defaults: once the order is found in its day table, the sale date and the
  // trimmed DQD07 take their place, as DQH01 replaces the label of each order line found.
  d.HEAD[4] = QStringLiteral("주문일자");
  d.HEAD[5] = QStringLiteral("배달자명");
  for (int i = 1; i <= kLines; ++i) d.HEAD[size_t(5 + i)] = QStringLiteral("주문내역%1").arg(i);

  const QString root = xServerPath();
  // A blank number still yields the general fields and the labels, and no table is opened for it.
  if (xIsBlank(customerNo)) return d;

  // The customer master.
  {
    xDataSet ds;
    OpenDQMTable(root, ds, false);
    ds.setOrderByName(QStringLiteral("KVM05"));
    // The number goes to the seek as it came, so the caller passes it padded as KVM05 stores it;
    // AddGuestMemoLine does that padding itself.
    if (seekExact(ds, QStringLiteral("KVM05"), customerNo)) {
      d.SYNC01 = ds.fieldText(QStringLiteral("KVM00"));
      d.SYNC02 = ds.fieldText(QStringLiteral("KVM05"));
      d.SYNC03 = xTrim(ds.fieldText(QStringLiteral("KVM01")));
      d.SYNC04 = xTrim(ds.fieldText(QStringLiteral("DQM11")));
      // The next two fields lose their inner blanks too, not just those at the ends.
      d.SYNC05 = ds.fieldText(QStringLiteral("KVM34")).remove(QLatin1Char(' '));
      d.SYNC06 = ds.fieldText(QStringLiteral("KVM12")).remove(QLatin1Char(' '));
      d.SYNC07 = xTrim(ds.fieldText(QStringLiteral("DQM07")));
      d.SYNC08 = xTrim(ds.fieldText(QStringLiteral("DQM10")));
      d.DATA[0] = ds.fieldText(QStringLiteral("DQM15"));
      d.DATA[1] = number(ds, "DQM03", QStringLiteral("99,999,999"));
      d.DATA[2] = number(ds, "DQM02", QStringLiteral("99,999,999"));
      d.DATA[3] = number(ds, "DQM18", QStringLiteral("99,999,999"));
    }
    ds.close();
  }

  // The last order of the customer in the sale history, and its lines.
  QString saleDate, orderNo;
  {
    xDataSet ds;
    OpenDQHTable(root, ds, false);
    xbase::Table& t = ds.table();
    ds.setOrderByName(QStringLiteral("DQH01"));
    // The filter below compares raw CP949 bytes, so the number is converted once here. Both sides
    // are trimmed, which makes the padding irrelevant.
    const QByteArray wanted = xToCP949(xTrim(customerNo));
    const int field = t.fieldIndex("DQH02");
    xbase::setQuery(t, [wanted, field](const xbase::RecordView& r) {
      std::string_view v = r.raw(size_t(field));
      while (!v.empty() && v.front() == ' ') v.remove_prefix(1);
      while (!v.empty() && v.back() == ' ') v.remove_suffix(1);
      return v == std::string_view(wanted.constData(), size_t(wanted.size()));
    });
    // The rows are ordered by DQH01 and filtered to this customer, so the bottom one is the latest
    // sale; at eof the customer has none and orderNo stays empty, which skips all that follows.
    t.goBottom();
    if (!t.eof()) {
      saleDate = ds.fieldText(QStringLiteral("DQH01"));
      orderNo = xTrim(ds.fieldText(QStringLiteral("DQH1Q")));
    }
    // Lifted before the switch to the DQH1Q order, so the lines below are found by order number
    // alone.
    xbase::clearQuery(t);
    if (!orderNo.isEmpty()) {
      ds.setOrderByName(QStringLiteral("DQH1Q"));
      if (seekExact(ds, QStringLiteral("DQH1Q"), xCP949PadRight(orderNo, 11))) {
        // Rows with the same number stand together in this order, so the loop may stop at the
        // first other number, at the end of the table or after kLines lines.
        for (int i = 1; i <= kLines && !t.eof() && xTrim(ds.fieldText(QStringLiteral("DQH1Q"))) == orderNo;
             ++i, t.skip()) {
          d.HEAD[size_t(5 + i)] = ds.fieldText(QStringLiteral("DQH01"));
          d.DATA[size_t(5 + i)] = lineText(ds);
        }
      }
    }
    ds.close();
  }

  // The order itself in the table of its day (made when it is missing).
  if (!orderNo.isEmpty()) {
    const QDate day = xStrToDate(saleDate);
    xDataSet ds;
    OpenDayTable(root, ds, false, xDayTableName(day.year(), day.month(), day.day()));
    ds.setOrderByName(QStringLiteral("DQD1Q"));
    if (seekExact(ds, QStringLiteral("DQD1Q"), orderNo)) {
      d.HEAD[4] = saleDate;
      d.HEAD[5] = xTrim(ds.fieldText(QStringLiteral("DQD07")));
      d.DATA[4] = ds.fieldText(QStringLiteral("DQD04")) + QLatin1Char(' ') +
                  xTrim(number(ds, "DQD10", QStringLiteral("9,999,999")));
      d.DATA[5] =
          ds.fieldText(QStringLiteral("DQD05")) + QLatin1Char(' ') + xTrim(ds.fieldText(QStringLiteral("DQD1E")));
    }
    ds.close();
  }
  return d;
}

void SyncGuestToApp(const QString& mode, const QString& action, const QString& customerNo, bool withMemo) {
  TSyncComm comm;
  comm.Data = xBuildGuestSyncData(mode, action, customerNo, withMemo);
  comm.Send();
}

bool FindGuestBySeqNo(const QString& key, QString& number, QString& name, QString& info, QString& tel,
                      QString& mobile) {
  // Once trimmed, a blank key would equal a blank KVM00, so it is refused before the table is
  // opened.
  if (xIsBlank(key)) return false;
  xDataSet ds;
  OpenDQMTable(xServerPath(), ds, false);
  ds.setOrderByName(QStringLiteral("KVM00"));
  const bool found = seekExact(ds, QStringLiteral("KVM00"), key);
  if (found) {
    number = ds.fieldText(QStringLiteral("KVM05"));
    name = ds.fieldText(QStringLiteral("KVM01"));
    info = ds.fieldText(QStringLiteral("DQM11"));
    tel = ds.fieldText(QStringLiteral("KVM34"));
    mobile = ds.fieldText(QStringLiteral("KVM12"));
  }
  ds.close();
  return found;
}

bool AddGuestMemoLine(const QString& customerNo, const QString& prefix1, const QString& prefix2, const QString& memo,
                      QString& fileName) {
  const QString no = xTrim(customerNo);
  if (no.isEmpty()) return false;
  const QString path = xCustomerMemoPath(no);
  if (path.isEmpty()) return false;
  {
    // Customer numbers are stored right-aligned in ten places.
    xDataSet ds;
    OpenDQMTable(xServerPath(), ds, false);
    ds.setOrderByName(QStringLiteral("KVM05"));
    const bool known = seekExact(ds, QStringLiteral("KVM05"), xCP949PadLeft(no, 10));
    ds.close();
    if (!known) return false;
  }
  // Set once the customer is known and before the write, so the caller has the name even when the
  // save fails.
  fileName = path;
  const QString prefix = prefix1 + prefix2;
  const QString line = prefix.isEmpty() ? xTrim(memo) : prefix + QLatin1Char(' ') + xTrim(memo);
  // The new line goes in front, so the whole file is read and written again.
  QStringList lines = xReadMemoLines(path);
  if (lines.isEmpty())
    lines << line;
  else if (xIsBlank(lines.first()))
    lines[0] = line;
  else
    lines.prepend(line);
  return xSaveMemoLines(lines, path);
}
