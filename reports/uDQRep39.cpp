#include "uDQRep39.h"

#include <QGridLayout>
#include <algorithm>
#include <cmath>
#include <unordered_map>
#include <vector>
#include <QHash>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>

#include "Filter.h"
#include "orderlib/uLibDQPrt.h"
#include "settings/xSettings.h"
#include "tables/uLibDQ.h"
#include "tables/xScope.h"
#include "text/xCodePage.h"
#include "text/xText.h"
#include "uDQPrt39.h"
#include "uDQPrtFrame.h"
#include "uDQRep34.h"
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
  // The work table is emptied and the sums are made in memory; the table
  // then gets each of its rows written once, in key order. The table is open
  // exclusively (no other PC sees it while it fills): the rows are committed
  // at the normal level and the last one at the full level, which writes the
  // whole pass through. Fields are read as stored bytes, converted only when
  // a customer, postcode or work row is new.
  struct TRegionRow {
    QString postcode, province, district, dong;
    std::string keyPart;  // the postcode as DQP01 stores it
  };
  struct TWorkRow {
    std::string key;  // postcode + code as stored: the order of tag DQP01
    int region = 0;
    std::string code;
    QString name;
    qint64 qty = 0, amount = 0;
  };
  std::unordered_map<std::string, QString> postOfGuest;  // customer number -> postcode or 7 blanks
  QHash<QString, int> regionOf;                          // postcode -> index into `regions`
  std::vector<TRegionRow> regions;
  std::unordered_map<std::string, int> rowOf;            // postcode + code -> index into `rows`
  std::vector<TWorkRow> rows;

  xbase::Table& t = work.table();
  const xbase::CommitLevel level = t.commitLevel();
  work.setOrderByName(QStringLiteral("DQP01"));
  t.zap();

  xbase::Table& h = history.table();
  const int h02 = h.fieldIndex("DQH02"), h04 = h.fieldIndex("DQH04"), h05 = h.fieldIndex("DQH05"),
            h06 = h.fieldIndex("DQH06"), h10 = h.fieldIndex("DQH10");
  const int m05 = guests.active() ? guests.table().fieldIndex("KVM05") : -1;
  const int m31 = guests.active() ? guests.table().fieldIndex("KVM31") : -1;
  std::string lastGuest;
  bool haveGuest = false;
  int regionIndex = -1;
  int read = 0;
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
    regions.push_back(r);
    return *regionOf.insert(guestPost, int(regions.size()) - 1);
  };
  // The customer's postcode as stored, or 7 blanks for a customer that is
  // missing, deleted or without a 7-character postcode.
  auto postOf = [&](const std::string& guest) {
    const QString number = xFromCP949(QByteArray::fromStdString(guest));
    xbase::Table& g = guests.table();
    if (m05 < 0 || m31 < 0 || !guests.seek(number) || g.eof() || g.deleted() ||
        xFromCP949(QByteArray::fromStdString(g.rawField(m05))) != number)
      return kNoPost;
    const QString p = xFromCP949(QByteArray::fromStdString(g.rawField(m31)));
    return xStrLength(xTrim(p)) >= 7 ? p : kNoPost;
  };
  for (h.goTop(); !h.eof(); h.skip(1)) {
    ++read;
    const std::string guest = h.rawField(h02);
    if (guest.find_first_not_of(' ') == std::string::npos) {
      if (haveGuest || regionIndex < 0) regionIndex = regionOfPost(kNoPost);
      haveGuest = false;
    } else if (!haveGuest || guest != lastGuest) {
      lastGuest = guest;
      haveGuest = true;
      // Each customer is looked up once per pass; the answer is kept.
      auto known = postOfGuest.find(guest);
      if (known == postOfGuest.end()) known = postOfGuest.emplace(guest, postOf(guest)).first;
      regionIndex = regionOfPost(known->second);
    }
    const std::string code = h.rawField(h04);
    const std::string key = regions[size_t(regionIndex)].keyPart + code;
    auto row = rowOf.find(key);
    if (row == rowOf.end()) {
      TWorkRow w;
      w.key = key;
      w.region = regionIndex;
      w.code = code;
      w.name = xTrimRight(xFromCP949(QByteArray::fromStdString(h.rawField(h05))));
      rows.push_back(std::move(w));
      row = rowOf.emplace(key, int(rows.size()) - 1).first;
    }
    TWorkRow& w = rows[size_t(row->second)];
    w.qty += static_cast<qint64>(std::trunc(h.number(h06)));
    w.amount += static_cast<qint64>(std::trunc(h.number(h10)));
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
      t.replace(f03, bytes(w.name));
      t.replace(f04, static_cast<double>(w.qty));
      t.replace(f05, static_cast<double>(w.amount));
      t.replace(f06, bytes(r.province));
      t.replace(f07, bytes(r.district));
      t.replace(f08, bytes(xSplitWidth(r.dong, 1, 52).part));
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
  const TRepPickGroup g = xMakeCodeGroup(QStringLiteral("제품약명"), QStringLiteral("MaskEdit_Goods"),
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

void TFormDQRep39::ButtonGoodsClick() {
  xPickProductInto(MaskEdit_Goods, this);
}

void TFormDQRep39::BitBtnOKClick() {
  const QString code = MaskEdit_Goods->text();
  QString title;
  try {
    xWaitCursor wait;
    title = xRep39Title(scope());
    xbase::setQuery(m_dqh.table(), xRep34Filter(scope(), code));
    // The walk keeps to the range's keys of the date tag; the filter decides as before.
    xRepScopeDates(m_dqh, scope());
    xFillRegionTable(m_dqh, m_dqm, m_post, m_dqp);
    xClearScope(m_dqh);
    m_dqp.table().goTop();
  } catch (const std::exception& e) {
    if (m_dqh.active()) xClearScope(m_dqh);
    xEngineErrorMessage(e);
    return;
  }
  TDQPrt39 prt;
  prt.Table = &m_dqp;
  prt.Execute(title);
}
