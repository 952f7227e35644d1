#include "CallerLookup.h"

#include <QCoreApplication>
#include <QPlainTextEdit>
#include <QTimer>
#include <algorithm>
#include <chrono>

#include "CallerDigitIndex.h"

#include "platform/xbase/Filter.h"
#include "platform/xbase/Index.h"
#include "orderlib/xGuestRecord.h"
#include "settings/xSettings.h"
#include "tables/uLibDQ.h"
#include "tables/xMemoFiles.h"
#include "text/xCodePage.h"
#include "text/xText.h"
#include "text/xYesNo.h"

namespace {

const QString kCrLf = QStringLiteral("\r\n");

QString field(const xDataSet& ds, const char* name) { return ds.fieldText(QLatin1String(name)).trimmed(); }

}  // namespace

CallerLookup::CallerLookup(const QString& dataRoot) {
  const QString root = dataRoot.isEmpty() ? xServerPath() : dataRoot;
  OpenDQMTable(root, m_dqm, false);
  m_dqm.setOrder(0);
  OpenKVC(root, m_kvc, false);
  m_kvc.setOrderByName(QStringLiteral("KVM65"));
  pollDigitIndex();
  if (QCoreApplication::instance()) {
    m_digitTimer = std::make_unique<QTimer>();
    m_digitTimer->setInterval(2000);
    QObject::connect(m_digitTimer.get(), &QTimer::timeout, [this] { pollDigitIndex(); });
    m_digitTimer->start();
  }
}

CallerLookup::~CallerLookup() = default;

QString CallerLookup::shortNumber(const QString& n) {
  if (n.startsWith(QLatin1String("02"))) return n.mid(2);
  if (n.startsWith(QLatin1String("01"))) return n;
  if (n.startsWith(QLatin1Char('0'))) return n.mid(3);
  return n;
}

uint32_t CallerLookup::find(xDataSet& ds, const QString& number) {
  if (number.isEmpty()) return 0;
  const std::optional<std::string> bytes = xSearchTextNeedle(number);
  if (!bytes) return 0;  // no stored search text can hold it
  xbase::Table& t = ds.table();
  const int idx = t.fieldIndex("KVM65");
  if (idx < 0) return 0;
  // The number is data, never expression text: it is only ever compared.
  const std::string& needle = *bytes;
  uint32_t found = 0;
  xbase::Index* index = ds.index();
  const int tag = index ? index->order() : 0;
  std::optional<uint32_t> byDigits;
  if (tag == 0)
    byDigits = findByDigits(ds, idx, needle, false);
  else if (const xbase::TagDef def = index->tag(tag); def.expression == "KVM65" && !def.descending)
    byDigits = findByDigits(ds, idx, needle, true);
  if (byDigits) {
    found = *byDigits;
  } else if (tag == 0) {
    // Record order: the search texts straight from the file's pages.
    const std::vector<uint32_t> hit = xbase::findContaining(t, idx, needle, 1, m_curGo);
    if (!hit.empty()) found = hit.front();
  } else if (index->tag(tag).expression == "KVM65") {
    // A tag that holds the search text whole: its keys, in its order.
    const std::vector<uint32_t> hit = index->matchKeys(
        tag, [&needle](std::string_view key) { return xSearchTextContains(key, needle); }, m_curGo ? SIZE_MAX : 1);
    if (!hit.empty()) found = m_curGo ? hit.back() : hit.front();
  } else {
    xbase::setQuery(t, [idx, needle](const xbase::RecordView& r) {
      return xSearchTextContains(r.raw(static_cast<size_t>(idx)), needle);
    });
    try {
      if (m_curGo)
        t.goBottom();
      else
        t.goTop();
      if (!t.eof() && !t.bof()) found = t.recNo();
    } catch (...) {
      xbase::clearQuery(t);
      throw;
    }
    xbase::clearQuery(t);
  }
  if (found) t.goTo(found);
  return found;
}

namespace {

// Makes the index of one master from a handle of its own on the table, on
// the making thread. A table it cannot read gives no index: the look-ups
// scan, and the next poll tries again.
std::shared_ptr<const CallerDigitIndex> makeDigitIndex(const std::string& path, int field,
                                                       const std::function<void()>& hook) {
  try {
    if (hook) hook();
    xbase::Table t;
    t.open(path);
    auto index = CallerDigitIndex::build(t, field);
    t.close();
    return index;
  } catch (const std::exception&) {
    return nullptr;
  }
}

bool isReady(const std::future<std::shared_ptr<const CallerDigitIndex>>& f) {
  return f.valid() && f.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
}

}  // namespace

