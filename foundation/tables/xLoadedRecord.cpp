/*
 * Guards a save against changes other PCs made since the window read its record. The record's
 * bytes, its lines and its other parts are kept as loaded, and check() locks the record, reads
 * them all again and compares. An unchanged record stays locked for the write that follows;
 * otherwise the lock goes and the clerk is asked whether to overwrite, reload, save as new or
 * leave it. xSaveLoadedRecord drives this as a loop: the save callback runs a check, state()
 * carries the verdict out, and an agreed overwrite makes what was seen the new baseline before the
 * save runs again.
 */
#include "tables/xLoadedRecord.h"

#include <QApplication>
#include <QFile>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <utility>

#include "tables/uLibKV.h"
#include "text/xCodePage.h"
#include "tables/xUniqueKeys.h"
#include "widgets/xActivation.h"
#include "widgets/xMessage.h"
#include "widgets/xSaveAsking.h"

namespace {

QString loadedName(const QString& what) { return what.trimmed().isEmpty() ? QStringLiteral("자료") : what.trimmed(); }

}  // namespace

xLoadedRecord::~xLoadedRecord() { release(); }

xLoadedRecord::xLoadedRecord(xLoadedRecord&& other) noexcept { *this = std::move(other); }

xLoadedRecord& xLoadedRecord::operator=(xLoadedRecord&& other) noexcept {
  if (this == &other) return *this;
  // Must come before m_ds and m_recNo are replaced, because release() finds the lock through them.
  release();
  m_ds = std::exchange(other.m_ds, nullptr);
  m_recNo = std::exchange(other.m_recNo, 0);
  m_bytes = std::move(other.m_bytes);
  m_seen = std::move(other.m_seen);
  m_what = std::move(other.m_what);
  m_titles = std::move(other.m_titles);
  m_compare = other.m_compare;
  m_state = std::exchange(other.m_state, State::Same);
  m_changed = std::move(other.m_changed);
  // The record lock changes owner here: with its flag cleared, the source no longer releases it
  // when it is destroyed.
  m_held = std::exchange(other.m_held, false);
  m_absent = std::exchange(other.m_absent, false);
  m_made = std::exchange(other.m_made, false);
  m_recNoMade = std::exchange(other.m_recNoMade, 0);
  m_lines = std::move(other.m_lines);
  m_lineBytes = std::move(other.m_lineBytes);
  m_lineSeen = std::move(other.m_lineSeen);
  m_parts = std::move(other.m_parts);
  m_partBytes = std::move(other.m_partBytes);
  m_partSeen = std::move(other.m_partSeen);
  other.m_bytes.clear();
  other.m_seen.clear();
  return *this;
}

void xLoadedRecord::load(xDataSet& ds, const QString& what, Titles titles, Compare compare) {
  release();
  forget();
  xbase::Table& t = ds.table();
  m_what = what;
  m_titles = std::move(titles);
  m_compare = compare;
  // With no row to read, the captions and the compare mode are kept but m_recNo stays 0, which
  // check() takes as nothing to compare.
  if (!t.isOpen() || t.eof() || t.recNo() == 0) return;
  std::string bytes;
  if (!t.readRecord(t.recNo(), bytes)) return;
  m_ds = &ds;
  m_recNo = t.recNo();
  m_bytes = std::move(bytes);
  noteExtras();
}

// Drops the baseline and the verdict but keeps the captions, the line source and the parts, so a
// later load() can use them again.
void xLoadedRecord::forget() {
  release();
  m_ds = nullptr;
  m_recNo = 0;
  m_bytes.clear();
  m_seen.clear();
  m_state = State::Same;
  m_changed.clear();
  m_absent = false;
  m_made = false;
  m_lineBytes.clear();
  m_lineSeen.clear();
  m_partBytes.clear();
  m_partSeen.clear();
}

// Remembers that the key had no row when the window looked. m_recNo stays 0, and xWriteKeyedRow
// uses the absent mark to look for the key once more before it appends.
void xLoadedRecord::loadAbsent(xDataSet& ds, const QString& what, Titles titles, Compare compare) {
  release();
  forget();
  m_what = what;
  m_titles = std::move(titles);
  m_compare = compare;
  m_ds = &ds;
  m_absent = true;
}

