/*
 * Limits which records of a data set are walked, and in what sequence. A key range goes onto the
 * index of the selected tag, and the counter then walks the table's current order from first to
 * next until record number 0. A caller can instead hand the table a ready list of record numbers
 * to serve as its order.
 */
#include "tables/xScope.h"

#include <memory>
#include <string>
#include <unordered_map>

#include "platform/xbase/Filter.h"
#include "platform/xbase/Index.h"
#include "tables/uLibKV.h"
#include "text/xCodePage.h"

void xSetScope(xDataSet& ds, const QString& low, const QString& high) {
  xbase::Index* index = ds.index();
  if (!index || ds.order() == 0) throw xbase::Error("No index tag is selected in " + ds.filePath().toStdString());
  bool okLow = false, okHigh = false;
  QByteArray lo = xToCP949(low, &okLow), hi = xToCP949(high, &okHigh);
  if (!okLow || !okHigh) {
    // Text that CP949 cannot hold gives crossed bounds, FF down to 00, so the range matches
    // nothing rather than a wrongly converted key.
    lo = QByteArray("\xFF");
    // The explicit length 1 keeps the zero byte, which would otherwise end the string at once.
    hi = QByteArray("\x00", 1);
  }
  index->setScope(std::string_view(lo.constData(), size_t(lo.size())),
                  std::string_view(hi.constData(), size_t(hi.size())));
}

void xClearScope(xDataSet& ds) {
  if (xbase::Index* index = ds.index()) index->clearScope();
}

bool xScoped(xDataSet& ds) {
  xbase::Index* index = ds.index();
  // A scope belongs to one tag, so after switching to another tag it no longer counts.
  return index && ds.order() != 0 && index->scopeTag() == ds.order();
}

uint32_t xVisibleCountInOrder(xDataSet& ds) {
  xbase::Table& t = ds.table();
  if (!xScoped(ds)) return xbase::visibleCount(t);
  xbase::RecordOrder* order = t.order();
  std::string rec;
  uint32_t n = 0;
  for (uint32_t r = order->first(); r != 0; r = order->next(r))
    if (t.readRecord(r, rec) && t.isVisible(xbase::RecordView{&t.fields(), rec.data(), r})) ++n;
  return n;
}

namespace {

// A fixed order: the record numbers in the given sequence.
class RecordListOrder : public xbase::RecordOrder {
 public:
  explicit RecordListOrder(std::vector<uint32_t> recs) : m_recs(std::move(recs)) {
    // Positions are keyed by record number, so the list must hold no duplicates.
    for (size_t i = 0; i < m_recs.size(); ++i) m_pos[m_recs[i]] = i;
  }
  uint32_t first() override { return m_recs.empty() ? 0 : m_recs.front(); }
  uint32_t last() override { return m_recs.empty() ? 0 : m_recs.back(); }
  uint32_t next(uint32_t recno) override {
    const auto it = m_pos.find(recno);
    // With 7, 3, 9 the record after 7 is 3; 9 or an unlisted number gives 0.
    return it == m_pos.end() || it->second + 1 >= m_recs.size() ? 0 : m_recs[it->second + 1];
  }
  uint32_t prev(uint32_t recno) override {
    const auto it = m_pos.find(recno);
    return it == m_pos.end() || it->second == 0 ? 0 : m_recs[it->second - 1];
  }

 private:
  std::vector<uint32_t> m_recs;
  std::unordered_map<uint32_t, size_t> m_pos;
};

}  // namespace

std::shared_ptr<xbase::RecordOrder> xRecordListOrder(std::vector<uint32_t> recnos) {
  return std::make_shared<RecordListOrder>(std::move(recnos));
}

void xShowRecordList(xDataSet& ds, std::vector<uint32_t> recnos) {
  ds.table().setOrder(xRecordListOrder(std::move(recnos)));
}
