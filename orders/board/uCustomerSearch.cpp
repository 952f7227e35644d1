/*
 * Finds customers by exact key or by text within KVM65, and leaves the customer table itself
 * showing the result. A key search seeks through a tag and keeps the whole list, while a text
 * search replaces the table's order with a sorted list of matching record numbers. That list, the
 * two sort modes (m_quick chooses between them) and the caller's condition last from one call to
 * the next, so a search first has to undo what the previous one left. The free function at the end
 * walks the day table from row to row instead and keeps nothing.
 */
#include "board/uCustomerSearch.h"

#include <algorithm>
#include <unordered_map>

#include "platform/xbase/Expression.h"
#include "platform/xbase/Filter.h"
#include "platform/xbase/Index.h"
#include "orderlib/xGuestRecord.h"
#include "text/xCodePage.h"
#include "text/xText.h"
#include "tables/xScope.h"

namespace {

// Inner blanks go too: "Hong Gil" becomes "HongGil".
QString removeBlanks(const QString& text) { return xReplaceAll(text, QStringLiteral(" "), QString()); }

const char* sortTag(TGuestSort sort) {
  switch (sort) {
    case TGuestSort::Name:
      return "KVM01";
    case TGuestSort::Place:
      return "DQM07";
    case TGuestSort::Amount:
      return "DQM03";
  }
  return "KVM01";
}

TSearchOutcome notFound(const QString& line1, const QString& line2) {
  TSearchOutcome o;
  o.kind = TSearchOutcome::None;
  o.line1 = line1;
  o.line2 = line2;
  return o;
}

}  // namespace

// Keeps a reference only, so the data set must outlive this object.
CustomerSearch::CustomerSearch(xDataSet& guests) : m_guests(guests) {}

CustomerSearch::~CustomerSearch() = default;

// Setting a tag replaces a record-list order, so while matches are shown this would bring the
// whole list back. Callers therefore clear the matches or test m_matchesOn first.
void CustomerSearch::selectSortTag() {
  const char* tag = m_quick ? (m_quickByName ? "KVM01" : "KVM05") : sortTag(m_sort);
  m_guests.setOrderByName(QString::fromLatin1(tag));
}

void CustomerSearch::setSort(TGuestSort sort) {
  m_sort = sort;
  m_quick = false;
  // Re-sorting matches ends on the first row, so the current record is remembered here and
  // selected again at the end.
  const uint32_t recno = m_guests.active() ? m_guests.table().recNo() : 0;
  if (!m_guests.active()) return;
  if (m_matchesOn) {
    showTextMatches(QString());  // re-sorts the kept matches
  } else {
    selectSortTag();
  }
  m_guests.table().goTo(recno);
}

// While matches are shown only the flags change; the list on display keeps its order until it is
// cleared or sorted again.
void CustomerSearch::setQuickSort(bool byName) {
  m_quick = true;
  m_quickByName = byName;
  if (m_guests.active() && !m_matchesOn) selectSortTag();
}

void CustomerSearch::clearMatches() {
  m_matches.clear();
  m_matchesOn = false;
  if (m_guests.active()) selectSortTag();
}

// Borrows the key's tag for one exact seek, then returns to the list's sort tag. Only a hit on an
// undeleted row counts; a missing tag or an exception from the seek is answered as not found.
bool CustomerSearch::seekLive(const char* tag, const QString& key) {
  clearMatches();
  xbase::Table& t = m_guests.table();
  if (!m_guests.hasTag(QString::fromLatin1(tag))) return false;
  m_guests.setOrderByName(QString::fromLatin1(tag));
  bool ok = false;
  try {
    ok = m_guests.seek(key) && !t.eof() && !t.deleted();
  } catch (...) {
    ok = false;
  }
  // Read before the order changes, so that the found row can be selected again under the sort tag.
  const uint32_t recno = t.recNo();
  selectSortTag();
  if (ok) t.goTo(recno);
  return ok;
}

