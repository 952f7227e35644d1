#include "oldstyle/SGPartnerStore.h"

#include <optional>
#include <vector>

#include "tables/uLibKV.h"
#include "tables/xActionJournal.h"
#include "tables/xLoadedRecord.h"
#include "tables/xUniqueKeys.h"
#include "text/xCodePage.h"
#include "text/xText.h"

namespace {

QString fieldAt(const xDataSet& ds, const char* field, int width) {
  return xPadRight(ds.fieldText(QString::fromLatin1(field)), width);
}

}  // namespace

SGPartnerStore::SGPartnerStore(xDataSet& partners) : m_partners(partners) {}

QString SGPartnerStore::PartnerKey(const QString& text) { return xPadLeft(xTrim(text), 10); }

QString SGPartnerStore::BlankNumberMessage() {
  return QStringLiteral("관리번호를 공백으로 입력하면 안됩니다.\r관리번호를 부여한 후 저장버튼을 누르시면 됩니다.");
}

QString SGPartnerStore::DuplicateNumberMessage() {
  return QStringLiteral(
      "이미 존재하는 관리번호입니다.\r관리번호는 중복해서 입력이 불가능합니다.\r관리번호를 변경한 후 저장버튼을 누르면 "
      "됩니다.");
}

TSGPartner SGPartnerStore::Read() const {
  TSGPartner p;
  const xbase::Table& t = m_partners.table();
  if (t.eof()) return p;
  p.Number = m_partners.fieldText(QStringLiteral("EJDOC01"));
  p.Company = xTrim(m_partners.fieldText(QStringLiteral("EJDOC03")));
  p.Ceo = xTrim(m_partners.fieldText(QStringLiteral("EJDOC04")));
  p.Addr1 = xTrim(m_partners.fieldText(QStringLiteral("EJDOC05")));
  p.Addr2 = xTrim(m_partners.fieldText(QStringLiteral("EJDOC06")));
  p.Type = xTrim(m_partners.fieldText(QStringLiteral("EJDOC07")));
  p.Item = xTrim(m_partners.fieldText(QStringLiteral("EJDOC09")));
  p.BizNo = xTrim(m_partners.fieldText(QStringLiteral("EJDOC12")));
  p.Memo = xFromCP949(QByteArray::fromStdString(const_cast<xbase::Table&>(t).memo("EJDOC88")));
  return p;
}

bool SGPartnerStore::NumberLocked() const {
  if (m_partners.table().eof()) return false;
  const QString kind = xTrim(m_partners.fieldText(QStringLiteral("EJDOC35")));
  return kind == QLatin1String("M") || kind == QLatin1String("C");
}

bool SGPartnerStore::numberTaken(const QString& key) {
  // The tag's key is EJDOC01 + EJDOC35: the number is its first part, so a
  // row of any owner kind holds it.
  xDataSetState keep(m_partners);
  m_partners.setOrderByName(QStringLiteral("EJDOC01"));
  return m_partners.seek(key) && !m_partners.table().eof() &&
         xPadLeft(m_partners.fieldText(QStringLiteral("EJDOC01")), 10) == key;
}

namespace {

// Finishes what a dead program left half-done on the partners and their
// lines; the table stays on its record.
void finishDeadActions(xbase::Table& t) {
  const QString root = xActionRootOf(t);
  if (xActionJournals(root).isEmpty()) return;
  const bool eof = t.eof();
  const uint32_t at = t.recNo();
  xFinishActions(root, xActionTablesOf(root, {&t}));
  if (!eof) t.goTo(at);
}

}  // namespace

void SGPartnerStore::planLines(xJournalAction& action, xRecordLocks& edits, xDataSet& lines, const QString& key,
                               const QString& to) {
  lines.setOrderByName(QStringLiteral("LST01"));
  xbase::Table& l = lines.table();
  std::vector<uint32_t> found;
  for (lines.seek(key); !l.eof() && xPadLeft(lines.fieldText(QStringLiteral("LST01")), 10) == key; l.skip(1))
    if (!l.deleted()) found.push_back(l.recNo());
  for (uint32_t r : found) {
    if (to.isEmpty()) {
      l.goTo(r);
      action.takeDelete(l);
    } else {
      edits.edit(l, r);
      lines.setFieldText(QStringLiteral("LST01"), to);
      action.takeChange(l);
    }
  }
}