// Sets the Changed state for a row that appeared under a key found absent. The table must stand on
// that row; its number and bytes are only set aside here, for agreeOverwrite() to take over.
void xLoadedRecord::foundMade(xDataSet& ds) {
  xbase::Table& t = ds.table();
  m_changed.clear();
  m_seen.clear();
  m_made = true;
  m_state = State::Changed;
  m_ds = &ds;
  // Nothing is loaded until the clerk agrees to write over it.
  m_recNoMade = t.recNo();
  if (!t.readRecord(m_recNoMade, m_seen)) m_seen.clear();
  // What the other PC filled in, by the window's captions.
  const std::vector<xbase::Field>& fields = t.fields();
  for (const auto& [name, title] : m_titles) {
    const int i = t.fieldIndex(name.toStdString());
    if (i < 0 || m_seen.empty()) continue;
    const xbase::Field& f = fields[static_cast<size_t>(i)];
    // Byte 0 of a record is its deletion mark, so a field at offset 10 with width 5 takes bytes 11
    // to 15.
    const std::string_view cell(m_seen.data() + 1 + f.offset, static_cast<size_t>(f.width));
    // The length 2 is given because the set holds a NUL, which would otherwise end the literal. A
    // cell of nothing but blanks and NULs counts as not filled in.
    if (cell.find_first_not_of(std::string_view(" \0", 2)) != std::string_view::npos && !m_changed.contains(title))
      m_changed << title;
  }
}

void xLoadedRecord::noteAppended(xDataSet& ds) {
  // Copies, because load() assigns these same members from its arguments. The table must stand on
  // the appended row, as load() reads the current one.
  const QString what = m_what;
  Titles titles = m_titles;
  load(ds, what, std::move(titles), m_compare);
}

void xLoadedRecord::setLines(Lines lines) { m_lines = std::move(lines); }

// Parts are matched to their kept bytes by position. One added after load() has no baseline yet
// and is left out of check() until noteExtras() runs again.
void xLoadedRecord::addPart(const QString& caption, std::function<std::string()> read) {
  m_parts.emplace_back(caption, std::move(read));
}

void xLoadedRecord::addFile(const QString& caption, std::function<QString()> path) {
  // The path is asked for at each reading. A missing file reads as empty, so a file that appears
  // with content, or one with content that goes away, counts as a change.
  addPart(caption, [path = std::move(path)] {
    const QString p = path();
    QFile f(p);
    if (p.isEmpty() || !f.open(QIODevice::ReadOnly)) return std::string();
    const QByteArray bytes = f.readAll();
    return std::string(bytes.constData(), static_cast<size_t>(bytes.size()));
  });
}

void xLoadedRecord::noteExtras() {
  m_lineBytes = readLines();
  m_partBytes = readParts();
}

std::vector<xLoadedRecord::LineSeen> xLoadedRecord::readLines() const {
  std::vector<LineSeen> out;
  if (!m_lines.ds || !m_lines.collect || !m_lines.ds->active()) return out;
  xbase::Table& t = m_lines.ds->table();
  // The order collect() gives is kept, since compareLines() also looks at the order. Lines marked
  // deleted are left out and so turn up as taken away.
  for (const uint32_t r : m_lines.collect()) {
    LineSeen l;
    l.recNo = r;
    if (t.readRecord(r, l.bytes) && !l.bytes.empty() && l.bytes[0] != '*') out.push_back(std::move(l));
  }
  return out;
}

std::vector<std::string> xLoadedRecord::readParts() const {
  std::vector<std::string> out;
  for (const auto& part : m_parts) out.push_back(part.second());
  return out;
}

bool xLoadedRecord::lineDiffers(const std::string& a, const std::string& b) const {
  // Without titles any differing byte counts. With them only the listed fields do, so a change in
  // another field of the line raises no question.
  if (m_lines.titles.empty()) return a != b;
  const xbase::Table& t = m_lines.ds->table();
  const std::vector<xbase::Field>& fields = t.fields();
  for (const auto& title : m_lines.titles) {
    const int i = t.fieldIndex(title.first.toStdString());
    if (i < 0) continue;
    const xbase::Field& f = fields[static_cast<size_t>(i)];
    const size_t at = static_cast<size_t>(1 + f.offset), width = static_cast<size_t>(f.width);
    if (a.compare(at, width, b, at, width) != 0) return true;
  }
  return false;
}

