/*
 * Reads, saves and deletes companies, and supplies the search texts, duplicate checks and messages
 * that go with them. SaveCorp refuses bad input, settles a new number or checks that the existing
 * row is unchanged, logs the change and writes the fields through writeFields; the caller row, the
 * memo and the DM choice follow only after that. SaveCorp and DeleteCorp both clear m_message at
 * the start, so it must be read before the next call. The two data sets are held by reference and
 * must outlive the writer.
 */
#include "company/CorpWriter.h"

#include "tables/xLoadedRecord.h"

#include <QFileInfo>

#include "platform/xbase/Filter.h"
#include "platform/xbase/Index.h"

#include <algorithm>
#include "settings/xSettings.h"
#include "tables/uKVEvent.h"
#include "tables/xActionJournal.h"
#include "tables/xMemoFiles.h"
#include "tables/xUniqueKeys.h"
#include "text/xCodePage.h"
#include "text/xText.h"
#include "text/xYesNo.h"

namespace {

constexpr int kNumberWidth = 10;
const QString kNumber = QStringLiteral("KVM05");

// A change or deletion of a company that another PC deleted or renumbered
// since the screen read it.
QString corpChangedElsewhere() {
  return QStringLiteral(
      "다른 컴퓨터에서 삭제되었거나 관리번호가 바뀐 거래처입니다.\r\r작업을 하지 않았습니다. 확인 후 다시 "
      "작업바랍니다.");
}

QString q(const char* s) { return QString::fromLatin1(s); }

// A stored text of an edit (the screen hands empty masks over as empty).
QString storedText(const QString& shown) { return xTrimRight(shown); }

QString noBlanks(QString s) { return s.remove(QLatin1Char(' ')); }

}  // namespace

const QStringList& xCorpEditFields() {
  static const QStringList fields = {"KVM05", "KVM07", "KVM04", "KVM01", "KVC08", "KVM13", "KVC18", "KVM12", "KVC19",
                                     "KVC06", "KVM18", "KVM40", "KVC09", "KVC12", "KVC13", "KVC20", "KVC14", "KVC15",
                                     "KVC41", "KVC43", "KVC42", "KVC44", "KVM21", "KVM22", "KVM23", "KVM27", "KVM29",
                                     "KVM28", "KVM31", "KVM32", "KVM33", "KVM34", "KVM36", "KVM35"};
  return fields;
}

const QStringList& xCorpCallOrder() {
  static const QStringList fields = {"KVM13", "KVM12", "KVM27", "KVM28", "KVM29", "KVM34", "KVM35", "KVM36"};
  return fields;
}

CorpEntry xReadCorp(xDataSet& kvc) {
  // These fields skip the trimming. The number, for one, is right-aligned in ten characters, and
  // without its leading blanks it would no longer equal the stored key.
  static const QStringList asStored = {"KVM05", "KVM07", "KVC09", "KVC06", "KVM21", "KVM31", "KVM12",
                                       "KVM13", "KVM27", "KVM28", "KVM29", "KVM34", "KVM35", "KVM36"};
  CorpEntry e;
  for (const QString& f : xCorpEditFields())
    e.set(f, asStored.contains(f) ? kvc.fieldText(f) : xTrim(kvc.fieldText(f)));
  // Anything but "0" counts as ticked, an empty field included.
  e.sms = kvc.fieldText(QStringLiteral("KVM49")) != QLatin1String("0");
  e.roadBiz = xYes(kvc.fieldText(QStringLiteral("KVM80")));
  e.roadHead = xYes(kvc.fieldText(QStringLiteral("KVM90")));
  const QString dm = kvc.fieldText(QStringLiteral("KVM39"));
  // The reverse of xCorpDMCode: "3" ticks both boxes, and an unknown or empty code ticks neither.
  e.dmBiz = dm == QLatin1String("1") || dm == QLatin1String("3");
  e.dmHead = dm == QLatin1String("2") || dm == QLatin1String("3");
  return e;
}

