// The road of a known caller: the main window's OpenOrderWindow with the
// caller's telephone, customer number and caller key opens the order window
// of that customer with the matched phone field marked; F12 saves and
// writes the caller row; a second hand-off with the same key opens that
// order for change instead of a second order.
#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QPointer>
#include <QTest>

#include "orders/tests/RoadFixture.h"
#include "ShellTestSupport.h"
#include "testsupport/TestHome.h"
#include "orders/entry/uDQDayMenu.h"
#include "uMainDQ.h"
#include "orders/uOrderScreens.h"
#include "widgets/xEdit.h"
#include "testsupport/TestPaths.h"

namespace {

const QString kKey = QStringLiteral("c250308-113000000-12345");

void keys(QWidget* w, const QString& text) { otest::typeKeys(w, text); }

// The order window the hand-off opened (the only one open).
QPointer<TFormDQDayMenu> callerWindow(TFormMainDQ& m) {
  const QList<TFormDQDayMenu*> open = m.findChildren<TFormDQDayMenu*>();
  EXPECT_EQ(open.size(), 1);
  TFormDQDayMenu* w = open.isEmpty() ? nullptr : open.last();
  if (w) {
    EXPECT_TRUE(QTest::qWaitForWindowExposed(w));
  }
  return w;
}

using Row = otest::TableRow;

}  // namespace

TEST(KnownCallerRoad, HandOffSavesTheCallerRowAndASecondHandOffChangesThatOrder) {
  RecordingMessages msgs;
  road::Fixture fx(QString(ORDERS_TEMPLATES));
  btest::addGuests({{"1", "홍길동", "02-123-4567", "010-1234-5678", "행복아파트 101동"}});
  {
    xDataSet cid;
    OpenKVCIDT(xServerPath(), cid, true);
    ftest::appendRow(cid, {{"CIDSNUM", kKey},
                           {"CIDTELE", "01012345678"},
                           {"CIDDATE", "2025.03.08"},
                           {"CIDTIME", "11:30"},
                           {"CIDLINE", "L1"}});
  }
  RegisterOrderScreens();
  TFormMainDQ m;
  QObject sender;

  ASSERT_TRUE(m.OpenOrderWindow(&sender, "010-1234-5678", "         1", "M", "L1", kKey));
  QPointer<TFormDQDayMenu> w = callerWindow(m);
  ASSERT_TRUE(w);
  EXPECT_TRUE(w->draft().NewOrder);
  EXPECT_FALSE(w->draft().NewCustomer);
  EXPECT_EQ(w->edit("KVM01")->text().trimmed().toStdString(), "홍길동");
  // The caller's phone field is the marked one.
  EXPECT_EQ(w->edit("KVM12")->color(), TFormDQDayMenu::MatchedBlue());
  EXPECT_NE(w->edit("KVM34")->color(), TFormDQDayMenu::MatchedBlue());
  w->codeCell(1)->setFocus();
  keys(w->codeCell(1), "A1");
  QTest::keyClick(w->codeCell(1), Qt::Key_Return);
  const std::string receipt = fx.printer.readWhile([&] {
    QTest::keyClick(w->codeCell(2), Qt::Key_F12);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  });
  EXPECT_TRUE(w.isNull());
  EXPECT_FALSE(receipt.empty());

  Row c("OpenKVCIDT", "CIDSNUM", kKey);
  ASSERT_TRUE(c.found);
  EXPECT_EQ(c["CIDSERI"].toStdString(), "         1");
  EXPECT_EQ(c["CIDNAME"].toStdString(), "홍길동");
  EXPECT_EQ(c["CIDMODE"].toStdString(), "P");
  EXPECT_EQ(c["CIDADDR"].toStdString(), "행복아파트 101동");
  Row d("OpenDayTable", "DQD1Q", "250308-0001", road::Fixture::dayName());
  ASSERT_TRUE(d.found);
  EXPECT_EQ(d["DQD1R"].toStdString(), kKey.toStdString());
  EXPECT_EQ(d.n("DQD10"), 6000);

  // The same caller again: that order, for change.
  ASSERT_TRUE(m.OpenOrderWindow(&sender, "010-1234-5678", "         1", "M", "L1", kKey));
  w = callerWindow(m);
  ASSERT_TRUE(w);
  EXPECT_FALSE(w->draft().NewOrder);
  EXPECT_EQ(w->draft().OrderNo.toStdString(), "250308-0001");
  EXPECT_EQ(w->codeCell(1)->text().trimmed().toStdString(), "A1");
  w->quantityCell(1)->setFocus();
  w->quantityCell(1)->selectAll();
  keys(w->quantityCell(1), "3");
  QTest::keyClick(w->quantityCell(1), Qt::Key_Return);
  QTest::keyClick(w->codeCell(2), Qt::Key_F12);
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(w.isNull());
  xDataSet day;
  OpenDayTable(xServerPath(), day, false, road::Fixture::dayName());
  EXPECT_EQ(day.table().recCount(), 1u);
  Row changed("OpenDayTable", "DQD1Q", "250308-0001", road::Fixture::dayName());
  EXPECT_EQ(changed.n("DQD10"), 18000);
  Row g("OpenDQMTable", "KVM05", "         1");
  EXPECT_EQ(g.n("DQM02"), 1);
  EXPECT_EQ(g.n("DQM03"), 18000);
  EXPECT_TRUE(msgs.texts.isEmpty()) << msgs.texts.join("\n").toStdString();
}