// Finds the customers whose KVM65 holds `needle` through the KVM65 tag's
// keys (the tag holds the whole field), sorts them in the list's order and
// shows exactly them. An empty needle re-sorts the matches already found.
int CustomerSearch::showTextMatches(const QString& needle) {
  xbase::Table& t = m_guests.table();
  // The two vectors run in parallel: records[i] is the raw record of recnos[i], and the sort below
  // takes its keys from there without moving the table.
  std::vector<uint32_t> recnos;
  std::vector<std::string> records;
  if (!needle.isEmpty() || !m_matchesOn) {
    // A text the code page cannot hold is in no search text.
    const std::optional<std::string> bytes = xSearchTextNeedle(needle);
    auto holds = [&bytes](std::string_view key) { return bytes && xSearchTextContains(key, *bytes); };
    xbase::Index* index = nullptr;
    if (m_guests.hasTag(QStringLiteral("KVM65"))) {
      m_guests.setOrderByName(QStringLiteral("KVM65"));
      index = m_guests.index();
    }
    if (index) {
      recnos = index->matchKeys(m_guests.order(), holds, SIZE_MAX, SIZE_MAX, nullptr, &records);
    } else {
      const int f = t.fieldIndex("KVM65");
      // Without the tag, every row is walked with no index order; if KVM65 itself is missing,
      // nothing matches.
      m_guests.setOrder(0);
      for (t.goTop(); !t.eof(); t.skip()) {
        if (f >= 0 && holds(t.rawField(f))) {
          recnos.push_back(t.recNo());
          std::string r;
          t.readRecord(t.recNo(), r);
          records.push_back(std::move(r));
        }
      }
    }
  } else {
    recnos = m_matches;
    records.resize(recnos.size());
    for (size_t i = 0; i < recnos.size(); ++i) t.readRecord(recnos[i], records[i]);
  }
  // The list's order: the sort field's bytes (the amount as a number,
  // largest first), then the record number.
  const char* tag = m_quick ? (m_quickByName ? "KVM01" : "KVM05") : sortTag(m_sort);
  const bool amount = !m_quick && m_sort == TGuestSort::Amount;
  const auto& fields = t.fields();
  std::vector<int> keyFields;
  // DQM07 and DQM10 are joined at full field width, so DQM07 decides and DQM10 only breaks ties.
  if (!m_quick && m_sort == TGuestSort::Place) {
    keyFields = {t.fieldIndex("DQM07"), t.fieldIndex("DQM10")};
  } else {
    keyFields = {t.fieldIndex(tag)};
  }
  struct Entry {
    std::string key;
    double number;
    uint32_t recno;
  };
  std::vector<Entry> entries;
  entries.reserve(recnos.size());
  for (size_t i = 0; i < recnos.size(); ++i) {
    Entry e{std::string(), 0, recnos[i]};
    for (int f : keyFields) {
      // Byte 0 of a record is the deletion mark, hence the 1. A field at offset 10 with width 5
      // occupies bytes 11 to 15 and needs a record of at least 16 bytes. A missing field or a
      // short record adds nothing to the key.
      if (f < 0 || records[i].size() < static_cast<size_t>(1 + fields[f].offset + fields[f].width)) continue;
      e.key.append(records[i], 1 + fields[f].offset, fields[f].width);
    }
    if (amount) e.number = QString::fromLatin1(e.key.c_str()).trimmed().toDouble();
    entries.push_back(std::move(e));
  }
  // Amounts of 300 (record 7), 5000 (record 2) and 300 (record 4) come out as records 2, 4, 7.
  std::stable_sort(entries.begin(), entries.end(), [amount](const Entry& a, const Entry& b) {
    if (amount) return a.number != b.number ? a.number > b.number : a.recno < b.recno;
    return a.key != b.key ? a.key < b.key : a.recno < b.recno;
  });
  m_matches.clear();
  for (const Entry& e : entries) m_matches.push_back(e.recno);
  m_matchesOn = true;
  // Replaces the KVM65 or natural order used for searching. With a single match, goTop leaves the
  // table on it, which scan() relies on for its result lines.
  t.setOrder(xRecordListOrder(m_matches));
  t.goTop();
  return static_cast<int>(m_matches.size());
}