QString xCorpDMCode(const CorpEntry& e) {
  if (e.dmBiz && e.dmHead) return QStringLiteral("3");
  if (e.dmBiz) return QStringLiteral("1");
  if (e.dmHead) return QStringLiteral("2");
  return QStringLiteral("0");
}

QString xCorpSearch64(const CorpEntry& e) {
  // The four texts run together without a divider: "A B" and "C" become "ABC", so a search can
  // match across two fields.
  return xCopyBytes(noBlanks(e.value("KVC41") + e.value("KVC42") + e.value("KVC43") + e.value("KVC44")), 1, 100);
}

QString xCorpSearch65(const CorpEntry& e) {
  auto v = [&](const char* f) { return storedText(e.value(q(f))); };
  // The commas keep a search for digits from matching across two neighbouring telephone numbers.
  // The fields up to KVM13 are joined without one.
  QString s = v("KVM07") + v("KVM01") + v("KVC08") + v("KVC18") + v("KVM13") + "," + v("KVM12") + "," + v("KVM27") +
              "," + v("KVM28") + "," + v("KVM29") + "," + v("KVM34") + "," + v("KVM36") + "," + v("KVM35");
  s = noBlanks(s);
  s.remove(QLatin1Char('-'));
  return xCopyBytes(s, 1, 170);
}

QString xCorpSearch66(const CorpEntry& e) {
  return xCopyBytes(noBlanks(e.value("KVM22") + e.value("KVM23") + e.value("KVM32") + e.value("KVM33")), 1, 100);
}

QString xCorpDupeValue(const QString& typed) {
  QString v = typed;
  // Must drop the same characters as xCorpSearch65: a typed "010-1234" is looked for as "0101234",
  // the form in which KVM65 holds it.
  v.remove(QLatin1Char(' ')).remove(QLatin1Char('-'));
  return v;
}

QString xCorpDupeSwitch(const QString& field) {
  // The second telephone of each office shares the switch of the first: KVM29 goes with KVM27, and
  // KVM36 with KVM34.
  static const QHash<QString, QString> switches = {{"KVM01", "DUP01"}, {"KVM13", "DUP13"}, {"KVM12", "DUP12"},
                                                   {"KVM27", "DUP27"}, {"KVM29", "DUP27"}, {"KVM28", "DUP28"},
                                                   {"KVM34", "DUP34"}, {"KVM36", "DUP34"}, {"KVM35", "DUP35"}};
  return switches.value(field);
}

bool xCorpFilterContaining(xDataSet& kvc, const QString& field, const QString& value) {
  bool ok = false;
  const QByteArray needle = xToCP949(value, &ok);
  if (!ok) return false;
  xbase::Table& t = kvc.table();
  const int i = t.fieldIndex(field.toStdString());
  if (i < 0) return false;
  const std::string n(needle.constData(), size_t(needle.size()));
  // The index and the bytes are captured by value, because the table goes on using the predicate
  // after this function and its locals are gone.
  xbase::setQuery(t, [i, n](const xbase::RecordView& r) { return xbase::containsText(r.raw(size_t(i)), n); });
  return true;
}

QList<uint32_t> xCorpContainingRows(xDataSet& kvc, const QString& field, const QString& value, int limit) {
  QList<uint32_t> out;
  bool ok = false;
  const QByteArray needle = xToCP949(value, &ok);
  if (!ok || needle.isEmpty()) return out;
  xbase::Table& t = kvc.table();
  const int i = t.fieldIndex(field.toStdString());
  if (i < 0) return out;
  // A negative limit means no limit; 0 is passed on as a cap of 0.
  const size_t cap = limit < 0 ? SIZE_MAX : size_t(limit);
  const std::string n(needle.constData(), size_t(needle.size()));
  // A tag whose key is the field itself holds every text whole: its pages
  // are far smaller than the table, so the keys are searched there.
  if (xbase::Index* index = kvc.index()) {
    for (int tag = 1; tag <= index->tagCount(); ++tag) {
      // Only a tag on the bare field will do, letter case and outer blanks aside; a computed key
      // need not hold the text as stored.
      if (QString::fromStdString(index->tag(tag).expression).trimmed().compare(field, Qt::CaseInsensitive) != 0)
        continue;
      std::vector<uint32_t> hits = index->matchKeys(
          tag, [&n](std::string_view key) { return xbase::containsText(key, n); }, cap);
      // The keys are matched tag by tag, not by record, so the hits are put in record order and a
      // record found twice is listed once.
      std::sort(hits.begin(), hits.end());
      hits.erase(std::unique(hits.begin(), hits.end()), hits.end());
      for (uint32_t r : hits) out << r;
      return out;
    }
  }
  // Reached only when no tag has the field as its key; a tag that gave no hits has already
  // returned an empty list.
  for (uint32_t r : xbase::findContaining(t, i, n, cap)) out << r;
  return out;
}

