#include "menu/uDQRep39.h"

#include <QGridLayout>
#include <algorithm>
#include <cmath>
#include <unordered_map>
#include <vector>
#include <QHash>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>

#include "platform/xbase/Filter.h"
#include "orderlib/uLibDQPrt.h"
#include "settings/xSettings.h"
#include "tables/uLibDQ.h"
#include "text/xCodePage.h"
#include "text/xText.h"
#include "menuprints/uDQPrt39.h"
#include "reports/uDQPrtFrame.h"
#include "menu/uDQRep34.h"
#include "menuprints/uDQRepPrint.h"
#include "widgets/xDialogSupport.h"
#include "widgets/xEdit.h"
#include "widgets/xMessage.h"

namespace {
const QString kNoPost = QStringLiteral("       ");

std::string bytes(const QString& text) {
  const QByteArray b = xToCP949(text);
  return std::string(b.constData(), size_t(b.size()));
}
}  // namespace

QString xRep39Title(const TRepScope& scope) {
  return QStringLiteral("지역별 판매통계 ( ") + xRepScopeTitle(scope) + QStringLiteral(" )");
}

int xFillRegionTable(xDataSet& history, xDataSet& guests, xDataSet& post, xDataSet& work) {
  // The work table is emptied and the sums are made in memory from one pass
  // over the history file (the rows its filter shows); the table then gets
  // each of its rows written once, in key order. The table is open
  // exclusively (no other PC sees it while it fills): the rows are committed
  // at the normal level and the last one at the full level, which writes the
  // whole pass through. The product name of a work row is that of its first
  // sales row in date order (DQH01, DQH08, DQH02, then record number), as a
  // walk in the date tag meets them.
  struct TRegionRow {
    QString postcode, province, district, dong;
    std::string keyPart;  // the postcode as DQP01 stores it
    std::string provinceBytes, districtBytes, dongBytes;
  };
  // One customer's sales of one product code (guest -1: no customer number).
  struct TPart {
    int guest = -1;
    std::string code, first, name;  // `first`: date, time and customer of the named row
    qint64 qty = 0, amount = 0;
  };
  struct TWorkRow {
    std::string key;  // postcode + code as stored: the order of tag DQP01
    int region = 0;
    std::string code, first, name;
    qint64 qty = 0, amount = 0;
  };

  xbase::Table& t = work.table();
  const xbase::CommitLevel level = t.commitLevel();
  work.setOrderByName(QStringLiteral("DQP01"));
  t.zap();

  // 1. The history: sums per customer and code.
  xbase::Table& h = history.table();
  const int h01 = h.fieldIndex("DQH01"), h02 = h.fieldIndex("DQH02"), h04 = h.fieldIndex("DQH04"),
            h05 = h.fieldIndex("DQH05"), h06 = h.fieldIndex("DQH06"), h08 = h.fieldIndex("DQH08"),
            h10 = h.fieldIndex("DQH10");
  std::unordered_map<std::string, int> guestOf;  // customer number as stored -> index into `guestNumbers`
  std::vector<std::string> guestNumbers;
  std::unordered_map<std::string, int> partOf;  // customer index + code -> index into `parts`
  std::vector<TPart> parts;
  int read = 0;
  std::string number, partKey, first;
  xScanVisible(history, [&](const xbase::RecordView& r) {
    ++read;
    number.assign(r.raw(size_t(h02)));
    int guest = -1;
    if (number.find_first_not_of(' ') != std::string::npos) {
      auto g = guestOf.find(number);
      if (g == guestOf.end()) {
        guestNumbers.push_back(number);
        g = guestOf.emplace(number, int(guestNumbers.size()) - 1).first;
      }
      guest = g->second;
    }
    const std::string_view code = r.raw(size_t(h04));
    partKey.assign(reinterpret_cast<const char*>(&guest), sizeof guest).append(code);
    first.assign(r.raw(size_t(h01))).append(r.raw(size_t(h08))).append(number);
    auto p = partOf.find(partKey);
    if (p == partOf.end()) {
      parts.push_back({guest, std::string(code), first, std::string(r.raw(size_t(h05))), 0, 0});
      p = partOf.emplace(partKey, int(parts.size()) - 1).first;
    } else if (first < parts[size_t(p->second)].first) {
      // Records come in file order, so an equal key keeps the earlier record.
      TPart& part = parts[size_t(p->second)];
      part.first = first;
      part.name.assign(r.raw(size_t(h05)));
    }
    TPart& part = parts[size_t(p->second)];
    part.qty += xRawNumber(r, h06);
    part.amount += xRawNumber(r, h10);
  });

  // 2. The customers' postcodes: 7 blanks for a customer that is missing,
  // deleted or without a 7-character postcode. Many customers are read in
  // one pass over the customer file, a few through the number tag.
  std::vector<QString> postOfGuest(guestNumbers.size(), kNoPost);
  const int m05 = guests.active() ? guests.table().fieldIndex("KVM05") : -1;
  const int m31 = guests.active() ? guests.table().fieldIndex("KVM31") : -1;
  auto postcodeOf = [](std::string_view stored) {
    const QString p = xFromCP949(QByteArray(stored.data(), qsizetype(stored.size())));
    return xStrLength(xTrim(p)) >= 7 ? p : kNoPost;
  };
  if (m05 >= 0 && m31 >= 0 && !guestNumbers.empty()) {
    xbase::Table& g = guests.table();
    if (guestNumbers.size() * 32 >= g.recCount()) {
      std::vector<bool> seen(guestNumbers.size(), false);
      xScanVisible(guests, [&](const xbase::RecordView& r) {
        number.assign(r.raw(size_t(m05)));
        const auto k = guestOf.find(number);
        if (k == guestOf.end() || seen[size_t(k->second)]) return;
        seen[size_t(k->second)] = true;
        postOfGuest[size_t(k->second)] = postcodeOf(r.raw(size_t(m31)));
      });
    } else {
      for (size_t i = 0; i < guestNumbers.size(); ++i) {
        const QString n = xFromCP949(QByteArray::fromStdString(guestNumbers[i]));
        if (guests.seek(n) && !g.eof() && !g.deleted() && g.rawField(m05) == guestNumbers[i])
          postOfGuest[i] = postcodeOf(g.rawField(m31));
      }
    }
  }

  // 3. The regions and the work rows.
  QHash<QString, int> regionOf;  // postcode -> index into `regions`
  std::vector<TRegionRow> regions;
  auto regionOfPost = [&](const QString& guestPost) {
    auto region = regionOf.constFind(guestPost);
    if (region != regionOf.cend()) return *region;
    TRegionRow r;
    r.postcode = guestPost;
    if (post.active() && post.seek(guestPost) && !post.table().deleted() && xDQAsRead(post, "ZIPCODE") == guestPost) {
      r.province = xTrimRight(xDQAsRead(post, "SIDO"));
      r.district = xTrimRight(xDQAsRead(post, "GUGUN"));
      r.dong = xTrimRight(xDQAsRead(post, "DONG"));
    } else {
      r.dong = guestPost;
      r.postcode = QStringLiteral("xxx-") + guestPost.mid(4, 3);
    }
    r.keyPart = bytes(xPadRight(r.postcode, 7));
    r.provinceBytes = bytes(r.province);
    r.districtBytes = bytes(r.district);
    r.dongBytes = bytes(xSplitWidth(r.dong, 1, 52).part);
    regions.push_back(r);
    return *regionOf.insert(guestPost, int(regions.size()) - 1);
  };
  std::unordered_map<std::string, int> rowOf;  // postcode + code -> index into `rows`
  std::vector<TWorkRow> rows;
  for (const TPart& part : parts) {
    const int region = regionOfPost(part.guest < 0 ? kNoPost : postOfGuest[size_t(part.guest)]);
    const std::string key = regions[size_t(region)].keyPart + part.code;
    auto row = rowOf.find(key);
    if (row == rowOf.end()) {
      rows.push_back({key, region, part.code, part.first, part.name, 0, 0});
      row = rowOf.emplace(key, int(rows.size()) - 1).first;
    } else if (part.first < rows[size_t(row->second)].first) {
      rows[size_t(row->second)].first = part.first;
      rows[size_t(row->second)].name = part.name;
    }
    rows[size_t(row->second)].qty += part.qty;
    rows[size_t(row->second)].amount += part.amount;
  }

  std::sort(rows.begin(), rows.end(), [](const TWorkRow& a, const TWorkRow& b) { return a.key < b.key; });
  const int f01 = t.fieldIndex("DQP01"), f02 = t.fieldIndex("DQP02"), f03 = t.fieldIndex("DQP03"),
            f04 = t.fieldIndex("DQP04"), f05 = t.fieldIndex("DQP05"), f06 = t.fieldIndex("DQP06"),
            f07 = t.fieldIndex("DQP07"), f08 = t.fieldIndex("DQP08");
  try {
    t.setCommitLevel(xbase::CommitLevel::Normal);
    for (size_t i = 0; i < rows.size(); ++i) {
      const TWorkRow& w = rows[i];
      const TRegionRow& r = regions[size_t(w.region)];
      t.appendBlank();
      t.replace(f01, r.keyPart);
      t.replace(f02, w.code);
      t.replace(f03, w.name);
      t.replace(f04, static_cast<double>(w.qty));
      t.replace(f05, static_cast<double>(w.amount));
      t.replace(f06, r.provinceBytes);
      t.replace(f07, r.districtBytes);
      t.replace(f08, r.dongBytes);
      if (i + 1 == rows.size()) t.setCommitLevel(xbase::CommitLevel::Full);
      t.commit();
    }
  } catch (...) {
    t.setCommitLevel(level);
    throw;
  }
  t.setCommitLevel(level);
  return read;
}

