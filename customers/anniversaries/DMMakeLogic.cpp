/*
 * Builds the conditions of the anniversary list, keeps its last range in an INI file, searches the
 * list and recalculates its dates for a given year. A range travels from Load() through
 * Condition() and xAndCondition() into the filter text a caller sets on the table. The search and
 * the year pass work on the caller's open data set and move its current record.
 */
#include "anniversaries/DMMakeLogic.h"

#include <QDate>

#include "platform/xbase/Expression.h"
#include "platform/xbase/Filter.h"
#include "customers/KVDaysLogic.h"
#include "settings/xIniFile.h"
#include "settings/xSettings.h"
#include "tables/uLibKV.h"
#include "tables/xMark.h"
#include "text/xClock.h"
#include "text/xCodePage.h"
#include "text/xText.h"

namespace {

const QString kDmMakeLogicSection = QStringLiteral("DMMAKE");
std::string dmMakeLogicBytes(const QString& s) { return xToCP949(s).toStdString(); }
QString text(const xbase::Condition& c) { return xFromCP949(QByteArray::fromStdString(c.text())); }

}  // namespace

// Both tests are strictly greater, so a row dated exactly "1900.00.00" stays out.
QString xDMMakeBaseFilter() {
  using xbase::Condition;
  return text(Condition::compare("KVMS01", Condition::Op::Gt, std::string(10, ' ')) &&
              Condition::compare("KVMS02", Condition::Op::Gt, "1900.00.00"));
}

// The parentheses keep an .or. inside either condition from regrouping with the .and. between
// them.
QString xAndCondition(const QString& a, const QString& b) {
  if (a.trimmed().isEmpty()) return b;
  if (b.trimmed().isEmpty()) return a;
  return QStringLiteral("(") + a + QStringLiteral(") .and. (") + b + QStringLiteral(")");
}

QString TDMRange::iniPath() { return xLogFile(QStringLiteral("KVDMMAKE.INI")); }

// Day 31 serves every month because the dates are compared as text: "2024.02.31" still lies above
// every real day of February.
TDMRange TDMRange::Load() {
  xEnsureLogFolder();
  const xIniFile ini(iniPath());
  const QString month = xToday().toString(QStringLiteral("yyyy.MM"));
  TDMRange r;
  r.from = ini.value(kDmMakeLogicSection, QStringLiteral("FROMDATE"), month + QStringLiteral(".01"));
  r.to = ini.value(kDmMakeLogicSection, QStringLiteral("TODATE"), month + QStringLiteral(".31"));
  r.desc = ini.value(kDmMakeLogicSection, QStringLiteral("DESC"), QStringLiteral("_"));
  r.bunru = ini.value(kDmMakeLogicSection, QStringLiteral("BUNRU"), QString());
  return r;
}

void TDMRange::Save() const {
  xEnsureLogFolder();
  xIniFile ini(iniPath());
  ini.setValue(kDmMakeLogicSection, QStringLiteral("FROMDATE"), from);
  ini.setValue(kDmMakeLogicSection, QStringLiteral("TODATE"), to);
  ini.setValue(kDmMakeLogicSection, QStringLiteral("DESC"), desc);
  ini.setValue(kDmMakeLogicSection, QStringLiteral("BUNRU"), bunru);
  ini.save();
}

// Each term is put in front of the ones before, so with all fields filled the text reads KVMS04,
// KVDM12, KVDM05. The local using is needed because this method's own name would otherwise hide
// the type.
QString TDMRange::Condition() const {
  using xbase::Condition;
  Condition c = Condition::between("KVDM05", dmMakeLogicBytes(from), dmMakeLogicBytes(to));
  if (!xIsBlank(bunru)) c = Condition::equals("KVDM12", dmMakeLogicBytes(bunru.trimmed())) && c;
  if (!xIsBlank(desc)) c = Condition::equals("KVMS04", dmMakeLogicBytes(desc.trimmed())) && c;
  return text(c);
}

QString TDMRange::Title() const {
  QString t = from + QStringLiteral("~") + to;
  if (!xIsBlank(desc)) t += QStringLiteral(" / ") + desc.trimmed();
  return t;
}