QString xCorpNumberTakenQuestion() {
  return QStringLiteral(
      "관리번호는\r중복되어서는 안됩니다.!\r\r새로운 관리번호를 자동으로 부여한 후\r저장하겠습니까 ?");
}

QString xCorpNumbersExhaustedMessage() {
  return QStringLiteral("관리번호가 이미 존재하여\r\r다음번호를 부여하려고 하였으나 문제가 발생하였습니다.");
}

QString xCorpNumberRefusedMessage() {
  return QStringLiteral("관리번호에는 \"/\", \"\\\", \"..\"를 쓸 수 없습니다.\r관리번호를 고친 후 다시 저장하십시오.");
}

CorpWriter::CorpWriter(xDataSet& kvc, xDataSet& events) : m_kvc(kvc), m_events(events) {}

QString CorpWriter::LastCorpNumber() {
  const QString last = xHighestKeyText(m_kvc, kNumber, kNumber);
  return last.isEmpty() ? xPadLeft(QStringLiteral("0"), kNumberWidth) : xPadLeft(last, kNumberWidth);
}

QString CorpWriter::NextCorpNumber() { return xNextNumberAfterHighest(m_kvc, kNumber, kNumber, kNumberWidth); }

CorpWriter::Result CorpWriter::SaveCorp(xEntryMode mode, CorpEntry& entry, const QString& callerKey,
                                        bool newNumberAgreed) {
  m_message.clear();
  // Browse is refused without a message, so a caller cannot count on having a text to show.
  if (mode == xEntryMode::Browse) return Result::Refused;
  // Padded before the checks and the claim, so that the number compared is in the stored form:
  // "12" becomes eight blanks and "12".
  if (mode == xEntryMode::New) entry.set(kNumber, xPadLeft(xTrim(entry.value(kNumber)), kNumberWidth));
  m_message = xEntryRefusal(entry.value(kNumber), xCorpNumberRefusedMessage(), entry.memo, entry.text);
  if (!m_message.isEmpty()) return Result::Refused;
  xbase::Table& t = m_kvc.table();
  if (mode == xEntryMode::New) {
    // Held until the new record is written. If it were let go between the claim and the append,
    // two PCs could take the same number.
    xAppendLock lock(t);
    QString number = entry.value(kNumber);
    // A taken number: the question is the screen's, asked with the lock let
    // go. Agreed, the new number is the one after the highest at that
    // moment: the question is asked once however many companies an import
    // on another PC writes meanwhile.
    switch (xClaimNumber(lock, m_kvc, kNumber, number, kNumberWidth, newNumberAgreed)) {
      case xNumberClaim::Ask:
        m_message = xCorpNumberTakenQuestion();
        return Result::AskNewNumber;
      case xNumberClaim::Exhausted:
        m_message = xCorpNumbersExhaustedMessage();
        return Result::Refused;
      case xNumberClaim::Free:
        // The claim may have replaced the number; the entry must carry the final one, since the
        // caller row and the memo path are made from it further down.
        entry.set(kNumber, number);
        break;
    }
    WriteEvent(QStringLiteral("KVC"), xEntryModeCaption(mode), number, QString(), m_events);
    xLockedWrite(t, xWriteTo::NewRecord, [&] {
      // The number is written here and nowhere else: writeFields leaves KVM05 alone, so a Change
      // cannot renumber a company.
      m_kvc.setFieldText(kNumber, number);
      writeFields(entry);
    });
  } else {
    // The record as it is now: a company that another PC deleted,
    // renumbered or changed in the screen's fields meanwhile is not written
    // over.
    if (m_loaded && m_loaded->loaded()) {
      if (m_loaded->check(m_kvc) != xLoadedRecord::State::Same) {
        m_message = m_loaded->message();
        return Result::Elsewhere;
      }
    } else if (t.eof() || !xLockIfUnchanged(m_kvc, {kNumber})) {
      m_message = corpChangedElsewhere();
      return Result::Refused;
    }
    WriteEvent(QStringLiteral("KVC"), xEntryModeCaption(mode), entry.value(kNumber), QString(), m_events);
    xCommitLocked(t, [&] { writeFields(entry); });
  }
  // In a Change the number comes from the record, not from the entry, so the memo goes to the file
  // of the company actually stored even if the edit shows something else.
  const QString number = mode == xEntryMode::New ? entry.value(kNumber) : m_kvc.fieldText(kNumber);
  if (!xTrim(callerKey).isEmpty()) writeCaller(callerKey, entry);
  if (!entry.memo.isEmpty()) xSaveMemoText(entry.memo, xCorpMemoPath(number));
  xWriteFound(QStringLiteral("KVC"), xCorpDMCode(entry).toInt());
  return Result::Saved;
}

