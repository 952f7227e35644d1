/*
 * Saves an employee of a company and keeps the matching individual in step. RegisterCorpMember
 * makes its checks first, then writes or deletes the KVM row, and writes the KVCMEM row last, so
 * each refusal comes before anything is written. Both data sets are moved or written through their
 * current record, which makes the order of seek and write matter.
 */
#include "side/CorpMember.h"

#include "tables/uLibKV.h"
#include "tables/xLoadedRecord.h"
#include "tables/xUniqueKeys.h"
#include "text/xClock.h"
#include "text/xCodePage.h"
#include "text/xText.h"

namespace {

QString stripped(QString s, bool dashes) {
  // "02-123 4567" becomes "021234567" with `dashes` set and "02-1234567" without.
  s.remove(QLatin1Char(' '));
  if (dashes) s.remove(QLatin1Char('-'));
  return s;
}

}  // namespace

CorpMemberRegistry::CorpMemberRegistry(xDataSet& kvm, xDataSet& kvcmem) : m_kvm(kvm), m_kvcmem(kvcmem) {}

QString CorpMemberRegistry::LastNumber() {
  const QString last = xHighestKeyText(m_kvm, QStringLiteral("KVM05"), QStringLiteral("KVM05"));
  return last.isEmpty() ? xPadLeft(QStringLiteral("0"), 10) : xPadLeft(xTrim(last), 10);
}

// Reserves nothing: another PC may take the number first, which the test in RegisterCorpMember
// finds out.
QString CorpMemberRegistry::ProposeMemberNumber() { return xPadLeft(xTrim(xNextCode(xTrim(LastNumber()))), 10); }

// Right alignment makes text order agree with number order: a space sorts before a digit, so 9
// comes before 10.
QString CorpMemberRegistry::AlignNumber(const QString& typed) { return xPadLeft(xTrim(typed), 10); }

QString CorpMemberRegistry::SearchText65(const xDataSet& kvm) {
  auto f = [&](const char* name) { return kvm.fieldText(QString::fromLatin1(name)); };
  // The commas keep the later fields from running into one another once spaces and dashes are
  // gone. Stripping comes before the cut, so removed characters use up none of the 160 bytes.
  const QString s = f("KVM07") + f("KVM01") + f("KVM02") + f("KVM24") + f("KVM04") + f("KVM27") + "," + f("KVM29") +
                    "," + f("KVM34") + "," + f("KVM36") + "," + f("KVM12") + "," + f("KVM13") + "," + f("KVM28") + "," +
                    f("KVM35");
  return xCP949Left(stripped(s, true), 160);
}

QString CorpMemberRegistry::SearchText66(const xDataSet& kvm) {
  auto f = [&](const char* name) { return kvm.fieldText(QString::fromLatin1(name)); };
  return xCP949Left(stripped(f("KVM22") + f("KVM23") + f("KVM32") + f("KVM33"), false), 100);
}

void CorpMemberRegistry::writeIndividual(const CorpMemberEntry& e, const CorpMemberCompany& c, bool appendNew) {
  xbase::Table& t = m_kvm.table();
  xLockedWrite(t, appendNew ? xWriteTo::NewRecord : xWriteTo::Current, [&] {
    // Set on a new row only; an individual who already exists keeps the earlier date.
    if (appendNew) m_kvm.setFieldText(QStringLiteral("KVM07"), xDateToStr(xToday()));
    m_kvm.setFieldText(QStringLiteral("KVM01"), e.name);
    m_kvm.setFieldText(QStringLiteral("KVM05"), e.number);
    m_kvm.setFieldText(QStringLiteral("KVM24"), c.name);
    m_kvm.setFieldText(QStringLiteral("KVM25"), e.dept);
    m_kvm.setFieldText(QStringLiteral("KVM26"), e.position);
    m_kvm.setFieldText(QStringLiteral("KVM21"), c.zip);
    m_kvm.setFieldText(QStringLiteral("KVM22"), c.address);
    m_kvm.setFieldText(QStringLiteral("KVM23"), c.detail);
    m_kvm.setFieldText(QStringLiteral("KVM27"), c.tel);
    m_kvm.setFieldText(QStringLiteral("KVM28"), c.fax);
    m_kvm.setFieldText(QStringLiteral("KVM39"), QStringLiteral("1"));
  });
  // The search texts from the row as it now stands.
  xLockedWrite(t, [&] {
    // Needs a second write because the texts also take in fields not set above, such as KVM02 and,
    // on an existing row, KVM07.
    m_kvm.setFieldText(QStringLiteral("KVM65"), SearchText65(m_kvm));
    m_kvm.setFieldText(QStringLiteral("KVM66"), SearchText66(m_kvm));
  });
}

