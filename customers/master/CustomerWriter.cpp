/*
 * Turns a customer record into the entry a screen edits and writes such an entry back. Save checks
 * the input, then either claims a number and appends under the append lock, or confirms that the
 * current record is unchanged and rewrites it. After the master record come the anniversary rows,
 * a changed name in the receivables, the memo file and the app-server queue, all under the number
 * settled earlier. The counters loaded by xReadCustomer travel in the entry, and writeFields needs
 * them to tell the clerk's corrections from amounts that moved elsewhere.
 */
#include "master/CustomerWriter.h"

#include <cmath>

#include "tables/xLoadedRecord.h"

#include "orderlib/xGuestRecord.h"
#include "sync/uSyncGuest.h"
#include "tables/uKVEvent.h"
#include "tables/xMemoFiles.h"
#include "tables/xUniqueKeys.h"
#include "text/xClock.h"
#include "text/xCodePage.h"
#include "text/xText.h"
#include "text/xYesNo.h"

namespace {

constexpr int kNumberWidth = kGuestNumberWidth;
const QString kNumberTag = QStringLiteral("KVM05");
const QString kKeyTag = QStringLiteral("KVM00");

QString q(const char* s) { return QString::fromUtf8(s); }

// A stored text of an edit: an empty date mask is stored blank.
QString storedText(const QString& shown) { return xIsBlank(shown) ? QString() : xTrimRight(shown); }


}  // namespace

// Call this after the texts are filled: a counter not yet set would be remembered as empty, and a
// later change would then count as typed by the clerk.
void CustomerEntry::markLoaded() {
  loaded.clear();
  for (const QString& f : xGuestCounterFields()) loaded.insert(f, text.value(f));
}

const QStringList& xGuestEditFields() {
  static const QStringList fields = {"KVM05", "KVM01", "DQM01", "DQM11", "DQM07", "DQM10", "KVM34", "KVM12",
                                     "KVM27", "KVM28", "KVM35", "KVM32", "KVM31", "KVM33", "DQM15", "DQM03",
                                     "DQM02", "DQM18", "DQM20", "DQM05", "DQM06", "DQM04", "DQM08", "DQM09",
                                     "DQM61", "DQM62", "DQM63", "DQM64", "DQM71", "DQM72", "DQM73", "DQM74",
                                     "DQM81", "DQM82", "DQM83", "DQM84", "DQM17", "DQM12"};
  return fields;
}

const QStringList& xGuestNumberFields() {
  static const QStringList fields = {"DQM03", "DQM02", "DQM18", "DQM20"};
  return fields;
}

const QStringList& xGuestCounterFields() {
  static const QStringList fields = {"DQM02", "DQM03", "DQM15", "DQM18", "DQM20"};
  return fields;
}

QString xGuestNumberMask(const QString& field) {
  return field == QLatin1String("DQM02") ? QStringLiteral("9,999") : QStringLiteral("99,999,999");
}

CustomerEntry xReadCustomer(xDataSet& dqm) {
  CustomerEntry e;
  for (const QString& f : xGuestEditFields()) {
    // Numbers pass through the same mask the screen's edit uses, without the leading blanks: 1234
    // reads as "1,234".
    if (xGuestNumberFields().contains(f))
      e.set(f, xFormatIntMask(qint64(dqm.table().number(f.toStdString())), xGuestNumberMask(f)).trimmed());
    else if (f == kNumberTag)
      e.set(f, xTrimRight(dqm.fieldText(f)));
    else
      e.set(f, xTrim(dqm.fieldText(f)));
  }
  e.roadName = xYes(dqm.fieldText(QStringLiteral("KVM80")));
  // Only a stored "0" unticks these boxes, so a blank field shows as ticked. Saving writes "2" for
  // KVM39 and "1" for KVM49 when ticked.
  e.dm = dqm.fieldText(QStringLiteral("KVM39")) != QLatin1String("0");
  e.sms = dqm.fieldText(QStringLiteral("KVM49")) != QLatin1String("0");
  const QString pc = dqm.fieldText(QStringLiteral("DQM16"));
  // A text other than "0", "1" or "2", a blank one included, reads as class 3.
  e.priceClass = pc == QLatin1String("0") ? 0 : pc == QLatin1String("1") ? 1 : pc == QLatin1String("2") ? 2 : 3;
  e.markLoaded();
  return e;
}

QString xGuestSearchText(const CustomerEntry& e) {
  return xGuestSearchText([&](const QString& f) { return e.value(f); }, xGuestSearchSource::CustomerScreen);
}

QString xGuestNumberTakenQuestion() {
  return QStringLiteral(
      "고객번호는\r중복되어서는 안됩니다.!\r\r새로운 고객번호를 자동으로 부여한 후\r저장하겠습니까 ?");
}