TFormDQRep39::TFormDQRep39(QWidget* parent)
    : TFormDQRepBase(QStringLiteral("DQRep39"), QStringLiteral(" 보고서 (지역별 판매통계)"),
                     QStringLiteral("판매일자 범위지정"), Scopes::DayMonthPeriod, parent) {
  const TRepPickGroup g = xMakeCodeGroup(
      QStringLiteral("제품약명"), QStringLiteral("MaskEdit_Goods"),
      {QStringLiteral("제품약명을 지정하면 해당 제품의 "), QStringLiteral("판매내역만을 인쇄합니다."),
       QStringLiteral("제품약명을 지정하지 않으면 개별"), QStringLiteral("제품의 지역별 집계를 냅니다.")});
  MaskEdit_Goods = g.edit;
  ButtonGoods = g.pick;
  SpeedButtonCls = g.clear;
  body()->addWidget(g.box);
  connect(ButtonGoods, &QPushButton::clicked, this, &TFormDQRep39::ButtonGoodsClick);
  setInitialScope(TRepScopeKind::Day);
}

void TFormDQRep39::openTables() {
  const QString root = xServerPath();
  OpenDQMTable(root, m_dqm, false);
  m_dqm.setOrderByName(QStringLiteral("KVM05"));
  OpenDQHTable(root, m_dqh, false);
  m_dqh.setOrderByName(QStringLiteral("DQH01"));
  OpenPostCode(root, m_post, false);
  m_post.setOrderByName(QStringLiteral("ZIPCODE"));
  OpenDQPTable(root, m_dqp, true);
  m_dqp.setOrderByName(QStringLiteral("DQP01"));
}

void TFormDQRep39::closeTables() {
  m_dqp.close();
  m_post.close();
  m_dqh.close();
  m_dqm.close();
}

void TFormDQRep39::ButtonGoodsClick() { xPickProductInto(MaskEdit_Goods, this); }

void TFormDQRep39::BitBtnOKClick() {
  const QString code = MaskEdit_Goods->text();
  QString title;
  try {
    xWaitCursor wait;
    title = xRep39Title(scope());
    // The fill reads the rows the filter shows in one pass over the file.
    xbase::setQuery(m_dqh.table(), xRep34Filter(scope(), code));
    xFillRegionTable(m_dqh, m_dqm, m_post, m_dqp);
    m_dqp.table().goTop();
  } catch (const std::exception& e) {
    xEngineErrorMessage(e);
    return;
  }
  TDQPrt39 prt;
  prt.Table = &m_dqp;
  prt.Execute(title);
}

#include "moc_uDQRep39.cpp"