std::shared_ptr<const CallerDigitIndex> CallerLookup::freshDigits(xDataSet& ds, int field) {
  DigitSlot& slot = slotOf(ds);
  if (isReady(slot.making)) {
    slot.index = slot.making.get();
    ++m_digitBuilds;
  }
  const uint32_t counter = ds.table().changeCounter();
  if (slot.index && slot.index->counter() == counter) return slot.index;
  slot.index.reset();  // an old index answers nothing; its memory goes now
  if (!slot.making.valid())
    slot.making = std::async(std::launch::async, makeDigitIndex, ds.table().path(), field, m_digitHook);
  return nullptr;
}

void CallerLookup::pollDigitIndex() {
  if (!m_digitIndex) return;
  for (xDataSet* ds : {&m_dqm, &m_kvc}) {
    try {
      if (!ds->active()) continue;
      const int field = ds->table().fieldIndex("KVM65");
      if (field >= 0) freshDigits(*ds, field);
    } catch (const std::exception&) {
      // A table that cannot be read now is read by the next look-up, which
      // reports its error.
    }
  }
}

void CallerLookup::refreshDigitIndex() {
  if (!m_digitIndex) return;
  for (xDataSet* ds : {&m_dqm, &m_kvc}) {
    if (!ds->active()) continue;
    const int field = ds->table().fieldIndex("KVM65");
    if (field < 0) continue;
    // A making started before the last change is taken up old and starts
    // one more, which brings it to the table as it stands.
    DigitSlot& slot = slotOf(*ds);
    for (int round = 0; round < 3 && !freshDigits(*ds, field); ++round)
      if (slot.making.valid()) slot.making.wait();
  }
}

std::optional<uint32_t> CallerLookup::findByDigits(xDataSet& ds, int field, const std::string& needle, bool byKey) {
  if (!m_digitIndex || !CallerDigitIndex::answers(needle)) return std::nullopt;
  xbase::Table& t = ds.table();
  if (t.hasFilter()) return std::nullopt;
  // A commit of another PC since the make, or no index yet: the scan
  // answers while the index is made anew.
  const std::shared_ptr<const CallerDigitIndex> digits = freshDigits(ds, field);
  if (!digits) return std::nullopt;
  ++m_digitAnswers;
  // The candidates are read as the scan reads every record: containment
  // of the needle in the stored bytes, and the table's visibility.
  std::string rec;
  auto holds = [&](uint32_t r) {
    if (!t.readRecord(r, rec)) return false;
    const xbase::RecordView v{&t.fields(), rec.data(), r};
    return xSearchTextContains(v.raw(static_cast<size_t>(field)), needle) && t.isVisible(v);
  };
  const std::vector<uint32_t> hits = digits->candidates(needle);
  if (!byKey) {
    if (m_curGo) {
      for (auto r = hits.rbegin(); r != hits.rend(); ++r)
        if (holds(*r)) return *r;
    } else {
      for (uint32_t r : hits)
        if (holds(r)) return r;
    }
    return 0u;
  }
  // The order of the tag: the key (the search text's bytes), then the
  // record number.
  std::vector<std::pair<std::string, uint32_t>> keyed;
  for (uint32_t r : hits)
    if (holds(r)) keyed.emplace_back(std::string(xbase::RecordView{&t.fields(), rec.data(), r}.raw(size_t(field))), r);
  if (keyed.empty()) return 0u;
  return m_curGo ? std::max_element(keyed.begin(), keyed.end())->second
                 : std::min_element(keyed.begin(), keyed.end())->second;
}

