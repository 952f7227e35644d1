#include "tables/xNavigator.h"

#include <exception>

#include "settings/xSettings.h"
#include "tables/uLibKV.h"
#include "text/xText.h"
#include "widgets/xMessage.h"

void xNavigate(xbase::Table& t, xNavStep step) {
  switch (step) {
    case xNavStep::First:
      t.goTop();
      break;
    case xNavStep::Prior:
      t.skip(-1);
      if (t.bof()) t.goTop();
      break;
    case xNavStep::Next:
      t.skip(1);
      if (t.eof()) t.goBottom();
      break;
    case xNavStep::Last:
      t.goBottom();
      break;
  }
}

uint32_t xOrderPosition(xbase::Table& t) {
  if (t.eof()) return 0;
  const uint32_t recno = t.recNo();
  uint32_t position = 1;
  for (t.skip(-1); !t.bof(); t.skip(-1)) ++position;
  t.goTo(recno);
  return position;
}

void xOpenAtKeptOrder(xDataSet& ds, const QString& section, const std::function<void()>& open,
                      const std::function<void()>& close) {
  try {
    open();
    int tag = xStrToInt(xReadString(section, QStringLiteral("SORT"), QStringLiteral("1")));
    if (tag < 1 || tag > ds.tagNames().size()) tag = 1;
    ds.setOrder(tag);
    ds.table().goBottom();
  } catch (const std::exception& error) {
    close();
    xEngineErrorMessage(error);
  }
}

void xKeepOrder(xDataSet& ds, const QString& section) {
  if (ds.active()) xWriteString(section, QStringLiteral("SORT"), QString::number(ds.order()));
}

namespace {
template <class Sets>
void closeEachQuietly(const Sets& sets) {
  for (xDataSet* ds : sets) {
    try {
      ds->close();
    } catch (const std::exception&) {
    }
  }
}
}  // namespace

void xCloseQuietly(std::initializer_list<xDataSet*> sets) { closeEachQuietly(sets); }
void xCloseQuietly(const std::vector<xDataSet*>& sets) { closeEachQuietly(sets); }