QString xGuestChangedElsewhereMessage() {
  return QStringLiteral(
      "다른 컴퓨터에서 삭제되었거나 고객번호가 바뀐 고객입니다.\r\r작업을 하지 않았습니다. 확인 후 다시 작업바랍니다.");
}

QString xGuestNumbersExhaustedMessage() {
  return QStringLiteral("고객번호가 이미 존재하여\r\r다음번호를 부여하려고 하였으나 문제가 발생하였습니다.");
}

QString xGuestNumberRefusedMessage() {
  return QStringLiteral("고객번호에는 \"/\", \"\\\", \"..\"를 쓸 수 없습니다.\r고객번호를 고친 후 다시 저장하십시오.");
}

CustomerWriter::CustomerWriter(xDataSet& dqm, xDataSet& dqs, xDataSet& kvms, xDataSet& events)
    : m_dqm(dqm), m_dqs(dqs), m_kvms(kvms), m_events(events) {}

QString CustomerWriter::LastGuestNumber() {
  const QString last = xHighestKeyText(m_dqm, kNumberTag, kNumberTag);
  return last.isEmpty() ? xPadLeft(QStringLiteral("0"), kNumberWidth) : xPadLeft(last, kNumberWidth);
}

QString CustomerWriter::NewGuestNumber() {
  return xNextNumberAfterHighest(m_dqm, kNumberTag, kNumberTag, kNumberWidth);
}

QString CustomerWriter::checkInput(const CustomerEntry& entry) {
  return xEntryRefusal(entry.value(kNumberTag), xGuestNumberRefusedMessage(), entry.memo, entry.text);
}

// The entry is passed by reference because a New save changes its number: first to the padded
// form, then to the one actually claimed. Nothing is stored before the input check and the claim
// or the unchanged test have passed.
CustomerWriter::Result CustomerWriter::Save(xEntryMode mode, CustomerEntry& entry, bool newNumberAgreed) {
  // Padding comes before the check and the claim so that "123" is compared as seven blanks and
  // "123", the form in which numbers are stored.
  if (mode == xEntryMode::New) entry.set(kNumberTag, xPadLeft(xTrim(entry.value(kNumberTag)), kNumberWidth));
  m_message = checkInput(entry);
  if (!m_message.isEmpty()) return Result::Refused;
  const QString searchText = xGuestSearchText(entry);
  xbase::Table& t = m_dqm.table();
  QString number = entry.value(kNumberTag);
  QString storedName;
  if (mode == xEntryMode::New) {
    // The lock lives to the end of this block, which keeps the number claimed until the new record
    // holding it is written. Each early return releases it.
    xAppendLock lock(t);
    // A taken number: the question is the screen's, asked with the lock let
    // go. Agreed, the new number is the one after the highest at that
    // moment, so the question is asked once however many customers other
    // PCs register meanwhile.
    switch (xClaimNumber(lock, m_dqm, kNumberTag, number, kNumberWidth, newNumberAgreed)) {
      case xNumberClaim::Ask:
        m_message = xGuestNumberTakenQuestion();
        return Result::AskNewNumber;
      case xNumberClaim::Exhausted:
        m_message = xGuestNumbersExhaustedMessage();
        return Result::Refused;
      case xNumberClaim::Free:
        // The claim may have replaced the number. The entry takes it over so that the caller sees
        // the number under which the customer was stored.
        entry.set(kNumberTag, number);
        break;
    }
    const QString key = xDrawGuestCreationKey(m_dqm);
    m_lastKey = key;
    WriteEvent(QStringLiteral("DQM"), xEntryModeCaption(mode), number, QString(), m_events);
    xLockedWrite(t, xWriteTo::NewRecord, [&] {
      m_dqm.setFieldText(kKeyTag, key);
      m_dqm.setFieldText(kNumberTag, number);
      writeFields(mode, entry, searchText);
    });
  } else {
    // A change goes by the record's own number, so the number text in the entry does not renumber
    // a customer.
    number = xPadLeft(xTrim(m_dqm.fieldText(kNumberTag)), kNumberWidth);
    // The record as it is now: one that another PC deleted, renumbered or
    // changed in the screen's fields meanwhile is not written over.
    if (m_loaded && m_loaded->loaded()) {
      if (m_loaded->check(m_dqm) != xLoadedRecord::State::Same) {
        m_message = m_loaded->message();
        return Result::Elsewhere;
      }
    } else if (!xLockIfUnchanged(m_dqm, {kNumberTag, kKeyTag})) {
      m_message = xGuestChangedElsewhereMessage();
      return Result::Refused;
    }
    WriteEvent(QStringLiteral("DQM"), xEntryModeCaption(mode), number, QString(), m_events);
    // The old name has to be read before writeFields replaces it; the comparison below decides
    // whether the receivables need renaming.
    storedName = m_dqm.fieldText(QStringLiteral("KVM01"));
    xCommitLocked(t, [&] { writeFields(mode, entry, searchText); });
  }
  writeDays(number, entry);
  const QString name = storedText(entry.value("KVM01"));
  if (mode == xEntryMode::Change && xTrim(storedName) != xTrim(name)) renameReceivables(number, name);
  if (!entry.memo.isEmpty()) xSaveMemoText(entry.memo, xCustomerMemoPath(number));
  if (syncMode != QLatin1String("N")) SyncGuestToApp(syncMode, QStringLiteral("R"), number, entry.memoChanged);
  return Result::Saved;
}