// Any filter on the data set is dropped first, so a search covers the whole table and not the
// result of the one before.
QString xDMSeek(xDataSet& kvms, int kind, const QString& typed, int& count, uint32_t& recNo) {
  const QString none = QStringLiteral("해당자료가 없습니다. 찾을 자료를 다시 입력하세요");
  recNo = 0;
  count = 0;
  xbase::Table& t = kvms.table();
  xSetFilter(kvms, QString());
  const QString value = typed.trimmed();
  if (value.isEmpty()) return QStringLiteral("찾을 자료가 공백입니다. 찾을 자료를 다시 입력하세요");
  using xbase::Condition;
  if (kind == 0) {
    kvms.setOrderByName(QStringLiteral("KVMS00"));
    const QString key = xPadLeft(value, 10);
    // The field is compared with the full padded key again, so that a seek landing on another
    // number does not count as found.
    if (!kvms.seek(key) || t.eof() || kvms.fieldText(QStringLiteral("KVMS00")) != key) return none;
    count = 1;
    recNo = t.recNo();
    return QString();
  }
  static const char* const tags[4] = {"KVMS00", "KVMS06", "KVMS08", "KVDM05"};
  kvms.setOrderByName(QString::fromLatin1(tags[kind]));
  const Condition c = kind == 3 ? Condition::compare("KVDM05", Condition::Op::ExactEq, dmMakeLogicBytes(value))
                                : Condition::contains(tags[kind], dmMakeLogicBytes(value));
  xbase::setQuery(t, c);
  count = static_cast<int>(xbase::visibleCount(t));
  t.goTop();
  if (count == 0) return none;
  // With several matches recNo stays 0, which tells the caller that the user still has to pick.
  if (count == 1) recNo = t.recNo();
  return QString();
}

// The caller's tag and commit level are noted at the start and put back after the final commit.
int xThisYearPass(xDataSet& kvms, int year, const std::function<aDMRecord(const QString&)>& fill,
                  const std::function<void(int, int)>& progress) {
  xbase::Table& t = kvms.table();
  const xbase::CommitLevel level = kvms.commitLevel();
  const int order = kvms.order();
  kvms.setCommitLevel(xbase::CommitLevel::Normal);
  // Record order is needed because the loop rewrites KVDM05 and KVMS06, which are also tags; under
  // such a tag a changed row could move and be met twice or missed.
  kvms.setOrder(0);
  const int total = static_cast<int>(xbase::visibleCount(t));
  int n = 0;
  for (t.goTop(); !t.eof(); t.skip(1)) {
    if (progress) progress(n + 1, total);
    const QString key = kvms.fieldText(QStringLiteral("KVMS01"));
    // The first character of KVMS01 is the owner's kind and the next ten are the number.
    const QString number = key.mid(1, 10), ownerKind = key.left(1);
    const QString date = kvms.fieldText(QStringLiteral("KVMS02"));
    const bool once = !xKVMSYearly(kvms.fieldText(QStringLiteral("KVMS05")));
    const TKVDaysDates d = xAnniversaryDates(date, kvms.fieldText(QStringLiteral("KVMS03")), year, once);
    const aDMRecord r = fill ? fill(number) : aDMRecord();
    // The dates and the owner's record are ready before the lock is taken, so the lock covers just
    // the field writes.
    xLockedWrite(t, [&] {
      kvms.setFieldText(QStringLiteral("KVMS00"), number);
      kvms.setFieldText(QStringLiteral("KVDM05"), d.solar);
      kvms.setFieldText(QStringLiteral("KVDM06"), d.lunar);
      kvms.setFieldText(QStringLiteral("KVDM04"), xAnniversaryAge(date, year));
      kvms.setFieldText(QStringLiteral("KVDM13"), ownerKind);
      kvms.setFieldText(QStringLiteral("KVMS06"), r[1]);
      xWriteDMCopies(kvms, r);
    });
    ++n;
  }
  // The level is raised before commit() so that this one commit is a full one.
  kvms.setCommitLevel(xbase::CommitLevel::Full);
  t.commit();
  kvms.setCommitLevel(level);
  kvms.setOrder(order);
  return n;
}