QString CustomerSearch::foundLine1() const {
  return m_guests.fieldText(QStringLiteral("KVM01")).trimmed() + QStringLiteral(" ( Tel: ") +
         m_guests.fieldText(QStringLiteral("KVM34")).trimmed() + QStringLiteral(" )");
}

QString CustomerSearch::foundLine2() const { return m_guests.fieldText(QStringLiteral("DQM07")).trimmed(); }

TSearchOutcome CustomerSearch::scan(const QString& typed) {
  m_quick = false;
  TSearchOutcome o;
  const QString compact = removeBlanks(typed);
  if (compact.isEmpty()) {
    o.kind = TSearchOutcome::Blank;
    o.line1 = QStringLiteral("검색조건을 다시 입력하세요");
    o.line2 = QStringLiteral("검색항목이 공백입니다.");
    return o;
  }
  const QString none1 = QStringLiteral("검색조건을 다시 입력하세요");
  const QString none2 = QStringLiteral("해당자료가 없습니다.");
  // The blank test above removes spaces only, so a lone tab gets this far with an empty trimmed
  // text. It then has no first character to read and goes to the text search.
  const QChar first = typed.trimmed().isEmpty() ? QChar() : typed.trimmed().at(0);
  bool found = false;
  if (first == QLatin1Char('/')) {
    // At most ten characters after "/" are used, padded on the left to ten: "/123" seeks "123"
    // behind seven fill characters.
    found = seekLive("KVM05", xPadLeft(typed.trimmed().mid(1, 10), 10));
  } else if (first == QLatin1Char('?')) {
    // The card number as typed, blanks included, from the character after "?".
    const int at = typed.indexOf(QLatin1Char('?'));
    found = seekLive("DQM12", typed.mid(at + 1, 12));
  } else {
    const int count = showTextMatches(compact);
    if (count == 1) {
      found = true;
    } else if (count > 1) {
      o.kind = TSearchOutcome::Many;
      o.count = count;
      o.line1 = QStringLiteral("화면하단에서 선택후 더블클릭을 하세요");
      o.line2 = QStringLiteral("해당자료가 ") + QString::number(count) + QStringLiteral("개 존재합니다.");
      return o;
    }
  }
  if (!found) return notFound(none1, none2);
  o.kind = TSearchOutcome::One;
  o.count = 1;
  o.line1 = foundLine1();
  o.line2 = foundLine2();
  return o;
}

void CustomerSearch::setCallerFilter(int mode, const QString& condition) {
  m_callerMode = mode;
  m_callerCondition = condition;
  restoreCallerFilter();
}

// Also removes a narrower condition that an earlier quick() put on the table.
void CustomerSearch::restoreCallerFilter() {
  if (!m_guests.active()) return;
  // The caller's condition is text of the system (safe literals), in CP949
  // like every expression.
  if (m_callerMode > 0 && !xIsBlank(m_callerCondition))
    xbase::setQuery(m_guests.table(), xToCP949(m_callerCondition).toStdString());
  else
    xbase::clearQuery(m_guests.table());
}