// Builds the name a changed line gets in the question: a caption "품목" and an item "A-1" give "품목
// A-1", and a blank item gives "(빈 줄)".
QString xLoadedRecord::lineName(const std::string& bytes) const {
  const xbase::Table& t = m_lines.ds->table();
  const int i = t.fieldIndex(m_lines.itemField.toStdString());
  QString item;
  if (i >= 0) {
    const xbase::Field& f = t.fields()[static_cast<size_t>(i)];
    if (bytes.size() >= static_cast<size_t>(1 + f.offset + f.width))
      item = xFromCP949(QByteArray(bytes.data() + 1 + f.offset, f.width)).trimmed();
  }
  if (item.isEmpty()) item = QStringLiteral("(빈 줄)");
  return m_lines.itemCaption.isEmpty() ? item : m_lines.itemCaption + QLatin1Char(' ') + item;
}

bool xLoadedRecord::compareLines(const std::vector<LineSeen>& was, const std::vector<LineSeen>& now) {
  bool differ = false;
  auto name = [&](const std::string& bytes) {
    // Set even when the name is already listed: two changed lines of the same item show once but
    // still count as a difference.
    differ = true;
    const QString n = lineName(bytes);
    if (!m_changed.contains(n)) m_changed << n;
  };
  auto find = [](const std::vector<LineSeen>& in, uint32_t r) -> const LineSeen* {
    for (const LineSeen& l : in)
      if (l.recNo == r) return &l;
    return nullptr;
  };
  for (const LineSeen& l : was) {
    const LineSeen* n = find(now, l.recNo);
    if (!n)
      name(l.bytes);  // taken away
    else if (lineDiffers(l.bytes, n->bytes))
      name(l.bytes);  // changed: named as the window shows it
  }
  for (const LineSeen& l : now)
    if (!find(was, l.recNo)) name(l.bytes);  // added
  if (!differ) {
    // The same lines in another order.
    for (size_t i = 0; i < was.size() && i < now.size(); ++i)
      if (was[i].recNo != now[i].recNo) {
        m_changed << QStringLiteral("줄 순서");
        return true;
      }
  }
  return differ;
}

// Compares the record with its baseline. On Same with a record loaded it returns with the lock
// held, so nothing can come between the comparison and the write; on Changed or Deleted the lock
// is gone.
xLoadedRecord::State xLoadedRecord::check(xDataSet& ds) {
  release();
  m_state = State::Same;
  m_changed.clear();
  m_seen.clear();
  m_made = false;
  m_lineSeen.clear();
  m_partSeen.clear();
  // Nothing loaded means nothing to protect: the answer is Same and no lock is taken.
  if (m_recNo == 0) return m_state;
  xbase::Table& t = ds.table();
  t.goTo(m_recNo);
  t.lockRecord(m_recNo);  // reads it again
  m_ds = &ds;
  m_held = true;
  if (t.eof() || !t.readRecord(m_recNo, m_seen) || m_seen.empty() || m_seen[0] == '*') {
    m_state = State::Deleted;
  } else if (m_seen != m_bytes) {
    const std::vector<xbase::Field>& fields = t.fields();
    for (const auto& [name, title] : m_titles) {
      const int i = t.fieldIndex(name.toStdString());
      if (i < 0) continue;
      const xbase::Field& f = fields[static_cast<size_t>(i)];
      const size_t at = static_cast<size_t>(1 + f.offset), width = static_cast<size_t>(f.width);
      if (m_bytes.compare(at, width, m_seen, at, width) != 0 && !m_changed.contains(title)) m_changed << title;
    }
    // Compare::Record counts any differing byte, even outside the captioned fields, and then the
    // question may list no names. Otherwise a captioned field must differ.
    if (m_compare == Compare::Record || !m_changed.isEmpty()) m_state = State::Changed;
  }
  if (m_state != State::Deleted) {
    // The lines and the other parts, read under the record's lock: every
    // writer of them locks the record first.
    m_lineSeen = readLines();
    if (compareLines(m_lineBytes, m_lineSeen)) m_state = State::Changed;
    m_partSeen = readParts();
    for (size_t i = 0; i < m_parts.size() && i < m_partBytes.size() && i < m_partSeen.size(); ++i)
      if (m_partBytes[i] != m_partSeen[i]) {
        m_state = State::Changed;
        if (!m_changed.contains(m_parts[i].first)) m_changed << m_parts[i].first;
      }
  }
  // The clerk may take long over the questions, so other PCs must not be kept waiting on this
  // record meanwhile.
  if (m_state != State::Same) release();
  return m_state;
}

QString xLoadedRecord::deletedMessage(const QString& what) {
  return QStringLiteral("다른 컴퓨터에서 삭제된 ") + loadedName(what) +
         QStringLiteral("입니다.\r\r저장하지 않았습니다. 입력한 내용은 화면에 그대로 있습니다.");
}

