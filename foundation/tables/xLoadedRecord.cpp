#include "tables/xLoadedRecord.h"

#include <QApplication>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <utility>

#include "tables/uLibKV.h"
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
  m_held = std::exchange(other.m_held, false);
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
  if (!t.isOpen() || t.eof() || t.recNo() == 0) return;
  std::string bytes;
  if (!t.readRecord(t.recNo(), bytes)) return;
  m_ds = &ds;
  m_recNo = t.recNo();
  m_bytes = std::move(bytes);
}

void xLoadedRecord::forget() {
  release();
  m_ds = nullptr;
  m_recNo = 0;
  m_bytes.clear();
  m_seen.clear();
  m_state = State::Same;
  m_changed.clear();
}

xLoadedRecord::State xLoadedRecord::check(xDataSet& ds) {
  release();
  m_state = State::Same;
  m_changed.clear();
  m_seen.clear();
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
    if (m_compare == Compare::Record || !m_changed.isEmpty()) m_state = State::Changed;
  }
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
  const QString which =
      m_changed.isEmpty() ? QString() : QStringLiteral(" (") + m_changed.join(QStringLiteral(", ")) + QLatin1Char(')');
  return QStringLiteral("다른 컴퓨터에서 바뀐 ") + loadedName(m_what) + QStringLiteral("입니다") + which +
         QStringLiteral(".\r\r이 화면의 내용으로 덮어쓰겠습니까 ?");
}

QString xLoadedRecord::reloadQuestion() {
  return QStringLiteral(
      "다른 컴퓨터에서 바뀐 내용으로 다시 불러오겠습니까 ?\r\r아니오: 저장하지 않고 입력한 내용을 화면에 그대로 "
      "둡니다.");
}

void xLoadedRecord::agreeOverwrite() {
  if (m_state == State::Changed && !m_seen.empty()) m_bytes = m_seen;
}

void xLoadedRecord::noteWritten(xDataSet& ds) {
  if (m_recNo == 0 || !ds.table().readRecord(m_recNo, m_bytes)) m_bytes.clear();
}

void xLoadedRecord::clearCheck() {
  m_state = State::Same;
  m_changed.clear();
}

void xLoadedRecord::release() noexcept {
  if (!m_held) return;
  m_held = false;
  // Nothing is pending under it: a write bracket commits and lets go itself.
  if (m_ds && m_ds->table().isOpen() && m_ds->table().isLocked(m_recNo)) m_ds->table().releaseRecord(m_recNo);
}

bool xWriteLoadedRecord(xLoadedRecord& loaded, xDataSet& ds, bool isNew, const std::function<void()>& write) {
  xbase::Table& t = ds.table();
  if (isNew) {
    xLockedWrite(t, xWriteTo::NewRecord, write);
    return true;
  }
  xLoadedRelease release(&loaded);
  if (loaded.check(ds) != xLoadedRecord::State::Same) return false;
  xLockedWrite(t, write);
  return true;
}

bool xWriteKeyedRow(xLoadedRecord& loaded, xDataSet& ds, const QString& key,
                    const std::function<void(bool appended)>& fill) {
  if (loaded.loaded()) return xWriteLoadedRecord(loaded, ds, false, [&] { fill(false); });
  xSeekOrAppend(ds, key, fill);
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
      if (keys && keys->isVisible()) xActivate(keys);
    });
  return answer;
}

}  // namespace

xLoadedAnswer xAnswerLoadedCheck(xLoadedRecord& loaded, bool canSaveAsNew) {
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
  if (isNew) loaded.forget();
  bool stored = false;
  const bool ran = xSaveLoadedRecord(
      loaded,
      [&](bool) {
        QString refused;
        stored = store(isNew, refused);
        if (stored || loaded.state() != xLoadedRecord::State::Same) return xSaveAnswer{};
        return xSaveAnswer{refused};
      },
      [&] {
        ds.table().goTo(loaded.recNo());
        if (reload) reload();
      },
      asNew ? std::function<void()>([&] {
        isNew = true;
        asNew();
      })
            : std::function<void()>());
  return ran && stored;
}
