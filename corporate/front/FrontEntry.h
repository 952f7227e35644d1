#pragma once
// The consultation log's entries without a window: a new entry (with the
// caller data CallDesk handed over, used once), the save of an entry into
// KVFRONT.DBF with its search text, the window width setting and the
// "same customer" and "same telephone" selections as predicates.
#include <QHash>
#include <QString>
#include <functional>

#include "tables/uLibKV.h"

// One consultation as the screen holds it: KVFRONT01..KVFRONT16 by field
// name, the completed box and the memo.
struct FrontEntry {
  QHash<QString, QString> text;
  bool completed = false;
  QString memo;
  QString value(const QString& f) const { return text.value(f); }
  void set(const QString& f, const QString& v) { text.insert(f, v); }
};

// The caller CallDesk hands over; it serves the next new entry only.
struct FrontCaller {
  QString Tel;
  QString Info;
  QString GuestNo;
  bool isSet() const { return !Tel.isEmpty() || !Info.isEmpty() || !GuestNo.isEmpty(); }
};

// A new entry: today, now, the remembered consultant, the caller's data
// (a number beginning "01" into the mobile, any other into the telephone;
// the mobile is "01" otherwise); the caller data is cleared once used.
FrontEntry xNewFrontEntry(const QString& consultant, FrontCaller& caller);

// KVFRONT65: customer information + subject + telephone + "," + mobile,
// every blank and "-" removed, cut to 99 bytes between characters.
QString xFrontSearchText(const QString& info, const QString& subject, const QString& tel, const QString& mobile);

// Writes the entry into the current row (appended first when `append`):
// KVFRONT01..16 as given, KVFRONT77 "완료" or blank, KVFRONT99 "good",
// KVFRONT65 from the fields as read back, the memo into KVFRONT88; one
// lock, write, unlock, commit. False (nothing written) with the reason in
// `refusal` for the screen to show when CP949 cannot hold a text, or when
// another PC deleted the entry (or changed its moment) since it was read.
// With `loaded` (the entry as the screen loaded it) a change is written
// only while the row is live and as loaded; false otherwise, and the
// loaded record's message is the refusal. Shows nothing.
class xLoadedRecord;
bool xSaveFrontEntry(xDataSet& front, const FrontEntry& entry, bool append, QString& refusal,
                     xLoadedRecord* loaded = nullptr);

// The notes KVFRONT88 of the current row (the memo text, CP949 decoded).
QString xFrontMemo(xDataSet& front);

// The window width of KVFRONT.INI [KVFRONT] WIDTH: below 1022 gives 1022,
// above 1154 gives 1154; text that is no number gives 1022.
int xFrontWindowWidth(const QString& stored);

// "동일한 전화번호": rows whose KVFRONT05 (trimmed) equals the telephone
// (trimmed) or whose KVFRONT12 equals the mobile; a side takes part only
// when it holds at least 7 digits. Empty when neither side does.
std::function<bool(const xbase::RecordView&)> xFrontSameTelephone(const QString& tel, const QString& mobile);