QString xLoadedRecord::message() const {
  switch (m_state) {
    case State::Same:
      return QString();
    case State::Deleted:
      return deletedMessage(m_what);
    case State::Changed:
      break;
  }
  // With 전화 and 주소 changed, the text carries " (전화, 주소)" after the record's name; with no names
  // listed the brackets are left out.
  const QString which =
      m_changed.isEmpty() ? QString() : QStringLiteral(" (") + m_changed.join(QStringLiteral(", ")) + QLatin1Char(')');
  return (m_made ? QStringLiteral("다른 컴퓨터에서 만든 ") : QStringLiteral("다른 컴퓨터에서 바뀐 ")) +
         loadedName(m_what) + QStringLiteral("입니다") + which +
         QStringLiteral(".\r\r이 화면의 내용으로 덮어쓰겠습니까 ?");
}

QString xLoadedRecord::reloadQuestion() {
  return QStringLiteral(
      "다른 컴퓨터에서 바뀐 내용으로 다시 불러오겠습니까 ?\r\r아니오: 저장하지 않고 입력한 내용을 화면에 그대로 "
      "둡니다.");
}

// Makes what the last check saw the new baseline. The next check() then passes unless something
// changed again after the question, in which case the clerk is asked about that too.
void xLoadedRecord::agreeOverwrite() {
  if (m_state != State::Changed) return;
  if (m_made) {
    // The row another PC made is the one the save now writes over.
    m_absent = false;
    m_recNo = m_recNoMade;
    m_bytes = m_seen;
    // foundMade() read only the row itself, so the lines and parts are read here for the first
    // time.
    noteExtras();
    return;
  }
  if (!m_seen.empty()) m_bytes = m_seen;
  m_lineBytes = m_lineSeen;
  if (m_partSeen.size() == m_parts.size()) m_partBytes = m_partSeen;
}

void xLoadedRecord::noteWritten(xDataSet& ds) {
  if (m_recNo == 0 || !ds.table().readRecord(m_recNo, m_bytes)) m_bytes.clear();
  noteExtras();
}

// Resets the verdict only; the baseline and a held lock stay. Without it, a Changed left by an
// earlier attempt would be taken for the result of the next one.
void xLoadedRecord::clearCheck() {
  m_made = false;
  m_state = State::Same;
  m_changed.clear();
}

void xLoadedRecord::release() noexcept {
  if (!m_held) return;
  m_held = false;
  // Nothing is pending under it: a write bracket commits and lets go itself.
  if (m_ds && m_ds->table().isOpen() && m_ds->table().isLocked(m_recNo)) m_ds->table().releaseRecord(m_recNo);
}

// Returns false when nothing was written because the check found a difference; loaded.state() then
// says which. A new record has no baseline and goes straight to the append.
bool xWriteLoadedRecord(xLoadedRecord& loaded, xDataSet& ds, bool isNew, const std::function<void()>& write) {
  xbase::Table& t = ds.table();
  if (isNew) {
    xLockedWrite(t, xWriteTo::NewRecord, write);
    return true;
  }
  xLoadedRelease release(&loaded);
  if (loaded.check(ds) != xLoadedRecord::State::Same) return false;
  xLockedWrite(t, write);
  // A save repeated from the same window checks against what it wrote.
  loaded.noteWritten(ds);
  return true;
}

// Takes one of three ways: a loaded row is checked and rewritten, a key known to be absent is
// appended if it still is, and with neither known the row is sought or appended without a check.
bool xWriteKeyedRow(xLoadedRecord& loaded, xDataSet& ds, const QString& key,
                    const std::function<void(bool appended)>& fill) {
  if (loaded.loaded()) return xWriteLoadedRecord(loaded, ds, false, [&] { fill(false); });
  if (!loaded.absent()) {
    xSeekOrAppend(ds, key, fill);
    return true;
  }
  // Found without a row: appended only while the key still has none, under
  // the append lock, so that two PCs never both make it.
  xbase::Table& t = ds.table();
  loaded.clearCheck();
  xAppendLock lock(t);
  if (ds.seek(key) && !t.eof()) {
    loaded.foundMade(ds);
    return false;
  }
  xLockedWrite(t, xWriteTo::NewRecord, [&] { fill(true); });
  // Makes the new row the loaded one, so that the next save from this window is checked against it
  // instead of appending again.
  loaded.noteAppended(ds);
  return true;
}

