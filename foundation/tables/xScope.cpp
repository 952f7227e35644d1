#include "tables/xScope.h"

#include <string>

#include "Filter.h"
#include "Index.h"
#include "tables/uLibKV.h"
#include "text/xCodePage.h"

void xSetScope(xDataSet& ds, const QString& low, const QString& high) {
  xbase::Index* index = ds.index();
  if (!index || ds.order() == 0)
    throw xbase::Error("No index tag is selected in " + ds.filePath().toStdString());
  bool okLow = false, okHigh = false;
  QByteArray lo = xToCP949(low, &okLow), hi = xToCP949(high, &okHigh);
  if (!okLow || !okHigh) {
    lo = QByteArray("\xFF");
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
