/*
 * Builds the log's row filters and applies them to the data set. The typed text is converted to
 * CP949 bytes, wrapped in a predicate (a compiled condition or a scan of the mapped memo file),
 * and apply() installs it on the table or clears the query when the filter is empty. An empty
 * FrontFilter therefore means every row, while text that cannot be encoded must become a predicate
 * that rejects all rows. FrontLog remembers the stored filter, its count and the last known record
 * count, so Begin() has to run once the table is open and before Tick() or PositionText().
 */
#include "front/FrontLog.h"

#include <QRegularExpression>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>
#include <memory>

#include "platform/xbase/Filter.h"
#include "platform/xbase/MemoFile.h"
#include "settings/xIniFile.h"
#include "settings/xSettings.h"
#include "text/xCodePage.h"
#include "text/xText.h"
#include "text/xYesNo.h"
#include "front/FrontEntry.h"

namespace {

// The dialog's settings use this spelling of the section, while RFORM below is read and written
// under "KVFRONT"; keep each spelling paired with its own keys.
const QString kFrontLogSection = QStringLiteral("KVFront");
const QString kMemo = QStringLiteral("KVFRONT88");

// When `ok` is passed it reports whether CP949 could hold the text; callers that build filters
// must test it before using the bytes.
std::string frontLogBytes(const QString& s, bool* ok = nullptr) {
  const QByteArray b = xToCP949(s, ok);
  return std::string(b.constData(), size_t(b.size()));
}

// A filter that no row passes (a text the code page cannot hold).
FrontFilter none() {
  // Returning an empty FrontFilter here would mean the opposite, since apply() and xFrontAnd()
  // take that as "every row".
  return [](const xbase::RecordView&) { return false; };
}

uint32_t countVisible(xbase::Table& t) { return xbase::visibleCount(t); }

}  // namespace

FrontFilter xFrontConditionFilter(xbase::Table& t, const xbase::Condition& c) {
  // Held by shared_ptr so that copies of the returned std::function share one compiled expression.
  auto e = std::make_shared<xbase::Expression>(c.text(), t.fields(), xbase::Expression::Purpose::Query);
  return [e](const xbase::RecordView& r) { return e->isTrue(r); };
}

namespace {
// The memo file mapped read-only for a scan: a pointer of a record is read
// in place (no copy, no system call); a memo beyond the mapped length (one
// another PC added since) maps the file again.
class MemoMap {
 public:
  // If the open fails m_fd stays negative, remap() leaves the size at 0, and text() then answers
  // empty for each pointer.
  explicit MemoMap(const std::string& path) : m_fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC)) { remap(); }
  ~MemoMap() {
    unmap();
    if (m_fd >= 0) ::close(m_fd);
  }
  // A copy would unmap the same memory and close the same descriptor twice.
  MemoMap(const MemoMap&) = delete;
  MemoMap& operator=(const MemoMap&) = delete;

  // The memo text of a 10-byte pointer; empty for none or a bad pointer.
  std::string_view text(std::string_view ptr) {
    if (ptr.size() != 10) return {};
    auto* p = reinterpret_cast<const unsigned char*>(ptr.data());
    if (ptr.find_first_not_of(' ') == std::string_view::npos) return {};
    // The numbers are stored low byte first: bytes 0-1 give the block size in units of 8, bytes
    // 2-5 the length, bytes 6-9 the first block. With 8, 5 and 20 the blocks are 64 bytes and the
    // text is 5 bytes at offset 1280.
    const uint64_t block = uint64_t(p[0] | (p[1] << 8)) * 8;
    const uint64_t len = uint64_t(p[2]) | uint64_t(p[3]) << 8 | uint64_t(p[4]) << 16 | uint64_t(p[5]) << 24;
    const uint64_t first = uint64_t(p[6]) | uint64_t(p[7]) << 8 | uint64_t(p[8]) << 16 | uint64_t(p[9]) << 24;
    if (len == 0 || block == 0) return {};
    // A 32-bit block number times at most 65535 * 8 stays far below 64 bits, so neither this
    // product nor adding the length can wrap.
    const uint64_t at = first * block;
    // An offset inside the file header cannot be a memo.
    if (at < uint64_t(xbase::MemoFile::kHeaderSize)) return {};
    // The file is mapped again once in case it has grown; if the text still ends past the file,
    // the pointer counts as having no memo. Mapping again invalidates views returned earlier, so a
    // caller must finish with one view before asking for the next.
    if (at + len > m_size) remap();
    if (at + len > m_size) return {};
    return std::string_view(m_data + at, size_t(len));
  }

 private:
  void unmap() {
    if (m_data) ::munmap(const_cast<char*>(m_data), m_size);
    // Pointer and size are reset together, so a remap() that fails afterwards leaves a state in
    // which text() finds nothing to read.
    m_data = nullptr;
    m_size = 0;
  }
  void remap() {
    unmap();
    struct stat st;
    // An empty file is left unmapped because mmap refuses a length of 0.
    if (m_fd < 0 || ::fstat(m_fd, &st) != 0 || st.st_size <= 0) return;
    void* m = ::mmap(nullptr, size_t(st.st_size), PROT_READ, MAP_SHARED, m_fd, 0);
    if (m == MAP_FAILED) return;
    m_data = static_cast<const char*>(m);
    m_size = size_t(st.st_size);
  }
  int m_fd = -1;
  const char* m_data = nullptr;
  size_t m_size = 0;
};
}  // namespace

