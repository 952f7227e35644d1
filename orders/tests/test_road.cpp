// The whole road of a telephone order, walked with keys on the real
// windows while a second process (orders_peer watch) keeps a board on the
// same data root: search, new customer, order, receipt, delivery part
// paid, the receivable and its payment; then every table is checked field
// by field and by outside readers.
#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <cstdlib>

#include "RoadFixture.h"
#include "testsupport/TestHome.h"
#include "board/uDQDay.h"
#include "delivery/uDQDayBD.h"
#include "delivery/uDQDayBDItem.h"
#include "entry/uDQDayMenu.h"
#include "board/uDQDayScan.h"
#include "history/uDqMisuOne.h"
#include "uOrderScreens.h"
#include "widgets/xEdit.h"
#include "testsupport/TestPaths.h"

using road::kRoadDay;

namespace {

void roadKeys(QWidget* w, const QString& text) { otest::typeKeys(w, text); }
void roadEnter(QWidget* w) { QTest::keyClick(w, Qt::Key_Return); }
// The field takes the focus with its text selected, as Tab leaves it, and the text is typed.
void roadType(TxEdit* e, const QString& text) {
  e->setFocus();
  e->selectAll();
  roadKeys(e, text);
}

QString artefact(const char* name) { return QString::fromStdString(odtest::artefactDir()) + "/" + name; }

using Row = otest::TableRow;

// Runs a command; its standard output, and its exit status in `rc`.
std::string run(const std::string& cmd, int& rc) {
  std::string out;
  FILE* f = ::popen((cmd + " 2>&1").c_str(), "r");
  if (!f) {
    rc = -1;
    return out;
  }
  char buf[4096];
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, f)) > 0) out.append(buf, n);
  rc = ::pclose(f);
  return out;
}

// The first tick line after the lines already taken; empty when none came.
QString nextTick(road::Watcher& peer) {
  for (int i = 0; i < 50; ++i) {
    const QString line = peer.nextLine(2000);
    if (line.startsWith("tick=")) return line.section(' ', 1);
    if (line.isEmpty()) return QString();
  }
  return QString();
}

}  // namespace

