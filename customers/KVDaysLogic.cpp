/*
 * Computes the dates of an anniversary and keeps its table row in step with its planner lines.
 * Save refuses unencodable text first, then checks the loaded row, moves the planner lines, works
 * out the dates and writes the fields under a lock. Delete takes the planner lines away before the
 * row. The two share scheduleLines and currentItem, which depend on the data set standing on the
 * right row.
 */
#include "KVDaysLogic.h"

#include "calendar/xLunar.h"
#include "tables/uLibKV.h"
#include "tables/xLoadedRecord.h"
#include "text/xClock.h"
#include "text/xCodePage.h"
#include "text/xText.h"
#include "text/xYesNo.h"
#include "widgets/xEdit.h"

namespace {

// A conversion result equal to this is kept out of the year comparison in xAnniversaryDates.
const QString kNoDate = QStringLiteral("0000.00.00");

int yearOfDate(const QString& date) { return xYearOf(xStrToDate(date)); }

// "YYYY" + the ".MM.DD" of a date.
QString inYear(int year, const QString& date) { return QString::number(year) + date.mid(4); }

}  // namespace

TKVDaysDates xAnniversaryDates(const QString& date, const QString& mark, int year, bool keepYear) {
  const int y = keepYear ? xStrToInt(date.left(4)) : year;
  bool leap = false;
  TKVDaysDates out;
  // Trimming lets a blank-padded mark match too.
  if (mark.trimmed() == QStringLiteral("양")) {
    out.solar = inYear(y, date);
    out.lunar = xLunarConvert(out.solar, leap, QStringLiteral("N"));
    return out;
  }
  out.lunar = inYear(y, date);
  out.solar = xLunarConvert(out.lunar, leap, QStringLiteral("L"));
  // Example for year 2024: lunar 2024.12.10 falls on solar 2025.01.09, so lunar 2023.12.10 is
  // used, which is solar 2024.01.20.
  if (!keepYear && out.solar != kNoDate && xStrToInt(out.solar.left(4)) > y) {
    out.lunar = inYear(y - 1, date);
    out.solar = xLunarConvert(out.lunar, leap, QStringLiteral("L"));
  }
  return out;
}

// The starting year counts as 1: a date in 1960 gives " 65" for 2024.
QString xAnniversaryAge(const QString& date, int year) { return xIntPadLeft(year - yearOfDate(date) + 1, 3); }

// Sets fields of the current row without locking, so Save calls it inside xLockedWrite. Each pair
// is a field and its index in the record, 2 to 17.
void xWriteDMCopies(xDataSet& kvms, const aDMRecord& r) {
  static const char* const fields[][2] = {{"KVDM02", "2"},  {"KVDM08", "3"},  {"KVDM09", "4"},  {"KVDM11", "5"},
                                          {"KVDM12", "6"},  {"KVDM21", "7"},  {"KVDM22", "8"},  {"KVDM23", "9"},
                                          {"KVDM24", "10"}, {"KVDM25", "11"}, {"KVDM26", "12"}, {"KVDM31", "13"},
                                          {"KVDM32", "14"}, {"KVDM33", "15"}, {"KVDM39", "16"}, {"KVDM49", "17"}};
  for (const auto& f : fields) kvms.setFieldText(QString::fromLatin1(f[0]), r[QByteArray(f[1]).toInt()]);
}

TKVDaysItem TKVDaysWriter::currentItem() const {
  TKVDaysItem it;
  // A closed table or one past its end gives the default item: empty texts, yearly true.
  if (!m_kvms.active() || m_kvms.table().eof()) return it;
  it.date = m_kvms.fieldText(QStringLiteral("KVMS02"));
  it.mark = m_kvms.fieldText(QStringLiteral("KVMS03"));
  it.content = m_kvms.fieldText(QStringLiteral("KVMS04"));
  it.note = m_kvms.fieldText(QStringLiteral("KVMS08"));
  it.yearly = xKVMSYearly(m_kvms.fieldText(QStringLiteral("KVMS05")));
  return it;
}