FrontFilter xFrontMemoContains(xbase::Table& t, const QString& text) {
  bool ok = false;
  const std::string needle = frontLogBytes(text, &ok);
  if (!ok) return none();
  const int field = t.fieldIndex("KVFRONT88");
  if (field < 0 || t.memoPath().empty()) return none();
  // The mapping belongs to the predicate: its copies share it, and the file is unmapped and closed
  // when the last copy goes.
  auto memo = std::make_shared<MemoMap>(t.memoPath());
  return [memo, field, needle](const xbase::RecordView& r) {
    const std::string_view m = memo->text(r.raw(size_t(field)));
    return xbase::containsText(m, needle);
  };
}

FrontFilter xFrontAnd(const FrontFilter& a, const FrontFilter& b) {
  // With both sides empty the result is empty too, so "no restriction" survives the joining.
  if (!a) return b;
  if (!b) return a;
  return [a, b](const xbase::RecordView& r) { return a(r) && b(r); };
}

// ---- the multi-condition selection ---------------------------------------------------

const char* TFrontScope::code(int i) {
  // The positions matter: isRange, isMemo, beginsWith and Filter() test the index, not the code,
  // so reordering this list means changing them as well. The index is not checked against kCount.
  static const char* const codes[kCount] = {"01", "03", "04", "05", "06", "11", "88", "07", "09"};
  return codes[i];
}
bool TFrontScope::isRange(int i) { return i == 0 || i == 7; }
bool TFrontScope::beginsWith(int i) { return i == 1 || i == 8; }

QString TFrontScope::iniPath() { return xLogFile(QStringLiteral("KVFRONT.INI")); }

TFrontScope TFrontScope::Load() {
  const xIniFile ini(iniPath());
  TFrontScope s;
  for (int i = 0; i < kCount; ++i) {
    const QString c = QString::fromLatin1(code(i));
    // A setting that is absent reads as switched off, with "_" as its text.
    s.on[i] = xYes(ini.value(kFrontLogSection, "CF" + c, QStringLiteral("N")));
    s.from[i] = ini.value(kFrontLogSection, "FF" + c, QStringLiteral("_"));
    if (isRange(i)) s.to[i] = ini.value(kFrontLogSection, "TF" + c, QStringLiteral("_"));
  }
  return s;
}

void TFrontScope::Save() const {
  xEnsureLogFolder();
  xIniFile ini(iniPath());
  for (int i = 0; i < kCount; ++i) {
    const QString c = QString::fromLatin1(code(i));
    ini.setValue(kFrontLogSection, "CF" + c, xYN(on[i]));
    // This mirrors scopeCondition(), which compares range values untrimmed and trims the others,
    // so a saved selection gives the same condition after loading.
    ini.setValue(kFrontLogSection, "FF" + c, isRange(i) ? from[i] : from[i].trimmed());
    if (isRange(i)) ini.setValue(kFrontLogSection, "TF" + c, to[i]);
  }
  ini.save();
}

namespace {
// The condition of the non-memo conditions that are on; false when none is.
bool scopeCondition(const TFrontScope& s, xbase::Condition& out, bool& encodable) {
  using xbase::Condition;
  bool any = false;
  encodable = true;
  for (int i = 0; i < TFrontScope::kCount; ++i) {
    // The memo condition cannot be part of the expression; Filter() adds it as a separate
    // predicate.
    if (!s.on[i] || TFrontScope::isMemo(i)) continue;
    const std::string field = std::string("KVFRONT") + TFrontScope::code(i);
    bool ok1 = true, ok2 = true;
    Condition term = Condition::all();
    if (TFrontScope::isRange(i))
      term = Condition::between(field, frontLogBytes(s.from[i], &ok1), frontLogBytes(s.to[i], &ok2));
    else if (TFrontScope::beginsWith(i))
      term = Condition::equals(field, frontLogBytes(s.from[i].trimmed(), &ok1));
    else
      term = Condition::contains(field, frontLogBytes(s.from[i].trimmed(), &ok1));
    // One text that cannot be encoded spoils the whole selection, yet the loop goes on so that the
    // condition is still built completely.
    encodable = encodable && ok1 && ok2;
    // The first term replaces the starting value instead of being joined to it. With 01 and 03 on,
    // the result is the date range and the consultant test, nothing else.
    out = any ? (out && term) : term;
    any = true;
  }
  return any;
}
}  // namespace

