// The cash-receipt list acts on the row it highlights, while another PC
// (taxdocs_peer) adds, deletes and changes receipts on the same data root.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QTest>

#include "CashTestSupport.h"
#include "finder/tests/ScreenTestSupport.h"
#include "cash/uKVECash.h"
#include "cash/uKVECashCancel.h"
#include "cash/uKVECashData.h"
#include "cash/uKVECashSeek.h"
#include "grids/uSearchGrid.h"
#include "rcptauth/tests/FakeApprovalServer.h"
#include "receivers/xTaxReceivers.h"
#include "text/xClock.h"
#include "widgets/xEdit.h"

namespace {

// Receipts "1000-00001" ... "1000-000<count>", every one approved.
void shownCashRows(int count) {
  cashtest::CashTable t;
  for (int n = 1; n <= count; ++n)
    cashtest::addReceipt(t.ds, {{"KVEC18", QStringLiteral("1000-%1").arg(n, 5, 10, QLatin1Char('0'))},
                                {"KVEC10", "승인완료"},
                                {"KVEC01", "2025.03.05"},
                                {"KVEC02", "2025.03"},
                                {"KVEC03", "개인"},
                                {"KVEC04", QStringLiteral("010-1234-%1").arg(n, 4, 10, QLatin1Char('0'))},
                                {"KVEC05", QStringLiteral("1234567%1").arg(n, 2, 10, QLatin1Char('0'))},
                                {"KVEC06", "10000"},
                                {"KVEC07", "1000"},
                                {"KVEC09", "11000"},
                                {"KVEC15", "홍길동"}});
}

int shownCashColumn(TFormKVECash& m, const QString& field) {
  const QList<xGridColumn>& cols = m.DBGrid1->model().columns();
  for (int i = 0; i < cols.size(); ++i)
    if (cols[i].field == field) return i;
  return -1;
}

// A field of the highlighted row as the grid shows it ("" when no row is).
QString shownCashText(TFormKVECash& m, const QString& field = QStringLiteral("KVEC18")) {
  const QModelIndex i = m.DBGrid1->currentIndex();
  if (!i.isValid()) return QString();
  return m.DBGrid1->model().index(i.row(), shownCashColumn(m, field)).data().toString().trimmed();
}

// What the label must read for the highlighted row: its record number and
// the record count.
QString shownCashPlace(TFormKVECash& m) {
  const QString number = shownCashText(m);
  cashtest::CashTable t;
  const uint32_t r = number.isEmpty() ? 0 : cashtest::recnoOf(t.ds, number);
  return QString::number(r) + " / " + QString::number(t.ds.table().recCount());
}

// A stored field of the live receipt of that number ("(none)" when none is live).
QString shownCashStored(const QString& number, const char* field) {
  cashtest::CashTable t;
  for (uint32_t r = 1; r <= t.ds.table().recCount(); ++r) {
    t.ds.table().goTo(r);
    if (!t.ds.table().deleted() && t.ds.fieldText("KVEC18").trimmed() == number)
      return t.ds.fieldText(QString::fromLatin1(field)).trimmed();
  }
  return QStringLiteral("(none)");
}

void shownCashCancelDialog(std::function<void()> between = {}) {
  ftest::whenModal<TFormKVECashCancel>([between](TFormKVECashCancel* d) {
    if (between) between();
    d->BitBtnError->click();
    QTest::keyClick(d, Qt::Key_F12);
  });
}

}  // namespace