void TKVDaysWriter::scheduleLines(bool add, const TKVDaysItem& item, const QString& name, bool forYearly) {
  const int y = xYearOf(xToday());
  xUpdateScheduleLine(m_root, add, item.date, item.mark, name, item.note, item.content);
  // A yearly event from 1990.05.03 also gets a 2024.05.03 line when the clock says 2024; a date
  // already in this year gets one line, not two.
  if (forYearly && yearOfDate(item.date) != y)
    xUpdateScheduleLine(m_root, add, inYear(y, item.date), item.mark, name, item.note, item.content);
}

bool TKVDaysWriter::Save(const TKVDaysItem& item, bool isNew, xLoadedRecord* loaded) {
  m_message.clear();
  const QString bad = xCP949Unencodable(item.date + item.mark + item.content + item.note + OwnerName);
  if (!bad.isEmpty()) {
    m_message = TxEdit::refusedTextMessage(bad);
    return false;
  }
  xbase::Table& t = m_kvms.table();
  // The row is checked and locked before its planner lines move, and stays
  // locked until it is written.
  xLoadedRelease release(isNew ? nullptr : loaded);
  if (!isNew && loaded && loaded->check(m_kvms) != xLoadedRecord::State::Same) return false;
  if (!isNew && t.eof()) {
    m_message = xLoadedRecord::deletedMessage(QStringLiteral("기념일"));
    return false;
  }
  const int y = xYearOf(xToday());
  // The key without its first character is the owner's number. Without a FillOwnerRecord callback
  // the contact copies come from a default record.
  const QString ownerNo = OwnerKey.mid(1);
  const aDMRecord record = FillOwnerRecord ? FillOwnerRecord(ownerNo) : aDMRecord();

  if (isNew) {
    scheduleLines(true, item, OwnerName, item.yearly);
  } else {
    // Old planner lines are removed by the stored values and stored name, so this must run before
    // the row is overwritten.
    const TKVDaysItem stored = currentItem();
    scheduleLines(false, stored, m_kvms.fieldText(QStringLiteral("KVMS06")), true);
    scheduleLines(true, item, OwnerName, item.yearly);
  }
  const TKVDaysDates dates = xAnniversaryDates(item.date, item.mark, y);

  const QString mark = item.mark.isEmpty() ? QStringLiteral("  ") : item.mark;
  xLockedWrite(t, isNew ? xWriteTo::NewRecord : xWriteTo::Current, [&] {
    m_kvms.setFieldText(QStringLiteral("KVMS00"), ownerNo);
    m_kvms.setFieldText(QStringLiteral("KVMS01"), OwnerKey);
    m_kvms.setFieldText(QStringLiteral("KVMS02"), item.date);
    // Month and day alone: "1990.05.03" gives "05.03".
    m_kvms.setFieldText(QStringLiteral("KVMS02M"), item.date.mid(5, 5));
    m_kvms.setFieldText(QStringLiteral("KVMS03"), mark);
    m_kvms.setFieldText(QStringLiteral("KVMS04"), item.content);
    m_kvms.setFieldText(QStringLiteral("KVMS05"), xYN(item.yearly));
    m_kvms.setFieldText(QStringLiteral("KVMS06"), OwnerName);
    // A change leaves KVMS07 as the row has it.
    if (isNew) m_kvms.setFieldText(QStringLiteral("KVMS07"), QString());
    m_kvms.setFieldText(QStringLiteral("KVMS08"), item.note);
    m_kvms.setFieldText(QStringLiteral("KVDM04"), xAnniversaryAge(item.date, y));
    m_kvms.setFieldText(QStringLiteral("KVDM05"), dates.solar);
    m_kvms.setFieldText(QStringLiteral("KVDM06"), dates.lunar);
    m_kvms.setFieldText(QStringLiteral("KVDM13"), OwnerKey.left(1));
    xWriteDMCopies(m_kvms, record);
  });
  return true;
}

void TKVDaysWriter::Delete() {
  xbase::Table& t = m_kvms.table();
  if (t.eof()) return;
  // The lines are found through the row's fields, so they go while the row is still current.
  scheduleLines(false, currentItem(), m_kvms.fieldText(QStringLiteral("KVMS06")), true);
  xLockedWrite(t, [&] { t.deleteRecord(); });
}
