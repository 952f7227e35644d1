/*
 * Saves one hand-entered cash receipt, as a new row or a change to an existing one. Save() checks
 * the texts, takes the append lock, settles the receipt number and only then writes the fields
 * through writeFields(). Each refusal returns a Result and leaves its text in m_message, which the
 * next Save() clears. The data set and the loaded record are borrowed and must outlive the object.
 */
#include "cash/ECashEntry.h"

#include "cash/ECashRecord.h"
#include "tables/uLibKV.h"
#include "tables/xLoadedRecord.h"
#include "tables/xUniqueKeys.h"
#include "text/xCodePage.h"
#include "text/xText.h"

namespace {

const QString kNumberField = QStringLiteral("KVEC18");

// A double holds whole won exactly up to 2^53, far above any receipt.
void putAmount(xDataSet& ds, const char* field, qint64 value) { ds.table().replace(field, double(value)); }

}  // namespace

QString ECashEntry::BlankNumberMessage() { return QStringLiteral("문서번호가\r공백이면 안됩니다.!"); }
QString ECashEntry::DuplicateMessage() { return QStringLiteral("문서번호는\r중복되어서는 안됩니다.!"); }
QString ECashEntry::DuplicateQuestion() {
  return QStringLiteral(
      "문서번호는\r중복되어서는 안됩니다.!\r\r새로운 문서번호를 자동으로 부여한 후\r저장하겠습니까 ?");
}

ECashEntry::ECashEntry(xDataSet& kvecash) : m_ds(kvecash) {}
ECashEntry::ECashEntry(xDataSet& kvecash, xLoadedRecord& loaded) : m_ds(kvecash), m_loaded(&loaded) {}

QString ECashEntry::ProposeNumber() {
  const QString next = ecash::NextReceiptNumber(m_ds);
  m_message = next.isEmpty() ? ecash::NumberTooLongMessage() : QString();
  return next;
}

bool ECashEntry::takenByOther(const QString& key, uint32_t except) {
  xDataSetState keep(m_ds);
  // Without the number index nothing can be searched, and the number counts as free.
  if (!m_ds.hasTag(kNumberField)) return false;
  m_ds.setOrderByName(kNumberField);
  xbase::Table& t = m_ds.table();
  for (bool hit = m_ds.seek(key); hit && !t.eof(); t.skip(1)) {
    // Equal keys stand together in this order, so the first different one ends the search.
    if (ecash::NumberKey(m_ds.fieldText(kNumberField)) != key) break;
    // The row being changed is passed over, so keeping its own number is no duplicate. With the
    // key in rows 5 and 9 and except 5, row 5 is skipped and row 9 gives true.
    if (t.recNo() != except) return true;
  }
  return false;
}