// Ten receipts, the last highlighted; another PC adds one and approves it;
// the quick search finds it. It is highlighted with its own number in the
// label, and F3, print, cancel and delete act on it, never on 1000-00010.
TEST(CashListShownRows, QuickSearchToAReceiptAddedElsewhereThenEveryActionTakesIt) {
  xFixedClock clock{QDateTime(QDate(2025, 3, 8), QTime(9, 5, 3))};
  rtest::FakeApprovalServer server;
  cashtest::useApprovalServer(server.port());
  shownCashRows(10);
  tdtest::AnswersAfterPeer messages;
  QStringList printed;
  xRegisterCashPrinter([&printed](QWidget*, xDataSet& ds) { printed << ds.fieldText("KVEC18").trimmed(); });
  TFormKVECash m;
  m.show();
  ASSERT_EQ(shownCashText(m), "1000-00010");
  tdtest::runPeer({"cash-new", "1"});
  QString added;
  {
    cashtest::CashTable t;
    t.ds.table().goTo(t.ds.table().recCount());
    added = t.ds.fieldText("KVEC18").trimmed();
  }
  ASSERT_NE(added, "1000-00010");
  tdtest::runPeer({"edit", "cash", added, "KVEC10", "승인완료"});
  tdtest::runPeer({"edit", "cash", added, "KVEC05", "87654321"});

  ftest::whenModal<TFormKVECashSeek>([](TFormKVECashSeek* s) {
    cashtest::typeInto(s->xEditData, "010-0000-0000");
    QTest::keyClick(s->xEditData, Qt::Key_Return);
  });
  QTest::keyClick(m.DBGrid1, Qt::Key_F5);
  EXPECT_EQ(shownCashText(m), added);
  EXPECT_EQ(m.table().fieldText("KVEC18").trimmed(), added);
  EXPECT_EQ(m.LabelPosition->text(), shownCashPlace(m));
  EXPECT_EQ(m.LabelPosition->text(), "11 / 11");

  QString opened;
  ftest::whenModal<TFormKVECashData>([&opened](TFormKVECashData* d) {
    opened = d->xEditEC18->text().trimmed();
    QTest::keyClick(d, Qt::Key_Escape);
  });
  QTest::keyClick(m.DBGrid1, Qt::Key_F3);
  EXPECT_EQ(opened, added);

  QTest::keyClick(m.DBGrid1, Qt::Key_F7);
  EXPECT_EQ(printed, QStringList{added});

  server.script({cashtest::answer("0000", "55555555", "정상취소")});
  shownCashCancelDialog();
  m.PopUpCancel->trigger();
  ASSERT_EQ(server.connections().size(), 1u);
  EXPECT_NE(server.connections()[0].frame.find("87654321"), std::string::npos);
  EXPECT_EQ(shownCashStored(added, "KVEC10"), "승인취소");
  EXPECT_EQ(shownCashStored("1000-00010", "KVEC10"), "승인완료");

  m.PopUpDele->trigger();
  EXPECT_EQ(shownCashStored(added, "KVEC18"), "(none)");
  EXPECT_EQ(shownCashStored("1000-00010", "KVEC18"), "1000-00010");
  EXPECT_FALSE(shownCashText(m).isEmpty());
  EXPECT_EQ(m.LabelPosition->text(), shownCashPlace(m));
  EXPECT_EQ(m.table().fieldText("KVEC18").trimmed(), shownCashText(m));
  m.close();
  xClearTaxReceivers();
}

// The highlighted receipt is deleted or changed by another PC while the
// clerk answers the delete question or types the cancel reason: refused
// with what changed, nothing sent, nothing written, no neighbour touched.
TEST(CashListShownRows, AReceiptDeletedOrChangedElsewhereIsRefused) {
  struct Case {
    const char* name;
    QStringList peer;  // after "edit cash 1000-00005"
    bool cancel;       // the cancel of the pop-up; else its delete
    const char* message;
  };
  const Case cases[] = {
      {"deleted during the delete question", {"delete"}, false, "다른 컴퓨터에서 삭제된 자료입니다."},
      {"name changed during the delete question",
       {"KVEC15", "김철수"},
       false,
       "다른 컴퓨터에서 바뀐 자료입니다 (고객명)."},
      {"deleted while the cancel reason is typed", {"delete"}, true, "다른 컴퓨터에서 삭제된 자료입니다."},
      {"cancelled while the cancel reason is typed",
       {"KVEC10", "승인취소"},
       true,
       "다른 컴퓨터에서 바뀐 자료입니다 (승인상태)."},
  };
  xFixedClock clock{QDateTime(QDate(2025, 3, 8), QTime(9, 5, 3))};
  rtest::FakeApprovalServer server;
  cashtest::useApprovalServer(server.port());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const QDir root(xServerPath());
    for (const QString& f : root.entryList({"KVECASH*"}, QDir::Files)) QFile::remove(root.filePath(f));
    shownCashRows(10);
    tdtest::AnswersAfterPeer messages;
    TFormKVECash m;
    m.show();
    for (int i = 0; i < 5; ++i) QTest::keyClick(m.DBGrid1, Qt::Key_Up);
    ASSERT_EQ(shownCashText(m), "1000-00005");
    ASSERT_EQ(m.LabelPosition->text(), "5 / 10");
    const QStringList peer = QStringList{"edit", "cash", "1000-00005"} + c.peer;
    const size_t sent = server.connections().size();
    if (c.cancel) {
      shownCashCancelDialog([peer] { tdtest::runPeer(peer); });
      m.PopUpCancel->trigger();
    } else {
      messages.between = [peer] { tdtest::runPeer(peer); };
      m.PopUpDele->trigger();
    }
    ASSERT_FALSE(messages.messages.isEmpty());
    EXPECT_TRUE(messages.messages.last().startsWith(QString::fromUtf8(c.message)))
        << messages.messages.last().toStdString();
    EXPECT_EQ(server.connections().size(), sent);
    for (const char* n : {"1000-00004", "1000-00006"}) EXPECT_EQ(shownCashStored(n, "KVEC10"), "승인완료") << n;
    // The list was read again: the label agrees with the highlighted row.
    EXPECT_EQ(m.LabelPosition->text(), shownCashPlace(m));
    // Nothing of the list's own was written: no cancel reason or result.
    if (c.peer.first() != "delete") {
      EXPECT_EQ(shownCashStored("1000-00005", "KVEC23"), "");
    }
    m.close();
  }
  xClearTaxReceivers();
}
