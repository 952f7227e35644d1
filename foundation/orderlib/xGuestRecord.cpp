#include "orderlib/xGuestRecord.h"

#include <QThread>
#include <vector>

#include "orderlib/uLibDQPrt.h"
#include "platform/xbase/Expression.h"
#include "platform/xbase/Filter.h"
#include "sync/uKVSyncComm.h"
#include "sync/uSyncGuest.h"
#include "tables/uKVEvent.h"
#include "tables/uLibKV.h"
#include "tables/xActionJournal.h"
#include "tables/xUniqueKeys.h"
#include "text/xClock.h"
#include "text/xCodePage.h"
#include "text/xText.h"
#include "text/xYesNo.h"

namespace {

const QString kNumberTag = QStringLiteral("KVM05");
const QString kKeyTag = QStringLiteral("KVM00");

QString q(const char* s) { return QString::fromUtf8(s); }

// The anniversary rows a customer holds: date field, content, slot, mark
// field (empty: "양"), relation and note fields (empty: "본인").
struct DayRow {
  const char* date;
  const char* content;
  const char* slot;
  const char* mark;
  const char* relation;
  const char* note;
};
constexpr DayRow kDayRows[] = {
    {"DQM05", "생일기념", "0", "DQM06", nullptr, nullptr}, {"DQM04", "결혼기념", "0", nullptr, nullptr, nullptr},
    {"DQM62", "생일기념", "1", "DQM63", "DQM61", "DQM64"}, {"DQM72", "생일기념", "2", "DQM73", "DQM71", "DQM74"},
    {"DQM82", "생일기념", "3", "DQM83", "DQM81", "DQM84"},
};

}  // namespace

// ---- creation key -------------------------------------------------------------------

QString xGuestCreationKey(const QDateTime& at) { return at.toString(QStringLiteral("yyMMdd-HHmmsszzz")); }

QString xDrawGuestCreationKey(xDataSet& dqm) {
  QString key = xGuestCreationKey(xNow());
  for (int tries = 0; xLiveKeyExists(dqm, kKeyTag, key); ++tries) {
    if (tries > 5000) throw xbase::Error("no free creation key for DQM.DBF");
    QThread::usleep(200);
    key = xGuestCreationKey(xNow());
  }
  return key;
}

// ---- customer number ----------------------------------------------------------------

QString xTakeGuestNumber(const xAppendLock& held, xDataSet& dqm, const QString& wanted) {
  return xTakeNewNumber(held, dqm, QStringLiteral("KVM05"), QStringLiteral("KVM05"), wanted, kGuestNumberWidth);
}

// ---- search text --------------------------------------------------------------------

QString xGuestSearchText(const xGuestFields& value, xGuestSearchSource source) {
  auto v = [&](const char* f) { return value(QString::fromLatin1(f)); };
  const QString information = source == xGuestSearchSource::OrderWindow ? QString() : v("DQM11");
  const QString afterPhone = source == xGuestSearchSource::SheetImport ? QStringLiteral(",") : QString();
  QString s = v("KVM01") + information + v("KVM34") + afterPhone + v("KVM27") + "," + v("KVM28") + "," + v("KVM35") +
              "," + v("KVM12");
  s.remove(QLatin1Char('-'));
  s += "," + v("DQM07") + v("DQM10");
  s.remove(QLatin1Char(' '));
  return xCopyBytes(s, 1, 180);
}

std::optional<std::string> xSearchTextNeedle(const QString& text) {
  bool ok = false;
  const QByteArray bytes = xToCP949(text, &ok);
  if (!ok) return std::nullopt;
  return std::string(bytes.constData(), static_cast<size_t>(bytes.size()));
}

bool xSearchTextContains(std::string_view stored, std::string_view needle) {
  return xbase::containsText(stored, needle);
}

void xSetSearchTextQuery(xbase::Table& t, const QString& text) {
  const std::optional<std::string> needle = xSearchTextNeedle(text);
  const int field = t.fieldIndex("KVM65");
  if (!needle || field < 0) {
    xbase::setQuery(t, [](const xbase::RecordView&) { return false; });
    return;
  }
  xbase::setQuery(t, [field, n = *needle](const xbase::RecordView& r) {
    return xSearchTextContains(r.raw(static_cast<size_t>(field)), n);
  });
}

QList<uint32_t> xSearchTextMatches(xDataSet& ds, const QString& text) {
  QList<uint32_t> out;
  // Nothing can match: the table is not walked.
  if (text.isEmpty() || !xSearchTextNeedle(text)) return out;
  xDataSetState keep(ds);
  xbase::Table& t = ds.table();
  xSetSearchTextQuery(t, text);
  for (t.goTop(); !t.eof(); t.skip(1)) out << t.recNo();
  return out;
}

// ---- address form -------------------------------------------------------------------

void xSwitchGuestAddressForm(xDataSet& dqm, bool roadName) {
  const bool storedRoad = xYes(dqm.fieldText(QStringLiteral("KVM80")));
  if (storedRoad != roadName) {
    // The form being left goes into KVM81..KVM83.
    dqm.setFieldText(QStringLiteral("KVM81"), dqm.fieldText(QStringLiteral("KVM31")));
    dqm.setFieldText(QStringLiteral("KVM82"), dqm.fieldText(QStringLiteral("KVM32")));
    dqm.setFieldText(QStringLiteral("KVM83"), dqm.fieldText(QStringLiteral("KVM33")));
  }
  dqm.setFieldText(QStringLiteral("KVM80"), xYN(roadName));
}