void CorpWriter::writeFields(const CorpEntry& e) {
  // A field that the entry lacks reads as an empty text and blanks the stored one, so the entry
  // has to be complete, as xReadCorp makes it.
  auto text = [&](const char* f) { m_kvc.setFieldText(q(f), storedText(e.value(q(f)))); };
  for (const char* f : {"KVC06", "KVC08", "KVC09", "KVC18", "KVC19", "KVC12", "KVC13", "KVC41", "KVC42", "KVC43",
                        "KVC44", "KVC20", "KVC14", "KVC15", "KVM01", "KVM04", "KVM07"})
    text(f);
  const QString dm = xCorpDMCode(e);
  // Only code "1" takes KVM21; with "0", "2" and "3" the field gets KVM31.
  m_kvc.setFieldText(QStringLiteral("KVM17"),
                     storedText(dm == QLatin1String("1") ? e.value("KVM21") : e.value("KVM31")));
  for (const char* f : {"KVM12", "KVM13", "KVM18", "KVM27", "KVM28", "KVM29", "KVM34", "KVM35", "KVM36"}) text(f);
  m_kvc.setFieldText(QStringLiteral("KVM39"), dm);
  text("KVM40");
  m_kvc.setFieldText(QStringLiteral("KVM49"), e.sms ? QStringLiteral("1") : QStringLiteral("0"));
  // The road-name rule: when a block changes between lot-number and
  // road-name form, the stored form goes into the alternate fields.
  struct Block {
    const char* flag;
    const char* main[3];
    const char* alt[3];
    bool ticked;
  } blocks[] = {{"KVM80", {"KVM21", "KVM22", "KVM23"}, {"KVM81", "KVM82", "KVM83"}, e.roadBiz},
                {"KVM90", {"KVM31", "KVM32", "KVM33"}, {"KVM91", "KVM92", "KVM93"}, e.roadHead}};
  for (const Block& b : blocks) {
    // The order matters: the old flag is read before it is overwritten, and the stored address is
    // copied before the new one replaces it. If KVM80 was off and is now ticked, the old KVM21 to
    // KVM23 move to KVM81 to KVM83 first. With the flag unchanged, the alternate fields stay as
    // they are.
    const bool storedRoad = xYes(m_kvc.fieldText(q(b.flag)));
    if (storedRoad != b.ticked)
      for (int i = 0; i < 3; ++i) m_kvc.setFieldText(q(b.alt[i]), m_kvc.fieldText(q(b.main[i])));
    m_kvc.setFieldText(q(b.flag), xYN(b.ticked));
    for (const char* f : b.main) text(f);
  }
  // The search texts are derived from the fields just written and must be renewed with them, or
  // searches would go on finding the old values.
  m_kvc.setFieldText(QStringLiteral("KVM64"), xCorpSearch64(e));
  m_kvc.setFieldText(QStringLiteral("KVM65"), xCorpSearch65(e));
  m_kvc.setFieldText(QStringLiteral("KVM66"), xCorpSearch66(e));
}

