/*
 * Stores, searches and imports the rows of shipped serial numbers and keeps the caption settings
 * of their screen. Screen and import rows are both written by SaveModelRow, which fills the nine
 * fields and then derives the search text KVMODEL66 from them. The searches read that one field,
 * which holds no blanks, so they strip the blanks from the typed text too. Matching is done on
 * CP949 bytes, which is why text is converted or checked for that code page first.
 */
#include "serials/ModelRows.h"

#include <algorithm>
#include <memory>
#include <vector>

#include "platform/xbase/Expression.h"
#include "platform/xbase/Filter.h"
#include "settings/xIniFile.h"
#include "settings/xSettings.h"
#include "tables/uLibKV.h"
#include "tables/xLoadedRecord.h"
#include "tables/xUniqueKeys.h"
#include "text/xCodePage.h"
#include "text/xText.h"
#include "text/xYesNo.h"

namespace {
// Field widths in bytes, by row index: entry 0 belongs to KVMODEL01.
const int kWidths[9] = {22, 22, 10, 44, 22, 22, 10, 40, 22};
const QString kModelRowsSection = QStringLiteral("FORM");
}  // namespace

QString xModelField(int i) { return QStringLiteral("KVMODEL%1").arg(i + 1, 2, 10, QLatin1Char('0')); }

// Each text is cut to its field width, so the result holds nothing the field would lose. The parts
// then stand together: "AB 12" followed by "X 1" gives "AB12X1", and a search can match across two
// fields. The six widths add up to 172 bytes, so the cut at 170 matters only when hardly a blank
// was removed.
QString ModelSearchText(const ModelRow& r) {
  QString s;
  for (int i : {0, 3, 4, 5, 7, 8}) s += xCP949PadRight(xCP949Left(r[i], kWidths[i]), kWidths[i]);
  s.remove(QLatin1Char(' '));
  return xCP949Left(s, 170);
}

// At the end of the table the answer is nine empty texts.
ModelRow ReadModelRow(const xDataSet& ds) {
  ModelRow r;
  if (ds.table().eof()) return r;
  for (int i = 0; i < 9; ++i) r[i] = ds.fieldText(xModelField(i));
  return r;
}

bool SaveModelRow(xDataSet& ds, const ModelRow& r, bool isNew, QString* refused, xLoadedRecord* loaded) {
  // All nine texts are checked before the first write, so a refused row leaves the table
  // untouched.
  for (int i = 0; i < 9; ++i)
    if (!xCanEncodeCP949(r[i])) {
      if (refused) *refused = r[i];
      return false;
    }
  auto write = [&] {
    for (int i = 0; i < 9; ++i) ds.setFieldText(xModelField(i), r[i]);
    // Built from the fields as read back, not from r, so it must follow the loop that sets them.
    ds.setFieldText(QStringLiteral("KVMODEL66"), ModelSearchText(ReadModelRow(ds)));
  };
  if (loaded) return xWriteLoadedRecord(*loaded, ds, isNew, write);
  xLockedWrite(ds.table(), isNew ? xWriteTo::NewRecord : xWriteTo::Current, write);
  return true;
}

std::function<bool(const xbase::RecordView&)> xModelSearchPredicate(
    const QString& text, const std::function<bool(const xbase::RecordView&)>& caller) {
  QString t = text;
  t.remove(QLatin1Char(' '));
  bool ok = false;
  const QByteArray b = xToCP949(t, &ok);
  // The byte FF occurs in no CP949 character, so a text that cannot be converted matches no row.
  const std::string needle = ok ? std::string(b.constData(), size_t(b.size())) : std::string("\xFF\xFF");
  return [needle, caller](const xbase::RecordView& r) {
    const int i = r.find("KVMODEL66");
    if (i < 0 || !xbase::containsText(r.raw(size_t(i)), needle)) return false;
    return !caller || caller(r);
  };
}

ModelSearch xModelSearch(xDataSet& ds, const QString& text,
                         const std::function<bool(const xbase::RecordView&)>& caller) {
  QString t = text;
  t.remove(QLatin1Char(' '));
  bool ok = false;
  const QByteArray b = xToCP949(t, &ok);
  // Shared, because the returned filter outlives this call and its copies should use one list.
  auto hits = std::make_shared<std::vector<uint32_t>>();
  xbase::Table& table = ds.table();
  const int field = table.fieldIndex("KVMODEL66");
  if (ok && !b.isEmpty() && field >= 0) {
    // The caller's rows (or every live row) are the visible ones while the
    // field is read; the hits come in record order.
    const auto before = table.filter();
    // After a successful read the table keeps the caller's rows, or no restriction, until the
    // caller sets the returned filter; after a failure the earlier filter is put back.
    try {
      if (caller)
        xbase::setQuery(table, caller);
      else
        xbase::clearQuery(table);
      *hits = xbase::findContaining(table, field, std::string_view(b.constData(), size_t(b.size())));
    } catch (...) {
      xbase::setQuery(table, before);
      throw;
    }
  }
  ModelSearch out;
  out.count = uint32_t(hits->size());
  out.filter = [hits, caller](const xbase::RecordView& r) {
    // The binary search needs the ascending record order of the hits: with hits 3, 8 and 21,
    // record 8 passes and 9 does not. The list is fixed at search time, while the caller's
    // condition is tested anew.
    return std::binary_search(hits->begin(), hits->end(), r.recno) && (!caller || caller(r));
  };
  return out;
}