SGPartnerStore::SaveResult SGPartnerStore::Save(SGPartnerMode mode, TSGPartner& p, xLoadedRecord* loaded) {
  xbase::Table& t = m_partners.table();
  const bool change = mode == SGPartnerMode::Change;
  const bool checked = change && loaded && loaded->loaded();
  xLoadedRelease release(checked ? loaded : nullptr);
  m_refused.clear();
  if (change && !checked && t.eof()) return SaveResult::Blank;
  finishDeadActions(t);
  const QString stored = change ? xPadLeft(m_partners.fieldText(QStringLiteral("EJDOC01")), 10) : QString();
  if (change && NumberLocked()) p.Number = stored;
  if (xIsBlank(p.Number)) return SaveResult::Blank;
  p.Number = PartnerKey(p.Number);
  m_refused = xCP949Unencodable(p.Number + p.Company + p.Ceo + p.Addr1 + p.Addr2 + p.Type + p.Item + p.BizNo + p.Memo);
  if (!m_refused.isEmpty()) return SaveResult::Refused;

  auto write = [&] {
    m_partners.setFieldText(QStringLiteral("EJDOC01"), p.Number);
    m_partners.setFieldText(QStringLiteral("EJDOC03"), p.Company);
    m_partners.setFieldText(QStringLiteral("EJDOC04"), p.Ceo);
    m_partners.setFieldText(QStringLiteral("EJDOC05"), p.Addr1);
    m_partners.setFieldText(QStringLiteral("EJDOC06"), p.Addr2);
    m_partners.setFieldText(QStringLiteral("EJDOC07"), p.Type);
    m_partners.setFieldText(QStringLiteral("EJDOC09"), p.Item);
    m_partners.setFieldText(QStringLiteral("EJDOC12"), p.BizNo);
  };
  auto writeMemo = [&] { m_partners.setFieldText(QStringLiteral("EJDOC88"), p.Memo); };
  auto writeAll = [&] {
    write();
    writeMemo();
  };

  const bool renumber = change && p.Number != stored;
  // A number is tested and taken under the append lock, which comes before
  // the row's lock as with every other writer of the table.
  std::optional<xAppendLock> lock;
  if (!change || renumber) lock.emplace(t);
  if (checked) {
    // The row as the screen loaded it, live: its lock stays for the write.
    if (loaded->check(m_partners) != xLoadedRecord::State::Same) {
      m_refused = loaded->message();
      return SaveResult::Elsewhere;
    }
  } else if (change && t.deleted()) {
    m_refused = xLoadedRecord::deletedMessage(QStringLiteral("업체 ") + xTrim(stored));
    return SaveResult::Elsewhere;
  }
  if (change && !renumber) {
    xLockedWrite(t, writeAll);
    return SaveResult::Saved;
  }
  const uint32_t recno = t.recNo();
  if (numberTaken(p.Number)) return SaveResult::Duplicate;
  if (renumber) {
    // The lines are opened before anything changes, so a missing line
    // table stops the save with nothing written.
    xDataSet lines;
    OpenEJDOCLST(m_partners.databaseName(), lines, true);
    // The partner's new number and its lines' are one action: a program
    // killed half-way leaves a journal the next renumbering or deletion
    // finishes, never lines under a number no partner holds. What a
    // program dying on this partner left half-done is finished first.
    const QString root = xActionRootOf(t);
    const xActionTables tables = xActionTablesOf(root, {&t, &lines.table()});
    if (xFinishActions(root, tables, {{xActionTableName(root, t), recno}}) > 0) {
      if (checked && loaded->check(m_partners) != xLoadedRecord::State::Same) {
        m_refused = loaded->message();
        return SaveResult::Elsewhere;
      }
      t.goTo(recno);
      if (t.deleted()) {
        m_refused = xLoadedRecord::deletedMessage(QStringLiteral("업체 ") + xTrim(stored));
        return SaveResult::Elsewhere;
      }
    }
    xJournalAction action(root, QStringLiteral("sgrenum"));
    xRecordLocks edits;
    edits.edit(t, recno);
    // The lines go with the number the partner holds now.
    const QString holds = xPadLeft(m_partners.fieldText(QStringLiteral("EJDOC01")), 10);
    action.setSubject(QStringLiteral("거래처 %1 → %2").arg(xTrim(holds), xTrim(p.Number)));
    // The memo rides in the same write of the partner: a program killed
    // half-way leaves both as they were or both changed.
    writeAll();
    action.takeChange(t);
    planLines(action, edits, lines, holds, p.Number);
    action.run(tables);
  } else {
    xLockedWrite(t, xWriteTo::NewRecord, writeAll);
  }
  return SaveResult::Saved;
}