void CallerLookup::LookupCallerCustomer(const QString& number, const QString& addrMode, TCallerData& data) {
  const QString n = number.trimmed();
  data = TCallerData();
  const QString s = m_dddNo ? shortNumber(n) : n;

  uint32_t rec = find(m_dqm, n);
  if (!rec && s != n) rec = find(m_dqm, s);
  if (rec) {
    data.CustNo = m_dqm.fieldText(QStringLiteral("KVM05"));
    data.Name = field(m_dqm, "KVM01");
    if (xYes(addrMode)) {
      data.Addr1 = field(m_dqm, "DQM07");
      data.Addr2 = field(m_dqm, "DQM10");
    } else {
      data.Addr1 = field(m_dqm, "KVM32");
      data.Addr2 = field(m_dqm, "KVM33");
    }
    const QString total =
        xFormatMask(QString::number(static_cast<qint64>(m_dqm.table().number("DQM03"))), QStringLiteral("999,999,999"))
            .trimmed();
    data.Info =
        QStringList{
            QStringLiteral(" 관리번호 : ") + field(m_dqm, "KVM05"),
            QStringLiteral(" 고객성명 : ") + field(m_dqm, "KVM01"),
            QStringLiteral(" 배달장소 : ") + field(m_dqm, "DQM07"),
            QStringLiteral(" 배달장소 : ") + field(m_dqm, "DQM10"),
            QStringLiteral(" 전화번호 : ") + field(m_dqm, "KVM34"),
            QStringLiteral(" 휴 대 폰 : ") + field(m_dqm, "KVM12"),
            QStringLiteral(" 그외전화 : ") + field(m_dqm, "KVM27") + QStringLiteral(" / ") + field(m_dqm, "KVM28") +
                QStringLiteral(" / ") + field(m_dqm, "KVM35"),
            QStringLiteral(" 최종방문 : ") + field(m_dqm, "DQM15"),
            QStringLiteral(" 누적금액 : ") + total,
        }
            .join(kCrLf);
  }
  if (!data.Info.isEmpty()) return;

  // Companies: the short number only, in the order of tag KVM65.
  if (!find(m_kvc, s)) return;
  data.Kind = QStringLiteral("C");
  data.CustNo = m_kvc.fieldText(QStringLiteral("KVM05"));
  data.Name = field(m_kvc, "KVM01");
  if (m_kvc.fieldText(QStringLiteral("KVM39")) == QLatin1String("2")) {
    data.Addr1 = field(m_kvc, "KVM32");
    data.Addr2 = field(m_kvc, "KVM33");
  } else {
    data.Addr1 = field(m_kvc, "KVM22");
    data.Addr2 = field(m_kvc, "KVM23");
  }
  data.Info =
      QStringList{
          QStringLiteral(" 관리번호 : ") + data.CustNo.trimmed(),
          QStringLiteral(" 업 체 명 : ") + data.Name,
          QStringLiteral(" 사 업 부 : ") + field(m_kvc, "KVM27"),
          QStringLiteral(" 본사전화 : ") + field(m_kvc, "KVM34"),
          QStringLiteral(" 휴 대 폰 : ") + field(m_kvc, "KVM12"),
      }
          .join(kCrLf);
}

TCallerData CallerLookup::lookup(const QString& number, const QString& addrMode) {
  TCallerData d;
  LookupCallerCustomer(number, addrMode, d);
  return d;
}

bool CallerLookup::CustomerExists(const QString& custNo, const QString& kind) {
  xDataSet& ds = kind == QLatin1String("C") ? m_kvc : m_dqm;
  const int before = ds.order();
  bool found = false;
  try {
    ds.setOrderByName(QStringLiteral("KVM05"));
    // A deleted customer no longer exists, whatever its index key says.
    auto live = [&ds](const QString& key) {
      if (!ds.seek(key)) return false;
      ds.table().refresh();
      return !ds.table().deleted();
    };
    found = live(custNo);
    // Numbers are stored right-aligned in 10 characters.
    const QString padded = xPadLeft(custNo.trimmed(), 10);
    if (!found && !custNo.trimmed().isEmpty() && padded != custNo) found = live(padded);
  } catch (...) {
    ds.setOrder(before);
    throw;
  }
  ds.setOrder(before);
  return found;
}

namespace {
QString memoPath(const QString& custNo, const QString& kind) {
  return kind == QLatin1String("C") ? xCorpMemoPath(custNo) : xCustomerMemoPath(custNo);
}
}  // namespace

QStringList CallerLookup::LoadCustomerMemo(const QString& custNo, const QString& kind, bool* ok) {
  const QString path = memoPath(custNo, kind);
  if (ok) *ok = !path.isEmpty();
  if (path.isEmpty()) return {};
  return xReadMemoLines(path);
}

bool CallerLookup::SaveCustomerMemo(const QStringList& lines, const QString& custNo, const QString& kind) {
  const QString path = memoPath(custNo, kind);
  if (path.isEmpty()) return false;
  return xSaveMemoLines(lines, path);
}

void CallerLookup::LoadCustomerMemo(QPlainTextEdit* memo, const QString& custNo, const QString& kind) {
  const QString path = memoPath(custNo, kind);
  if (path.isEmpty()) {
    if (memo) memo->clear();
    return;
  }
  xLoadMemo(memo, path);
}

bool CallerLookup::SaveCustomerMemo(QPlainTextEdit* memo, const QString& custNo, const QString& kind) {
  const QString path = memoPath(custNo, kind);
  if (path.isEmpty()) return false;
  return xSaveMemo(memo, path);
}