std::function<bool(const xbase::RecordView&)> xModelCompanyPredicate(const QString& companyNo) {
  const QByteArray b = xToCP949(xPadLeft(xTrim(companyNo), 10));
  const std::string key(b.constData(), size_t(b.size()));
  return [key](const xbase::RecordView& r) {
    const int i = r.find("KVMODEL07");
    // The whole field is compared, so "123" must become seven blanks and "123" to match.
    return i >= 0 && r.raw(size_t(i)) == key;
  };
}

QString ModelSettings::iniPath() { return xLogFile(QStringLiteral("KVMODEL.INI")); }

ModelSettings ModelSettings::Load() {
  xEnsureLogFolder();
  const xIniFile ini(iniPath());
  ModelSettings s;
  for (int i = 0; i < 3; ++i) {
    // Indexes 0 to 2 become the key endings "04" to "06"; Save must build them the same way.
    const QString n = QString::number(i + 4).rightJustified(2, QLatin1Char('0'));
    s.chk[i] = xYes(ini.value(kModelRowsSection, "CHK" + n, QStringLiteral("N")));
    // A missing caption keeps the default set in the struct.
    s.fld[i] = ini.value(kModelRowsSection, "FLD" + n, s.fld[i]);
    s.eng[i] = xYes(ini.value(kModelRowsSection, "ENG" + n, QStringLiteral("N")));
  }
  return s;
}

bool ModelSettings::Save() const {
  // Checked for all captions first, so a refusal leaves the file as it was.
  for (const QString& f : fld)
    if (!xCanEncodeCP949(f)) return false;
  xEnsureLogFolder();
  xIniFile ini(iniPath());
  for (int i = 0; i < 3; ++i) {
    const QString n = QString::number(i + 4).rightJustified(2, QLatin1Char('0'));
    ini.setValue(kModelRowsSection, "CHK" + n, xYN(chk[i]));
    // Eight bytes hold four Hangul syllables, as in "제조회사".
    ini.setValue(kModelRowsSection, "FLD" + n, xCP949Left(fld[i], 8));
    ini.setValue(kModelRowsSection, "ENG" + n, xYN(eng[i]));
  }
  return ini.save();
}

QString ModelSettings::title(int i) const {
  static const char* const standard[3] = {"모 델 명", "제품사양", "수 입 원"};
  return chk[i] ? fld[i] : QString::fromUtf8(standard[i]);
}

QString ModelSettings::label(int i) const { return QStringLiteral("*") + title(i); }

// The sheet order differs from the field order at the end: cells 6, 7 and 8 go to KVMODEL09, 07
// and 08. Missing cells read as empty, so a short row is accepted.
ModelRow TKVModelimport::RowOfCells(const QStringList& c) {
  ModelRow r;
  r[0] = xTrim(c.value(0));
  r[1] = xTrim(c.value(1));
  r[2] = xNormalizeDate(xTrim(c.value(2)));
  r[3] = xTrim(c.value(3));
  r[4] = xTrim(c.value(4));
  r[5] = xTrim(c.value(5));
  r[8] = xTrim(c.value(6));
  r[6] = xPadLeft(xTrim(c.value(7)), 10);
  r[7] = xTrim(c.value(8));
  return r;
}

TxSheetCheck TKVModelimport::Check() const {
  // The numbers are sheet columns, not field indexes: the company number is cell 7 here but r[6]
  // in the row.
  return TxSheetCheck({{0, QStringLiteral("일련번호(부터)"), QStringLiteral("KVMODEL01"), TxCell::Code},
                       {1, QStringLiteral("일련번호(까지)"), QStringLiteral("KVMODEL02"), TxCell::Code},
                       {2, QStringLiteral("출고일자"), QStringLiteral("KVMODEL03"), TxCell::Date},
                       {7, QStringLiteral("판매처코드"), QStringLiteral("KVMODEL07"), TxCell::Code}},
                      m_table.active() ? &m_table.table() : nullptr, {0});
}

QString TKVModelimport::ImportRow(const QString& mode, const QStringList& cells) {
  const ModelRow r = RowOfCells(cells);
  if (xIsBlank(r[0])) return QStringLiteral("E");
  for (int i = 0; i < 9; ++i)
    if (!xCanEncodeCP949(r[i])) {
      // Names the row by its first serial, whichever of its texts was refused.
      Refused << r[0];
      return QStringLiteral("E");
    }
  m_table.setOrderByName(QStringLiteral("KVMODEL01"));
  // Cut and padded to the full 22 bytes, so "A1" does not find "A12".
  const QString key = xCP949PadRight(xCP949Left(r[0], 22), 22);
  const bool exists = xLiveKeyExists(m_table, QStringLiteral("KVMODEL01"), key);
  // An existing serial is overwritten only in mode "over"; any other mode leaves its row alone.
  if (exists && mode != QStringLiteral("over")) return QStringLiteral("D");
  if (exists && m_table.seek(key))
    SaveModelRow(m_table, r, false);
  else
    SaveModelRow(m_table, r, true);
  return QStringLiteral("N");
}