void SGPartnerStore::Delete() {
  xbase::Table& t = m_partners.table();
  if (t.eof()) return;
  const uint32_t row = t.recNo();
  // The lines are opened first: without them nothing is deleted.
  xDataSet lines;
  OpenEJDOCLST(m_partners.databaseName(), lines, true);
  xRecordLock lock(t, row);
  // The partner and its lines in one action, after what a program dying on
  // the partner left half-done.
  const QString root = xActionRootOf(t);
  const xActionTables tables = xActionTablesOf(root, {&t, &lines.table()});
  xFinishActions(root, tables, {{xActionTableName(root, t), row}});
  t.goTo(row);
  if (t.deleted()) return;
  const QString key = xPadLeft(m_partners.fieldText(QStringLiteral("EJDOC01")), 10);
  xJournalAction action(root, QStringLiteral("sgdel"));
  action.setSubject(QStringLiteral("거래처 ") + xTrim(key));
  action.takeDelete(t);
  xRecordLocks edits;
  planLines(action, edits, lines, key, QString());
  action.run(tables);
  t.goTo(row);
}

bool SGPartnerStore::Find(const QString& text, bool matchCase, bool anywhere, bool fromStart) {
  xbase::Table& t = m_partners.table();
  const uint32_t start = t.recNo();
  const bool startEof = t.eof();
  const QString wanted = matchCase ? xTrim(text) : xTrim(text).toUpper();
  if (fromStart)
    t.goTop();
  else
    t.skip(1);
  for (; !t.eof(); t.skip(1)) {
    QString record = xTrim(fieldAt(m_partners, "EJDOC01", 10) + fieldAt(m_partners, "EJDOC02", 10) +
                           fieldAt(m_partners, "EJDOC03", 32));
    if (!matchCase) record = record.toUpper();
    if (anywhere ? record.contains(wanted) : record == wanted) return true;
  }
  if (startEof)
    t.goTo(t.recCount() + 1);
  else
    t.goTo(start);
  return false;
}

QString SGPartnerStore::FoundText() const {
  return xTrim(m_partners.fieldText(QStringLiteral("EJDOC01"))) + QStringLiteral(", ") +
         xTrim(m_partners.fieldText(QStringLiteral("EJDOC02"))) + QStringLiteral(", ") +
         xTrim(m_partners.fieldText(QStringLiteral("EJDOC03")));
}

QString xRepadTooWideMessage() {
  return QStringLiteral("10자리보다 크게 할 수 없습니다.\r저장 가능한 자릿수가 10 이하로 다시 지정하십시오.");
}

bool xRepadDocNumbers(xDataSet& lines, const QString& widthText,
                      const std::function<bool(uint32_t done, uint32_t total)>& step) {
  const int width = xStrToInt(widthText);
  if (width > 10) return false;
  xbase::Table& t = lines.table();
  const int order = lines.order();
  lines.setOrder(0);
  const uint32_t total = t.recCount();
  try {
    for (t.goTop(); !t.eof(); t.skip(1)) {
      if (step && !step(t.recNo(), total)) break;
      const QString number = xTrim(lines.fieldText(QStringLiteral("LST02")));
      if (xStrLength(number) >= width) continue;
      xLockedWrite(t, [&] {
        lines.setFieldText(QStringLiteral("LST02"), xPadLeft(number, width, QLatin1Char('0')));
        if (xIsBlank(lines.fieldText(QStringLiteral("LST10")))) lines.setFieldText(QStringLiteral("LST10"), "2008");
        for (const char* f : {"LST11", "LST12"}) {
          const QString name = QString::fromLatin1(f);
          lines.setFieldText(name, xPadLeft(xTrim(lines.fieldText(name)), 2, QLatin1Char('0')));
        }
      });
    }
  } catch (...) {
    lines.setOrder(order);
    throw;
  }
  lines.setOrder(order);
  return true;
}