TEST(TelephoneOrderRoad, NewCallerToPaidReceivableOnTwoProcesses) {
  ftest::RecordingMessages msgs;
  road::Fixture fx(QString(ORDERS_TEMPLATES));
  ASSERT_TRUE(fx.printer.ok());
  RegisterOrderScreens();
  road::Watcher peer(QString(ORDERS_PEER), 150);
  ASSERT_TRUE(peer.started()) << peer.errors().toStdString();

  // ---- the board on the fixture's day; Space opens the search
  TFormDQDay board;
  board.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&board));
  EXPECT_EQ(board.board().date(), kRoadDay);
  QString noneText;
  ftest::ModalPoller<TFormDQDayScan> search([&](TFormDQDayScan& s) {
    EXPECT_EQ(s.windowTitle(), " 고객검색");
    s.EditSearch->setFocus();
    QTest::keyClicks(s.EditSearch, "01012345678");
    roadEnter(s.EditSearch);
    noneText = s.LabelResult1->text() + "|" + s.LabelResult2->text();
    QTest::keyClick(s.EditSearch, Qt::Key_F2);
  });
  QTest::keyClick(board.DBGrid1, Qt::Key_Space);
  ASSERT_EQ(search.seen, 1);
  EXPECT_TRUE(noneText.contains("해당자료가 없습니다.")) << noneText.toStdString();
  QList<QWidget*> windows = board.board().orderWindows("DayFormNew");
  ASSERT_EQ(windows.size(), 1);
  QPointer<TFormDQDayMenu> w = qobject_cast<TFormDQDayMenu*>(windows[0]);
  ASSERT_TRUE(w);
  ASSERT_TRUE(QTest::qWaitForWindowExposed(w));
  EXPECT_EQ(w->edit("KVM12")->text().trimmed().toStdString(), "010-1234-5678");

  // ---- the order: name, place, two lines by code, F12
  roadType(w->edit("KVM01"), "홍길동");
  roadEnter(w->edit("KVM01"));
  EXPECT_EQ(QApplication::activeModalWidget(), nullptr);  // no duplicate list
  roadType(w->edit("DQM07"), "행복아파트 101동");
  roadEnter(w->edit("DQM07"));
  roadType(w->codeCell(1), "A1");
  roadEnter(w->codeCell(1));
  roadType(w->quantityCell(1), "2");
  roadEnter(w->quantityCell(1));
  roadType(w->codeCell(2), "B1");
  roadEnter(w->codeCell(2));
  EXPECT_EQ(w->nameCell(2)->text().trimmed(), "탕수육");
  EXPECT_TRUE(w->grab().save(artefact("road-2-order-window.png")));
  peer.drain();
  const QByteArray receipt = QByteArray::fromStdString(fx.printer.readWhile([&] {
    QTest::keyClick(w->codeCell(3), Qt::Key_F12);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }));
  EXPECT_TRUE(w.isNull());
  peer.drain();  // ticks printed while the save ran
  const QString orderNo = "250308-0001";
  EXPECT_EQ(board.board().day().fieldText("DQD1Q"), orderNo);
  EXPECT_EQ(board.board().positionText(), "1 / 1");
  EXPECT_EQ(nextTick(peer).toStdString(), ("count=1 order=" + orderNo + " time=-").toStdString());
  EXPECT_TRUE(board.grab().save(artefact("road-1-board.png")));
  // The receipt, byte for byte, from the shipped layout at the fixed clock.
  const QByteArray golden = ftest::readFile(QString(ORDERS_FIXTURES) + "/road-receipt.bin");
  if (receipt != golden) ftest::writeFile(artefact("road-receipt.bin"), receipt);
  EXPECT_EQ(receipt.toHex().toStdString(), golden.toHex().toStdString());

  // ---- delivery: the person from the picker, 5,000 unpaid
  ftest::ModalPoller<TFormDQDayBDItem> picker([](TFormDQDayBDItem& p) { QTest::keyClick(p.Grid, Qt::Key_F12); });
  ftest::ModalPoller<TFormDQDayBD> delivery([&](TFormDQDayBD& d) {
    d.EditName->setFocus();
    d.EditName->selectAll();
    QTest::keyClick(d.EditName, Qt::Key_Delete);
    roadEnter(d.EditName);  // a blank name opens the picker
    EXPECT_EQ(d.EditName->text().trimmed(), "김배달");
    roadType(d.EditMisu, "5000");
    EXPECT_TRUE(d.grab().save(artefact("road-3-delivery.png")));
    QTest::keyClick(&d, Qt::Key_F12);
  });
  peer.drain();
  QTest::keyClick(board.DBGrid1, Qt::Key_F6);
  ASSERT_EQ(delivery.seen, 1);
  EXPECT_EQ(picker.seen, 1);
  peer.drain();
  EXPECT_EQ(nextTick(peer).toStdString(), ("count=1 order=" + orderNo + " time=11:30").toStdString());
  {
    Row m("OpenDQMTable", "KVM05", "         1");
    EXPECT_EQ(m.n("DQM18"), 5000);
  }

  // ---- the receivable: the ledger shows the row; the payment books 5,000
  int ledgerRows = -1;
  qint64 ledgerBalance = -1;
  ftest::ModalPoller<TFormDQMisuIn> pay([](TFormDQMisuIn& p) {
    roadType(p.EditAmount1, "5000");
    QTest::keyClick(&p, Qt::Key_F12);
  });
  ftest::ModalPoller<TFormDqMisuOne> ledger([&](TFormDqMisuOne& d) {
    ledgerRows = d.Model->rowCount();
    d.receivables().ledger().table().goTop();
    ledgerBalance = static_cast<qint64>(d.receivables().ledger().table().number("DQS06"));
    QTest::keyClick(&d, Qt::Key_F7);
    EXPECT_TRUE(d.grab().save(artefact("road-4-ledger.png")));
    QTest::keyClick(&d, Qt::Key_Escape);
  });
  board.button("SpeedButtonMisu")->click();
  ASSERT_EQ(ledger.seen, 1);
  EXPECT_EQ(pay.seen, 1);
  EXPECT_EQ(ledgerRows, 1);
  EXPECT_EQ(ledgerBalance, 5000);  // after the recompute, the booked DQM18
  board.close();
  EXPECT_TRUE(msgs.texts.isEmpty()) << msgs.texts.join("\n").toStdString();

  // ---- the tables, field by field
  Row d("OpenDayTable", "DQD1Q", orderNo, road::Fixture::dayName());
  ASSERT_TRUE(d.found);
  const qint64 total = 2 * 6000 + 15000;
  EXPECT_EQ(d.n("DQD00"), 1);
  EXPECT_EQ(d.n("DQD10"), total);
  EXPECT_EQ(d["DQD01"], "         1");
  EXPECT_EQ(d["DQD05"], "11:30");
  EXPECT_EQ(d["DQD07"], "김배달");
  EXPECT_EQ(d["DQD1F"], "010-1111-2222");
  Row m("OpenDQMTable", "KVM05", "         1");
  ASSERT_TRUE(m.found);
  EXPECT_EQ(m["KVM01"], "홍길동");
  EXPECT_EQ(m["KVM12"], "010-1234-5678");
  EXPECT_EQ(m["KVM00"], "250308-113015250");
  EXPECT_EQ(m.n("DQM02"), 1);
  EXPECT_EQ(m.n("DQM03"), total);
  EXPECT_EQ(m.n("DQM20"), d.n("DQD1M"));
  EXPECT_EQ(m.n("DQM20"), total / 1000);
  EXPECT_EQ(m.n("DQM18"), 0);
  for (const char* slot : {"1", "2"}) {
    Row h("OpenDQHTable", "DQH1Q", orderNo + slot);
    ASSERT_TRUE(h.found) << slot;
    EXPECT_EQ(h["DQH12"], "김배달") << slot;
    EXPECT_EQ(h["DQH13"], "2025.03.08") << slot;
    EXPECT_EQ(h["DQH14"], "11:30") << slot;
  }
  Row p("OpenDQHTable", "DQH1Q", orderNo + "P");
  ASSERT_TRUE(p.found);
  EXPECT_EQ(p["DQH05"], "포인트");
  EXPECT_EQ(p.n("DQH21"), total / 1000);
  Row e("OpenKVEVENT", "KVEVENT05", "         1");
  EXPECT_EQ(e["KVEVENT03"], "DQM");
  EXPECT_EQ(e["KVEVENT04"], "추가");
  Row s("OpenDQSTable", "DQS02", "2025.03.08");
  ASSERT_TRUE(s.found);
  EXPECT_EQ(s["DQS01"], "         1");
  EXPECT_EQ(s.n("DQS04"), total);
  EXPECT_EQ(s.n("DQS05"), 5000);
  EXPECT_EQ(s["DQS11"], "2025.03.08");
  EXPECT_EQ(s.n("DQS12"), 5000);
  EXPECT_EQ(s.n("DQS06"), 0);
  EXPECT_EQ(s["DQS55"], "");

  // ---- outside readers: xbtool on every table, python3-dbfread on four
  QDir root(xServerPath());
  QStringList tables = root.entryList({"*.DBF", "*.dbf"}, QDir::Files);
  for (const QString& f : QDir(xServerPath() + "/DATA").entryList({"*.DBF", "*.dbf"}, QDir::Files))
    tables << "DATA/" + f;
  EXPECT_GT(tables.size(), 10);
  // The user table is enciphered; a table the first start lays out without
  // an index has no tags to check, so its header and rows are read instead.
  const std::string tool = "XBTOOL_PASSWORD='" + xUserTablePassword().toStdString() + "' " + XBTOOL_PATH;
  int checked = 0;
  for (const QString& t : tables) {
    const QString path = xServerPath() + "/" + t;
    const bool indexed = QFile::exists(path.chopped(4) + ".NSX");
    int rc = 0;
    const std::string out = run(tool + (indexed ? " check '" : " dump '") + path.toStdString() + "'", rc);
    EXPECT_EQ(rc, 0) << t.toStdString() << "\n" << out.substr(0, 400);
    checked += indexed;
  }
  EXPECT_GT(checked, 40);
  const std::string script =
      "import sys, dbfread\n"
      "for path, field in zip(sys.argv[1::2], sys.argv[2::2]):\n"
      "    t = dbfread.DBF(path, encoding='cp949', ignore_missing_memofile=True)\n"
      "    print('|'.join(str(r[field]).strip() for r in t))\n";
  ftest::writeFile(QString::fromStdString(odtest::home()) + "/read.py", QByteArray::fromStdString(script));
  int rc = 0;
  const QString r = xServerPath() + "/";
  const std::string out =
      run("/usr/bin/python3 '" + odtest::home() + "/read.py' '" + (r + "DQM.DBF").toStdString() + "' KVM01 '" +
              (r + "DATA/" + road::Fixture::dayName() + ".DBF").toStdString() + "' DQD1G '" +
              (r + "DQH.DBF").toStdString() + "' DQH05 '" + (r + "DQS.DBF").toStdString() + "' DQS01",
          rc);
  EXPECT_EQ(rc, 0) << out;
  EXPECT_EQ(out, "홍길동\n홍길동\n짜장면|탕수육|포인트\n1\n");
}