namespace {

// The answer, with the keys given back (once the boxes' own hand-back has
// run) to the window that had them when the questions began whenever that
// window stays with the typing (refused, or loaded again): two boxes in a
// row can leave the keys with another window of the program.
xLoadedAnswer keysBack(const QPointer<QWidget>& keys, xLoadedAnswer answer) {
  if (keys && (answer == xLoadedAnswer::Refused || answer == xLoadedAnswer::Reload))
    QTimer::singleShot(0, keys, [keys] {
      // The window can be closed or hidden before the timer fires, which is why it is held by a
      // QPointer and tested again here.
      if (keys && keys->isVisible()) xActivate(keys);
    });
  return answer;
}

}  // namespace

xLoadedAnswer xAnswerLoadedCheck(xLoadedRecord& loaded, bool canSaveAsNew) {
  // Taken before the first box opens, as a box becomes the active window itself.
  const QPointer<QWidget> keys = QApplication::activeWindow();
  switch (loaded.state()) {
    case xLoadedRecord::State::Deleted:
      if (canSaveAsNew)
        return keysBack(keys,
                        xMessageYN(loaded.message() + QStringLiteral("\r\r입력한 내용을 새 자료로 저장하겠습니까 ?"))
                            ? xLoadedAnswer::SaveAsNew
                            : xLoadedAnswer::Refused);
      xMessage(loaded.message());
      return keysBack(keys, xLoadedAnswer::Refused);
    case xLoadedRecord::State::Changed:
      if (xMessageYN(loaded.message())) {
        // Has to happen before SaveAgain is returned: against the old baseline the repeated save
        // would find the same difference and ask again.
        loaded.agreeOverwrite();
        return xLoadedAnswer::SaveAgain;
      }
      return keysBack(keys,
                      xMessageYN(xLoadedRecord::reloadQuestion()) ? xLoadedAnswer::Reload : xLoadedAnswer::Refused);
    case xLoadedRecord::State::Same:
      break;
  }
  return xLoadedAnswer::SaveAgain;
}

// Repeats the save until it goes through or the clerk stops it. The save callback reports a
// conflict only through loaded.state(); false means that it did not run to its end, was refused,
// or the record was loaded again.
bool xSaveLoadedRecord(xLoadedRecord& loaded, const std::function<xSaveAnswer(bool agreed)>& save,
                       const std::function<void()>& reload, const std::function<void()>& asNew) {
  for (;;) {
    loaded.clearCheck();
    const bool ran = xSaveAsking(save);
    // A check's lock goes with the save that took it (a write bracket has
    // let it go already), never later with the screen.
    loaded.release();
    if (!ran) return false;
    if (loaded.state() == xLoadedRecord::State::Same) return true;
    switch (xAnswerLoadedCheck(loaded, bool(asNew))) {
      case xLoadedAnswer::SaveAgain:
        break;
      case xLoadedAnswer::SaveAsNew:
        // Without its record number the entry has nothing left to compare, so the next round is
        // not stopped by the deleted row. The break leaves only the switch, and the loop then
        // saves again.
        loaded.forget();
        asNew();
        break;
      case xLoadedAnswer::Reload:
        if (reload) reload();
        return false;
      case xLoadedAnswer::Refused:
        return false;
    }
  }
}

bool xStoreLoadedEntry(xLoadedRecord& loaded, xDataSet& ds, bool isNew,
                       const std::function<bool(bool isNew, QString& refused)>& store,
                       const std::function<void()>& reload, const std::function<void()>& asNew) {
  // A baseline left from an earlier record must not be compared with a new entry.
  if (isNew) loaded.forget();
  bool stored = false;
  const bool ran = xSaveLoadedRecord(
      loaded,
      [&](bool) {
        QString refused;
        stored = store(isNew, refused);
        // A conflict is returned without a refusal text, because xSaveLoadedRecord sees it in
        // state() and puts its own question.
        if (stored || loaded.state() != xLoadedRecord::State::Same) return xSaveAnswer{};
        return xSaveAnswer{refused};
      },
      [&] {
        // Puts the table back on the loaded record, so the caller's reload starts from that row.
        ds.table().goTo(loaded.recNo());
        if (reload) reload();
      },
      asNew ? std::function<void()>([&] {
        // The store callback holds isNew by reference, so the repeated save stores a new record.
        // When the caller gives no asNew, an empty function is passed on and a deleted record is
        // only reported.
        isNew = true;
        asNew();
      })
            : std::function<void()>());
  return ran && stored;
}
