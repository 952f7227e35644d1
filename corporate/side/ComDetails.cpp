/*
 * Reads and writes a company's detail row, the captions shown beside it, and single columns of a
 * preset table. A screen passes the same xLoadedRecord to LoadComDetails and later to
 * SaveComDetails, which lets the save compare the row with what was loaded. PresetColumn reads a
 * whole column into a list, shifts the list and writes it back from the first changed record,
 * leaving the other columns alone.
 */
#include "side/ComDetails.h"

#include <QDir>

#include "settings/xIniFile.h"
#include "settings/xSettings.h"
#include "tables/uLibKV.h"
#include "tables/xLoadedRecord.h"
#include "tables/xUniqueKeys.h"
#include "text/xCodePage.h"
#include "text/xText.h"

namespace {
const QString kComDetailsSection = QStringLiteral("FORM");
// Index 0 is FLD02 and index 19 is FLD21. The fields are numbered alike, as KVCOM01 holds the
// owner key.
QString key(int i) { return QStringLiteral("FLD%1").arg(i + 2, 2, 10, QLatin1Char('0')); }
QString field(int i) { return QStringLiteral("KVCOM%1").arg(i + 2, 2, 10, QLatin1Char('0')); }
}  // namespace

QString xComCaptionsPath() { return xServerPath() + QStringLiteral("/LOG/KVCOM.INI"); }

QStringList xComDefaultCaptions() {
  QStringList out = {"Computer", "MainBoard", "HardDisk",  "VideoCard", "Monitor",
                     "I/O Card", "Modem/Lan", "SoundCard", "CD Drive",  "Printer"};
  // The number is padded to two places, giving "ETC( 1)" up to "ETC(10)". The ten names and these
  // ten must together make kComFields, because LoadComCaptions indexes the list directly.
  for (int i = 1; i <= 10; ++i) out << QStringLiteral("ETC(%1)").arg(i, 2);
  return out;
}

QStringList LoadComCaptions() {
  const QStringList defaults = xComDefaultCaptions();
  const xIniFile ini(xComCaptionsPath());
  QStringList out;
  for (int i = 0; i < kComFields; ++i) out << ini.value(kComDetailsSection, key(i), defaults[i]);
  return out;
}

bool SaveComCaptions(const QStringList& captions) {
  for (const QString& c : captions)
    if (!xCanEncodeCP949(c)) return false;
  QDir().mkpath(xServerPath() + QStringLiteral("/LOG"));
  xIniFile ini(xComCaptionsPath());
  // Cut to 12 bytes, which is six Hangul characters. A list that is too short writes empty
  // captions for the rest.
  for (int i = 0; i < kComFields; ++i) ini.setValue(kComDetailsSection, key(i), xCP949Left(captions.value(i), 12));
  return ini.save();
}

QStringList LoadComDetails(xDataSet& kvcom, const QString& ownerKey, xLoadedRecord* loaded, const QString& what,
                           const QStringList& captions) {
  QStringList out;
  kvcom.setOrderByName(QStringLiteral("KVCOM01"));
  const QString k = xPadRight(ownerKey, 11);
  const bool found = xLiveKeyExists(kvcom, QStringLiteral("KVCOM01"), k) && kvcom.seek(k);
  for (int i = 0; i < kComFields; ++i) out << (found ? xTrim(kvcom.fieldText(field(i))) : QString());
  if (loaded) {
    xLoadedRecord::Titles titles;
    for (int i = 0; i < kComFields; ++i) titles.push_back({field(i), captions.value(i, field(i))});
    // None yet: the save makes it only while no other PC has meanwhile.
    if (found)
      loaded->load(kvcom, what, titles);
    else
      loaded->loadAbsent(kvcom, what, titles);
  }
  return out;
}

bool SaveComDetails(xDataSet& kvcom, const QString& ownerKey, const QStringList& values, QString* refused,
                    xLoadedRecord* loaded) {
  for (const QString& v : values)
    if (!xCanEncodeCP949(v)) {
      if (refused) *refused = v;
      return false;
    }
  kvcom.setOrderByName(QStringLiteral("KVCOM01"));
  // Stands in when the caller passes no loaded record, so no earlier state is compared.
  xLoadedRecord none;
  return xWriteKeyedRow(loaded ? *loaded : none, kvcom, xPadRight(ownerKey, 11), [&](bool appended) {
    if (appended) kvcom.setFieldText(QStringLiteral("KVCOM01"), ownerKey);
    // Values missing from a short list are written as blanks.
    for (int i = 0; i < kComFields; ++i) kvcom.setFieldText(field(i), values.value(i));
  });
}

QStringList PresetColumn::Values() {
  QStringList out;
  xbase::Table& t = m_table.table();
  // Goes by record number, so list position r - 1 belongs to record r; writeFrom relies on this.
  // The table's current record is moved.
  for (uint32_t r = 1; r <= t.recCount(); ++r) {
    t.goTo(r);
    out << m_table.fieldText(m_column);
  }
  return out;
}

void PresetColumn::writeFrom(uint32_t first, const QStringList& values) {
  xbase::Table& t = m_table.table();
  for (uint32_t r = first; r <= uint32_t(values.size()); ++r) {
    t.goTo(r);
    xLockedWrite(t, [&] { m_table.setFieldText(m_column, values.at(int(r) - 1)); });
  }
}

bool PresetColumn::DeletePresetValue(uint32_t row) {
  xbase::Table& t = m_table.table();
  xAppendLock lock(t);
  QStringList values = Values();
  if (values.isEmpty() || row < 1 || row > uint32_t(values.size())) return false;
  // With A, B, C and row 2 the list becomes A, C and then A, C, blank; records 2 and 3 are
  // rewritten.
  values.removeAt(int(row) - 1);
  values << QString();
  writeFrom(row, values);
  t.goTo(row);
  return true;
}

uint32_t PresetColumn::InsertPresetBlank(uint32_t row) {
  xbase::Table& t = m_table.table();
  xAppendLock lock(t);
  QStringList values = Values();
  // Appended after the column was read, so the list, once it has grown by one, is again as long as
  // the table.
  xLockedWrite(t, xWriteTo::NewRecord, [] {});
  // With A, B, C and row 1, `at` is 1: the list becomes A, blank, B, C, records 2 to 4 are written
  // and 2 is returned. Row 0 opens the first record, and a row past the end opens the last.
  const uint32_t at = values.isEmpty() ? 0 : std::min<uint32_t>(row, uint32_t(values.size()));
  values.insert(int(at), QString());
  writeFrom(at + 1, values);
  t.goTo(at + 1);
  return at + 1;
}