void CorpWriter::writeCaller(const QString& callerKey, const CorpEntry& e) {
  const QString root = xServerPath();
  xDataSet cid;
  // The company is already stored at this point, so failing to open the log ends only this step
  // and SaveCorp still answers Saved.
  try {
    OpenKVCIDT(root, cid, false);
  } catch (const std::exception&) {
    return;  // no caller-ID log on this data root: nothing to mark
  }
  const QString key = xTrim(callerKey);
  // Without this tag the call's row cannot be sought, so the log is left untouched.
  if (!cid.hasTag(QStringLiteral("CIDSNUM"))) {
    cid.close();
    return;
  }
  cid.setOrderByName(QStringLiteral("CIDSNUM"));
  // The field is compared after the seek, both sides trimmed, so that a merely similar key does
  // not mark another call's row.
  if (!cid.seek(key) || cid.table().eof() || xTrim(cid.fieldText(QStringLiteral("CIDSNUM"))) != key) {
    cid.close();
    return;
  }
  xbase::Table& t = cid.table();
  // The caller-ID log may be an older edition's, which lacks a field or two
  // (the same rule as CallDesk's own writes, kCallLogWrite).
  xLockedWrite(t, [&] {
    // A number of blanks only is stored as empty; any other keeps its leading blanks, as in the
    // master.
    cid.setFieldText(QStringLiteral("CIDSERI"), storedText(e.value(kNumber)).isEmpty() ? QString() : e.value(kNumber),
                     kFieldSkipMissing);
    cid.setFieldText(QStringLiteral("CIDNAME"), storedText(e.value("KVM01")), kFieldSkipMissing);
    cid.setFieldText(QStringLiteral("CIDMODE"), QStringLiteral("C"), kFieldSkipMissing);
    cid.setFieldText(QStringLiteral("CIDADDR"), xTrim(e.value("KVM22")) + " " + xTrim(e.value("KVM23")),
                     kFieldSkipMissing);
  });
  cid.close();
}

bool CorpWriter::DeleteCorp() {
  m_message.clear();
  xbase::Table& t = m_kvc.table();
  // With no current record the answer is false and the message stays empty.
  if (t.eof()) return false;
  if (!xLockIfUnchanged(m_kvc, {kNumber})) {
    m_message = corpChangedElsewhere();
    return false;
  }
  // Kept because the steps below may move the cursor; the delete and the final positioning both
  // return to this record.
  const uint32_t recno = t.recNo();
  const QString number = m_kvc.fieldText(kNumber);
  xRecordLock lock(t, recno);  // held already; given up on every path
  // A renumbering or deletion of the company that a dead program left
  // half-done is finished first; then the company may no longer be this.
  const xActionTables tables = xFinishActionsOnRecord(t, recno, {&m_events.table()});
  if (t.deleted() || m_kvc.fieldText(kNumber) != number) {
    m_message = corpChangedElsewhere();
    return false;
  }
  // The change-log row and the deletion: one action.
  xJournalAction action(xActionRootOf(t), QStringLiteral("corpdel"));
  action.setSubject(QStringLiteral("업체 ") + number.trimmed());
  // The log row must exist and be filled before the action takes it over.
  m_events.table().appendBlank();
  xFillEvent(QStringLiteral("KVC"), QStringLiteral("삭제"), number, QString(), m_events);
  action.takeAppend(m_events.table());
  // takeDelete is given only the table, so the cursor has to stand on the company's record again.
  t.goTo(recno);
  action.takeDelete(t);
  action.run(tables);
  lock.release();
  t.goTo(recno);
  // Steps back from the deleted record to the row before it; if there is none, the first remaining
  // row becomes current.
  t.skip(-1);
  if (t.bof()) t.goTop();
  return true;
}