QString TFrontScope::ConditionText() const {
  xbase::Condition c = xbase::Condition::all();
  bool ok = true;
  // Also the answer when only the memo condition is on, although Filter() does restrict the rows
  // in that case.
  if (!scopeCondition(*this, c, ok)) return QStringLiteral(".T.");
  return xFromCP949(QByteArray::fromStdString(c.text()));
}

FrontFilter TFrontScope::Filter(xbase::Table& t) const {
  xbase::Condition c = xbase::Condition::all();
  bool ok = true;
  FrontFilter f;
  // With no condition besides the memo switched on, `f` stays empty and xFrontAnd() returns the
  // memo predicate alone.
  if (scopeCondition(*this, c, ok)) f = ok ? xFrontConditionFilter(t, c) : none();
  if (on[6]) f = xFrontAnd(f, xFrontMemoContains(t, from[6].trimmed()));
  return f;
}

// ---- the quick search ----------------------------------------------------------------

FrontFilter xFrontSeekFilter(xbase::Table& t, int scope, const QString& typed, const FrontFilter& handed) {
  // The result is empty even when `handed` is set, so the caller must not take it for the handed
  // selection.
  if (typed.trimmed().isEmpty()) return {};
  QString value;
  const char* field = "KVFRONT65";
  switch (scope) {
    case 2:
      value = typed.trimmed();
      field = "KVFRONT01";
      break;
    case 3:
      value = QString(typed).remove(QLatin1Char(' '));
      field = "KVFRONT03";
      break;
    case 4:
      return xFrontAnd(xFrontMemoContains(t, QString(typed).remove(QLatin1Char(' '))), handed);
    default:
      // KVFRONT65 is stored without blanks and "-", so the typed text has to lose them too:
      // "010-12 34" is looked for as "0101234".
      value = QString(typed).remove(QLatin1Char(' ')).remove(QLatin1Char('-'));
      break;
  }
  bool ok = false;
  const std::string v = frontLogBytes(value, &ok);
  if (!ok) return none();
  return xFrontAnd(xFrontConditionFilter(t, xbase::Condition::contains(field, v)), handed);
}

// ---- the log's filters ---------------------------------------------------------------

void FrontLog::Begin() {
  m_stored = {};
  m_storedCount = 0;
  m_known = m_ds.table().recCount();
}

void FrontLog::apply(const FrontFilter& f) {
  xbase::Table& t = m_ds.table();
  if (f)
    xbase::setQuery(t, f);
  else
    xbase::clearQuery(t);
}

void FrontLog::ApplyStatus(Status s) {
  using xbase::Condition;
  xbase::Table& t = m_ds.table();
  m_status = s;
  if (s == Status::All) {
    m_stored = {};
    m_storedCount = 0;
    apply({});
  } else {
    const std::string done = frontLogBytes(QStringLiteral("완료"));
    // Open means "not 완료", so a blank or any other mark counts as open.
    m_stored = xFrontConditionFilter(
        t, Condition::compare("KVFRONT77", s == Status::Done ? Condition::Op::Eq : Condition::Op::Ne, done));
    apply(m_stored);
    // Counted after apply(), because the count covers the rows the installed query lets through.
    m_storedCount = int(countVisible(t));
  }
  t.goBottom();
}

void FrontLog::AllRowsAtSameRecord() {
  xbase::Table& t = m_ds.table();
  // Read before the filter changes, since ApplyStatus() ends on the last row; 0 stands for "no
  // current record" and skips the return.
  const uint32_t recNo = t.eof() ? 0 : t.recNo();
  ApplyStatus(Status::All);
  if (recNo) t.goTo(recNo);
}

bool FrontLog::SameCustomer(const QString& customerNo, QString& message) {
  if (customerNo.trimmed().isEmpty()) {
    message = QStringLiteral(
        "현재 위치의 고객번호가 공백이므로 동일한 고객번호의\r이전 상담자료를 찾을수 가 없습니다\r"
        "고객번호가 있는 위치에서만 이 작업을 할 수 있습니다.");
    AllRowsAtSameRecord();
    return false;
  }
  xbase::Table& t = m_ds.table();
  const uint32_t recNo = t.eof() ? 0 : t.recNo();
  bool ok = false;
  const std::string v = frontLogBytes(xPadLeft(customerNo.trimmed(), 10), &ok);
  apply(ok ? xFrontConditionFilter(t, xbase::Condition::compare("KVFRONT10", xbase::Condition::Op::ExactEq, v))
           : none());
  // The current entry matches itself, so a single hit means there is no other entry to show.
  if (countVisible(t) > 1) {
    t.goBottom();
    return true;
  }
  message = QStringLiteral("동일한 고객번호의 이전 상담자료를 찾을 수 가 없습니다.");
  ApplyStatus(Status::All);
  if (recNo) t.goTo(recNo);
  return false;
}