ECashEntry::Result ECashEntry::Save(ECashMode mode, ECashInput& in, uint32_t recno, bool newNumberAgreed) {
  m_message.clear();
  auto refuse = [this](Result result, const QString& text) {
    m_message = text;
    return result;
  };
  if (xTrim(in.number).isEmpty()) return refuse(Result::NumberRefused, BlankNumberMessage());
  // Tested before locking or writing, so a character CP949 lacks cannot leave a half-written row.
  for (const QString* text : {&in.month, &in.kind, &in.identity, &in.item, &in.name, &in.customerNo, &in.number})
    if (!xCanEncodeCP949(*text))
      return refuse(Result::Refused, QStringLiteral("저장할 수 없는 문자가 있습니다 : ") + xCP949Unencodable(*text) +
                                         QStringLiteral("\r해당 문자를 지우고 다시 저장하십시오."));
  xbase::Table& t = m_ds.table();
  // Held for changes too, so that no other PC can append a row with this number between the
  // duplicate test and the write.
  xAppendLock lock(t);
  if (mode == ECashMode::New) {
    // Tests again after each new proposal, and the row is appended only once the number is free,
    // all under the same lock.
    while (xLiveKeyExists(m_ds, kNumberField, ecash::NumberKey(in.number))) {
      if (!newNumberAgreed) {
        // The question is the dialog's, asked with the lock let go.
        lock.release();
        return refuse(Result::AskNewNumber, DuplicateQuestion());
      }
      const QString next = ecash::NextReceiptNumber(m_ds);
      if (next.isEmpty()) {
        lock.release();
        in.number.clear();
        return refuse(Result::NumberRefused, ecash::NumberTooLongMessage());
      }
      // in belongs to the caller, so the dialog sees the number really stored.
      in.number = next;
    }
    xLockedWrite(t, xWriteTo::NewRecord, [&] { writeFields(in, false, true); });
    return Result::Saved;
  }
  // The row is written only while it is live and as the dialog loaded it;
  // the check's lock stays for the write (and goes with the save).
  const xLoadedRelease loadedLock(m_loaded);
  if (m_loaded) {
    // The loaded record decides the row; the recno passed in counts only without one.
    recno = m_loaded->recNo();
    if (m_loaded->check(m_ds) != xLoadedRecord::State::Same) return refuse(Result::Elsewhere, m_loaded->message());
  } else {
    t.goTo(recno);
    // Without a loaded record only a vanished or deleted row is noticed, not a change to its
    // fields.
    if (t.eof() || t.deleted())
      return refuse(Result::Elsewhere, xLoadedRecord::deletedMessage(QStringLiteral("현금영수증 ") + xTrim(in.number)));
  }
  if (takenByOther(ecash::NumberKey(in.number), recno)) return refuse(Result::NumberRefused, DuplicateMessage());
  // The duplicate search walks through the table, so the row is addressed again before writing.
  t.goTo(recno);
  xLockedWrite(t, [&] {
    t.refresh();
    // As read under the lock: a row another PC sent meanwhile keeps its state.
    const bool keepSent =
        ecash::IsSentLocked(m_ds.fieldText(QStringLiteral("KVEC10")), m_ds.fieldText(QStringLiteral("KVEC13")));
    writeFields(in, keepSent, false);
  });
  return Result::Saved;
}

void ECashEntry::writeFields(const ECashInput& in, bool keepSent, bool fresh) {
  // A new row is read nothing from: asking a pending append for its fields
  // would write it blank before its commit.
  const QString identity = keepSent ? m_ds.fieldText(QStringLiteral("KVEC04")) : xTrim(in.identity);
  const QString approval = fresh ? QString() : m_ds.fieldText(QStringLiteral("KVEC05"));
  m_ds.setFieldText(QStringLiteral("KVEC02"), xTrim(in.month));
  // On a sent row identity and kind are left out here and the amounts below; month, item, name,
  // customer, number and the company mark can still change.
  if (!keepSent) {
    m_ds.setFieldText(QStringLiteral("KVEC04"), xTrim(in.identity));
    m_ds.setFieldText(QStringLiteral("KVEC03"), xTrim(in.kind));
  }
  m_ds.setFieldText(QStringLiteral("KVEC17"), xTrim(in.item));
  if (!keepSent) {
    putAmount(m_ds, "KVEC06", in.supply);
    putAmount(m_ds, "KVEC07", in.vat);
    putAmount(m_ds, "KVEC09", in.total);
  }
  m_ds.setFieldText(QStringLiteral("KVEC15"), xTrim(in.name));
  const QString customer = xTrim(in.customerNo);
  // A blank customer number stays empty instead of being padded to a field of filler.
  m_ds.setFieldText(QStringLiteral("KVEC14"),
                    customer.isEmpty() ? QString() : xPadLeft(customer, ecash::kCustomerWidth));
  m_ds.setFieldText(QStringLiteral("KVEC18"), xTrim(in.number));
  m_ds.setFieldText(QStringLiteral("KVEC16"), in.company ? QStringLiteral("C") : QStringLiteral("P"));
  // On a sent row the search text takes the stored identity, not the typed one, so it agrees with
  // the KVEC04 that stays in the row. It has to be rebuilt on each write because number and name
  // go into it.
  m_ds.setFieldText(QStringLiteral("KVEC65"), ecash::SearchText(in.number, identity, approval, in.name));
}
