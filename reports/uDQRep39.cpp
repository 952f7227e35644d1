#include "uDQRep39.h"

#include <QGridLayout>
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
  xbase::Table& w = work.table();
  const xbase::CommitLevel level = w.commitLevel();
  w.setCommitLevel(xbase::CommitLevel::Normal);
  work.setOrderByName(QStringLiteral("DQP01"));
  w.zap();
  const int f04 = w.fieldIndex("DQP04"), f05 = w.fieldIndex("DQP05");
  QString lastGuest;
  bool haveGuest = false;
  struct TRegionRow {
    QString postcode, province, district, dong;
  };
  QHash<QString, QString> postOfGuest;      // customer number -> postcode or 7 blanks
  QHash<QString, TRegionRow> regions;       // postcode -> its work-table texts
  QHash<QString, uint32_t> rowOfKey;        // postcode + code -> work-table row
  QString guestPost = kNoPost;
  uint32_t lastRec = 0;
  int rows = 0;
  xbase::Table& h = history.table();
  for (h.goTop(); !h.eof(); h.skip(1)) {
    ++rows;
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
    auto region = regions.find(guestPost);
    if (region == regions.end()) {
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
      region = regions.insert(guestPost, r);
    }
    const QString& postcode = region->postcode;
    const QString& province = region->province;
    const QString& district = region->district;
    const QString& dong = region->dong;
    const QString code = xDQAsRead(history, "DQH04");
    const QString key = xPadRight(postcode, 7) + xPadRight(code, 4);
    const auto row = rowOfKey.constFind(key);
    const bool found = row != rowOfKey.cend();
    if (found) w.goTo(*row);
    if (!found) {
      w.appendBlank();
      w.replace("DQP01", bytes(postcode));
      w.replace("DQP02", bytes(code));
      w.replace("DQP03", bytes(xTrimRight(xDQAsRead(history, "DQH05"))));
      w.replace("DQP06", bytes(province));
      w.replace("DQP07", bytes(district));
      w.replace("DQP08", bytes(xSplitWidth(dong, 1, 52).part));
      // A new row takes its first quantity and amount in the same commit.
      w.replace(f04, static_cast<double>(xDQNum(history, "DQH06")));
      w.replace(f05, static_cast<double>(xDQNum(history, "DQH10")));
      rowOfKey.insert(key, w.recNo());
    } else {
      w.lockRecord(w.recNo());
      w.replace(f04, static_cast<double>(xDQNum(work, "DQP04") + xDQNum(history, "DQH06")));
      w.replace(f05, static_cast<double>(xDQNum(work, "DQP05") + xDQNum(history, "DQH10")));
    }
    const uint32_t rec = w.recNo();
    w.unlockRecord(rec);  // commits
    lastRec = rec;
  }
  if (lastRec) {
    // The last row written once more at the full level makes the pass durable.
    w.setCommitLevel(xbase::CommitLevel::Full);
    w.goTo(lastRec);
    w.lockRecord(lastRec);
    w.replace(f04, static_cast<double>(xDQNum(work, "DQP04")));
    w.unlockRecord(lastRec);
  }
  w.setCommitLevel(level);
  return rows;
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
