// The customer ledger's two items served by other subsystems: the memo
// search of the corporate subsystem (pop-up item 1) and the customer card
// of the reports library ("신상카드[F8]"). Both stay off until their
// subsystem registers itself, and work from the ledger once it has.
#include <gtest/gtest.h>

#include <QAction>
#include <QDir>
#include <QMenu>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>

#include "customers/tests/CustomersTestSupport.h"
#include "testsupport/TestHome.h"
#include "orderlib/uDQPrtRegistry.h"
#include "print/xPageSetupSeam.h"
#include "shell/xHandOff.h"
#include "tables/xMemoFiles.h"
#include "text/xCodePage.h"
#include "customers/ledger/uDQGuestRep.h"
#include "reports/uDQPrtClasses.h"
#include "corporate/uKVMemoScan.h"
#include "grids/uListGrid.h"
#include "testsupport/TestPaths.h"

namespace {

const QString kMemoAction = QStringLiteral("KVMemoScan.DQM");

// Returns what the program printed, read as UTF-8. If it cannot be started the result is empty, so
// the caller's text checks fail instead of the test hanging; the wait ends after 30 seconds.
QString ledgerNeighboursRun(const QString& program, const QStringList& args) {
  QProcess p;
  p.start(program, args);
  p.waitForFinished(30000);
  return QString::fromUtf8(p.readAllStandardOutput());
}

// Registering an empty function takes an entry out again. It runs before the first ledger, so an
// earlier test cannot have turned the items on, and again at the end for the tests that follow.
void unregisterNeighbours() {
  xRegisterAction(kMemoAction, {});
  xRegisterDQPrt(QStringLiteral("TDQPrtE0"), {});
  xRegisterDQPrt(QStringLiteral("TDQPrtE1"), {});
}

// Gives null for an empty pop-up menu, which the test asserts on before it uses the item.
QAction* memoItem(TFormDQGuestRep& f) {
  const QList<QAction*> items = f.Grid->PopupMenu->actions();
  return items.isEmpty() ? nullptr : items[0];
}

}  // namespace

TEST(LedgerNeighbours, MemoSearchAndCustomerCardTurnOnWhenRegisteredAndWork) {
  ctest::Tables t;
  ctest::addCustomer(t.dqm, 1, {{"KVM01", "김첫째"}, {"KVM34", "02-111-1111"}});
  ctest::addCustomer(t.dqm, 2, {{"KVM01", "이둘째"}, {"KVM34", "02-222-2222"}});
  ctest::addCustomer(t.dqm, 3, {{"KVM01", "박셋째"}, {"KVM34", "02-333-3333"}});
  t.dqm.close();
  // Customer 2's memo holds both words searched for below, customer 3's only "배달", and customer 1
  // has none, so a search that needs both words finds one row.
  ftest::writeFile(xCustomerMemoPath("2"), xToCP949(QStringLiteral("단골 손님, 꽃 배달\r\n")));
  ftest::writeFile(xCustomerMemoPath("3"), xToCP949(QStringLiteral("배달만\r\n")));
  QDir().mkpath(xServerPath() + "/sys");
  ASSERT_TRUE(QFile::copy(QString(ORDERDESK_TEMPLATES) + "/DQPRT#E0.txt", xServerPath() + "/sys/DQPRT#E0.txt"));

  unregisterNeighbours();
  {
    TFormDQGuestRep f;
    f.show();
    ASSERT_NE(memoItem(f), nullptr);
    EXPECT_FALSE(memoItem(f)->isEnabled()) << "no memo search registered yet";
    EXPECT_FALSE(f.BitBtnCard->isEnabled()) << "no customer card registered yet";
    f.close();
  }
  // Registered only after the first ledger has closed; the second ledger is made afterwards and
  // must come up with both items on.
  xRegisterMemoScan();
  RegisterDQPrtClasses();
  TFormDQGuestRep f;
  f.show();
  ASSERT_TRUE(memoItem(f)->isEnabled());
  ASSERT_TRUE(f.BitBtnCard->isEnabled());

  // Pop-up item 1 opens the memo search on the customers' memos.
  memoItem(f)->trigger();
  auto* scan = f.findChild<TFormKVMemoScan*>();
  ASSERT_NE(scan, nullptr);
  EXPECT_TRUE(scan->isVisible());
  EXPECT_EQ(scan->Spec.prefix, "DQM");
  scan->ScanMemoFiles(QStringLiteral("꽃,배달"));
  ASSERT_EQ(scan->Model->rowCount(), 1);
  EXPECT_EQ(scan->Model->plainText(0, 2), "2");
  EXPECT_TRUE(scan->Model->plainText(0, 3).startsWith("이둘째"));
  scan->close();

  // F8 prints one card per marked customer: mark 1 and 3 of three.
  QTest::keyClick(f.Grid, Qt::Key_F12);
  // Puts the cursor on customer 1 whatever the search left behind, so the key presses below start
  // from a known row.
  f.guests().setOrderByName("KVM05");
  f.guests().table().goTop();
  f.Grid->refresh();
  // Space marks the row and steps down by itself: it marks 1 and lands on 2, Down moves to 3, and
  // the second Space marks 3. That is why customer 2 must be missing from the printed text.
  for (int key : {Qt::Key_Space, Qt::Key_Down, Qt::Key_Space}) QTest::keyClick(f.Grid, key);
  ASSERT_EQ(f.markedCount(), 2);
  const QString pdf = QDir(QString::fromStdString(odtest::home())).filePath("ledger-cards.pdf");
  TxPageSetupChoice choice;
  choice.mode = "PRT";
  choice.pdfFile = pdf;
  // The answer is queued before F8, so the print run takes it in place of a person at the page
  // set-up and writes to the PDF file. Whatever is left in the queue is cleared afterwards.
  xPushPageSetupChoice(choice);
  QTest::keyClick(f.Grid, Qt::Key_F8);
  xClearPageSetupChoices();
  // Asserted, since the two command-line tools below have nothing to read without the file.
  ASSERT_TRUE(QFileInfo::exists(pdf));
  // Two marked customers must give two pages. The line end in the pattern keeps a count such as 20
  // from matching.
  EXPECT_TRUE(ledgerNeighboursRun("pdfinfo", {pdf}).contains(QRegularExpression("Pages:\\s+2\\n")));
  const QString text = ledgerNeighboursRun("pdftotext", {"-layout", pdf, "-"});
  EXPECT_TRUE(text.contains("김첫째")) << text.toStdString();
  EXPECT_TRUE(text.contains("박셋째")) << text.toStdString();
  EXPECT_FALSE(text.contains("이둘째")) << text.toStdString();
  // The ledger shows every customer again.
  EXPECT_EQ(xbase::visibleCount(f.guests().table()), 3u);
  f.close();
  unregisterNeighbours();
}