void CorpMemberRegistry::deleteIndividual(const QString& number) {
  m_kvm.setOrderByName(QStringLiteral("KVM05"));
  // A number that no live row holds is passed over silently. The seek also selects the row that is
  // deleted below.
  if (!xLiveKeyExists(m_kvm, QStringLiteral("KVM05"), number) || !m_kvm.seek(number)) return;
  xbase::Table& t = m_kvm.table();
  xLockedWrite(t, [&] { t.deleteRecord(); });
}

void CorpMemberRegistry::writeMember(const CorpMemberEntry& e, const CorpMemberCompany& c, bool isNew) {
  xbase::Table& t = m_kvcmem.table();
  xLockedWrite(t, isNew ? xWriteTo::NewRecord : xWriteTo::Current, [&] {
    m_kvcmem.setFieldText(QStringLiteral("KVCMEM01"), e.number);
    m_kvcmem.setFieldText(QStringLiteral("KVCMEM02"), e.dept);
    m_kvcmem.setFieldText(QStringLiteral("KVCMEM03"), e.position);
    m_kvcmem.setFieldText(QStringLiteral("KVCMEM04"), e.name);
    m_kvcmem.setFieldText(QStringLiteral("KVCMEM05"), e.choice);
    m_kvcmem.setFieldText(QStringLiteral("KVCMEM06"), c.number);
  });
}

CorpMemberResult CorpMemberRegistry::RegisterCorpMember(const CorpMemberEntry& e, const CorpMemberCompany& c,
                                                        bool isNew, QString* refused, xLoadedRecord* loaded) {
  for (const QString* s : {&e.number, &e.dept, &e.position, &e.name, &e.choice})
    if (!xCanEncodeCP949(*s)) {
      if (refused) *refused = *s;
      return CorpMemberResult::RefusedText;
    }
  const bool registered = xCorpMemberRegistered(e.choice);
  const bool blank = xIsBlank(e.number);
  // Only a new registered employee needs a number. With a blank one in the other cases both KVM
  // branches below are skipped and just the KVCMEM row is written.
  if (isNew && registered && blank) return CorpMemberResult::BlankNumber;
  // The employee's row as the screen loaded it, live, before the
  // individual is touched; its lock stays for the row's write.
  xLoadedRelease release(isNew ? nullptr : loaded);
  if (!isNew && loaded && loaded->check(m_kvcmem) != xLoadedRecord::State::Same) return CorpMemberResult::Elsewhere;
  // A copy, so that both tables get the aligned number while the caller's entry stays as typed.
  CorpMemberEntry entry = e;
  if (!blank) entry.number = AlignNumber(e.number);
  if (registered && !blank) {
    m_kvm.setOrderByName(QStringLiteral("KVM05"));
    xAppendLock lock(m_kvm.table());
    // A live row with this number refuses a new employee, but for a change it is the row to
    // overwrite, and the seek has made it current. When none is held, writeIndividual appends one.
    const bool held = xLiveKeyExists(m_kvm, QStringLiteral("KVM05"), entry.number) && m_kvm.seek(entry.number);
    if (held && isNew) {
      lock.release();
      return CorpMemberResult::DuplicateNumber;
    }
    writeIndividual(entry, c, !held);
  } else if (!blank) {
    deleteIndividual(entry.number);
  }
  writeMember(entry, c, isNew);
  return CorpMemberResult::Saved;
}