TSearchOutcome CustomerSearch::quick(int kind, const QString& typed, bool continued) {
  // Set before clearMatches(), which picks the sort tag by this flag.
  m_quick = true;
  xbase::Table& t = m_guests.table();
  clearMatches();
  restoreCallerFilter();
  if (xIsBlank(typed)) {
    TSearchOutcome o;
    o.kind = TSearchOutcome::Blank;
    o.line1 = QStringLiteral("찾을 자료가 공백입니다. 찾을 자료를 다시 입력하세요");
    return o;
  }
  if (kind == 1 || kind == 2) {
    const bool number = kind == 1;
    // Unlike the "?" search in scan(), the card number is trimmed and put in upper case here.
    const QString key = number ? xPadLeft(typed.trimmed(), 10) : typed.trimmed().toUpper();
    if (seekLive(number ? "KVM05" : "DQM12", key)) {
      TSearchOutcome o;
      o.kind = TSearchOutcome::One;
      o.count = 1;
      return o;
    }
    return notFound(number ? QStringLiteral("관리번호가 없습니다. 찾을 자료를 다시 입력하세요")
                           : QStringLiteral("카드번호가 없습니다. 찾을 자료를 다시 입력하세요"),
                    QString());
  }
  int count = showTextMatches(removeBlanks(typed));
  // The empty match list has to go first, or its order would hide the rows that the conditions
  // below select.
  if (count == 0 && continued) {
    clearMatches();
    auto narrow = [&](const xbase::Condition& c) {
      xbase::Condition all = c;
      // Without parentheses, a caller's "A .or. B" would let rows of A through unnarrowed, because
      // .and. binds tighter.
      if (m_callerMode > 0 && !xIsBlank(m_callerCondition)) {
        // The caller's condition is code-built text; it is joined in
        // parentheses.
        xbase::setQuery(t, "(" + xToCP949(m_callerCondition).toStdString() + ") .and. (" + c.text() + ")");
      } else {
        xbase::setQuery(t, all);
      }
      t.goTop();
      return static_cast<int>(xbase::visibleCount(t));
    };
    const QByteArray number = xToCP949(xPadLeft(typed.trimmed(), 10));
    count = narrow(xbase::Condition::contains("KVM05", std::string_view(number.constData(), number.size())));
    // Each call builds its query from the caller's condition anew, so the card condition replaces
    // the number condition instead of adding to it.
    if (count == 0) {
      const QByteArray card = xToCP949(typed.trimmed().toUpper());
      count = narrow(xbase::Condition::contains("DQM12", std::string_view(card.constData(), card.size())));
    }
  }
  TSearchOutcome o;
  o.count = count;
  if (count == 0) {
    o.kind = TSearchOutcome::None;
    o.line1 = QStringLiteral("해당자료가 없습니다. 찾을 자료를 다시 입력하세요");
  } else if (count == 1) {
    o.kind = TSearchOutcome::One;
  } else {
    o.kind = TSearchOutcome::Many;
    o.line1 = QStringLiteral("해당자료가 ") + QString::number(count) + QStringLiteral("개 존재합니다.");
  }
  return o;
}

bool xFindInDay(xDataSet& day, const QString& typed, bool fromTop, QString& message) {
  xbase::Table& t = day.table();
  const std::string needle = xToCP949(typed.trimmed()).toStdString();
  // Continuing steps off the current row first, otherwise the same match would be found again. At
  // the end of the table it stays there and reports no match.
  if (fromTop)
    t.goTop();
  else if (!t.eof())
    t.skip();
  for (; !t.eof(); t.skip()) {
    const QString name = day.fieldText(QStringLiteral("DQD1G")).trimmed();
    const QString place1 = day.fieldText(QStringLiteral("DQD02"));
    // The trimmed name is followed directly by DQD02, so typed text may run from one into the
    // other.
    const std::string hay = xToCP949(name + place1 + day.fieldText(QStringLiteral("DQD06"))).toStdString();
    if (xbase::containsText(hay, needle)) {
      message = QStringLiteral("찾기성공: ") + day.fieldText(QStringLiteral("DQD00")).trimmed() +
                QStringLiteral(" - ") + name + QStringLiteral(" / ") + place1.trimmed();
      return true;
    }
  }
  message = QStringLiteral("해당 자료를 찾을수가 없습니다.");
  return false;
}
