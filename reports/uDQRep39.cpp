#include "uDQRep39.h"

#include <QGridLayout>
#include <algorithm>
#include <cmath>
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
  // then gets each of its rows written once, in key order. The table is open exclusively (no other
  // PC sees it while it fills): the rows are committed at the normal level
  // and the last one at the full level, which writes the whole pass through.
  struct TRegionRow {
    QString postcode, province, district, dong;
  };
  struct TWorkRow {
    std::string key;  // postcode + code as stored: the order of tag DQP01
    int region = 0;
    QString code, name;
    qint64 qty = 0, amount = 0;
  };
  QHash<QString, QString> postOfGuest;  // customer number -> postcode or 7 blanks
  QHash<QString, int> regionOf;         // postcode -> index into `regions`
  std::vector<TRegionRow> regions;
  QHash<QString, int> rowOf;            // postcode + code -> index into `rows`
  std::vector<TWorkRow> rows;
  xbase::Table& t = work.table();
  const xbase::CommitLevel level = t.commitLevel();
  work.setOrderByName(QStringLiteral("DQP01"));
  t.zap();

  QString lastGuest, guestPost = kNoPost;
  bool haveGuest = false;
  int read = 0;
  xbase::Table& h = history.table();
  const int h06 = h.fieldIndex("DQH06"), h10 = h.fieldIndex("DQH10");
  for (h.goTop(); !h.eof(); h.skip(1)) {
    ++read;
    const QString guest = xDQAsRead(history, "DQH02");
    if (xIsBlank(guest)) {
      guestPost = kNoPost;
      haveGuest = false;
    } else if (!haveGuest || guest != lastGuest) {
      lastGuest = guest;
      haveGuest = true;
      // Each customer is looked up once per pass; the answer is kept.
      auto known = postOfGuest.find(guest);
      if (known == postOfGuest.end()) {
        QString p = kNoPost;
        const TDQGuestRow g = xDQGuestOf(guests, guest);
        if (g.Found && xStrLength(xTrim(guests.fieldText(QStringLiteral("KVM31")))) >= 7)
          p = xDQAsRead(guests, "KVM31");
        known = postOfGuest.insert(guest, p);
      }
      guestPost = *known;
    }
    auto region = regionOf.constFind(guestPost);
    if (region == regionOf.cend()) {
      TRegionRow r;
      r.postcode = guestPost;
      if (post.active() && post.seek(guestPost) && !post.table().deleted() &&
          xDQAsRead(post, "ZIPCODE") == guestPost) {
        r.province = xTrimRight(xDQAsRead(post, "SIDO"));
        r.district = xTrimRight(xDQAsRead(post, "GUGUN"));
        r.dong = xTrimRight(xDQAsRead(post, "DONG"));
      } else {
        r.dong = guestPost;
        r.postcode = QStringLiteral("xxx-") + guestPost.mid(4, 3);
      }
      regions.push_back(r);
      region = regionOf.insert(guestPost, int(regions.size()) - 1);
    }
    const int regionIndex = *region;
    const QString code = xDQAsRead(history, "DQH04");
    const QString& postcode = regions[size_t(regionIndex)].postcode;
    const QString key = xPadRight(postcode, 7) + xPadRight(code, 4);
    auto row = rowOf.constFind(key);
    if (row == rowOf.cend()) {
      TWorkRow w;
      w.key = bytes(xPadRight(postcode, 7)) + bytes(code);
      w.region = regionIndex;
      w.code = code;
      w.name = xTrimRight(xDQAsRead(history, "DQH05"));
      rows.push_back(std::move(w));
      row = rowOf.insert(key, int(rows.size()) - 1);
    }
    TWorkRow& w = rows[size_t(*row)];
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
      t.replace(f01, bytes(r.postcode));
      t.replace(f02, bytes(w.code));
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