// Runs inside the caller's locked write on the current record, so it takes no lock itself. For a
// new record each counter counts as changed and is stored as typed.
void CustomerWriter::writeFields(xEntryMode mode, const CustomerEntry& e, const QString& searchText) {
  auto text = [&](const char* f) { m_dqm.setFieldText(q(f), storedText(e.value(q(f)))); };
  auto counterChanged = [&](const QString& f) {
    if (mode != xEntryMode::Change) return true;
    // Number fields are compared by value, so a text that merely looks different, such as one with
    // other blanks, is no change.
    if (xGuestNumberFields().contains(f)) return xStrToInt(e.value(f)) != xStrToInt(e.loaded.value(f));
    return xTrim(e.value(f)) != xTrim(e.loaded.value(f));
  };
  // A number the clerk changed. In a change it moves by what the clerk
  // typed over what the screen showed, from the value the record holds
  // now under its lock: what another PC's order, delivery or payment (or a
  // finisher of one that died) added since the screen showed it stays.
  auto number = [&](const char* f) {
    if (!counterChanged(q(f))) return;
    qint64 value = xStrToInt(e.value(q(f)));
    // If the screen showed 10,000, the clerk typed 12,000 and the record now holds 15,000, the
    // result is 12,000 + 15,000 - 10,000 = 17,000: the correction of 2,000 on top of the newer
    // amount.
    if (mode == xEntryMode::Change && e.loaded.contains(q(f)))
      value += std::llround(m_dqm.table().number(f)) - qint64(xStrToInt(e.loaded.value(q(f))));
    m_dqm.table().replace(f, static_cast<double>(value));
  };
  for (const char* f : {"KVM01", "KVM12", "KVM27", "KVM28", "KVM35", "KVM34"}) text(f);
  m_dqm.setFieldText(QStringLiteral("KVM39"), e.dm ? QStringLiteral("2") : QStringLiteral("0"));
  m_dqm.setFieldText(QStringLiteral("KVM49"), e.sms ? QStringLiteral("1") : QStringLiteral("0"));
  m_dqm.setFieldText(QStringLiteral("KVM65"), searchText);
  text("DQM01");
  number("DQM02");
  number("DQM03");
  for (const char* f : {"DQM04", "DQM05", "DQM06", "DQM07", "DQM08", "DQM09", "DQM10", "DQM11", "DQM12"}) text(f);
  // A date has no difference to carry over, so a changed last visit replaces the stored one whole,
  // and an unchanged one is left as the record has it.
  if (counterChanged(QStringLiteral("DQM15"))) text("DQM15");
  m_dqm.setFieldText(QStringLiteral("DQM16"), QString::number(qBound(0, e.priceClass, 3)));
  text("DQM17");
  number("DQM18");
  number("DQM20");
  // Builds the twelve family field names, DQM61 to DQM64, DQM71 to DQM74 and DQM81 to DQM84.
  for (const char* m : {"6", "7", "8"})
    for (const char* k : {"1", "2", "3", "4"}) text(QByteArray("DQM").append(m).append(k).constData());
  // The address, keeping the other form when the form was switched.
  xSwitchGuestAddressForm(m_dqm, e.roadName);
  // These follow the switch so that the typed address is what the three fields hold in the end.
  for (const char* f : {"KVM31", "KVM32", "KVM33"}) text(f);
}

void CustomerWriter::writeDays(const QString& number, const CustomerEntry& e) {
  // The days are worked out from the entry's texts, not from the record, with blank texts handed
  // on as empty ones.
  const QList<TGuestDay> days = xGuestDays([&](const QString& f) { return storedText(e.value(f)); });
  xWriteGuestDays(m_kvms, number, storedText(e.value("KVM01")), days);
}

void CustomerWriter::renameReceivables(const QString& number, const QString& name) {
  xRenameGuestReceivables(m_dqs, number, name);
}

bool CustomerWriter::Delete() {
  xbase::Table& t = m_dqm.table();
  // An old message must not survive: the caller tells "no record to delete" from a refusal by the
  // message being empty.
  m_message.clear();
  if (t.eof()) return false;
  if (!xDeleteGuest(m_dqm, m_events, syncMode)) {
    m_message = xGuestChangedElsewhereMessage();
    return false;
  }
  // The step back leaves the table on the neighbour before the deleted customer. When the first
  // one was deleted there is none, and the top record takes its place.
  t.skip(-1);
  if (t.bof()) t.goTop();
  return true;
}