bool FrontLog::SameTelephone(const QString& tel, const QString& mobile, QString& message) {
  xbase::Table& t = m_ds.table();
  const uint32_t recNo = t.eof() ? 0 : t.recNo();
  if ((tel + mobile).trimmed().size() <= 6) {
    message = QStringLiteral(
        "현재 위치의 전화번호가 비정상적이므로 동일한 전화번호의\r이전 상담자료를 찾을수 가 없습니다\r"
        "전화번호나 휴대폰번호가 7자리 이상인 위치에서만 이 작업을 할 수 있습니다.");
    AllRowsAtSameRecord();
    return false;
  }
  const FrontFilter f = xFrontSameTelephone(tel, mobile);
  // "123" with "4567" passes the length test above with 7 characters, but neither side has 7
  // digits and the filter comes back empty. none() keeps that from showing every row, and the test
  // below then reports failure.
  apply(f ? f : none());
  if (f && countVisible(t) > 1) {
    t.goBottom();
    return true;
  }
  message = QStringLiteral("동일한 전화번호의 이전 상담자료를 찾을 수 가 없습니다.");
  ApplyStatus(Status::All);
  if (recNo) t.goTo(recNo);
  return false;
}

int FrontLog::ApplyScope(const FrontFilter& filter) {
  ApplyStatus(Status::All);
  m_stored = filter;
  apply(filter);
  xbase::Table& t = m_ds.table();
  t.goBottom();
  m_storedCount = filter ? int(countVisible(t)) : 0;
  // Without a filter the stored count stays 0, which makes PositionText() show "n / count", while
  // the caller still gets the number of visible rows.
  return filter ? m_storedCount : int(countVisible(t));
}

bool FrontLog::Tick() {
  if (!m_ds.active()) return false;
  xbase::Table& t = m_ds.table();
  const uint32_t n = t.recCount();
  if (n == m_known) return false;
  // The known count is updated only after the move, so if goBottom() throws, the next tick sees
  // the difference again.
  t.goBottom();
  m_known = n;
  return true;
}

QString FrontLog::PositionText(int row) const {
  // A stored filter that matches nothing also has count 0 and falls through to the other form;
  // there row 4 of 120 known records reads "5 / 120", as rows count from 0.
  if (m_storedCount != 0) return QString::number(m_storedCount);
  return QStringLiteral("%1 / %2").arg(row + 1).arg(m_known);
}

// ---- the bulk delete -----------------------------------------------------------------

int xFrontBulkDelete(xDataSet& ds, const QString& from, const QString& to) {
  auto digits = [](const QString& s) { return QString(s).remove(QRegularExpression(QStringLiteral("[^0-9]"))); };
  // A date mask left unfilled still contains its dots, so blankness is judged by the digits.
  // Comparing as text is enough because year, month and day stand in that order.
  if (digits(from).isEmpty() || digits(to).isEmpty() || from > to) return 0;
  bool ok1 = false, ok2 = false;
  const std::string lo = frontLogBytes(from, &ok1), hi = frontLogBytes(to, &ok2);
  if (!ok1 || !ok2) return 0;
  xbase::Table& t = ds.table();
  const int tag = ds.order();
  int n = 0;
  try {
    ds.setOrderByName(QStringLiteral("KVFRONT01"));
    ds.seek(from);
    const int f01 = t.fieldIndex("KVFRONT01");
    while (!t.eof()) {
      const std::string d = t.text(f01);
      // The walk follows the date tag, so the first row past `hi` ends it.
      if (d < lo || d > hi) break;
      xLockedWrite(t, [&] { t.deleteRecord(); });
      ++n;
      t.skip(1);
    }
  } catch (...) {
    // The user's sort order is restored on failure too; rows deleted up to then stay deleted.
    ds.setOrder(tag);
    throw;
  }
  ds.setOrder(tag);
  return n;
}

// ---- settings ------------------------------------------------------------------------

QString xFrontReadRForm() {
  return xIniRead(xLogFile(QStringLiteral("KVFRONT.INI")), QStringLiteral("KVFRONT"), QStringLiteral("RFORM"),
                  QStringLiteral("1"))
      .trimmed();
}

void xFrontWriteRForm(const QString& value) {
  xEnsureLogFolder();
  xIniWrite(xLogFile(QStringLiteral("KVFRONT.INI")), QStringLiteral("KVFRONT"), QStringLiteral("RFORM"), value);
}