// ---- anniversaries ------------------------------------------------------------------

QString xGuestDayKey(const QString& number, const QString& content, const QString& slot) {
  return "M" + xPadLeft(xTrim(number), kGuestNumberWidth) + xPadRight(content, 20) + slot;
}

QList<TGuestDay> xGuestDays(const xGuestFields& value) {
  QList<TGuestDay> days;
  for (const DayRow& row : kDayRows) {
    const QString date = value(q(row.date));
    if (!(date > QLatin1String("0000.00.00"))) continue;
    const QString mark = row.mark ? value(q(row.mark)) : QStringLiteral("양");
    const QString note = row.relation ? value(q(row.relation)) + " " + value(q(row.note)) : QStringLiteral("본인");
    days.push_back({date, q(row.content), q(row.slot), mark, note});
  }
  return days;
}

void xWriteGuestDays(xDataSet& kvms, const QString& number, const QString& name, const QList<TGuestDay>& days) {
  if (!kvms.hasTag(QStringLiteral("KVMS01"))) return;
  kvms.setOrderByName(QStringLiteral("KVMS01"));
  for (const TGuestDay& day : days) {
    xSeekOrAppend(kvms, xGuestDayKey(number, day.content, day.slot), [&](bool) {
      kvms.setFieldText(QStringLiteral("KVMS01"), "M" + number);
      kvms.setFieldText(QStringLiteral("KVMS02"), day.date);
      kvms.setFieldText(QStringLiteral("KVMS02M"), xCopyBytes(day.date, 6, 5));
      kvms.setFieldText(QStringLiteral("KVMS03"), day.mark);
      kvms.setFieldText(QStringLiteral("KVMS04"), day.content);
      kvms.setFieldText(QStringLiteral("KVMS05"), QStringLiteral("Y"));
      kvms.setFieldText(QStringLiteral("KVMS06"), name);
      kvms.setFieldText(QStringLiteral("KVMS07"), day.slot);
      kvms.setFieldText(QStringLiteral("KVMS08"), day.note);
    });
  }
}

// ---- receivables --------------------------------------------------------------------

void xRenameGuestReceivables(xDataSet& dqs, const QString& number, const QString& name) {
  if (!dqs.hasTag(QStringLiteral("DQS01"))) return;
  dqs.setOrderByName(QStringLiteral("DQS01"));
  xbase::Table& t = dqs.table();
  const QString n = xPadLeft(xTrim(number), kGuestNumberWidth);
  if (!dqs.seek(n)) return;
  // The rows first, then the writes: the walk never stands on a row that
  // is being written.
  std::vector<uint32_t> rows;
  for (; !t.eof() && xPadLeft(xTrim(dqs.fieldText(QStringLiteral("DQS01"))), kGuestNumberWidth) == n; t.skip(1))
    rows.push_back(t.recNo());
  for (uint32_t r : rows) {
    t.goTo(r);
    xLockedWrite(t, [&] { dqs.setFieldText(QStringLiteral("DQS08"), name); });
  }
}

// ---- delete -------------------------------------------------------------------------

bool xDeleteGuest(xDataSet& dqm, xDataSet& events, const QString& syncMode) {
  xbase::Table& t = dqm.table();
  if (t.eof()) return false;
  const QString number = xPadLeft(xTrim(dqm.fieldText(kNumberTag)), kGuestNumberWidth);
  const uint32_t recno = t.recNo();
  // The record as it is now, locked until it is deleted: a customer that
  // another PC deleted or renumbered meanwhile stays as it is.
  if (!xLockIfUnchanged(dqm, {kNumberTag, kKeyTag})) return false;
  xRecordLock lock(t, recno);  // held already; given up on every path
  // A renumbering or deletion of the customer that a dead program left
  // half-done is finished first; then the customer may no longer be this.
  const xActionTables tables = xFinishActionsOnRecord(t, recno, {&events.table()});
  const QString root = xActionRootOf(t);
  if (t.deleted() || xPadLeft(xTrim(dqm.fieldText(kNumberTag)), kGuestNumberWidth) != number) return false;
  // The app server's notice is made while the customer stands and sent once
  // the deletion does.
  TSyncComm sync;
  if (syncMode != QLatin1String("N")) sync.Data = xBuildGuestSyncData(syncMode, QStringLiteral("D"), number, false);
  // The change-log row, the linked rows and the picture, the record: one
  // action, which a program killed half-way leaves for the next to finish.
  xJournalAction action(root, QStringLiteral("guestdel"));
  action.setSubject(QStringLiteral("고객 ") + number.trimmed());
  events.table().appendBlank();
  xFillEvent(QStringLiteral("DQM"), QStringLiteral("삭제"), number, QString(), events);
  action.takeAppend(events.table());
  xTakeGuestLinksDeletion(root, number, action);
  t.goTo(recno);
  action.takeDelete(t);
  action.run(tables);
  lock.release();
  if (syncMode != QLatin1String("N")) sync.Send();
  return true;
}
